#pragma once
// An invisible volume of the room: a wall that pushes characters or stage sets out, an area
// that attacks players, enemies or both, or both at once; fixed where placed, to the stage or
// to another set.
#include <cstdint>

#include "game/stage/CStageSet.h"
#include "game/world/CActor.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/SAttackStatus.h"

constexpr int SSCOLL_KINDS = 13;

struct SSCollisionParam {
  SSHitShape hit;
  SSHitAttr attr;
  uint8_t push = 0;      // "psh"
  uint8_t setPush = 0;   // "setpsh"
  uint8_t attack = 0;    // "atk"
  uint8_t player = 1;    // "platk"
  uint8_t enemy = 1;     // "ematk"
  int32_t kind = -1;     // row of the attack table
  int32_t interval = 0;  // frames the attack rests after a hit
  float pos[3] = {};
  uint8_t parent = 0;  // "const"
  int32_t parentNo = -1;
  int32_t parentJoint = -1;
};

// The attacks of the volumes, by "kind".
extern const SAttackStatus kStageSetCollisionAttack[SSCOLL_KINDS];

class CStageSetCollision : public CActor, public CStageSet {
 public:
  CStageSetCollision();
  ~CStageSetCollision() override;

  static CStageSet* Factory(const SStageSetPackages& packages, CStageSetScan* scan);
  [[nodiscard]] static bool ReadCollisionKey(SSCollisionParam* param, const char* key, CStageSetScan* scan);
  static CStageSetCollision* Create(const SSCollisionParam& param);

  void Move() override;
  void OnExit() override { mCollision.ReleaseAll(); }
  void Draw() override {}
  void OnKillRequest() override {}
  void Setup() override;
  void AttackHit(const SAttackStatus* status, IActor* target, const FVECTOR* hit) override;

  void Start(int value) override { mEnabled = 1; }
  void Stop(int value) override { mEnabled = 0; }

  CCollisionMgr& GetCollisionMgr() { return mCollision; }
  uint8_t IsPaused() const { return mPaused; }
  const FMATRIX& GetWorldMatrix() const { return mWorldMatrix; }

 private:
  void UpdateWorldMatrix();
  CCollision* Attach();

  SSCollisionParam mParam;
  uint8_t mEnabled = 1;
  uint8_t mPaused = 0;
  uint8_t mStep = 0;
  uint8_t mWait = 0;
  float mPauseTimer = 0.0f;
  uint32_t mAttribute = 0;
  FMATRIX mWorldMatrix{};
  CCollisionMgr mCollision;
  uint8_t mEntry[COLLISION_ENTRY_BYTES] = {};
  uint8_t mShape[COLLISION_SHAPE_BYTES] = {};
  const FMATRIX* mMatrices[1] = {};
  int32_t mMaterial = 0;
};
