#pragma once
// The segmented boss's sweeping beam: stretched across a segment from beyond one arm to beyond
// the other, it grows out of the arms, waits, is lowered to the floor and sweeps across it toward
// the side the player stood on when it landed.
#include "game/enemy/em023/CEm023Shell.h"

enum : uint8_t {
  EM023_BEAM_ATTACH = 0,
  EM023_BEAM_GROW = 1,
  EM023_BEAM_WAIT = 2,
  EM023_BEAM_LOWER = 3,
  EM023_BEAM_SWEEP = 4,
};

class CEm023Shl02 : public CEm023Shell {
 public:
  // Linked into the shell list; null when there is no room.
  static CEm023Shl02* Create(int bodyIndex, CEm023* owner, int phase, int levelIndex);

  void Setup() override;
  void OnKillRequest() override;

  FMATRIX mMatrixB;  // end B (mMatrix is end A, the beam's own matrix)
  float mSweepSign = 1.0f;

 protected:
  void Run() override;

 private:
  // Places both ends at t of the stretched arms; `keepHeight`: x and z only.
  bool PlaceEnds(float t, bool keepHeight);
  void Orient();
  void Grow();
  void Wait();
  void Lower();
  void Sweep();
};
