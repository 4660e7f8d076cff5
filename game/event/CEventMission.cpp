// The event script runner: blocks, the event search, the condition stack, sub scripts, in-game
// scenes with their skip, scene transitions and the room enemy preload.
#include "game/event/CEventMission.h"

#include <cmath>

#include "game/core/CAppli.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/core/CGameBgmMgr.h"
#include "game/core/CGameLoader.h"
#include "game/core/CGameMediator.h"
#include "game/core/CGameW.h"
#include "game/item/CItem.h"
#include "game/player/CPlayer.h"
#include "game/world/IActor.h"
#include "game/scene/CSceneGameMain.h"
#include "game/scene/CStaffRoll.h"
#include "game/stage/CStageSet.h"
#include "game/core/CSystemData.h"
#include "game/core/GameFileId.h"
#include "high/screen/CFadeControl.h"
#include "high/work/CWork.h"
#include "high/work/CWorkRate.h"
#include "low/CPad.h"
#include "low/KernelAssert.h"
#include "low/KernelStep.h"
#include "mw/MSE/MseGrm.h"
#include "win32/WinDebugLog.h"

namespace {

constexpr const char* kSource = "game/CEventMission";
constexpr uint16_t kPadStart = 0x800;
constexpr uint32_t kSkipColour = 0x80000000u;
constexpr int kSkipSound = 168;
constexpr int kSkipSoundVolume = 50;

enum : uint8_t {
  SKIP_NONE = 0,
  SKIP_BEGUN = 1,
  SKIP_WAIT = 10,
  SKIP_START_SET = 13,
  SKIP_FADE_IN = 100,
  SKIP_DONE = 101,
};

bool IsCondition(uint8_t cmd) { return cmd >= 15 && cmd <= 43; }
bool IsCase(uint8_t cmd) { return cmd >= 44 && cmd <= 48; }
constexpr uint8_t EVID_ENDIF = 49;
constexpr uint8_t EVID_SCENE_END = 76;

uint8_t* Next(uint8_t* line) { return CEventLine(line).Next(); }

}  // namespace

CEventMission::CEventMission() {
  mpCommonScript = GetCommonScript();
  NumberEvents(true);
}

bool CEventMission::AttachEventFile(uint8_t* file, uint32_t size) {
  if (!KernelAssert(EventFileCheck(file, size), "EventFileCheck(pData)", kSource, __LINE__)) return false;
  mpEventFile = file;
  mpMissionScript = EventFileScript(file, 0);
  NumberEvents(false);
  // The numbering writes into the mission script; a script that shares those bytes (the scripts
  // of a damaged file may overlap) must still be sound as it now stands.
  if (!EventFileCheck(file, size)) {
    WinDebugLog("the event file is refused: its scripts overlap and numbering the mission script broke one");
    KernelAssert(false, "EventFileCheck(pData)", kSource, __LINE__);
    mpEventFile = nullptr;
    mpMissionScript = nullptr;
    return false;
  }
  return true;
}

void CEventMission::NumberEvents(bool useCommon) {
  uint8_t* line = useCommon ? mpCommonScript : mpMissionScript;
  if (line == nullptr) return;
  int mission = 0;
  int room = 0;
  for (; line[0] != EVID_END; line = Next(line)) {
    CEventLine l(line);
    if (l.GetCmd() == EVID_ROOM) room = 0;
    if (l.GetCmd() != EVID_DEF_EVENT || l.GetParam(1) != -1) continue;
    // The attach check guarantees both counters stay below their limits.
    if (l.GetParam(0) == EVENT_KIND_MISSION) l.SetParam(1, mission++);
    if (l.GetParam(0) == EVENT_KIND_ROOM) l.SetParam(1, room++);
  }
}

// ---- Blocks ----
uint8_t* CEventMission::FindBlock(uint8_t* script, uint8_t opener, int key) const {
  for (uint8_t* line = script; line != nullptr && line[0] != EVID_END; line = Next(line)) {
    if (line[0] == opener && CEventLine(line).GetParam(0) == key) return Next(line);
  }
  return nullptr;
}

