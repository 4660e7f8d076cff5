// The splitting flyer: object, set-up, the step machine, think, damage and splitting.
#include "game/enemy/em014/CEm014.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "game/core/CDifficult.h"
#include "game/core/CGameMediator.h"
#include "game/core/CGameW.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/CSystemData.h"
#include "game/core/UtilityFunc.h"
#include "game/effect/Efc.h"
#include "game/effect/EffectSystem.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CNonPlayerDeath.h"
#include "game/enemy/EmRoutine.h"
#include "game/enemy/EmSub.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "game/world/CCollisionScr.h"
#include "game/world/CStage.h"
#include "high/collision/CCollisionGrid.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

constexpr const char* kSource = "game/CEm014";
// The shared routine helpers index the same item array with their own constants, so the build must
// stop if the two layouts drift apart.
static_assert(EM014_ITEM_TEXTURES == EM_ROUTINE_ITEM_TEXTURES && EM014_ITEM_MODEL == EM_ROUTINE_ITEM_MODEL &&
              EM014_ITEM_TEXANIM == EM_ROUTINE_ITEM_TEXANIM && EM014_ITEM_MOTIONS == EM_ROUTINE_ITEM_MOTIONS);
constexpr uint32_t kRate = 0x10;

// One row a difficulty level. The thresholds must stay in ascending order, because Em014LevelFor
// takes the first row that lies above the difficulty.
constexpr SEm014Level kLevels[3] = {
    {350, 2, 150.0f, 1.0f, 0.2f},
    {700, 3, 150.0f, 1.2f, 0.25f},
    {9999, 4, 200.0f, 1.5f, 0.25f},
};

// Holds what the four damage tables have in common; only the two rates, the vitality and the style
// value differ between them.
constexpr SEm014DamageTable MakeDamage(float rate2, float rate8, float hp, float styleExp) {
  return SEm014DamageTable{{100.0f, 110.0f, rate2, 100.0f, 100.0f, 100.0f, 100.0f, 15.0f},
                           {rate8, 30.0f},
                           {0, 1, 0, 0},
                           hp,
                           100.0f,
                           100.0f,
                           {0.0f, 1.0f, 1.0f},
                           styleExp,
                           {0.0f, 0.0f, 0.0f}};
}
constexpr SEm014DamageTable kDamageForm1 = MakeDamage(115.0f, 5.0f, 330.0f, 140.0f);
// The second form differs from the first only in the rate8 value, 100 against 5. The big pair
// makes the same change.
constexpr SEm014DamageTable kDamageForm2 = MakeDamage(115.0f, 100.0f, 330.0f, 140.0f);
constexpr SEm014DamageTable kDamageForm1Big = MakeDamage(100.0f, 5.0f, 600.0f, 168.0f);
constexpr SEm014DamageTable kDamageForm2Big = MakeDamage(100.0f, 100.0f, 600.0f, 168.0f);

constexpr SAttackStatus MakeAttack(float damage, float gaugeValue, uint8_t playerReaction, float hitStop) {
  SAttackStatus s{};
  s.enemyReaction = 1;
  s.damage = damage;
  s.critical = 10.0f;
  s.gauge1Damage = 30.0f;
  s.gauge2Damage = 60.0f;
  s.playerReaction = playerReaction;
  s.gaugeValue = gaugeValue;
  s.sparkDirection = 1;
  s.stylePoints = 200.0f;
  s.styleTime = 120.0f;
  s.hitStop = hitStop;
  s.launchSpeed = 30.0f;
  return s;
}
constexpr SAttackStatus kAttackNormal[2] = {MakeAttack(1000.0f, 500.0f, 2, 5.0f), MakeAttack(50.0f, 30.0f, 0, 15.0f)};
// Being big raises only the first attack, 1000 to 1500 damage and 500 to 750 gauge value; the
// second entry is the same in both tables.
constexpr SAttackStatus kAttackBig[2] = {MakeAttack(1500.0f, 750.0f, 2, 5.0f), MakeAttack(50.0f, 30.0f, 0, 15.0f)};

// Hit marks by hit type 0 to 8 (the mark record holds no entry for type 9).
constexpr SHitMarkEffect kMarkForm1[HIT_MARK_ENTRY_COUNT] = {
    {3, 0, 406}, {3, 0, 28}, {3, 0, 407}, {3, 0, 4}, {3, 0, 28}, {3, 0, 28}, {3, 0, 28}, {3, 0, 28}, {3, 0, 407}};
// Differs from the first form's marks only for hit types 0, 2 and 8.
constexpr SHitMarkEffect kMarkForm2[HIT_MARK_ENTRY_COUNT] = {
    {3, 0, 465}, {3, 0, 28}, {3, 0, 466}, {3, 0, 4}, {3, 0, 28}, {3, 0, 28}, {3, 0, 28}, {3, 0, 28}, {3, 0, 466}};

