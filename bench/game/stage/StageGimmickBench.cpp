// A frame of a room full of gimmicks: eight of each kind (crystals, switches with their lights,
// collision volumes, sound emitters, room lights, colour changers, swaying models, rider-counting
// lifts climbing among 64 live enemies, slide blocks, catapults, gear arches, roads, truck tracks
// with a stopped enemy cart of three riders each, lowered pendulums with their ropes and pendulum
// pairs), 128 sets and 8 carts in all, moved in a collision frame with drawing requests dropped.
// The counters give what the last frame held.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/BenchEnv.h"
#include "bench/game/stage/StageSetBenchData.h"
#include "bench/game/stage/StageRoom.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/stage/CStageSet.h"
#include "game/stage/puzzle/CStageSetHang.h"
#include "game/stage/passage/CStageSetLift.h"
#include "game/stage/passage/CStageSetTruck.h"
#include "high/work/CWorkMove.h"
#include "formats/DemoPackageWriter.h"
#include "rigs/TestEnemy.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Above the highest a lift climbs (6000).
constexpr float kAboveLifts = 7000.0f;

// The carts' riders: live test enemies of the enemies' list, kept (as the other enemies) above the
// lifts' climb, where a lift's clean-up of the enemies it leaves below does not reach them.
class RiderSource : public CEnemySource {
 public:
  explicit RiderSource(CEnemySetCtrl* sets) : mSets(sets) {}
  int GetLoadGroup(int) override { return 0; }
  void* FindPackage(CGameLoader*, int) override { return this; }
  CNonPlayer* Create(SEnemyCreateData* record, void*) override {
    riders.push_back(std::make_unique<rigs::TestEnemy>(static_cast<uint8_t>(record->EnemyID)));
    riders.back()->mPos = FVECTOR{record->Pos.x, kAboveLifts, record->Pos.z, 1.0f};
    CWork::LinkCreated(riders.back().get(), 6);
    mSets->AddEnemy(riders.back().get());
    return riders.back().get();
  }
  std::vector<std::unique_ptr<rigs::TestEnemy>> riders;

 private:
  CEnemySetCtrl* mSets;
};

// 0 crystal, 1 switch (14 joints), 2 swaying model with cloth, 3 lift, 4 block, 5 gear, 6 road,
// 7 track piece, 8 pendulum (15 joints), 9 cart wheels (7 joints), 10 cart fence (3 joints).
Bytes SetModels() {
  std::vector<std::optional<Bytes>> items(110);
  items[0] = bench::StageModel(1, "SCM ");
  items[10] = bench::StageModel(14);
  items[20] = bench::StageModel(4);
  items[21] = bench::StageMotions();
  items[23] = formats::TextBytes("ClothNum 1 ClothNo 0 Gravity 0 -1 0 Bone 1 Y Bone 2 Y Bone 3 Y End");
  items[30] = bench::StageModel(1);
  items[40] = bench::StageModel(1);
  items[50] = bench::StageModel(2);
  items[60] = bench::StageModel(16);
  items[70] = bench::StageModel(1);
  items[80] = bench::StageModel(15);
  items[90] = bench::StageModel(7);
  items[91] = bench::StageMotions();
  items[100] = bench::StageModel(3);
  items[101] = bench::StageMotions();
  return formats::WriteDataPackage(items);
}

std::string SetText() {
  std::string text = "# GAME\n";
  int n = 1000;
  auto block = [&](const std::string& body, int i) {
    const std::string pos = " pos " + std::to_string((i % 4) * 400) + " 0 " + std::to_string((i / 4) * 400);
    text += "# SET " + std::to_string(n++) + " " + body + (body.rfind("SE ", 0) == 0 ? "" : pos) + "\n";
  };
  for (int i = 0; i < 8; ++i) {
    block("ORBREAK model 0", i);
    block("SWITCH model 1", i);
    block("COLLISION hit box 0 50 0 100 50 100 psh true atk true kind 3 interval 30", i);
    block("SE move loop valid 3D num 2 bank room room code 1 2 interval 30 width 10", i);
    block("LIGHT valid obj move loop1 life 40 bwait 10 await 10 sforce 300 srange 600 type 1", i);
    block("COLOR id " + std::to_string(1001 + 13 * i) + " move loop1 valid linear time 30 ergb 200 100 50", i);
    block("YURE model 2 fparam0 1 fparam1 1", i);
    block("LIFT model 3 hit box 0 0 0 150 10 150 type " + std::to_string(4 + i % 2), i);
    block("SLIDE model 4 dist 300", i);
    block("CATAPULT model 4 hit box 0 0 0 100 20 100", i);
    block("GEAR_ARCH model 5 fix 2 interval 30", i);
    block("ROAD model 6", i);
    block("HANG model 8 distance 300 time 100000", i);
    block("HANG2 model 8 model2 8 pos2 " + std::to_string((i % 4) * 400 + 200) + " 0 0 distance 300 time 100000", i);
    block("TRUCK base 0 0 0 2000 parts_p 7 0 40 parts_p 7 0 25 speed 20 connect 3 0 1 0"
          " em_model 0 9 10 em_base 0 0 0 600 em_hit 0 0 0 100 10 100",
          i);
  }
  return text + "#";
}

