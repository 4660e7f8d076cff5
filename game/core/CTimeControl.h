#pragma once
// Slow motion and time stop: a ring spreads from a point on the screen until it covers it, the
// global work rates 3 and 4 slow or stop the works that use them, and when the effect ends the
// ring shrinks back and the rates return to 1.0. The player owns one (type 0, slow motion); one
// enemy kind stops time with type 1.
#include <cstdint>

#include "high/work/CWorkRef.h"
#include "low/Vu0.h"

class CEm029;

enum : int32_t {
  TIME_CONTROL_SLOW = 0,
  TIME_CONTROL_STOP = 1,
  TIME_CONTROL_RING = 2,  // the ring only
};

enum : int32_t {
  TIME_STATE_IDLE = 0,
  TIME_STATE_SPREAD = 1,
  TIME_STATE_COVER = 2,
  TIME_STATE_SHRINK = 3,
  TIME_STATE_END = 4,
};

// The player action kind during which no effect starts and a time stop ends at once.
constexpr int TIME_CONTROL_BLOCKING_ACTION = 44;
constexpr float TIME_CONTROL_COVER_RADIUS = 400.0f;
constexpr float TIME_CONTROL_FULL_RADIUS = 1000.0f;

class CTimeControl {
 public:
  void Reset();
  // True when the effect started; false while the player is held or in the blocking action,
  // while the same type runs, or when another type runs (which then shrinks away). A slow motion
  // keeps a copy of its centre (until the player's bone gives it); a time stop follows the centre.
  bool Start(int type, const FVECTOR* centre, float duration, float timer, CEm029* actor, bool freeze);
  // Spreading or covering: the ring shrinks back.
  void End();
  void Update();
  void Draw();

  int32_t GetType() const { return mType; }
  int32_t GetState() const { return mState; }
  float GetRadius() const { return mRadius; }
  bool IsActive() const { return mActive != 0; }
  bool IsFullScreen() const { return mFullScreen != 0; }
  bool IsSwitched() const { return mSwitched != 0; }
  // The enemy whose bright drawing the stop switched on, while it lives; null otherwise.
  CEm029* GetActor() const;

 private:
  void WriteRates();

  int32_t mType = 0;
  int32_t mState = TIME_STATE_IDLE;
  float mRadius = 0.0f;
  float mSpeed = 0.0f;
  float mDuration = 0.0f;
  float mTimer = 0.0f;
  float mDarkening = 0.0f;  // 0..32
  const FVECTOR* mpCentre = nullptr;
  CWorkRef mActor;  // the enemy (a CEm029) that started a time stop; let go once it is gone
  uint8_t mActive = 0;
  uint8_t mSwitched = 0;
  uint8_t mFreeze = 0;
  uint8_t mFullScreen = 0;
  FVECTOR mBoneCentre{};  // the player's top bone, the centre of a slow motion (its start point at first)
};