// The controller's block: no distance bands, only the power-up record.
constexpr SComPowerUp kPowerUp{100.0f, 250.0f, {-0.167f, -0.333f, -0.4f, -0.5f, 0.0139f}, 0.0f};
constexpr SComParam kComParam{{}, {}, {}, {}, {}, {}, {}, &kPowerUp};

// Think tables A and B: distance bands of weighted rows; every band ends in a 999.9 row.
constexpr SEm014ThinkRow kA400[] = {{{10, 10, 15, 0}, 11},
                                    {{25, 20, 20, 0}, 2},
                                    {{25, 20, 20, 0}, 3},
                                    {{25, 30, 30, 0}, 5},
                                    {{999.9f, 999.9f, 999.9f, 0}, 0}};
constexpr SEm014ThinkRow kA1000[] = {{{40, 42, 45, 0}, 11},
                                     {{10, 30, 30, 0}, 4},
                                     {{13, 13, 10, 0}, 2},
                                     {{13, 13, 10, 0}, 3},
                                     {{999.9f, 999.9f, 999.9f, 0}, 5}};
// At level 2 the middle row already holds 999.9, so a roll past the first row, or a refused
// routine 11, stops at routine 4 and the last row is not reached.
constexpr SEm014ThinkRow kAFar[] = {{{10, 15, 20, 0}, 11}, {{60, 60, 999.9f, 0}, 4}, {{999.9f, 999.9f, 999.9f, 0}, 0}};
constexpr SEm014ThinkRow kB400[] = {
    {{10, 10, 10, 0}, 11}, {{30, 30, 40, 0}, 2}, {{30, 30, 40, 0}, 3}, {{999.9f, 999.9f, 999.9f, 0}, 5}};
constexpr SEm014ThinkRow kB1000[] = {{{10, 15, 20, 0}, 11}, {{25, 20, 20, 0}, 2}, {{25, 20, 20, 0}, 3},
                                     {{20, 20, 20, 0}, 4},  {{5, 10, 10, 0}, 5},  {{999.9f, 999.9f, 999.9f, 0}, 0}};
constexpr SEm014ThinkRow kBFar[] = {{{10, 15, 20, 0}, 11}, {{999.9f, 999.9f, 999.9f, 0}, 4}};
constexpr uint16_t kFov = 0xFFEE;
// Think takes the first band that contains the player, so the bands must run from the nearest
// range to the farthest.
constexpr SEm014ThinkBand kThinkA[] = {
    {kA400, 5, 0, kFov, 400.0f}, {kA1000, 5, 0, kFov, 1000.0f}, {kAFar, 3, 0, kFov, 99900.0f}};
constexpr SEm014ThinkBand kThinkB[] = {
    {kB400, 4, 0, kFov, 400.0f}, {kB1000, 6, 0, kFov, 1000.0f}, {kBFar, 2, 0, kFov, 99900.0f}};

}  // namespace

// Returns null when no effect could be created, so callers must check before using the result.
CEffectBase* Em014FollowEffect(int no, const FMATRIX* matrix) {
  CEffectBase* effect = CEffectBase::Create(3, no, nullptr, kRate);
  if (effect != nullptr) effect->SetParent(nullptr, matrix, 1);
  return effect;
}

// Shared with the routines.
extern const SEm014RoutineRow kEm014Routines[23];

// The comparison is strict: a difficulty of 349 gives level 0 and exactly 350 gives level 1. From
// 9999 upwards no row matches and the caller's keep value is returned, which is 0 at set-up and
// the present level in Think.
int Em014LevelFor(float difficulty, int keep) {
  for (int i = 0; i < 3; ++i) {
    if (static_cast<float>(kLevels[i].threshold) > difficulty) return i;
  }
  return keep;
}

CEm014::CEm014() {
  mChain.Init();
  for (CCnsRandom& shake : mShake) shake.Init();
  mLockOn.Init();
  SetDamageParam(&mDamageParam);
}

CNonPlayer* CEm014::Create(SEnemyCreateData* record, void* package) {
  return EmRoutineCreate<CEm014, EM014_BONES>(record, package);
}

CBone* CEm014::GetBone(int index) {
  // The assertion's result doubles as the range check, so a bad index yields null. A valid index
  // can still hold a null bone, which is why other code here tests the pointers.
  if (!KernelAssert(index >= 0 && index < EM014_BONES, "index < bone count", kSource, __LINE__)) return nullptr;
  return mpBones[index];
}

bool CEm014::GetTargetPos(int index, FVECTOR* point, float* radius) {
  if (index != 0) return false;
  *point = mPos;
  // There is a single target, a sphere of radius 150 centred 150 above the position, so its lowest
  // point sits at mPos itself.
  point->y += 150.0f;
  *radius = 150.0f;
  return true;
}

bool CEm014::IsGrabbable() {
  // Written as a negated comparison so that a vitality that is not a number also counts as dead.
  if (CWork::mStep[0] == 2 || mState == COM_STATE_FINAL || !(mDamageResult.hp > 0.0f)) return false;
  return (mFlags & EM014_FLAG_FORM2) != 0;
}

