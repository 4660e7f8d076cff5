// The cart-riding boss: object, creation, set-up, the running frame, drawing and removal.
#include "game/enemy/em029/CEm029.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/camera/CCameraBoss.h"
#include "game/core/CAppli.h"
#include "game/core/CGameMediator.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/GameServices.h"
#include "game/core/UtilityFunc.h"
#include "game/effect/EffectSystem.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CNonPlayerDeath.h"
#include "game/enemy/EmRoutine.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "game/ui/hud/CUIDCockpit01.h"
#include "high/collision/CCollision.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/work/CWorkTrans.h"
#include "low/GraphEnv.h"
#include "low/KernelAssert.h"

namespace {

// Builds the boss out of one pooled work and runs it frame by frame. Move dispatches on mStep[0]:
// state 0 builds everything in SetupBody, which advances it to 1, and MoveRun then handles the
// fight. Within a running frame, processes move the body and raise request bits in mFlag. DrawStep
// then computes the bone matrices, and the light, ram, collision and drawing requests that follow
// rely on both. The static sCarryHp carries vitality from the first fight to the second. Effects
// and the gauge end at the kill request, models and bone frames at exit.
constexpr const char* kSource = "game/CEm029";
constexpr uint32_t kRate = 0x10;
constexpr float kTwoPi = 6.2831855f;

// Null when there is no mediator or no main player, so callers test the result before using it.
CPlayer* MainPlayer() {
  CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr ? mediator->mpPlayer[PL_MAIN] : nullptr;
}

// The extra models: their items (model, cloth, motions, table) and the bone whose matrix carries them.
constexpr int kExtraCarrier[EM029_MODELS] = {-1, 6, 5, 5, 25};

}  // namespace

float CEm029::sCarryHp = EM029_VITALITY;

CEm029::CEm029() {
  mLockOn.Init();
  mJitter.Init();
  mLook.Init();
  mMount.Init();
  for (CCnsChain& chain : mChain) chain.Init();
  SetDamageParam(&mDamageParam);
}

// The pull gathers the work and its bones as one request, and End tells whether it succeeded as a
// whole, so the single allocations are not tested. The arrays add up to 33 + 33 + 27 + 5 = 98
// bones, which is EM029_BONE_FRAMES; a change to one of the bone counts has to be carried into
// that constant. With a null record the creation data keeps its zeroed defaults.
CNonPlayer* CEm029::Create(SEnemyCreateData* record, void* package) {
  CWorkPull pull;
  CEm029* boss = pull.Start<CEm029>(EM029_WORK_LIST);
  if (boss == nullptr) return nullptr;
  pull.UseBoneFrames(&boss->mBoneFrames);
  pull.AllocBones(boss->mpBones, EM029_BODY_BONES);
  pull.AllocBones(boss->mpMotionBones, EM029_BODY_BONES);
  for (auto& bones : boss->mpExtraBones) pull.AllocBones(bones, EM029_EXTRA_BONES);
  pull.AllocBones(boss->mpFifthBones, EM029_FIFTH_BONES);
  if (!pull.End()) return nullptr;
  boss->mBoneFrameNum = pull.GetUsed();
  if (record != nullptr) boss->mEnemyCreateData = *record;
  boss->mpPackage = package;
  boss->mPackageSize = CNonPlayerDeath::LoadedPackageSize(package, record);
  boss->mRateMask |= kRate;
  return boss;
}

// Two limits apply. An index outside the array of 33 is reported, while one inside the array but
// past the model's own skeleton quietly gives null: with 30 joints, index 31 returns null without
// a report.
CBone* CEm029::GetBone(int index) {
  if (!KernelAssert(index >= 0 && index < EM029_BODY_BONES, "index < bone count", kSource, __LINE__)) return nullptr;
  return index < mBoneCount ? mpBones[index] : nullptr;
}

// Reads the pointers cached by SetupBody, so it gives null until the body model is set.
// Out-of-range indices are not reported here, unlike in GetBone.
const FMATRIX* CEm029::BoneMatrix(int index) const {
  return index >= 0 && index < EM029_BODY_BONES ? mpBoneMatrix[index] : nullptr;
}

// Without a linked cart the output is left untouched, so the caller has to look at the result.
bool CEm029::GetCartPosition(FVECTOR* out) {
  const CEm029Cart* cart = Cart();
  if (cart == nullptr) return false;
  *out = cart->mPos;
  return true;
}

