// The fading grabber: object, set-up, visibility, think, damage and the hold of the player.
#include "game/enemy/em016/CEm016.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/core/CDifficult.h"
#include "game/core/CGameMediator.h"
#include "game/core/CGameW.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/CSystemData.h"
#include "game/core/UtilityFunc.h"
#include "game/effect/CEfcShadow.h"
#include "game/effect/Efc.h"
#include "game/effect/EffectSystem.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CNonPlayerDeath.h"
#include "game/enemy/EmRoutine.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/em014/CEm014.h"
#include "game/player/CPlayer.h"
#include "game/world/CCollisionScr.h"
#include "game/world/CStage.h"
#include "high/collision/CCollisionGrid.h"
#include "high/effect/CEffectBase.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"
#include "high/work/CView.h"
#include "high/work/CWorkRate.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

constexpr const char* kSource = "game/CEm016";
// The shared EmRoutine helpers are handed the whole mpItem array, so both sides must agree on
// which slot holds which item.
static_assert(EM016_ITEM_TEXTURES == EM_ROUTINE_ITEM_TEXTURES && EM016_ITEM_MODEL == EM_ROUTINE_ITEM_MODEL &&
              EM016_ITEM_TEXANIM == EM_ROUTINE_ITEM_TEXANIM && EM016_ITEM_MOTIONS == EM_ROUTINE_ITEM_MOTIONS);
constexpr uint32_t kRate = 0x10;
constexpr uint16_t kViewCone = 43691;  // 240 degrees
constexpr float kViewRange = 99990.0f;
constexpr float kGrabRange = 150.0f;

// Upper bounds, exclusive, for levels 0, 1 and 2; Em016LevelFor takes the first one above the
// difficulty, so they must stay in rising order.
constexpr uint16_t kLevelThreshold[3] = {330, 530, 9999};

constexpr SEm014DamageTable kDamage{{100.0f, 100.0f, 100.0f, 100.0f, 120.0f, 100.0f, 80.0f, 30.0f},
                                    {100.0f, 100.0f},
                                    {0, 0, 0, 0},
                                    200.0f,
                                    100.0f,
                                    100.0f,
                                    {0.0f, 1.0f, 1.0f},
                                    140.0f,
                                    {0.0f, 0.0f, 0.0f}};

constexpr SAttackStatus MakeAttack(float damage, float gaugeValue) {
  SAttackStatus s{};
  s.enemyReaction = 2;
  s.damage = damage;
  s.critical = 10.0f;
  s.gauge1Damage = 500.0f;
  s.gauge2Damage = 60.0f;
  s.playerReaction = 0;
  s.gaugeValue = gaugeValue;
  s.sparkDirection = 1;
  s.stylePoints = 200.0f;
  s.styleTime = 120.0f;
  s.hitStop = 60.0f;
  s.launchSpeed = 30.0f;
  return s;
}
constexpr SAttackStatus kAttack[2] = {MakeAttack(500.0f, 250.0f), MakeAttack(3000.0f, 1500.0f)};

// Hit marks by hit type 0 to 8.
constexpr SHitMarkEffect kMarks[HIT_MARK_ENTRY_COUNT] = {{3, 0, 468}, {3, 0, 28}, {3, 0, 469}, {3, 0, 4},  {3, 0, 28},
                                                         {3, 0, 28},  {3, 0, 28}, {3, 0, 28},  {3, 0, 469}};

constexpr SComPowerUp kPowerUp{0.0f, 300.0f, {-0.333f, -0.167f, -0.139f, -0.111f, 0.0139f}, 0.0f};
constexpr SComParam kComParam{{}, {}, {}, {}, {}, {}, {}, &kPowerUp};

// The think's one band: the dash by level, else approach.
struct ThinkRow {
  // Weight by mLevel out of a roll of 100. Rows add up as they are walked, so the 999.9 in the
  // last row catches whatever the dash row let pass.
  float weight[4];
  uint16_t routine;
};
constexpr ThinkRow kThink[] = {{{0.0f, 20.0f, 40.0f, 0.0f}, 10}, {{999.9f, 999.9f, 999.9f, 0.0f}, 1}};

// The Z turn of a blow's direction code 0 to 7 (11 to 18 alike).
constexpr float kBlowAngle[8] = {0.0f,       -0.7853982f, -1.5707964f, -2.3561945f,
                                 3.1415927f, 2.3561945f,  1.5707964f,  0.7853982f};

// The player state code sent with each hold state.
constexpr uint8_t kHoldCode[7] = {0, 15, 10, 11, 12, 14, 14};

// Row 3 of a matrix holds its translation. A null matrix gives the origin with w at 1, so callers
// need no check of their own.
FVECTOR Translation(const FMATRIX* m) {
  return m != nullptr ? FVECTOR{(*m)[3][0], (*m)[3][1], (*m)[3][2], 1.0f} : FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
}

}  // namespace

extern const SEm014RoutineRow kEm016Routines[EM016_ROUTINES];

