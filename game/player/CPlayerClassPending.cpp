#include "game/chara/CPlKesrin.h"
#include "game/chara/CPlTavre.h"
#include "game/player/CPlayer.h"

// Types 2 and 3: not built yet.
const SPlayerClass* gPlayerClass[PL_TYPE_NUM] = {&gPlTavreClass, &gPlKesrinClass, nullptr, nullptr};
