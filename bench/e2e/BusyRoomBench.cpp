// The whole game in a busy room (BusyRoom.h): the player fighting thirty enemies of four kinds with
// their shells and effects, the head-up display and the stage with its scenery. One benchmark
// iteration is one pass of the frame loop, drawing on; its time is the frame's elapsed time for the
// update and the draw submission (skinning and every other vertex the frame queues included, the
// skinning workers' beside it ended), without the rendering layer's replay of the draw layers to
// the device, which is the driver's work (its time is the counter replay_us). The counter cpu_us is
// the processor time of every thread of the process over the same span: the frame's thread and the
// skinning workers together.
//
// The counters give the shares of the frame (percent of it, from marks timed on further frames
// after the measured ones; each moment counts for the innermost mark, so that the enemies' share
// holds no skinning): skinning (skinned-model submission; skinned_per_us is its vertices a
// microsecond), enemies (the enemy and enemy-shell work lists: think, motions, tables, collision
// registration, draw requests), collision (the collision frame's opening and resolution),
// effects (the effect work lists and the particle flush), and beside them the player, the lock-on selection, the stage's static models and the
// head-up display. BM_BusyRoomGrowth runs the same room with 10, 30 and 60 enemies.
//
// The argument raster says whether the device rasterises (raster:1) or its draws stop
// just before the rasteriser (raster:0: every draw call still makes its state, program, texture
// and vertex-stream calls). The software rasteriser that stands in for a graphics card in these
// runs reads and writes far more memory a frame than the game: between two frames it pushes the
// game's own data and code out of the shared cache, and the next frame pays for fetching them
// from main memory again. raster:0 is the game's frame as it runs beside a graphics card, which
// leaves the processor's caches alone; raster:1 is the frame beside the software rasteriser.
#include <benchmark/benchmark.h>

#include <time.h>

#include <array>
#include <chrono>
#include <cmath>
#include <string>

#include "bench/BenchEnv.h"
#include "bench/e2e/BusyRoom.h"
#include "bench/e2e/SampleRoute.h"
#include "game/core/CGameMediator.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/player/CPlayer.h"
#include "gs/GsDevice.h"
#include "gs/GsLayer.h"
#include "gs/GsModel.h"
#include "gs/GsSkinQueue.h"
#include "high/work/CWorkMove.h"
#include "low/KernelProbe.h"
#include "rigs/TempDir.h"

namespace {

constexpr int kWarmUpFrames = 600;   // the fight under way: every enemy in and fighting
constexpr int kMeasuredFrames = 1200;
constexpr int kShareFrames = 300;
constexpr int kAttackButton = 1;
constexpr int kLockOnButton = 5;

int64_t ProcessNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int64_t WallNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A clock for the sections' shares: the time-stamp counter where there is one (a mark must cost
// little: the frame has hundreds), else the steady clock.
int64_t Ticks() {
#if defined(__x86_64__)
  return static_cast<int64_t>(__builtin_ia32_rdtsc());
#else
  return WallNanoseconds();
#endif
}

// The replay of the draw layers, from the device's clear to the frame's end, on both clocks.
struct Replay {
  uint32_t vertices = 0;  // queued in the frame's vertex stores
  int64_t clearedWall = -1;
  int64_t clearedCpu = 0;
  int64_t clearedTicks = 0;
  int64_t wall = 0;
  int64_t cpu = 0;
  int64_t ticks = 0;
};
Replay gReplay;

void ReplayListener(int event, host::GfxDevice*) {
  if (event == GS_EVENT_CLEARED) {
    gReplay.vertices = 0;
    for (const int format : {GS_VERTEX_LIT, GS_VERTEX_SCREEN, GS_VERTEX_WORLD}) gReplay.vertices += Gs_NextVertexHandle(format) >> 2;
    // The wall clock is read first here and last at the frame's end: the replay's span then also
    // holds the reads of the other clocks (the processor clock is a system call of about a
    // microsecond), which are the benchmark's, not the frame's.
    gReplay.clearedWall = WallNanoseconds();
    gReplay.clearedTicks = Ticks();
    gReplay.clearedCpu = ProcessNanoseconds();
  } else if (event == GS_EVENT_FRAME_END && gReplay.clearedWall >= 0) {
    gReplay.cpu += ProcessNanoseconds() - gReplay.clearedCpu;
    gReplay.ticks += Ticks() - gReplay.clearedTicks;
    gReplay.wall += WallNanoseconds() - gReplay.clearedWall;
    gReplay.clearedWall = -1;
  }
}

// Time spent in each marked section, each moment given to the innermost open section.
struct Sections {
  std::array<int, 64> open{};
  int depth = 0;
  int64_t last = 0;
  std::array<double, KERNEL_PROBE_COUNT> spent{};

