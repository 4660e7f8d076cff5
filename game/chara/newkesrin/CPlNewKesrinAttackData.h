#pragma once
// The built-in attack table of character type 3.
#include <cstddef>

#include "game/player/SAttackData.h"

// The rows in selection order; the last row is the end row (kind 5).
const SAttackData* NewKesrinAttackData();
// The number of rows, the end row included.
size_t NewKesrinAttackDataCount();
