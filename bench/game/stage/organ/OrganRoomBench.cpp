// A frame of the organ room in battle: the heart in its second half, a draining and an
// orb-collecting lungs, the crawler on a long route, a type-1 needle trap with all eight groups
// running, a full volley of nine orbs, two sweeping beams and 40 drain particles on their way,
// moved in a collision frame with the drawing requests dropped. Shells that end (an orb that
// bursts, a particle that arrives, a beam whose sweep is over) are made again outside the measured
// time, so each frame holds the same load. The counters give what the last frame held.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "bench/BenchEnv.h"
#include "bench/game/stage/StageRoom.h"
#include "bench/game/stage/StageSetBenchData.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/stage/organ/CHeartShl00.h"
#include "game/stage/organ/CHeartShl01.h"
#include "game/stage/organ/CHeartShl02.h"
#include "game/stage/organ/CStageSetHeart.h"
#include "game/stage/organ/CStageSetLungs.h"
#include "game/stage/organ/CStageSetNausika.h"
#include "game/stage/trap/CStageSetNeedle.h"
#include "high/work/CWorkMove.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int16_t kChild = 900;
constexpr int kShellList = 9;
constexpr int kOrbs = 9;
constexpr int kBeams = 2;
constexpr int kParticles = 40;

// Motions of those lengths, with the bone flags of `bones` bones.
Bytes Motions(const std::vector<float>& lengths, int bones) {
  std::vector<std::optional<Bytes>> motions;
  for (float frames : lengths) {
    formats::MotionSpec spec;
    spec.end = frames;
    spec.loopEnd = frames;
    spec.loop = true;
    spec.boneFlags.assign(static_cast<size_t>(bones), 0);
    motions.emplace_back(formats::WriteMotion(spec));
  }
  return formats::WriteDataPackage(motions);
}

// 0 the lungs (6 joints), 1 the heart (9), 2 the crawler (16), 3 the needle.
Bytes OrganModels() {
  std::vector<std::optional<Bytes>> items(40);
  items[0] = bench::StageModel(6);
  items[1] = Motions(std::vector<float>(8, 60.0f), 6);
  items[10] = bench::StageModel(HEART_BONE_NUM);
  items[11] = Motions({60.0f, 80.0f, 60.0f, 60.0f, 80.0f, 60.0f}, HEART_BONE_NUM);
  items[20] = bench::StageModel(NAUSIKA_BONE_NUM);
  items[21] = Motions({30.0f, 100.0f, 30.0f, 30.0f, 400.0f, 60.0f}, NAUSIKA_BONE_NUM);
  items[30] = bench::StageModel(1, "SCM ");
  return formats::WriteDataPackage(items);
}

constexpr int kCrawler = 1200;
constexpr int kNeedles = 1300;

