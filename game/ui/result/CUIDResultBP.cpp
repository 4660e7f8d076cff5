/*
 * Runs a result screen as a per-frame state machine. Move sets up the layouts once, then
 * dispatches on mPhase: State0 fills the records, State2 counts them up one after another, State4
 * brings the menu in and State5 runs it, after which the screen fades out to a save or to its
 * final answer. The records must be filled before the count, which reads its targets from them.
 * State2 and State4 both step through mCountPhase, so it has to be 0 whenever one hands over to
 * the next.
 */
#include "game/ui/result/CUIDResultBP.h"

#include <algorithm>

#include "game/core/CAppli.h"
#include "game/core/CGameW.h"
#include "game/core/CSystemData.h"
#include "game/core/CEventMissionLight.h"
#include "game/ui/UIDCommon.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"

namespace {

constexpr char kSource[] = "game/CUIDResultBP";
constexpr int kItems = 2;
constexpr int kBands = 10;
constexpr int kFloorsPerBand = 1000;
// The floor display holds four digits.
constexpr int32_t kFloorShownMax = 9999;
constexpr int32_t kOrbsPerFloor = 10;

enum : int32_t {
  SUB_VALUES_SET = 0,
  SUB_WAIT_START = 1,
  SUB_COUNTS = 2,
  SUB_CAPTION = 3,
  SUB_MENU_OPEN = 4,
  SUB_MENU = 5,
  SUB_FADE_OUT = 6,
  SUB_SAVE = 7,
  SUB_FINAL = 8,
};

// Layouts 0 to 9 have no name here because the band number indexes them directly. The digit
// layouts 12 to 16 follow the record order, so LAYOUT_FLOOR + record finds a record's layout;
// reordering either side breaks that.
enum : int {
  LAYOUT_MENU_FRAME = 10,
  LAYOUT_FRAME = 11,
  LAYOUT_FLOOR = 12,
  LAYOUT_TIME = 13,
  LAYOUT_MENU_ITEMS = 17,
};

// One level per layout index: the ten band layouts share 4, the menu frame has 3, the frame and
// digit layouts 2 and the menu items 1.
constexpr int kFrontLevel[CUIDResultBP::kLayouts] = {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 3, 2, 2, 2, 2, 2, 2, 1};
// The count order: floor, time, enemies, orbs, orbs paid (layouts 12-16).
constexpr int kDigits[CUIDResultBP::RECORD_COUNT] = {4, 7, 7, 7, 7};

}  // namespace

CUIDResultBP* CUIDResultBP::Create(SLoadOne* file) {
  CWorkPull pull;
  return pull.Start<CUIDResultBP>(UID_WORK_LIST, file);
}

bool CUIDResultBP::SetUp() {
  for (int k = 0; k < kLayouts; ++k) {
    if (!SetUpLayout(mLayout[k], k, kFrontLevel[k])) return false;
  }
  return true;
}

