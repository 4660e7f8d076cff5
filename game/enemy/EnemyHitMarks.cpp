/*
 * Keeps a fixed class-by-entry array that parsed table lines fill, and hands out one class's row
 * as a pointer into it. A lookup asks for the tables to be read before it tests whether the
 * section was seen, so the missing-section note is judged only after the read.
 */
#include "game/enemy/EnemyHitMarks.h"

#include "game/core/GameTables.h"
#include "win32/WinDebugLog.h"

namespace {

SHitMarkEffect gEffects[ENEMY_HIT_MARK_CLASSES][ENEMY_HIT_MARK_ENTRIES] = {};
bool gSectionSeen = false;
bool gNoted = false;

}  // namespace

bool EnemyHitMarkParseLine(const GameTablesLine& line) {
  int32_t code = 0;
  int32_t entry = 0;
  int32_t kind = 0;
  int32_t effect = 0;
  // Set before the checks, so a section holding only rejected lines still counts as present.
  gSectionSeen = true;
  if (line.Count() != 4 || !line.Int(0, 0, ENEMY_HIT_MARK_CLASSES - 1, &code) ||
      !line.Int(1, 0, ENEMY_HIT_MARK_ENTRIES - 1, &entry) || !line.Int(2, 0, 3, &kind) ||
      !line.Int(3, 0, 0xFFFF, &effect)) {
    return false;
  }
  gEffects[code][entry] = SHitMarkEffect{static_cast<uint8_t>(kind), 0, static_cast<uint16_t>(effect)};
  return true;
}

void EnemyHitMarkReset() {
  for (auto& table : gEffects) {
    for (SHitMarkEffect& e : table) e = SHitMarkEffect{};
  }
  gSectionSeen = false;
  gNoted = false;
}

const SHitMarkEffect* EnemyHitMarkEffects(int classCode) {
  if (classCode < 0 || classCode >= ENEMY_HIT_MARK_CLASSES) return nullptr;
  GameTablesRead();
  if (!gSectionSeen && !gNoted) {
    gNoted = true;
    WinDebugLog("gametables: no [enemy-hitmarks] section; enemies make no table hit marks");
  }
  return gEffects[classCode];
}
