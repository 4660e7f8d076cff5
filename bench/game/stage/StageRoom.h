#pragma once
// The room a stage-set benchmark runs in: the current game context with its collision frame and
// mission events (room 100 begun), a fake main player, a camera 400 up and 800 before the player's
// depth looking at it, and the sets read from a set text and a model package.
#include <memory>
#include <optional>
#include <string>

#include "bench/BenchEnv.h"
#include "bench/game/stage/StageSetBenchData.h"
#include "game/core/CAppli.h"
#include "game/core/CGameMediator.h"
#include "game/event/CEventMission.h"
#include "game/player/PlayerDefs.h"
#include "game/stage/CStageSet.h"
#include "game/world/CCollisionGame.h"
#include "high/work/CView.h"
#include "high/work/CWorkMove.h"
#include "formats/DemoPackageWriter.h"
#include "rigs/FakePlayer.h"
#include "rigs/TestView.h"

namespace bench {

class StageRoom {
 public:
  // `enemySets`, when given, is the room's enemy set control from the start.
  explicit StageRoom(const FVECTOR& playerPos, CEnemySetCtrl* enemySets = nullptr)
      : look(FVECTOR{playerPos.x, 400.0f, -800.0f, 1.0f}, playerPos) {
    room.mpCollisionGame = &collisionGame;
    room.mpEvent = &event;
    room.mpEnemySetCtrl = enemySets;
    gAppli.mpGameContext = &room;
    event.BeginRoom(100);
    room.mpPlayer[PL_MAIN] = player.get();
    player->mPos = playerPos;
  }
  ~StageRoom() { gAppli.mpGameContext = nullptr; }
  StageRoom(const StageRoom&) = delete;
  StageRoom& operator=(const StageRoom&) = delete;

  // Reads the sets of `text` with the models of `models`; the number of sets made.
  int ReadSets(const std::string& text, const StageBytes& models) {
    package = formats::WriteDataPackage(
        {StageBytes(16, 0), StageTextures(), std::nullopt, std::nullopt, formats::TextBytes(text), models});
    // Dropped: the caller counts the sets made, which tells a failed read.
    (void)reader.Read(package.data(), static_cast<uint32_t>(package.size()), 0);
    int sets = 0;
    for (CStageSet* set = CStageSet::IterateStartNo(-1); set != nullptr; set = CStageSet::IterateNextNo()) ++sets;
    return sets;
  }

  // One collision frame of the sets, their draw requests dropped.
  void MoveSets() {
    collisionGame.BeginFrame();
    gWorkMove.MoveList(STAGE_SET_WORK_LIST);
    collisionGame.EndFrame();
    gWorkMove.PostMoveList(STAGE_SET_WORK_LIST);
    for (int list = 0; list < 64; ++list) gWorkMove.ClearDrawRequest(list);
  }

  // The sets killed and gone.
  void KillSets() {
    gWorkMove.KillList(STAGE_SET_WORK_LIST);
    gWorkMove.MoveList(STAGE_SET_WORK_LIST);
    gWorkMove.MoveList(STAGE_SET_WORK_LIST);
  }

  // No current view, player or context; then every work and the effect heap gone.
  void End() {
    CView::SetCurrent(nullptr);
    player.reset();
    gAppli.mpGameContext = nullptr;
    EndEffectWorks();
  }

  CGameMediator room;
  CCollisionGame collisionGame;
  CEventMission event;
  std::unique_ptr<rigs::FakePlayer> player = std::make_unique<rigs::FakePlayer>(0);
  rigs::TestView look;
  StageBytes package;
  CStageSetSetup reader;
};

}  // namespace bench