  static void Mark(int section, bool begin, void* context) {
    auto& s = *static_cast<Sections*>(context);
    const int64_t now = Ticks();
    if (s.depth > 0) s.spent[static_cast<size_t>(s.open[static_cast<size_t>(s.depth - 1)])] += static_cast<double>(now - s.last);
    s.last = now;
    if (begin && s.depth < static_cast<int>(s.open.size())) {
      s.open[static_cast<size_t>(s.depth++)] = section;
    } else if (!begin && s.depth > 0) {
      --s.depth;
    }
  }
  double Lists(int first, int last) const {
    double sum = 0.0;
    for (int list = first; list <= last; ++list) sum += spent[static_cast<size_t>(KERNEL_PROBE_WORK_LIST + list)];
    return sum;
  }
};

CGameMediator* Mediator() { return GetGameMediator(); }

// Works in lists first to last.
int Works(int first, int last) {
  int works = 0;
  for (int list = first; list <= last; ++list) {
    for (CWork* work = gWorkMove.GetHead(list); work != nullptr; work = work->GetNext()) works += work->IsGone() ? 0 : 1;
  }
  return works;
}

int Kills() {
  const CGameMediator* mediator = Mediator();
  return mediator != nullptr && mediator->mpEnemySetCtrl != nullptr ? mediator->mpEnemySetCtrl->GetKillCount() : 0;
}

int LiveEnemies() {
  const CGameMediator* mediator = Mediator();
  return mediator != nullptr && mediator->mpEnemySetCtrl != nullptr ? mediator->mpEnemySetCtrl->GetLiveCount() : 0;
}

// Frame f's input: the player walks a circle a third of the time and swings the sword the rest,
// and holds the lock-on every other three seconds. Its vitality is kept up as a vital star would.
void Play(rigs::GameRun& game, int f) {
  const float angle = 6.2831853f * static_cast<float>(f % 240) / 240.0f;
  const bool walking = f % 60 < 20;
  game.pad().LeftStick(walking ? static_cast<int>(100.0f * std::sin(angle)) : 0,
                       walking ? static_cast<int>(-100.0f * std::cos(angle)) : 0);
  game.pad().Button(kAttackButton, !walking && f % 10 < 2);
  game.pad().Button(kLockOnButton, f / 180 % 2 == 1);
  CGameMediator* mediator = Mediator();
  CPlayer* player = mediator != nullptr ? mediator->mpPlayer[PL_MAIN] : nullptr;
  if (player != nullptr && player->mDamageResult.hp < player->mStatusBlock.calc.hp / 2.0f) {
    player->mDamageResult.hp = player->mStatusBlock.calc.hp;
  }
}

void RunBusyRoom(benchmark::State& state, int enemies, bool rasterising, int workers = -1) {
  static const bool listening = [] {
    Gs_AddDeviceListener(ReplayListener);
    return true;
  }();
  (void)listening;
  rigs::TempDir install;
  std::string error;
  if (!bench::WriteBusyRoomInstall(install.path(), enemies, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const int defaultWorkers = Gs_GetSkinningWorkers();
  if (workers >= 0) Gs_SetSkinningWorkers(workers);
  struct RestoreWorkers {
    int workers;
    ~RestoreWorkers() { Gs_SetSkinningWorkers(workers); }
  } restore{defaultWorkers};
  rigs::GameRun game(install.path() + "/");
  if (game.started() != 0 || !bench::ToFirstRoom(game)) {
    state.SkipWithError("the busy room did not come");
    return;
  }
  int frame = 0;
  for (; frame < kWarmUpFrames; ++frame) {
    // A smoke run only waits for the room's loads.
    if (bench::SmokeRun() && frame > 0 && bench::InRoom(sample::SAMPLE_FIRST_ROOM)) break;
    Play(game, frame);
    game.Frame();
  }
  if (!bench::InRoom(sample::SAMPLE_FIRST_ROOM)) {
    state.SkipWithError("the fight left the room");
    return;
  }
  Gs_GetDevice()->SetRasterising(rasterising);
  int64_t replay = 0;
  int64_t cpu = 0;
  double live = 0.0;
  double shells = 0.0;
  double effects = 0.0;
  double vertices = 0.0;
  const int killsBefore = Kills();
  for (auto _ : state) {
    Play(game, frame++);
    gReplay.wall = 0;
    gReplay.cpu = 0;
    const int64_t startCpu = ProcessNanoseconds();
    const int64_t start = WallNanoseconds();
    game.Frame();
    const int64_t spent = WallNanoseconds() - start - gReplay.wall;
    cpu += ProcessNanoseconds() - startCpu - gReplay.cpu;
    state.SetIterationTime(static_cast<double>(spent) * 1e-9);
    replay += gReplay.wall;
    live += LiveEnemies();
    shells += Works(8, 9);
    effects += Works(10, 14);
    vertices += gReplay.vertices;
  }
  const auto frames = static_cast<double>(state.iterations());
  state.counters["replay_us"] = static_cast<double>(replay) * 1e-3 / frames;
  state.counters["cpu_us"] = static_cast<double>(cpu) * 1e-3 / frames;
  state.counters["enemies"] = live / frames;
  state.counters["shells"] = shells / frames;
  state.counters["effects"] = effects / frames;
  state.counters["kills"] = Kills() - killsBefore;
  state.counters["vertices"] = vertices / frames;

  // The shares, on frames of their own: the marks cost time of their own.
  Sections sections;
  gReplay.ticks = 0;
  const uint64_t skinnedBefore = Gs_GetSkinnedVertexCount();
  const int64_t startWall = WallNanoseconds();
  const int64_t start = Ticks();
  KernelSetProbeHook(Sections::Mark, &sections);
  for (int f = 0; f < bench::FixedCount(kShareFrames); ++f) {
    Play(game, frame++);
    game.Frame();
  }
  KernelSetProbeHook(nullptr, nullptr);
  const int64_t end = Ticks();
  const int64_t wall = WallNanoseconds() - startWall;
  const double whole = static_cast<double>(end - start - gReplay.ticks);
  const auto share = [whole](double spent) { return 100.0 * spent / whole; };
  const auto& spent = sections.spent;
  state.counters["skinning_pct"] = share(spent[KERNEL_PROBE_MODEL]);
  // Skinned vertices per microsecond of the skinned models' submission (the marks' clock turned
  // into microseconds by the wall clock over the same frames).
  const double ticksPerMicrosecond = wall > 0 ? static_cast<double>(end - start) * 1e3 / static_cast<double>(wall) : 0.0;
  const double skinningMicroseconds = ticksPerMicrosecond > 0.0 ? spent[KERNEL_PROBE_MODEL] / ticksPerMicrosecond : 0.0;
  state.counters["skinned_per_us"] =
      skinningMicroseconds > 0.0 ? static_cast<double>(Gs_GetSkinnedVertexCount() - skinnedBefore) / skinningMicroseconds : 0.0;
  state.counters["enemies_pct"] = share(sections.Lists(6, 6) + sections.Lists(9, 9));
  state.counters["collision_pct"] = share(spent[KERNEL_PROBE_COLLISION]);
  state.counters["effects_pct"] = share(sections.Lists(10, 14) + spent[KERNEL_PROBE_PARTICLES]);
  state.counters["player_pct"] = share(sections.Lists(5, 5) + sections.Lists(8, 8));
  state.counters["lockon_pct"] = share(spent[KERNEL_PROBE_LOCK_ON]);
  state.counters["stage_pct"] = share(spent[KERNEL_PROBE_STATIC_MODEL] + spent[KERNEL_PROBE_SHADOW] + sections.Lists(2, 3));
  state.counters["hud_pct"] = share(sections.Lists(44, 63));
  Gs_GetDevice()->SetRasterising(true);
  game.pad().Release();
}

void BM_BusyRoomFrame(benchmark::State& state) { RunBusyRoom(state, 30, state.range(0) != 0); }
BENCHMARK(BM_BusyRoomFrame)->ArgName("raster")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(bench::FixedCount(kMeasuredFrames));

void BM_BusyRoomGrowth(benchmark::State& state) {
  RunBusyRoom(state, static_cast<int>(state.range(0)), state.range(1) != 0);
}
BENCHMARK(BM_BusyRoomGrowth)->ArgNames({"enemies", "raster"})->ArgsProduct({{10, 30, 60}, {0, 1}})->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(bench::FixedCount(kMeasuredFrames));

// The 60-enemy room with 0 (skinning in place on the frame's thread) to 3 skinning workers.
void BM_BusyRoomWorkers(benchmark::State& state) { RunBusyRoom(state, 60, false, static_cast<int>(state.range(0))); }
BENCHMARK(BM_BusyRoomWorkers)->ArgName("workers")->DenseRange(0, 3)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(bench::FixedCount(kMeasuredFrames));

}  // namespace
