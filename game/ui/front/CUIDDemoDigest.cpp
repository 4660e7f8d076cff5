/*
 * Runs the cutscene list as two state machines advanced once per Move: mStep for the screen and
 * mPreviewState for the picture beside the entry. The first Move builds the layouts and works out
 * the unlock bits, which the cursor, the arrows and the count then rely on. MoveList only raises
 * or drops mPreviewWanted; RunPreview alone loads, fades and releases the picture and clears the
 * request when it is met. An answer waits in mAnswer until the preview has settled, and only then
 * becomes mResult. A failed model setup ends the screen with the answer for back.
 */
#include "game/ui/front/CUIDDemoDigest.h"

#include "game/core/CLoadCtrl.h"
#include "game/core/CSystemData.h"
#include "game/core/GameFileId.h"
#include "game/ui/UIDCommon.h"
#include "game/ui/front/CUIDMemoryCard.h"
#include "high/text/CMessage.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkTrans.h"
#include "low/CPad.h"
#include "low/KernelAssert.h"

namespace {

constexpr char kSource[] = "game/CUIDDemoDigest";
constexpr uint32_t kLit = 0x80808080;
constexpr uint32_t kDim = 0x80404040;
constexpr int kFrontLevel[CUIDDemoDigest::kLayouts] = {4, 4, 3, 3, 1, 1};
// The picture's file is this number plus the entry's unlock mission, so mission 14 uses file 5044
// and entries with the same mission share one picture.
constexpr int kPictureFile = 5030;
constexpr int kTitleMessage = 20000;
// Index of the first of the two mission 23 entries that close the table (64 and 65). It must move
// with them when rows are added before them.
constexpr int kRivalFirst = 64;
constexpr int kTheatreFlag = 31;
constexpr int kFlashFrames = 8;
constexpr int kAlphaFull = 64;
constexpr int kAlphaStep = 16;

enum : uint8_t { STEP_SETUP = 0, STEP_LIST = 1, STEP_CLOSING = 2, STEP_DONE = 3 };

// Key, unlock mission (0 always, 1..20 that mission cleared, 21 mission 20 cleared, 22 progress
// flag 31, 23 the rival's), title number.
constexpr CUIDDemoDigest::SEntry kEntryTable[CUIDDemoDigest::kEntries] = {
    {318, 0, 0},   {319, 1, 1},   {2, 1, 2},     {3, 2, 3},     {320, 2, 4},   {114, 2, 5},   {5, 3, 6},
    {123, 3, 7},   {6, 3, 8},     {7, 3, 9},     {8, 3, 10},    {9, 4, 11},    {10, 4, 12},   {11, 5, 13},
    {12, 5, 14},   {13, 5, 15},   {321, 6, 16},  {15, 6, 17},   {16, 7, 18},   {17, 7, 19},   {322, 7, 20},
    {323, 8, 21},  {20, 8, 22},   {324, 9, 23},  {22, 9, 24},   {23, 9, 25},   {24, 9, 26},   {25, 10, 27},
    {26, 10, 28},  {27, 11, 29},  {28, 11, 30},  {29, 11, 31},  {30, 11, 32},  {31, 12, 33},  {32, 12, 34},
    {33, 12, 35},  {34, 12, 36},  {35, 12, 37},  {36, 13, 38},  {37, 13, 39},  {325, 13, 40}, {327, 14, 65},
    {39, 14, 41},  {326, 14, 42}, {41, 15, 43},  {42, 15, 44},  {43, 16, 45},  {44, 16, 46},  {45, 16, 47},
    {46, 17, 48},  {47, 17, 49},  {48, 17, 50},  {49, 18, 51},  {50, 18, 52},  {51, 19, 53},  {52, 19, 54},
    {53, 19, 55},  {328, 19, 56}, {55, 20, 57},  {56, 20, 58},  {57, 20, 59},  {58, 20, 60},  {59, 21, 61},
    {60, 22, 62},  {220, 23, 63}, {329, 23, 64},
};

// A null record counts as idle, so the first request needs no special case. A record in a state
// other than free or loaded is still busy and must not be released or read yet.
bool Idle(const SLoadOne* record) { return record == nullptr || record->state == LD_STATE_FREE || record->state == LD_STATE_LOADED; }

}  // namespace

