#pragma once
// A homing chain of the swarm boss's volleys: a model whose bones trail behind its head through a
// chain constraint, a sphere attack volume on the head, and a three-stage flight: out to a fixed
// point, a slow drift towards the player, then a fast homing dash.
#include <cstdint>
#include <string>

#include "game/enemy/em000/CEm000.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDraw.h"
#include "game/world/CShell.h"
#include "high/collision/CCollision.h"
#include "high/effect/CEffectRef.h"
#include "high/motion/CCnsChain.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkRef.h"

class CEm032;

constexpr int EM032_CHAIN_BONES = 7;
constexpr int EM032_CHAINS = 7;
constexpr uint32_t EM032_CHAIN_CONTACT = 0x30540;

// The boss package's items of the chain.
enum : int { EM032_ITEM_CHAIN_MODEL = 15, EM032_ITEM_CHAIN_PARAM = 16 };

extern const SShellMoveParam kEm032ChainMove[3];
extern const SAttackStatus kEm032ChainAttack[1];

class CEm032Shl01 : public CShell {
 public:
  CEm032Shl01();
  ~CEm032Shl01() override = default;

  // Chains 0 .. count - 1 from the matrix applied to (0, 100, 0), chain i drifting (i + 1) x 30 +
  // 15 frames; false (nothing made) without an owner or a matrix.
  static bool CreateN(CEm032* owner, const FMATRIX* matrix, int count, const CEmItems* items);
  // One chain on the items' model of at most 7 joints (more is the pool's to refuse); null
  // when refused.
  static CEm032Shl01* Create(CEm032* owner, const FVECTOR& start, int index, float outTime, const CEmItems* items);

  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override;
  void Setup() override;
  void Damage(const SAttackStatus*, IActor*, const FVECTOR*) override {}

  uint8_t Stage() const { return mStep[1]; }

  CWorkPullBones<EM032_CHAIN_BONES> mBoneFrames;
  CBone* mpBones[EM032_CHAIN_BONES] = {};
  int mBoneCount = 0;
  CEmItems mItems;
  std::string mChainText;
  CDraw mDraw;
  CCnsChain mChain;
  FMATRIX mTip{};
  CCollisionMgr mCollision;
  uint8_t mList[COLLISION_ENTRY_BYTES] = {};
  uint8_t mShape[COLLISION_SHAPE_BYTES] = {};
  CEffectRef mEffect;
  TWorkRef<CEm032> mBoss;  // checked: the boss may end and be freed while its chains fly
  int32_t mIndex = 0;
  float mOutTime = 0.0f;
  float mLife = 0.0f;
  float mSoundTimer = 0.0f;
  FVECTOR mWaypoint{};
  FVECTOR mTarget{};
  FVECTOR mDirection{0.0f, 0.0f, 1.0f, 0.0f};
  uint8_t mMoving = 0;

 private:
  bool SetupParts();
  void Run();
  void Burst();
  void EnterStage(int stage, const FVECTOR& direction);
  void UpdateTip();
};
