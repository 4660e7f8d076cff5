// The pendulum-weight boss's movement and attack actions.
#include <algorithm>
#include <cmath>

#include "game/core/CAppli.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/EnemyBody.h"
#include "game/enemy/em030/CEm030.h"
#include "game/enemy/em030/CEm030Shl00.h"
#include "game/enemy/em030/CEm030Shl01.h"
#include "game/player/CPlayer.h"
#include "high/effect/CEffectBase.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"
#include "high/work/CPadVibe.h"
#include "high/work/CView.h"
#include "low/KernelAssert.h"

namespace {

// Runs the boss's current action for one frame. RunAction picks a routine by mAction, and the
// routines here keep their place in CWork::mStep[1], where 0 means just entered. Steps are timed
// by counters that move by mFrameStep, and by the trigger bytes and motion end of mBodyTable[0].
// Handing over normally goes through ChangeAction, but the turn-about writes mAction and the step
// itself to enter the leap or the middle of the long walk. mTimer and mTimer2 are shared between
// actions, so a value left by one must be reset before another relies on it.
constexpr const char* kSource = "game/CEm030";
// Attack desire gained per unit of mFrameStep, indexed by mPhase. It is used only when
// UpdateAttackDesire returns false.
constexpr float kDefaultDesire[3] = {2.0f, 3.0f, 4.0f};
// Percent chances compared with Roll() and indexed by mLevel (0 to 3), like the other two summon
// tables; kLeapChance goes by mPhase instead.
constexpr float kLongWalkSummon[4] = {0.0f, 50.0f, 100.0f, 100.0f};
constexpr float kTurnAboutSummon[4] = {0.0f, 0.0f, 0.0f, 100.0f};
constexpr float kLeapChance[3] = {0.0f, 40.0f, 40.0f};
constexpr float kShockSummon[4] = {0.0f, 0.0f, 50.0f, 100.0f};
// The highest shell index of a volley, not its count, because the loops in ActBurst include it.
// Level 0 fires shells 0 to 6, which is seven, while level 3 is cut to twelve by the loop's own
// limit.
constexpr int kFirstVolley[4] = {6, 8, 10, 12};
constexpr int kSecondVolley[4] = {2, 2, 3, 4};

// With no player in the room the answer is false, so callers that test for absence, as ActLongWalk
// does before stopping, take that branch.
bool PlayerIn(const FVECTOR& origin, int16_t facing, uint16_t width, float range) {
  CPlayer* player = Em030Player();
  if (player == nullptr) return false;
  FVECTOR target = player->mPos;
  target.w = 1.0f;
  return UtilCheckViewCone(&target, &origin, facing, width, range);
}

float Roll() { return gMtRandom.GetFloat() * 100.0f; }

}  // namespace

void Em030Shake(int axes, int amplitude, int frames) {
  if (CView* view = CView::GetCurrent()) view->SetVib(axes, amplitude, frames, 0);
}

// Returns a pointer to the live matrix, never null, so lights and effects can be attached to it
// without a test.
const FMATRIX* Em030BoneMatrix(const CEm030* boss, int bone) {
  const CBone* b = boss->GetBone(bone);
  return b != nullptr && b->mpWorld != nullptr && bone < boss->mBodyBoneCount ? b->mpWorld : &boss->mBodyMatrix;
}

