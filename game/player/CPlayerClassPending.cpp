#include "game/chara/CPlTavre.h"
#include "game/chara/CPlVexa.h"
#include "game/player/CPlayer.h"

// Types 1 and 3: not built yet.
const SPlayerClass* gPlayerClass[PL_TYPE_NUM] = {&gPlTavreClass, nullptr, &gPlVexaClass, nullptr};