void CEm014::Move() {
  EmRoutineMove(
      this, [this] {
        mStatusFlags |= EM014_STATUS_RUNNING;
        Setup();
      }, [this] { RunFrame(); }, [this] { MoveDie(); }, kSource,
      96);
}

void CEm014::Setup() {
  // A set-up that stops halfway leaves parts unbound, so the enemy asks to be removed and does not
  // go on to run.
  if (!SetupParts()) RequestKill();
}

bool CEm014::SetupParts() {
  // Every item must be inside the package; a missing one refuses the enemy.
  if (!EmRoutinePackageItems(mpPackage, mPackageSize, EM014_ITEMS, mpItem, mItemSize, kSource)) return false;
  mDifficulty = EmRoutineDifficulty();
  mOwner = 255;
  mKind = ACTOR_KIND_ENEMY;
  mId = EM014_ENEMY_ID;
  mClass = EM014_CLASS_CODE;
  mPrevPos = mStartPos = mPos;
  mAura.Clear();
  mMotionFrame = 0.0f;
  mTriggered = 0;
  mMotionNo = 255;
  mLevel = 0;
  mMotionSpeed = 1.0f;
  // The 300 in the vitality fields is provisional; both are overwritten from mDamageResult further
  // down. The hover and split timers really do start from it.
  mHpMax = mHpPrev = mHoverTimer = mSplitTimer = 300.0f;
  mTimer2 = mTimer = mHitStop = mAngerGauge = mRecentDamage = mWallHitTimer = 0.0f;
  mFlags = 0;
  mScale = 1.0f;
  mShl00.Clear();
  mHoverHeight = 50.0f;
  mSplitLeft = 5;
  mBig = 0;
  mSplitMax = 5;

  const int32_t variant = mEnemyCreateData.Param[0];
  const bool big = variant >= 2;
  mpAttackTbl = big ? kAttackBig : kAttackNormal;
  mpDamageTbl = big ? &kDamageForm1Big : &kDamageForm1;

  const SEmRoutineModel body{&mDraw,       &mDrawUV,    &mUvText,   &mMotionBank,
                             mpBones,      mpBoneMatrix, EM014_BONES, &mBoneCount, "joints <= 21"};
  CModel* model = EmRoutineSetupModel(body, mpItem, mItemSize, kSource);
  if (model == nullptr) return false;

  // The package item is raw bytes with a length, while LoadParam receives a C string. The copy
  // into mClothText supplies the terminating zero.
  mClothText.assign(static_cast<const char*>(mpItem[EM014_ITEM_CLOTH]), mItemSize[EM014_ITEM_CLOTH]);
  mChain.LoadParam(mpBones, mBoneCount, mClothText.c_str(), 0);

  mCollision.Init(static_cast<const uint8_t*>(mpItem[EM014_ITEM_COLLISION]), mItemSize[EM014_ITEM_COLLISION],
                  static_cast<const uint8_t*>(mpItem[EM014_ITEM_SHAPES]), mItemSize[EM014_ITEM_SHAPES], 2, mpAttackTbl,
                  2, this, nullptr);
  mCharTbl.Init(static_cast<const uint8_t*>(mpItem[EM014_ITEM_TABLE]), mItemSize[EM014_ITEM_TABLE], 0, 1, &mMotionBank,
                1, &mDraw, nullptr, 0, &mMotionSpeed, &mCollision);

  mpDamage = &mDamage;
  // The values are bound before the two damage objects are given pointers into mDamageParam, so
  // whatever they read while starting up is already in place.
  EmRoutineBindDamage(&mDamageParam, *mpDamageTbl);
  mDamage.Init(&mDamageParam.damage, &mDamageResult, &mDamageCalc, this, 0);
  mDamageCalc.Init(&mDamageParam.calc, &mDamageResult, this, 1);

  // Hit shake: off until a hit switches it on.
  constexpr int kShakeBones[5] = {1, 7, 10, 13, 0};
  // The first four shakes sit on bones 1, 7, 10 and 13 with small ranges, the fifth on bone 0 with
  // wider ones. Damage switches on the first four in the first form and only the fifth in the
  // second.
  for (int i = 0; i < 5; ++i) {
    CCnsRandom& shake = mShake[i];
    shake.mEnable = 0;
    const bool body = i == 4;
    shake.mRotationRange[0] = body ? 0.14f : 0.04f;
    shake.mRotationRange[1] = 0.02f;
    shake.mRotationRange[2] = body ? 0.17f : 0.04f;
    const float move = body ? 4.0f : 3.0f;
    shake.mTranslationRange[0] = shake.mTranslationRange[1] = shake.mTranslationRange[2] = move;
    // The bone keeps a pointer to a member of this object, so the shake must not be moved or freed
    // while the bone can still use it. Bones the model does not have are skipped.
    if (kShakeBones[i] < mBoneCount && mpBones[kShakeBones[i]] != nullptr)
      mpBones[kShakeBones[i]]->mpConstraint = &shake;
  }
  EffectSystemLoadPack(mpItem[EM014_ITEM_EFFECTS], mItemSize[EM014_ITEM_EFFECTS], 2);
  EfcShadowCreate(0, this, 2.5f);

  mLockOn.mpOwner = this;
  mLockOn.mpMatrix = mBoneCount > 2 ? mpBoneMatrix[2] : nullptr;
  if (mLockOn.mpMatrix != nullptr)
    mLockOn.mPos = FVECTOR{(*mLockOn.mpMatrix)[3][0], (*mLockOn.mpMatrix)[3][1], (*mLockOn.mpMatrix)[3][2], 1.0f};

  CComAction::Init(&mEnemyCreateData, this, this);
  // Taken before the split data is read below, so a copy born with reduced vitality still records
  // the value from its damage table as the maximum.
  mHpMax = mHpPrev = mDamageResult.hp;

  mPos = mEnemyCreateData.Pos;
  mPos.w = 1.0f;
  Velocity() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  // The factor is a full circle divided by 65536, so a record angle of 0x4000 becomes about 1.571
  // radians, a quarter turn.
  Rotation() = FVECTOR{0.0f, static_cast<float>(mEnemyCreateData.RotY) * 0.000095873795f, 0.0f, 1.0f};
  SetTransform(1.0f);
  mLevel = static_cast<uint8_t>(Em014LevelFor(mDifficulty, 0));
  BindHitMark(false);

  mpCom = this;
  CCom::Init(&mEnemyCreateData, &kComParam, this, this);
  InitPowerUp(&kPowerUp);

  const auto* raw = reinterpret_cast<const uint8_t*>(&mEnemyCreateData);
  uint16_t splitMarker = 0;
  uint32_t splitHp = 0;
  // Bytes 34, 48 and 52 are the private channel between SpawnSplit and this function. Both sides
  // must use the same offsets and widths, and memcpy avoids reading them through a misaligned or
  // wrongly typed pointer.
  std::memcpy(&splitMarker, raw + 34, 2);
  std::memcpy(&splitHp, raw + 52, 4);
  // A non-zero marker means this enemy was split off another. It takes over that one's vitality,
  // at least 1 so that it is not born dead, along with its remaining split count.
  if (splitMarker != 0) {
    CWork::mStep[1] = 9;
    mDamageResult.hp = std::max(static_cast<float>(splitHp), 1.0f);
    mSplitLeft = raw[48];
  } else {
    switch (variant) {
      case 0:
        CWork::mStep[1] = 1;
        break;
      case 1:
        CWork::mStep[1] = 0;
        break;
      case 2:
        CWork::mStep[1] = 1;
        mBig = 1;
        break;
      default:
        CWork::mStep[1] = 0;
        break;
    }
  }
  CWork::mStep[2] = CWork::mStep[3] = 0;
  mScale = mBig != 0 ? 1.5f : 0.8f;
  // Zero keeps the default limit of 5. Otherwise the low byte is used and capped, so 9 becomes 6.
  if (mEnemyCreateData.Param[1] != 0) {
    mSplitMax = static_cast<uint8_t>(std::min<int>(mEnemyCreateData.Param[1] & 0xFF, 6));
  }
  mChain.mStiffness = 1.0f;
  // Set last, after every step that can refuse the enemy, so the running step is only entered by a
  // fully built object.
  CWork::mStep[0] = 1;
  return true;
}

