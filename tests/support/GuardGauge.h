#pragma once
// The guard style's gauge as the game hands it over: the character's stage limits come with its
// data in the game tables, and a mission gives the style, its level and the gauge in the player's
// status record, from which the set-up refreshes the guard stage and level.
#include <string>

#include "game/core/GameTables.h"
#include "game/player/CPlayer.h"
#include "game/player/CPlayerParams.h"
#include "game/player/SPlayerStatus.h"
#include "rigs/TempInstall.h"

namespace test {

// The guard rows of character type `type` in the game tables of `install` while the object
// lives: the stage limits, and `rows` of further "[player-react]" rows (each "<type> <name> ...\n").
// The tables are read at once, so that a player already made finds them in its block; they are
// forgotten again at the end.
class GuardTables {
 public:
  GuardTables(const rigs::TempInstall& install, int type, float stage1, float stage2, float stage3,
              const std::string& rows = "") {
    const std::string t = std::to_string(type);
    install.WriteText("data2/gametables.txt", "[player-react]\n" + t + " guard-limit " + std::to_string(stage1) + " " +
                                                  std::to_string(stage2) + " " + std::to_string(stage3) + "\n" + rows);
    GameTablesReset();
    block_ = PlayerReactData(type);
  }
  ~GuardTables() { GameTablesReset(); }
  GuardTables(const GuardTables&) = delete;
  GuardTables& operator=(const GuardTables&) = delete;

  // The character's block, which its players point at.
  const SPlayerReactData* Block() const { return block_; }

 private:
  const SPlayerReactData* block_ = nullptr;
};

// The style, its level and the guard gauge given to `player` in its status record, the rest of the
// record as the player holds it, then the pose reset of the set-up, which refreshes the guard
// stage and level from the gauge.
inline void GiveGuardGauge(CPlayer& player, int style, int level, float gauge) {
  SPlayerStatus record{};
  player.CopyStatusTo(&record);
  record.style = style;
  record.styleLevel = level;
  record.guardGauge = gauge;
  player.SetStatus(&record);
  player.ResetPose();
}

}  // namespace test
