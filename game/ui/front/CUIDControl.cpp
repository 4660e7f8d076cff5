/*
 * Runs the page that binds a pad button to each binding row, with further rows for leaving and for
 * restoring the defaults. Each frame Move handles reopen and reset requests, then Menu either
 * waits for a button to capture or moves the cursor, and UpdateParts recolours the labels.
 * Bindings are written straight into gConfigData, before the page closes. The leave row closes it
 * only while every listed button is bound somewhere.
 */
#include "game/ui/front/CUIDControl.h"

#include "game/ui/UIDCommon.h"
#include "high/text/CMessage.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkTrans.h"
#include "low/CPad.h"
#include "low/KernelAssert.h"
#include "low/KernelCConfigData.h"

namespace {

constexpr char kSource[] = "game/CUIDControl";
constexpr int kFinishValue = 15;
constexpr int kBindingRows = 15;
constexpr uint32_t kLit = 0x80A0A0A0;
constexpr uint32_t kDim = 0x80404040;
constexpr int kCaptureHelp = 12009;
constexpr int kWarning = 12028;
constexpr uint16_t kSelect = 0x100;

// The button slot of each binding row, and each row's help text.
constexpr int kRowSlot[kBindingRows] = {9, 8, 0, 2, 1, 3, 10, 14, 12, 11, 4, 7, 6, 5, 13};
constexpr int kRowHelp[CUIDControl::kRows] = {12011, 12013, 12019, 12020, 12021, 12022, 12023, 12025, 12012,
                                              12014, 12015, 12016, 12017, 12018, 12024, 12027, 12026};
// The button of each slot, and its icon's place in the icon texture.
constexpr uint16_t kSlotButton[CONFIG_KEY_SLOT_COUNT] = {0x1000, 0x4000, 0x2000, 0x8000, 0x10, 0x40, 0x20, 0x80,
                                                         0x4,    0x1,    0x200,  0x8,    0x2,  0x400, 0x100};
struct SIcon {
  float u;
  float v;
};
constexpr SIcon kSlotIcon[CONFIG_KEY_SLOT_COUNT] = {
    {0.75f, 0.1875f}, {0.5625f, 0.375f}, {0.5625f, 0.1875f}, {0.75f, 0.375f}, {0.1875f, 0.0f},
    {0.5625f, 0.0f},  {0.0f, 0.0f},      {0.375f, 0.0f},     {0.0f, 0.375f},  {0.1875f, 0.375f},
    {0.375f, 0.375f}, {0.0f, 0.1875f},   {0.1875f, 0.1875f}, {0.375f, 0.1875f}, {0.0f, 0.5625f},
};
// Buttons a capture takes, highest priority first: select, R3, R2, R1, L3, L2, L1, square,
// circle, cross, triangle, left, right, down, up.
constexpr uint16_t kCapturePriority[] = {0x100, 0x400, 0x2,  0x8,    0x200,  0x1,    0x4,   0x80,
                                         0x20,  0x40,  0x10, 0x8000, 0x2000, 0x4000, 0x1000};

// Matches the whole value: 0x40 gives 5, while start (0x800) or two bits together give -1.
int SlotOfButton(uint16_t button) {
  for (int slot = 0; slot < CONFIG_KEY_SLOT_COUNT; ++slot) {
    if (kSlotButton[slot] == button) return slot;
  }
  return -1;
}

}  // namespace

CUIDControl* CUIDControl::Create(SLoadOne* file) {
  CWorkPull pull;
  CUIDControl* screen = pull.Start<CUIDControl>(UID_WORK_LIST, file);
  if (screen == nullptr) return nullptr;
  return pull.End() ? screen : nullptr;
}

int CUIDControl::RowSlot(int row) { return row >= 0 && row < kBindingRows ? kRowSlot[row] : -1; }

// Marks which buttons are in use, whatever key holds them. If 0x40 is captured on a second row and
// the button it replaced is on no other row, that button stays unmarked and the result is false.
bool CUIDControl::IsAssignmentComplete() {
  bool marked[CONFIG_KEY_SLOT_COUNT] = {};
  for (uint16_t button : gConfigData.keys) {
    const int slot = SlotOfButton(button);
    if (slot >= 0) marked[slot] = true;
  }
  for (bool mark : marked) {
    if (!mark) return false;
  }
  return true;
}