// The effect is handed the matrix pointer itself, so that matrix has to outlive it. With a null
// matrix the effect is still created, but without a parent.
CEffectBase* CEm029::FollowEffect(int kind, int no, const FMATRIX* matrix) {
  CEffectBase* effect = CEffectBase::Create(kind, no, nullptr, kRate);
  if (effect != nullptr && matrix != nullptr) effect->SetParent(nullptr, matrix, 1);
  return effect;
}

void CEm029::Move() {
  UpdateSpeed();
  // The character tables were given the address of mTableSpeed, so this copy has to be refreshed
  // before they update in MoveRun.
  mTableSpeed = mSpeed;
  // Taken before the state handler moves the boss, so mOldPos holds the position at the start of
  // the frame.
  mOldPos = mPos;
  mStatusFlags = 0;
  switch (CWork::mStep[0]) {
    case 0:
      MoveSetup();
      break;
    case 1:
      MoveRun();
      break;
    case 2:
      MoveDeath();
      break;
    case 3:
      break;
    default:
      KernelAssert(false, "false", kSource, 140);
      break;
  }
}

void CEm029::MoveSetup() { Setup(); }

// A set-up that fails halfway is not retried or undone here; the work asks for its own removal.
void CEm029::Setup() {
  if (!SetupBody()) RequestKill();
}

// Absent items stay in the table as null pointers. Set-up decides per item whether that is fatal
// (models, shadow) or merely skips a feature (effects, cloth, texture animation, tables).
void CEm029::ResolveItems() {
  for (int n = 0; n < EM029_ITEMS; ++n) {
    mItemSize[n] = 0;
    mpItem[n] = PackageItem(mpPackage, mPackageSize, static_cast<uint32_t>(n), &mItemSize[n]);
  }
}

void CEm029::InitWork() {
  mOldPos = mHomePos = mPos;
  mTrans = SEmSubTransform{};
  mTrans.scale = FVECTOR{1.0f, 1.0f, 1.0f, 1.0f};
  Vu0UnitMatrix(&mTrans.matrix);
  mMotionNo = 255;
  mDifficulty = EmRoutineDifficulty();
  mLevel = Em029LevelFor(mDifficulty);
  // Provisional values: SetupBody raises the vitality to EM029_VITALITY once the models and the
  // cart exist.
  mHpMax = mOldHp = 300.0f;
  // 64 is the opaque level: MoveRun applies an alpha to the models below it and drops the override
  // from 64 upwards.
  mAlpha = 64.0f;
  mFrame = mShotTimer = mTimer = mHitStop = mLookTimer = mShotCooldown = 0.0f;
  mFlag = 0;
  mOrbitOffset = mDrawYaw = 0;
  mAboveBits = 0;
  mFightMode = mOrbitCount = mLapCount = mBrightDraw = mReactCount = mEmergeCount = mNextSide = 0;
  mRewardGiven = 0;
  mHpRate = 100;
  for (CEffectRef& e : mEffect) e.Clear();
  mEffectBody.Clear();
  mEffectCharge.Clear();
  for (CEffectRef& e : mEffectTrigger) e.Clear();
}

// Slot 0 has to come first, because it sets mBoneCount and loads the texture animation text that
// the other slots reuse.
bool CEm029::SetupModel(int slot, int modelItem, int motionItem, CBone** bones, int held) {
  CDraw& draw = mDraw[slot];
  if (mpItem[modelItem] == nullptr ||
      !draw.SetModel(mpItem[modelItem], mpItem[EM029_ITEM_TEXTURES], mItemSize[EM029_ITEM_TEXTURES])) {
    KernelAssert(false, "model", kSource, __LINE__);
    return false;
  }
  CModel* model = draw.GetModel();
  // The bones were taken before the model was known: a larger skeleton would be written past them.
  if (!KernelAssert(model->GetJointNum() <= held, "joints <= bones held", kSource, __LINE__)) return false;
  if (slot == 0) mBoneCount = model->GetJointNum();
  mMotionBank[slot] = SMotionBank{mpItem[motionItem], mItemSize[motionItem]};
  draw.AttachMotion(&mMotionBank[slot], bones);
  if (mpItem[EM029_ITEM_TEXANIM] != nullptr) {
    // The item is raw bytes with a length. Copying it into a string supplies the terminating zero
    // that Setup needs from c_str().
    if (slot == 0) mUvText.assign(static_cast<const char*>(mpItem[EM029_ITEM_TEXANIM]), mItemSize[EM029_ITEM_TEXANIM]);
    mDrawUV[slot].Release();
    mDrawUV[slot].Setup(model, mUvText.c_str());
  }
  // Kept in a member array because SetupBody passes this entry to the character table of each
  // extra model.
  mTableModels[slot][0] = model;
  return true;
}

