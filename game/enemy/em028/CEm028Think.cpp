// The seizing boss's think: attack sequences, the weighted sequence choice, the eight interrupt
// flags, the reaction codes of the AI base, the guard answer and the power-up effects.
#include <algorithm>

#include "game/core/CGameMediator.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/em028/CEm028.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

constexpr const char* kSource = "game/CEm028";

// Each sequence lists think steps, not actions, and must end with 23, EM028_THINK_END, where
// NextStep stops reading. Through kEm028StepAction this first one runs actions 0, 30, 1, 32, 0, 3,
// 23 and 28.
constexpr int32_t kSeq0[] = {0, 17, 1, 18, 0, 3, 11, 15, 23};
constexpr int32_t kSeq1[] = {0, 3, 18, 2, 17, 3, 11, 2, 17, 15, 23};
constexpr int32_t kSeq2[] = {0, 3, 11, 12, 10, 2, 18, 17, 23};
constexpr int32_t kSeq3[] = {0, 9, 16, 13, 13, 5, 17, 15, 23};
constexpr int32_t kSeq4[] = {0, 9, 16, 13, 13, 13, 2, 18, 15, 23};
constexpr int32_t kSeq5[] = {0, 9, 16, 13, 12, 13, 12, 13, 2, 17, 3, 10, 23};
constexpr int32_t kSeq6[] = {0, 7, 21, 17, 15, 23};
constexpr int32_t kSeq7[] = {0, 11, 7, 21, 18, 12, 10, 15, 23};
constexpr int32_t kSeq8[] = {4, 0, 23};
constexpr int32_t kSeq9[] = {11, 23};
constexpr int32_t kSeq10[] = {11, 12, 10, 23};
constexpr int32_t kSeq15[] = {11, 7, 21, 18, 12, 10, 23};

// The actions during which the boss is guarded by its own state.
bool SelfGuarded(int a) { return a == 7 || a == 8 || a == 9 || a == 27 || a == 33 || a == 34; }
bool Between(int a, int lo, int hi) { return a >= lo && a <= hi; }
// The actions that F6 and F7 wait through.
bool Busy(int a) { return Between(a, 7, 21) || Between(a, 27, 29) || Between(a, 33, 38); }

}  // namespace

// The index is the sequence number that kEm028Choice holds. Numbers 11 to 14 reuse the lists of 3
// to 6, so a far choice can share them with a near one.
const std::array<const int32_t*, EM028_SEQUENCES> kEm028Sequences = {
    kSeq0, kSeq1, kSeq2, kSeq3, kSeq4, kSeq5, kSeq6, kSeq7, kSeq8, kSeq9, kSeq10, kSeq3, kSeq4, kSeq5, kSeq6, kSeq15};

// Near 0-7, far 8-15; weights in percent.
const SEm028Choice kEm028Choice[9] = {
    {{0, 1, 2, 3, 4, 5, 6, 7}, {80, 20, 0, 0, 0, 0, 0, 0}, {8, 9, 10, 11, 12, 13, 14, 15}, {50, 50, 0, 0, 0, 0, 0, 0}},
    {{0, 1, 2, 3, 4, 5, 6, 7}, {20, 0, 0, 60, 20, 0, 0, 0}, {8, 9, 10, 11, 12, 13, 14, 15}, {50, 0, 50, 0, 0, 0, 0, 0}},
    {{0, 1, 2, 3, 4, 5, 6, 7}, {10, 0, 0, 20, 0, 0, 70, 0}, {8, 9, 10, 11, 12, 13, 14, 15}, {50, 0, 0, 0, 0, 0, 50, 0}},
    {{0, 1, 2, 3, 4, 5, 6, 7}, {20, 60, 20, 0, 0, 0, 0, 0}, {8, 9, 10, 11, 12, 13, 14, 15}, {30, 30, 40, 0, 0, 0, 0, 0}},
    {{0, 1, 2, 3, 4, 5, 6, 7}, {0, 20, 0, 0, 60, 20, 0, 0}, {8, 9, 10, 11, 12, 13, 14, 15}, {30, 0, 0, 20, 50, 0, 0, 0}},
    {{0, 1, 2, 3, 4, 5, 6, 7}, {0, 10, 0, 0, 20, 0, 20, 50}, {8, 9, 10, 11, 12, 13, 14, 15}, {30, 0, 0, 0, 0, 0, 20, 50}},
    {{0, 1, 2, 3, 4, 5, 6, 7}, {20, 20, 60, 0, 0, 0, 0, 0}, {8, 9, 10, 11, 12, 13, 14, 15}, {20, 0, 80, 0, 0, 0, 0, 0}},
    {{0, 1, 2, 3, 4, 5, 6, 7}, {0, 0, 20, 0, 20, 60, 0, 0}, {8, 9, 10, 11, 12, 13, 14, 15}, {20, 0, 0, 10, 20, 50, 0, 0}},
    {{0, 1, 2, 3, 4, 5, 6, 7}, {0, 0, 10, 0, 0, 20, 0, 70}, {8, 9, 10, 11, 12, 13, 14, 15}, {20, 0, 0, 0, 0, 0, 0, 80}},
};

