// The player's pad input: its own copy of the pad words, the stick against the camera and the
// player's facing, the command matcher over CommandDataTbl, the stick sectors and the button mash.
#include <algorithm>
#include <bit>

#include "game/enemy/CEnemySetCtrl.h"
#include "game/core/CGameMediator.h"
#include "game/player/CPlayer.h"
#include "high/work/CView.h"
#include "low/CPad.h"
#include "low/KernelAssert.h"
#include "low/KernelCConfigData.h"
#include "low/KernelStep.h"
#include "win32/WinKeyboard.h"

namespace {

// Pad and keyboard state becomes command bits here in two stages. UpdatePadInput copies the words
// and sticks into mInput and derives the camera yaw and stick quadrant; UpdateCommand then walks
// CommandDataTbl and lets MatchCommand advance one SCommandWork record per command, so it needs
// the input refreshed first. The table is built at compile time from short step patterns, and its
// indices are also used directly by the conditions and the reset methods. Angles are 16-bit, a
// full turn being 0x10000, and rely on wrapping when subtracted.
constexpr const char* SOURCE = "game/CPlayerCommand";

// Step flags.
enum : uint16_t {
  // The low bits choose the kind of test, and MatchCommandStep tries them in this order. The three
  // high bits choose the pad word of a button step, or how a charge step ends.
  STEP_BUTTON = 0x1,
  STEP_STICK = 0x2,
  STEP_CHARGE = 0x4,
  STEP_RAPID = 0x8,
  STEP_HELD = 0x2000,
  STEP_RELEASED = 0x4000,
  STEP_PRESSED = 0x8000,
};

// Answers of a step test.
enum : int {
  // STEP_PROGRESS leaves the verdict to work->result. STEP_WAIT wipes the record at whatever step
  // it is, while STEP_NO wipes it only at the first step.
  STEP_NO = 0,
  STEP_DONE = 1,
  STEP_PROGRESS = 2,
  STEP_WAIT = 3,
};

constexpr float kChargeMax = 10000.0f;
constexpr int kRapidCount = 12;

// The window of 2 makes stick and button coincide. The pass that tests the button in the same
// frame takes it to 1, and the first pass of the next frame takes it to 0 and restarts, so the
// stick is tested afresh each frame.
constexpr SCommandStep Stick(uint16_t code) { return SCommandStep{0x2002, 0, code, 0, 2}; }
constexpr SCommandStep Press(uint16_t button) { return SCommandStep{0x8001, button, 0, 0, 0}; }
constexpr SCommandStep Held(uint16_t button) { return SCommandStep{0x2001, button, 0, 0, 0}; }
// Matches on the frame the button goes up, provided the charge has reached the given time; an
// earlier release drops the attempt.
constexpr SCommandStep ReleaseCharge(uint16_t button, uint16_t frames) {
  return SCommandStep{0x4004, button, 0, frames, 0};
}
// A held charge fires once, on the frame the charge completes (its record then starts over).
constexpr SCommandStep HeldCharge(uint16_t button, uint16_t frames) {
  return SCommandStep{0xA004, button, 0, frames, 0};
}
// Matches from press number threshold + 1 on, as long as no pause between presses exceeds gap. The
// pair {13, 6} needs seven presses.
constexpr SCommandStep Rapid(uint16_t button, uint16_t gap, uint16_t threshold) {
  return SCommandStep{0x0008, button, gap, threshold, 0};
}

// The (gap, threshold) pairs of each rapid-press group, in order.
constexpr uint16_t kRapidPairs[kRapidCount][2] = {{13, 6}, {13, 3}, {11, 3}, {9, 3},  {1, 60}, {9, 2},
                                                  {10, 3}, {9, 4},  {6, 5},  {4, 7},  {1, 60}, {1, 60}};

struct Patterns {
  SCommandStep steps[PL_COMMAND_NUM][2];
};

constexpr Patterns MakePatterns() {
  Patterns p{};
  const auto two = [&p](int no, SCommandStep a, SCommandStep b) {
    p.steps[no][0] = a;
    p.steps[no][1] = b;
  };
  two(0, Stick(0x10), Press(PAD_TRIANGLE));
  two(1, Stick(0x40), Press(PAD_TRIANGLE));
  two(2, Stick(0x10), Press(PAD_CIRCLE));
  two(3, Stick(0x40), Press(PAD_CIRCLE));
  two(4, Press(PAD_TRIANGLE), ReleaseCharge(PAD_TRIANGLE, 90));
  two(5, Stick(0x10), Press(PAD_TRIANGLE));
  two(6, Stick(0xF0), Press(PAD_TRIANGLE));
  two(7, Press(PAD_SQUARE), ReleaseCharge(PAD_SQUARE, 90));
  two(8, Press(PAD_CIRCLE), ReleaseCharge(PAD_CIRCLE, 90));
  // Held instead of Press lets the step pass even if the button went down earlier. With a charge
  // time of 0, the command then matches on any release.
  two(9, Held(PAD_SQUARE), ReleaseCharge(PAD_SQUARE, 0));
  two(10, Held(PAD_CIRCLE), ReleaseCharge(PAD_CIRCLE, 0));
  two(11, Stick(0x10), Press(PAD_SQUARE));
  two(12, Stick(0x40), Press(PAD_SQUARE));
  p.steps[13][0] = Press(PAD_SQUARE);
  two(14, Stick(0x80), Press(PAD_CIRCLE));
  two(15, Stick(0x20), Press(PAD_CIRCLE));
  // Each button owns kRapidCount consecutive commands: 16 to 27, 28 to 39 and 40 to 51. MakeTable
  // and ResetMashCommands repeat these bounds as plain numbers, so all three must move together.
  for (int i = 0; i < kRapidCount; ++i) {
    p.steps[16 + i][0] = Rapid(PAD_TRIANGLE, kRapidPairs[i][0], kRapidPairs[i][1]);
    p.steps[28 + i][0] = Rapid(PAD_SQUARE, kRapidPairs[i][0], kRapidPairs[i][1]);
    p.steps[40 + i][0] = Rapid(PAD_CIRCLE, kRapidPairs[i][0], kRapidPairs[i][1]);
  }
  two(52, Press(PAD_TRIANGLE), HeldCharge(PAD_TRIANGLE, 90));
  two(53, Press(PAD_SQUARE), HeldCharge(PAD_SQUARE, 90));
  two(54, Stick(0x90), Press(PAD_CIRCLE));
  two(55, Stick(0x30), Press(PAD_CIRCLE));
  two(56, Stick(0x80), Press(PAD_SQUARE));
  two(57, Stick(0x20), Press(PAD_SQUARE));
  return p;
}

constexpr Patterns kPatterns = MakePatterns();

// Conditions by command: 0 always, 1 lock-on held, 2 not dashing, 3 the laser in the gun slot.
constexpr uint16_t kConditions[PL_COMMAND_NUM] = {
    1, 1, 1, 1, 0, 0, 0, 0, 2, 3, 3, 1, 1, 0, 1, 1,                      // 0..15
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 16..39
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                                  // 40..51
    0, 0, 1, 1, 1, 1,                                                    // 52..57
};

struct Table {
  SCommandData entries[PL_COMMAND_NUM];
};

constexpr Table MakeTable() {
  Table t{};
  for (int i = 0; i < PL_COMMAND_NUM; ++i) {
    // Has to agree with MakePatterns. A command with one step counted as two would go on to a
    // zeroed step, which answers STEP_NO, and would never match.
    const bool oneStep = i == 13 || (i >= 16 && i <= 51);
    // The entry points into kPatterns instead of copying the steps, so kPatterns needs static
    // storage. The 1 is holdFrames: a match is reported for a single frame.
    t.entries[i] = SCommandData{static_cast<uint16_t>(oneStep ? 1 : 2), kConditions[i], 1, kPatterns.steps[i]};
  }
  return t;
}

constexpr Table kTable = MakeTable();

// The pad mask the key configuration assigns to a logical button (Start is never reassigned).
uint16_t KeyMask(uint16_t button) {
  if (button == PAD_START) return PAD_START;
  return gConfigData.keys[gConfigData.GetKeyIndex(button)];
}

uint16_t CameraYaw() {
  const CView* view = CView::GetCurrent();
  const CCamera* camera = view != nullptr ? view->GetCamera() : nullptr;
  return camera != nullptr ? static_cast<uint16_t>(camera->GetYaw()) : 0;
}

// Takes a wrapped difference and accepts 45 degrees either way, both ends included. For yaws
// 0x7000 and 0x9000 the difference 0xE000 wraps to -0x2000, which still counts as inside.
bool InSector(int16_t value) { return value >= -0x2000 && value <= 0x2000; }

// x degrees as a 16-bit angle, rounded by adding 0.5 and truncated toward zero.
int Degrees16(float degrees) { return static_cast<int>(degrees * 65536.0f / 360.0f + 0.5f); }

bool BattleOn() {
  const CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr && mediator->mpEnemySetCtrl != nullptr && mediator->mpEnemySetCtrl->IsBattleActive(3);
}

}  // namespace

