// The swarm minion: creation, set-up, the frame step, requests and states, collision, colour,
// drawing and removal.
#include "game/enemy/em033/CEm033.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/core/CGameMediator.h"
#include "game/core/GameServices.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/EmRoutine.h"
#include "game/enemy/EnemyHitMarks.h"
#include "game/enemy/em032/CEm032.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "game/world/CCollisionScr.h"
#include "game/world/CStage.h"
#include "high/collision/CCollision.h"
#include "high/collision/CCollisionGrid.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkRate.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"
#include "mw/MSE/MseGrm.h"

namespace {

// Runs a floating enemy that hovers, circles, lunges and burrows, alone or in formation under a
// boss. Building pulls the object with its bones; the first Move then does the set-up, and later
// Moves run the frame step until the main step word becomes 2 and the work ends. Hits, boss
// commands, distance and the room's edges merely raise request flags. A frame outside hit stop
// takes at most one request, or else picks a next action if the last one reported itself done, and
// then runs the current state. States move the position; the matrix, colour, collision and drawing
// follow from it, and PostMove applies the push-back afterwards.
constexpr const char* kSource = "game/CEm033";
constexpr float kTwoPi = 6.2831855f;

constexpr SAttackStatus Bite() {
  SAttackStatus s{};
  s.damage = 300.0f;
  s.critical = 10.0f;
  s.gauge1Damage = 10.0f;
  s.gauge2Damage = 60.0f;
  s.gaugeValue = 100.0f;
  s.sparkDirection = 1;
  s.stylePoints = 200.0f;
  s.styleTime = 120.0f;
  s.hitStop = 5.0f;
  s.launchSpeed = 30.0f;
  s.hitYaw = 1;
  return s;
}

uint32_t Rand() { return gMtRandom.GetU32(); }

// Turns a 16-bit angle, 65536 units to a full turn, into radians: 16384 gives 1.5708, a quarter
// turn.
float Yaw(int16_t a) { return static_cast<float>(a) * kTwoPi / 65536.0f; }

// (0, 0, length) turned by the pitch (about x) and the yaw (about y).
FVECTOR Heading(float pitch, float yaw, float length) {
  // With row vectors the third row of the rotation is where the z axis ends up, so scaling that
  // row does the job of a full transform. A negative pitch tilts the result upwards.
  FMATRIX m;
  Vu0UnitMatrix(&m);
  const FVECTOR r{pitch, yaw, 0.0f, 0.0f};
  Vu0RotMatrixXYZ(&m, &m, &r);
  return FVECTOR{m.m[2][0] * length, m.m[2][1] * length, m.m[2][2] * length, 0.0f};
}

}  // namespace

const SEmDamageWords kEm033Damage{{{100, 100, 100, 100, 100, 100, 100, 20}, {100, 150}},
                                  {0, 0, 0, 0},
                                  {EM033_VITALITY, 50, 10},
                                  0,
                                  1,
                                  1,
                                  0,
                                  0,
                                  0,
                                  0};
const SAttackStatus kEm033AttackStatus[1] = {Bite()};
const SComPowerUp kEm033PowerUp{10.0f, 300.0f, {}, 0.0f};
const SComParam kEm033ComParam{{}, {}, {}, {}, {}, {}, {}, &kEm033PowerUp};

CEm033::CEm033() {
  mChain.Init();
  mLockOn.Init();
  mTransform.Reset();
  Vu0UnitMatrix(&mMatrix);
  Vu0UnitMatrix(&mAimMatrix);
  SetDamageParam(&mDamageParam);
}

// ---- Create ----

namespace {

// The pooled create with the minion's identity, not yet in the live enemy list.
CEm033* Build(SEnemyCreateData* record, const CEmItems& items) {
  // The joint count comes from the model item before any model is loaded, because the bones have
  // to be pulled together with the object.
  const int joints = EmModelJoints(items, EM033_ITEM_MODEL);
  // Bones 0 to 7 are all used (the head is bone 7): a smaller skeleton is refused here, a larger
  // one by the pool.
  if (!KernelAssert(joints >= EM033_BONES, "joints == 8", kSource, __LINE__)) return nullptr;
  CWorkPull pull;
  CEm033* minion = pull.Start<CEm033>(ENEMY_WORK_LIST);
  if (minion == nullptr) return nullptr;
  pull.UseBoneFrames(&minion->mBoneFrames);
  pull.AllocBones(minion->mpBones, joints);
  // The fields below are filled in only once the whole pull has succeeded; a failed one returns
  // null before the record or the items are stored.
  if (!pull.End()) return nullptr;
  minion->mBoneCount = joints;
  // Without a record the minion keeps its default create data, and its id is then read from that.
  if (record != nullptr) minion->mEnemyCreateData = *record;
  minion->mItems = items;
  minion->mOwner = 255;
  minion->mKind = ACTOR_KIND_ENEMY;
  minion->mId = static_cast<uint8_t>(minion->mEnemyCreateData.EnemyID);
  minion->mClass = EM033_CLASS_CODE;
  return minion;
}

}  // namespace

// The factory lists what it makes in the live enemy list itself: a minion of a room's set joins it
// there, once.
CNonPlayer* CEm033::Create(SEnemyCreateData* record, void* package) {
  return Build(record, EmItemsOf(package, record));
}

// The boss summons past the factory, so its minions join the live enemy list here.
CNonPlayer* CEm033::CreateWith(SEnemyCreateData* record, const CEmItems& items) {
  CEm033* minion = Build(record, items);
  if (minion == nullptr) return nullptr;
  CGameMediator* mediator = GetGameMediator();
  // Without a mediator or set controller the minion is still returned, just not listed.
  if (mediator != nullptr && mediator->mpEnemySetCtrl != nullptr) mediator->mpEnemySetCtrl->AddEnemy(minion);
  return minion;
}

