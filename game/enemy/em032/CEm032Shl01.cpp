// The swarm boss's homing chains.
#include "game/enemy/em032/CEm032Shl01.h"

#include <algorithm>
#include <cmath>

#include "game/core/UtilityFunc.h"
#include "game/enemy/em032/CEm032.h"
#include "game/enemy/em032/CEm032Shl00.h"
#include "game/player/CPlayer.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"
#include "game/enemy/EnemyBody.h"

namespace {

// Flies the boss's chains in three stages held in mStep[1]: out to a waypoint, a drift after the
// player until mOutTime runs out, then a final charge. CreateN staggers the chains, Create
// reserves memory and bones, and the first Move builds model, effect and collision through
// SetupParts. From then on Run steers, and UpdateTip turns mPos and mDirection into mTip, the
// matrix that effect, collision and model all follow. A chain ends on contact, on timeout, or when
// its boss or effect is gone.
constexpr const char* kSource = "game/CEm032Shl01";

constexpr SAttackStatus Tip() {
  SAttackStatus s{};
  s.hitType = 1;
  s.damage = 1000.0f;
  s.critical = 10.0f;
  s.gauge1Damage = 50.0f;
  s.gauge2Damage = 60.0f;
  s.gaugeValue = 500.0f;
  s.sparkDirection = 1;
  s.stylePoints = 200.0f;
  s.styleTime = 120.0f;
  s.hitStop = 10.0f;
  s.launchSpeed = 30.0f;
  s.hitYaw = 1;
  return s;
}

// First-flight direction and the waypoint's offset from the start, by chain number.
constexpr float kFirstDir[EM032_CHAINS][3] = {{50, 50, 0},  {-30, 50, 20}, {10, 50, -40}, {10, 50, 40},
                                              {-30, 50, -20}, {30, 50, 20}, {-50, 50, 0}};
constexpr float kWaypoint[EM032_CHAINS][3] = {{550, -240, 500},   {-530, -250, 520}, {510, -220, -540},
                                              {510, -240, 540},   {-530, -210, -520}, {-530, -220, 520},
                                              {-550, -250, 500}};

}  // namespace

// Indexed by the stage number given to EnterStage, so the row order must match the cases in Run.
const SShellMoveParam kEm032ChainMove[3] = {
    {10.0f, 0.0f, 0.0f, 60.0f, 0.0f, 1024, 10.0f, 60},
    {5.0f, 0.0f, 0.0f, 300.0f, 0.0f, 512, 10.0f, 300},
    {35.0f, 0.0f, 0.0f, 180.0f, 8.0f, 1280, 50.0f, 240},
};
const SAttackStatus kEm032ChainAttack[1] = {Tip()};

CEm032Shl01::CEm032Shl01() {
  mChain.Init();
  Vu0UnitMatrix(&mTip);
}

// Returns false only for a missing owner or matrix. A chain that could not be created is skipped
// without changing the result.
bool CEm032Shl01::CreateN(CEm032* owner, const FMATRIX* matrix, int count, const CEmItems* items) {
  if (owner == nullptr || matrix == nullptr) return false;
  // Starts 100 units from the matrix's translation along its second row.
  const FVECTOR start{matrix->m[1][0] * 100.0f + matrix->m[3][0], matrix->m[1][1] * 100.0f + matrix->m[3][1],
                      matrix->m[1][2] * 100.0f + matrix->m[3][2], 1.0f};
  for (int i = 0; i < std::min(count, EM032_CHAINS); ++i) {
    // The drift times are 45, 75, 105 and so on, so the chains charge one after another, 30 apart.
    Create(owner, start, i, static_cast<float>((i + 1) * 30 + 15), items);
  }
  return true;
}

CEm032Shl01* CEm032Shl01::Create(CEm032* owner, const FVECTOR& start, int index, float outTime,
                                 const CEmItems* items) {
  // The index later selects rows in kFirstDir and kWaypoint, so it is bounded here, before any
  // memory is taken.
  if (items == nullptr || index < 0 || index >= EM032_CHAINS) return nullptr;
  // The joint count is needed before the model is set up, because the bones are reserved in the
  // same pull as the chain.
  const int joints = EmModelJoints(*items, EM032_ITEM_CHAIN_MODEL);
  if (!KernelAssert(joints >= 0, "chain model", kSource, __LINE__)) return nullptr;
  CWorkPull pull;
  CEm032Shl01* chain = pull.Start<CEm032Shl01>(EM032_SHELL_WORK_LIST);
  if (chain == nullptr) return nullptr;
  pull.UseBoneFrames(&chain->mBoneFrames);
  pull.AllocBones(chain->mpBones, joints);
  if (!pull.End()) return nullptr;
  chain->mBoneCount = joints;
  chain->mItems = *items;
  chain->mBoss = owner;
  chain->mPos = start;
  chain->mPos.w = 1.0f;
  chain->mIndex = index;
  if (CPlayer* player = Em032Player()) chain->mTarget = FVECTOR{player->mPos.x, player->mPos.y + 100.0f, player->mPos.z, 1.0f};
  chain->mOutTime = outTime;
  chain->mOwner = 255;
  chain->mKind = ACTOR_KIND_ENEMY_SHELL;
  return chain;
}

