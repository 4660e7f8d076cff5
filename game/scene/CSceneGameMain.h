#pragma once
// The game-main scene (scene 5 of the in-mission chain) plays one room of a mission: it builds the
// room (stage, player, cameras, lights, items, enemies, head-up display, effects), runs the
// in-room frame in which everything acts, and leaves the room through its other states: the door,
// the pause screen and the screens it opens, the death with the continue screen, the item get, a
// message, the customize shop. Every way out passes the room teardown and ends in the end state,
// whose result the in-mission chain turns into the next scene. A new scene is made for every room.
//
// While it lives the scene publishes its game mediator record as the game context and its light
// manager as the application's current one. The event script and the game objects reach it through
// the requests below.
#include <cstdint>

#include "game/camera/CCameraBoss.h"
#include "game/camera/CCameraCtrl.h"
#include "game/camera/CCameraMiniDemo.h"
#include "game/camera/CCameraPlayer.h"
#include "game/world/CCollisionGame.h"
#include "game/item/CCustomize.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/event/CEvent.h"
#include "game/core/CGameMediator.h"
#include "game/item/CItemGet.h"
#include "game/core/CLoadSE.h"
#include "game/scene/CMisSelect.h"
#include "game/scene/COption.h"
#include "game/scene/CStatus.h"
#include "game/event/RoomData.h"
#include "high/model/CLightMgr.h"
#include "high/work/CScene.h"
#include "high/work/CWorkRef.h"
#include "high/screen/CScrEfcGenerator.h"
#include "low/KernelCHeapFrame.h"

class CEventMission;
class CGameW;
class CPlayer;
class CStage;
class CUIDCockpit00;
class CUIDCockpit02;
class CUIDGoldOrb;
class CUIDPause;
class CUIDStylishCombo;
struct SLoadOneGame;

// States.
enum : int32_t {
  GAME_MAIN_INIT = 0,
  GAME_MAIN_MAIN = 1,
  GAME_MAIN_DOOR = 2,
  GAME_MAIN_PAUSE = 3,
  GAME_MAIN_STATUS = 4,
  GAME_MAIN_OPTIONS = 5,
  GAME_MAIN_DEAD = 6,
  GAME_MAIN_ITEMGET = 7,
  GAME_MAIN_MESSAGE = 8,
  GAME_MAIN_CUSTOMIZE = 9,
  GAME_MAIN_SAVE = 10,
  GAME_MAIN_DELETE = 11,
  GAME_MAIN_END = 12,
  GAME_MAIN_STATE_NUM = 13,
};

// Door kinds (RequestDoor): the screen fades to black; the door screen effect; the frozen picture
// breaks; the screen fades to white; the door screen effect's second form.
enum : int {
  DOOR_FADE_NORMAL = 0,
  DOOR_FADE_ROOM = 1,
  DOOR_FADE_RESULT = 2,
  DOOR_FADE_WHITE = 3,
  DOOR_FADE_SECRET = 4,
};

// Leave kinds: the scene's result, the in-mission chain's next scene. Anything else gives 1 (the
// mission ends toward the start menu).
enum : int32_t {
  GAME_MAIN_LEAVE_FAILED = 1,
  GAME_MAIN_LEAVE_ROOM = 2,
  GAME_MAIN_LEAVE_DEMO = 3,
  GAME_MAIN_LEAVE_MISSION_START = 4,
  GAME_MAIN_LEAVE_RESULT = 5,
  GAME_MAIN_LEAVE_GAME_OVER = 6,
  GAME_MAIN_LEAVE_RETRY = 7,
  GAME_MAIN_LEAVE_QUIT = 8,
};