// An array cannot be initialized from another array, so the entries are listed one by one. A new
// command needs its E(n) here too; a forgotten one at the end stays zeroed, and UpdateCommand
// skips it for having no steps.
const SCommandData CommandDataTbl[PL_COMMAND_NUM] = {
#define E(i) kTable.entries[i]
    E(0),  E(1),  E(2),  E(3),  E(4),  E(5),  E(6),  E(7),  E(8),  E(9),  E(10), E(11), E(12), E(13), E(14),
    E(15), E(16), E(17), E(18), E(19), E(20), E(21), E(22), E(23), E(24), E(25), E(26), E(27), E(28), E(29),
    E(30), E(31), E(32), E(33), E(34), E(35), E(36), E(37), E(38), E(39), E(40), E(41), E(42), E(43), E(44),
    E(45), E(46), E(47), E(48), E(49), E(50), E(51), E(52), E(53), E(54), E(55), E(56), E(57),
#undef E
};

// ---- Button tests ----

bool CPlayer::IsPressed(uint16_t button) const {
  // The configured mask may hold several bits, and then all of them must be set. The mask != 0
  // test is needed because an empty mask would otherwise compare equal every time.
  const uint16_t mask = KeyMask(button);
  return (mask != 0 && (mInput.mPadTrg & mask) == mask) || WinKeyIsPressed(mask);
}