void CEm032Shl01::Move() {
  UpdateSpeed();
  switch (mStep[0]) {
    case 0:
      Setup();
      break;
    case 1:
      Run();
      break;
    default:
      KernelAssert(false, "false", kSource, 200);
      return;
  }
  CWorkTrans::RequestDraw(this);
}

// mStep[0] becomes 1 only at the end of SetupParts, so a chain that failed halfway never reaches
// Run.
void CEm032Shl01::Setup() {
  if (!SetupParts()) RequestKill();
}

bool CEm032Shl01::SetupParts() {
  uint32_t modelSize = 0;
  uint32_t texSize = 0;
  void* model = mItems.Get(EM032_ITEM_CHAIN_MODEL, &modelSize);
  const void* textures = mItems.Get(11, &texSize);
  if (!KernelAssert(model != nullptr && mDraw.SetModel(model, textures, texSize), "model", kSource, __LINE__)) {
    return false;
  }
  // mpBones was sized from the count read in Create; a model with more joints would run past that
  // array.
  if (!KernelAssert(mDraw.GetModel()->GetJointNum() == mBoneCount, "joints == bones held", kSource, __LINE__)) {
    return false;
  }
  mDraw.AttachMotion(nullptr, mpBones);
  mDraw.SetDrawBones(1);
  uint32_t paramSize = 0;
  if (const void* param = mItems.Get(EM032_ITEM_CHAIN_PARAM, &paramSize)) {
    // The item comes as bytes with a length. Copying it into a string supplies the terminating
    // zero that c_str() promises.
    mChainText.assign(static_cast<const char*>(param), paramSize);
    mChain.LoadParam(mpBones, mBoneCount, mChainText.c_str(), 0);
  }
  CEffectBase* effect = CEffectBase::Create(2, 118, nullptr, 16);
  // A missing effect is tolerated here, but the first Run finds mEffect empty and ends the chain.
  if (effect != nullptr) effect->SetParent(nullptr, &mTip, 1);
  mEffect = effect;
  SetEnemyYaw(this, 0);
  mWaypoint = FVECTOR{mPos.x + kWaypoint[mIndex][0], mPos.y + kWaypoint[mIndex][1], mPos.z + kWaypoint[mIndex][2],
                      1.0f};
  // Must come before UpdateTip, which reads mDirection; collision and pose below then start from a
  // valid mTip.
  EnterStage(0, FVECTOR{kFirstDir[mIndex][0], kFirstDir[mIndex][1], kFirstDir[mIndex][2], 0.0f});
  UpdateTip();
  mList[0] = COLLISION_ENTRY_ATTACK;
  // A sphere of radius 20 centred on the tip (w 1: it takes the tip's translation).
  WriteF32LE(mShape + 28, 1.0f);
  WriteF32LE(mShape + 32, 20.0f);
  mShape[0] = 2;
  mCollision.Init(mList, sizeof mList, mShape, sizeof mShape, 3, kEm032ChainAttack, 1, this, nullptr);
  mCollision.SetAttackStatus(0);
  mCollision.NewAttackNo();
  const FMATRIX* follow[1] = {&mTip};
  if (CCollision* volume = mCollision.SetCollision(0, -1, follow, 1)) volume->mHitMask = 0x30441;
  mChain.ResetPose(&mDraw, &mTip, nullptr, 0);
  mDraw.CalcMatrix(&mTip);
  mStep[0] = 1;
  return true;
}

// Every stage change passes through here. The direction may have any length: (50, 50, 0) becomes
// about (0.707, 0.707, 0) before it is scaled by the stage's speed. Parameters are set first
// because the velocity uses mMove.speed.
void CEm032Shl01::EnterStage(int stage, const FVECTOR& direction) {
  mDirection = direction;
  Vu0Normalize(&mDirection, &mDirection);
  SetMoveParam(&kEm032ChainMove[stage]);
  mMove.homing = 1;
  mMove.velocity = FVECTOR{mDirection.x * mMove.speed, mDirection.y * mMove.speed, mDirection.z * mMove.speed, 0.0f};
  mLife = kEm032ChainMove[stage].homingTime;
  mMoving = 1;
  mStep[1] = static_cast<uint8_t>(stage);
}

// The ending on contact, with effects and sound; the other endings in Run request the kill alone.
void CEm032Shl01::Burst() {
  CEffectBase::CreateLink(3, 49, &mTip, 1, 16);
  CEffectBase::CreateLink(3, 448, &mTip, 1, 16);
  UtilPlayEnemySe(40, &mPos, EM032_ENEMY_ID, 0, 0);
  RequestKill();
}

