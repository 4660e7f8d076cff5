/*
 * Runs the mission select menu as a scene, from loading its texts to the result that picks the
 * next scene. The global return code selects a table row on entry, which fixes the menu's mode and
 * the results it may leave with. Step then loads the text file, runs the menu, and releases the
 * file before leaving. A gallery movie interrupts the menu and returns to it, so the text file
 * stays loaded until the menu is done.
 */
#include "game/scene/CSceneMisSelect.h"

#include "game/core/CLoadCtrl.h"
#include "game/scene/CSceneFactoryApp.h"
#include "game/scene/CSceneGame.h"
#include "game/core/CSystemData.h"
#include "game/core/GameFileId.h"
#include "game/core/MovieTable.h"
#include "game/ui/UIDCommon.h"
#include "high/screen/CFadeControl.h"
#include "high/text/CMessageMgr.h"
#include "high/work/CWorkMove.h"
#include "low/CPad.h"
#include "low/GraphCVram.h"
#include "low/KernelAssert.h"
#include "low/KernelCConfigData.h"
#include "win32/WinPad.h"

namespace {

constexpr const char* kSource = "game/CSceneMisSelect";
constexpr int kVramReserveBlocks = 36;
constexpr int kMessageItem = 2;
constexpr int kMenuParameter = 3;

constexpr SMisSelectEntry kEntries[] = {
    {3, 2, 0, 6, 1},  // 0: the start menu's load entry
    {1, 2, 0, 0, 1},
    {1, 2, 1, 0, 2},
    {1, 2, 0, 2, 1},
    {1, 2, 1, 1, 1},
    {1, -1, 0, 0, -1},  // any other code
};
// The last row is left out of the count: six rows give 5, so the codes 0 to 4 are valid.
constexpr int kEntryCount = sizeof kEntries / sizeof kEntries[0] - 1;

enum : int32_t {
  STEP_START = 0,
  STEP_MESSAGES = 1,
  STEP_MENU = 2,
  STEP_MOVIE = 3,
  STEP_RELEASE = 4,
  STEP_LEAVE = 5,
};

}  // namespace

const SMisSelectEntry& GetMisSelectEntry(int32_t code) {
  // A code outside the range, such as -1 or 5, gets the last row instead of reading past the
  // table.
  return code >= 0 && code < kEntryCount ? kEntries[code] : kEntries[kEntryCount];
}

CScene* CreateSceneMisSelect(CHeapFrame* frame) { return NewScene<CSceneMisSelect>(frame); }

void CSceneMisSelect::Init() {
  gFadeControl.SetColor(0, 0);
  gVram.SetReserveBlocks(kVramReserveBlocks);
  gVram.Clear();
  gMessageMgr.Init();
  const int32_t code = gMisSelectReturnCode;
  const SMisSelectEntry& entry = GetMisSelectEntry(code);
  KernelAssert(code >= 0 && code < kEntryCount, "false", kSource, 93);
  mResultChosen = entry.resultChosen;
  mResultCancelled = entry.resultCancelled;
  mFlag = entry.flag;
  mMode = entry.mode;
  // A row with a negative codeAfter leaves the global code as it is; the others set the code for
  // the next entry.
  if (entry.codeAfter >= 0) gMisSelectReturnCode = entry.codeAfter;
  gSystemData.SetU8(SYSTEM_DATA_MIS_SELECT_FLAG_A, 0);
}

void CSceneMisSelect::Term() {
  // Left before its own release step: the text file goes with the scene.
  if (mpMessage != nullptr) gLoadCtrl.ReleaseLoadOne(mpMessage);
  mpMessage = nullptr;
  gMessageMgr.Exit();
}

int CSceneMisSelect::Update() {
  // The step runs first, so the menu's works move in the same frame with what it has just set.
  const int result = Step();
  gWorkMove.MoveList(UID_WORK_LIST);
  return result;
}

// Item 2 of the mission's text file, or the whole file when it is a single file.
void CSceneMisSelect::RegisterMessages() {
  // With no text file there is nothing to register. RunMovie also calls this after a movie, so it
  // must work more than once on the same file.
  if (mpMessage == nullptr || mpMessage->data == nullptr) return;
  uint32_t size = 0;
  void* text = mpMessage->GetChunk(kMessageItem, &size);
  if (text == nullptr || !gMessageMgr.Entry(static_cast<char*>(text), size)) KernelAssert(false, "false", kSource, __LINE__);
}

