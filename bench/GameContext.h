#pragma once
// The game context a benchmark runs in: a mediator with a world and a fake main player, made the
// current context; no longer current when it goes.
#include <memory>

#include "bench/BenchEnv.h"
#include "game/core/CAppli.h"
#include "game/core/CGameMediator.h"
#include "game/core/CGameW.h"
#include "game/player/PlayerDefs.h"
#include "game/world/CCollisionGame.h"
#include "tests/support/FakePlayer.h"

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
  std::unique_ptr<test::FakePlayer> player = std::make_unique<test::FakePlayer>(0);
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

  CCollisionGame collisionGame;
};

}  // namespace bench
