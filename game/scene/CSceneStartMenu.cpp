/*
 * Runs the title menu as nested state machines: Update picks by mMenuState, the title state splits
 * by mSubState into main menu or options, and mStep counts inside the active part. A choice is
 * carried out in two halves: Choose copies it into mEntry and starts a fade to black, and Decided
 * acts on mEntry once that fade has ended. LeaveScene only notes the result in mChosenResult;
 * Leave hands it to mResult after the title is killed and its file released. The quit prompt keeps
 * its state in two globals, which Choose resets before QuitPrompt reads them.
 */
#include "game/scene/CSceneStartMenu.h"

#include "game/core/CLoadCtrl.h"
#include "game/player/CPlayerWeapon.h"
#include "game/scene/CSceneFactoryApp.h"
#include "game/scene/CSceneGame.h"
#include "game/core/CSystemData.h"
#include "game/ui/front/CUIDTitle.h"
#include "game/core/GameFileId.h"
#include "game/core/GamePad.h"
#include "game/core/GameSound.h"
#include "game/core/MenuText.h"
#include "high/screen/CFadeControl.h"
#include "high/text/CMessageMgr.h"
#include "high/work/CMtRandom.h"
#include "high/work/CPadVibe.h"
#include "high/work/CWorkMove.h"
#include "low/CriAdx.h"
#include "low/GraphCVram.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"
#include "win32/WinWindow.h"

uint8_t gQuitPromptCursor = 0;
uint8_t gQuitPromptStep = QUIT_PROMPT_OPEN;

namespace {

constexpr const char* kSource = "game/CSceneStartMenu";
constexpr uint32_t kBlack = 0x80000000u;
constexpr int kTitleFile = 900;  // logical, in the current language
constexpr SFileDesc kMenuBankFile = {0, 218};
// The stream channel's fader that music fades use.
constexpr int kMusicFader = 2;
constexpr int kMusicFadeFrames = 60;
constexpr int kMenuFadeFrames = 5;
constexpr int kLeaveFadeFrames = 60;

// The first progress word's bits: the new-game voice lines, and the mission select after a new game.
constexpr uint32_t kProgressVoices = 0x2;
constexpr uint32_t kProgressMissionSelect = 0x100;

// Parts of the system data a new game sets (see CSystemData.h): the red orbs; the stored equipment
// record; what the mission's event object keeps (nine words, then a 96-byte block); the two blocks
// of six 104-byte records, one a difficulty class, and the word of each record of the second
// block that starts with bits set.
constexpr int kRedOrbs = 76;
constexpr int kEquipOffset = 168;
constexpr int kEventWords = 340;
constexpr int kEventBlock = 376;
constexpr int kClassBlockFirst = 472;
constexpr int kClassBlockSecond = 1096;
// Six records of 104 bytes. This is also the largest size ClearBytes can take, as its zero source
// is this long.
constexpr int kClassBlockBytes = 624;
constexpr int kClassRecordBytes = 104;
constexpr int kClassRecordPresetWord = 52;
constexpr uint32_t kClassRecordPresetBits = 0x280000u;

enum : int32_t { MENU_PREPARE = 0, MENU_TITLE = 1, MENU_LEAVE = 2 };
enum : int32_t { SUB_MAIN = 0, SUB_OPTIONS = 2 };
enum : int32_t { STEP_BANK = 0, STEP_TITLE = 1, STEP_CHOOSE = 2, STEP_DECIDED = 3 };
// Steps 2 to 4 have no name: Leave's default branch counts through them, so the title file is
// released some frames after the kill.
enum : int32_t { LEAVE_FADE = 0, LEAVE_KILL = 1, LEAVE_DONE = 5 };

// Resets the streams before playing, so coming back from the options or the quit prompt restarts
// the music instead of continuing it.
void PlayTitleMusic() {
  gCriAdx.ResetAll();
  CCriAdxStream& stream = gCriAdx.GetStream(0);
  stream.Play(START_MENU_MUSIC, 0);
  stream.GetFader(kMusicFader).FadeIn(kMusicFadeFrames, true);
}

uint32_t FirstProgressWord() { return static_cast<uint32_t>(gSystemData.GetI32(SYSTEM_DATA_FLAGS)); }

void SetDefaultStoredEquip() {
  uint8_t stored[EQUIP_RECORD_BYTES];
  SetDefaultEquip(stored);
  gSystemData.CopyIn(kEquipOffset, stored, EQUIP_RECORD_BYTES);
}

void ClearBytes(int offset, int size) {
  static constexpr uint8_t kZeros[kClassBlockBytes] = {};
  gSystemData.CopyIn(offset, kZeros, size);
}

}  // namespace

