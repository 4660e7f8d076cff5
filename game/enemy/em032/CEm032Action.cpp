// The swarm boss's decisions: the request flags and the think that turns them into actions, the
// action substitutions, the dive and view-cone timers, the actions themselves, the summoning and
// commanding of the swarm, and the death.
#include <algorithm>
#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/core/GameServices.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/em032/CEm032.h"
#include "game/enemy/em032/CEm032Shl00.h"
#include "game/enemy/em032/CEm032Shl01.h"
#include "game/enemy/em033/CEm033.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/core/CEventMissionLight.h"
#include "game/player/CPlayer.h"
#include "high/collision/CCollision.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"
#include "low/KernelAssert.h"
#include "game/core/CLoadCtrl.h"

namespace {

constexpr const char* kSource = "game/CEm032";
constexpr float kTwoPi = 6.2831855f;
// Minus 20 degrees in radians, the pitch PlaceHeld gives the seized player.
constexpr float kHoldTilt = -0.34906584f;
// Given in the boss's own frame: PlaceHeld turns x and z by the facing and adds y as it is.
constexpr FVECTOR kHandOffset{100.0f, -80.0f, -110.0f, 0.0f};
// The arm collision models armed together by SweepVolumes, for the three sweeps and the chase
// alike.
constexpr int kSweepModels[5] = {7, 8, 9, 13, 14};

// Both ends are included, so the ranges below depend on the order of the action numbers.
bool In(int32_t action, int32_t low, int32_t high) { return action >= low && action <= high; }

// Angles use 65536 units for a full turn: 16384 is 90 degrees.
float Deg16(int16_t a) { return static_cast<float>(a) * 360.0f / 65536.0f; }
// The cast through 32 bits lets an angle past half a turn wrap: 190 degrees gives 34588, which is
// stored as -30948, or -170 degrees.
int16_t To16(float degrees) {
  return static_cast<int16_t>(static_cast<int32_t>(degrees * 65536.0f / 360.0f));
}

// A null matrix, as EntryMatrix gives for a missing bone, yields the origin instead of a crash.
FVECTOR Translation(const FMATRIX* m) {
  return m != nullptr ? FVECTOR{m->m[3][0], m->m[3][1], m->m[3][2], 1.0f} : FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
}

void PlaySe(uint32_t number, const FVECTOR& at) { UtilPlayEnemySe(number, &at, EM032_ENEMY_ID, 0, 0); }

}  // namespace

// ---- Action changes ----

void CEm032::ChangeAction(int32_t n) {
  if (n < 0 || n >= EM032_ACTIONS) {
    KernelAssert(false, "Em032 mActionStatus Err.", kSource, 1013);
    return;
  }
  // How often the requested action stands among the last four started, the current one included.
  // It is counted before any substitution, and a substitute is not checked in turn: a third
  // SWEEP_A becomes VOLLEY even if a volley is already in the history.
  const int c = static_cast<int>(std::count(std::begin(mPrevAction), std::end(mPrevAction), n));
  int bodyTable = n;
  int armTable = n;
  bool setTables = true;
  switch (n) {
    case EM032_ACT_VOLLEY:
      if (c > 0) n = EM032_ACT_IDLE;
      break;
    case EM032_ACT_SIDE_A:
      if (c >= 2) n = EM032_ACT_SIDE_B;
      break;
    case EM032_ACT_SWEEP_A:
      if (c >= 2) n = EM032_ACT_VOLLEY;
      break;
    case EM032_ACT_SWEEP_B:
      if (c >= 2) n = EM032_ACT_SWEEP_C;
      break;
    case EM032_ACT_GRAB:
      if (c > 0 || mEnemyCreateData.AppearType == 1) n = EM032_ACT_SWEEP_A;
      break;
    case EM032_ACT_DEATH:
      // A death out of the dive keeps the dive's tables; ActDeath still ends on the body table.
      setTables = mActionStatus != EM032_ACT_DIVE;
      break;
    default:
      break;
  }
  // Taken again after the switch, so the tables match the action that really starts. The seizing
  // actions move just the arm and leave the body on the idle table, which is why ActGrab and
  // ActRelease wait for the arm's end.
  bodyTable = armTable = n;
  if (n == EM032_ACT_GRAB || n == EM032_ACT_HOLD || n == EM032_ACT_RELEASE) bodyTable = 0;
  if (setTables) {
    mTableBody.SetTable(0, bodyTable);
    mTableArm.SetTable(0, armTable);
  }
  // The history holds what was started, not what was asked for. Restarting the same action counts
  // too, so repeated idles push older attacks out and make them available again.
  for (int i = 3; i > 0; --i) mPrevAction[i] = mPrevAction[i - 1];
  mPrevAction[0] = n;
  mActionStatus = n;
  CComAction::mAction = n;
  // Step 0 makes the new action's routine do its set-up. A routine that calls ChangeAction must
  // therefore not write its step afterwards.
  CWork::mStep[1] = 0;
  if (n != EM032_ACT_DEATH) {
    mRootMotion = n == EM032_ACT_DIVE ? 1 : 0;
    CComAction::mWork.mAir = n == EM032_ACT_DROP_POSE || n == EM032_ACT_FALL ? 1 : 0;
  }
  // Volumes set for a long frame count would otherwise reach into the next action when a sweep or
  // hold is cut short.
  mColArm.ReleaseAll();
}

// ---- Reactions ----

void CEm032::OnReaction(const SAttackStatus* status, IActor*) {
  mHitStop = status != nullptr ? status->hitStop : CCom::mDamageRecord.hitStop;
}

