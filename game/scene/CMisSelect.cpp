/*
 * Runs the menu between missions as a state machine that advances one step per Update. Start picks
 * a page; the outer state then opens it, lets RunPage work through the sub-states from loading to
 * release, and in state 3 decides whether another page follows or the menu ends. A page hands over
 * through mChosenPage and mPageResult, while palace and room choices go to gSystemData. Screens
 * are created from the file in the page's load record, so they are asked to go first and the file
 * is released some updates later.
 */
#include "game/scene/CMisSelect.h"

#include "game/core/CLoadCtrl.h"
#include "game/core/GameFileId.h"
#include "game/core/CSystemData.h"
#include "game/ui/front/CUIDDemoDigest.h"
#include "game/ui/front/CUIDGallery.h"
#include "game/ui/front/CUIDMemoryCard.h"
#include "game/ui/front/CUIDMisSelect.h"
#include "game/ui/front/CUIDTotalRanking.h"
#include "game/core/GameDifficulty.h"
#include "high/screen/CFadeControl.h"
#include "high/text/CMessageMgr.h"
#include "low/CMcAppli.h"
#include "low/CriAdx.h"
#include "low/KernelAssert.h"

// The index is the cursor row and the value is the page it opens: row 8 gives page 3, the ranking.
// No row gives page 7, which Poll enters by itself after a gallery choice.
const SMisSelectRow MisSelectRowTable[MIS_SELECT_ROW_COUNT] = {
    {0}, {0}, {0}, {0}, {0}, {0}, {1}, {2}, {3}, {4}, {5}, {6}, {-1}, {-1},
};

int MisSelectRowPage(int row) { return row >= 0 && row < MIS_SELECT_ROW_COUNT ? MisSelectRowTable[row].page : -1; }

namespace {

constexpr const char* kSource = "game/CMisSelect";

// The pages that show a screen.
struct SPage {
  int16_t file[2];    // character type 0, other types; -1 no file
  int8_t message;     // the file's message item, -1 none
  int16_t releaseTo;  // messages 20000..releaseTo are released on leaving, -1 none
  int8_t record;      // which of the three load records
};
// Indexed by page. Save and load have equal rows and share file, messages and record; they differ
// in the page number given to the memory-card screen and in the gMcAppli call that Poll makes. A
// record of -1 must not index mpLoad, so RunPage handles those two pages before it looks up a
// record.
constexpr SPage kPage[MIS_SELECT_PAGE_COUNT] = {
    {{5000, 5201}, 22, 20100, 0},  // mission-select screen
    {{-1, -1}, -1, -1, -1},         // palace mode
    {{5020, 5020}, 12, 20099, 1},  // room choice
    {{4000, 4000}, -1, -1, 1},     // total ranking
    {{831, 831}, 8, 20999, 1},     // gallery
    {{7008, 7008}, 18, 20099, 2},  // save
    {{7008, 7008}, 18, 20099, 2},  // load
    {{-1, -1}, -1, -1, -1},         // outside
};
constexpr int kMessageFirst = 20000;
constexpr uint32_t kBlack = 0x80000000;
constexpr int kFadeFrames = 32;
constexpr int kPalaceMission = 21;
constexpr int kPalaceDifficultyClass = 1;
constexpr int kRivalRoomFirst = 220;
// The ranking the result scene opens brings its own music on the first stream channel.
constexpr int kResultRankingParameter = 8;
constexpr int kRankingStream = 130;
constexpr int kMusicFader = 1;
constexpr int kMusicFadeFrames = 20;

// SUB_WAIT_1 to SUB_RELEASE must stay consecutive, because RunPage passes through them by
// incrementing mSubState.
enum : int32_t {
  SUB_LOAD = 0,
  SUB_OPEN = 1,
  SUB_FADE_IN = 2,
  SUB_SHOWN = 3,
  SUB_POLL = 4,
  SUB_FADE_OUT = 5,
  SUB_WAIT_1 = 6,
  SUB_WAIT_2 = 7,
  SUB_RELEASE = 8,
};

int ByCharacter() { return gSystemData.GetU8(SYSTEM_DATA_CHARACTER) == 0 ? 0 : 1; }

// Drives the same fader on every stream. Its 20 frames are fewer than the 32 of the screen fade,
// so the music has faded before SUB_FADE_OUT stops the stream.
void FadeMusic(bool in) {
  for (int c = 0; c < CCriAdx::STREAM_COUNT; ++c) {
    CCriAdxFader& fader = gCriAdx.GetStream(c).GetFader(kMusicFader);
    if (in) {
      fader.Reset();
      fader.FadeIn(kMusicFadeFrames, true);
    } else {
      fader.FadeTo(kMusicFadeFrames, 0);
    }
  }
}

// Takes the pointer by reference so that the caller's member is cleared along with the request; a
// second call finds null and does nothing.
void KillScreen(auto*& screen) {
  if (screen != nullptr) screen->RequestKill();
  screen = nullptr;
}

}  // namespace

