#include "game/CPlayer.h"

// not built yet
const SPlayerClass* gPlayerClass[PL_TYPE_NUM] = {};