// Event pause bits (SetEventPause).
enum : int {
  EVENT_PAUSE_PLAYER = 0x1,
  EVENT_PAUSE_PLAYER_HIDE = 0x2,
  EVENT_PAUSE_ENEMY = 0x4,
  EVENT_PAUSE_ENEMY_HIDE = 0x8,
  EVENT_PAUSE_ITEM = 0x10,
  EVENT_PAUSE_ITEM_HIDE = 0x20,
  EVENT_PAUSE_PLAYER_HIDDEN = 0x40,
  EVENT_PAUSE_NO_SHADOW = 0x80,
  EVENT_PAUSE_LETTERBOX_ON = 0x400,
  EVENT_PAUSE_LETTERBOX_OFF = 0x800,
};

// Work lists the scene pauses, moves and empties.
enum : int {
  WORK_LIST_ITEM = 4,
  WORK_LIST_PLAYER = 5,
  WORK_LIST_ENEMY = 6,
  WORK_LIST_ENEMY_PARTS = 9,
  WORK_LIST_DOOR_EFFECT = 14,
  WORK_LIST_SCREEN = 44,
  WORK_LIST_ROOM_LAST = 62,  // lists 0 to 62 end with the room; 63 holds the screen break
};

// The stream fader of the scene's own fades (the music manager and the options use the others).
constexpr int GAME_MAIN_FADER = 1;
// The room that loads the data of character type 1 beside the player's.
constexpr int KESRIN_ROOM = 421;

// The room caption: the room's name, or in the palace the floor.
constexpr int CAPTION_ROOM_MESSAGE = 30000;
constexpr int CAPTION_FLOOR_MESSAGE = 12602;
constexpr int CAPTION_TIMER = 360;
constexpr int CAPTION_BRIGHTNESS = 200;
constexpr int CAPTION_X = 35;
constexpr int CAPTION_Y = 200;
constexpr int CAPTION_SLIDE_BELOW = 240;
constexpr int CAPTION_SLIDE_STEP = 3;
constexpr int CAPTION_ROOM_SIZE = 16;
constexpr int CAPTION_FLOOR_SIZE = 32;
constexpr int CAPTION_ROOMS_BELOW = 600;
constexpr uint32_t CAPTION_PRIORITY = 0xfffff2;

// The room's stage-effect sets of the pause screen's background and the remembered effects.
constexpr int PAUSED_EFFECT_MAX = 16;

class CSceneGameMain : public CScene {
 public:
  CSceneGameMain();
  ~CSceneGameMain() override;

  void Init() override;
  void Term() override;
  int Update() override;
  void Draw() override {}

  // ---- Requests of the event script and the game objects ----
  // The door state with the door kind (0..4).
  void RequestDoor(int doorKind);
  // The customize state with the shop page.
  void RequestCustomize(int page);
  // The message state: the room waits until the message window is closed.
  void RequestMessage();
  // The player to start position n of the room (entry 0 when n is out of range; the player stays
  // where it is without any entry).
  void SetPlayerStart(int position);
  // An in-game scene begins: mode 0 pauses work list 4; mode 1 also pauses and hides the players.
  void BeginEvent(int mode);
  // The pause and letterbox bits of an in-game scene (EVENT_PAUSE_...).
  void SetEventPause(int flags);
  // The in-game scene ends; with keepMiniDemo the mini-demo camera stays current.
  void EndEvent(uint8_t keepMiniDemo);
  void StartMiniDemo(int number);
  void StartMiniDemoEx(int number);
  bool IsMiniDemoEnd();
  void HoldCamera();
  void ReleaseCamera();
  void SetLightEnable(int light, uint8_t value);
  // Angles in radians; a negative elevation, distance or lock-on distance keeps the current one;
  // a field of view above 0 is applied.
  void SetPlayerCamera(float elevation, float distance, float lockOnDistance, float fov);
  // The player camera placed behind the player's yaw + angle (radians); it becomes the camera the
  // view looks through (a flight being shown stops).
  void SetPlayerCameraYaw(float angle);
  // The room's screen-effect generator switches to set n.
  int SetEffectSet(int set);
  CEvent* GetDoorEvent();
  // Whether a pause (page 0) or a status shortcut (pages 1 to 4) is asked for this frame.
  bool CheckPauseRequest(int* page);

