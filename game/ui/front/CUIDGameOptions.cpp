/*
 * Shows one options page and writes the player's changes straight into gConfigData. Move sets up
 * the layouts in its first step and then calls Menu each frame, which handles the cursor, toggles
 * a flag, recolours the rows and has ShowValues match the value parts to the flags. No copy of the
 * old settings is kept here, so a toggle counts at once and leaving the page does not take it
 * back. Deciding on the exit item leads to STEP_CLOSED, where Move stores the cursor as the page's
 * value.
 */
#include "game/ui/front/CUIDGameOptions.h"

#include "game/ui/UIDCommon.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkTrans.h"
#include "low/CPad.h"
#include "low/KernelAssert.h"
#include "low/KernelCConfigData.h"

namespace {

constexpr char kSource[] = "game/CUIDGameOptions";
constexpr int kExitItem = 2;
constexpr uint32_t kLit = 0x80A0A0A0;
constexpr uint32_t kDim = 0x80404040;
constexpr uint32_t kLocked = 0x800000A0;
constexpr int kHelp[3] = {12042, 12043, 12044};

}  // namespace

CUIDGameOptions* CUIDGameOptions::Create(SLoadOne* file) {
  CWorkPull pull;
  CUIDGameOptions* screen = pull.Start<CUIDGameOptions>(UID_WORK_LIST, file);
  if (screen == nullptr) return nullptr;
  return pull.End() ? screen : nullptr;
}

void CUIDGameOptions::Move() {
  TakeReopen(kExitItem);
  switch (mStep[0]) {
    case STEP_INIT:
      if (!SetUpLayouts(mpFile, mLayout, kLayouts)) {
        Fail(kSource, __LINE__, kExitItem);
        return;
      }
      ShowValues();
      mVisible = 1;
      mStep[0] = STEP_MENU;
      // Menu runs in the set-up frame too, so colours and help text are in place before the first
      // draw.
      Menu();
      break;
    case STEP_MENU:
      Menu();
      break;
    case STEP_CLOSED:
      mValue = mCursor;
      break;
    case STEP_FAILED:
      return;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  if (mVisible == 1) CWorkTrans::RequestDraw(this);
}

void CUIDGameOptions::Menu() {
  const uint16_t moved = CPad::GetTrgWithStick(0);
  if (moved & UID_PAD_UP) {
    mCursor = static_cast<int8_t>(mCursor <= 0 ? kExitItem : mCursor - 1);
    UidPlaySe(UID_SE_CURSOR);
  }
  if (moved & UID_PAD_DOWN) {
    mCursor = static_cast<int8_t>(mCursor >= kExitItem ? 0 : mCursor + 1);
    UidPlaySe(UID_SE_CURSOR);
  }
  // Right and then Left: both in one frame toggle twice.
  for (uint16_t direction : {UID_PAD_RIGHT, UID_PAD_LEFT}) {
    if ((moved & direction) == 0) continue;
    // Inside a mission Left and Right leave the turbo flag alone, though the cursor can still
    // reach the row.
    if (mCursor == 0 && mInMission == 0) gConfigData.speedFlag = gConfigData.speedFlag != 0 ? 0 : 1;
    if (mCursor == 1) gConfigData.lockOnCursor = gConfigData.lockOnCursor != 0 ? 0 : 1;
  }
  const uint16_t pressed = CPad::GetTrg(0);
  if (UidIsDecide(pressed)) {
    if (mCursor == kExitItem) {
      mStep[0] = STEP_CLOSED;
      UidPlaySe(UID_SE_DECIDE, 64);
    }
  } else if (UidIsCancel(pressed)) {
    // Cancel only moves the cursor to the exit item; a decide press is still needed to close the
    // page.
    mCursor = kExitItem;
    UidPlaySe(UID_SE_CANCEL, 64);
  }
  CModel* model = mLayout[2].GetModel();
  // The parts of all three rows go dim first, so the row the cursor has left needs no tracking.
  for (int part : {1, 4, 5, 6, 9, 10, 11}) model->SetPartColor(part, kDim);
  switch (mCursor) {
    case 0:
      model->SetPartColor(1, mInMission != 0 ? kLocked : kLit);
      model->SetPartColor(4, kLit);
      model->SetPartColor(5, kLit);
      break;
    case 1:
      for (int part : {6, 9, 10}) model->SetPartColor(part, kLit);
      break;
    case kExitItem:
      model->SetPartColor(11, kLit);
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  if (mCursor >= 0 && mCursor <= kExitItem) ShowHelp(kHelp[mCursor]);
  ShowValues();
}

void CUIDGameOptions::ShowValues() {
  CModel* model = mLayout[2].GetModel();
  const bool turbo = gConfigData.speedFlag != 0;
  const bool lockOn = gConfigData.lockOnCursor != 0;
  // Each option has two value parts, 4 and 5 or 9 and 10; both are set on each call so that
  // exactly one stays visible.
  if (turbo) {
    model->ShowPart(4);
    model->HidePart(5);
  } else {
    model->HidePart(4);
    model->ShowPart(5);
  }
  if (lockOn) {
    model->ShowPart(9);
    model->HidePart(10);
  } else {
    model->HidePart(9);
    model->ShowPart(10);
  }
}

void CUIDGameOptions::Draw() {
  if (mStep[0] == STEP_FAILED) return;
  for (int i : {2, 1, 0}) mLayout[i].Draw();
}

void CUIDGameOptions::OnExit() {
  for (CUIDLayout& layout : mLayout) layout.Release();
}
