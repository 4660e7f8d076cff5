// The boss's decisions: after hits and staggers, standing and watching, and the teleport
// combinations.
#include "game/enemy/com/CComEm008.h"

#include "high/work/CMtRandom.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "game/CComEm008";
constexpr int kLineHitFront = 1287;
constexpr int kLineHitBack = 1367;
constexpr int kLineWatch = 1803;
constexpr int kLineStaggered = 2385;

// Think-step bytes of a combination: its step, the attack number it started last and how many
// attacks it has started.
enum : int {
  COMBO_STEP = 0,
  COMBO_ATTACK = 1,
  COMBO_COUNT = 2,
};
enum : uint8_t {
  COMBO_START = 0,
  COMBO_PRELUDE = 1,
  COMBO_STRIKING = 2,
  COMBO_RETURNING = 3,
};

}  // namespace

// Turns the column into the number that RunThenCounter passes to SetAction. Only columns 0 and 1
// depend on afterStagger: 57 after a plain hit, 67 after a stagger. An unexpected column asserts
// with the caller's line and gives -1, which the caller skips.
int32_t CComEm008::CounterThink(bool afterStagger, int line) const {
  switch (GetColumn()) {
    case 0:
    case 1: return afterStagger ? 67 : 57;
    case 2:
    case 3: return 67;
    case 4: return 68;
    case 5: return 69;
    default: KernelAssert(false, "false", kSource, line); return -1;
  }
}

int32_t CComEm008::DrawAttack() { return gMtRandom.GetFloat() < 0.5f ? 69 : 70; }

// Starts the given action, then waits until GetAction reports another one before choosing the
// follow-up. It needs mThinkStep[0] to be 0 on entry.
void CComEm008::RunThenCounter(int32_t action, bool afterStagger, int line) {
  if (mThinkStep[0] == 0) {
    ChangeAction(action);
    mThinkStep[0] = 1;
  } else if (mThinkStep[0] == 1 && GetAction() != action) {
    if (const int32_t next = CounterThink(afterStagger, line); next >= 0) SetAction(next);
  }
}

void CComEm008::ThinkHitFront() { RunThenCounter(0, false, kLineHitFront); }

void CComEm008::ThinkHitBack() { RunThenCounter(1, false, kLineHitBack); }

void CComEm008::ThinkStaggered() { RunThenCounter(30, true, kLineStaggered); }

void CComEm008::ThinkWatch008() {
  if (mThinkStep[0] == 0) {
    mStaggerCount = 0;
    ChangeAction(15);
    mThinkStep[0] = 1;
  }
  UpdateAttackDesire();
  const uint16_t d = SubAngle(mTargetAngle, GetYaw());
  // Adding a quarter turn maps the front half onto positive signed values: d = 0x2000 gives 0x6000
  // and passes, while d = 0x4000 gives 0x8000, which is negative, and counts as behind.
  if (static_cast<int16_t>(static_cast<uint16_t>(d + 0x4000)) > 0) {
    if (CheckPowerUpTrigger()) {
      SetAction(40);
    } else if (IsAttackReady()) {
      TryAttack(3.0f);
    }
    return;
  }
  // The player is behind: vanish, or a combination that grows with the column.
  switch (GetColumn()) {
    case 0:
    case 1: SetAction(57); break;
    case 2:
    case 3: SetAction(56); break;
    case 4: SetAction(60); break;
    case 5: SetAction(61); break;
    default: KernelAssert(false, "false", kSource, kLineWatch); break;
  }
}

// Steps through an optional action 72, count attacks, action 73 and finally SetAction(23).
// ThinkCombo60, for example, runs 72, one drawn attack, the same attack again, then 73.
void CComEm008::RunCombo(bool prelude, int count, bool repeat) {
  uint8_t& step = mThinkStep[COMBO_STEP];
  auto startAttack = [&] {
    // With repeat, only the first attack is drawn; later ones reuse the stored number. Without it,
    // each attack is a new draw, so the same one can still come up twice.
    const int32_t attack =
        repeat && mThinkStep[COMBO_COUNT] > 0 ? static_cast<int32_t>(mThinkStep[COMBO_ATTACK]) : DrawAttack();
    mThinkStep[COMBO_ATTACK] = static_cast<uint8_t>(attack);
    ++mThinkStep[COMBO_COUNT];
    ChangeAction(attack);
    step = COMBO_STRIKING;
  };
  switch (step) {
    case COMBO_START:
      if (prelude) {
        ChangeAction(72);
        step = COMBO_PRELUDE;
      } else {
        startAttack();
      }
      break;
    case COMBO_PRELUDE:
      if (GetAction() != 72) startAttack();
      break;
    case COMBO_STRIKING:
      // The stored number tells when the running attack has ended, so it must be written before
      // this step is entered.
      if (GetAction() == mThinkStep[COMBO_ATTACK]) break;
      if (mThinkStep[COMBO_COUNT] < count) {
        startAttack();
      } else {
        ChangeAction(73);
        step = COMBO_RETURNING;
      }
      break;
    case COMBO_RETURNING:
      if (GetAction() != 73) SetAction(23);
      break;
    default: break;
  }
}

void CComEm008::ThinkCombo56() { RunCombo(true, 1, false); }
void CComEm008::ThinkCombo60() { RunCombo(true, 2, true); }
void CComEm008::ThinkCombo61() { RunCombo(true, 3, false); }
void CComEm008::ThinkCombo67() { RunCombo(false, 1, false); }
void CComEm008::ThinkCombo68() { RunCombo(false, 2, true); }
void CComEm008::ThinkCombo69() { RunCombo(false, 3, false); }