// Builds the collision data by hand instead of reading it from the package. The shape is zeroed
// first, then gets its kind at byte 0, the centre at bytes 16 to 27 and the size at bytes 40 to
// 51; both buffers are members, like the manager that is initialised from them.
void CEm029::SetupRam(const float centre[3], const float size[3]) {
  // One entry (flags 4, joint 0, shape 0) and one box of kind 3.
  mRamList[0] = 4;
  mRamList[1] = 0;
  mRamList[2] = mRamList[3] = 0;
  std::memset(mRamShape, 0, sizeof(mRamShape));
  mRamShape[0] = 3;
  std::memcpy(mRamShape + 16, centre, 12);
  std::memcpy(mRamShape + 40, size, 12);
  mRam.Init(mRamList, sizeof(mRamList), mRamShape, sizeof(mRamShape), 4, nullptr, 0, this, nullptr);
  // The ram touches the player's body only: never its own boss, the cart, other enemies or the
  // scenery.
  mRam.mHitMask = EM029_RAM_HIT_MASK;
  // The player's body gives way to the ram and is carried when he stands on it.
  mRam.mBody = 1;
  mRam.mPushWeight = EM029_TEST_KIND;
  mRam.NewAttackNo();
  ArmRam();
}

// Tests the same bit that EM029_RAM_HIT_MASK lets through, so a set bit means contact with the
// player's group.
bool CEm029::RamTouching() const {
  const CCollision* ram = mRam.GetVolume(0);
  return ram != nullptr && (ram->mResult & 0x1000) != 0;
}

void CEm029::ArmRam() {
  // The whole joint table points at bone 2, so the box rides on that bone although its list entry
  // names joint 0.
  for (int i = 0; i < EM029_BODY_BONES; ++i) mRamMatrix[i] = BoneMatrix(2);
  mRam.NewAttackNo();
  // What stands on the ram finds it as ground of this surface (material 3, flag 8).
  if (CCollision* ram = mRam.SetCollision(0, -1, mRamMatrix, 1)) ram->mAttribute = EM029_RAM_SURFACE;
}

// Needs mpBones, the cached bone matrices and mDamageParam to be filled already, since it hands
// out pointers into them. The lock-on position is seeded from its bone at once, so it is valid
// before the first update.
void CEm029::BindParts(const SHitMarkEffect* marks, const float* materialRates, int lockBone, float jitterMove) {
  mHitMark.Init(this, mpBones, marks, materialRates);
  mpDamage = &mDamage;
  mDamage.Init(&mDamageParam.damage, &mDamageResult, &mDamageCalc, this, 0);
  mDamageCalc.Init(&mDamageParam.calc, &mDamageResult, this, 1);

  mLockOn.Init();
  // Boss and cart alike: the type word is the owner flags' priority bit, listed beyond 3000.
  mLockOn.mOwnerFlags = LOCKON_PRIORITY;
  mLockOn.mpOwner = this;
  mLockOn.mpMatrix = BoneMatrix(lockBone);
  if (mLockOn.mpMatrix != nullptr) Vu0GetMatrixTrans(&mLockOn.mPos, mLockOn.mpMatrix);

  CComAction::Init(&mEnemyCreateData, this, this);
  mpCom = this;
  CCom::Init(&mEnemyCreateData, &kEm029ComParam, this, this);
  InitPowerUp(&kEm029PowerUp);

  // The hit jitter on bone 1, off until a hit.
  mJitter.mEnable = 0;
  mJitter.mScaleRange[0] = mJitter.mScaleRange[1] = 0.05f;
  mJitter.mTranslationRange[0] = mJitter.mTranslationRange[1] = mJitter.mTranslationRange[2] = jitterMove;
  if (mBoneCount > 1) mpBones[1]->mpConstraint = &mJitter;
}

