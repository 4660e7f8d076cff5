/*
 * Builds binary records in zero-filled byte vectors, so gaps between fields read as zero. The Put
 * helpers store little-endian values at fixed offsets, and the code built on them holds the
 * layouts. EffectRecord starts from a complete default record and lets chained setters overwrite
 * parts of it, so where two calls touch the same offset the later one wins. The free functions
 * instead turn a list or a filled-in spec into a finished vector in one call. An optional count or
 * offset field replaces just the number written, not the data it describes.
 */
#pragma once
// The records of effect packages: effect records,
// generator records, value records, texture animations, curve items, colour sequences and
// particle parameter files. Every count and offset field can be set to describe damaged data.
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "low/LittleEndian.h"

namespace formats {

// The n bytes at `at`, checked to lie inside the record.
inline uint8_t* BytesAt(std::vector<uint8_t>& b, size_t at, size_t n) {
  (void)b.at(at + n - 1);
  // at() has thrown std::out_of_range by now if the last byte, at + n - 1, lies outside. The
  // pointer is good until the vector is resized, so the Put helpers use it at once.
  return b.data() + at;
}
inline void PutU8(std::vector<uint8_t>& b, size_t at, uint8_t v) { *BytesAt(b, at, 1) = v; }
inline void PutI16(std::vector<uint8_t>& b, size_t at, int16_t v) {
  WriteU16LE(BytesAt(b, at, 2), static_cast<uint16_t>(v));
}
inline void PutU16(std::vector<uint8_t>& b, size_t at, uint16_t v) { WriteU16LE(BytesAt(b, at, 2), v); }
inline void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) { WriteU32LE(BytesAt(b, at, 4), v); }
// bit_cast keeps the exact bit pattern: 1.0f is stored as 0x3F800000, the bytes 00 00 80 3F.
inline void PutF32(std::vector<uint8_t>& b, size_t at, float v) { PutU32(b, at, std::bit_cast<uint32_t>(v)); }

// ---- colour sequences (84 bytes) ----

struct ColourPoint {
  int16_t duration;
  uint32_t rgba[4];  // red in the low byte
};

// Up to four points; valid unless `valid` is false; reference-vertex mode 0 one colour, 1 two,
// 2 four.
inline std::vector<uint8_t> ColourSequence(const std::vector<ColourPoint>& points, bool loop = false,
                                           int refVertex = 0, bool valid = true) {
  // A point takes 20 bytes: the duration, two zero bytes and four colours. Point 1 has its
  // duration at 20 and its colours at 24, 28, 32 and 36; four points end right before the flags at
  // 80.
  std::vector<uint8_t> b(84, 0);
  // A fifth point would overwrite the flags, so the rest are dropped. Missing points stay zero,
  // and no count is stored.
  for (size_t k = 0; k < points.size() && k < 4; ++k) {
    PutI16(b, 20 * k, points[k].duration);
    for (int v = 0; v < 4; ++v) PutU32(b, 20 * k + 4 + 4 * v, points[k].rgba[v]);
  }
  b[80] = valid ? 1 : 0;
  b[81] = loop ? 1 : 0;
  b[82] = static_cast<uint8_t>(refVertex);
  return b;
}

// One colour held: a single point of that colour, no duration.
inline std::vector<uint8_t> SteadyColour(uint32_t rgba) {
  // Repeating the colour for the four vertices makes the result independent of the
  // reference-vertex mode.
  return ColourSequence({ColourPoint{0, {rgba, rgba, rgba, rgba}}});
}

// ---- effect records (532 bytes) ----

class EffectRecord {
 public:
  // A screen-facing sprite without texture, animation or model, that lives 100 frames at scale 1
  // with a fixed size of 16 x 16 and a steady white colour; every key list ends at once.
  EffectRecord() : bytes(532, 0) {
    DrawType(1);
    // -1 stands for no texture, no animation and no model; the zero fill alone would name number
    // 0.
    PutI16(bytes, 4, -1);
    PutI16(bytes, 8, -1);
    PutI16(bytes, 40, -1);
    Life(100);
    for (int k = 0; k < 4; ++k) {
      for (int i = 0; i < 3; ++i) {
        // These are the duration slots that Keys writes, 6 bytes a key and 2 an axis. For k = 3
        // and i = 2 the scale slot is 142 + 18 + 4 = 164. Keys ends a list with -1, so the zero
        // fill would not do.
        PutI16(bytes, 142 + 6 * k + 2 * i, -1);
        PutI16(bytes, 238 + 6 * k + 2 * i, -1);
      }
    }
    ScaleKeyValues(0, 1.0f, 1.0f, 1.0f);
    Size(16.0f, 16.0f, 0.0f);
    Colours(SteadyColour(0x80808080u));
  }

