/*
 * Turns one table line into an attack-status record, stopping at the first field that does not
 * fit. All fields go into a local record that is copied out only at the end, so a failure halfway
 * leaves the caller's record whole.
 */
#include "game/world/AttackStatusLine.h"

#include "game/core/GameTables.h"

namespace {

// The range test precedes the narrowing cast, so 256 is refused instead of wrapping to 0.
bool Byte(const GameTablesLine& line, int i, uint8_t* out) {
  int32_t v = 0;
  if (!line.Int(i, 0, 255, &v)) return false;
  *out = static_cast<uint8_t>(v);
  return true;
}

}  // namespace

bool ReadAttackStatusLine(const GameTablesLine& line, int first, SAttackStatus* out) {
  const int f = first;
  int32_t spark = 0;
  int32_t sound = 0;
  SAttackStatus s{};
  if (!Byte(line, f, &s.enemyReaction) || !Byte(line, f + 1, &s.attackClass) || !Byte(line, f + 2, &s.hitType) ||
      !line.Float(f + 3, &s.damage) || !line.Float(f + 4, &s.critical) || !line.Float(f + 5, &s.gauge1Damage) ||
      !line.Float(f + 6, &s.launchAngle) || !line.Float(f + 7, &s.gauge2Damage) ||
      !Byte(line, f + 8, &s.playerReaction) || !line.Float(f + 9, &s.gaugeValue) || !line.Int(f + 10, -1, 7, &spark) ||
      !line.Float(f + 11, &s.stylePoints) || !line.Float(f + 12, &s.styleTime) || !line.Float(f + 13, &s.hitStop) ||
      !Byte(line, f + 14, &s.nonLethal) || !line.Int(f + 15, 0, 0x7FFFFFFF, &sound) ||
      !line.Float(f + 16, &s.launchSpeed) || !Byte(line, f + 17, &s.hitYaw) || !Byte(line, f + 18, &s.element) ||
      !Byte(line, f + 19, &s.guardKind)) {
    return false;
  }
  s.sparkDirection = spark;
  // The field was limited to 0 through 0x7FFFFFFF, so the unsigned cast cannot change its value.
  s.hitSound = static_cast<uint32_t>(sound);
  *out = s;
  return true;
}
