/*
 * Hands out a limited number of timed slots: SetAttackNum sets how many are usable, Take marks one
 * busy, and Update counts it down until it is free again.
 */
#include "game/world/CPermitAttack.h"

#include "high/work/CWorkRate.h"

namespace {
// The enemy side's time rate.
constexpr uint32_t kEnemyRateMask = 1u << 4;
}  // namespace

void CPermitAttack::SetAttackNum(int n) {
  // Clamped before the cast so that a large value cannot wrap: 12 gives 10, and -40000 stays
  // negative.
  mCount = static_cast<int16_t>(n > PERMIT_ATTACK_MAX ? PERMIT_ATTACK_MAX : (n < INT16_MIN ? INT16_MIN : n));
  for (int i = 0; i < Usable(); ++i) mSlot[i] = Slot{};
}

void CPermitAttack::Update() {
  const float step = gWorkRate.GetRate(kEnemyRateMask) / 60.0f;
  for (int i = 0; i < Usable(); ++i) {
    Slot& slot = mSlot[i];
    if (slot.busy == 0) continue;
    slot.time -= step;
    if (slot.time < 0.0f) slot = Slot{};
  }
}

bool CPermitAttack::IsFree() const {
  for (int i = 0; i < Usable(); ++i) {
    if (mSlot[i].busy == 0) return true;
  }
  return false;
}

int CPermitAttack::Take(float time) {
  for (int i = 0; i < Usable(); ++i) {
    if (mSlot[i].busy != 0) continue;
    mSlot[i].busy = 1;
    mSlot[i].time = time;
    return i;
  }
  return mCount;
}
