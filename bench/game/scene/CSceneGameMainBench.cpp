// The game-main scene's in-room frame without the works: the door events over 12 doors and 32
// areas (the player stands outside them all), the event script over a block of 200 events whose
// conditions fail, the enemy sets, the effect system, the collision frame around an empty move pass,
// the cameras, the play time and the difficulty, the item, death and pause checks and the view.
// The room is entered through the message wait instead of being built; the player is a test
// character outside the work lists.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/RoomEvents.h"
#include "game/core/CAppli.h"
#include "game/core/CDifficult.h"
#include "game/event/CEvent.h"
#include "game/event/CEventMission.h"
#include "game/core/CGameLoader.h"
#include "game/core/CGameW.h"
#include "game/event/CMapData.h"
#include "game/scene/CSceneGameMain.h"
#include "game/core/GameMemory.h"
#include "high/work/CWorkMove.h"
#include "high/work/HighStatics.h"
#include "rigs/FakePlayer.h"

namespace {

void GameMainRoomFrame(benchmark::State& state) {
  if (!GameMemReady()) GameMemInit();
  if (GameHeap(0).size == 0) GameHeapInit();
  HighInitStatics();
  gWorkMove.Init();

  CGameW world;
  CEventMission event;
  CGameLoader loader;
  CDifficult difficult;
  CMapData map;
  world.mpEventMission = &event;
  world.mpGameLoader = &loader;
  world.mpDifficult = &difficult;
  world.mpMapData = &map;
  event.mpGameW = &world;
  event.SetGameLoader(&loader);
  loader.SetEventMission(&event);
  std::vector<uint8_t> file = bench::QuietEventFile();
  if (!event.AttachEventFile(file.data(), static_cast<uint32_t>(file.size()))) {
    state.SkipWithError("the event file was refused");
    return;
  }
  gAppli.mpGameW = &world;
  event.SetNext(NEXT_SCENE_ROOM, 100, 0);

  auto scene = std::make_unique<CSceneGameMain>();
  scene->Init();
  auto player = std::make_unique<rigs::FakePlayer>(0);
  player->mPos = FVECTOR{0.0f, 10.0f, 5000.0f, 1.0f};
  scene->GetMediator().mpPlayer[PL_MAIN] = player.get();
  event.SetLinks(scene.get(), &scene->GetEnemySetCtrl(), nullptr);
  event.BeginRoom(100);
  event.SetScene(EVS_ROOM, 100);
  event.EnterBlock();
  const std::string doors = bench::FarDoors();
  const std::vector<uint8_t> areas = bench::FarAreas();
  CEvent* doorEvent = scene->GetDoorEvent();
  doorEvent->mpEventMission = &event;
  doorEvent->Init(doors.data(), static_cast<uint32_t>(doors.size()), areas.data(), static_cast<uint32_t>(areas.size()),
                  -1);
  // The message wait ends at once: the room plays.
  scene->RequestMessage();
  scene->Update();
  if (scene->GetState() != GAME_MAIN_MAIN) {
    state.SkipWithError("the room does not play");
    return;
  }
  for (auto _ : state) {
    scene->Update();
    benchmark::DoNotOptimize(scene->GetState());
  }
  state.counters["state"] = scene->GetState();

  scene->GetMediator().mpPlayer[PL_MAIN] = nullptr;
  player.reset();
  scene->Term();
  scene.reset();
  gAppli.mpGameW = nullptr;
  HighInitStatics();
}
BENCHMARK(GameMainRoomFrame);

}  // namespace