// Starts no action itself: it raises a flag that Decide later weighs against the action in
// progress. Types without a case up to 22 are ignored, and higher ones are reported.
void CEm032::SetAction(int32_t type) {
  switch (type) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 7:
    case 8:
    case 10:
    case 11:
    case 12:
      // The loss adds up over several hits from mHpAtFlinch, which moves when a recover ends or
      // the dive timers restart. A flinch request that gets refused leaves the reference alone, so
      // the next hit raises it again.
      if (mActionStatus != EM032_ACT_FLINCH && mActionStatus != EM032_ACT_RECOVER && mActionStatus != EM032_ACT_DIVE &&
          mHpAtFlinch - mDamageResult.hp > Band().flinchLoss[mPhase]) {
        mReqFlinch = 1;
      }
      SetColour(3);
      break;
    case 20:
    case 21:
      mReqDie = 1;
      break;
    default:
      if (type > 22) KernelAssert(false, "false", kSource, 1595);
      break;
  }
}

// ---- Think ----

bool CEm032::AnyRequest() const {
  // A new request flag has to be added here, in TakeRequest and, unless it must outlive a dive, in
  // ClearRequests.
  return (mReqDie | mReqFlinch | mReqReappear | mReqDive | mReqVolley | mReqFront | mReqSideMinus | mReqSidePlus |
          mReqBack | mReqGrab | mReqTurnChase) != 0;
}

// The death request is left standing on purpose of order: ActDive calls this when the boss
// vanishes, and a kill landed just before must still be taken.
void CEm032::ClearRequests() {
  mReqFlinch = mReqReappear = mReqDive = mReqTurnChase = mReqGrab = mReqVolley = 0;
  mReqFront = mReqSideMinus = mReqSidePlus = mReqBack = 0;
}

void CEm032::Decide() {
  // A refused request does not hold up the sequence: if the action has ended as well, its normal
  // follow-up starts.
  if (!AnyRequest()) {
    if (mActionDone != 0) NextAction();
  } else if (!TakeRequest() && mActionDone != 0) {
    NextAction();
  }
  // Cleared on every path, so the end of the old action cannot also end the one just started.
  mActionDone = 0;
}

bool CEm032::TakeRequest() {
  // Takes at most one request per call, in order of priority: death, reappearance, flinch, then
  // the table below. The flag is cleared even when the current action refuses it, so that request
  // is lost unless its source raises it again; flags further down stay up for a later call.
  const int32_t a = mActionStatus;
  const bool calm = a == EM032_ACT_IDLE || a == EM032_ACT_RETURN;
  const auto take = [](uint8_t* flag) {
    const bool raised = *flag != 0;
    *flag = 0;
    return raised;
  };
  // Accepted during every action, before anything else is looked at.
  if (take(&mReqDie)) {
    ChangeAction(EM032_ACT_DEATH);
    return true;
  }
  if (take(&mReqReappear)) {
    // Undoes what ActDive did on vanishing. The boss is moved to its drop point in the same call,
    // so it reappears up there and not where it dived.
    for (CModel* m : {mBodyModels[0], mArmModels[0]}) {
      if (m != nullptr) m->ShowAllParts();
    }
    PlaceOnRing(false);
    mHidden = 0;
    ChangeAction(EM032_ACT_DROP_POSE);
    return true;
  }
  if (take(&mReqFlinch)) {
    // A flinch may break off idling, returning, volleys, side attacks and sweeps; turning to face,
    // grabs, holds and chases run on.
    if (!calm && !In(a, EM032_ACT_VOLLEY, EM032_ACT_SWEEP_C)) return false;
    ChangeAction(EM032_ACT_FLINCH);
    return true;
  }
  // These start from idle or return alone, and the order of rows is the priority. A dive refused
  // during a sweep is not lost for long, because UpdateTimers raises it again while its timer is
  // below zero. From phase 1 on, the side requests pick the second variant.
  const struct {
    uint8_t* flag;
    int32_t action;
  } calmOnly[] = {
      {&mReqDive, EM032_ACT_DIVE},
      {&mReqTurnChase, EM032_ACT_TURN_GLOW},
      {&mReqGrab, EM032_ACT_GRAB},
      {&mReqVolley, EM032_ACT_VOLLEY},
      {&mReqFront, EM032_ACT_SWEEP_A},
      {&mReqSideMinus, mPhase == 0 ? EM032_ACT_SIDE_A : EM032_ACT_SIDE_B},
      {&mReqSidePlus, mPhase == 0 ? EM032_ACT_SWEEP_B : EM032_ACT_SWEEP_C},
      {&mReqBack, EM032_ACT_FACE},
  };
  for (const auto& r : calmOnly) {
    if (!take(r.flag)) continue;
    if (!calm) return false;
    ChangeAction(r.action);
    return true;
  }
  // Decide calls this with at least one flag up, so getting here means AnyRequest tests a flag
  // that no branch above handles.
  KernelAssert(false, "false", kSource, 3702);
  return false;
}

void CEm032::NextAction() {
  // The follow-up of an action that ended by itself. Dive and death do not pass through here by
  // their own doing, since their routines never set mActionDone: the dive leaves through the
  // reappear request, and death ends the work step.
  switch (mActionStatus) {
    case EM032_ACT_IDLE:
      // Idling away from the centre leads to a walk back; the return then falls to the default and
      // idles again.
      ChangeAction(mNearCentre != 0 ? EM032_ACT_IDLE : EM032_ACT_RETURN);
      break;
    case EM032_ACT_DROP_POSE:
      // The countdown to the next dive starts as the boss begins to fall, after the drop pose.
      ResetDiveTimers();
      ChangeAction(EM032_ACT_FALL);
      break;
    case EM032_ACT_FALL:
      ChangeAction(EM032_ACT_LAND);
      break;
    case EM032_ACT_FLINCH:
      ChangeAction(EM032_ACT_RECOVER);
      break;
    case EM032_ACT_RECOVER:
      // With the player in a cone the boss turns glowing and goes on to CHAIN_TURN. Otherwise
      // phase 2 asks for a volley, which ChangeAction turns into idle if one was started recently.
      ChangeAction(mPlayerInCone != 0 ? EM032_ACT_TURN_GLOW2 : mPhase == 2 ? EM032_ACT_VOLLEY : EM032_ACT_IDLE);
      break;
    case EM032_ACT_HOLD:
      ChangeAction(EM032_ACT_RELEASE);
      break;
    case EM032_ACT_TURN_GLOW:
      ChangeAction(EM032_ACT_CHASE);
      break;
    case EM032_ACT_CHASE:
      // A chase ends in the flinch and recover actions without any damage being needed.
      ChangeAction(EM032_ACT_FLINCH);
      break;
    case EM032_ACT_TURN_GLOW2:
      ChangeAction(EM032_ACT_CHAIN_TURN);
      break;
    default:
      ChangeAction(EM032_ACT_IDLE);
      break;
  }
}

