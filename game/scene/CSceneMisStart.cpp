/*
 * Runs the screen before a mission as nested state machines. Step() carries mStep from waiting for
 * the loader, through stopping the music, requesting files and registering texts, to running and
 * leaving; while it runs, mMode picks the screen, the shop or the tutorial. The screen and the
 * tutorial share mSubStep, so each must be entered with it at 0. Files are only requested in one
 * step and waited for in later ones, and a result other than 0 is returned only from the leaving
 * step. RemoveScreens() and the release helpers clear the pointers they handle, so Term() can
 * repeat them after a normal exit.
 */
#include "game/scene/CSceneMisStart.h"

#include "game/core/CAppli.h"
#include "game/event/CEventMission.h"
#include "game/core/CGameBgmMgr.h"
#include "game/core/CGameLoader.h"
#include "game/core/CGameW.h"
#include "game/core/CLoadCtrl.h"
#include "game/scene/CSceneFactoryApp.h"
#include "game/core/CSystemData.h"
#include "game/ui/hud/CUIDCockpit00.h"
#include "game/ui/front/CUIDMissionStart.h"
#include "game/ui/popup/CUIDTutorial.h"
#include "game/core/GameFileId.h"
#include "game/core/GamePad.h"
#include "game/ui/UIDCommon.h"
#include "high/screen/CFadeControl.h"
#include "high/text/CMessageMgr.h"
#include "high/work/CWorkMove.h"
#include "low/CriAdx.h"
#include "low/KernelAssert.h"
#include "low/KernelCConfigData.h"

namespace {

constexpr const char* kSource = "game/CSceneMisStart";
constexpr uint32_t kBlack = 0x80000000;
constexpr int kStopCountdown = 6;
constexpr int kLeaveFrames = 60;
// The music manager's tracks and commands that stop both channels (a 5-frame fade each).
constexpr int kStopTrack[2] = {0, 36};
constexpr int kStopCommand = 4;
// Stream of the screen's music: the first 13 missions, then the later ones.
constexpr int kStreamEarly = 124;
constexpr int kStreamLate = 123;
constexpr int kLateMission = 14;
constexpr int kStreamFader = 1;
constexpr int kStartSounds[2] = {20, 21};
constexpr int kSoundPan = 64;
constexpr int kHudStaySlot = 3;
constexpr int kMessageItems = 3;
// The screen files (logical numbers): a secret mission's page, the palace's, a mission's.
constexpr int kEntryTitleFirst = 7014;
constexpr int kEntrySecond = 7027;
constexpr int kPalaceFiles[3] = {280, 281, 282};
constexpr int kMissionTitleFirst = 200;
constexpr int kMissionSecond = 230;
constexpr int kThirdPage = 231;
// The tutorial pages' files for character type 0 and the others (type 3), pages 18..20.
constexpr int16_t kTutorialFiles[2][MIS_START_TUTORIAL_PAGES] = {{817, 7004, 7005}, {817, 7004, 7005}};
constexpr int kRivalCharacter = 3;

enum : int32_t {
  STEP_WAIT_LOADER = 0,
  STEP_STOP_MUSIC = 1,
  STEP_REQUEST = 2,
  STEP_MESSAGES = 3,
  STEP_RUN = 4,
  STEP_LEAVE = 5,
};

// A null or free record counts as settled, so a request that came to nothing cannot hold a step
// forever. A true result therefore does not promise data, and the code that follows has to cope
// with a missing file.
bool Settled(const SLoadOne* record) {
  return record == nullptr || record->state == LD_STATE_FREE || record->state == LD_STATE_LOADED;
}

// Takes the pointer by reference and clears it, which makes a second release of the same member do
// nothing.
void Release(SLoadOne*& record) {
  if (record != nullptr) gLoadCtrl.ReleaseLoadOne(record);
  record = nullptr;
}

bool IsPalace() { return gSystemData.GetU8(SYSTEM_DATA_PALACE_MODE) != 0; }

}  // namespace

CScene* CreateSceneMisStart(CHeapFrame* frame) { return NewScene<CSceneMisStart>(frame); }

