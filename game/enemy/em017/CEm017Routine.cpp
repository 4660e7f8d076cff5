// The group enemies' shared routines (wait, promotion, drop-in, swap, launch, knock-back), the
// think, the level and routine rows' readers and the small geometry the moves use.
#include <algorithm>
#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/EmRoutine.h"
#include "game/enemy/em017/CEm017.h"
#include "game/enemy/em017/CEm017Master.h"
#include "game/enemy/em017/CEm017Shl00.h"
#include "high/collision/CCollision.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CMtRandom.h"
#include "low/KernelAssert.h"

namespace {

// Gives the group enemies the routines they share and the helpers that their own processes call.
// RunProcess picks the process by id, which passes its table to RunTable; the routine found there
// advances through its sub-steps and ends by calling ChangeRoutine. The wait routine is the hub:
// it publishes the waiting time to the controller, consumes the permit it gets back and then
// thinks. Permits, status bits, mTimer and Velocity() are shared by the routines, so each one sets
// what it needs in its first sub-step.
constexpr const char* kSource = "game/CEm017";
constexpr float kGravity = -3.2f;
constexpr float kSinkSpeed = 3.0f;

}  // namespace

// ---- Rows, timers and levels ----

void CEm017::ChangeRoutine(int n) {
  // A member without hit points keeps its routine, and asking for the current routine does
  // nothing, so it cannot be used to restart one.
  if (!(mDamageResult.hp > 0.0f) || n == Routine()) return;
  CWork::mStep[1] = static_cast<uint8_t>(n);
  // Busy is cleared on every change and set again by the new routine when it runs. A caller that
  // wants the mark in between must set it after this call.
  mStatusFlags &= ~EM017_STATUS_BUSY;
  CWork::mStep[2] = CWork::mStep[3] = 0;
}

// A negative number stands for the motion with the current routine's own number.
void CEm017::SetRoutineMotion(int n) { EmRoutineMotion(&mCharTbl, &mMotionNo, n < 0 ? Routine() : n); }

// Reads the row of the current routine, so it must be called after the change of routine; without
// a row the timer keeps its value.
void CEm017::SetWaitTime() {
  if (const SEm017RoutineRow* row = Em017RoutineRow(mId, Routine())) mTimer = EmRoutineWaitTime(row->times, mLevel);
}

int16_t CEm017::GetTurnStep() const {
  const SEm017RoutineRow* row = Em017RoutineRow(mId, Routine());
  return row != nullptr ? EmRoutineTurnStep(row->times, mLevel, mSpeed) : 0;
}

void CEm017::ResetSpecialTimer() {
  // A timer still running is left alone, so repeated calls cannot postpone the next special move.
  if (mSpecialTimer > 0.0f) return;
  const SEm017LevelHead* head = Em017LevelHead(mId, mLevel);
  if (!KernelAssert(head != nullptr, "false", kSource, 2465)) return;
  // With a base of 300 and a spread of 300, as at level 0 of id 35, the result lies between 300
  // and 600.
  mSpecialTimer = head->specialBase + gMtRandom.GetFloat() * head->specialSpread;
}

// A percentage that the controller compares with its roll; a missing row gives 0, which never
// wins.
float CEm017::GetSpecialRate() const {
  const SEm017LevelHead* head = Em017LevelHead(mId, mLevel);
  if (!KernelAssert(head != nullptr, "false", kSource, 2486)) return 0.0f;
  return head->specialRate;
}

void CEm017::InitThinkDelay() {
  const SEm017LevelHead* head = Em017LevelHead(mId, mLevel);
  if (!KernelAssert(head != nullptr, "false", kSource, 2520)) return;
  // Lengthens the level's delay by half: 180 becomes 270.
  mThinkDelay = head->thinkDelay * 1.5f;
}

// ---- Small operations ----

void CEm017::SetPartColor(int record, uint32_t color1, uint32_t color2, int alpha1, int alpha2) {
  mDraw.SetMaterialColorA(record, color1);
  mDraw.SetMaterialColorB(record, color2);
  mDraw.SetMaterialAlphaA(record, alpha1);
  mDraw.SetMaterialAlphaB(record, alpha2);
}

