// Keyframe curves.
#include "high/motion/CKeyCurve.h"

#include <bit>

#include "low/LittleEndian.h"

namespace {

constexpr uint32_t ENTRY_HEADER_BYTES = 8;
// 1 / 65535 as the data's tools rounded it.
const float QUANT_STEP = std::bit_cast<float>(0x37800080u);

constexpr bool IsQuantised(int type) { return type == KEY_TYPE_QUANT || type == KEY_TYPE_QUANT_HERMITE || type == KEY_TYPE_SWITCH_QUANT; }

constexpr uint32_t HeaderBytes(int type) {
  if (type == KEY_TYPE_QUANT || type == KEY_TYPE_SWITCH_QUANT) return 16;
  if (type == KEY_TYPE_QUANT_HERMITE) return 32;
  return ENTRY_HEADER_BYTES;
}

// 0 for a type this evaluator does not know.
constexpr uint32_t KeyBytes(int type) {
  switch (type) {
    case KEY_TYPE_FLOAT:
    case KEY_TYPE_SWITCH:
    case KEY_TYPE_QUANT_HERMITE: return 8;
    case KEY_TYPE_FLOAT_HERMITE: return 16;
    case KEY_TYPE_QUANT:
    case KEY_TYPE_SWITCH_QUANT: return 4;
    default: return 0;
  }
}

int16_t EntryCount(const uint8_t* channel) { return ReadI16LE(channel + 2); }
int16_t EntryType(const uint8_t* channel) { return ReadI16LE(channel + 4); }
int16_t EntryStart(const uint8_t* channel) { return ReadI16LE(channel + 6); }

// The quantised number q of the base and scale at `header` (offset in the entry header).
float Dequantise(const uint8_t* channel, uint32_t header, uint16_t q) {
  return static_cast<float>(q) * ReadF32LE(channel + header + 4) * QUANT_STEP + ReadF32LE(channel + header);
}

// The value of the key at `key`.
inline float ValueOf(const uint8_t* channel, const uint8_t* key, bool quantised) {
  return quantised ? Dequantise(channel, 8, ReadU16LE(key + 2)) : ReadF32LE(key + 4);
}

// Offset of the channel table's first entry and the channel count, or false when the table
// word or the count lies outside the block.
bool OpenTable(const uint8_t* block, uint32_t size, uint32_t* first, int32_t* count) {
  if (block == nullptr || size < 4) return false;
  const int32_t table = ReadI32LE(block);
  if (table < 0 || static_cast<uint64_t>(table) + 4 > size) return false;
  *count = ReadI32LE(block + table);
  *first = static_cast<uint32_t>(table) + 4;
  return true;
}

// Walks `steps` entries on from the entry at `offset`; false when an entry header leaves the
// block or its size would not reach past its own header.
bool StepEntries(const uint8_t* block, uint32_t size, uint32_t* offset, int steps) {
  uint64_t at = *offset;
  for (int i = 0; i < steps; ++i) {
    if (at + ENTRY_HEADER_BYTES > size) return false;
    const uint16_t entrySize = ReadU16LE(block + at);
    if (entrySize < ENTRY_HEADER_BYTES) return false;
    at += entrySize;
  }
  if (at + ENTRY_HEADER_BYTES > size) return false;
  *offset = static_cast<uint32_t>(at);
  return true;
}

}  // namespace

float KeyLerp(float t, float v0, float t0, float v1, float t1) {
  const float s = (t - t0) / (t1 - t0);
  return (1.0f - s) * v0 + s * v1;
}

float KeyHermite(float t, float v0, float t0, float m0, float v1, float t1, float m1) {
  const float s = (t - t0) / (t1 - t0);
  const float d = t - t0;
  const float s2 = s * s;
  const float s3 = s2 * s;
  return (2.0f * s3 - 3.0f * s2 + 1.0f) * v0 + (3.0f * s2 - 2.0f * s3) * v1 +
         d * (1.0f - s) * (1.0f - s) * m0 + d * (s2 - s) * m1;
}

void CKeyCurve::Reset() {
  mValue = mBase;
  mIndex = 0;
  mpChannel = nullptr;
}

