#pragma once
// The pendulum weight the boss drops: created high above the arena on a chain, it waits, falls,
// lands with a shock and stands; a strong player blow sends it flying (at the boss when the boss
// lies beyond it, else away from the player), a blow of the boss sends it at the player. A flying
// weight breaks on what it hits, a standing one after enough small hits; a broken weight plays its
// breaking motion, drops an item and fades out. The chain is a strip of 8 points drawn as seven
// stretched links.
#include <cstdint>

#include "game/world/CCollisionMgr.h"
#include "game/world/CDraw.h"
#include "game/world/CShell.h"
#include "high/collision/CCollision.h"
#include "high/motion/CClothSim1D.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkRef.h"

class CBone;
class CEm030;

constexpr int EM030_WEIGHT_WORK_LIST = 3;
constexpr int EM030_WEIGHT_BONES = 9;
constexpr int EM030_CHAIN_POINTS = 8;
constexpr float EM030_CHAIN_SPACING = 150.0f;  // rest length of a link
constexpr float EM030_WEIGHT_HP = 150.0f;
// Frames a weight may fall or fly before it breaks by itself.
constexpr float EM030_WEIGHT_LOST_FRAMES = 600.0f;

// The weight's states (mStep[1]).
enum : uint8_t {
  EM030_WEIGHT_HANG = 0,
  EM030_WEIGHT_FALL = 1,
  EM030_WEIGHT_STAND = 2,
  EM030_WEIGHT_BREAK = 4,
  EM030_WEIGHT_FLY = 5,
};

// The boss's package items the weight reads.
struct SEm030WeightItems {
  void* item[5];  // broken model, intact model, chain model, textures, broken motion
  uint32_t size[5];
};

class CEm030Shl01 : public CShell {
 public:
  CEm030Shl01();
  ~CEm030Shl01() override = default;

  // Pooled, in list 3 at the position, with the items and the delay before it falls; null when
  // memory runs out.
  static CEm030Shl01* Create(const FVECTOR* position, const SEm030WeightItems& items, CEm030* boss, float delay);

  void Move() override;
  void OnExit() override;
  void Draw() override;
  void PostMove() override;
  void OnKillRequest() override {}
  void PreMove() override {}
  void Setup() override;
  void Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) override;

  // Moves the chain's newest positions sideways by the amount (+z, -z, +x, -x by point).
  void ShakeChain(float amount);
  uint8_t State() const { return mStep[1]; }
  // The boss while its work runs; the link is let go once the boss has gone.
  CEm030* Boss();

  SEm030WeightItems mItems{};
  TWorkRef<CEm030> mBoss;  // checked: the boss may end and be freed while its weights stand
  int32_t mLevel = 0;
  float mTimer = 0.0f;
  float mLostTimer = 0.0f;  // frames in the fall or the flight
  float mHp = EM030_WEIGHT_HP;
  float mStartHeight = 0.0f;
  float mAlpha = 128.0f;
  int16_t mSpin = 0;
  FVECTOR mVelocity{0.0f, 0.0f, 0.0f, 1.0f};
  FVECTOR mRotation{0.0f, 0.0f, 0.0f, 1.0f};
  FMATRIX mMatrix{};
  uint8_t mChainAttached = 0;
  uint8_t mHitByPlayerSide = 0;
  uint8_t mStruckByPlayer = 0;
  uint8_t mIntactShown = 1;
  uint8_t mStruckByBoss = 0;
  uint8_t mPushed = 0;
  uint8_t mEntered = 0;  // the state's entry has run
  uint8_t mInGrid = 0;   // has been inside the stage grid (widened by 1000)
  CDrawSCM mIntact;
  CDrawSCM mBroken;
  CDrawSCM mChain;
  SMotionBank mBank{};
  int32_t mBoneFrameNum = 0;
  CWorkPullBones<EM030_WEIGHT_BONES> mBoneFrames;
  CBone* mpBones[EM030_WEIGHT_BONES] = {};
  CClothSim1D mCloth;
  CCollisionMgr mCollision;
  uint8_t mList[2 * COLLISION_ENTRY_BYTES] = {};
  uint8_t mShapes[2 * COLLISION_SHAPE_BYTES] = {};

 private:
  void Update();
  void Enter(uint8_t state);
  void Fall();
  void Stand();
  void Break();
  void Fly();
  void FreeChain();
  void ArmCollision(int group, uint32_t attribute, int status);
  bool Hit(uint32_t bits) const;
  bool Lost();
  // Each link of the chain model between two neighbouring chain points.
  void PlaceChainLinks();
};
