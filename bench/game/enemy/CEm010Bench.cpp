// A room of 30 two-bodied enemies (id 28) in groups of three, and the same room with four swarms
// of 30 young each: both bodies on their skeletons (30 and 25 joints), the strand model, both
// character tables, the collision managers, the think and the actions they pick by themselves.
// The frame is the work lists' move, post-move and draw passes; the Gs_ frame is ended outside
// the measured time and nothing is rasterised.
#include <benchmark/benchmark.h>

#include <optional>
#include <vector>

#include "bench/BenchEnv.h"
#include "game/core/CAppli.h"
#include "game/core/CGameMediator.h"
#include "game/core/CLoadCtrl.h"
#include "game/enemy/CEm010.h"
#include "game/enemy/CEm010Baby.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CFactoryEnemy.h"
#include "high/model/MdlFile.h"
#include "low/GraphCVram.h"
#include "low/GraphPacket.h"
#include "tests/support/CharTableWriter.h"
#include "tests/support/DemoPackageWriter.h"
#include "tests/support/ModelWriter.h"
#include "tests/support/MotionWriter.h"
#include "tests/support/TestView.h"

namespace {

// A multiple of three, so the set-up frame run after every third enemy leaves no group unfinished.
constexpr int kEnemies = 30;
// Must not exceed kEnemies, as each swarm is made from a different enemy of the room.
constexpr int kSwarms = 4;

// A 30-frame loop with a single channel, on a skeleton where only the first bone has a flag. The
// channel goes 0, 5, 0 at frames 0, 15 and 30, so the end meets the start without a jump.
std::vector<uint8_t> Motion(int bones) {
  test::MotionSpec spec;
  spec.end = 30.0f;
  spec.loopEnd = 30.0f;
  spec.loop = true;
  spec.boneFlags.assign(bones, 0);
  spec.boneFlags[0] = 0x40;
  spec.channels = {test::FloatChannel({{0, 0.0f}, {15, 5.0f}, {30, 0.0f}})};
  return test::WriteMotion(spec);
}

// Every joint but the first is offset by 8 along the second axis, and the part table has one entry
// per joint, all zero. The tag sets which kind of model file is written.
std::vector<uint8_t> Model(int joints, int parts, const char* tag = "MOD ") {
  test::MdlSpec spec;
  spec.tag = tag;
  spec.joints.assign(joints, test::MdlJointSpec{});
  for (int j = 1; j < joints; ++j) spec.joints[j].translation[1] = 8.0f;
  spec.parts.assign(parts, test::MdlPartSpec{});
  spec.partTable.assign(joints, 0);
  return test::WriteModel(spec).bytes;
}

// Builds one enemy's data in memory. Items that are not filled in below keep a four-byte block of
// zeros, so every one of the 23 places has data.
std::vector<uint8_t> Package() {
  std::vector<std::optional<test::PackageBytes>> items(23, test::PackageBytes{0, 0, 0, 0});
  items[0] = test::PackageBytes(16, 0);
  items[1] = Model(30, 5);
  items[2] = Model(25, 5);
  items[3] = Model(10, 2);
  items[4] = test::PackageBytes(16, 0);
  items[5] = Model(31, 30, "SCM ");
  for (int b = 0; b < 4; ++b) {
    // The bone counts must match the two bodies: items 7 to 10 hold motions for the 30-joint model
    // in item 1, items 11 to 14 for the 25-joint model in item 2.
    items[7 + b] = test::WriteDataPackage({Motion(30)});
    items[11 + b] = test::WriteDataPackage({Motion(25)});
  }
  test::CharTableSpec table;
  // The number of programs in each of the four groups, 52 in all, every one a copy of the same
  // short program.
  constexpr int kEntries[4] = {14, 19, 7, 12};
  for (int g = 0; g < 4; ++g) {
    table.groups.push_back(
        std::vector<test::CharProgram>(kEntries[g], test::CharProgram().Motion(0, 0).End(CHARTBL_FRAME_OWN, 0)));
  }
  table.motionSets = {{test::MotionSet{{{0, 0, 1, 0}, {1, 0, 1, 0}}, {}}}};
  items[16] = test::WriteCharTable(table);
  std::vector<uint8_t> package = test::WriteDataPackage(items);
  // Relocation is done on the finished package, as it works on the models at their final place.
  // Returning the vector keeps its buffer, so the addresses stay good.
  const uint32_t size = static_cast<uint32_t>(package.size());
  for (uint32_t m = 1; m <= 3; ++m) {
    uint32_t itemSize = 0;
    if (uint8_t* model = PackageItem(package.data(), size, m, &itemSize)) MdlRelocMod(model, itemSize);
  }
  uint32_t scmSize = 0;
  if (uint8_t* scm = PackageItem(package.data(), size, 5, &scmSize)) MdlRelocScm(scm, scmSize);
  return package;
}

// Builds the room, lets it settle for a few untimed frames, times the frame, and then counts the
// young still registered. With swarms at 0 only the adult enemies are made.
void RunRoom(benchmark::State& state, int swarms) {
  bench::StartWorkFrame();
  gAppli.mSceneKind = SCENE_KIND_NORMAL;
  CGameMediator mediator;
  CEnemySetCtrl sets;
  mediator.mpEnemySetCtrl = &sets;
  gAppli.mpGameContext = &mediator;
  test::TestView look(FVECTOR{0.0f, 150.0f, -400.0f, 1.0f}, FVECTOR{0.0f, 100.0f, 0.0f, 1.0f});

  std::vector<std::vector<uint8_t>> packages;
  // Each enemy gets its own package, and all are built before the first enemy is made. Growth of
  // the outer vector moves the inner ones without copying their bytes.
  for (int i = 0; i < kEnemies; ++i) packages.push_back(Package());
  std::vector<CEm010*> enemies;
  for (int i = 0; i < kEnemies; ++i) {
    SEnemyCreateData record{};
    record.EnemyID = EM010_ENEMY_ID;
    // Six to a row, 200 apart: enemy 0 stands at x -500, z 0 and enemy 29 at x 500, z 800.
    record.Pos = FVECTOR{static_cast<float>(i % 6) * 200.0f - 500.0f, 0.0f, static_cast<float>(i / 6) * 200.0f, 1.0f};
    auto* e = static_cast<CEm010*>(
        CEm010::CreateSized(&record, packages[i].data(), static_cast<uint32_t>(packages[i].size())));
    // Leaves the list short, which the size check after the loop turns into an error.
    if (e == nullptr) break;
    sets.AddEnemy(e);
    enemies.push_back(e);
    // Groups of three: every third enemy is set up (and leads) before its two followers.
    if (i % 3 == 2) bench::MoveAndDrawWorks(&look.view);
  }
  if (static_cast<int>(enemies.size()) != kEnemies) {
    state.SkipWithError("not every enemy was made");
    return;
  }
  int young = 0;
  for (int s = 0; s < swarms; ++s) {
    // Swarm s comes from enemy s, so four swarms use the first four enemies made.
    if (CEm010Baby::Create(enemies[s], 2) == nullptr) {
      state.SkipWithError("a swarm was not made");
      return;
    }
  }
  bench::MoveAndDrawWorks(&look.view);  // the set-up frame
  bench::EndGsFrame();
  // Two more untimed frames, so that work done only in the first frames after set-up stays out of
  // the measurement.
  for (int f = 0; f < 2; ++f) {
    bench::MoveAndDrawWorks(&look.view);
    bench::EndGsFrame();
  }

  for (auto _ : state) {
    GraphResetOtLists();
    gVram.ResetTransferSlots();
    bench::MoveAndDrawWorks(&look.view);
    state.PauseTiming();
    bench::EndGsFrame();
    state.ResumeTiming();
  }
  // Each registered swarm object stands for 30 young, so four of them give 120. The walk comes
  // after the timing, so a swarm no longer in the set is not counted.
  for (CNonPlayer* e = sets.IterateStart(); e != nullptr; e = sets.IterateNext()) {
    if (e->mId == EM010_BABY_ID) young += 30;
  }
  state.counters["enemies"] = kEnemies;
  state.counters["young"] = young;
  // The works are ended while the mediator, the enemy set and the packages, all locals of this
  // function, still exist; the global pointer to the mediator is cleared after that.
  bench::EndEffectWorks();
  gAppli.mpGameContext = nullptr;
}

void BM_Em010Room(benchmark::State& state) { RunRoom(state, 0); }
void BM_Em010RoomWithSwarms(benchmark::State& state) { RunRoom(state, kSwarms); }
BENCHMARK(BM_Em010Room)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Em010RoomWithSwarms)->Unit(benchmark::kMicrosecond);

}  // namespace