void SetNewGameData() {
  CSystemData& d = gSystemData;
  d.SetI32(SYSTEM_DATA_MISSION_NO, 1);
  d.SetI32(SYSTEM_DATA_SECOND_MISSION_NO, 1);
  d.SetI32(SYSTEM_DATA_ROOM_NO, 0);
  d.SetU8(SYSTEM_DATA_DIFFICULTY, 1);
  d.SetU8(SYSTEM_DATA_ONE_HIT, 0);
  d.SetU8(SYSTEM_DATA_AUTOMATIC, 0);
  d.SetU8(SYSTEM_DATA_HELP, 1);
  d.SetU8(SYSTEM_DATA_ORB_MODE, 0);
  d.SetU8(SYSTEM_DATA_CHARACTER, 0);
  d.SetU8(SYSTEM_DATA_MIS_SELECT_FLAG_A, 0);
  d.SetU8(SYSTEM_DATA_MIS_SELECT_FLAG_B, 0);
  d.SetI16(SYSTEM_DATA_MIS_SELECT_ROOM, 0);
  d.SetU8(SYSTEM_DATA_PALACE_MODE, 0);
  d.SetI16(SYSTEM_DATA_PALACE_FLOOR, 0);
  d.SetU8(SYSTEM_DATA_PALACE_MAIN_CLASS, 1);
  d.SetI32(kRedOrbs, 0);
  // Covers bytes 80 to 139, so the ones written to 102, 108 and 139 have to come after it.
  ClearBytes(80, 60);
  d.SetU8(102, 1);
  d.SetU8(108, 1);
  for (int offset : {139, 140, 141}) d.SetU8(offset, 1);
  for (int offset : {142, 146, 152, 156}) d.SetI32(offset, 0);
  d.SetU8(164, 0);
  SetDefaultStoredEquip();
  // The four clears join without a gap: 340 + 36 = 376, 376 + 96 = 472, 472 + 624 = 1096.
  ClearBytes(kEventWords, 36);
  ClearBytes(kEventBlock, 96);
  ClearBytes(kClassBlockFirst, kClassBlockBytes);
  ClearBytes(kClassBlockSecond, kClassBlockBytes);
  // Must follow the clear of the second block, which would wipe the preset bits. For record 1 the
  // word lies at 1096 + 104 + 52 = 1252.
  for (int record = 0; record < SYSTEM_DATA_RESULT_ROWS; ++record) {
    const int offset = kClassBlockSecond + record * kClassRecordBytes + kClassRecordPresetWord;
    d.SetI32(offset, static_cast<int32_t>(static_cast<uint32_t>(d.GetI32(offset)) | kClassRecordPresetBits));
  }
  for (int i = 0; i < SYSTEM_DATA_RESULT_ROWS * SYSTEM_DATA_RESULT_COLUMNS; ++i) d.SetU8(SYSTEM_DATA_RESULTS + i, 0xff);
}

CScene* CreateSceneStartMenu(CHeapFrame* frame) { return NewScene<CSceneStartMenu>(frame); }

// The system data takes its new-game values on entering the menu, before anything is chosen. A new
// game picked later therefore writes only a few values of its own.
void CSceneStartMenu::Init() {
  mMenuState = MENU_PREPARE;
  mSubState = SUB_MAIN;
  mStep = 0;
  mIdleTimer = START_MENU_IDLE_FRAMES;
  gVram.SetReserveBlocks(36);
  gVram.Clear();
  gMseGrm.ClearSeBanks();
  gMessageMgr.Init();
  SetNewGameData();
}

void CSceneStartMenu::Term() {
  gCriAdx.StopAll();
  gLoadCtrl.ReleaseAll();
  gMessageMgr.Exit();
}

// Only requests the two files; MainMenu's first step waits until the loader is idle before using
// them.
void CSceneStartMenu::Prepare() {
  mpTitleFile = gLoadCtrl.LoadFileById(kTitleFile, 0, LANGUAGE_CURRENT);
  mpMenuBank = gLoadCtrl.LoadGeneral(&kMenuBankFile, 0, nullptr);
  mResult = 0;
  mMenuState = MENU_TITLE;
}

// Starts no fade itself. From Decided the screen is already black, so LEAVE_FADE passes at once;
// the idle timeout starts its fade right after this call.
void CSceneStartMenu::LeaveScene(int32_t result) {
  mChosenResult = result;
  mMenuState = MENU_LEAVE;
  mStep = LEAVE_FADE;
}

