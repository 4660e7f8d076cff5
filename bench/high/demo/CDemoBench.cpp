// The cutscene player's frame: CDemo::Update over 200 tracks holding 2,000 clips, each track's
// clips spread over the timeline so that two of them run at a time.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "game/core/CAppli.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/GameMemory.h"
#include "high/demo/CDemo.h"
#include "high/model/CLightMgr.h"
#include "high/work/HighStatics.h"
#include "formats/CameraMotionWriter.h"
#include "formats/DemoPackageWriter.h"
#include "rigs/GameHeaps.h"

namespace {

constexpr int kSpacing = 30;  // frames between the starts of a track's clips
constexpr int kLife = 60;

// `count` clips of the keys, one every kSpacing frames; closed blocks when `closed`.
std::string Clips(int count, const std::string& keys, bool closed) {
  std::string text;
  for (int k = 0; k < count; ++k) {
    text += "# Clip SetFrame " + std::to_string(k * kSpacing) + " " + keys + (closed ? " # End " : " ");
  }
  return closed ? text : text + "# End";
}

// 200 tracks, 2,000 clips: a camera, the simple clips, 11 hide and 4 motion tracks of 100 clips
// addressing 11 model tracks, numbered effect clips, and 167 tracks of types without clips.
formats::PackageBytes Package() {
  formats::DemoPackageSpec spec;
  std::string load = "# Load Camera cam Light light PadVibe pad Fade fade Program prog Message msg EffectI 0 fx";
  std::string set = "# Set Camera cam Light light PadVibe pad Fade fade Program prog Message msg EffectI 0 fx";
  const std::string life = " Life " + std::to_string(kLife);
  spec.params = {
      {"cam", Clips(10, "Camera still Life " + std::to_string(100 * kSpacing), true)},
      {"light", Clips(200, "ValidType 1 MoveType 1 Life 20 SrcForce 100 SrcRange 300 SrcRgb 128 128 128", false)},
      {"pad", Clips(100, "LMotorSt 0 LMotorEd 255" + life, false)},
      {"fade", Clips(20, life, false)},
      {"prog", Clips(50, "No 0", false)},
      {"msg", Clips(65, "No 1", false)},
      {"fx", Clips(55, "Id E No 1", false)},
      {"hide", Clips(100, life + " AlphaChange 2", true)},
      {"motion", Clips(100, life + " UVScroll 1", true)},
  };
  for (int n = 0; n < 11; ++n) {
    load += " Model " + std::to_string(n) + " none Hide " + std::to_string(n) + " h";
    set += " Hide " + std::to_string(n) + " hide";
  }
  for (int n = 0; n < 4; ++n) {
    load += " Motion " + std::to_string(n) + " m";
    set += " Motion " + std::to_string(n) + " motion";
  }
  for (int n = 0; n < 100; ++n) load += " Facial " + std::to_string(n) + " f";
  for (int n = 0; n < 67; ++n) load += " Shape " + std::to_string(n) + " s";
  spec.script = load + " " + set + " # End";
  spec.cameras = {{"still", formats::WriteCameraMotion(0.0f, 1000.0f)}};
  return formats::WriteDemoPackage(spec);
}

struct Cutscene {
  Cutscene() : package(Package()) {
    HighInitStatics();
    rigs::StartGameHeaps();
    gAppli.mpLightMgr = &lights;
    void* memory = MemAlloc(&record.memory, static_cast<unsigned>(package.size()), 0);
    std::memset(memory, 0, static_cast<size_t>(record.memory.GetSize()));
    std::memcpy(memory, package.data(), package.size());
    record.data = memory;
  }
  ~Cutscene() {
    demo.Release();
    record.memory.Release();
    gAppli.mpLightMgr = nullptr;
    rigs::ResetGameMemory();
  }

  formats::PackageBytes package;
  SLoadOne record;
  CLightMgr lights;
  CDemo demo;
};

void BM_CDemoUpdate(benchmark::State& state) {
  Cutscene cutscene;
  if (!cutscene.demo.Init(&cutscene.record, nullptr)) {
    state.SkipWithError("the cutscene did not set up");
    return;
  }
  int clips = 0;
  for (const CTrack& track : cutscene.demo.mTrack) clips += track.mStat != STAT_NOTUSE ? track.CountUsedSlots() : 0;
  state.counters["tracks"] = cutscene.demo.mTrackNum;
  state.counters["clips"] = clips;
  for (auto _ : state) {
    cutscene.demo.Update();
    // Played through: the next run starts from frame 0 again.
    if (cutscene.demo.mTime > 100 * kSpacing + kLife) {
      state.PauseTiming();
      cutscene.demo.Release();
      cutscene.demo.Init(&cutscene.record, nullptr);
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_CDemoUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