// The order matters: items are resolved before anything reads them, the body model comes before
// its shadow, bone matrices and effects, and the fight mode is chosen before the carried vitality
// and the light, which depend on it. A false return makes Setup remove the boss.
bool CEm029::SetupBody() {
  ResolveItems();
  mOwner = 255;
  mKind = ACTOR_KIND_ENEMY;
  mId = static_cast<uint8_t>(mEnemyCreateData.EnemyID);
  mClass = EM029_CLASS_CODE;
  mpAttackTbl = kEm029AttackStatus;
  mDamageParam = EmDamageParam(kEm029Damage);
  InitWork();

  // The pack is optional, but it has to be loaded ahead of the effects created further down.
  if (mpItem[EM029_ITEM_EFFECTS] != nullptr) {
    EffectSystemLoadPack(mpItem[EM029_ITEM_EFFECTS], mItemSize[EM029_ITEM_EFFECTS], 2);
  }
  if (!SetupModel(0, EM029_ITEM_BODY, EM029_ITEM_MOTIONS, mpBones, EM029_BODY_BONES)) return false;
  // Caches pointers to the world matrices, not copies, so readers see the current pose. Entries
  // past the skeleton become null, which BoneMatrix passes on.
  for (int i = 0; i < EM029_BODY_BONES; ++i) {
    mpBoneMatrix[i] = i < mBoneCount && mpBones[i] != nullptr ? mpBones[i]->mpWorld : nullptr;
  }
  if (mpItem[EM029_ITEM_SHADOW] == nullptr || !mShadow.Setup(mDraw[0].GetModel(), mpItem[EM029_ITEM_SHADOW])) {
    KernelAssert(false, "shadow", kSource, __LINE__);
    return false;
  }
  mDraw[0].GetModel()->SetCalcAlways();  // its shadow follows it while it is hidden

  // The head looks at the player within 40 degrees (50 the outer limit).
  if (mBoneCount > 4) {
    CBone* head = mpBones[4];
    head->mAxis = 2;
    head->mAxis2 = 1;
    mLook.mAimMode = CNS_DIR_STORED_POS;
    mLook.mAimWeight = 1.0f;
    mLook.mAimLimit = 1;
    // Limits are stored as cosines, which shrink as the angle grows: cos 40 is about 0.766, and
    // the outer threshold, cos 50, about 0.643.
    mLook.mAimLimitCos = std::cos(40.0f * kTwoPi / 360.0f);
    mLook.mAimLimitSin = std::sin(40.0f * kTwoPi / 360.0f);
    mLook.mAimThreshold = std::cos(50.0f * kTwoPi / 360.0f);
    mLook.mEnable = 1;
    head->mpConstraint = &mLook;
  }

  // Fills slots 1 to 4. The last pass has base 17 + 4 * 3 = 29, which is EM029_ITEM_FIFTH, so the
  // fifth model shares the item layout and differs in its bone array and size. A missing cloth
  // item leaves that chain without parameters, whereas a missing model fails the set-up.
  for (int i = 0; i < EM029_EXTRAS + 1; ++i) {
    const int base = EM029_ITEM_EXTRA + 4 * i;  // 17, 21, 25, 29
    const bool fifth = i == EM029_EXTRAS;
    CBone** bones = fifth ? mpFifthBones : mpExtraBones[i];
    const int held = fifth ? EM029_FIFTH_BONES : EM029_EXTRA_BONES;
    const int motions = fifth ? EM029_ITEM_FIFTH + 2 : base + 2;
    const int cloth = fifth ? EM029_ITEM_FIFTH + 1 : base + 1;
    if (!SetupModel(i + 1, base, motions, bones, held)) return false;
    const int joints = mDraw[i + 1].GetModel()->GetJointNum();
    if (mpItem[cloth] != nullptr) {
      mClothText[i].assign(static_cast<const char*>(mpItem[cloth]), mItemSize[cloth]);
      mChain[i].LoadParam(bones, joints, mClothText[i].c_str(), 0);
    }
    // An identity root keeps the extra model exactly on the carrier bone's matrix that DrawStep
    // gives it.
    if (joints > 0 && bones[0] != nullptr) Vu0UnitMatrix(&bones[0]->mLocal);
  }

  const float ramCentre[3] = {0.0f, -120.0f, 40.0f};
  const float ramSize[3] = {80.0f, 150.0f, 160.0f};
  SetupRam(ramCentre, ramSize);

  mCollision.Init(static_cast<const uint8_t*>(mpItem[EM029_ITEM_COLLISION]), mItemSize[EM029_ITEM_COLLISION],
                  static_cast<const uint8_t*>(mpItem[EM029_ITEM_SHAPES]), mItemSize[EM029_ITEM_SHAPES], 2, mpAttackTbl,
                  9, this, &mDamage);
  mCollision.mPushWeight = EM029_TEST_KIND;  // the player's body cannot shove the boss
  // The extra models' tables lie three items after their model: 17 + 3 = 20, and so on up to 29 +
  // 3 = 32. The body's table alone is given the collision manager.
  const int tables[EM029_MODELS] = {EM029_ITEM_TABLE, 20, 24, 28, 32};
  for (int i = 0; i < EM029_MODELS; ++i) {
    if (mpItem[tables[i]] == nullptr) continue;
    mCharTbl[i].Init(mpItem[tables[i]], mItemSize[tables[i]], 0, 1, &mMotionBank[i], 1, &mDraw[i],
                     i == 0 ? nullptr : mTableModels[i], i == 0 ? 0 : 1, &mTableSpeed, i == 0 ? &mCollision : nullptr);
  }
  // The boss's marks read the material rates of its damage parameters.
  BindParts(kEm029HitMarks, mDamageParam.damage.rates.classRate, 4, 5.0f);

  const FMATRIX* fifthRoot = mpFifthBones[0] != nullptr ? mpFifthBones[0]->mpWorld : nullptr;
  const struct {
    int no;
    const FMATRIX* matrix;
  } values[6] = {{206, BoneMatrix(6)},  {207, fifthRoot},        {208, BoneMatrix(11)},
                 {208, BoneMatrix(15)}, {209, BoneMatrix(20)}, {209, BoneMatrix(24)}};
  // Fills the first six of the eight references; effects 208 and 209 are each created twice, on
  // two different bones.
  for (int i = 0; i < 6; ++i) mEffect[i] = FollowEffect(3, values[i].no, values[i].matrix);

  // The fight.
  CWork::mStep[0] = 1;
  CWork::mStep[2] = CWork::mStep[3] = 0;
  int32_t word40 = 0;
  // The word at byte 40 of the creation record picks the fight outside the display room: zero
  // starts the first, anything else the second. Copying the bytes avoids an aliased or misaligned
  // read.
  std::memcpy(&word40, reinterpret_cast<const uint8_t*>(&mEnemyCreateData) + 40, 4);
  int16_t yaw = 0;
  const int room = GetRoomNo();
  if (room == EM029_ROOM_DISPLAY) {
    mPos = mEnemyCreateData.Pos;
    mPos.w = 1.0f;
    std::memcpy(&yaw, reinterpret_cast<const uint8_t*>(&mEnemyCreateData) + 32, 2);
    mFightMode = EM029_FIGHT_DISPLAY;
    CWork::mStep[1] = 1;
  } else if (word40 == 0) {
    UtilReqBossCamera(1, this, 0);
    CWork::mStep[1] = 1;
    mPos = EM029_START_POS;
    yaw = static_cast<int16_t>(
        Vu0Atan2Angle16(EM029_END_POS_B.x - EM029_END_POS_A.x, EM029_END_POS_B.z - EM029_END_POS_A.z));
    mFightMode = EM029_FIGHT_FIRST;
  } else {
    UtilReqBossCamera(2, this, 0);
    CWork::mStep[1] = 2;
    mPos = EM029_CENTER_POS;
    EmSubTurnToPlayer(&mPos, &yaw, 0x7FFF);
    mFightMode = EM029_FIGHT_SECOND;
  }
  mDrawYaw = yaw;
  Velocity() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  EnemyAccel(this) = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  // 16-bit angles divide the full turn into 65536 steps, so a yaw of 16384 becomes 16384 *
  // 6.2831855 / 65536, about 1.5708 radians or a quarter turn.
  Rotation() = FVECTOR{0.0f, static_cast<float>(yaw) * kTwoPi / 65536.0f, 0.0f, 1.0f};
  mOldHp = mDamageResult.hp;
  BuildTransform();

  CEm029Cart* cart = CEm029Cart::Create(&mEnemyCreateData, mpPackage, this);
  if (!KernelAssert(cart != nullptr, "cart", kSource, __LINE__)) return false;
  // Create has no parameter for the package size, so it is handed over separately.
  cart->mPackageSize = mPackageSize;
  mCartLink = cart;

  mGaugeHp = mHpMax = EM029_VITALITY;
  mDamageResult.hp = EM029_VITALITY;
  // In the corridor the first fight resets the carry to full vitality and the second resumes from
  // it. A carry that is not above zero falls back to 7000.
  if (room == EM029_ROOM_CORRIDOR) {
    if (mFightMode == EM029_FIGHT_FIRST) {
      sCarryHp = mGaugeHp;
    } else if (mFightMode == EM029_FIGHT_SECOND) {
      if (!(sCarryHp > 0.0f)) sCarryHp = EM029_SECOND_START_HP;
      mGaugeHp = mDamageResult.hp = sCarryHp;
    }
  }
  mOldHp = mDamageResult.hp;
  // The gauge is given the address of mGaugeHp, which MoveRun refreshes from the damage result. If
  // its file is not loaded, the fight goes on without a gauge.
  if (mGauge.IsEmpty()) {
    if (SLoadOne* gaugeFile = gLoadCtrl.GetLoadedOne(6, 3)) {
      mGauge = CUIDCockpit01::Create(gaugeFile, &mGaugeHp, mHpMax, 0);
    }
  }
  mLight.Reset();
  InitLight();
  UpdateLight();
  return true;
}

