/*
 * Plays a timed sequence of credit pages and, on request, follows it with a black fade and a last
 * page. Move runs one state per frame: it requests a page file, waits until the load settles, and
 * lets ShowPage turn the file into a screen once the page's start time has passed and its slot is
 * empty. CheckSlots runs after the state and frees the slots of finished screens, which the
 * waiting states see on the next frame. A page file belongs to the work until a screen takes it
 * over.
 */
#include "game/scene/CStaffRoll.h"

#include "game/core/CLoadCtrl.h"
#include "game/ui/front/CUIDStaffRoll.h"
#include "game/core/GameFileId.h"
#include "game/core/GameMemory.h"
#include "game/core/GameTables.h"
#include "high/screen/CDrawPrim.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"
#include "win32/WinDebugLog.h"

namespace {

constexpr char kSource[] = "game/CStaffRoll";

enum : uint8_t {
  STATE_START = 0,
  STATE_REQUEST = 1,
  STATE_LOADING = 2,
  STATE_WAIT_SLOT = 3,
  STATE_WAIT_FADE = 4,
  STATE_FADE = 5,
  STATE_FINAL_REQUEST = 6,
  STATE_FINAL_LOADING = 7,
  STATE_WAIT_END = 8,
  STATE_WAIT_PAGES = 9,
  STATE_REMOVE = 10,
  STATE_IDLE = 11,
};

constexpr float kFirstDisplayTime = 300.0f;
constexpr float kDisplayTime = 360.0f;
constexpr float kUntilClosed = -1.0f;
constexpr int kFinalPosition = 1;
constexpr int kFadeStep = 2;
constexpr int kFadeMax = 128;
constexpr float kStartMax = 1000000.0f;

// Start times of the pages, from the tables file; -1 where it gives none.
float gStart[STAFF_ROLL_PAGE_NUM];
bool gNoPagesLogged = false;

// Spreads the pages over three positions: index 0 gives 1, index 1 gives 0, index 2 gives 2, and
// index 3 starts again with 1. From index 32 on, the position stays 1.
int PagePosition(int index) {
  static constexpr int kCycle[3] = {1, 0, 2};
  return index >= 32 ? 1 : kCycle[index % 3];
}

float PageDisplayTime(int index) {
  if (index == 0) return kFirstDisplayTime;
  return index == STAFF_ROLL_PAGE_NUM - 1 ? kUntilClosed : kDisplayTime;
}

}  // namespace

bool StaffRollParseLine(const GameTablesLine& line) {
  int32_t page = 0;
  float start = 0.0f;
  if (line.Count() != 2 || !line.Int(0, 1, STAFF_ROLL_PAGE_NUM, &page) || !line.Float(1, &start)) return false;
  if (start < 0.0f || start > kStartMax) return false;
  // Pages count from 1 in the tables file and from 0 here, so page 35 goes to index 34. A second
  // line for the same page replaces the first.
  gStart[page - 1] = start;
  return true;
}

void StaffRollReset() {
  // Static floats begin at 0, which would pass as a valid start time, so the entries need -1
  // before lines are parsed.
  for (float& start : gStart) start = -1.0f;
  gNoPagesLogged = false;
}

SStaffRollPage GetStaffRollPage(int index) {
  GameTablesRead();
  // ShowPage also asks for the index after the last page: index 35 gives start -1, which ends the
  // roll.
  if (index < 0 || index >= STAFF_ROLL_PAGE_NUM) return SStaffRollPage{-1.0f, -1, kUntilClosed, -1};
  return SStaffRollPage{gStart[index], STAFF_ROLL_FIRST_FILE + index, PageDisplayTime(index), PagePosition(index)};
}

CStaffRoll* CStaffRoll::Create(int value) { return CWork::Create<CStaffRoll>(LIST, 1, value); }

SLoadOne* CStaffRoll::RequestPage(int file) {
  SetAllInHeap2(true);
  SLoadOne* record = gLoadCtrl.LoadFileById(file, 0, LANGUAGE_CURRENT);
  SetAllInHeap2(false);
  return record;
}

bool CStaffRoll::IsSettled(const SLoadOne* record) {
  // No record counts as settled, as does a record that went back to free, so a failed request
  // cannot hold the machine in a loading state.
  return record == nullptr || record->state == LD_STATE_FREE || record->state == LD_STATE_LOADED;
}