// Difficulty 329 gives level 0, 330 gives 1 and 530 gives 2, since a value equal to a threshold
// belongs to the next level. From 9999 up no threshold is greater, and the caller gets back the
// level it passed in.
int Em016LevelFor(float difficulty, int keep) {
  for (int i = 0; i < 3; ++i) {
    if (static_cast<float>(kLevelThreshold[i]) > difficulty) return i;
  }
  return keep;
}

CEm016::CEm016() {
  for (CCnsChain& chain : mChain) chain.Init();
  mShake.Init();
  mLockOn.Init();
  Vu0UnitMatrix(&mPulseMatrix);
  SetDamageParam(&mDamageParam);
}

CNonPlayer* CEm016::Create(SEnemyCreateData* record, void* package) {
  return EmRoutineCreate<CEm016, EM016_BONES>(record, package);
}

CBone* CEm016::GetBone(int index) {
  if (!KernelAssert(index >= 0 && index < EM016_BONES, "index < bone count", kSource, __LINE__)) return nullptr;
  return mpBones[index];
}

bool CEm016::GetTargetPos(int index, FVECTOR* point, float* radius) {
  // There is one target point, index 0, and it exists while the body is at least partly faded in.
  // A refused call leaves point and radius unwritten.
  if (!(mFade > 0.0f) || index != 0) return false;
  *point = mPos;
  point->y += 150.0f;
  *radius = 150.0f;
  return true;
}

void CEm016::Shake(int32_t) {
  mShake.mEnable = 1;
  mShake.mDuration = 10.0f;
}

bool CEm016::IsGrabbable() {
  // A body that has faded out completely can't be grabbed, whatever its hp.
  if (!(mFade > 0.0f) || (mFlags & EM016_FLAG_NOGRAB) != 0 || CWork::mStep[0] == 2) return false;
  return mState != COM_STATE_FINAL && mDamageResult.hp > 0.0f;
}

void CEm016::Move() {
  // Hands the three phases to the shared state driver as callbacks: set-up, the running frame and
  // the dying frame.
  EmRoutineMove(
      this, [this] {
        mStatusFlags |= EM016_STATUS_RUNNING;
        Setup();
      }, [this] { MoveRun(); }, [this] { MoveDie(); }, kSource,
      94);
}

void CEm016::Setup() {
  if (!SetupParts()) RequestKill();
}

