/*
 * Runs the status menu as nested step machines, advanced by calls of Update. The main machine
 * copies the game data in, loads the current tab's files and runs that tab's machine until it
 * hands back, then picks the next tab or copies the data out and closes. A tab machine typically
 * waits for its files, makes its screens, fades in, polls for a result and closes through
 * RunClosingStep. The file tab nests four more machines that share mFileStep. Files sit in mpData
 * and must outlive the screens made from them: screens are removed first, the records a few frames
 * later.
 */
#include "game/scene/CStatus.h"

#include "game/core/CLoadCtrl.h"
#include "game/core/CSystemData.h"
#include "game/core/GameFileId.h"
#include "game/event/CMapData.h"
#include "game/ui/UIDCommon.h"
#include "game/ui/hud/CUIDCockpit00.h"
#include "game/ui/popup/CUIDSmorkBg.h"
#include "game/ui/popup/CUIDTutorial.h"
#include "game/ui/shop/CUIDCustom.h"
#include "game/ui/status/CUIDKesrinWeapon.h"
#include "game/ui/status/CUIDStatusFile.h"
#include "game/ui/status/CUIDStatusFileIpu.h"
#include "game/ui/status/CUIDStatusFileSec.h"
#include "game/ui/status/CUIDStatusIndex.h"
#include "game/ui/status/CUIDStatusItem.h"
#include "game/ui/status/CUIDStatusMap.h"
#include "game/ui/status/CUIDStatusWeapon.h"
#include "high/screen/CFadeControl.h"
#include "high/text/CMessageMgr.h"
#include "low/CPad.h"
#include "low/KernelAssert.h"