// The dust is optional: when no effect can be made, the shake still starts.
void CEm017::Land(int frames) {
  if (CEffectBase* dust = CEffectBase::CreateStd(0, 44, nullptr)) dust->SetParent(nullptr, &mTransform.matrix, 0);
  mShake.mEnable = 1;
  mShake.mDuration = static_cast<float>(frames);
}

int CEm017::GetDirIndex(const FVECTOR* point) const {
  const int yaw = Vu0Atan2Angle16(point->x - mPos.x, point->z - mPos.z) & 0xFFFF;
  // Splits the turn into eight sectors of 8192 units. Adding 4096 centres each sector on its
  // direction, and the final mask wraps the end: 63488 + 4096 = 67584, which shifts to 8 and
  // becomes 0.
  return ((yaw + 4096) >> 13) & 7;
}

void CEm017::GetDirVector(int index, FVECTOR* velocity) {
  // 7.07 is about 10 divided by the square root of 2, so a diagonal is as fast as a straight
  // direction. An index outside 0 to 7 leaves the velocity unchanged.
  static constexpr float kDir[8][2] = {{0.0f, 10.0f},   {7.07f, 7.07f},   {10.0f, 0.0f},  {7.07f, -7.07f},
                                       {0.0f, -10.0f}, {-7.07f, -7.07f}, {-10.0f, 0.0f}, {-7.07f, 7.07f}};
  if (index < 0 || index > 7) return;
  *velocity = FVECTOR{kDir[index][0], 0.0f, kDir[index][1], 1.0f};
}

// The two other corners of the rectangle along the axes between a and b, at the height of a. For a
// = (0, 0) and b = (100, 40) in x and z they are (100, 0) and (0, 40).
void CEm017::GetSideCorners(const FVECTOR* a, const FVECTOR* b, FVECTOR* out1, FVECTOR* out2) {
  *out1 = FVECTOR{b->x, a->y, a->z, 1.0f};
  *out2 = FVECTOR{a->x, a->y, b->z, 1.0f};
}

// The same for a rectangle turned by 45 degrees. With a = (0, 0) and b = (100, 40) in x and z, the
// first corner is (70, 70) and the second (30, -30).
void CEm017::GetDiagCorners(const FVECTOR* a, const FVECTOR* b, FVECTOR* out1, FVECTOR* out2) {
  // out 1: z - x of a meets z + x of b; out 2: z - x of b meets z + x of a.
  const float x1 = (b->z + b->x - a->z + a->x) * 0.5f;
  const float x2 = (a->z + a->x - b->z + b->x) * 0.5f;
  *out1 = FVECTOR{x1, a->y, x1 + a->z - a->x, 1.0f};
  *out2 = FVECTOR{x2, a->y, x2 + b->z - b->x, 1.0f};
}

// Adds gravity before moving and returns true in the frame the member meets the ground. It leaves
// the fall speed in Velocity(), so a caller that goes on in the same routine clears it itself.
bool CEm017::FallStep() {
  Velocity().y += kGravity * mSpeed;
  EmSubMoveVelocity(mSpeed, this, &Velocity(), 1);
  return EmSubSnapToGround(this, 0.0f);
}

void CEm017::SpawnSuccessor(int id, int32_t subMode) {
  SEnemyCreateData record{};
  record.EnemyID = static_cast<int8_t>(id);
  // Sub-mode 0 takes the stored target, since a promoted member has sunk below the floor by now
  // and its own position would be wrong.
  record.Pos = subMode == 0 ? mTargetPos : mPos;
  record.Pos.w = 1.0f;
  // The cast to unsigned keeps a negative yaw in the range 0 to 65535 instead of widening it as a
  // negative number.
  record.RotY = static_cast<uint16_t>(Yaw16());
  record.Param[0] = 4;
  record.Param[1] = subMode;
  record.Param[2] = static_cast<int32_t>(mDamageResult.hp);
  record.Param[3] = static_cast<uint16_t>(mStartYaw);
  CFactoryEnemy factory;
  CNonPlayer* made = factory.Create(&record, mpPackage);
  // A failed creation ends here without a report, and the calling member goes on with its own
  // removal.
  if (made == nullptr) return;
  made->SetAppearMode1();
  // The successor reads the same package as this member.
  if (CEm017* member = CEm017Master::AsMember(made); member != nullptr && member->mPackageSize == 0) {
    member->mPackageSize = mPackageSize;
  }
}

