// The swordsman boss's tables: damage records by fight and form; and what the game tables give of
// it: the attack-status records of the boss and its swords ([em035-attack]), the deflection
// credit's decay and the flash light ([em035-params]).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "game/core/GameTables.h"
#include "game/enemy/CEm035.h"
#include "game/enemy/Em035Tables.h"
#include "win32/WinDebugLog.h"

namespace {

constexpr SEm035DamageTable Damage(float r4, float r6, float r7, float r8, float r9, float hp) {
  return SEm035DamageTable{{100.0f, 100.0f, 100.0f, 100.0f, r4, 100.0f, r6, r7}, {r8, r9}, 0.0f, hp, 60.0f, 60.0f,
                           0.0f, {1.0f, 1.0f}, 0.0f, {0.0f, 0.0f, 0.0f}};
}

// Empty until the game tables give the values: such an attack does no damage.
SAttackStatus gAttackStatus[EM035_ATTACK_STATUS] = {};
SEm035Deflect gDeflect{1026, 0.0f, 500.0f};
SLightParam gLight{};
bool gLightGiven = false;
bool gAttackSeen = false;
bool gParamsSeen = false;
bool gAttackNoted = false;
bool gParamsNoted = false;

bool Byte(const GameTablesLine& line, int i, uint8_t* out) {
  int32_t v = 0;
  if (!line.Int(i, 0, 255, &v)) return false;
  *out = static_cast<uint8_t>(v);
  return true;
}

bool Word(const GameTablesLine& line, int i, uint16_t* out) {
  int32_t v = 0;
  if (!line.Int(i, 0, 0xFFFF, &v)) return false;
  *out = static_cast<uint16_t>(v);
  return true;
}

void NoteMissing(bool seen, bool* noted, const char* text) {
  if (seen || *noted) return;
  *noted = true;
  WinDebugLog(text);
}

}  // namespace

const std::array<SEm035DamageTable, 6> kEm035Damage = {
    Damage(100.0f, 80.0f, 20.0f, 100.0f, 100.0f, 8000.0f),   Damage(80.0f, 100.0f, 18.0f, 100.0f, 100.0f, 8000.0f),
    Damage(100.0f, 80.0f, 10.0f, 100.0f, 100.0f, 10000.0f),  Damage(100.0f, 80.0f, 20.0f, 50.0f, 50.0f, 7000.0f),
    Damage(80.0f, 100.0f, 18.0f, 50.0f, 50.0f, 7000.0f),     Damage(100.0f, 80.0f, 10.0f, 50.0f, 50.0f, 10000.0f),
};

// `entry` then the record's fields in their order: reaction, class, hit type (bytes), damage,
// critical, gauge-1 damage, launch angle, gauge-2 damage (numbers), player reaction (byte), gauge
// value (number), spark direction (-1 to 7), style points, style time, hit stop (numbers),
// non-lethal (byte), hit sound (0 to 2^31 - 1), launch speed (number), hit yaw, element, guard
// kind (bytes).
bool Em035AttackParseLine(const GameTablesLine& line) {
  gAttackSeen = true;
  int32_t entry = 0;
  int32_t spark = 0;
  int32_t sound = 0;
  SAttackStatus s{};
  if (line.Count() != 21 || !line.Int(0, 0, EM035_ATTACK_STATUS - 1, &entry) || !Byte(line, 1, &s.enemyReaction) ||
      !Byte(line, 2, &s.attackClass) || !Byte(line, 3, &s.hitType) || !line.Float(4, &s.damage) ||
      !line.Float(5, &s.critical) || !line.Float(6, &s.gauge1Damage) || !line.Float(7, &s.launchAngle) ||
      !line.Float(8, &s.gauge2Damage) || !Byte(line, 9, &s.playerReaction) || !line.Float(10, &s.gaugeValue) ||
      !line.Int(11, -1, 7, &spark) || !line.Float(12, &s.stylePoints) || !line.Float(13, &s.styleTime) ||
      !line.Float(14, &s.hitStop) || !Byte(line, 15, &s.nonLethal) || !line.Int(16, 0, 0x7FFFFFFF, &sound) ||
      !line.Float(17, &s.launchSpeed) || !Byte(line, 18, &s.hitYaw) || !Byte(line, 19, &s.element) ||
      !Byte(line, 20, &s.guardKind)) {
    return false;
  }
  s.sparkDirection = spark;
  s.hitSound = static_cast<uint32_t>(sound);
  gAttackStatus[entry] = s;
  return true;
}

// `decay time` (frames the deflection credit is remembered, at least 0); `light` then the light
// record: type, negative, duration, mode, start position x y z, attenuation, selection, colour
// r g b (0 to 65535), end position x y z, attenuation, selection, colour r g b.
bool Em035ParamParseLine(const GameTablesLine& line) {
  gParamsSeen = true;
  const std::string kind = line.Word(0);
  if (kind == "decay") {
    float decay = 0.0f;
    if (line.Count() != 2 || !line.Float(1, &decay) || decay < 0.0f) return false;
    gDeflect.decay = decay;
    return true;
  }
  if (kind != "light" || line.Count() != 21) return false;
  SLightParam l{};
  int f = 1;
  bool ok = Byte(line, f++, &l.type) && Byte(line, f++, &l.negative) && line.Float(f++, &l.duration) &&
            Byte(line, f++, &l.mode);
  for (float& v : l.startPosition) ok = ok && line.Float(f++, &v);
  ok = ok && line.Float(f++, &l.startAttenuation) && line.Float(f++, &l.startSelection);
  for (uint16_t& c : l.startColor) ok = ok && Word(line, f++, &c);
  for (float& v : l.endPosition) ok = ok && line.Float(f++, &v);
  ok = ok && line.Float(f++, &l.endAttenuation) && line.Float(f++, &l.endSelection);
  for (uint16_t& c : l.endColor) ok = ok && Word(line, f++, &c);
  if (!ok || l.duration < 0.0f) return false;
  gLight = l;
  gLightGiven = true;
  return true;
}

void Em035AttackReset() {
  std::fill(std::begin(gAttackStatus), std::end(gAttackStatus), SAttackStatus{});
  gAttackSeen = false;
  gAttackNoted = false;
}

void Em035ParamReset() {
  gDeflect = SEm035Deflect{1026, 0.0f, 500.0f};
  gLight = SLightParam{};
  gLightGiven = false;
  gParamsSeen = false;
  gParamsNoted = false;
}

const SAttackStatus* Em035AttackStatus() {
  GameTablesRead();
  NoteMissing(gAttackSeen, &gAttackNoted,
              "gametables: no [em035-attack] section; the swordsman boss and its swords do no damage");
  return gAttackStatus;
}

const SEm035Deflect& Em035Deflect() {
  GameTablesRead();
  NoteMissing(gParamsSeen, &gParamsNoted,
              "gametables: no [em035-params] section; the swordsman boss's flash stays dark");
  return gDeflect;
}

const SLightParam* Em035LightRecord() {
  GameTablesRead();
  NoteMissing(gParamsSeen, &gParamsNoted,
              "gametables: no [em035-params] section; the swordsman boss's flash stays dark");
  return gLightGiven ? &gLight : nullptr;
}