void CEm032::ResetDiveTimers() {
  mCentreTimer = Band().centreTime[mPhase];
  mDiveTimer = Band().diveTime[mPhase];
  // Both loss references move to the current vitality, so damage taken before this point counts
  // towards neither the next dive nor the next flinch.
  mHpAtDive = mHpAtFlinch = mDamageResult.hp;
}

// ---- Watchers ----

void CEm032::UpdateTimers() {
  const int32_t a = mActionStatus;
  if (a != EM032_ACT_DIVE) {
    // This countdown runs while mDistance is below 100, whatever the action, apart from the dive
    // itself.
    if (mDistance < 100.0f) {
      mCentreTimer -= mFrameStep;
      if (mCentreTimer < 0.0f) mReqDive = 1;
    }
    // The second countdown stands still during flinches, grabs, holds and chases. Neither timer is
    // clamped: once below zero it raises the request on every update until a dive is taken.
    if (In(a, EM032_ACT_IDLE, EM032_ACT_FACE) || a == EM032_ACT_RECOVER || In(a, EM032_ACT_VOLLEY, EM032_ACT_SWEEP_C)) {
      mDiveTimer -= mFrameStep;
      if (mDiveTimer < 0.0f) mReqDive = 1;
      if (mHpAtDive - mDamageResult.hp > Band().diveLoss[mPhase]) mReqDive = 1;
    }
  }
  // Rebuilt from the links on each update because minions can disappear on their own. The
  // adjustments in SpawnChild and ForgetChild just keep the count right until the next pass.
  mChildCount = 0;
  mChildAttacking = 0;
  for (int s = 0; s < EM032_CHILD_SLOTS; ++s) {
    const CEm033* child = mpChild[s].GetLinked();
    mChildUsed[s] = child != nullptr ? 1 : 0;
    if (child == nullptr) continue;
    ++mChildCount;
    if (child->mState == EM033_LUNGE) ++mChildAttacking;
  }
}

void CEm032::UpdateCones() {
  mPlayerInCone = 0;
  const int32_t a = mActionStatus;
  if (In(a, EM032_ACT_DROP_POSE, EM032_ACT_LAND) || In(a, EM032_ACT_MOTION8, EM032_ACT_DIVE)) {
    // Time gathered before a drop, death or dive is thrown away, so the boss does not land with an
    // attack already due.
    std::fill(std::begin(mConeTime), std::end(mConeTime), 0.0f);
  }
  CPlayer* player = Em032Player();
  // Without a player the timers keep their values and nothing is requested.
  if (player == nullptr) return;
  // Offsets and widths in 16-bit angle units: ahead with 40 degrees, behind with 100, and 75
  // degrees to either side with 110. Rows follow the EM032_CONE numbers, which also index
  // mConeTime and coneLimit.
  static constexpr struct {
    int offset;
    uint16_t width;
  } kCone[4] = {{0, 7282}, {32768, 18204}, {13653, 20025}, {-13652, 20025}};
  FVECTOR target = player->mPos;
  target.w = 1.0f;
  FVECTOR origin = mPos;
  origin.w = 1.0f;
  for (int i = 0; i < 4; ++i) {
    // The cast wraps the sum into the signed range: facing 30000 plus 32768 is 62768, which
    // becomes -2768.
    const auto facing = static_cast<int16_t>(mFacing + kCone[i].offset);
    if (UtilCheckViewCone(&target, &origin, facing, kCone[i].width, 700.0f)) {
      // Time drains at the rate it grew, so stepping out of a cone for a moment does not reset it.
      // Growth stops once it reaches 1000.
      if (mConeTime[i] < 1000.0f) mConeTime[i] += mFrameStep;
      mPlayerInCone = 1;
    } else if (mConeTime[i] > 0.0f) {
      mConeTime[i] -= mFrameStep;
    }
  }
  float& outside = mConeTime[EM032_CONE_OUT];
  if (mPlayerInCone == 0) {
    if (outside < 1000.0f) outside += mFrameStep;
  } else if (outside > 0.0f) {
    outside -= mFrameStep;
  }
  // The timers run in other actions too, but requests are raised just in idle, return and face.
  if (!In(a, EM032_ACT_IDLE, EM032_ACT_FACE)) return;
  const SEm032Band& band = Band();
  const int p = mPhase;
  if (mPlayerInCone != 0) {
    const struct {
      int cone;
      uint8_t* flag;
    } order[4] = {{EM032_CONE_FRONT, &mReqFront},
                  {EM032_CONE_MINUS, &mReqSideMinus},
                  {EM032_CONE_PLUS, &mReqSidePlus},
                  {EM032_CONE_BACK, &mReqBack}};
    // The first cone over its limit in this order wins and has its timer emptied; the others keep
    // their time and can win on a later update.
    for (const auto& o : order) {
      if (mConeTime[o.cone] > band.coneLimit[o.cone][p]) {
        *o.flag = 1;
        mConeTime[o.cone] = 0.0f;
        break;
      }
    }
    if ((mReqFront | mReqSideMinus | mReqSidePlus | mReqBack) != 0) {
      // Both rolls are made once a cone request is up. The chase roll comes second and overrides a
      // grab that has just been rolled.
      if (gMtRandom.GetFloat() * 100.0f < band.grabRoll[p] && mReqGrab == 0) {
        mReqFront = mReqSideMinus = mReqSidePlus = mReqBack = 0;
        mReqGrab = 1;
      }
      if (gMtRandom.GetFloat() * 100.0f < band.chaseRollCone[p] && mReqTurnChase == 0) {
        mReqFront = mReqSideMinus = mReqSidePlus = mReqBack = 0;
        mReqGrab = 0;
        mReqTurnChase = 1;
      }
    }
  } else if (outside > band.outsideLimit[p]) {
    // Here too the chase roll comes last and replaces the volley.
    if (gMtRandom.GetFloat() * 100.0f < band.volleyRoll[p] && mReqVolley == 0) mReqVolley = 1;
    if (gMtRandom.GetFloat() * 100.0f < band.chaseRollOutside[p] && mReqTurnChase == 0) {
      mReqVolley = 0;
      mReqTurnChase = 1;
    }
    // Emptied even when both rolls fail, so the next try needs the full limit again.
    outside = 0.0f;
  }
}