bool CPlayer::IsHeld(uint16_t button) const {
  const uint16_t mask = KeyMask(button);
  return (mask != 0 && (mInput.mPadOn & mask) == mask) || WinKeyIsDown(mask);
}

bool CPlayer::IsReleased(uint16_t button) const {
  const uint16_t mask = KeyMask(button);
  return (mask != 0 && (mInput.mPadRel & mask) == mask) || WinKeyIsReleased(mask);
}

// ---- The pad read ----

int CPlayer::ReadPadWords(uint16_t* on, uint16_t* old) const {
  int port = -1;
  uint16_t keysOn = 0;
  uint16_t keysOld = 0;
  // Without a split, the pad on port 0 is merged with the keyboard. During a split, only a split
  // player under its own control reads a pad, port 1, without the keyboard. In other cases the
  // result is -1 and the output words are left untouched.
  if (mSplitFlag == 0) {
    port = 0;
    keysOn = WinKeyGetOn();
    keysOld = WinKeyGetOld();
  } else if (mSplitHold == 1 && mOwnControl == 1 && IsSplitPlayer()) {
    port = 1;
  }
  if (port < 0) return -1;
  *on = static_cast<uint16_t>(CPad::GetOn(port) | keysOn);
  *old = static_cast<uint16_t>(CPad::GetOld(port) | keysOld);
  return port;
}

