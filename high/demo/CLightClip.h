#pragma once
// The light clip: a timed light source that the clip puts into the cutscene's light manager every
// frame while it lives (the player empties the manager's chain each frame). Its light runs once,
// repeats from the source values, or goes back and forth between source and destination.
#include <cstdint>

#include "high/demo/CClip.h"
#include "high/model/CLightMgr.h"

enum : uint8_t {
  LIGHT_MOVE_ONCE = 0,
  LIGHT_MOVE_REPEAT = 1,
  LIGHT_MOVE_PINGPONG = 2,
};

// The clip length of a repeating light: endless.
constexpr float LIGHT_CLIP_ENDLESS = 100000.0f;

class CLightClip : public CClip {
 public:
  bool Start() override;
  void Update() override;
  void End() override {}
  float GetLength() override { return mMoveType != LIGHT_MOVE_ONCE ? LIGHT_CLIP_ENDLESS : mLife; }

  uint8_t mRunning = 0;
  uint8_t mReversed = 0;  // the light runs from the destination to the source values
  CLightSource mLight;
  uint8_t mMoveType = LIGHT_MOVE_ONCE;
  uint8_t mValidType = 0;  // light type: 0 adds no light, bit 3 the special light
  uint8_t mIsMinus = 0;
  uint8_t mType = 0;       // 1: blend from the source to the destination values
  float mLife = 0.0f;
  float mSrcPos[3] = {0.0f, 0.0f, 0.0f};
  float mSrcForce = 0.0f;
  float mSrcRange = 0.0f;
  int16_t mSrcRgb[3] = {0, 0, 0};
  float mDstPos[3] = {0.0f, 0.0f, 0.0f};
  float mDstForce = 0.0f;
  float mDstRange = 0.0f;
  int16_t mDstRgb[3] = {0, 0, 0};

 private:
  // Fills the light's parameters in the direction given, applies them, takes one step and adds
  // the light while it lives.
  void Apply(bool reversed);
};