// ---- Movement ----

bool CEm032::TurnTo(bool toPlayer) {
  CPlayer* player = Em032Player();
  const FVECTOR centre{EM032_CENTRE_X, EM032_GROUND, EM032_CENTRE_Z, 1.0f};
  // Turns to the arena centre when asked to, or when there is no player. The result is true while
  // turning is still needed and false once the goal is reached.
  const FVECTOR target = toPlayer && player != nullptr ? player->mPos : centre;
  const float goal = Deg16(UtilCalcRotYToTarget(&target, &mPos));
  float facing = Deg16(mFacing);
  // Brought into -180 to 180 so the turn goes the short way: goal 170 and facing -170 give 340,
  // which becomes -20.
  float diff = goal - facing;
  while (diff > 180.0f) diff -= 360.0f;
  while (diff < -180.0f) diff += 360.0f;
  // Within 4 degrees the facing snaps to the goal. With steps of 2 degrees at frame step 1, this
  // keeps it from swinging back and forth: a difference of 5 drops to 3, then snaps.
  if (diff > 4.0f) {
    facing += 2.0f * mFrameStep;
  } else if (diff < -4.0f) {
    facing -= 2.0f * mFrameStep;
  } else {
    mFacing = To16(goal);
    return false;
  }
  mFacing = To16(facing);
  return true;
}

bool CEm032::Walk(bool slow, bool capToCentre) {
  // The speed is squared to get the distance, so the start is soft: the caps 1.5 and 2.5 mean 2.25
  // and 6.25 units per frame step, reached after about 30 and 50 steps from rest. Callers zero the
  // speed when a walk begins.
  mMoveSpeed = std::min(mMoveSpeed + 0.05f * mFrameStep, slow ? 1.5f : 2.5f);
  float step = mMoveSpeed * mMoveSpeed;
  // Shortens the last stride on the way back to the centre; the frame step is applied after this
  // limit.
  if (capToCentre) step = std::min(step, mDistance);
  bool moved = false;
  // Each axis is tested alone, so the boss slides along an edge. A step over the edge is refused,
  // not clamped: from x 2999 a step of 6.25 leaves x at 2999 while z may still change. The result
  // is false when both axes are refused.
  const float x = mPos.x + mMoveDir.x * step * mFrameStep;
  if (x >= EM032_ARENA_MIN && x <= EM032_ARENA_MAX) {
    mPos.x = x;
    moved = true;
  }
  const float z = mPos.z + mMoveDir.z * step * mFrameStep;
  if (z >= EM032_ARENA_MIN && z <= EM032_ARENA_MAX) {
    mPos.z = z;
    moved = true;
  }
  return moved;
}

void CEm032::AimForward() {
  // Facing 0 looks along +z and 16384 along +x.
  const float a = static_cast<float>(mFacing) * kTwoPi / 65536.0f;
  mMoveDir = FVECTOR{std::sin(a), 0.0f, std::cos(a), 0.0f};
}

void CEm032::PlaceOnRing(bool onGround) {
  const FVECTOR centre{EM032_CENTRE_X, EM032_GROUND, EM032_CENTRE_Z, 1.0f};
  if (onGround) {
    // The boss is put 500 from the centre, opposite the player and facing them across it. Without
    // a player the yaw is 0, which gives (2500, -50, 2000).
    CPlayer* player = Em032Player();
    const int16_t yaw = player != nullptr ? UtilCalcRotYToTarget(&player->mPos, &centre) : 0;
    const float a = static_cast<float>(yaw) * kTwoPi / 65536.0f;
    mFacing = yaw;
    mPos = FVECTOR{centre.x - 500.0f * std::sin(a), EM032_GROUND, centre.z - 500.0f * std::cos(a), 1.0f};
    return;
  }
  // A random whole degree on the same ring, at height 600 for the drop. The facing is not changed
  // here. The rounding cast wraps: 270 degrees is 49152, stored as -16384.
  const auto degrees = static_cast<float>(gMtRandom.GetU32() % 360);
  const auto yaw = static_cast<int16_t>(static_cast<int32_t>(std::lround(degrees * 65536.0f / 360.0f)));
  const float a = static_cast<float>(yaw) * kTwoPi / 65536.0f;
  mPos = FVECTOR{centre.x + 500.0f * std::sin(a), 600.0f, centre.z + 500.0f * std::cos(a), 1.0f};
}

// ---- Actions ----

