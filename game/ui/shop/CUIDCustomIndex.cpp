/*
 * Runs the shop's index menu, where the player picks one of the numbered entries or cancels. SetUp
 * builds the layouts and puts the cursor on an available entry, then MoveChoice reads the pad and
 * UpdateHighlight recolours and rescales the entries after each move. Entries whose bit is set in
 * mMissing are skipped by the cursor. The outcome is left in mResult and mChoice, and the screen
 * keeps drawing in its done step unless setup failed.
 */
#include "game/core/CSystemData.h"
#include "game/ui/UIDCommon.h"
#include "game/ui/shop/CUIDCustom.h"
#include "game/ui/status/UIDStatusCommon.h"
#include "high/model/CModel.h"
#include "high/work/CWorkTrans.h"
#include "low/CPad.h"
#include "low/KernelAssert.h"

namespace {

constexpr char kSource[] = "game/CUIDCustomIndex";
constexpr int kFrontLevel[CUIDCustomIndex::kLayouts] = {4, 2, 0, 2, 1};
constexpr int kAnyJoints = 0xFF;
// Layouts 2 and 4 pose their own bones: more joints than bones would write past the arrays.
constexpr int kMaxJoints[CUIDCustomIndex::kLayouts] = {kAnyJoints, kAnyJoints, CUIDCustomIndex::kBones, kAnyJoints,
                                                       CUIDCustomIndex::kBones};
constexpr int kEntryLayout = 1;
constexpr int kBonesALayout = 2;
constexpr int kRivalHiddenLayout = 3;
constexpr int kBonesBLayout = 4;
// Help texts by entry 0..6: the main character's, the other characters'.
constexpr int kHelp[2][CUIDCustomIndex::kEntries + 1] = {
    {0, 20004, 20003, 20000, 20001, 20002, 20005},
    {0, 20007, 20006, 20000, 20001, 20002, 20005},
};
constexpr int kHelpSize = 16;
constexpr uint32_t kMissing = 0x80282828;  // an entry whose page the installation lacks
constexpr uint16_t kPadL2 = 0x0001;
constexpr uint16_t kPadR2 = 0x0002;

enum : uint8_t { STEP_SETUP = 0, STEP_CHOICE = 2, STEP_DECIDED = 3, STEP_DONE = 4 };

int Character() { return gSystemData.GetU8(SYSTEM_DATA_CHARACTER); }

}  // namespace

CUIDCustomIndex* CUIDCustomIndex::Create(SLoadOne* file, int cursorPage) {
  CWorkPull pull;
  CUIDCustomIndex* screen = pull.Start<CUIDCustomIndex>(UID_WORK_LIST, file, cursorPage);
  if (screen == nullptr) return nullptr;
  pull.UseBoneFrames(&screen->mBoneFrames);
  // Both bone arrays are requested between Start and End, and the screen is returned only if End
  // succeeds.
  pull.AllocBones(screen->mBonesA, kBones);
  pull.AllocBones(screen->mBonesB, kBones);
  return pull.End() ? screen : nullptr;
}

// Returns 0 for a cursor outside the table, which DrawHelp treats as nothing to draw.
int32_t CUIDCustomIndex::GetHelpMessage() const {
  if (mCursor < 0 || mCursor > kEntries) return 0;
  return kHelp[Character() == 0 ? 0 : 1][mCursor];
}

bool CUIDCustomIndex::SetUp() {
  for (int i = 0; i < kLayouts; ++i) {
    CUIDLayout& layout = mLayout[i];
    if (!layout.SetUpOwnModel(mpFile, 2 * i, 2 * i + 1, kMaxJoints[i])) return false;
    // No motion is attached: these two layouts take their pose from bones that UpdateHighlight
    // scales itself.
    if (i == kBonesALayout) layout.mDraw.AttachMotion(nullptr, mBonesA);
    if (i == kBonesBLayout) layout.mDraw.AttachMotion(nullptr, mBonesB);
    if (i == kRivalHiddenLayout && Character() == 3) layout.GetModel()->HideAllParts();
    layout.SetFrontLevel(kFrontLevel[i]);
  }
  // A cursor outside the entries comes from a bad page number: start on the first entry.
  if (mCursor < 1 || mCursor > kEntries) mCursor = 1;
  // The shift binds before the mask, so this tests bit mCursor. It comes after the range
  // correction, which keeps the shift count valid.
  if ((mMissing >> mCursor & 1u) != 0) mCursor = NextEntry(mCursor, 1);
  return true;
}

