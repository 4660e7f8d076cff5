// The game-main scene: its life, the state dispatcher, the requests of the event script, the
// in-room frame and the room caption. The room's set-up is in CSceneGameMainRoom.cpp, the other
// states in CSceneGameMainState.cpp.
#include "game/scene/CSceneGameMain.h"

#include <initializer_list>

#include "game/core/CAppli.h"
#include "game/core/CDifficult.h"
#include "game/event/CEventMission.h"
#include "game/core/CGameLoader.h"
#include "game/core/CGameW.h"
#include "game/event/CMapData.h"
#include "game/player/CPlayer.h"
#include "game/player/SPlayerDataRequest.h"
#include "game/core/CSystemData.h"
#include "game/effect/EffectSystem.h"
#include "game/core/GameContext.h"
#include "game/core/GameServices.h"
#include "game/effect/StgEfc.h"
#include "high/screen/CFadeControl.h"
#include "high/text/CMessage.h"
#include "high/work/CWorkMove.h"
#include "high/work/CWorkRate.h"
#include "high/screen/LetterBox.h"
#include "low/CPad.h"
#include "low/CriAdx.h"
#include "low/KernelAssert.h"
#include "low/KernelCConfigData.h"
#include "mw/MSE/MseGrm.h"
#include "win32/WinKeyboard.h"

uint8_t gGameMainWhiteFade = 0;

namespace {

constexpr const char* kSource = "game/CSceneGameMain";
// Indexed by state number in SetState, so the order must match the GAME_MAIN_ state values.
constexpr const char* kStateNames[GAME_MAIN_STATE_NUM] = {
    "GAME_MAIN_INIT",   "GAME_MAIN_MAIN",    "GAME_MAIN_DOOR",      "GAME_MAIN_PAUSE", "GAME_MAIN_STATUS",
    "GAME_MAIN_OPTIONS", "GAME_MAIN_DEAD",   "GAME_MAIN_ITEMGET",   "GAME_MAIN_MESSAGE", "GAME_MAIN_CUSTOMIZE",
    "GAME_MAIN_SAVE",   "GAME_MAIN_DELETE",  "GAME_MAIN_END",
};

constexpr int kStaffRollRoom = 12;
constexpr int kStaffRollEndCutscene = 59;
// The kill counter has to exceed this, so the credit starts at 100 kills.
constexpr int kStaffRollCreditKills = 99;
constexpr uint32_t kCreditProgressBit = 1u << 31;
constexpr uint16_t kPadStart = 0x800;
constexpr float kFastGameRate = 1.2f;
// The death action's step once the player has fallen: the continue screen may open.
constexpr uint8_t kDeathFallenStep = 2;
constexpr float kDegreesToRadians = 0.017453292f;
// The room play time stops one frame short of 100 hours.
constexpr uint32_t kPlayTimeHours = 360000;

// The status shortcuts: the button, the page, and whether it works in the palace.
struct Shortcut {
  // The button is a default pad bit; NewlyPressed looks up the configured key for it, so a
  // shortcut follows the player's key settings.
  uint16_t button;
  int page;
  bool inPalace;
};
constexpr Shortcut kShortcuts[] = {{0x1000, 1, false}, {0x2000, 3, false}, {0x4000, 2, true}, {0x8000, 4, true}};

// The pad and the keyboard are both tested against the configured mask. START does not come
// through here: its callers test the fixed bit 0x800.
bool NewlyPressed(uint16_t button) {
  const uint16_t mask = gConfigData.keys[gConfigData.GetKeyIndex(button)];
  return (CPad::GetTrg(0) & mask) != 0 || WinKeyIsPressed(mask);
}

bool IsPalace() { return gSystemData.GetU8(SYSTEM_DATA_PALACE_MODE) != 0; }

}  // namespace

CScene* CreateSceneGameMain(CHeapFrame* frame) { return NewScene<CSceneGameMain>(frame); }

CSceneGameMain::CSceneGameMain() = default;

CSceneGameMain::~CSceneGameMain() { mScratchFrame.Release(); }

