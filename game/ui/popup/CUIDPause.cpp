/*
 * Runs the pause menu on three nested steps: mStep[0] for set-up and failure, mStep[1] for
 * opening, menu and closing, mStep[2] for the list or one of two confirmations. Pad input is read
 * only in the menu phase. A choice moves mCursor and starts the closing; mResult is copied from
 * mCursor only after the closing phase, so the owner cannot act on a choice too early. List and
 * confirmations share one model, whose parts are shown, hidden and coloured anew on each menu
 * move.
 */
#include "game/ui/popup/CUIDPause.h"

#include "game/core/CSystemData.h"
#include "game/ui/UIDCommon.h"
#include "high/work/CWorkTrans.h"
#include "low/CPad.h"
#include "low/GraphEnv.h"
#include "low/KernelAssert.h"

namespace {

constexpr char kSource[] = "game/CUIDPause";
constexpr int kItems = 6;
// The part of each item, by cursor value.
constexpr int kItemPart[kItems] = {2, 3, 4, 5, 7, 6};
constexpr uint8_t kAllItems = 0x3F;
// In the mission-21 mode neither saving (1) nor the second way out (3) is offered.
constexpr uint8_t kMission21Items = 0x35;
constexpr int kFirstConfirmPart = 8;
constexpr int kLastConfirmPart = 14;
constexpr uint32_t kColourEnabled = UID_GREY_DIM;
constexpr uint32_t kColourDisabled = 0x80202040;
// Lit but disabled: each colour byte is twice that of kColourDisabled, and it does not pulse.
constexpr uint32_t kColourLitDisabled = 0x80404080;
constexpr int kAlphaStep = 12;
constexpr int kFullAlpha = 128;
constexpr float kOpenFrame = 12.0f;
constexpr float kCloseFrame = 20.0f;
constexpr float kClosedFrame = 30.0f;
constexpr int kDisabledSound = 19;
constexpr int kConfirmSound = 25;

enum : uint8_t {
  STEP_SETUP = 0,
  STEP_RUN = 1,
  STEP_FAILED = 2,  // the set-up failed: result 5 (resume), nothing drawn
};

enum : uint8_t {
  PHASE_START = 0,
  PHASE_OPENING = 1,
  PHASE_MENU = 2,
  PHASE_CLOSING = 3,
  PHASE_DONE = 4,
};

enum : uint8_t {
  MENU_LIST = 0,
  MENU_CONFIRM_QUIT = 1,
  MENU_CONFIRM_RETRY = 2,
};

// The parts of the two confirmations: question parts, then yes and no.
struct SConfirmParts {
  int question[2];
  int yes;
  int no;
};
// The first question part for quitting is part 4, the same part that shows the quit item in the
// list (kItemPart[2]).
constexpr SConfirmParts kConfirm[2] = {{{4, 13}, 8, 9}, {{12, 14}, 10, 11}};

}  // namespace

// Bit 6 of the frame counter picks the direction and the lower six bits the distance. Counts 0 to
// 63 rise from 0xA0 to 0xDF, 64 to 127 fall from 0xE0 to 0xA1, and 128 starts at 0xA0 again.
uint32_t UidPulseColour() {
  const uint32_t c = static_cast<uint32_t>(gGraphEnv.frameCounter) & 0xFF;
  const uint32_t v = (c & 0x40) != 0 ? 0xE0 - (c & 0x3F) : 0xA0 + (c & 0x3F);
  return 0x80000000u | v << 16 | v << 8 | v;
}

CUIDPause* CUIDPause::Create(SLoadOne* file, int cursor) {
  CWorkPull pull;
  CUIDPause* screen = pull.Start<CUIDPause>(UID_WORK_LIST, file, cursor);
  if (screen == nullptr) return nullptr;
  pull.UseBoneFrames(&screen->mBoneFrames);
  pull.AllocBones(screen->mBones, kBones);
  return pull.End() ? screen : nullptr;
}