// ---- Set-up ----

void CEm033::Setup() {
  // SetupParts moves the main step to 1 itself as its last act. On failure the step goes to 2
  // here, so a later Move ends the work instead of trying the set-up again.
  if (!SetupParts()) {
    CWork::mStep[0] = 2;
    RequestKill();
  }
}

bool CEm033::SetupParts() {
  // The loop relies on the item numbers from textures to texture animation being consecutive, with
  // the model and the chain among them. Sizes are zeroed first, so an item that reports none
  // counts as empty.
  for (int n = EM033_ITEM_TEXTURES; n <= EM033_ITEM_TEXANIM; ++n) {
    mItemSize[n] = 0;
    mpItem[n] = mItems.Get(n, &mItemSize[n]);
  }
  if (!KernelAssert(mpItem[EM033_ITEM_MODEL] != nullptr &&
                        mDraw.SetModel(mpItem[EM033_ITEM_MODEL], mpItem[EM033_ITEM_TEXTURES],
                                       mItemSize[EM033_ITEM_TEXTURES]),
                    "model", kSource, __LINE__)) {
    return false;
  }
  CModel* model = mDraw.GetModel();
  // The bones were pulled by the count read from the item, and the loaded model is about to be
  // tied to that array, so both counts must agree.
  if (!KernelAssert(model != nullptr && model->GetJointNum() == mBoneCount, "joints == bones held", kSource,
                    __LINE__)) {
    return false;
  }
  mDraw.AttachMotion(nullptr, mpBones);
  mDraw.SetDrawBones(1);
  if (!KernelAssert(mpItem[EM033_ITEM_TEXANIM] != nullptr, "texture animation", kSource, __LINE__)) return false;
  // The item is raw bytes with a size, while the parser takes a C string; the copy supplies the
  // terminator. The null check above must come first, since the copy reads through the pointer.
  mUvText.assign(static_cast<const char*>(mpItem[EM033_ITEM_TEXANIM]), mItemSize[EM033_ITEM_TEXANIM]);
  mUv.Setup(model, mUvText.c_str());
  // The chain item is optional: without it the set-up carries on and no chain parameters are
  // loaded.
  if (mpItem[EM033_ITEM_CHAIN] != nullptr) {
    mChainText.assign(static_cast<const char*>(mpItem[EM033_ITEM_CHAIN]), mItemSize[EM033_ITEM_CHAIN]);
    mChain.LoadParam(mpBones, mBoneCount, mChainText.c_str(), 0);
  }
  SetBodyCollision();
  // The matrix has to be built from the record's position before the chain pose is reset, because
  // the reset takes that matrix as its starting place.
  mPos = mEnemyCreateData.Pos;
  mPos.w = 1.0f;
  mTransform.SetScale(1.0f, 1.0f, 1.0f);
  RebuildMatrix(mPos.y);
  mChain.ResetPose(&mDraw, &mMatrix, nullptr, 0);
  // The head's rest offset is remembered once. Run writes rest plus dip each time, so the dip
  // can't pile up from frame to frame.
  const FMATRIX& head = mpBones[7]->mLocal;
  mHeadBase[0] = head.m[3][1];
  mHeadBase[1] = head.m[3][2];
  mHeadOffset[0] = mHeadOffset[1] = 0.0f;

  mDamageParam = EmDamageParam(kEm033Damage);
  mHitMark.Init(this, mpBones, EnemyHitMarkEffects(EM033_CLASS_CODE), nullptr);
  mpDamage = &mDamage;
  mDamage.Init(&mDamageParam.damage, &mDamageResult, &mDamageCalc, this, 0);
  mDamage.SetComHitMark(this, &mHitMark);
  mDamageCalc.Init(&mDamageParam.calc, &mDamageResult, this, 1);
  mLockOn.mpOwner = this;
  mLockOn.mpMatrix = &mAimMatrix;
  CComAction::Init(&mEnemyCreateData, this, this);
  mpCom = this;
  CCom::Init(&mEnemyCreateData, &kEm033ComParam, this, this);
  InitPowerUp(&kEm033PowerUp);
  mHpMax = EM033_VITALITY;
  mPos.y = EM033_HEIGHT;
  // Comes after the height is set: the burrow effect appears at the current position, and only
  // then is the minion moved under the floor near its target.
  StartBurrow();
  CWork::mStep[0] = 1;
  return true;
}

// ---- Frame ----

void CEm033::Move() {
  switch (CWork::mStep[0]) {
    case 0:
      Setup();
      break;
    case 1:
      Run();
      break;
    case 2:
      KillSelf();
      break;
    default:
      KernelAssert(false, "false", kSource, 96);
      break;
  }
}

CEm032* CEm033::Boss() const { return mBoss.GetLinked(); }

// True only when the boss link is alive, so callers may use Boss() without a test after a true
// result.
bool CEm033::SwarmOn() const {
  const CEm032* boss = Boss();
  return mFromBoss != 0 && boss != nullptr && boss->mSwarmOn != 0;
}

// May be null; callers then fall back on their own facing or position, or skip the turn.
IActor* CEm033::Target() const {
  CGameMediator* mediator = GetGameMediator();
  if (mediator == nullptr) return nullptr;
  return mediator->mpPlayer[mTarget != 0 ? 1 : PL_MAIN];
}

// Plays under the boss's enemy id, so the numbers used in the states belong to the boss's sounds,
// not to a set of the minion's own.
void CEm033::PlaySe(uint32_t number) const { UtilPlayEnemySe(number, &mPos, EM032_ENEMY_ID, 0, 0); }