// Null after a failed Init, because that clears mpGameW; Term relies on this to skip the event
// object.
CEventMission* CSceneGameMain::Event() const { return mpGameW != nullptr ? mpGameW->mpEventMission : nullptr; }

// Rate 0 is raised to 1.2 only after the reset, which would otherwise wipe it. BeginEvent resets
// the rates without this function, so the fast speed is left out during an event until EndEvent
// calls it.
void CSceneGameMain::ResetWorkRates() {
  gWorkRate.Reset();
  if (gConfigData.speedFlag != 0) gWorkRate.mRate[0] = kFastGameRate;
}

// Clearing the step makes each state begin at its first step, and asking for the current state
// again restarts it.
void CSceneGameMain::SetState(int32_t state) {
  mState = state;
  mStep = 0;
  if (state >= 0 && state < GAME_MAIN_STATE_NUM) DebugLog(kStateNames[state]);
}

// ---- Life ----
void CSceneGameMain::Init() {
  mpGameW = gAppli.mpGameW;
  if (!KernelAssert(mpGameW != nullptr && mpGameW->mpEventMission != nullptr && mpGameW->mpGameLoader != nullptr,
                    "mpGameW != NULL", kSource, __LINE__)) {
    // Without a mission there is no room to play.
    mpGameW = nullptr;
    // In GAME_MAIN_END the first Update returns mResult, so the scene leaves without touching the
    // members that the rest of Init would have set.
    mLeaveKind = GAME_MAIN_LEAVE_FAILED;
    mResult = GAME_MAIN_LEAVE_FAILED;
    SetState(GAME_MAIN_END);
    return;
  }
  SetState(GAME_MAIN_INIT);
  ResetWorkRates();
  CEventMission* event = Event();
  // Room and position come from the event object's next scene and are handed back as the restart
  // point, so a retry has the room being entered on record.
  mRoomNo = event->GetNextNo();
  gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, mRoomNo);
  mStartPosNo = event->GetNextPos();
  event->SetRestartPoint(mRoomNo, mStartPosNo);
  mpGameW->mpGameLoader->LoadRoom(mRoomNo);

  // The mediator is how code outside the scene reaches the room. It holds plain pointers to
  // members of this scene, so it must not stay published in gAppli after the scene ends; Term
  // withdraws it.
  mMediator.mpCollisionGame = &mCollisionGame;
  mMediator.mpGameW = mpGameW;
  mMediator.mpEvent = event;
  mMediator.mpDoorEvent = &mDoorEvent;
  mMediator.mpEnemySetCtrl = &mEnemySetCtrl;
  mMediator.mpScene = this;
  mMediator.mpItemGet = &mItemGet;
  mMediator.mpCameraCtrl = &mCameraCtrl;
  // The address of the pointer is passed, not its value, so a reader sees the object whenever the
  // scene sets or clears it later.
  mMediator.mppCockpit02 = &mpCockpit02;
  mMediator.mppStylishCombo = &mpStylishCombo;
  mMediator.mStaffRollRoom = mRoomNo == kStaffRollRoom ? 1 : 0;
  mMediator.mBossTransformed = 0;
  gAppli.mpGameContext = &mMediator;
  gAppli.mpLightMgr = &mLightMgr;

  mScrEfcGenerator.Init();
  mCameraCtrl.mpPlayerCamera = &mCameraPlayer;
  mCameraCtrl.mpBossCamera = &mCameraBoss;
  mMiniDemoActive = 0;
  mMediator.mSuspended = 0;
  gAppli.GetView().ResetVib();
  for (int c = 0; c < CCriAdx::STREAM_COUNT; ++c) gCriAdx.GetStream(c).GetFader(GAME_MAIN_FADER).Reset();
  if (mMediator.mStaffRollRoom != 0 && mpGameW->mpDifficult != nullptr) {
    mpGameW->mpDifficult->Init();
    mpGameW->mpDifficult->Reset();
  }
}

