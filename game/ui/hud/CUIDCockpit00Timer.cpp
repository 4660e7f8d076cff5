// The head-up display's event timer (a six-digit clock) and event counter (a value and a target
// of up to three digits each), driven by the event scripts.
#include <algorithm>

#include "game/core/CAppli.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/core/CGameMediator.h"
#include "game/core/CGameW.h"
#include "game/stage/CStageSet.h"
#include "game/core/CSystemData.h"
#include "game/ui/hud/CUIDCockpit00.h"
#include "game/ui/UIDCommon.h"
#include "high/work/CWorkRate.h"
#include "low/KernelAssert.h"

namespace {

constexpr char kSource[] = "game/CUIDCockpit00";
// Rates the timer follows: 0 alone, or 0 and 6 with the rate flag.
constexpr uint32_t kTimerRates = 0x01;
constexpr uint32_t kTimerRatesWithFlag = 0x41;
// Indexed by TIMER_RED, TIMER_BLUE and TIMER_NEUTRAL, so the order must follow that enum.
constexpr uint32_t kTimerColours[3] = {0x005050ff, 0x00ff1010, 0x80808080};
constexpr int kClockDigits = 6;
constexpr int32_t kCounterLimit = 999;
constexpr int kOrbsPerCount = 20;
constexpr int kTimerPartAlpha = 0x7f;
constexpr int kSeparatorPart = 6;
constexpr float kStaffRollX = 400.0f;
constexpr float kStaffRollY = 80.0f;

// Expects 0 to 999. Zero still counts as one digit, so an empty counter shows a 0.
int CounterDigits(int32_t value) { return value < 10 ? 1 : (value < 100 ? 2 : 3); }

int32_t OrbsNow() {
  const CGameMediator* context = GetGameContext();
  return context != nullptr && context->mpGameW != nullptr ? context->mpGameW->GetItemCount(0) : 0;
}

}  // namespace

// A frame rate of zero or less falls back to 60, which avoids a division by zero. At 60 frames a
// second, 5430 frames are 90 seconds and 30 frames, packed as (1 * 100 + 30) * 100 + 30 = 13030.
int32_t CUIDCockpit00::FrameToClock(int32_t frames) {
  int32_t fps = gSystemData.GetFrameRate();
  if (fps <= 0) fps = 60;
  const int32_t seconds = frames / fps % 60;
  int32_t minutes = frames / fps / 60 % 60;
  if (minutes > 99) minutes = 99;
  return (minutes * 100 + seconds) * 100 + frames % 60;
}

// The limit is in frames and keeps its low 16 bits, so 65535 is the longest. Mode and limit must
// be stored before ResetTimer, which picks the starting value from them. The clock then stands
// still until StartTimer.
void CUIDCockpit00::SetTimer(int mode, int limit, int colour, int rateFlag) {
  mTimerMode = mode;
  mTimerLimit = static_cast<float>(static_cast<uint16_t>(limit));
  mTimerColour = colour;
  mTimerRateFlag = static_cast<uint8_t>(rateFlag);
  StopTimer();
  ResetTimer();
}

void CUIDCockpit00::ResetTimer() { mTimerValue = mTimerMode == TIMER_UP ? 0.0f : mTimerLimit; }

// A stopped timer reports no end, even with its value at the limit. A running one goes on
// reporting it, because MoveTimer clamps the value and leaves the running flag set.
bool CUIDCockpit00::IsTimerEnd() const {
  if (mTimerRunning == 0) return false;
  return mTimerMode == TIMER_UP ? mTimerValue >= mTimerLimit : mTimerValue <= 0.0f;
}

// Starts and shows the counter at once, unlike SetTimer. For breaks and orbs the base is the
// reading at this moment, and MoveCounter works out the difference from it; kills are read
// directly and need no base.
void CUIDCockpit00::SetCounter(int mode, int kind, int target) {
  mCounterKind = kind;
  mCounterMode = mode;
  mCounterValue = 0;
  mCounterRunning = 1;
  mCounterShown = 1;
  mCounterTarget = target & 0xFFFF;
  if (mode == COUNTER_BREAKS) {
    mCounterBase = CStageSet::CountBreakRest();
    if (mCounterTarget == 0) mCounterTarget = mCounterBase;
  } else if (mode == COUNTER_ORBS) {
    mCounterBase = OrbsNow();
  }
}

void CUIDCockpit00::EndCounter() {
  mCounterRunning = 0;
  mCounterShown = 0;
}

// Tests the value MoveCounter last stored and ignores the running flag, so EndCounter does not
// change the answer.
bool CUIDCockpit00::IsCounterEnd() const {
  return mCounterKind == 0 ? mCounterValue >= mCounterTarget : mCounterValue < 1;
}

