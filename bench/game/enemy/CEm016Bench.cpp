// A room of 30 fading grabbers: each a 24-joint model on its package, its character table, its
// collision manager and the routines it picks by itself (hovering, fading under the camera's eye, thinking). The frame
// is the work lists' move, post-move and draw passes; the Gs_ frame is ended outside the measured time and nothing is
// rasterised.
#include <benchmark/benchmark.h>

#include <optional>
#include <vector>

#include "bench/BenchEnv.h"
#include "game/core/CAppli.h"
#include "game/core/CGameMediator.h"
#include "game/core/CLoadCtrl.h"
#include "game/enemy/CEm016.h"
#include "game/enemy/CNonPlayerDeath.h"
#include "high/model/MdlFile.h"
#include "low/GraphCVram.h"
#include "low/GraphPacket.h"
#include "tests/support/CharTableWriter.h"
#include "tests/support/DemoPackageWriter.h"
#include "tests/support/ModelWriter.h"
#include "tests/support/MotionWriter.h"
#include "tests/support/TestView.h"

namespace {

constexpr int kEnemies = 30;

std::vector<uint8_t> FloatMotion() {
  test::MotionSpec spec;
  spec.end = 30.0f;
  spec.loopEnd = 30.0f;
  spec.loop = true;
  spec.boneFlags.assign(EM016_BONES, 0);
  spec.boneFlags[0] = 0x40;
  spec.channels = {test::FloatChannel({{0, 0.0f}, {15, 5.0f}, {30, 0.0f}})};
  return test::WriteMotion(spec);
}

std::vector<uint8_t> GrabberPackage() {
  test::MdlSpec spec;
  spec.joints.assign(EM016_BONES, test::MdlJointSpec{});
  for (int j = 1; j < EM016_BONES; ++j) spec.joints[j].translation[1] = 8.0f;
  spec.parts.assign(4, test::MdlPartSpec{});
  test::CharTableSpec table;
  // One entry per motion table number the routines start.
  table.groups = {std::vector<test::CharProgram>(32, test::CharProgram().Motion(0, 0, 1).End(CHARTBL_FRAME_OWN, 0))};
  table.motionSets = {{test::MotionSet{{{0, 1, 1, 0}}, {}}}};
  std::vector<std::optional<test::PackageBytes>> items(EM016_ITEMS, test::PackageBytes{0, 0, 0, 0});
  items[EM016_ITEM_TEXTURES] = test::PackageBytes(16, 0);
  items[EM016_ITEM_MODEL] = test::WriteModel(spec).bytes;
  items[EM016_ITEM_TABLE] = test::WriteCharTable(table);
  items[EM016_ITEM_MOTIONS] = test::WriteDataPackage({FloatMotion()});
  std::vector<uint8_t> package = test::WriteDataPackage(items);
  uint32_t size = 0;
  if (uint8_t* model = PackageItem(package.data(), static_cast<uint32_t>(package.size()), EM016_ITEM_MODEL, &size)) {
    MdlRelocMod(model, size);
  }
  return package;
}

void BM_GrabbersFrame(benchmark::State& state) {
  bench::StartWorkFrame();
  gAppli.mSceneKind = SCENE_KIND_NORMAL;
  CGameMediator room;
  gAppli.mpGameContext = &room;
  test::TestView look(FVECTOR{0.0f, 150.0f, -400.0f, 1.0f}, FVECTOR{0.0f, 100.0f, 0.0f, 1.0f});

  std::vector<std::vector<uint8_t>> packages;
  for (int i = 0; i < kEnemies; ++i) packages.push_back(GrabberPackage());
  int made = 0;
  for (int i = 0; i < kEnemies; ++i) {
    SEnemyCreateData record{};
    record.EnemyID = EM016_ENEMY_ID;
    record.Pos =
        FVECTOR{static_cast<float>(i % 6) * 120.0f - 300.0f, 100.0f, static_cast<float>(i / 6) * 150.0f - 250.0f, 1.0f};
    record.Param[0] = 0;  // the appearance, then its routines
    auto* grabber = static_cast<CEm016*>(CEm016::Create(&record, packages[i].data()));
    if (grabber == nullptr) break;
    grabber->mPackageSize = static_cast<uint32_t>(packages[i].size());
    ++made;
  }
  if (made != kEnemies) {
    state.SkipWithError("not every grabber was made");
    return;
  }
  bench::MoveAndDrawWorks(&look.view);  // the set-up frame
  bench::EndGsFrame();

  int drawn = 0;
  for (auto _ : state) {
    GraphResetOtLists();
    gVram.ResetTransferSlots();
    bench::MoveAndDrawWorks(&look.view);
    state.PauseTiming();
    drawn = bench::CountDrawRequests(ENEMY_WORK_LIST);
    bench::EndGsFrame();
    state.ResumeTiming();
  }
  state.counters["grabbers"] = made;
  state.counters["drawn"] = drawn;
  bench::EndEffectWorks();
  gAppli.mpGameContext = nullptr;
}
BENCHMARK(BM_GrabbersFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