bool CUIDPause::SetUp() {
  mLayout.ResetRoot();
  mLayout.mDraw.SetTexMode(DRAW_TEX_OWN);
  if (!mLayout.SetModel(mpFile, 1, 0, kBones) || !mLayout.AttachMotion(mpFile, 2, mBones)) return false;
  mLayout.SetFrontLevel(0);
  mAlpha = 0;
  mEnabled = gSystemData.GetU8(SYSTEM_DATA_PALACE_MODE) != 0 ? kMission21Items : kAllItems;
  CModel* model = mLayout.GetModel();
  for (int item = 0; item < kItems; ++item) {
    model->SetPartColor(kItemPart[item], IsEnabled(item) ? kColourEnabled : kColourDisabled);
    model->SetPartAlpha(kItemPart[item], mAlpha, 1);
  }
  for (int part = kFirstConfirmPart; part <= kLastConfirmPart; ++part) model->HidePart(part);
  return true;
}

void CUIDPause::Move() {
  // Checked ahead of the steps so that the menu can be removed in any state, the failed one
  // included, without another draw request.
  if (mKillFlag == 1) {
    CWork::RequestKill();
    return;
  }
  switch (mStep[0]) {
    case STEP_SETUP:
      if (!SetUp()) {
        KernelAssert(false, "false", kSource, 142);
        mCursor = UID_PAUSE_RESUME;
        mResult = UID_PAUSE_RESUME;
        mStep[0] = STEP_FAILED;
        return;
      }
      mStep[0] = STEP_RUN;
      mStep[1] = PHASE_START;
      return;
    case STEP_RUN:
      break;
    case STEP_FAILED:
      return;
    default:
      KernelAssert(false, "false", kSource, 135);
      return;
  }
  switch (mStep[1]) {
    case PHASE_START:
      mLayout.PlayMotionIndex(0);
      mLayout.SetFrame(1.0f);
      mStep[1] = PHASE_OPENING;
      [[fallthrough]];
    case PHASE_OPENING: {
      // The sum is made in int and capped before the cast: 12, 24 and so on to 120, then 128 on
      // the eleventh move.
      mAlpha = static_cast<uint8_t>(mAlpha + kAlphaStep < kFullAlpha ? mAlpha + kAlphaStep : kFullAlpha);
      SetItemsAlpha(false);
      const int state = mLayout.Advance(1.0f);
      // A motion that ends early or is not there also opens the menu; waiting for the frame alone
      // could hold the pause for ever.
      if (state == MOTION_STATE_END || state == MOTION_STATE_NONE || mLayout.GetFrame() >= kOpenFrame) mStep[1] = PHASE_MENU;
      break;
    }
    case PHASE_MENU:
      // The motion is not advanced in this phase, so the layout rests at the frame where the
      // opening stopped.
      MoveMenu();
      break;
    case PHASE_CLOSING: {
      mAlpha = static_cast<uint8_t>(mAlpha > kAlphaStep ? mAlpha - kAlphaStep : 0);
      SetItemsAlpha(true);
      const int state = mLayout.Advance(1.0f);
      if (state == MOTION_STATE_END || state == MOTION_STATE_NONE || mLayout.GetFrame() >= kClosedFrame) mStep[1] = PHASE_DONE;
      break;
    }
    case PHASE_DONE:
      mResult = mCursor;
      break;
    default:
      KernelAssert(false, "false", kSource, 240);
      break;
  }
  CWorkTrans::RequestDraw(this);
}

void CUIDPause::SetItemsAlpha(bool withConfirmParts) {
  CModel* model = mLayout.GetModel();
  for (int part : kItemPart) model->SetPartAlpha(part, mAlpha, 1);
  if (!withConfirmParts) return;
  for (int part = kFirstConfirmPart; part <= kLastConfirmPart; ++part) model->SetPartAlpha(part, mAlpha, 1);
}

// With restartMotion the motion jumps to frame 20 and plays on to 30. Without it, as after a
// confirmed choice, it continues from where the opening left it, normally about frame 12, so that
// closing takes longer.
void CUIDPause::StartClose(bool restartMotion) {
  mStep[1] = PHASE_CLOSING;
  if (!restartMotion) return;
  mLayout.PlayMotionIndex(0);
  mLayout.SetFrame(kCloseFrame);
}

void CUIDPause::MoveMenu() {
  const uint16_t moved = static_cast<uint16_t>(CPad::GetRepWithStick(0) | CPad::GetTrgWithStick(0));
  const uint16_t pressed = CPad::GetTrg(0);
  // The list repeats while a direction is held; the confirmation takes fresh presses only, as a
  // held left or right would keep flipping between yes and no.
  if (mStep[2] == MENU_LIST) {
    MoveList(pressed, moved);
  } else {
    MoveConfirm(pressed, static_cast<uint16_t>(CPad::GetTrgWithStick(0)));
  }
}