const CUIDDemoDigest::SEntry& CUIDDemoDigest::Entry(int entry) { return kEntryTable[entry >= 0 && entry < kEntries ? entry : 0]; }

// firstEntry arrives in the constructor as the start key, so it is a cutscene key and not a table
// index. The screen is handed out only if both Start and End succeed.
CUIDDemoDigest* CUIDDemoDigest::Create(SLoadOne* file, int firstEntry, uint8_t flag) {
  CWorkPull pull;
  CUIDDemoDigest* screen = pull.Start<CUIDDemoDigest>(UID_WORK_LIST, file, firstEntry, flag);
  if (screen == nullptr) return nullptr;
  return pull.End() ? screen : nullptr;
}

// An unknown key leaves the cursor at entry 0. The entry found here may still be locked;
// ComputeUnlocks moves the cursor if so.
CUIDDemoDigest::CUIDDemoDigest(SLoadOne* file, int startKey, uint8_t startRow) : mFlag(startRow != 0 ? 1 : 0), mpFile(file), mStartKey(startKey) {
  for (int entry = 0; entry < kEntries; ++entry) {
    if (kEntryTable[entry].key == startKey) mCursor = entry;
  }
}

int32_t CUIDDemoDigest::GetChoice() const { return mFlag == 1 ? kEntryTable[mCursor].key : mUnlockedCount; }

// Takes the highest mission that has a result other than -1 in any result row, then opens entries
// up to it. With mission 3 as the highest, entries 0 to 10 open and the count is 11, or 12 if
// progress flag 31 is set. A nonzero character opens just entries 64 and 65 instead.
void CUIDDemoDigest::ComputeUnlocks() {
  int highest = 0;
  for (int row = 0; row < SYSTEM_DATA_RESULT_ROWS; ++row) {
    for (int mission = 1; mission <= 20; ++mission) {
      if (gSystemData.GetI8(SYSTEM_DATA_RESULTS + SYSTEM_DATA_RESULT_COLUMNS * row + mission) != -1 && mission > highest) highest = mission;
    }
  }
  const bool rival = gSystemData.GetU8(SYSTEM_DATA_CHARACTER) != 0;
  mUnlock[0] = mUnlock[1] = mUnlock[2] = 0;
  mUnlockedCount = 0;
  for (int entry = 0; entry < kEntries; ++entry) {
    const int u = kEntryTable[entry].mission;
    bool open = false;
    if (rival) {
      open = entry >= kRivalFirst;
    } else if (u == 0) {
      open = true;
    } else if (u <= 20) {
      open = highest >= u;
    } else if (u == 21) {
      open = highest == 20;
    } else if (u == 22) {
      open = UidProgressFlag(kTheatreFlag);
    }
    if (!open) continue;
    // One bit per entry, 32 to a word: entry 40 is bit 8 of mUnlock[1]. IsUnlocked reads the same
    // packing.
    mUnlock[entry / 32] |= 1u << (entry % 32);
    ++mUnlockedCount;
  }
  // Must come after the bits are filled, because NextUnlocked reads them. A later unlocked entry
  // is preferred to an earlier one.
  if (!IsUnlocked(mCursor)) {
    const int after = NextUnlocked(mCursor, 1);
    const int before = NextUnlocked(mCursor, -1);
    mCursor = after >= 0 ? after : (before >= 0 ? before : 0);
  }
}

// Steps over locked entries without wrapping and gives -1 at the end of the table. The starting
// entry itself is not tested.
int CUIDDemoDigest::NextUnlocked(int from, int direction) const {
  for (int entry = from + direction; entry >= 0 && entry < kEntries; entry += direction) {
    if (IsUnlocked(entry)) return entry;
  }
  return -1;
}

bool CUIDDemoDigest::SetUp() {
  for (int k = 0; k < kLayouts; ++k) {
    mLayout[k].ResetRoot();
    mLayout[k].CalcRoot();
    if (!mLayout[k].SetModel(mpFile, 2 * k, 2 * k + 1, 255)) return false;
    mLayout[k].SetFrontLevel(kFrontLevel[k]);
  }
  const bool rival = gSystemData.GetU8(SYSTEM_DATA_CHARACTER) != 0;
  // Layouts 0 and 1 are alternatives: the one that does not belong to the current character is
  // hidden, so exactly one stays visible.
  mLayout[rival ? 0 : 1].GetModel()->HideAllParts();
  return true;
}

