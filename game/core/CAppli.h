#pragma once
// The application object: the game's top-level object, one static instance. It is the scene
// factory of both scene managers and owns the root scene manager, the main view, the
// loading-screen animation, a text display of its own and the yes/no prompt the menus share.
// Each frame it runs a small state machine: boot (system font, system sound data and loading
// picture, the block heaps, the system sound bank), running (one frame of the scene chain,
// drawn and handed to the rendering layer) and, once the scene chain has ended, shutdown.
#include <cstdint>

#include "game/core/CNowLoading.h"
#include "game/scene/CSceneFactoryApp.h"
#include "game/scene/CSceneMgrRoot.h"
#include "game/core/GameServices.h"
#include "high/text/CMessage.h"
#include "high/work/CView.h"
#include "low/Vu0.h"

struct CGameMediator;
struct SLoadOne;
class CGameW;
class CLightMgr;

enum : uint8_t {
  APPLI_STATE_BOOT = 0,
  APPLI_STATE_RUN = 1,
  APPLI_STATE_SHUTDOWN = 2,
};

// Boot steps; the last is where a start without its data waits.
enum : uint8_t {
  APPLI_BOOT_CHECK = 0,
  APPLI_BOOT_SYSTEM_DATA = 1,
  APPLI_BOOT_HEAPS = 2,
  APPLI_BOOT_BANK = 3,
  APPLI_BOOT_TRANSFER = 4,
  APPLI_BOOT_DONE = 5,
  APPLI_BOOT_MISSING_DATA = 6,
};

// Scene kinds, written by the special scenes' Init and Term.
enum : int32_t {
  SCENE_KIND_NORMAL = 0,
  SCENE_KIND_DEMO = 1,
  SCENE_KIND_OPENING = 2,
  SCENE_KIND_ENDING = 3,
  SCENE_KIND_RESULT = 4,
  SCENE_KIND_RESULT_END = 5,
};

// Results of CAppli::MoveYesNo.
enum : int {
  YESNO_NONE = 0,
  YESNO_YES = 1,
  YESNO_NO = 2,
  YESNO_CANCEL = -1,
};

constexpr int APPLI_GRACE_FRAMES = 120;
constexpr int APPLI_CONNECTED_MAX = 40;
constexpr int APPLI_CONNECTED_SHOWN_BELOW = 20;
// Brightness above this is drawn as 87.
constexpr int APPLI_BRIGHTNESS_MAX = 88;
constexpr uint32_t APPLI_LOADING_PICTURE_BYTES = 33856;

class CAppli : public CSceneFactoryApp {
 public:
  constexpr CAppli() = default;
  ~CAppli() = default;
  CAppli(const CAppli&) = delete;
  CAppli& operator=(const CAppli&) = delete;

  void Init();
  // The per-frame step; begins with the middleware service.
  void Update();
  void UpdateBoot();
  // One step of the boot data load; true when done.
  [[nodiscard]] bool LoadSystemData();
  void UpdateRun();
  void UpdateShutdown();

  // Opens the prompt: with a message number the words are centred under the message. Returns
  // the y the words are drawn at.
  int StartYesNo(int x, int y, int msgNo);
  // YESNO_NONE while inactive or undecided, else the answer (the prompt closes).
  int MoveYesNo();
  // out x, y, z: the point's whole screen pixels through the main view (w as projected).
  void WorldToScreen(IVECTOR* out, const FVECTOR* in) const;
  // The window became inactive: the game-main scene opens its pause screen.
  void RequestFocusPause() { mWindowDeactivated = 1; }

  static void ApplySoundType();
  static void ApplyVolume();

  // The brightness overlay (eight tiles over the screen).
  static void DrawBrightness(int brightness);

  CSceneMgrRoot& GetRootScene() { return mRoot; }
  CView& GetView() { return mView; }
  // The scenes switch the loading animation on and off.
  CNowLoading& GetNowLoading() { return mNowLoading; }
  uint32_t GetFrameCounter() const { return mFrameCounter; }

  int32_t mPartState = 0;        // a boss's part state handed to the cutscene after it
  uint8_t mState = APPLI_STATE_BOOT;
  uint8_t mStep = 0;
  uint8_t mLoadStep = 0;
  int16_t mCountdown = 0;
  int32_t mSceneKind = SCENE_KIND_NORMAL;

  // Frame-end flags.
  uint8_t mCaptureRequest = 0;
  uint8_t mFrozen = 0;
  uint8_t mCaptureFront = 0;
  uint8_t mMenuOnly = 0;

  // Controller watch.
  uint8_t mStartUpBusy = 0;        // set at the end of boot, cleared by the boot scene
  uint8_t mPadHold = 0;
  uint8_t mPadMessageShown = 0;
  uint8_t mLoadingSuppression = 0; // set by the loading-screen animation while it runs
  uint8_t mWindowDeactivated = 0;
  int8_t mConnectedCount = 0;      // 0..40
  int16_t mGraceTimer = APPLI_GRACE_FRAMES;

  // The yes/no prompt.
  uint8_t mYesNoActive = 0;
  uint8_t mYesNoCursor = 1;        // 0 "Yes", 1 "No"
  int32_t mYesNoX = 0;
  int32_t mYesNoY = 0;

  CGameMediator* mpGameContext = nullptr;  // set by the game-main scene, null outside a room
  CGameW* mpGameW = nullptr;               // set by the mission scene
  CLightMgr* mpLightMgr = nullptr;         // set by the game-main and cutscene scenes

 private:
  void WatchController();
  void DrawControllerMessage();
  void EndFrame();
  // The boot's first step: the files the boot reads; false (reported) when some are missing.
  bool CheckData();
  // A read of a boot file into a buffer of that size; false (reported) when it does not fit.
  [[nodiscard]] bool ReadBootFile(int fileNo, void* buffer, uint32_t bufferSize);
  void UploadSystemBank();
  void EnterMissingData(const char* what);

  CView mView;
  uint32_t mFrameCounter = 0;
  CNowLoading mNowLoading;
  CMessage mMessage;  // the application's own text display
  CSceneMgrRoot mRoot;
  SLoadOne* mpSystemBank = nullptr;
};

extern CAppli gAppli;

// The game context of the current room; null outside a mission room.
CGameMediator* GetGameContext();