bool CKeyCurve::Bind(const uint8_t* block, uint32_t size, uint32_t entry) {
  const uint8_t* channel = block + entry;
  const int type = EntryType(channel);
  const int count = EntryCount(channel);
  const uint64_t keys = static_cast<uint64_t>(entry) + HeaderBytes(type);
  const uint32_t keyBytes = KeyBytes(type);
  // A known type needs a key to stand on and all its keys inside the block.
  const bool fits = keys <= size && (keyBytes == 0 || (count >= 1 && keys + static_cast<uint64_t>(count) * keyBytes <= size));
  if (!fits) {
    Reset();
    return false;
  }
  mpChannel = channel;
  if (keyBytes != 0) {
    if (mIndex >= count || mIndex < 0) mIndex = 0;
    if (type != KEY_TYPE_SWITCH && type != KEY_TYPE_SWITCH_QUANT) mValue = KeyValue(0);
  }
  return true;
}

bool CKeyCurve::SetChannel(int channel, const void* block, uint32_t size) {
  const auto* bytes = static_cast<const uint8_t*>(block);
  uint32_t offset = 0;
  int32_t count = 0;
  if (!OpenTable(bytes, size, &offset, &count) || channel < 0 || channel >= count ||
      !StepEntries(bytes, size, &offset, channel)) {
    Reset();
    return false;
  }
  return Bind(bytes, size, offset);
}

bool CKeyCurve::SetChannelSeq(int channel, const void* block, uint32_t size, int previous, uint32_t* cursor) {
  const auto* bytes = static_cast<const uint8_t*>(block);
  uint32_t offset = 0;
  int32_t count = 0;
  if (!OpenTable(bytes, size, &offset, &count) || channel < 0 || channel >= count) {
    Reset();
    return false;
  }
  int steps = channel;
  if (*cursor != 0 && previous >= 0 && channel > previous) {
    offset = *cursor;
    steps = channel - previous;
  }
  if (!StepEntries(bytes, size, &offset, steps)) {
    Reset();
    return false;
  }
  *cursor = offset;
  return Bind(bytes, size, offset);
}

const uint8_t* CKeyCurve::Keys(int type) const { return mpChannel + HeaderBytes(type); }

float CKeyCurve::KeyValue(int index) const {
  const int type = EntryType(mpChannel);
  return ValueOf(mpChannel, Keys(type) + static_cast<uint32_t>(index) * KeyBytes(type), IsQuantised(type));
}

uint8_t CKeyCurve::GetSwitch() const {
  return static_cast<uint8_t>(std::bit_cast<uint32_t>(mValue));
}