void CEm033::Run() {
  UpdateSpeed();
  // Timers and most movement in the states are scaled by this step, so a slowed minion also waits
  // longer.
  mFrameStep = mSpeed;
  mBoss.DropGone();
  // A summoned minion doesn't outlive its boss. The steps below use Boss() without a test when
  // mFromBoss is set, and rely on this early return.
  if (mFromBoss != 0 && mBoss.IsEmpty()) {
    CWork::mStep[0] = 2;
    RequestKill();
    return;
  }
  if (const CEm032* boss = Boss()) mBossPhase = boss->mPhase;

  // Hit stop counts down by the global rate, not by the minion's own step. At rate 1 a hit stop of
  // 5 holds five frames (4, 3, 2, 1, 0), and the sixth, at -1, runs again. Requests raised
  // meanwhile stay set until then.
  mHitStop -= gWorkRate.mRate[0];
  const bool running = mHitStop < 0.0f;
  if (running) {
    if (mFromBoss != 0) {
      const CEm032* boss = Boss();
      mTarget = boss->mEnemyCreateData.AppearType != 1 && boss->Action() == EM032_ACT_HOLD ? 1 : 0;
    }
    // In these states being off screen leads to a burrow, which brings the minion up again near
    // its target. Thrown, dying, approaching and formation states are left alone.
    if (mState == EM033_HOVER || mState == EM033_CIRCLE || mState == EM033_APPROACH || mState == EM033_LUNGE ||
        mState == EM033_BURROW) {
      if (Vu0IsOffScreen(&mPos, 200, 200) != 0) mReqBurrow = 1;
    }
    IActor* target = Target();
    // With no target the distance is 0, so the far test below can't fire.
    mDistance = target != nullptr ? Vu0Distance(&target->mPos, &mPos) : 0.0f;
    if ((mState == EM033_HOVER || mState == EM033_CIRCLE) && mDistance > 500.0f) mReqFar = 1;
    if (SwarmOn()) {
      // Commands 1 and 2 split the swarm by slot parity: slot 4 answers 1, slot 5 answers 2, and
      // both answer 3. The command may stand for several frames, as TakeRequest accepts an attack
      // only from the formation.
      switch (Boss()->mSwarmCommand) {
        case 1: if ((mSlot & 1) == 0) mReqAttack = 1; break;
        case 2: if ((mSlot & 1) != 0) mReqAttack = 1; break;
        case 3: mReqAttack = 1; break;
        case 4: mReqBurrow = 1; break;
        default: break;
      }
    }
    if (mState != EM033_DEATH) {
      // A request goes before a finished action. All flags are cleared after one is handled,
      // including refused and lower ones. Requests raised by RunState come after this point and so
      // wait for the next running frame.
      if ((mReqDie | mReqRecoil | mReqKnockAway | mReqLaunch | mReqBurrow | mReqFar | mReqAttack) != 0) {
        TakeRequest();
        mReqDie = mReqRecoil = mReqKnockAway = mReqLaunch = mReqBurrow = mReqFar = mReqAttack = 0;
      } else if (mActionDone != 0) {
        mActionDone = 0;
        NextAction();
      }
    }
    RunState();
    // The head dips while it lunges and comes back after.
    const bool lunging = mState == EM033_LUNGE || mState == EM033_COMMANDED_LUNGE;
    // At step 1 the full drop of 70 takes 14 frames and the 20 along z takes 10. The clamps at 0
    // bring the head back exactly to rest.
    mHeadOffset[0] = lunging ? std::max(mHeadOffset[0] - 5.0f * mFrameStep, -70.0f)
                             : std::min(mHeadOffset[0] + 5.0f * mFrameStep, 0.0f);
    mHeadOffset[1] = lunging ? std::max(mHeadOffset[1] - 2.0f * mFrameStep, -20.0f)
                             : std::min(mHeadOffset[1] + 2.0f * mFrameStep, 0.0f);
    FMATRIX& head = mpBones[7]->mLocal;
    head.m[3][1] = mHeadBase[0] + mHeadOffset[0];
    head.m[3][2] = mHeadBase[1] + mHeadOffset[1];
    mHitMark.Update();
    mDamageCalc.Update();
  }
  // The death state may just have set the main step to 2; such a minion is neither updated further
  // nor drawn.
  if (CWork::mStep[0] != 1) return;
  float drawn = mPos.y;
  if (mState == EM033_HOVER || mState == EM033_CIRCLE) {
    if (running) {
      // 5.625 degrees is 1024 units, so at step 1 one bob takes 64 frames, and the 16-bit angle
      // wraps cleanly. The bob goes into the drawn height alone; mPos.y stays level for the height
      // tests.
      const float step = mFrameStep * 5.625f * 65536.0f / 360.0f;
      mBobAngle = static_cast<uint16_t>(mBobAngle + static_cast<int32_t>(std::lround(step)));
    }
    drawn += 30.0f * std::sin(static_cast<float>(mBobAngle) * kTwoPi / 65536.0f);
  }
  Vu0UnitMatrix(&mpBones[0]->mLocal);
  RebuildMatrix(drawn);
  mUv.Update(mFrameStep);
  UpdateColour();
  uint8_t value = 128;
  float ratio = 0.0f;
  if (GetOwnCameraFade(&value, &ratio)) {
    // The camera fade scales the minion's own fade: 128 with a ratio of 0.5 gives 64. Without a
    // fade of its own, the camera's value is used directly.
    mDraw.SetAlpha(mFaded != 0 ? static_cast<int>(static_cast<float>(mFadeValue) * ratio) : value, 2);
  } else if (mFaded != 0) {
    mDraw.SetAlpha(mFadeValue, 2);
  } else {
    mDraw.ResetAlpha();
  }
  // Must follow RebuildMatrix, since the volumes sit on mMatrix. During hit stop they are updated
  // in hold mode; a burrowed minion has mActive at 0 and skips this.
  if (mActive != 0 && mState != EM033_DEATH) mCollision.Update(running ? 0 : COLLISION_UPDATE_HOLD, mFrameStep);
  CWorkTrans::RequestDraw(this);
}