void CSceneGameMain::Term() {
  // The event object belongs to the mission scene and lives on after this room, so its links are
  // cleared while the room's objects still exist.
  if (CEventMission* event = Event()) event->ClearLinks();
  ReleaseRoomFiles();
  if (mRoomNo == KESRIN_ROOM) ReleaseKesrinData();
  gMseGrm.SetEffectMode(&ROOM_EFFECT_DEFAULT);
  gMseGrm.MemMapSet(0);
  for (int c = 0; c < CCriAdx::STREAM_COUNT; ++c) gCriAdx.GetStream(c).GetFader(GAME_MAIN_FADER).Reset();
  gMessage.Close();
  mMediator.mStaffRollRoom = 0;
  mMediator.mpCollisionGame = nullptr;
  // Withdrawn only while it is still this scene's own, so a context that something else has put
  // there since is kept.
  if (gAppli.mpGameContext == &mMediator) gAppli.mpGameContext = nullptr;
  if (gAppli.mpLightMgr == &mLightMgr) gAppli.mpLightMgr = nullptr;
  // The next scene's first frame reads the game view's camera before any camera of its own is set.
  for (const CCamera* camera : {static_cast<const CCamera*>(&mCameraCtrl), static_cast<const CCamera*>(&mCameraPlayer),
                                static_cast<const CCamera*>(&mCameraBoss), static_cast<const CCamera*>(&mCameraMiniDemo)}) {
    gAppli.GetView().ForgetCamera(camera);
  }
}

// Returns 0 while the room goes on; only GAME_MAIN_END hands out mResult. A state set during a
// call takes effect at the next one, since the switch has already chosen its branch.
int CSceneGameMain::Update() {
  switch (mState) {
    case GAME_MAIN_INIT: UpdateInit(); break;
    case GAME_MAIN_MAIN: UpdateMain(); break;
    case GAME_MAIN_DOOR: UpdateDoor(); break;
    case GAME_MAIN_PAUSE: RunMenu(&CSceneGameMain::UpdatePause); break;
    case GAME_MAIN_STATUS: RunMenu(&CSceneGameMain::UpdateStatus); break;
    case GAME_MAIN_OPTIONS: RunMenu(&CSceneGameMain::UpdateOptions); break;
    case GAME_MAIN_DEAD: RunMenu(&CSceneGameMain::UpdateDead); break;
    case GAME_MAIN_ITEMGET: RunMenu(&CSceneGameMain::UpdateItemGet); break;
    case GAME_MAIN_MESSAGE: UpdateMessage(); break;
    case GAME_MAIN_CUSTOMIZE: RunMenu(&CSceneGameMain::UpdateCustomize); break;
    case GAME_MAIN_SAVE: RunMenu(&CSceneGameMain::UpdateSave); break;
    case GAME_MAIN_DELETE: UpdateDelete(); break;
    case GAME_MAIN_END: return mResult;
    default: KernelAssert(false, "false", kSource, 470); break;
  }
  return 0;
}

// ---- Requests ----
void CSceneGameMain::RequestDoor(int doorKind) {
  mDoorKind = doorKind;
  SetState(GAME_MAIN_DOOR);
}

void CSceneGameMain::RequestCustomize(int page) {
  mCustomizePage = page;
  SetState(GAME_MAIN_CUSTOMIZE);
}

void CSceneGameMain::RequestMessage() { SetState(GAME_MAIN_MESSAGE); }

// A position missing from the table falls back to entry 0, and when that is missing too the player
// stays put. The assert only reports the bad number; the fallback does the work. The table holds
// degrees: 90 becomes about 1.5708 radians.
void CSceneGameMain::SetPlayerStart(int position) {
  KernelAssert(position >= 0 && position < mStartPos.Count(), "n < mpPosHeader->DataNum", kSource, __LINE__);
  SStartPos start;
  CPlayer* player = Player();
  if (player == nullptr || (!mStartPos.Get(position, &start) && !mStartPos.Get(0, &start))) return;
  player->SetStartPosition(&start.position, start.yawDegrees * kDegreesToRadians, start.kind);
}

