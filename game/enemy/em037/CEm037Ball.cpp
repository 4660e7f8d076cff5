// The final boss's orb: create, set-up, the frame step (follow, scale spring, turn), drawing, and
// the hits it takes and passes on to its boss.
#include "game/enemy/em037/CEm037Ball.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/core/CGameMediator.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/em037/CEm037.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "game/world/DamageFeedback.h"
#include "high/collision/CCollision.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"
#include "high/work/CView.h"
#include "high/work/CWorkRate.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"
#include "mw/MSE/MseGrm.h"

namespace {

// Builds an orb whose own hit points are only a measuring scale: each blow is read as the drop
// from a full 10000, taken from the boss, and the scale is refilled. Create binds the object and
// its bones to the boss, the first Move runs Setup, and later Moves refresh mFollow, mScale and
// mRotation, which Draw joins into one matrix. mFollow is the shared anchor for position,
// collision and turn, so Follow has to run before the steps that read it. Damage starts from the
// boss's current state, picks the rate row, and feeds back through mHitStop, mScale and mFlash,
// which Move then winds down.
constexpr const char* kSource = "game/CEm037Ball";
constexpr int kJointCountOffset = 17;
constexpr int kBonesNamed = 2;  // the eyes
constexpr float kRadius = 150.0f;

// Rows differ in these four values only. The vitality is the same in each, so changing row never
// shifts the base that Damage measures from.
constexpr SEmDamageWords Row(float f9, float f10, float f13, float f14) {
  return SEmDamageWords{{{100, 100, 100, 100, 100, 100, 100, 20}, {f9, f10}},
                        {0, 0, 0, 0},
                        {EM037_BALL_VITALITY, f13, f14},
                        0.0f,
                        1.0f,
                        1.0f,
                        5000.0f,
                        0.0f,
                        0.0f,
                        0.0f};
}

// The arguments run opposite to the stored fields: Mark(1032, 3) becomes {3, 0, 1032}.
constexpr SHitMarkEffect Mark(uint16_t high, uint8_t low) { return SHitMarkEffect{low, 0, high}; }

CPlayer* MainPlayer() {
  CGameMediator* m = GetGameMediator();
  return m != nullptr ? m->mpPlayer[PL_MAIN] : nullptr;
}

}  // namespace

// Indexed by SelectDamageRow in pairs per boss posture: 0 and 1 by default, 2 and 3 for posture 3,
// 4 and 5 for posture 4. Inside a pair the even row serves hitType 1 and the odd row hitType 0.
const SEmDamageWords kEm037BallDamage[6] = {Row(4, 10, 2001, 4),    Row(4, 10, 2002, 4),  Row(25, 20, 2003, 7.5f),
                                            Row(25, 20, 2004, 7.5f), Row(10, 5, 2005, 10000), Row(10, 5, 2006, 10000)};
const SHitMarkEffect kEm037BallHitMarks[10] = {Mark(1032, 3), Mark(0, 3), Mark(1033, 3), Mark(0, 3), Mark(0, 3),
                                               Mark(0, 3),    Mark(0, 3), Mark(0, 3),    Mark(1033, 3), Mark(0, 3)};
const int kEm037BallBreakLevel[4] = {4, 4, 5, 5};

// Both matrices start as identity so they are usable before the first Follow. The damage
// parameters are registered by address, and SelectDamageRow later rewrites them in place.
CEm037Ball::CEm037Ball() {
  Vu0UnitMatrix(&mFollow);
  Vu0UnitMatrix(&mRotation);
  SetDamageParam(&mDamageParam);
}

CEm037Ball::~CEm037Ball() { mBoneFrames.Release(); }