bool CEm016::SetupParts() {
  // Resolves the package into mpItem and mItemSize. Everything below reads those slots, so this
  // has to come first, and a failure makes Setup ask for the kill.
  if (!EmRoutinePackageItems(mpPackage, mPackageSize, EM016_ITEMS, mpItem, mItemSize, kSource)) return false;
  mDifficulty = EmRoutineDifficulty();
  mOwner = 255;
  mKind = ACTOR_KIND_ENEMY;
  mId = EM016_ENEMY_ID;
  mClass = EM016_CLASS_CODE;
  mPrevPos = mTargetPos = mPos;
  mAura.Clear();
  mMotionFrame = 0.0f;
  mAttackCount = mTriggered = mLevel = 0;
  mMotionNo = 255;
  mHpMax = mHpPrev = 300.0f;
  mMotionSpeed = 1.0f;
  mWaitCount = mTimer = mHitStop = 0.0f;
  mFlags = 0;
  mScale = 1.0f;
  Vu0UnitMatrix(&mPulseMatrix);
  mPulse = 1.0f;
  mHoverHeight = 50.0f;
  mHoverTimer = 300.0f;
  mSeenTimer = mFade = mLiftSpeed = mHoldTimer = 0.0f;
  mHoldTicket = mHoldState = mPowerUpPending = 0;
  mGlow.Clear();
  mHoldFx.Clear();

  const SEmRoutineModel body{&mDraw,       &mDrawUV,    &mUvText,   &mMotionBank,
                             mpBones,      mpBoneMatrix, EM016_BONES, &mBoneCount, "joints <= 24"};
  CModel* model = EmRoutineSetupModel(body, mpItem, mItemSize, kSource);
  if (model == nullptr) return false;
  mCaughtBank = SMotionBank{mpItem[EM016_ITEM_CAUGHT_MOTIONS], mItemSize[EM016_ITEM_CAUGHT_MOTIONS]};
  // Copied with an explicit size because the package item need not end in a null; the string then
  // supplies the terminator that LoadParam gets through c_str.
  mClothText.assign(static_cast<const char*>(mpItem[EM016_ITEM_CLOTH]), mItemSize[EM016_ITEM_CLOTH]);
  for (int c = 0; c < EM016_CHAINS; ++c) {
    mChain[c].LoadParam(mpBones, mBoneCount, mClothText.c_str(), c);
    mChain[c].mStiffness = 1.0f;
  }
  mCollision.Init(static_cast<const uint8_t*>(mpItem[EM016_ITEM_COLLISION]), mItemSize[EM016_ITEM_COLLISION],
                  static_cast<const uint8_t*>(mpItem[EM016_ITEM_SHAPES]), mItemSize[EM016_ITEM_SHAPES], 2, kAttack, 2,
                  this, nullptr);
  mCharTbl.Init(mpItem[EM016_ITEM_TABLE], mItemSize[EM016_ITEM_TABLE], 0, 1, &mMotionBank, 1, &mDraw, nullptr, 0,
                &mMotionSpeed, &mCollision);

  mpDamage = &mDamage;
  // The damage table is bound into mDamageParam before the two Init calls below take pointers into
  // it.
  EmRoutineBindDamage(&mDamageParam, kDamage);
  mDamage.Init(&mDamageParam.damage, &mDamageResult, &mDamageCalc, this, 0);
  mDamageCalc.Init(&mDamageParam.calc, &mDamageResult, this, 1);

  mLockOn.mpOwner = this;
  // The lock-on point follows bone 2's matrix; its position is seeded once here if that matrix
  // exists.
  mLockOn.mpMatrix = mpBoneMatrix[2];
  if (mLockOn.mpMatrix != nullptr) mLockOn.mPos = Translation(mLockOn.mpMatrix);
  CComAction::Init(&mEnemyCreateData, this, this);

  mShake.mEnable = 0;
  mShake.mTranslationRange[0] = mShake.mTranslationRange[1] = mShake.mTranslationRange[2] = 6.0f;
  // The shake hangs on bone 1 as a constraint and starts disabled. Shake and Damage later need
  // only set mEnable and mDuration to make the model tremble.
  if (mBoneCount > 1 && mpBones[1] != nullptr) mpBones[1]->mpConstraint = &mShake;
  EffectSystemLoadPack(mpItem[EM016_ITEM_EFFECTS], mItemSize[EM016_ITEM_EFFECTS], 2);
  mShadow = EfcShadowCreate(0, this, 2.5f);

  // Replaces the 300 set earlier with the hp held in mDamageResult, so this must follow the damage
  // Init calls that receive that result.
  mHpMax = mHpPrev = mDamageResult.hp;
  mPos = mEnemyCreateData.Pos;
  mPos.w = 1.0f;
  Velocity() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  // The factor is two pi over 65536, turning a 16-bit angle into radians: RotY 16384 becomes about
  // 1.5708, a quarter turn.
  Rotation() = FVECTOR{0.0f, static_cast<float>(mEnemyCreateData.RotY) * 0.000095873795f, 0.0f, 1.0f};
  SetTransform(1.0f);
  CWork::mStep[0] = 1;
  // There is no earlier level to keep yet, so a difficulty of 9999 or more starts at level 0.
  mLevel = static_cast<uint8_t>(Em016LevelFor(mDifficulty, 0));
  mHitMark.Init(this, mpBones, kMarks, mDamageParam.damage.rates.classRate);
  mpCom = this;
  CCom::Init(&mEnemyCreateData, &kComParam, this, this);
  InitPowerUp(&kPowerUp);
  SetModelColor(0x80808080);

  CWork::mStep[2] = CWork::mStep[3] = 0;
  // The placement record picks the opening routine: 0, 1 and 2 give 13, 17 and 18, and all three
  // start on motion 13. Any other value asserts and falls back to routine 0 without that motion,
  // but still counts as a successful set-up.
  switch (mEnemyCreateData.Param[0]) {
    case 0:
      CWork::mStep[1] = 13;
      break;
    case 1:
      CWork::mStep[1] = 17;
      break;
    case 2:
      CWork::mStep[1] = 18;
      break;
    default:
      KernelAssert(false, "false", kSource, 328);
      CWork::mStep[1] = 0;
      return true;
  }
  SetRoutineMotion(13);
  return true;
}

bool CEm016::InPlayerView() const {
  // Measured from the player's position and yaw, not from the camera. With no player the answer is
  // false, which UpdateVisibility treats as being unwatched.
  const CPlayer* player = EmMainPlayer();
  if (player == nullptr) return false;
  return UtilCheckViewCone(&mPos, &player->mPos, player->mYaw, kViewCone, kViewRange);
}