// Opens an event that EndEvent closes. Mode 0 pauses the items, mode 1 also hides the player and
// drops the shadow, and another value pauses no list. The event lock set here also stops the play
// time, the difficulty update and pause requests.
void CSceneGameMain::BeginEvent(int mode) {
  mMediator.mSuspended = 1;
  mMediator.mEventLock = 1;
  gLetterBox.enabled = 1;
  gWorkRate.Reset();
  gAppli.GetView().ResetVib();
  // Saved from the camera controller rather than from the player, whose shadow mode is set to 0
  // below; EndEvent puts this value back.
  mAreaShadowMode = static_cast<uint8_t>(mCameraCtrl.GetAreaShadowMode());
  if (mode == 0) {
    gWorkMove.SetPause(WORK_LIST_ITEM, false);
  } else if (mode == 1) {
    gWorkMove.SetPause(WORK_LIST_PLAYER, true);
    gWorkMove.SetPause(WORK_LIST_ITEM, false);
    if (CPlayer* player = Player()) {
      player->mEventHidden = 1;
      player->SetShadowMode(0);
    }
  }
}

// The flags add up and are applied in this order, so when both forms are given the hiding pause
// comes after the plain one and letterbox off wins over on. Clearing a flag in a later call undoes
// nothing; EndEvent lifts the pauses.
void CSceneGameMain::SetEventPause(int flags) {
  CPlayer* player = Player();
  const auto pause = [](std::initializer_list<int> lists, bool hide) {
    for (int list : lists) gWorkMove.SetPause(list, hide);
  };
  if ((flags & EVENT_PAUSE_PLAYER) != 0) pause({WORK_LIST_PLAYER}, false);
  if ((flags & EVENT_PAUSE_PLAYER_HIDE) != 0) pause({WORK_LIST_PLAYER}, true);
  if ((flags & EVENT_PAUSE_ENEMY) != 0) pause({WORK_LIST_ENEMY, WORK_LIST_ENEMY_PARTS}, false);
  if ((flags & EVENT_PAUSE_ENEMY_HIDE) != 0) pause({WORK_LIST_ENEMY, WORK_LIST_ENEMY_PARTS}, true);
  if ((flags & EVENT_PAUSE_ITEM) != 0) pause({WORK_LIST_ITEM}, false);
  if ((flags & EVENT_PAUSE_ITEM_HIDE) != 0) pause({WORK_LIST_ITEM}, true);
  if (player != nullptr) {
    // The player-hide flag alone gives all three effects: list pause, hidden player and no shadow.
    // The other two flags give the last two separately.
    if ((flags & (EVENT_PAUSE_PLAYER_HIDE | EVENT_PAUSE_PLAYER_HIDDEN)) != 0) player->mEventHidden = 1;
    if ((flags & (EVENT_PAUSE_PLAYER_HIDE | EVENT_PAUSE_NO_SHADOW)) != 0) player->SetShadowMode(0);
  }
  if ((flags & EVENT_PAUSE_LETTERBOX_ON) != 0) gLetterBox.enabled = 1;
  if ((flags & EVENT_PAUSE_LETTERBOX_OFF) != 0) gLetterBox.enabled = 0;
}

// A nonzero argument leaves the mini demo camera in charge of the view after the event; everything
// else is restored either way.
void CSceneGameMain::EndEvent(uint8_t keepMiniDemo) {
  if (keepMiniDemo == 0) mMiniDemoActive = 0;
  mMediator.mEventLock = 0;
  gWorkMove.ClearPauseAll();
  CPlayer* player = Player();
  if (player != nullptr) player->mEventHidden = 0;
  ResetWorkRates();
  gAppli.GetView().ResetVib();
  mMediator.mSuspended = 0;
  gLetterBox.enabled = 0;
  gMessage.Close();
  mCameraPlayer.ResetTowardOwnEye();
  if (player != nullptr) player->SetShadowMode(mAreaShadowMode);
}