bool CPlayer::IsPressedNow(uint16_t button) const {
  uint16_t on = 0;
  uint16_t old = 0;
  // Works from the pad itself and not from mInput, so it still sees a press while UpdatePadInput
  // keeps mInput zeroed. Either the raw button or its configured mask will do.
  const uint16_t trigger = ReadPadWords(&on, &old) >= 0 ? static_cast<uint16_t>(on & ~old) : 0;
  const uint16_t mask = KeyMask(button);
  return (trigger & button) != 0 || (mask != 0 && (trigger & mask) == mask) || WinKeyIsPressed(mask);
}

void CPlayer::UpdatePadInput() {
  KernelStep("CPlayer::UpdatePadInput");
  SPlayerInput& in = mInput;
  const CGameMediator* mediator = GetGameMediator();
  // Returning here also leaves the camera yaw and stick quadrants as they were on the last frame
  // that was read.
  if ((mediator != nullptr && mediator->mEventLock == 1) || mHoldFlag != 0) {
    in.mPadOn = in.mPadOld = in.mPadTrg = in.mPadRel = 0;
    in.mStickAngle[0] = in.mStickAngle[1] = 0;
    in.mStickPower[0] = in.mStickPower[1] = 0;
    return;
  }
  uint16_t on = 0;
  uint16_t old = 0;
  if (const int port = ReadPadWords(&on, &old); port >= 0) {
    in.mPadOn = on;
    in.mPadOld = old;
    in.mPadTrg = on & ~old;
    in.mPadRel = old & ~on;
    for (int stick = 0; stick < 2; ++stick) {
      in.mStickAngle[stick] = CPad::GetStickAngle(port, stick);
      in.mStickPower[stick] = CPad::GetStickPower(port, stick);
    }
  }

  const bool neutral = GetStickState() == 2;
  if (mHoldYaw != 0.0f) {
    // HoldInputYaw stored the stick angle plus 0x8000, so this is the turn since then. The camera
    // yaw stays frozen until the stick goes neutral or turns by more than 0xAAB, about 15 degrees,
    // which keeps a held direction steady across a camera change.
    const int16_t turned = static_cast<int16_t>(mHoldYawRef - in.mStickAngle[1] - 0x8000);
    if (neutral || turned < -0xAAB || turned > 0xAAB) {
      mHoldYaw = 0.0f;
      mCameraYaw = CameraYaw();
    }
  } else {
    mCameraYaw = CameraYaw();
  }
  if (!(IsSplitPlayer() && mSplitHold != 0)) in.mFaceToCamera = static_cast<uint16_t>(mYaw - mCameraYaw);
  mPrevStickQuad = mStickQuad;
  // Subtracting 0x6000 centres the quarters on the axes: 0x8000 falls in quarter 0, 0xC000 in 1, 0
  // in 2 and 0x4000 in 3. The value 4 stands for a neutral stick.
  mStickQuad = neutral ? 4 : static_cast<int32_t>(static_cast<uint16_t>(in.mStickAngle[1] - 0x6000) >> 14);
}

void CPlayer::HoldInputYaw() {
  mHoldYaw = 1.0f;
  mHoldYawRef = static_cast<uint16_t>(mInput.mStickAngle[1] + 0x8000);
}

// ---- Commands ----

