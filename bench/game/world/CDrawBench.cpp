// The draw steps of a busy room's enemies: sixty drawing objects of 24-joint, 12-part models,
// each posed by its motion, drawn through CDraw::Draw (the light search, the fog tint and level,
// the skinning matrices, the part buffers and the ordering lists). The rendering layer's drawing
// is switched off: its submission of the models is measured by the Gs_ benchmarks.
//
// With cold:1 the memory of the figures is pushed out of the caches before each pass, untimed,
// as the busy room's frame does between an enemy's draw and the next (its skinning, the other
// works and the driver go through far more memory than the caches hold): the pass then shows
// what its cache misses cost, the larger part of an enemy's draw there.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchEnv.h"
#include "bench/BenchModels.h"
#include "game/core/CAppli.h"
#include "game/world/CDraw.h"
#include "gs/GsDevice.h"
#include "high/model/CLightMgr.h"
#include "high/model/MdlFile.h"
#include "high/model/MdlOt.h"
#include "high/screen/CFog.h"
#include "high/work/CView.h"
#include "formats/ModelWriter.h"
#include "formats/MotionWriter.h"
#include "formats/PackageWriter.h"

namespace {

constexpr int kDrawObjects = 60;
constexpr int kJoints = 24;
constexpr int kParts = 12;

formats::MdlSpec FigureSpec() {
  formats::MdlSpec spec = formats::ChainSkeleton(kJoints, kParts);
  for (int p = 0; p < kParts; ++p) {
    formats::MdlMaterialSpec& mat = spec.parts[static_cast<size_t>(p)].materials[0];
    mat.vertices = 4;
    const float y = 10.0f * static_cast<float>(p);
    mat.positionList = {{0.0f, y, 0.0f}, {8.0f, y, 0.0f}, {0.0f, y + 8.0f, 0.0f}, {8.0f, y + 8.0f, 0.0f}};
    mat.normalList.assign(4, {0.0f, 0.0f, 1.0f});
    const auto joint = static_cast<uint8_t>(4 * (p * kJoints / kParts));
    mat.skinList.assign(4, {0, joint, joint, joint});
    spec.parts[static_cast<size_t>(p)].sphere[3] = 40.0f;
  }
  return spec;
}

// Every joint swings about x and y; the root moves along x.
std::vector<uint8_t> SwingMotion() {
  formats::MotionSpec spec;
  spec.end = spec.loopEnd = 30.0f;
  spec.loop = true;
  spec.boneFlags.assign(kJoints, 0x08 | 0x10);
  spec.boneFlags[0] |= formats::MOTION_TX;
  spec.channels.push_back(formats::FloatChannel({{0, 0.0f}, {30, 20.0f}}));
  for (int j = 0; j < kJoints; ++j) {
    spec.channels.push_back(formats::FloatChannel({{0, 0.0f}, {15, 0.15f}, {30, 0.0f}}));
    spec.channels.push_back(formats::FloatChannel({{0, 0.0f}, {15, -0.1f}, {30, 0.0f}}));
  }
  return formats::WriteMotion(spec);
}

struct Figure {
  Figure(const formats::MdlSpec& spec, const SMotionBank& bank) : file(formats::WriteModel(spec)) {
    MdlRelocMod(file.bytes.data(), static_cast<uint32_t>(file.bytes.size()));
    draw.SetModel(file.bytes.data(), nullptr, 0);
    for (int i = 0; i < kJoints; ++i) pointers[i] = &bones[i];
    draw.AttachMotion(&bank, pointers);
    draw.SetMotionIndex(0, 0, 0, nullptr);
  }
  ~Figure() { draw.Release(); }

  formats::MdlBytes file;
  CDraw draw;
  CBone bones[kJoints];
  CBone* pointers[kJoints];
};

// More bytes than the caches of the machines the benchmarks run on hold, written through so that
// whatever they held before is gone.
void PushOutOfCaches() {
  constexpr size_t kBytes = size_t{64} << 20;
  static std::vector<uint8_t> sweep(kBytes);
  for (size_t at = 0; at < kBytes; at += 64) sweep[at] = static_cast<uint8_t>(sweep[at] + 1);
  benchmark::DoNotOptimize(sweep.data());
}

void BM_ModelDrawSteps(benchmark::State& state) {
  const bool cold = state.range(0) != 0;
  bench::StartWorkFrame();
  CCamera camera;
  camera.Init();
  camera.mEye = FVECTOR{0.0f, 100.0f, -600.0f, 1.0f};
  camera.mTarget = FVECTOR{0.0f, 50.0f, 0.0f, 1.0f};
  camera.CalcMatrix();
  CView view;
  view.Init(0);
  view.SetCamera(&camera);
  CView::SetCurrent(&view);
  CLightMgr lights;
  SLightBlock blocks[4] = {};
  CLight nodes[4];
  for (int i = 0; i < 4; ++i) {
    bench::Light(i, static_cast<float>(i) * 100.0f, 200.0f, &blocks[i], &nodes[i]);
    lights.mLights.AddTail(&nodes[i]);
  }
  gAppli.mpLightMgr = &lights;
  gFog.mEnabled = 1;
  gFog.Set(0.0f, 255.0f, 100.0f, 2000.0f, 10, 20, 30);

  const std::vector<uint8_t> motions = formats::WritePackage({SwingMotion()});
  const SMotionBank bank{motions.data(), static_cast<uint32_t>(motions.size())};
  const formats::MdlSpec spec = FigureSpec();
  std::vector<std::unique_ptr<Figure>> figures;
  std::vector<FMATRIX> places(kDrawObjects);
  for (int i = 0; i < kDrawObjects; ++i) {
    figures.push_back(std::make_unique<Figure>(spec, bank));
    Vu0UnitMatrix(&places[i]);
    Vu0RotMatrixY(&places[i], &places[i], 0.1f * static_cast<float>(i));
    places[i].m[3][0] = static_cast<float>(i % 10 - 5) * 60.0f;
    places[i].m[3][2] = static_cast<float>(i / 10) * 60.0f;
    figures.back()->draw.CalcMatrix(&places[i]);
  }
  const int drawing = Gs_IsDrawEnabled();
  Gs_SetDrawEnable(0);
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      PushOutOfCaches();
      state.ResumeTiming();
    }
    MdlOtClearAll();
    for (int i = 0; i < kDrawObjects; ++i) figures[i]->draw.Draw(&places[i]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kDrawObjects);
  Gs_SetDrawEnable(drawing);
  figures.clear();
  gFog = CFog{};
  gAppli.mpLightMgr = nullptr;
  CView::SetCurrent(nullptr);
}
BENCHMARK(BM_ModelDrawSteps)->ArgName("cold")->Arg(0)->Unit(benchmark::kMicrosecond);
// Each pass behind a sweep of the caches: a fixed count keeps the sweeps' time in bounds.
BENCHMARK(BM_ModelDrawSteps)->ArgName("cold")->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(bench::FixedCount(500));

}  // namespace