// ---- Think ----

void CEm017::Think() {
  switch (mId) {
    case 35:
      Think35();
      break;
    case 38:
      Think38();
      break;
    case 36:
    case 37:
    case 39:
    case 40:
      ThinkWeighted();
      break;
    default:
      KernelAssert(false, "false", kSource, 2221);
      break;
  }
}

// Takes the first band that sees the player, then walks its rows with a running sum of the level's
// weights until the sum exceeds the roll. If no band matches, or the weights add up to less than
// the roll, the routine stays as it is.
void CEm017::ThinkWeighted() {
  const SEm017RoutineRow* row = Em017RoutineRow(mId, Routine());
  const FVECTOR* player = PlayerPos();
  // Only the row of routine 0 carries a think list, so a call from another routine ends here.
  if (row == nullptr || row->think == nullptr || player == nullptr) return;
  const SEm014ThinkBand* band = nullptr;
  for (int i = 0; i < row->thinkCount; ++i) {
    const SEm014ThinkBand& b = row->think[i];
    // The cast wraps the sum of yaw and offset back into 16 bits, which keeps it a valid angle.
    if (UtilCheckViewCone(player, &mPos, static_cast<int16_t>(Yaw16() + b.angleOffset), b.fieldOfView, b.range)) {
      band = &b;
      break;
    }
  }
  if (band == nullptr) return;
  const float roll = gMtRandom.GetFloat() * 100.0f;
  float sum = 0.0f;
  for (int i = 0; i < band->rowCount; ++i) {
    sum += band->rows[i].weight[mLevel];
    if (roll < sum) {
      if (band->rows[i].routine != Routine()) ChangeRoutine(band->rows[i].routine);
      return;
    }
  }
}

// ---- Routine 0: wait ----