int CPlayer::UpdateCommand() {
  KernelStep("CPlayer::UpdateCommand");
  // The bits last for one frame. Command 52, for example, lands in word 1 as bit 20. A command
  // whose condition fails is not stepped at all, so its record stays frozen until the condition
  // holds again.
  mCommandBits[0] = mCommandBits[1] = 0;
  for (int no = 0; no < PL_COMMAND_NUM; ++no) {
    const SCommandData& entry = CommandDataTbl[no];
    if (entry.steps == 0) continue;
    if (IsCommandEnabled(no, entry.condition) && MatchCommand(&mCommandWork[no], &entry, entry.pattern)) {
      mCommandBits[no >> 5] |= 1u << (no & 31);
    }
  }
  return mCommandBits[0] != 0 || mCommandBits[1] != 0 ? 1 : 0;
}

bool CPlayer::IsCommandEnabled(int no, int condition) const {
  switch (condition) {
    case 0:
      return true;
    case 1: {
      const uint16_t mask = KeyMask(PAD_R1);
      return mask != 0 && (mInput.mPadOn & mask) == mask;
    }
    case 2:
      return mAction != eActDash;
    case 3:
      // The clamp keeps an out-of-range mGunSlot from indexing outside mWeaponId. Command 10 needs
      // style 1 on top of the weapon.
      return mWeaponId[std::clamp(mGunSlot, 0, PL_WEAPON_SLOTS - 1)] == 7 && (mStyle == 1 || no != 10);
    default:
      KernelAssert(false, "false", SOURCE, __LINE__);
      return false;
  }
}

bool CPlayer::MatchCommand(SCommandWork* work, const SCommandData* entry, const SCommandStep* pattern) {
  // After a match, the remaining hold frames report true without looking at the input. With a hold
  // of 1 the counter drops to 0 here and matching resumes at once.
  if (work->hold != 0 && --work->hold != 0) return true;
  const int last = entry->steps - 1;
  // At most one pass per step: a passed step moves on to the next within the frame.
  for (int pass = 0; pass <= last; ++pass) {
    // The window is counted in passes, not frames, and runs out before the step is tested, so an
    // expired command can start again in this same pass. A window of 0 means no time limit.
    if (work->window != 0 && --work->window == 0) *work = SCommandWork{};
    const int step = work->step;
    const int answer = MatchCommandStep(work, &pattern[step]);
    bool advance = false;
    switch (answer) {
      case STEP_NO:
        if (step == 0) *work = SCommandWork{};
        return false;
      case STEP_DONE:
        if (step == last) {
          // The timer outlives the reset so that the length of the charge can still be read after
          // the match.
          const float timer = work->timer;
          *work = SCommandWork{};
          work->timer = timer;
          work->hold = static_cast<uint8_t>(entry->holdFrames & 0xFF);
          return true;
        }
        advance = true;
        break;
      case STEP_PROGRESS:
        // Result 1 keeps the record, so the command matches again on later frames while the state
        // lasts. Result 2 below wipes it, so the command matches once and then needs its first
        // step again.
        if (work->result == 1) {
          if (step == last) return true;
          advance = true;
        } else if (work->result == 2) {
          if (step == last) {
            *work = SCommandWork{};
            return true;
          }
          advance = true;
        } else {
          return false;
        }
        break;
      case STEP_WAIT:
        *work = SCommandWork{};
        return false;
      default:
        return false;
    }
    if (!advance) return false;
    work->window = pattern[step].window;
    work->step = static_cast<uint8_t>(step + 1);
  }
  return false;
}