int CSceneMisSelect::Step() {
  switch (mStep) {
    case STEP_START:
      mMisSelect.Start(mMode, kMenuParameter, mResultCancelled, mFlag);
      if (mpMessage == nullptr) {
        mpMessage = gLoadCtrl.LoadGeneral(GetMessageFileDesc(gConfigData.languageIndex), 0, nullptr);
        KernelAssert(mpMessage != nullptr, "mpMessage", kSource, __LINE__);
      }
      mStep = STEP_MESSAGES;
      return 0;
    case STEP_MESSAGES:
      // Without its text file the menu runs without the mission texts.
      if (mpMessage != nullptr && mpMessage->state != LD_STATE_LOADED && mpMessage->state != LD_STATE_FREE) return 0;
      RegisterMessages();
      mStep = STEP_MENU;
      return 0;
    case STEP_MENU:
      mMisSelect.Update();
      mOutcome = mMisSelect.GetResult();
      if (mOutcome == 0) {
        // The menu has no result yet but asks for a movie. mMovieStep goes back to 0 so that a
        // second movie starts from the beginning.
        if (mMisSelect.IsOutside()) {
          mMovie = mMisSelect.GetGalleryMovie();
          mMovieStep = 0;
          mStep = STEP_MOVIE;
        }
      } else if (mOutcome == 1 || mOutcome == 2) {
        mStep = STEP_RELEASE;
      } else {
        KernelAssert(false, "false", kSource, 181);
      }
      return 0;
    case STEP_MOVIE:
      RunMovie();
      return 0;
    case STEP_RELEASE:
      if (mpMessage != nullptr) gLoadCtrl.ReleaseLoadOne(mpMessage);
      // Cleared so that Term does not release the file a second time.
      mpMessage = nullptr;
      mStep = STEP_LEAVE;
      return 0;
    case STEP_LEAVE: {
      int32_t result = -1;
      if (mOutcome == 1) {
        result = mResultChosen;
      } else if (mOutcome == 2) {
        result = mResultCancelled;
      } else {
        KernelAssert(false, "false", kSource, 207);
      }
      // A choice the row does not allow asserts and returns 0, which keeps the scene in this step.
      if (result == -1) {
        KernelAssert(false, "false", kSource, 220);
        return 0;
      }
      // Starting a mission of the main game also stores its number as the second mission number.
      // Palace mode or a set flag prevents that.
      if (result == 1 && gSystemData.GetU8(SYSTEM_DATA_PALACE_MODE) == 0 &&
          gSystemData.GetU8(SYSTEM_DATA_MIS_SELECT_FLAG_A) == 0) {
        gSystemData.SetI32(SYSTEM_DATA_SECOND_MISSION_NO, gSystemData.GetI32(SYSTEM_DATA_MISSION_NO));
      }
      return result;
    }
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      return 0;
  }
}

void CSceneMisSelect::RunMovie() {
  switch (mMovieStep) {
    case 0:
      StartGameMovie(mMovie);
      mMovieStep = 1;
      break;
    case 1:
      PlaceGameMovie(mMovie);
      // The start button ends the movie early and takes the same way out as its natural end.
      if ((CPad::GetTrg(0) & PAD_START) != 0 || gCriSofdec.IsEnd()) {
        gCriSofdec.Stop();
        mMovieStep = 2;
      }
      break;
    case 2:
    // Two frames pass between stopping the movie and closing it.
    case 3:
      ++mMovieStep;
      break;
    case 4:
      gCriSofdec.Close();
      mMovieStep = 5;
      break;
    case 5:
      // Restores the video memory and the messages the way Init set them up. The texts have to be
      // registered again after gMessageMgr.Init.
      gVram.SetReserveBlocks(kVramReserveBlocks);
      gVram.Clear();
      gMessageMgr.Init();
      RegisterMessages();
      mMovieStep = 6;
      break;
    case 6:
      // The request must be cleared first, or STEP_MENU would see it again and restart the movie.
      mMisSelect.ClearOutside();
      mStep = STEP_MENU;
      break;
    default:
      KernelAssert(false, "false", kSource, 328);
      break;
  }
}