namespace {

constexpr char kSource[] = "game/CStatus";
constexpr uint32_t kBlack = 0x80000000;
// Every fade of the menu stands in front of all screens and texts.
constexpr int32_t kFadeDepth = 0xFFFFFF;
constexpr int kFadeInFrames = 12;
constexpr int kFadeOutFrames = 24;
constexpr int kPageFadeFrames = 8;
constexpr int kSmokeFront = 3;
constexpr int kStatusSound = 26;
constexpr int kCockpitFileType = 3;
constexpr int kMessageFirst = 20000;

// A holds the layout file of the page on show, B the smoke file of the index tab or the data file
// of a file page, and C the smoke file that lasts as long as the file tab.
enum { RECORD_A = 0, RECORD_B = 1, RECORD_C = 2 };

// Files of the tabs.
constexpr int kIndexFile = 818;
constexpr int kSmokeFile = 820;
constexpr int kItemFile = 830;
constexpr int kWeaponFile = 6000;
constexpr int kKesrinWeaponFile = 6200;
constexpr int kMapFile = 1908;
constexpr int kFileIndexFile = 870;
constexpr int kFilePagesFile = 880;
constexpr int kPictureFile = 881;

// Message chunks of the layout files.
constexpr int kIndexMessages = 10;
constexpr int kItemMessages = 14;
constexpr int kKesrinWeaponMessages = 16;
constexpr int kMapMessages = 2;
constexpr int kFileIndexMessages = 10;
constexpr int kFilePagesMessages[2] = {14, 15};
constexpr int kPictureMessages[2] = {5, 6};

// The record page file of each file-index entry: the main character, then the rival.
constexpr int kPageFile[2][6] = {{879, 873, 874, 875, 876, 877}, {879, 873, 6802, 6821, 6810, 877}};

// The tutorial files by tutorial number: the main character, then the rival.
constexpr int kTutorialFile[2][UID_TUTORIAL_COUNT] = {
    {800, 801, 802, 803, 804, 805, 806, 807, 808, 809, 810, 811, 812, 813, 814, 815,
     816, 7002, 817, 7004, 7005, 834, 835, 7062, 7052, 7053, 7054, 7055, 7056, 7057, 7058, 7059},
    {800, 801, 802, 803, 804, 805, 806, 807, 808, 809, 810, 811, 812, 813, 814, 815,
     816, 7002, 817, 7004, 7005, 834, 835, 7062, 6851, 6852, 7054, 7055, 7056, 7057, 7058, 7059},
};
// Tutorial 18 runs on into 19 and 19 into 20.
constexpr int kChainedTutorialFirst = 18;
constexpr int kChainedTutorialLast = 20;

// File-tab steps: which page machine runs.
enum : int32_t {
  FILE_TAB_START = 0,
  FILE_TAB_INDEX = 1,
  FILE_TAB_PAGES = 2,
  FILE_TAB_TUTORIAL = 3,
  FILE_TAB_PICTURE = 4,
  // Steps 11 and 12 between removal and release pass one frame each, so the screens are asked to
  // go before their files are freed.
  FILE_TAB_REMOVE = 10,
  FILE_TAB_RELEASE = 13,
};

int CharType() { return gSystemData.GetU8(SYSTEM_DATA_CHARACTER); }

// A record that has come to rest: loaded, or free again after a failed read.
bool IsReady(const SLoadOne* record) {
  return record != nullptr && (record->state == LD_STATE_FREE || record->state == LD_STATE_LOADED);
}
bool IsReadyOrUnset(const SLoadOne* record) { return record == nullptr || IsReady(record); }

// A file that the installation's file table names: a request for any other never succeeds, so a
// page waiting for one would hold the menu for good.
bool Known(int file) { return GetFileIdDesc(file, LANGUAGE_CURRENT) != nullptr; }

// A missing record or chunk, or a refused entry, only asserts, and the page goes on without those
// texts. The caller passes its own line so that the assert names the place of the call.
void RegisterMessages(SLoadOne* record, int chunk, int line) {
  uint32_t size = 0;
  void* text = record != nullptr ? record->GetChunk(chunk, &size) : nullptr;
  if (text == nullptr || !gMessageMgr.Entry(static_cast<char*>(text), size)) KernelAssert(false, "false", kSource, line);
}

void FadeIn(int frames) { gFadeControl.FadeInEx(kBlack, frames, kFadeDepth); }
void FadeOut(int frames) { gFadeControl.FadeOutEx(kBlack, frames, kFadeDepth); }
void ClearVeil(int frames) { gFadeControl.SetColorEx(0, frames, kFadeDepth); }
bool FadeEnded() { return gFadeControl.IsEnd() != 0; }

// Asks the screen to go and forgets it at once, so a second call on the same pointer does nothing
// and no later step can reach a dying screen.
template <class T>
void Remove(T*& screen) {
  if (screen != nullptr) screen->RequestKill();
  screen = nullptr;
}

// A step that went wrong (a value outside its machine's table, a screen that could not be made)
// asserts and sends the machine on to the given step.
void GoWrong(int32_t& step, int32_t to, int line) {
  KernelAssert(false, "false", kSource, line);
  step = to;
}

// True when the screen exists; otherwise the step has already been moved to failStep and the
// caller just returns. A caller that has made another screen before this one passes a removal
// step, so that the first is taken down.
bool Made(const void* screen, int32_t& step, int32_t failStep, int line) {
  if (screen != nullptr) return true;
  GoWrong(step, failStep, line);
  return false;
}

// Waits for a page's fade in to end, then lifts the veil and moves on a step: at once with the fade
// controller's own depth (frames 0), or over frames in front of everything.
void LiftVeilAfterFade(int32_t& step, int frames) {
  if (!FadeEnded()) return;
  if (frames == 0) {
    gFadeControl.SetColor(0, 0);
  } else {
    ClearVeil(frames);
  }
  ++step;
}

// The four closing steps a page machine runs from its fade-out step on: fade out to black, wait for
// the fade and remove the page's screens, then one frame each for two frames. True on the frame the
// screens were removed.
template <class... Screens>
bool RunClosingStep(int32_t& step, int32_t fadeOutStep, int frames, Screens*&... screens) {
  // With fadeOutStep 4, steps 4 and 5 are cases 0 and 1, steps 6 and 7 take the default, and the
  // machine then stands at 8, its end step. Entering at step 5 removes the screens without a fade
  // out, which the failure paths use.
  switch (step - fadeOutStep) {
    case 0:
      FadeOut(frames);
      break;
    case 1:
      if (!FadeEnded()) return false;
      (Remove(screens), ...);
      ++step;
      return true;
    default:
      break;
  }
  ++step;
  return false;
}

}  // namespace

// Character type 3 uses the second row and any other type the first: tutorial 24 gives 6851 for
// type 3 and 7052 otherwise. A number outside the table gives -1, which UpdateTutorial tests
// before it requests the file.
int CStatus::TutorialFile(int tutorial, int characterType) {
  if (tutorial < 0 || tutorial >= UID_TUTORIAL_COUNT) return -1;
  return kTutorialFile[characterType == 3 ? 1 : 0][tutorial];
}

int CStatus::PageFile(int entry, int characterType) {
  if (entry < 0 || entry >= 6) return -1;
  return kPageFile[characterType == 3 ? 1 : 0][entry];
}

// Prepares a new run; the copying and loading begin with the next Update. mStartTab is kept apart
// from mCurrentTab because a menu opened straight on a tab closes after that tab, without passing
// through the index.
void CStatus::Start(int32_t tab) {
  mState = 0;
  mTabStep = 0;
  mFileStep = 0;
  mExitToGame = 0;
  mStartTab = tab;
  mCurrentTab = tab;
  mIndexCursor = 1;
  if (tab != STATUS_TAB_INDEX) UidPlaySe(kStatusSound);
}