void CEm017::ActWait() {
  // Inside the switch, continue runs the next sub-step in the same frame, while break leaves the
  // loop and reaches the floor snap at the end.
  for (;;) {
    switch (SubStep()) {
      case 0:
        mFlags &= ~EM017_FLAG_GUARD_OFF;
        SetRoutineMotion(-1);
        SetWaitTime();
        // Drops a permit left from before, so each wait needs a fresh one from the controller.
        mPermit = EM017_PERMIT_NONE;
        mWaitTime = 0.0f;
        if (mDormant == 2) {
          mTimer = 3600.0f;
          SetSubStep(16);
        } else if (mDormant == 3) {
          mTimer = 3600.0f;
          SetSubStep(32);
        } else {
          SetSubStep(1);
        }
        // Follows the timer choice above so that it overrides it: a strong knock leaves 5 frames,
        // a weak one 30 percent of the wait, 200 becoming 60.
        if ((mFlags & EM017_FLAG_STRONG_KNOCKED) != 0) {
          mTimer = 5.0f;
        } else if ((mFlags & EM017_FLAG_WEAK_KNOCKED) != 0) {
          mTimer *= 0.3f;
        }
        mFlags &= ~(EM017_FLAG_STRONG_KNOCKED | EM017_FLAG_WEAK_KNOCKED);
        if (SubStep() == 1) continue;
        break;
      case 1: {
        if (!EmSubCountDown(mSpeed, &mThinkDelay)) return;  // not yet choosing: no floor snap
        mThinkDelay = 0.0f;
        // Up to a distance of 1000 the wait runs at three times normal speed; beyond that it slows
        // in proportion, so 2000 gives 1.5 per frame. Passive members count twice as fast.
        float step = 3.0f * 1000.0f / std::max(PlayerDistance(), 1000.0f) * mSpeed;
        if ((mFlags & EM017_FLAG_PASSIVE) != 0) step *= 2.0f;
        if (EmSubCountDown(step, &mTimer)) {
          // Ids 39 and 40 choose for themselves, without asking the controller; the others move on
          // to queue for a permit.
          if (mId == 39 || mId == 40) {
            Think();
          } else {
            SetSubStep(2);
          }
        }
        break;
      }
      case 2:
        // The controller sorts the members by this time and considers only those with the waiting
        // bit, so both are renewed every frame here.
        mWaitTime += mSpeed;
        mStatusFlags |= EM017_STATUS_WAITING;
        if (mPermit == EM017_PERMIT_MOVE) {
          mFlags |= EM017_FLAG_GUARD_OFF;
          mWaitTime = 0.0f;
          Think();
          // Set after Think because ChangeRoutine clears the busy bit; in the other order the
          // controller would not count this member as acting.
          mStatusFlags = (mStatusFlags & ~EM017_STATUS_WAITING) | EM017_STATUS_BUSY;
        } else if (mPermit == EM017_PERMIT_SPECIAL) {
          mFlags |= EM017_FLAG_GUARD_OFF;
          mWaitTime = 0.0f;
          ChangeRoutine(4);
          mStatusFlags = (mStatusFlags & ~EM017_STATUS_WAITING) | EM017_STATUS_BUSY;
          ResetSpecialTimer();
          // The low two bits give 0 to 3, so the result is 3 to 6.
          mRepeat2 = static_cast<int8_t>((gMtRandom.GetU32() & 3) + 3);
        }
        break;
      case 16:
        mFlags |= EM017_FLAG_GUARD_OFF;
        // This kind of dormancy ends when the player comes within 500 or after 3600 frames.
        if (PlayerNear(500.0f) || EmSubCountDown(mSpeed, &mTimer)) SetSubStep(17);
        break;
      case 17:
      case 33:
        mTimer = 30.0f;
        mDormant = 0;
        // Sub-steps 17 and 33 share the waking and then part: 18 leads into the normal queue, 34
        // on to routine 3.
        SetSubStep(SubStep() + 1);
        Se(47);
        mShake.mEnable = 1;
        mShake.mDuration = 20.0f;
        continue;
      case 18:
        if (EmSubCountDown(mSpeed, &mTimer)) SetSubStep(2);
        break;
      case 32:
        mFlags |= EM017_FLAG_GUARD_OFF;
        if (EmSubCountDown(mSpeed, &mTimer)) SetSubStep(17);
        // When mDormant has been cleared from outside, this overrides the timeout above and takes
        // the path that ends in routine 3.
        if (mDormant == 0) SetSubStep(33);
        break;
      case 34:
        if (EmSubCountDown(mSpeed, &mTimer)) SetSubStep(35);
        break;
      case 35:
        mTimer = 60.0f;
        SetSubStep(36);
        continue;
      case 36:
        if (EmSubCountDown(mSpeed, &mTimer)) {
          // Reached about 90 frames after waking, 30 in sub-step 34 and 60 here; it goes straight
          // to routine 3 without a permit.
          mWaitTime = 0.0f;
          ChangeRoutine(3);
          mStatusFlags = (mStatusFlags & ~EM017_STATUS_WAITING) | EM017_STATUS_BUSY;
        }
        break;
      default:
        KernelAssert(false, "false", kSource, 1809);
        break;
    }
    break;
  }
  EmSubSnapToGround(this, 0.0f);
}

// ---- Routine 6: promotion (id 35) ----

void CEm017::ActPromote() {
  mStatusFlags |= EM017_STATUS_BUSY;
  mFlags |= EM017_FLAG_NO_COLLISION;
  switch (SubStep()) {
    case 0:
      Se(26);
      SetRoutineMotion(-1);
      if (CEm017Shl00* shell = CEm017Shl00::Create(this, 0, 0)) shell->Setup();
      // Kept before the sinking begins, because SpawnSuccessor places the new member there. At
      // normal speed, 150 frames at 3 units sink this one by 450.
      mTargetPos = mPos;
      mTimer = 150.0f;
      SetSubStep(1);
      break;
    case 1:
      break;
    default:
      KernelAssert(false, "false", kSource, 1903);
      break;
  }
  mPos.y -= kSinkSpeed * mSpeed;
  if (!EmSubCountDown(mSpeed, &mTimer)) return;
  const SEm017LevelRowLong* row = Em017LevelLong(35, mLevel);
  const float roll = gMtRandom.GetFloat() * 100.0f;
  // Reads the thresholds as running totals: at level 0, rolls below 50 give id 36, those below 80
  // id 37 and the rest id 38.
  const int id = roll < row->thresholds[0] ? 36 : (roll < row->thresholds[1] ? 37 : 38);
  SpawnSuccessor(id, 0);
  // Marked only after the successor has been made, since that still reads this member's position,
  // yaw and hit points.
  mStatusFlags |= EM017_STATUS_DYING;
  RequestKill();
}

