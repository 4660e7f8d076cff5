#pragma once
// The seizing boss's wave beam (action 25): an orb that glides to its start point beside the boss,
// waits for the boss's flash, then sweeps 2600 across the arena toward and past the player with a
// pillar (form 0) or a bar (form 1) as its volume.
#include "game/enemy/em028/CEm028Shell.h"

class CEm028Shl07 : public CEm028Shell {
 public:
  // `position` null: the owner's position (the origin without an owner).
  static CEm028Shl07* Create(CEm028* owner, const FVECTOR* position, int form, int entry, int selector, float delay);
  void Move() override;
  void Setup() override;
  void OnKillRequest() override;

  bool Points();
  void SetVolume();
  void BuildMatrices();
  // Toward the start point (0) or the end point (1): 0 moving, 1 arrived, 2 timed out.
  int Fly(int index, const FVECTOR& target);
  void Sound();

  int32_t mForm = 0;
  uint8_t mEntry = 0;
  uint8_t mSelector = 0;
  FVECTOR mStart{};
  FVECTOR mEnd{};
  FVECTOR mDir{0.0f, 0.0f, 1.0f, 0.0f};
  float mFlySpeed = 0.0f;
  float mFlight = 0.0f;
  float mDelay = 0.0f;
  float mSound = 0.0f;
  int16_t mYaw = 0;
  FMATRIX mBeamMatrix;
  FMATRIX mMarkerMatrix;
  CEffectRef mBeam;
  CEffectRef mMarker;
};
