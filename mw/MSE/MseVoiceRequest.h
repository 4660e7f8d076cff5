#pragma once
// The voice request: what the sound engine core asks of one voice for one sequence entry.
// It is the payload of the engine's voice commands and the record the sound-effect store
// plays from, so its 28 bytes keep their order.
#include <cstdint>

struct MseVoiceRequest {
  uint16_t flags;        // 0: voice flags word
  uint8_t flagsByte;     // 2
  uint8_t value3;        // 3: entry byte 9 + parameter 4
  uint8_t bank;          // 4
  uint8_t note;          // 5
  uint8_t value6;        // 6: entry byte 10 + parameter 2
  uint8_t value7;        // 7: entry byte 11 + parameter 3
  int16_t volume;        // 8: 0..127 in range
  int16_t pan;           // 10: 0..127, 64 the centre
  int16_t pitch;         // 12: cents
  int16_t finePitch;     // 14
  uint8_t limit;         // 16: copies that may start per frame, 0 none
  uint8_t pad[3];        // 17
  int32_t value20;       // 20: entry word 16 + parameter 8
  uint32_t reserved;     // 24
};
static_assert(sizeof(MseVoiceRequest) == 28);
