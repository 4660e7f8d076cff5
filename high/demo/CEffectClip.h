#pragma once
// The effect clip: spawns a particle, effect, generator or value at its placement (on its own,
// on a cutscene model's bone or following it) when it starts, and asks it to end at its end.
#include <cstdint>

#include "high/demo/CClip.h"

enum : uint8_t {
  EFFECT_CLIP_PARTICLE = 0,
  EFFECT_CLIP_EFFECT = 1,
  EFFECT_CLIP_GENERATOR = 2,
  EFFECT_CLIP_VALUE = 3,
};

// Attachment modes: placed at the bone's matrix, at its position, following its matrix, following
// its position; none.
enum : uint8_t {
  EFFECT_ATTACH_MATRIX = 0,
  EFFECT_ATTACH_POSITION = 1,
  EFFECT_ATTACH_FOLLOW = 2,
  EFFECT_ATTACH_FOLLOW_POSITION = 3,
  EFFECT_ATTACH_NONE = 255,
};

class CEffectClip : public CClip {
 public:
  bool Start() override;
  void Update() override {}
  // Asks the effect work to end.
  void End() override;
  // The length of the effect resource: its registry's answer, -1 when not registered.
  float GetLength() override;

  uint8_t mKind = EFFECT_CLIP_PARTICLE;  // "Id"
  uint8_t mAttachMode = EFFECT_ATTACH_NONE;  // "SpFlag"
  int16_t mAttachTrack = 0;  // "SpTrackNo": a track slot
  int16_t mBone = 0;         // "SpBoneNo"
  float mPos[3] = {0.0f, 0.0f, 0.0f};
  float mRot[3] = {0.0f, 0.0f, 0.0f};
  float mSca[3] = {1.0f, 1.0f, 1.0f};
  float mWaitTimer = 0.0f;   // hidden time of the effect
  uint8_t mIsChain = 0;      // the effect's end flag
  int16_t mNo = -1;          // resource number
};
