#pragma once
// The shot controller of the final boss's third shell attack: a row of muzzles along the boss's
// -X axis (aimed at the player when it starts), three glows on it, and volleys of orbiting shots
// (CEm037Shl02) from the muzzles in the order of the rank's muzzle sequence.
#include <cstdint>

#include "game/enemy/em037/CEm037ShotCtrl.h"

constexpr int EM037_MUZZLES = 16;
constexpr uint8_t EM037_SEQUENCE_RESTART = 255;

struct SEm037Shl02Param {
  SEm037ShotTiming timing;
  float muzzleHeight;
  int32_t muzzles;
  float nearest;
  float farthest;
  float orbitBase;
  float orbitRandom;
  float vyBase;
  float vyRandom;
  float gravity;
  int32_t layout;
  float radiusJitter;
  uint8_t sequence[EM037_MUZZLES];
  int32_t pattern;
  float ceiling;
};
extern const SEm037Shl02Param kEm037Shl02Param[8];

class CEm037Shl02Ctrl : public CEm037ShotCtrl {
 public:
  CEm037Shl02Ctrl();
  static CEm037Shl02Ctrl* Create(CEm037* owner);
  const SEm037Shl02Param& Param() { return kEm037Shl02Param[RecordIndex()]; }
  SEm037ShotTiming Timing() override { return Param().timing; }
  void Place() override;
  void FireVolley() override;
  void Follow() override;
  void OnFirstDelayEnd() override;
  bool VolleySoundAt(FVECTOR* at) override;
  // The next muzzle of the sequence (255 starts it again; the position wraps after 16).
  int NextMuzzle();
  float MuzzleOffset(int k);

  FMATRIX mBase;
  FMATRIX mMuzzle[EM037_MUZZLES];
  FMATRIX mGlowMatrix[EM037_GLOWS];
  int32_t mSequencePos = 0;
  int32_t mPattern = 0;
  int32_t mSide = 0;
};
