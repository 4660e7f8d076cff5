// A collision frame of a busy room: 64 actors, each with one sphere that is its attack, defence and
// body volume at once (the frame's pool holds 100 volumes), half of them on the player's side and
// half enemies, crowded together on a rolling ground of 10,000 polygons so that attacks land,
// bodies push one another and the scenery pushes the bodies.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "game/world/CActor.h"
#include "game/core/CAppli.h"
#include "game/world/CCollisionGame.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CCollisionScr.h"
#include "game/core/CGameMediator.h"
#include "game/core/GameMemory.h"
#include "high/collision/CCollisionGrid.h"
#include "formats/CollisionWriter.h"

namespace {

constexpr int ACTORS = 64;

class BenchActor : public CActor {
 public:
  void Move() override {}
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override {}
};

struct Actor {
  BenchActor actor;
  FMATRIX matrix{};
  float x = 0.0f, z = 0.0f, phase = 0.0f;
  std::unique_ptr<CCollisionMgr> manager;
};

struct Room {
  Room() : file(formats::RollingGroundGrid()) {
    if (!GameMemReady()) GameMemInit();
    if (GameHeap(0).size == 0) GameHeapInit();
    bound = grid.Bind(file.data(), static_cast<uint32_t>(file.size()));
    mediator.mpCollisionGame = &game;
    gAppli.mpGameContext = &mediator;
    scenery.Init(&grid, nullptr);
    // One entry: attack, defence and body, following matrix 0.
    list = {COLLISION_ENTRY_ATTACK | COLLISION_ENTRY_DEFENCE | COLLISION_ENTRY_PUSH, 0, 0, 0};
    shapes = formats::ShapeRecord(COLLISION_KIND_SPHERE, {0, 0, 0, 1, 50.0f});
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(0.0f, 800.0f), turn(0.0f, 6.2831853f);
    for (int i = 0; i < ACTORS; ++i) {
      Actor& a = actors[i];
      a.x = 4000.0f + spread(random);
      a.z = 2000.0f + spread(random);
      a.phase = turn(random);
      a.actor.mKind = i % 2 == 0 ? ACTOR_KIND_PLAYER_WEAPON : ACTOR_KIND_ENEMY;
      a.manager = std::make_unique<CCollisionMgr>();
      a.manager->Init(list.data(), static_cast<uint32_t>(list.size()), shapes.data(),
                      static_cast<uint32_t>(shapes.size()), i % 2 == 0 ? 0 : 2, &status, 1, &a.actor, nullptr);
      a.manager->SetAttackStatus(0);
      Vu0UnitMatrix(&a.matrix);
      const FMATRIX* follow = &a.matrix;
      a.manager->SetCollision(0, -1, &follow, 1);
    }
  }
  ~Room() {
    for (Actor& a : actors) a.manager.reset();
    gAppli.mpGameContext = nullptr;
  }

  // The actors walk in small circles just above the ground; every frame is a new swing.
  void Frame(int frame) {
    game.BeginFrame();
    for (Actor& a : actors) {
      const float angle = a.phase + 0.05f * static_cast<float>(frame);
      const float x = a.x + 60.0f * std::cos(angle);
      const float z = a.z + 60.0f * std::sin(angle);
      a.matrix.m[3][0] = x;
      a.matrix.m[3][1] = formats::RollingGround(x, z) + 40.0f;
      a.matrix.m[3][2] = z;
      a.manager->NewAttackNo();
      a.manager->Update(0, 1.0f);
    }
    game.EndFrame();
  }

  std::vector<uint8_t> file;
  CCollisionGrid grid;
  bool bound = false;
  CGameMediator mediator;
  CCollisionGame game;
  CCollisionScr scenery;
  std::vector<uint8_t> list;
  std::vector<uint8_t> shapes;
  SAttackStatus status{};
  Actor actors[ACTORS];
};

Room& TheRoom() {
  static Room room;
  return room;
}

void BM_CollisionFrame64Actors(benchmark::State& state) {
  Room& room = TheRoom();
  if (!room.bound || room.actors[ACTORS - 1].manager->GetVolume(0) == nullptr) {
    state.SkipWithError("grid not bound or volumes missing");
    return;
  }
  int frame = 0;
  int64_t hits = 0, pushed = 0;
  for (auto _ : state) {
    room.Frame(frame++);
    for (const Actor& a : room.actors) {
      const uint32_t result = a.manager->GetVolume(0)->mResult;
      hits += (result & (0x3Fu << COLLISION_BIT_ATTACK)) != 0 ? 1 : 0;
      pushed += (result & (1u << COLLISION_BIT_SCENERY)) != 0 ? 1 : 0;
    }
  }
  state.counters["attacks landing"] = benchmark::Counter(static_cast<double>(hits), benchmark::Counter::kAvgIterations);
  state.counters["bodies on the scenery"] =
      benchmark::Counter(static_cast<double>(pushed), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CollisionFrame64Actors)->Unit(benchmark::kMicrosecond);

// Sight lines across the room (10,000 x 5,000 units, cells of 500): from near one end wall to near
// the other, at heights from just under the ground to well above it, as the scenery code runs
// them (cells of the segment, each polygon once, the nearest crossing kept).
void BM_CheckLineAcrossRoom(benchmark::State& state) {
  Room& room = TheRoom();
  if (!room.bound) {
    state.SkipWithError("grid not bound");
    return;
  }
  struct Line {
    FVECTOR start, end;
  };
  static const std::vector<Line> lines = [] {
    std::vector<Line> out(256);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> nearEnd(100.0f, 1000.0f), z(100.0f, 4900.0f), y(-40.0f, 600.0f);
    for (Line& l : out) {
      l.start = FVECTOR{nearEnd(random), y(random), z(random), 1.0f};
      l.end = FVECTOR{10000.0f - nearEnd(random), y(random), z(random), 1.0f};
    }
    return out;
  }();
  size_t n = 0;
  int64_t hits = 0, boxTests = 0;
  for (auto _ : state) {
    const Line& l = lines[n++ & 255];
    FVECTOR hit;
    SCollisionPoly poly;
    hits += room.scenery.CheckLine(&l.start, &l.end, &hit, &poly, 0) ? 1 : 0;
    boxTests += room.grid.GetBoxTestCount();
    benchmark::DoNotOptimize(hit);
  }
  state.counters["lines hitting"] = benchmark::Counter(static_cast<double>(hits) / state.iterations());
  state.counters["cell boxes tested"] = benchmark::Counter(static_cast<double>(boxTests) / state.iterations());
}
BENCHMARK(BM_CheckLineAcrossRoom)->Unit(benchmark::kMicrosecond);

}  // namespace
