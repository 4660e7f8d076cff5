#pragma once
// The enemy of enemy id 24 and its shot, and the three-model body it shares with CEm007: a body,
// an optional second model hanging from body bone 14 on a chain, and a third model carried on body
// bone 9 at a fixed offset. Their death sequences count frames, one per call, not speed.
#include <cstdint>

#include "game/enemy/CNonPlayerDeath.h"
#include "game/enemy/com/CComEm006.h"
#include "game/enemy/em000/CEm000.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDrawUV.h"
#include "game/world/CShell.h"
#include "high/effect/CEffectRef.h"
#include "high/motion/CCnsDirPos.h"
#include "high/motion/CTransform.h"
#include "high/work/CWorkRef.h"

class CEfcShadow;
class CEffectBase;
struct SLoadOne;

// The constant data of one of these classes.
struct SEmBodyData {
  const SAttackStatus* attackStatus;
  int statusRows;
  const SEmDamageWords* damage;
  const uint8_t* motionA;  // {bank, number} pairs
  int motionCountA;
  const uint8_t* motionB;
  int motionCountB;
  const SComParam* ai;
};

extern const SEmBodyData kEm005Data;
extern const SEmBodyData kEm006Data;
extern const SEmBodyData kEm007Data;
constexpr int EM006_STATUS_ROWS = 10;
extern const SAttackStatus kEm006AttackStatus[EM006_STATUS_ROWS];

constexpr int EM_BODY_BANKS = 4;

// The body of the spawner and of enemies 24 and 25: items, the set-up they share, the colour
// records as last written and the draw of the three models.
class CEm006Body : public CNonPlayerDeath {
 public:
  // Pooled create with `joints` bones; the load record named or, without one, the loader's
  // record of the package (a single-item record serves every item).
  template <class T>
  static T* CreateBody(SEnemyCreateData* record, void* package, const SLoadOne* load, int joints);

  // Camera fade at body bone 3; the body, the second model one OT level below the body at body
  // bone 14, the third model at body bone 9 times the attach matrix.
  void Draw() override;

  // Colour record `record` of a model: colours 0xBBGGRR, alphas.
  void Paint(CDraw& draw, int record, const SEmColour& colour);
  const SEmColour& Colour(int record) const { return mColour[record & 3]; }
  // n/60 as a single-precision factor times t in double, truncated toward zero: a product meant
  // to be whole can fall just below it (34/60 x 30 gives 16).
  static double Sixtieths(int n, double t) { return static_cast<double>(static_cast<float>(n) / 60.0f) * t; }
  static int Trunc(double v) { return static_cast<int>(v); }
  // A colour 0xBBGGRR from its channels, each kept to its byte.
  static uint32_t Bgr(int b, int g, int r) {
    return (static_cast<uint32_t>(b & 0xFF) << 16) | (static_cast<uint32_t>(g & 0xFF) << 8) |
           static_cast<uint32_t>(r & 0xFF);
  }

  CEmItems mItems;
  CDrawUV mUV[2];  // body, second model
  SMotionBank mBanks[EM_BODY_BANKS];
  int mBankCount = 1;
  CTransform mBodyTransform;
  CTransform mAttachTransform;  // the third model's offset from body bone 9
  const FMATRIX* mJointMatrices[NPD_JOINT_REACHABLE] = {};
  CModel* mTableModels[1] = {};
  CCnsDirPos mLook[3];  // bones 5, 3, 14
  FVECTOR mAim[2] = {};
  TWorkRef<CEfcShadow> mShadow;  // checked: a shadow may end on its own
  SEmColour mColour[4] = {};  // the body's colour records as last written

 protected:
  // Effect package, body model (texture flag 2, motion on bone group 1), the motion banks.
  bool SetUpBody(int modelItem, int textureItem, const int* bankItems, int bankCount);
  // The second model on bone group 2, hung from body bone 14 on its chain.
  bool SetUpSecond(int modelItem, int textureItem, int chainItem);
  bool SetUpThird(int modelItem, int textureItem);
  // Position and yaw from the record; the body scale; the world transform.
  void Place(const FVECTOR& scale);
  // The third model's offset from body bone 9.
  void SetUpAttach();
  // Collision, character tables, motion tables and damage parameters of `data`.
  void SetUpTables(const SEmBodyData& data);
  // Damage record, hit marks, calculator, lock-on on bone 3, the look-at constraints, shadow.
  void SetUpDamageToShadow(IHitState* actionState, int calcMode);
  // Texture-scroll `n` on `draw`'s model from the text item.
  void SetUpScroll(int n, CDraw& draw, int item);
  // Every part of the body, of the second model (when `second`) and of the third shown or hidden.
  void ShowParts(bool show, bool second);
};

template <class T>
T* CEm006Body::CreateBody(SEnemyCreateData* record, void* package, const SLoadOne* load, int joints) {
  if (load == nullptr) load = CEm000::LoaderRecordOf(package, record);
  T* enemy = CreatePooled<T>(joints, record, package);
  if (enemy == nullptr) return nullptr;
  if (load != nullptr) {
    enemy->mItems.Bind(load);
  } else {
    enemy->mItems.Bind(package, enemy->mPackageSize);
  }
  return enemy;
}

class CEm006 : public CEm006Body {
 public:
  // Pooled create in the enemy work list with a copy of the record; null when the pool is
  // exhausted.
  static CNonPlayer* Create(SEnemyCreateData* record, void* package);
  static CNonPlayer* CreateFrom(SEnemyCreateData* record, const SLoadOne* load);

  void Setup() override;
  void OnExit() override;

  // The standard death (scrolls, the two-model ghost, vanish and blink of the base).
  void StandardDeath();
  void DeathSequence();
  void HideBody();
  void ShowBody();
  void UpdateDeathA() override { StandardDeath(); }
  void UpdateDeathB() override { DeathSequence(); }
  void HideModels() override { HideBody(); }
  void ShowModels() override { ShowBody(); }

  CComEm006 mCom;
  float mGhostTimer = 0.0f;

 private:
  void RunGhost();
  void RunFades();
  void End();
};

// The shot of reactions 23 (kind 0, level) and 29 (kind 1, falling): an invisible attack sphere
// that flies straight for at most 60 frames and bursts on a hit.
class CEm006Shl00 : public CShell {
 public:
  static CActor* Create(CNonPlayer* enemy, CBone* const* joints, int kind);

  void Setup() override;
  void Move() override;
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override;
  void AttackHit(const SAttackStatus* status, IActor* target, const FVECTOR* hit) override;

  CCollisionMgr mCollision;
  uint8_t mList[4] = {};
  uint8_t mShape[80] = {};
  CEffectRef mEffect;
  FMATRIX mBoneMatrix{};  // the owner's body bone 1 at the creation
  CTransform mTransform;
  const FMATRIX* mMatrices[1] = {};
  int32_t mShotKind = 0;
  float mTimer = 0.0f;
  FVECTOR mVelocity{};
  int32_t mStep = 0;

 private:
  void Burst();
};
