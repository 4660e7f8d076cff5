#include "game/player/CPlayer.h"

// not built yet
const SPlayerClass* gPlayerClass[PL_TYPE_NUM] = {};