void CEventMission::SetScene(int kind, int key) {
  static constexpr uint8_t kOpener[3] = {EVID_ROOM, EVID_DEMO, EVID_MISSION_START};
  static constexpr uint8_t kCloser[3] = {EVID_ROOM_END, EVID_DEMO_END, EVID_MISSION_START_END};
  if (!KernelAssert(kind >= EVS_ROOM && kind <= EVS_MISSION_START, "false", kSource, __LINE__)) return;
  uint8_t* start = FindBlock(mpMissionScript, kOpener[kind], key);
  if (start == nullptr) start = FindBlock(mpCommonScript, kOpener[kind], key);
  if (start == nullptr) KernelAssert(kind == EVS_ROOM, "scene == EVS_ROOM", kSource, __LINE__);
  mpBlockStart = start;
  mpScriptCur = start;
  mBlockEnd = kCloser[kind];
  mRunState = 0;
  mPhase = 0;
}

void CEventMission::EnterBlock() {
  KernelStep("CEventMission::EnterBlock");
  if (mpBlockStart == nullptr) return;
  uint8_t* line = mpBlockStart;
  while (line[0] != EVID_DEF_EVENT) {
    if (line[0] == mBlockEnd || line[0] == EVID_END) return;  // the block has no events
    line = Next(line);
  }
  CEventLine header(line);
  const int kind = header.GetParam(0);
  const int number = header.GetParam(1);
  mCurrentKind = static_cast<uint8_t>(kind);
  // As the search numbers it: a fixed-number event's done bit lies above the mission events'.
  mCurrentEvent = kind == EVENT_KIND_FIXED ? EVENT_MISSION_USER + number : number;
  mpScriptCur = Next(line);
  mPhase = 0;
  mScriptIfStackLevel = -1;
  const bool done = RunEvent();
  KernelAssert(done, "ret == true", kSource, __LINE__);
  while (mpScriptCur[0] != EVID_DEF_EVENT_END && mpScriptCur[0] != EVID_END) mpScriptCur = Next(mpScriptCur);
  if (mpScriptCur[0] == EVID_DEF_EVENT_END) mpScriptCur = Next(mpScriptCur);
  mpBlockStart = mpScriptCur;
  mRunState = 0;
  mPhase = 0;
}

void CEventMission::RewindBlock() {
  mpScriptCur = mpBlockStart;
  mRunState = 0;
  mPhase = 0;
}

// ---- The frame ----
void CEventMission::UpdateWatched() {
  for (CWorkRef& work : mWatch) {
    if (work.Get() == nullptr) work.Clear();
  }
  if (!mRewardItem.IsEmpty() && mRewardItem.Get() == nullptr) {
    mRewardItem.Clear();  // taken (or gone): condition 37 sees it through the flag
    mRewardTaken = 1;
  }
}

void CEventMission::RunScript() {
  if (mpScriptCur == nullptr) return;
  UpdateWatched();
  if (mSceneActive != 0) {
    if (mSkipState == SKIP_NONE && mSkippable != 0 && (CPad::GetTrg(0) & kPadStart) != 0) {
      SkipScene();
      return;
    }
    if (mSkipState >= SKIP_WAIT && mSkipState < SKIP_START_SET) {
      ++mSkipState;
      return;
    }
    if (mSkipState == SKIP_START_SET) {
      if (mpEnemySetCtrl != nullptr) mpEnemySetCtrl->StartSet(mSkipEnemySet, 0);
      mSkipState = SKIP_FADE_IN;
      return;
    }
    if (mSkipState == SKIP_FADE_IN) {
      gpFadeControl->FadeIn(kSkipColour, 15);
      mSkipState = SKIP_DONE;
    }
  }
  if (mSkipState == SKIP_NONE) RunSubScripts();
  if (mRunState == 0) {
    if (!SearchEvent()) return;
    mRunState = 1;
    mPhase = 0;
  }
  if (!RunEvent()) return;
  const uint8_t cmd = mpScriptCur[0];
  KernelAssert(cmd == EVID_DEF_EVENT_END || cmd == EVID_EVENT_FINISH,
               "mScriptLine.GetCmd() == EVID_DEF_EVENT_END || mScriptLine.GetCmd() == EVID_EVENT_FINISH", kSource, __LINE__);
  mpScriptCur = cmd == EVID_END ? mpBlockStart : Next(mpScriptCur);
  mRunState = 0;
  mPhase = 0;
}

