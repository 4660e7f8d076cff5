#pragma once
// The player characters' shells that the player framework, the weapons and the first character's
// attacks start: the attack volumes, bullets and waves (one header each), the thrown sword and the
// launcher's missile.
#include <cstdint>

#include "game/chara/shell/CPl000Shl00.h"
#include "game/chara/shell/CPl000Shl01.h"
#include "game/chara/shell/CPl000Shl02.h"
#include "game/chara/shell/CPl000Shl04.h"
#include "game/chara/shell/CPl000Shl05.h"
#include "game/chara/shell/CPl000Shl07.h"
#include "game/chara/shell/CPl000Shl0a.h"
#include "game/chara/shell/CPl000Shl0b.h"
#include "game/chara/shell/CPl000Shl0c.h"
#include "game/chara/shell/CPl000Shl0d.h"
#include "game/chara/shell/CPl000Shl0f.h"
#include "game/chara/shell/CPl000ShlThrown.h"
#include "low/Vu0.h"

class CPlayer;
class CWork;
