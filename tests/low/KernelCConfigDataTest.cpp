/*
 * Pins the saved byte layout of the game's settings, the restoring of defaults by group and the
 * lookups between keys and slots. Writing and reading share one 42-byte layout, so a field that
 * moves shows up as a wrong byte number. The later tests put a settings object into a state unlike
 * the defaults, call a method and check which fields changed. Unknown language codes and keys are
 * reported, and the call still returns.
 */
#include "low/KernelCConfigData.h"

#include <gtest/gtest.h>

#include "tests/support/AssertRecorder.h"

namespace {

TEST(CConfigData, GlobalStartsWithTheDefaultsAndSerialisesLittleEndian) {
  uint8_t bytes[CONFIG_DATA_BYTES];
  gConfigData.WriteBytes(bytes);
  const uint8_t expected[CONFIG_DATA_BYTES] = {
      0, 0,                          // reserved
      1, 1,                          // language code and index
      1, 8, 1, 0, 0, 0,              // sound, volume, vibration, brightness, offsets
      0x00, 0x10, 0x00, 0x40, 0x00, 0x20, 0x00, 0x80, 0x10, 0x00, 0x40, 0x00, 0x20, 0x00,
      0x80, 0x00, 0x04, 0x00, 0x01, 0x00, 0x00, 0x02, 0x08, 0x00, 0x02, 0x00, 0x00, 0x04,
      0x00, 0x01,                    // the fifteen key slots
      1, 0,                          // lock-on cursor, speed flag
  };
  for (int i = 0; i < CONFIG_DATA_BYTES; ++i) EXPECT_EQ(bytes[i], expected[i]) << "byte " << i;
}

TEST(CConfigData, ReadBytesRoundTripsEveryField) {
  uint8_t in[CONFIG_DATA_BYTES];
  // The step of 3 gives 42 different bytes from 0x80 to 0xFB without wrapping, so two swapped
  // fields cannot go unnoticed. The set high bit also checks that signed fields survive the trip.
  for (int i = 0; i < CONFIG_DATA_BYTES; ++i) in[i] = static_cast<uint8_t>(0x80 + i * 3);
  CConfigData config;
  config.ReadBytes(in);
  EXPECT_EQ(config.reserved, 0x8380);
  EXPECT_EQ(config.brightness, static_cast<int8_t>(0x80 + 21));
  EXPECT_EQ(config.screenOffsetY, static_cast<int8_t>(0x80 + 27));
  // Slot 0 takes bytes 10 and 11, low byte first: 0x9E and 0xA1 make 0xA19E.
  EXPECT_EQ(config.keys[0], (0x80 + 33) << 8 | (0x80 + 30));
  EXPECT_EQ(config.lockOnCursor, 0x80 + 120);
  uint8_t out[CONFIG_DATA_BYTES];
  config.WriteBytes(out);
  for (int i = 0; i < CONFIG_DATA_BYTES; ++i) EXPECT_EQ(out[i], in[i]) << "byte " << i;
}

TEST(CConfigData, SetDefaultRestoresOnlyTheNamedGroups) {
  struct Case {
    const char* name;
    int flags;
    bool keys, offsets, brightness, sound, vibration, lockOn, languageAndSpeed;
  };
  // The bits 0x01 to 0x20 select one group each and 0x40 selects none. Language and speed have no
  // bit of their own: 0x7F leaves them alone and 0xFF restores them.
  const Case cases[] = {
      {"keys", 0x01, true, false, false, false, false, false, false},
      {"brightness", 0x02, false, false, true, false, false, false, false},
      {"offsets", 0x04, false, true, false, false, false, false, false},
      {"sound", 0x08, false, false, false, true, false, false, false},
      {"vibration", 0x10, false, false, false, false, true, false, false},
      {"lock-on", 0x20, false, false, false, false, false, true, false},
      {"nothing", 0x40, false, false, false, false, false, false, false},
      {"all but exactly 0xFF", 0x7F, true, true, true, true, true, true, false},
      {"everything", 0xFF, true, true, true, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CConfigData config;
    // The start values must differ from the defaults, or a restored group would look like an
    // untouched one. 0x0800 is the default of no slot.
    for (uint16_t& key : config.keys) key = 0x0800;
    config.screenOffsetX = 5;
    config.screenOffsetY = -5;
    config.brightness = 40;
    config.soundType = 3;
    config.volumeLevel = 2;
    config.vibration = 0;
    config.lockOnCursor = 0;
    config.languageCode = 4;
    config.languageIndex = 9;
    config.speedFlag = 1;
    config.SetDefault(c.flags);
    // Comparing the two truth values also catches a group that was restored without being asked
    // for.
    EXPECT_EQ(config.keys[14] == 0x0100, c.keys);
    EXPECT_EQ(config.screenOffsetX == 0 && config.screenOffsetY == 0, c.offsets);
    EXPECT_EQ(config.brightness == 0, c.brightness);
    EXPECT_EQ(config.soundType == 1 && config.volumeLevel == 8, c.sound);
    EXPECT_EQ(config.vibration == 1, c.vibration);
    EXPECT_EQ(config.lockOnCursor == 1, c.lockOn);
    // The index is derived from the language code: code 4 replaces the 9 set above with 4.
    EXPECT_EQ(config.languageIndex == 4 && config.speedFlag == 0, c.languageAndSpeed);
  }
}

TEST(CConfigData, UnknownLanguageCodeKeepsTheIndex) {
  CConfigData config;
  config.languageCode = 11;
  config.languageIndex = 3;
  AssertRecorder asserts;
  config.SetDefault(0xFF);
  EXPECT_EQ(config.languageIndex, 3);
  EXPECT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(config.speedFlag, 0);
}

TEST(CConfigData, KeyIndexAndDefaultKey) {
  CConfigData config;
  for (int slot = 0; slot < CONFIG_KEY_SLOT_COUNT; ++slot) {
    EXPECT_EQ(config.GetKeyIndex(kConfigDefaultKeys[slot]), slot);
  }
  AssertRecorder asserts;
  // Slot 0 is also a valid answer, so the report is what tells a missing key from the first slot.
  EXPECT_EQ(config.GetKeyIndex(0x0800), 0) << "Start has no slot";
  EXPECT_EQ(config.GetKeyIndex(0x0030), 0);
  EXPECT_EQ(asserts.Count(), 2u);

  // Swap CROSS (slot 5) and CIRCLE (slot 6).
  config.keys[5] = 0x0020;
  config.keys[6] = 0x0040;
  // The lookup finds the slot that now holds the value and returns that slot's default: 0x0020
  // sits in slot 5, whose default is 0x0040.
  EXPECT_EQ(config.GetDefaultKey(0x0020), 0x0040);
  EXPECT_EQ(config.GetDefaultKey(0x0040), 0x0020);
  EXPECT_EQ(config.GetDefaultKey(0x0800), 0);
  // A duplicated value: the first slot wins.
  config.keys[2] = 0x0020;
  EXPECT_EQ(config.GetDefaultKey(0x0020), 0x2000);
  EXPECT_EQ(ConfigGetDefaultKey(0x0040), 0x0040) << "the global keeps the default layout";
}

}  // namespace
