/*
 * Runs the options menu: a list page, the setting pages it opens and an exit page, with mPage
 * naming the page and mState the step within it. Start opens the list, and Update must then be
 * called each frame until it returns true. A choice on the list fades out, leaves the list and
 * opens a page; a finished page leads back to the list. Outside a mission, screens and files are
 * kept hidden for the next visit, while in a mission each page is removed and released when it is
 * left.
 */
#include "game/scene/COption.h"

#include "game/core/CAppli.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/GameFileId.h"
#include "game/ui/front/CUIDControl.h"
#include "game/ui/front/CUIDGameOptions.h"
#include "game/ui/front/CUIDOption.h"
#include "high/screen/CFadeControl.h"
#include "high/text/CFont.h"
#include "high/text/CMessage.h"
#include "high/text/CMessageMgr.h"
#include "low/CriAdx.h"
#include "low/KernelAssert.h"
#include "low/KernelCConfigData.h"
#include "win32/CUIDKeybord.h"

namespace {

constexpr char kSource[] = "game/COption";

constexpr uint32_t kBlack = 0x80000000;
constexpr int kFadeInFrames = 5;
constexpr int kFadeOutFrames = 60;
constexpr int kMissionLeaveFrames = 5;
constexpr int kReleaseFrames = 3;
constexpr int kMusicStream = 129;
constexpr int kMusicChannel = 0;
// The music's own fader: the first one holds the player's volume setting and is left alone.
constexpr int kMusicFader = 2;
constexpr int kMusicFadeFrames = 60;
constexpr int kMessageItem = 2;
constexpr int kMessageFirst = 12000;
constexpr int kMessageLast = 12518;
constexpr int kFontCapacity = 450;
constexpr int kFontTexturePage = 16380;
constexpr int kNoChoice = -1;
constexpr int kExitChoice = 10;

// The pages' files, the list choices that open them and the values their screens finish with.
struct SOptionPage {
  int32_t file;
  int32_t choice;
  int32_t finish;
};
// Indexed by page. The list row has choice -1, so no choice can lead to it; exit has no row and is
// handled apart.
constexpr SOptionPage kPage[OPTION_SCREEN_NUM] = {
    {430, -1, -1}, {435, 0, 2}, {470, 1, 3}, {450, 6, 1}, {445, 7, 15}, {440, 8, 15},
};

// The list page's steps, and those of a setting page; a changed language goes through its own.
enum : int32_t {
  STEP_LOAD = 0,
  STEP_FADE_IN = 1,
  STEP_RUN = 2,
  STEP_LEAVE = 3,
  STEP_WAIT = 4,
  STEP_NEXT = 5,
  STEP_LANGUAGE_REMOVE = 10,
  STEP_LANGUAGE_RELEASE = 11,
  STEP_LANGUAGE_FONT = 12,
};
// These values overlap the STEP_ ones, so mState can only be read together with mPage.
enum : int32_t { EXIT_REMOVE = 0, EXIT_RELEASE = 1, EXIT_DONE = 2 };

// True when there is nothing left to wait for. A missing or free record counts too, so a failed
// load moves on to CreateScreen instead of holding the menu.
bool Settled(const SLoadOne* record) {
  return record == nullptr || record->state == LD_STATE_FREE || record->state == LD_STATE_LOADED;
}

// The language (1) and brightness (6) pages have no screen: the list never offers them.
bool IsAcceptedChoice(int32_t choice) {
  switch (choice) {
    case 0: case 7: case 8: case kExitChoice: return true;
    default: return false;
  }
}

CCriAdxFader& MusicFader() { return gCriAdx.GetStream(kMusicChannel).GetFader(kMusicFader); }

}  // namespace

// The message file is loaded only outside a mission, and every later step that registers or
// releases messages tests mMission in the same way.
void COption::Start(int missionFlag) {
  mMission = missionFlag != 0 ? 1 : 0;
  mPage = OPTION_PAGE_LIST;
  mCounter = 0;
  if (mMission == 0 && mpMessageFile == nullptr) LoadMessageFile();
  if (mpScreen[OPTION_PAGE_LIST] != nullptr) {
    mpScreen[OPTION_PAGE_LIST]->Reopen();
    mState = STEP_RUN;
  } else {
    LoadPageFile(OPTION_PAGE_LIST);
    mState = STEP_LOAD;
  }
}

