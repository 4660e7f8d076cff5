#pragma once
// The characters' attack-status tables: 64 rows for each character type (0 to 3) and motion bank
// (0 to 33). A motion's table commands pick a row of the table of the motion's bank; the shells
// read the table of bank 0.
//
// The rows come from the "[player-attack]" section of data2/gametables.txt, one line per row:
// type, bank (-1 for every bank of the type), row, then the record's fields in their order
// (AttackStatusLine.h). A row of a bank is the line given for that bank, else the line given for
// every bank, else the program's standard blow (PLAYER_STANDARD_BLOW); a row given twice is
// refused. Without the section every row is the standard blow (noted once in the log).
#include "game/world/SAttackStatus.h"

class GameTablesLine;

constexpr int PL_ATTACK_STATUS_ROWS = 64;

// The blow every row deals that the game tables do not give: 50 vitality, 10 to each gauge, 20
// to the attacker's transformation gauge, 100 style points kept 60 frames, a hit stop of 2 frames,
// no spark, no reaction asked of a player, guard kind 0.
extern const SAttackStatus PLAYER_STANDARD_BLOW;

// The table of a character type's motion bank (PL_ATTACK_STATUS_ROWS rows); null for a type or
// bank outside them.
const SAttackStatus* PlayerAttackStatus(int type, int bank);
bool PlayerAttackParseLine(const GameTablesLine& line);
void PlayerAttackReset();

// The records of the delayed burst that follows an item's use (CPlayer::UpdateDelayedBurst), one
// for each difficulty class (the values of DifficultyToModeNo, 0 to 6): the "[player-burst]"
// section, the class then the record's fields; a class the file does not give deals the standard
// blow.
constexpr int PL_BURST_STATUS_ROWS = 7;
const SAttackStatus* PlayerBurstStatus();
bool PlayerBurstParseLine(const GameTablesLine& line);
void PlayerBurstReset();