void CEm016::MoveRun() {
  mStatusFlags |= EM016_STATUS_RUNNING;
  // The flags in this mask last a single frame. They are cleared before RunRoutine so that the
  // routine can raise them again for the visibility step below.
  mFlags &= ~EM016_FLAG_FRAME_MASK;
  mScale = 1.0f;
  mGlow.DropGone();
  mHoldFx.DropGone();
  mAura.DropGone();
  mShadow.DropGone();
  // Kept from before the routine and the visibility step, so that UpdateVisibility can tell
  // whether the timer crossed zero during this frame.
  const float seenBefore = mSeenTimer;

  UpdatePowerUp();
  mTriggered = CheckPowerUpTrigger() ? 1 : 0;
  if (mTriggered != 0) {
    mDifficulty = GetLevel();
    mLevel = static_cast<uint8_t>(Em016LevelFor(mDifficulty, mLevel));
    // A power-up may break into routines 0 and 1 but no others. Otherwise it is noted in
    // mPowerUpPending and started on the first later frame that finds one of those two running.
    if (Routine() == 0 || Routine() == 1) {
      ChangeRoutine(15);
    } else {
      mPowerUpPending = 1;
    }
  }
  if (mPowerUpPending == 1 && (Routine() == 0 || Routine() == 1)) {
    mPowerUpPending = 0;
    ChangeRoutine(15);
  }
  mDrawUV.Update(mSpeed);
  // During hit stop the motion table, the routine, the hover and mHpPrev stand still. The hold and
  // the visibility step lie outside this block and keep running.
  if (EmSubCountDown(EmSubGlobalStep(), &mHitStop)) {
    mHitStop = 0.0f;
    mCharTbl.Update();
    RunRoutine();
    if ((mFlags & EM016_FLAG_HOVER) != 0) {
      if (const CPlayer* player = EmMainPlayer()) {
        // Eases towards a height of mHoverHeight above the player, by a twentieth of the gap. The
        // clamp lets it sink by up to 3 per unit of speed but rise by 1 at most: 100 too high
        // gives 5, cut to 3, while 10 too low gives a rise of 0.5.
        const float d = std::clamp((mPos.y - (player->mPos.y + mHoverHeight)) * 0.05f, -1.0f, 3.0f);
        mPos.y -= d * mSpeed;
      }
    }
    mHpPrev = mDamageResult.hp;
  }
  if ((mStatusFlags & EM016_STATUS_HIT) == 0) UpdateHold();
  UpdateVisibility(seenBefore);
}

void CEm016::UpdateVisibility(float seenBefore) {
  // Being watched makes the enemy vanish. mSeenTimer is the cause and mFade the result: the timer
  // drains while the player looks, and the fade climbs only with the timer full. Damage, the
  // lock-on and the sounds go by the timer; drawing and grabbing go by the fade.
  const bool attacking = (mStatusFlags & EM016_STATUS_ATTACK) != 0;
  // At level 0 both the timer and the fade run down at half speed, leaving the player twice as
  // long to hit it.
  const float step = mLevel == 0 ? mSpeed * 0.5f : mSpeed;
  if ((mFlags & EM016_FLAG_FREEZE_SEEN) == 0) {
    if (attacking || !InPlayerView()) {
      // Attacking or leaving the player's view refills the timer at once instead of building it
      // up.
      mSeenTimer = EM016_SEEN_FULL;
    } else {
      mSeenTimer = std::max(mSeenTimer - step, 0.0f);
    }
  }
  // Any value short of full fades the body out, so a single frame in view is enough to start it.
  if (mSeenTimer >= EM016_SEEN_FULL) {
    mFade = std::min(mFade + mSpeed, 30.0f);
  } else {
    mFade = std::max(mFade - step, 0.0f);
  }
  if (attacking) {
    SetModelGrey(0x80);
  } else if (mFade > 0.0f) {
    // The fade tops out at 30, giving grey 120, just under the 128 used while attacking. An attack
    // therefore shows at full strength even when the fade is at zero.
    SetModelGrey(static_cast<int>(mFade * 4.0f));
  } else {
    SetModelGrey(0);
    mFlags |= EM016_FLAG_NODRAW;
  }
  mHoverTimer -= mSpeed;
  if (mHoverTimer < 0.0f) {
    // For a random value from 0 to 1, this picks a new hover height between 20 and 80 and holds it
    // for 50 to 200 units of time, so the body bobs irregularly.
    mHoverTimer = 50.0f + gMtRandom.GetFloat() * 150.0f;
    mHoverHeight = 20.0f + gMtRandom.GetFloat() * 60.000004f;
  }
  if (mSeenTimer > 0.0f) CLockOnTarget::RegisterTarget(&mLockOn);
  SetTransform(mScale);
  if (mDraw.IsModelSet() != 0) mDraw.CalcMatrix(&mTransform.matrix);
  mCollision.Update(mHitStop > 0.0f ? 1 : 0, mSpeed);
  float stiffness = mChain[0].mStiffness;
  // Chain 0 supplies the value for all chains. The cloth stiffens by 5 percent a frame during a
  // hold and slackens by 10 percent otherwise. The floor of 0.15 matters because growth by
  // multiplication could not start from zero; from there it takes 39 frames to reach 1.
  stiffness = (mFlags & EM016_FLAG_HOLD) != 0 ? std::min(stiffness * 1.05f, 1.0f) : std::max(stiffness * 0.9f, 0.15f);
  for (CCnsChain& chain : mChain) chain.mStiffness = stiffness;
  if ((mFlags & EM016_FLAG_NODRAW) == 0) CWorkTrans::RequestDraw(this);
  // One sound marks the frame in which the timer runs out, the other the frame in which it jumps
  // from empty to full. Partial refills make no sound.
  if (seenBefore > 0.0f && !(mSeenTimer > 0.0f)) UtilPlayEnemySe(36, &mPos, static_cast<int8_t>(mId), 0, 1);
  if (!(seenBefore > 0.0f) && mSeenTimer == EM016_SEEN_FULL) UtilPlayEnemySe(37, &mPos, static_cast<int8_t>(mId), 0, 1);
  if (mSeenTimer == EM016_SEEN_FULL) {
    // At full the pulse shrinks back to 1 by 8 percent a frame. Below full it grows with the time
    // drained: 10 units short of full gives 1.27.
    mPulse = std::max(mPulse * 0.92f, 1.0f);
  } else {
    mPulse = 1.0f + (EM016_SEEN_FULL - mSeenTimer) * 0.027f;
  }
  if (mpBoneMatrix[1] != nullptr) {
    // The scaling is done on a copy so that bone 1 itself keeps its size. SetGlow parents its
    // effect to this copy, which makes the glow swell with the pulse.
    mPulseMatrix = *mpBoneMatrix[1];
    Vu0ScaleMatrixXYZ(&mPulseMatrix, mPulse, mPulse, mPulse);
  }
}

