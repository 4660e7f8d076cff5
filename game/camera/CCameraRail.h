#pragma once
// The hand-placed cameras of the camera areas: a pan camera standing at a fixed point, a rail
// camera travelling along an authored eye path while its look-at point follows the player along a
// second path, a double-rail camera and a relative camera keeping a fixed offset from the player.
// They share one update; each class produces its wanted eye and look-at point, field of view and
// roll. The camera control builds the active area's camera in place with the area's parameter
// block, which stays where it was loaded and is read in place.
//
// Pan (type 0) and relative (type 3) block, 112 bytes (the relative camera reads what is marked R):
//   0  u8 axis lock (R)   1 u8 look-at source (R)   2 u8 distance mode   3 u8 jump mode
//   4  f32 battle zoom (0 = 1.0)   16 fixed look-at point (R)   32 offset in the player's matrix (R)
//   48 offset from the player's position (R)   64 4 x f32 near, far, factor near, factor far
//   80 3 x f32 eye (relative: 4 x f32 offset from the player) (R)   96 f32 fov (R)   100 f32 roll (R)
// Rail (type 1) block, 1,104 bytes:
//   0..4 as the pan   16 offset in the player's matrix   32 offset from the player's position
//   48 near, far, factors   64 32 x 3 f32 eye path   448 32 x 3 f32 look-at path
//   832 32 f32 fov   960 32 f32 roll   1088 u8 point count (2..32)
// Double rail (type 2), 2,144 bytes: the rail block, then a second eye path at 1,104, a second
// look-at path at 1,488 and their point count at 2,128.
#include <algorithm>
#include <cstdint>

#include "high/motion/CSpline.h"
#include "high/work/CView.h"

constexpr uint32_t CAMERA_PAN_BLOCK_BYTES = 112;
constexpr uint32_t CAMERA_RAIL_BLOCK_BYTES = 1104;
constexpr uint32_t CAMERA_RAILW_BLOCK_BYTES = 2144;
// Path length the rail camera travels at most in a frame.
constexpr float CAMERA_RAIL_STEP = 25.0f;

class CCameraRailBase : public CCamera {
 public:
  CCameraRailBase() { Init(); }

  // The shared frame: the look-at point eases in, the distance mode zooms or moves the eye, the
  // battle zoom eases toward its goal.
  void Update() override;
  // Binds the parameter block and places the camera; false (reported) for a block the camera
  // cannot use.
  virtual bool Setup(const uint8_t* block) = 0;
  virtual void CalcPos(FVECTOR* target, FVECTOR* eye) = 0;
  virtual float GetFov() = 0;
  virtual float GetRoll() = 0;
  virtual float GetFovFactor(float distance) = 0;
  virtual int GetDistanceMode() = 0;
  virtual float GetBattleZoom() = 0;

  float mBattleZoom = 1.0f;
  const uint8_t* mpParam = nullptr;

 protected:
  // The look-at point by the block's source and axis lock; `fixed` is the point they refer to.
  void LookAt(FVECTOR* out, const FVECTOR& fixed, uint32_t matrixOffset, uint32_t positionOffset) const;
  // The factor of the distance (pan and rail), from the four values at `at`.
  float FactorOf(uint32_t at, float distance) const;
  // The block's battle zoom (offset 4; 0 means 1.0).
  float BlockBattleZoom() const;
  // The eye, target, field of view, roll and battle zoom straight from the camera's slots.
  void Place();
  // The jump modes of the pan and rail cameras.
  void ApplyJump(FVECTOR* target, FVECTOR* eye);

  uint8_t mJump = 0;
  float mJumpHeight = 0.0f;
  float mJumpDifference = 0.0f;
};

class CCameraPan : public CCameraRailBase {
 public:
  bool Setup(const uint8_t* block) override;
  void CalcPos(FVECTOR* target, FVECTOR* eye) override;
  float GetFov() override;
  float GetRoll() override;
  float GetFovFactor(float distance) override { return FactorOf(64, distance); }
  int GetDistanceMode() override { return mpParam[2]; }
  float GetBattleZoom() override { return BlockBattleZoom(); }
};

class CCameraRail : public CCameraRailBase {
 public:
  bool Setup(const uint8_t* block) override;
  void CalcPos(FVECTOR* target, FVECTOR* eye) override;
  float GetFov() override;
  float GetRoll() override;
  float GetFovFactor(float distance) override { return FactorOf(48, distance); }
  int GetDistanceMode() override { return mpParam[2]; }
  float GetBattleZoom() override { return BlockBattleZoom(); }

  CSpline mEyePath;
  CSpline mTargetPath;
  int32_t mSegment = 0;
  float mParam = 0.0f;

 private:
  // Moves the current point along the look-at path toward the player's nearest point.
  void Follow();
  float SegmentLength(int segment) const;
};

class CCameraRailW : public CCameraRailBase {
 public:
  bool Setup(const uint8_t* block) override;
  // No path of its own is followed: the camera answers where it stands.
  void CalcPos(FVECTOR* target, FVECTOR* eye) override;
  float GetFov() override { return VIEW_DEFAULT_FOV; }
  float GetRoll() override { return 0.0f; }
  float GetFovFactor(float) override { return 1.0f; }
  int GetDistanceMode() override { return 0; }
  float GetBattleZoom() override { return 1.0f; }

  CSpline mPath[4];
};

class CCameraRel : public CCameraRailBase {
 public:
  bool Setup(const uint8_t* block) override;
  void CalcPos(FVECTOR* target, FVECTOR* eye) override;
  float GetFov() override;
  float GetRoll() override;
  float GetFovFactor(float) override { return 1.0f; }
  int GetDistanceMode() override { return 0; }
  float GetBattleZoom() override { return 1.0f; }
};

// Room for any one of the area cameras.
constexpr size_t CAMERA_AREA_STORAGE =
    std::max({sizeof(CCameraPan), sizeof(CCameraRail), sizeof(CCameraRailW), sizeof(CCameraRel)});
constexpr size_t CAMERA_AREA_ALIGN =
    std::max({alignof(CCameraPan), alignof(CCameraRail), alignof(CCameraRailW), alignof(CCameraRel)});
