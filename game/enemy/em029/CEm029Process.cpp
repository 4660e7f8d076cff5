// The cart-riding boss's processes: the operations both fights share, the corridor runs of the
// first fight and the circling, dives and shots of the second.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/camera/CCameraBoss.h"
#include "game/core/CAppli.h"
#include "game/core/CGameMediator.h"
#include "game/core/CSystemData.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/em029/CEm029.h"
#include "game/enemy/em029/CEm029Shl03.h"
#include "game/enemy/em029/CEm029Shl04.h"
#include "game/enemy/em029/CEm029Shl05.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "high/effect/CEffectBase.h"
#include "high/motion/CBone.h"
#include "high/screen/CFadeControl.h"
#include "high/work/CMtRandom.h"
#include "low/KernelAssert.h"
#include "low/Vu0.h"

namespace {

constexpr const char* kSource = "game/CEm029Process";
constexpr uint32_t kRate = 0x10;
constexpr float kTwoPi = 6.2831855f;

float Random() { return gMtRandom.GetFloat(); }
// The yaw is a signed 16-bit angle with 65536 units to a full turn, so the result lies between -pi
// and just under pi: 0x4000 gives about 1.571, a quarter turn.
float Radians(int16_t yaw) { return static_cast<float>(yaw) * kTwoPi / 65536.0f; }

// Null when there is no mediator, so callers need a fallback: those that aim use the boss's own
// position, and Second19Trick skips its time stop.
CPlayer* Player() {
  CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr ? mediator->mpPlayer[PL_MAIN] : nullptr;
}

float Distance3(const FVECTOR& a, const FVECTOR& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

float DistanceXZ(const FVECTOR& a, const FVECTOR& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

bool Difficulty4() { return gSystemData.GetU8(SYSTEM_DATA_DIFFICULTY) == 4; }

// The point 2000 from the centre on the far side of `yaw` (centre + (0, 0, -2000) turned by it).
FVECTOR BehindCentre(int16_t yaw) {
  // At yaw 0 this gives (2500, 0, 500). The height is that of the centre, so a boss put here still
  // needs the 470 lift, from RiseFromGround or from Second19Trick itself.
  const FVECTOR back{0.0f, 0.0f, -2000.0f, 1.0f};
  FVECTOR turned{};
  EmSubRotateVecY(&turned, Radians(yaw), &back);
  return FVECTOR{EM029_CENTER_POS.x + turned.x, EM029_CENTER_POS.y + turned.y, EM029_CENTER_POS.z + turned.z, 1.0f};
}

// The index is the process number that SetProcess stores. A null entry is a number this fight has
// no handler for, and RunProcessFirst asserts on it instead of calling it.
constexpr CEm029::ProcessFn kFirst[EM029_PROCESSES] = {
    &CEm029::First00Wait,     &CEm029::First01Start, nullptr, &CEm029::First03Turn, &CEm029::First04Charge,
    nullptr,                  nullptr, &CEm029::First07Brake, &CEm029::First08Leave, &CEm029::First09Reenter,
    nullptr,                  nullptr, nullptr, &CEm029::First13Stagger, &CEm029::First14Recover,
    &CEm029::First15Exit,     nullptr, nullptr, &CEm029::First18Sprint, nullptr,
    &CEm029::First20Flinch,
};
// Numbers shared with the first table may lead to a different flow here: 9 re-enters the corridor
// there but may go on to a chase here. Only 1 and 15 have no handler.
constexpr CEm029::ProcessFn kSecond[EM029_PROCESSES] = {
    &CEm029::Second00Wait,    nullptr,
    &CEm029::Second02Start,   &CEm029::Second03Turn,
    &CEm029::Second04Run,     &CEm029::Second05Curve,
    &CEm029::Second06Curve,   &CEm029::Second07Call,
    &CEm029::Second08Dive,    &CEm029::Second09Emerge,
    &CEm029::Second10Volley,  &CEm029::Second11Shots,
    &CEm029::Second12Volley,  &CEm029::Second13Stagger,
    &CEm029::Second14Burst,   nullptr,
    &CEm029::Second16Circle,  &CEm029::Second17Circle,
    &CEm029::Second18Chase,   &CEm029::Second19Trick,
    &CEm029::Second20Flinch,
};

}  // namespace

// ---- Shared operations ----

void CEm029::RunProcessFirst() {
  // The range test comes first, so a number outside the table is never used as an index.
  if (!KernelAssert(Process() < EM029_PROCESSES && kFirst[Process()] != nullptr, "false", "game/CEm029", 1692)) return;
  (this->*kFirst[Process()])();
}

void CEm029::RunProcessSecond() {
  if (!KernelAssert(Process() < EM029_PROCESSES && kSecond[Process()] != nullptr, "false", "game/CEm029", 1727)) {
    return;
  }
  (this->*kSecond[Process()])();
}

// Zeroing the sub-steps is what makes the next handler run its entry code. The request is dropped
// when no vitality is left or when n is already running, so a process cannot restart itself this
// way. The handler that calls this still runs to its own end, and the new one starts on the next
// dispatch unless it is called directly, as First01Start does.
void CEm029::SetProcess(int n) {
  if (!(mDamageResult.hp > 0.0f) || n == Process()) return;
  CWork::mStep[1] = static_cast<uint8_t>(n);
  CWork::mStep[2] = 0;
  CWork::mStep[3] = 0;
}

// -1 picks the motion numbered like the current process, so call it after SetProcess when the new
// process's motion is wanted. Asking for the motion already playing does nothing and does not
// rewind it. The cart gets the same number, while the other loaded models go back to their motion
// 0.
void CEm029::SetMotion(int n) {
  if (n == -1) n = Process();
  if (n == mMotionNo) return;
  mCharTbl[0].SetTable(0, n);
  if (CEm029Cart* cart = Cart()) cart->SetCartMotion(n);
  for (int i = 1; i < EM029_MODELS; ++i) {
    if (mDraw[i].IsModelSet() != 0) mCharTbl[i].SetTable(0, 0);
  }
  mMotionNo = static_cast<uint8_t>(n);
}

// Row by fight, column by process, then minimum plus a random part of the range by level, which
// must be 0 to 3. In the first fight's wait at level 0, a draw of 0.5 gives 250 + 0.5 * 100 = 300.
// In the second fight only processes 0 and 13 have values; the others would get a timer of 0.
void CEm029::SetWaitTimer() {
  const SEm029Wait& wait = EM029_WAIT_TBL[mFightMode == EM029_FIGHT_FIRST ? 0 : 1][Process() % EM029_PROCESSES];
  mTimer = wait.minimum[mLevel] + Random() * wait.range[mLevel];
}

// The handlers call this again on each run rather than once at entry. First08Leave and
// Second08Dive leave it out in sub-step 2, while the boss is hidden.
void CEm029::RegisterLockOn() {
  CLockOnTarget::RegisterTarget(&mLockOn);
  if (CEm029Cart* cart = Cart()) CLockOnTarget::RegisterTarget(&cart->mLockOn);
}

// Both axes must be beyond the corner the boss is heading for: with EM029_FLAG_TO_B clear, (5700,
// 5500) does not count yet, as z has not passed 5600.
bool CEm029::IsPastEnd() const {
  if ((mFlag & EM029_FLAG_TO_B) == 0) return mPos.x > EM029_END_POS_A.x && mPos.z > EM029_END_POS_A.z;
  return mPos.x < EM029_END_POS_B.x && mPos.z < EM029_END_POS_B.z;
}

// Staggers and flinches can break into a process halfway, so this drops what that process would
// have cleaned up itself: the charge effect of Second11Shots, the motion of a run, the emerge
// count and the flags that steer the next turn, run or emergence.
void CEm029::ResetPose() {
  mEffectCharge.Kill();
  Velocity() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  EnemyAccel(this) = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  mEmergeCount = 0;
  mFlag &= ~(EM029_FLAG_SHOTS_DONE | EM029_FLAG_SHORT_RUN | EM029_FLAG_TRICK_EMERGE);
}

bool CEm029::RunTimer() { return EmSubCountDown(mSpeed, &mTimer); }

void CEm029::SpawnOrb(int type, int index) { Em029Spawn<CEm029Shl04>(this, GetBone(5), type, index); }

// The wave starts from the cart's bone 1, so without a cart nothing is spawned, though the
// callers' shot timers go on as usual.
void CEm029::SpawnWave() {
  CEm029Cart* cart = Cart();
  if (cart == nullptr) return;
  Em029Spawn<CEm029Shl05>(this, cart->GetBone(1), 0, 0);
}

void CEm029::SpawnBlast(int joint, int type) { Em029Spawn<CEm029Shl03>(this, GetBone(joint), type, 0); }

namespace {

// A run: the velocity (0, 0, v) turned by the yaw, scaled by the work speed.
void Run(CEm029* boss, float v) {
  // The velocity is rebuilt on each call, so speed never builds up, and a yaw set just before the
  // call already steers this frame's move.
  boss->Velocity() = FVECTOR{0.0f, 0.0f, v, 1.0f};
  EmSubMoveVelocity(boss->mSpeed, boss, &boss->Velocity(), 1);
}

void MotionMove(CEm029* boss) { EmSubApplyMotionMove(boss, &boss->mDraw[0]); }

void Sound(CEm029* boss, int no) { UtilPlayEnemySe(no, &boss->mPos, EM029_ENEMY_ID, 0, 1); }

// Sub-step 0 leads into 1 in the same frame.
bool Entry(CEm029* boss) {
  // SetProcess zeroes this sub-step, so the result is true once per process, on the handler's
  // first run. Handlers put their one-time setup behind it.
  if (boss->CWork::mStep[2] != 0) return false;
  boss->CWork::mStep[2] = 1;
  return true;
}

// Level 0 is done from lap 7 and the higher levels from lap 9, the same limits at which
// First09Reenter stops choosing sprints.
bool LapsDone(const CEm029* boss) { return boss->mLevel == 0 ? boss->mLapCount > 6 : boss->mLapCount > 8; }

}  // namespace

// The flags and lock-on are renewed on each call, but true comes back only on the entry frame,
// after the pose is reset, so the caller can add its own setup there.
bool CEm029::EnterStagger() {
  RegisterLockOn();
  mFlag |= EM029_FLAG_NO_STAGGER;
  mStatusFlags |= EM029_STATUS_STAGGER;
  if (!Entry(this)) return false;
  ResetPose();
  return true;
}

// Pass false when the position already includes the 470 lift, as after Second19Trick; otherwise
// the boss would come up twice as high.
void CEm029::RiseFromGround(bool lift) {
  Sound(this, 73);
  mFlag |= EM029_FLAG_RAM_ARM;
  if (lift) mPos.y += 470.0f;
  CEffectBase::Create(1, 621, &mTrans.matrix, kRate);
  SetMotion(-1);
}

// An even draw. The side is stored with the process, 1 with 17 and 2 with 16, so that a later
// Second03Turn goes round the same way again.
void CEm029::CurveToRandomSide() {
  if (Random() * 100.0f < 50.0f) {
    mNextSide = 1;
    SetProcess(17);
  } else {
    mNextSide = 2;
    SetProcess(16);
  }
}

// ---- First fight ----

void CEm029::First00Wait() {
  RegisterLockOn();
  mFlag |= EM029_FLAG_LOOK;
  // The second fight runs this same handler; SetWaitTimer reads the fight mode and so picks that
  // fight's wait times.
  if (Entry(this)) {
    SetMotion(-1);
    SetWaitTimer();
    Velocity() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  }
  if (RunTimer()) SetProcess(3);
}

void CEm029::First01Start() {
  RegisterLockOn();
  mFlag |= EM029_FLAG_LOOK;
  gCameraHintWord = 0;
  mLapCount = 0;
  // With the brake flag already set, the opening charge passes the start position without stopping
  // and runs on to end B.
  mFlag |= EM029_FLAG_BRAKED | EM029_FLAG_TO_B;
  SetProcess(3);
  First03Turn();
}

// The lap count decides the run that follows: at level 0, laps 0, 3 and 6 give a charge that may
// brake and the others a sprint. Higher levels use groups of four.
void CEm029::First03Turn() {
  RegisterLockOn();
  if (Entry(this)) SetMotion(-1);
  MotionMove(this);
  if (!MotionEnd()) return;
  const int group = mLevel == 0 ? 3 : 4;
  SetProcess(mLapCount % group == 0 ? 4 : 18);
}

void CEm029::First04Charge() {
  RegisterLockOn();
  if (Entry(this)) SetMotion(-1);
  Run(this, Em029RunSpeed(HasCart()));
  // Brakes at most once per pass, within 1000 of the start position. The flag stays set through
  // the wait and the turn, so the next charge leaves from there without braking again;
  // First09Reenter clears it.
  if ((mFlag & EM029_FLAG_BRAKED) == 0 && Distance3(mPos, EM029_START_POS) < 1000.0f) {
    mFlag |= EM029_FLAG_BRAKED;
    SetProcess(7);
    return;
  }
  if (IsPastEnd()) SetProcess(8);
}

void CEm029::First07Brake() {
  RegisterLockOn();
  mFlag |= EM029_FLAG_LOOK;
  if (Entry(this)) {
    if (LapsDone(this)) gAppli.GetView().SetVib(3, 30, 100, 0);
    SetMotion(-1);
  }
  MotionMove(this);
  // After the last lap the brake leads to the exit instead of the wait; the camera shake at entry
  // marks the same case.
  if (MotionEnd()) SetProcess(LapsDone(this) ? 15 : 0);
}

// Sub-step 0 starts the effect and motion, 1 fades the boss out until the motion ends, and 2 keeps
// it hidden at the centre for a timer of 120 before choosing the corner to come back from.
void CEm029::First08Leave() {
  if (SubStep() != 2) RegisterLockOn();
  mFlag |= EM029_FLAG_NO_STAGGER | EM029_FLAG_RAM_RELEASE | EM029_FLAG_CLOTH_STIFF | EM029_FLAG_BUSY;
  switch (SubStep()) {
    case 0:
      gCameraHintWord = 4;
      CEffectBase::Create(1, 621, &mTrans.matrix, kRate);
      SetMotion(-1);
      CWork::mStep[2] = 1;
      [[fallthrough]];
    case 1:
      if (SubStep() == 1 && Process() == 8) {
        // From a full 64 the fade takes 32 calls. The end of the motion, not the alpha, ends this
        // sub-step, so the floor at 0 matters for longer motions.
        mAlpha = std::max(mAlpha - 2.0f, 0.0f);
        MotionMove(this);
        if (MotionEnd()) {
          Sound(this, 72);
          gAppli.GetView().ResetVib();
          mAlpha = 0.0f;
          mFlag |= EM029_FLAG_HIDDEN;
          mPos = EM029_CENTER_POS;
          mTimer = 120.0f;
          CWork::mStep[2] = 2;
        }
      }
      break;
    case 2: {
      mFlag |= EM029_FLAG_NO_COLLIDE | EM029_FLAG_HIDDEN;
      if (!RunTimer()) break;
      CPlayer* player = Player();
      const FVECTOR at = player != nullptr ? player->mPos : mPos;
      // The boss comes back at the corner farther from the player and runs towards the nearer one.
      // A player at x = z = 1000 is about 849 from B and 6505 from A, so the boss starts at A with
      // EM029_FLAG_TO_B set. A tie counts as B, and so does a missing player, since the boss waits
      // at the centre, which is closer to B.
      const bool nearB = Distance3(at, EM029_END_POS_B) <= Distance3(at, EM029_END_POS_A);
      const FVECTOR& from = nearB ? EM029_END_POS_A : EM029_END_POS_B;
      const FVECTOR& to = nearB ? EM029_END_POS_B : EM029_END_POS_A;
      gCameraHintWord = nearB ? 2 : 1;
      if (nearB) {
        mFlag |= EM029_FLAG_TO_B;
      } else {
        mFlag &= ~EM029_FLAG_TO_B;
      }
      mPos = from;
      const int16_t yaw = static_cast<int16_t>(Vu0Atan2Angle16(to.x - from.x, to.z - from.z));
      Rotation().y = Radians(yaw);
      SetProcess(9);
      break;
    }
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
}

void CEm029::First09Reenter() {
  RegisterLockOn();
  mFlag |= EM029_FLAG_NO_STAGGER | EM029_FLAG_CLOTH_STIFF | EM029_FLAG_BUSY;
  if (Entry(this)) {
    mFlag &= ~EM029_FLAG_ENTER_B;
    mFlag |= EM029_FLAG_ENTER_A;
    RiseFromGround(true);
    mAlpha = 64.0f;
    mFlag |= EM029_FLAG_HIDDEN;
  }
  MotionMove(this);
  if (!MotionEnd()) return;
  mAlpha = 64.0f;
  // Arms the brake again for the pass that starts now.
  mFlag &= ~EM029_FLAG_BRAKED;
  ++mLapCount;
  const int group = mLevel == 0 ? 3 : 4;
  const int limit = mLevel == 0 ? 7 : 9;
  // At level 0 laps 1 and 2 are sprints and lap 3 a charge, then 4 and 5 sprints and 6 a charge.
  // Lap 7 fails the limit test, so it is a charge too, and its brake ends in the exit.
  if (mLapCount % group != 0 && mLapCount < limit) {
    SetProcess(18);
  } else {
    SetProcess(4);
    // Process 4 is current by now, so this starts the charge motion in the same frame; the entry
    // code of First04Charge then finds it already playing.
    SetMotion(-1);
  }
  gCameraHintWord = 3;
}

void CEm029::First13Stagger() {
  if (EnterStagger()) {
    mLightValue[1] = 1e-8f;
    SetMotion(-1);
  }
  if (MotionEnd()) SetProcess(14);
}

void CEm029::First14Recover() {
  RegisterLockOn();
  mFlag |= EM029_FLAG_LOOK | EM029_FLAG_NO_STAGGER;
  mStatusFlags |= EM029_STATUS_STAGGER;
  if (Entry(this)) {
    Sound(this, 74);
    FollowEffect(3, 802, BoneMatrix(6));
    SetMotion(-1);
  }
  if (!MotionEnd()) return;
  // The orb is released only when the recovery motion has ended, so a recovery that is cut short
  // gives none.
  SpawnOrb(1, 0);
  SetProcess(3);
}

void CEm029::First15Exit() {
  RegisterLockOn();
  mFlag |= EM029_FLAG_LOOK | EM029_FLAG_NO_STAGGER;
  if (Entry(this)) {
    gAppli.GetView().SetVib(3, 60, 1000, 0);
    SetMotion(-1);
  }
  // Moving on to sub-step 2 makes this block run once, so the boss does not leave the live list
  // again on later frames.
  if (SubStep() == 1 && MotionEnd()) {
    gAppli.GetView().ResetVib();
    LeaveLiveList();
    CWork::mStep[2] = 2;  // stays at its last frame
  }
}

void CEm029::First18Sprint() {
  RegisterLockOn();
  if (Entry(this)) SetMotion(-1);
  // Twice the charge speed with a cart, and without the brake test of First04Charge, so a sprint
  // passes the start position and ends only beyond the corner.
  Run(this, 50.0f);
  if (IsPastEnd()) SetProcess(8);
}

void CEm029::First20Flinch() {
  RegisterLockOn();
  mFlag |= EM029_FLAG_LOOK;
  if (Entry(this)) {
    ResetPose();
    mLightValue[1] = 1e-8f;
    SetMotion(-1);
  }
  if (MotionEnd()) SetProcess(3);
}

// ---- Second fight ----

void CEm029::Second00Wait() { First00Wait(); }

void CEm029::Second02Start() {
  RegisterLockOn();
  mFlag |= EM029_FLAG_LOOK | EM029_FLAG_BUSY;
  if (Entry(this)) {
    SetMotion(-1);
    mOrbitCount = 40;
    gCameraHintWord = 0;
    mTimer = 60.0f;
  }
  if (RunTimer()) SetProcess(3);
}

void CEm029::Second03Turn() {
  RegisterLockOn();
  if (SubStep() == 0) {
    const int16_t outward = UtilCalcRotYToTarget(&mPos, &EM029_CENTER_POS);
    // The 16-bit wrap gives the shorter way round: yaw 0x7000 less outward 0x9000 becomes -0x2000,
    // an eighth of a turn, which still passes the test below.
    const int16_t off = static_cast<int16_t>(Yaw16() - outward);
    // More than 800 from the centre and facing away from it within an eighth of a turn, the boss
    // would run farther out, so it dives at once.
    if (DistanceXZ(mPos, EM029_CENTER_POS) > 800.0f && std::abs(static_cast<int>(off)) <= 0x2000) {
      SetProcess(8);
      SetMotion(-1);
      // Enters the dive at sub-step 1, which skips the orbs and the effect of its sub-step 0; that
      // is why the dive motion is started here.
      CWork::mStep[2] = 1;
      return;
    }
    SetMotion(-1);
    CWork::mStep[2] = 1;
  }
  MotionMove(this);
  if (!MotionEnd()) return;
  if (mDamageResult.hp < 0.4f * mHpMax && Random() * 100.0f < 50.0f) mFlag |= EM029_FLAG_CART_DROP;
  // Second11Shots leaves this flag so that the turn after the shots goes to a straight run instead
  // of circling.
  if ((mFlag & EM029_FLAG_SHOTS_DONE) != 0) {
    mFlag &= ~EM029_FLAG_SHOTS_DONE;
    SetProcess(4);
    return;
  }
  switch (mNextSide) {
    case 0:
      CurveToRandomSide();
      break;
    case 1:
      SetProcess(17);
      break;
    default:
      SetProcess(16);
      break;
  }
}

void CEm029::Second04Run() {
  RegisterLockOn();
  if (Entry(this)) {
    // A short run comes before a curved one when both flags are set. The same flags choose what
    // follows: short leads to circling, curved to the volley of process 10, and a plain run to the
    // dive.
    mTimer = (mFlag & EM029_FLAG_SHORT_RUN) != 0 ? 10.0f : (mFlag & EM029_FLAG_CURVED) != 0 ? 30.0f : 65.0f;
    mNextSide = 0;
    SetMotion(-1);
    mOrbitCount = 40;
  }
  Run(this, Em029RunSpeed(HasCart()));
  if (!RunTimer()) return;
  if ((mFlag & EM029_FLAG_SHORT_RUN) != 0) {
    CurveToRandomSide();
  } else {
    SetProcess((mFlag & EM029_FLAG_CURVED) != 0 ? 10 : 8);
  }
  // Cleared last, because the choice above still reads it.
  mFlag &= ~EM029_FLAG_SHORT_RUN;
}

void CEm029::CurveFrame(int sign) {
  RegisterLockOn();
  if (Entry(this)) {
    mFlag |= EM029_FLAG_CURVED;
    mNextSide = sign < 0 ? 2 : 1;
    mTimer = 60.0f;
    SetMotion(-1);
  }
  // Turns 382 angle units per unit of work speed. At speed 1 the timer of 60 adds up to 22920
  // units, about 126 degrees, before the straight run.
  const int turn = static_cast<int>(mSpeed * 382.0f);
  int16_t yaw = Yaw16();
  yaw = static_cast<int16_t>(yaw + sign * turn);
  SetYaw16(yaw);
  Run(this, Em029RunSpeed(HasCart()));
  if (RunTimer()) SetProcess(4);
}

void CEm029::Second05Curve() { CurveFrame(-1); }
void CEm029::Second06Curve() { CurveFrame(1); }

void CEm029::Second07Call() {
  RegisterLockOn();
  mFlag |= EM029_FLAG_LOOK;
  if (Entry(this)) SetMotion(-1);
  MotionMove(this);
  if (!MotionEnd()) return;
  if (CEm029Cart* cart = Cart()) cart->RequestAttack(1);
  SetProcess(0);
}

// Type 0 needs difficulty 4, or level 2 and up with the vitality rate below 20; otherwise type 3
// needs a rate below 60, and at 60 or more nothing is spawned. Level 1 at rate 15 therefore still
// gets type 3, five of them.
void CEm029::DiveShells() {
  const bool strong = mLevel >= 2 && mHpRate < 20;
  int type = -1;
  if (Difficulty4() || strong) {
    type = 0;
  } else if (mHpRate < 60) {
    type = 3;
  }
  if (type < 0) return;
  const int n = mLevel == 0 ? 3 : 5;
  for (int i = 0; i < n; ++i) SpawnOrb(type, i);
}

void CEm029::Second08Dive() {
  if (SubStep() != 2) RegisterLockOn();
  mFlag |= EM029_FLAG_CLOTH_STIFF | EM029_FLAG_RAM_RELEASE | EM029_FLAG_NO_STAGGER | EM029_FLAG_BUSY;
  gCameraHintWord = 0x80000000u;
  switch (SubStep()) {
    case 0:
      DiveShells();
      CEffectBase::Create(1, 621, &mTrans.matrix, kRate);
      SetMotion(-1);
      CWork::mStep[2] = 1;
      [[fallthrough]];
    case 1: {
      if (SubStep() != 1) break;
      mAlpha = std::max(mAlpha - 2.0f, 0.0f);
      MotionMove(this);
      if (!MotionEnd()) break;
      Sound(this, 72);
      mAlpha = 0.0f;
      mFlag |= EM029_FLAG_HIDDEN;
      mTimer = 120.0f;
      CWork::mStep[2] = 2;
      CPlayer* player = Player();
      const FVECTOR target = player != nullptr ? player->mPos : mPos;
      const int16_t yaw = UtilCalcRotYToTarget(&target, &EM029_CENTER_POS);
      SetYaw16(yaw);
      // The yaw points from the centre to the player, so the boss will surface on the opposite
      // side of the centre.
      mHomePos = BehindCentre(yaw);
      ShowEffects(false);
      if (CEm029Cart* cart = Cart()) cart->ShowEffects(false);
      break;
    }
    case 2:
      mCollision.ReleaseAll();
      if (CEm029Cart* cart = Cart()) cart->mCollision.ReleaseAll();
      // Closes a twentieth of the remaining gap per call, whatever the work speed: 1000 becomes
      // 950, then 902.5. After 120 calls a gap of 2000 is down to about 4.
      mPos.x -= (mPos.x - mHomePos.x) * 0.05f;
      mPos.y -= (mPos.y - mHomePos.y) * 0.05f;
      mPos.z -= (mPos.z - mHomePos.z) * 0.05f;
      mFlag |= EM029_FLAG_NO_COLLIDE | EM029_FLAG_HIDDEN;
      if (RunTimer()) {
        ShowEffects(true);
        if (CEm029Cart* cart = Cart()) cart->ShowEffects(true);
        mFlag &= ~(EM029_FLAG_NO_COLLIDE | EM029_FLAG_HIDDEN);
        SetProcess(9);
      }
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
}

void CEm029::Second09Emerge() {
  RegisterLockOn();
  // Chases before the boss calls its cart. Chase, dive and emergence form a loop: at level 0 the
  // count goes 0, 1, 2, giving two chases, and the third emergence leads to process 7.
  const int n = mLevel == 0 ? 2 : 3;
  mFlag |= EM029_FLAG_CLOTH_STIFF | EM029_FLAG_NO_STAGGER | EM029_FLAG_BUSY;
  if (mEmergeCount < n) mFlag |= EM029_FLAG_LOOK;
  if (Entry(this)) {
    mAlpha = 0.0f;
    RiseFromGround((mFlag & EM029_FLAG_TRICK_EMERGE) == 0);
  }
  if (mAlpha < 64.0f) mAlpha += 2.0f;
  MotionMove(this);
  if (!MotionEnd()) return;
  mAlpha = 64.0f;
  if ((mFlag & EM029_FLAG_TRICK_EMERGE) == 0) {
    if (mEmergeCount >= n) {
      mEmergeCount = 0;
      SetProcess(7);
    } else {
      ++mEmergeCount;
      SetProcess(18);
    }
  } else if (Random() * 100.0f >= 50.0f) {
    mEmergeCount = 0;
    SetProcess(4);
  } else {
    ++mEmergeCount;
    SetProcess(18);
  }
  // Cleared only after both uses, the lift at entry and the choice above. The short-run flag set
  // with it stays for Second04Run.
  mFlag &= ~EM029_FLAG_TRICK_EMERGE;
}

void CEm029::Second10Volley() {
  RegisterLockOn();
  mFlag |= EM029_FLAG_NO_STAGGER;
  if (Entry(this)) {
    // The run that led here was a curved one; clearing the flag lets a later plain run end in a
    // dive.
    mFlag &= ~EM029_FLAG_CURVED;
    SetMotion(-1);
    mShotTimer = 40.0f;
  }
  mFrame = BodyFrame();
  // The timer is tested last, so it counts down only above level 0 and up to frame 100. The first
  // wave comes after 40, the next ones 7 apart.
  if (mFrame <= 100.0f && mLevel > 0 && EmSubCountDown(mSpeed, &mShotTimer)) {
    SpawnWave();
    mShotTimer = 7.0f;
  }
  MotionMove(this);
  if (!MotionEnd()) return;
  SetYaw16(static_cast<int16_t>(Yaw16() + 0x8000));
  SetMotion(0);
  SetProcess(11);
}

// Grows both light values by 15 percent per call until the second passes 1e-8, then pins them at
// their normal levels. Second11Shots first cuts them to a twentieth, so from 1e-8 it takes 22
// calls to return: 0.05 * 1.15^22 is about 1.08.
void CEm029::ChargedShotsFlash() {
  mLightValue[0] *= 1.15f;
  mLightValue[1] *= 1.15f;
  if (mLightValue[1] > 1e-8f) {
    mLightColour[2] = 320;
    mLightValue[1] = 1e-8f;
    mLightValue[0] = 1.0f / (1200.0f * 1200.0f);
  }
}

void CEm029::Second11Shots() {
  RegisterLockOn();
  mFlag |= EM029_FLAG_LOOK;
  gCameraHintWord |= 0xC0000000u;
  if (SubStep() == 0) {
    if (mHpRate < 40) {
      const int n = mLevel == 0 ? 3 : 5;
      for (int i = 0; i < n; ++i) SpawnOrb(3, i);
    }
    mLightColour[2] = 640;
    mLightValue[0] *= 0.05f;
    mLightValue[1] *= 0.05f;
    SetMotion(-1);
    CWork::mStep[2] = 1;
    return;
  }
  mFrame = BodyFrame();
  auto shotType = [this](bool first) {
    // At difficulty 4 the draw decides both shots. Otherwise level 0 fires type 1 twice, level 1
    // fires 1 then 2, and levels 2 and up fire 2 then 1.
    if (Difficulty4()) return Random() * 100.0f >= 66.6f ? 2 : 1;
    if (first) return mLevel >= 2 ? 2 : 1;
    return mLevel == 1 ? 2 : 1;
  };
  // Two shots, each charged on its bone, then fired: sub-steps 1 and 2 the first, 3 and 4 the second.
  static constexpr struct {
    float charge;
    float fire;
    int bone;
  } kShots[2] = {{60.0f, 107.0f, 15}, {190.0f, 226.0f, 11}};
  if (SubStep() == 1) ChargedShotsFlash();
  // A loop, so that a jump in the motion frame loses no step: going from below 60 to 110 in one
  // call both charges and fires the first shot, then waits for frame 190. Odd sub-steps charge,
  // even ones fire, and (step - 1) / 2 picks the row.
  while (SubStep() >= 1 && SubStep() <= 4) {
    const auto& shot = kShots[(SubStep() - 1) / 2];
    if ((SubStep() & 1) != 0) {
      if (mFrame < shot.charge) break;
      mEffectCharge = FollowEffect(2, 533, BoneMatrix(shot.bone));
    } else {
      if (mFrame < shot.fire) break;
      SpawnBlast(shot.bone, shotType(SubStep() == 2));
      mEffectCharge.Kill();
      gAppli.GetView().SetVib(3, 30, 20, 0);
    }
    ++CWork::mStep[2];
  }
  switch (SubStep()) {
    case 1:
    case 2:
    case 3:
    case 4:
      break;
    case 5:
      if (!MotionEnd()) break;
      mTimer = 120.0f;
      SetMotion(0);
      CWork::mStep[2] = 6;
      break;
    case 6:
      if (RunTimer()) {
        mFlag |= EM029_FLAG_SHOTS_DONE;
        SetProcess(3);
      }
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  // The motion may end before the frames above: the shots that remain are skipped.
  if (SubStep() >= 1 && SubStep() <= 4 && MotionEnd()) {
    mEffectCharge.Kill();
    mTimer = 120.0f;
    SetMotion(0);
    CWork::mStep[2] = 6;
  }
}

void CEm029::Second12Volley() {
  RegisterLockOn();
  mFlag |= EM029_FLAG_NO_STAGGER;
  if (Entry(this)) {
    mShotTimer = 130.0f;
    SetMotion(-1);
  }
  mFrame = BodyFrame();
  // Same scheme as process 10 with later times: the first wave after 130, then 6 apart, up to
  // frame 260 of the motion.
  if (mFrame <= 260.0f && mLevel > 0 && EmSubCountDown(mSpeed, &mShotTimer)) {
    SpawnWave();
    mShotTimer = 6.0f;
  }
  if (MotionEnd()) SetProcess(3);
}

void CEm029::Second13Stagger() {
  if (EnterStagger()) {
    // Every other path keeps this value at 1 / (1200 x 1200).
    mLightValue[0] = 1.0f / (1200.0f * 1200.0f);
    SetMotion(-1);
    // The stagger lasts by timer here, not by motion: 420, 300, 200 or 200 by level, with no
    // random part.
    SetWaitTimer();
  }
  if (RunTimer()) SetProcess(14);
}

void CEm029::Second14Burst() {
  RegisterLockOn();
  mFlag |= EM029_FLAG_LOOK | EM029_FLAG_NO_STAGGER;
  mStatusFlags |= EM029_STATUS_STAGGER;
  if (SubStep() == 0) {
    Sound(this, 74);
    FollowEffect(3, 802, BoneMatrix(6));
    const int16_t toCentre = UtilCalcRotYToTarget(&EM029_CENTER_POS, &mPos);
    const int16_t off = static_cast<int16_t>(Yaw16() - toCentre);
    // Facing the centre within 100 angle units, about half a degree, or standing within 600 of it,
    // where the direction no longer matters.
    const bool aimed = std::abs(static_cast<int>(off)) <= 100 || Distance3(mPos, EM029_CENTER_POS) <= 600.0f;
    // Must be worked out before the cooldown is set again on the next line, or the volley branch
    // could be taken only at difficulty 4.
    const bool branchA = mLevel != 0 && !(mShotCooldown > 0.0f) && aimed;
    if (!Difficulty4()) mShotCooldown = 1200.0f;
    SetMotion(-1);
    if (branchA) {
      CWork::mStep[2] = 1;
    } else {
      // Drops a hit left from an earlier orb, which would otherwise end the wait of sub-step 3 at
      // once.
      mFlag &= ~EM029_FLAG_CHASE_HIT;
      mTimer = 30.0f;
      SpawnOrb(2, 0);
      CWork::mStep[2] = 3;  // its 30 frames count from this one
    }
  }
  switch (SubStep()) {
    case 1:
      if (BodyFrame() >= 60.0f) {
        SpawnOrb(1, 0);
        CWork::mStep[2] = 2;
      }
      [[fallthrough]];
    case 2:
      if (MotionEnd()) SetProcess(12);
      break;
    case 3:
      if (RunTimer() || (mFlag & EM029_FLAG_CHASE_HIT) != 0) SetProcess(19);
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
}

// Steers round the centre by aiming the yaw at the outward direction plus an offset near a quarter
// turn. Beyond 1800 the far offset bends the path inward, below 1700 the near one bends it
// outward, and in between the last offset stays, so the boss does not flip between them. The
// distance includes height.
void CEm029::Circle(int16_t far, int16_t near, int next) {
  const float d = Distance3(mPos, EM029_CENTER_POS);
  if (d > 1800.0f) {
    mOrbitOffset = far;
  } else if (d < 1700.0f) {
    mOrbitOffset = near;
  }
  int16_t yaw = Yaw16();
  int16_t rest = static_cast<int16_t>(UtilCalcRotYToTarget(&mPos, &EM029_CENTER_POS) + mOrbitOffset - yaw);
  // About 1 degree per unit of work speed, or 4 degrees once the boss is beyond 1900, to bring it
  // back to the ring sooner.
  const int16_t step = static_cast<int16_t>(mSpeed * (d > 1900.0f ? 728.0f : 182.0f));
  UtilStepAngle(&yaw, &rest, step);
  SetYaw16(yaw);
  Run(this, Em029RunSpeed(HasCart()));
  const uint8_t trigger = mCharTbl[0].GetTrigger(0, 0);
  // Cleared once read, so that one motion trigger lowers the count only once.
  mCharTbl[0].ClearTrigger(0, 0);
  if (trigger == 1) {
    int count = mOrbitCount - 1;
    // With any above bit set the circling ends sooner: a count of 40 drops to 37 instead of 39. At
    // 5 or less the extra 2 are no longer taken.
    if (mAboveBits != 0 && count > 5) count -= 2;
    mOrbitCount = static_cast<uint8_t>(std::max(count, 0));
    if (count < 1) {
      mFlag &= ~EM029_FLAG_CART_DROP;
      SetProcess(next);
    }
  }
}

void CEm029::Second16Circle() {
  RegisterLockOn();
  if (Entry(this)) {
    mNextSide = 2;
    SetMotion(-1);
  }
  // As signed angles the offsets are about -94 and -88 degrees, either side of a quarter turn.
  // Second17Circle uses the same pair with positive sign to go round the other way.
  Circle(static_cast<int16_t>(0xBD29), static_cast<int16_t>(0xC16D), 5);
}

void CEm029::Second17Circle() {
  RegisterLockOn();
  if (Entry(this)) {
    mNextSide = 1;
    SetMotion(-1);
  }
  Circle(static_cast<int16_t>(0x42D8), static_cast<int16_t>(0x3E94), 6);
}

void CEm029::Second18Chase() {
  RegisterLockOn();
  mFlag |= EM029_FLAG_LOOK;
  gCameraHintWord |= 0x80000000u;
  if (Entry(this)) {
    SetMotion(-1);
    mTimer = 45.0f;
  }
  // Level 0 keeps its heading. Level 1 may turn about 0.7 degrees per unit of work speed towards
  // the player, levels 2 and up about 1.4.
  if (mLevel > 0) {
    int16_t yaw = Yaw16();
    EmSubTurnToPlayer(&mPos, &yaw, static_cast<int16_t>(mSpeed * (mLevel >= 2 ? 255.0f : 127.0f)));
    SetYaw16(yaw);
  }
  Run(this, 50.0f);
  if (RunTimer()) SetProcess(8);
}

void CEm029::Second19Trick() {
  RegisterLockOn();
  mFlag |= EM029_FLAG_CLOTH_STIFF | EM029_FLAG_RAM_RELEASE | EM029_FLAG_NO_STAGGER | EM029_FLAG_BUSY |
           EM029_FLAG_NO_COLLIDE | EM029_FLAG_HIDDEN;
  switch (SubStep()) {
    case 0: {
      gFadeControl.FadeIn(0x80FFFFFFu, 60);
      SetMotion(-1);
      mAlpha = 0.0f;
      Velocity() = FVECTOR{0.0f, 0.0f, 2.0f, 1.0f};
      CPlayer* player = Player();
      const FVECTOR target = player != nullptr ? player->mPos : mPos;
      const int16_t yaw = UtilCalcRotYToTarget(&target, &EM029_CENTER_POS);
      SetYaw16(yaw);
      mPos = BehindCentre(yaw);
      // The lift is applied here, so the trick flag set below tells Second09Emerge not to add it
      // again.
      mPos.y += 470.0f;
      CWork::mStep[2] = 1;
      break;
    }
    case 1: {
      if (CPlayer* player = Player()) {
        player->mTimeControl.Start(TIME_CONTROL_STOP, &player->mPos, 60.0f, 90.0f, this, false);
      }
      mTimer = 60.0f;
      CWork::mStep[2] = 2;
      break;
    }
    case 2:
      if (RunTimer()) {
        mFlag &= ~EM029_FLAG_SHOTS_DONE;
        // The short-run flag cuts a following Second04Run to a timer of 10 and sends it on to
        // circling instead of a dive.
        mFlag |= EM029_FLAG_SHORT_RUN | EM029_FLAG_TRICK_EMERGE;
        SetProcess(9);
      }
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
}

void CEm029::Second20Flinch() {
  RegisterLockOn();
  mFlag |= EM029_FLAG_LOOK;
  if (Entry(this)) {
    ResetPose();
    mLightValue[0] = 1.0f / (1200.0f * 1200.0f);
    // A flinch shortens the circling that is left by 2, but leaves a count of 5 or less alone.
    if (mOrbitCount > 5) mOrbitCount = static_cast<uint8_t>(mOrbitCount - 2);
    SetMotion(-1);
  }
  if (MotionEnd()) SetProcess(3);
}
