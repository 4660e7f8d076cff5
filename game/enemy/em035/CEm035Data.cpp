// The swordsman boss's tables: damage records by fight and form; and what the game tables give of
// it: the attack-status records of the boss and its swords ([em035-attack]), the deflection
// credit's decay, the flash light, the Dreadfire flash effect's own record and the coat's six
// collision shapes ([em035-params]).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "game/core/GameTables.h"
#include "game/enemy/em035/CEm035.h"
#include "game/enemy/em035/Em035Tables.h"
#include "game/world/AttackStatusLine.h"
#include "high/effect/CEffect.h"
#include "high/effect/CEffectMgr.h"
#include "high/motion/CCnsChain.h"
#include "low/LittleEndian.h"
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
// Effect 320's record, filled span by span; checked whole when first asked for.
uint8_t gEffect320[EFFECT_DATA_BYTES] = {};
bool gEffect320Given = false;
bool gEffect320Checked = false;
bool gEffect320Good = false;
// The coat's collision: entry n names body bone and shape n; only given capsules are active.
uint8_t gCoatEntry[EM035_COAT_SHAPES][CNS_COLLISION_ENTRY_BYTES] = {};
uint8_t gCoatShape[EM035_COAT_SHAPES][CNS_COLLISION_SHAPE_BYTES] = {};
bool gCoatGiven = false;
bool gCoatNoted = false;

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

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// `effect320 at bytes`: the bytes (hex digits, two a byte) from offset `at` of the record; the span
// stays inside it.
bool ParseEffect320(const GameTablesLine& line) {
  int32_t at = 0;
  if (line.Count() != 3 || !line.Int(1, 0, static_cast<int32_t>(EFFECT_DATA_BYTES) - 1, &at)) return false;
  const char* hex = line.Word(2);
  const size_t digits = std::strlen(hex);
  if (digits == 0 || digits % 2 != 0 || digits / 2 > EFFECT_DATA_BYTES - static_cast<size_t>(at)) return false;
  uint8_t bytes[EFFECT_DATA_BYTES];
  for (size_t i = 0; i < digits / 2; ++i) {
    const int hi = HexDigit(hex[2 * i]);
    const int lo = HexDigit(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  std::memcpy(gEffect320 + at, bytes, digits / 2);
  gEffect320Given = true;
  gEffect320Checked = false;
  return true;
}

// The whole record: a draw type the effect knows, a model alpha mode it knows, every number it
// reads as a float finite.
bool Effect320Sound() {
  const CEffectData data(gEffect320);
  const int type = data.DrawType();
  if (type != 0 && type != 1 && type != 2 && type != 5) return false;
  if (data.ModelAlphaMode() > 5) return false;
  static constexpr uint32_t kFloats[][2] = {
      {32, 2}, {48, 3}, {60, 6}, {92, 3}, {104, 6}, {168, 15}, {264, 15}, {324, 3},
      {340, 2}, {352, 2}, {364, 2}, {464, 1}, {472, 1}, {484, 2}, {504, 1}, {512, 4},
  };
  for (const auto& run : kFloats) {
    for (uint32_t k = 0; k < run[1]; ++k) {
      if (!std::isfinite(ReadF32LE(gEffect320 + run[0] + 4 * k))) return false;
    }
  }
  return true;
}

// The numbers a shape kind gives, written from byte 16 of its record: 0 point, 1 line, 2 sphere,
// 3 box, 4 capsule, 5 triangle, 6 cylinder.
constexpr int kShapeValues[7] = {4, 8, 5, 9, 9, 16, 6};

// `coat-shape n kind bone values`: shape n (0 to 5) of the given kind, carried by body bone `bone`,
// its numbers in the record's order; only a capsule pushes the cloth.
bool ParseCoatShape(const GameTablesLine& line) {
  int32_t n = 0;
  int32_t kind = 0;
  int32_t bone = 0;
  if (line.Count() < 4 || !line.Int(1, 0, EM035_COAT_SHAPES - 1, &n) || !line.Int(2, 0, 6, &kind) ||
      !line.Int(3, 0, EM035_BODY_BONES - 1, &bone) || line.Count() != 4 + kShapeValues[kind]) {
    return false;
  }
  uint8_t shape[CNS_COLLISION_SHAPE_BYTES] = {};
  shape[0] = static_cast<uint8_t>(kind);
  for (int v = 0; v < kShapeValues[kind]; ++v) {
    float value = 0.0f;
    if (!line.Float(4 + v, &value)) return false;
    WriteF32LE(shape + 16 + 4 * v, value);
  }
  std::memcpy(gCoatShape[n], shape, sizeof shape);
  gCoatEntry[n][0] = kind == 4 ? CNS_COLLISION_ACTIVE : 0;
  gCoatEntry[n][1] = static_cast<uint8_t>(bone);
  WriteU16LE(&gCoatEntry[n][2], static_cast<uint16_t>(n));
  gCoatGiven = true;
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

// `entry` then the record's fields in their order (AttackStatusLine.h).
bool Em035AttackParseLine(const GameTablesLine& line) {
  gAttackSeen = true;
  int32_t entry = 0;
  SAttackStatus s{};
  if (line.Count() != 1 + ATTACK_STATUS_LINE_FIELDS || !line.Int(0, 0, EM035_ATTACK_STATUS - 1, &entry) ||
      !ReadAttackStatusLine(line, 1, &s)) {
    return false;
  }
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
  if (kind == "effect320") return ParseEffect320(line);
  if (kind == "coat-shape") return ParseCoatShape(line);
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
  std::fill(std::begin(gEffect320), std::end(gEffect320), uint8_t{0});
  gEffect320Given = false;
  gEffect320Checked = false;
  gEffect320Good = false;
  for (int n = 0; n < EM035_COAT_SHAPES; ++n) {
    std::fill(std::begin(gCoatEntry[n]), std::end(gCoatEntry[n]), uint8_t{0});
    std::fill(std::begin(gCoatShape[n]), std::end(gCoatShape[n]), uint8_t{0});
    // Ungiven entries still name their own shape and bone 0, inactive.
    WriteU16LE(&gCoatEntry[n][2], static_cast<uint16_t>(n));
  }
  gCoatGiven = false;
  gCoatNoted = false;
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

uint8_t* Em035Effect320Record() {
  GameTablesRead();
  if (!gEffect320Given) return nullptr;
  if (!gEffect320Checked) {
    gEffect320Checked = true;
    gEffect320Good = Effect320Sound();
    if (!gEffect320Good) {
      WinDebugLog("gametables: the [em035-params] effect320 record does not hold together; the flash is made "
                  "from the effect data");
    }
  }
  return gEffect320Good ? gEffect320 : nullptr;
}

bool Em035CoatShapes(const uint8_t** entries, const uint8_t** shapes) {
  GameTablesRead();
  if (!gCoatGiven) {
    if (!gCoatNoted) {
      gCoatNoted = true;
      WinDebugLog("gametables: no coat-shape records in [em035-params]; the swordsman boss's coat has no collision");
    }
    return false;
  }
  *entries = &gCoatEntry[0][0];
  *shapes = &gCoatShape[0][0];
  return true;
}