// The joint count is one byte at offset 17 of the model, read only if the item is long enough to
// hold it; a missing or short model gives -1. Counts from 2 to 16 pass. Others, say 20, turn into
// a request for 17 bones, one more than fits, so End fails and null is returned. The owner link
// and bone count are set only after End succeeds.
CEm037Ball* CEm037Ball::Create(CEm037* owner, const FMATRIX* bodyMatrix) {
  if (owner == nullptr) return nullptr;
  uint32_t size = 0;
  const auto* model = static_cast<const uint8_t*>(owner->Item(EM037_ITEM_BALL, &size));
  const int joints = model != nullptr && size > kJointCountOffset ? model[kJointCountOffset] : -1;
  CWorkPull pull;
  CEm037Ball* ball = pull.Start<CEm037Ball>(ENEMY_WORK_LIST);
  if (ball == nullptr) return nullptr;
  pull.UseBoneFrames(&ball->mBoneFrames);
  // A model larger than the frames or lacking the eye bones is refused like a request beyond them.
  pull.AllocBones(ball->mpBones, joints >= kBonesNamed && joints <= EM037_BALL_BONES ? joints : EM037_BALL_BONES + 1);
  if (!pull.End()) return nullptr;
  ball->mBoneNum = joints;
  ball->mBoss = owner;
  if (bodyMatrix != nullptr) ball->mFollow = *bodyMatrix;
  return ball;
}

// mBoneNum stays 0 until Create succeeds, so an early call gets null as well as an index out of
// range.
CBone* CEm037Ball::GetJointWork(int index) {
  return index >= 0 && index < mBoneNum && index < EM037_BALL_BONES ? mpBones[index] : nullptr;
}

CEm037* CEm037Ball::Owner() const { return mBoss.GetLinked(); }

// Also false once the boss is gone. Collision updates, visible parts, drawing and damage all hang
// on this one test.
bool CEm037Ball::OwnerHovers() const {
  const CEm037* owner = Owner();
  return owner != nullptr && owner->mFloat != 0;
}

// Setup moves the step to 1 only when it succeeds, so the frame work starts with the next Move. A
// failed Setup asks for the kill and leaves the step at 0.
void CEm037Ball::Move() {
  switch (CWork::mStep[0]) {
    case 0:
      Setup();
      break;
    case 1: {
      UpdateSpeed();
      // The ball goes the frame after its owner, in a hit stop as well.
      if (Owner() == nullptr) {
        RequestKill();
        break;
      }
      const float step = mSpeed;
      // A hit stop holds the motion, the look, the follow and the scale; the collision, the turn,
      // the flash and the drawing go on.
      if (mHitStop > 0.0f) {
        // Counts down by the work rate, not by the orb's own speed. At rate 1 a stop of 3 holds
        // three frames and motion resumes on the fourth.
        mHitStop -= gWorkRate.GetRate(1u);
      } else {
        if (mDraw.IsModelSet() != 0) mDraw.AdvanceMotion(step);
        if (CPlayer* player = MainPlayer()) {
          const FVECTOR goal{player->mPos.x, player->mPos.y + 180.0f, player->mPos.z, 1.0f};
          // At normal speed the look target closes a tenth of the gap each frame, so 100 units
          // become 90, then 81. Steps above 1 are held to the same tenth.
          const float k = step >= 1.0f ? 0.1f : step * 0.01f;
          mLook.x += (goal.x - mLook.x) * k;
          mLook.y += (goal.y - mLook.y) * k;
          mLook.z += (goal.z - mLook.z) * k;
          mLook.w = 1.0f;
        }
        for (CCnsDirPos& eye : mEye) {
          eye.mAim = mLook;
          eye.mAimMode = CNS_DIR_STORED_POS;
        }
        // Must come before the collision update and StepTurn, which both work from mFollow.
        Follow();
        mDrawUV.Update(step);
        StepScale(step);
      }
      CModel* model = mDraw.GetModel();
      if (OwnerHovers()) {
        mCollision.Update(0, 1.0f);
        mDamageCalc.Update();
        if (model != nullptr) model->ShowAllParts();
      } else if (model != nullptr) {
        model->HideAllParts();
      }
      StepTurn(step);
      // Fades by a fixed 16 per frame whatever the step, so a flash of 160 is gone after ten
      // frames.
      for (int32_t& f : mFlash) f = std::max(f - 16, 0);
      mDraw.SetMaterialAlphaA(0, mFlash[0]);
      mDraw.SetMaterialAlphaB(0, mFlash[1]);
      CWorkTrans::RequestDraw(this);
      break;
    }
    default:
      KernelAssert(false, "false", kSource, 155);
      break;
  }
}