  EffectRecord& DrawType(int type) { return U8(1, static_cast<uint8_t>(type)); }
  // The number is at 4 and the rectangle at 12 to 19. Bytes 6 and 8 in between belong to Anime, so
  // the two calls can come in either order.
  EffectRecord& Texture(int16_t no, int16_t u, int16_t v, int16_t w, int16_t h) {
    PutI16(bytes, 4, no);
    PutI16(bytes, 12, u);
    PutI16(bytes, 14, v);
    PutI16(bytes, 16, w);
    PutI16(bytes, 18, h);
    return *this;
  }
  EffectRecord& Anime(int16_t no) {
    // Byte 6 is the switch and stays on: Anime(-1) stores the number -1 but does not clear it.
    U8(6, 1);
    PutI16(bytes, 8, no);
    return *this;
  }
  EffectRecord& Scroll(bool u, float uSpeed, bool v, float vSpeed) {
    U8(28, u ? 1 : 0);
    U8(29, v ? 1 : 0);
    PutF32(bytes, 32, uSpeed);
    PutF32(bytes, 36, vSpeed);
    return *this;
  }
  // Size mode 0 with the pivot at the given point.
  EffectRecord& Size(float x, float y, float z, float px = 0.0f, float py = 0.0f, float pz = 0.0f) {
    // A fixed size goes into the first slot of each pair that SizeRange writes, at 60, 68 and 76.
    // The second slots at 64, 72 and 80 keep what they had.
    U8(44, 0);
    PutF32(bytes, 48, px);
    PutF32(bytes, 52, py);
    PutF32(bytes, 56, pz);
    PutF32(bytes, 60, x);
    PutF32(bytes, 68, y);
    PutF32(bytes, 76, z);
    return *this;
  }
  // Size mode 1 (one range per axis) or 2 (the x range for all axes).
  EffectRecord& SizeRange(int mode, float x0, float x1, float y0 = 0, float y1 = 0, float z0 = 0, float z1 = 0) {
    U8(44, static_cast<uint8_t>(mode));
    const float bounds[6] = {x0, x1, y0, y1, z0, z1};
    // The pairs are x at 60 and 64, y at 68 and 72, z at 76 and 80. The pivot at 48 to 59 is left
    // as an earlier Size call set it.
    for (int i = 0; i < 6; ++i) PutF32(bytes, 60 + 4 * i, bounds[i]);
    return *this;
  }
  EffectRecord& Flip(bool u, bool v) {
    U8(84, u ? 1 : 0);
    return U8(85, v ? 1 : 0);
  }
  EffectRecord& OffsetRange(float x, float y, float z) {
    PutF32(bytes, 92, x);
    PutF32(bytes, 96, y);
    return F32(100, z);
  }
  // Each angle fills two neighbouring fields with the same value. Elevation comes first in the
  // record although heading is the first argument; generator records store heading first.
  EffectRecord& Launch(float heading, float elevation, float speed, float deceleration = 0.0f) {
    PutF32(bytes, 104, elevation);
    PutF32(bytes, 108, elevation);
    PutF32(bytes, 112, heading);
    PutF32(bytes, 116, heading);
    PutF32(bytes, 120, speed);
    return F32(124, deceleration);
  }
  EffectRecord& Life(int32_t frames) {
    PutU32(bytes, 128, static_cast<uint32_t>(frames));
    return *this;
  }
  EffectRecord& Loop(bool on) { return U8(132, on ? 1 : 0); }
  // Scale keys of one axis: on, loop, the durations (up to four; the rest end) and the values.
  EffectRecord& ScaleKeys(int axis, bool loop, const std::vector<int16_t>& durations,
                          const std::vector<float>& values) {
    // The numbers are the bases of the axis switches, loop flags, durations and values. The axis
    // must be 0 to 2: with 3, the switch at 136 + 3 would land on the loop flag of axis 0.
    return Keys(136, 139, 142, 168, axis, loop, durations, values);
  }
  EffectRecord& ScaleKeyValues(int k, float x, float y, float z) {
    // k runs from 0 to 4. With 5 the x value would go to 168 + 60 = 228, the rotation switch, and
    // the bounds check would let it pass because it knows just the record's end.
    PutF32(bytes, 168 + 12 * k, x);
    PutF32(bytes, 172 + 12 * k, y);
    return F32(176 + 12 * k, z);
  }
  EffectRecord& RotationKeys(int axis, bool loop, const std::vector<int16_t>& durations,
                             const std::vector<float>& values) {
    // Rotation has this one switch in addition to the switches per axis at 232; ScaleKeys has no
    // counterpart.
    U8(228, 1);
    return Keys(232, 235, 238, 264, axis, loop, durations, values);
  }
  EffectRecord& Spin(float x, float y, float z) {
    PutF32(bytes, 324, x);
    PutF32(bytes, 328, y);
    return F32(332, z);
  }
  EffectRecord& Colours(const std::vector<uint8_t>& sequence) {
    // The limit of 84 keeps a longer sequence out of the alpha mode at 456. A shorter one leaves
    // the tail of the previous sequence in place.
    std::memcpy(&bytes[372], sequence.data(), sequence.size() < 84 ? sequence.size() : 84);
    return *this;
  }
  EffectRecord& AlphaMode(int mode) { return U8(456, static_cast<uint8_t>(mode)); }
  EffectRecord& CameraOffset(int mode, float distance) {
    U8(460, static_cast<uint8_t>(mode));
    return F32(464, distance);
  }
  EffectRecord& Fade(int mode, float distance) {
    U8(468, static_cast<uint8_t>(mode));
    return F32(472, distance);
  }
  EffectRecord& Orientation(int mode) { return U8(501, static_cast<uint8_t>(mode)); }
  // Draw type 5: effect model `no`, its colour mode and part, alpha mode, part and fixed alpha.
  EffectRecord& Model(int16_t no, uint8_t colorMode = 0, uint8_t alphaMode = 0, uint8_t part = 0, uint8_t alpha = 0) {
    // This replaces the draw type, so a later DrawType call would undo it. The single part
    // argument goes to both 500 and 497, for colour and alpha.
    DrawType(5);
    PutI16(bytes, 40, no);
    U8(499, colorMode).U8(500, part);
    return U8(496, alphaMode).U8(497, part).U8(498, alpha);
  }
  // Models: screen-texture drawing with its two parameters and their drift per frame.
  EffectRecord& ModelStx(int32_t a, int32_t b, float driftA, float driftB) {
    // Byte 86 is the switch. The draw type is not set here, so Model is needed as well, before or
    // after.
    U8(86, 1);
    PutU32(bytes, 476, static_cast<uint32_t>(a));
    PutU32(bytes, 480, static_cast<uint32_t>(b));
    PutF32(bytes, 484, driftA);
    return F32(488, driftB);
  }
  EffectRecord& Gravity(float g) { return F32(504, g); }
  EffectRecord& NoDepthSort(bool on) { return U8(509, on ? 1 : 0); }

