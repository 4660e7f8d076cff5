#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "bench/BenchModels.h"
#include "gs/GsDevice.h"
#include "gs/GsModel.h"
#include "gs/GsModelBound.h"
#include "high/model/CLightMgr.h"
#include "high/model/CModel.h"
#include "high/work/CView.h"
#include "high/model/MdlFile.h"
#include "high/model/MdlJointBound.h"
#include "high/model/MdlOt.h"
#include "low/GraphEnv.h"
#include "formats/ModelWriter.h"

namespace {

constexpr int kSkinnedModels = 40;
constexpr int kSkinnedJoints = 20;
constexpr int kSkinnedVertices = 2000;  // two materials of 1,000
constexpr int kStageModels = 10;
constexpr int kStageParts = 20;          // 200 parts in all
constexpr int kStagePartVertices = 64;
constexpr int kStrip = 24;               // vertices per strip

// A material whose strips of kStrip vertices open with two flagged vertices.
formats::MdlMaterialSpec StripMaterial(int vertices, bool skinned) {
  formats::MdlMaterialSpec mat;
  mat.vertices = static_cast<uint16_t>(vertices);
  for (int v = 0; v < vertices; ++v) {
    const bool opens = v % kStrip < 2;
    const float x = static_cast<float>(v % kStrip) * 0.5f;
    const float y = static_cast<float>(v / kStrip) * 0.5f + (v % 2) * 0.25f;
    mat.positionList.push_back({x, y, 0.0f});
    mat.normalList.push_back({0.0f, 0.0f, -1.0f});
    mat.uvList.push_back({static_cast<int16_t>(v * 16), static_cast<int16_t>(v * 8)});
    if (skinned) {
      // Three joints with weights 10, 10 and 11.
      const uint8_t j = static_cast<uint8_t>(v % (kSkinnedJoints - 2));
      mat.skinList.push_back({0, static_cast<uint8_t>(4 * j), static_cast<uint8_t>(4 * (j + 1)), static_cast<uint8_t>(4 * (j + 2))});
      mat.flagList.push_back(static_cast<uint16_t>((opens ? 0x8000 : 0) | 10 | 10 << 5 | 11 << 10));
    } else {
      mat.colorList.push_back({0x80, 0x80, 0x80, static_cast<uint8_t>(opens ? 1 : 0)});
    }
  }
  return mat;
}

formats::MdlSpec SkinnedSpec() {
  formats::MdlSpec spec;
  spec.joints.assign(kSkinnedJoints, formats::MdlJointSpec{});
  for (int j = 1; j < kSkinnedJoints; ++j) spec.joints[j].translation[1] = 0.5f;
  spec.parts.resize(1);
  spec.parts[0].materials = {StripMaterial(kSkinnedVertices / 2, true), StripMaterial(kSkinnedVertices / 2, true)};
  return spec;
}

formats::MdlSpec StageSpec() {
  formats::MdlSpec spec;
  spec.tag = "SCM ";
  spec.joints.assign(kStageParts, formats::MdlJointSpec{});
  spec.parents.assign(kStageParts, 0xFF);
  for (int j = 0; j < kStageParts; ++j) {
    spec.joints[j].translation[0] = static_cast<float>(j) * 4.0f;
    spec.partTable.push_back(static_cast<uint8_t>(j));
  }
  spec.parts.resize(kStageParts);
  for (formats::MdlPartSpec& part : spec.parts) {
    part.materials = {StripMaterial(kStagePartVertices, false)};
    part.sphere[3] = 8.0f;
  }
  return spec;
}

struct Built {
  explicit Built(const formats::MdlSpec& spec) : file(formats::WriteModel(spec)) {
    const bool scm = spec.tag == "SCM ";
    const auto size = static_cast<uint32_t>(file.bytes.size());
    if (scm) {
      MdlRelocScm(file.bytes.data(), size);
    } else {
      MdlRelocMod(file.bytes.data(), size);
    }
    model.SetData(file.bytes.data(), nullptr, 0, 0);
    work.resize(static_cast<size_t>(model.CalcWorkSize()) / sizeof(FVECTOR));
    if (scm) {
      model.BuildWorkScm(work.data(), 0);
    } else {
      model.BuildWork(work.data(), 0);
    }
  }
  // The view test's bounds kept for the file go with it: a later file at another address would
  // otherwise find every entry taken by files of the same frame.
  ~Built() { MdlForgetJointBound(file.bytes.data()); }
  Built(const Built&) = delete;
  Built& operator=(const Built&) = delete;

