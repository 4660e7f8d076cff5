#pragma once
// Keyframe curves: the evaluator of one channel of a packed channel table inside a data block
// (motions, visibility animations, camera motions). A curve caches the key it used last, so
// evaluating frame after frame, forward or backward, costs a step or two of search.
//
// Channel block (little-endian): +0 i32 offset of the channel table from the block's start.
// Channel table: i32 channel count, then the entries back to back. Entry header: +0 u16 entry
// size (bytes to the next entry), +2 i16 key count, +4 i16 key type, +6 i16 start frame; types 2
// and 7 add f32 value base and scale (16 bytes), type 3 adds base and scale of the value, the
// in-tangent and the out-tangent (32 bytes). The keys follow the header; each starts with a u16
// frame word (bits 0-14 the frame from the start frame, bit 15 a hermite segment to the next key).
#include <cstdint>

// Key types: 0 f32 value, 1 f32 value and tangents, 2 quantised value, 3 quantised value and
// tangents, 6 and 7 stepped switches with the layouts of 0 and 2.
enum : int16_t {
  KEY_TYPE_FLOAT = 0,
  KEY_TYPE_FLOAT_HERMITE = 1,
  KEY_TYPE_QUANT = 2,
  KEY_TYPE_QUANT_HERMITE = 3,
  KEY_TYPE_SWITCH = 6,
  KEY_TYPE_SWITCH_QUANT = 7,
};

// One key as GetKey reports it.
struct SKeyInfo {
  int32_t interpolation;  // 2 when the segment to the next key is hermite, else 1
  int32_t frame;          // channel start frame + key frame
  float value;
  float inTangent;        // 0 for the types without tangents
  float outTangent;
};

// (1 - s) v0 + s v1 with s = (t - t0) / (t1 - t0).
float KeyLerp(float t, float v0, float t0, float v1, float t1);
// The cubic hermite segment from (t0, v0) with slope m0 to (t1, v1) with slope m1 (slopes in
// value per unit of t). KeyHermite (w, 0, 0, 0, 1, 1, 0) is the ease 3w^2 - 2w^3.
float KeyHermite(float t, float v0, float t0, float m0, float v1, float t1, float m1);

class CKeyCurve {
 public:
  CKeyCurve() { Reset(); }

  // Value := base value, key index 0, unbound.
  void Reset();
  // Binds channel `channel` of the block of `size` bytes. A number not below the table's count,
  // a table or an entry outside the block, an entry size below a header (it would never advance)
  // or keys that do not fit leave the curve reset and unbound: false. The key index is kept
  // (bounded by the key count): users reset a curve before binding it.
  bool SetChannel(int channel, const void* block, uint32_t size);
  // The same, walking on from the entry at *cursor (its offset in the block) when channel lies
  // after `previous`, so that binding a table's channels in order costs one step each. *cursor
  // is updated to the entry reached (0: start from the table).
  bool SetChannelSeq(int channel, const void* block, uint32_t size, int previous, uint32_t* cursor);
  // Evaluates at the frame, stores the value and returns it. Unbound: the base value. The switch
  // types set only the value's first byte (1 on, 0 off); an unknown type gives 0.
  float Calc(float frame) {
    if (mpChannel == nullptr) return mValue = mBase;
    return CalcBound(frame);
  }
  // Key `index` of the bound channel; false when unbound or out of range. The switch and unknown
  // types return true and write nothing.
  bool GetKey(SKeyInfo* out, int index) const;

  bool IsBound() const { return mpChannel != nullptr; }
  // The first byte of the value: the state of a switch curve after Calc.
  uint8_t GetSwitch() const;

  // 24 bytes: a bone's nine curves take three and a half cache lines. The keys follow the entry
  // header, whose size the key type gives.
  float mValue = 0.0f;
  float mBase = 0.0f;                 // the value while unbound; the owner sets it
  const uint8_t* mpChannel = nullptr; // the entry header
  int32_t mIndex = 0;                 // the key used last: always below the key count

 private:
  float CalcBound(float frame);
  bool Bind(const uint8_t* block, uint32_t size, uint32_t entry);
  float KeyValue(int index) const;
  const uint8_t* Keys(int type) const;
};