void CUIDCockpit00::MoveTimer() {
  // A hidden display holds its timer.
  if (UidIsHudHidden()) return;
  if (mTimerRunning == 1) {
    const float step = gWorkRate.GetRate(mTimerRateFlag == 1 ? kTimerRatesWithFlag : kTimerRates);
    if (mTimerMode == TIMER_UP) {
      mTimerValue += step;
      if (mTimerValue >= mTimerLimit) mTimerValue = mTimerLimit;
    } else {
      mTimerValue -= step;
      if (mTimerValue < 0.0f) mTimerValue = 0.0f;
    }
  }
  // Runs for a stopped timer too, so a value set by ResetTimer reaches the digits.
  const int32_t clock = FrameToClock(static_cast<int32_t>(mTimerValue));
  const int32_t minutes = clock / 10000;
  const int32_t seconds = clock / 100 % 100;
  int colour = TIMER_NEUTRAL;
  if (mTimerMode == TIMER_DOWN && minutes == 0 && seconds < 10) {
    // The last ten seconds blink, faster in the last five.
    const int32_t period = seconds < 5 ? 5 : 20;
    // The low two digits of the clock are frames. At 7 seconds 30 the clock is 730, and 730 / 20 =
    // 36 is even, giving the event colour; at 750 the quotient is 37 and the neutral colour
    // returns.
    if (clock / period % 2 == 0) colour = mTimerColour;
  }
  CUIDLayout& layout = mLayout[LAYOUT_TIMER];
  // SetTimer stores the colour unchecked, so this test keeps an unknown one from indexing outside
  // the table; the parts then keep their last colour.
  if (colour >= 0 && colour <= TIMER_NEUTRAL) layout.mDraw.SetPartsColor(kTimerColours[colour]);
  int32_t rest = clock;
  for (int i = 0; i < kClockDigits; ++i) {
    SetDigit(LAYOUT_TIMER, i, rest % 10);
    rest /= 10;
  }
  layout.SetPartsAlphaValue(kTimerPartAlpha);
}

void CUIDCockpit00::MoveCounter() {
  if (mCounterRunning == 0) return;
  if (mCounterRunning != 1) {
    KernelAssertMsg(false, "false", "CUIDCockpit00::MoveCounter mRNo[0] Err.", kSource, __LINE__);
    return;
  }
  switch (mCounterMode) {
    case COUNTER_KILLS: {
      const CGameMediator* context = GetGameContext();
      mCounterValue = context != nullptr && context->mpEnemySetCtrl != nullptr ? context->mpEnemySetCtrl->GetKillCount() : 0;
      break;
    }
    case COUNTER_BREAKS:
      // With 8 sets standing at the start and 5 left, the value is 3.
      mCounterValue = mCounterBase - CStageSet::CountBreakRest();
      break;
    case COUNTER_ORBS: {
      // Orbs spent since the start count as a very large gain, as the unsigned division gives it.
      const uint32_t gained = static_cast<uint32_t>(OrbsNow() - mCounterBase) / kOrbsPerCount;
      mCounterValue = static_cast<int32_t>(std::min<uint32_t>(gained, kCounterLimit));
      break;
    }
    default:
      break;
  }
  if (mCounterValue > kCounterLimit) mCounterValue = kCounterLimit;

  CUIDLayout& layout = mLayout[LAYOUT_COUNTER];
  CModel* model = layout.GetModel();
  // Parts 3..5 the value, 0..2 the target, least significant digit first.
  const auto show = [this, model](int firstPart, int32_t value) {
    // Must be counted before the loop divides the value away. For 45 the parts get 5 and 4, and
    // the third is hidden instead of showing a leading zero.
    const int digits = CounterDigits(value);
    for (int i = 0; i < 3; ++i) {
      if (i < digits) {
        SetDigit(LAYOUT_COUNTER, firstPart + i, value % 10);
        model->ShowPart(firstPart + i);
      } else {
        model->HidePart(firstPart + i);
      }
      value /= 10;
    }
  };
  show(3, mCounterValue < 0 ? 0 : mCounterValue);
  // The staff roll shows the bare value at a fixed place, so the target digits and the separator
  // are hidden.
  if (mBuild == BUILD_STAFF_ROLL) {
    for (int part : {0, 1, 2, kSeparatorPart}) model->HidePart(part);
    layout.mRoot.SetTrans(kStaffRollX, kStaffRollY, 0.0f);
    layout.mRoot.SetRot(0.0f, 0.0f, 0.0f);
    layout.mRoot.SetScale(1.0f, 1.0f, 1.0f);
  } else {
    // The cap is for the three digits alone; IsCounterEnd compares with the stored target.
    const int32_t target = mCounterTarget > kCounterLimit ? kCounterLimit : mCounterTarget;
    show(0, target < 0 ? 0 : target);
  }
  layout.SetPartsAlphaValue(kTimerPartAlpha);
}