// Steps through 1 to kEntries with wrap-around, so moving up from 1 gives kEntries. The try limit
// ends the search when all entries are missing, back on the entry it started from.
int CUIDCustomIndex::NextEntry(int entry, int direction) const {
  for (int tries = 0; tries < kEntries; ++tries) {
    entry = direction > 0 ? (entry >= kEntries ? 1 : entry + 1) : (entry <= 1 ? kEntries : entry - 1);
    if ((mMissing >> entry & 1u) == 0) break;
  }
  return entry;
}

void CUIDCustomIndex::Move() {
  switch (mStep[0]) {
    case STEP_SETUP:
      if (!SetUp()) {
        // Stopped and undrawn: the shop reads "cancelled" and removes the screen.
        KernelAssert(false, "false", kSource, __LINE__);
        mResult = 2;
        mChoice = 0;
        mFailed = 1;
        mStep[0] = STEP_DONE;
        return;
      }
      // Sets the first colours and poses before anything is drawn; later calls come only from
      // cursor moves.
      UpdateHighlight();
      mStep[0] = STEP_CHOICE;
      [[fallthrough]];
    case STEP_CHOICE:
      MoveChoice();
      break;
    case STEP_DECIDED:
      mStep[0] = STEP_DONE;
      break;
    case STEP_DONE:
      // A failed screen must not reach the drawing below, as its layouts may be incomplete.
      if (mFailed != 0) return;
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  DrawHelp();
  CWorkTrans::RequestDraw(this);
}

// Decide wins over cancel, and cancel over movement, when several are pressed together. R2 and L2
// act like down and up here.
void CUIDCustomIndex::MoveChoice() {
  const uint16_t pressed = CPad::GetTrgWithStick(0);
  const uint16_t moved = static_cast<uint16_t>(pressed | CPad::GetRepWithStick(0));
  if (UidIsDecide(pressed)) {
    mResult = 1;
    mChoice = mCursor;
    UidPlaySe(UID_SE_DECIDE);
    mStep[0] = STEP_DECIDED;
  } else if (UidIsCancel(pressed)) {
    mResult = 2;
    // Cursor 0 makes the help text disappear. UpdateHighlight is not called, so the last entry
    // stays lit.
    mCursor = 0;
    mChoice = 0;
    UidPlaySe(UID_SE_CANCEL);
    mStep[0] = STEP_DECIDED;
  } else if (moved & (UID_PAD_DOWN | kPadR2)) {
    mCursor = NextEntry(mCursor, 1);
    UpdateHighlight();
    UidPlaySe(UID_SE_CURSOR);
  } else if (moved & (UID_PAD_UP | kPadL2)) {
    mCursor = NextEntry(mCursor, -1);
    UpdateHighlight();
    UidPlaySe(UID_SE_CURSOR);
  }
}

void CUIDCustomIndex::UpdateHighlight() {
  CModel* entries = mLayout[kEntryLayout].GetModel();
  for (int e = 1; e <= kEntries; ++e) {
    const bool lit = e == mCursor;
    // The cursor colour comes before the missing colour, so a missing entry still shows as
    // selected if the cursor has to rest on it.
    entries->SetPartColor(e, lit ? UID_GREY_BRIGHT : (mMissing >> e & 1u) != 0 ? kMissing : UID_GREY_DIM);
    // The same entry sits at different bone numbers: entry 1 is bone 2 in the first array and bone
    // 1 in the second.
    UidScaleIndexEntry(mBonesA[e + 1], lit);
    UidScaleIndexEntry(mBonesB[e], lit);
  }
  // Posing comes after the loop so that the layouts take up the new bone scales.
  mLayout[kBonesALayout].Pose();
  mLayout[kBonesBLayout].Pose();
}

void CUIDCustomIndex::DrawHelp() {
  const int message = GetHelpMessage();
  if (message == 0) return;
  // The main character's help stands at a different place from that of the others.
  if (Character() == 0) UidDrawMessage(message, 292, UidFieldRowY(170, 324), kHelpSize);
  else UidDrawMessage(message, 36, 152, kHelpSize);
}

void CUIDCustomIndex::Draw() {
  for (CUIDLayout& layout : mLayout) layout.Draw();
}

// The bone frames are handed over together with the layouts that were posed from them.
void CUIDCustomIndex::OnExit() { UidReleaseLayouts(mLayout, kLayouts, &mBoneFrames); }