  formats::MdlBytes file;
  std::vector<FVECTOR> work;
  CModel model;
};

// The camera, the view and eight lights the benchmarks' models are drawn with.
struct Scene {
  Scene() {
    gGraphEnv.depthFormat = 1;
    gGraphEnv.bufferIndex = 0;
    camera.Init();
    camera.mEye = FVECTOR{20.0f, 30.0f, -80.0f, 1.0f};
    camera.mTarget = FVECTOR{20.0f, 5.0f, 0.0f, 1.0f};
    camera.CalcMatrix();
    view.Init(0);
    view.SetCamera(&camera);
    CView::SetCurrent(&view);
    for (int i = 0; i < 8; ++i) {
      bench::Light(i, static_cast<float>(i) * 10.0f, 20.0f, &blocks[i], &nodes[i]);
      (i < 4 ? lights.mLights : lights.mDynamicLights).AddTail(&nodes[i]);
    }
    lights.mAmbient[1] = FVECTOR{32.0f, 32.0f, 32.0f, 0.0f};
  }
  ~Scene() { CView::SetCurrent(nullptr); }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  CCamera camera;
  CView view;
  CLightMgr lights;
  SLightBlock blocks[8] = {};
  CLight nodes[8];
};

// Places for n models side by side in rows of eight, each turned its own way.
std::vector<FMATRIX> Places(int n) {
  std::vector<FMATRIX> places(static_cast<size_t>(n));
  for (size_t i = 0; i < places.size(); ++i) {
    Vu0UnitMatrix(&places[i]);
    Vu0RotMatrixY(&places[i], &places[i], 0.1f * static_cast<float>(i));
    places[i].m[3][0] = static_cast<float>(i % 8) * 6.0f;
    places[i].m[3][2] = static_cast<float>(i / 8) * 6.0f;
  }
  return places;
}

// Each frame: the light search, the draw step, the ordering buckets and the rendering layer's
// submission of 40 skinned models, and of 200 stage parts drawn at the scene begin.
void ModelFrame(benchmark::State& state) {
  Scene scene;
  CLightMgr& lights = scene.lights;
  std::vector<std::unique_ptr<Built>> skinned;
  std::vector<std::unique_ptr<Built>> stages;
  for (int i = 0; i < kSkinnedModels; ++i) skinned.push_back(std::make_unique<Built>(SkinnedSpec()));
  for (int i = 0; i < kStageModels; ++i) stages.push_back(std::make_unique<Built>(StageSpec()));
  const std::vector<FMATRIX> places = Places(kSkinnedModels + kStageModels);

  for (auto _ : state) {
    MdlOtClearAll();
    for (int i = 0; i < kSkinnedModels; ++i) {
      CModel& m = skinned[i]->model;
      m.SetWorldMatrix(&places[i]);
      m.SearchLights(&lights, 2);
      m.DrawNoUpdate();
    }
    for (int i = 0; i < kStageModels; ++i) {
      CModel& m = stages[i]->model;
      m.SetWorldMatrix(&places[kSkinnedModels + i]);
      m.SearchLightsScm(&lights, 2, true);
      m.DrawScmNoUpdate();
    }
    Gs_NotifyDevice(GS_EVENT_SCENE_BEGIN, nullptr);  // the stage models' deferred draw
    Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
  }
  const double vertices = kSkinnedModels * kSkinnedVertices + kStageModels * kStageParts * kStagePartVertices;
  state.counters["vertices"] = vertices;
  state.counters["ns_per_vertex"] = benchmark::Counter(vertices * static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(ModelFrame)->Unit(benchmark::kMillisecond);

// A body as the game's figures are made: parts of a few materials each, of a few up to some
// dozens of vertices, every vertex of a part weighing the same three joints.
constexpr int kBodyParts = 16;
constexpr int kBodyMaterialVertices[] = {5, 14, 27, 33, 46, 61};

formats::MdlSpec BodySpec() {
  formats::MdlSpec spec;
  spec.joints.assign(kBodyParts + 2, formats::MdlJointSpec{});
  for (size_t j = 1; j < spec.joints.size(); ++j) spec.joints[j].translation[1] = 0.5f;
  spec.parts.resize(kBodyParts);
  for (int p = 0; p < kBodyParts; ++p) {
    formats::MdlPartSpec& part = spec.parts[static_cast<size_t>(p)];
    part.materials.clear();
    for (int m = 0; m < 2; ++m) {
      const int vertices = kBodyMaterialVertices[(2 * p + m) % std::size(kBodyMaterialVertices)];
      formats::MdlMaterialSpec mat = StripMaterial(vertices, true);
      const auto j = static_cast<uint8_t>(4 * p);
      mat.skinList.assign(static_cast<size_t>(vertices), {0, j, static_cast<uint8_t>(j + 4), static_cast<uint8_t>(j + 8)});
      part.materials.push_back(mat);
    }
  }
  return spec;
}

// Each frame: the draw step, the ordering buckets and the rendering layer's submission of such
// bodies: 60 (the busy room's figures, whose vertices outgrow the processor's nearer caches) or 8.
// With `behind`, every other body stands behind the camera, wholly outside the view, as most of
// the busy room's figures do at any moment: its draw skins nothing and walks its records.
void DrawBodies(benchmark::State& state, int kBodies, bool behind) {
  Scene scene;
  std::vector<std::unique_ptr<Built>> bodies;
  for (int i = 0; i < kBodies; ++i) bodies.push_back(std::make_unique<Built>(BodySpec()));
  std::vector<FMATRIX> places = Places(kBodies);
  for (int i = 1; behind && i < kBodies; i += 2) places[static_cast<size_t>(i)].m[3][2] = -400.0f;
  for (int i = 0; i < kBodies; ++i) {
    bodies[static_cast<size_t>(i)]->model.SetWorldMatrix(&places[static_cast<size_t>(i)]);
    bodies[static_cast<size_t>(i)]->model.SearchLights(&scene.lights, 2);
  }
  const uint64_t skinnedBefore = Gs_GetSkinnedVertexCount();
  for (auto _ : state) {
    MdlOtClearAll();
    for (auto& body : bodies) body->model.DrawNoUpdate();
    Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
  }
  const double skinned = static_cast<double>(Gs_GetSkinnedVertexCount() - skinnedBefore);
  state.counters["skinned"] = skinned / static_cast<double>(std::max<int64_t>(1, state.iterations()));
  state.counters["ns_per_vertex"] = benchmark::Counter(skinned, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BodyFrame(benchmark::State& state) { DrawBodies(state, static_cast<int>(state.range(0)), false); }
BENCHMARK(BodyFrame)->ArgName("bodies")->Arg(8)->Arg(60)->Unit(benchmark::kMicrosecond);

void BodyFrameHalfBehind(benchmark::State& state) { DrawBodies(state, static_cast<int>(state.range(0)), true); }
BENCHMARK(BodyFrameHalfBehind)->ArgName("bodies")->Arg(60)->Unit(benchmark::kMicrosecond);

// The view test alone of 60 bodies, every other one behind the camera, as their draw makes it.
void BodyViewTest(benchmark::State& state) {
  constexpr int kBodies = 60;
  Scene scene;
  std::vector<std::unique_ptr<Built>> bodies;
  for (int i = 0; i < kBodies; ++i) bodies.push_back(std::make_unique<Built>(BodySpec()));
  std::vector<FMATRIX> places = Places(kBodies);
  for (int i = 1; i < kBodies; i += 2) places[static_cast<size_t>(i)].m[3][2] = -400.0f;
  for (int i = 0; i < kBodies; ++i) {
    bodies[static_cast<size_t>(i)]->model.SetWorldMatrix(&places[static_cast<size_t>(i)]);
    bodies[static_cast<size_t>(i)]->model.DrawNoUpdate();  // its skinning matrices
  }
  Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
  int outside = 0;
  for (auto _ : state) {
    outside = 0;
    for (auto& body : bodies) {
      FVECTOR point;
      outside += Gs_IsModelOutsideView(body->model, gGraphEnv.bufferIndex, &point) ? 1 : 0;
      benchmark::DoNotOptimize(point);
    }
  }
  state.counters["outside"] = outside;
}
BENCHMARK(BodyViewTest)->Unit(benchmark::kMicrosecond);

}  // namespace