  // Public, so offsets without a named setter can be written too. An offset past 531 throws.
  EffectRecord& U8(size_t at, uint8_t v) {
    PutU8(bytes, at, v);
    return *this;
  }
  EffectRecord& F32(size_t at, float v) {
    PutF32(bytes, at, v);
    return *this;
  }

  std::vector<uint8_t> bytes;

 private:
  EffectRecord& Keys(size_t on, size_t loopAt, size_t durationsAt, size_t valuesAt, int axis, bool loop,
                     const std::vector<int16_t>& durations, const std::vector<float>& values) {
    // The axis is switched on even when both lists are empty.
    U8(on + axis, 1);
    U8(loopAt + axis, loop ? 1 : 0);
    for (size_t k = 0; k < 4; ++k) {
      // All four slots are rewritten on each call: durations {10, 20} give 10, 20, -1, -1.
      PutI16(bytes, durationsAt + 6 * k + 2 * axis, k < durations.size() ? durations[k] : int16_t{-1});
    }
    // Five values fit, one more than the durations. The fifth scale value of axis 2 is at 168 + 48
    // + 8 = 224 and ends right before the rotation switch. Values not given keep their old
    // contents.
    for (size_t k = 0; k < values.size() && k < 5; ++k) PutF32(bytes, valuesAt + 12 * k + 4 * axis, values[k]);
    return *this;
  }
};

// ---- generator records (90 bytes) ----