// Previous and next walk a ring that leaves out the index: previous from the item tab gives the
// file tab, and next from the file tab gives the item tab. Decide and back return the current tab,
// which state 4 of Update reads as leaving it with no neighbour to go to.
int32_t CStatus::GetNextTab(int32_t result) const {
  const int32_t tab = mCurrentTab;
  if (tab == STATUS_TAB_INDEX || tab == STATUS_TAB_LEAVE) return tab;
  if (tab > STATUS_TAB_LEAVE || tab < 0) {
    KernelAssert(false, "false", kSource, __LINE__);
    return tab;
  }
  switch (result) {
    case STATUS_RESULT_PREVIOUS: return tab == STATUS_TAB_ITEM ? STATUS_TAB_FILE : tab - 1;
    case STATUS_RESULT_NEXT: return tab == STATUS_TAB_FILE ? STATUS_TAB_ITEM : tab + 1;
    case STATUS_RESULT_DECIDE:
    case STATUS_RESULT_BACK: return tab;
    default: break;
  }
  KernelAssert(false, "false", kSource, __LINE__);
  return tab;
}

void CStatus::Release(SLoadOne*& record, int line) {
  if (record != nullptr && !gLoadCtrl.ReleaseLoadOne(record)) KernelAssert(false, "false", kSource, line);
  record = nullptr;
}

// A request that gets no record (none free) leaves it empty: the machine asks again next frame.
bool CStatus::Request(SLoadOne*& record, int file) {
  // A record already held is kept whatever file it carries, so this can be called each frame
  // without a second load, but the caller must release the record before asking for a different
  // file.
  if (record == nullptr) record = gLoadCtrl.LoadFileById(file, 0, LANGUAGE_CURRENT);
  return record != nullptr;
}

// Frees the tab's old records and, unless release is set, asks for its files without waiting for
// them; the tab machines wait with IsReady. False means that a record could not be had or the tab
// is out of range, and Update then closes the menu.
bool CStatus::LoadTabData(int32_t tab, bool release) {
  if (tab == STATUS_TAB_LEAVE) return true;
  if (tab < 0 || tab > STATUS_TAB_LEAVE) {
    KernelAssert(false, "false", kSource, __LINE__);
    return false;
  }
  Release(mpData[RECORD_A], __LINE__);
  if (tab == STATUS_TAB_INDEX) Release(mpData[RECORD_B], __LINE__);
  if (release) return true;
  auto load = [](int file) { return gLoadCtrl.LoadFileById(file, 0, LANGUAGE_CURRENT); };
  switch (tab) {
    case STATUS_TAB_INDEX:
      mpData[RECORD_A] = load(kIndexFile);
      mpData[RECORD_B] = load(kSmokeFile);
      return mpData[RECORD_A] != nullptr && mpData[RECORD_B] != nullptr;
    case STATUS_TAB_ITEM:
      mpData[RECORD_A] = load(kItemFile);
      break;
    case STATUS_TAB_WEAPON:
      mpData[RECORD_A] = load(CharType() != 0 ? kKesrinWeaponFile : kWeaponFile);
      break;
    case STATUS_TAB_MAP:
      mpData[RECORD_A] = load(kMapFile);
      break;
    case STATUS_TAB_FILE:
      mpData[RECORD_A] = load(kFileIndexFile);
      // The smoke background stays for every page of the file tab.
      if (mpData[RECORD_C] == nullptr) mpData[RECORD_C] = load(kSmokeFile);
      return mpData[RECORD_A] != nullptr && mpData[RECORD_C] != nullptr;
    default:
      break;
  }
  return mpData[RECORD_A] != nullptr;
}

// Every tab machine ends alike: its data files and its messages (up to lastMessage; 0 none) are
// released and the main machine decides what comes next.
void CStatus::EndTab(int lastMessage) {
  ReleaseTabData();
  // Message numbers from 20000 up to lastMessage go: the index passes 20100, the item tab 20999
  // and the map 21100. The weapon tab passes 0, as it drops its messages earlier.
  if (lastMessage != 0) gMessageMgr.ReleaseRange(kMessageFirst, lastMessage);
  mState = 4;
  mTabStep = 0;
}

// A file page machine that went wrong leaves the file tab through its removal step.
void CStatus::LeaveFileTab(int line) {
  GoWrong(mTabStep, FILE_TAB_REMOVE, line);
  mFileStep = 0;
}

void CStatus::RemoveScreens() {
  Remove(mpCockpit);
  Remove(mpSmoke);
  Remove(mpIndex);
  Remove(mpItem);
  Remove(mpWeapon);
  Remove(mpKesrinWeapon);
  Remove(mpMap);
  Remove(mpFile);
  Remove(mpFileSec);
  Remove(mpFileIpu);
  Remove(mpTutorial);
}