// Reads the class rates out of mDamageParam, so the damage table has to be bound before this is
// called, as both callers do.
void CEm014::BindHitMark(bool form2) { mHitMark.Init(this, mpBones, form2 ? kMarkForm2 : kMarkForm1, mDamageParam.damage.rates.classRate); }

void CEm014::RunFrame() {
  mStatusFlags |= EM014_STATUS_RUNNING;
  // Flags in this mask last one frame. A routine that wants one of them to stay in force has to
  // raise it again on each run.
  mFlags &= ~EM014_FLAG_FRAME_MASK;
  mShl00.DropGone();
  mAura.DropGone();
  UpdatePowerUp();
  const SEm014Level& level = kLevels[mLevel];
  // Anger drains by a fixed amount per frame, unlike the two timers below, which follow mSpeed.
  // The rate depends on level and form.
  if (mAngerGauge > 0.0f) mAngerGauge -= (mFlags & EM014_FLAG_FORM2) != 0 ? level.decayForm2 : level.decayForm1;
  if (mRecentDamage > 0.0f) mRecentDamage -= mSpeed;
  if (mWallHitTimer > 0.0f) mWallHitTimer -= mSpeed;
  // While hit stop lasts, the motion table, the routine and the hovering all stand still. Model
  // matrices, collision and drawing further down still run, so the frozen body stays visible and
  // solid.
  if (EmSubCountDown(EmSubGlobalStep(), &mHitStop)) {
    mHitStop = 0.0f;
    if ((Routine() == 0 || Routine() == 4) && mBig == 0) mMotionSpeed *= 1.5f;
    mCharTbl.Update();
    RunRoutine();
    if ((mFlags & EM014_FLAG_HOVER) != 0) {
      if (CPlayer* player = EmMainPlayer()) {
        // Steers towards mHoverHeight above the player, a twentieth of the error at a time. At
        // speed 1, 40 units too high sinks by 2, while 100 too low rises by only 1; the clamp lets
        // it sink up to three times as fast as it climbs.
        const float d = std::clamp((mPos.y - (player->mPos.y + mHoverHeight)) * 0.05f, -1.0f, 3.0f);
        mPos.y -= d * mSpeed;
      }
    }
    mHpPrev = mDamageResult.hp;
  }
  if (CModel* model = mDraw.GetModel()) {
    const bool form2 = (mFlags & EM014_FLAG_FORM2) != 0;
    // Parts 0 to 2 are the first form and part 3 is the second. Setting all four each frame keeps
    // the picture tied to the form flag, however a routine changed it.
    for (int part = 0; part < 3; ++part) form2 ? model->HidePart(part) : model->ShowPart(part);
    form2 ? model->ShowPart(3) : model->HidePart(3);
  }
  if ((mFlags & EM014_FLAG_FORM2) == 0) {
    mDrawUV.Update(mSpeed);
    mHoverTimer -= mSpeed;
    if (mHoverTimer < 0.0f) {
      // The height is redrawn at random intervals, from a base of 50 plus a random share of 70, so
      // that several flyers do not hover in one plane.
      mHoverTimer = 200.0f + gMtRandom.GetFloat() * 200.0f;
      mHoverHeight = 50.0f + gMtRandom.GetFloat() * 70.0f;
    }
  }
  CLockOnTarget::RegisterTarget(&mLockOn);
  // The transform must be rebuilt first, because the bone matrices are calculated from it and the
  // collision update follows them.
  SetTransform(mScale);
  if (mDraw.IsModelSet() != 0) mDraw.CalcMatrix(&mTransform.matrix);
  mCollision.Update(mHitStop > 0.0f ? 1 : 0, mSpeed);
  if ((mFlags & (EM014_FLAG_CHAIN_OFF | EM014_FLAG_FORM2)) != 0) {
    mChain.mEnable = 0;
  } else {
    mChain.mEnable = 1;
    // The stiffness starts at 1 and eases down by 0.1 a frame, reaching its floor of 0.25 on the
    // eighth frame with the chain enabled. This keeps the cloth from swinging wildly at birth.
    mChain.mStiffness = std::max(mChain.mStiffness - 0.1f, 0.25f);
  }
  if ((mFlags & EM014_FLAG_NODRAW) == 0) CWorkTrans::RequestDraw(this);
}