bool CEventMission::SearchEvent() {
  for (;;) {
    const uint8_t cmd = mpScriptCur[0];
    if (cmd == mBlockEnd || cmd == EVID_END) {
      mpScriptCur = mpBlockStart;
      return false;
    }
    if (cmd == EVID_DEF_EVENT) {
      CEventLine header(mpScriptCur);
      const int kind = header.GetParam(0);
      const int number = header.GetParam(1);
      if (!IsDone(kind, number)) {
        mCurrentKind = static_cast<uint8_t>(kind);
        mCurrentEvent = kind == EVENT_KIND_FIXED ? EVENT_MISSION_USER + number : number;
        mpScriptCur = Next(mpScriptCur);
        mScriptIfStackLevel = -1;
        EvalFlow();
        if (mpScriptCur[0] != EVID_DEF_EVENT_END && mpScriptCur[0] != EVID_END) return true;
        if (mpScriptCur[0] == EVID_END) continue;
      }
    }
    mpScriptCur = Next(mpScriptCur);
  }
}

bool CEventMission::RunEvent() {
  for (;;) {
    uint8_t* line = mpScriptCur;
    if (line[0] == EVID_DEF_EVENT_END || line[0] == EVID_END) return true;
    switch (ExecCommand(line)) {
      case 0:
        mpScriptCur = Next(line);
        mPhase = 0;
        break;
      case 1:
        return false;
      case 2:
        return true;
      default:
        EvalFlow();
        if (mpScriptCur == line) {
          // Neither an action nor a flow line (an opener or a header inside an event): passed over.
          KernelAssert(false, "false", kSource, __LINE__);
          mpScriptCur = Next(line);
        }
        break;
    }
  }
}

// ---- Conditions ----
void CEventMission::AbortEvent() {
  while (mpScriptCur[0] != EVID_DEF_EVENT_END && mpScriptCur[0] != EVID_END) mpScriptCur = Next(mpScriptCur);
  mScriptIfStackLevel = -1;
}

void CEventMission::PushIf(int32_t value) {
  if (mScriptIfStackLevel >= 0) {
    mIfStack[mScriptIfStackLevel] = mIfValue;
    mCaseStack[mScriptIfStackLevel] = mCaseTaken;
  }
  ++mScriptIfStackLevel;
  mCaseTaken = 0;
  mIfValue = value;
}

void CEventMission::PopIf() {
  --mScriptIfStackLevel;
  if (mScriptIfStackLevel >= 0) {
    mIfValue = mIfStack[mScriptIfStackLevel];
    mCaseTaken = mCaseStack[mScriptIfStackLevel];
  }
}

void CEventMission::SkipIf(bool forCase) {
  int depth = 0;
  mpScriptCur = Next(mpScriptCur);
  for (;;) {
    const uint8_t cmd = mpScriptCur[0];
    if (cmd == EVID_DEF_EVENT_END || cmd == EVID_END) return;
    if (IsCondition(cmd)) {
      ++depth;
    } else if (cmd == EVID_ENDIF) {
      if (depth == 0) return;
      --depth;
    } else if (forCase && depth == 0 && IsCase(cmd)) {
      return;
    }
    mpScriptCur = Next(mpScriptCur);
  }
}