// ---- Routine 10: drop-in ----

void CEm017::ActDropIn() {
  mStatusFlags |= EM017_STATUS_BUSY;
  mFlags |= EM017_FLAG_NO_COLLISION;
  switch (SubStep()) {
    case 0:
      Se(22);
      SetRoutineMotion(-1);
      mAlpha = 0.0f;
      if (CEm017Shl00* shell = CEm017Shl00::Create(this, 1, 0)) shell->Setup();
      mTimer = 128.0f;
      Velocity() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
      // Lifts the member so that it fades in above its place and then falls onto it.
      mPos.y += 150.0f;
      SetSubStep(1);
      [[fallthrough]];
    case 1:
      mFlags |= EM017_FLAG_TRANSLUCENT;
      // One step per frame up to 128, which matches the 128-frame timer at normal speed. The timer
      // follows mSpeed but the fade does not.
      mAlpha = std::min(mAlpha + 1.0f, 128.0f);
      if (EmSubCountDown(mSpeed, &mTimer)) SetSubStep(2);
      break;
    case 2:
      if (FallStep()) {
        Land(5);
        Se(20);
        ChangeRoutine(0);
      }
      break;
    default:
      KernelAssert(false, "false", kSource, 1957);
      break;
  }
}

// ---- Routine 11: swap ----

void CEm017::ActSwap() {
  mStatusFlags |= EM017_STATUS_BUSY | EM017_STATUS_SWAPPING;
  switch (SubStep()) {
    case 0:
      Se(44);
      Velocity() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
      // Uses up the swap permit, so it cannot be acted on again after the routine ends.
      mPermit = EM017_PERMIT_NONE;
      mBlast.Kill();
      if (mEffects[3].IsEmpty()) mEffects[3] = FollowEffect(912, &mEffectMtx, 0);
      SetRoutineMotion(-1);
      mTimer = 30.0f;
      SetSubStep(1);
      [[fallthrough]];
    case 1: {
      mFlags |= EM017_FLAG_NO_COLLISION;
      mDraw.SetAlpha(40, 1);
      // Covers 9 percent of the remaining way per call. After 30 calls about 6 percent is left,
      // since 0.91 to the power 30 is roughly 0.06, and the next sub-step closes that gap.
      mPos.x += (mTargetPos.x - mPos.x) * 0.09f;
      mPos.y += (mTargetPos.y - mPos.y) * 0.09f;
      mPos.z += (mTargetPos.z - mPos.z) * 0.09f;
      const float dx = mTargetPos.x - mPos.x;
      const float dz = mTargetPos.z - mPos.z;
      // Once the member stands on the target there is no direction to compute, so 0 is used.
      const int yaw = dx != 0.0f || dz != 0.0f ? Vu0Atan2Angle16(dx, dz) : 0;
      Vu0UnitMatrix(&mEffectMtx);
      Vu0RotMatrixY(&mEffectMtx, &mEffectMtx, static_cast<float>(static_cast<int16_t>(yaw)) / ENEMY_YAW16_PER_RAD);
      mEffectMtx[3][0] = mPos.x;
      mEffectMtx[3][1] = mPos.y;
      mEffectMtx[3][2] = mPos.z;
      if (EmSubCountDown(mSpeed, &mTimer)) {
        mEffects[3].Kill();
        mDraw.ResetAlpha();
        SetSubStep(2);
      }
      break;
    }
    case 2:
      // The previous position is set as well, so the jump does not look like a movement between
      // two frames.
      mPos = mPrevPos = mTargetPos;
      mPos.w = 1.0f;
      FollowEffect(506, &mTransform.matrix, 0);
      // Starts to run only in sub-step 4, after the landing.
      mTimer = 180.0f;
      SetSubStep(3);
      break;
    case 3:
      mFlags |= EM017_FLAG_NO_COLLISION;
      if (FallStep()) {
        Land(5);
        Se(20);
        Velocity().y = 0.0f;
        SetSubStep(4);
      }
      break;
    case 4:
      if (EmSubCountDown(mSpeed, &mTimer)) {
        // The id-38 side goes straight into routine 3 from its new place, while its partner
        // returns to waiting.
        if (mId == 38) {
          mFlags |= EM017_FLAG_GUARD_OFF;
          ChangeRoutine(3);
        } else {
          ChangeRoutine(0);
        }
      }
      break;
    default:
      KernelAssert(false, "false", kSource, 2064);
      break;
  }
}

