#pragma once
// The breakable room object (a model that takes hits, breaks, shows its broken model or fades,
// drops an item and stays broken for later visits) and the short attack volume of the ones that
// explode.
#include <cstdint>

#include "game/player/CLockOnTarget.h"
#include "game/stage/CStageSet.h"
#include "game/world/CActor.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDraw.h"
#include "game/world/CDrawUV.h"
#include "game/world/SAttackStatus.h"
#include "high/effect/CEffectRef.h"
#include "high/work/CWorkPull.h"

class CEffectBase;

constexpr int SSB_BONE_MAX = 16;
constexpr int SSB_PARAMITEM_MAX = 8;
// The largest item amount a block may give: the widest once-only key.
constexpr int32_t SSB_ITEM_AMOUNT_MAX = 0xFFFFFF;

struct SSBreakItem {
  uint8_t id = 0;
  int32_t amount = 0;
  int32_t chance = 0;
};

// What a BREAK block gives besides its model record.
struct SSBreakParam {
  uint8_t alpha = 0;
  int32_t brokenModel = -1;
  uint8_t effKind = 0;
  int16_t effId = -1;
  uint8_t breakEffKind = 0;
  int16_t breakEffId = -1;
  float epos[3] = {};
  float breakEpos[3] = {};
  uint8_t eposOfBreak = 0;  // "epos" places the effect named last
  uint8_t remain = 0;
  int32_t vital = 1;
  int32_t itemNum = 0;
  SSBreakItem items[SSB_PARAMITEM_MAX];
  SSHitShape hit;
  SSHitAttr attr;
  uint32_t attackers = 0;
  uint8_t lockOn = 0;
  float lockOnOffset[3] = {};
  int32_t special = 0;
};

enum : int {
  SSB_STATE_START = 0,
  SSB_STATE_INTACT = 1,
  SSB_STATE_BREAKING = 2,
  SSB_STATE_REMAINS = 3,
  SSB_STATE_FADING = 4,
  SSB_STATE_VANISH = 5,
};

class CStageSetBreak : public CActor, public CStageSet {
 public:
  CStageSetBreak();
  ~CStageSetBreak() override;

  // The block's parser: takes the block's unique number, and makes nothing for a breakable
  // broken in an earlier visit.
  static CStageSet* Factory(const SStageSetPackages& packages, CStageSetScan* scan);
  [[nodiscard]] static bool ReadBreakKey(SSModelParam* model, SSBreakParam* param, const char* key, CStageSetScan* scan);
  static CStageSetBreak* Create(const SStageSetPackages& packages, const SSModelParam& model,
                                const SSBreakParam& param, int uniqueNo);

  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override;
  void PostMove() override;

  void Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) override;
  void GetHp(float* out) override { *out = static_cast<float>(mVital); }
  void GetHpMax(float* out) override { *out = static_cast<float>(mVitalMax); }

  void Start(int value) override;
  void Stop(int value) override;
  void SetPartColor(int part, int colour) override;
  void SetColor(int colour) override;
  void SetFlagNo(int value) override { mFlagNo = static_cast<int16_t>(value); }

  uint8_t IsBroken() const { return mBroken; }
  int GetState() const { return mState; }
  int32_t GetVital() const { return mVital; }
  uint8_t GetFade() const { return mFade; }
  float GetFadeLevel() const { return mFadeAlpha; }
  int16_t GetUniqueNo() const { return mUniqueNo; }
  CDrawBase* GetDraw(int i) const { return mpDraw[i & 1]; }
  CCollisionMgr& GetCollisionMgr() { return mCollision; }
  const FMATRIX& GetWorldMatrix() const { return mWorldMatrix; }

 private:
  void Break();
  void DropItem();
  void ApplyOrder(CDrawBase* draw);

  CWorkPullBones<2 * SSB_BONE_MAX> mBoneFrames;
  CBone* mpBones[2][SSB_BONE_MAX] = {};
  int32_t mState = SSB_STATE_START;
  CDrawBase* mpDraw[2] = {};
  CHeapFrame mDrawFrame[2];
  CDrawUV mUV;
  int32_t mSpecial = 0;
  CEffectRef mEffect;  // checked: the effect may end on its own
  uint8_t mEffKind[2] = {};
  int16_t mEffId[2] = {-1, -1};
  FVECTOR mEffectPos[2] = {};
  uint8_t mRemain = 0;
  uint8_t mAlpha = 0;
  SSBreakItem mItems[SSB_PARAMITEM_MAX];
  int32_t mVital = 1;
  int32_t mVitalMax = 1;
  int16_t mUniqueNo = -1;
  int16_t mFlagNo = -1;
  FMATRIX mWorldMatrix{};
  uint8_t mFade = SS_FADE_CLEAR;
  uint8_t mOt = 0;
  uint8_t mBroken = 0;
  uint8_t mEnabled = 1;
  float mFadeAlpha = 0.0f;  // the broken model's fade-out
  CCollisionMgr mCollision;
  uint8_t mEntry[COLLISION_ENTRY_BYTES] = {};
  uint8_t mShape[COLLISION_SHAPE_BYTES] = {};
  const FMATRIX* mMatrices[SSB_BONE_MAX] = {};
  int32_t mMaterial = 0;
  uint8_t mLockOn = 0;
  CLockOnTarget mLockOnTarget;
  FMATRIX mLockOnMatrix{};
};

// The explosion a breakable leaves: a sphere of radius 300 that hits for three frames.
class CStageSetShl00 : public CActor {
 public:
  CStageSetShl00();
  static CStageSetShl00* Create(const FMATRIX* matrix);

  void Move() override;
  void OnExit() override { mCollision.ReleaseAll(); }
  void Draw() override {}
  void OnKillRequest() override {}

  CCollisionMgr& GetCollisionMgr() { return mCollision; }
  float GetLife() const { return mLife; }

 private:
  CCollisionMgr mCollision;
  uint8_t mEntry[COLLISION_ENTRY_BYTES] = {};
  uint8_t mShape[COLLISION_SHAPE_BYTES] = {};
  FMATRIX mMatrix{};
  float mLife = 3.0f;
};

// The explosion's attack.
extern const SAttackStatus kStageSetShl00Attack;
