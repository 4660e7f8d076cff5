/*
 * Shows the result after a mission or a palace run, grants its bonus orbs and decides where the
 * game goes next. RunStep() handles the steps both modes share and passes the others to
 * UpdateStory() or UpdatePalace(), while prompts such as the save run as sub-modes with their own
 * mSubStep. The scene talks to its result screen through fields: it waits on mPhase, reads mChoice
 * and sets mGoOn, mNext and mExtra. Every way out goes through the removal steps, and mResult, set
 * beforehand, is returned only at the last one.
 */
#include "game/scene/CSceneResult.h"

#include "game/core/CAppli.h"
#include "game/event/CEventMission.h"
#include "game/core/CGameW.h"
#include "game/core/CLoadCtrl.h"
#include "game/scene/CSceneGame.h"
#include "game/core/CSystemData.h"
#include "game/ui/hud/CUIDCockpit00.h"
#include "game/ui/result/CUIDResult.h"
#include "game/ui/result/CUIDResultBP.h"
#include "game/ui/front/CUIDSaveBg.h"
#include "game/core/GameDifficulty.h"
#include "game/core/GameFileId.h"
#include "game/ui/UIDCommon.h"
#include "high/screen/CFadeControl.h"
#include "high/text/CMessageMgr.h"
#include "high/work/CWorkMove.h"
#include "low/CriAdx.h"
#include "low/GraphCVram.h"
#include "low/KernelAssert.h"
#include "low/KernelCConfigData.h"
#include "mw/MSE/MseGrm.h"

// Nonzero makes the result open over a black screen instead of the frozen last picture. It is read
// in several steps and cleared in Term(), so it holds for one result only.
uint8_t gSpecialResultFlag = 0;
int32_t gGameOverFlag = 0;

namespace {

constexpr const char* kSource = "game/CSceneResult";
constexpr uint32_t kBlack = 0x80000000u;
constexpr int kFadeFrames = 30;
constexpr int kBreakList = 63;
// Over a black screen the displayed frame keeps these blocks; the rest of the texture area is free.
constexpr int kSpecialReserveBlocks = 36;
constexpr int kMessageItem = 2;
constexpr int kCockpitStaySlot = 3;
constexpr int kPalaceBonusPerFloor = 10;
// Bit 8 of the first progress word: a mission has been cleared.
constexpr uint32_t kMissionClearedBit = 0x100;
// The save prompt's pages and their parameter: the ranking (3) and the save (5), reached from here.
constexpr int kPageRanking = 3;
constexpr int kPageSave = 5;
constexpr int kPromptParameter = 8;
// Mission-select return codes.
constexpr int32_t kReturnStory = 2;
constexpr int32_t kReturnPalace = 4;

// The steps of both modes.
enum : int32_t {
  // Numbers 15 to 17 have no names but are used: Finish() counts through them between removal and
  // release.
  STEP_REQUEST = 0,
  STEP_BANK = 1,
  STEP_TRANSFER = 2,
  STEP_SCREEN_FILE = 3,
  STEP_CREATE = 4,
  STEP_SHOWN = 5,
  STEP_GO_ON = 6,
  STEP_LAST_PAGE = 7,
  STEP_EXTRA_FADE = 8,
  STEP_EXTRA = 9,
  STEP_EXTRA_DONE = 10,
  STEP_EXTRA_FADE_IN = 11,
  STEP_CHOICE = 12,
  STEP_SUB_MODE = 13,
  STEP_REMOVE = 14,
  STEP_RELEASE = 18,
  STEP_RETURN = 19,
};

// The screen's pages the scene waits for.
enum : int32_t {
  PHASE_SHOWN = 1,
  PHASE_BONUS = 4,
  PHASE_STORY_LAST = 6,
  PHASE_PALACE_SAVE = 7,
  PHASE_STORY_SAVE = 9,
};

// A record that is null or free also counts as settled, so a missing file lets the steps go on and
// is dealt with where the file is used.
bool Settled(const SLoadOne* record) {
  return record == nullptr || record->state == LD_STATE_FREE || record->state == LD_STATE_LOADED;
}

void Release(SLoadOne*& record) {
  if (record != nullptr) gLoadCtrl.ReleaseLoadOne(record);
  record = nullptr;
}

}  // namespace

