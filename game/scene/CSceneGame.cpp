#include "game/scene/CSceneGame.h"

#include <cstdio>

#include "game/core/CAppli.h"
#include "game/core/CLoadCtrl.h"
#include "game/player/CPlayerWeapon.h"
#include "game/player/SPlayerDataRequest.h"
#include "game/core/CSystemData.h"
#include "game/core/GameFileId.h"
#include "high/screen/CFadeControl.h"
#include "high/work/CLoad.h"
#include "high/work/CWorkMove.h"
#include "high/work/CWorkRate.h"
#include "low/KernelAssert.h"
#include "low/KernelCConfigData.h"
#include "win32/WinDebugLog.h"

uint8_t gSceneGameRestart = 0;
uint8_t gSceneGameRetry = 0;
int32_t gMisSelectReturnCode = 0;

namespace {

constexpr const char* kSource = "game/CSceneGame";
// The mission select's return code of a story mission left (its entries in CSceneMisSelect).
constexpr int32_t kMisSelectFromMission = 2;
constexpr SFileDesc kStaySoundDesc = {0, SCENE_GAME_STAY_SOUND_FILE};
// The stay slots of logical files in the current language, in the order they are requested: the
// head-up display, the pause screen's and the item screens' files, then (after the sound
// package) the screen-break package.
struct StayFile {
  int slot;
  int logicalFile;
};
constexpr StayFile kStayFirst[] = {{3, 100}, {4, 899}, {5, 420}};
constexpr StayFile kStayBreak = {2, 920};

enum : uint8_t {
  STEP_PREPARE = 0,
  STEP_STAY_FILES = 1,
  STEP_PLAYER = 2,
  STEP_WAIT_QUEUE = 3,
  STEP_CHARACTER_BANK = 4,
  STEP_WEAPON_BANK = 5,
  STEP_EVENT_FILE = 6,
  STEP_START = 7,
  STEP_RUN = 8,
};

}  // namespace

CScene* CreateSceneGame(CHeapFrame* frame) { return NewScene<CSceneGame>(frame); }

void CSceneGame::Init() {
  KernelAssert(gWorkMove.Init(), "CWorkMove::Init", kSource, __LINE__);
  for (int rate = 1; rate <= 4; ++rate) gWorkRate.mRate[rate] = 1.0f;
  mEvent.SetGameLoader(&mGameLoader);
  mEvent.mpGameW = &mGameW;
  mGameLoader.SetEventMission(&mEvent);
  gAppli.mpGameW = &mGameW;
  mGameW.mpEventMission = &mEvent;
  mGameW.mpGameLoader = &mGameLoader;
  mGameW.mpBgmMgr = &mBgmMgr;
  mGameW.mpDifficult = &mDifficult;
  mGameW.mpMapData = &mMapData;
  mSceneMgr.SetFactory(&gAppli);
  mBgmMgr.Init();
  gFadeControl.SetColor(0, 0);
}

void CSceneGame::Term() {
  mBgmMgr.Term();
  if (gSceneGameRestart != 0) {
    // The stay files and the common file stay for the next mission scene.
    for (int kind : {LD_KIND_PLAYER, LD_KIND_MOTION, LD_KIND_WEAPON, LD_KIND_FORM, LD_KIND_GENERAL}) {
      gLoadCtrl.ReleaseKind(kind);
    }
  } else {
    mGameW.ReleaseMessage();
    gLoadCtrl.ReleaseAll();
    gLoadCtrl.ReleasePlayerHeap();
  }
  if (mpEventData != nullptr && mpEventData->state != LD_STATE_FREE) gLoadCtrl.ReleaseLoadOne(mpEventData);
  mpEventData = nullptr;
  gAppli.mpGameW = nullptr;
}

void CSceneGame::Draw() { mSceneMgr.Draw(); }

void CSceneGame::Prepare() {
  mGameW.LoadRecord(gSystemData);
  mGameW.InitMission();
  const int type = gSystemData.GetU8(SYSTEM_DATA_CHARACTER);
  mDifficult.Init();
  mDifficult.Set(GetMissionRankRecord(type == 3 ? 1 : 0, gSystemData.GetI32(SYSTEM_DATA_MISSION_NO),
                                      gSystemData.GetU8(SYSTEM_DATA_DIFFICULTY)));
  mStep = gSceneGameRestart != 0 ? STEP_PLAYER : STEP_STAY_FILES;
  gSceneGameRestart = 0;
  MakeEquipSet(&mStatus, mGameW.mEquip);
}

void CSceneGame::RequestStayFiles() {
  // Dropped: a refused request leaves its slot empty; every reader of a stay file copes with none.
  (void)gLoadCtrl.LoadCommon();
  for (const StayFile& stay : kStayFirst) {
    (void)gLoadCtrl.LoadStay(stay.slot, GetFileIdDesc(stay.logicalFile, LANGUAGE_CURRENT));
  }
  (void)gLoadCtrl.LoadStay(LD_STAY_SOUND, &kStaySoundDesc);
  (void)gLoadCtrl.LoadStay(kStayBreak.slot, GetFileIdDesc(kStayBreak.logicalFile, LANGUAGE_CURRENT));
  // A message file still loaded from before is reported and requested again.
  if (!KernelAssert(!gLoadCtrl.CheckDataExist(LD_KIND_STAY, LD_STAY_MESSAGE),
                    "LoadCtrl.CheckDataExist(LD_KIND_STAY, LD_STAY_MESSAGE) == false", kSource, __LINE__)) {
    gLoadCtrl.ReleaseLoadOne(gLoadCtrl.GetLoadOne(LD_KIND_STAY, LD_STAY_MESSAGE));
  }
  // Dropped: refused, the message slot stays empty and the texts read as missing (nothing waits on them).
  (void)mGameW.LoadMessage(gConfigData.languageIndex);
  gLoadCtrl.InitPlayerHeap();
}