// State 0 copies in, 1 and 2 set up and load a tab, 3 runs it, 4 chooses what follows, 5 lets a
// frame pass, 6 copies out, and 7 to 10 take everything down. Errors go to 7, past state 6, so the
// menu's changes are then not written to the game.
void CStatus::Update() {
  switch (mState) {
    case 0:
      mData.CopyInFromGame();
      mData.mDirectTab = mStartTab;
      mState = 1;
      [[fallthrough]];
    case 1:
      // Staying put is the default, so a tab that ends without an answer counts as back.
      mNextTab = mCurrentTab;
      mTabStep = 0;
      mState = 2;
      [[fallthrough]];
    case 2:
      if (!LoadTabData(mCurrentTab, false)) {
        GoWrong(mState, 7, __LINE__);
        break;
      }
      mState = 3;
      break;
    case 3:
      switch (mCurrentTab) {
        case STATUS_TAB_INDEX: UpdateIndex(); break;
        case STATUS_TAB_ITEM: UpdateItem(); break;
        case STATUS_TAB_WEAPON: UpdateWeapon(); break;
        case STATUS_TAB_MAP: UpdateMap(); break;
        case STATUS_TAB_FILE: UpdateFile(); break;
        default:
          GoWrong(mState, 7, __LINE__);
          break;
      }
      break;
    case 4:
      // A menu opened straight on a tab, or an item-tab decision that set mExitToGame, ends here
      // without showing the index.
      if (mExitToGame == 1 || mStartTab != STATUS_TAB_INDEX) {
        mState = 6;
      } else if (mNextTab == mCurrentTab) {
        // Equal tabs mean back. From the index that closes the menu; from another tab it reopens
        // the index, whose cursor still stands on the tab just left because mIndexCursor is not
        // changed.
        if (mCurrentTab == STATUS_TAB_INDEX) {
          mState = 6;
        } else {
          mNextTab = STATUS_TAB_INDEX;
          mCurrentTab = STATUS_TAB_INDEX;
          mState = 5;
        }
      } else {
        mIndexCursor = mNextTab;
        mCurrentTab = mNextTab;
        mState = 5;
      }
      break;
    case 5:
      mState = 1;
      break;
    case 6:
      mData.CopyOutToGame();
      mState = 7;
      [[fallthrough]];
    case 7:
      // A record still loading holds the shutdown here, so no file is released in mid-read.
      for (const SLoadOne* record : mpData) {
        if (!IsReadyOrUnset(record)) return;
      }
      RemoveScreens();
      // State 8 is passed over, and the frame spent in 9 separates the removal of the screens from
      // the release of their files.
      mState = 9;
      break;
    case 8:
    case 9:
      ++mState;
      break;
    case 10:
      for (SLoadOne*& record : mpData) Release(record, __LINE__);
      mState = STATUS_STATE_END;
      break;
    case STATUS_STATE_END:
      break;
    default:
      GoWrong(mState, 7, __LINE__);
      break;
  }
}

void CStatus::UpdateIndex() {
  switch (mTabStep) {
    case 0:
      mTabStep = 1;
      [[fallthrough]];
    case 1:
      if (!IsReady(mpData[RECORD_A]) || !IsReady(mpData[RECORD_B])) return;
      RegisterMessages(mpData[RECORD_A], kIndexMessages, __LINE__);
      mpIndex = CUIDStatusIndex::Create(mpData[RECORD_A], &mData, mIndexCursor);
      if (!Made(mpIndex, mTabStep, 8, __LINE__)) return;
      mpSmoke = CUIDSmorkBg::Create(mpData[RECORD_B], kSmokeFront);
      // The index screen exists by now, so this failure enters at step 5, which removes it without
      // fading out.
      if (!Made(mpSmoke, mTabStep, 5, __LINE__)) return;
      FadeIn(kFadeInFrames);
      mTabStep = 2;
      return;
    case 2:
      LiftVeilAfterFade(mTabStep, 1);
      return;
    case 3: {
      mLastResult = mpIndex->GetResult();
      if (mLastResult == STATUS_RESULT_DECIDE) {
        const int32_t cursor = mpIndex->GetCursor();
        // Leave is turned into the index itself: next and current tab are then equal, and state 4
        // of Update closes the menu.
        mNextTab = cursor == STATUS_TAB_LEAVE ? STATUS_TAB_INDEX : cursor;
        mTabStep = 4;
      } else if (mLastResult == STATUS_RESULT_BACK) {
        mNextTab = GetNextTab(STATUS_RESULT_BACK);
        mTabStep = 4;
      }
      return;
    }
    case 4:
    case 5:
    case 6:
    case 7:
      RunClosingStep(mTabStep, 4, kFadeOutFrames, mpIndex, mpSmoke);
      return;
    case 8:
      EndTab(20100);
      return;
    default:
      GoWrong(mTabStep, 4, __LINE__);
      return;
  }
}

