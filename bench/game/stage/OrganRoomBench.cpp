// A frame of the organ room in battle: the heart, a draining and an orb-collecting lungs, a full
// volley of nine orbs, two sweeping beams and 40 drain particles on their way, moved in a
// collision frame with the drawing requests dropped. Shells that end (an orb that bursts, a
// particle that arrives) are made again outside the measured time, so each frame holds the same
// load.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/BenchEnv.h"
#include "bench/game/stage/StageRoom.h"
#include "bench/game/stage/StageSetBenchData.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/stage/CHeartShl00.h"
#include "game/stage/CHeartShl01.h"
#include "game/stage/CHeartShl02.h"
#include "game/stage/CStageSetHeart.h"
#include "game/stage/CStageSetLungs.h"
#include "high/work/CWorkMove.h"

namespace {

constexpr int16_t kChild = 900;
constexpr int kShellList = 9;
constexpr int kOrbs = 9;
constexpr int kBeams = 2;
constexpr int kParticles = 40;

// 0 the lungs (6 joints), 1 the heart (9 joints), each with eight looping motions.
bench::StageBytes OrganModels() {
  std::vector<std::optional<bench::StageBytes>> items(20);
  std::vector<std::optional<test::PackageBytes>> motions;
  for (int i = 0; i < 8; ++i) {
    test::MotionSpec spec;
    spec.end = 60.0f;
    spec.loopEnd = 60.0f;
    spec.loop = true;
    motions.emplace_back(test::WriteMotion(spec));
  }
  const bench::StageBytes bank = test::WriteDataPackage(motions);
  items[0] = bench::StageModel(6);
  items[1] = bank;
  items[10] = bench::StageModel(9);
  items[11] = bank;
  return test::WriteDataPackage(items);
}

template <class T>
int Count() {
  int n = 0;
  for (CWork* w = gWorkMove.GetHead(kShellList); w != nullptr; w = w->GetNext()) {
    if (dynamic_cast<T*>(w) != nullptr && !w->IsGone()) ++n;
  }
  return n;
}

void Frame(bench::StageRoom& room) {
  room.collisionGame.BeginFrame();
  gWorkMove.MoveList(STAGE_SET_WORK_LIST);
  gWorkMove.MoveList(kShellList);
  room.collisionGame.EndFrame();
  gWorkMove.PostMoveList(STAGE_SET_WORK_LIST);
  gWorkMove.PostMoveList(kShellList);
  for (int list = 0; list < 64; ++list) gWorkMove.ClearDrawRequest(list);
}

void BM_OrganRoomFrame(benchmark::State& state) {
  bench::StartWorkFrame();
  if (!bench::RegisterLoopingEffects(kChild, {726, 837, 921, 29, 880, 881})) {
    state.SkipWithError("no effect heap");
    return;
  }
  CEnemySetCtrl enemySets;
  bench::StageRoom room(FVECTOR{0.0f, 0.0f, 3000.0f, 1.0f}, &enemySets);
  const int sets = room.ReadSets(
      "# GAME # SET 1000 HEART model 1 # SET 1 LUNGS model 0 type 0 pos -1500 0 0 #"
      " SET 2 LUNGS model 0 type 1 pos 1500 0 0 # #",
      OrganModels());
  CStageSetHeart* heart = CStageSetHeart::Find();
  std::vector<CStageSetLungs*> lungs;
  for (CStageSet* set = CStageSet::IterateStartNo(-1); set != nullptr; set = CStageSet::IterateNextNo()) {
    if (auto* l = dynamic_cast<CStageSetLungs*>(set)) lungs.push_back(l);
  }
  if (sets != 3 || heart == nullptr || lungs.size() != 2) {
    state.SkipWithError("the organ room did not build");
    return;
  }
  for (CStageSet* set = CStageSet::IterateStartNo(-1); set != nullptr; set = CStageSet::IterateNextNo()) set->Start(1);
  Frame(room);
  for (CStageSet* set = CStageSet::IterateStartNo(-1); set != nullptr; set = CStageSet::IterateNextNo()) set->Start(2);
  Frame(room);

  const auto refill = [&] {
    // The battle held: the heart never falls, the player's gauge never runs dry.
    heart->SetVitality(HEART_VITALITY_MAX);
    room.player->mDtGauge = 10000.0f;
    for (int n = Count<CHeartShl00>(); n < kBeams; ++n) CHeartShl00::Create(heart, heart->JointMatrix(5), n & 1);
    const int orbs = Count<CHeartShl01>();
    if (orbs < kOrbs) CHeartShl01::CreateVolley(heart, heart->JointMatrix(5), kOrbs - orbs);
    for (int n = Count<CHeartShl02>(); n < kParticles; ++n) {
      const FVECTOR from{static_cast<float>(n % 8) * 200.0f - 800.0f, 0.0f, 3000.0f, 1.0f};
      CHeartShl02::Create(&from, lungs[n & 1]);
    }
  };
  refill();
  for (int f = 0; f < 5; ++f) {
    Frame(room);
    refill();
  }
  for (auto _ : state) {
    Frame(room);
    state.PauseTiming();
    refill();
    state.ResumeTiming();
  }
  state.counters["beams"] = Count<CHeartShl00>();
  state.counters["orbs"] = Count<CHeartShl01>();
  state.counters["particles"] = Count<CHeartShl02>();
  // Shells of the last frame that carry their effect (the ones made after it have not set up yet).
  int shown = 0;
  for (CWork* w = gWorkMove.GetHead(kShellList); w != nullptr; w = w->GetNext()) {
    if (auto* orb = dynamic_cast<CHeartShl01*>(w)) shown += orb->GetEffect() != nullptr;
    if (auto* particle = dynamic_cast<CHeartShl02*>(w)) shown += particle->GetEffect() != nullptr;
    if (auto* beam = dynamic_cast<CHeartShl00*>(w)) shown += beam->GetEffect() != nullptr;
  }
  state.counters["shown"] = shown;

  gWorkMove.KillList(kShellList);
  gWorkMove.MoveList(kShellList);
  gWorkMove.MoveList(kShellList);
  room.KillSets();
  room.End();
}
BENCHMARK(BM_OrganRoomFrame)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