  // ---- Queries ----
  int32_t GetState() const { return mState; }
  uint8_t GetStep() const { return mStep; }
  int32_t GetRoomNo() const { return mRoomNo; }
  int32_t GetStartPosNo() const { return mStartPosNo; }
  int32_t GetDoorKind() const { return mDoorKind; }
  int32_t GetLeaveKind() const { return mLeaveKind; }
  int32_t GetResult() const { return mResult; }
  // The continue dialog while a death asks for it, else null.
  CUIDGoldOrb* GetContinueDialog() const { return mpGoldOrb; }
  // The head-up display while the room shows it, else null.
  CUIDCockpit00* GetHud() const;
  uint8_t IsCameraHold() const { return mCameraHold; }
  uint8_t IsMiniDemoActive() const { return mMiniDemoActive; }
  // The teardown runs (the enemy-set control then skips its kill bookkeeping).
  bool IsDeleting() const { return mState == GAME_MAIN_DELETE; }
  CGameMediator& GetMediator() { return mMediator; }
  CLightMgr& GetLightMgr() { return mLightMgr; }
  CScrEfcGenerator& GetScrEfcGenerator() { return mScrEfcGenerator; }
  const CStartPosData& GetStartPositions() const { return mStartPos; }
  const CStaticLightSet& GetStaticLights() const { return mStaticLights; }
  CEnemySetCtrl& GetEnemySetCtrl() { return mEnemySetCtrl; }
  CItemGet& GetItemGet() { return mItemGet; }
  CCameraPlayer& GetPlayerCamera() { return mCameraPlayer; }
  const CLoadSE& GetLoadSE() const { return mLoadSE; }

  // The caption as it is drawn this frame.
  struct SCaption {
    uint8_t active;
    uint8_t floorMode;
    uint8_t brightness;
    int16_t timer;
    int16_t x;
  };
  const SCaption& GetCaption() const { return mCaption; }
  // What the caption frame draws: a message at (x, y) in a grey of the brightness.
  struct SCaptionDraw {
    int message;
    int x;
    int y;
    uint32_t colour;
    int size;
  };
  // The caption's frame: false (and the caption stopped) once its timer has run out.
  static bool CaptionFrame(SCaption* caption, int room, SCaptionDraw* out);
  // Starts the caption of a room (none from room 600 on; the floor in palace mode).
  static SCaption StartCaption(int room, bool palace);

 private:
  using Handler = void (CSceneGameMain::*)();

  void SetState(int32_t state);
  CEventMission* Event() const;
  CPlayer* Player() const { return mMediator.mpPlayer[PL_MAIN]; }
  void ResetWorkRates();

  // ---- GAME_MAIN_INIT (CSceneGameMainRoom.cpp) ----
  void UpdateInit();
  bool RoomFilesReady();
  void ChooseSoundBanks();
  bool CreateStageAndPlayer();
  bool BuildRoom();
  // The set-up cannot go on: reported, and the room ends toward the start menu.
  void FailSetUp(const char* what);
  void* ConfigItem(int item, uint32_t* size) const;
  void* StageItem(int item, uint32_t* size) const;
  bool SetUpPlayer(const FVECTOR* position, float yaw);
  void SetUpEvent();
  void SetUpDoorEvents();
  void SetUpLights();
  void SetUpStage();
  void SetUpScreenEffects();
  void SetUpStartPosition();
  // Both player cameras behind the player as he faces `heading` (radians).
  void SetUpCameras(float heading);
  void SetUpItems();
  void SetUpEnemies();
  bool SetUpHud();
  bool SetUpEffects();
  void TearDownEffects();
  void SetUpSound();
  void HoldRoomFiles();
  void ReleaseRoomFiles();

  // ---- GAME_MAIN_MAIN (CSceneGameMain.cpp) ----
  void UpdateMain();
  bool IsPlayerDead() const;
  void StaffRollCheck();
  void CaptionUpdate();