void CEm037Ball::PreMove() { mBoss.DropGone(); }

// Relies on mBoss and mBoneNum from Create. The model has to be in place before motions, texture
// animation and PlayMotion, since those work on it.
void CEm037Ball::Setup() {
  CEm037* owner = Owner();
  if (owner == nullptr) {
    RequestKill();
    return;
  }
  // The index is added to the first item id, so the four ids must stay consecutive and in the
  // order of mpItem.
  for (int i = 0; i < 4; ++i) mpItem[i] = owner->Item(EM037_ITEM_BALL_TEXTURES + i, &mItemSize[i]);
  if (!Em037SetDrawModel(&mDraw, mpItem[1], mpItem[0], mItemSize[0], mBoneNum, kSource, __LINE__)) {
    RequestKill();
    return;
  }
  // Kept as a member because its address is handed out here and again on every PlayMotion.
  mBank = SMotionBank{mpItem[3], mItemSize[3]};
  mDraw.AttachMotion(&mBank, mpBones);
  if (mpItem[2] != nullptr) {
    // Leaves one byte for the terminator added below: at most 255 bytes are copied, and a 300-byte
    // item loses its last 45.
    const uint32_t n = std::min<uint32_t>(mItemSize[2], sizeof(mUvText) - 1);
    std::memcpy(mUvText, mpItem[2], n);
    mUvText[n] = '\0';
    mDrawUV.Setup(mDraw.GetModel(), mUvText);
  }
  PlayMotion(0, 0);
  mOwner = 255;
  mKind = ACTOR_KIND_ENEMY;
  mId = static_cast<uint8_t>(owner->mEnemyCreateData.EnemyID);
  mClass = EM037_CLASS_CODE;

  mDamageParam = EmDamageParam(kEm037BallDamage[0]);
  // Must name the row just loaded, because SelectDamageRow compares against it to decide whether
  // to refill the gauges.
  mDamageRow = 0;
  mpDamage = &mDamage;
  mHitMark.Init(this, mpBones, kEm037BallHitMarks, mDamageParam.damage.rates.classRate);
  // mDamage and mDamageCalc share mDamageResult, which is where Damage reads the remaining hp
  // after a hit.
  mDamage.Init(&mDamageParam.damage, &mDamageResult, &mDamageCalc, this, 0);
  mDamage.SetComHitMark(this, &mHitMark);
  mDamageCalc.Init(&mDamageParam.calc, &mDamageResult, this, 1);
  mpCom = this;
  CCom::Init(&owner->mEnemyCreateData, owner->mpParam, this, this);
  // Static because its address is passed on, and a plain local would end with Setup.
  static constexpr SComPowerUp kPowerUp{100.0f, 300.0f, {}, 0.0f};
  InitPowerUp(&kPowerUp);

  // One defence and push sphere of 150 on the follow matrix.
  mCollisionList[0] = 6;
  mCollisionShape[0] = 2;
  // The shape is a byte image, so floats go in by offset. Bytes not written here keep the zeros of
  // the member's initialiser.
  WriteF32LE(mCollisionShape + 28, 1.0f);
  WriteF32LE(mCollisionShape + 32, kRadius);
  mCollision.Init(mCollisionList, sizeof(mCollisionList), mCollisionShape, sizeof(mCollisionShape), 2,
                  kEm037AttackStatus, 9, this, nullptr);
  mCollision.mHitMask = EM037_BALL_HIT_MASK;
  mCollision.SetAttackStatus(0);
  mCollision.NewAttackNo();
  mpFollowMatrices[0] = &mFollow;
  if (CCollision* body = mCollision.SetCollision(0, -1, mpFollowMatrices, 1)) body->mSingleTarget = 1;

  Vu0UnitMatrix(&mRotation);
  for (int a = 0; a < 3; ++a) {
    mScale[a] = 1.0f;
    mScaleSpeed[a] = 0.0f;
  }
  if (CPlayer* player = MainPlayer()) mLook = player->mPos;
  // The eyes follow the smoothed look target within a cone of 20 degrees.
  for (int i = 0; i < 2; ++i) {
    // Bones 0 and 1 are sure to exist, since Create refuses a model with fewer than two joints.
    CCnsDirPos& eye = mEye[i];
    eye.Init();
    eye.mAimMode = CNS_DIR_STORED_POS;
    eye.mAim = FVECTOR{mLook.x, mLook.y, mLook.z, 1.0f};
    eye.mAimLimit = 1;
    // Cosine and sine of the same limit angle; change them as a pair. A limit of 30 degrees would
    // need 0.8660254 and 0.5.
    eye.mAimLimitCos = 0.9396926f;
    eye.mAimLimitSin = 0.3420201f;
    eye.mAimThreshold = -0.9980267f;  // cos 176.4 degrees
    eye.mAimWeight = 0.8f;
    // An eye looks along its Z axis and keeps its Y axis up.
    mpBones[i]->mAxis = BONE_AXIS_Z;
    mpBones[i]->mAxis2 = BONE_AXIS_Y;
    mpBones[i]->mpConstraint = &eye;
  }
  mDraw.SetMaterialColorA(0, 1u << 22);
  mDraw.SetMaterialColorB(0, 1u << 22);
  mFlash[0] = mFlash[1] = 0;
  mTurnMode = EM037_BALL_TURN_COPY;
  Follow();
  // Set last, so a Setup that returned early never reaches the frame branch.
  CWork::mStep[0] = 1;
}