void CStatus::UpdateItem() {
  switch (mTabStep) {
    case 0:
      if (!IsReady(mpData[RECORD_A])) return;
      if (gSystemData.GetU8(SYSTEM_DATA_PALACE_MODE) != 0) {
        // In palace mode the page is not made: step 4 starts at the removal with both screens
        // empty, and the tab ends as back.
        mTabStep = 4;
        return;
      }
      RegisterMessages(mpData[RECORD_A], kItemMessages, __LINE__);
      mpItem = CUIDStatusItem::Create(mpData[RECORD_A], &mData);
      if (!Made(mpItem, mTabStep, 4, __LINE__)) return;
      mpCockpit = CUIDCockpit00::Create(gLoadCtrl.GetLoadedOne(LD_KIND_STAY, kCockpitFileType), &mData);
      if (!Made(mpCockpit, mTabStep, 4, __LINE__)) return;
      FadeIn(kFadeInFrames);
      mTabStep = 1;
      return;
    case 1:
      // The gauges and then the orb counter are kept shown once each has left its first step.
      if (!FadeEnded() || mpCockpit->mStep[0] != 1 || mpCockpit->GetHpStep() == 0) return;
      mpCockpit->mGaugesShown = 1;
      if (mpCockpit->GetOrbStep() == 0) return;
      mpCockpit->mOrbsShown = 1;
      ClearVeil(1);
      mTabStep = 2;
      return;
    case 2: {
      const int32_t result = mpItem->GetResult();
      if (result == STATUS_RESULT_DECIDE) {
        // A decision closes the whole menu: GetNextTab gives the current tab, but state 4 tests
        // mExitToGame first.
        mExitToGame = 1;
      } else if (result < STATUS_RESULT_BACK || result > STATUS_RESULT_NEXT) {
        return;
      }
      mNextTab = GetNextTab(result);
      mTabStep = 3;
      return;
    }
    case 3:
    case 4:
    case 5:
    case 6:
      RunClosingStep(mTabStep, 3, kFadeOutFrames, mpItem, mpCockpit);
      return;
    case 7:
      EndTab(20999);
      return;
    default:
      GoWrong(mTabStep, 3, __LINE__);
      return;
  }
}

void CStatus::UpdateWeapon() {
  const bool rival = CharType() != 0;
  switch (mTabStep) {
    case 0:
      if (!IsReady(mpData[RECORD_A])) return;
      if (rival) {
        RegisterMessages(mpData[RECORD_A], kKesrinWeaponMessages, __LINE__);
        mpKesrinWeapon = CUIDKesrinWeapon::Create(mpData[RECORD_A], &mData);
      } else {
        mpWeapon = CUIDStatusWeapon::Create(mpData[RECORD_A], &mData);
      }
      if (!Made(rival ? static_cast<void*>(mpKesrinWeapon) : mpWeapon, mTabStep, 8, __LINE__)) return;
      // The screen stays black while the page builds.
      gFadeControl.SetColorEx(kBlack, 0, kFadeDepth);
      mTabStep = 1;
      return;
    case 1:
      if (!(rival ? mpKesrinWeapon->IsOpened() : mpWeapon->IsOpened())) return;
      FadeIn(kFadeInFrames);
      mTabStep = 2;
      return;
    case 2:
      LiftVeilAfterFade(mTabStep, 0);
      return;
    case 3: {
      const int32_t result = rival ? mpKesrinWeapon->GetResult() : mpWeapon->GetResult();
      // Decide is accepted as well as back: GetNextTab returns the weapon tab for both, so either
      // leads to the index unless the menu was opened on this tab.
      if (result < STATUS_RESULT_DECIDE || result > STATUS_RESULT_NEXT) return;
      mNextTab = GetNextTab(result);
      mTabStep = 4;
      return;
    }
    case 4:
    case 5:
    case 6:
    case 7:
      // Both pointers are passed and the empty one is skipped. True comes only on the frame the
      // screen is removed, so the messages are released once; only the rival's page registered
      // them, hence the 0 given to EndTab below.
      if (RunClosingStep(mTabStep, 4, kFadeOutFrames, mpWeapon, mpKesrinWeapon) && rival) {
        gMessageMgr.ReleaseRange(kMessageFirst, 20100);
      }
      return;
    case 8:
      EndTab(0);
      return;
    default:
      GoWrong(mTabStep, 4, __LINE__);
      return;
  }
}