void CEm014::MoveDie() {
  mStatusFlags |= EM014_STATUS_DYING;
  const bool form2 = (mFlags & EM014_FLAG_FORM2) != 0;
  switch (CWork::mStep[2]) {
    case 0: {
      // Step 0 runs once: it ends the attached works, plays the effects for the present form and
      // sets a short timer. Step 1 waits that out before paying the reward and requesting removal.
      EmSubKillWork(&mAura);
      if (form2) UtilPlayEnemySe(40, &mPos, static_cast<int8_t>(mId), 0, 0);
      EmSubKillWork(&mShl00);
      if (form2) {
        CEffectBase::CreateStd(3, 489, &mTransform.matrix);
      } else {
        // A copy of the body's matrix with only its height replaced, so one effect lies on the
        // ground below while the other stays at the body.
        FMATRIX floor = mTransform.matrix;
        floor[3][1] = EmSubGetGroundHeight(this);
        CEffectBase::CreateStd(3, 492, &floor);
        CEffectBase::CreateStd(3, 491, &mTransform.matrix);
      }
      mTimer = 1.0f;
      CWork::mStep[2] = 1;
      break;
    }
    case 1:
      if (EmSubCountDown(mSpeed, &mTimer)) {
        GiveKillReward(&mEnemyCreateData, KILL_REWARD_NORMAL);
        RequestKill();
      }
      break;
    default:
      break;
  }
  SetTransform(1.0f);
}