void CEm016::SetModelColor(uint32_t color) {
  mDraw.SetPartsColor(color);
}

void CEm016::SetModelGrey(int value) {
  // Repeats one byte in all four channels, so 60 becomes 0x3C3C3C3C. The mask keeps the low byte,
  // so values should stay within 0 to 255.
  const auto v = static_cast<uint32_t>(value & 0xFF);
  SetModelColor(v | (v << 8) | (v << 16) | (v << 24));
}

void CEm016::MoveDie() {
  mStatusFlags |= EM016_STATUS_DYING;
  // Step 0 ends the aura and glow, starts the burst and clears the velocity; step 1 runs the fall
  // from the next call on. The code after the switch still updates and draws the model in both.
  switch (CWork::mStep[2]) {
    case 0: {
      SetRoutineMotion(2);
      EmSubKillWork(&mAura);
      UtilPlayEnemySe(30, &mPos, static_cast<int8_t>(mId), 0, 1);
      mFade = 30.0f;
      mTimer = 30.0f;
      EmSubKillWork(&mGlow);
      if (CEffectBase* burst = CEffectBase::CreateStd(3, 471, nullptr)) {
        burst->mpStartParentMatrix = &mTransform.matrix;
        burst->mStartLinkMode = 1;
      }
      Velocity() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
      CWork::mStep[2] = 1;
      break;
    }
    case 1:
      // 768 units is about 4.2 degrees per call, so the spin does not scale with mSpeed, while the
      // downward speed below it does.
      SetYaw16(Yaw16() + 768);
      Velocity().y += mSpeed * -0.5f;
      EmSubMoveVelocity(mSpeed, this, &Velocity(), 1);
      SetModelGrey(static_cast<int>(mFade * 4.0f));
      if (EmSubCountDown(mSpeed, &mTimer)) {
        mFlags |= EM016_FLAG_NODRAW;
        // The reward is paid when the 30-unit fall ends, not at the moment the hp runs out.
        GiveKillReward(&mEnemyCreateData, KILL_REWARD_NORMAL);
        RequestKill();
      }
      break;
    default:
      break;
  }
  SetTransform(1.0f);
  if (mDraw.IsModelSet() != 0) mDraw.CalcMatrix(&mTransform.matrix);
  mCollision.Update(0, mSpeed);
  if ((mFlags & EM016_FLAG_NODRAW) == 0) CWorkTrans::RequestDraw(this);
}

void CEm016::PostMove() {
  // Collision finds its correction after the bone matrices were built, so the same shift goes to
  // mPos and to the bones' world matrices. Moving mPos alone would leave the body a frame behind
  // its position.
  const FMATRIX& carry = mCollision.mCorrection[0];
  const FMATRIX& push = mCollision.mCorrection[1];
  mPos.x += carry.m[3][0];
  mPos.y += carry.m[3][1];
  mPos.z += carry.m[3][2];
  for (int i = 0; i < std::min(mBoneCount, 23); ++i) {
    FMATRIX* world = mpBones[i] != nullptr ? mpBones[i]->mpWorld : nullptr;
    if (world == nullptr) continue;
    world->m[3][0] += carry.m[3][0];
    world->m[3][1] += carry.m[3][1];
    world->m[3][2] += carry.m[3][2];
    world->m[3][3] = 1.0f;
  }
  mCarryOffset = FVECTOR{carry.m[3][0], carry.m[3][1], carry.m[3][2], 1.0f};
  mPushBackOffset = FVECTOR{push.m[3][0], push.m[3][1], push.m[3][2], push.m[3][3]};
  if (EmRoutineOutsideRoom(mPos)) RequestKill();
}

void CEm016::PreMove() {
  mGlow.DropGone();
  mHoldFx.DropGone();
  mAura.DropGone();
  mShadow.DropGone();
}

void CEm016::KillEffects() {
  // The aura is not included here; MoveDie and OnKillRequest end it separately.
  EmSubKillWork(&mGlow);
  EmSubKillWork(&mHoldFx);
}