// Takes the height separately so that the bob can be shown without changing mPos.
void CEm033::RebuildMatrix(float drawnHeight) {
  SetYaw16(mFacing);
  mTransform.mTrans = FVECTOR{mPos.x, drawnHeight, mPos.z, 1.0f};
  mTransform.SetRot(0.0f, Yaw(mFacing), 0.0f);
  mTransform.CalcMatrix(0);
  mMatrix = *mTransform.GetMatrix();
  if (mDraw.IsModelSet() != 0) mDraw.CalcMatrix(&mMatrix);
}

// ---- Requests ----

void CEm033::SetAction(int32_t type) {
  // Only raises flags, so a reaction arriving in mid-frame never changes the state under a running
  // step. Codes 6, 13 to 19 and 22 are accepted and ignored; anything above 22 asserts.
  switch (type) {
    case 0: case 1: case 4: case 8: case 10: case 11: case 12: mReqRecoil = 1; break;
    case 2: case 3: case 5: case 9: mReqKnockAway = 1; break;
    case 7: mReqLaunch = 1; break;
    case 20: case 21: mReqDie = 1; break;
    default:
      if (type > 22) KernelAssert(false, "false", kSource, 2288);
      break;
  }
}

void CEm033::OnReaction(const SAttackStatus* status, IActor*) {
  mHitStop = status != nullptr ? status->hitStop : CCom::mDamageRecord.hitStop;
}

void CEm033::SetState(int32_t state) {
  mState = state;
  CComAction::mAction = state;
  // Restarts the state's inner steps. States with entry work, such as sounds or a wind-up,
  // recognise their first frame by this 0.
  CWork::mStep[1] = 0;
  // The AI's in-air word, by which it chooses hit and death reactions: off the ground while
  // lunging, thrown or dying.
  const bool air = state == EM033_LUNGE || state == EM033_COMMANDED_LUNGE || state == EM033_KNOCKED ||
                   state == EM033_LAUNCHED || state == EM033_DEATH;
  CComAction::mWork.mAir = air ? 1 : 0;
}

int16_t CEm033::AimYaw() {
  IActor* target = Target();
  const int16_t toward = target != nullptr ? UtilCalcRotYToTarget(&target->mPos, &mPos) : mFacing;
  // Spreads the aim by -5 to +4 whole degrees, which is -910 to +728 units. The cast to 16 bits
  // wraps the sum across the half turn.
  const int degrees = static_cast<int>(Rand() % 10) - 5;
  return static_cast<int16_t>(toward + degrees * 65536 / 360);
}

// Fixes the direction for the whole lunge; StateLunge never aims again, so a target that moves
// away can be missed. Call it after SetState, which clears the inner step, and add extra delay
// afterwards, because the timer is overwritten here.
void CEm033::AimLunge() {
  mActionTimer = 30.0f;
  mActive = 1;
  const int16_t yaw = AimYaw();
  IActor* target = Target();
  mHighLunge = target != nullptr && target->mPos.y > EM033_HEIGHT ? 1 : 0;
  // 50 degrees upwards for a target above the hover height, otherwise 20.
  const float pitch = mHighLunge != 0 ? -0.87266463f : -0.34906584f;
  mMoveSpeed = mHighLunge != 0 ? 5.0f : 3.0f;
  EnemyMove(this) = Heading(pitch, Yaw(yaw), 1.0f);
  Vu0Normalize(&EnemyMove(this), &EnemyMove(this));
  mRiseSpeed = 0.0f;
  mFacing = yaw;
  SetBodyCollision();
  SetColour(0);
}

void CEm033::StartBurrow() {
  SetState(EM033_BURROW);
  // In a swarm each minion waits 0 to 59 frames so that they don't all surface together; alone it
  // surfaces without a wait.
  mActionTimer = SwarmOn() ? static_cast<float>(Rand() % 60) : 0.0f;
  mActive = 0;
  FMATRIX at;
  Vu0UnitMatrix(&at);
  const FVECTOR turn{1.5707964f, 0.0f, 0.0f, 0.0f};
  Vu0RotMatrix(&at, &at, &turn);
  Vu0TransMatrix(&at, &at, &mPos);
  CEffectBase::Create(3, 302, &at, 16);
  IActor* target = Target();
  // Lands within -300 to +299 of the target on both axes, which may be outside the allowed square;
  // StateBurrow checks for that before rising.
  const FVECTOR base = target != nullptr ? target->mPos : mPos;
  mPos.x = base.x + static_cast<float>(static_cast<int>(Rand() % 600) - 300);
  mPos.z = base.z + static_cast<float>(static_cast<int>(Rand() % 600) - 300);
  mPos.y = -200.0f;
}