// Call it only when no run is in progress: it resets the states but removes no screen. mCursorRow
// is left alone, so a later run starts from the row the last one ended on.
void CMisSelect::Start(int page, int parameter, int value, int flag) {
  mState = 0;
  mSubState = 0;
  mSinglePage = page;
  mCurrentPage = page;
  mParameter = parameter;
  mStartedBelowZero = value < 0 ? 1 : 0;
  mSecondFlag = static_cast<uint8_t>(flag);
  mPageResult = 0;
  mGalleryChoice = 0;
  mGallerySecond = -1;
}

// mPageResult is set as soon as a page answers, so it is hidden here until the screens and files
// are gone.
int32_t CMisSelect::GetResult() const { return mState == MIS_SELECT_FINISHED ? mPageResult : 0; }

void CMisSelect::Update() {
  switch (mState) {
    case 0:
      mState = 1;
      break;
    case 1:
      // Makes the two equal before the page runs, so a difference in state 3 means that the page
      // asked for another one.
      mChosenPage = mCurrentPage;
      mSubState = 0;
      mState = 2;
      break;
    case 2:
      RunPage();
      break;
    case 3:
      // A single page ends the run here. In the whole menu, choosing the gallery gives chosen 4
      // against current 0, so page 4 opens next. If the gallery is then cancelled, both are 4 and
      // the mission-select screen returns with the cursor still on 4. The screen itself, the
      // palace switch and an accepted room end the menu.
      if (mSinglePage != MIS_SELECT_PAGE_SCREEN) {
        mState = 5;
      } else if (mChosenPage != mCurrentPage) {
        mCursorRow = mChosenPage;
        mCurrentPage = mChosenPage;
        mState = 4;
      } else if (mCurrentPage == MIS_SELECT_PAGE_SCREEN || mCurrentPage == MIS_SELECT_PAGE_PALACE ||
                 (mCurrentPage == MIS_SELECT_PAGE_ROOM && mPageResult == 1)) {
        mState = 5;
      } else {
        mCurrentPage = MIS_SELECT_PAGE_SCREEN;
        mState = 4;
      }
      break;
    case 4:
      mState = 1;
      break;
    case 5:
      RemoveScreens();
      mState = 6;
      break;
    case 6:
    case 7:
      ++mState;
      break;
    case 8:
      // ClosePage has normally emptied these slots already; whatever a record still holds is
      // released here.
      for (SLoadOne*& record : mpLoad) {
        if (record != nullptr) gLoadCtrl.ReleaseLoadOne(record);
        record = nullptr;
      }
      mState = MIS_SELECT_FINISHED;
      break;
    default:
      break;
  }
}

void CMisSelect::RemoveScreens() {
  KillScreen(mpMisSelect);
  KillScreen(mpRanking);
  KillScreen(mpGallery);
  KillScreen(mpMemoryCard);
  KillScreen(mpDemoDigest);
}

void CMisSelect::EndPage() {
  mSubState = 0;
  mState = 3;
}