// The flag makes UpdateMain drive the view from the mini demo camera instead of the camera
// controller. The end of the flight does not clear it: that takes EndEvent with 0 or
// SetPlayerCameraYaw.
void CSceneGameMain::StartMiniDemo(int number) {
  mCameraMiniDemo.Play(number);
  mMiniDemoActive = 1;
}

void CSceneGameMain::StartMiniDemoEx(int number) {
  mCameraMiniDemo.PlayStill(number);
  mMiniDemoActive = 1;
}

bool CSceneGameMain::IsMiniDemoEnd() { return mCameraMiniDemo.IsFinished(); }
// While held, UpdateMain updates neither the controller nor the mini demo camera, but vibration
// and view composition still run.
void CSceneGameMain::HoldCamera() { mCameraHold = 1; }
void CSceneGameMain::ReleaseCamera() { mCameraHold = 0; }
void CSceneGameMain::SetLightEnable(int light, uint8_t value) { mStaticLights.SetEnable(light, value, &mLightMgr); }

// A field of view of 0 or less keeps the present one. Resetting with the camera's own yaw applies
// the new distances without turning it.
void CSceneGameMain::SetPlayerCamera(float elevation, float distance, float lockOnDistance, float fov) {
  mCameraPlayer.SetConfig(elevation, distance, lockOnDistance);
  if (fov > 0.0f) mCameraPlayer.mFov = fov;
  mCameraPlayer.Reset(mCameraPlayer.mYaw);
}

// The angle is an offset from the player's facing, or from yaw 0 when there is no player.
void CSceneGameMain::SetPlayerCameraYaw(float angle) {
  const CPlayer* player = Player();
  mCameraPlayer.ResetBehind((player != nullptr ? player->GetYaw() : 0.0f) + angle);
  // The view looks through the player camera again: a flight shown until now stops being current.
  mMiniDemoActive = 0;
}

int CSceneGameMain::SetEffectSet(int set) { return mScrEfcGenerator.SetEffectSet(set); }

CEvent* CSceneGameMain::GetDoorEvent() { return &mDoorEvent; }

// Page 0 stands for the pause screen and 1 to 4 for a status page; the page is written only when
// the result is true. Pause is tested before the shortcuts, so START wins over a shortcut pressed
// in the same frame. In the palace only pages 2 and 4 can be opened.
bool CSceneGameMain::CheckPauseRequest(int* page) {
  if (mMediator.mEventLock != 0) return false;
  const CPlayer* player = Player();
  if (player != nullptr && (player->GetHoldFlag() != 0 || player->mAction == eActDeath)) return false;
  if (gAppli.mWindowDeactivated != 0 || (CPad::GetTrg(0) & kPadStart) != 0 || WinKeyIsPressed(kPadStart)) {
    *page = 0;
    return true;
  }
  const bool palace = IsPalace();
  for (const Shortcut& shortcut : kShortcuts) {
    if ((shortcut.inPalace || !palace) && NewlyPressed(shortcut.button)) {
      *page = shortcut.page;
      return true;
    }
  }
  return false;
}

// ---- GAME_MAIN_MAIN ----
bool CSceneGameMain::IsPlayerDead() const {
  const CPlayer* player = Player();
  return player != nullptr && player->GetLifeState() == WORK_STATE_RUNNING && player->mAction == eActDeath &&
         player->mActStep == kDeathFallenStep;
}

// Leaving the staff roll takes a finished fade and START. The next scene is set on the event
// object before the door state is requested, so the way out already has its destination.
void CSceneGameMain::StaffRollCheck() {
  if (gFadeControl.IsEnd() == 0 || ((CPad::GetTrg(0) & kPadStart) == 0 && !WinKeyIsPressed(kPadStart))) return;
  if (mEnemySetCtrl.mKillCounter > kStaffRollCreditKills) {
    mpGameW->mCreditFlag = 1;
    // The bit is the sign bit of the stored integer, so it is set in unsigned arithmetic and
    // converted back.
    gSystemData.SetI32(SYSTEM_DATA_FLAGS,
                       static_cast<int32_t>(static_cast<uint32_t>(gSystemData.GetI32(SYSTEM_DATA_FLAGS)) |
                                            kCreditProgressBit));
  }
  Event()->GoDemo(kStaffRollEndCutscene);
  RequestDoor(DOOR_FADE_NORMAL);
}