CScene* CreateSceneResult(CHeapFrame* frame) { return NewScene<CSceneResult>(frame); }

void CSceneResult::Init() {
  mpGameW = gAppli.mpGameW;
  KernelAssert(mpGameW != nullptr, "mpGameW != NULL", kSource, __LINE__);
  gAppli.mSceneKind = SCENE_KIND_RESULT;
  mMode = gSystemData.GetU8(SYSTEM_DATA_PALACE_MODE) != 0 ? RESULT_PALACE : RESULT_STORY;
  // Only the special result blanks the screen here. Otherwise the last picture must stay visible,
  // because the story result breaks it up later.
  if (gSpecialResultFlag != 0) {
    gFadeControl.SetColor(kBlack, 0);
    gVram.SetReserveBlocks(kSpecialReserveBlocks);
    gVram.Clear();
  }
}

void CSceneResult::Term() {
  gMessageMgr.Exit();
  if (mpGameW != nullptr) mpGameW->StoreRecord(&gSystemData);
  // Cleared only here, since the steps up to the release still test it.
  gSpecialResultFlag = 0;
  gAppli.mSceneKind = SCENE_KIND_NORMAL;
}

int CSceneResult::Update() {
  int result = 0;
  if (mpGameW == nullptr) {
    result = 3;  // outside a mission there is no result to show: the start menu
  } else if (mMode == RESULT_STORY || mMode == RESULT_PALACE) {
    result = RunStep();
  } else {
    KernelAssert(false, "false", kSource, 107);
    result = 3;
  }
  gWorkMove.MoveList(UID_WORK_LIST);
  // The break effect's list is moved only when there is a frozen picture to break.
  if (gSpecialResultFlag == 0) gWorkMove.MoveList(kBreakList);
  return result;
}

// ---- Shared steps ----
void CSceneResult::RequestCommon() {
  // The bank is named by its file number: logical 219 is a language row of another file.
  static constexpr SFileDesc kSoundBank = {0, RESULT_SOUND_FILE};
  mpSoundBank = gLoadCtrl.LoadGeneral(&kSoundBank, 0, nullptr);
  mpMessage = gLoadCtrl.LoadGeneral(GetMessageFileDesc(gConfigData.languageIndex), 0, nullptr);
  KernelAssert(mpMessage != nullptr, "mpLOMessage", kSource, __LINE__);
}

bool CSceneResult::InstallSoundBank() {
  // False means ask again next frame. A bank without data still gives true, so the result goes on
  // without it.
  if (!Settled(mpSoundBank)) return false;
  if (mpSoundBank != nullptr && mpSoundBank->data != nullptr) {
    const MseBankFile file{mpSoundBank->data, mpSoundBank->GetDataSize(),
                           mpSoundBank->desc != nullptr && mpSoundBank->desc->flag != 0};
    // The load itself is the assert's argument, so taking the assert out would take the load out
    // as well.
    KernelAssert(gMseGrm.LoadBank(SND_BANK_ENEMY, &file), "MseGrm.LoadBank(7)", kSource, __LINE__);
  }
  return true;
}

bool CSceneResult::TransferDone() {
  // The bank's memory is the source of the transfer and is kept until the status has dropped to 0.
  if (gMseGrm.CheckVtransStatus(0) != 0) return false;
  Release(mpSoundBank);
  return true;
}

bool CSceneResult::FilesLoaded() const { return Settled(mpMessage) && Settled(mpScreenFile); }

void CSceneResult::StartMusic() {
  gFadeControl.FadeIn(kBlack, kFadeFrames);
  gCriAdx.ResetAll();
  gCriAdx.GetStream(0).Play(RESULT_STREAM, 0);
}

