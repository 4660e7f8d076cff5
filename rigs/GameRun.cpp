/*
 * Runs the whole program inside a test process and resets its global state afterwards. The
 * constructor sets the settings file and program path, then starts the game; each Frame call first
 * answers a waiting notice, then pumps the messages and paces. The static lookups go from the root
 * scene to the mission scene and on to the room, giving -1 or null where the chain stops. The
 * destructor ends the game and notes what its heaps still held before it resets them.
 */
#include "rigs/GameRun.h"

#include <unistd.h>

#include <cstdlib>
#include <utility>

#include "game/core/CAppli.h"
#include "game/core/GameMain.h"
#include "game/core/GameTables.h"
#include "game/scene/CSceneGame.h"
#include "game/scene/CSceneGameMain.h"
#include "game/scene/CSceneMisStart.h"
#include "game/ui/front/CUIDMissionStart.h"
#include "game/ui/popup/CUIDGoldOrb.h"
#include "game/ui/popup/CUIDItemGet.h"
#include "game/ui/UIDCommon.h"
#include "gs/GsDevice.h"
#include "gs/GsLayer.h"
#include "high/text/CMessageMgr.h"
#include "high/work/CLoad.h"
#include "high/work/CWorkMove.h"
#include "high/work/HighStatics.h"
#include "host/GraphicsDevice.h"
#include "host/ProgramPath.h"
#include "low/CriAdx.h"
#include "rigs/GameHeaps.h"
#include "rigs/HeapUse.h"
#include "rigs/PlatformReset.h"
#include "win32/WinAfs.h"
#include "win32/WinFileTable.h"
#include "win32/WinMain.h"
#include "win32/WinMemCard.h"
#include "win32/WinWindow.h"

