#pragma once
// The hit-mark effect tables of the enemy classes, from the [enemy-hitmarks] section of the game
// tables: one line per entry, "class entry kind effect" (class code 0-63, entry 0-127, kind 0-3,
// effect 0-65535). An unlisted entry makes no table mark. Without the section every entry is
// empty, noted once in the debug log.
#include <cstdint>

#include "game/enemy/CHitMark.h"

class GameTablesLine;

constexpr int ENEMY_HIT_MARK_CLASSES = 64;
constexpr int ENEMY_HIT_MARK_ENTRIES = 128;

// The class's table of ENEMY_HIT_MARK_ENTRIES entries (reads the game tables once); null for a
// class code outside 0-63.
const SHitMarkEffect* EnemyHitMarkEffects(int classCode);

bool EnemyHitMarkParseLine(const GameTablesLine& line);
void EnemyHitMarkReset();
