/*
 * Holds the global time rates. A request for rates 3 to 6 lasts one Update and must be set again
 * to persist.
 */
#include "high/work/CWorkRate.h"

#include "game/core/CSystemData.h"

constinit CWorkRate gWorkRate;

void CWorkRate::Reset() {
  for (int i = 0; i < WORK_RATE_KIND_MAXNUM; ++i) {
    mRate[i] = 1.0f;
    mPending[i] = Pending{1.0f, 0};
  }
  mRate[0] = gSystemData.GetFrameRate() == 0x32 ? 1.2f : 1.0f;
}

void CWorkRate::ResetFrameRates() {
  for (int k = 3; k <= 6; ++k) mRate[k] = 1.0f;
}

void CWorkRate::Update() {
  for (int k = 3; k <= 6; ++k) {
    if (mPending[k].set) {
      mRate[k] = mPending[k].value;
      mPending[k].set = 0;
    } else {
      mRate[k] = 1.0f;
    }
  }
}

float CWorkRate::GetRate(uint32_t mask) const {
  float rate = 1.0f;
  for (int i = 0; i < WORK_RATE_SELECTABLE; ++i) {
    // Mask 0x87 multiplies rates 0, 1, 2 and 7; an empty mask gives 1.0.
    if (mask & (1u << i)) rate *= mRate[i];
  }
  return rate;
}
