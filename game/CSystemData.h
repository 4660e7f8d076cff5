#pragma once
// The game-wide data: one record whose fields are addressed by byte offset, read and
// written little-endian. The save data copies these fields (offsets in bytes):
//   4, 8 saved flag (1 when saved or loaded), 12 play time in frames, 16 flag word, 20, 24,
//   28, 32, 40 i32, 44 i32 mission number 0..20, 48 i32, 52..57 bytes (52 difficulty,
//   53 its flag), 64 byte, 66 i16, 76 i32, 80..139, 140 i16, 142 i32, 146 i32, 152, 156,
//   160 i32, 164 byte, 168..339 (i32 at 256 indexes the i32 table from 260), 340..375
//   9 x i32, 364 the 12 secret-mission flags, 376..471, 472..1095, 1096..1719,
//   1720..1845 mission results (6 rows x 21 bytes, -1 = not cleared), 1844 i16,
//   2461 frames per second (60, or 50).
#include <cstdint>

constexpr int SYSTEM_DATA_SIZE = 2464;

enum : int {
  SYSTEM_DATA_SAVED = 8,
  SYSTEM_DATA_PLAY_FRAMES = 12,
  SYSTEM_DATA_FLAGS = 16,
  SYSTEM_DATA_PROGRESS = 40,
  SYSTEM_DATA_MISSION = 44,
  SYSTEM_DATA_DIFFICULTY = 52,
  SYSTEM_DATA_DIFFICULTY_FLAG = 53,
  SYSTEM_DATA_PROGRESS_LOCK = 64,
  SYSTEM_DATA_TABLE_INDEX = 256,
  SYSTEM_DATA_TABLE = 260,
  SYSTEM_DATA_TABLE_END = 340,
  SYSTEM_DATA_SECRET_FLAGS = 364,
  SYSTEM_DATA_SECRET_COUNT = 12,
  SYSTEM_DATA_RESULTS = 1720,
  SYSTEM_DATA_RESULT_ROWS = 6,
  SYSTEM_DATA_RESULT_COLUMNS = 21,
  SYSTEM_DATA_FRAME_RATE = 2461,
};

class CSystemData {
 public:
  // Out-of-range offsets are reported and read as 0 / ignored on write.
  uint8_t GetU8(int offset) const;
  int8_t GetI8(int offset) const { return static_cast<int8_t>(GetU8(offset)); }
  int16_t GetI16(int offset) const;
  int32_t GetI32(int offset) const;
  void SetU8(int offset, uint8_t value);
  void SetI16(int offset, int16_t value);
  void SetI32(int offset, int32_t value);
  void CopyOut(int offset, uint8_t* out, int size) const;
  void CopyIn(int offset, const uint8_t* in, int size);
  void Clear();
  // Frames per second of the game (byte 2461): 60, or 50.
  uint8_t GetFrameRate() const { return GetU8(SYSTEM_DATA_FRAME_RATE); }

 private:
  bool InRange(int offset, int size) const;

  uint8_t bytes_[SYSTEM_DATA_SIZE] = {};
};

extern CSystemData gSystemData;