// Stagger, flinch and head flinch share one routine, as do the three combo blows; these must tell
// their cases apart by mAction. Numbers 12 to 14 have no routine and end in the assertion.
void CEm030::RunAction() {
  switch (mAction) {
    case EM030_ACT_STAND: ActStand(); break;
    case EM030_ACT_WALK: ActWalk(); break;
    case EM030_ACT_LONG_WALK: ActLongWalk(); break;
    case EM030_ACT_STOP: ActStop(); break;
    case EM030_ACT_TURN_ABOUT: ActTurnAbout(); break;
    case EM030_ACT_STAGGER:
    case EM030_ACT_FLINCH:
    case EM030_ACT_HEAD_FLINCH: ActStagger(); break;
    case EM030_ACT_HEAD_STAGGER: ActHeadStagger(); break;
    case EM030_ACT_KNOCK_DOWN: ActKnockDown(); break;
    case EM030_ACT_DEATH: ActDeath(); break;
    case EM030_ACT_APPROACH: ActApproach(); break;
    case EM030_ACT_BURST: ActBurst(); break;
    case EM030_ACT_SWIPE: ActSwipe(); break;
    case EM030_ACT_SPIN: ActSpin(); break;
    case EM030_ACT_LEAP: ActLeap(); break;
    case EM030_ACT_SHOCK: ActShock(); break;
    case EM030_ACT_LANDING: ActLanding(); break;
    case EM030_ACT_RISING: ActRising(); break;
    case EM030_ACT_PHASE: ActPhase(); break;
    case EM030_ACT_SUMMON: ActSummon(); break;
    case EM030_ACT_COMBO1:
    case EM030_ACT_COMBO2:
    case EM030_ACT_COMBO3: ActCombo(); break;
    case EM030_ACT_STAMP: ActStamp(); break;
    default: KernelAssert(false, "false", kSource, 847); break;
  }
}

void CEm030::Flash(int bone, const SLightParam& param, bool effect) {
  const FMATRIX* at = Em030BoneMatrix(this, bone);
  mLight.SetParam(&param, at, true);
  mLight.ApplyParam();
  mLight.Update();
  mLight.AddToMgr(gAppli.mpLightMgr);
  if (!effect) return;
  if (CEffectBase* e = CEffectBase::Create(3, 379, nullptr, 0x10)) e->SetParent(nullptr, at, 3);
}

// ---- Movement ----

void CEm030::ActStand() {
  if (CWork::mStep[1] == 0) {
    ClearActionWork();
    CWork::mStep[1] = 1;
  }
  // In phase 1 at a frame step of 1 the fallback adds 3 a frame, so 30 frames give 90. This
  // routine never leaves the stand itself.
  if (!UpdateAttackDesire()) mAttackDesire += kDefaultDesire[mPhase] * mFrameStep;
}

void CEm030::ActWalk() {
  if (CWork::mStep[1] == 0) {
    ClearActionWork();
    mTimer = 300.0f;
    mTimeUp = 0;
    CWork::mStep[1] = 1;
  }
  if (!UpdateAttackDesire()) mAttackDesire += kDefaultDesire[mPhase] * mFrameStep;
  TurnToPlayer(1274.0f);
  mTimer -= mFrameStep;
  if (mTimer < 0.0f) mTimeUp = 1;
  // The time limit is only noted in mTimeUp and acted on at the end of the motion, so the walk is
  // not cut in mid-stride.
  if (mBodyTable[0].IsEnd() && mTimeUp != 0) ChangeAction(EM030_ACT_STAND);
  MoveByMotion(mFacing);
}

// Only the nearest weight is tested. If it lies outside the cone the answer is false, even when a
// farther one is inside.
bool CEm030::WeightInCone(uint16_t width, float range) const {
  const CEm030Shl01* weight = FindNearestWeight();
  if (weight == nullptr) return false;
  FVECTOR target = weight->mPos;
  target.w = 1.0f;
  return UtilCheckViewCone(&target, &mPos, mFacing, width, range);
}

void CEm030::ActApproach() {
  if (CWork::mStep[1] == 0) {
    ClearActionWork();
    mTimer = 300.0f;
    CWork::mStep[1] = 1;
  }
  TurnToPlayer(1274.0f);
  // A weight in reach starts the combo just as the player does, which lets the boss strike at its
  // own weights. If neither comes into reach within about 300 frames, it gives up and stands.
  if (PlayerIn(mPos, mFacing, 0x471C, 550.0f) || WeightInCone(0x471C, 550.0f)) {
    ChangeAction(EM030_ACT_COMBO1);
  } else {
    mTimer -= mFrameStep;
    if (mTimer < 0.0f) ChangeAction(EM030_ACT_STAND);
  }
  MoveByMotion(mFacing);
}

