#pragma once
// The frame the final boss's shells and shell controllers share: the link to the boss, dropped as
// soon as the boss goes (also in hit-stop, through PreMove) and tested before every use; up to
// three inline collision entries (CEmVolumeShell), bound to the boss's attack-status table in
// group 3; the boss's enemy sounds and value effects.
#include <cstdint>

#include "game/enemy/CEmVolumeShell.h"
#include "high/work/CWorkRef.h"
#include "low/Vu0.h"

class CEffectBase;
class CEm037;

constexpr int EM037_SHELL_WORK_LIST = 9;

class CEm037Shell : public CEmVolumeShell {
 public:
  CEm037Shell();

  void PreMove() override;
  void OnKillRequest() override {}
  void Draw() override {}

  // The boss while it lives; null once it went (the link is dropped).
  CEm037* Owner();
  // The boss's death lock: true while the boss is dying.
  bool OwnerDying();
  // Binds the manager to the inline list (count entries), group 3 on the boss's attack table, the
  // attack status and a new attack number.
  void BindVolumes(int count, int status);
  // Activates entry n as the base does, the volume reporting only its last target of a frame.
  CCollision* Arm(int n, int frames, const FMATRIX* matrix);
  void Sound(uint32_t n, const FVECTOR& at) const;
  CEffectBase* Effect(int no, const FMATRIX* at) const;

  TWorkRef<CEm037> mBoss;  // checked: the boss may end and its memory go to another work
};

// A matrix at `at` that faces the camera: the inverse view's X row, its Y and Z rows negated
// (identity rows without a view).
FMATRIX Em037Billboard(const FVECTOR& at);
// The rotation rows of `m` rebuilt with Y up and Z horizontal towards the point (unchanged when the
// point lies straight above or below); the translation is kept.
void Em037FaceHorizontally(FMATRIX* m, const FVECTOR& point);
// The main player's position; false without a player.
bool Em037PlayerPos(FVECTOR* out);
// A random word in [0, 1) of the shared sequence.
float Em037Random();
// The angle of a horizontal direction as a 16-bit facing.
int16_t Em037Yaw(float x, float z);
