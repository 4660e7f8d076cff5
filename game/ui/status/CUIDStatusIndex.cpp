/*
 * Runs a five-entry vertical menu and leaves the choice for its owner to read. Move is a small
 * state machine on mStep[0]: the first tick builds the layouts and goes straight on to read the
 * pad, set colours and scales and request a draw. Deciding or cancelling stores mResult and leaves
 * the menu step; from then on the cursor is fixed, but the screen keeps drawing until it is
 * removed. A failed set-up jumps to the last step with mFailed set, so nothing is updated or drawn
 * from incomplete layouts.
 */
#include "game/ui/status/CUIDStatusIndex.h"

#include "game/core/CSystemData.h"
#include "game/ui/UIDCommon.h"
#include "game/ui/status/UIDStatusCommon.h"
#include "high/model/CModel.h"
#include "high/work/CWorkTrans.h"
#include "low/CPad.h"
#include "low/KernelAssert.h"

namespace {

constexpr char kSource[] = "game/CUIDStatusIndex";
constexpr int kFrontLevel[CUIDStatusIndex::kLayouts] = {4, 0, 0, 2, 1};
// Layouts with bones take no model of more joints than bones.
constexpr int kAnyJoints = 0xFF;
constexpr int kMaxJoints[CUIDStatusIndex::kLayouts] = {kAnyJoints, CUIDStatusIndex::kLabelBones, kAnyJoints, kAnyJoints,
                                                       CUIDStatusIndex::kIconBones};
constexpr int kLabelLayout = 1;
constexpr int kRivalHiddenLayout = 3;
constexpr int kIconLayout = 4;
// Entries 1..5 can be chosen; in the mission-21 mode the items and the map cannot.
constexpr uint8_t kAllEntries = 0x3E;
// Bit n stands for entry n: 0x34 has bits 2, 4 and 5 set, which leaves weapons, file and exit.
constexpr uint8_t kMission21Entries = 0x34;
constexpr uint32_t kColourLit = UID_GREY_BRIGHT;
constexpr uint32_t kColourLitDisabled = 0x80404080;
constexpr uint32_t kColourDisabled = 0x80202040;
constexpr int kDisabledSound = 19;
constexpr int kHelpFirst = 20000;
constexpr uint16_t kPadR2 = 0x0002;
constexpr uint16_t kPadL2 = 0x0001;

enum : uint8_t { STEP_SETUP = 0, STEP_MENU = 1, STEP_DECIDED = 2, STEP_DONE = 3 };

}  // namespace

CUIDStatusIndex* CUIDStatusIndex::Create(SLoadOne* file, CCustomizeData* custom, int cursor) {
  CWorkPull pull;
  CUIDStatusIndex* screen = pull.Start<CUIDStatusIndex>(UID_WORK_LIST, file, custom, cursor);
  if (screen == nullptr) return nullptr;
  pull.UseBoneFrames(&screen->mBoneFrames);
  pull.AllocBones(screen->mLabelBones, kLabelBones);
  pull.AllocBones(screen->mIconBones, kIconBones);
  return pull.End() ? screen : nullptr;
}

bool CUIDStatusIndex::SetUp() {
  mEnabled = gSystemData.GetU8(SYSTEM_DATA_PALACE_MODE) != 0 ? kMission21Entries : kAllEntries;
  for (int i = 0; i < kLayouts; ++i) {
    CUIDLayout& layout = mLayout[i];
    layout.ResetRoot();
    layout.mDraw.SetTexMode(DRAW_TEX_OWN);
    if (!layout.SetModel(mpFile, 2 * i, 2 * i + 1, kMaxJoints[i])) return false;
    if (i == kLabelLayout) layout.mDraw.AttachMotion(nullptr, mLabelBones);
    if (i == kIconLayout) layout.mDraw.AttachMotion(nullptr, mIconBones);
    if (i == kRivalHiddenLayout && gSystemData.GetU8(SYSTEM_DATA_CHARACTER) == 3) layout.GetModel()->HideAllParts();
    layout.SetFrontLevel(kFrontLevel[i]);
  }
  mLitCursor[0] = mLitCursor[1] = mCursor;
  return true;
}