void CEm032::RunAction() {
  const int32_t a = mActionStatus;
  const bool lockOn = a != EM032_ACT_MOTION8 && a != EM032_ACT_MOTION9 && a != EM032_ACT_DEATH &&
                      a != EM032_ACT_RELEASE;
  if (lockOn) CLockOnTarget::RegisterTarget(&mLockOn);
  switch (a) {
    case EM032_ACT_IDLE: ActIdle(); break;
    case EM032_ACT_RETURN: ActReturn(); break;
    case EM032_ACT_FACE: ActFace(); break;
    case EM032_ACT_DROP_POSE:
    case EM032_ACT_LAND:
    case EM032_ACT_MOTION8:
    case EM032_ACT_MOTION9: ActUntilBodyEnd(); break;
    case EM032_ACT_FALL: ActFall(); break;
    case EM032_ACT_FLINCH: ActFlinch(); break;
    case EM032_ACT_RECOVER: ActRecover(); break;
    case EM032_ACT_DEATH: ActDeath(); break;
    case EM032_ACT_DIVE: ActDive(); break;
    case EM032_ACT_VOLLEY: ActVolley(); break;
    case EM032_ACT_SIDE_A:
    case EM032_ACT_SIDE_B: ActUntilArmEnd(); break;
    case EM032_ACT_SWEEP_A:
    case EM032_ACT_SWEEP_B:
    case EM032_ACT_SWEEP_C: ActSweep(); break;
    case EM032_ACT_GRAB: ActGrab(); break;
    case EM032_ACT_HOLD: ActHold(); break;
    case EM032_ACT_RELEASE: ActRelease(); break;
    case EM032_ACT_TURN_GLOW:
    case EM032_ACT_TURN_GLOW2: ActTurnGlow(); break;
    case EM032_ACT_CHASE: ActChase(false); break;
    case EM032_ACT_CHAIN_TURN: ActChase(true); break;
    default: KernelAssert(false, "false", kSource, 514); break;
  }
}

void CEm032::ActIdle() {
  if (CWork::mStep[1] == 0) {
    mActionTimer = 120.0f;
    CWork::mStep[1] = 1;
  }
  mActionTimer -= mFrameStep;
  if (mActionTimer < 0.0f) mActionDone = 1;
}

void CEm032::ActReturn() {
  // Each finished step falls through, so set-up, turning and the first stride can share one frame.
  // Once walking, the heading is no longer corrected.
  switch (CWork::mStep[1]) {
    case 0:
      mMoveSpeed = 0.0f;
      CWork::mStep[1] = 1;
      [[fallthrough]];
    case 1:
      if (TurnTo(false)) break;
      CWork::mStep[1] = 2;
      [[fallthrough]];
    case 2:
      AimForward();
      if (!Walk(true, true) || mNearCentre != 0) mActionDone = 1;
      break;
    default:
      KernelAssert(false, "false", kSource, 2060);
      break;
  }
}

void CEm032::ActFace() {
  if (CWork::mStep[1] == 0) {
    mActionTimer = 120.0f;
    CWork::mStep[1] = 1;
  }
  mActionTimer -= mFrameStep;
  // The time limit ends the turn even if a circling player keeps moving out of line.
  if (!TurnTo(true) || mActionTimer < 0.0f) mActionDone = 1;
}

void CEm032::ActUntilBodyEnd() {
  if (CWork::mStep[1] == 0) {
    CWork::mStep[1] = 1;
  }
  if (mTableBody.IsEnd()) mActionDone = 1;
}

void CEm032::ActFall() {
  if (CWork::mStep[1] == 0) {
    mFallSpeed = 0.0f;
    CWork::mStep[1] = 1;
  }
  // Speed is raised before it is applied. From 600 to the ground at -50, with frame step 1, the
  // fall takes 51 steps and reaches 25.5, so the cap of 40 does not come into play there.
  mFallSpeed = std::min(mFallSpeed + 0.5f * mFrameStep, 40.0f);
  mPos.y -= mFallSpeed * mFrameStep;
  if (mPos.y <= EM032_GROUND) {
    // The last step usually overshoots, so the height is set to the ground exactly.
    mPos.y = EM032_GROUND;
    mActionDone = 1;
  }
}

void CEm032::ActFlinch() {
  if (CWork::mStep[1] == 0) {
    mActionTimer = Band().flinchTime[mPhase];
    CWork::mStep[1] = 1;
  }
  mActionTimer -= mFrameStep;
  if (mActionTimer < 0.0f) mActionDone = 1;
}

void CEm032::ActRecover() {
  if (CWork::mStep[1] == 0) {
    CWork::mStep[1] = 1;
  }
  if (mTableBody.IsEnd()) {
    // Damage taken during the flinch and the recover is written off here; the next flinch counts
    // from this vitality.
    mHpAtFlinch = mDamageResult.hp;
    mActionDone = 1;
  }
}

void CEm032::ActVolley() {
  // The arm's table times the shot while the body's table ends the action. Clearing the trigger
  // makes one mark fire one volley.
  if (mTableArm.GetTrigger(0, 0) == 3) {
    mTableArm.ClearTrigger(0, 0);
    FireChains(Band().volleyChains[mPhase]);
  }
  if (mTableBody.IsEnd()) mActionDone = 1;
}

void CEm032::ActUntilArmEnd() {
  if (mTableArm.IsEnd()) mActionDone = 1;
}

void CEm032::SweepVolumes(int status, int frames) {
  // All five volumes share one status and one attack number, so both are set before the loop.
  mColArm.SetAttackStatus(status);
  mColArm.NewAttackNo();
  for (int n : kSweepModels) mColArm.SetCollisionModels(n, frames, mArmModels, 1);
}

void CEm032::ActSweep() {
  static constexpr struct {
    uint8_t trigger;
    int status;
    int frames;
  } kSweep[3] = {{4, 2, 10}, {5, 3, 30}, {6, 4, 25}};
  // Rows must stay in the order of the sweep actions: SWEEP_B is 16, so row 1 waits for trigger 5
  // and uses status 3 for 30 frames.
  const auto& s = kSweep[mActionStatus - EM032_ACT_SWEEP_A];
  if (mTableArm.GetTrigger(0, 0) == s.trigger) {
    mTableArm.ClearTrigger(0, 0);
    SweepVolumes(s.status, s.frames);
  }
  if (mTableArm.IsEnd()) mActionDone = 1;
}

void CEm032::FireChains(int count) {
  const FMATRIX* bone = EntryMatrix(14);
  // Without the bone there is no flash, no chain and no sound.
  if (bone == nullptr) return;
  CEffectBase::CreateLinkStd(3, 572, bone, 1);
  CEm032Shl01::CreateN(this, bone, count, &mItems);
  PlaySe(45, Translation(bone));
}