// The order of the tests is the priority: death, launch, knock-away, recoil, attack, burrow, far.
// A refused request does not pass its turn on: a recoiling minion with recoil and burrow both
// raised keeps recoiling, and Run then clears both.
void CEm033::TakeRequest() {
  IActor* target = Target();
  const int32_t s = mState;
  // The arguments are swapped compared with the aiming calls, which gives the yaw from the target
  // towards the minion, so that it is thrown away from it.
  const float awayYaw = target != nullptr ? Yaw(UtilCalcRotYToTarget(&mPos, &target->mPos)) : 0.0f;
  if (mReqDie != 0) {
    if (s == EM033_DEATH) return;
    SetState(EM033_DEATH);
    mActionTimer = 40.0f;
    mActive = 0;
    mFaded = 1;
    mFadeValue = 128;
  } else if (mReqLaunch != 0) {
    if (s == EM033_LAUNCHED || s == EM033_DEATH) return;
    SetState(EM033_LAUNCHED);
    mActionTimer = 40.0f;
    EnemyMove(this) = Heading(-1.5707963f, 0.0f, 1.0f);
    Vu0Normalize(&EnemyMove(this), &EnemyMove(this));
    mMoveSpeed = 4.0f;
    mRiseSpeed = 0.0f;
  } else if (mReqKnockAway != 0) {
    if (s == EM033_KNOCKED || s == EM033_DEATH) return;
    SetState(EM033_KNOCKED);
    mActionTimer = 40.0f;
    EnemyMove(this) = Heading(-0.6981317f, awayYaw, 1.0f);
    mMoveSpeed = 4.0f;
    mRiseSpeed = 0.0f;
  } else if (mReqRecoil != 0) {
    if (s == EM033_KNOCKED || s == EM033_LAUNCHED || s == EM033_DEATH || s == EM033_RECOIL) return;
    SetState(EM033_RECOIL);
    mActionTimer = 30.0f;
    EnemyMove(this) = Heading(0.0f, awayYaw, 1.0f);
    mMoveSpeed = 1.0f;
    mRiseSpeed = 0.0f;
  } else if (mReqAttack != 0) {
    if (s != EM033_FORMATION) return;
    SetState(EM033_COMMANDED_LUNGE);
    AimLunge();
    // Added to the 30 frames set by AimLunge, giving a wind-up of 30 to 89 frames so a commanded
    // group doesn't strike as one.
    mActionTimer += static_cast<float>(Rand() % 60);
  } else if (mReqBurrow != 0) {
    // A burrow that rose outside the square burrows again, near the target once more; refused
    // there, it would stay under the floor for good.
    if (s == EM033_RECOIL || s == EM033_KNOCKED || s == EM033_LAUNCHED || s == EM033_DEATH) return;
    StartBurrow();
  } else if (mReqFar != 0) {
    // Depends on the numeric order of the states: whatever is numbered from EM033_APPROACH up
    // refuses.
    if (s >= EM033_APPROACH) return;
    SetState(EM033_APPROACH);
    mActionTimer = 40.0f;
    mActive = 1;
    const int16_t yaw = AimYaw();
    // The length 15 is the speed itself, so StateApproach uses the vector without mMoveSpeed; 40
    // frames cover about 600 units.
    EnemyMove(this) = Heading(0.0f, Yaw(yaw), 15.0f);
    mFacing = yaw;
    SetBodyCollision();
  }
}

void CEm033::NextAction() {
  // Besides the state and time this makes the minion active again after a burrow, and rebuilding
  // the collision drops any bite left from a lunge.
  const auto enter = [this](int32_t state, float time) {
    SetState(state);
    mActionTimer = time;
    mActive = 1;
    SetBodyCollision();
  };
  switch (mState) {
    case EM033_FORMATION:
      enter(EM033_HOVER, 60.0f);
      return;
    case EM033_COMMANDED_LUNGE:
      // Goes back to the formation even if the swarm has ended meanwhile; StateFormation notices
      // that and finishes by itself.
      enter(EM033_FORMATION, 0.0f);
      return;
    case EM033_DEATH:
      return;
    default:
      break;
  }
  if (SwarmOn()) {
    enter(EM033_FORMATION, 0.0f);
    return;
  }
  switch (Rand() % 3) {
    case 0:
      enter(EM033_HOVER, 60.0f);
      break;
    case 1:
      enter(EM033_CIRCLE, 120.0f);
      break;
    default:
      // When the boss allows no further attacker the lunge becomes a circle, raising the chance of
      // circling from one in three to two in three.
      if (mFromBoss != 0 && !Boss()->CanAttack()) {
        enter(EM033_CIRCLE, 120.0f);
        break;
      }
      // Counts self-chosen lunges only; a commanded lunge comes through TakeRequest and leaves the
      // count alone.
      if (mFromBoss != 0) ++Boss()->mChildAttacking;
      SetState(EM033_LUNGE);
      AimLunge();
      PlaySe(70 + Rand() % 4);
      break;
  }
}

// ---- States ----

void CEm033::RunState() {
  if (mState != EM033_DEATH) CLockOnTarget::RegisterTarget(&mLockOn);
  switch (mState) {
    case EM033_HOVER: StateHover(); break;
    case EM033_FORMATION: StateFormation(); break;
    case EM033_CIRCLE: StateCircle(); break;
    case EM033_APPROACH: StateApproach(); break;
    case EM033_LUNGE:
    case EM033_COMMANDED_LUNGE: StateLunge(); break;
    case EM033_RECOIL: StateThrown(1.0f, 5.0f); break;
    case EM033_KNOCKED:
    case EM033_LAUNCHED: StateThrown(4.0f, 20.0f); break;
    case EM033_BURROW: StateBurrow(); break;
    case EM033_DEATH: StateDeath(); break;
    default: KernelAssert(false, "false", kSource, 299); break;
  }
}

bool CEm033::AdvanceXZ(float dx, float dz) {
  const float x = mPos.x + dx;
  const float z = mPos.z + dz;
  // Both axes move or neither does, and the limits themselves are outside. Written as a negated
  // test, it also refuses a NaN. Callers answer a refusal with a burrow.
  if (!(x > EM033_AREA_MIN && x < EM033_AREA_MAX && z > EM033_AREA_MIN && z < EM033_AREA_MAX)) return false;
  mPos.x = x;
  mPos.z = z;
  return true;
}