void CEm032Shl01::Run() {
  const float step = CWork::mSpeed;
  mBoss.DropGone();
  if (mEffect.Get() == nullptr) {
    mEffect.Clear();
    RequestKill();
    return;
  }
  // Checked before the boss and the timers, so a chain that has touched something still bursts
  // when the boss dies in the same step.
  if (const CCollision* volume = mCollision.GetVolume(0); volume != nullptr && (volume->mResult & EM032_CHAIN_CONTACT) != 0) {
    Burst();
    return;
  }
  if (const CEm032* boss = mBoss.GetLinked(); boss == nullptr || boss->Action() == EM032_ACT_DEATH) {
    RequestKill();
    return;
  }
  // Without a player the last known target stays in use.
  if (CPlayer* player = Em032Player()) mTarget = FVECTOR{player->mPos.x, player->mPos.y + 100.0f, player->mPos.z, 1.0f};
  switch (mStep[1]) {
    case 0: {
      mLife -= step;
      if (mLife <= 0.0f) mMoving = 0;
      if (mMoving != 0) {
        MoveConstSpeed(&mWaypoint, SHELL_MOVE_FLY, step);
        const int32_t r = CheckHoming(&mWaypoint);
        if (r == SHELL_HOMING_REACHED || r == SHELL_HOMING_TIMED_OUT) mMoving = 0;
      }
      // The drift starts again in the launch direction, not in the one the chain had at the
      // waypoint.
      if (mMoving == 0) EnterStage(1, FVECTOR{kFirstDir[mIndex][0], kFirstDir[mIndex][1], kFirstDir[mIndex][2], 0.0f});
      break;
    }
    // Only mOutTime ends this stage; mLife is not counted down. A chain that reaches its target or
    // times out early stops moving and waits for the charge.
    case 1:
      mOutTime -= step;
      if (mOutTime <= 0.0f) {
        // The charge starts straight at the target's current position, whatever way the chain was
        // facing.
        EnterStage(2, FVECTOR{mTarget.x - mPos.x, mTarget.y - mPos.y, mTarget.z - mPos.z, 0.0f});
        break;
      }
      if (mMoving != 0) {
        MoveConstSpeed(&mTarget, SHELL_MOVE_FLY, step);
        const int32_t r = CheckHoming(&mTarget);
        if (r == SHELL_HOMING_REACHED || r == SHELL_HOMING_TIMED_OUT) mMoving = 0;
      }
      break;
    case 2: {
      mLife -= step;
      if (mLife <= 0.0f) {
        RequestKill();
        return;
      }
      MoveConstSpeed(&mTarget, SHELL_MOVE_FLY, step);
      // Reaching the target does not end the charge; the chain flies on until contact or one of
      // the time limits.
      if (CheckHoming(&mTarget) == SHELL_HOMING_TIMED_OUT) {
        RequestKill();
        return;
      }
      break;
    }
    default:
      KernelAssert(false, "false", kSource, 323);
      return;
  }
  // A zero velocity has no direction to normalise, so the last one is kept.
  if (Vu0Length(&mMove.velocity) > 0.0f) Vu0Normalize(&mDirection, &mMove.velocity);
  // mTip has to be current before the collision and the model matrices are updated from it.
  UpdateTip();
  mCollision.Update(0, step);
  mDraw.CalcMatrix(&mTip);
  mSoundTimer -= step;
  if (mSoundTimer <= 0.0f) {
    mSoundTimer = 15.0f;
    UtilPlayEnemySe(48, &mPos, EM032_ENEMY_ID, 0, 0);
  }
}

void CEm032Shl01::UpdateTip() {
  // Z along the flight, Y towards up, at the chain's position.
  FVECTOR dir = mDirection;
  FVECTOR up{0.0f, 1.0f, 0.0f, 0.0f};
  Vu0AxisMatrixZY(&mTip, &dir, &up);
  mTip.m[3][0] = mPos.x;
  mTip.m[3][1] = mPos.y;
  mTip.m[3][2] = mPos.z;
  mTip.m[3][3] = 1.0f;
  FVECTOR rot{};
  Vu0DirToRot(&rot, &mDirection);
  EnemyRotation(this) = rot;
  // A full turn is 65536: flight along +x gives 16384, and along -x gives -16384, which wraps to
  // 49152. The int32_t step makes that wrap well defined.
  SetEnemyYaw(this, static_cast<uint16_t>(static_cast<int32_t>(std::atan2(mDirection.x, mDirection.z) * 65536.0f / 6.2831855f)));
}

void CEm032Shl01::Draw() { mDraw.Draw(&mTip); }

void CEm032Shl01::OnKillRequest() {
  mEffect.Kill();
}

// Model and bone frames are released here and not on the kill request, because Move still requests
// a draw after Run has asked for the kill.
void CEm032Shl01::OnExit() {
  mDraw.Release();
  mBoneFrames.Release();
}
