#pragma once
// What the final boss's two timed extras share (the bomb and the pillar controllers): a start
// delay, then a duration during which something happens every interval; the set-up and the
// pooled create with those three numbers.
#include <cstdint>

#include "game/enemy/em037/CEm037Shell.h"
#include "high/work/CWorkPull.h"

class CEm037ExtraCtrl : public CEm037Shell {
 public:
  // Step byte + 1, sub-step 0, the timer at the start delay.
  void Setup() override;

  uint8_t mSubStep = 0;
  float mTimer = 0.0f;
  float mCount = 0.0f;
  float mStartDelay = 0.0f;
  float mInterval = 0.0f;
  float mDuration = 0.0f;

 protected:
  template <class T>
  static T* CreateExtra(CEm037* owner, float startDelay, float interval, float duration) {
    CWorkPull pull;
    T* ctrl = pull.Start<T>(EM037_SHELL_WORK_LIST);
    if (ctrl == nullptr || !pull.End()) return nullptr;
    ctrl->mBoss = owner;
    ctrl->mStartDelay = startDelay;
    ctrl->mInterval = interval;
    ctrl->mDuration = duration;
    return ctrl;
  }
  // The start delay counted down; when it is over the timer holds the duration and the interval
  // count starts: true from then on.
  bool Started();
  // The opening of each frame: the set-up on the first (null), then the speed, and the boss while it
  // runs; with the boss gone or its thinking locked the extra removes itself (null). An unknown
  // step is reported as at `source`, `line`.
  CEm037* RunningBoss(const char* source, int line);
};