void CSceneStartMenu::BackToMenu() {
  if (mpTitle != nullptr) {
    mpTitle->mInputOn = 1;
    // The old choice has to go, because Choose reads mChoice again on each frame after the
    // fade-in.
    mpTitle->mChoice = TITLE_RESET;
    mpTitle->mLeaving = 0;
  }
  mSubState = SUB_MAIN;
  mIdleTimer = START_MENU_IDLE_FRAMES;
  mStep = STEP_CHOOSE;
  PlayTitleMusic();
  gFadeControl.FadeIn(kBlack, kMenuFadeFrames);
}

// Runs once a frame while the menu waits. A real choice returns early, so only frames without one
// count down the idle timer.
void CSceneStartMenu::Choose() {
  // Without a title screen nothing is chosen: the idle timer brings the opening back.
  mEntry = mpTitle != nullptr ? mpTitle->mChoice : TITLE_NONE;
  switch (mEntry) {
    case TITLE_NEW_GAME: {
      int voice = 0;
      if ((FirstProgressWord() & kProgressVoices) != 0) {
        const uint32_t pick = gMtRandom.GetU32() % 8;
        // Of the eight picks, 0 and 1 give voice 0, 2 to 4 give voice 2, and 5 to 7 give voice 4.
        // Without the progress bit it stays voice 0.
        voice = pick <= 1 ? 0 : (pick >= 5 ? 4 : 2);
      }
      gMseGrm.PlaySe(SND_BANK_ENEMY, voice, 64, 0);
      CPadVibe::Request(0, 0, 255, 15, 0);
      gFadeControl.FadeOut(kBlack, kLeaveFadeFrames);
      gCriAdx.GetStream(0).GetFader(kMusicFader).FadeTo(kLeaveFadeFrames, 0);
      // mpTitle needs no test here: without a title mEntry is TITLE_NONE and this case is not
      // reached.
      gSystemData.SetU8(SYSTEM_DATA_CHARACTER, static_cast<uint8_t>(mpTitle->mCharacter));
      mStep = STEP_DECIDED;
      return;
    }
    case TITLE_QUIT:
      // Each prompt starts on "No", whatever the last one was left on.
      gQuitPromptCursor = 0;
      gQuitPromptStep = QUIT_PROMPT_OPEN;
      [[fallthrough]];
    case TITLE_LOAD:
    case TITLE_OPTIONS:
      // The music plays on during this short fade; BackToMenu restarts it later.
      gFadeControl.FadeOut(kBlack, kMenuFadeFrames);
      mStep = STEP_DECIDED;
      return;
    case TITLE_IDLE_RESET:
      mIdleTimer = START_MENU_IDLE_FRAMES;
      break;
    default:
      break;
  }
  // Counting from 1800, the 1800th idle frame reaches 0 and leaves. An idle reset falls through to
  // here too, so that frame ends at 1799.
  if (--mIdleTimer > 0) return;
  LeaveScene(3);
  gFadeControl.FadeOut(kBlack, kLeaveFadeFrames);
  gCriAdx.GetStream(0).GetFader(kMusicFader).FadeTo(kLeaveFadeFrames, 0);
  if (mpTitle != nullptr) mpTitle->mLeaving = 1;
}