// The line is the caller's, so the assert points at the step that failed. mFailed makes later Move
// and Draw calls return at once, while OnExit still releases everything.
void CUIDDemoDigest::Fail(int line) {
  // The owner still gets an answer: back.
  KernelAssert(false, "false", kSource, line);
  mFailed = 1;
  mResult = 2;
  mStep[0] = STEP_DONE;
}

void CUIDDemoDigest::Move() {
  if (mFailed != 0) return;
  switch (mStep[0]) {
    case STEP_SETUP:
      if (!SetUp()) {
        Fail(__LINE__);
        return;
      }
      ComputeUnlocks();
      mPreviewWanted = 1;
      mStep[0] = STEP_LIST;
      MoveList();
      break;
    case STEP_LIST:
      MoveList();
      break;
    case STEP_CLOSING:
      // MoveList no longer runs here, so no new request is raised and RunPreview can finish the
      // pending one. Closing earlier could leave a load or a fade under way.
      if (Idle(mpPreviewFile) && (mPreviewState == 0 || mPreviewState == 5) && mPreviewWanted == 0) {
        mStep[0] = STEP_DONE;
        mResult = mAnswer;
      }
      break;
    case STEP_DONE:
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  UpdateParts();
  if (!RunPreview()) {
    Fail(__LINE__);
    return;
  }
  CUIDMemoryCard::DrawGuide();
  CWorkTrans::RequestDraw(this);
}

void CUIDDemoDigest::MoveList() {
  // Holding Left or Right keeps the request down, so scrolling quickly does not load a picture for
  // each entry passed. Moving between entries of the same mission, such as 3 and 4, keeps the
  // shown picture.
  if ((CPad::GetOnWithStick(0) & (UID_PAD_RIGHT | UID_PAD_LEFT)) != 0) {
    mPreviewWanted = 0;
  } else if ((kEntryTable[mCursor].mission != mLoadedPicture || mPreviewShown == 0) && mPreviewWanted == 0) {
    mPreviewWanted = 1;
  }
  const uint16_t pressed = CPad::GetTrgWithStick(0);
  if (UidIsDecide(pressed)) {
    UidPlaySe(UID_SE_DECIDE);
    mAnswer = 1;
    mStep[0] = STEP_CLOSING;
    return;
  }
  if (UidIsCancel(pressed)) {
    UidPlaySe(UID_SE_CANCEL);
    mAnswer = 2;
    mStep[0] = STEP_CLOSING;
    return;
  }
  // Cursor moves accept auto-repeat, but the decide and cancel tests above use new presses only,
  // so a held button cannot answer twice.
  const uint16_t moved = static_cast<uint16_t>(pressed | CPad::GetRepWithStick(0));
  if ((moved & UID_PAD_DOWN) && mFlag != 1) {
    mFlag = 1;
    UidPlaySe(UID_SE_CURSOR);
  } else if ((moved & UID_PAD_UP) && mFlag != 0) {
    mFlag = 0;
    UidPlaySe(UID_SE_CURSOR);
  }
  if (mFlag != 1) return;
  if (moved & UID_PAD_RIGHT) {
    UidPlaySe(UID_SE_CURSOR);
    const int next = NextUnlocked(mCursor, 1);
    if (next >= 0) {
      mCursor = next;
      // A flash already running is not restarted. UpdateParts counts it down once per Move, so 8
      // lights the arrow for eight frames.
      if (mRightFlash == 0) mRightFlash = kFlashFrames;
    }
  } else if (moved & UID_PAD_LEFT) {
    UidPlaySe(UID_SE_CURSOR);
    const int next = NextUnlocked(mCursor, -1);
    if (next >= 0) {
      mCursor = next;
      if (mLeftFlash == 0) mLeftFlash = kFlashFrames;
    }
  }
}

void CUIDDemoDigest::UpdateParts() {
  CModel* rows = mLayout[5].GetModel();
  rows->SetPartColor(0, mFlag == 0 ? kLit : kDim);
  rows->SetPartColor(1, mFlag == 1 ? kLit : kDim);
  CModel* arrows = mLayout[4].GetModel();
  const bool after = NextUnlocked(mCursor, 1) >= 0;
  const bool before = NextUnlocked(mCursor, -1) >= 0;
  if (after) {
    arrows->ShowPart(0);
  } else {
    arrows->HidePart(0);
  }
  if (before) {
    arrows->ShowPart(1);
  } else {
    arrows->HidePart(1);
  }
  arrows->SetPartColor(0, mRightFlash != 0 ? kLit : kDim);
  arrows->SetPartColor(1, mLeftFlash != 0 ? kLit : kDim);
  if (mRightFlash != 0) --mRightFlash;
  if (mLeftFlash != 0) --mLeftFlash;
  // Titles do not follow the entry order: entry 41 has title 65 and so draws message 20065.
  gMessage.DrawMessage(kTitleMessage + kEntryTable[mCursor].title, 50, 91, mFlag == 1 ? 0x808080 : 0x404040, 0, UID_DEPTH_TEXT, true);
}

// States: 0 at rest, 1 fade out, 2 and 3 wait, 4 release, 5 request the file, 6 wait for it and
// build the model, 7 fade in. False means the model could not be built, and Move then fails the
// screen.
bool CUIDDemoDigest::RunPreview() {
  const int picture = kEntryTable[mCursor].mission;
  switch (mPreviewState) {
    case 0:
      if (mPreviewWanted == 0) break;
      if (picture == mLoadedPicture && mPreviewShown != 0) {
        mPreviewWanted = 0;
      } else if (mPreviewShown != 0) {
        mPreviewAlpha = kAlphaFull;
        mPreviewState = 1;
      } else {
        mPreviewState = 5;
      }
      break;
    case 1:
      if (mPreview.FadeOutStep(&mPreviewAlpha, kAlphaStep)) {
        mPreviewShown = 0;
        mPreviewState = 2;
      }
      break;
    // Two more frames pass, with the picture no longer drawn, before its model is released in
    // state 4.
    case 2:
    case 3:
      ++mPreviewState;
      break;
    case 4:
      mPreview.Release();
      mPreviewState = 5;
      break;
    case 5:
      // The old model is already released when this state is reached, so its file record can go
      // before the next one is requested.
      if (mPreviewWanted == 0 || !Idle(mpPreviewFile)) break;
      mLoadedPicture = picture;
      if (mpPreviewFile != nullptr) gLoadCtrl.ReleaseLoadOne(mpPreviewFile);
      mpPreviewFile = gLoadCtrl.LoadFileById(kPictureFile + picture, 0, LANGUAGE_CURRENT);
      // Dropping the request lets a closing screen finish without a picture. While the list is
      // active, MoveList raises it again because nothing is shown.
      if (mpPreviewFile == nullptr) {
        mPreviewWanted = 0;
        break;
      }
      mPreviewState = 6;
      break;
    case 6:
      if (!Idle(mpPreviewFile)) break;
      // The player moved on during the load. The loaded file stays held until state 5 makes the
      // next request, or until OnExit.
      if (mPreviewWanted == 0) {
        mPreviewState = 5;
        break;
      }
      mPreview.Release();
      mPreview.ResetRoot();
      mPreview.CalcRoot();
      if (!mPreview.SetModel(mpPreviewFile, 0, 1, 255)) return false;
      mPreview.SetFrontLevel(2);
      mPreviewShown = 1;
      mPreviewAlpha = 0;
      mPreview.mDraw.SetAlpha(0, 1);
      mPreviewState = 7;
      break;
    case 7:
      if (mPreview.FadeInStep(&mPreviewAlpha, kAlphaStep, kAlphaFull)) {
        mPreviewWanted = 0;
        mPreviewState = 0;
      }
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      return false;
  }
  return true;
}

void CUIDDemoDigest::Draw() {
  if (mFailed != 0) return;
  for (CUIDLayout& layout : mLayout) layout.Draw();
  if (mPreviewShown != 0) mPreview.Draw();
}

// Releases only the preview record, which this screen requested itself; the file passed to Create
// is left alone.
void CUIDDemoDigest::OnExit() {
  if (mpPreviewFile != nullptr) gLoadCtrl.ReleaseLoadOne(mpPreviewFile);
  mpPreviewFile = nullptr;
  for (CUIDLayout& layout : mLayout) layout.Release();
  mPreview.Release();
}