int CPlayer::MatchCommandStep(SCommandWork* work, const SCommandStep* step) {
  const uint16_t flags = step->flags;
  // A stick step carries no button: only the button, charge and rapid steps look up a mask.
  const bool stickStep = (flags & STEP_BUTTON) == 0 && (flags & STEP_STICK) != 0;
  const uint16_t mask = stickStep ? 0 : KeyMask(step->button);
  const SPlayerInput& in = mInput;
  if (flags & STEP_BUTTON) {
    uint16_t source = 0;
    // Later tests override earlier ones: held wins over released, and released over pressed.
    if (flags & STEP_PRESSED) source = in.mPadTrg;
    if (flags & STEP_RELEASED) source = in.mPadRel;
    if (flags & STEP_HELD) source = in.mPadOn;
    const uint16_t needed = mask & ~PAD_START;
    return (source & needed) == needed ? STEP_DONE : STEP_NO;
  }
  if (flags & STEP_STICK) {
    if (GetStickState() == 2) return STEP_NO;
    const int16_t w = GetStickYaw();
    const bool locked = mLockFlag != 0;
    // Yaw minus stick yaw, so zero means the stick points exactly along the given yaw.
    const auto forward = [w](int16_t a) { return InSector(static_cast<int16_t>(a - w)); };
    const auto back = [w](int16_t a) { return InSector(static_cast<int16_t>(a - w - 0x8000)); };
    bool done = false;
    switch (step->value & 0xF0) {
      case 0xF0:
        done = true;
        break;
      case 0x10:
        done = forward(mYaw);
        break;
      case 0x40:
        done = back(mYaw);
        break;
      case 0x80:
        done = locked ? forward(mLockYaw) : forward(mYaw);
        break;
      case 0x20:
        done = locked ? back(mLockYaw) : back(mYaw);
        break;
      case 0x90:
        // The battle test binds only to the unlocked branch: with a lock the direction alone
        // decides, and without one the command is refused during battle.
        done = locked ? forward(mLockYaw) : forward(mYaw) && !BattleOn();
        break;
      case 0x30:
        done = locked ? back(mLockYaw) : back(mYaw) && !BattleOn();
        break;
      default:
        break;
    }
    return done ? STEP_DONE : STEP_NO;
  }
  if (flags & STEP_CHARGE) {
    const float threshold = step->threshold;
    const bool held = mask != 0 && (in.mPadOn & mask) == mask;
    if (!held) {
      if (work->timer < threshold) return STEP_WAIT;
      const bool released = mask != 0 && (in.mPadRel & mask) == mask;
      return (flags & STEP_RELEASED) && released ? STEP_DONE : STEP_WAIT;
    }
    // The frame of the press already counts, because the charge step runs in the same frame. At a
    // time rate of 1, a charge of 90 is full on the 90th held frame.
    work->timer = std::min(work->timer + TimeRate(), kChargeMax);
    work->result = 0;
    if (work->timer >= threshold) {
      work->flags |= 1;
      // In a charge step STEP_PRESSED means fire once when full, and STEP_HELD alone means match
      // on each frame while full. With neither, the step stays silent until the release.
      work->result = (flags & STEP_PRESSED) ? 2 : (flags & STEP_HELD) ? 1 : 0;
    }
    return STEP_PROGRESS;
  }
  if (flags & STEP_RAPID) {
    const int threshold = step->threshold;
    if (mask != 0 && (in.mPadTrg & mask) == mask) {
      work->timer = 0.0f;
      ++work->presses;
      if (work->presses > threshold) {
        // Holding the count at threshold + 1 keeps a long mash from wrapping the 8-bit counter,
        // while still reading as reached.
        work->presses = static_cast<uint8_t>(threshold + 1);
        work->result = 1;
      } else {
        work->result = 0;
      }
      return STEP_PROGRESS;
    }
    if (work->presses == 0) return STEP_NO;
    work->timer += TimeRate();
    if (work->timer > step->value) {
      work->timer = 0.0f;
      work->presses = 0;
      return STEP_NO;
    }
    work->result = work->presses > threshold ? 1 : 0;
    return STEP_PROGRESS;
  }
  return STEP_NO;
}

void CPlayer::ClearCommandCharge(int no) {
  // The step is kept, so a button that is still down begins charging again from zero without a new
  // press.
  mCommandWork[no].timer = 0.0f;
  mCommandWork[no].flags &= ~1;
}

