// A room of 30 two-bodied enemies (id 28) in groups of three, and the same room with four swarms
// of 30 young each: both bodies on their skeletons (30 and 25 joints), the strand model, both
// character tables, the collision managers (a body sphere that pushes off the floor and takes
// hits), the think and the actions they pick by themselves, on a tiled floor with a player to
// face. The frame is the collision frame around the work lists' move, then post-move and draw;
// the Gs_ frame is ended outside the measured time and nothing is rasterised. The counters are
// the enemies and young still alive after the last frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <vector>

#include "bench/BenchEnv.h"
#include "game/core/CAppli.h"
#include "game/core/CGameMediator.h"
#include "game/core/CLoadCtrl.h"
#include "game/enemy/em010/CEm010.h"
#include "game/enemy/em010/CEm010Baby.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/world/CStage.h"
#include "game/world/CCollisionGame.h"
#include "high/effect/ParticleOt.h"
#include "high/work/CView.h"
#include "high/work/CWorkMove.h"
#include "high/work/CWorkTrans.h"
#include "high/model/MdlFile.h"
#include "low/GraphCVram.h"
#include "low/GraphPacket.h"
#include "formats/CharTableWriter.h"
#include "formats/CollisionWriter.h"
#include "formats/DemoPackageWriter.h"
#include "rigs/FakePlayer.h"
#include "formats/ModelWriter.h"
#include "formats/MotionWriter.h"
#include "rigs/TestView.h"

