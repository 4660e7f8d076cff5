#pragma once
// The game context a benchmark runs in: a mediator with a world and a fake main player, made the
// current context; no longer current when it goes.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/BenchEnv.h"
#include "game/core/CAppli.h"
#include "game/core/CGameMediator.h"
#include "game/core/CGameW.h"
#include "game/player/PlayerDefs.h"
#include "game/world/CCollisionGame.h"
#include "low/GraphCVram.h"
#include "low/GraphPacket.h"
#include "rigs/FakePlayer.h"

namespace bench {

class GameContext {
 public:
  explicit GameContext(const FVECTOR& playerPos) {
    player->mPos = playerPos;
    mediator.mpPlayer[PL_MAIN] = player.get();
    mediator.mpGameW = &world;
    gAppli.mpGameContext = &mediator;
  }
  ~GameContext() { gAppli.mpGameContext = nullptr; }
  GameContext(const GameContext&) = delete;
  GameContext& operator=(const GameContext&) = delete;

  CGameMediator mediator;
  CGameW world;
  std::unique_ptr<rigs::FakePlayer> player = std::make_unique<rigs::FakePlayer>(0);
};

// A game context whose mediator also holds a collision frame (and draws no shadows); Frame runs
// the collision frame around the work lists' move, post-move and draw passes.
class CollisionContext : public GameContext {
 public:
  explicit CollisionContext(const FVECTOR& playerPos) : GameContext(playerPos) {
    mediator.mpCollisionGame = &collisionGame;
    mediator.mNoShadow = 1;
  }
  ~CollisionContext() { mediator.mpCollisionGame = nullptr; }

  void Frame(CView* view) {
    collisionGame.BeginFrame();
    MoveAndDrawWorks(view);
    collisionGame.EndFrame();
  }
  // The measured loop: before each frame (outside the measured time) `hold` keeps the scene's
  // load and the draw lists start empty; the Gs_ frame is ended outside the measured time.
  template <class Hold>
  void Measure(benchmark::State& state, CView* view, Hold hold) {
    for (auto _ : state) {
      state.PauseTiming();
      hold();
      GraphResetOtLists();
      gVram.ResetTransferSlots();
      state.ResumeTiming();
      Frame(view);
      state.PauseTiming();
      EndGsFrame();
      state.ResumeTiming();
    }
  }

  CCollisionGame collisionGame;
};

}  // namespace bench