void CEm014::PostMove() {
  // The scenery's correction of this frame carries the body, its facing and its bones.
  const FMATRIX& carry = mCollision.mCorrection[0];
  const FMATRIX& push = mCollision.mCorrection[1];
  // The source is copied because mPos is also the destination; transforming it in place could read
  // components already overwritten.
  FVECTOR position = mPos;
  position.w = 1.0f;
  Vu0ApplyMatrix(&mPos, &carry, &position);
  mPos.w = 1.0f;
  if ((mFlags & EM014_FLAG_LOW) != 0) mPos.y -= 25.0f;
  TurnByCarry(carry);
  for (int i = 0; i < std::min(mBoneCount, 20); ++i) {
    if (mpBones[i] == nullptr || mpBones[i]->mpWorld == nullptr) continue;
    // The bones were placed before the collision correction was known, so each world matrix is
    // carried along too. Otherwise body and bones would part by the size of the push.
    Vu0MulMatrix(mpBones[i]->mpWorld, &carry, mpBones[i]->mpWorld);
    mpBones[i]->mpWorld->m[3][3] = 1.0f;
  }
  mCarryOffset = FVECTOR{carry.m[3][0], carry.m[3][1], carry.m[3][2], 1.0f};
  mPushBackOffset = FVECTOR{push.m[3][0], push.m[3][1], push.m[3][2], push.m[3][3]};
  // Leaving the room removes the enemy directly, without passing through MoveDie and its reward.
  if (EmRoutineOutsideRoom(mPos)) RequestKill();
}

void CEm014::PreMove() {
  // Drops handles to works that have ended since the last frame, before anything this frame can
  // use them.
  mShl00.DropGone();
  mAura.DropGone();
}

void CEm014::OnExit() {
  mStatusFlags = 0;
  mDraw.Release();
  mDrawUV.Release();
  mBoneFrames.Release();
}

void CEm014::Draw() { mDraw.Draw(&mTransform.matrix); }

void CEm014::OnKillRequest() {
  if (CEnemySetCtrl* sets = EmEnemySets()) sets->RemoveEnemy(this);
  // Clears the split and attack marks along with the rest, so a removed enemy does not go on
  // holding a place that the others are waiting for.
  mStatusFlags = 0;
  EmSubKillWork(&mShl00);
  EmSubKillWork(&mAura);
}

// ---- Think ----

void CEm014::Think() {
  CEnemySetCtrl* sets = EmEnemySets();
  const int alive = sets != nullptr ? sets->CountEnemyId(mId) : 0;
  // Routines can be numbered beyond the table, such as the 27 started below. Those use the think
  // table of row 0.
  const uint8_t row = Routine() < 23 ? Routine() : 0;
  const SEm014ThinkBand* bands = kEm014Routines[row].thinkTable == 0 ? kThinkA : kThinkB;
  const bool form2 = (mFlags & EM014_FLAG_FORM2) != 0;
  mTriggered = CheckPowerUpTrigger() ? 1 : 0;
  if (mTriggered != 0) {
    // Level and difficulty are refreshed only when the power-up triggers. Passing mLevel as the
    // fallback keeps the present level if no threshold lies above.
    mDifficulty = GetLevel();
    mLevel = static_cast<uint8_t>(Em014LevelFor(mDifficulty, mLevel));
    if (gSystemData.GetU8(SYSTEM_DATA_DIFFICULTY) == 4) SetPowerUpForce(1);
    if (form2) {
      ChangeRoutine(15);
      return;
    }
    const int splitting = sets != nullptr ? sets->CountEnemyFlag(EM014_STATUS_SPLIT) : 0;
    // A triggered split needs three things: nobody else splitting, fewer of this kind alive than
    // the limit, and splits left. Unlike CanSplit it involves no timer, distance or chance.
    if (splitting == 0 && alive < mSplitMax && mSplitLeft > 0) {
      mStatusFlags |= EM014_STATUS_SPLIT;
      ChangeRoutine(27);
      return;
    }
  }
  if (form2) {
    // The second form never reaches the weighted tables; its think always leads to routine 15.
    ChangeRoutine(15);
    return;
  }
  CPlayer* player = EmMainPlayer();
  if (player == nullptr) return;
  const SEm014ThinkBand* band = nullptr;
  for (int b = 0; b < 3; ++b) {
    if (UtilCheckViewCone(&player->mPos, &mPos, static_cast<int16_t>(Yaw16() + bands[b].angleOffset),
                          bands[b].fieldOfView, bands[b].range)) {
      band = &bands[b];
      break;
    }
  }
  if (band == nullptr) return;
  // The weights are summed until they pass the roll. In kA400 at level 0 the sums run 10, 35, 60,
  // 85, so a roll of 50 picks the third row, routine 3.
  const float roll = gMtRandom.GetFloat() * 100.0f;
  float sum = 0.0f;
  for (int r = 0; r < band->rowCount; ++r) {
    sum += band->rows[r].weight[mLevel];
    if (!(roll < sum)) continue;
    int routine = band->rows[r].routine;
    // Drawing the routine already running ends the think without restarting it.
    if (routine == Routine()) return;
    if (routine == 9) routine = 8;
    if (routine == 8) {
      if (!CanSplit()) continue;
      mStatusFlags |= EM014_STATUS_SPLIT;
      ChangeRoutine(8);
      return;
    }
    if (routine == 11) {
      const int attacking = sets != nullptr ? sets->CountEnemyFlag(EM014_STATUS_ATTACK) : 0;
      // Refused when two others already attack, when the permit is taken, or at level 0 when off
      // screen. Because the sum has already passed the roll, continue simply falls to the next
      // row, so a refused attack turns into that row's routine.
      if (attacking > 1 || (mLevel == 0 && !IsOnScreen()) || sets == nullptr || !sets->mPermitAttack.IsFree()) continue;
      sets->mPermitAttack.Take(3.0f);
      ChangeRoutine(11);
      return;
    }
    ChangeRoutine(routine);
    return;
  }
}

