// A frame of the organ room: the heart fighting in its second half with both sweeping beams out,
// the crawler on a long route and a type-1 needle trap with all eight groups running, moved with
// the shells in a collision frame, draw requests dropped. The counters give what the last frame
// held.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "bench/BenchEnv.h"
#include "bench/game/stage/StageRoom.h"
#include "bench/game/stage/StageSetBenchData.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/stage/CHeartShl00.h"
#include "game/stage/CStageSetHeart.h"
#include "game/stage/CStageSetNausika.h"
#include "game/stage/CStageSetNeedle.h"
#include "high/work/CWorkMove.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kShellList = 9;
constexpr int16_t kChild = 900;

// Motions of those lengths, with the bone flags of `bones` bones.
Bytes Motions(const std::vector<float>& lengths, int bones) {
  std::vector<std::optional<Bytes>> motions;
  for (float frames : lengths) {
    test::MotionSpec spec;
    spec.end = frames;
    spec.loopEnd = frames;
    spec.boneFlags.assign(static_cast<size_t>(bones), 0);
    motions.emplace_back(test::WriteMotion(spec));
  }
  return test::WriteDataPackage(motions);
}

// 0 the heart (9 joints), 1 the crawler (16), 2 the needle.
Bytes OrganModels() {
  std::vector<std::optional<Bytes>> items(30);
  items[0] = bench::StageModel(HEART_BONE_NUM);
  items[1] = Motions({60.0f, 80.0f, 60.0f, 60.0f, 80.0f, 60.0f}, HEART_BONE_NUM);
  items[10] = bench::StageModel(NAUSIKA_BONE_NUM);
  items[11] = Motions({30.0f, 100.0f, 30.0f, 30.0f, 400.0f, 60.0f}, NAUSIKA_BONE_NUM);
  items[20] = bench::StageModel(1, "SCM ");
  return test::WriteDataPackage(items);
}

std::string OrganText() {
  std::string route;
  for (int i = 0; i < 64; ++i) route += " 0 0 " + std::to_string(i * 400);
  return "# GAME\n# SET 1000 HEART model 0 pos 0 0 3000\n# SET 1200 NAUSIKA model 1 num 64 root" + route +
         "\n# SET 1300 NEEDLE model 2 type 1\n#";
}

void Frame(bench::StageRoom& room) {
  room.collisionGame.BeginFrame();
  gWorkMove.MoveList(STAGE_SET_WORK_LIST);
  gWorkMove.MoveList(kShellList);
  room.collisionGame.EndFrame();
  gWorkMove.PostMoveList(STAGE_SET_WORK_LIST);
  for (int list = 0; list < 64; ++list) gWorkMove.ClearDrawRequest(list);
}

int Beams() {
  int n = 0;
  for (CWork* w = gWorkMove.GetHead(kShellList); w != nullptr; w = w->GetNext()) n += dynamic_cast<CHeartShl00*>(w) ? 1 : 0;
  return n;
}

void BM_OrganTrapFrame(benchmark::State& state) {
  bench::StartWorkFrame();
  // The beams, the charge glows and the crawler's back effect.
  if (!bench::RegisterLoopingEffects(kChild, {726, 745, 851, 850})) {
    state.SkipWithError("no effect heap");
    return;
  }
  CEnemySetCtrl enemySets;
  bench::StageRoom room(FVECTOR{0.0f, 0.0f, 1500.0f, 1.0f}, &enemySets);
  const int sets = room.ReadSets(OrganText(), OrganModels());
  auto* heart = dynamic_cast<CStageSetHeart*>(CStageSet::SearchStageSet(HEART_SET_NO, SSTYPE_HEART));
  auto* crawler = dynamic_cast<CStageSetNausika*>(CStageSet::SearchStageSet(1200, SSTYPE_NAUSIKA));
  auto* needles = dynamic_cast<CStageSetNeedle*>(CStageSet::SearchStageSet(1300, SSTYPE_NEEDLE));
  if (sets != 3 || heart == nullptr || crawler == nullptr || needles == nullptr) {
    state.SkipWithError("the organ room did not build its heart, crawler and needle trap");
    return;
  }
  heart->Start(1);
  Frame(room);
  heart->Start(2);
  crawler->Start(0);
  // Second half at level 0: every beam attack fires two beams.
  heart->SetVitality(3000.0f);
  // Into the heart's beam and the needles' full round.
  int frames = 0;
  for (; frames < 2000 && (Beams() < 2 || !needles->IsGroupBusy(7)); ++frames) {
    heart->mAttackRequest[0] = 1;
    Frame(room);
  }
  if (Beams() < 2) {
    state.SkipWithError("the heart's two beams did not come out");
    return;
  }
  for (auto _ : state) {
    heart->mAttackRequest[0] = 1;
    Frame(room);
  }
  int busy = 0;
  for (int g = 0; g < NEEDLE_GROUPS; ++g) busy += needles->IsGroupBusy(g) ? 1 : 0;
  state.counters["beams"] = Beams();
  state.counters["crawler_back_effect"] = crawler->GetBackEffect() != nullptr ? 1 : 0;
  state.counters["needle_groups"] = busy;
  state.counters["crawler_mode"] = crawler->GetMode();
  state.counters["warm_frames"] = frames;

  enemySets.RemoveEnemy(heart);
  enemySets.RemoveEnemy(crawler);
  gWorkMove.KillList(kShellList);
  gWorkMove.MoveList(kShellList);
  gWorkMove.MoveList(kShellList);
  room.KillSets();
  room.End();
}
// The beams live 180 frames at level 0: a run shorter than that keeps both out.
BENCHMARK(BM_OrganTrapFrame)->Iterations(150)->Unit(benchmark::kMicrosecond);

}  // namespace