// Copies the boss's body matrix and raises it by the hover height. While the boss does not hover,
// the orb is parked 10000 below instead: a body at height 50 gives -9950. mPos mirrors the result
// for sounds and targeting. Without an owner the last place is kept.
void CEm037Ball::Follow() {
  const CEm037* owner = Owner();
  if (owner == nullptr) return;
  mFollow = owner->mBodyMatrix;
  mFollow.m[3][1] += OwnerHovers() ? owner->mHoverHeight : -10000.0f;
  mPos = FVECTOR{mFollow.m[3][0], mFollow.m[3][1], mFollow.m[3][2], 1.0f};
}

// Springs each axis back to 1. At step 1 a scale of 1.2 at rest gets speed -0.02, moves to 1.18,
// and the extra pull of 0.02 makes it 1.16. The speed factor is then 0.99 + 0.01 = 1, so the swing
// dies down only through that extra pull, which moves the scale without adding speed.
void CEm037Ball::StepScale(float step) {
  for (int a = 0; a < 3; ++a) {
    float& s = mScale[a];
    float& v = mScaleSpeed[a];
    v = (s - 1.0f) * -0.1f * step + (0.99f + 0.01f * step) * v;
    s += v * step;
    if (s > 1.0f) {
      s -= 0.02f * step;
    } else if (s < 1.0f) {
      s += 0.02f * step;
    }
  }
}