bool CEm014::CanSplit() {
  // These cases return before the countdown, so the split timer does not run while attacking or in
  // the second form.
  if ((mStatusFlags & EM014_STATUS_ATTACK) != 0 || (mFlags & EM014_FLAG_FORM2) != 0) return false;
  // Distance slows the timer by its square. Up to 1000 units it runs at full speed, at 2000 at a
  // quarter, so 300 units of time take 1200 there.
  const float d = std::max(EmSubGetPlayerDist(&mPos), 1000.0f);
  // Asking has a side effect: each call that gets this far advances the timer. Call it once per
  // decision and not as a free test.
  if (!EmSubCountDown(1000000.0f / (d * d) * mSpeed, &mSplitTimer)) return false;
  CEnemySetCtrl* sets = EmEnemySets();
  if (sets != nullptr && sets->CountEnemyFlag(EM014_STATUS_SPLIT) > 0) return false;
  const int alive = sets != nullptr ? sets->CountEnemyId(mId) : 0;
  if (alive >= mSplitMax) return false;
  // A further chance lets about three in four otherwise valid attempts through. Nothing here
  // refills the timer, so a failed attempt does not start the wait over.
  if (gMtRandom.GetFloat() * 100.0f > 75.0f) return false;
  return mSplitLeft > 0;
}

CNonPlayer* CEm014::SpawnSplit() {
  // Taken off before the count is written to the record, so both go on with the reduced number:
  // from 5 left, parent and copy each have 4. It is spent even if creation fails, and callers must
  // make sure beforehand that one is left.
  --mSplitLeft;
  SEnemyCreateData record{};
  record.EnemyID = static_cast<int8_t>(mId);
  record.Pos = mPos;
  record.RotY = static_cast<uint16_t>(Yaw16());
  auto* raw = reinterpret_cast<uint8_t*>(&record);
  const uint16_t marker = 1;
  std::memcpy(raw + 34, &marker, 2);
  record.Param[0] = mBig;
  record.Param[1] = 0;
  raw[48] = static_cast<uint8_t>(mSplitLeft);
  // The vitality clamped to the 32-bit range, then truncated.
  const double hp =
      std::clamp(static_cast<double>(mDamageResult.hp), static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX));
  // The fraction is lost, so 123.7 is passed on as 123. A remainder below 1 becomes 0, which
  // set-up lifts back to 1. The parent's own vitality is not reduced.
  const uint32_t whole = static_cast<uint32_t>(static_cast<int32_t>(hp));
  std::memcpy(raw + 52, &whole, 4);
  CFactoryEnemy factory;
  CNonPlayer* copy = factory.Create(&record, mpPackage);
  if (copy == nullptr) return nullptr;
  // The copy reads the same package, whose size the loader may not know for it.
  if (auto* twin = dynamic_cast<CEm014*>(copy); twin != nullptr && twin->mPackageSize == 0)
    twin->mPackageSize = mPackageSize;
  copy->SetAppearMode1();
  return copy;
}

// ---- Damage ----

