// The game-main scene's in-room frame without the works: the door events over 12 doors and 32
// areas (the player stands outside them all), the event script over a block of 200 events whose
// conditions fail, the enemy sets, the effect system, the collision frame around an empty move pass,
// the cameras, the play time and the difficulty, the item, death and pause checks and the view.
// The room is entered through the message wait instead of being built; the player is a test
// character outside the work lists.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/CAppli.h"
#include "game/CDifficult.h"
#include "game/CEvent.h"
#include "game/CEventMission.h"
#include "game/CGameLoader.h"
#include "game/CGameW.h"
#include "game/CMapData.h"
#include "game/CSceneGameMain.h"
#include "game/EventScript.h"
#include "game/GameMemory.h"
#include "high/CWorkMove.h"
#include "high/HighStatics.h"
#include "tests/support/FakePlayer.h"

namespace {

std::vector<uint8_t> EventFile() {
  std::vector<uint8_t> script;
  EventScriptAppend(&script, 3, {100, 0});
  EventScriptAppend(&script, 7, {100});
  EventScriptAppend(&script, 13, {0, -1});
  EventScriptAppend(&script, 14, {});
  for (int i = 0; i < 200; ++i) {
    EventScriptAppend(&script, 13, {0, i % 100});
    EventScriptAppend(&script, 16, {i % 32});
    EventScriptAppend(&script, 44, {1});
    EventScriptAppend(&script, 103, {0});
    EventScriptAppend(&script, 61, {1});
    EventScriptAppend(&script, 49, {});
    EventScriptAppend(&script, 14, {});
  }
  EventScriptAppend(&script, 8, {});
  EventScriptAppend(&script, 1, {});
  // The file: one script behind the offset table at 16.
  std::vector<uint8_t> file(20, 0);
  file[6] = 1;
  const uint32_t table = 16;
  const uint32_t at = 20;
  std::memcpy(&file[8], &table, 4);
  std::memcpy(&file[16], &at, 4);
  file.insert(file.end(), script.begin(), script.end());
  return file;
}

std::string Doors() {
  std::string doors;
  for (int d = 0; d < 12; ++d) {
    const std::string x = std::to_string(1000 * (d + 1));
    doors += "# DOOR " + std::to_string(d) + " Type BtnOff BoxIn 0 " + x + " 0 0 100 300 100 30 BoxLoad -1 0 NextRoom 101\n";
  }
  return doors + "# END";
}

std::vector<uint8_t> Areas() {
  std::vector<uint8_t> areas(EVENT_AREA_HEADER + EVENT_AREA_RECORD * 32, 0);
  areas[6] = 32;
  for (int i = 0; i < 32; ++i) {
    uint8_t* r = areas.data() + EVENT_AREA_HEADER + EVENT_AREA_RECORD * i;
    const float x = -1000.0f * static_cast<float>(i + 1);
    const float corners[4][2] = {{x + 100, 100}, {x + 100, -100}, {x - 100, -100}, {x - 100, 100}};
    for (int c = 0; c < 4; ++c) {
      const float v[4] = {corners[c][0], 0.0f, corners[c][1], 1.0f};
      std::memcpy(r + 32 + 16 * c, v, 16);
    }
    const float height = 500.0f;
    std::memcpy(r + 96, &height, 4);
  }
  return areas;
}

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
  std::vector<uint8_t> file = EventFile();
  if (!event.AttachEventFile(file.data(), static_cast<uint32_t>(file.size()))) {
    state.SkipWithError("the event file was refused");
    return;
  }
  gAppli.mpGameW = &world;
  event.SetNext(NEXT_SCENE_ROOM, 100, 0);

  auto scene = std::make_unique<CSceneGameMain>();
  scene->Init();
  auto player = std::make_unique<test::FakePlayer>(0);
  player->mPos = FVECTOR{0.0f, 10.0f, 5000.0f, 1.0f};
  scene->GetMediator().mpPlayer[PL_MAIN] = player.get();
  event.SetLinks(scene.get(), &scene->GetEnemySetCtrl(), nullptr);
  event.BeginRoom(100);
  event.SetScene(EVS_ROOM, 100);
  event.EnterBlock();
  const std::string doors = Doors();
  const std::vector<uint8_t> areas = Areas();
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