void CEventMission::EvalFlow() {
  for (;;) {
    uint8_t* line = mpScriptCur;
    const uint8_t cmd = line[0];
    CEventLine l(line);
    if (IsCondition(cmd)) {
      // A sixth open IF would overrun the saved values: the event ends here, reported.
      if (!KernelAssert(mScriptIfStackLevel < IF_NEST_MAX, "mScriptIfStackLevel <= IF_NEST_MAX", kSource, __LINE__)) {
        AbortEvent();
        return;
      }
      const int32_t value = EvalCondition(line);
      PushIf(value);
      mpScriptCur = Next(line);
    } else if (IsCase(cmd)) {
      if (!KernelAssert(mScriptIfStackLevel >= 0, "mScriptIfStackLevel >= 0", kSource, __LINE__)) {
        AbortEvent();
        return;
      }
      if (mCaseTaken != 0) {
        SkipIf(false);
        continue;
      }
      const int32_t p = l.GetParam(0);
      const bool holds = cmd == 44   ? mIfValue == p
                         : cmd == 45 ? mIfValue != p
                         : cmd == 46 ? mIfValue >= p
                         : cmd == 47 ? p >= mIfValue
                                     : true;
      if (holds) {
        mCaseTaken = 1;
        mpScriptCur = Next(line);
      } else {
        SkipIf(true);
      }
    } else if (cmd == EVID_ENDIF) {
      // A stray ENDIF would leave the stack below empty: the event ends here, reported.
      if (!KernelAssert(mScriptIfStackLevel >= 0, "mScriptIfStackLevel >= 0", kSource, __LINE__)) {
        AbortEvent();
        return;
      }
      PopIf();
      mpScriptCur = Next(line);
    } else if (cmd == EVID_EVENT_FINISH && l.GetParam(0) == 0) {
      AbortEvent();
      return;
    } else {
      return;
    }
  }
}

// ---- Sub scripts ----
void CEventMission::RunSubScripts() {
  const float step = gWorkRate.GetRate(WORK_RATE_MASK_DEFAULT);
  for (SubScript& sub : mSub) {
    if (sub.start == nullptr) continue;
    sub.clock += step;
    for (;;) {
      uint8_t* line = sub.current;
      if (line[0] == EVID_DEF_EVENT_END || line[0] == EVID_END) {
        sub = SubScript{};
        break;
      }
      // The slot's own phase and frame wait stand in for the event's while its line runs.
      const uint8_t savedPhase = mPhase;
      const float savedWait = mWaitTimer;
      mPhase = sub.phase;
      mWaitTimer = sub.wait;
      const int result = ExecCommand(line);
      sub.phase = mPhase;
      sub.wait = mWaitTimer;
      mPhase = savedPhase;
      mWaitTimer = savedWait;
      if (result == 1 || result == 2) break;
      if (result == -1) {
        if (line[0] == EVID_WAIT_CLOCK) {
          if (static_cast<float>(CEventLine(line).GetParam(0)) > sub.clock) break;
        } else {
          KernelAssert(false, "false", kSource, __LINE__);
        }
      }
      sub.current = Next(line);
      sub.phase = 0;
    }
  }
}

CItemOrb* CEventMission::GetRewardItem() const { return mRewardItem.GetLinked(); }

// ---- In-game scenes ----
void CEventMission::Watch(CWork* work) {
  if (work == nullptr || mSceneActive == 0) return;
  for (CWorkRef& slot : mWatch) {
    if (slot.IsEmpty()) {
      slot = CWorkRef::Of(work);
      return;
    }
  }
}

void CEventMission::BeginScene(int mode, bool skippable) {
  if (mpGameMain != nullptr) mpGameMain->BeginEvent(mode);
  mSceneActive = 1;
  mSkippable = skippable ? 1 : 0;
  mSkipState = SKIP_NONE;
  mSkipEnemySet = -1;
  mMusicChanged = 0;
  mPlayerMoved = 0;
  mRestorePosition = 0;
  if (CPlayer* player = GameGetPlayer()) {
    if (IActor* actor = player->GetActor()) mSavedPos = actor->mPos;
    // Rounded as the player's start position rounds it, so that the heading put back is the one saved.
    mSavedYaw = static_cast<int16_t>(static_cast<int32_t>(std::floor(player->GetYaw() * 65536.0f / 6.2831855f + 0.5f)));
  }
  mSub[0] = SubScript{};
  mSub[1] = SubScript{};
  for (CStageSet* set = CStageSet::IterateStartNo(-1); set != nullptr; set = CStageSet::IterateNextNo()) {
    if (set->mType == SSTYPE_SEAL) set->Start(1);
  }
}