void CEm033::StateHover() {
  mPos.y = EM033_HEIGHT;
  if (IActor* target = Target()) mFacing = UtilCalcRotYToTarget(&target->mPos, &mPos);
  mActionTimer -= mFrameStep;
  if (mActionTimer < 0.0f) mActionDone = 1;
}

void CEm033::StateFormation() {
  if (CWork::mStep[1] == 0) {
    PlaySe(77);
    if ((Rand() & 1) != 0) PlaySe(78);
    CWork::mStep[1] = 1;
  }
  const CEm032* boss = Boss();
  if (mFromBoss == 0 || boss == nullptr) {
    KernelAssert(false, "false", kSource, 1442);
    return;
  }
  // The formation has no timer of its own; the end of the swarm is what finishes it.
  if (!SwarmOn()) {
    mActionDone = 1;
    return;
  }
  const FVECTOR point = boss->GetFormationPoint(mSlot);
  mSoundTimer -= mFrameStep;
  if (mSoundTimer <= 0.0f) {
    mSoundTimer = 10.0f;
    PlaySe(74);
  }
  if (Rand() % 60 == 0) PlaySe(75);
  // Inside 100 units the minion keeps its place, so small shifts of the formation point don't set
  // it moving.
  if (Vu0DistanceXZ(&point, &mPos) > 100.0f) MoveTo(point);
  mPos.y = EM033_HEIGHT;
  if (IActor* target = Target()) mFacing = UtilCalcRotYToTarget(&target->mPos, &mPos);
}

void CEm033::MoveTo(const FVECTOR& point) {
  const float dx = point.x - mPos.x;
  const float dz = point.z - mPos.z;
  const float d = std::sqrt(dx * dx + dz * dz);
  // Also keeps the divisions below away from a zero distance.
  if (d < 50.0f) {
    mMoveSpeed = 0.0f;
    return;
  }
  mFollowDir = FVECTOR{dx / d, 0.0f, dz / d, 0.0f};
  mMoveSpeed = std::min(mMoveSpeed + 0.1f * mFrameStep, 5.0f);
  // Squaring makes the run-up steep: speed 2 moves 4 units, the cap of 5 moves 25. Both branches
  // meet at speed 1, so there is no jump.
  const float step = mMoveSpeed > 1.0f ? mMoveSpeed * mMoveSpeed : mMoveSpeed;
  mPos.x += step * mFollowDir.x;
  mPos.z += step * mFollowDir.z;
}

void CEm033::StateCircle() {
  if (CWork::mStep[1] == 0) {
    PlaySe(77);
    if ((Rand() & 1) != 0) PlaySe(78);
    CWork::mStep[1] = 1;
  }
  mPos.y = EM033_HEIGHT;
  IActor* target = Target();
  // 16383 units is a hair under a quarter turn. Heading sideways to the target and recomputing it
  // every frame bends the straight steps into a circle.
  const int16_t heading =
      static_cast<int16_t>((target != nullptr ? UtilCalcRotYToTarget(&target->mPos, &mPos) : mFacing) + 16383);
  EnemyMove(this) = Heading(0.0f, Yaw(heading), 3.0f);
  mFacing = heading;
  if (!AdvanceXZ(EnemyMove(this).x * mFrameStep, EnemyMove(this).z * mFrameStep)) {
    mReqBurrow = 1;
    return;
  }
  mActionTimer -= mFrameStep;
  if (mActionTimer < 0.0f) mActionDone = 1;
}

void CEm033::StateApproach() {
  if (CWork::mStep[1] == 0) {
    PlaySe(77);
    if ((Rand() & 1) != 0) PlaySe(78);
    CWork::mStep[1] = 1;
  }
  mPos.y = EM033_HEIGHT;
  if (!AdvanceXZ(EnemyMove(this).x * mFrameStep, EnemyMove(this).z * mFrameStep)) {
    mReqBurrow = 1;
    return;
  }
  mActionTimer -= mFrameStep;
  // Ends on time or within 200 units. As Run starts an approach beyond 500, the gap keeps the
  // minion from flickering between the two.
  if (mActionTimer < 0.0f || mDistance < 200.0f) mActionDone = 1;
}

void CEm033::StateLunge() {
  uint8_t& step = CWork::mStep[1];
  const float cap = mHighLunge != 0 ? 18.0f : 15.0f;
  switch (step) {
    case 0:
      mActionTimer -= mFrameStep;
      if (mActionTimer > 0.0f) return;
      mActionTimer = 25.0f;
      // The bite exists only from the end of the wind-up until the 25-frame timer below runs out;
      // after that the body volume alone remains.
      SetAttackCollision();
      if ((Rand() & 1) != 0) PlaySe(78);
      step = 1;
      return;
    case 1:
    case 2: {
      mMoveSpeed = std::min(mMoveSpeed + (mHighLunge != 0 ? 5.0f : 3.0f) * mFrameStep, cap);
      // The square reaches the cap almost at once: at step 1 a low lunge goes from 3 to 6, and 36
      // is cut to 15; a high one goes from 5 to 10, and 100 is cut to 18.
      const float s = std::min(mMoveSpeed * mMoveSpeed, cap);
      const FVECTOR& dir = EnemyMove(this);
      mPos.y += (s * dir.y + mRiseSpeed) * mFrameStep;
      // Acts as gravity. A low lunge climbs about 5.1 units a frame at first (15 times the sine of
      // 20 degrees) and, losing 0.5 a frame, peaks after some ten frames.
      mRiseSpeed -= (mHighLunge != 0 ? 0.4f : 0.5f) * mFrameStep;
      if (!AdvanceXZ(s * dir.x * mFrameStep, s * dir.z * mFrameStep)) {
        mReqBurrow = 1;
        return;
      }
      if (step == 1) {
        mActionTimer -= mFrameStep;
        if (mActionTimer < 0.0f) {
          SetBodyCollision();
          step = 2;
        }
      } else if (mPos.y <= EM033_HEIGHT) {
        mActionDone = 1;
      }
      return;
    }
    default:
      KernelAssert(false, "false", kSource, 1779);
      return;
  }
}

