#pragma once
// The game-wide data: one record whose fields are addressed by byte offset, read and written
// little-endian (byte 0 is not used). The save data copies its fields, and the mission container
// copies the game part into the running mission and back.
//
// System part (kept from game to game):
//   4 u32 death counter, 8 u32 saved flag (1 when saved or loaded), 12 u32 play time in frames,
//   16 u32 x 5 progress flags (bit i in word i / 32; 1024 at construction).
// Game part (the game in progress; new-game values in brackets):
//   40 i32 mission number [1], 44 i32 second mission number [1], 48 i32 room number [0],
//   52 u8 difficulty 0..4 [1], 53 u8 one-hit flag [0], 54 u8 automatic mode [0],
//   55 u8 help switch [1], 56 u8 orb mode [0], 57 u8 character type 0..3 [0],
//   58 u8 and 59 u8 the mission-select room choice's two flags [0], 60 i16 its room [0],
//   64 u8 palace mode flag [0], 66 i16 highest palace floor [0], 68 i32 main mission kept
//   during the palace mode [0], 72 u8 main difficulty class kept during it [1], 76..167 copied
//   to and from the mission, 168..339 the stored equipment record (i32 at 256 indexes the i32
//   table from 260), 340 i32 x 9 and 376..471 copied to and from the event object (364..375
//   the twelve secret-mission clear flags), 472 and 1096 6 x 104 bytes per difficulty class,
//   1720 6 x 21 mission results per difficulty class (0xff = not cleared), 1844 i16,
//   2461 u8 frames per second (60, or 50).
#include <cstdint>

constexpr int SYSTEM_DATA_SIZE = 2464;

enum : int {
  SYSTEM_DATA_DEATHS = 4,
  SYSTEM_DATA_SAVED = 8,
  SYSTEM_DATA_PLAY_FRAMES = 12,
  SYSTEM_DATA_FLAGS = 16,
  SYSTEM_DATA_FLAG_WORDS = 5,
  SYSTEM_DATA_MISSION_NO = 40,
  SYSTEM_DATA_SECOND_MISSION_NO = 44,
  SYSTEM_DATA_ROOM_NO = 48,
  SYSTEM_DATA_DIFFICULTY = 52,
  SYSTEM_DATA_ONE_HIT = 53,
  SYSTEM_DATA_AUTOMATIC = 54,
  SYSTEM_DATA_HELP = 55,
  SYSTEM_DATA_ORB_MODE = 56,
  SYSTEM_DATA_CHARACTER = 57,
  SYSTEM_DATA_MIS_SELECT_FLAG_A = 58,
  SYSTEM_DATA_MIS_SELECT_FLAG_B = 59,
  SYSTEM_DATA_MIS_SELECT_ROOM = 60,
  SYSTEM_DATA_PALACE_MODE = 64,
  SYSTEM_DATA_PALACE_FLOOR = 66,
  SYSTEM_DATA_PALACE_MAIN_MISSION = 68,
  SYSTEM_DATA_PALACE_MAIN_CLASS = 72,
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

// The first progress word at construction.
constexpr uint32_t SYSTEM_DATA_FIRST_FLAGS = 1024;

class CSystemData {
 public:
  // Everything 0 but the first progress word (1024); the game part is set by a new game or a load.
  constexpr CSystemData() { bytes_[SYSTEM_DATA_FLAGS + 1] = SYSTEM_DATA_FIRST_FLAGS >> 8; }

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
  void SetFrameRate(uint8_t rate) { SetU8(SYSTEM_DATA_FRAME_RATE, rate); }

  // The vitality refill: while the switch is on, a player that falls below half of his maximum
  // vitality raises the running flag and is refilled until full. Settings of the running game
  // only, outside the record: nothing saves or restores them.
  uint8_t mVitalRefill = 0;
  uint8_t mVitalRefillRunning = 0;
  // The customize shop's style page has shown its explanation in this run of the program (it
  // shows once, on the first visit while the help switch is on). Outside the record as well: a
  // program started again explains the page once more.
  uint8_t mStyleExplained = 0;

 private:
  bool InRange(int offset, int size) const;

  uint8_t bytes_[SYSTEM_DATA_SIZE] = {};
};
static_assert(SYSTEM_DATA_FIRST_FLAGS == 0x400, "the constructor writes the second byte only");

extern CSystemData gSystemData;