// Steps 14 and 22 bypass the table (their teleport is action 9).
const uint16_t kEm028StepAction[EM028_THINK_END] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  22, 23,
                                                    24, 25, 9,  28, 29, 30, 32, 33, 34, 35, 9};

// Restarts both tables and the sub-step for the new action. An action number out of range changes
// nothing.
void CEm028::StartAction(int action) {
  if (!KernelAssertMsg(action >= 0 && action < EM028_ACTIONS, "false", "Em028 mActionStatus Err.", kSource, 3915)) {
    return;
  }
  // An interrupt may end the hold that its own exits have not undone (the hold is on from its
  // first frame until one of them clears the ticket).
  if (mActionStatus == 36 && action != 36 && mSeizeTicket != 0 && CWork::mStep[2] == 1) LeaveHold();
  // The history shifts from the oldest up, before mActionStatus is overwritten; Interrupt reads
  // mActionPrev to see whether action 9 came just before.
  mActionPrev2 = mActionPrev;
  mActionPrev = mActionStatus;
  mActionStatus = action;
  mRootMotion = action == 12 ? 1 : 0;
  mTable[0].SetTable(0, action);
  mTable[1].SetTable(0, action);
  // Cleared only now, because the hold test above needs the old sub-step.
  CWork::mStep[2] = 0;
  if (CModel* body = mDraw[0].GetModel()) {
    if ((action >= 12 && action <= 15) || action == 32) {
      body->ShowPart(1);
    } else {
      body->HidePart(1);
    }
  }
  // Action 35 fills both gauges and raises their limits to 350 and 300, five times the usual 70
  // and 60. The next action sets only the limits back; the gauge values are not touched here.
  if (action == 35) {
    mDamageResult.gauge1 = 350.0f;
    mDamageResult.gauge2 = 300.0f;
    mDamageParam.calc.gauge1Max = 350.0f;
    mDamageParam.calc.gauge2Max = 300.0f;
  } else {
    mDamageParam.calc.gauge1Max = 70.0f;
    mDamageParam.calc.gauge2Max = 60.0f;
  }
  mGrabWindow = 0;
}

void CEm028::StartStep() {
  if (mThinkStep == EM028_THINK_END) {
    KernelAssert(false, "false", kSource, 3823);
    return;
  }
  if (mThinkStep > EM028_THINK_END) {
    KernelAssert(false, "false", kSource, 3827);
    return;
  }
  StartAction(kEm028StepAction[mThinkStep]);
  mStepCounter = 0;
  // Guarded hits are counted per think step, so the limits in SetAction start afresh here.
  mGuardedHits = 0;
}

// Returns true while the sequence goes on. On the end marker it returns false but has already
// started action 0, so a caller need not start it; without a sequence it returns false and starts
// nothing.
bool CEm028::NextStep() {
  if (mSequence < 0) return false;
  const int32_t entry = kEm028Sequences[static_cast<size_t>(mSequence)][mSequencePos];
  bool more = true;
  if (entry == EM028_THINK_END) {
    mThinkStep = 0;
    more = false;
    mSequence = -1;  // nothing is read past the end marker
  } else {
    mThinkStep = static_cast<uint8_t>(entry);
  }
  ++mSequencePos;
  StartStep();
  mActionTime = 0.0f;
  return more;
}

// Draws a sequence by weight from the near or far half of the block that Index() selects. In block
// 1, near, the weights 20, 0, 0, 60, 20 and a roll of 50 give the sums 20, 20, 20, 80, so entry 3
// is taken.
bool CEm028::ChooseSequence() {
  const int roll = static_cast<int>(gMtRandom.GetU32() % 100u);
  const SEm028Choice& block = kEm028Choice[Index()];
  const uint8_t* seq = mFar != 0 ? block.far : block.near;
  const float* weight = mFar != 0 ? block.farWeight : block.nearWeight;
  float sum = 0.0f;
  for (int i = 0; i < 8; ++i) {
    sum += weight[i];
    // The test is strict, so an entry of weight 0 is never taken, even on a roll of 0; as each
    // half adds up to 100, a roll of 0 to 99 finds an entry.
    if (sum > static_cast<float>(roll)) {
      if (!KernelAssert(seq[i] != 255, "false", kSource, mFar != 0 ? 5343 : 5328)) {
        mSequence = 0;
      } else {
        mSequence = static_cast<int8_t>(seq[i]);
      }
      break;
    }
  }
  mSequencePos = 0;
  return NextStep();
}

