#pragma once
// An attack-status record written as a line of the game tables: its fields in record order,
// enemy reaction, attack class and hit type (bytes), damage, critical, first-gauge damage,
// launch angle, second-gauge damage, player reaction (byte), gauge value, spark direction (-1 to
// 7), style points, style time, hit stop, non-lethal (byte), hit sound (0 to 2147483647), launch
// speed, hit yaw, element and guard kind (bytes); numbers finite.
#include "game/world/SAttackStatus.h"

class GameTablesLine;

constexpr int ATTACK_STATUS_LINE_FIELDS = 20;

// Reads the record from the line's fields first .. first + 19; false, leaving out untouched, when
// one does not fit.
[[nodiscard]] bool ReadAttackStatusLine(const GameTablesLine& line, int first, SAttackStatus* out);