void CSceneResult::RegisterMessages() {
  gMessageMgr.Init();
  uint32_t size = 0;
  // Only item 2 of the message file is registered; if the file or the chunk is missing, the
  // manager is left initialised but without texts.
  void* text = mpMessage != nullptr ? mpMessage->GetChunk(kMessageItem, &size) : nullptr;
  if (text != nullptr) gMessageMgr.Entry(static_cast<char*>(text), size);
  gAppli.mSceneKind = SCENE_KIND_RESULT_END;
}

// Fades out only when there is something to show. The caller must move to the extra fade step on
// true, and on false has to set mNext itself.
bool CSceneResult::StartExtraInfo() {
  if (!mExtraInfo.Check()) return false;
  gFadeControl.FadeOut(kBlack, kFadeFrames);
  return true;
}

void CSceneResult::RunExtraInfo() {
  switch (mStep) {
    case STEP_EXTRA_FADE:
      // The result and the cockpit are hidden only once the screen is black, and are shown again
      // before the fade in begins, so neither change is seen.
      if (gFadeControl.IsEnd() == 0) break;
      mpScreen->mExtra = 1;
      ShowCockpit(false);
      mStep = STEP_EXTRA;
      break;
    case STEP_EXTRA:
      mExtraInfo.Update();
      if (mExtraInfo.IsEnd()) mStep = STEP_EXTRA_DONE;
      break;
    case STEP_EXTRA_DONE:
      mpScreen->mExtra = 0;
      ShowCockpit(true);
      gFadeControl.FadeIn(kBlack, kFadeFrames);
      mStep = STEP_EXTRA_FADE_IN;
      break;
    case STEP_EXTRA_FADE_IN:
      if (gFadeControl.IsEnd() == 0) break;
      // Gives the result screen the same signal it gets at once when there is no extra
      // information, so both paths meet in the choice step.
      mpScreen->mNext = 1;
      mStep = STEP_CHOICE;
      break;
    default:
      break;
  }
}

void CSceneResult::StartPrompt(int page) { mSavePrompt.Start(page, kPromptParameter, 0, 0); }

// Has to be called every frame, as it also updates the prompt. Answers 1 and 2 both count as
// finished and the caller cannot tell them apart; 0 means still open.
bool CSceneResult::RunPrompt() {
  mSavePrompt.Update();
  const int32_t answer = mSavePrompt.GetResult();
  if (answer == 1 || answer == 2) return true;
  KernelAssert(answer == 0, "false", kSource, 673);
  return false;
}

// Sets a result and a return code for the current mode before leaving, so the scene can still end
// properly. The line argument only tells the callers apart in the assert.
void CSceneResult::LeaveWithoutScreen(int line) {
  KernelAssert(false, "false", kSource, line);
  mResult = RESULT_MISSION_SELECT;
  gMisSelectReturnCode = mMode == RESULT_PALACE ? kReturnPalace : kReturnStory;
  mStep = STEP_REMOVE;
}

void CSceneResult::ShowCockpit(bool shown) {
  // Story mode creates no cockpit, so this test lets the shared steps call the method in either
  // mode.
  if (mpCockpit == nullptr) return;
  mpCockpit->mGaugesShown = shown ? 1 : 0;
  mpCockpit->mOrbsShown = shown ? 1 : 0;
}

// Skips screens that do not exist, so it also serves a scene that failed halfway through creating
// them.
void CSceneResult::RemoveScreens() {
  for (CWork* screen : {static_cast<CWork*>(mpScreen), static_cast<CWork*>(mpCockpit), static_cast<CWork*>(mpSaveBg)}) {
    if (screen != nullptr) screen->RequestKill();
  }
  mpScreen = nullptr;
  mpCockpit = nullptr;
  mpSaveBg = nullptr;
}