  // ---- The other states (CSceneGameMainState.cpp) ----
  void UpdateDoor();
  void StartDoorEffect(int form);
  void StepDoorEffect();
  void UpdatePause();
  void StartPauseEffects();
  void ReleasePauseEffects();
  void PauseRunningEffects();
  void ResumePausedEffects();
  void CloseMenu();
  // The pause screen closes and the room ends toward `leaveKind`, its sound effects stopped.
  void LeavePause(int32_t leaveKind);
  void UpdateStatus();
  void UpdateSave();
  void UpdateOptions();
  void UpdateDead();
  void UpdateItemGet();
  void UpdateMessage();
  void UpdateCustomize();
  bool RebuildRoom();
  void UpdateDelete();
  // Runs a menu state's handler with the all-in-heap-2 switch on, then moves work list 44.
  void RunMenu(Handler handler);
  // The player (and the second player) store their equipment into the mission record and end.
  void EndPlayers();
  // The players end, then the stage; the event lets the head-up display go.
  void EndPlayersAndStage();
  void FadeStreams(int frames, int target);
  void FadeInStreams(int frames);
  // The room holds still under a screen, its music turned down and its sound effects faded out;
  // and plays on again.
  void SuspendPlay();
  void ResumePlay();

  CGameW* mpGameW = nullptr;
  int32_t mRoomNo = -1;
  int32_t mStartPosNo = 0;
  int32_t mState = GAME_MAIN_INIT;
  uint8_t mStep = 0;
  int32_t mResult = 0;
  int32_t mLeaveKind = GAME_MAIN_LEAVE_FAILED;
  int32_t mDoorKind = 0;
  int32_t mCounter = 0;
  CLightMgr mLightMgr;
  CGameMediator mMediator;
  CEvent mDoorEvent;
  CEnemySetCtrl mEnemySetCtrl;
  CStaticLightSet mStaticLights;
  CCameraCtrl mCameraCtrl;
  CCameraPlayer mCameraPlayer;
  CCameraBoss mCameraBoss;
  CCameraMiniDemo mCameraMiniDemo;
  CStage* mpStage = nullptr;  // the players are the mediator's
  CStartPosData mStartPos;
  uint8_t mMiniDemoActive = 0;
  uint8_t mCameraHold = 0;
  uint8_t mAreaShadowMode = 0;
  CCollisionGame mCollisionGame;
  // The head-up display ends with the room's works, on whichever way the room is left.
  TWorkRef<CUIDCockpit00> mpCockpit00;
  TWorkRef<CUIDCockpit02> mpCockpit02;
  TWorkRef<CUIDStylishCombo> mpStylishCombo;
  CUIDPause* mpPause = nullptr;
  CUIDGoldOrb* mpGoldOrb = nullptr;
  CScrEfcGenerator mScrEfcGenerator;
  // The door effect: its style (0 or 1), form (0 or 1) and second phase.
  uint8_t mDoorStyle = 0;
  uint8_t mDoorForm = 0;
  uint8_t mDoorPhase = 0;
  // The effects the pause and status screens paused, to be resumed as they were.
  SScrEfc* mpPausedEffect[PAUSED_EFFECT_MAX] = {};
  int32_t mPausedEffectNum = 0;
  CHeapFrame mScratchFrame;
  CLoadSE mLoadSE;
  CCustomize mCustomize;
  int32_t mCustomizePage = 0;
  FVECTOR mSavedPos{};
  float mSavedYaw = 0.0f;
  CStatus mStatus;
  int32_t mStatusPage = 0;
  CMisSelect mSavePrompt;
  COption mOption;
  CItemGet mItemGet;
  int32_t mPausePage = 0;
  SCaption mCaption{};
  // The scene holds the room's files; the effect system is set up for the room.
  uint8_t mFilesHeld = 0;
  uint8_t mEffectsUp = 0;
};

// 1: the next room fades in from white (a door of kind 3 left the last one).
extern uint8_t gGameMainWhiteFade;

CScene* CreateSceneGameMain(CHeapFrame* frame);