void CSceneMisStart::Init() {
  mpGameW = gAppli.mpGameW;
  if (!KernelAssert(mpGameW != nullptr, "mpGameW != NULL", kSource, __LINE__) || mpGameW->mpEventMission == nullptr) return;
  // Narrowing to eight bits turns a -1 into 255, the value that stands for no entry throughout
  // this scene.
  mEntry = static_cast<uint8_t>(mpGameW->mpEventMission->GetNextNo());
  mPage = mEntry == 255 ? 255 : static_cast<uint8_t>(SecretMissionPage(mEntry));
}

void CSceneMisStart::Term() {
  for (int c = 0; c < CCriAdx::STREAM_COUNT; ++c) gCriAdx.GetStream(c).Stop();
  if (mpGameW != nullptr && mpGameW->mpGameLoader != nullptr) mpGameW->mpGameLoader->ClearNeeded();
  // Left early: what is still held goes with the scene.
  RemoveScreens();
  // After a normal exit these members are already null and the calls do nothing; they matter when
  // the scene ends in the middle of a step.
  ReleaseFiles();
  Release(mpTutorialFile);
  Release(mpMessage);
}

// The step runs before the work list, so what it writes into a screen is in place when the list
// moves, and a screen's answer is read by the step on the next frame.
int CSceneMisStart::Update() {
  const int result = Step();
  gWorkMove.MoveList(UID_WORK_LIST);
  return result;
}

// An entry takes precedence over palace mode, and palace mode over the plain mission. Without an
// entry, mission 3 asks for files 203, 230 and 231; an entry on page 2 asks for 7016, 7027 and
// 231.
void CSceneMisStart::RequestFiles() {
  int files[3];
  const int mission = gSystemData.GetI32(SYSTEM_DATA_MISSION_NO);
  if (mEntry != 255) {
    files[0] = kEntryTitleFirst + mPage;
    files[1] = kEntrySecond;
    files[2] = kThirdPage;
  } else if (IsPalace()) {
    for (int i = 0; i < 3; ++i) files[i] = kPalaceFiles[i];
  } else {
    files[0] = kMissionTitleFirst + mission;
    files[1] = kMissionSecond;
    files[2] = kThirdPage;
  }
  // These calls only start the loads. RunScreen() waits for files 0 and 1 before it creates the
  // screen, and for file 2 before it hands that over.
  for (int i = 0; i < 3; ++i) mpFile[i] = gLoadCtrl.LoadFileById(files[i], 0, LANGUAGE_CURRENT);
  mpMessage = gLoadCtrl.LoadGeneral(GetMessageFileDesc(gConfigData.languageIndex), 0, nullptr);
}