void CEm029::InitLight() {
  // Attenuation is one over a squared distance: 2400 gives about 1.7e-7 and 1200 about 6.9e-7, so
  // the light falls off four times as steeply outside the first fight.
  mLightValue[0] = mFightMode == EM029_FIGHT_FIRST ? 1.0f / (2400.0f * 2400.0f) : 1.0f / (1200.0f * 1200.0f);
  mLightValue[1] = 1e-8f;
  mLightColour[0] = 100;
  mLightColour[1] = 100;
  // Exceeds 255, so the colour fields have to stay wider than a byte.
  mLightColour[2] = 320;
  Vu0UnitMatrix(&mLightMatrix);
}

// Start and end values are equal and the duration is huge, so the light holds steady. Calling it
// again each running frame passes on the matrix moved by MoveRun.
void CEm029::UpdateLight() {
  SLightParam param{};
  param.type = 1;
  param.duration = 1.0e9f;
  param.mode = 0;
  param.startAttenuation = param.endAttenuation = mLightValue[0];
  param.startSelection = param.endSelection = mLightValue[1];
  for (int i = 0; i < 3; ++i) param.startColor[i] = param.endColor[i] = mLightColour[i];
  mLight.SetParam(&param, &mLightMatrix, true);
  mLight.ApplyParam();
}