// Called by Decided each frame while mStep stays STEP_DECIDED. Decided returns early during a
// fade, so after QUIT_PROMPT_OPEN starts the fade-in, the question is drawn and takes input only
// when it has ended.
void CSceneStartMenu::QuitPrompt() {
  switch (gQuitPromptStep) {
    case QUIT_PROMPT_OPEN:
      if (mpTitle != nullptr) mpTitle->mInputOn = 0;
      gFadeControl.FadeIn(kBlack, kMenuFadeFrames);
      gQuitPromptStep = QUIT_PROMPT_ASK;
      break;
    case QUIT_PROMPT_ASK:
      DrawQuitPrompt(gQuitPromptCursor);
      if (IsDirectionPressed()) {
        gQuitPromptCursor ^= 1;
        PlayMenuSe(0);
      }
      // The cursor has already moved if a direction was pressed in the same frame, and decide wins
      // over cancel when both are pressed.
      if (IsDecidePressed()) {
        gQuitPromptStep = gQuitPromptCursor != 0 ? QUIT_PROMPT_QUIT : QUIT_PROMPT_BACK;
        PlayMenuSe(1);
      } else if (IsCancelPressed()) {
        gQuitPromptStep = QUIT_PROMPT_BACK;
        PlayMenuSe(1);
      }
      break;
    case QUIT_PROMPT_QUIT:
      WinSendDestroy();
      break;
    case QUIT_PROMPT_BACK:
      BackToMenu();
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
}

// Waits for the fade started by Choose, so screens change while the picture is black.
void CSceneStartMenu::Decided() {
  if (gFadeControl.IsEnd() == 0) return;
  switch (mEntry) {
    case TITLE_NEW_GAME:
      if ((FirstProgressWord() & kProgressMissionSelect) != 0) {
        gMisSelectReturnCode = 1;
        LeaveScene(4);
      } else {
        gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, 1);
        LeaveScene(1);
      }
      // LeaveScene only sets fields, so this still runs for both ways into a new game.
      SetDefaultStoredEquip();
      gSystemData.SetI32(SYSTEM_DATA_PLAY_FRAMES, 0);
      break;
    case TITLE_LOAD:
      gMisSelectReturnCode = 0;
      LeaveScene(2);
      break;
    case TITLE_OPTIONS:
      // The title stays alive under the options, with its input off so that it does not react to
      // the same buttons. BackToMenu turns it on again.
      if (mpTitle != nullptr) mpTitle->mInputOn = 0;
      mSubState = SUB_OPTIONS;
      mStep = 0;
      mOption.Start(0);
      gFadeControl.FadeIn(kBlack, kMenuFadeFrames);
      break;
    case TITLE_QUIT:
      QuitPrompt();
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
}

void CSceneStartMenu::MainMenu() {
  switch (mStep) {
    case STEP_BANK:
      if (!gLoadCtrl.IsAllIdle()) return;
      // A bank that failed to load is passed over, and the menu goes on without its sounds.
      if (mpMenuBank != nullptr && mpMenuBank->state == LD_STATE_LOADED && mpMenuBank->data != nullptr) {
        const MseBankFile file{mpMenuBank->data, mpMenuBank->GetDataSize(),
                               mpMenuBank->desc != nullptr && mpMenuBank->desc->flag != 0};
        // The bank is loaded inside the assert's argument, so that argument must be evaluated in
        // each build.
        KernelAssert(gMseGrm.LoadBank(SND_BANK_ENEMY, &file), "MseGrm.LoadBank(7)", kSource, __LINE__);
      }
      PlayTitleMusic();
      mStep = STEP_TITLE;
      return;
    case STEP_TITLE:
      // LoadBank was given a pointer into the file's data, so the file is kept until the transfer
      // status reads 0.
      if (gMseGrm.CheckVtransStatus(0) != 0) return;
      if (mpMenuBank != nullptr) gLoadCtrl.ReleaseLoadOne(mpMenuBank);
      mpMenuBank = nullptr;
      mpTitle = mpTitleFile != nullptr && mpTitleFile->state == LD_STATE_LOADED ? CUIDTitle::Create(mpTitleFile) : nullptr;
      gFadeControl.FadeIn(kBlack, kMenuFadeFrames);
      mStep = STEP_CHOOSE;
      return;
    case STEP_CHOOSE:
      if (gFadeControl.IsEnd() != 0) Choose();
      return;
    case STEP_DECIDED:
      Decided();
      return;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      return;
  }
}

void CSceneStartMenu::Options() {
  if (!mOption.Update()) return;
  BackToMenu();
}

// Advances at most one step a frame. mResult stays 0 until the last step, so the scene keeps
// reporting 0 while the title is taken down.
void CSceneStartMenu::Leave() {
  switch (mStep) {
    case LEAVE_FADE:
      if (gFadeControl.IsEnd() != 0) ++mStep;
      break;
    case LEAVE_KILL:
      // The title was created from mpTitleFile, so it is killed first and the file is released
      // only at LEAVE_DONE.
      if (mpTitle != nullptr) mpTitle->RequestKill();
      mpTitle = nullptr;
      ++mStep;
      break;
    case LEAVE_DONE:
      if (mpTitleFile != nullptr) gLoadCtrl.ReleaseLoadOne(mpTitleFile);
      mpTitleFile = nullptr;
      mResult = mChosenResult;
      break;
    default:
      ++mStep;
      break;
  }
}

int CSceneStartMenu::Update() {
  switch (mMenuState) {
    case MENU_PREPARE:
      Prepare();
      // The first frame runs the main menu too, which finds the loads just requested and waits for
      // them.
      [[fallthrough]];
    case MENU_TITLE:
      if (mSubState == SUB_OPTIONS) {
        Options();
      } else {
        MainMenu();
      }
      break;
    case MENU_LEAVE:
      Leave();
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  // Runs in all menu states, leaving included, and after the menu's own step.
  gWorkMove.Move();
  return mResult;
}