struct GeneratorSpec {
  uint8_t childLink = 0;
  uint8_t path = 2;  // standing still
  int16_t curve = -1;
  float pathSpeed = 0.0f;
  float deceleration = 0.0f;
  float heading = 0.0f;
  float elevation = 0.0f;
  int32_t firstSpawn = 0;
  int32_t interval = 10;
  int32_t life = 100;
  uint8_t childKind = 1;
  uint16_t childNo = 0;
  float childHeading = 0.0f;
  float childElevation = 0.0f;
  uint8_t loop = 0;
  uint32_t mask = 0;
  float startScale = 1.0f;
  float endScale = 1.0f;
  uint16_t ramp = 0;
  float offsetRange[3] = {0.0f, 0.0f, 0.0f};
  float factor[2] = {0.0f, 0.0f};
  uint8_t spread = 0;
};

inline std::vector<uint8_t> WriteGenerator(const GeneratorSpec& s) {
  // Bytes 12 to 15, 37, 49 to 51, 66, 67 and 88 have no field in the spec and stay zero.
  std::vector<uint8_t> b(90, 0);
  b[0] = s.childLink;
  b[1] = s.path;
  PutI16(b, 2, s.curve);
  PutF32(b, 4, s.pathSpeed);
  PutF32(b, 8, s.deceleration);
  PutF32(b, 16, s.heading);
  PutF32(b, 20, s.elevation);
  PutU32(b, 24, static_cast<uint32_t>(s.firstSpawn));
  PutU32(b, 28, static_cast<uint32_t>(s.interval));
  PutU32(b, 32, static_cast<uint32_t>(s.life));
  b[36] = s.childKind;
  PutU16(b, 38, s.childNo);
  PutF32(b, 40, s.childHeading);
  PutF32(b, 44, s.childElevation);
  b[48] = s.loop;
  PutU32(b, 52, s.mask);
  PutF32(b, 56, s.startScale);
  PutF32(b, 60, s.endScale);
  PutU16(b, 64, s.ramp);
  for (int i = 0; i < 3; ++i) PutF32(b, 68 + 4 * i, s.offsetRange[i]);
  PutF32(b, 80, s.factor[0]);
  PutF32(b, 84, s.factor[1]);
  b[89] = s.spread;
  return b;
}

// ---- value records ----

struct ValueEntry {
  uint8_t kind = 1;
  uint16_t no = 0;
  int16_t start = 0;
  float position[3] = {0.0f, 0.0f, 0.0f};
  float rotation[3] = {0.0f, 0.0f, 0.0f};
  float scale[3] = {1.0f, 1.0f, 1.0f};
};

inline std::vector<uint8_t> WriteValue(const std::vector<ValueEntry>& entries,
                                       std::optional<int16_t> countField = std::nullopt) {
  // A 4-byte header and 44 bytes an entry: two entries make 92 bytes, with the second at 48 and
  // its scale at 80. The size follows the entries even when countField says otherwise.
  std::vector<uint8_t> b(4 + 44 * entries.size(), 0);
  PutI16(b, 0, countField.value_or(static_cast<int16_t>(entries.size())));
  for (size_t i = 0; i < entries.size(); ++i) {
    const ValueEntry& e = entries[i];
    const size_t at = 4 + 44 * i;
    b[at] = e.kind;
    PutU16(b, at + 2, e.no);
    PutI16(b, at + 4, e.start);
    for (int j = 0; j < 3; ++j) {
      PutF32(b, at + 8 + 4 * j, e.position[j]);
      PutF32(b, at + 20 + 4 * j, e.rotation[j]);
      PutF32(b, at + 32 + 4 * j, e.scale[j]);
    }
  }
  return b;
}

// ---- texture animations ----

struct AnimeFrame {
  uint16_t u, v, w, h;
  int8_t offsetX = 0;
  int8_t offsetY = 0;
};

inline std::vector<uint8_t> WriteTexAnime(uint8_t frameTime, bool loop, uint8_t loopStart,
                                          const std::vector<AnimeFrame>& frames,
                                          std::optional<uint8_t> lastField = std::nullopt) {
  std::vector<uint8_t> b(6 + 10 * frames.size(), 0);
  b[2] = frameTime;
  // The header holds the index of the last frame, not the count: three frames give 2. An empty
  // list gives 0, the same as a single frame, so just the file size tells them apart.
  b[3] = lastField.value_or(static_cast<uint8_t>(frames.empty() ? 0 : frames.size() - 1));
  b[4] = loop ? 1 : 0;
  b[5] = loopStart;
  for (size_t f = 0; f < frames.size(); ++f) {
    const size_t at = 6 + 10 * f;
    PutU16(b, at, frames[f].u);
    PutU16(b, at + 2, frames[f].v);
    PutU16(b, at + 4, frames[f].w);
    PutU16(b, at + 6, frames[f].h);
    b[at + 8] = static_cast<uint8_t>(frames[f].offsetX);
    b[at + 9] = static_cast<uint8_t>(frames[f].offsetY);
  }
  return b;
}