void CEm014::Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) {
  if (mState == COM_STATE_FINAL || !(mDamageResult.hp > 0.0f)) return;
  const bool form2 = (mFlags & EM014_FLAG_FORM2) != 0;
  const int soundOffset = form2 ? 10 : 0;
  const uint8_t soundFlag = form2 ? 1 : 0;
  // Chosen afresh on each hit, since the form may have changed since the last one. The binding
  // must come before the hit mark and the calculation, which both use the rates.
  const SEm014DamageTable* table =
      form2 ? (mBig != 0 ? &kDamageForm2Big : &kDamageForm2) : (mBig != 0 ? &kDamageForm1Big : &kDamageForm1);
  mpDamageTbl = table;
  EmRoutineBindDamage(&mDamageParam, *table);
  BindHitMark(form2);
  const FVECTOR at = hit != nullptr ? *hit : mPos;
  switch (status->hitType) {
    case 1: {
      UtilPlayEnemySe(status->hitSound + soundOffset, &at, static_cast<int8_t>(mId), 0, soundFlag);
      mHitMark.SetMark(0, &at, status, attacker);
      mAngerGauge += status->damage * 2.0f;
      // RunFrame drains this by mSpeed, so only blows in quick succession add up past 60. Three
      // hits of 25 close together reach 75, which adds 120 anger and, in the first form, forces
      // routine 7.
      mRecentDamage += status->damage;
      if (mRecentDamage > 60.0f) {
        mAngerGauge += 120.0f;
        mRecentDamage = 0.0f;
        if (!form2) {
          ChangeRoutine(7);
          int16_t yaw = Yaw16();
          EmSubTurnToPlayer(&mPos, &yaw, 0x7FFF);
          SetYaw16(yaw);
          Rotation().x = 0.0f;
        }
      }
      if (mAngerGauge > kLevels[mLevel].formThreshold) {
        // Tested after the stagger above, so when both limits are passed on the same hit, the
        // change to routine 15 replaces routine 7.
        if (!form2) ChangeRoutine(15);
        EmSubKillWork(&mShl00);
      }
      mAngerGauge = std::min(mAngerGauge, 1000.0f);
      mDamageCalc.Calc(status, attacker, &mDamageParam.damage.rates);
      if (attacker != nullptr) attacker->OnDamageGiven(status, this);
      // Shakes 0 to 3 serve the first form and shake 4 the second, matching the bones they were
      // bound to at set-up.
      for (int i = form2 ? 4 : 0; i < (form2 ? 5 : 4); ++i) {
        mShake[i].mEnable = 1;
        mShake[i].mDuration = 5.0f;
      }
      break;
    }
    case 0: {
      UtilPlayEnemySe(status->hitSound + soundOffset, &at, static_cast<int8_t>(mId), 0, soundFlag);
      mHitMark.SetMark(0, &at, status, attacker);
      // The wall effect is held back for 30 units of time after each one, so a rapid string of
      // blows does not fill the wall with marks.
      if (!form2 && !(mWallHitTimer > 0.0f)) {
        // The blow's line from the body's middle bone marks the wall it throws the body at.
        const FMATRIX* bone3 = mpBoneMatrix[3];
        const FVECTOR start = bone3 != nullptr ? FVECTOR{(*bone3)[3][0], (*bone3)[3][1], (*bone3)[3][2], 1.0f} : mPos;
        FVECTOR from = attacker != nullptr ? attacker->mPos : mPos;
        FVECTOR end = start;
        EmSubGetCutLineEnd(static_cast<uint8_t>(status->sparkDirection), &start, &from, &end);
        EmSubSetWallHitEffect(&start, &end, 0);
        UtilPlayEnemySe(47, &mPos, static_cast<int8_t>(mId), 0, 0);
        mWallHitTimer = 30.0f;
      }
      // Emptying the timer removes the wait from CanSplit, so a heavy blow can split the enemy at
      // once if the remaining conditions and the chance allow.
      mSplitTimer = 0.0f;
      if (CanSplit()) {
        ChangeRoutine(8);
        mStatusFlags |= EM014_STATUS_SPLIT;
      } else {
        // In the second form only reactions 3, 4 and 7 change the routine; the others leave it
        // running, and the damage below is still applied.
        switch (status->enemyReaction) {
          case 0:
          case 2:
            if (!form2) ChangeRoutine(6);
            break;
          case 1:
          case 5:
          case 6:
            if (!form2) ChangeRoutine(7);
            break;
          case 3:
            ChangeRoutine(form2 ? 19 : 6);
            break;
          case 4:
          case 7:
            ChangeRoutine(form2 ? 21 : 6);
            break;
          default:
            KernelAssert(false, "false", kSource, 1005);
            break;
        }
      }
      EmSubKillWork(&mShl00);
      Rotation().x = 0.0f;
      int16_t yaw = Yaw16();
      EmSubTurnToPlayer(&mPos, &yaw, 0x7FFF);
      SetYaw16(yaw);
      mDamageCalc.Calc(status, attacker, &mDamageParam.damage.rates);
      if (attacker != nullptr) attacker->OnDamageGiven(status, this);
      break;
    }
    default:
      // Other hit types leave before the calculation, so they cost no vitality and the attacker is
      // not notified.
      KernelAssert(false, "false", kSource, 1096);
      return;
  }
}

void CEm014::OnAttackGuarded(uint8_t kind, const SAttackStatus* status, IActor* source) {
  // Guard kinds 2 to 4 freeze this enemy for the hit stop of its own attack; other kinds have no
  // effect.
  if (kind >= 2 && kind <= 4) OnReaction(status, source);
}

void CEm014::OnReaction(const SAttackStatus* status, IActor*) {
  // Overwrites any hit stop still running, so a short new one can cut a longer one off. Without a
  // status nothing changes.
  if (status != nullptr) mHitStop = status->hitStop;
}

void CEm014::OnDamageGiven(const SAttackStatus*, IActor*) {
  UtilPlayEnemySe(24, &mPos, static_cast<int8_t>(mId), 0, 1);
}

void CEm014::SetAction(int32_t action) { EmRoutineSetAction(this, action, kSource, 1148); }

void CEm014::BeginPowerUp() {
  // The aura is kept in mAura, which lets EndPowerUp, death and removal each end it. It is tied to
  // the matrix of bone 1.
  EmRoutineBeginPowerUp(&mAura, 720, mpBoneMatrix[1], mPos, true);
}

void CEm014::EndPowerUp() {
  EmRoutineEndPowerUp(&mAura, mpBoneMatrix[1], mPos);
}
