// The first character's shells in a busy fight: 64 live at once - 24 gun bullets (half of them
// ricocheting), 16 forward ground waves, 16 burst waves and 8 shotgun blasts of 6 pellets each -
// against 8 enemy bodies of the collision frame. Shells that end are made again at the start of
// the next frame, as volleys keep coming. The frame is the collision frame's opening, the work
// lists' move and post-move, and the frame's resolution. The effect data are not loaded, so the
// shells run without their effects (the effect works are the effect system's own cost).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchEnv.h"
#include "bench/ShellTargets.h"
#include "game/chara/shell/CPl000Shl.h"
#include "game/core/CAppli.h"
#include "game/core/CGameMediator.h"
#include "game/core/CSystemData.h"
#include "game/world/CCollisionGame.h"
#include "game/world/CCollisionMgr.h"
#include "high/work/CWorkMove.h"
#include "low/LittleEndian.h"

namespace {

constexpr int kBullets = 24;
constexpr int kGroundWaves = 16;
constexpr int kBurstWaves = 16;
constexpr int kBlasts = 8;
constexpr int kEnemies = 8;
constexpr int kRows = 64;
constexpr int kStoredFloorRoom = 112;  // the waves take the stored floor: no scenery needed

template <class T>
int CountLive() {
  return bench::CountLive<T>(PL000_SHELL_WORK_LIST);
}

void BM_Pl000ShellsFrame(benchmark::State& state) {
  bench::StartWorkFrame();
  gAppli.mSceneKind = SCENE_KIND_NORMAL;
  CCollisionGame collisionGame;
  CGameMediator room;
  room.mpCollisionGame = &collisionGame;
  gAppli.mpGameContext = &room;
  gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, kStoredFloorRoom);

  auto player = std::make_unique<bench::ShellOwner>(0);
  room.mpPlayer[PL_MAIN] = player.get();
  std::vector<SAttackStatus> rows(kRows);
  for (SAttackStatus& row : rows) row.damage = 10.0f;
  player->mpAttackTable[0] = rows.data();
  player->mAttackTableCount[0] = kRows;
  player->mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  player->mFloorHeight = 0.0f;
  FMATRIX bone;
  Vu0UnitMatrix(&bone);

  // The enemies stand in a ring the shells fly through.
  std::vector<bench::TargetBody> enemies = bench::MakeTargetRing(kEnemies, 0, 0x2000, 600.0f, rows.data());

  int volley = 0;
  const auto topUp = [&]() {
    const FVECTOR muzzle{0.0f, 100.0f, 0.0f, 1.0f};
    for (int n = CountLive<CPl000Shl04>(); n < kBullets; ++n, ++volley) {
      const int16_t yaw = static_cast<int16_t>(volley * 2731);
      const FVECTOR aim{Vu0SinAngle16(yaw) * 1000.0f, 100.0f, Vu0CosAngle16(yaw) * 1000.0f, 1.0f};
      CPl000Shl04::Create(player.get(), &muzzle, &aim, static_cast<uint8_t>(n % 2 == 0 ? 0 : 4), 1);
    }
    for (int n = CountLive<CPl000Shl0a>(); n < kGroundWaves; ++n, ++volley) {
      CPl000Shl0a::Create(player.get(), &bone, static_cast<int16_t>(volley * 4096));
    }
    for (int n = CountLive<CPl000Shl0d>(); n < kBurstWaves; ++n, ++volley) {
      CPl000Shl0d::Create(player.get(), &bone, static_cast<int16_t>(volley * 4096), 0, 0.0f);
    }
    for (int n = CountLive<CPl000Shl01>(); n < kBlasts; ++n, ++volley) {
      const int16_t yaw = static_cast<int16_t>(volley * 8192);
      FVECTOR end{Vu0SinAngle16(yaw) * 100.0f, 100.0f, Vu0CosAngle16(yaw) * 100.0f, 1.0f};
      CPl000Shl01::Create(player.get(), &muzzle, &end, 0, 0);
    }
  };

  int live = 0;
  for (auto _ : state) {
    topUp();
    bench::ShellFrame(collisionGame, enemies);
    state.PauseTiming();
    live = CountLive<CPl000Shl04>() + CountLive<CPl000Shl0a>() + CountLive<CPl000Shl0d>() + CountLive<CPl000Shl01>();
    state.ResumeTiming();
  }
  state.counters["shells"] = kBullets + kGroundWaves + kBurstWaves + kBlasts;
  state.counters["live_after"] = live;
  gWorkMove.KillAll();
  gWorkMove.Move();
  gWorkMove.Move();
  enemies.clear();
  player.reset();
  bench::EndEffectWorks();
  gAppli.mpGameContext = nullptr;
}
BENCHMARK(BM_Pl000ShellsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
