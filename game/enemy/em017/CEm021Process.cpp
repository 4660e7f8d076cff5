// The process of enemy id 39: glides on the axes and diagonals, and charges in fast dashes
// along one of eight directions, also when the group controller alerts it.
#include <algorithm>

#include "game/core/UtilityFunc.h"
#include "game/enemy/em017/CEm017.h"
#include "high/collision/CCollision.h"
#include "high/work/CMtRandom.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "game/CEm021Process";

constexpr CEm017::RoutineFn kRoutines[EM017_ROUTINES] = {
    &CEm017::ActWait,   nullptr,          &CEm017::Em39Glide, &CEm017::Em39Charge, nullptr,
    nullptr,            nullptr,          nullptr,            nullptr,             nullptr,
    &CEm017::ActDropIn, &CEm017::ActSwap, &CEm017::ActLaunch, &CEm017::ActKnockBack};

// The trail matrix: turned by the yaw, stretched along z, at the position.
void TrailMatrix(FMATRIX* m, const CEm017* e, float length) {
  Vu0UnitMatrix(m);
  Vu0ScaleMatrixXYZ(m, 1.0f, 1.0f, length);
  // Yaw16 counts a full turn in 16 bits and is divided back to radians here. The position is
  // written last, so neither the stretch nor the turn moves it.
  Vu0RotMatrixY(m, m, static_cast<float>(e->Yaw16()) / ENEMY_YAW16_PER_RAD);
  (*m)[3][0] = e->mPos.x;
  (*m)[3][1] = e->mPos.y;
  (*m)[3][2] = e->mPos.z;
}

}  // namespace

void CEm017::Process39() {
  // An alert starts the charge only from the waiting routine. During a glide it stays pending and
  // is passed to GlideFlyAndLand; once the charge runs it is used up.
  if (mPermit == EM017_PERMIT_ALERT) {
    if (Routine() == 0) {
      ChangeRoutine(3);
    } else if (Routine() == 3) {
      mPermit = EM017_PERMIT_NONE;
    }
  }
  RunTable(kRoutines, EM017_ROUTINES, kSource, 156);
  // Cleared after the table has run, so a busy flag raised by the routine does not outlast this
  // call.
  mStatusFlags &= ~EM017_STATUS_BUSY;
  mSavedYaw = Yaw16();
}

void CEm017::Em39Glide() {
  mFlags |= EM017_FLAG_GUARD_OFF;
  if (SubStep() <= 1) {
    if (!GlideRise()) return;
    FVECTOR corner[4] = {mPos, mPos, mPos, mPos};
    if (const FVECTOR* player = PlayerPos()) {
      GetSideCorners(&mPos, player, &corner[0], &corner[1]);
      GetDiagCorners(&mPos, player, &corner[2], &corner[3]);
    }
    const float roll = gMtRandom.GetFloat() * 100.0f;
    // Four equal quarters: a roll of 62 gives 2, the first diagonal corner.
    const int pick = roll < 25.0f ? 0 : (roll < 50.0f ? 1 : (roll < 75.0f ? 2 : 3));
    GetDirVector(GetDirIndex(&corner[pick]), &Velocity());
    // Each level adds a quarter to the glide, so level 2 flies at 1.5 times the direction vector.
    // The height part is left alone.
    Velocity().x *= 1.0f + 0.25f * mLevel;
    Velocity().z *= 1.0f + 0.25f * mLevel;
    SetWaitTime();
    SetSubStep(2);
  } else if (SubStep() <= 3) {
    if (GlideFlyAndLand(mPermit == EM017_PERMIT_ALERT)) ChangeRoutine(0);
  } else {
    KernelAssert(false, "false", kSource, 261);
  }
}