void CEm033::StateThrown(float accel, float cap) {
  // The same capped square as in the lunge: a recoil goes from 1 to 2 and moves 4, then stays at
  // 5; a knock-away goes from 4 to 8 and moves 20 straight away.
  mMoveSpeed = std::min(mMoveSpeed + accel * mFrameStep, cap);
  const float s = std::min(mMoveSpeed * mMoveSpeed, cap);
  const FVECTOR& dir = EnemyMove(this);
  mPos.x += s * dir.x * mFrameStep;
  mPos.z += s * dir.z * mFrameStep;
  mPos.y += (s * dir.y + mRiseSpeed) * mFrameStep;
  mRiseSpeed -= 0.8f * mFrameStep;
  // A recoil counts its time from the start. Knocked and launched minions count only on frames
  // that would sink below the hover height, so their 40 frames begin after the fall.
  if (mState == EM033_RECOIL) {
    mPos.y = std::max(mPos.y, EM033_HEIGHT);
    mActionTimer -= mFrameStep;
  } else if (mPos.y < EM033_HEIGHT) {
    mPos.y = EM033_HEIGHT;
    mActionTimer -= mFrameStep;
  }
  if (mActionTimer < 0.0f) mActionDone = 1;
}

void CEm033::StateBurrow() {
  uint8_t& step = CWork::mStep[1];
  if (step == 0) {
    mActionTimer -= mFrameStep;
    if (mActionTimer > 0.0f) return;
    FMATRIX at;
    Vu0UnitMatrix(&at);
    // Marks the spot on the floor where the minion will come up, while it is still at -200 itself.
    const FVECTOR ground{mPos.x, -45.0f, mPos.z, 1.0f};
    Vu0TransMatrix(&at, &at, &ground);
    CEffectBase::CreateStd(3, 326, &at);
    if ((Rand() & 1) != 0) PlaySe(78);
    PlaySe(76);
    mActionTimer = 60.0f;
    step = 1;
    return;
  }
  if (!(mPos.x > EM033_AREA_MIN && mPos.x < EM033_AREA_MAX && mPos.z > EM033_AREA_MIN && mPos.z < EM033_AREA_MAX)) {
    mReqBurrow = 1;
    return;
  }
  // 60 frames at this speed are 310 units, from -200 to about 110. Hover, formation and circle
  // then set the exact height.
  mPos.y += 5.1666665f * mFrameStep;
  mActionTimer -= mFrameStep;
  if (mActionTimer < 0.0f) mActionDone = 1;
}

void CEm033::StateDeath() {
  uint8_t& step = CWork::mStep[1];
  switch (step) {
    case 0: {
      CGameMediator* mediator = GetGameMediator();
      // Leaves the live enemy list on the first death frame, before the closing effect and the end
      // of the work.
      if (mediator != nullptr && mediator->mpEnemySetCtrl != nullptr) mediator->mpEnemySetCtrl->RemoveEnemy(this);
      // A random 0 to 4 frames, so minions killed together don't burst on the same frame.
      mActionTimer = static_cast<float>(Rand() % 5);
      step = 1;
      break;
    }
    case 1:
      mActionTimer -= mFrameStep;
      if (mActionTimer > 0.0f) break;
      CEffectBase::CreateStd(3, 919, &mMatrix);
      mActionTimer = 5.0f;
      step = 2;
      break;
    case 2:
      mActionTimer -= mFrameStep;
      if (mActionTimer <= 0.0f) CWork::mStep[0] = 2;
      break;
    default:
      KernelAssert(false, "false", kSource, 863);
      break;
  }
}

// ---- Collision ----

void CEm033::SetBodyCollision() {
  // The old volumes are released before the tables they were made from are cleared. Both entries
  // are described here, but only the body is created; SetAttackCollision adds the bite.
  mCollision.ReleaseAll();
  // Entry 0: body sphere of radius 40; entry 1: the bite, radius 60; both on the minion's matrix.
  std::memset(mColList, 0, sizeof(mColList));
  std::memset(mColShapes, 0, sizeof(mColShapes));
  mColList[0] = COLLISION_ENTRY_DEFENCE | COLLISION_ENTRY_PUSH;
  mColList[4] = COLLISION_ENTRY_ATTACK;
  mColList[6] = 1;
  mColShapes[0] = 2;
  // Shape records are 80 bytes apart with the radius at byte 32, so the second radius lies at 112.
  WriteF32LE(mColShapes + 32, 40.0f);
  mColShapes[80] = 2;
  WriteF32LE(mColShapes + 80 + 32, 60.0f);
  mCollision.Init(mColList, sizeof(mColList), mColShapes, sizeof(mColShapes), 2, kEm033AttackStatus, 1, this, nullptr);
  mCollision.SetAttackStatus(0);
  mCollision.NewAttackNo();
  const FMATRIX* matrices[1] = {&mMatrix};
  if (CCollision* body = mCollision.SetCollision(0, -1, matrices, 1)) body->mHitMask &= ~(1u | 1u << 16 | 1u << 17);
}