void CUIDPause::MoveList(uint16_t pressed, uint16_t moved) {
  if (moved & UID_PAD_UP) {
    mCursor = mCursor == 0 ? kItems - 1 : mCursor - 1;
    UidPlaySe(UID_SE_CURSOR);
  }
  if (moved & UID_PAD_DOWN) {
    mCursor = mCursor == kItems - 1 ? 0 : mCursor + 1;
    UidPlaySe(UID_SE_CURSOR);
  }
  if (UidIsDecide(pressed)) {
    if (!IsEnabled(mCursor)) {
      UidPlaySe(kDisabledSound);
    } else {
      if (mCursor == UID_PAUSE_QUIT || mCursor == UID_PAUSE_RETRY) {
        mStep[2] = mCursor == UID_PAUSE_QUIT ? MENU_CONFIRM_QUIT : MENU_CONFIRM_RETRY;
        // Starts on no, so that pressing decide twice does not quit or retry.
        mConfirmCursor = 1;
      } else {
        StartClose(true);
      }
      UidPlaySe(UID_SE_DECIDE);
    }
  } else if (UidIsCancel(pressed) || (pressed & UID_PAD_START) != 0) {
    // Cancel and start both mean resume; moving the cursor there also makes the colouring below
    // light that item for the closing.
    mCursor = UID_PAUSE_RESUME;
    StartClose(true);
    UidPlaySe(UID_SE_DECIDE);
  }
  CModel* model = mLayout.GetModel();
  const uint32_t pulse = UidPulseColour();
  for (int item = 0; item < kItems; ++item) {
    uint32_t colour;
    if (item == mCursor) {
      colour = IsEnabled(item) ? pulse : kColourLitDisabled;
    } else {
      colour = IsEnabled(item) ? kColourEnabled : kColourDisabled;
    }
    model->SetPartColor(kItemPart[item], colour);
    model->ShowPart(kItemPart[item]);
  }
  for (int part = kFirstConfirmPart; part <= kLastConfirmPart; ++part) model->HidePart(part);
}

void CUIDPause::MoveConfirm(uint16_t pressed, uint16_t moved) {
  if (moved & (UID_PAD_RIGHT | UID_PAD_LEFT)) {
    mConfirmCursor ^= 1;
    UidPlaySe(UID_SE_CURSOR);
  }
  // Both references are taken before the input below can set mStep[2] back to MENU_LIST, whose
  // value 0 would index outside kConfirm. Step 1 shows row 0 and hides row 1; step 2 does the
  // reverse.
  const SConfirmParts& shown = kConfirm[mStep[2] - MENU_CONFIRM_QUIT];
  const SConfirmParts& hidden = kConfirm[MENU_CONFIRM_RETRY - mStep[2]];
  if (UidIsDecide(pressed)) {
    if (mConfirmCursor == 0) {
      UidPlaySe(kConfirmSound);
      StartClose(false);
    } else {
      UidPlaySe(UID_SE_DECIDE);
      mStep[2] = MENU_LIST;
    }
  } else if (UidIsCancel(pressed)) {
    UidPlaySe(UID_SE_DECIDE);
    mStep[2] = MENU_LIST;
  }
  CModel* model = mLayout.GetModel();
  // The order matters: hiding the items also hides part 4, which the quit question then shows
  // again.
  for (int part : kItemPart) model->HidePart(part);
  for (int part : shown.question) model->ShowPart(part);
  model->ShowPart(shown.yes);
  model->ShowPart(shown.no);
  model->HidePart(hidden.yes);
  model->HidePart(hidden.no);
  const uint32_t pulse = UidPulseColour();
  model->SetPartColor(shown.yes, mConfirmCursor == 0 ? pulse : UID_GREY_DIM);
  model->SetPartColor(shown.no, mConfirmCursor == 1 ? pulse : UID_GREY_DIM);
}

void CUIDPause::Draw() {
  mLayout.Pose();
  mLayout.Draw();
}

void CUIDPause::OnExit() {
  mLayout.Release();
  mBoneFrames.Release();
}