void CStatus::UpdateMap() {
  switch (mTabStep) {
    case 0: {
      if (!IsReady(mpData[RECORD_A])) return;
      const CMapData* map = mData.mpMapData;
      // Without a valid map there is nothing to show: the tab goes to its end step and the index
      // returns, or the menu closes if it was opened here.
      if (map == nullptr || !map->IsValid()) {
        mTabStep = 8;
        return;
      }
      mpMap = CUIDStatusMap::Create(mpData[RECORD_A], &mData);
      if (!Made(mpMap, mTabStep, 8, __LINE__)) return;
      RegisterMessages(mpData[RECORD_A], kMapMessages, __LINE__);
      mTabStep = 1;
      return;
    }
    case 1:
      if (!mpMap->IsReady()) {
        // A page that failed before it could show finishes undrawn: take its answer.
        if (mpMap->GetResult() != 0) mTabStep = 3;
        return;
      }
      FadeIn(kFadeInFrames);
      mTabStep = 2;
      return;
    case 2:
      LiftVeilAfterFade(mTabStep, 0);
      return;
    case 3:
      mLastResult = mpMap->GetResult();
      if (mLastResult < STATUS_RESULT_BACK || mLastResult > STATUS_RESULT_NEXT) return;
      mNextTab = GetNextTab(mLastResult);
      mTabStep = 4;
      return;
    case 4:
    case 5:
    case 6:
    case 7:
      RunClosingStep(mTabStep, 4, kFadeOutFrames, mpMap);
      return;
    case 8:
      EndTab(21100);
      return;
    default:
      GoWrong(mTabStep, 4, __LINE__);
      return;
  }
}

// mTabStep picks the page machine and mFileStep counts inside it. A page machine hands over by
// setting mTabStep and leaving mFileStep at 0 for the next one. The cursor is cleared only in the
// start step, so the file index reopens on the entry last chosen.
void CStatus::UpdateFile() {
  switch (mTabStep) {
    case FILE_TAB_START:
      mFileCursor = 0;
      mFilePosition[0] = 0;
      mFilePosition[1] = 0;
      mFilePositionWord = 0;
      mTabStep = FILE_TAB_INDEX;
      [[fallthrough]];
    case FILE_TAB_INDEX:
      UpdateFileIndex();
      return;
    case FILE_TAB_PAGES:
      UpdateFilePages();
      return;
    case FILE_TAB_TUTORIAL:
      UpdateTutorial();
      return;
    case FILE_TAB_PICTURE:
      UpdatePicture();
      return;
    case FILE_TAB_REMOVE:
      Remove(mpFile);
      Remove(mpFileSec);
      Remove(mpTutorial);
      Remove(mpSmoke);
      mTabStep = 11;
      return;
    case 11:
    case 12:
      ++mTabStep;
      return;
    case FILE_TAB_RELEASE:
      for (SLoadOne*& record : mpData) Release(record, __LINE__);
      mState = 4;
      mTabStep = 0;
      mFileStep = 0;
      return;
    default:
      GoWrong(mTabStep, FILE_TAB_REMOVE, __LINE__);
      return;
  }
}

void CStatus::UpdateFileIndex() {
  switch (mFileStep) {
    case 0:
      // After a page record A holds other files and has been released.
      if (!Request(mpData[RECORD_A], kFileIndexFile)) return;
      mFileStep = 1;
      [[fallthrough]];
    case 1:
      if (!IsReady(mpData[RECORD_A]) || !IsReady(mpData[RECORD_C])) return;
      RegisterMessages(mpData[RECORD_A], kFileIndexMessages, __LINE__);
      mpFile = CUIDStatusFile::Create(mpData[RECORD_A], &mData, mFileCursor);
      if (!FilePageMade(mpFile, __LINE__)) return;
      OpenFilePage(kFadeInFrames);
      return;
    case 2:
      LiftVeilAfterFade(mFileStep, 0);
      return;
    case 3:
      mLastResult = mpFile->GetResult();
      if (mLastResult == STATUS_RESULT_DECIDE) {
        mFileCursor = static_cast<uint8_t>(mpFile->GetCursor());
      } else if (mLastResult >= STATUS_RESULT_BACK && mLastResult <= STATUS_RESULT_NEXT) {
        mNextTab = GetNextTab(mLastResult);
      } else {
        return;
      }
      mFileStep = 4;
      return;
    case 4:
    case 5:
    case 6:
    case 7:
      RunClosingStep(mFileStep, 4, kFadeOutFrames, mpFile, mpSmoke);
      return;
    case 8:
      Release(mpData[RECORD_A], __LINE__);
      gMessageMgr.ReleaseRange(kMessageFirst, 20010);
      // Only a decision opens the pages; back, previous, next and a failed page leave the tab,
      // with mNextTab saying where to.
      mTabStep = mLastResult == STATUS_RESULT_DECIDE ? FILE_TAB_PAGES : FILE_TAB_REMOVE;
      mFileStep = 0;
      return;
    default:
      LeaveFileTab(__LINE__);
      return;
  }
}