void CEventMission::EndScene() {
  if (mpGameMain != nullptr) mpGameMain->EndEvent(0);
  if (mPlayerMoved != 0) {
    if (CPlayer* player = GameGetPlayer()) {
      if (mRestorePosition != 0) {
        player->SetStartPosition(&mSavedPos, static_cast<float>(mSavedYaw) * 6.2831855f / 65536.0f, 0);
      } else if (IActor* actor = player->GetActor()) {
        player->SetStartPosition(&actor->mPos, player->GetYaw(), 0);
      }
    }
  }
  if (mMusicChanged != 0 && mpMusic != nullptr) mpMusic->Restore();
  for (CWorkRef& work : mWatch) work.Clear();
  mSceneActive = 0;
  // A skipped scene ends as a played one: the sub scripts run again from here on.
  mSkipState = SKIP_NONE;
  for (CStageSet* set = CStageSet::IterateStartNo(-1); set != nullptr; set = CStageSet::IterateNextNo()) {
    if (set->mType != SSTYPE_SEAL) continue;
    set->Start(2);
    set->Stop(0);
  }
}

void CEventMission::SkipScene() {
  gpFadeControl->SetColor(kSkipColour, 0);
  mSkipState = SKIP_BEGUN;
  for (SubScript& sub : mSub) {
    if (sub.start != nullptr) FastForward(&sub.current);
  }
  FastForward(&mpScriptCur);
  for (CWorkRef& work : mWatch) {
    if (CWork* watched = work.Get()) watched->RequestKill();
    work.Clear();
  }
  gMseGrm.PlaySe(SND_BANK_ROOM, kSkipSound, kSkipSoundVolume, 0);
  mSkipState = mSkipEnemySet >= 0 ? SKIP_WAIT : SKIP_FADE_IN;
}

void CEventMission::FastForward(uint8_t** cursor) {
  static constexpr uint8_t kLasting[] = {51, 54, 55, 56, 57, 58, 59, 60, 64, 65, 66, 68, 69, 70,
                                         71, 72, 75, 80, 83, 84, 85, 86, 89, 94, 101};
  mSkipping = 1;
  for (uint8_t* line = *cursor; line[0] != EVID_DEF_EVENT_END && line[0] != EVID_SCENE_END && line[0] != EVID_END;
       line = Next(line)) {
    *cursor = line;
    for (uint8_t code : kLasting) {
      if (code == line[0]) {
        mPhase = 0;
        ExecCommand(line);
        break;
      }
    }
  }
  // The cursor rests on the line that stopped the pass.
  uint8_t* line = *cursor;
  while (line[0] != EVID_DEF_EVENT_END && line[0] != EVID_SCENE_END && line[0] != EVID_END) line = Next(line);
  *cursor = line;
  mSkipping = 0;
  mPhase = 0;
}

// ---- Transitions ----
void CEventMission::StartMission() {
  mpScriptCur = mpMissionScript;
  if (mpScriptCur == nullptr) return;
  ReadTransition();
  StartTransition();
}