// Steps 14 to 18: the screens removed, three frames, the files released and the mission counted.
void CSceneResult::Finish() {
  // Step 14 asks the screens to end, 15 to 17 only count, and 18 releases the files. The pause
  // gives the work list time to remove the screens before the files they were built from go.
  switch (mStep) {
    case STEP_REMOVE:
      RemoveScreens();
      Release(mpMessage);
      ++mStep;
      break;
    case STEP_RELEASE: {
      // Normally null by now, because the result screen took the file over; it is still held when
      // that screen could not be created.
      Release(mpScreenFile);
      Release(mpSaveBgFile);
      if (gSpecialResultFlag == 0) gAppli.mFrozen = 0;
      if (mMode == RESULT_STORY) {
        // The mission number is counted up whatever the player chose, but the second number
        // follows only when going straight on. Leaving mission 7 for the mission select stores 8
        // in the first alone; choosing the next mission stores 8 in both. The final mission is not
        // counted further.
        int32_t mission = gSystemData.GetI32(SYSTEM_DATA_MISSION_NO);
        if (mission != RESULT_FINAL_MISSION) gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, ++mission);
        if (mResult == RESULT_NEXT_MISSION) gSystemData.SetI32(SYSTEM_DATA_SECOND_MISSION_NO, mission);
      }
      mStep = STEP_RETURN;
      break;
    }
    default:
      ++mStep;
      break;
  }
}

// The steps both modes share; the others are the mode's own.
int CSceneResult::RunStep() {
  switch (mStep) {
    case STEP_BANK:
      if (InstallSoundBank()) mStep = STEP_TRANSFER;
      break;
    case STEP_TRANSFER:
      if (TransferDone()) mStep = STEP_SCREEN_FILE;
      break;
    case STEP_EXTRA_FADE:
    case STEP_EXTRA:
    case STEP_EXTRA_DONE:
    case STEP_EXTRA_FADE_IN:
      RunExtraInfo();
      break;
    case STEP_RETURN:
      return mResult;
    default:
      // Tested as a range so that the unnamed steps 15 to 17 reach Finish() rather than the mode's
      // own switch, where they would assert.
      if (mStep >= STEP_REMOVE && mStep <= STEP_RELEASE) {
        Finish();
      } else if (mMode == RESULT_STORY) {
        UpdateStory();
      } else {
        UpdatePalace();
      }
      break;
  }
  return 0;
}