namespace {

// The evaluation of one key type: the type's key size, quantising, switching and tangents are
// constants here, so the key search and the value reads carry no test of the type. Every value
// is the same expression as for any other type, so the results are the same to the bit.
template <int kType>
[[gnu::always_inline]] inline float CalcKeys(const uint8_t* channel, int32_t& index, float value, float frame) {
  constexpr uint32_t keyBytes = KeyBytes(kType);
  constexpr bool quantised = IsQuantised(kType);
  const int count = EntryCount(channel);
  const uint8_t* keys = channel + HeaderBytes(kType);
  const float t = frame - static_cast<float>(EntryStart(channel));
  auto key = [&](int k) { return keys + static_cast<uint32_t>(k) * keyBytes; };
  auto frameOf = [&](int k) { return static_cast<float>(ReadU16LE(key(k)) & 0x7FFF); };

  // left: the key at or before t (or the held key); segment: whether t lies between it and the next.
  int left = index;
  bool segment = false;
  if (frameOf(left) > t) {
    int n = left - 1;
    for (; n >= 0; --n) {
      const float f = frameOf(n);
      if (f < t) {
        segment = true;
        break;
      }
      if (f == t) break;
    }
    left = n < 0 ? 0 : n;
  } else {
    while (left < count - 1) {
      if (frameOf(left) == t) break;
      if (frameOf(left + 1) > t) {
        segment = true;
        break;
      }
      ++left;
    }
  }
  index = left;
  const uint8_t* leftKey = key(left);

  if constexpr (kType == KEY_TYPE_SWITCH || kType == KEY_TYPE_SWITCH_QUANT) {
    // -1 means on, 0 off; only the first byte changes.
    const uint32_t on = ValueOf(channel, leftKey, quantised) < -0.5f ? 1u : 0u;
    return std::bit_cast<float>((std::bit_cast<uint32_t>(value) & 0xFFFFFF00u) | on);
  } else {
    const float v0 = ValueOf(channel, leftKey, quantised);
    if (!segment) return v0;
    const uint8_t* rightKey = leftKey + keyBytes;
    const float v1 = ValueOf(channel, rightKey, quantised);
    const float t0 = frameOf(left);
    const float t1 = frameOf(left + 1);
    if constexpr (kType == KEY_TYPE_FLOAT_HERMITE || kType == KEY_TYPE_QUANT_HERMITE) {
      if ((ReadU16LE(leftKey) & 0x8000) != 0) {
        float m0 = 0.0f;
        float m1 = 0.0f;
        if constexpr (kType == KEY_TYPE_FLOAT_HERMITE) {
          m0 = ReadF32LE(leftKey + 12);
          m1 = ReadF32LE(rightKey + 8);
        } else {
          m0 = Dequantise(channel, 24, ReadU16LE(leftKey + 6));
          m1 = Dequantise(channel, 16, ReadU16LE(rightKey + 4));
        }
        return KeyHermite(t, v0, t0, m0, v1, t1, m1);
      }
    }
    return KeyLerp(t, v0, t0, v1, t1);
  }
}

}  // namespace

float CKeyCurve::CalcBound(float frame) {
  const uint8_t* channel = mpChannel;
  float value = 0.0f;
  switch (EntryType(channel)) {
    case KEY_TYPE_FLOAT: value = CalcKeys<KEY_TYPE_FLOAT>(channel, mIndex, mValue, frame); break;
    case KEY_TYPE_FLOAT_HERMITE: value = CalcKeys<KEY_TYPE_FLOAT_HERMITE>(channel, mIndex, mValue, frame); break;
    case KEY_TYPE_QUANT: value = CalcKeys<KEY_TYPE_QUANT>(channel, mIndex, mValue, frame); break;
    case KEY_TYPE_QUANT_HERMITE: value = CalcKeys<KEY_TYPE_QUANT_HERMITE>(channel, mIndex, mValue, frame); break;
    case KEY_TYPE_SWITCH: value = CalcKeys<KEY_TYPE_SWITCH>(channel, mIndex, mValue, frame); break;
    case KEY_TYPE_SWITCH_QUANT: value = CalcKeys<KEY_TYPE_SWITCH_QUANT>(channel, mIndex, mValue, frame); break;
    default: break;  // a type this evaluator does not know: 0
  }
  mValue = value;
  return value;
}

bool CKeyCurve::GetKey(SKeyInfo* out, int index) const {
  if (mpChannel == nullptr || index < 0 || index >= EntryCount(mpChannel)) return false;
  const int type = EntryType(mpChannel);
  if (type < KEY_TYPE_FLOAT || type > KEY_TYPE_QUANT_HERMITE) return true;
  const uint8_t* key = Keys(type) + static_cast<uint32_t>(index) * KeyBytes(type);
  const uint16_t word = ReadU16LE(key);
  out->interpolation = (word & 0x8000) ? 2 : 1;
  out->frame = EntryStart(mpChannel) + (word & 0x7FFF);
  out->value = KeyValue(index);
  out->inTangent = 0.0f;
  out->outTangent = 0.0f;
  if (type == KEY_TYPE_FLOAT_HERMITE) {
    out->inTangent = ReadF32LE(key + 8);
    out->outTangent = ReadF32LE(key + 12);
  } else if (type == KEY_TYPE_QUANT_HERMITE) {
    out->inTangent = Dequantise(mpChannel, 16, ReadU16LE(key + 4));
    out->outTangent = Dequantise(mpChannel, 24, ReadU16LE(key + 6));
  }
  return true;
}