int CSceneMisStart::Step() {
  if (mpGameW == nullptr) return 0;
  switch (mStep) {
    case STEP_WAIT_LOADER:
      if (mpGameW->mpGameLoader != nullptr && !mpGameW->mpGameLoader->IsIdle()) return 0;
      mCountdown = kStopCountdown;
      if (mpGameW->mpBgmMgr != nullptr) mpGameW->mpBgmMgr->Command(kStopTrack[0], kStopTrack[1], kStopCommand, kStopCommand);
      mStep = STEP_STOP_MUSIC;
      return 0;
    case STEP_STOP_MUSIC:
      // The count is lowered before the test: from 6 it gives 5 down to 0 on six waiting frames
      // and passes on the seventh, which leaves the 5-frame music fade time to finish before
      // Init().
      if (--mCountdown >= 0) return 0;
      if (mpGameW->mpBgmMgr != nullptr) mpGameW->mpBgmMgr->Init();
      mStep = STEP_REQUEST;
      return 0;
    case STEP_REQUEST:
      gAppli.GetNowLoading().SetActive(false);
      // Mission 13 still plays stream 124; mission 14 is the first to play 123.
      gCriAdx.GetStream(0).Play(gSystemData.GetI32(SYSTEM_DATA_MISSION_NO) < kLateMission ? kStreamEarly : kStreamLate, 0);
      mMode = MIS_START_MODE_SCREEN;
      RequestFiles();
      mStep = STEP_MESSAGES;
      return 0;
    case STEP_MESSAGES: {
      // Only the texts are waited for here; the screen's own files may still be loading when the
      // running step begins.
      if (!Settled(mpMessage)) return 0;
      gMessageMgr.Init();
      if (mpMessage != nullptr && mpMessage->data != nullptr) {
        // A single file is its own one text.
        const int items = mpMessage->desc != nullptr && mpMessage->desc->flag != 0 ? 1 : kMessageItems;
        for (int item = 0; item < items; ++item) {
          uint32_t size = 0;
          void* text = mpMessage->GetChunk(item, &size);
          if (text != nullptr) gMessageMgr.Entry(static_cast<char*>(text), size);
        }
      }
      // The tutorial needs all of mission 1, a clear seen bit and this condition, which holds with
      // the help setting at 1 or, whatever that setting is, for character 3.
      const bool help = gSystemData.GetU8(SYSTEM_DATA_HELP) == 1 || gSystemData.GetU8(SYSTEM_DATA_CHARACTER) == kRivalCharacter;
      const bool tutorial = gSystemData.GetI32(SYSTEM_DATA_MISSION_NO) == 1 && (mpGameW->mNotice & MIS_START_TUTORIAL_SEEN) == 0 && help;
      mMode = tutorial ? MIS_START_MODE_TUTORIAL : MIS_START_MODE_SCREEN;
      mSubStep = 0;
      mTutorialStep = 0;
      mStep = STEP_RUN;
      return 0;
    }
    case STEP_RUN:
      switch (mMode) {
        case MIS_START_MODE_SCREEN:
          RunScreen();
          break;
        case MIS_START_MODE_SHOP:
          mShop.Update();
          if (mShop.IsEnd()) {
            mMode = MIS_START_MODE_SCREEN;
            // Sub-step 0 builds the screen anew. It can do so at once because the way into the
            // shop removed the screens but kept mpFile loaded.
            mSubStep = 0;
          }
          break;
        case MIS_START_MODE_TUTORIAL:
          RunTutorial();
          break;
        default:
          KernelAssert(false, "false", kSource, __LINE__);
          break;
      }
      return 0;
    case STEP_LEAVE: {
      // The registered texts came from this file's chunks, so the message manager is shut down
      // before the file is released.
      gMessageMgr.Exit();
      Release(mpMessage);
      const int32_t kind = mpGameW->mpEventMission != nullptr ? mpGameW->mpEventMission->GetNextKind() : NEXT_SCENE_ROOM;
      if (!KernelAssert(kind >= NEXT_SCENE_ROOM && kind <= NEXT_SCENE_RESULT, "false", kSource, __LINE__)) return 1;
      // 0 already means that the scene goes on, so the kind is moved up by one to make a kind of 0
      // a real result.
      return kind + 1;
    }
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      return 0;
  }
}

// The event object's mission-start block for the entry chooses the next scene.
void CSceneMisStart::StartMission() {
  // The count, the fade to black and the music's fade share one length of 60 frames, so the
  // screens are not removed before the fades have run.
  mCountdown = kLeaveFrames;
  gFadeControl.FadeOut(kBlack, kLeaveFrames);
  gCriAdx.GetStream(0).GetFader(kStreamFader).FadeTo(kLeaveFrames, 0);
  for (int sound : kStartSounds) UidPlaySe(sound, kSoundPan);
  CEventMission* event = mpGameW->mpEventMission;
  if (event != nullptr) {
    // 255 is this scene's own mark for no entry and is turned back into -1 for the event object.
    // The transition is read before it is started, and the leaving step later asks the same object
    // for the kind of scene.
    event->SetScene(EVS_MISSION_START, mEntry == 255 ? -1 : mEntry);
    event->ReadTransition();
    event->StartTransition();
  }
  mSubStep = 5;
}