// One frame of play. The script runs first and may change the state; if it does, the world does
// not move this frame. Otherwise the objects move, then the camera, and only then are item, death
// and pause requests turned into a new state, so the frame is completed before a menu takes over.
void CSceneGameMain::UpdateMain() {
  StgEfcResetTexture();
  CPlayer* player = Player();
  CEventMission* event = Event();
  FVECTOR position{};
  GameGetPlayerPosition(&position);
  if (mpGameW->mpMapData != nullptr) {
    mpGameW->mpMapData->Update(mRoomNo, gSystemData.GetI32(SYSTEM_DATA_MISSION_NO), static_cast<int>(position.y));
  }
  // Hold flag 1 stops the doors, the script, the enemy placement and the pause check, while the
  // work lists below still move.
  const bool held = player != nullptr && player->GetHoldFlag() == 1;
  if (!held) {
    mDoorEvent.Update();
    event->RunScript();
    mEnemySetCtrl.Move();
  }
  // Tested again because the door event or the script may have called RequestDoor, RequestMessage
  // or RequestCustomize just above.
  if (mState == GAME_MAIN_MAIN) {
    EffectSystemUpdate();
    // The list is emptied before the objects move, so a dynamic light lasts one frame unless it is
    // added again.
    mLightMgr.mDynamicLights.RemoveAll();
    mCollisionGame.BeginFrame();
    // A player found outside the stage is put back at the room's start position, except while an
    // event scene is active and may place the player itself.
    if (event->mSceneActive == 0 && player != nullptr && !player->IsInStage()) SetPlayerStart(mStartPosNo);
    // The moves must lie between BeginFrame and EndFrame of the collision; PostMove follows once
    // the collision frame is closed.
    gWorkMove.Move();
    mCollisionGame.EndFrame();
    gWorkMove.PostMove();
    if (mCameraHold == 0) {
      if (mMiniDemoActive != 0) {
        mCameraMiniDemo.Update();
        gAppli.GetView().SetFov(mCameraMiniDemo.mFov);
        gAppli.GetView().SetCamera(&mCameraMiniDemo);
      } else {
        mCameraCtrl.Update();
      }
    }
    if (mMediator.mStaffRollRoom == 0 && mMediator.mEventLock == 0) {
      // The unit is frames: at 60 frames a second the counter stops at 60 * 360000 - 1 = 21599999.
      if (mpGameW->mPlayTime < gSystemData.GetFrameRate() * kPlayTimeHours - 1) ++mpGameW->mPlayTime;
      if (mpGameW->mpDifficult != nullptr) mpGameW->mpDifficult->Update();
    }
    if (mItemGet.IsPending()) SetState(GAME_MAIN_ITEMGET);
    int page = 0;
    if (IsPlayerDead()) {
      // A death wins over an item shown in the same frame.
      SetState(GAME_MAIN_DEAD);
    } else if (!held) {
      if (mMediator.mStaffRollRoom != 0) {
        StaffRollCheck();
      } else if (CheckPauseRequest(&page) && mState == GAME_MAIN_MAIN && gFadeControl.IsEnd() != 0) {
        // Cleared only when a request is accepted, so a window deactivated during a fade still
        // pauses the game once the fade has ended.
        gAppli.mWindowDeactivated = 0;
        mPausePage = 0;
        mStatusPage = page;
        SetState(page == 0 ? GAME_MAIN_PAUSE : GAME_MAIN_STATUS);
      }
    }
    gAppli.GetView().UpdateVib();
    gAppli.GetView().Compose();
    // Leaving the main state or starting an event scene cancels the caption for good; it does not
    // resume afterwards.
    if (mState == GAME_MAIN_MAIN && event->mSceneActive == 0) {
      CaptionUpdate();
    } else {
      mCaption.active = 0;
      mCaption.floorMode = 0;
    }
  }
  // The message state is spared because it still needs the open message; other states start with
  // it closed.
  if (mState != GAME_MAIN_MAIN && mState != GAME_MAIN_MESSAGE) gMessage.Close();
}