void CEm037Ball::StepTurn(float step) {
  switch (mTurnMode) {
    case EM037_BALL_TURN_COPY:
      mRotation = mFollow;
      break;
    case EM037_BALL_TURN_ALIGN:
    case EM037_BALL_TURN_FACE: {
      // The boss's own orientation is the fallback goal, used by the facing mode too when there is
      // no player or the player stands exactly above or below.
      FMATRIX goal = mFollow;
      if (mTurnMode == EM037_BALL_TURN_FACE) {
        if (CPlayer* player = MainPlayer()) {
          FVECTOR d{player->mPos.x - mFollow.m[3][0], 0.0f, player->mPos.z - mFollow.m[3][2], 0.0f};
          const float len = std::hypot(d.x, d.z);
          if (len > 0.0f) {
            const FVECTOR up{0.0f, 1.0f, 0.0f, 0.0f};
            d.x /= len;
            d.z /= len;
            Vu0DirUpMatrix(&goal, &d, &up);
          }
        }
      }
      FMATRIX out;
      // The clamp keeps the two blend weights between 0 and 1. At step 1 the result is 80 percent
      // old rotation and 20 percent goal.
      const float w = std::clamp(0.2f * step, 0.0f, 1.0f);
      Vu0BlendMatrix(&out, &mRotation, &goal, 1.0f - w, w);
      mRotation = out;
      mTurnTimer -= step;
      // Ends only below zero: a timer of 60 at step 1 reaches 0 on the 60th frame and ends on the
      // 61st. From the next step the rotation is copied from the boss without blending.
      if (mTurnTimer < 0.0f) mTurnMode = EM037_BALL_TURN_COPY;
      break;
    }
    default:
      break;
  }
  // Copying or blending mFollow brings its position along. It is cleared so that mRotation carries
  // orientation only.
  mRotation.m[3][0] = mRotation.m[3][1] = mRotation.m[3][2] = 0.0f;
  mRotation.m[3][3] = 1.0f;
}

void CEm037Ball::ApplyCameraFade() {
  uint8_t alpha = 0;
  float ratio = 0.0f;
  const CView* view = CView::GetCurrent();
  if (view != nullptr && view->GetCamera() != nullptr && GetOwnCameraFade(&alpha, &ratio)) {
    mDraw.SetAlpha(alpha, 1);
  } else {
    mDraw.ResetAlpha();
  }
}

void CEm037Ball::Draw() {
  if (mDraw.IsModelSet() == 0 || !OwnerHovers()) return;
  ApplyCameraFade();
  FMATRIX world;
  Vu0UnitMatrix(&world);
  Vu0ScaleMatrixXYZ(&world, mScale[0], mScale[1], mScale[2]);
  FMATRIX turned;
  Vu0MulMatrix(&turned, &mRotation, &world);
  // Position is written after the product, so squashing the orb does not move it from its follow
  // point.
  turned.m[3][0] = mFollow.m[3][0];
  turned.m[3][1] = mFollow.m[3][1];
  turned.m[3][2] = mFollow.m[3][2];
  turned.m[3][3] = 1.0f;
  mDraw.CalcMatrix(&turned);
  mDraw.Draw(&turned);
}

void CEm037Ball::OnExit() {
  mDrawUV.Release();
  mDraw.Release();
  mBoneFrames.Release();
}

void CEm037Ball::OnKillRequest() { mCollision.ReleaseAll(); }

// ---- Requests ----

void CEm037Ball::AlignToOwner() {
  mTurnMode = EM037_BALL_TURN_ALIGN;
  mTurnTimer = 60.0f;
}

// The time is counted in steps, so at half speed the turn lasts twice as many frames.
void CEm037Ball::FaceTarget(float frames) {
  mTurnMode = EM037_BALL_TURN_FACE;
  mTurnTimer = frames;
}

// Despite the name nothing rotates: StepTurn leaves mRotation as it is, and with no timer this
// lasts until another turn request.
void CEm037Ball::FreeSpin() { mTurnMode = EM037_BALL_TURN_KEEP; }

void CEm037Ball::PlayMotion(int n, int blend) {
  if (mDraw.IsModelSet() != 0) mDraw.SetMotionIndex(n, blend, 0, &mBank);
}

// Leaves mScaleSpeed alone, so StepScale carries on from the new size with whatever swing was
// left.
void CEm037Ball::SetScale(float x, float y, float z) {
  mScale[0] = x;
  mScale[1] = y;
  mScale[2] = z;
}