// C is left alone, as the smoke file serves the next page too. The pages and picture machines call
// this before loading as well as after, because Request keeps a record that is not empty.
void CStatus::ReleasePageFiles() {
  Release(mpData[RECORD_A], __LINE__);
  Release(mpData[RECORD_B], __LINE__);
}

// A file page that could not be made asserts and goes back to where it came from (its end step).
bool CStatus::FilePageMade(const void* page, int line) {
  if (page != nullptr) return true;
  GoWrong(mFileStep, 8, line);
  mLastResult = STATUS_RESULT_BACK;
  return false;
}

// The smoke background behind a file page, then the fade in. A background that cannot be made
// asserts, and the page closes again as if cancelled.
void CStatus::OpenFilePage(int fadeFrames) {
  mpSmoke = CUIDSmorkBg::Create(mpData[RECORD_C], kSmokeFront);
  if (mpSmoke == nullptr) {
    // Step 5 removes the page just made without a fade out, since no fade in has begun. The
    // calling machine must therefore use mFileStep in the common layout: 2 lifts the veil, 4 to 7
    // close, 8 ends.
    GoWrong(mFileStep, 5, __LINE__);
    mLastResult = STATUS_RESULT_BACK;
    return;
  }
  FadeIn(fadeFrames);
  mFileStep = 2;
}

// Called each frame until it returns true. A and B are requested as records can be had, then all
// three records must be at rest. The messages are registered only on the frame it succeeds, so the
// caller must leave its step then or they would be entered again.
bool CStatus::LoadPageFiles(int pageFile, const int (&messages)[2]) {
  if (!Request(mpData[RECORD_A], pageFile) || !Request(mpData[RECORD_B], PageFile(mFileCursor, CharType()))) return false;
  if (!IsReady(mpData[RECORD_A]) || !IsReady(mpData[RECORD_B]) || !IsReady(mpData[RECORD_C])) return false;
  RegisterMessages(mpData[RECORD_A], messages[0], __LINE__);
  RegisterMessages(mpData[RECORD_A], messages[1], __LINE__);
  return true;
}

void CStatus::UpdateFilePages() {
  switch (mFileStep) {
    case 0:
      ReleasePageFiles();
      mFileStep = 1;
      [[fallthrough]];
    case 1:
      if (!Known(kFilePagesFile) || !Known(PageFile(mFileCursor, CharType()))) {
        // Pages the installation lacks: not opened, back to the file index.
        GoWrong(mFileStep, 8, __LINE__);
        mLastResult = STATUS_RESULT_BACK;
        return;
      }
      if (!LoadPageFiles(kFilePagesFile, kFilePagesMessages)) return;
      // The saved position reopens the pages at the entry from which a tutorial or picture was
      // opened; after back it is 0.
      mpFileSec = CUIDStatusFileSec::Create(mpData[RECORD_A], mpData[RECORD_B], &mData, mFilePositionWord, mFileCursor,
                                            mFilePosition[0], mFilePosition[1]);
      if (!FilePageMade(mpFileSec, __LINE__)) return;  // back to the file index
      OpenFilePage(kPageFadeFrames);
      return;
    case 2:
      LiftVeilAfterFade(mFileStep, 1);
      return;
    case 3:
      mLastResult = mpFileSec->GetResult();
      switch (mLastResult) {
        case STATUS_RESULT_BACK:
          mFilePosition[0] = 0;
          mFilePosition[1] = 0;
          mFilePositionWord = 0;
          break;
        case STATUS_RESULT_PREVIOUS:
        case STATUS_RESULT_NEXT:
          mNextTab = GetNextTab(mLastResult);
          break;
        case STATUS_RESULT_TUTORIAL:
        case STATUS_RESULT_PICTURE:
          mFilePosition[0] = mpFileSec->GetCategory();
          mFilePosition[1] = mpFileSec->GetEntry();
          // Taken now because step 5 removes the screen, while the tutorial number and the picture
          // page need the record later.
          mpFileSec->GetEntryRecord(mPageRecord);
          mFilePositionWord = mpFileSec->GetCursorState();
          break;
        default:
          return;
      }
      mFileStep = 4;
      return;
    case 4:
    case 5:
    case 6:
    case 7:
      RunClosingStep(mFileStep, 4, kPageFadeFrames, mpFileSec, mpSmoke);
      return;
    case 8:
      ReleasePageFiles();
      gMessageMgr.ReleaseRange(kMessageFirst, 20500);
      switch (mLastResult) {
        case STATUS_RESULT_PREVIOUS:
        case STATUS_RESULT_NEXT: mTabStep = FILE_TAB_REMOVE; break;
        case STATUS_RESULT_TUTORIAL:
          // The low byte of the fourth value is the tutorial number: 0x0112 would give 0x12,
          // tutorial 18.
          mTutorialNo = mPageRecord[3] & 0xFF;
          mTabStep = FILE_TAB_TUTORIAL;
          break;
        case STATUS_RESULT_PICTURE: mTabStep = FILE_TAB_PICTURE; break;
        default: mTabStep = FILE_TAB_INDEX; break;  // back, or pages that could not be made
      }
      mFileStep = 0;
      return;
    default:
      LeaveFileTab(__LINE__);
      return;
  }
}