std::string OrganText() {
  std::string route;
  for (int i = 0; i < 64; ++i) route += " 0 0 " + std::to_string(i * 400);
  return "# GAME\n# SET 1000 HEART model 1 pos 0 0 3000\n# SET 1 LUNGS model 0 type 0 pos -1500 0 0\n"
         "# SET 2 LUNGS model 0 type 1 pos 1500 0 0\n# SET 1200 NAUSIKA model 2 num 64 root" +
         route + "\n# SET 1300 NEEDLE model 3 type 1\n#";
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
  // Beams, orbs and their burst, drain particles, the lungs' hit marks, the charge glows and the
  // crawler's back effect.
  if (!bench::RegisterLoopingEffects(kChild, {726, 837, 921, 29, 880, 881, 745, 851, 850})) {
    state.SkipWithError("no effect heap");
    return;
  }
  CEnemySetCtrl enemySets;
  bench::StageRoom room(FVECTOR{0.0f, 0.0f, 3000.0f, 1.0f}, &enemySets);
  const int sets = room.ReadSets(OrganText(), OrganModels());
  CStageSetHeart* heart = CStageSetHeart::Find();
  auto* drain = dynamic_cast<CStageSetLungs*>(CStageSet::SearchStageSet(1, SSTYPE_LUNGS));
  auto* collector = dynamic_cast<CStageSetLungs*>(CStageSet::SearchStageSet(2, SSTYPE_LUNGS));
  auto* crawler = dynamic_cast<CStageSetNausika*>(CStageSet::SearchStageSet(kCrawler, SSTYPE_NAUSIKA));
  auto* needles = dynamic_cast<CStageSetNeedle*>(CStageSet::SearchStageSet(kNeedles, SSTYPE_NEEDLE));
  if (sets != 5 || heart == nullptr || drain == nullptr || collector == nullptr || crawler == nullptr ||
      needles == nullptr) {
    state.SkipWithError("the organ room did not build");
    return;
  }
  CStageSetLungs* lungs[2] = {drain, collector};
  for (CStageSet* set : {static_cast<CStageSet*>(heart), static_cast<CStageSet*>(drain),
                         static_cast<CStageSet*>(collector)}) {
    set->Start(1);
  }
  Frame(room);
  for (CStageSet* set : {static_cast<CStageSet*>(heart), static_cast<CStageSet*>(drain),
                         static_cast<CStageSet*>(collector)}) {
    set->Start(2);
  }
  crawler->Start(0);

  const auto refill = [&] {
    // The battle held in its second half: the heart never falls, the player's gauge never runs dry.
    heart->SetVitality(3000.0f);
    room.player->mDtGauge = 10000.0f;
    for (int n = Count<CHeartShl00>(); n < kBeams; ++n) CHeartShl00::Create(heart, heart->JointMatrix(5), n & 1);
    // The heart's own volleys (the draining lungs charge it) come on top: those past nine go again.
    int orbs = 0;
    for (CWork* w = gWorkMove.GetHead(kShellList); w != nullptr; w = w->GetNext()) {
      if (dynamic_cast<CHeartShl01*>(w) == nullptr || w->IsGone()) continue;
      if (++orbs > kOrbs) w->RequestKill();
    }
    if (orbs < kOrbs) CHeartShl01::CreateVolley(heart, heart->JointMatrix(5), kOrbs - orbs);
    for (int n = Count<CHeartShl02>(); n < kParticles; ++n) {
      const FVECTOR from{static_cast<float>(n % 8) * 200.0f - 800.0f, 0.0f, 3000.0f, 1.0f};
      CHeartShl02::Create(&from, lungs[n & 1]);
    }
  };
  // Into the needles' full round.
  int frames = 0;
  for (; frames < 2000 && !needles->IsGroupBusy(NEEDLE_GROUPS - 1); ++frames) {
    Frame(room);
    refill();
  }
  if (!needles->IsGroupBusy(NEEDLE_GROUPS - 1)) {
    state.SkipWithError("the needle trap never ran its eighth group");
    return;
  }
  for (auto _ : state) {
    Frame(room);
    state.PauseTiming();
    refill();
    state.ResumeTiming();
  }
  int busy = 0;
  for (int g = 0; g < NEEDLE_GROUPS; ++g) busy += needles->IsGroupBusy(g) ? 1 : 0;
  state.counters["beams"] = Count<CHeartShl00>();
  state.counters["orbs"] = Count<CHeartShl01>();
  state.counters["particles"] = Count<CHeartShl02>();
  state.counters["needle_groups"] = busy;
  state.counters["crawler_mode"] = crawler->GetMode();
  state.counters["crawler_back_effect"] = crawler->GetBackEffect() != nullptr ? 1 : 0;
  state.counters["warm_frames"] = frames;
  // Shells of the last frame that carry their effect (the ones made after it have not set up yet).
  int shown = 0;
  for (CWork* w = gWorkMove.GetHead(kShellList); w != nullptr; w = w->GetNext()) {
    if (auto* orb = dynamic_cast<CHeartShl01*>(w)) shown += orb->GetEffect() != nullptr;
    if (auto* particle = dynamic_cast<CHeartShl02*>(w)) shown += particle->GetEffect() != nullptr;
    if (auto* beam = dynamic_cast<CHeartShl00*>(w)) shown += beam->GetEffect() != nullptr;
  }
  state.counters["shown"] = shown;

  for (CNonPlayer* enemy : {static_cast<CNonPlayer*>(heart), static_cast<CNonPlayer*>(drain),
                            static_cast<CNonPlayer*>(collector), static_cast<CNonPlayer*>(crawler)}) {
    enemySets.RemoveEnemy(enemy);
  }
  gWorkMove.KillList(kShellList);
  gWorkMove.MoveList(kShellList);
  gWorkMove.MoveList(kShellList);
  room.KillSets();
  room.End();
}
BENCHMARK(BM_OrganRoomFrame)->Iterations(bench::FixedCount(2000))->Unit(benchmark::kMicrosecond);

}  // namespace