void CEm016::OnExit() {
  mStatusFlags = 0;
  mDraw.Release();
  mDrawUV.Release();
  KillEffects();
  mBoneFrames.Release();
}

void CEm016::Draw() { mDraw.Draw(&mTransform.matrix); }

void CEm016::OnKillRequest() {
  mStatusFlags = 0;
  // Leaves the enemy set at the kill request, ahead of OnExit, which handles the release of the
  // model.
  if (CEnemySetCtrl* sets = EmEnemySets()) sets->RemoveEnemy(this);
  KillEffects();
  EmSubKillWork(&mAura);
}

void CEm016::SetShadowVisible(bool on) {
  if (CEfcShadow* shadow = mShadow.Get()) shadow->mVisible = on ? 1 : 0;
}

// ---- Think ----

void CEm016::Think() {
  // While the set controller reports an enemy with the holding flag, about half of the thinks skip
  // the table below: they go to routine 4, or from 4 to 10. The random number is drawn only if
  // there is such an enemy.
  CEnemySetCtrl* sets = EmEnemySets();
  if (sets != nullptr && sets->CountEnemyFlag(EM016_STATUS_HOLDING) > 0 && gMtRandom.GetFloat() * 100.0f < 50.0f) {
    ChangeRoutine(Routine() == 4 ? 10 : 4);
    return;
  }
  int candidate = -1;
  if (InPlayerView()) {
    // Under the player's gaze the choice is routine 0, with no roll and no attack permit.
    candidate = 0;
  } else {
    const float roll = gMtRandom.GetFloat() * 100.0f;
    float sum = 0.0f;
    for (const ThinkRow& row : kThink) {
      // At level 1 a roll of 15 is under 20 and picks the dash; a roll of 50 passes it and lands
      // in the approach row, where the sum is 1019.9. At level 0 the dash weighs nothing and
      // cannot be picked.
      sum += row.weight[mLevel];
      if (!(roll < sum)) continue;
      if (row.routine == 10) {
        // The dash needs the shared attack permit. If another holder has it, the loop moves on and
        // the approach row takes the roll.
        if (sets == nullptr || !sets->mPermitAttack.IsFree()) continue;
        sets->mPermitAttack.Take(3.0f);
      }
      candidate = row.routine;
      break;
    }
  }
  // Choosing the routine already running changes nothing, so it is not restarted from its first
  // step.
  if (candidate < 0 || candidate == Routine()) return;
  // Level 2 gets a series of three dashes, lower levels one. OnDamageGiven cuts the count to 1
  // once a dash lands.
  if (candidate == 10) mAttackCount = mLevel == 2 ? 3 : 1;
  ChangeRoutine(candidate);
}

// ---- Damage ----

void CEm016::Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) {
  if (mState == COM_STATE_FINAL || !(mDamageResult.hp > 0.0f)) return;
  const FVECTOR at = hit != nullptr ? *hit : mPos;
  // With the timer empty the blow passes through: no damage is worked out and the attacker's
  // OnDamageGiven is not called. It leaves just the mark made by HitWhileHidden.
  if (!(mSeenTimer > 0.0f)) {
    HitWhileHidden(status, attacker);
    return;
  }
  mHitMark.SetMark(0, &at, status, attacker);
  // Type 1 is the light hit: damage, a shake and a small addition to the timer, with the routine
  // left running. Type 0 breaks any hold, forces a reaction routine and adds ten times as much
  // visible time.
  switch (status->hitType) {
    case 1:
      UtilPlayEnemySe(status->hitSound, &at, static_cast<int8_t>(mId), 0, 1);
      mDamageCalc.Calc(status, attacker, &mDamageParam.damage.rates);
      if (attacker != nullptr) attacker->OnDamageGiven(status, this);
      mShake.mEnable = 1;
      mShake.mDuration = 15.0f;
      // A light hit stalls the enemy only in the middle of an attack.
      if ((mStatusFlags & EM016_STATUS_ATTACK) != 0) mHitStop = 10.0f;
      mSeenTimer += 0.7f;
      break;
    case 0:
      mHoldState = EM016_HOLD_NONE;
      UtilPlayEnemySe(status->hitSound, &at, static_cast<int8_t>(mId), 0, 1);
      switch (status->enemyReaction) {
        case 1:
        case 3:
        case 5:
          ChangeRoutine(3);
          break;
        case 0:
        case 2:
        case 4:
        case 6:
        case 7:
          ChangeRoutine(2);
          break;
        default:
          KernelAssert(false, "false", kSource, 991);
          break;
      }
      mDamageCalc.Calc(status, attacker, &mDamageParam.damage.rates);
      if (attacker != nullptr) attacker->OnDamageGiven(status, this);
      mSeenTimer += 7.0f;
      break;
    default:
      KernelAssert(false, "false", kSource, 1015);
      return;
  }
  // Hits prolong the time it can be hurt, but not beyond full, the value UpdateVisibility compares
  // against.
  mSeenTimer = std::min(mSeenTimer, EM016_SEEN_FULL);
}