void CStatus::UpdateTutorial() {
  switch (mFileStep) {
    case 0: {
      Release(mpData[RECORD_A], __LINE__);
      const int file = TutorialFile(mTutorialNo, CharType());
      if (file < 0) {
        // A tutorial number outside the tables: no window, the pages come back.
        KernelAssert(false, "tutorial 0..31", kSource, __LINE__);
        mTabStep = FILE_TAB_PAGES;
        return;
      }
      mFileStep = 1;
      [[fallthrough]];
    }
    case 1:
      if (!Request(mpData[RECORD_A], TutorialFile(mTutorialNo, CharType())) || !IsReady(mpData[RECORD_A])) return;
      mpTutorial = CUIDTutorial::Create(mpData[RECORD_A], mTutorialNo);
      if (mpTutorial == nullptr) {
        LeaveFileTab(__LINE__);
        return;
      }
      FadeIn(kFadeInFrames);
      mFileStep = 2;
      return;
    case 2:
      if (mpTutorial->IsEnd() != 0) {
        // A window that could not set itself up has ended already: it is passed over unseen.
        mFileStep = 4;
        return;
      }
      // Keys are read only once the window can close and the fade in is over, so a press during
      // the opening is ignored.
      if (!mpTutorial->IsReadyToClose() || !FadeEnded()) return;
      mFileStep = 3;
      [[fallthrough]];
    case 3:
      if (!UidIsDecide(UidPadTrg()) && !UidIsCancel(UidPadTrg())) return;
      mpTutorial->RequestClose();
      mFileStep = 4;
      return;
    case 4:
      if (mpTutorial->IsEnd() == 0) return;
      FadeOut(kFadeOutFrames);
      // The window has already ended, so it can go in the frame the fade starts; steps 5 and 6
      // then pass two frames before the file is released.
      Remove(mpTutorial);
      mFileStep = 5;
      return;
    case 5:
    case 6:
      ++mFileStep;
      return;
    case 7:
      Release(mpData[RECORD_A], __LINE__);
      // Number 18 becomes 19 and 19 becomes 20, each with a new run of this machine from step 0;
      // 20 fails the test and goes back to the pages.
      if (mTutorialNo >= kChainedTutorialFirst && mTutorialNo < kChainedTutorialLast) {
        ++mTutorialNo;
      } else {
        mTabStep = FILE_TAB_PAGES;
      }
      mFileStep = 0;
      return;
    default:
      LeaveFileTab(__LINE__);
      return;
  }
}

void CStatus::UpdatePicture() {
  switch (mFileStep) {
    case 0:
      ReleasePageFiles();
      mFileStep = 1;
      [[fallthrough]];
    case 1:
      if (!Known(kPictureFile) || !Known(PageFile(mFileCursor, CharType()))) {
        // A picture page the installation lacks: not opened, back to the pages.
        GoWrong(mFileStep, 8, __LINE__);
        return;
      }
      if (!LoadPageFiles(kPictureFile, kPictureMessages)) return;
      mpFileIpu = CUIDStatusFileIpu::Create(mpData[RECORD_A], mpData[RECORD_B], mPageRecord, mFileCursor, mFilePosition[0],
                                            mFilePosition[1]);
      if (!Made(mpFileIpu, mFileStep, 8, __LINE__)) return;
      FadeIn(kPageFadeFrames);
      mFileStep = 2;
      return;
    case 2:
      LiftVeilAfterFade(mFileStep, 1);
      return;
    case 3:
      mLastResult = mpFileIpu->GetResult();
      // Other results are ignored, so back is the one answer that closes the picture page.
      if (mLastResult == STATUS_RESULT_BACK) mFileStep = 4;
      return;
    case 4:
    case 5:
    case 6:
    case 7:
      // This machine makes no smoke background, and the one behind the pages went with them, so
      // mpSmoke is empty here and Remove passes over it.
      RunClosingStep(mFileStep, 4, kPageFadeFrames, mpFileIpu, mpSmoke);
      return;
    case 8:
      ReleasePageFiles();
      gMessageMgr.ReleaseRange(kMessageFirst, 20500);
      mTabStep = FILE_TAB_PAGES;
      mFileStep = 0;
      return;
    default:
      LeaveFileTab(__LINE__);
      return;
  }
}