// ---- Story result ----
void CSceneResult::UpdateStory() {
  switch (mStep) {
    case STEP_REQUEST: {
      RequestCommon();
      const auto progress = static_cast<uint32_t>(gSystemData.GetI32(SYSTEM_DATA_FLAGS));
      // The bit is added by OR, so the other progress flags survive: 0x003 becomes 0x103.
      gSystemData.SetI32(SYSTEM_DATA_FLAGS, static_cast<int32_t>(progress | kMissionClearedBit));
      mStep = STEP_BANK;
      break;
    }
    case STEP_SCREEN_FILE:
      mpScreenFile = gLoadCtrl.LoadFileById(
          gSystemData.GetU8(SYSTEM_DATA_CHARACTER) == 0 ? RESULT_SCREEN_FILE : RESULT_SCREEN_FILE_OTHER, 0,
          LANGUAGE_CURRENT);
      mStep = STEP_CREATE;
      break;
    case STEP_CREATE:
      if (!FilesLoaded()) break;
      // True only in the final mission while its result slot reads 0xff. It is fixed once here,
      // and later steps use it to choose the longer ending with ranking, extra information and
      // save.
      mFinal = gSystemData.GetI32(SYSTEM_DATA_MISSION_NO) == RESULT_FINAL_MISSION &&
                       mpGameW->mMissionResult[RESULT_FINAL_MISSION] == 0xff
                   ? 1
                   : 0;
      mpScreen = CUIDResult::Create(mpScreenFile, mFinal);
      gAppli.GetNowLoading().SetActive(false);
      if (mpScreen == nullptr) {
        LeaveWithoutScreen(419);
        break;
      }
      mpScreenFile = nullptr;  // the screen releases its file
      mStep = STEP_SHOWN;
      break;
    case STEP_SHOWN:
      if (mpScreen->mPhase < PHASE_SHOWN) break;
      // The special result fades in from black with music. The normal one clears the fade at once
      // and breaks the picture, starting the break only if it could be prepared.
      if (gSpecialResultFlag != 0) {
        StartMusic();
      } else {
        // The frozen last picture breaks in sight: a cutscene before this scene ends by holding
        // the screen black.
        gFadeControl.SetColor(0, 0);
        if (mpGameW->PrepareBreak(mpScreen->mBreakType)) mpGameW->StartBreak();
      }
      mStep = STEP_GO_ON;
      break;
    case STEP_GO_ON:
      if (gSpecialResultFlag == 0) {
        // The result may not go on until the break has finished, and the effect is removed before
        // the screen is told to continue.
        if (!mpGameW->IsBreakDone()) break;
        mpGameW->RemoveBreak();
      }
      mpScreen->mGoOn = 1;
      // The step is left in the same frame, so the bonus is added exactly once, to both the
      // current orbs and the running total.
      mpGameW->mRedOrb += mpScreen->mBonus;
      mpGameW->mOrbTotal += mpScreen->mBonus;
      RegisterMessages();
      mStep = STEP_LAST_PAGE;
      break;
    case STEP_LAST_PAGE:
      if (mpScreen->mPhase < PHASE_STORY_LAST) break;
      // For the final result the check is not even made here; the sub-mode makes it after the
      // ranking.
      if (mFinal == 0 && StartExtraInfo()) {
        mStep = STEP_EXTRA_FADE;
      } else {
        mpScreen->mNext = 1;
        mStep = STEP_CHOICE;
      }
      break;
    case STEP_CHOICE: {
      const int32_t choice = mpScreen->mChoice;
      const int32_t mission = gSystemData.GetI32(SYSTEM_DATA_MISSION_NO);
      // Order matters below: the final result also has the final mission's number, so it is tested
      // first, then the final mission, then the ordinary next mission. While no choice matches,
      // the step simply repeats.
      if (choice == 2) {
        mResult = RESULT_MISSION_SELECT;
        gMisSelectReturnCode = kReturnStory;
        mStep = STEP_REMOVE;
      } else if (choice == 3 && mFinal != 0) {
        mResult = RESULT_MISSION_SELECT;
        gMisSelectReturnCode = kReturnStory;
        mSubMode = RESULT_SUB_FINAL;
        mSubStep = 0;
        mStep = STEP_SUB_MODE;
      } else if (choice == 3 && mission == RESULT_FINAL_MISSION) {
        mResult = RESULT_MISSION_SELECT;
        mSubMode = RESULT_SUB_RANKING;
        mSubStep = 0;
        mStep = STEP_SUB_MODE;
      } else if (choice == 3) {
        mResult = RESULT_NEXT_MISSION;
        mStep = STEP_REMOVE;
      } else if (choice == 0 && mpScreen->mPhase == PHASE_STORY_SAVE) {
        // Saving leaves mResult alone, because the player comes back to the choice afterwards.
        mSubMode = RESULT_SUB_SAVE;
        mSubStep = 0;
        mStep = STEP_SUB_MODE;
      }
      break;
    }
    case STEP_SUB_MODE:
      RunSubMode();
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
}

// Runs what interrupts or follows the choice. The save returns to the choice step, while the final
// and ranking sequences end in the removal step, so mResult must be set before entering those two.
void CSceneResult::RunSubMode() {
  switch (mSubMode) {
    case RESULT_SUB_SAVE:
      // The result is hidden while the memory card's screen saves over it.
      switch (mSubStep) {
        case 0:
          StartPrompt(kPageSave);
          mpScreen->mExtra = 1;
          mSubStep = 1;
          break;
        case 1:
          if (!RunPrompt()) break;
          mpScreen->mExtra = 0;
          gFadeControl.FadeIn(kBlack, kFadeFrames);
          mSubStep = 2;
          break;
        case 2:
          if (gFadeControl.IsEnd() == 0) break;
          // Undoes the hiding done by the palace result before the save; in story mode it has no
          // effect.
          ShowCockpit(true);
          mpScreen->mGoOn = 1;
          mStep = STEP_CHOICE;
          break;
        default:
          KernelAssert(false, "false", kSource, 694);
          break;
      }
      break;
    case RESULT_SUB_FINAL:
      switch (mSubStep) {
        case 0:
          // The result has ended: the ranking, the unlocks and the save take the screen from it.
          if (mpScreen != nullptr) mpScreen->mExtra = 1;
          StartPrompt(kPageRanking);
          mSubStep = 1;
          break;
        case 1:
          // When there is no extra information, sub-step 2 is passed over and the save background
          // is requested next.
          if (RunPrompt()) mSubStep = mExtraInfo.Check() ? 2 : 3;
          break;
        case 2:
          mExtraInfo.Update();
          if (mExtraInfo.IsEnd()) mSubStep = 3;
          break;
        case 3:
          mpSaveBgFile = gLoadCtrl.LoadFileById(RESULT_SAVE_BG_FILE, 0, LANGUAGE_CURRENT);
          mSubStep = 4;
          break;
        case 4:
          // The background is loaded only at this point, so the sequence has to wait for it here.
          if (!Settled(mpSaveBgFile)) break;
          mpSaveBg = CUIDSaveBg::Create(mpSaveBgFile);
          // Without its background the save still comes.
          mSubStep = KernelAssert(mpSaveBg != nullptr, "false", kSource, 853) ? 5 : 6;
          break;
        case 5: {
          // Until the player answers, the value should be the none value; anything else unknown is
          // asserted and the waiting goes on.
          const int32_t answer = mpSaveBg->GetResult();
          if (answer != UID_SAVE_BG_NO && answer != UID_SAVE_BG_YES) {
            KernelAssert(answer == UID_SAVE_BG_NONE, "false", kSource, 883);
            break;
          }
          // Answered: the prompt goes, so that its picture stays off the card's pages; its file is
          // released with the others.
          mpSaveBg->RequestKill();
          mpSaveBg = nullptr;
          // No leaves without saving, while yes opens the save prompt in the next sub-step.
          if (answer == UID_SAVE_BG_NO) {
            mStep = STEP_REMOVE;
          } else {
            mSubStep = 6;
          }
          break;
        }
        case 6:
          StartPrompt(kPageSave);
          mSubStep = 7;
          break;
        case 7:
          // Whatever the prompt's answer, the scene leaves; this sequence does not return to the
          // choice.
          if (RunPrompt()) mStep = STEP_REMOVE;
          break;
        default:
          KernelAssert(false, "false", kSource, 911);
          break;
      }
      break;
    case RESULT_SUB_RANKING:
      // The prompt is started on one frame and updated from the next. When it is finished the
      // scene leaves with the result set by the choice step.
      if (mSubStep == 0) {
        if (mpScreen != nullptr) mpScreen->mExtra = 1;
        StartPrompt(kPageRanking);
        mSubStep = 1;
      } else if (RunPrompt()) {
        mStep = STEP_REMOVE;
      }
      break;
    default:
      KernelAssert(false, "false", kSource, 965);
      break;
  }
}

// ---- Palace result ----
void CSceneResult::UpdatePalace() {
  switch (mStep) {
    case STEP_REQUEST: {
      const int modeNo = gSystemData.GetU8(SYSTEM_DATA_PALACE_MAIN_CLASS);
      // Class 5 is difficulty 2 with the one-hit flag set; the other classes are converted by
      // ModeNoToDifficulty() and clear the flag.
      const bool oneHit = modeNo == 5;
      gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, static_cast<uint8_t>(oneHit ? 2 : ModeNoToDifficulty(modeNo)));
      gSystemData.SetU8(SYSTEM_DATA_ONE_HIT, oneHit ? 1 : 0);
      // The mission number is replaced by the palace's main mission. Finish() does not count it
      // up, as it does that in story mode only.
      gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, gSystemData.GetI32(SYSTEM_DATA_PALACE_MAIN_MISSION));
      // Copied before the bonus is granted, so the cockpit starts from the orbs held at the end of
      // the run.
      mCockpitData.CopyInFromGameW();
      RequestCommon();
      mStep = STEP_BANK;
      break;
    }
    case STEP_SCREEN_FILE:
      mpScreenFile = gLoadCtrl.LoadFileById(RESULT_PALACE_FILE, 0, LANGUAGE_CURRENT);
      mStep = STEP_CREATE;
      break;
    case STEP_CREATE:
      if (!FilesLoaded()) break;
      mpScreen = CUIDResultBP::Create(mpScreenFile);
      gAppli.GetNowLoading().SetActive(false);
      if (mpScreen == nullptr) {
        LeaveWithoutScreen(170);
        break;
      }
      mpScreenFile = nullptr;  // the screen releases its file
      mpCockpit = CUIDCockpit00::Create(gLoadCtrl.GetLoadOne(LD_KIND_STAY, kCockpitStaySlot), &mCockpitData);
      // The result screen already exists here; the removal step takes it down along with the rest.
      if (mpCockpit == nullptr) {
        LeaveWithoutScreen(178);
        break;
      }
      mStep = STEP_SHOWN;
      break;
    case STEP_SHOWN:
      // The cockpit must have set itself up before it is shown. The call below may then repeat for
      // some frames until the result screen reaches its first phase, which changes nothing.
      if (mpCockpit->mStep[0] < 1) break;
      ShowCockpit(true);
      if (mpScreen->mPhase < PHASE_SHOWN) break;
      // The palace result has no picture to break, so it fades in with music whatever the special
      // flag says.
      StartMusic();
      mStep = STEP_GO_ON;
      break;
    case STEP_GO_ON:
      mpScreen->mGoOn = 1;
      RegisterMessages();
      mStep = STEP_LAST_PAGE;
      break;
    case STEP_LAST_PAGE: {
      if (mpScreen->mPhase < PHASE_BONUS) break;
      const CEventMission* event = mpGameW->mpEventMission;
      // Ten orbs for each count: a counter of 12 gives 120, and without an event object the bonus
      // is 0. All three sums get the same amount once, since both branches below leave this step.
      const int32_t bonus = kPalaceBonusPerFloor * (event != nullptr ? event->GetPalaceCounter() : 0);
      // The display counts up to the record's orbs; the mission keeps them.
      mCockpitData.mRedOrb += bonus;
      mpGameW->mRedOrb += bonus;
      mpGameW->mOrbTotal += bonus;
      if (StartExtraInfo()) {
        mStep = STEP_EXTRA_FADE;
      } else {
        mpScreen->mNext = 1;
        mStep = STEP_CHOICE;
      }
      break;
    }
    case STEP_CHOICE:
      // Choices 2 and 3 lead to the same place, as a palace run has no next mission.
      if (mpScreen->mChoice == 2 || mpScreen->mChoice == 3) {
        mResult = RESULT_MISSION_SELECT;
        gMisSelectReturnCode = kReturnPalace;
        mStep = STEP_REMOVE;
      } else if (mpScreen->mPhase == PHASE_PALACE_SAVE) {
        // The cockpit would otherwise stay over the save screen; the save's last sub-step shows it
        // again.
        ShowCockpit(false);
        mSubMode = RESULT_SUB_SAVE;
        mSubStep = 0;
        mStep = STEP_SUB_MODE;
      }
      break;
    case STEP_SUB_MODE:
      // The other sub-modes belong to the story result, so the scene leaves rather than run them.
      if (mSubMode != RESULT_SUB_SAVE) {
        KernelAssert(false, "false", kSource, 728);
        mStep = STEP_REMOVE;
        break;
      }
      RunSubMode();
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
}
