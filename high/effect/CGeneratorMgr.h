#pragma once
// The generator data registry: data number -> generator record.
//
// Generator record (little-endian, used in place; bytes not named are not read):
//   0   u8      child link: 0 the child takes the spawn point and follows nothing, 1 it follows
//               the spawn matrix (link mode 0), 2 the same with link mode 1
//   1   u8      path: 0 line, 1 curve, 2 standing still
//   2   i16     curve number (path 1)
//   4   f32     path speed: units (line) or curve parameter (curve) per frame
//   8   f32     deceleration of the line speed per frame
//   16  f32     heading of the line (degrees, about Y)
//   20  f32     elevation of the line (degrees, about Z)
//   24  i32     frames before the first spawn
//   28  i32     spawn interval base (frames)
//   32  i32     life (frames)
//   36  u8      child kind: 0 particle, 1 effect, 2 generator, 3 value
//   38  u16     child data number
//   40  f32     child heading (degrees, about Y)
//   44  f32     child elevation (degrees, about Z)
//   48  u8      loop: 1 = endless life
//   52  u32     spawn interval random mask
//   56  f32     scale at the start
//   60  f32     scale at the end of the ramp
//   64  u16     ramp length (frames); 0 = no ramp
//   68  f32 x3  spawn offset range x, y, z (centred on 0)
//   80  f32 x2  bounds of the random scale factor
//   89  u8      heading spread (degrees, centred on the heading)
#include <cstdint>

#include "high/effect/CEffectRegistry.h"
#include "low/LittleEndian.h"

constexpr uint32_t GENERATOR_DATA_BYTES = 90;
constexpr int GENERATOR_MGR_SIZE = 128;

class CGeneratorData {
 public:
  explicit CGeneratorData(const uint8_t* bytes) : b_(bytes) {}

  int ChildLink() const { return b_[0]; }
  int Path() const { return b_[1]; }
  int16_t CurveNo() const { return ReadI16LE(b_ + 2); }
  float PathSpeed() const { return ReadF32LE(b_ + 4); }
  float Deceleration() const { return ReadF32LE(b_ + 8); }
  float Heading() const { return ReadF32LE(b_ + 16); }
  float Elevation() const { return ReadF32LE(b_ + 20); }
  int32_t FirstSpawn() const { return ReadI32LE(b_ + 24); }
  int32_t Interval() const { return ReadI32LE(b_ + 28); }
  int32_t Life() const { return ReadI32LE(b_ + 32); }
  int ChildKind() const { return b_[36]; }
  uint16_t ChildNo() const { return ReadU16LE(b_ + 38); }
  float ChildHeading() const { return ReadF32LE(b_ + 40); }
  float ChildElevation() const { return ReadF32LE(b_ + 44); }
  bool Loop() const { return b_[48] == 1; }
  uint32_t IntervalMask() const { return ReadU32LE(b_ + 52); }
  float StartScale() const { return ReadF32LE(b_ + 56); }
  float EndScale() const { return ReadF32LE(b_ + 60); }
  uint16_t RampLength() const { return ReadU16LE(b_ + 64); }
  float OffsetRange(int axis) const { return ReadF32LE(b_ + 68 + 4 * axis); }
  float FactorBound(int bound) const { return ReadF32LE(b_ + 80 + 4 * bound); }
  int HeadingSpread() const { return b_[89]; }

 private:
  const uint8_t* b_;
};

class CGeneratorMgr {
 public:
  constexpr CGeneratorMgr() = default;
  void Reset() { mTable.Reset(); }
  uint8_t* Find(int16_t no) const { return mTable.Find(no); }
  // A record under 90 bytes is refused (reported). A full table: reported, false.
  bool Register(uint8_t* record, uint32_t size, int16_t no);
  // -1 when not registered, 1,000,000 for a looping record, else the life.
  float GetLength(int16_t no) const;

 private:
  CEffectRegistry<GENERATOR_MGR_SIZE> mTable;
};

extern CGeneratorMgr gGeneratorMgr;