void CEm030::ActLongWalk() {
  // The step as it was on entry, kept for the movement test at the end. The entry frame and the
  // blend steps 50 and 51 therefore do not move the body, even if the step changes below.
  const uint8_t step = CWork::mStep[1];
  if (step == 0) {
    ClearActionWork();
    mTimer = 0.0f;
    mTimer2 = 180.0f;
    if (Roll() < kLongWalkSummon[mLevel]) SummonWeight(1);
    CWork::mStep[1] = 1;
  }
  switch (CWork::mStep[1]) {
    case 1:
      // mTimer starts at 0, so the first subtraction takes it below zero and this step passes
      // within the entry frame.
      mTimer -= mFrameStep;
      if (mTimer < 0.0f) {
        CWork::mStep[1] = 2;
        mTimer = 30.0f;
        mTurnCount = 0;
        mTimeUp = 0;
      }
      break;
    case 2:
      TurnToPlayer(637.0f);
      mTimer -= mFrameStep;
      if (mTimer < 0.0f) {
        // Cleared as the charge begins, so that a hit landed earlier does not stop the steering in
        // step 3.
        mLanded = 0;
        CWork::mStep[1] = 3;
      }
      break;
    case 3:
      if (mLanded == 0) TurnToPlayer(218.0f);
      mTimer2 -= mFrameStep;
      if (mTimer2 < 0.0f) mTimeUp = 1;
      // The course is decided only when the motion raises this trigger, and the order matters:
      // time up comes first, then a wall, then a player behind. The limit of three turns applies
      // only to the player behind; a wall turns the boss regardless, though that turn is counted
      // too. If no case holds, the walk goes on.
      if (TakeTrigger(1, 1)) {
        if (mTimeUp != 0) {
          ChangeAction(EM030_ACT_STOP);
        } else if (IsWallAhead()) {
          ChangeAction(EM030_ACT_TURN_ABOUT);
        } else if (mTurnCount < 3 && PlayerIn(mPos, static_cast<int16_t>(mFacing + 0x8000), 0x8000, 3000.0f)) {
          ChangeAction(EM030_ACT_TURN_ABOUT);
        } else if (!PlayerIn(mPos, mFacing, 0x8000, 3000.0f)) {
          ChangeAction(EM030_ACT_STOP);
        }
      }
      break;
    // ActTurnAbout enters here, past the steps that set mTimer2 and mTurnCount, so a turn does not
    // restart the time limit or the turn count.
    case 50:
      mTimer = 4.0f;
      CWork::mStep[1] = 51;
      break;
    case 51:
      mTimer -= mFrameStep;
      // mTimer is already negative when step 2 takes over, so after a turn-about that step turns
      // for one frame instead of about 30.
      if (mTimer < 0.0f) CWork::mStep[1] = 2;
      break;
    default:
      KernelAssert(false, "false", kSource, 1500);
      break;
  }
  if (step >= 1 && step <= 3 && !mBodyTable[0].IsLoop()) MoveByMotion(mFacing);
  if (TakeTrigger(4, 1)) CEffectBase::CreateStd(3, 793, Em030BoneMatrix(this, 0));
  // The trigger's value is itself the body bone for the effect, with 0 meaning none. That is why
  // it is read directly and not through TakeTrigger, which matches a single value.
  if (const uint8_t v = mBodyTable[0].GetTrigger(0, 1); v != 0) {
    mBodyTable[0].ClearTrigger(0, 1);
    CPadVibe::Request(0, 1, 10, 5, 0);
    CEffectBase::CreateStd(3, 792, Em030BoneMatrix(this, v));
  }
}

void CEm030::ActStop() {
  if (CWork::mStep[1] == 0) {
    ClearActionWork();
    CWork::mStep[1] = 1;
  }
  if (mBodyTable[0].IsEnd()) ChangeAction(RestAction());
  MoveByMotion(mFacing);
}