// Lights up only during the listed boss actions. A repeat restarts the fade at 160 and does not
// add to it.
void CEm037Ball::FlashBall() {
  const CEm037* owner = Owner();
  if (owner == nullptr) return;
  const int a = owner->mActionNo;
  if (a == 10 || a == 21 || a == 22 || (a >= 26 && a <= 30) || (a >= 34 && a <= 38) || (a >= 42 && a <= 44)) {
    mFlash[0] = mFlash[1] = 160;
  }
}

// ---- Hits ----

void CEm037Ball::SelectDamageRow(const SAttackStatus* status) {
  int row;
  if (status->hitType == 0) {
    row = 1;
  } else if (status->hitType == 1) {
    row = 0;
  } else {
    return;  // another hit kind keeps the previous row
  }
  const CEm037* owner = Owner();
  const int kind = owner != nullptr ? owner->mWork.mPosture : 0;
  if (kind == 3) row += 2;
  if (kind == 4) row += 4;
  const SEmDamageWords& words = kEm037BallDamage[row];
  mDamageParam = EmDamageParam(words);
  // Halving the row gives its posture pair: going from 2 to 3 keeps the gauges (1 and 1), going
  // from 1 to 2 refills them (0 and 1).
  if (row / 2 != mDamageRow / 2) {
    mDamageResult.gauge1 = words.calc.gauge1Max;
    mDamageResult.gauge2 = words.word16;
  }
  mDamageRow = row;
}

// The row is chosen before the hover test, so even a hit that is then ignored can switch rates and
// refill the gauges. The hp is set to full just before the hit is worked out, which makes the
// later difference the damage of this hit alone.
void CEm037Ball::Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) {
  CEm037* owner = Owner();
  if (status == nullptr || owner == nullptr || owner->mEventHold != 0) return;
  SelectDamageRow(status);
  if (!OwnerHovers()) return;
  mDamageResult.hp = EM037_BALL_VITALITY;
  const int think = owner->mThinkNo;
  if (owner->mState == COM_STATE_FINAL || think == 101 || think == 121 || think == 122) return;
  if (status->hitType == 0) {
    const int32_t d = status->sparkDirection;
    if (d > 8) {
      mScale[gMtRandom.GetU32() % 3u] = 1.2f;
    } else if (d == 2 || d == 6) {
      SetScale(0.9f, 1.1f, 0.9f);
    } else if (d == 8) {
      SetScale(1.1f, 1.1f, 0.9f);
    } else {
      SetScale(1.1f, 0.9f, 1.1f);
    }
  }
  mDamage.Damage(status, attacker, hit);
  // Looked up again, as the link to the boss may have changed while the hit was processed.
  owner = Owner();
  if (owner == nullptr) return;
  // With 9700 left, 300 was taken.
  const float taken = EM037_BALL_VITALITY - mDamageResult.hp;
  // The orb breaks at the player's current style rank (0..7), the one the rewards scale by.
  TakeAttackerRank();
  // mLevelRank must be 0 to 3, as it indexes the table unchecked. Style rank 4 is enough at levels
  // 0 and 1, while levels 2 and 3 need 5.
  if (owner->mDownTime != 0 && mRewardRank >= kEm037BallBreakLevel[owner->mLevelRank] && owner->mThinkNo != 126) {
    owner->BallBroken();
  }
  FlashBall();
  owner->OnReaction(status, attacker);
  float& hp = owner->mDamageResult.hp;
  const int a = owner->mActionNo;
  // In actions 56 to 58 a hit that would bring the boss to zero is dropped whole: with 200 hp, a
  // hit of 300 changes nothing, while one of 150 leaves 50.
  if (!(a >= 56 && a <= 58) || hp - taken > 0.0f) hp -= taken;
  if (hp <= 0.0f || DamageEveryHitKills()) {
    // The boss dies with this made-up hit record, while the attacker's feedback still gets the
    // real one.
    SAttackStatus death{};
    death.hitType = 1;
    death.playerReaction = 255;
    death.sparkDirection = 3;
    death.hitSound = 0xFFFFFFFFu;
    const uint8_t id = static_cast<IActor*>(owner)->mId;
    if (attacker != nullptr) {
      attacker->HitFeedback(status, taken, DamageFeedbackFactor(id, 0), DamageFeedbackFactor(id, 1), 0);
    }
    static_cast<IActor*>(owner)->OnDeath(&death, attacker);
  }
  mDamageResult.hp = EM037_BALL_VITALITY;
}

