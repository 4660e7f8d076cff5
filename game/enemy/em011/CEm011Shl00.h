#pragma once
// The shielded flyer's shot: it flies straight from its start toward its aim point, stops on its
// first hit or 2000 from where its flight began, lingers, then bursts with a large hit volume
// and removes itself. It has no model; the player sees its effects.
#include <cstdint>

#include "game/world/CCollisionMgr.h"
#include "game/world/CShell.h"
#include "high/effect/CEffectRef.h"
#include "low/Vu0.h"


constexpr int EM011_SHOT_WORK_LIST = 6;
constexpr float EM011_SHOT_SPEED = 50.0f;
constexpr float EM011_SHOT_RANGE = 2000.0f;

// The shot's steps (mStep[0]).
enum : uint8_t {
  EM011_SHOT_ARM = 0,
  EM011_SHOT_FLY = 1,
  EM011_SHOT_STOPPED = 2,
  EM011_SHOT_LINGER = 3,
  EM011_SHOT_END = 4,
};

// The shot's effects.
enum : int {
  EM011_SHOT_TRAIL = 0,
  EM011_SHOT_HIT = 1,
  EM011_SHOT_BURST = 2,
};

class CEm011Shl00 : public CShell {
 public:
  CEm011Shl00();
  ~CEm011Shl00() override = default;

  // Null when there is no room.
  static CEm011Shl00* Create(const FVECTOR* start, const FVECTOR* aim);

  void Move() override;
  void OnExit() override {}
  void Draw() override {}
  void PostMove() override {}
  void OnKillRequest() override;
  void Setup() override {}

  uint8_t Step() const { return mStep[0]; }
  const CCollisionMgr& Collision() const { return mCollision; }
  const FMATRIX& Matrix() const { return mMatrix; }

  CCollisionMgr mCollision;
  CEffectRef mEffect[3];
  float mTimer = 0.0f;
  float mTimer2 = 0.0f;
  FVECTOR mStartPos{0.0f, 0.0f, 0.0f, 1.0f};
  FVECTOR mFrom{0.0f, 0.0f, 0.0f, 1.0f};
  FVECTOR mTo{0.0f, 0.0f, 0.0f, 1.0f};
  FMATRIX mMatrix{};

 private:
  void Arm();
  void KillTrailAndHit();
  CEffectBase* EffectAtPosition(int no);
};