void CUIDStatusIndex::Move() {
  switch (mStep[0]) {
    case STEP_SETUP:
      if (!SetUp()) {
        // Stopped and undrawn; the menu reads "back" and removes the screen.
        KernelAssert(false, "false", kSource, __LINE__);
        mResult = 2;
        mFailed = 1;
        mStep[0] = STEP_DONE;
        return;
      }
      mStep[0] = STEP_MENU;
      [[fallthrough]];
    case STEP_MENU:
      MoveMenu();
      UpdateParts();
      break;
    case STEP_DECIDED:
      mStep[0] = STEP_DONE;
      UpdateParts();
      break;
    case STEP_DONE:
      // A failed screen must not reach UpdateParts, which uses the label and icon models
      // unchecked, nor the draw request below.
      if (mFailed != 0) return;
      UpdateParts();
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      return;
  }
  // Entry 1 gives message 20000 and entry 5 gives 20004.
  UidDrawColumnHelp(kHelpFirst + mCursor - 1);
  CWorkTrans::RequestDraw(this);
}

void CUIDStatusIndex::MoveMenu() {
  const uint16_t pressed = CPad::GetTrgWithStick(0);
  // Moving accepts auto-repeat, while decide and cancel look at new presses only.
  const uint16_t moved = static_cast<uint16_t>(pressed | CPad::GetRepWithStick(0));
  if (UidIsDecide(pressed)) {
    if (IsEnabled(mCursor)) {
      mResult = 1;
      mStep[0] = STEP_DECIDED;
      UidPlaySe(UID_SE_DECIDE);
    } else {
      UidPlaySe(kDisabledSound);
    }
  } else if (UidIsCancel(pressed)) {
    mResult = 2;
    mStep[0] = STEP_DECIDED;
    UidPlaySe(UID_SE_CANCEL);
  } else if (moved & (UID_PAD_DOWN | kPadR2)) {
    // The cursor wraps, from 5 to 1 here and from 1 to 5 below. It stops on disabled entries too;
    // they are refused only when the player decides.
    mCursor = mCursor >= kEntries ? 1 : mCursor + 1;
    UidPlaySe(UID_SE_CURSOR);
  } else if (moved & (UID_PAD_UP | kPadL2)) {
    mCursor = mCursor <= 1 ? kEntries : mCursor - 1;
    UidPlaySe(UID_SE_CURSOR);
  }
  mLitCursor[0] = mLitCursor[1] = mCursor;
}

void CUIDStatusIndex::UpdateParts() {
  CModel* labels = mLayout[kLabelLayout].GetModel();
  for (int entry = 1; entry <= kEntries; ++entry) {
    const bool lit = entry == mLitCursor[0];
    const bool enabled = IsEnabled(entry);
    const uint32_t colour = lit ? (enabled ? kColourLit : kColourLitDisabled) : (enabled ? UID_GREY_DIM : kColourDisabled);
    // Label part n and bone n of both sets belong to entry n, so entries 1 to 5 stay inside the 7
    // label bones and 8 icon bones.
    labels->SetPartColor(entry, colour);
    UidScaleIndexEntry(mLabelBones[entry], lit);
    UidScaleIndexEntry(mIconBones[entry], entry == mLitCursor[1]);
  }
  mLayout[kIconLayout].GetModel()->HidePart(0);
  // Posing comes last so that it works from the scales set in this tick.
  mLayout[kLabelLayout].Pose();
  mLayout[kIconLayout].Pose();
}

void CUIDStatusIndex::Draw() {
  for (CUIDLayout& layout : mLayout) layout.Draw();
}

void CUIDStatusIndex::OnExit() {
  for (CUIDLayout& layout : mLayout) layout.Release();
  mBoneFrames.Release();
}
