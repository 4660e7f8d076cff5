/*
 * Fills a ParticleFileSpec through chained setters and hands it to WriteParticleFile, which lays
 * out the finished file. The kind is fixed first, in the constructor, because several setters
 * choose their offsets by it. Kinds use the same bytes for different fields, so a setter meant for
 * another kind can overwrite unrelated values. Write leaves the object unchanged, so it can be
 * called again after further changes.
 */
#pragma once
// Parameter files of the game's six particle kinds: a record with its transform, motion, life and
// colours, the kind's own fields by name, and child records. Boxes are full extents in 1/16 units.
#include <cstdint>
#include <vector>

#include "formats/EffectRecordWriter.h"

namespace formats {

// The numbers go into the file as byte 1 of the record, so they must not be renumbered.
enum GameParticleKind : uint8_t {
  kLine00 = 0,
  kPoly00 = 1,
  kPoly01 = 2,
  kSprt00 = 3,
  kLine01 = 4,
  kLine02 = 5,
};

struct GameParticleBoxes {
  int16_t start[3];
  int16_t end[3];
  int16_t endOffset[3];
  int16_t inner[3];
};

class GameParticle {
 public:
  explicit GameParticle(GameParticleKind kind, float life = 100.0f) {
    file.kind = kind;
    file.length = life;
    // The record starts zeroed, which would mean a scale of 0 and no colours.
    Scale(1.0f, 1.0f, 1.0f);
    Colours(SteadyColour(0x80808080u));
  }