void CEm028::Continue() {
  // A sequence at its end has started action 0 itself; without a sequence start it here.
  const bool hadSequence = mSequence >= 0;
  if (hadSequence && NextStep()) return;
  mSequence = -1;
  mSequencePos = 0;
  mThinkStep = 0;
  if (!hadSequence) {
    StartStep();
    mActionTime = 0.0f;
  }
}

void CEm028::EndSequence(int thinkStep) {
  mSequence = -1;
  mSequencePos = 0;
  mThinkStep = static_cast<uint8_t>(thinkStep);
  StartStep();
  mActionTime = 0.0f;
}

// Phase follows hp: exactly 5000 is already phase 1 and exactly 2000 is phase 2. The roar is asked
// for only on the way from phase 0 to 1, so a single drop from above 5000 to 2000 or less does not
// raise it.
void CEm028::UpdatePhase() {
  const float hp = mDamageResult.hp;
  if (hp > 5000.0f) {
    mPhase = 0;
  } else if (hp > 2000.0f) {
    if (mPhase == 0 && mRoarDone == 0) mFlags[EM028_F_ROAR] = 1;
    mPhase = 1;
  } else {
    mPhase = 2;
  }
}

bool CEm028::Interrupt() {
  const int a = mActionStatus;
  int flag = -1;
  // The lowest set flag wins and is the only one handled in this call; the others wait for a later
  // one.
  for (int f = 0; f < EM028_FLAGS; ++f) {
    if (mFlags[f] != 0) {
      flag = f;
      break;
    }
  }
  int next = -1;
  switch (flag) {
    case EM028_F_DEATH:
      mFlags[flag] = 0;
      next = 21;
      break;
    case EM028_F_HEAVY:
    case EM028_F_LIGHT: {
      mFlags[flag] = 0;
      const bool heavy = flag == EM028_F_HEAVY;
      // The flag is already cleared, so hits during these actions are dropped, not kept for later.
      if (a == 7 || a == 8 || a == 9 || a == 12 || a == 33 || a == 34) break;
      if (a == 10) {
        next = 11;
      } else if (a == 11) {
        next = 10;
      } else if (a >= 13 && a <= 15) {
        next = heavy ? 14 : 13;
      } else {
        if (a == 28) StopSatellites();
        next = heavy ? 12 : ((gMtRandom.GetU32() & 1u) == 0 ? 11 : 10);
      }
      break;
    }
    case EM028_F_LAST_SATELLITE:
      mFlags[flag] = 0;
      if (Between(a, 7, 16) || Between(a, 33, 37)) break;
      next = 16;
      break;
    case EM028_F_GUARDED:
      mFlags[flag] = 0;
      if (a == 7 || a == 8 || a == 9 || a == 17 || a == 18 || a == 33 || a == 34) break;
      mThinkStep = 8;
      next = 8;
      break;
    case EM028_F_REACTION_OUT:
      mFlags[flag] = 0;
      if (a == 10 || a == 11) {
        mThinkStep = 19;
        next = 33;
      } else if (a >= 12 && a <= 15) {
        mThinkStep = 20;
        next = 34;
      }
      break;
    case EM028_F_REFILL:
    case EM028_F_ROAR: {
      const uint8_t step = flag == EM028_F_REFILL ? 14 : 22;
      if (mThinkStep == step) {
        mFlags[flag] = 0;
        break;
      }
      // Unlike the flags above, this one stays set while the boss is busy and is tried again on a
      // later call.
      if (Busy(a)) break;
      mThinkStep = step;
      mFlags[flag] = 0;
      // Action 9 comes first, unless it was the action just before the present one; then 27 or 38
      // starts directly.
      next = mActionPrev == 9 ? (flag == EM028_F_REFILL ? 27 : 38) : 9;
      break;
    }
    default:
      KernelAssert(false, "false", kSource, 5708);
      return false;
  }
  if (next < 0) return false;
  StartAction(next);
  mStepCounter = 0;
  mActionTime = 0.0f;
  mSequence = -1;
  mSequencePos = 0;
  // The action it ended may have finished in this frame: its done flag must not choose a new
  // sequence over the one just started.
  mDone = 0;
  return true;
}

