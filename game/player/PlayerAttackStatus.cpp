/*
 * Builds the characters' attack and burst damage tables from parsed table lines and hands out
 * pointers to them. The parse functions store each accepted line and mark its row as given. The
 * first lookup then fills the rows still unmarked, and later lookups skip that step. All lines
 * must therefore be parsed before the first lookup, and a reset must come before lines are parsed
 * afresh, since it clears the given and resolved marks.
 */
#include "game/player/PlayerAttackStatus.h"

#include <cstring>
#include <type_traits>

#include "game/core/GameTables.h"
#include "game/player/PlayerDefs.h"
#include "game/world/AttackStatusLine.h"
#include "win32/WinDebugLog.h"

const SAttackStatus PLAYER_STANDARD_BLOW = [] {
  SAttackStatus s{};
  s.damage = 50.0f;
  s.gauge1Damage = 10.0f;
  s.gauge2Damage = 10.0f;
  s.playerReaction = 255;
  s.gaugeValue = 20.0f;
  s.sparkDirection = -1;
  s.stylePoints = 100.0f;
  s.styleTime = 60.0f;
  s.hitStop = 2.0f;
  s.guardKind = 255;
  return s;
}();

namespace {

constexpr int kEveryBank = -1;

// The lines as given, then the tables they make. A bank with lines of its own has its own table;
// the others share the type's table.
struct SAttackTables {
  SAttackStatus shared[PL_TYPE_NUM][PL_ATTACK_STATUS_ROWS];
  bool sharedGiven[PL_TYPE_NUM][PL_ATTACK_STATUS_ROWS];
  SAttackStatus bank[PL_TYPE_NUM][PL_MOTION_BANK_NUM][PL_ATTACK_STATUS_ROWS];
  bool bankGiven[PL_TYPE_NUM][PL_MOTION_BANK_NUM][PL_ATTACK_STATUS_ROWS];
  bool bankOwn[PL_TYPE_NUM][PL_MOTION_BANK_NUM];
  bool any;
  bool resolved;
  bool noted;
};
// PlayerAttackReset clears the tables with memset, which needs a type that can be handled as plain
// bytes.
static_assert(std::is_trivially_copyable_v<SAttackTables>);
SAttackTables gTables;

// Once the file is read: the rows nobody gave take the standard blow, a bank's own rows not given
// take the type's.
void Resolve() {
  gTables.resolved = true;
  // A type's shared rows are completed before its banks, because a bank copies its missing rows
  // from them. If type 1, bank 3, row 5 is the only line given, bank 3 takes its other 63 rows
  // from shared[1], here all standard blows.
  for (int type = 0; type < PL_TYPE_NUM; ++type) {
    for (int row = 0; row < PL_ATTACK_STATUS_ROWS; ++row) {
      if (!gTables.sharedGiven[type][row]) gTables.shared[type][row] = PLAYER_STANDARD_BLOW;
    }
    for (int bank = 0; bank < PL_MOTION_BANK_NUM; ++bank) {
      if (!gTables.bankOwn[type][bank]) continue;
      for (int row = 0; row < PL_ATTACK_STATUS_ROWS; ++row) {
        if (!gTables.bankGiven[type][bank][row]) gTables.bank[type][bank][row] = gTables.shared[type][row];
      }
    }
  }
  if (!gTables.any && !gTables.noted) {
    gTables.noted = true;
    WinDebugLog("data2/gametables.txt gives no [player-attack] rows: every attack of the characters deals the "
                "standard blow");
  }
}

}  // namespace

bool PlayerAttackParseLine(const GameTablesLine& line) {
  int32_t type = 0;
  int32_t bank = 0;
  int32_t row = 0;
  SAttackStatus s{};
  // Every field is checked before the first write, so a refused line leaves the tables as they
  // were.
  if (line.Count() != 3 + ATTACK_STATUS_LINE_FIELDS || !line.Int(0, 0, PL_TYPE_NUM - 1, &type) ||
      !line.Int(1, kEveryBank, PL_MOTION_BANK_NUM - 1, &bank) || !line.Int(2, 0, PL_ATTACK_STATUS_ROWS - 1, &row) ||
      !ReadAttackStatusLine(line, 3, &s)) {
    return false;
  }
  // Shared and bank rows have separate marks: a line for bank -1 and a line for bank 3 may both
  // give row 5 of type 1, and bank 3 then uses its own.
  bool& given = bank == kEveryBank ? gTables.sharedGiven[type][row] : gTables.bankGiven[type][bank][row];
  if (given) return false;
  given = true;
  if (bank == kEveryBank) {
    gTables.shared[type][row] = s;
  } else {
    gTables.bank[type][bank][row] = s;
    gTables.bankOwn[type][bank] = true;
  }
  gTables.any = true;
  return true;
}

void PlayerAttackReset() {
  // In place: the tables are large, and the players' pointers into them stay valid.
  std::memset(&gTables, 0, sizeof gTables);
}

namespace {

struct SBurstTable {
  SAttackStatus row[PL_BURST_STATUS_ROWS];
  bool given[PL_BURST_STATUS_ROWS];
  bool resolved;
};
SBurstTable gBurst;

}  // namespace

const SAttackStatus* PlayerBurstStatus() {
  GameTablesRead();
  if (!gBurst.resolved) {
    gBurst.resolved = true;
    for (int row = 0; row < PL_BURST_STATUS_ROWS; ++row) {
      if (!gBurst.given[row]) gBurst.row[row] = PLAYER_STANDARD_BLOW;
    }
  }
  return gBurst.row;
}

bool PlayerBurstParseLine(const GameTablesLine& line) {
  int32_t row = 0;
  SAttackStatus s{};
  // The duplicate test stands last because row is a valid index only once line.Int has accepted
  // it.
  if (line.Count() != 1 + ATTACK_STATUS_LINE_FIELDS || !line.Int(0, 0, PL_BURST_STATUS_ROWS - 1, &row) ||
      !ReadAttackStatusLine(line, 1, &s) || gBurst.given[row]) {
    return false;
  }
  gBurst.given[row] = true;
  gBurst.row[row] = s;
  return true;
}

void PlayerBurstReset() { gBurst = SBurstTable{}; }

const SAttackStatus* PlayerAttackStatus(int type, int bank) {
  if (type < 0 || type >= PL_TYPE_NUM || bank < 0 || bank >= PL_MOTION_BANK_NUM) return nullptr;
  GameTablesRead();
  if (!gTables.resolved) Resolve();
  // A bank without lines of its own was left unfilled by Resolve, so it must be answered with the
  // shared table.
  return gTables.bankOwn[type][bank] ? gTables.bank[type][bank] : gTables.shared[type];
}
