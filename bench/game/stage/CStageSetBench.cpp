// A frame of a room's stage sets: 64 sets read from a set text (40 plain gimmicks with collision
// and see-through fading, 16 breakables, 8 closed seals with guardians; 32 of the plain gimmicks
// fixed to another set, which they search every frame) moved in a collision frame, then 100
// look-ups by number and the count of unbroken breakables, as the event script and the head-up
// display make them.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "bench/BenchEnv.h"
#include "bench/game/stage/StageSetBenchData.h"
#include "bench/game/stage/StageRoom.h"
#include "game/stage/CStageSet.h"
#include "game/stage/passage/CStageSetSeal.h"
#include "high/work/CWorkMove.h"
#include "formats/DemoPackageWriter.h"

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
  return formats::WriteDataPackage(items);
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
  bench::StageRoom room(FVECTOR{900.0f, 0.0f, 600.0f, 1.0f});
  const int sets = room.ReadSets(SetText(), SetModels());
  for (CStageSet* set = CStageSet::IterateStartNo(-1); set != nullptr; set = CStageSet::IterateNextNo()) {
    if (set->mType == SSTYPE_SEAL) static_cast<CStageSetSeal*>(set)->SealOn(0, 0);
  }
  if (sets != 64) {
    state.SkipWithError("the set text did not build its 64 sets");
    return;
  }
  int found = 0;
  for (auto _ : state) {
    room.MoveSets();
    for (int i = 0; i < 100; ++i) found += CStageSet::SearchStageSet(100 + (i * 7) % 64, SSTYPE_ANY) != nullptr;
    found += CStageSet::CountBreakRest();
  }
  benchmark::DoNotOptimize(found);
  state.counters["sets"] = sets;

  room.KillSets();
  room.End();
}
BENCHMARK(BM_StageSetFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
