// A room of 30 archers on a floor: each a 42-joint model driven by five character tables, its three
// bow arms shooting (their tables loop with the bow signals, their aim constraints on), its think
// in combat with a player before it (a bare character standing 1500 away). The frame is the work lists' move, post-move and draw passes;
// the Gs_ frame is ended outside the measured time and nothing is rasterised.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <vector>

#include "bench/BenchEnv.h"
#include "game/chara/tavre/CPlTavre.h"
#include "game/core/CAppli.h"
#include "game/core/CGameMediator.h"
#include "game/core/CLoadCtrl.h"
#include "game/enemy/CNonPlayerDeath.h"
#include "game/enemy/em013/CEm013.h"
#include "game/player/PlayerDefs.h"
#include "game/world/CStage.h"
#include "high/collision/CCollision.h"
#include "high/model/MdlFile.h"
#include "high/work/CWorkMove.h"
#include "low/GraphCVram.h"
#include "low/GraphPacket.h"
#include "formats/CharTableWriter.h"
#include "formats/CollisionWriter.h"
#include "formats/DemoPackageWriter.h"
#include "formats/ModelWriter.h"
#include "formats/MotionWriter.h"
#include "rigs/TestView.h"

namespace {

using namespace bench;

constexpr int kArchers = 30;

std::vector<uint8_t> Motion() {
  formats::MotionSpec spec;
  spec.end = 30.0f;
  spec.loopEnd = 30.0f;
  spec.loop = true;
  spec.boneFlags.assign(EM013_BONES, 0);
  spec.boneFlags[0] = 0x40;
  spec.channels = {formats::FloatChannel({{0, 0.0f}, {15, 5.0f}, {30, 0.0f}})};
  return formats::WriteMotion(spec);
}

std::vector<uint8_t> Model(int joints, int parts) {
  formats::MdlSpec spec;
  spec.joints.assign(joints, formats::MdlJointSpec{});
  for (int j = 1; j < joints; ++j) spec.joints[j].translation[1] = 8.0f;
  spec.parts.assign(parts, formats::MdlPartSpec{});
  return formats::WriteModel(spec).bytes;
}

// Items as the archer reads them; every table entry plays the looping motion on all five layers,
// the bow entries raise the nock, fire and draw signals.
std::vector<uint8_t> Package() {
  formats::CharTableSpec table;
  const formats::CharProgram plain = formats::CharProgram().Motion(0, 0).End(CHARTBL_FRAME_OWN, 0);
  formats::CharProgram bow;
  bow.Motion(0, 0).End(2, 0).Triggers(0, {1, 1, 1, 0, 0}).End(8, 0).Triggers(0, {1, 2, 0, 0, 0}).End(
      CHARTBL_FRAME_OWN, 0);
  table.groups = {std::vector<formats::CharProgram>(20, plain), std::vector<formats::CharProgram>(32, plain), {plain},
                  {bow, plain, bow}};
  formats::MotionSet set;
  for (uint8_t layer = 0; layer < EM013_LAYERS; ++layer) set.entries.push_back(formats::MtSetEntry{layer, 1, 1, 0});
  table.motionSets = {{set}};
  std::vector<std::optional<formats::PackageBytes>> items(EM013_ITEMS, formats::PackageBytes{0, 0, 0, 0});
  items[EM013_ITEM_TEXTURES] = formats::PackageBytes(16, 0);
  items[EM013_ITEM_MODEL] = Model(EM013_BONES, 40);
  items[EM013_ITEM_MODEL_B] = Model(EM013_BONES_B, 2);
  items[EM013_ITEM_TABLE] = formats::WriteCharTable(table);
  for (int b = 0; b < EM013_MOTION_BANKS; ++b) items[EM013_ITEM_MOTIONS + b] = formats::WriteDataPackage({Motion()});
  items[EM013_ITEM_ARROW] = Model(1, 1);
  items[EM013_ITEM_COLLISION] = formats::PackageBytes{COLLISION_ENTRY_DEFENCE, 2, 0, 0};
  items[EM013_ITEM_SHAPES] = formats::ShapeRecord(COLLISION_KIND_SPHERE, {0.0f, 0.0f, 0.0f, 1.0f, 100.0f});
  std::vector<uint8_t> package = formats::WriteDataPackage(items);
  for (int item : {EM013_ITEM_MODEL, EM013_ITEM_MODEL_B, EM013_ITEM_ARROW}) {
    uint32_t size = 0;
    if (uint8_t* m = PackageItem(package.data(), static_cast<uint32_t>(package.size()), item, &size)) {
      MdlRelocMod(m, size);
    }
  }
  return package;
}

std::vector<uint8_t> Floor() {
  formats::GridSpec grid;
  grid.min[0] = grid.min[1] = grid.min[2] = -5000.0f;
  grid.cellSize[0] = grid.cellSize[1] = grid.cellSize[2] = 5000;
  for (const formats::PolySpec& poly : formats::FloorQuad(-5000, -5000, 5000, 5000, 0.0f)) grid.polygons.push_back(poly);
  return formats::WriteCollisionGrid(grid);
}

void BM_ArchersFrame(benchmark::State& state) {
  StartWorkFrame();
  gAppli.mSceneKind = SCENE_KIND_NORMAL;
  CGameMediator mediator;
  gAppli.mpGameContext = &mediator;
  mediator.mNoShadow = 1;
  CStage stage;
  stage.InitScenery();
  const std::vector<uint8_t> floor = Floor();
  if (!stage.BindScenery(floor.data(), static_cast<uint32_t>(floor.size()))) {
    state.SkipWithError("the floor was refused");
    return;
  }
  mediator.mpStage = &stage;
  // A player beyond the aim distance, before the archers: combat with high aim.
  auto player = std::make_unique<CPlTavre>();
  player->mPos = FVECTOR{0.0f, 0.0f, 1500.0f, 1.0f};
  mediator.mpPlayer[PL_MAIN] = player.get();
  rigs::TestView look(FVECTOR{0.0f, 150.0f, -400.0f, 1.0f}, FVECTOR{0.0f, 100.0f, 0.0f, 1.0f});

  std::vector<std::vector<uint8_t>> packages;
  std::vector<CEm013*> archers;
  for (int i = 0; i < kArchers; ++i) {
    packages.push_back(Package());
    SEnemyCreateData record{};
    record.EnemyID = EM013_ENEMY_ID;
    record.Pos = FVECTOR{static_cast<float>(i % 6) * 120.0f - 300.0f, 0.0f, static_cast<float>(i / 6) * 150.0f - 250.0f,
                         1.0f};
    auto* archer = static_cast<CEm013*>(CEm013::Create(&record, packages.back().data()));
    if (archer == nullptr) break;
    archer->mPackageSize = static_cast<uint32_t>(packages.back().size());
    archers.push_back(archer);
  }
  if (static_cast<int>(archers.size()) != kArchers) {
    state.SkipWithError("not every archer was made");
    return;
  }
  MoveAndDrawWorks(&look.view);  // the set-up frame
  EndGsFrame();
  // Every arm shoots a volley that does not end, with its aim on.
  for (CEm013* archer : archers) {
    archer->mThinkMode = EM013_THINK_COMBAT;
    archer->mThinkStep = 2;
    archer->SetAimsOn(true);
    for (int layer = EM013_FIRST_ARM; layer < EM013_LAYERS; ++layer) {
      archer->StartArmState(layer, EM013_AS_ARM_SHOOT);
      archer->mArmShotLimit[layer - EM013_FIRST_ARM] = 255;
    }
  }

  int drawn = 0;
  int shooting = 0;
  for (auto _ : state) {
    GraphResetOtLists();
    gVram.ResetTransferSlots();
    MoveAndDrawWorks(&look.view);
    state.PauseTiming();
    drawn = CountDrawRequests(ENEMY_WORK_LIST);
    EndGsFrame();
    state.ResumeTiming();
  }
  for (CEm013* archer : archers) {
    for (int layer = EM013_FIRST_ARM; layer < EM013_LAYERS; ++layer) shooting += archer->IsShootingLayer(layer);
  }
  state.counters["archers"] = static_cast<double>(archers.size());
  state.counters["drawn"] = drawn;
  state.counters["arms shooting"] = shooting;
  EndEffectWorks();
  mediator.mpPlayer[PL_MAIN] = nullptr;
  gAppli.mpGameContext = nullptr;
}
BENCHMARK(BM_ArchersFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