// Flags come before the normal course: only when Interrupt starts nothing does a finished action
// lead to a new sequence.
void CEm028::ThinkCheck() {
  bool any = false;
  for (uint8_t f : mFlags) any = any || f != 0;
  if (any && Interrupt()) return;
  if (mDone == 0) return;
  if (!ChooseSequence()) {
    mThinkStep = 0;
    StartStep();
  }
  mDone = 0;
  mActionTime = 0.0f;
}

// ---- Reaction codes, hits and the guard ----

void CEm028::SetAction(int32_t code) {
  // Codes only raise flags here; the change of action waits for Interrupt, called from ThinkCheck.
  switch (code) {
    case 0:
    case 1:
    case 4:
    case 7:
    case 8:
    case 10:
    case 11:
    case 12:
      mFlags[EM028_F_LIGHT] = 1;
      break;
    case 2:
    case 3:
      mFlags[EM028_F_HEAVY] = 1;
      break;
    case 20:
    case 21:
      mFlags[EM028_F_DEATH] = 1;
      break;
    case 16: {
      if (SelfGuarded(mActionStatus)) break;
      ++mGuardedHits;
      static constexpr uint8_t kLimit[3] = {5, 3, 2};
      // The count must exceed the limit: in phase 0 the sixth guarded hit of a step raises the
      // flag, in phase 1 the fourth, in phase 2 the third. In action 28 hits are counted but raise
      // nothing.
      if (mGuardedHits > kLimit[mPhase] && mActionStatus != 28) mFlags[EM028_F_GUARDED] = 1;
      break;
    }
    case 5:
    case 6:
    case 9:
    case 13:
    case 14:
    case 15:
    case 17:
    case 18:
    case 19:
    case 22:
      break;
    default:
      KernelAssert(false, "false", kSource, 4867);
      break;
  }
}

void CEm028::OnReaction(const SAttackStatus* status, IActor*) {
  if (status != nullptr) mFreeze = status->hitStop;
}

void CEm028::OnDamageMode2(const SAttackStatus* status, IActor* attacker) {
  if (status == nullptr || attacker == nullptr || mpActionState == nullptr || mState == COM_STATE_FINAL) return;
  mDamageRecord = *status;
  if (CComAction::GetActionParam1() == 1) SetAction(COM_ACT_GUARD_HIT);
  const int32_t gravityOff = CComAction::GetAirFlag();
  if (gravityOff == 0) {
    SetAction(22);
  } else if (gravityOff == 1 && CComAction::GetActionParam2() != 0) {
    SetAction(COM_ACT_AIR_HANG);
  }
}

// Only hit type 0 is reported as a guard hit. During a self-guarded action the hit ends here;
// otherwise it is handed on to PassGuardedHit.
void CEm028::OnGuard(const SAttackStatus* status, IActor* attacker) {
  if (status == nullptr || attacker == nullptr || mState == COM_STATE_FINAL) return;
  mDamageRecord = *status;
  mHitMemory = 15.0f;
  if (status->hitType == 0) SetAction(COM_ACT_GUARD_HIT);
  if (SelfGuarded(mActionStatus)) return;
  PassGuardedHit(status, attacker);
}

// Answers 2 while the boss guards itself or a satellite lives, and 0 once neither holds.
int32_t CEm028::GuardAnswer() const { return SelfGuarded(mActionStatus) || mLiveSatellites > 0 ? 2 : 0; }

void CEm028::BeginPowerUp() {
  // A live effect is not made twice, while the sound plays on each call.
  if (mPowerUpEffect.Get() == nullptr && mpBody[1] != nullptr) {
    if (CEffectBase* e = CEffectBase::Create(3, 220, nullptr, 0x10)) {
      e->SetParent(nullptr, mpBody[1]->mpWorld, 1);
      mPowerUpEffect = e;
    }
  }
  gMseGrm.PlaySe3d(0, 91, mPos, 0, 0, 0);
}

void CEm028::EndPowerUp() {
  mPowerUpEffect.Kill();
  // This closing effect is placed at the bone's matrix and its reference is not kept, so
  // mPowerUpEffect has no hold on it.
  if (mpBody[1] != nullptr) CEffectBase::Create(3, 220, mpBody[1]->mpWorld, 0x10);
  gMseGrm.PlaySe3d(0, 93, mPos, 0, 0, 0);
}