void BM_StageGimmickFrame(benchmark::State& state) {
  bench::StartWorkFrame();
  CEnemySetCtrl enemySets;
  bench::StageRoom room(FVECTOR{600.0f, 0.0f, 200.0f, 1.0f}, &enemySets);

  // 40 live enemies over the lifts (with the carts' 24 riders, 64): above the highest climb, so
  // that no lift leaves them behind (and removes them) and every climbing lift counts among all of
  // them each frame.
  std::vector<std::unique_ptr<rigs::TestEnemy>> enemies;
  for (int i = 0; i < 40; ++i) {
    enemies.push_back(std::make_unique<rigs::TestEnemy>());
    const auto x = static_cast<float>((i % 8) * 200);
    const auto z = static_cast<float>((i / 8) * 200);
    enemies.back()->mPos = FVECTOR{x, kAboveLifts, z, 1.0f};
    CWork::LinkCreated(enemies.back().get(), 6);
    enemySets.AddEnemy(enemies.back().get());
  }

  const int sets = room.ReadSets(SetText(), SetModels());
  for (CStageSet* set = CStageSet::IterateStartNo(-1); set != nullptr; set = CStageSet::IterateNextNo()) {
    if (set->mType == SSTYPE_LIFT) set->SetFlagNo(40);  // sends the lifts up
    if (set->mType == SSTYPE_HANG) set->SetFlagNo(40);  // lowers the pendulums
    if (set->mType == SSTYPE_HANG2 && set->mNo != -1) {
      set->SetFlagNo(40);
      set->SetFlagNo(40);
    }
  }
  // A fenceless cart on each track, stopped at 60 degrees for good with three riders aboard.
  RiderSource source(&enemySets);
  enemySets.mpSource = &source;
  int carts = 0;
  for (CStageSet* set = CStageSet::IterateStartNo(-1); set != nullptr; set = CStageSet::IterateNextNo()) {
    if (set->mType != SSTYPE_TRUCK) continue;
    CStageSetTruckEnemy* cart = static_cast<CStageSetTruck*>(set)->CreateTruckEnemy(60.0f, 40.0f, 40.0f, 1 << 30);
    if (cart == nullptr) continue;
    ++carts;
    for (int r = 0; r < TRUCKENEMY_RIDERS; ++r) cart->RequestEnemy(20, 0);
  }
  if (sets != 128 || carts != 8 || source.riders.size() != 8u * TRUCKENEMY_RIDERS) {
    state.SkipWithError("the set text did not build its 128 sets and 8 carts of 3 riders");
    return;
  }
  // A player off the floor keeps the lifts climbing. The carts arrive and stop, the lifts shake
  // and start to climb: from here on every frame of the run has them counting.
  room.player->mPos.y = 150.0f;
  room.MoveSets();
  // Flag 40 once the lifts have cleared their own flags in their first frame.
  room.event.SetFlag(40);
  for (int f = 0; f < 320; ++f) room.MoveSets();
  for (auto _ : state) room.MoveSets();
  state.counters["sets"] = sets;
  state.counters["carts"] = carts;
  // What the last frame held: lifts still climbing, live enemies, lowered pendulums.
  int climbing = 0;
  int lowered = 0;
  for (CStageSet* set = CStageSet::IterateStartNo(-1); set != nullptr; set = CStageSet::IterateNextNo()) {
    if (set->mType == SSTYPE_LIFT && static_cast<CStageSetLift*>(set)->GetState() == 3) ++climbing;
    if (set->mType == SSTYPE_HANG && static_cast<CStageSetHang*>(set)->GetState() == SSHANG_LOWERED) ++lowered;
  }
  int live = 0;
  for (CNonPlayer* e = enemySets.IterateStart(); e != nullptr; e = enemySets.IterateNext()) live += e->IsGone() ? 0 : 1;
  state.counters["lifts_climbing"] = climbing;
  state.counters["pendulums_lowered"] = lowered;
  state.counters["live_enemies"] = live;

  room.KillSets();
  for (auto& e : source.riders) {
    enemySets.RemoveEnemy(e.get());
    if (e->GetListIndex() != -1) gWorkMove.Unlink(e.get());
  }
  enemySets.mpSource = CEnemySource::Game();
  for (auto& e : enemies) {
    enemySets.RemoveEnemy(e.get());
    gWorkMove.Unlink(e.get());
  }
  room.End();
}
// A fixed run: the lifts climb the whole of it (the last would reach its top after 2400 frames).
BENCHMARK(BM_StageGimmickFrame)->Iterations(bench::FixedCount(2000))->Unit(benchmark::kMicrosecond);

}  // namespace