void CSceneMisStart::RunScreen() {
  switch (mSubStep) {
    case 0:
      if (!Settled(mpFile[0]) || !Settled(mpFile[1])) return;
      gFadeControl.SetColor(0, 0);
      mpScreen = CUIDMissionStart::Create(mpFile[0], mpFile[1], IsPalace() ? 1 : 0);
      if (IsPalace()) {
        mCockpitData.CopyInFromGameW();
        // mCockpitData is filled before its address is handed over. The file is borrowed from a
        // stay slot, so ReleaseFiles() does not touch it.
        mpCockpit = CUIDCockpit00::Create(gLoadCtrl.GetLoadOne(LD_KIND_STAY, kHudStaySlot), &mCockpitData);
      }
      if (mpScreen == nullptr) {
        // Nothing to choose with: the mission starts.
        KernelAssert(false, "false", kSource, __LINE__);
        StartMission();
        return;
      }
      mSubStep = 1;
      return;
    case 1:
      mSubStep = 2;
      return;
    case 2:
      // The third page is waited for separately, so the screen can already be up while this file
      // is still loading.
      if (!Settled(mpFile[2])) return;
      if (mpCockpit != nullptr) {
        if (mpCockpit->mStep[0] < 1) return;  // still setting up
        mpCockpit->mGaugesShown = 1;
        mpCockpit->mOrbsShown = 1;
      }
      mpScreen->TakePage(mpFile[2], mEntry == 255 ? 1 : 0);
      mSubStep = 3;
      return;
    case 3:
      if (mpScreen->IsOpened()) mSubStep = 4;
      return;
    case 4:
      // 1 starts the mission and 2 opens the shop; with another value the scene keeps asking each
      // frame.
      if (mpScreen->GetResult() == 1) {
        StartMission();
      } else if (mpScreen->GetResult() == 2) {
        mShop.Start(CUSTOMIZE_INDEX, 1);
        gFadeControl.FadeOut(kBlack, kLeaveFrames);
        mCountdown = kLeaveFrames;
        mSubStep = 6;
      }
      return;
    case 5:
      if (--mCountdown >= 0) return;
      RemoveScreens();
      // Files go only after the screens made from them have been asked to end. Sub-step 6 leaves
      // this release out, because the screen is rebuilt from the same files after the shop.
      ReleaseFiles();
      mStep = STEP_LEAVE;
      return;
    case 6:
      if (--mCountdown >= 0) return;
      RemoveScreens();
      mMode = MIS_START_MODE_SHOP;
      return;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      return;
  }
}

void CSceneMisStart::RunTutorial() {
  const int page = MIS_START_TUTORIAL_FIRST + mTutorialStep;
  switch (mSubStep) {
    case 0: {
      const int row = gSystemData.GetU8(SYSTEM_DATA_CHARACTER) == kRivalCharacter ? 1 : 0;
      mpTutorialFile = gLoadCtrl.LoadFileById(kTutorialFiles[row][mTutorialStep], 0, LANGUAGE_CURRENT);
      mSubStep = 1;
      // Falling through lets a file that is already settled be used in the same frame.
      [[fallthrough]];
    }
    case 1:
      if (!Settled(mpTutorialFile)) return;
      mpTutorial = CUIDTutorial::Create(mpTutorialFile, page);
      // When no page could be created, sub-step 3 still releases the file and moves on, so one
      // failed page does not stop the others.
      mSubStep = mpTutorial != nullptr ? 2 : 3;
      return;
    case 2:
      // A page that could not set itself up has ended already and is passed over unseen.
      if (mpTutorial->IsEnd() != 0) {
        mSubStep = 3;
        return;
      }
      if (!mpTutorial->IsReadyToClose() || !(IsDecidePressed() || IsCancelPressed())) return;
      // The bit is set only when the player closes a page. The first page sets bit 18, which is
      // the one the messages step tests, so closing that page alone keeps the tutorial from
      // starting again.
      mpGameW->mNotice |= 1u << page;
      mpTutorial->RequestClose();
      mSubStep = 3;
      return;
    case 3:
      // The file stays loaded until the page has finished closing, since the page was created from
      // it.
      if (mpTutorial != nullptr && mpTutorial->IsEnd() == 0) return;
      if (mpTutorial != nullptr) mpTutorial->RequestKill();
      mpTutorial = nullptr;
      Release(mpTutorialFile);
      // Reset before the mode may change, so that the next page and the mission screen both start
      // from sub-step 0. The third page raises mTutorialStep to 3, which ends the tutorial.
      mSubStep = 0;
      if (++mTutorialStep == MIS_START_TUTORIAL_PAGES) mMode = MIS_START_MODE_SCREEN;
      return;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      return;
  }
}

// Only requests the end of each screen and forgets it; the pointers must not be used afterwards.
// Calling it again is harmless because null pointers are skipped.
void CSceneMisStart::RemoveScreens() {
  if (mpScreen != nullptr) mpScreen->RequestKill();
  if (mpCockpit != nullptr) mpCockpit->RequestKill();
  if (mpTutorial != nullptr) mpTutorial->RequestKill();
  mpScreen = nullptr;
  mpCockpit = nullptr;
  mpTutorial = nullptr;
}

void CSceneMisStart::ReleaseFiles() {
  for (SLoadOne*& record : mpFile) Release(record);
}