void CEm030::ActTurnAbout() {
  switch (CWork::mStep[1]) {
    case 0:
      ClearActionWork();
      mTimer = 0.0f;
      ++mTurnCount;
      // The heading before the turn. The movement at the end uses it, so the body keeps sliding
      // the old way while mFacing comes round.
      mSavedYaw = mFacing;
      if (Roll() < kTurnAboutSummon[mLevel]) SummonWeight(1);
      CWork::mStep[1] = 1;
      break;
    case 1:
      mTimer -= mFrameStep;
      if (mTimer < 0.0f) {
        mTimer = 60.0f;
        CWork::mStep[1] = 2;
      }
      break;
    case 2: {
      mTimer -= mFrameStep;
      if (mTimer > 0.0f) {
        // The unsigned cast makes the turn run in one direction only: a rest of -0x4000 is read as
        // 0xC000 and goes the long way round.
        const float rest = static_cast<float>(static_cast<uint16_t>(GetTurnToPlayer()));
        // Spreads the remaining angle over the remaining frames. For half a turn with 59 frames
        // left this is 32768 / 59, about 555 a frame. The test above keeps the divisor positive.
        const float turn = std::min(rest / mTimer, 1820.0f);
        mFacing = static_cast<int16_t>(mFacing + static_cast<int32_t>(turn * mFrameStep));
      } else {
        CWork::mStep[1] = 3;
      }
      break;
    }
    case 3:
      if (TakeTrigger(1, 1) && Roll() < kLeapChance[mPhase]) {
        // The leap is entered by hand with its own table and start values. Step 0 makes ActLeap do
        // its setup on the next frame, and the return skips this frame's movement.
        SetBodyTableEx(3, 6, 0, 10);
        mAction = EM030_ACT_LEAP;
        CWork::mStep[1] = 0;
        return;
      }
      if (mBodyTable[0].IsEnd()) {
        SetBodyTableEx(0, 7, 111, 4);
        mAction = EM030_ACT_LONG_WALK;
        // Step 50 resumes the long walk after a short wait; step 0 would start it afresh and roll
        // for another summon.
        CWork::mStep[1] = 50;
        return;
      }
      break;
    default:
      KernelAssert(false, "false", kSource, 1620);
      break;
  }
  if (TakeTrigger(2, 1)) {
    Em030Shake(2, 30, 10);
    CPadVibe::Request(0, 1, 50, 10, 0);
    CEffectBase::CreateStd(3, 793, &mBodyMatrix);
  }
  MoveByMotion(mSavedYaw);
}

void CEm030::ActLeap() {
  if (CWork::mStep[1] == 0) {
    ClearActionWork();
    mTimer = 0.0f;
    CWork::mStep[1] = 1;
  }
  mTimer += mFrameStep;
  if (mTimer >= 0.0f && mTimer < 30.0f) TurnToPlayer(1820.0f);
  const uint8_t t1 = mBodyTable[0].GetTrigger(0, 1);
  if (t1 == 1) {
    mWork.mAir = 1;
  } else if (t1 == 2) {
    FVECTOR ground = mPos;
    // Works on a copy, so mPos is untouched when no ground is found. The trigger is not cleared
    // here, so the test is repeated on later frames while it still reads 2.
    if (UtilSetOnGround(0.0f, &ground, nullptr, this)) {
      mPos = ground;
      ChangeAction(EM030_ACT_LANDING);
      Em030Shake(2, 50, 20);
      CPadVibe::Request(0, 1, 120, 30, 0);
      CEffectBase::CreateStd(3, 793, &mBodyMatrix);
    }
  }
  MoveByMotion(mFacing);
  if (TakeTrigger(4, 1)) CEffectBase::CreateStd(3, 793, Em030BoneMatrix(this, 0));
}

void CEm030::ActLanding() {
  if (CWork::mStep[1] == 0) {
    ClearActionWork();
    CWork::mStep[1] = 1;
  }
  if (mBodyTable[0].GetTrigger(0, 2) == 1) TurnToPlayer(963.0f);
  if (mBodyTable[0].IsEnd()) ChangeAction(RestAction());
}

// ---- Attacks ----