// Turns true on the update that completes the exit and stays true until Start is called again.
bool COption::Update() {
  switch (mPage) {
    case OPTION_PAGE_LIST:
      UpdateList();
      break;
    case OPTION_PAGE_GAME:
    case OPTION_PAGE_LANGUAGE:
    case OPTION_PAGE_BRIGHT:
    case OPTION_PAGE_KEYBOARD:
    case OPTION_PAGE_CONTROL:
      // Relies on the language steps being numbered above all steps of a setting page.
      if (mState >= STEP_LANGUAGE_REMOVE) {
        UpdateLanguageChange();
      } else {
        UpdateSetting();
      }
      break;
    case OPTION_PAGE_EXIT:
      UpdateExit();
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  return mPage == OPTION_PAGE_EXIT && mState == EXIT_DONE;
}

void COption::UpdateList() {
  // Still null during STEP_LOAD, which creates the screen; only STEP_RUN uses this pointer.
  CUIDOptionScreen* screen = mpScreen[OPTION_PAGE_LIST];
  switch (mState) {
    case STEP_LOAD:
      // Outside a mission both files must have settled, because the messages are registered before
      // the list is created.
      if (!Settled(mpPageFile[OPTION_PAGE_LIST]) || (mMission == 0 && !Settled(mpMessageFile))) break;
      if (mMission == 0) RegisterMessages();
      if (!KernelAssert(CreateScreen(OPTION_PAGE_LIST) != nullptr, "false", kSource, __LINE__)) {
        // Without its list the menu cannot be used: it is left as if exit had been chosen.
        MusicFader().FadeTo(kMusicFadeFrames, 0);
        mPage = OPTION_PAGE_EXIT;
        mState = EXIT_REMOVE;
        break;
      }
      // STEP_LOAD can run more than once in a visit; the flag keeps the music from starting over
      // each time.
      if (mMission == 0 && mMusicStarted == 0) {
        mMusicStarted = 1;
        gCriAdx.ResetAll();
        gCriAdx.GetStream(kMusicChannel).Play(kMusicStream, 0);
        MusicFader().FadeIn(kMusicFadeFrames, true);
      }
      gFadeControl.FadeIn(kBlack, kFadeInFrames);
      mState = STEP_RUN;
      break;
    case STEP_RUN: {
      screen->mInMission = mMission;
      // A choice is not looked at until the fade in has ended.
      if (gFadeControl.IsEnd() == 0) break;
      const int32_t choice = screen->mValue;
      if (IsAcceptedChoice(choice)) {
        // Kept because the page opens only after the fade out and the leaving steps. The filter
        // above lets just 0, 7, 8 and 10 through, so the narrow type loses nothing.
        mChoice = static_cast<uint8_t>(choice);
        // Music and screen both fade over 60 frames, so the sound ends with the picture.
        if (choice == kExitChoice && mMission == 0) MusicFader().FadeTo(kMusicFadeFrames, 0);
        gFadeControl.FadeOut(kBlack, kFadeOutFrames);
        mState = STEP_LEAVE;
      } else if (choice != kNoChoice) {
        KernelAssert(false, "false", kSource, __LINE__);
      }
      break;
    }
    case STEP_LEAVE:
      if (gFadeControl.IsEnd() == 0) break;
      gMessage.Close();
      LeavePage(OPTION_PAGE_LIST);
      break;
    case STEP_WAIT:
    case STEP_NEXT:
      if (StepLeaving(OPTION_PAGE_LIST)) OpenChosenPage();
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
}

void COption::OpenChosenPage() {
  if (mChoice == kExitChoice) {
    mPage = OPTION_PAGE_EXIT;
    mState = EXIT_REMOVE;
    return;
  }
  // Searches the rows after the list for the choice: 7 stops at the row with file 445. A choice
  // without a row is reported and falls back to the game page.
  int page = OPTION_PAGE_GAME;
  while (page < OPTION_SCREEN_NUM && kPage[page].choice != mChoice) ++page;
  if (!KernelAssert(page < OPTION_SCREEN_NUM, "false", kSource, __LINE__)) page = OPTION_PAGE_GAME;
  mPage = page;
  if (page == OPTION_PAGE_LANGUAGE) mLanguage = static_cast<uint8_t>(gConfigData.languageIndex);
  if (CUIDOptionScreen* screen = mpScreen[page]) {
    screen->Reopen();
    if (page == OPTION_PAGE_LANGUAGE || page == OPTION_PAGE_CONTROL) screen->ResetContents();
    gFadeControl.FadeIn(kBlack, kFadeInFrames);
    mState = STEP_RUN;
  } else {
    // No fade is started here: the display stays black while the file loads, and STEP_FADE_IN
    // brings the page up afterwards.
    LoadPageFile(page);
    mState = STEP_LOAD;
  }
}

void COption::UpdateSetting() {
  CUIDOptionScreen* screen = mpScreen[mPage];
  switch (mState) {
    case STEP_LOAD:
      if (!Settled(mpPageFile[mPage])) break;
      if (!KernelAssert(CreateScreen(mPage) != nullptr, "false", kSource, __LINE__)) {
        // A page without its screen cannot be left by the player: it is left at once.
        ReleasePageFile(mPage);
        ReturnToList();
        break;
      }
      mState = STEP_FADE_IN;
      break;
    case STEP_FADE_IN:
      gFadeControl.FadeIn(kBlack, kFadeInFrames);
      mState = STEP_RUN;
      break;
    case STEP_RUN:
      screen->mInMission = mMission;
      // Each page has its own finishing value: the one with file 435 ends on 2, the one with file
      // 445 on 15. Other values leave it running.
      if (gFadeControl.IsEnd() != 0 && screen->mValue == kPage[mPage].finish) {
        gFadeControl.FadeOut(kBlack, kFadeOutFrames);
        mState = STEP_LEAVE;
      }
      break;
    case STEP_LEAVE:
      if (gFadeControl.IsEnd() == 0) break;
      gMessage.Close();
      if (mPage == OPTION_PAGE_LANGUAGE && gConfigData.languageIndex != static_cast<int8_t>(mLanguage)) {
        mState = STEP_LANGUAGE_REMOVE;
      } else {
        LeavePage(mPage);
      }
      break;
    case STEP_WAIT:
    case STEP_NEXT:
      if (StepLeaving(mPage)) ReturnToList();
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
}

// In a mission the screen is asked to go and STEP_WAIT gives it time before its file is released.
// Otherwise it is only hidden, and Reopen can use it again.
void COption::LeavePage(int page) {
  if (mMission != 0) {
    RemoveScreen(page);
    mCounter = 0;
    mState = STEP_WAIT;
  } else {
    mpScreen[page]->mVisible = 0;
    mState = STEP_NEXT;
  }
}

// Returns true when the page is done with, and the caller must then set a new step at once. In a
// mission the fifth waiting update moves to STEP_NEXT and the sixth releases the file.
bool COption::StepLeaving(int page) {
  if (mState == STEP_WAIT) {
    if (++mCounter >= kMissionLeaveFrames) mState = STEP_NEXT;
    return false;
  }
  if (mMission != 0) ReleasePageFile(page);
  return true;
}

void COption::ReturnToList() {
  CUIDOptionScreen* list = mpScreen[OPTION_PAGE_LIST];
  mPage = OPTION_PAGE_LIST;
  // In a mission the list was removed when it was left, so it has to be loaded again; otherwise
  // the hidden one is reopened.
  if (mMission != 0 || list == nullptr) {
    LoadPageFile(OPTION_PAGE_LIST);
    mState = STEP_LOAD;
  } else {
    list->Reopen();
    mState = STEP_RUN;
  }
  gFadeControl.FadeIn(kBlack, kFadeInFrames);
}

// The held files must be released before LoadPageFile is called, since it keeps a file it already
// has and would not fetch the one for the new language. The last step repeats LoadFont each update
// until it succeeds, and only then does the list start loading.
void COption::UpdateLanguageChange() {
  switch (mState) {
    case STEP_LANGUAGE_REMOVE:
      RemoveScreens();
      mCounter = 0;
      mState = STEP_LANGUAGE_RELEASE;
      break;
    case STEP_LANGUAGE_RELEASE:
      if (++mCounter < kReleaseFrames) break;
      ReleaseRecords();
      if (mMission == 0) {
        ReleaseMessageFile();
        gMessageMgr.Exit();
        gMessageMgr.Init();
        LoadMessageFile();
      }
      LoadPageFile(OPTION_PAGE_LIST);
      CAppli::ApplySoundType();
      CAppli::ApplyVolume();
      gFont.Init();
      mState = STEP_LANGUAGE_FONT;
      break;
    case STEP_LANGUAGE_FONT:
      if (!gFont.LoadFont(gConfigData.languageIndex, kFontCapacity, kFontTexturePage)) break;
      gFadeControl.FadeIn(kBlack, kFadeInFrames);
      mPage = OPTION_PAGE_LIST;
      mState = STEP_LOAD;
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
}

void COption::UpdateExit() {
  switch (mState) {
    case EXIT_REMOVE:
      RemoveScreens();
      mCounter = 0;
      mState = EXIT_RELEASE;
      break;
    case EXIT_RELEASE:
      // The files are released on the third update after the screens were asked to go.
      if (++mCounter < kReleaseFrames) break;
      ReleaseRecords();
      // Messages were entered only outside a mission, so only then is there a range to take out.
      if (mMission == 0) {
        ReleaseMessageFile();
        gMessageMgr.ReleaseRange(kMessageFirst, kMessageLast);
        // The music faded out with the exit; the next visit starts it again.
        mMusicStarted = 0;
      }
      mState = EXIT_DONE;
      break;
    case EXIT_DONE:
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
}

// Overwrites the page's slot, even with null on failure, so it must be called only while the slot
// is empty.
CUIDOptionScreen* COption::CreateScreen(int page) {
  SLoadOne* file = mpPageFile[page];
  CUIDOptionScreen* screen = nullptr;
  switch (page) {
    case OPTION_PAGE_LIST: {
      CUIDOption* list = CUIDOption::Create(file);
      // A page whose file the installation lacks is not offered: its item is greyed.
      for (int other = OPTION_PAGE_GAME; list != nullptr && other < OPTION_SCREEN_NUM; ++other) {
        // The bit is the list choice, not the page: if file 445 is missing, choice 7 sets bit 7,
        // or 0x80.
        if (kPage[other].choice >= 0 && !HasFileById(kPage[other].file, LANGUAGE_CURRENT)) {
          list->mMissing = static_cast<uint16_t>(list->mMissing | 1u << kPage[other].choice);
        }
      }
      screen = list;
      break;
    }
    case OPTION_PAGE_GAME: screen = CUIDGameOptions::Create(file); break;
    case OPTION_PAGE_LANGUAGE:
    case OPTION_PAGE_BRIGHT:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
    case OPTION_PAGE_KEYBOARD: screen = CUIDKeybord::Create(file); break;
    case OPTION_PAGE_CONTROL: screen = CUIDControl::Create(file); break;
    default: break;
  }
  mpScreen[page] = screen;
  return screen;
}

// Enters the text once per loaded file. The flag is cleared whenever the message file is loaded or
// released, so a new file is entered again.
bool COption::RegisterMessages() {
  if (mMessagesEntered != 0) return true;
  uint32_t size = 0;
  void* text = mpMessageFile != nullptr ? mpMessageFile->GetChunk(kMessageItem, &size) : nullptr;
  if (!KernelAssert(text != nullptr, "mpMessage", kSource, __LINE__)) return false;
  mMessagesEntered = 1;
  return gMessageMgr.Entry(static_cast<char*>(text), size);
}

void COption::RemoveScreen(int page) {
  if (mpScreen[page] != nullptr) mpScreen[page]->RequestKill();
  mpScreen[page] = nullptr;
}

void COption::RemoveScreens() {
  for (int page = 0; page < OPTION_SCREEN_NUM; ++page) RemoveScreen(page);
}

// Clearing the slot is what allows LoadPageFile to load this page again.
void COption::ReleasePageFile(int page) {
  if (mpPageFile[page] != nullptr) gLoadCtrl.ReleaseLoadOne(mpPageFile[page]);
  mpPageFile[page] = nullptr;
}

void COption::ReleaseRecords() {
  for (int page = 0; page < OPTION_SCREEN_NUM; ++page) ReleasePageFile(page);
}

// Replaces the pointer without releasing it, so the slot must be empty beforehand.
void COption::LoadMessageFile() {
  mpMessageFile = gLoadCtrl.LoadGeneral(GetMessageFileDesc(LANGUAGE_CURRENT), 0, nullptr);
  mMessagesEntered = 0;
}

void COption::ReleaseMessageFile() {
  if (mpMessageFile != nullptr) gLoadCtrl.ReleaseLoadOne(mpMessageFile);
  mpMessageFile = nullptr;
  mMessagesEntered = 0;
}

// A file already held is kept, so calling this twice does not load twice.
void COption::LoadPageFile(int page) {
  if (mpPageFile[page] == nullptr) mpPageFile[page] = gLoadCtrl.LoadFileById(kPage[page].file, 0, LANGUAGE_CURRENT);
}
