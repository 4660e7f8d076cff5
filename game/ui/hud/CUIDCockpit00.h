#pragma once
// The player's head-up display: the vitality gauge in one or two rows with its damage-lag bars
// and shake, the transformation gauge of orbs with its aura, charge overlay and new-orb flash,
// the style icon with experience and level, the red-orb counter, and the event timer and counter
// that the event scripts drive.
//
// In a mission it shows the live player; the customize shop, the status menu, the mission-start
// and result scenes give it a customize data record and it shows that instead (vitality,
// transformation gauge, style icon and orbs only). In the staff-roll room only the event counter
// is built and run.
#include <cstdint>

#include "game/ui/CUIDLayout.h"
#include "game/ui/UIDCommon.h"
#include "high/work/CWork.h"

struct SLoadOne;
class CCustomizeData;
class CPlayer;

class CUIDCockpit00 : public CWork {
 public:
  static constexpr int kLayouts = 13;
  static constexpr int kOrbs = 10;

  // Layouts.
  enum : int {
    LAYOUT_HP_FRAME = 0,
    LAYOUT_HP_BAR = 1,
    LAYOUT_HP_LAG = 2,
    LAYOUT_HP_FRAME2 = 3,
    LAYOUT_HP_BAR2 = 4,
    LAYOUT_HP_LAG2 = 5,
    LAYOUT_DREADFIRE = 6,
    LAYOUT_STYLE = 7,
    LAYOUT_ORBS = 8,
    LAYOUT_TIMER = 9,
    LAYOUT_COUNTER = 10,
    LAYOUT_AURA = 11,
    LAYOUT_CHARGE = 12,
  };
  // Timer modes and colours; counter modes.
  enum : int32_t {
    TIMER_UP = 0,
    TIMER_DOWN = 1,
    TIMER_RED = 0,
    TIMER_BLUE = 1,
    TIMER_NEUTRAL = 2,
    COUNTER_KILLS = 0,
    COUNTER_BREAKS = 1,
    COUNTER_ORBS = 2,
  };

  // The resident head-up display file (load kind 6, type 3) and the customize data (null in a
  // mission). Null when there is no memory or a layout cannot be built.
  static CUIDCockpit00* Create(SLoadOne* file, CCustomizeData* custom);

  // The packed clock of a frame count at the game's frame rate: (minutes x 100 + seconds) x 100 +
  // frames mod 60, minutes limited to 99.
  static int32_t FrameToClock(int32_t frames);

  // Event timer.
  void SetTimer(int mode, int limit, int colour, int rateFlag);
  void StartTimer() { mTimerRunning = 1; }
  void StopTimer() { mTimerRunning = 0; }
  void ResetTimer();
  bool IsTimerEnd() const;
  float GetTimer() const { return mTimerValue; }
  // Event counter: mode 0 killed enemies, 1 broken stage sets, 2 red orbs in twenties; kind 0
  // ends at the target, any other at 0.
  void SetCounter(int mode, int kind, int target);
  void EndCounter();
  bool IsCounterEnd() const;

  CUIDCockpit00(SLoadOne* file, CCustomizeData* custom);
  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override {}

  // Owner-written (with customize data): keep the gauges, or the orb counter, fully shown.
  uint8_t mGaugesShown = 0;
  uint8_t mOrbsShown = 0;
  // Written by the event script's show-timer command.
  uint8_t mTimerShown = 0;
  uint8_t mCounterShown = 0;

  // Readable state.
  float mHp = 0.0f;
  float mHpMax = 0.0f;
  SUidLagBar mLag;
  float mShakeTimer = 0.0f;
  int32_t mShakeAmp = 0;
  float mFill[kOrbs] = {};
  int32_t mOrbCount = 0;
  int16_t mAlpha = 127;
  int16_t mOrbAlpha = 127;
  int32_t mStyleNo = 0;
  uint8_t mTimerRunning = 0;
  int32_t mTimerMode = TIMER_UP;
  int32_t mTimerColour = TIMER_NEUTRAL;
  uint8_t mCounterRunning = 0;
  int32_t mCounterMode = COUNTER_KILLS;
  int32_t mCounterKind = 0;
  int32_t mCounterValue = 0;
  int32_t mCounterTarget = 0;
  int32_t mCounterBase = 0;