// ---- curve items ----

struct CurvePoint {
  float x, y, z;
};

inline std::vector<uint8_t> WriteCurve(const std::vector<CurvePoint>& points,
                                       std::optional<uint32_t> countField = std::nullopt, uint32_t word = 0) {
  std::vector<uint8_t> b(8 + 12 * points.size(), 0);
  // Without points the item is these 8 bytes alone, with count 0 unless countField is given.
  PutU32(b, 0, countField.value_or(static_cast<uint32_t>(points.size())));
  PutU32(b, 4, word);
  for (size_t i = 0; i < points.size(); ++i) {
    PutF32(b, 8 + 12 * i, points[i].x);
    PutF32(b, 12 + 12 * i, points[i].y);
    PutF32(b, 16 + 12 * i, points[i].z);
  }
  return b;
}

// ---- particle parameter files ----

struct ParticleFileSpec {
  uint32_t version = 2;
  // 288 bytes leave room for the farthest field GameParticle writes, at 280.
  std::vector<uint8_t> record = std::vector<uint8_t>(288, 0);  // kind, flags and length set below
  uint8_t kind = 0;
  int32_t flags = 0;
  float length = 100.0f;
  std::vector<std::vector<uint8_t>> subBlocks;
  // Fields that lie about the data.
  std::optional<uint32_t> recordOffsetField;
  // Written as given, without the subtraction of 16 that computed offsets get.
  std::optional<uint32_t> tableOffsetField;
  std::optional<uint16_t> countField;
  // Matched to subBlocks by index; a missing or empty entry means the true offset.
  std::vector<std::optional<uint32_t>> subBlockOffsetFields;
};

// The header, the record, the pointer table (room for the sub-block pointers), then the sub-blocks.
inline std::vector<uint8_t> WriteParticleFile(const ParticleFileSpec& s) {
  std::vector<uint8_t> record = s.record;
  // The fields set below reach up to byte 193, so a short record is padded first. Whatever the
  // caller's record held in those fields is overwritten.
  if (record.size() < 200) record.resize(200, 0);
  record[1] = s.kind;
  PutU32(record, 100, static_cast<uint32_t>(s.flags));
  PutF32(record, 104, s.length);
  PutU16(record, 192, s.countField.value_or(static_cast<uint16_t>(s.subBlocks.size())));
  // The header's 50 sub-block offsets start at 24 and end at 24 + 200 = 224, where the record
  // begins.
  const uint32_t recordAt = 224;
  const uint32_t tableAt = recordAt + static_cast<uint32_t>(record.size());
  // With a 288-byte record and two sub-blocks of 160 bytes, the table is at 512 and the sub-blocks
  // at 520 and 680. The table itself stays zero.
  uint32_t at = tableAt + 4 * static_cast<uint32_t>(s.subBlocks.size());
  std::vector<uint8_t> b(at, 0);
  PutU32(b, 0, s.version);
  // Stored offsets count from byte 16 of the file, so the record at 224 is stored as 208.
  PutU32(b, 16, s.recordOffsetField.value_or(recordAt - 16));
  PutU32(b, 20, s.tableOffsetField.value_or(tableAt - 16));
  std::memcpy(&b[recordAt], record.data(), record.size());
  for (size_t i = 0; i < s.subBlocks.size(); ++i) {
    const std::optional<uint32_t> field = i < s.subBlockOffsetFields.size() ? s.subBlockOffsetFields[i] : std::nullopt;
    // Slot 50 would overwrite the record. Later sub-blocks are still appended and counted, but get
    // no offset here.
    if (i < 50) PutU32(b, 24 + 4 * i, field.value_or(at - 16));
    b.insert(b.end(), s.subBlocks[i].begin(), s.subBlocks[i].end());
    // Must advance by exactly what was inserted, as the next stored offset comes from it.
    at += static_cast<uint32_t>(s.subBlocks[i].size());
  }
  return b;
}

}  // namespace formats
