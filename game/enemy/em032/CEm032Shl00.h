#pragma once
// A piece of rubble the swarm boss throws up when it dives: no collision, a random ballistic
// path carrying a particle effect, a burst with an effect and a sound below the floor.
#include "game/world/CShell.h"
#include "high/effect/CEffectRef.h"
#include "low/Vu0.h"


constexpr int EM032_SHELL_WORK_LIST = 9;

class CEm032Shl00 : public CShell {
 public:
  CEm032Shl00();
  ~CEm032Shl00() override = default;

  // `count` pieces at the matrix's translation; none for a count below 1 or without a matrix.
  static void CreateN(const FMATRIX* matrix, int count);
  // One piece at the position, in the shell list; null when memory runs out.
  static CEm032Shl00* Create(const FVECTOR& position);

  void Move() override;
  void OnKillRequest() override;
  void Setup() override;
  void Draw() override {}
  void OnExit() override {}
  void Damage(const SAttackStatus*, IActor*, const FVECTOR*) override {}

  CEffectRef mEffect;
  float mLife = 0.0f;
  float mFlySpeed = 0.0f;
  float mFallSpeed = 0.0f;
  float mYaw = 0.0f;    // degrees
  float mPitch = 0.0f;  // degrees
  FVECTOR mVelocity{};
  FMATRIX mMatrix{};

 private:
  void Run();
  void Aim();
};
