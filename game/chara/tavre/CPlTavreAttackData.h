#pragma once
// The built-in attack table of character type 0 and the rule that turns its ability words into
// the learned-attack set.
#include <cstddef>
#include <cstdint>

#include "game/player/SAttackData.h"

// The rows in selection order; the last row is the end row (kind 5).
const SAttackData* TavreAttackData();
// The number of rows, the end row included.
size_t TavreAttackDataCount();

// The learned-attack set of character type 0 from its ability words in force: bit n of the eight
// words is attack id n. The Sword's held charge (25) gives way to its released charge (13) once
// that is learned, since both start from the same held Triangle.
void TavreLearnedAttacks(const uint32_t (&ability)[8], uint32_t (&learned)[8]);
