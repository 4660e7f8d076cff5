// A room of 30 simple enemies on the enemy base: each a 23-joint model with a looping motion on
// both character tables, an AI object that walks it in a circle and asks for its ground every
// frame, and the fade toward a camera that some stand near. The frame is the work lists' move,
// post-move and draw passes; the Gs_ frame is ended outside the measured time and nothing is
// rasterised.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/BenchEnv.h"
#include "bench/game/enemy/EnemyRoomBench.h"
#include "game/core/CAppli.h"
#include "game/core/CGameMediator.h"
#include "game/enemy/CNonPlayerDeath.h"
#include "game/enemy/com/ICom.h"
#include "high/model/MdlFile.h"
#include "low/GraphCVram.h"
#include "low/GraphPacket.h"
#include "formats/CharTableWriter.h"
#include "formats/DemoPackageWriter.h"
#include "formats/ModelWriter.h"
#include "formats/MotionWriter.h"
#include "rigs/TestView.h"

namespace {

constexpr int kEnemies = 30;
constexpr int kJoints = 23;

// The walk: turn a little, step forward, keep to the ground and the motion.
class WalkCom : public bench::GroundCom {
 public:
  using GroundCom::GroundCom;
  void MoveBody() override {
    mpBody->SetYaw16(mpBody->Yaw16() + 200);
    mpBody->mPos.x += 2.0f * Vu0SinAngle16(mpBody->Yaw16());
    mpBody->mPos.z += 2.0f * Vu0CosAngle16(mpBody->Yaw16());
    mpBody->FollowGround();
  }
};

class BenchEnemy : public CNonPlayerDeath {
 public:
  BenchEnemy() : com(this) { mpCom = &com; }
  WalkCom com;
};

// Joint j turns about its own axis over a 30-frame loop.
std::vector<uint8_t> WalkMotion() {
  formats::MotionSpec spec;
  spec.end = 30.0f;
  spec.loopEnd = 30.0f;
  spec.loop = true;
  spec.boneFlags.assign(kJoints, 0);
  spec.boneFlags[0] = 0x40;
  spec.channels = {formats::FloatChannel({{0, 0.0f}, {15, 5.0f}, {30, 0.0f}})};
  return formats::WriteMotion(spec);
}

void BM_EnemiesFrame(benchmark::State& state) {
  bench::StartWorkFrame();
  gAppli.mSceneKind = SCENE_KIND_NORMAL;
  CGameMediator room;
  gAppli.mpGameContext = &room;
  rigs::TestView look(FVECTOR{0.0f, 150.0f, -400.0f, 1.0f}, FVECTOR{0.0f, 100.0f, 0.0f, 1.0f});

  formats::MdlSpec spec;
  spec.joints.assign(kJoints, formats::MdlJointSpec{});
  for (int j = 1; j < kJoints; ++j) spec.joints[j].translation[1] = 8.0f;
  spec.parts.assign(kJoints - 1, formats::MdlPartSpec{});
  for (int p = 0; p < kJoints - 1; ++p) spec.parts[p].materials[0].skinJoint = static_cast<uint8_t>(p);
  std::vector<std::vector<uint8_t>> models;
  for (int i = 0; i < kEnemies; ++i) models.push_back(formats::WriteModel(spec).bytes);
  const std::vector<uint8_t> bankBytes = formats::WriteDataPackage({WalkMotion()});
  const SMotionBank bank{bankBytes.data(), static_cast<uint32_t>(bankBytes.size())};
  formats::CharTableSpec tableSpec;
  tableSpec.groups = {{formats::CharProgram().Motion(0, 0, 1).End(CHARTBL_FRAME_OWN, 0)}};
  tableSpec.motionSets = {{formats::MotionSet{{{0, 1, 1, 0}}, {}}}};
  const std::vector<uint8_t> table = formats::WriteCharTable(tableSpec);

  int made = 0;
  for (int i = 0; i < kEnemies; ++i) {
    BenchEnemy* enemy = CNonPlayerDeath::CreatePooled<BenchEnemy>(kJoints, nullptr, nullptr);
    if (enemy == nullptr) break;
    MdlRelocMod(models[i].data(), static_cast<uint32_t>(models[i].size()));
    if (!enemy->mDrawBody.SetModel(models[i].data(), nullptr, 0)) break;
    enemy->mDrawBody.AttachMotion(&bank, enemy->mpJointWork);
    CModel* bodies[1] = {enemy->mDrawBody.GetModel()};
    for (int layer = 0; layer < 2; ++layer) {
      enemy->mTable[layer].Init(table.data(), static_cast<uint32_t>(table.size()), layer, tableSpec.mode, &bank, 1,
                                &enemy->mDrawBody, bodies, 1, &enemy->mSpeed, nullptr);
      enemy->mTable[layer].SetTable(0, 0);
    }
    // Rows of six, the nearest row inside the fade distances of the camera.
    enemy->mPos = FVECTOR{static_cast<float>(i % 6) * 120.0f - 300.0f, 0.0f,
                          static_cast<float>(i / 6) * 150.0f - 250.0f, 1.0f};
    enemy->SetYaw16(i * 2000);
    ++made;
  }
  if (made != kEnemies) {
    state.SkipWithError("not every enemy was made");
    return;
  }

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
  state.counters["enemies"] = made;
  state.counters["drawn"] = drawn;
  bench::EndEffectWorks();
  gAppli.mpGameContext = nullptr;
}
BENCHMARK(BM_EnemiesFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