void CEventMission::ReadTransition() {
  if (mpScriptCur == nullptr) return;
  CEventLine line(mpScriptCur);
  switch (line.GetCmd()) {
    case 2:
      SetNext(NEXT_SCENE_DEMO, line.GetParam(0), 0);
      break;
    case 3:
      SetNext(NEXT_SCENE_ROOM, line.GetParam(0), line.GetParam(1));
      break;
    case 4:
      SetNext(NEXT_SCENE_MISSION_START, line.GetParam(0), 0);
      break;
    case 5:
      SetNext(NEXT_SCENE_RESULT, -1, 0);
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
}

void CEventMission::StartTransition() {
  if (mpGameLoader == nullptr) return;
  if (mNextKind == NEXT_SCENE_ROOM) mpGameLoader->LoadRoom(mNextNo);
  if (mNextKind == NEXT_SCENE_DEMO) mpGameLoader->LoadDemo(mNextNo);
}

void CEventMission::SetNext(int32_t kind, int number, int position) {
  mNextKind = kind;
  mNextNo = static_cast<int16_t>(number);
  mNextPos = static_cast<int16_t>(position);
}

void CEventMission::GoRoom(int room, int position) {
  SetNext(NEXT_SCENE_ROOM, room, position);
  if (mpGameLoader != nullptr) mpGameLoader->LoadRoom(room);
}

void CEventMission::GoDemo(int cutscene) {
  SetNext(NEXT_SCENE_DEMO, cutscene, 0);
  if (mpGameLoader != nullptr) mpGameLoader->LoadDemo(cutscene);
}

void CEventMission::GoSecretMission(int n) {
  if (n == 6 && gSystemData.GetU8(SYSTEM_DATA_CHARACTER) == 3) n = 13;
  SetNext(NEXT_SCENE_MISSION_START, n, 0);
  mSecretMission = static_cast<uint8_t>(n);
  mRewardMarker = -1;
  mRewardItem.Clear();
  mRewardTaken = 0;
  if (mpGameMain != nullptr) mpGameMain->RequestDoor(DOOR_FADE_SECRET);
}

void CEventMission::Restart() {
  if (!KernelAssert(mRestartRoomNo != -1 && mRestartPosNo != -1, "mRestartRoomNo != -1 && mRestartPosNo != -1", kSource,
                    __LINE__)) {
    return;
  }
  GoRoom(mRestartRoomNo, mRestartPosNo);
}

void CEventMission::RequestLeave(int door, uint8_t mapA, uint8_t mapB, int fade) {
  if (mSceneActive != 0) {
    if (mpGameMain != nullptr) mpGameMain->EndEvent(1);
    mSceneActive = 0;
    mSkipState = SKIP_NONE;
  }
  // The room's works end with it: nothing may reach them from here on.
  ForgetRoomWorks();
  if (door >= 0) {
    mPrevRoomNo = mRoomNo;
    mDoorNo = static_cast<int16_t>(door);
    mDoorMap[0] = mapA;
    mDoorMap[1] = mapB;
  }
  if (fade == DOOR_FADE_RESULT && gSystemData.GetU8(SYSTEM_DATA_CHARACTER) == 3) fade = DOOR_FADE_NORMAL;
  if (mRoomNo >= 600 && mRoomNo <= 699) fade = DOOR_FADE_SECRET;
  if (mpGameMain != nullptr) mpGameMain->RequestDoor(fade);
}

// ---- Links ----
void CEventMission::SetLinks(CSceneGameMain* gameMain, CEnemySetCtrl* enemySetCtrl, CGameBgmMgr* music) {
  mpGameMain = gameMain;
  mpEnemySetCtrl = enemySetCtrl;
  mpMusic = music;
}

void CEventMission::ClearLinks() {
  mpGameMain = nullptr;
  mpEnemySetCtrl = nullptr;
  mpMusic = nullptr;
  mpHud = nullptr;
  mpStaffRoll.Clear();
}

void CEventMission::SetStaffRoll(CStaffRoll* staffRoll) { mpStaffRoll = staffRoll; }

// ---- Room enemy preload ----
void CEventMission::RequestRoomEnemies(int room, const void* enemySetData, uint32_t enemySetSize, CGameLoader* loader) {
  if (loader == nullptr) return;
  CEnemySetCtrl sets;
  sets.SetData(enemySetData, enemySetSize);
  uint8_t* block = mpMissionScript != nullptr ? FindBlock(Next(mpMissionScript), EVID_ROOM, room) : nullptr;
  if (block == nullptr) block = FindBlock(mpCommonScript, EVID_ROOM, room);
  uint8_t groups[ENEMY_LOAD_MAX];
  int count = 0;
  for (uint8_t* line = block; line != nullptr && line[0] != EVID_ROOM_END && line[0] != EVID_END; line = Next(line)) {
    CEventLine l(line);
    if (l.GetCmd() == 62) {
      int set = l.GetParam(0);
      if (set == -1) set = mPalaceSet;
      count = sets.MakeLoadList(set, groups, count);
      if (count > ENEMY_LOAD_MAX) count = ENEMY_LOAD_MAX;
    } else if (l.GetCmd() == 125) {
      const int group = CFactoryEnemy::GetLoadGroup(l.GetParam(0));
      bool present = group < 0;
      for (int i = 0; i < count && !present; ++i) present = groups[i] == group;
      if (present) continue;
      // A ninth group would not fit: the list stops at eight.
      if (!KernelAssert(count < ENEMY_LOAD_MAX, "n < ENEMY_LOAD_MAX", kSource, __LINE__)) break;
      groups[count++] = static_cast<uint8_t>(group);
    }
  }
  for (int i = 0; i < count; ++i) loader->LoadEnemy(groups[i]);
}
