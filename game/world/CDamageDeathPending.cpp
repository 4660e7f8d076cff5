#include "game/world/CDamage.h"

// not built yet
void CDamageDeath::SetComHitMark(IHitState* state, IHitMark* mark) {
  mpHitState = state;
  mpHitMark = mark;
}
