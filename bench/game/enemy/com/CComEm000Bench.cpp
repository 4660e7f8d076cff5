// A room's worth of simple-enemy AI on bodies that answer at once: 30 controllers of the simple
// enemies (six kinds spread over them) each think, step their action, move their body and update
// their collision once a frame. The bodies play motions of 60 frames, stand on the ground and
// hit a wall now and then; the player stands still among them. Nothing is drawn.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "game/core/CAppli.h"
#include "game/core/CGameMediator.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/CNonPlayer.h"
#include "game/enemy/com/CComEm000.h"
#include "game/world/CCollisionGame.h"
#include "game/world/CCollisionMgr.h"
#include "high/work/CMtRandom.h"

namespace {

constexpr int kEnemies = 30;
constexpr float kMotionFrames = 60.0f;

// A body whose motion advances one frame a frame and ends after 60; no call is recorded.
class BenchBody : public CNonPlayer {
 public:
  void Move() override {}
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override {}
  void SetAppearMode1() override {}
  void SetAppearMode2() override {}
  void Remove() override {}
  void SetMotionA(int) override { frame = 0.0f; }
  void SetMotionB(int) override { frame = 0.0f; }
  void FollowGround() override { frame += 1.0f; }
  void ApplyRootMotion() override {}
  float GetMotionFrame() override { return frame; }
  bool IsMotionEnd() override { return frame >= kMotionFrames; }
  bool IsOnGround() override { return mPos.y <= 0.0f; }
  bool IsWallHit() override { return (++wallTick & 255) == 0; }
  uint16_t GetWallAngle() override { return 0x4000; }
  bool IsOnScreen() override { return true; }
  void DrawOverEffects() override {}
  void DrawNormal() override {}
  void SetReaction(int32_t, const void*) override {}
  void StartHitSwing(int) override {}
  void AddPowerUpGauge(float) override {}

  SEnemyCreateData record{};
  float frame = 0.0f;
  uint32_t wallTick = 0;
};

// The published room the controllers ask for attack permits and collision frames.
struct BenchRoom {
  BenchRoom() {
    mediator.mpCollisionGame = &collisionGame;
    mediator.mpEnemySetCtrl = &enemySets;
    gAppli.mpGameContext = &mediator;
  }
  ~BenchRoom() { gAppli.mpGameContext = nullptr; }
  CGameMediator mediator;
  CCollisionGame collisionGame;
  CEnemySetCtrl enemySets;
};

void BM_ThirtySimpleEnemyControllers(benchmark::State& state) {
  static const SComParam* const kParams[] = {&kComParamEm000, &kComParamEm001, &kComParamEm002,
                                             &kComParamEm003, &kComParamEm004, &kComParamEm007};
  static constexpr int8_t kIds[] = {0, 4, 8, 12, 16, 25};
  BenchRoom room;
  std::vector<std::unique_ptr<BenchBody>> bodies;
  std::vector<std::unique_ptr<CCollisionMgr>> collisions;
  std::vector<std::unique_ptr<CComEm000>> coms;
  float speed = 1.0f;
  gMtRandom.SetSeed(1);
  for (int i = 0; i < kEnemies; ++i) {
    auto body = std::make_unique<BenchBody>();
    body->record.EnemyID = kIds[i % 6];
    body->record.AppearType = static_cast<uint16_t>(i % 3 == 0 ? 99 : 2);
    body->mPos = FVECTOR{static_cast<float>((i % 6) * 150 - 400), 0.0f, static_cast<float>((i / 6) * 150 - 300), 1.0f};
    collisions.push_back(std::make_unique<CCollisionMgr>());
    auto com = std::make_unique<CComEm000>();
    com->Init(&body->record, kParams[i % 6], body.get(), body.get(), nullptr, collisions.back().get(), &speed);
    com->mTargetPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
    com->SetAppearMode1();
    bodies.push_back(std::move(body));
    coms.push_back(std::move(com));
  }
  for (auto _ : state) {
    room.enemySets.mPermitAttack.Update();
    for (std::unique_ptr<CComEm000>& com : coms) {
      com->Think();
      com->MoveBody();
      com->UpdateCollision();
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kEnemies);
}
BENCHMARK(BM_ThirtySimpleEnemyControllers)->Unit(benchmark::kMicrosecond);

}  // namespace