// Runs early in the frame so that later steps do not work with ended links. Clearing a finished
// body effect also lets UpdateBodyEffect start a new one, as that requires an empty reference.
void CEm029::UpdateLinks() {
  mCartLink.DropGone();
  mBossLink.DropGone();
  auto drop = [](CEffectRef& e) {
    if (e.IsOver()) e.Clear();
  };
  for (CEffectRef& e : mEffect) drop(e);
  drop(mEffectBody);
  drop(mEffectCharge);
  for (CEffectRef& e : mEffectTrigger) drop(e);
  mGauge.DropGone();
}

// The motion table drives this effect: trigger bit 1 starts it unless one is held, bit 2 ends it.
// The trigger is cleared after reading so that one setting acts once.
void CEm029::UpdateBodyEffect() {
  const uint8_t trigger = mCharTbl[0].GetTrigger(1, 0);
  mCharTbl[0].ClearTrigger(1, 0);
  if ((trigger & 1) != 0 && mEffectBody.IsEmpty()) mEffectBody = FollowEffect(2, 413, BoneMatrix(1));
  if ((trigger & 2) != 0) mEffectBody.Kill();
}

// Called on each frame the first fight spends below its vitality limit, and again at the kill
// request, so the same boss can be removed repeatedly.
void CEm029::LeaveLiveList() {
  CGameMediator* mediator = GetGameMediator();
  if (mediator != nullptr && mediator->mpEnemySetCtrl != nullptr) mediator->mpEnemySetCtrl->RemoveEnemy(this);
}

