#pragma once
// The swarm of young that enemy 28 releases: one scene model whose joints are the young (joint 0
// is the swarm's root, joint i the young drawn as part i - 1). Each waits in the parent or is
// dropped beside it, crawls towards the player, leaps at him, clings to him and explodes unless
// he shakes it off. Any hit kills a young at once; the swarm removes itself when none is left.
// It is an enemy of the room's list (actor id 27) without an AI or a damage calculator.
#include <cstdint>
#include <string>

#include "game/enemy/CNonPlayer.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/player/CLockOnTarget.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDamage.h"
#include "game/world/CDraw.h"
#include "game/world/CDrawUV.h"
#include "high/collision/CCollision.h"
#include "high/work/CWorkRef.h"

class CEm010;

constexpr int EM010_BABY_ID = 27;
constexpr int EM010_BABY_MAX = 31;  // joints of the swarm model, the root included

enum : uint8_t {
  BABY_HELD = 2,
  BABY_DROPPED = 4,
  BABY_CRAWL = 8,
  BABY_AIR = 9,
  BABY_CLING = 10,
};

// The swarm's attack record (its explosion).
const SAttackStatus* Em010BabyAttackTable();

class CEm010Baby : public CNonPlayer {
 public:
  CEm010Baby();
  ~CEm010Baby() override;

  // A swarm of the parent's package; mode 1 waits inside the parent, mode 2 is dropped beside it.
  // Null without memory.
  static CEm010Baby* Create(CEm010* parent, int mode);

  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override;
  void Setup() override;
  // A hit on young `part`'s body volume kills it.
  void DamagePart(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit, uint8_t part) override;
  // Kills every living young.
  void ApplyDamage(const SAttackStatus* status, IActor* other) override;
  void GetHp(float* out) override { *out = 1.0f; }
  void GetHpMax(float* out) override { *out = 1.0f; }

  // The young's joint matrix; null outside the model.
  FMATRIX* Joint(int i) const;
  void KillBaby(int i, bool hide);

  SEnemyCreateData mEnemyCreateData{};
  void* mpPackage = nullptr;
  uint32_t mPackageSize = 0;
  CDrawSCM mDraw;
  CDrawUV mDrawUV;
  std::string mUvText;
  void* mpModelData = nullptr;
  const void* mpTexture = nullptr;
  uint32_t mTextureSize = 0;
  const void* mpUVData = nullptr;
  uint32_t mUVSize = 0;
  TWorkRef<CEm010> mParent;  // checked: the parent may end before its young
  // Where the parent's strand root and the middle of its two bone-11s were last seen: the young
  // use them once the parent is gone.
  FVECTOR mParentRoot{};
  FVECTOR mParentMiddle{};
  float mParentHeight = 0.0f;
  int mJointNum = 0;
  uint8_t mState[EM010_BABY_MAX] = {};
  CLockOnTarget mLockOn[EM010_BABY_MAX];
  CDamageIndex mDamage;
  uint8_t mCollisionList[EM010_BABY_MAX * COLLISION_ENTRY_BYTES] = {};
  uint8_t mCollisionShape[2 * COLLISION_SHAPE_BYTES] = {};
  CCollisionMgr mCollision;
  float mTimer[EM010_BABY_MAX] = {};
  float mLife[EM010_BABY_MAX] = {};
  float mHp[EM010_BABY_MAX] = {};
  float mBabySpeed[EM010_BABY_MAX] = {};
  float mTurn[EM010_BABY_MAX] = {};
  float mGroundY[EM010_BABY_MAX] = {};
  float mVertSpeed[EM010_BABY_MAX] = {};
  FMATRIX mAttach[EM010_BABY_MAX] = {};
  CCollision* mpHit[EM010_BABY_MAX] = {};
  uint32_t mHitFlags[EM010_BABY_MAX] = {};
  int8_t mGrip[EM010_BABY_MAX] = {};
  uint8_t mTurnIndex = 0;
  uint8_t mMode = 1;

 private:
  void RunFrame();
  void TrackParent();
  void Held(int i, float speed);
  void Dropped(int i);
  void Crawl(int i, float speed);
  void Air(int i, float speed);
  void Cling(int i, float speed);
  void WallTurn(int i);
};
