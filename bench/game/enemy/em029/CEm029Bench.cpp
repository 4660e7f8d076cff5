// The cart-riding boss in its second fight with its cart and 64 live shells: 13 rolling balls, 13
// lobbed bombs, 13 shock spheres, 13 chasing orbs and 12 summoned spikes, each with its volume and
// (for the balls, bombs and spikes) its model. The frame is the work lists' move, post-move and
// draw; the Gs_ frame is ended outside the measured time and nothing is rasterised. Before each
// frame the shells' timers are refreshed (a store per shell), so every frame does the same work.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/BenchEnv.h"
#include "bench/GameContext.h"
#include "game/core/CAppli.h"
#include "game/core/CSystemData.h"
#include "game/enemy/em029/CEm029.h"
#include "game/enemy/em029/CEm029Shl00.h"
#include "game/enemy/em029/CEm029Shl01.h"
#include "game/enemy/em029/CEm029Shl02.h"
#include "game/enemy/em029/CEm029Shl03.h"
#include "game/enemy/em029/CEm029Shl04.h"
#include "high/effect/CGeneratorMgr.h"
#include "high/work/CWorkMove.h"
#include "low/GraphCVram.h"
#include "low/GraphPacket.h"
#include "formats/EffectRecordWriter.h"
#include "rigs/Em029Package.h"
#include "rigs/TestView.h"

namespace {

constexpr int16_t kChild = 900;

void BM_Em029BossFrame(benchmark::State& state) {
  bench::StartWorkFrame();
  gAppli.mSceneKind = SCENE_KIND_NORMAL;
  if (!bench::RegisterLoopingEffects(kChild, {327, 821, 234, 641, 879, 252, 585, 206, 207, 208, 209, 467})) {
    state.SkipWithError("no effect heap");
    return;
  }
  std::vector<uint8_t> generator = formats::WriteGenerator(formats::GeneratorSpec{});
  for (int no : {402, 353, 413}) {
    gGeneratorMgr.Register(generator.data(), static_cast<uint32_t>(generator.size()), static_cast<int16_t>(no));
  }
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 4);  // bombs fly whatever the screen shows

  bench::GameContext game(FVECTOR{2500.0f, 0.0f, 5000.0f, 1.0f});
  rigs::TestView look(FVECTOR{2500.0f, 800.0f, 6000.0f, 1.0f}, FVECTOR{2500.0f, 0.0f, 2500.0f, 1.0f});

  rigs::Em029Package package;
  SEnemyCreateData record{};
  record.EnemyID = EM029_ENEMY_ID;
  const int32_t second = 1;
  std::memcpy(reinterpret_cast<uint8_t*>(&record) + 40, &second, 4);
  auto* boss = static_cast<CEm029*>(CEm029::Create(&record, package.data()));
  if (boss == nullptr) {
    state.SkipWithError("no boss");
    return;
  }
  boss->mPackageSize = package.Size();
  bench::MoveAndDrawWorks(&look.view);  // the set-up frame of the boss and its cart
  bench::EndGsFrame();
  CEm029Cart* cart = boss->IsGone() ? nullptr : boss->Cart();
  if (cart == nullptr) {
    state.SkipWithError("the boss did not set up");
    return;
  }
  CBone* spawn = cart->GetBone(17);
  std::vector<CEm029Shl*> shells;
  for (int i = 0; i < 13; ++i) {
    shells.push_back(Em029Spawn<CEm029Shl01>(boss, spawn, i % 2 != 0 ? 0x80 : 0, i % 3));
    shells.push_back(Em029Spawn<CEm029Shl02>(boss, spawn, 0, i % 3));
    shells.push_back(Em029Spawn<CEm029Shl03>(boss, boss->GetBone(15), EM029_SHL03_SPHERE, 0));
    shells.push_back(Em029Spawn<CEm029Shl04>(boss, boss->GetBone(5), 2, 0));
  }
  for (int i = 0; i < 12; ++i) shells.push_back(Em029Spawn<CEm029Shl00>(boss, nullptr, 0, i % 6));
  for (CEm029Shl* shell : shells) {
    if (shell == nullptr || shell->IsGone()) {
      state.SkipWithError("not every shell was made");
      return;
    }
    if (auto* sphere = dynamic_cast<CEm029Shl03*>(shell)) sphere->mLife = 1.0e9f;
  }

  // The shells found in their list (a removed one is never read again).
  const auto eachShell = [](auto&& visit) {
    for (CWork* work = gWorkMove.GetHead(EM029_SHELL_WORK_LIST); work != nullptr; work = work->GetNext()) {
      if (auto* shell = dynamic_cast<CEm029Shl*>(work); shell != nullptr && !shell->IsGone()) visit(shell);
    }
  };
  int live = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Spikes stay waiting, the others stay in flight.
    eachShell([](CEm029Shl* shell) {
      if (shell->mState > 0) shell->mTimer = 100.0f;
    });
    GraphResetOtLists();
    gVram.ResetTransferSlots();
    state.ResumeTiming();
    bench::MoveAndDrawWorks(&look.view);
    state.PauseTiming();
    live = 0;
    eachShell([&live](CEm029Shl*) { ++live; });
    bench::EndGsFrame();
    state.ResumeTiming();
  }
  state.counters["shells"] = live;
  bench::EndEffectWorks();
}
BENCHMARK(BM_Em029BossFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