void CMisSelect::RunPage() {
  // These two pages show no screen and have no load record, so they leave before the table lookup
  // below.
  if (mCurrentPage == MIS_SELECT_PAGE_PALACE) {
    RunPalacePage();
    return;
  }
  if (mCurrentPage == MIS_SELECT_PAGE_OUTSIDE) {
    RunOutsidePage();
    return;
  }
  if (!KernelAssert(mCurrentPage >= 0 && mCurrentPage < MIS_SELECT_PAGE_COUNT, "false", kSource, __LINE__)) {
    EndPage();
    return;
  }
  const SPage& page = kPage[mCurrentPage];
  SLoadOne*& record = mpLoad[page.record];
  switch (mSubState) {
    case SUB_LOAD:
      if (mCurrentPage == MIS_SELECT_PAGE_ROOM) {
        mRoomFirst = ByCharacter() != 0 ? kRivalRoomFirst : 0;
        mRoomFlag = 0;
        // A run started directly on the room page turns into the whole menu here, so a cancel
        // leads to the mission-select screen instead of ending the run.
        if (mSinglePage != MIS_SELECT_PAGE_SCREEN) {
          mSinglePage = MIS_SELECT_PAGE_SCREEN;
          mCursorRow = MIS_SELECT_PAGE_ROOM;
          mRoomFlag = gSystemData.GetU8(SYSTEM_DATA_MIS_SELECT_FLAG_B);
          if (mRoomFlag == 0) {
            // Takes back what Poll put aside when a room was accepted with flag 0: mission 7 was
            // stored there and the mission number set to 0, and now 7 returns.
            gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, gSystemData.GetI32(SYSTEM_DATA_PALACE_MAIN_MISSION));
          } else {
            mRoomFirst = gSystemData.GetI16(SYSTEM_DATA_MIS_SELECT_ROOM);
          }
        }
      }
      if (record != nullptr) gLoadCtrl.ReleaseLoadOne(record);
      record = gLoadCtrl.LoadFileById(page.file[ByCharacter()], 0, LANGUAGE_CURRENT);
      mSubState = SUB_OPEN;
      [[fallthrough]];
    case SUB_OPEN:
      // A null or free record also passes, so a load that came to nothing does not wait forever;
      // OpenPage then rejects the missing data.
      if (record != nullptr && record->state != LD_STATE_LOADED && record->state != LD_STATE_FREE) return;
      if (!OpenPage()) {
        KernelAssert(false, "false", kSource, __LINE__);
        // A page that cannot open counts as cancelled and still takes the normal way out, so its
        // record and messages are released.
        mPageResult = 2;
        StartClosing();
        return;
      }
      mSubState = SUB_FADE_IN;
      [[fallthrough]];
    case SUB_FADE_IN:
      // The mission-select screen fades in once it has opened, the others at once.
      if (mpMisSelect != nullptr && !mpMisSelect->IsOpened()) return;
      gFadeControl.FadeIn(kBlack, kFadeFrames);
      mSubState = SUB_SHOWN;
      return;
    case SUB_SHOWN:
      // The page's answer is not read until the fade in is over.
      if (!gFadeControl.IsEnd()) return;
      gFadeControl.Reset();
      mSubState = SUB_POLL;
      [[fallthrough]];
    case SUB_POLL:
      Poll();
      return;
    case SUB_FADE_OUT:
      if (!gFadeControl.IsEnd()) return;
      gFadeControl.Reset();
      if (mCurrentPage == MIS_SELECT_PAGE_RANKING) {
        gCriAdx.GetStream(0).Stop();
        for (int c = 0; c < CCriAdx::STREAM_COUNT; ++c) gCriAdx.GetStream(c).GetFader(kMusicFader).Reset();
      }
      // The kill is only a request. Two waiting steps follow, and ClosePage releases the file on
      // the third update after it.
      RemoveScreens();
      mSubState = SUB_WAIT_1;
      return;
    case SUB_WAIT_1:
    case SUB_WAIT_2:
      ++mSubState;
      return;
    case SUB_RELEASE:
      ClosePage();
      return;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      return;
  }
}

