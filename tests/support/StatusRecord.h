#pragma once
// What a mission hands a player in its status record (style, style level and experience, the gauges
// and the equipment): the record as the player holds it, changed by the test, then set up from.
#include "game/player/CPlayer.h"
#include "game/player/SPlayerStatus.h"

namespace test {

template <class Change>
inline void ChangeStatus(CPlayer& player, Change change) {
  SPlayerStatus record{};
  player.CopyStatusTo(&record);
  change(record);
  player.SetStatus(&record);
}

// The style and its level in the record.
inline void GiveStyle(CPlayer& player, int style, int level) {
  ChangeStatus(player, [&](SPlayerStatus& record) {
    record.style = style;
    record.styleLevel = level;
  });
}

}  // namespace test