void CEm032::ActGrab() {
  CPlayer* player = Em032Player();
  switch (CWork::mStep[1]) {
    case 0:
      mGrabTicket = 0;
      PlaySe(55, mPos);
      PlaySe(38, mPos);
      CWork::mStep[1] = 1;
      [[fallthrough]];
    case 1: {
      TurnTo(true);
      // Trigger 7 closes the window for seizing; from there the arm motion just plays out.
      if (mTableArm.GetTrigger(0, 0) == 7) {
        mTableArm.ClearTrigger(0, 0);
        CWork::mStep[1] = 2;
        break;
      }
      if (mGrabTicket != 0 || player == nullptr) break;
      const FVECTOR hand = Translation(EntryMatrix(EM032_HAND_ENTRY));
      if (Vu0Distance(&hand, &player->mPos) >= Band().grabReach[mPhase]) break;
      // A ticket of 0 counts as a refusal. The player must also accept the caught state with that
      // ticket, otherwise the grab ends as a miss. ActHold goes on using the ticket, so it has to
      // survive the change of action.
      mGrabTicket = static_cast<uint8_t>(player->BeginCaught(3, &mCatchBank));
      if (mGrabTicket != 0 && player->SetCaughtState(3, mGrabTicket, 0, 30) != 0) {
        ChangeAction(EM032_ACT_HOLD);
      } else {
        CWork::mStep[1] = 2;
      }
      break;
    }
    case 2:
      if (mTableArm.IsEnd()) mActionDone = 1;
      break;
    default:
      KernelAssert(false, "false", kSource, 3001);
      break;
  }
}

void CEm032::PlaceHeld() {
  CPlayer* player = Em032Player();
  if (player == nullptr) return;
  const FVECTOR hand = Translation(EntryMatrix(EM032_HAND_ENTRY));
  const float a = static_cast<float>(mFacing) * kTwoPi / 65536.0f;
  const float c = std::cos(a);
  const float s = std::sin(a);
  // Turns the offset by the boss's yaw. At facing 0 the player sits at the hand plus (100, -80,
  // -110); at 16384 it is (-110, -80, -100).
  player->mPos = FVECTOR{hand.x + kHandOffset.x * c + kHandOffset.z * s, hand.y + kHandOffset.y,
                         hand.z - kHandOffset.x * s + kHandOffset.z * c, 1.0f};
  player->Rotation().x = kHoldTilt;
  // The player's own frame turns it by its yaw, so the yaw is what turns it.
  player->mYaw = static_cast<int16_t>(mFacing - 32767);
  // Kept equal to the yaw set above, in radians, so both forms of the player's angle agree.
  player->Rotation().y = static_cast<float>(player->mYaw) * kTwoPi / 65536.0f;
}

void CEm032::ActHold() {
  CPlayer* player = Em032Player();
  // A reference to the work's own step: ChangeAction resets it to 0 as well, so the routine
  // returns right after that call.
  uint8_t& step = CWork::mStep[1];
  if (step == 0) {
    // This volume is the one the loop below watches; ChangeAction releases it when the hold ends.
    mColArm.SetCollisionModels(15, -1, mArmModels, 1);
    mHoldTimer = 60.0f;
    step = 1;
  }
  if (step > 2) {
    KernelAssert(false, "false", kSource, 3147);
    return;
  }
  bool broken = player == nullptr;
  if (!broken) {
    PlaceHeld();
    // For the first 60 units the player is just carried, without drain. Then the camera step
    // changes and the draining part begins.
    if (step == 1) {
      mHoldTimer -= mFrameStep;
      if (mHoldTimer < 0.0f) {
        UtilReqBossCameraStep(2);
        step = 2;
      }
    } else {
      player->SubVitality(Band().holdDrain[mPhase] * mFrameStep);
      // Empty slots are skipped; bit 0 in the result of any arm volume ends the hold.
      for (int slot = 0; slot < COLLISION_MGR_SLOTS; ++slot) {
        const CCollision* volume = mColArm.GetVolume(slot);
        if (volume != nullptr && (volume->mResult & 1u) != 0) broken = true;
      }
    }
    // Asked again on each run with the same ticket; a result of 0 means the player is no longer
    // held.
    if (!broken) broken = player->SetCaughtState(3, mGrabTicket, 0, 30) == 0;
  }
  if (broken) {
    // Takes back the tilt from PlaceHeld, which would otherwise stay on the freed player.
    if (player != nullptr) player->Rotation().x = 0.0f;
    ChangeAction(EM032_ACT_RELEASE);
    UtilReqBossCameraStep(0);
    return;
  }
  // While draining, the boss keeps one minion about, or two in phase 2. The count is renewed each
  // update, so a lost one is replaced, within the limit in SpawnChild.
  if (step == 2 && mChildCount < (mPhase == 2 ? 2 : 1)) SpawnChild();
}

void CEm032::ActRelease() {
  if (CWork::mStep[1] == 0) {
    PlaySe(58, mPos);
    CWork::mStep[1] = 1;
  }
  if (mTableArm.IsEnd()) mActionDone = 1;
}

void CEm032::ActTurnGlow() {
  if (CWork::mStep[1] == 0) {
    PlaySe(67, mPos);
    CWork::mStep[1] = 1;
  }
  // The same colour mode is carried on by the action that follows: 0 into the chase, 1 into
  // CHAIN_TURN.
  SetColour(mActionStatus == EM032_ACT_TURN_GLOW ? 0 : 1);
  TurnTo(true);
  if (mTableArm.IsEnd()) mActionDone = 1;
}