void CEm029::MoveRun() {
  mStatusFlags |= EM029_STATUS_RUNNING;
  // Requests last one frame: a process that wants its effect to continue has to raise the bit
  // again. The low 16 bits survive.
  mFlag &= ~EM029_FLAG_FRAME_MASK;
  UpdateLinks();
  UpdateBodyEffect();
  mGaugeHp = mDamageResult.hp;
  // Percentage of vitality, for example 4500 of 9000 gives 50. The clamp comes before the cast
  // because converting a float outside the byte's range is undefined.
  mHpRate = static_cast<uint8_t>(std::clamp(mDamageResult.hp / mHpMax * 100.0f, 0.0f, 255.0f));
  if (mShotCooldown > 0.0f) mShotCooldown -= 1.0f;
  if (GetRoomNo() == EM029_ROOM_CORRIDOR && mFightMode == EM029_FIGHT_FIRST) {
    sCarryHp = mDamageResult.hp;
    // 0.8 * 9000 = 7200 is the lowest value the first fight passes on: hits beyond it do not
    // shorten the second fight.
    if (mDamageResult.hp < 0.8f * mHpMax) {
      sCarryHp = 0.8f * mHpMax;
      gAppli.GetView().ResetVib();
      LeaveLiveList();
    }
  }
  for (CDrawUV& uv : mDrawUV) uv.Update(mSpeed);
  // The hit-stop counts game frames, not this work's slowed speed.
  if (EmSubCountDown(EmSubGlobalStep(), &mHitStop)) {
    mHitStop = 0.0f;
    if (CEm029Cart* cart = Cart()) cart->mTableSpeed = mSpeed;
    for (CCharTblMgr& table : mCharTbl) table.Update();
    // The cart's body table advances here, not at its own pace, so it stays in step with the boss
    // and freezes with him during a hit-stop.
    if (CEm029Cart* cart = Cart()) cart->mCharTbl[0].Update();
    if (mFightMode == EM029_FIGHT_FIRST) {
      RunProcessFirst();
    } else if (mFightMode == EM029_FIGHT_SECOND) {
      RunProcessSecond();
    }
    // Updated after the process has run, so a process can compare it with the current vitality to
    // see what was lost since the last one ran. During a hit-stop it stays as it was.
    mOldHp = mDamageResult.hp;
  }
  if (mLookTimer > 0.0f) {
    mLookTimer -= 1.0f;
    mFlag |= EM029_FLAG_LOOK;
  }
  if ((mFlag & EM029_FLAG_LOOK) != 0) {
    mLook.mEnable = 1;
    // At speed 1 the weight takes about ten frames to go from 0 to 1.
    mLook.mAimWeight = std::min(mLook.mAimWeight + 0.1f * mSpeed, 1.0f);
  } else {
    mLook.mAimWeight = std::max(mLook.mAimWeight - 0.1f * mSpeed, 0.0f);
    // The constraint is switched off once the weight has run out, so the head eases back instead
    // of snapping.
    if (!(mLook.mAimWeight > 0.0f)) mLook.mEnable = 0;
  }
  if (CPlayer* player = MainPlayer()) {
    mLook.mAim = player->mPos;
    mLook.mAim.w = 1.0f;
  }
  mLook.mAimMode = CNS_DIR_STORED_POS;
  // Comes after the processes have moved the boss and before the light and collision steps, which
  // read the bone matrices.
  DrawStep();
  mLightMatrix = FMATRIX{};
  Vu0UnitMatrix(&mLightMatrix);
  if (const FMATRIX* bone1 = BoneMatrix(1)) {
    // Copies the translation alone, so the light follows bone 1 without its rotation or scale.
    mLightMatrix.m[3][0] = bone1->m[3][0];
    mLightMatrix.m[3][1] = bone1->m[3][1];
    mLightMatrix.m[3][2] = bone1->m[3][2];
  }
  UpdateLight();
  // Release goes before arming, so a frame that requests both ends with the ram armed.
  if ((mFlag & EM029_FLAG_RAM_RELEASE) != 0) mRam.ReleaseAll();
  if ((mFlag & EM029_FLAG_RAM_ARM) != 0) ArmRam();
  if ((mFlag & (EM029_FLAG_NO_COLLIDE | EM029_FLAG_HIDDEN)) == 0) {
    const uint32_t stop = mHitStop > 0.0f ? 1u : 0u;
    mCollision.Update(stop, mSpeed);
    mRam.Update(stop, mSpeed);
  }
  // Whether the player stands above the ram, over the last eight frames.
  uint16_t low = static_cast<uint16_t>(((mAboveBits & 0x7F) << 1) & 0xFF);
  // The history was shifted left by one and cut to eight bits; this frame's answer goes into bit
  // 0. For example 0x81 becomes 0x02, or 0x03 when the player is above. One sighting therefore
  // keeps the low byte non-zero for eight frames, which bridges short gaps in contact.
  if (RamTouching()) {
    CPlayer* player = MainPlayer();
    // Touching is not enough: the player must also be more than 300 above the boss's position,
    // which rules out contact from the side.
    if (player != nullptr && player->mPos.y - mPos.y > 300.0f) low |= 1;
  }
  mAboveBits = static_cast<uint16_t>((mAboveBits & 0xFF00) | low);
  if (mAboveBits != 0) gCameraHintWord |= 0x20000000;
  CEm029Cart* cart = Cart();
  CModel* cartModel = cart != nullptr ? cart->mDraw[0].GetModel() : nullptr;
  if (mAlpha < 64.0f) {
    mDraw[0].GetModel()->SetAlpha(static_cast<int>(mAlpha), 1);
    if (cartModel != nullptr) cartModel->SetAlpha(static_cast<int>(mAlpha), 1);
  } else {
    mDraw[0].GetModel()->ResetAlpha();
    if (cartModel != nullptr) cartModel->ResetAlpha();
  }
  const bool stiff = (mFlag & EM029_FLAG_CLOTH_STIFF) != 0;
  const float cloth[4] = {0.45f, 0.35f, 0.25f, 0.15f};
  // Written anew each running frame, so the cloth returns to its own stiffness as soon as the
  // request is no longer raised.
  for (int i = 0; i < 4; ++i) mChain[i].mStiffness = stiff ? 1.0f : cloth[i];
  if ((mFlag & EM029_FLAG_HIDDEN) == 0) {
    // Drawing is requested per frame, so hiding the boss means not asking. The effects are
    // separate objects and have to be hidden one by one.
    CWorkTrans::RequestDraw(this);
    ShowEffects(true);
  } else {
    gCameraHintWord |= 0x80000000u;
    ShowEffects(false);
  }
}

