#pragma once
// The camera that follows the player through a room: it trails behind the player at a fixed
// elevation and distance, eases toward its wanted place with a quadratic speed law, frames the
// player and the lock-on target together while lock-on is held, turns on the right stick, swings
// behind the player on the camera-centre button and keeps itself out of walls. Its yaw points from
// the look-at point to the eye.
#include <cstdint>

#include "high/work/CView.h"

class CPlayer;

constexpr int PLCAM_INITPOS_NUM = 8;
constexpr float PLCAM_HEIGHT = 140.0f;
constexpr float PLCAM_ELEVATION = 0.2530727f;  // 14.5 degrees
constexpr float PLCAM_DISTANCE = 460.0f;
constexpr float PLCAM_LOCKON_DISTANCE = 400.0f;
constexpr float PLCAM_SMOOTHING = 1000.0f;
constexpr float PLCAM_WALL_RADIUS = 50.0f;

enum : int8_t {
  PLCAM_FOLLOW = 0,
  PLCAM_LOCKON = 1,
  PLCAM_LOCKON_HOLD = 2,
};

class CCameraPlayer : public CCamera {
 public:
  // The initial values; the player is the room's main player.
  void Init();
  // Values of 0 or more replace the built-in ones.
  void SetConfig(float elevation, float distance, float lockOnDistance);
  // Points known to lie in the open part of the room; a count below 1 changes nothing, more than
  // eight are reported and the first eight kept.
  void SetInitPositions(const FVECTOR* positions, int8_t count);
  // The eye on the side of the player the yaw (radians) points to, at the look-at point +
  // (sin yaw, cos yaw) across the floor, swept into place from the nearest open point.
  void Reset(float yaw);
  // Reset behind the player as he faces `heading` (his facing angle, radians): the view looks
  // the way he walks.
  void ResetBehind(float heading);
  void ResetToward(const FVECTOR* point);
  void ResetTowardOwnEye();
  void Update() override;

  int8_t mMode = PLCAM_FOLLOW;
  uint8_t mWaiting = 1;
  FVECTOR mLastPlayerPos{};
  CPlayer* mpPlayer = nullptr;
  FVECTOR mLockOnPos{};
  float mHeight = PLCAM_HEIGHT;
  float mElevation = PLCAM_ELEVATION;
  float mDistance = PLCAM_DISTANCE;
  float mLockOnDistance = PLCAM_LOCKON_DISTANCE;
  FVECTOR mInitPos[PLCAM_INITPOS_NUM]{};
  int8_t mInitPosNum = 1;
  FVECTOR mDirection{};
  FVECTOR mWantTarget{};
  FVECTOR mWantEye{};
  FVECTOR mPrevEye{};
  FVECTOR mPrevTarget{};
  float mYaw = 0.0f;
  float mTurnSpeed = 0.0f;
  int8_t mManualTurn = 0;
  int8_t mAutoTurn = 0;
  float mAutoGoal = 0.0f;
  float mSmoothing = PLCAM_SMOOTHING;
  float mEyeStepLimit = -1.0f;
  float mTargetStepLimit = -1.0f;
  int8_t mHoldCounter = 0;
  uint8_t mMoved = 0;
  FVECTOR mHoldPos{};

 protected:
  // The player's position; false (out untouched) without a player.
  bool PlayerPos(FVECTOR* out) const;
  // Sweeps the wanted eye from the previous eye through the cameras' grid and cuts the line of
  // sight when the sweep stopped far from where the eye wanted to be.
  void HandleWalls();

 private:
  void SelectMode();
  void CalcFollow(const FVECTOR& player);
  void CalcLockOn(const FVECTOR& player);
  void FitView(const FVECTOR& head);
  // d := wanted - previous moved by |d|^2 / 2k, cut to the limit while it runs.
  void Smooth(FVECTOR* wanted, const FVECTOR& previous, float* limit) const;
  void Turn();
  // A direction from `from` toward `to` with its height set by the elevation, unit length.
  FVECTOR Raised(const FVECTOR& to, const FVECTOR& from) const;
};