// The messages are entered before the screen is created. A failed entry is reported but does not
// stop the page; a missing file or screen does.
bool CMisSelect::OpenPage() {
  const SPage& page = kPage[mCurrentPage];
  SLoadOne* file = mpLoad[page.record];
  if (file == nullptr || file->data == nullptr) return false;
  if (mCurrentPage == MIS_SELECT_PAGE_SAVE || mCurrentPage == MIS_SELECT_PAGE_LOAD) gMcAppli.Start(mParameter);
  if (page.message >= 0) {
    uint32_t size = 0;
    void* text = file->GetChunk(page.message, &size);
    if (text == nullptr || !gMessageMgr.Entry(static_cast<char*>(text), size)) KernelAssert(false, "false", kSource, __LINE__);
  }
  switch (mCurrentPage) {
    case MIS_SELECT_PAGE_SCREEN:
      mpMisSelect = CUIDMisSelect::Create(file, mCursorRow, mStartedBelowZero, mSecondFlag);
      if (mpMisSelect == nullptr) return false;
      // An entry whose menu's file the installation lacks is greyed, not opened to a black flash.
      for (int row = 0; row < MIS_SELECT_ROW_COUNT; ++row) {
        const int menu = MisSelectRowPage(row);
        // Skips rows that open no page or one without a file. The bit is the row, not the page: if
        // file 4000 is missing, row 8 sets 0x100.
        if (menu <= MIS_SELECT_PAGE_SCREEN || kPage[menu].file[ByCharacter()] < 0) continue;
        if (!HasFileById(kPage[menu].file[ByCharacter()], LANGUAGE_CURRENT)) {
          mpMisSelect->mMissing = static_cast<uint16_t>(mpMisSelect->mMissing | 1u << row);
        }
      }
      return true;
    case MIS_SELECT_PAGE_ROOM:
      mpDemoDigest = CUIDDemoDigest::Create(file, mRoomFirst, mRoomFlag);
      return mpDemoDigest != nullptr;
    case MIS_SELECT_PAGE_RANKING:
      if (mParameter == kResultRankingParameter) {
        gCriAdx.GetStream(0).Play(kRankingStream, 0);
        FadeMusic(true);
      }
      mpRanking = CUIDTotalRanking::Create(file, mParameter);
      return mpRanking != nullptr;
    case MIS_SELECT_PAGE_GALLERY:
      mpGallery = CUIDGallery::Create(file, mGalleryChoice);
      return mpGallery != nullptr;
    case MIS_SELECT_PAGE_SAVE:
    case MIS_SELECT_PAGE_LOAD:
      mpMemoryCard = CUIDMemoryCard::Create(file, mCurrentPage);
      return mpMemoryCard != nullptr;
    default:
      return false;
  }
}

// The page's screen or task has answered: its result, then the fade out.
void CMisSelect::Poll() {
  int32_t result = 0;
  switch (mCurrentPage) {
    case MIS_SELECT_PAGE_SCREEN:
      result = mpMisSelect->GetResult();
      // Copied only on a choice. A cancel leaves mChosenPage equal to the current page, which ends
      // the menu in state 3.
      if (result == 1) mChosenPage = mpMisSelect->GetPage();
      break;
    case MIS_SELECT_PAGE_ROOM:
      result = mpDemoDigest->GetResult();
      if (result == 1) {
        gSystemData.SetU8(SYSTEM_DATA_MIS_SELECT_FLAG_A, 1);
        gSystemData.SetI16(SYSTEM_DATA_MIS_SELECT_ROOM, static_cast<int16_t>(mpDemoDigest->GetChoice()));
        gSystemData.SetU8(SYSTEM_DATA_MIS_SELECT_FLAG_B, mpDemoDigest->mFlag);
        if (mpDemoDigest->mFlag == 0) {
          gSystemData.SetI32(SYSTEM_DATA_PALACE_MAIN_MISSION, gSystemData.GetI32(SYSTEM_DATA_MISSION_NO));
          gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, 0);
        }
      } else if (result == 2) {
        gSystemData.SetI16(SYSTEM_DATA_MIS_SELECT_ROOM, 0);
        gSystemData.SetU8(SYSTEM_DATA_MIS_SELECT_FLAG_B, 0);
      }
      break;
    case MIS_SELECT_PAGE_RANKING:
      result = mpRanking->GetResult();
      break;
    case MIS_SELECT_PAGE_GALLERY:
      result = mpGallery->GetResult();
      if (result == 1) {
        // Packs both choices into one value: 2 and 5 give 0x00020005. The 16-bit casts keep a
        // negative second choice from spreading into the high half, so 2 and -1 give 0x0002FFFF.
        // The value goes back to the gallery when it reopens.
        mGalleryChoice = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(mpGallery->mChoice[0])) << 16 |
                                              static_cast<uint16_t>(mpGallery->mChoice[1]));
        mGallerySecond = mpGallery->mMovie;
        mChosenPage = MIS_SELECT_PAGE_OUTSIDE;
      } else if (result == 2) {
        mGalleryChoice = 0;
        mGallerySecond = -1;
      }
      break;
    case MIS_SELECT_PAGE_SAVE:
      // Called on each poll until it answers; any answer ends the page as 2, so saving never
      // reports 1.
      if (gMcAppli.RunSave() != 0) result = 2;
      break;
    case MIS_SELECT_PAGE_LOAD: {
      // The numbers cross over: answer 2 becomes result 1 and puts the cursor back on the first
      // row, answer 1 becomes result 2.
      const int answer = gMcAppli.RunLoad();
      if (answer == 2) {
        result = 1;
        mCursorRow = 0;
      } else if (answer == 1) {
        result = 2;
      }
      break;
    }
    default:
      break;
  }
  if (result != 1 && result != 2) return;
  mPageResult = result;
  StartClosing();
}