void CEm032::ActChase(bool turnOnly) {
  const SEm032Band& band = Band();
  if (CWork::mStep[1] == 0) {
    mActionTimer = turnOnly ? band.turnTime[mPhase] : band.chaseTime[mPhase];
    AimForward();
    mMoveSpeed = 0.0f;
    mStepTimer = 40.0f;
    if (band.chaseChains[mPhase] != 0) FireChains(band.chaseChains[mPhase]);
    CWork::mStep[1] = 1;
  }
  SetColour(turnOnly ? 1 : 0);
  mStepTimer -= mFrameStep;
  // The heading is corrected once per 40 units, by one TurnTo step of 2 degrees times the frame
  // step or a snap of up to 4, so the player can sidestep the charge.
  if (mStepTimer < 0.0f) {
    mStepTimer = 40.0f;
    TurnTo(true);
    if (!turnOnly) AimForward();
  }
  // The charge stops early when the arena edge refuses both axes.
  if (!turnOnly && !Walk(false, false)) mActionDone = 1;
  const uint8_t trigger = mTableArm.GetTrigger(0, 0);
  if (trigger == 8 || trigger == 9) {
    mTableArm.ClearTrigger(0, 0);
    SweepVolumes(5, 20);
  }
  mActionTimer -= mFrameStep;
  if (mActionTimer < 0.0f) mActionDone = 1;
}

// ---- Dive and swarm ----

void CEm032::ActDive() {
  const SEm032Band& band = Band();
  switch (CWork::mStep[1]) {
    case 0: {
      SetColour(2);
      const uint8_t trigger = mTableBody.GetTrigger(0, 0);
      if (trigger == 1 || trigger == 2) {
        mTableBody.ClearTrigger(0, 0);
        CEm032Shl00::CreateN(EntryMatrix(5), band.rubble[mPhase]);
      }
      if (!mTableBody.IsEnd()) break;
      for (CModel* m : {mBodyModels[0], mArmModels[0]}) {
        if (m != nullptr) m->HideAllParts();
      }
      mHidden = 1;
      // Leftover attack requests would be spent against the hidden boss; a death request is kept.
      ClearRequests();
      mActionTimer = 240.0f;
      mSpawnTimer = 30.0f;
      // Loaded afresh by every dive, since the budget is shared by the whole program.
      gEm032SpawnBudget = static_cast<int8_t>(band.minionsPerDive[mPhase]);
      ResetSwarm();
      UtilReqBossCameraStep(3);
      CWork::mStep[1] = 1;
      break;
    }
    case 1:
      // One summon attempt every 30 units. The budget shrinks when SpawnChild reports true; at the
      // minion limit it reports false, so this step lasts until minions fall and the rest can
      // come.
      if (gEm032SpawnBudget > 0) {
        mSpawnTimer -= mFrameStep;
        if (mSpawnTimer < 0.0f) {
          mSpawnTimer = 30.0f;
          if (SpawnChild()) --gEm032SpawnBudget;
        }
        UpdateSwarm();
      } else {
        CWork::mStep[1] = 2;
      }
      break;
    case 2:
      mActionTimer -= mFrameStep;
      // The 240 units begin to count after the last summon. The boss stays away until they are
      // over and no more than 4 minions are left.
      if (mActionTimer >= 0.0f || mChildCount > 4) {
        UpdateSwarm();
        break;
      }
      mReqReappear = 1;
      ResetSwarm();
      UtilReqBossCameraStep(0);
      // Waits here, doing nothing, until TakeRequest answers the reappear request.
      CWork::mStep[1] = 3;
      break;
    case 3:
      break;
    default:
      KernelAssert(false, "false", kSource, 2498);
      break;
  }
}

bool CEm032::SpawnChild() {
  // False keeps the dive's budget, so the summon is tried again later.
  if (mChildCount >= Band().minionLimit[mPhase]) return false;
  SEnemyCreateData record{};
  record.EnemyID = EM032_MINION_ID;
  record.Pos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  CNonPlayer* made = CEm033::CreateWith(&record, mItems);
  // A full pool must not stall the dive: the budget is spent all the same.
  if (made == nullptr) return true;
  auto* child = static_cast<CEm033*>(made);
  child->mBoss = this;
  child->mFromBoss = 1;
  child->mOwner = 255;
  child->mKind = ACTOR_KIND_ENEMY;
  child->mId = EM032_MINION_ID;
  child->mClass = static_cast<uint8_t>(CFactoryEnemy::GetClassCode(EM032_MINION_ID));
  // The lowest free slot is used; its number later decides the minion's place in the formation.
  // With every slot taken, the new minion is removed again and the budget kept.
  for (int s = 0; s < EM032_CHILD_SLOTS; ++s) {
    if (!mpChild[s].IsEmpty()) continue;
    child->mSlot = static_cast<uint8_t>(s);
    mpChild[s] = child;
    mChildUsed[s] = 1;
    ++mChildCount;
    return true;
  }
  child->RequestKill();
  return false;
}

void CEm032::ResetSwarm() {
  mSwarmOn = 0;
  mSwarmCommand = 0;
  mSwarmAngle = 0;
  mCommandTimer = 0.0f;
  // A reset swarm begins in its resting period, with a random one of the two formations.
  mSwarmTimer = Band().swarmOff[mPhase];
  mFormation = static_cast<uint8_t>(gMtRandom.GetU32() & 1);
}

