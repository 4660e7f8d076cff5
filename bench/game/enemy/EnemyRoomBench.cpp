/*
 * Builds the data for a room of identical enemies and times whole frames of it. EnemyRoomPackage
 * writes a model, a table and a motion, and packs them at the item numbers the spec gives.
 * RunEnemyRoom builds one such package per enemy, hands each to the caller's make function with a
 * record, then loops over frames. The packages, mediator and view are locals, so the works are
 * ended before they go out of scope.
 */
#include "bench/game/enemy/EnemyRoomBench.h"

#include <optional>

#include "bench/BenchEnv.h"
#include "game/core/CAppli.h"
#include "game/core/CGameMediator.h"
#include "game/core/CLoadCtrl.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/CNonPlayerDeath.h"
#include "high/model/MdlFile.h"
#include "low/GraphCVram.h"
#include "low/GraphPacket.h"
#include "formats/CharTableWriter.h"
#include "formats/DemoPackageWriter.h"
#include "formats/ModelWriter.h"
#include "formats/MotionWriter.h"
#include "rigs/TestView.h"

namespace bench {
namespace {

constexpr int kEnemies = 30;

std::vector<uint8_t> RoomMotion(int bones) {
  formats::MotionSpec spec;
  spec.end = 30.0f;
  spec.loopEnd = 30.0f;
  spec.loop = true;
  spec.boneFlags.assign(bones, 0);
  // Only bone 0 is flagged; the single channel runs 0, 5, 0 at frames 0, 15 and 30, so the loop
  // closes without a jump.
  spec.boneFlags[0] = 0x40;
  spec.channels = {formats::FloatChannel({{0, 0.0f}, {15, 5.0f}, {30, 0.0f}})};
  return formats::WriteMotion(spec);
}

}  // namespace

std::vector<uint8_t> EnemyRoomPackage(const EnemyRoomSpec& room) {
  formats::MdlSpec spec;
  spec.joints.assign(room.bones, formats::MdlJointSpec{});
  for (int j = 1; j < room.bones; ++j) spec.joints[j].translation[1] = 8.0f;
  spec.parts.assign(4, formats::MdlPartSpec{});
  formats::CharTableSpec table;
  // One entry per motion table number the routines start.
  table.groups = {std::vector<formats::CharProgram>(32, formats::CharProgram().Motion(0, 0, 1).End(CHARTBL_FRAME_OWN, 0))};
  table.motionSets = {{formats::MotionSet{{{0, 1, 1, 0}}, {}}}};
  std::vector<std::optional<formats::PackageBytes>> items(room.items, formats::PackageBytes{0, 0, 0, 0});
  items[room.texturesItem] = formats::PackageBytes(16, 0);
  items[room.modelItem] = formats::WriteModel(spec).bytes;
  items[room.tableItem] = formats::WriteCharTable(table);
  items[room.motionsItem] = formats::WriteDataPackage({RoomMotion(room.bones)});
  std::vector<uint8_t> package = formats::WriteDataPackage(items);
  uint32_t size = 0;
  // Relocation works on the model inside the finished package, not on the bytes written above.
  // Returning the vector hands over its buffer, so the model keeps its address.
  if (uint8_t* model = PackageItem(package.data(), static_cast<uint32_t>(package.size()), room.modelItem, &size)) {
    MdlRelocMod(model, size);
  }
  return package;
}

void RunEnemyRoom(benchmark::State& state, const EnemyRoomSpec& room, MakeRoomEnemy make) {
  StartWorkFrame();
  gAppli.mSceneKind = SCENE_KIND_NORMAL;
  CGameMediator mediator;
  gAppli.mpGameContext = &mediator;
  rigs::TestView look(FVECTOR{0.0f, 150.0f, -400.0f, 1.0f}, FVECTOR{0.0f, 100.0f, 0.0f, 1.0f});

  std::vector<std::vector<uint8_t>> packages;
  for (int i = 0; i < kEnemies; ++i) packages.push_back(EnemyRoomPackage(room));
  int made = 0;
  for (int i = 0; i < kEnemies; ++i) {
    SEnemyCreateData record{};
    record.EnemyID = room.enemyId;
    // Columns are 120 apart and rows 150: enemy 7 is in column 1, row 1, so x is -180 and z is
    // -100.
    record.Pos =
        FVECTOR{static_cast<float>(i % 6) * 120.0f - 300.0f, 100.0f, static_cast<float>(i / 6) * 150.0f - 250.0f, 1.0f};
    record.Param[0] = room.startParam;
    if (!make(&record, packages[i])) break;
    ++made;
  }
  // A shorter room would report a misleadingly low time, so it counts as an error.
  if (made != kEnemies) {
    state.SkipWithError(room.notMade);
    return;
  }
  MoveAndDrawWorks(&look.view);  // the set-up frame
  EndGsFrame();

  int drawn = 0;
  for (auto _ : state) {
    GraphResetOtLists();
    gVram.ResetTransferSlots();
    MoveAndDrawWorks(&look.view);
    state.PauseTiming();
    drawn = CountDrawRequests(ENEMY_WORK_LIST);
    EndGsFrame();
    state.ResumeTiming();
  }
  state.counters[room.counter] = made;
  state.counters["drawn"] = drawn;
  EndEffectWorks();
  gAppli.mpGameContext = nullptr;
}

}  // namespace bench