namespace rigs {

namespace {

// Kept outside the run because a destructor adds to it; it grows with each run that leaves
// something held, until TakeHeldAtEnd empties it.
std::string gHeldAtEnd;

std::string CurrentFolder() {
  char folder[4096];
  return getcwd(folder, sizeof folder) != nullptr ? std::string(folder) : std::string(".");
}

}  // namespace

// The current folder is read before the start so that the destructor can go back to it; the
// registry variable and program path must also be in place before WinStartGame.
GameRun::GameRun(const std::string& installFolder)
    : pad_(std::make_unique<ScriptedPad>(ScriptedPad::OpenedByTheGame{})), program_(installFolder + "grm3se"), folder_(CurrentFolder()) {
  setenv("GRM3SE_REGISTRY", settings_.File("registry.ini").c_str(), 1);
  host::SetProgramPathForTest(program_.c_str());
  started_ = WinStartGame();
  WinPaceStart(&pacer_);
}

GameRun::~GameRun() {
  if (WinGetMainWindow() != nullptr) WinShutdown(WinGetMainWindow());
  // The program's own end (a second time does nothing), then what a new process would start with.
  GameExit();
  // Counted after the game has ended but before ResetGameMemory, which gives everything back and
  // would hide leftover blocks.
  const HeapUse held = HeapUse::Now();
  if (!held.Empty()) gHeldAtEnd += held.Text() + "\n";
  gAppli.mMenuOnly = 0;
  Gs_SetFrameMode(1);
  WinAfsReset();
  WinFileTableReset();
  WinMemCardReset();
  GameTablesReset();
  HighInitStatics();
  GameInitStatics();
  ResetGameMemory();
  // The stream handles are made once a program run: the next start makes its own.
  AdxtResetHandles();
  ResetPlatform();
  pad_.reset();
  host::SetProgramPathForTest(nullptr);
  host::SetCurrentFolder(folder_.c_str());
  unsetenv("GRM3SE_REGISTRY");
}

std::string GameRun::TakeHeldAtEnd() { return std::exchange(gHeldAtEnd, std::string()); }

bool GameRun::Frame() {
  if (ended_) return false;
  AnswerNotice();
  if (!WinPumpMessages(pacer_.late != 0)) {
    // As the program does once its frame loop has ended.
    GameExit();
    ended_ = true;
    return false;
  }
  WinPaceFrame(&pacer_, WinIsInPlay());
  return true;
}

// Decide is pressed in one call and released in the next, so a following notice gets a fresh
// press. The release comes before the other checks, as the room may be gone or answering turned
// off by then.
void GameRun::AnswerNotice() {
  if (noticePressed_) {
    pad_->Button(kDecideButton, false);
    noticePressed_ = false;
    return;
  }
  const CSceneGameMain* room = Room();
  if (!answerNotices_ || room == nullptr || room->GetState() != GAME_MAIN_ITEMGET) return;
  for (CWork* work = gWorkMove.GetHead(UID_WORK_LIST); work != nullptr; work = work->GetNext()) {
    const auto* notice = dynamic_cast<const CUIDItemGet*>(work);
    if (notice == nullptr || work->IsGone() || !notice->IsMessageShown()) continue;
    pad_->Button(kDecideButton, true);
    noticePressed_ = true;
    return;
  }
}

int GameRun::Scene() {
  const CScene* scene = gAppli.GetRootScene().GetScene();
  return scene != nullptr ? scene->mSceneId : -1;
}

int GameRun::MissionScene() {
  // Checked first because the cast to CSceneGame holds only for this scene number.
  if (Scene() != SCENE_GAME) return -1;
  const CScene* scene = static_cast<CSceneGame*>(gAppli.GetRootScene().GetScene())->GetSceneMgr().GetScene();
  return scene != nullptr ? scene->mSceneId : -1;
}

CSceneGameMain* GameRun::Room() {
  return MissionScene() == SCENE_GAMEMAIN
             ? static_cast<CSceneGameMain*>(static_cast<CSceneGame*>(gAppli.GetRootScene().GetScene())->GetSceneMgr().GetScene())
             : nullptr;
}

CUIDMissionStart* GameRun::MissionStartCard() {
  if (MissionScene() != SCENE_MISSTART) return nullptr;
  const auto* scene = static_cast<CSceneMisStart*>(static_cast<CSceneGame*>(gAppli.GetRootScene().GetScene())->GetSceneMgr().GetScene());
  CUIDMissionStart* card = scene->GetScreen();
  return card != nullptr && card->mPromptAttached != 0 && card->IsOpened() && card->GetResult() == 0 ? card : nullptr;
}

// Input and release alternate by the count's parity: with the choice not yet 1, call 1 pushes the
// hat left, call 2 only releases, and call 3 presses decide if the choice has become 1. Once the
// card is gone the pad is released a single time and the count returns to 0, leaving later input
// alone.
void GameRun::AnswerMissionStart(int* presses) {
  constexpr uint32_t kHatLeft = 27000;
  const CUIDMissionStart* card = MissionStartCard();
  if (card == nullptr) {
    if (*presses != 0) pad_->Release();
    *presses = 0;
    return;
  }
  pad_->Release();
  if (++*presses % 2 == 0) return;
  if (card->mChoice != 1) {
    pad_->Hat(kHatLeft);
  } else {
    pad_->Button(kDecideButton, true);
  }
}

CUIDGoldOrb* GameRun::ContinueDialog() {
  CSceneGameMain* room = Room();
  CUIDGoldOrb* dialog = room != nullptr ? room->GetContinueDialog() : nullptr;
  // Its smoke exists once the layouts are set up; a row mask once the menu takes input.
  return dialog != nullptr && dialog->mpSmoke != nullptr && dialog->mRowMask != 0 ? dialog : nullptr;
}

std::vector<uint32_t> GameRun::Pixels(int* width, int* height) const {
  host::GfxSurface* back = nullptr;
  std::vector<uint32_t> pixels;
  *width = 0;
  *height = 0;
  if (Gs_GetDevice() == nullptr || Gs_GetDevice()->GetBackBuffer(&back) != 0 || back == nullptr) return pixels;
  *width = 640;
  *height = 480;
  pixels.resize(640 * 480);
  // A failed read gives an empty vector although the size is already set, so callers must test the
  // vector. The surface is released either way.
  if (Gs_GetDevice()->ReadPixels(back, 0, 0, 640, 480, pixels.data()) != 0) pixels.clear();
  back->Release();
  return pixels;
}

}  // namespace rigs