// Goes from row to slot, to the button stored there, to that button's icon: row 0 reads keys[9],
// and a stored 0x40 shows icon 5. An unlisted button leaves the row's icon offset unchanged.
void CUIDControl::ShowAssignments() {
  CModel* icons = mLayout[3].GetModel();
  for (int row = 0; row < kBindingRows; ++row) {
    icons->HidePart(row + kBindingRows);
    const int slot = SlotOfButton(gConfigData.keys[kRowSlot[row]]);
    if (slot >= 0) icons->SetPartUvOffsetF(row, kSlotIcon[slot].u, kSlotIcon[slot].v);
  }
}

void CUIDControl::Move() {
  if (TakeReopen(kFinishValue)) {
    mCapture = 0;
    mWarning = 0;
  }
  // Cleared in any step but acted on only once the layouts exist; before that, STEP_INIT shows the
  // current assignments itself.
  if (mResetReq != 0) {
    mResetReq = 0;
    if (mStep[0] == STEP_MENU || mStep[0] == STEP_CLOSED) ShowAssignments();
  }
  switch (mStep[0]) {
    case STEP_INIT:
      if (!SetUpLayouts(mpFile, mLayout, kLayouts)) {
        // The table stays as it is; the page is left.
        Fail(kSource, __LINE__, kFinishValue);
        return;
      }
      mLayout[5].GetModel()->HidePart(0);
      mLayout[5].GetModel()->HidePart(1);
      ShowAssignments();
      for (int part = 0; part < kBindingRows; ++part) {
        mLayout[3].GetModel()->HidePart(part + kBindingRows);
        mLayout[3].GetModel()->ShowPart(part);
      }
      mCursor = 0;
      mVisible = 1;
      mStep[0] = STEP_MENU;
      Menu();
      break;
    case STEP_MENU:
      Menu();
      break;
    case STEP_CLOSED:
      // Reached the frame after Navigate accepts the leave, and written again on each frame the
      // step lasts.
      mValue = kFinishValue;
      break;
    case STEP_FAILED:
      return;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  if (mVisible == 1) CWorkTrans::RequestDraw(this);
}

void CUIDControl::Menu() {
  if (mCapture != 0) {
    Capture();
  } else {
    Navigate();
  }
  UpdateParts();
}

// Reads the buttons without the stick. Of several pressed at once the earliest in the priority
// list wins, so 0x100 beats 0x40; a button outside the list, such as start, leaves the capture
// waiting. Duplicates are accepted here and show up only in the check on leaving.
void CUIDControl::Capture() {
  const uint16_t pressed = CPad::GetTrg(0);
  for (uint16_t button : kCapturePriority) {
    if ((pressed & button) == 0) continue;
    gConfigData.keys[kRowSlot[mCursor]] = button;
    ShowAssignments();
    mCapture = 0;
    UidPlaySe(UID_SE_DECIDE, 64);
    return;
  }
}

void CUIDControl::RestoreDefaults() {
  gConfigData.SetDefault(1);
  ShowAssignments();
  UidPlaySe(UID_SE_DECIDE, 64);
}

void CUIDControl::Navigate() {
  const uint16_t moved = static_cast<uint16_t>(CPad::GetTrgWithStick(0) | CPad::GetRepWithStick(0));
  const uint16_t pressed = CPad::GetTrg(0);
  const bool decide = UidIsDecide(pressed);
  const bool cancel = UidIsCancel(pressed);
  const uint16_t directions = UID_PAD_UP | UID_PAD_DOWN | UID_PAD_LEFT | UID_PAD_RIGHT;
  if (mWarning != 0) {
    // Any input only takes the warning down.
    if ((moved & directions) != 0 || (pressed & kSelect) != 0 || decide || cancel) {
      mWarning = 0;
      mLayout[5].GetModel()->HidePart(0);
      mLayout[5].GetModel()->HidePart(1);
    }
    return;
  }
  if (moved & UID_PAD_DOWN) {
    mCursor = static_cast<int8_t>(mCursor >= kRows - 1 ? 0 : mCursor + 1);
    UidPlaySe(UID_SE_CURSOR);
  } else if (moved & UID_PAD_UP) {
    mCursor = static_cast<int8_t>(mCursor <= 0 ? kRows - 1 : mCursor - 1);
    UidPlaySe(UID_SE_CURSOR);
  }
  if (moved & UID_PAD_RIGHT) {
    // The columns lie 8 rows apart: 3 goes to 11, and 7 to 15, the first row past the bindings.
    if (mCursor < 8) {
      mCursor = static_cast<int8_t>(mCursor + 8);
    } else if (mCursor == kLeaveRow) {
      mCursor = kDefaultsRow;
    }
    UidPlaySe(UID_SE_CURSOR, 64);
  } else if (moved & UID_PAD_LEFT) {
    if (mCursor == kDefaultsRow) {
      mCursor = kLeaveRow;
    } else if (mCursor >= 8 && mCursor <= kLeaveRow) {
      mCursor = static_cast<int8_t>(mCursor - 8);
    }
    UidPlaySe(UID_SE_CURSOR, 64);
  }
  if (pressed & kSelect) {
    RestoreDefaults();
  } else if (cancel) {
    // Cancel does not close the page; it moves to the leave row, where a decide has to confirm.
    if (mCursor != kLeaveRow) {
      mCursor = kLeaveRow;
      UidPlaySe(UID_SE_CURSOR, 64);
    }
  } else if (decide) {
    if (mCursor == kLeaveRow) {
      if (IsAssignmentComplete()) {
        mStep[0] = STEP_CLOSED;
      } else {
        mWarning = 1;
        mHelpShown = kWarning;
        mpHelpText = nullptr;
        // Dropped: a help text: nothing waits for its window.
        (void)gMessage.Start(kWarning);
        mLayout[5].GetModel()->ShowPart(0);
        mLayout[5].GetModel()->ShowPart(1);
      }
      UidPlaySe(UID_SE_DECIDE, 64);
    } else if (mCursor == kDefaultsRow) {
      RestoreDefaults();
    } else {
      // The capture reads from the next frame on, when the press that decided no longer counts as
      // new and so is not bound itself.
      mCapture = 1;
    }
  }
}

// Row 10 is part 2 of layout 2. In layout 3, parts 0 to 29 are taken by the icon rows, so the
// leave row's label is part 30.
CModel* CUIDControl::LabelModel(int row, int* part) {
  if (row < 8) {
    *part = row;
    return mLayout[1].GetModel();
  }
  if (row < kBindingRows) {
    *part = row - 8;
    return mLayout[2].GetModel();
  }
  *part = 30 + row - kLeaveRow;
  return mLayout[3].GetModel();
}

void CUIDControl::UpdateParts() {
  for (int row = 0; row < kRows; ++row) {
    int part = 0;
    CModel* model = LabelModel(row, &part);
    // During a capture no row is lit, not even the one being bound.
    model->SetPartColor(part, row == mCursor && mCapture == 0 ? kLit : kDim);
  }
  for (int part = kBindingRows; part < 2 * kBindingRows; ++part) mLayout[3].GetModel()->HidePart(part);
  // Keeps the cursor row's help from replacing the warning.
  if (mWarning != 0) return;
  ShowHelp(mCapture != 0 ? kCaptureHelp : kRowHelp[mCursor]);
  // Also covers a reopen, which clears mWarning in Move without touching these parts.
  mLayout[5].GetModel()->HidePart(0);
  mLayout[5].GetModel()->HidePart(1);
}

void CUIDControl::Draw() {
  if (mStep[0] == STEP_FAILED) return;
  for (int i : {5, 3, 4, 2, 1, 0}) mLayout[i].Draw();
}

void CUIDControl::ReleaseLayouts(CUIDLayout (&layouts)[kLayouts]) {
  for (CUIDLayout& layout : layouts) layout.Release();
}

// Runs whatever the step, so a page whose setup failed passes through here too.
void CUIDControl::OnExit() { ReleaseLayouts(mLayout); }
