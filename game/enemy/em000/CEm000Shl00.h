#pragma once
// The invisible area-attack shells of the simple enemies. CEm000Shl00 keeps a row of three spheres
// ahead of its enemy on the enemy's root bone for three frames; CEm000Shl01 waits, then sets one
// large sphere where the enemy's bone 3 was at its creation, for three frames. Both ignore every
// hit, count down on the global work rates and remove themselves.
#include <cstdint>

#include "game/world/CCollisionMgr.h"
#include "game/world/CShell.h"
#include "low/Vu0.h"

class CBone;
class CNonPlayer;

extern const SAttackStatus kEm001AttackStatus[9];
extern const SAttackStatus kEm004AttackStatus[9];

// The rate mask of the shells' timers.
constexpr uint32_t EM_SHELL_RATE_MASK = 0x87;
constexpr int EM_SHELL_WORK_LIST = 9;

class CEm000Shl00 : public CShell {
 public:
  static CActor* Create(CNonPlayer* enemy, CBone* const* joints);

  void Move() override;
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override {}

  CBone* const* mpJoints = nullptr;
  CCollisionMgr mCollision;
  uint8_t mList[3 * 4] = {};
  uint8_t mShapes[3 * 80] = {};
  const FMATRIX* mJointMatrix[1] = {};
  int32_t mStep = 0;
  float mTimer = 0.0f;
};

class CEm000Shl01 : public CShell {
 public:
  static CActor* Create(CNonPlayer* enemy, CBone* const* joints);

  void Move() override;
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override {}

  FMATRIX mMatrix{};
  CCollisionMgr mCollision;
  uint8_t mList[4] = {};
  uint8_t mShapes[80] = {};
  const FMATRIX* mMatrices[1] = {};
  int32_t mStep = 0;
  float mTimer = 0.0f;
};