void CEm030::ActCombo() {
  if (CWork::mStep[1] == 0) {
    ClearActionWork();
    mTimer = 0.0f;
    CWork::mStep[1] = 1;
  }
  mTimer += mFrameStep;
  if (mTimer > 0.0f && mTimer < 20.0f) TurnToPlayer(1092.0f);
  // Kept because ChangeAction below may replace mAction. The end test compares the two, so a combo
  // blow just started is not at once sent back to rest.
  const int action = mAction;
  if (action != EM030_ACT_COMBO3) {
    // The trigger is consumed before the range is checked, so each one gives a single chance to
    // chain. The step to action + 1 relies on the three combo numbers being consecutive.
    if (TakeTrigger(1, 1) && (PlayerIn(mPos, mFacing, 0xC000, 550.0f) || WeightInCone(0xC000, 550.0f))) {
      ChangeAction(action + 1);
    }
  } else if (TakeTrigger(1, 1)) {
    Em030Shake(2, 40, 30);
    CPadVibe::Request(0, 1, 90, 10, 0);
    CEffectBase::CreateStd(3, 790, &mBodyMatrix);
  }
  if (TakeTrigger(4, 1)) Flash(action == EM030_ACT_COMBO2 ? 14 : 21, kEm030AttackLight, true);
  if (mAction == action && mBodyTable[0].IsEnd()) ChangeAction(RestAction());
  MoveByMotion(mFacing);
}

void CEm030::ActSwipe() {
  switch (CWork::mStep[1]) {
    case 0:
      ClearActionWork();
      mTimer = 0.0f;
      CWork::mStep[1] = 1;
      [[fallthrough]];
    case 1:
      mTimer -= mFrameStep;
      if (mTimer < 0.0f) {
        mTimer = 15.0f;
        CWork::mStep[1] = 2;
      }
      break;
    case 2:
      // The boss aims only during this step, 16 frames at a frame step of 1 (15 down to below 0).
      // After that its facing is fixed until the motion ends.
      TurnToPlayer(1365.0f);
      mTimer -= mFrameStep;
      if (mTimer < 0.0f) CWork::mStep[1] = 3;
      break;
    case 3:
      if (mBodyTable[0].IsEnd()) ChangeAction(RestAction());
      break;
    default:
      KernelAssert(false, "false", kSource, 2100);
      break;
  }
  if (TakeTrigger(2, 1)) CEffectBase::CreateStd(3, 791, &mBodyMatrix);
}

void CEm030::ActSpin() {
  switch (CWork::mStep[1]) {
    case 0:
      ClearActionWork();
      mTimer = 40.0f;
      CWork::mStep[1] = 1;
      [[fallthrough]];
    case 1:
      mTimer -= mFrameStep;
      if (mTimer < 0.0f) {
        mTimer = 30.0f;
        mSpinStart = mFacing;
        mSpinAngle = 0.0f;
        CWork::mStep[1] = 2;
      }
      break;
    case 2:
      // Half a turn over the 30 frames, the fractions kept so that it adds up exactly.
      mTimer -= mFrameStep;
      if (mTimer < 0.0f) {
        CWork::mStep[1] = 3;
      } else {
        mSpinAngle += 1092.2667f * mFrameStep;
        // Worked out from the starting yaw each frame, so rounding does not build up. The cast
        // wraps as angles do: 8192 plus 32768 gives 40960, stored as -24576.
        mFacing = static_cast<int16_t>(mSpinStart + static_cast<int32_t>(std::lround(mSpinAngle)));
      }
      break;
    case 3:
      if (mBodyTable[0].IsEnd()) ChangeAction(RestAction());
      break;
    default:
      KernelAssert(false, "false", kSource, 2200);
      break;
  }
  if (TakeTrigger(4, 1)) Flash(14, kEm030AttackLight, true);
}

void CEm030::ActRising() {
  if (CWork::mStep[1] == 0) {
    ClearActionWork();
    if (CEffectBase* e = CEffectBase::Create(3, 363, nullptr, 0x10)) {
      e->SetParent(nullptr, Em030BoneMatrix(this, 5), 3);
      e->mEndFlag = 1;
      mRisingEffect = e;
    }
    CWork::mStep[1] = 1;
  }
  if (mBodyTable[0].IsEnd()) ChangeAction(RestAction());
}