// ---- Routines 12 and 13: launch and knock-back ----

namespace {

// Moves the member backwards along its push yaw: the yaw is swapped in for the move.
void MoveAlongPush(CEm017* e) {
  const int16_t yaw = e->Yaw16();
  e->SetYaw16(e->mPushYaw);
  EmSubMoveVelocity(e->mSpeed, e, &e->Velocity(), 1);
  e->SetYaw16(yaw);
}

}  // namespace

void CEm017::ActLaunch() {
  const auto landing = [this] {
    Land(10);
    ChangeRoutine(0);
    Se(20);
    Velocity().y = Velocity().z = 0.0f;
  };
  switch (SubStep()) {
    case 0:
      // Remembered until the next wait, which it shortens to 5 frames.
      mFlags |= EM017_FLAG_STRONG_KNOCKED;
      SetRoutineMotion(-1);
      Velocity() = FVECTOR{0.0f, 20.0f, -5.0f, 1.0f};
      SetSubStep(1);
      break;
    case 1:
      // The push of -5 fades by 1 per frame at normal speed and stops at 0, so it never turns into
      // forward motion.
      Velocity().z = std::min(Velocity().z + mSpeed, 0.0f);
      Velocity().y += kGravity * mSpeed;
      MoveAlongPush(this);
      if (EmSubSnapToGround(this, 0.0f)) {
        landing();
      } else if (Velocity().y < 0.0f) {
        // The rise from 20 turns negative in the seventh frame at normal speed; the member then
        // hangs in the air for 13 frames before it falls.
        mTimer2 = 13.0f;
        SetSubStep(2);
      }
      break;
    case 2:
      if (EmSubCountDown(mSpeed, &mTimer2)) SetSubStep(3);
      break;
    case 3:
      Velocity().z = std::min(Velocity().z + mSpeed, 0.0f);
      if (FallStep()) landing();
      break;
    default:
      KernelAssert(false, "false", kSource, 2132);
      break;
  }
}

void CEm017::ActKnockBack() {
  switch (SubStep()) {
    case 0:
      SetRoutineMotion(-1);
      // The knock flag is a one-time request, cleared below. The matching knocked flag outlives
      // the routine and shortens the next wait.
      if ((mFlags & EM017_FLAG_WEAK_KNOCK) != 0) {
        mFlags |= EM017_FLAG_WEAK_KNOCKED;
        Velocity() = FVECTOR{0.0f, 6.0f, -20.0f, 1.0f};
      } else {
        mFlags |= EM017_FLAG_STRONG_KNOCKED;
        Velocity() = FVECTOR{0.0f, 20.0f, -30.0f, 1.0f};
      }
      mFlags &= ~EM017_FLAG_WEAK_KNOCK;
      SetSubStep(1);
      break;
    case 1:
      // Brakes at 4 per frame: at normal speed a weak push of -20 is gone after five frames, a
      // strong one of -30 after eight.
      Velocity().z = std::min(Velocity().z + 4.0f * mSpeed, 0.0f);
      Velocity().y += kGravity * mSpeed;
      MoveAlongPush(this);
      if (EmSubSnapToGround(this, 0.0f)) {
        Land(10);
        ChangeRoutine(0);
        Se(20);
        Velocity().y = Velocity().z = 0.0f;
      }
      break;
    default:
      KernelAssert(false, "false", kSource, 2181);
      break;
  }
}