void CMisSelect::StartClosing() {
  gFadeControl.FadeOut(kBlack, kFadeFrames);
  if (mCurrentPage == MIS_SELECT_PAGE_RANKING) FadeMusic(false);
  mSubState = SUB_FADE_OUT;
}

// mCurrentPage must still be the page being closed, since it selects the record and the message
// range; it changes only later, in state 3.
void CMisSelect::ClosePage() {
  const SPage& page = kPage[mCurrentPage];
  SLoadOne*& record = mpLoad[page.record];
  if (record != nullptr) gLoadCtrl.ReleaseLoadOne(record);
  record = nullptr;
  if (mCurrentPage == MIS_SELECT_PAGE_SAVE || mCurrentPage == MIS_SELECT_PAGE_LOAD) gMcAppli.ReleaseHeap();
  if (page.releaseTo >= 0) gMessageMgr.ReleaseRange(kMessageFirst, page.releaseTo);
  EndPage();
}

void CMisSelect::RunPalacePage() {
  if (gSystemData.GetU8(SYSTEM_DATA_PALACE_MODE) == 1) {
    // Off again: back to the mission-select screen, which stays open for another choice.
    gSystemData.SetU8(SYSTEM_DATA_PALACE_MODE, 0);
    // mState stays 2 and EndPage is not called, so the next update starts loading the
    // mission-select screen directly.
    mCurrentPage = MIS_SELECT_PAGE_SCREEN;
    mChosenPage = MIS_SELECT_PAGE_SCREEN;
    mSinglePage = MIS_SELECT_PAGE_SCREEN;
    mCursorRow = 1;
    mSubState = 0;
    return;
  }
  // The mission number and the mode must be saved before the lines below overwrite them. The mode
  // is worked out from difficulty and one-hit flag together, so both are read while still
  // unchanged.
  gSystemData.SetI32(SYSTEM_DATA_PALACE_MAIN_MISSION, gSystemData.GetI32(SYSTEM_DATA_MISSION_NO));
  gSystemData.SetU8(SYSTEM_DATA_PALACE_MAIN_CLASS,
                    static_cast<uint8_t>(DifficultyToModeNo(gSystemData.GetU8(SYSTEM_DATA_DIFFICULTY),
                                                            gSystemData.GetU8(SYSTEM_DATA_ONE_HIT))));
  gSystemData.SetU8(SYSTEM_DATA_PALACE_MODE, 1);
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, static_cast<uint8_t>(ModeNoToDifficulty(kPalaceDifficultyClass)));
  gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, kPalaceMission);
  gSystemData.SetU8(SYSTEM_DATA_ONE_HIT, 0);
  gSystemData.SetU8(SYSTEM_DATA_AUTOMATIC, 0);
  EndPage();
}

// Holds the menu until the owner calls ClearOutside. Choosing page 4 then differs from the current
// 7, so state 3 reopens the gallery.
void CMisSelect::RunOutsidePage() {
  if (mSubState == 0) {
    mOutside = 1;
    mSubState = 1;
    return;
  }
  if (mOutside != 0) return;
  mChosenPage = MIS_SELECT_PAGE_GALLERY;
  EndPage();
}