namespace {

// RunRoom does the work for both benchmarks, which differ only in the number of swarms. It builds
// a floor, a player and one synthetic package per enemy in memory, then creates the enemies in
// threes with a frame after each group. Swarms are attached to the first enemies, three more
// frames run untimed, and only then does the measured loop start. The global game context points
// at a local mediator, so each way out of RunRoom has to clear it.
constexpr int kEnemies = 30;
constexpr int kSwarms = 4;

std::vector<uint8_t> Motion(int bones) {
  formats::MotionSpec spec;
  spec.end = 30.0f;
  spec.loopEnd = 30.0f;
  spec.loop = true;
  spec.boneFlags.assign(bones, 0);
  spec.boneFlags[0] = 0x40;
  // The first and last keys are equal, so the 30-frame loop closes without a jump.
  spec.channels = {formats::FloatChannel({{0, 0.0f}, {15, 5.0f}, {30, 0.0f}})};
  return formats::WriteMotion(spec);
}

std::vector<uint8_t> Model(int joints, int parts, const char* tag = "MOD ") {
  formats::MdlSpec spec;
  spec.tag = tag;
  spec.joints.assign(joints, formats::MdlJointSpec{});
  // Starts at 1, so joint 0 keeps its default translation and the others get an offset of 8.
  for (int j = 1; j < joints; ++j) spec.joints[j].translation[1] = 8.0f;
  spec.parts.assign(parts, formats::MdlPartSpec{});
  spec.partTable.assign(joints, 0);
  return formats::WriteModel(spec).bytes;
}

std::vector<uint8_t> Package() {
  // All 23 slots start as four zero bytes, so an item that is not filled in below is still present
  // in the package.
  std::vector<std::optional<formats::PackageBytes>> items(23, formats::PackageBytes{0, 0, 0, 0});
  items[0] = formats::PackageBytes(16, 0);
  items[1] = Model(30, 5);
  items[2] = Model(25, 5);
  items[3] = Model(10, 2);
  items[4] = formats::PackageBytes(16, 0);
  items[5] = Model(31, 30, "SCM ");
  // Items 7 to 10 hold motions for the 30-joint body and items 11 to 14 those for the 25-joint
  // body, matching the models in items 1 and 2.
  for (int b = 0; b < 4; ++b) {
    items[7 + b] = formats::WriteDataPackage({Motion(30)});
    items[11 + b] = formats::WriteDataPackage({Motion(25)});
  }
  formats::CharTableSpec table;
  // The number of entries in each group, 14 + 19 + 7 + 12 = 52 in all; each entry is the same
  // one-motion program.
  constexpr int kEntries[4] = {14, 19, 7, 12};
  for (int g = 0; g < 4; ++g) {
    table.groups.push_back(std::vector<formats::CharProgram>(
        kEntries[g], formats::CharProgram().Motion(0, 0).Volumes(0, -1, {0}).End(CHARTBL_FRAME_OWN, 0)));
  }
  table.motionSets = {{formats::MotionSet{{{0, 0, 1, 0}, {1, 0, 1, 0}}, {}}}};
  items[16] = formats::WriteCharTable(table);
  items[17] = formats::PackageBytes{COLLISION_ENTRY_DEFENCE | COLLISION_ENTRY_PUSH, 0, 0, 0};
  items[18] = formats::ShapeRecord(COLLISION_KIND_SPHERE, {0.0f, 0.0f, 0.0f, 1.0f, 60.0f});
  std::vector<uint8_t> package = formats::WriteDataPackage(items);
  const uint32_t size = static_cast<uint32_t>(package.size());
  // Relocation works on the models where they lie in the finished package, so it has to follow
  // WriteDataPackage. Returning the vector or moving it into another container keeps its heap
  // buffer, so the bytes stay at the same address.
  for (uint32_t m = 1; m <= 3; ++m) {
    uint32_t itemSize = 0;
    if (uint8_t* model = PackageItem(package.data(), size, m, &itemSize)) MdlRelocMod(model, itemSize);
  }
  uint32_t scmSize = 0;
  // Item 5 was written with the SCM tag and goes through its own relocation call, apart from the
  // three MOD models.
  if (uint8_t* scm = PackageItem(package.data(), size, 5, &scmSize)) MdlRelocScm(scm, scmSize);
  return package;
}

// A floor of 250-unit tiles over a 5000-unit square.
std::vector<uint8_t> Floor() {
  formats::GridSpec spec;
  spec.min[0] = spec.min[2] = -2500.0f;
  spec.min[1] = -500.0f;
  spec.count[0] = spec.count[2] = 10;
  // Both loops take 20 steps, from -2500 to 2250, which gives 400 quads at height 0.
  for (int x = -2500; x < 2500; x += 250) {
    for (int z = -2500; z < 2500; z += 250) {
      for (const formats::PolySpec& poly : formats::FloorQuad(static_cast<float>(x), static_cast<float>(z),
                                                        static_cast<float>(x + 250), static_cast<float>(z + 250), 0.0f)) {
        spec.polygons.push_back(poly);
      }
    }
  }
  return formats::WriteCollisionGrid(spec);
}

void RunRoom(benchmark::State& state, int swarms) {
  bench::StartWorkFrame();
  gAppli.mSceneKind = SCENE_KIND_NORMAL;
  CGameMediator mediator;
  CEnemySetCtrl sets;
  CCollisionGame collisionGame;
  CStage stage;
  mediator.mpEnemySetCtrl = &sets;
  mediator.mpCollisionGame = &collisionGame;
  mediator.mpStage = &stage;
  mediator.mNoShadow = 1;
  gAppli.mpGameContext = &mediator;
  stage.InitScenery();
  const std::vector<uint8_t> floor = Floor();
  if (!stage.BindScenery(floor.data(), static_cast<uint32_t>(floor.size()))) {
    state.SkipWithError("the floor was refused");
    gAppli.mpGameContext = nullptr;
    return;
  }
  // Held by pointer so that leave() can destroy the player at a chosen moment, after the works
  // have ended and while the mediator is still the game context.
  auto player = std::make_unique<rigs::FakePlayer>(0);
  player->mPos = FVECTOR{0.0f, 0.0f, 1800.0f, 1.0f};
  mediator.mpPlayer[PL_MAIN] = player.get();
  rigs::TestView look(FVECTOR{0.0f, 150.0f, -400.0f, 1.0f}, FVECTOR{0.0f, 100.0f, 0.0f, 1.0f});
  // One whole frame, used for both the warm-up and the measured loop. Only Move lies between the
  // collision BeginFrame and EndFrame; PostMove follows once the collision frame is closed. The
  // view is set again before drawing, so the draw pass does not depend on what the move passes
  // left current.
  const auto frame = [&] {
    CView::SetCurrent(&look.view);
    collisionGame.BeginFrame();
    gWorkMove.Move();
    collisionGame.EndFrame();
    gWorkMove.PostMove();
    CView::SetCurrent(&look.view);
    CWorkTrans::DrawPass();
    ParticleOtFlush();
  };

  std::vector<std::vector<uint8_t>> packages;
  // Each enemy gets its own package, and all are built before the first data() pointer is handed
  // out. The vector must outlive the enemies, which is why leave() runs before RunRoom returns.
  for (int i = 0; i < kEnemies; ++i) packages.push_back(Package());
  std::vector<CEm010*> enemies;
  for (int i = 0; i < kEnemies; ++i) {
    SEnemyCreateData record{};
    record.EnemyID = EM010_ENEMY_ID;
    // Six columns and five rows, 200 apart: i = 0 stands at x = -500, z = 0 and i = 29 at x = 500,
    // z = 800.
    record.Pos = FVECTOR{static_cast<float>(i % 6) * 200.0f - 500.0f, 0.0f, static_cast<float>(i / 6) * 200.0f, 1.0f};
    auto* e = static_cast<CEm010*>(
        CEm010::CreateSized(&record, packages[i].data(), static_cast<uint32_t>(packages[i].size())));
    // A failed creation only stops the loop; the size check below turns the short list into an
    // error.
    if (e == nullptr) break;
    sets.AddEnemy(e);
    enemies.push_back(e);
    // Groups of three: every third enemy is set up (and leads) before its two followers.
    if (i % 3 == 2) frame();
  }
  // Ends the works first, then the player, and clears the global context last. Call it on each
  // exit after this point.
  const auto leave = [&] {
    bench::EndEffectWorks();
    player.reset();
    gAppli.mpGameContext = nullptr;
  };
  if (static_cast<int>(enemies.size()) != kEnemies) {
    state.SkipWithError("not every enemy was made");
    leave();
    return;
  }
  for (int s = 0; s < swarms; ++s) {
    // Swarm s belongs to enemy s, so the swarm count must not exceed kEnemies.
    if (CEm010Baby::Create(enemies[s], 2) == nullptr) {
      state.SkipWithError("a swarm was not made");
      leave();
      return;
    }
  }
  frame();  // the set-up frame
  bench::EndGsFrame();
  // Two further untimed frames, so that the measured loop does not begin right after the set-up.
  for (int f = 0; f < 2; ++f) {
    frame();
    bench::EndGsFrame();
  }

  for (auto _ : state) {
    GraphResetOtLists();
    gVram.ResetTransferSlots();
    frame();
    state.PauseTiming();
    bench::EndGsFrame();
    state.ResumeTiming();
  }
  int alive = 0;
  int young = 0;
  for (CNonPlayer* e = sets.IterateStart(); e != nullptr; e = sets.IterateNext()) {
    // The enemies act by themselves during the run, so some may be gone by now; these are left out
    // of both counts.
    if (e->IsGone()) continue;
    if (auto* swarm = dynamic_cast<CEm010Baby*>(e)) {
      // Index 0 is skipped, and a young one counts while its hit points are above zero. With
      // mJointNum at 31, i runs from 1 to 30 and a swarm adds at most 30.
      for (int i = 1; i < swarm->mJointNum; ++i) young += swarm->mHp[i] > 0.0f ? 1 : 0;
    } else if (e->mId == EM010_ENEMY_ID) {
      ++alive;
    }
  }
  state.counters["enemies"] = alive;
  state.counters["young"] = young;
  leave();
}

void BM_Em010Room(benchmark::State& state) { RunRoom(state, 0); }
void BM_Em010RoomWithSwarms(benchmark::State& state) { RunRoom(state, kSwarms); }
BENCHMARK(BM_Em010Room)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Em010RoomWithSwarms)->Unit(benchmark::kMicrosecond);

}  // namespace
