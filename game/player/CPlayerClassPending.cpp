#include "game/chara/CPlTavre.h"
#include "game/player/CPlayer.h"

// Types 1 to 3: not built yet.
const SPlayerClass* gPlayerClass[PL_TYPE_NUM] = {&gPlTavreClass, nullptr, nullptr, nullptr};
