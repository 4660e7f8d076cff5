#pragma once
// The road of the whole-game benchmarks from the program's start to a room of the sample's
// mission: the title's "new game", the mission-start card answered, the room running with every
// load done.
#include "game/core/CAppli.h"
#include "game/core/CLoadCtrl.h"
#include "game/scene/CSceneFactoryApp.h"
#include "game/scene/CSceneGameMain.h"
#include "game/scene/CSceneStartMenu.h"
#include "game/ui/front/CUIDTitle.h"
#include "gs/GsDevice.h"
#include "sample/SampleInstall.h"
#include "rigs/GameRun.h"
#include "win32/WinFrame.h"

namespace bench {

inline bool TitleUp() {
  if (rigs::GameRun::Scene() != SCENE_STARTMENU) return false;
  auto* menu = static_cast<CSceneStartMenu*>(gAppli.GetRootScene().GetScene());
  return menu->GetMenuState() == 1 && menu->GetStep() == 2 && menu->GetTitle() != nullptr;
}

inline bool InRoom(int number) {
  CSceneGameMain* room = rigs::GameRun::Room();
  return room != nullptr && room->GetRoomNo() == number && room->GetState() == GAME_MAIN_MAIN && gLoadCtrl.IsAllIdle();
}

// From the start to the first room through the title's "new game"; false when it does not come.
inline bool ToFirstRoom(rigs::GameRun& game) {
  if (game.RunUntil(TitleUp, 1200) < 0) return false;
  for (int i = 0; i < 8 && rigs::GameRun::Scene() == SCENE_STARTMENU; ++i) {
    auto* menu = static_cast<CSceneStartMenu*>(gAppli.GetRootScene().GetScene());
    if (menu->GetTitle() == nullptr || menu->GetTitle()->mChoice == TITLE_NEW_GAME) break;
    game.pad().Button(rigs::GameRun::kDecideButton, true);
    game.Frame();
    game.pad().Release();
    for (int k = 0; k < 6; ++k) game.Frame();
  }
  return game.RunPastMissionStart([] { return InRoom(sample::SAMPLE_FIRST_ROOM); }, 1200) >= 0;
}

// The frame loop's step with the device's scene closed: the game updates, the device draws
// nothing, and no model reaches the rendering layer.
inline void StepWithoutDrawing() {
  Gs_SetDrawEnable(0);
  WinFrameStep();
}

}  // namespace bench