// The substeps run in order: rise (0 and 1), aim and turn (2 and 3), wind up (4 and 5), dash (6),
// then either a pause and a new aim (7 and 8) or the landing (9).
void CEm017::Em39Charge() {
  mStatusFlags |= EM017_STATUS_ATTACK;
  mPermit = EM017_PERMIT_NONE;
  mFlags |= EM017_FLAG_GUARD_OFF;
  const SEm017Rise& rise = Em017Rise(mLevel);
  FVECTOR& accel = EnemyAccel(this);
  switch (SubStep()) {
    case 0:
      SetRoutineMotion(0);
      // This counts repeats after the first dash, so one charge has at most four dashes.
      mRepeat = 3;
      mTimer = rise.frames;
      SetSubStep(1);
      [[fallthrough]];
    case 1:
      mPos.y += rise.step * mSpeed;
      if (EmSubCountDown(mSpeed, &mTimer)) SetSubStep(2);
      break;
    case 2:
    case 3:
      if (SubStep() == 2) {
        SetRoutineMotion(0);
        FVECTOR corner[4] = {mPos, mPos, mPos, mPos};
        const FVECTOR* player = PlayerPos();
        int nearest = 0;
        if (player != nullptr) {
          GetSideCorners(&mPos, player, &corner[0], &corner[1]);
          GetDiagCorners(&mPos, player, &corner[2], &corner[3]);
          for (int i = 1; i < 4; ++i) {
            // The strict comparison keeps the lower index on a tie. Without a player all corners
            // are the enemy's own position and index 0 stands.
            if (Vu0Distance(&corner[i], player) < Vu0Distance(&corner[nearest], player)) nearest = i;
          }
        }
        // The direction index is turned into 16-bit yaw: index 3 is 135 degrees, or 24576. Index 6
        // gives 49152, which wraps to -16384, the same heading.
        mTurnYaw = static_cast<int16_t>(static_cast<int32_t>(GetDirIndex(&corner[nearest]) * 45 * 65536.0f / 360.0f + 0.5f));
        Velocity() = FVECTOR{0.0f, 0.0f, 40.0f, 1.0f};
        accel = FVECTOR{0.0f, 0.0f, 5.0f + 2.0f * mLevel, 1.0f};
        SetSubStep(3);
      }
      {
        int16_t yaw = Yaw16();
        // Cutting the difference to 16 bits gives the shorter way round: from 30000 to -30000 the
        // raw -60000 becomes 5536.
        int16_t rest = static_cast<int16_t>(mTurnYaw - yaw);
        const bool turned = UtilStepAngle(&yaw, &rest, GetTurnStep());
        SetYaw16(yaw);
        // The substep stays at 3 until the turn is done, so the aim chosen in substep 2 is not
        // taken again.
        if (!turned) break;
      }
      if (mEffects[0].IsEmpty()) mEffects[0] = FollowEffect(795, mpBoneMatrix[0], 0);
      if (mEffects[1].IsEmpty()) {
        TrailMatrix(&mEffectMtx, this, 30.0f);
        mEffects[1] = FollowEffect(578, &mEffectMtx, 0);
      }
      SetRoutineMotion(3);
      SetSubStep(4);
      break;
    case 4:
      Se(55);
      // Higher levels wind up faster: 60 frames at level 0, 54 at level 2.
      mTimer = 60.0f - 3.0f * mLevel;
      SetSubStep(5);
      [[fallthrough]];
    case 5:
      if (EmSubCountDown(mSpeed, &mTimer)) {
        if (mEffects[2].IsEmpty()) mEffects[2] = FollowEffect(912, mpBoneMatrix[0], 0);
        SetRoutineMotion(7);
        SetWaitTime();
        SetSubStep(6);
      }
      break;
    case 6: {
      accel.z = std::max(accel.z - 0.3f * mSpeed, -1.0f);
      // With speed 1 at level 0, the 40 from the aim becomes 44.7, then 49.1, and is held at 50.
      // Later the acceleration sinks to -1 and slows the dash, though never below 35.
      Velocity().z = std::clamp(Velocity().z + accel.z * mSpeed, 35.0f, 50.0f);
      FVECTOR step{};
      // The velocity is kept along z and turned into the world each frame, so the clamp above
      // works on the forward speed alone.
      EmSubRotateVecY(&step, static_cast<float>(mTurnYaw) / ENEMY_YAW16_PER_RAD, &Velocity());
      EmSubMoveVelocity(mSpeed, this, &step, 0);
      // The trail shortens with the time left: 40 frames left draw it 20 long.
      TrailMatrix(&mEffectMtx, this, mTimer * 0.5f);
      // A touch leaves almost no time, so the countdown below ends the dash through its usual
      // path, effects included.
      if (BodyContact()) mTimer = 0.01f;
      if (EmSubCountDown(mSpeed, &mTimer)) {
        for (int i = 0; i < 3; ++i) mEffects[i].Kill();
        SetRoutineMotion(8);
        // Another dash needs both a roll under 75 and a repeat left.
        if (gMtRandom.GetFloat() * 100.0f < 75.0f && mRepeat > 0) {
          --mRepeat;
          SetSubStep(7);
        } else {
          // Cleared so that the landing does not start with the dash's speed.
          Velocity() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
          SetSubStep(9);
        }
      }
      break;
    }
    case 7:
      mTimer = 60.0f;
      SetSubStep(8);
      break;
    case 8:
      // Going back to substep 2 aims at where the player is now.
      if (EmSubCountDown(mSpeed, &mTimer)) SetSubStep(2);
      break;
    case 9:
      if (GlideFlyAndLand(false)) ChangeRoutine(0);  // the landing of a glide
      break;
    default:
      KernelAssert(false, "false", kSource, 459);
      break;
  }
}
