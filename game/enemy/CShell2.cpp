// The enemy-bodied shell base's movement routine.
#include "game/enemy/CShell2.h"

void CShell2::MoveConstSpeed(const FVECTOR* target, uint32_t flags, float step) {
  mMove.MoveConstSpeed(&mPos, target, flags, step, false);
}
