// The whole game on the sample installation: one frame of the first room (the frame step with its
// update; with the device's scene closed no model reaches the rendering layer: BusyRoomBench
// measures the submission too), and the room's load from the packs against reading the same bytes
// with `cat`.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "bench/BenchEnv.h"
#include "bench/e2e/SampleRoute.h"
#include "rigs/TempDir.h"

namespace {

using bench::InRoom;
using bench::StepWithoutDrawing;
using bench::TitleUp;
using bench::ToFirstRoom;
constexpr int kDecideButton = rigs::GameRun::kDecideButton;

void BM_SampleRoomFrame(benchmark::State& state) {
  rigs::TempDir install;
  std::string error;
  if (!sample::WriteSampleInstall(install.path(), &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  rigs::GameRun game(install.path() + "/");
  if (game.started() != 0 || !ToFirstRoom(game)) {
    state.SkipWithError("the sample's first room did not come");
    return;
  }
  game.pad().LeftStick(0, -60);  // walking: the player, the camera and the collision all work
  for (auto _ : state) StepWithoutDrawing();
  game.pad().Release();
}
BENCHMARK(BM_SampleRoomFrame)->Unit(benchmark::kMicrosecond);

// The first room's load: from the title's "new game" decided to the room running with every load
// done (the mission's event file, the character's packages, the mission-start card answered at
// once, the room's three packages), stepping without drawing; against `cat` reading the whole pack, which holds all of them.
void BM_SampleRoomLoad(benchmark::State& state) {
  rigs::TempDir install;
  std::string error;
  if (!sample::WriteSampleInstall(install.path(), &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  double catSeconds = 0.0;
  int frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    rigs::GameRun game(install.path() + "/");
    bool decided = game.RunUntil(TitleUp, 1200) >= 0;
    // New game, then the first choice of each question: until the title says it is decided.
    for (int i = 0; decided && i < 8; ++i) {
      auto* menu = static_cast<CSceneStartMenu*>(gAppli.GetRootScene().GetScene());
      if (menu->GetTitle()->mChoice == TITLE_NEW_GAME) break;
      game.pad().Button(kDecideButton, true);
      game.Frame();
      game.pad().Release();
      for (int k = 0; k < 6 && menu->GetTitle()->mChoice != TITLE_NEW_GAME; ++k) game.Frame();
    }
    state.ResumeTiming();
    int step = 0;
    // The mission-start card is answered as soon as it asks.
    for (int presses = 0; step < 2000 && !InRoom(sample::SAMPLE_FIRST_ROOM); ++step) {
      game.AnswerMissionStart(&presses);
      StepWithoutDrawing();
    }
    frames += step;
    state.PauseTiming();
    if (!InRoom(sample::SAMPLE_FIRST_ROOM)) {
      state.SkipWithError("the sample's first room did not come");
      return;
    }
    const auto start = std::chrono::steady_clock::now();
    const std::string command = "cat '" + install.path() + "/data/GData.pak' > /dev/null";
    if (std::system(command.c_str()) != 0) state.SkipWithError("cat failed");
    catSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.ResumeTiming();
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["cat_ms"] = benchmark::Counter(catSeconds * 1000.0 / runs);
  state.counters["frames"] = benchmark::Counter(frames / runs);
}
BENCHMARK(BM_SampleRoomLoad)->Unit(benchmark::kMillisecond)->Iterations(bench::FixedCount(3));

}  // namespace