void CEm029::ShowEffects(bool show) {
  for (const CEffectRef& e : mEffect) {
    if (CEffectBase* effect = e.Get()) effect->mHide = show ? 0 : 1;
  }
  if (CEffectBase* body = mEffectBody.Get()) body->mHide = show ? 0 : 1;
}

// Slot 0 has to be calculated first, because the extra models take their matrices from the body's
// bones. A carrier bone the skeleton lacks falls back to the boss's own transform.
void CEm029::DrawStep() {
  BuildTransform();
  // Latches the yaw that was used for this pose; PostMove writes it back.
  mDrawYaw = Yaw16();
  for (int i = 0; i < EM029_MODELS; ++i) {
    if (mDraw[i].IsModelSet() == 0) continue;
    if (i == 0) {
      mDraw[i].CalcMatrix(&mTrans.matrix);
      continue;
    }
    const FMATRIX* carrier = BoneMatrix(kExtraCarrier[i]);
    mDraw[i].CalcMatrix(carrier != nullptr ? carrier : &mTrans.matrix);
  }
}

void CEm029::Draw() {
  // The bright drawing skips the camera fade completely.
  if (mBrightDraw == 0) {
    uint8_t fade = 0;
    float t = 0.0f;
    bool fading = false;
    // Fading near the camera is considered while the forward speed is below 3, and is dropped
    // while the player has recently stood above the ram.
    if (Velocity().z < 3.0f) {
      FVECTOR at = mPos;
      if (const FMATRIX* bone1 = BoneMatrix(1)) Vu0GetMatrixTrans(&at, bone1);
      fading = UtilCalcCameraFadeXZ(&fade, &t, &at, 500.0f, 0.0f, 80, 30);
    }
    for (int i = 0; i < EM029_MODELS; ++i) {
      if (mDraw[i].IsModelSet() == 0) continue;
      CModel* model = mDraw[i].GetModel();
      if (fading && mAboveBits == 0) {
        // Slots 0 and 4 fade through the shared translucency alpha set after this loop, the others
        // through an alpha of their own.
        if (i == 0 || i == 4) {
          model->SetOtTrans();
        } else {
          model->SetAlpha(fade, 1);
        }
      } else {
        model->ResetAlpha();
        model->ClearOtMode();
      }
    }
    if (fading && mAboveBits == 0) GraphSetTransAlpha(fade);
  }
  for (int i = 0; i < EM029_MODELS; ++i) {
    if (mDraw[i].IsModelSet() != 0) mDraw[i].Draw(&mTrans.matrix);
  }
  mShadow.Draw();
}

// Restores the yaw of the drawn pose, so a turn applied to the work after DrawStep does not last.
void CEm029::PostMove() {
  SetYaw16(mDrawYaw);
}

// Ends what is visible on its own at once. Models, shadow and bones stay until OnExit.
void CEm029::OnKillRequest() {
  mStatusFlags = 0;
  mGauge.Kill();
  LeaveLiveList();
  for (CEffectRef& e : mEffect) e.Kill();
  mEffectBody.Kill();
  mEffectCharge.Kill();
}

void CEm029::OnExit() {
  mStatusFlags = 0;
  for (CDraw& draw : mDraw) draw.Release();
  for (CDrawUV& uv : mDrawUV) uv.Release();
  mShadow.Release();
  mRam.Release(0);
  // Released last, since the models and their motions were attached to bones held in these frames.
  mBoneFrames.Release();
}