  GameParticle& Position(float x, float y, float z) { return Vec(32, x, y, z); }
  GameParticle& Rotation(float x, float y, float z) { return Vec(48, x, y, z); }
  GameParticle& Scale(float x, float y, float z) { return Vec(64, x, y, z); }
  GameParticle& Facing(uint8_t facing) { return U8(80, facing); }
  // 1/16 units a frame.
  GameParticle& Velocity(int16_t x, int16_t y, int16_t z) { return Triple(82, x, y, z); }
  // Child copies the flags at the moment it is called, so set them before adding children.
  GameParticle& Flags(int32_t flags) {
    file.flags = flags;
    return *this;
  }
  GameParticle& Colours(const std::vector<uint8_t>& sequence) {
    // The 84 bytes fill 108 to 191 and stop right before the child count that WriteParticleFile
    // puts at 192.
    for (size_t i = 0; i < sequence.size() && i < 84; ++i) file.record[108 + i] = sequence[i];
    return *this;
  }
  // The boxes at the kind's offsets.
  GameParticle& Boxes(const GameParticleBoxes& b) {
    uint32_t start = 0, end = 0, offset = 0, inner = 0;
    // A box takes 6 bytes. For kLine00 the end box is at 214, its offset at 220 and the start box
    // at 226; byte 232 is Gravity's frame, so the inner box follows at 234. Poly01 and Line02 have
    // no boxes here, and the call changes nothing.
    switch (file.kind) {
      case kLine00: start = 226, end = 214, offset = 220, inner = 234; break;
      case kLine01: start = 228, end = 216, offset = 222, inner = 236; break;
      case kPoly00: start = 228, end = 216, offset = 222, inner = 240; break;
      case kSprt00: start = 240, end = 210, offset = 222, inner = 262; break;
      default: return *this;
    }
    Triple(start, b.start[0], b.start[1], b.start[2]);
    Triple(end, b.end[0], b.end[1], b.end[2]);
    Triple(offset, b.endOffset[0], b.endOffset[1], b.endOffset[2]);
    return Triple(inner, b.inner[0], b.inner[1], b.inner[2]);
  }
  // The gravity and its frame (1 the world) at the kind's offsets.
  GameParticle& Gravity(float g, uint8_t worldFrame) {
    // Both the value and the frame byte move with the kind; for kinds not listed the call does
    // nothing.
    switch (file.kind) {
      case kLine00: F32(208, g); return U8(232, worldFrame);
      case kLine01: F32(208, g); return U8(234, worldFrame);
      case kPoly00: F32(208, g); return U8(238, worldFrame);
      case kSprt00: F32(252, g); return U8(256, worldFrame);
      default: return *this;
    }
  }
  // Line00: the streak length; Line01: behind and ahead of the middle point (1/16 units).
  GameParticle& Lengths(int16_t a, int16_t b = 0) {
    PutI16(file.record, 212, a);
    // For kLine00 the end box starts at 214, so b must not be written there and is ignored.
    if (file.kind == kLine01) PutI16(file.record, 214, b);
    return *this;
  }
  // Line02.
  GameParticle& Curve(float trail, float speed, int16_t curve) {
    F32(208, trail);
    F32(212, speed);
    PutI16(file.record, 216, curve);
    return *this;
  }
  // Poly00: sizes (1/16), shape, jitter (1/16), friction and its decrease.
  GameParticle& Triangles(int16_t size1, int16_t size2, uint8_t shape, int16_t jitter = 0) {
    PutI16(file.record, 212, size1);
    PutI16(file.record, 214, size2);
    U8(234, shape);
    PutI16(file.record, 236, jitter);
    return *this;
  }
  GameParticle& Friction(float x, float y, float z, float dx = 0, float dy = 0, float dz = 0) {
    // Sprt00 keeps its half sizes and gravity from 248 on, so its friction sits at 228 and the
    // decrease at 268. The other offsets are used for any other kind, without a check.
    const uint32_t at = file.kind == kSprt00 ? 228 : 248;
    const uint32_t dec = file.kind == kSprt00 ? 268 : 260;
    Vec(at, x, y, z);
    return Vec(dec, dx, dy, dz);
  }
  // Poly01.
  GameParticle& Ring(float outer, float inner, float outerGrowth, float innerGrowth) {
    F32(208, outer);
    F32(212, inner);
    F32(216, outerGrowth);
    return F32(220, innerGrowth);
  }
  // Sprt00: texture, animation, half sizes (1/16), growth (1/2048), random frame.
  GameParticle& Sprites(uint16_t texture, int16_t anime, uint16_t halfWidth, uint16_t halfHeight,
                        int16_t growW = 0, int16_t growH = 0, uint8_t randomFrame = 0) {
    // Gravity at 252 and its frame at 256 lie between the half sizes and the growth, so this
    // setter and Gravity do not disturb each other.
    PutU16(file.record, 208, texture);
    PutI16(file.record, 246, anime);
    PutU16(file.record, 248, halfWidth);
    PutU16(file.record, 250, halfHeight);
    PutI16(file.record, 258, growW);
    PutI16(file.record, 260, growH);
    return U8(280, randomFrame);
  }
  // A child record: its position and velocity (1/16), draw attributes and colours.
  GameParticle& Child(float x, float y, float z, int16_t vx = 0, int16_t vy = 0, int16_t vz = 0,
                      uint32_t colour = 0x80808080u) {
    // The child has its own layout, unlike the main record's: position at 0, velocity at 48, flags
    // at 68 and colours at 72 to 155.
    std::vector<uint8_t> child(160, 0);
    PutF32(child, 0, x);
    PutF32(child, 4, y);
    PutF32(child, 8, z);
    for (int i = 0; i < 3; ++i) PutF32(child, 32 + 4 * i, 1.0f);
    PutI16(child, 48, vx);
    PutI16(child, 50, vy);
    PutI16(child, 52, vz);
    PutU32(child, 68, static_cast<uint32_t>(file.flags));
    const std::vector<uint8_t> colours = SteadyColour(colour);
    for (size_t i = 0; i < colours.size(); ++i) child[72 + i] = colours[i];
    // The child count in the file comes from the length of this list. The first 50 children also
    // get an offset in the header.
    file.subBlocks.push_back(child);
    return *this;
  }

  std::vector<uint8_t> Write() const { return WriteParticleFile(file); }

  // Public, so a caller can also set the optional fields that replace the computed counts and
  // offsets.
  ParticleFileSpec file;

 private:
  // Offsets count from the start of the record, not of the file.
  GameParticle& U8(uint32_t at, uint8_t v) {
    PutU8(file.record, at, v);
    return *this;
  }
  GameParticle& F32(uint32_t at, float v) {
    PutF32(file.record, at, v);
    return *this;
  }
  GameParticle& Vec(uint32_t at, float x, float y, float z) {
    F32(at, x);
    F32(at + 4, y);
    return F32(at + 8, z);
  }
  GameParticle& Triple(uint32_t at, int16_t x, int16_t y, int16_t z) {
    PutI16(file.record, at, x);
    PutI16(file.record, at + 2, y);
    PutI16(file.record, at + 4, z);
    return *this;
  }
};

}  // namespace formats