void CEm030::ActShock() {
  switch (CWork::mStep[1]) {
    case 0:
      ClearActionWork();
      if (Roll() < kShockSummon[mLevel]) SummonWeight(2);
      CWork::mStep[1] = 1;
      [[fallthrough]];
    case 1:
      if (mBodyTable[0].GetTrigger(0, 1) == 1) {
        Em030Shake(2, 30, 60);
        CPadVibe::Request(0, 1, 64, 60, 0);
        mShockEffect = CEffectBase::CreateLink(3, 323, Em030BoneMatrix(this, 21), 1, 0x10);
        // The trigger is read without clearing it, so moving to step 2 is what keeps the shake and
        // effect from being started again.
        CWork::mStep[1] = 2;
      }
      break;
    case 2:
      if (mBodyTable[0].IsEnd()) ChangeAction(RestAction());
      break;
    default:
      KernelAssert(false, "false", kSource, 2400);
      break;
  }
}

void CEm030::ActStamp() {
  if (CWork::mStep[1] == 0) {
    ClearActionWork();
    if (CountFreeWeightSlots() == 0) {
      ChangeAction(RestAction());
      // Without this return the step would be set to 1 for the action just entered, which would
      // then miss its setup.
      return;
    }
    mCnt = 3;
    CWork::mStep[1] = 1;
  }
  if (TakeTrigger(1, 1)) {
    Em030Shake(2, 60, 40);
    CPadVibe::Request(0, 1, 128, 10, 0);
  }
  if (mBodyTable[0].IsEnd()) {
    // Counts the plays of the motion. The first two ends find 3 and 2 and replay it; the third
    // finds 1, drops the weight and leaves, so the boss stamps three times.
    const int old = mCnt--;
    if (old >= 2) {
      SetBodyTable(3, 15);
    } else if (old == 1) {
      SummonWeight(0);
      ChangeAction(RestAction());
    }
  }
}

void CEm030::ActBurst() {
  switch (CWork::mStep[1]) {
    case 0:
      ClearActionWork();
      // The long walk also uses mTimer2; a value left there would push the player before trigger 4
      // starts the blast.
      mTimer2 = 0.0f;
      CEffectBase::Create(3, 442, Em030BoneMatrix(this, 3), 0x10);
      CWork::mStep[1] = 1;
      [[fallthrough]];
    case 1:
      if (TakeTrigger(1, 1)) {
        CWork::mStep[1] = 2;
        for (int i = 0; i <= kFirstVolley[mLevel] && i < 12; ++i) {
          // First-volley shells leave from third-model bones 6 to 17 and the second volley from 14
          // to 17. A bone the model lacks is passed as null.
          CBone* bone = 6 + i < mThirdBoneCount ? mpThirdBones[6 + i] : nullptr;
          CEm030Shl00::Create(bone, i, this);
        }
      }
      break;
    case 2:
      if (TakeTrigger(1, 1)) {
        for (int i = 0; i <= kSecondVolley[mLevel] && i < 4; ++i) {
          CBone* bone = 14 + i < mThirdBoneCount ? mpThirdBones[14 + i] : nullptr;
          CEm030Shl00::Create(bone, i, this);
        }
      }
      if (TakeTrigger(3, 1)) CEffectBase::CreateStd(3, 193, &mBodyMatrix);
      if (mBodyTable[0].IsEnd()) {
        ChangeAction(RestAction());
        EndAuxTable();
      }
      break;
    default:
      KernelAssert(false, "false", kSource, 2600);
      break;
  }
  if (TakeTrigger(4, 1)) {
    mTimer2 = 190.0f;
    mBlast = 4.7f;
  }
  // The action test ends the push as soon as the burst has handed over, even if time is left in
  // mTimer2.
  if (mAction == EM030_ACT_BURST && mTimer2 > 0.0f) {
    mTimer2 -= mFrameStep;
    mBlast *= 1.0f;
    if (CPlayer* player = Em030Player()) {
      FVECTOR d{player->mPos.x - mPos.x, player->mPos.y - mPos.y, player->mPos.z - mPos.z, 0.0f};
      const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
      if (length > 0.0f) {
        // Scales the offset to a length of mBlast per frame. With the player at (300, 0, 400) from
        // the boss, the length is 500 and k is 0.0094, so the push is (2.82, 0, 3.76), 4.7 long. A
        // length of zero has no direction and is skipped.
        const float k = mBlast * mFrameStep / length;
        player->mPos.x += d.x * k;
        player->mPos.y += d.y * k;
        player->mPos.z += d.z * k;
        player->mPos.w = 1.0f;
      }
    }
  }
}