void CSceneGame::RequestPlayer() {
  const int type = gSystemData.GetU8(SYSTEM_DATA_CHARACTER);
  RequestPlayerData(type, &mStatus);
  RequestStyleData(type, &mStatus);
  mLoadSE.SystemReq(type, mGameW.mEquip[EQUIP_COSTUME]);
  gAppli.GetNowLoading().SetActive(true);
}

bool CSceneGame::TakeEventFile() {
  if (mpEventData == nullptr || mpEventData->state != LD_STATE_LOADED || mpEventData->data == nullptr) return false;
  auto* file = static_cast<uint8_t*>(mpEventData->data);
  return mEvent.AttachEventFile(file, mpEventData->GetDataSize());
}

void CSceneGame::ChooseStart() {
  if (gSystemData.GetU8(SYSTEM_DATA_MIS_SELECT_FLAG_A) == 1 && gSystemData.GetU8(SYSTEM_DATA_MIS_SELECT_FLAG_B) == 1) {
    mEvent.GoDemo(gSystemData.GetI16(SYSTEM_DATA_MIS_SELECT_ROOM));
  } else if (gSceneGameRetry != 0) {
    mEvent.GoRetry();
  } else {
    mEvent.StartMission();
  }
  // Next-scene kinds 0 to 3: game main, cutscene, mission start, result.
  const int32_t kind = mEvent.GetNextKind();
  if (KernelAssert(kind >= NEXT_SCENE_ROOM && kind <= NEXT_SCENE_RESULT, "false", kSource, __LINE__)) {
    mSceneMgr.SetRequest(SCENE_GAMEMAIN + kind);
  }
  gSceneGameRetry = 0;
}

int16_t CSceneGame::MissionResult(int code) {
  switch (code) {
    case 1: return SCENE_GAME_START_MENU;
    case 2:
      gSceneGameRestart = 1;
      return SCENE_GAME_AGAIN;
    case 3: return SCENE_GAME_MISSION_SELECT;
    case 4: return SCENE_GAME_ENDING;
    case 5:
      gSceneGameRestart = 1;
      gSceneGameRetry = 1;
      return SCENE_GAME_RETRY;
    case SCENE_RESULT_END: return SCENE_RESULT_END;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      return SCENE_GAME_START_MENU;
  }
}

int CSceneGame::Finish(int16_t result) {
  mStep = SCENE_GAME_FINISHED;
  mResult = result;
  return mResult;
}

int CSceneGame::Update() {
  switch (mStep) {
    case STEP_PREPARE:
      Prepare();
      break;
    case STEP_STAY_FILES:
      RequestStayFiles();
      mStep = STEP_PLAYER;
      [[fallthrough]];
    case STEP_PLAYER:
      RequestPlayer();
      mStep = STEP_WAIT_QUEUE;
      break;
    case STEP_WAIT_QUEUE:
      if (!gLoad.IsBusy()) mStep = STEP_CHARACTER_BANK;
      break;
    case STEP_CHARACTER_BANK:
      if (mLoadSE.SystemLoad()) {
        mLoadSE.WeaponReq(mGameW.mEquip);
        mGameW.mWeaponSePending = 0;
        mStep = STEP_WEAPON_BANK;
      }
      break;
    case STEP_WEAPON_BANK:
      if (!mLoadSE.WeaponLoad()) break;
      mEventDesc = SFileDesc{1, static_cast<int16_t>(SCENE_GAME_EVENT_FILE + gSystemData.GetI32(SYSTEM_DATA_MISSION_NO))};
      mpEventData = gLoadCtrl.LoadGeneral(&mEventDesc, 0, nullptr);
      mStep = STEP_EVENT_FILE;
      [[fallthrough]];
    case STEP_EVENT_FILE:
      if (mpEventData != nullptr && mpEventData->state != LD_STATE_FREE && mpEventData->state != LD_STATE_LOADED) break;
      if (!TakeEventFile()) {
        // Without a script there is nothing to play: back to the mission select, as when a
        // mission is quit, with the game data of the missions before kept (a new start from the
        // title would clear it).
        char line[96];
        std::snprintf(line, sizeof line, "mission %d: the event file %d holds no script",
                      gSystemData.GetI32(SYSTEM_DATA_MISSION_NO), mEventDesc.fileNo);
        WinDebugLog(line);
        KernelAssert(false, "n < pData->DataNum", kSource, __LINE__);
        gAppli.GetNowLoading().SetActive(false);  // no room follows to take the banner down
        gMisSelectReturnCode = kMisSelectFromMission;
        return Finish(SCENE_GAME_MISSION_SELECT);
      }
      mStep = STEP_START;
      break;
    case STEP_START:
      ChooseStart();
      mStep = STEP_RUN;
      break;
    case STEP_RUN:
      if (const int code = mSceneMgr.Update(); code != 0) {
        mSceneMgr.Release();
        return Finish(MissionResult(code));
      }
      break;
    case SCENE_GAME_FINISHED:
      return mResult;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  mGameLoader.Update();
  mBgmMgr.Update();
  return 0;
}