void CUIDResultBP::Move() {
  switch (mStep[0]) {
    case STEP_SETUP:
      if (!SetUp()) {
        Fail(kSource, 845, SUB_FINAL);  // answering the second item (leave)
        return;
      }
      // There is no return here, so the set-up frame goes on into the phase switch below.
      Start(1);
      break;
    case STEP_RUN:
      break;
    case STEP_FAILED:
      return;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      return;
  }
  const bool decide = UidIsDecide(UidPadTrg());
  switch (mPhase) {
    case SUB_VALUES_SET:
      State0();
      break;
    case SUB_WAIT_START:
      WaitStart(SUB_COUNTS);
      break;
    case SUB_COUNTS:
      State2(decide);
      break;
    case SUB_CAPTION:
      PlayJingle(33);
      mPhase = SUB_MENU_OPEN;
      mCountPhase = 0;
      break;
    case SUB_MENU_OPEN:
      State4(decide);
      break;
    case SUB_MENU:
      State5(decide);
      break;
    case SUB_FADE_OUT:
      EndMenuFade(SUB_SAVE, SUB_FINAL);
      break;
    case SUB_SAVE:
      ReturnFromSave(SUB_MENU);
      break;
    case SUB_FINAL:
      // The answer counts from 1: cursor 0 gives choice 1.
      mChoice = mCursor + 1;
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  if (mExtra == 0) CWorkTrans::RequestDraw(this);
}

void CUIDResultBP::State0() {
  mPhase = SUB_WAIT_START;
  mStartWait = 60.0f;
  mLayout[LAYOUT_FRAME].GetModel()->ShowAllParts();
  const CGameW* gameW = gAppli.mpGameW;
  const CEventMissionLight* event = MissionEvent();
  const int32_t floor = event != nullptr ? event->GetPalaceCounter() : 0;
  // Floor 2345 gives band 2 and shows layout 2. When the check does not pass, mBand keeps its
  // value and no band layout is shown.
  if (KernelAssert(floor >= 0 && floor < kBands * kFloorsPerBand, "false", kSource, 296)) {
    mBand = floor / kFloorsPerBand;
    mLayout[mBand].GetModel()->ShowAllParts();
  }
  // The four-digit display shows no more than 9999.
  mRecord[RECORD_FLOOR].Fill(std::clamp(floor, 0, kFloorShownMax), kDigits[RECORD_FLOOR]);
  mRecord[RECORD_TIME].Fill(MissionTimeCode(gameW != nullptr ? gameW->mPlayTime : 0, gSystemData.GetFrameRate()), 7);
  mRecord[RECORD_KILLS].Fill(gameW != nullptr ? gameW->mKillTotal : 0, 7);
  mRecord[RECORD_ORBS].Fill(gameW != nullptr ? gameW->OrbsGainedInMission() : 0, 7);
  mRecord[RECORD_PAID].Fill(floor * kOrbsPerFloor, 7);
  // Written only when the stored floor is beaten, so a shorter run leaves the best one alone.
  if (gSystemData.GetI16(SYSTEM_DATA_PALACE_FLOOR) < floor) {
    gSystemData.SetI16(SYSTEM_DATA_PALACE_FLOOR, static_cast<int16_t>(floor));
  }
  // Passing false sets the digits' texture windows without showing or hiding a part; Place does
  // that later, when State2 reaches the record.
  UidPlaceTime(mLayout[LAYOUT_TIME].GetModel(), mRecord[RECORD_TIME], false);
  for (int r : {RECORD_FLOOR, RECORD_KILLS, RECORD_ORBS, RECORD_PAID}) {
    UidPlaceDigits(mLayout[LAYOUT_FLOOR + r].GetModel(), mRecord[r], false);
  }
}

void CUIDResultBP::Place(int record, const SUidNumber& number) {
  CModel* model = mLayout[LAYOUT_FLOOR + record].GetModel();
  if (record == RECORD_TIME) {
    UidPlaceTime(model, number, true);
  } else {
    UidPlaceDigits(model, number, true);
  }
}

// Phases 0-4: the values in turn (sub-phase 0 start, 1 count, 2 wait); 5 all placed; 6 the wait.
void CUIDResultBP::State2(bool decide) {
  bool skipped = false;
  // A press during the count jumps past the remaining records, and the block for RECORD_COUNT
  // below then places them all in this same frame.
  if (decide && mCountPhase < RECORD_COUNT) {
    mCountPhase = RECORD_COUNT;
    skipped = true;
  }
  if (mCountPhase < RECORD_COUNT) {
    const int r = mCountPhase;
    switch (mSubPhase) {
      case 0:
        StartCount(mRecord[r], kDigits[r]);
        Place(r, mDisplay);
        mSubPhase = 1;
        break;
      case 1:
        if (!StepCount(mRecord[r], kDigits[r], r == RECORD_TIME)) {
          Place(r, mDisplay);
          break;
        }
        // The finished count is replaced by the record itself, so what stays on screen is the
        // exact value.
        Place(r, mRecord[r]);
        mCountWait = 60.0f;
        mSubPhase = 2;
        break;
      case 2:
        mCountWait -= Rate();
        // Zero still waits: at a rate of 1 the 60 runs out on the 61st step.
        if (mCountWait >= 0.0f) break;
        ++mCountPhase;
        mSubPhase = 0;
        break;
      default:
        break;
    }
    return;
  }
  if (mCountPhase == RECORD_COUNT) {
    for (int r = 0; r < RECORD_COUNT; ++r) Place(r, mRecord[r]);
    if (skipped) PlayJingle(32);
    mCountWait = 20.0f;
    mCountPhase = RECORD_COUNT + 1;
    // Returning here keeps the press that skipped the count from also cutting short the wait that
    // follows.
    return;
  }
  mCountWait -= Rate();
  if (mCountWait < 0.0f || decide) {
    mPhase = SUB_CAPTION;
    mCountPhase = 0;
  }
}

void CUIDResultBP::State4(bool decide) {
  if (mNext == 0) return;
  CUIDLayout& frame = mLayout[LAYOUT_MENU_FRAME];
  CUIDLayout& items = mLayout[LAYOUT_MENU_ITEMS];
  switch (mCountPhase) {
    case 0:
    case 1:
      // The helper moves mCountPhase from 0 through 1 to 2 and leaves mMenuWait at 60 again for
      // case 2. A press is not looked at until then, so the fade cannot be skipped.
      UidMenuFrameFadeIn(&frame, &mCountPhase, &mColour, &mMenuWait, mSpeed, Rate());
      break;
    case 2:
      items.GetModel()->ShowPart(0);
      items.GetModel()->ShowPart(1);
      items.mDraw.SetPartColor(0, UID_GREY_DIM);
      items.mDraw.SetPartColor(1, UID_GREY_DIM);
      mMenuWait -= Rate();
      if (decide || mMenuWait < 0.0f) {
        mPhase = SUB_MENU;
        mCountPhase = 0;
      }
      break;
    default:
      break;
  }
}

void CUIDResultBP::State5(bool decide) {
  RunMenu(mLayout[LAYOUT_MENU_ITEMS], kItems, false, decide, SUB_FADE_OUT, kSource, 770);
}

void CUIDResultBP::Draw() {
  if (mFailed != 0) return;
  for (CUIDLayout& layout : mLayout) layout.Draw(&mRoot.mMatrix);
}

// Hands over the whole array, including layouts that a set-up stopped early did not reach.
void CUIDResultBP::OnExit() { ReleaseLayouts(mLayout, kLayouts); }
