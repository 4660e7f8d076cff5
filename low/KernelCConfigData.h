#pragma once
// The game-settings block: language, sound, vibration, brightness, screen offset, two
// display flags and the fifteen pad-button assignments. One global instance; its 42-byte
// form is copied into the save data.
#include <cstdint>

constexpr int CONFIG_KEY_SLOT_COUNT = 15;
constexpr int CONFIG_DATA_BYTES = 42;

class CConfigData {
 public:
  // Language code 1, then every default (SetDefault (0xFF)).
  CConfigData();

  // Restores the groups of settings named by the flag bits (0x01 keys, 0x02 brightness,
  // 0x04 screen offsets, 0x08 sound, 0x10 vibration, 0x20 lock-on cursor, 0x80 keyboard).
  void SetDefault(int flags);
  // The slot of a single button bit in the default layout; 0 (reported) for anything else.
  uint16_t GetKeyIndex(uint16_t button) const;
  // The default button of the first slot that holds the button; 0 when none does.
  uint16_t GetDefaultKey(uint16_t button) const;

  // The 42-byte little-endian form:
  //   0 u16 reserved, 2 language code, 3 language index, 4 sound type, 5 volume level,
  //   6 vibration, 7 brightness, 8 screen offset x, 9 screen offset y (all i8),
  //   10 15 x u16 key assignments, 40 u8 lock-on cursor, 41 u8 speed flag.
  void WriteBytes(uint8_t* out) const;
  void ReadBytes(const uint8_t* in);

  uint16_t reserved = 0;        // never set or read by the game
  int8_t languageCode = 1;
  int8_t languageIndex = 1;     // chooses the message files
  int8_t soundType = 1;         // 0..3
  int8_t volumeLevel = 8;       // 0..8
  int8_t vibration = 1;         // requests pass only while 1
  int8_t brightness = 0;        // -99..99
  int8_t screenOffsetX = 0;     // the application applies the negative
  int8_t screenOffsetY = 0;
  uint16_t keys[CONFIG_KEY_SLOT_COUNT] = {};
  uint8_t lockOnCursor = 1;
  uint8_t speedFlag = 0;
};

// The button that performs logical function i by default (slot i).
extern const uint16_t kConfigDefaultKeys[CONFIG_KEY_SLOT_COUNT];

extern CConfigData gConfigData;

// CConfigData::GetDefaultKey on the global instance.
uint16_t ConfigGetDefaultKey(uint16_t button);