void CPlayer::ResetCommand(int no) {
  SCommandWork& work = mCommandWork[no];
  const uint8_t flags = work.flags;
  work = SCommandWork{};
  // Only the charge-full mark survives; step, timer, window and press count start over.
  work.flags = flags & 1;
}

void CPlayer::ResetMashCommands(uint16_t button) {
  int first = -1;
  if (button == PAD_TRIANGLE) first = 16;
  if (button == PAD_SQUARE) first = 28;
  if (button == PAD_CIRCLE) first = 40;
  if (first < 0) return;
  for (int no = first; no < first + 11; ++no) ResetCommand(no);
}

void CPlayer::ResetInput() {
  mInput.mPadOn = mInput.mPadOld = mInput.mPadTrg = mInput.mPadRel = 0;
  mInput.mStickAngle[0] = mInput.mStickAngle[1] = 0;
  mInput.mStickPower[0] = mInput.mStickPower[1] = 0;
  mCommandBits[0] = mCommandBits[1] = 0;
  for (int no = 0; no < PL_COMMAND_NUM; ++no) ResetCommand(no);
}

// ---- Stick sectors ----

int CPlayer::GetStickSectorToYaw(int16_t yaw) const {
  if (GetStickState() == 2) return 4;
  const float h = mStickHalfAngle;
  // Measured from the stick to the given yaw. With a half angle of 45 degrees, 0 is the front
  // sector from -8191 to 8192, 2 the rear beyond about 135 degrees, and 1 and 3 the negative and
  // positive sides. A neutral stick gives 4.
  const int b = static_cast<int16_t>(yaw - GetStickYaw());
  const int front = Degrees16(h);
  const int frontNeg = Degrees16(-h);
  const int side = Degrees16(180.0f - h);
  const int sideNeg = Degrees16(-(180.0f - h));
  if (b >= frontNeg && b <= front) return 0;
  if (b >= sideNeg && b < frontNeg) return 1;
  if (b > side || b < sideNeg) return 2;
  return 3;
}

int CPlayer::GetStickForeBack() const {
  if (GetStickState() == 2) return 4;
  const int16_t w = GetStickYaw();
  // Answers with the codes of GetStickSectorToYaw, but the sides are not told apart: they return
  // 4, like a neutral stick.
  if (InSector(static_cast<int16_t>(mYaw - w))) return 0;
  if (InSector(static_cast<int16_t>(mYaw - w - 0x8000))) return 2;
  return 4;
}

// ---- Button mash ----

void CPlayer::StartButtonMash(int, uint16_t goal) {
  mMashGoal = goal;
  mMashCount = 0;
  mMashResult = 0;
}

int CPlayer::GetMashScore() const {
  constexpr uint16_t kFaceAndShoulders =
      PAD_TRIANGLE | PAD_CROSS | PAD_SQUARE | PAD_CIRCLE | PAD_L1 | PAD_R1 | PAD_L2 | PAD_R2;
  const int presses = std::popcount(static_cast<unsigned>(mInput.mPadTrg & kFaceAndShoulders));
  // Two new buttons and a change of stick quadrant in one frame score 5. Letting the stick go
  // neutral counts as a change too.
  return (mStickQuad != mPrevStickQuad ? 1 : 0) + 2 * presses;
}

bool CPlayer::UpdateButtonMash(uint8_t* score) {
  // Once decided, the mash scores nothing more and repeats its answer until StartButtonMash clears
  // the result.
  if (mMashResult != 0) {
    *score = 0;
    return mMashResult == 1;
  }
  const int gained = GetMashScore();
  *score = static_cast<uint8_t>(gained);
  // Saturating keeps the 16-bit count from wrapping back below the goal. The goal has to be
  // exceeded, so a goal of 10 needs 11 points.
  mMashCount = static_cast<uint16_t>(std::min(mMashCount + gained, 0xFFFF));
  if (mMashCount > mMashGoal) {
    mMashResult = 1;
    return true;
  }
  return false;
}
