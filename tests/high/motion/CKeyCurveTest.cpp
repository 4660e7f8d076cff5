/*
 * Checks how a CKeyCurve bound to one channel of a key block turns frames into values. The tests
 * describe channels as ChannelSpec values, have the writer turn them into bytes, bind a curve to
 * those bytes and compare Calc, GetSwitch or GetKey with numbers worked out by hand or by the
 * segment formulas. What a curve evaluated earlier must not affect later results, so some tests
 * keep one curve over many frames and compare bits. Damaged blocks must be refused by both ways of
 * binding and leave the curve on its base value.
 */
#include "high/motion/CKeyCurve.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "tests/support/ExactBytes.h"
#include "formats/KeyChannelWriter.h"

namespace {

using formats::ChannelSpec;
using formats::FloatChannel;
using formats::KeySpec;
using formats::WriteChannelBlock;

// A block of the given channels behind an 8-byte header.
std::vector<uint8_t> Block(const std::vector<ChannelSpec>& channels) { return WriteChannelBlock(std::vector<uint8_t>(8, 0), channels); }

// Uses EXPECT_TRUE because gtest's ASSERT macros return without a value and so do not compile in a
// function that returns a curve. After a failed binding the caller therefore carries on with an
// unbound curve. Callers keep the block in a local that outlives the curve.
CKeyCurve Bound(const std::vector<uint8_t>& block, int channel) {
  CKeyCurve curve;
  EXPECT_TRUE(curve.SetChannel(channel, block.data(), static_cast<uint32_t>(block.size())));
  return curve;
}

// mBase is read when Calc runs: a new base shows at once, without a Reset or a binding in between.
// The frame plays no part, negative ones included.
TEST(CKeyCurveTest, AnUnboundCurveGivesItsBaseValue) {
  CKeyCurve curve;
  EXPECT_EQ(curve.Calc(3.0f), 0.0f);
  curve.mBase = 2.5f;
  for (float frame : {-10.0f, 0.0f, 99.0f}) EXPECT_EQ(curve.Calc(frame), 2.5f) << frame;
  EXPECT_FALSE(curve.IsBound());
}

// Key frames count from the channel's start, so these keys lie on frames 12 and 16. Frame 13 is 3
// frames into the channel, a quarter of the way from 1 to 3, which gives 1.5. Frames 0 and 40 lie
// outside the keys and take the nearest key's value.
TEST(CKeyCurveTest, LinearKeysHoldOutsideAndInterpolateBetween) {
  // Keys at 2 and 6 of a channel starting at frame 10.
  const std::vector<uint8_t> block = Block({FloatChannel({{2, 1.0f}, {6, 3.0f}}, 10)});
  CKeyCurve curve = Bound(block, 0);
  EXPECT_EQ(curve.mValue, 1.0f) << "binding takes key 0's value";
  struct Case {
    float frame;
    float value;
  };
  const Case cases[] = {{0.0f, 1.0f}, {12.0f, 1.0f}, {13.0f, 1.5f}, {14.0f, 2.0f}, {16.0f, 3.0f}, {40.0f, 3.0f}};
  for (const Case& c : cases) EXPECT_EQ(curve.Calc(c.frame), c.value) << c.frame;
}

// One curve plays all the frames while a second is bound anew for each, so a result that depended
// on earlier evaluations would differ. Comparing bits also tells 0.0 from -0.0, which float
// equality does not.
TEST(CKeyCurveTest, PlayingForwardThenBackwardMatchesFreshEvaluation) {
  ChannelSpec hermite;
  hermite.type = KEY_TYPE_FLOAT_HERMITE;
  // The fields run frame, hermite flag, value, in tangent, out tangent. A key's flag decides the
  // segment that starts there, so this channel is hermite up to 7, linear from 7 to 8 and hermite
  // again after that, and the played curve has to change form at those keys in both directions.
  hermite.keys = {{0, true, 0.0f, 0.0f, 0.5f}, {7, false, 2.0f, -1.0f, 0.0f}, {8, true, -1.0f, 0.0f, 3.0f},
                  {20, false, 4.0f, 0.25f, 0.0f}};
  const std::vector<uint8_t> block = Block({FloatChannel({{1, 5.0f}, {4, -2.0f}, {9, 7.0f}, {15, 0.0f}}, 2), hermite});
  for (int channel = 0; channel < 2; ++channel) {
    CKeyCurve played = Bound(block, channel);
    std::vector<float> frames;
    // Half frames are exact in float, so the steps land exactly on the whole-number keys, and they
    // begin before the first key and end after the last one of both channels.
    for (float f = -2.0f; f <= 24.0f; f += 0.5f) frames.push_back(f);
    for (int pass = 0; pass < 2; ++pass) {
      for (float f : frames) {
        CKeyCurve fresh = Bound(block, channel);
        EXPECT_EQ(std::bit_cast<uint32_t>(played.Calc(f)), std::bit_cast<uint32_t>(fresh.Calc(f)))
            << "channel " << channel << " frame " << f << (pass ? " backward" : " forward");
      }
      // Turns the list round so that the second pass takes the same curve from 24 back down to -2.
      std::reverse(frames.begin(), frames.end());
    }
  }
}

TEST(CKeyCurveTest, ValueTypes) {
  // Hermite segments between 0 and 1 with flat tangents pass 0.5 at the middle.
  ChannelSpec floatHermite;
  floatHermite.type = KEY_TYPE_FLOAT_HERMITE;
  floatHermite.keys = {{0, true, 0.0f}, {10, false, 1.0f}};
  ChannelSpec quantHermite;
  quantHermite.type = KEY_TYPE_QUANT_HERMITE;
  quantHermite.keys = {{0, true, 0, 0, 0, 0}, {10, false, 0, 0, 0, 65535}};
  // q 65535 with scale 2 and base -1 gives 1.
  ChannelSpec quant;
  quant.type = KEY_TYPE_QUANT;
  quant.base[0] = -1.0f;
  quant.scale[0] = 2.0f;
  quant.keys = {{0, false, 0, 0, 0, 65535}};
  // A hermite bit on a linear type does not make it hermite.
  ChannelSpec linearBit = FloatChannel({{0, 0.0f}, {10, 1.0f}});
  // Frame 2.5 of 10 tells the two forms apart: linear gives 0.25, while a hermite segment with
  // flat tangents would give 3 x 0.0625 - 2 x 0.015625 = 0.15625.
  linearBit.keys[0].hermite = true;
  ChannelSpec unknown = FloatChannel({{0, 5.0f}});
  // Binding a channel of this type still succeeds, as Bound expects; only the evaluation gives 0.
  // The key holds 5 so that its own value cannot pass for that 0.
  unknown.type = 4;
  const std::vector<uint8_t> block = Block({floatHermite, quantHermite, quant, linearBit, unknown});
  struct Case {
    const char* name;
    int channel;
    float frame;
    float value;
  };
  const Case cases[] = {
      {"float hermite middle", 0, 5.0f, 0.5f},     {"quantised hermite middle", 1, 5.0f, 0.5f},
      {"quantised value", 2, 0.0f, 1.0f},          {"linear with the bit set", 3, 2.5f, 0.25f},
      {"an unknown type gives 0", 4, 0.0f, 0.0f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(Bound(block, c.channel).Calc(c.frame), c.value) << c.name;
  // The full-range value has to be exact, where the loop above allows a few units in the last
  // place: 65535 x 2 x step rounds to 2 in float, and 2 - 1 is 1.
  EXPECT_EQ(Bound(block, 2).Calc(0.0f), 1.0f);
}

// Every key type evaluates, frame after frame in any order, to the bits of the segment formulas on
// the keys' values: held before the first key and after the last, the key's own value on a key,
// KeyHermite where the left key's bit asks for it on a type with tangents, KeyLerp elsewhere.
TEST(CKeyCurveTest, EveryKeyTypeGivesTheSegmentFormulasToTheBit) {
  // 1/65535 as the data's tools rounded it; a quantised number q stands for q * scale * step + base.
  const float step = std::bit_cast<float>(0x37800080u);
  // The order of the operations matters because results are compared to the bit: q times scale is
  // rounded before step is multiplied in, and another grouping could change the last bit.
  const auto dequantise = [step](uint16_t q, float base, float scale) { return static_cast<float>(q) * scale * step + base; };
  struct Case {
    const char* name;
    ChannelSpec channel;
  };
  std::vector<Case> cases;
  {
    // The start of 3 puts the keys on frames 3, 8, 9 and 20, so the sweep's final frame falls
    // exactly on the last key.
    ChannelSpec c = FloatChannel({{0, 0.3f}, {5, -1.25f}, {6, 7.0f}, {17, 0.1f}}, 3);
    c.keys[1].hermite = true;  // no tangents: still linear
    cases.push_back({"float", c});
  }
  {
    ChannelSpec c;
    c.type = KEY_TYPE_FLOAT_HERMITE;
    c.start = -2;
    // With the start of -2 these keys lie on frames -1, 2, 7 and 11. The last value is -0.0f, and
    // holding it past frame 11 must keep the sign bit, which only a comparison of bits can see.
    c.keys = {{1, true, 0.5f, 0.3f, -0.7f}, {4, false, -2.0f, 1.5f, 0.25f}, {9, true, 3.0f, -0.1f, 2.0f},
              {13, true, -0.0f, 0.6f, -1.0f}};
    cases.push_back({"float hermite", c});
  }
  {
    ChannelSpec c;
    c.type = KEY_TYPE_QUANT;
    c.start = 1;
    c.base[0] = -1.5f;
    c.scale[0] = 3.25f;
    // The second key carries the hermite flag on a type without tangents, so the segment after it
    // stays linear. Its q of 65535 comes to 3.25 - 1.5 = 1.75.
    c.keys = {{0, false, 0, 0, 0, 0}, {3, true, 0, 0, 0, 65535}, {10, false, 0, 0, 0, 12345}, {11, false, 0, 0, 0, 40000}};
    cases.push_back({"quantised", c});
  }
  {
    ChannelSpec c;
    c.type = KEY_TYPE_QUANT_HERMITE;
    // Value, in tangent and out tangent have their own base and scale at index 0, 1 and 2. The six
    // numbers all differ, so using the wrong pair would change the result.
    c.base[0] = 0.5f;
    c.scale[0] = -2.0f;
    c.base[1] = -0.25f;
    c.scale[1] = 0.75f;
    c.base[2] = 0.125f;
    c.scale[2] = -1.5f;
    c.keys = {{2, true, 0, 0, 0, 100, 30000, 60000}, {6, false, 0, 0, 0, 65535, 1, 2}, {8, true, 0, 0, 0, 32768, 50000, 7},
              {15, false, 0, 0, 0, 9, 65535, 0}};
    cases.push_back({"quantised hermite", c});
  }
  std::vector<float> frames;
  for (float f = -3.0f; f <= 20.0f; f += 0.25f) frames.push_back(f);
  const std::vector<float> backward(frames.rbegin(), frames.rend());
  // The jumps skip whole segments in both directions, such as 19.5 to 5, and also take one short
  // step from 5 to 5.25.
  const std::vector<float> jumps = {12.0f, -1.0f, 19.5f, 5.0f, 5.25f, 0.0f, 16.0f, 3.75f};
  const std::vector<float>* const orders[] = {&frames, &backward, &jumps};

  for (const Case& c : cases) {
    const ChannelSpec& spec = c.channel;
    const bool quantised = spec.type == KEY_TYPE_QUANT || spec.type == KEY_TYPE_QUANT_HERMITE;
    const bool tangents = spec.type == KEY_TYPE_FLOAT_HERMITE || spec.type == KEY_TYPE_QUANT_HERMITE;
    const auto value = [&](const KeySpec& k) { return quantised ? dequantise(k.q, spec.base[0], spec.scale[0]) : k.value; };
    // Works out the reference value from the spec alone. It searches from the first key on each
    // call and keeps no position, so the order of the frames cannot influence it.
    const auto expected = [&](float frame) {
      const float t = frame - static_cast<float>(spec.start);
      const std::vector<KeySpec>& keys = spec.keys;
      if (t <= static_cast<float>(keys.front().frame)) return value(keys.front());
      for (size_t i = 0; i + 1 < keys.size(); ++i) {
        const float t0 = keys[i].frame, t1 = keys[i + 1].frame;
        // On a key the stored value is returned untouched, since a segment formula could round it.
        // The last key is never a left key here and is covered by the return after the loop.
        if (t == t0) return value(keys[i]);
        // A frame equal to t1 is left to the next turn, where that key is the left one and its
        // value is returned as it stands.
        if (t >= t1) continue;
        if (!(keys[i].hermite && tangents)) return KeyLerp(t, value(keys[i]), t0, value(keys[i + 1]), t1);
        // A segment leaves its left key by that key's out tangent and reaches its right key by
        // that key's in tangent, so the two come from different keys.
        const float out = quantised ? dequantise(keys[i].qOut, spec.base[2], spec.scale[2]) : keys[i].out;
        const float in = quantised ? dequantise(keys[i + 1].qIn, spec.base[1], spec.scale[1]) : keys[i + 1].in;
        return KeyHermite(t, value(keys[i]), t0, out, value(keys[i + 1]), t1, in);
      }
      return value(keys.back());
    };
    const std::vector<uint8_t> block = Block({spec});
    // One curve serves all three orders, so each begins where the one before stopped: the backward
    // sweep after frame 20, the jumps after frame -3.
    CKeyCurve curve = Bound(block, 0);
    for (const std::vector<float>* order : orders) {
      for (float f : *order) {
        EXPECT_EQ(std::bit_cast<uint32_t>(curve.Calc(f)), std::bit_cast<uint32_t>(expected(f))) << c.name << " frame " << f;
      }
    }
  }
}

// A key value of -1 reads as switch 1 and a value of 0 as switch 0. The switch stays on through
// frame 9, goes off on the key at frame 10 and holds that state after the last key.
TEST(CKeyCurveTest, SwitchChannelsSetTheFirstByte) {
  ChannelSpec floatSwitch = FloatChannel({{0, -1.0f}, {10, 0.0f}});
  floatSwitch.type = KEY_TYPE_SWITCH;
  ChannelSpec quantSwitch;
  quantSwitch.type = KEY_TYPE_SWITCH_QUANT;
  quantSwitch.base[0] = -1.0f;  // q 0 gives -1 (on), q 65535 gives 0 (off)
  quantSwitch.keys = {{0, false, 0, 0, 0, 0}, {10, false, 0, 0, 0, 65535}};
  const std::vector<uint8_t> block = Block({floatSwitch, quantSwitch});
  for (int channel = 0; channel < 2; ++channel) {
    CKeyCurve curve = Bound(block, channel);
    for (int frame = 0; frame <= 14; ++frame) {
      curve.Calc(static_cast<float>(frame));
      EXPECT_EQ(curve.GetSwitch(), frame < 10 ? 1 : 0) << "channel " << channel << " frame " << frame;
    }
  }
  // Only the first byte changes.
  CKeyCurve curve;
  curve.mBase = 1.0f;
  // Puts 1.0f, bits 0x3F800000, into mValue. The binding must leave those bits, and evaluating the
  // key of -1 then writes 1 into the first byte, the lowest on a little-endian machine, which
  // gives 0x3F800001.
  curve.Reset();
  ASSERT_TRUE(curve.SetChannel(0, block.data(), static_cast<uint32_t>(block.size())));
  curve.Calc(0.0f);
  EXPECT_EQ(std::bit_cast<uint32_t>(curve.mValue), 0x3F800001u);
}

// GetKey reports a frame with the channel's start added, 3 + 4 = 7, and quantised numbers already
// turned into floats. Interpolation is 2 for a key with the hermite flag and 1 for a key without
// it.
TEST(CKeyCurveTest, GetKeyReportsTheKeys) {
  ChannelSpec hermite;
  hermite.type = KEY_TYPE_FLOAT_HERMITE;
  hermite.start = 4;
  hermite.keys = {{3, true, 1.5f, -2.0f, 2.0f}, {9, false, 2.5f}};
  ChannelSpec quant;
  quant.type = KEY_TYPE_QUANT_HERMITE;
  quant.base[0] = 10.0f;
  quant.base[1] = -1.0f;
  quant.scale[2] = 4.0f;
  quant.keys = {{2, false, 0, 0, 0, 0, 65535, 65535}};
  const std::vector<uint8_t> block = Block({hermite, quant});
  SKeyInfo key{};
  CKeyCurve first = Bound(block, 0);
  ASSERT_TRUE(first.GetKey(&key, 0));
  EXPECT_EQ(key.interpolation, 2);
  EXPECT_EQ(key.frame, 7);
  EXPECT_EQ(key.value, 1.5f);
  EXPECT_EQ(key.inTangent, -2.0f);
  EXPECT_EQ(key.outTangent, 2.0f);
  ASSERT_TRUE(first.GetKey(&key, 1));
  EXPECT_EQ(key.interpolation, 1);
  // With two keys the valid indices are 0 and 1; one past the end and a negative index are both
  // refused.
  EXPECT_FALSE(first.GetKey(&key, 2));
  EXPECT_FALSE(first.GetKey(&key, -1));
  ASSERT_TRUE(Bound(block, 1).GetKey(&key, 0));
  EXPECT_EQ(key.value, 10.0f);
  EXPECT_EQ(key.inTangent, 0.0f);  // q 65535 x scale 1 x k - 1
  EXPECT_FLOAT_EQ(key.outTangent, 4.0f);
  EXPECT_FALSE(CKeyCurve().GetKey(&key, 0));
}

// Each channel's first key holds the channel's own number, so mValue shows which entry was bound.
// The curves are new each time; only previous and cursor carry over from one binding to the next,
// beginning at -1 and 0.
TEST(CKeyCurveTest, SequentialBindingFindsTheSameEntries) {
  std::vector<ChannelSpec> channels;
  for (int i = 0; i < 6; ++i) channels.push_back(FloatChannel({{0, static_cast<float>(i)}, {5, 0.0f}}));
  channels[2].type = KEY_TYPE_FLOAT_HERMITE;  // entries of other sizes
  const std::vector<uint8_t> block = Block(channels);
  uint32_t cursor = 0;
  int previous = -1;
  // Channels 0, 1, 2 in a row, then 5 after a gap.
  for (int channel : {0, 1, 2, 5}) {
    CKeyCurve curve;
    ASSERT_TRUE(curve.SetChannelSeq(channel, block.data(), static_cast<uint32_t>(block.size()), previous, &cursor));
    EXPECT_EQ(curve.mValue, static_cast<float>(channel)) << channel;
    previous = channel;
  }
}

TEST(CKeyCurveTest, ChannelsOutsideTheTableOrTheBlockBindNothing) {
  ChannelSpec zeroSize = FloatChannel({{0, 1.0f}});
  // An entry size of 0 gives no way to step on to the entry behind it, so channel 1 must be
  // refused although its own entry is sound.
  zeroSize.entrySizeField = 0;
  ChannelSpec tooManyKeys = FloatChannel({{0, 1.0f}});
  tooManyKeys.keyCountField = 40;
  ChannelSpec noKeys = FloatChannel({});
  ChannelSpec good = FloatChannel({{0, 9.0f}});
  struct Case {
    const char* name;
    std::vector<uint8_t> block;
    int channel;
  };
  std::vector<uint8_t> tableOutside = Block({good});
  // The first header byte belongs to the table's offset; 0xF0 moves it to 240 or beyond, outside
  // this small block.
  tableOutside[0] = 0xF0;
  const std::vector<uint8_t> twoGood = Block({good, good});
  const Case cases[] = {
      {"the channel count itself", Block({good}), 1},
      {"a negative channel", Block({good}), -1},
      {"past an entry of size 0", Block({zeroSize, good}), 1},
      {"keys past the block", Block({tooManyKeys}), 0},
      {"no keys", Block({noKeys}), 0},
      {"table offset past the block", tableOutside, 0},
      {"block cut inside the second entry", std::vector<uint8_t>(twoGood.begin(), twoGood.end() - 4), 1},
      {"block cut inside the table count", std::vector<uint8_t>(twoGood.begin(), twoGood.begin() + 10), 0},
  };
  for (const Case& c : cases) {
    const test::ExactBytes bytes(c.block);
    CKeyCurve curve;
    // A base other than 0 makes the last check of the loop meaningful: after two refused bindings
    // Calc must still give -3.
    curve.mBase = -3.0f;
    curve.Reset();
    uint32_t cursor = 0;
    EXPECT_FALSE(curve.SetChannel(c.channel, bytes.data(), bytes.size())) << c.name;
    // Passes the channel before as the previous one with the cursor at 0, so sequential binding
    // has to reach the same verdict as the direct search.
    EXPECT_FALSE(curve.SetChannelSeq(c.channel, bytes.data(), bytes.size(), c.channel - 1, &cursor)) << c.name;
    EXPECT_FALSE(curve.IsBound()) << c.name;
    EXPECT_EQ(curve.Calc(0.0f), -3.0f) << c.name;
  }
}

// The arguments are the time, then value and time of the left key, then those of the right key;
// KeyHermite adds a tangent after each key's time. Tangents are slopes per frame: 0.25 over 4
// frames rises by 1.
TEST(CKeyCurveTest, KeyLerpAndHermite) {
  EXPECT_EQ(KeyLerp(15.0f, 2.0f, 10.0f, 4.0f, 20.0f), 3.0f);
  for (float w : {0.0f, 0.25f, 0.5f, 1.0f}) {
    EXPECT_FLOAT_EQ(KeyHermite(w, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f), 3 * w * w - 2 * w * w * w) << w;
  }
  // A slope of 1 at both ends of a segment from 0 to 1 is the straight line.
  EXPECT_FLOAT_EQ(KeyHermite(3.0f, 0.0f, 0.0f, 0.25f, 1.0f, 4.0f, 0.25f), 0.75f);
}

}  // namespace