// ---- The room caption ----
CSceneGameMain::SCaption CSceneGameMain::StartCaption(int room, bool palace) {
  SCaption caption{};
  // At most one mode is on: the palace takes the floor caption, an ordinary room below the limit
  // its name, and other rooms get none.
  caption.active = room < CAPTION_ROOMS_BELOW && !palace ? 1 : 0;
  caption.floorMode = palace ? 1 : 0;
  caption.timer = CAPTION_TIMER;
  caption.brightness = CAPTION_BRIGHTNESS;
  caption.x = CAPTION_X;
  return caption;
}

// Fills the draw data from the present values and then steps them, so a timer of 1 still draws
// once and the next call switches the caption off. The output is untouched when the result is
// false.
bool CSceneGameMain::CaptionFrame(SCaption* caption, int room, SCaptionDraw* out) {
  if (caption->active == 0 && caption->floorMode == 0) return false;
  if (caption->timer < 1) {
    caption->active = 0;
    caption->floorMode = 0;
    return false;
  }
  const bool floor = caption->floorMode != 0;
  out->message = floor ? CAPTION_FLOOR_MESSAGE : CAPTION_ROOM_MESSAGE + room;
  out->x = caption->x;
  out->y = CAPTION_Y;
  // Multiplying copies the brightness into the three low bytes to make a grey: 0x40 gives
  // 0x80404040. The top byte stays 0x80, so the caption darkens without changing that byte.
  out->colour = 0x80000000u | caption->brightness * 0x010101u;
  out->size = floor ? CAPTION_FLOOR_SIZE : CAPTION_ROOM_SIZE;
  if (caption->brightness > 0) --caption->brightness;
  // The text stands still until the timer falls below the limit, then moves left by one step a
  // frame.
  if (caption->timer < CAPTION_SLIDE_BELOW) caption->x = static_cast<int16_t>(caption->x - CAPTION_SLIDE_STEP);
  --caption->timer;
  return true;
}

void CSceneGameMain::CaptionUpdate() {
  SCaptionDraw draw;
  if (!CaptionFrame(&mCaption, mRoomNo, &draw)) return;
  // The counter goes into number slot 0 before the draw, so the floor message shows the present
  // value.
  if (mCaption.floorMode != 0) gMessage.SetNumber(0, Event()->GetPalaceCounter());
  gMessage.DrawMessage(draw.message, draw.x, draw.y, draw.colour, draw.size, CAPTION_PRIORITY, true);
}

// ---- The game context ----
bool IsGameMainRunning() {
  const CGameMediator* mediator = GetGameContext();
  // False between rooms as well, because Term takes the context away.
  return mediator != nullptr && mediator->mpScene != nullptr && mediator->mpScene->GetState() == GAME_MAIN_MAIN;
}

// The fields start at zero and are filled as far as the objects exist, so a caller must look at
// exists and hasPlayer before reading meaning into a zero.
GameSoundContext GameGetSoundContext() {
  GameSoundContext context{};
  const CGameMediator* mediator = GetGameContext();
  if (mediator == nullptr) return context;
  context.exists = true;
  const CPlayer* player = mediator->mpPlayer[PL_MAIN];
  context.hasPlayer = player != nullptr;
  if (player != nullptr) {
    context.playerForm = player->GetTransformedFlag();
    context.playerFlag = player->mTimeControlHold;
  }
  context.playByte = mediator->mEventLock;
  // Nonzero in the staff roll room or once the boss has transformed; the two cases cannot be told
  // apart by testing for nonzero.
  context.flag = mediator->mStaffRollRoom | mediator->mBossTransformed;
  return context;
}
