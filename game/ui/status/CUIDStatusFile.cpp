/*
 * Runs a column menu of six entries and reports how it was left. Move builds the layouts on its
 * first call and then hands each call to MoveMenu, which moves mCursor or stores mResult and
 * leaves the menu step. GetResult hides mResult while the step is below 2, so its starting value
 * of 2 is not taken for "back". UpdateParts carries the cursor over to colours and bone scales and
 * needs the models that SetUp made.
 */
#include "game/ui/status/CUIDStatusFile.h"

#include "game/core/CSystemData.h"
#include "game/player/CCustomizeData.h"
#include "game/ui/UIDCommon.h"
#include "game/ui/status/UIDStatusCommon.h"
#include "high/model/CModel.h"
#include "high/work/CWorkTrans.h"
#include "low/CPad.h"
#include "low/KernelAssert.h"

namespace {

constexpr char kSource[] = "game/CUIDStatusFile";
constexpr int kFrontLevel[CUIDStatusFile::kLayouts] = {4, 0, 0, 2, 1};
constexpr int kAnyJoints = 0xFF;
// Layouts 1 and 4 are limited to the size of the bone arrays that SetUp attaches to them.
constexpr int kMaxJoints[CUIDStatusFile::kLayouts] = {kAnyJoints, CUIDStatusFile::kBones, kAnyJoints, kAnyJoints,
                                                      CUIDStatusFile::kBones};
constexpr int kEntryLayout = 1;
constexpr int kRivalHiddenLayout = 3;
constexpr int kIconLayout = 4;
constexpr int kHelpFirst = 20000;
constexpr int kGuideMessage = 12550;
constexpr int kFileTab = 4;
constexpr uint16_t kPadL2 = 0x0001;
constexpr uint16_t kPadR2 = 0x0002;

enum : uint8_t { STEP_SETUP = 0, STEP_MENU = 1, STEP_DECIDED = 2, STEP_DONE = 3 };

}  // namespace

CUIDStatusFile* CUIDStatusFile::Create(SLoadOne* file, CCustomizeData* custom, int cursor) {
  CWorkPull pull;
  CUIDStatusFile* screen = pull.Start<CUIDStatusFile>(UID_WORK_LIST, file, custom, cursor);
  if (screen == nullptr) return nullptr;
  pull.UseBoneFrames(&screen->mBoneFrames);
  pull.AllocBones(screen->mEntryBones, kBones);
  pull.AllocBones(screen->mIconBones, kBones);
  return pull.End() ? screen : nullptr;
}

bool CUIDStatusFile::SetUp() {
  for (int i = 0; i < kLayouts; ++i) {
    CUIDLayout& layout = mLayout[i];
    if (!layout.SetUpOwnModel(mpFile, 2 * i, 2 * i + 1, kMaxJoints[i])) return false;
    if (i == kEntryLayout) layout.mDraw.AttachMotion(nullptr, mEntryBones);
    if (i == kIconLayout) layout.mDraw.AttachMotion(nullptr, mIconBones);
    // For character 3 the layout is still set up and only its parts are hidden, so Draw can treat
    // the five layouts alike.
    if (i == kRivalHiddenLayout && gSystemData.GetU8(SYSTEM_DATA_CHARACTER) == 3) layout.GetModel()->HideAllParts();
    layout.SetFrontLevel(kFrontLevel[i]);
  }
  // A start position outside 0..5 falls back to the first entry, which keeps the help message
  // within 20000 to 20005.
  if (mCursor < 0 || mCursor >= kEntries) mCursor = 0;
  return true;
}

void CUIDStatusFile::Move() {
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
      UpdateParts();
      mStep[0] = STEP_MENU;
      [[fallthrough]];
    case STEP_MENU:
      MoveMenu();
      break;
    case STEP_DECIDED:
      // GetResult already reports the choice in this step, since 2 is not below 2.
      mStep[0] = STEP_DONE;
      break;
    case STEP_DONE:
      // After a choice the screen is still drawn until its removal; only a failed one stops here.
      if (mFailed != 0) return;
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      return;
  }
  UidDrawColumnHelp(kHelpFirst + mCursor);
  UidDrawFooter(kGuideMessage);
  CWorkTrans::RequestDraw(this);
}

void CUIDStatusFile::MoveMenu() {
  const uint16_t pressed = CPad::GetTrgWithStick(0);
  // Repeats count for cursor movement alone. Decide, cancel and the tab buttons test the new
  // presses, so holding one down does not trigger it again.
  const uint16_t moved = static_cast<uint16_t>(pressed | CPad::GetRepWithStick(0));
  if (UidIsDecide(pressed)) {
    mResult = 1;
    UidPlaySe(UID_SE_DECIDE);
    mStep[0] = STEP_DECIDED;
  } else if (UidIsCancel(pressed)) {
    mResult = 2;
    UidPlaySe(UID_SE_CANCEL);
    mStep[0] = STEP_DECIDED;
  } else if (moved & UID_PAD_DOWN) {
    mCursor = mCursor + 1 >= kEntries ? 0 : mCursor + 1;
    UidPlaySe(UID_SE_CURSOR);
  } else if (moved & UID_PAD_UP) {
    mCursor = mCursor <= 0 ? kEntries - 1 : mCursor - 1;
    UidPlaySe(UID_SE_CURSOR);
  } else if (mpCustom == nullptr || mpCustom->mDirectTab != kFileTab) {
    // Opened from the index: L2 and R2 go to the neighbouring tabs.
    if (pressed & (kPadL2 | kPadR2)) {
      mResult = (pressed & kPadL2) != 0 ? 3 : 4;
      UidPlaySe(UID_SE_CANCEL);
      mStep[0] = STEP_DECIDED;
    }
  }
  UpdateParts();
}

void CUIDStatusFile::UpdateParts() {
  CModel* entries = mLayout[kEntryLayout].GetModel();
  for (int i = 0; i < kEntries; ++i) {
    const bool lit = i == mCursor;
    // Entry i uses part i + 1, entry bone i + 2 and icon bone i + 1: for the last entry, 5, these
    // are part 6 and bones 7 and 6, within the eight of each array.
    entries->SetPartColor(i + 1, lit ? UID_GREY_BRIGHT : UID_GREY_DIM);
    UidScaleIndexEntry(mEntryBones[i + 2], lit);
    UidScaleIndexEntry(mIconBones[i + 1], lit);
  }
  // Posed after the loop, so that the scales of all six entries go into one pose.
  mLayout[kEntryLayout].Pose();
  mLayout[kIconLayout].Pose();
}

void CUIDStatusFile::Draw() {
  for (CUIDLayout& layout : mLayout) layout.Draw();
}

void CUIDStatusFile::OnExit() { UidReleaseLayouts(mLayout, kLayouts, &mBoneFrames); }
