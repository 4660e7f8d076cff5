// A frame of a room's stage sets: 64 sets read from a set text (40 plain gimmicks with collision
// and see-through fading, 16 breakables, 8 closed seals with guardians; 32 of the plain gimmicks
// fixed to another set, which they search every frame) moved in a collision frame, then 100
// look-ups by number and the count of unbroken breakables, as the event script and the head-up
// display make them.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/BenchEnv.h"
#include "bench/game/stage/StageSetBenchData.h"
#include "game/core/CAppli.h"
#include "game/core/CGameMediator.h"
#include "game/event/CEventMission.h"
#include "game/stage/CStageSet.h"
#include "game/stage/CStageSetSeal.h"
#include "game/world/CCollisionGame.h"
#include "high/work/CView.h"
#include "high/work/CWorkMove.h"
#include "tests/support/DemoPackageWriter.h"
#include "tests/support/FakePlayer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Model 0: 4 joints with a looping motion; 1: a scene model (the seal); 2: a guardian of 6 bones.
Bytes SetModels() {
  std::vector<std::optional<Bytes>> items(30);
  items[0] = bench::StageModel(4, "MOD ");
  items[1] = bench::StageMotions();
  items[10] = bench::StageModel(1, "SCM ");
  items[20] = bench::StageModel(6, "MOD ");
  items[21] = bench::StageMotions();
  return test::WriteDataPackage(items);
}

std::string SetText() {
  std::string text = "# GAME\n";
  for (int i = 0; i < 40; ++i) {
    const int x = (i % 8) * 300;
    const int z = (i / 8) * 300;
    text += "# SET " + std::to_string(100 + i) + " STAY model 0 pos " + std::to_string(x) + " 0 " + std::to_string(z) +
            " hit box 0 50 0 60 50 60 alpha on";
    // Every other one rides on a breakable, found by its number each frame.
    if (i % 5 < 4 && i < 40) text += " const " + std::to_string(200 + i % 16) + " -1";
    text += "\n";
  }
  for (int i = 0; i < 16; ++i) text += "# SET " + std::to_string(200 + i) + " BREAK model 0 vital 5 material 2\n";
  for (int i = 0; i < 8; ++i) text += "# SET " + std::to_string(300 + i) + " SEAL model 1 bmodel 2\n";
  return text + "#";
}

void BM_StageSetFrame(benchmark::State& state) {
  bench::StartWorkFrame();
  CGameMediator room;
  CCollisionGame collisionGame;
  CEventMission event;
  room.mpCollisionGame = &collisionGame;
  room.mpEvent = &event;
  gAppli.mpGameContext = &room;
  event.BeginRoom(100);
  auto player = std::make_unique<test::FakePlayer>(0);
  room.mpPlayer[PL_MAIN] = player.get();
  player->mPos = FVECTOR{900.0f, 0.0f, 600.0f, 1.0f};
  CCamera camera;
  camera.Init();
  camera.mEye = FVECTOR{900.0f, 400.0f, -800.0f, 1.0f};
  camera.mTarget = FVECTOR{900.0f, 0.0f, 600.0f, 1.0f};
  camera.CalcMatrix();
  CView view;
  view.Init(0);
  view.SetCamera(&camera);
  CView::SetCurrent(&view);

  Bytes package = test::WriteDataPackage(
      {Bytes(16, 0), bench::StageTextures(), std::nullopt, std::nullopt, test::TextBytes(SetText()), SetModels()});
  CStageSetSetup reader;
  reader.Read(package.data(), static_cast<uint32_t>(package.size()), 0);
  int sets = 0;
  for (CStageSet* set = CStageSet::IterateStartNo(-1); set != nullptr; set = CStageSet::IterateNextNo()) {
    ++sets;
    if (set->mType == SSTYPE_SEAL) static_cast<CStageSetSeal*>(set)->SealOn(0, 0);
  }
  if (sets != 64) {
    state.SkipWithError("the set text did not build its 64 sets");
    return;
  }
  int found = 0;
  for (auto _ : state) {
    collisionGame.BeginFrame();
    gWorkMove.MoveList(STAGE_SET_WORK_LIST);
    collisionGame.EndFrame();
    gWorkMove.PostMoveList(STAGE_SET_WORK_LIST);
    for (int i = 0; i < 100; ++i) found += CStageSet::SearchStageSet(100 + (i * 7) % 64, SSTYPE_ANY) != nullptr;
    found += CStageSet::CountBreakRest();
    for (int list = 0; list < 64; ++list) gWorkMove.ClearDrawRequest(list);
  }
  benchmark::DoNotOptimize(found);
  state.counters["sets"] = sets;

  gWorkMove.KillList(STAGE_SET_WORK_LIST);
  gWorkMove.MoveList(STAGE_SET_WORK_LIST);
  gWorkMove.MoveList(STAGE_SET_WORK_LIST);
  CView::SetCurrent(nullptr);
  player.reset();
  gAppli.mpGameContext = nullptr;
  bench::EndEffectWorks();
}
BENCHMARK(BM_StageSetFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