void CStaffRoll::Move() {
  // Time runs on in every state, so a slow load does not shift the start times of later pages.
  mTime += 1.0f;
  switch (mStep[0]) {
    case STATE_START:
      mPageIndex = 0;
      if (GetStaffRollPage(0).start < 0.0f) {
        if (!gNoPagesLogged) {
          gNoPagesLogged = true;
          WinDebugLog("data2/gametables.txt [staff-roll] gives no start time of page 1: the staff roll shows no pages");
        }
        mStep[0] = STATE_WAIT_FADE;
        break;
      }
      mStep[0] = STATE_REQUEST;
      break;
    case STATE_REQUEST: {
      const SStaffRollPage page = GetStaffRollPage(mPageIndex);
      if (page.file >= 0) {
        mpPageFile = RequestPage(page.file);
        mStep[0] = STATE_LOADING;
      } else {
        mStep[0] = STATE_WAIT_SLOT;
      }
      break;
    }
    case STATE_LOADING:
      if (IsSettled(mpPageFile)) mStep[0] = STATE_WAIT_SLOT;
      break;
    case STATE_WAIT_SLOT:
      ShowPage();
      break;
    case STATE_WAIT_FADE:
      if (mFadeReq != 0) mStep[0] = STATE_FADE;
      break;
    case STATE_FADE:
      mFadeLevel = mFadeLevel + kFadeStep < kFadeMax ? mFadeLevel + kFadeStep : kFadeMax;
      // From 0 in steps of 2 the level reaches 128 after 64 frames. Only on that frame is
      // mFinalPageReq read, so it must be set by then.
      if (mFadeLevel == kFadeMax) mStep[0] = mFinalPageReq != 0 ? STATE_FINAL_REQUEST : STATE_WAIT_END;
      break;
    case STATE_FINAL_REQUEST:
      mpPageFile = RequestPage(STAFF_ROLL_FINAL_FILE);
      mStep[0] = STATE_FINAL_LOADING;
      break;
    case STATE_FINAL_LOADING: {
      if (!IsSettled(mpPageFile)) break;
      // The last pages may still stand; the final page takes the first slot that frees.
      int slot = 0;
      while (slot < STAFF_ROLL_SLOT_NUM && mpSlot[slot] != nullptr) ++slot;
      if (slot == STAFF_ROLL_SLOT_NUM) break;
      SetAllInHeap2(true);
      mpSlot[slot] = mpPageFile != nullptr ? CUIDStaffRoll::Create(mpPageFile, kUntilClosed, kFinalPosition) : nullptr;
      SetAllInHeap2(false);
      // A picture made takes over its file; without one the file is released here.
      if (!KernelAssert(mpSlot[slot] != nullptr, "false", kSource, 354)) gLoadCtrl.ReleaseLoadOne(mpPageFile);
      mpPageFile = nullptr;
      mStep[0] = STATE_WAIT_END;
      break;
    }
    case STATE_WAIT_END:
      if (mEndReq != 0) mStep[0] = STATE_WAIT_PAGES;
      break;
    case STATE_WAIT_PAGES:
      // CheckSlots empties these, since mEndReq makes it ask each standing page to close.
      if (mpSlot[0] == nullptr && mpSlot[1] == nullptr && mpSlot[2] == nullptr) mStep[0] = STATE_REMOVE;
      break;
    case STATE_REMOVE:
      RequestKill();
      mStep[0] = STATE_IDLE;
      break;
    case STATE_IDLE:
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  CheckSlots();
  CWorkTrans::RequestDraw(this);
}

void CStaffRoll::ShowPage() {
  const SStaffRollPage page = GetStaffRollPage(mPageIndex);
  const int slot = mPageIndex % STAFF_ROLL_SLOT_NUM;
  // A page whose time has come waits while the page before it in its slot still stands.
  if (mTime <= page.start || mpSlot[slot] != nullptr) return;
  if (page.position != -1) {
    SetAllInHeap2(true);
    mpSlot[slot] = mpPageFile != nullptr ? CUIDStaffRoll::Create(mpPageFile, page.displayTime, page.position) : nullptr;
    SetAllInHeap2(false);
    if (KernelAssert(mpSlot[slot] != nullptr, "false", kSource, 279)) mpPageFile = nullptr;
  }
  // Still set when the page has no position or its screen was not made; the work then frees the
  // file itself.
  if (mpPageFile != nullptr) gLoadCtrl.ReleaseLoadOne(mpPageFile);
  mpPageFile = nullptr;
  ++mPageIndex;
  mStep[0] = GetStaffRollPage(mPageIndex).start >= 0.0f ? STATE_REQUEST : STATE_WAIT_FADE;
}

void CStaffRoll::CheckSlots() {
  for (int slot = 0; slot < STAFF_ROLL_SLOT_NUM; ++slot) {
    CUIDStaffRoll* page = mpSlot[slot];
    if (page == nullptr) continue;
    if (page->IsFinished()) {
      page->RequestKill();
      mpSlot[slot] = nullptr;
    } else if (mEndReq != 0) {
      page->RequestClose();
    }
  }
}

void CStaffRoll::Draw() {
  if (mFadeReq == 0) return;
  const int16_t size[2] = {512, 256};
  const int32_t at[4] = {0, 0, 0, 0};
  SDrawPrimParam p{};
  p.xyz = at;
  p.size = size;
  // The level becomes the alpha byte over zero colour bits: 64 gives 0x40000000, and 128 gives
  // 0x80000000.
  p.rgba = static_cast<uint32_t>(mFadeLevel) << 24;
  p.otType = 3;
  p.otLevel = 15;
  p.alphaMode = 1;
  gDrawPrim.DrawTile(&p);
}

void CStaffRoll::OnExit() {
  for (int slot = 0; slot < STAFF_ROLL_SLOT_NUM; ++slot) {
    if (mpSlot[slot] != nullptr) mpSlot[slot]->RequestKill();
    mpSlot[slot] = nullptr;
  }
  // A file still held here was not handed to a screen, so the work has to release it.
  if (mpPageFile != nullptr) gLoadCtrl.ReleaseLoadOne(mpPageFile);
  mpPageFile = nullptr;
}
