// The gunner boss's frame at its busiest: the boss fighting on the ring with 50 bullets and 6
// homing missiles in the air, before a bare character. The frame is the work lists' move,
// post-move and draw passes with a collision frame; the Gs_ frame is ended outside the measured
// time and nothing is rasterised. The projectiles are topped up and held in the air between
// frames (outside the measured time) so that every frame carries the same load.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/BenchEnv.h"
#include "bench/GameContext.h"
#include "game/core/CAppli.h"
#include "game/core/CLoadCtrl.h"
#include "game/enemy/em034/CEm034.h"
#include "game/enemy/em034/CEm034Shl00.h"
#include "game/enemy/em034/CEm034Shl01.h"
#include "high/work/CWorkMove.h"
#include "rigs/Em034Package.h"
#include "rigs/TestView.h"

namespace {

using namespace bench;

constexpr int kBullets = 50;
constexpr int kMissiles = 6;

template <class T>
int Live(int list) {
  int n = 0;
  for (CWork* w = gWorkMove.GetHead(list); w != nullptr; w = w->GetNext()) {
    n += dynamic_cast<T*>(w) != nullptr && !w->IsGone() ? 1 : 0;
  }
  return n;
}

void BM_Em034Frame(benchmark::State& state) {
  StartWorkFrame();
  gAppli.mSceneKind = SCENE_KIND_NORMAL;
  CollisionContext context(FVECTOR{2500.0f, 0.0f, 3000.0f, 1.0f});
  rigs::TestView look(FVECTOR{2500.0f, 1500.0f, 500.0f, 1.0f}, FVECTOR{2500.0f, 0.0f, 2400.0f, 1.0f});

  std::vector<uint8_t> package = rigs::Em034Items();
  PackageFixUp(package.data(), static_cast<uint32_t>(package.size()));
  CEmItems items;
  items.Bind(package.data(), static_cast<uint32_t>(package.size()));
  SEnemyCreateData record{};
  record.EnemyID = EM034_ENEMY_ID;
  record.Pos = FVECTOR{2500.0f, 1.0f, 1126.0f, 1.0f};
  auto* boss = static_cast<CEm034*>(CEm034::CreateWith(&record, items));
  if (boss == nullptr) {
    state.SkipWithError("the boss was not made");
    return;
  }
  MoveAndDrawWorks(&look.view);  // the set-up frame
  EndGsFrame();
  if (boss->CWork::mStep[0] != 1) {
    state.SkipWithError("the boss refused its package");
    return;
  }
  int serial = 0;
  int bullets = kBullets;
  int missiles = kMissiles;
  auto hold = [&] {
    // What the last frame carried, at its least.
    bullets = std::min(bullets, Live<CEm034Shl00>(EM034_SHELL_WORK_LIST));
    missiles = std::min(missiles, Live<CEm034Shl01>(EM034_SHELL_WORK_LIST));
    // The boss strafes the ring with her hand guns; her ammunition never runs out.
    boss->mPos.y = 1.0f;
    boss->mHandGunBulletNum = EM034_HAND_GUN_FULL;
    boss->mMachineGunBulletNum = EM034_MACHINE_GUN_FULL;
    if (boss->mThinkNo == 29 || boss->mThinkNo == 30) boss->SetAction(23);
    for (CWork* w = gWorkMove.GetHead(EM034_SHELL_WORK_LIST); w != nullptr; w = w->GetNext()) {
      if (auto* bullet = dynamic_cast<CEm034Shl00*>(w); bullet != nullptr && bullet->mStep[0] == 1) {
        bullet->mLifetime = 120.0f;
        if (bullet->mPos.y > 2500.0f || bullet->mPos.y < 1000.0f) bullet->mPos.y = 1500.0f;
      }
      if (auto* missile = dynamic_cast<CEm034Shl01*>(w); missile != nullptr && missile->mStep[0] == 1) {
        missile->mMove.homingTime = 180.0f;
      }
    }
    for (int n = Live<CEm034Shl00>(EM034_SHELL_WORK_LIST); n < kBullets; ++n, ++serial) {
      const float a = static_cast<float>(serial % 64) * 0.098f;
      CEm034Shl00::Create(FVECTOR{2500.0f, 1500.0f + static_cast<float>(serial % 7) * 100.0f, 2400.0f, 1.0f},
                          FVECTOR{std::cos(a) * 35.0f, 0.0f, std::sin(a) * 35.0f, 0.0f}, 0);
    }
    for (int n = Live<CEm034Shl01>(EM034_SHELL_WORK_LIST); n < kMissiles; ++n) {
      CEm034Shl01::Create(FVECTOR{2500.0f, 600.0f, 2400.0f, 1.0f}, static_cast<uint8_t>(n & 1), 1);
    }
  };
  for (int i = 0; i < 60; ++i) {
    hold();
    context.Frame(&look.view);
    EndGsFrame();
  }
  bullets = kBullets;
  missiles = kMissiles;
  context.Measure(state, &look.view, hold);
  state.counters["bullets"] = bullets;
  state.counters["missiles"] = missiles;
  EndEffectWorks();
}

}  // namespace

BENCHMARK(BM_Em034Frame)->Unit(benchmark::kMillisecond);
