/*
 * Fills, looks up and serialises the settings block. The constructor and SetDefault write the
 * defaults, and the two lookups search the slots in order to translate between button bits and
 * slots. WriteBytes and ReadBytes must keep the same byte offsets, since one restores what the
 * other stored.
 */
#include "low/KernelCConfigData.h"

#include "low/KernelAssert.h"
#include "win32/WinKeyboard.h"

namespace {
constexpr const char* kSource = "low/KernelCConfigData";
constexpr int kLanguageCount = 11;
}  // namespace

const uint16_t kConfigDefaultKeys[CONFIG_KEY_SLOT_COUNT] = {
    0x1000, 0x4000, 0x2000, 0x8000, 0x0010, 0x0040, 0x0020, 0x0080,
    0x0004, 0x0001, 0x0200, 0x0008, 0x0002, 0x0400, 0x0100,
};

CConfigData gConfigData;

CConfigData::CConfigData() {
  // Set first, since SetDefault checks this code and copies it to languageIndex.
  languageCode = 1;
  SetDefault(0xFF);
}

void CConfigData::SetDefault(int flags) {
  if (flags & 0x01) {
    for (int slot = 0; slot < CONFIG_KEY_SLOT_COUNT; ++slot) keys[slot] = kConfigDefaultKeys[slot];
  }
  if (flags & 0x04) {
    screenOffsetX = 0;
    screenOffsetY = 0;
  }
  if (flags & 0x02) brightness = 0;
  if (flags & 0x08) {
    soundType = 1;
    volumeLevel = 8;
  }
  if (flags & 0x10) vibration = 1;
  if (flags & 0x20) lockOnCursor = 1;
  if (flags & 0x80) WinKeySetDefaultBindings();
  // Only the exact value 0xFF gets here: 0xBF restores every group above yet leaves languageIndex
  // and speedFlag alone. A language code outside 0..10 is reported and the old index stays.
  if (flags == 0xFF) {
    if (KernelAssert(languageCode >= 0 && languageCode < kLanguageCount, "false", kSource,
                     __LINE__)) {
      languageIndex = languageCode;
    }
    speedFlag = 0;
  }
}

uint16_t CConfigData::GetKeyIndex(uint16_t button) const {
  for (int slot = 0; slot < CONFIG_KEY_SLOT_COUNT; ++slot) {
    if (kConfigDefaultKeys[slot] == button) return static_cast<uint16_t>(slot);
  }
  KernelAssert(false, "false", kSource, __LINE__);
  // Equals slot 0, the regular answer for 0x1000, so the value alone does not tell the two cases
  // apart.
  return 0;
}

// Undoes a remapping: with 0x4000 assigned to slot 0 and no other change, asking for 0x4000 gives
// 0x1000.
uint16_t CConfigData::GetDefaultKey(uint16_t button) const {
  for (int slot = 0; slot < CONFIG_KEY_SLOT_COUNT; ++slot) {
    if (keys[slot] == button) return kConfigDefaultKeys[slot];
  }
  return 0;
}

void CConfigData::WriteBytes(uint8_t* out) const {
  out[0] = static_cast<uint8_t>(reserved & 0xFF);
  out[1] = static_cast<uint8_t>(reserved >> 8);
  out[2] = static_cast<uint8_t>(languageCode);
  out[3] = static_cast<uint8_t>(languageIndex);
  out[4] = static_cast<uint8_t>(soundType);
  out[5] = static_cast<uint8_t>(volumeLevel);
  out[6] = static_cast<uint8_t>(vibration);
  out[7] = static_cast<uint8_t>(brightness);
  out[8] = static_cast<uint8_t>(screenOffsetX);
  out[9] = static_cast<uint8_t>(screenOffsetY);
  for (int slot = 0; slot < CONFIG_KEY_SLOT_COUNT; ++slot) {
    // Low byte first; slot 14 fills bytes 38 and 39, just below lockOnCursor at 40.
    out[10 + 2 * slot] = static_cast<uint8_t>(keys[slot] & 0xFF);
    out[11 + 2 * slot] = static_cast<uint8_t>(keys[slot] >> 8);
  }
  out[40] = lockOnCursor;
  out[41] = speedFlag;
}

void CConfigData::ReadBytes(const uint8_t* in) {
  reserved = static_cast<uint16_t>(in[0] | (in[1] << 8));
  languageCode = static_cast<int8_t>(in[2]);
  languageIndex = static_cast<int8_t>(in[3]);
  soundType = static_cast<int8_t>(in[4]);
  volumeLevel = static_cast<int8_t>(in[5]);
  vibration = static_cast<int8_t>(in[6]);
  // The int8_t cast brings the sign back: byte 0x9D reads as -99.
  brightness = static_cast<int8_t>(in[7]);
  screenOffsetX = static_cast<int8_t>(in[8]);
  screenOffsetY = static_cast<int8_t>(in[9]);
  for (int slot = 0; slot < CONFIG_KEY_SLOT_COUNT; ++slot) {
    keys[slot] = static_cast<uint16_t>(in[10 + 2 * slot] | (in[11 + 2 * slot] << 8));
  }
  lockOnCursor = in[40];
  speedFlag = in[41];
}

uint16_t ConfigGetDefaultKey(uint16_t button) { return gConfigData.GetDefaultKey(button); }