  CUIDLayout& GetLayout(int index) { return mLayout[index]; }
  // The steps of the vitality gauge and of the orb counter: 0 until each has started.
  uint8_t GetHpStep() const { return mRNoHP; }
  uint8_t GetOrbStep() const { return mRNoOrb; }

 private:
  enum Build { BUILD_NORMAL, BUILD_CUSTOM, BUILD_STAFF_ROLL };

  bool Setup();
  bool BuildLayout(int index);
  void Init();
  void MoveMain();
  void MoveHpGauge();
  void StartShake(int strength);
  void MoveDreadfireGauge();
  void MoveAura(int orbs);
  void MoveChargeOverlay();
  void MoveFlash();
  void MoveStyle();
  void MoveOrb();
  void MoveTimer();
  void MoveCounter();
  void ApplyAlphas();
  bool IsActive() const;
  bool IsOrbActive() const;
  bool IsHidden() const;
  bool IsNormal() const { return mBuild == BUILD_NORMAL; }

  // Readings of the live player or the customize data.
  CPlayer* Player() const;
  float ReadHp() const;
  float ReadHpMax() const;
  void ReadDreadfire(float* value, float* maximum) const;
  int32_t ReadOrbs() const;
  bool IsLockOnHeld() const;

  // Joint 1 of a layout model: its local x-scale (a bar's length) and x-translation (an end cap).
  void SetBarLength(int layout, float length);
  void SetEndCap(int layout, float x);
  float GetEndCap(int layout);
  // Shows only the first n parts of a layout; false, with nothing written, when the last write left
  // them so.
  bool ShowFirstParts(int layout, int n);
  // Shows the first n parts of 0..9 and part 10 (the end cap) of a frame layout.
  void ShowSegments(int layout, int n);
  // Whether a built layout's part visibility must be written for `key` (one of the PARTS_ keys, or
  // n >= 0 for "the first n parts shown"): not when the last write left it so, for only the
  // display writes those parts. A layout not built is always written to, as before.
  bool PartsChange(int layout, int key);
  void ShowAllOf(int layout);
  void HideAllOf(int layout);
  // Digit glyph d on a part (the texture window of the digit).
  void SetDigit(int layout, int part, int digit);
  void SetLayoutAlpha(int layout, int alpha);

  SLoadOne* mpFile;
  CCustomizeData* mpCustom;
  Build mBuild = BUILD_NORMAL;
  CUIDLayout mLayout[kLayouts];
  uint8_t mBuilt[kLayouts] = {};
  // The visibility each layout's parts were last given (PartsChange); a built model starts unknown.
  enum : int16_t { PARTS_UNKNOWN = -1, PARTS_ALL_SHOWN = -2, PARTS_ALL_HIDDEN = -3 };
  int16_t mPartsKey[kLayouts] = {};

  // Vitality.
  float mHpPrev = 0.0f;
  uint8_t mRNoHP = 0;
  float mCapOrigin = 0.0f;
  // Shake.
  int32_t mShakeStrength = 0;
  FVECTOR mOffset{};
  // Transformation gauge.
  float mDf = 0.0f;
  float mDfPrev = 0.0f;
  float mDfMax = 0.0f;
  float mDfMaxPrev = 0.0f;
  float mPulseAngle = 0.0f;  // degrees
  float mAuraScroll = 0.0f;
  uint8_t mFlashState = 0;
  float mFlashTimer = 0.0f;
  int32_t mFlashOrb = 0;
  int32_t mFlashBright = 0;
  uint8_t mOverlayState = 0;
  float mOverlayTimer = 0.0f;
  uint8_t mRNoDF = 0;
  // Orbs and the whole display.
  int32_t mOrbPrev = 0;
  float mOrbHold = 90.0f;
  uint8_t mRNoOrb = 0;
  float mHold = 90.0f;
  // Timer and counter.
  uint8_t mTimerRateFlag = 0;
  float mTimerValue = 0.0f;
  float mTimerLimit = 0.0f;
};