// ---- The process of the id ----

void CEm017::RunProcess() {
  switch (mId) {
    case 35:
      Process35();
      break;
    case 36:
      Process36();
      break;
    case 37:
      Process37();
      break;
    case 38:
      Process38();
      break;
    case 39:
      Process39();
      break;
    case 40:
      Process40();
      break;
    default:
      KernelAssert(false, "false", kSource, 732);
      break;
  }
}

// Takes the caller's source name and line so that a report points at the process whose table lacks
// the routine. A null slot does nothing that frame.
void CEm017::RunTable(const RoutineFn* table, int count, const char* source, int line) {
  const int n = Routine();
  if (!KernelAssert(n < count && table[n] != nullptr, "false", source, line)) return;
  (this->*table[n])();
}

void CEm017::TurnToPlayer(int16_t step) {
  int16_t yaw = Yaw16();
  EmSubTurnToPlayer(&mPos, &yaw, step);
  SetYaw16(yaw);
}

// False when the member has no volume 0, so a leap then ends by its timer alone.
bool CEm017::BodyContact() const {
  const CCollision* body = mCollision.GetVolume(0);
  return body != nullptr && (body->mResult & 0x30000) != 0;
}

// The first call both starts the rise and moves. It returns true when the time is up, and the
// caller must then leave sub-steps 0 and 1, or the member would keep rising.
bool CEm017::GlideRise() {
  const SEm017Rise& rise = Em017Rise(mLevel);
  if (SubStep() == 0) {
    SetRoutineMotion(-1);
    mTimer = rise.frames;
    SetSubStep(1);
  }
  mPos.y += rise.step * mSpeed;
  return EmSubCountDown(mSpeed, &mTimer);
}

// Handles sub-step 2 as flight and any later one as the fall, returning true on landing. The
// velocity is cleared in between, so the drop is vertical and gravity starts from zero.
bool CEm017::GlideFlyAndLand(bool stop) {
  if (SubStep() == 2) {
    EmSubMoveVelocity(mSpeed, this, &Velocity(), 0);
    if (EmSubCountDown(mSpeed, &mTimer) || stop) {
      Velocity() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
      SetSubStep(3);
    }
    return false;
  }
  if (!FallStep()) return false;
  Land(5);
  Se(20);
  return true;
}

void CEm017::CornerGlide(bool diagonal) {
  mStatusFlags |= EM017_STATUS_BUSY;
  if (SubStep() <= 1) {
    if (!GlideRise()) return;
    const FVECTOR* player = PlayerPos();
    // Without a player both corners are the member's own position, so the code below still has a
    // point to aim at.
    FVECTOR corner[2] = {mPos, mPos};
    if (player != nullptr) {
      diagonal ? GetDiagCorners(&mPos, player, &corner[0], &corner[1])
               : GetSideCorners(&mPos, player, &corner[0], &corner[1]);
    }
    // Picks either corner with even odds.
    const FVECTOR& target = gMtRandom.GetFloat() * 100.0f < 50.0f ? corner[0] : corner[1];
    // The flight follows the nearest of eight directions, not the exact line to the corner. The
    // level then scales the speed of 10, giving 14.5 at level 3.
    GetDirVector(GetDirIndex(&target), &Velocity());
    Velocity().x *= 1.0f + 0.15f * mLevel;
    Velocity().z *= 1.0f + 0.15f * mLevel;
    // Uses the times of the current routine's row as the length of the flight.
    SetWaitTime();
    SetSubStep(2);
  } else if (SubStep() <= 3) {
    // The line is asked once per frame: it walks the enemy list.
    const bool onLine = CornerLine(diagonal);
    // Reaching the line ends the flight early. It is tested anew on landing, because the player
    // may have moved during the fall, and decides between a strike and a return to waiting.
    if (GlideFlyAndLand(onLine)) ChangeRoutine(CornerLine(diagonal) ? 3 : 0);
  } else {
    KernelAssert(false, "false", diagonal ? "game/CEm019Process" : "game/CEm020Process", diagonal ? 245 : 280);
  }
}
