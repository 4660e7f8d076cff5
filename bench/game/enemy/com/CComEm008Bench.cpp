// A room's worth of AI controllers on fake bodies: each frame every controller thinks, runs its
// action, moves its body and updates its collision. Bodies end their motion every 100 frames so
// the actions and think states keep cycling; no player is published, so targets stay where the
// enemies first looked.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "game/enemy/com/CComEm008.h"
#include "rigs/FakeEnemyBody.h"

namespace {

constexpr int kMotionFrames = 100;

struct Controlled {
  std::unique_ptr<rigs::FakeEnemyBody> body;
  std::unique_ptr<CComEm000> com;
};

template <typename Com>
void Add(std::vector<Controlled>& out, int count, int8_t enemyId, const SComParam* param, float* speed) {
  for (int i = 0; i < count; ++i) {
    Controlled c{std::make_unique<rigs::FakeEnemyBody>(enemyId), std::make_unique<Com>()};
    c.body->record.AppearType = 99;
    c.body->mPos = FVECTOR{static_cast<float>(i % 6) * 200.0f - 500.0f, 0.0f, static_cast<float>(i / 6) * 200.0f + 300.0f, 1.0f};
    c.body->onGround = true;
    c.body->frame = static_cast<float>(i * 7 % kMotionFrames);
    static_cast<Com*>(c.com.get())->Init(&c.body->record, param, c.body.get(), c.body.get(), nullptr, nullptr, speed);
    c.com->SetAppearMode1();
    out.push_back(std::move(c));
  }
}

void RunFrames(benchmark::State& state, int simple, int swelling, int bosses) {
  float speed = 1.0f;
  std::vector<Controlled> enemies;
  Add<CComEm000>(enemies, simple, 0, &kComParamEm000, &speed);
  Add<CComEm006>(enemies, swelling, 24, &kComParamEm006, &speed);
  Add<CComEm008>(enemies, bosses, 26, &kComParamEm008, &speed);
  for (auto _ : state) {
    for (Controlled& c : enemies) {
      rigs::FakeEnemyBody& body = *c.body;
      body.frame = body.frame + 1.0f >= kMotionFrames ? 0.0f : body.frame + 1.0f;
      body.motionEnd = body.frame == kMotionFrames - 1;
      body.calls.clear();
      c.com->Think();
      c.com->MoveBody();
      c.com->UpdateCollision();
    }
    benchmark::DoNotOptimize(enemies.data());
  }
}

void BM_SwellingAndBossFrame(benchmark::State& state) { RunFrames(state, 0, 30, 2); }
BENCHMARK(BM_SwellingAndBossFrame);

void BM_RoomOfControllersFrame(benchmark::State& state) { RunFrames(state, 30, 30, 2); }
BENCHMARK(BM_RoomOfControllersFrame);

}  // namespace