void CEm016::HitWhileHidden(const SAttackStatus* status, IActor* attacker) {
  const FVECTOR from = Translation(mpBoneMatrix[0]);
  const FVECTOR to = attacker != nullptr ? attacker->mPos : mPos;
  const float dx = to.x - from.x;
  const float dz = to.z - from.z;
  // With the attacker exactly above or below, or absent, there may be no direction to measure, so
  // the enemy's own yaw is used.
  const int yaw = dx != 0.0f || dz != 0.0f ? Vu0Atan2Angle16(dx, dz) : Yaw16();
  // The int16_t cast folds the angle into plus or minus half a turn: 49152 becomes -16384.
  const float yawRad = static_cast<float>(static_cast<int16_t>(yaw)) / ENEMY_YAW16_PER_RAD;
  const auto code = static_cast<uint32_t>(status->sparkDirection);
  FMATRIX m;
  Vu0UnitMatrix(&m);
  // Codes 0 to 7 and 11 to 18 share the eight blow angles, so 14 reads entry 3. The tilt and roll
  // come before the yaw so that they are made in the mark's own frame and then turned to the
  // attacker. Codes 8 to 10 have no roll and face the opposite way.
  if (code <= 7 || (code >= 11 && code <= 18)) {
    Vu0RotMatrixX(&m, &m, 0.7853982f);
    Vu0RotMatrixZ(&m, &m, kBlowAngle[code <= 7 ? code : code - 11]);
    Vu0RotMatrixY(&m, &m, yawRad);
  } else if (code <= 10) {
    Vu0RotMatrixY(&m, &m, yawRad + VU0_PI);
  } else {
    KernelAssert(false, "false", kSource, 1359);
    return;
  }
  if (CEffectBase* mark = CEffectBase::CreateStd(3, 443, nullptr)) mark->SetParent(&m, mpBoneMatrix[1], 1);
}

void CEm016::OnAttackGuarded(uint8_t kind, const SAttackStatus* status, IActor* source) {
  // Guards of kinds 2 to 4 stall the enemy for the hit stop of the blow; other kinds leave it
  // moving.
  if (kind >= 2 && kind <= 4) OnReaction(status, source);
}

void CEm016::OnReaction(const SAttackStatus* status, IActor*) {
  if (status != nullptr) mHitStop = status->hitStop;
}

// A landed attack ends the dash series after the current dash.
void CEm016::OnDamageGiven(const SAttackStatus*, IActor*) { mAttackCount = 1; }

void CEm016::SetAction(int32_t action) { EmRoutineSetAction(this, action, kSource, 1070); }

void CEm016::BeginPowerUp() {
  EmRoutineBeginPowerUp(&mAura, 721, mpBoneMatrix[1], mPos, true);
}

void CEm016::EndPowerUp() {
  EmRoutineEndPowerUp(&mAura, mpBoneMatrix[1], mPos);
}

// ---- The hold ----

void CEm016::UpdateHold() {
  // Drives the player through the hold: lift, still, wait for mashing, struggle, then released and
  // drop. The step from struggle to released is not taken here; it has to be set from outside this
  // method. Each frame that the hold goes on is confirmed with the player through SetCaughtState.
  CPlayer* player = EmMainPlayer();
  if (mHoldState == EM016_HOLD_NONE) return;
  if (player == nullptr) {
    // Nobody left to hold.
    EmSubKillWork(&mHoldFx);
    mHoldState = EM016_HOLD_NONE;
    ChangeRoutine(0);
    return;
  }
  switch (mHoldState) {
    case EM016_HOLD_LIFT:
      player->mPos.y += mLiftSpeed;
      // The lift slows by 0.64 each call, like a throw under gravity, until mHoldTimer ends it.
      mLiftSpeed -= 0.64f;
      if (EmSubCountDown(mSpeed, &mHoldTimer)) {
        mHoldState = EM016_HOLD_STILL;
        mHoldTimer = 55.0f;
      }
      break;
    case EM016_HOLD_STILL:
      if (EmSubCountDown(mSpeed, &mHoldTimer)) {
        player->SetDrawEffect(4, 0xA0E26B80u, 0.0f);
        mHoldState = EM016_HOLD_WAIT_MASH;
      }
      break;
    case EM016_HOLD_WAIT_MASH:
      if ((mFlags & EM016_FLAG_MASHED) != 0) {
        mFlags &= ~EM016_FLAG_MASHED;
        mHoldState = EM016_HOLD_STRUGGLE;
      }
      break;
    case EM016_HOLD_STRUGGLE:
      // Refilled every frame of the struggle, so the drop starts with a full 44 units whenever the
      // release comes.
      mHoldTimer = 44.0f;
      break;
    case EM016_HOLD_RELEASED:
      player->SetDrawEffect(7, 0, 0.0f);
      mHoldState = EM016_HOLD_DROP;
      [[fallthrough]];
    case EM016_HOLD_DROP:
      player->AddMotionTrans(3);
      // The drop is timed by its own work rate, not by the enemy's mSpeed. At its end the player's
      // yaw is turned by half a circle.
      if (EmSubCountDown(gWorkRate.GetRate(0x87), &mHoldTimer)) {
        mHoldState = EM016_HOLD_NONE;
        player->mYaw = static_cast<int16_t>(player->mYaw + 0x8000);
      }
      break;
    default:
      KernelAssert(false, "false", kSource, 1489);
      return;
  }
  // A hold that ended in the switch above must not be reported to the player again.
  if (mHoldState == EM016_HOLD_NONE) return;
  // A zero answer means the player no longer accepts this hold, so the enemy drops the effects and
  // goes back to routine 0. The state indexes kHoldCode directly, which ties that table to the
  // order of the hold states.
  if (player->SetCaughtState(1, mHoldTicket, 0, kHoldCode[mHoldState]) == 0) {
    EmSubKillWork(&mHoldFx);
    player->SetDrawEffect(7, 0, 0.0f);
    ChangeRoutine(0);
    mHoldState = EM016_HOLD_NONE;
    return;
  }
  if (mHoldState <= EM016_HOLD_STRUGGLE) {
    int16_t yaw = player->mYaw;
    // The subtraction wraps in 16 bits and so gives the short way round: from -28672 to 28672 the
    // difference of 57344 becomes -8192. The step limit of 1092 is about 6 degrees per unit of
    // speed.
    int16_t rest = static_cast<int16_t>(Yaw16() - yaw);
    UtilStepAngle(&yaw, &rest, static_cast<int16_t>(mSpeed * 1092.0f));
    player->mYaw = yaw;
    player->Rotation().y = static_cast<float>(yaw) / ENEMY_YAW16_PER_RAD;
  }
}

