#pragma once
// A shell with up to three inline collision entries, each with its own sphere or box shape, bound
// to its boss's attack-status table; the bosses' shell bases build on it.
#include <cstdint>

#include "game/world/CCollisionMgr.h"
#include "game/world/CShell.h"
#include "low/Vu0.h"

struct SAttackStatus;

constexpr int EM_SHELL_VOLUMES = 3;

class CEmVolumeShell : public CShell {
 public:
  CEmVolumeShell();

  void OnExit() override;

  // Inline entry n: the flags, joint `joint` and shape n; the shape a sphere of `radius` about the
  // joint raised by `lift` (or moved by `ahead` along Z).
  void PutSphere(int n, uint8_t flags, int joint, float radius, float lift = 0.0f, float ahead = 0.0f);
  // Shape n a box of kind 3 with the three size words.
  void PutBox(int n, uint8_t flags, float a, float b, float c);
  // Binds the manager to the inline list (count entries) in `group` on the attack table, selects
  // the attack status and takes a new attack number.
  void Bind(int count, int group, const SAttackStatus* table, int rows, int status);
  // Activates entry n for `frames` frames (negative: until released) on the matrix.
  CCollision* Arm(int n, int frames, const FMATRIX* matrix);
  // The result word of the live volume in slot `slot` (0 without one).
  uint32_t HitWord(int slot = 0) const;

  CCollisionMgr mCollision;
  uint8_t mList[EM_SHELL_VOLUMES * 4] = {};
  uint8_t mShapes[EM_SHELL_VOLUMES * 80] = {};
  const FMATRIX* mpArmMatrix[4] = {};
};
