// A frame of the arena gimmicks together: the stake fence with the player among its stakes, the
// seven light stations (three of them lit, draining and shaking), the running mirror ring and a
// crystal puzzle of 24 crystals whose beam is traced again every frame, moved in a collision
// frame with drawing requests dropped. The counters give what the last frame held.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/BenchEnv.h"
#include "bench/game/stage/StageRoom.h"
#include "bench/game/stage/StageSetBenchData.h"
#include "game/stage/arena/CStageSetFence.h"
#include "game/stage/arena/CStageSetMirror.h"
#include "game/stage/arena/CStageSetVurazed.h"
#include "game/stage/puzzle/CStageSetCrystal.h"
#include "game/world/SAttackStatus.h"
#include "high/effect/CEffectMgr.h"
#include "rigs/ArenaSetModels.h"
#include "formats/EffectRecordWriter.h"
#include "rigs/TestActor.h"

namespace {

constexpr int kLayout = 3;  // 24 crystals
constexpr int kLitStations = 3;

std::vector<uint8_t> ArenaModels() {
  std::vector<rigs::SetModelEntry> models = rigs::PillarArenaModels();
  for (int n = 30; n <= 33; ++n) models.push_back({n, bench::StageModel(1, "SCM "), {}});  // the crystals
  models.push_back({24, bench::StageModel(1, "SCM "), {}});                              // the fence
  models.push_back({25, bench::StageModel(1), {}});
  return rigs::SetModelPackage(models);
}

std::string ArenaText() {
  return "# GAME " + rigs::PillarBlocks() +
         "# SET 40 FENCE fence 24 stream 25 "
         "# SET 41 MIRROR "
         "# SET 42 CRYSTAL start 30 end 31 relay 32 cover 33 no " + std::to_string(kLayout) + " pos 0 0 0 #";
}

void BM_ArenaGimmickFrame(benchmark::State& state) {
  bench::StartWorkFrame();
  if (!bench::RegisterLoopingEffects(1, {381, 382, 553, 28, 29, 4, 554})) {
    state.SkipWithError("no effect heap");
    return;
  }
  static formats::EffectRecord mirror;
  mirror = formats::EffectRecord();
  mirror.Loop(true);
  gEffectMgr.Register(mirror.bytes.data(), 532, 736);

  // The player stands at station 0, among the fence's stakes.
  const SEm031Station& at = kEm031Stations[0];
  bench::StageRoom room(FVECTOR{at.outerX, 0.0f, at.outerZ, 1.0f});
  const int sets = room.ReadSets(ArenaText(), ArenaModels());
  auto* crystal = dynamic_cast<CStageSetCrystal*>(CStageSet::SearchStageSet(42, SSTYPE_CRYSTAL));
  auto* ring = dynamic_cast<CStageSetMirror*>(CStageSet::SearchStageSet(41, SSTYPE_MIRROR));
  if (sets != 10 || crystal == nullptr || ring == nullptr) {
    state.SkipWithError("the set text did not build its ten sets");
    room.End();
    return;
  }
  room.MoveSets();  // first frames: set-ups
  ring->Start(1);
  room.MoveSets();
  // Three stations lit by a blow each (no boss: one blow lights).
  rigs::TestActor player(ACTOR_KIND_PLAYER);
  SAttackStatus blow{};
  for (int n = 0; n < kLitStations; ++n) {
    auto* station = static_cast<CStageSetVurazed*>(CStageSet::SearchStageSet(n, SSTYPE_VURAZED));
    station->Damage(&blow, &player, &station->mPos);
  }
  for (int f = 0; f < 30; ++f) room.MoveSets();
  if (crystal->GetCount() != 24 || crystal->IsSolved() != 0) {
    state.SkipWithError("the crystal layout is not 24 unsolved crystals");
    room.End();
    return;
  }

  for (auto _ : state) {
    crystal->Trigger();
    room.MoveSets();
  }

  int lit = 0;
  for (int n = 0; n < 7; ++n) lit += CStageSetVurazed::IsPillarLit(n) ? 1 : 0;
  int beams = 0;
  for (int i = 0; i < crystal->GetCount(); ++i) beams += crystal->GetBeamTo(i) != -1 ? 1 : 0;
  state.counters["sets"] = sets;
  state.counters["stations_lit"] = lit;
  state.counters["crystal_beams"] = beams;
  state.counters["mirror_running"] = ring->GetMode() == SSMIRROR_RUNNING ? 1 : 0;
  room.KillSets();
  room.End();
}
// Shorter than the lit time (720 frames), so that the lit stations drain the whole run.
BENCHMARK(BM_ArenaGimmickFrame)->Iterations(bench::FixedCount(600))->Unit(benchmark::kMicrosecond);

}  // namespace