void CEm016::PullToPlayer(float factor) {
  const CPlayer* player = EmMainPlayer();
  if (player == nullptr) return;
  // The pull acts on a point 5 units in front of the enemy, not on its centre. A factor of 1 puts
  // that point on the player and leaves the body 5 short; smaller factors close that share of the
  // gap per call.
  const FVECTOR ahead{mPos.x + 5.0f * Vu0SinAngle16(Yaw16()), mPos.y, mPos.z + 5.0f * Vu0CosAngle16(Yaw16()), 1.0f};
  mPos.x += factor * (player->mPos.x - ahead.x);
  mPos.y += factor * (player->mPos.y - ahead.y);
  mPos.z += factor * (player->mPos.z - ahead.z);
}

void CEm016::PickTeleportPoint() {
  const CPlayer* player = EmMainPlayer();
  if (player == nullptr) return;
  float angle = (gMtRandom.GetFloat() * 360.0f - 180.0f) * (VU0_PI / 180.0f);
  const CView* view = CView::GetCurrent();
  const CCamera* camera = view != nullptr ? view->GetCamera() : nullptr;
  // At level 0 the point lies ahead of the camera's view, where the player sees it appear.
  if (mLevel == 0 && camera != nullptr) {
    const int viewYaw = Vu0Atan2Angle16(camera->mTarget.x - camera->mEye.x, camera->mTarget.z - camera->mEye.z);
    // Thirteen random bits less 4096 give -4096 to 4095, about 22.5 degrees to either side of the
    // camera's heading. Other levels, or a missing camera, keep the full-circle angle drawn above.
    const int offset = static_cast<int>(gMtRandom.GetU32() & 0x1FFF) - 4096;
    angle = static_cast<float>(static_cast<int16_t>(viewYaw + offset)) / ENEMY_YAW16_PER_RAD;
  }
  // For a random value from 0 to 1 the point lies 400 to 900 units from the player.
  const float d = 400.0f + gMtRandom.GetFloat() * 500.0f;
  FVECTOR point{player->mPos.x + d * std::sin(angle), 0.0f, player->mPos.z + d * std::cos(angle), 1.0f};
  point.y = player->mFloorHeight + 100.0f;
  CCollisionScr* scenery = EmScenery();
  FVECTOR start = mPos;
  start.y += 100.0f;
  FVECTOR hitAt{};
  // If scenery blocks the straight line to the point, mTargetPos keeps its old value. Callers
  // can't tell this from a success and may see the previous target again.
  if (scenery != nullptr && scenery->CheckLine(&start, &point, &hitAt, nullptr, 0xFFFFFFFFu)) return;
  mTargetPos = point;
}

void CEm016::SetGlow() {
  // Does nothing while a glow is held, so it may be called every frame. Once the handle has been
  // emptied, the next call makes a new one.
  if (!mGlow.IsEmpty()) return;
  CEffectBase* glow = CEffectBase::Create(3, 434, nullptr, kRate);
  if (glow != nullptr) glow->SetParent(nullptr, &mPulseMatrix, 0);
  mGlow = glow;
}