void CEm032::UpdateSwarm() {
  const SEm032Band& band = Band();
  mSwarmTimer -= mFrameStep;
  // The swarm alternates between resting and active periods; the angle and the commands advance in
  // the active one alone.
  if (mSwarmOn == 0) {
    if (mSwarmTimer < 0.0f) {
      mSwarmOn = 1;
      mSwarmCommand = 0;
      mFormation = static_cast<uint8_t>(gMtRandom.GetU32() & 1);
      mSwarmTimer = band.swarmOn[mPhase];
      mCommandTimer = band.commandInterval[mPhase];
    }
    return;
  }
  if (mSwarmTimer < 0.0f) {
    mSwarmOn = 0;
    mSwarmTimer = band.swarmOff[mPhase];
    return;
  }
  // The turn is cut to whole units, and the 16-bit angle wraps: 65500 plus 100 becomes 64.
  mSwarmAngle = static_cast<uint16_t>(mSwarmAngle + static_cast<int32_t>(mFrameStep * band.formationTurn[mPhase]));
  mCommandTimer -= mFrameStep;
  if (mCommandTimer >= 0.0f) return;
  // A command stands for 3 units and is then withdrawn for a full interval, with a new formation
  // drawn each time. By the table, commands 1 and 2 have 3 chances in 10 each, 3 and 4 have 2
  // each.
  if (mSwarmCommand == 0) {
    static constexpr uint8_t kCommand[10] = {1, 1, 1, 2, 2, 2, 3, 3, 4, 4};
    mSwarmCommand = kCommand[gMtRandom.GetU32() % 10];
    mCommandTimer = 3.0f;
  } else {
    mSwarmCommand = 0;
    mFormation = static_cast<uint8_t>(gMtRandom.GetU32() & 1);
    mCommandTimer = band.commandInterval[mPhase];
  }
}

FVECTOR CEm032::GetFormationPoint(int slot) const {
  const SEm032Band& band = Band();
  // At least 1, as it divides below.
  const int limit = std::max(band.minionLimit[mPhase], 1);
  uint16_t angle = 0;
  float radius = band.formationRadius[mPhase];
  // Formation 0 is a single ring spaced by the minion limit: with a limit of 8, slot 2 stands at
  // 16382, about 90 degrees. The other has four arms, each further group of four 150 farther out:
  // slot 6 lies half a turn round at the radius plus 150.
  if (mFormation == 0) {
    angle = static_cast<uint16_t>((65535 / limit) * slot + mSwarmAngle);
  } else {
    angle = static_cast<uint16_t>((slot % 4) * 16384 + mSwarmAngle);
    radius += static_cast<float>(slot / 4) * 150.0f;
  }
  CPlayer* player = Em032Player();
  const FVECTOR base = player != nullptr ? player->mPos : FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  const float a = static_cast<float>(angle) * kTwoPi / 65536.0f;
  return FVECTOR{base.x + radius * std::sin(a), base.y, base.z + radius * std::cos(a), 1.0f};
}

// Uses the count from the last UpdateTimers, so a lunge begun since then is not yet included.
bool CEm032::CanAttack() const { return mChildAttacking < Band().attackLimit[mPhase]; }

void CEm032::ForgetChild(const CEm033* child) {
  for (int s = 0; s < EM032_CHILD_SLOTS; ++s) {
    // The argument must not be null: empty slots also read as null and would match.
    if (mpChild[s].GetLinked() != child) continue;
    mpChild[s].Clear();
    mChildUsed[s] = 0;
    if (mChildCount > 0) --mChildCount;
  }
}

void CEm032::ReleaseChildren() {
  for (int s = 0; s < EM032_CHILD_SLOTS; ++s) {
    if (CEm033* child = mpChild[s].GetLinked()) {
      // Each minion is told to die and loses its link to the boss, so it no longer depends on a
      // boss that is about to go.
      child->mReqDie = 1;
      child->mFromBoss = 0;
      child->mBoss.Clear();
    }
    mpChild[s].Clear();
    mChildUsed[s] = 0;
  }
  mChildCount = 0;
  mChildAttacking = 0;
}

// ---- Death ----

void CEm032::ActDeath() {
  const bool hide = mEnemyCreateData.AppearType == 1;
  switch (CWork::mStep[1]) {
    case 0: {
      // With mEndAtHalf set, no attacker, reward or sound is given; the rest of the death is the
      // same.
      if (mEndAtHalf == 0) {
        SetAttacker(CCom::mpLastAttacker.GetLinked(), &mDamageParam);
        SetRoomEventReward(static_cast<int32_t>(ScaleOrbAmount(static_cast<uint32_t>(EM032_VITALITY))),
                           EM032_STYLE_REWARD);
        PlaySe(67, mPos);
      }
      ReleaseChildren();
      CGameMediator* mediator = GetGameMediator();
      // The boss leaves the enemy set at once, although its body stays until the death motion
      // ends.
      if (mediator != nullptr && mediator->mpEnemySetCtrl != nullptr) mediator->mpEnemySetCtrl->RemoveEnemy(this);
      CWork::mStep[1] = 1;
      break;
    }
    case 1: {
      if (hide) {
        // Table 25 lies one past the last action number and replaces the usual death tables for
        // this appearance type. Step 2 then waits for its end.
        mTableBody.SetTable(0, 25);
        mTableArm.SetTable(0, 25);
        const struct {
          CHide* hide;
          CModel* model;
          const SMotionBank* bank;
        } hides[2] = {{&mHideBody, mBodyModels[0], &mBodyBank}, {&mHideArm, mArmModels[0], &mArmBank}};
        for (const auto& h : hides) {
          uint32_t size = 0;
          // Entry 50 of each motion bank holds the hide data. If it is missing, the model is still
          // set but no data is.
          const void* data = ::PackageItem(const_cast<void*>(h.bank->data), h.bank->size, 50, &size);
          h.hide->SetModel(h.model);
          if (data != nullptr) h.hide->SetHideData(data, size);
        }
        CEffectBase::CreateStd(3, 986, &mRootMatrix);
      }
      static constexpr struct {
        int no;
        int bone;
      } kBurst[4] = {{987, 14}, {988, 13}, {989, 17}, {990, 10}};
      for (const auto& b : kBurst) CEffectBase::CreateLinkStd(3, b.no, EntryMatrix(b.bone), 1);
      CWork::mStep[1] = 2;
      break;
    }
    case 2:
      if (hide) {
        mHideBody.Update(mFrameStep);
        mHideArm.Update(mFrameStep);
      }
      // Hands over to the work's own main step once the body motion is done; this is the sole way
      // out of the death action from here.
      if (mTableBody.IsEnd()) CWork::mStep[0] = 2;
      break;
    default:
      KernelAssert(false, "false", kSource, 2383);
      break;
  }
}