// Running out of its own hp never ends the orb; it is simply refilled. The death that counts is
// the boss's, raised in Damage.
void CEm037Ball::OnDeath(const SAttackStatus*, IActor*) { mDamageResult.hp = EM037_BALL_VITALITY; }

void CEm037Ball::OnReaction(const SAttackStatus* status, IActor*) {
  const CEm037* owner = Owner();
  // A new hit replaces what is left of the earlier stop. The value freezes the orb in Move.
  if (status != nullptr && (owner == nullptr || owner->mEventHold == 0)) mHitStop = status->hitStop;
}

void CEm037Ball::OnDamageMode0(const SAttackStatus* status, IActor* attacker) {
  CEm037* owner = Owner();
  // mState here is the orb's own state, whereas Damage tests the boss's.
  if (status == nullptr || owner == nullptr || owner->mEventHold != 0 || mState == COM_STATE_FINAL) return;
  CCom::OnDamageMode0(status, attacker);
  OnReaction(status, attacker);
}

void CEm037Ball::OnDamageMode1(const SAttackStatus* status, IActor* attacker) {
  CEm037* owner = Owner();
  if (status == nullptr || owner == nullptr || owner->mEventHold != 0 || mState == COM_STATE_FINAL) return;
  // Only a boss with mAir at 0 reacts here. Posture 0 may start action 124, if its attack desire
  // is still under the wait of its level. Posture 3 may start action 116, and plays the orb's
  // motion and sound even when it does not.
  if (owner->mWork.mAir == 0) {
    const int kind = owner->mWork.mPosture;
    if (kind == 0) {
      if (owner->mThinkNo != 125 && owner->mAttackDesire < kEm037Level[owner->mLevelRank].attackWait) {
        owner->SetAction(124);
      }
    } else if (kind == 3) {
      const int a = owner->mActionNo;
      if (!(a >= 15 && a <= 17) && owner->mDownTimer > 0.0f) owner->SetAction(116);
      // The low random bit picks motion 3 or 4.
      PlayMotion(3 + static_cast<int>(gMtRandom.GetU32() & 1u), 8);
      gMseGrm.PlayRandomSe3d(95, mPos);
    }
  }
  CCom::OnDamageMode1(status, attacker);
  OnReaction(status, attacker);
}

void CEm037Ball::OnDamageMode2(const SAttackStatus* status, IActor* attacker) {
  CEm037* owner = Owner();
  if (status == nullptr || owner == nullptr || owner->mEventHold != 0 || mState == COM_STATE_FINAL) return;
  CCom::OnDamageMode2(status, attacker);
  OnReaction(status, attacker);
  FlashBall();
}

void CEm037Ball::OnAttackGuarded(uint8_t code, const SAttackStatus*, IActor*) {
  CEm037* owner = Owner();
  if (code < 2 || code > 4 || owner == nullptr || owner->mEventHold != 0 || owner->mState == COM_STATE_FINAL) return;
  owner->ResetRollTimer();
}

bool CEm037Ball::GetTargetPos(int index, FVECTOR* point, float* radius) {
  // Other indices leave both outputs untouched. Index 0 succeeds even while the orb is parked
  // below, and the point then lies down there with mPos.
  if (index != 0) return false;
  *point = mPos;
  point->y += 150.0f;
  *radius = 200.0f;
  return true;
}