void CEm033::SetAttackCollision() {
  // Starting from a fresh body set-up means a bite is never added on top of an earlier one, and it
  // gets a new attack number.
  SetBodyCollision();
  const FMATRIX* matrices[1] = {&mMatrix};
  if (CCollision* bite = mCollision.SetCollision(1, -1, matrices, 1)) bite->mHitMask &= ~(1u | 1u << 16 | 1u << 17);
}

// ---- Colour, power-up ----

void CEm033::SetColour(int mode) {
  CModel* model = mDraw.IsModelSet() != 0 ? mDraw.GetModel() : nullptr;
  // The modes run 0 (tint on), 1 (fading out), 2 (off). Asking again for 1 or 2 returns early, so
  // a running fade isn't restarted; 0 always starts anew.
  switch (mode) {
    case 0:
      mColour = 0xD00000D0u;
      if (model != nullptr) model->StartColorFadeIn(mColour, 1.0f);
      break;
    case 1:
      if (mColourMode == 1) return;
      // Matches the fade rate of 1/60 below; change the two together.
      mColourTimer = 60.0f;
      if (model != nullptr) model->FadeOutColor(1.0f / 60.0f);
      break;
    case 2:
      if (mColourMode == 2) return;
      if (model != nullptr) model->StopColorFade();
      break;
    default:
      KernelAssert(false, "false", kSource, 454);
      return;
  }
  mColourMode = mode;
}

void CEm033::UpdateColour() {
  switch (mColourMode) {
    case 0:
      // The tint lasts as long as either lunge state, however that state ends, so no state has to
      // switch it off.
      if (mState != EM033_LUNGE && mState != EM033_COMMANDED_LUNGE) SetColour(1);
      break;
    case 1:
      mColourTimer -= mFrameStep;
      if (mColourTimer < 0.0f) SetColour(2);
      break;
    case 2:
      return;
    default:
      KernelAssert(false, "false", kSource, 485);
      return;
  }
  // SetColour(2) may have stopped the fade in the switch above, so it must not be advanced once
  // more.
  if (mColourMode == 2) return;
  if (CModel* model = mDraw.IsModelSet() != 0 ? mDraw.GetModel() : nullptr) model->UpdateColorFade();
}

void CEm033::BeginPowerUp() {
  // A second begin keeps the aura that is still running instead of stacking another.
  if (mAura.Get() == nullptr) {
    mAura = CEffectBase::CreateLinkStd(3, 220, mBoneCount > 1 ? mpBones[1]->mpWorld : &mMatrix, 1);
  }
  gMseGrm.PlaySe3d(0, 90, mPos, 0, 0, 0);
}

void CEm033::EndPowerUp() {
  mAura.Kill();
  // This closing effect isn't stored in mAura, so a later kill of the aura doesn't reach it.
  CEffectBase::CreateLinkStd(3, 220, mBoneCount > 1 ? mpBones[1]->mpWorld : &mMatrix, 1);
  gMseGrm.PlaySe3d(0, 92, mPos, 0, 0, 0);
}

// ---- Target, drawing, removal ----

bool CEm033::GetTargetPos(int index, FVECTOR* point, float* radius) {
  // Index 0 is the single target point; for others the outputs are left untouched.
  if (index != 0) return false;
  *point = FVECTOR{mPos.x, mPos.y + 100.0f, mPos.z, 1.0f};
  *radius = 100.0f;
  return true;
}

void CEm033::PostMove() {
  if (CWork::mStep[0] != 1) return;
  if (mActive != 0) {
    const FMATRIX& push = mCollision.mCorrection[0];
    // The push-back is the translation row of the body entry's correction. The height is then held
    // at or above the hover height, so a push can't drive the minion down.
    const FVECTOR d{push.m[3][0], push.m[3][1], push.m[3][2], 0.0f};
    mPos.x += d.x;
    mPos.y = std::max(mPos.y + d.y, EM033_HEIGHT);
    mPos.z += d.z;
    for (int i = 0; i < std::min(mBoneCount, 7); ++i) {
      if (mpBones[i]->mpWorld == nullptr) continue;
      // The world matrices were calculated during Move, before the correction was known, so they
      // are shifted here by the same amount.
      mpBones[i]->mpWorld->m[3][0] += d.x;
      mpBones[i]->mpWorld->m[3][1] += d.y;
      mpBones[i]->mpWorld->m[3][2] += d.z;
    }
    mPushBackOffset = d;
    // Taken after the shift, so the lock-on point includes the push-back. While mActive is 0 it
    // keeps its last value.
    if (mBoneCount > 1 && mpBones[1]->mpWorld != nullptr) mAimMatrix = *mpBones[1]->mpWorld;
  }
  // Tested even when inactive: thrown states move without the square's limits, and this is what
  // removes a minion that leaves the room.
  if (EmRoutineOutsideRoom(mPos)) {
    CWork::mStep[0] = 2;
    RequestKill();
  }
}

void CEm033::Draw() { mDraw.Draw(&mMatrix); }

void CEm033::OnKillRequest() {
  // The boss has to drop its reference before the link is cleared, since the link is the way to
  // reach it.
  if (CEm032* boss = mBoss.Get(); mFromBoss != 0 && boss != nullptr) boss->ForgetChild(this);
  mBoss.Clear();
  CGameMediator* mediator = GetGameMediator();
  if (mediator != nullptr && mediator->mpEnemySetCtrl != nullptr) mediator->mpEnemySetCtrl->RemoveEnemy(this);
  mAura.Kill();
}

void CEm033::OnExit() {
  // The texture animation was set up on the model that mDraw holds, and mDraw on the bones, so
  // they are released in that order.
  mUv.Release();
  mDraw.Release();
  mBoneFrames.Release();
}
