/*
 * Holds the movement, status and reaction values of each character type, filled from the lines of
 * data2/gametables.txt. Each of the three sets has a reset to its starting values, a parser that
 * takes one line and an accessor that calls GameTablesRead before it hands out data. A parser
 * reads a whole line into locals first, so a refused line changes nothing, and it refuses a row
 * already given. The accessors return pointers into the file's own tables, which callers do not
 * own and which a later reset or line changes in place.
 */
#include "game/player/CPlayerParams.h"

#include <cstring>

#include "game/core/GameTables.h"
#include "game/player/PlayerDefs.h"
#include "game/player/SPlayerReactData.h"
#include "low/LittleEndian.h"
#include "win32/WinDebugLog.h"

namespace {

constexpr uint32_t kMoveRows = 4;
constexpr uint32_t kMoveRowBytes = 24;
// The block starts with four bytes for the refill values, then come two movement rows of 24 bytes,
// so the jump rows begin at 4 + 2 * 24 = 52.
constexpr uint32_t kJump = kMoveRows + 2 * kMoveRowBytes;

struct SParamTables {
  uint8_t block[PL_TYPE_NUM][PL_PARAM_BLOCK_BYTES] = {};
  // Marks the rows already filled, so that a second line for the same row is refused.
  bool given[PL_TYPE_NUM][PL_PARAM_ROWS] = {};
  bool anyJump = false;
  bool noted = false;
};
SParamTables gParams;

// Writes one row at fixed offsets in little-endian order, whatever the machine's own order is. Row
// 1 starts at 4 + 24 = 28 and has its turn value, an integer among floats, at 36.
void WriteMoveRow(uint8_t* block, int row, float walk, float run, int32_t turn, float start, float accel,
                  float runUp) {
  uint8_t* at = block + kMoveRows + static_cast<uint32_t>(row) * kMoveRowBytes;
  WriteF32LE(at, walk);
  WriteF32LE(at + 4, run);
  WriteU32LE(at + 8, static_cast<uint32_t>(turn));
  WriteF32LE(at + 12, start);
  WriteF32LE(at + 16, accel);
  WriteF32LE(at + 20, runUp);
}

// The rows the program carries: the movement rows of type 0.
void FillBuiltIn() {
  gParams = SParamTables{};
  WriteMoveRow(gParams.block[0], 0, 3.5f, 8.5f, 2048, 8.0f, 6.0f, 4.0f);
  WriteMoveRow(gParams.block[0], 1, 3.5f, 11.0755f, 2048, 8.0f, 6.0f, 4.0f);
  // Marked as given, so a line for these two rows is refused and the built-in values stand.
  gParams.given[0][PL_PARAM_MOVE_ROW] = gParams.given[0][PL_PARAM_MOVE_ROW + 1] = true;
}

struct SStatusTables {
  SPlayerStatusBlock block[PL_TYPE_NUM][PL_STATUS_BLOCKS];
  bool given[PL_TYPE_NUM][PL_STATUS_BLOCKS] = {};
  bool any = false;
  bool noted = false;
};
SStatusTables gStatus;

void FillStatusBuiltIn() {
  gStatus = SStatusTables{};
  for (auto& type : gStatus.block) {
    for (SPlayerStatusBlock& b : type) {
      b = SPlayerStatusBlock{};
      // The rates start at 100 and not at 0, so a character without a status line takes hits as
      // they are dealt.
      for (float& r : b.rates.classRate) r = 100.0f;
      for (float& r : b.rates.typeRate) r = 100.0f;
    }
  }
}

// A row of the reaction block: its name, its count of values and where value i goes.
struct SReactRow {
  const char* name;
  int count;
  float* (*at)(SPlayerReactData& d, int i);
};
// The index has to be 0 to 3. The row \"held\" sends its fifth value elsewhere, and \"fall\" uses
// just the first two, vy and gravity.
float* LaunchValue(SPlayerLaunch& l, int i) {
  float* values[] = {&l.vy, &l.gravity, &l.speed, &l.friction};
  return values[i];
}
// The values of a line are stored in the order given here: value 5 of \"release\" goes to window
// [1][2], value 3 of \"lock-on\" to the half angle of entry 1. A count may not exceed 9, the size
// of the buffer in PlayerReactParseLine.
constexpr SReactRow kReactRows[] = {
    {"lock-on", 6, [](SPlayerReactData& d, int i) { return i % 2 == 0 ? &d.lockOn[i / 2].range : &d.lockOn[i / 2].halfAngle; }},
    {"release", 9, [](SPlayerReactData& d, int i) { return &d.releaseWindow[i / 3][i % 3]; }},
    {"just", 3, [](SPlayerReactData& d, int i) { return &d.justWindow[i]; }},
    {"normal", 3, [](SPlayerReactData& d, int i) { return &d.normalWindow[i]; }},
    {"guard-limit", 3, [](SPlayerReactData& d, int i) { return &d.guardStageLimit[i]; }},
    {"guard-rate", 3,
     [](SPlayerReactData& d, int i) { return i == 0 ? &d.guardRateHeavy : (i == 1 ? &d.guardRateJust : &d.guardRateNormal); }},
    {"guard-points", 4, [](SPlayerReactData& d, int i) { return &d.guardPoints[i]; }},
    {"guard-memory", 4, [](SPlayerReactData& d, int i) { return &d.guardMemoryTime[i]; }},
    {"guard-gauge", 4, [](SPlayerReactData& d, int i) { return &d.guardDtValue[i]; }},
    {"hold-divisor", 1, [](SPlayerReactData& d, int) { return &d.holdGuardDivisor; }},
    {"guard-invulnerable", 1, [](SPlayerReactData& d, int) { return &d.guardInvulTime; }},
    {"air-guard", 1, [](SPlayerReactData& d, int) { return &d.airGuardAdjust; }},
    {"launch0", 4, [](SPlayerReactData& d, int i) { return LaunchValue(d.launch[0], i); }},
    {"launch1", 4, [](SPlayerReactData& d, int i) { return LaunchValue(d.launch[1], i); }},
    {"launch2", 4, [](SPlayerReactData& d, int i) { return LaunchValue(d.launch[2], i); }},
    {"launch3", 4, [](SPlayerReactData& d, int i) { return LaunchValue(d.launch[3], i); }},
    {"held", 5, [](SPlayerReactData& d, int i) { return i < 4 ? LaunchValue(d.held, i) : &d.heldTime; }},
    {"fall", 2, [](SPlayerReactData& d, int i) { return LaunchValue(d.fall, i); }},
};
constexpr int kReactRowCount = static_cast<int>(sizeof kReactRows / sizeof kReactRows[0]);

struct SReactTables {
  SPlayerReactData data[PL_TYPE_NUM] = {};
  bool given[PL_TYPE_NUM][kReactRowCount] = {};
  bool any = false;
  bool noted = false;
};
SReactTables gReact;

struct SBuiltIn {
  SBuiltIn() {
    FillBuiltIn();
    FillStatusBuiltIn();
  }
};
// Stands after gParams and gStatus because objects of one file are built in order: both tables
// must exist before they are filled. gReact needs no filling, as its start is all zeros.
SBuiltIn gBuiltIn;

}  // namespace

void PlayerParamReset() { FillBuiltIn(); }

bool PlayerParamParseLine(const GameTablesLine& line) {
  int32_t type = 0;
  int32_t row = 0;
  if (line.Count() < 2 || !line.Int(0, 0, PL_TYPE_NUM - 1, &type) || !line.Int(1, 0, PL_PARAM_ROWS - 1, &row)) {
    return false;
  }
  // The first line for a row wins.
  if (gParams.given[type][row]) return false;
  uint8_t* block = gParams.block[type];
  const int values = line.Count() - 2;
  if (row == PL_PARAM_REFILL_ROW) {
    int32_t refill[3] = {};
    if (values != 3) return false;
    for (int i = 0; i < 3; ++i) {
      if (!line.Int(2 + i, 0, 255, &refill[i])) return false;
    }
    // Stored only after all three values passed, as single bytes at the start of the block; hence
    // the range 0 to 255.
    for (int i = 0; i < 3; ++i) block[i] = static_cast<uint8_t>(refill[i]);
  } else if (row < PL_PARAM_JUMP_ROW) {
    float v[6] = {};
    int32_t turn = 0;
    if (values != 6) return false;
    for (int i = 0; i < 6; ++i) {
      // The third value is the turn, an integer in word 4; the other five are floats. v[2] stays
      // unused.
      if (i == 2 ? !line.Int(4, -32768, 32767, &turn) : !line.Float(2 + i, &v[i])) return false;
    }
    WriteMoveRow(block, row - PL_PARAM_MOVE_ROW, v[0], v[1], turn, v[3], v[4], v[5]);
  } else {
    float v[9] = {};
    if (values != 9) return false;
    for (int i = 0; i < 9; ++i) {
      if (!line.Float(2 + i, &v[i])) return false;
    }
    // A jump row is nine floats, 36 bytes: the second one starts at 52 + 36 = 88.
    uint8_t* at = block + kJump + static_cast<uint32_t>(row - PL_PARAM_JUMP_ROW) * 36;
    for (int i = 0; i < 9; ++i) WriteF32LE(at + 4 * i, v[i]);
    gParams.anyJump = true;
  }
  gParams.given[type][row] = true;
  return true;
}

const uint8_t* PlayerParamBlock(int type, uint32_t* size) {
  *size = 0;
  if (type < 0 || type >= PL_TYPE_NUM) return nullptr;
  // Read before the test for jump rows, or the message would come although the file has them. It
  // is logged once until the next reset.
  GameTablesRead();
  if (!gParams.anyJump && !gParams.noted) {
    gParams.noted = true;
    WinDebugLog("data2/gametables.txt gives no [player-params] jump rows: jumps of every character read 0");
  }
  *size = PL_PARAM_BLOCK_BYTES;
  return gParams.block[type];
}

void PlayerStatusReset() { FillStatusBuiltIn(); }

bool PlayerStatusParseLine(const GameTablesLine& line) {
  int32_t type = 0;
  int32_t index = 0;
  // Sixteen words: type, block, two gauge maxima in words 2 and 3, eight class rates in 4 to 11,
  // two type rates in 12 and 13, and two flags of 0 or 1 in 14 and 15.
  if (line.Count() != 2 + 14 || !line.Int(0, 0, PL_TYPE_NUM - 1, &type) ||
      !line.Int(1, 0, PL_STATUS_BLOCKS - 1, &index) || gStatus.given[type][index]) {
    return false;
  }
  // Starts at zero and replaces the whole block at the end, so fields without a word in the line
  // become 0.
  SPlayerStatusBlock b{};
  float rates[12] = {};
  int32_t ignore[2] = {};
  for (int i = 0; i < 12; ++i) {
    if (!line.Float(2 + i, &rates[i])) return false;
  }
  for (int i = 0; i < 2; ++i) {
    if (!line.Int(14 + i, 0, 1, &ignore[i])) return false;
  }
  b.calc.gauge1Max = rates[0];
  b.calc.gauge2Max = rates[1];
  for (int i = 0; i < 8; ++i) b.rates.classRate[i] = rates[2 + i];
  for (int i = 0; i < 2; ++i) b.rates.typeRate[i] = rates[10 + i];
  for (int i = 0; i < 2; ++i) b.ignore[i] = static_cast<uint8_t>(ignore[i]);
  gStatus.block[type][index] = b;
  gStatus.given[type][index] = true;
  gStatus.any = true;
  return true;
}

const uint8_t* PlayerStatusBlocks(int type, int32_t* count) {
  *count = 0;
  if (type < 0 || type >= PL_TYPE_NUM) return nullptr;
  GameTablesRead();
  if (!gStatus.any && !gStatus.noted) {
    gStatus.noted = true;
    WinDebugLog("data2/gametables.txt gives no [player-status] blocks: the characters take every hit as dealt");
  }
  *count = PL_STATUS_BLOCKS;
  // The blocks of a type lie one after another; the caller steps through them by the size of
  // SPlayerStatusBlock, up to count.
  return reinterpret_cast<const uint8_t*>(gStatus.block[type]);
}

void PlayerReactReset() { gReact = SReactTables{}; }

bool PlayerReactParseLine(const GameTablesLine& line) {
  int32_t type = 0;
  if (line.Count() < 2 || !line.Int(0, 0, PL_TYPE_NUM - 1, &type)) return false;
  int row = 0;
  while (row < kReactRowCount && std::strcmp(kReactRows[row].name, line.Word(1)) != 0) ++row;
  // The test for an unknown name has to come first, since the others would index past the end of
  // the row list.
  if (row == kReactRowCount || gReact.given[type][row] || line.Count() != 2 + kReactRows[row].count) return false;
  float values[9] = {};
  for (int i = 0; i < kReactRows[row].count; ++i) {
    if (!line.Float(2 + i, &values[i])) return false;
  }
  for (int i = 0; i < kReactRows[row].count; ++i) *kReactRows[row].at(gReact.data[type], i) = values[i];
  gReact.given[type][row] = true;
  gReact.any = true;
  return true;
}

const SPlayerReactData* PlayerReactData(int type) {
  if (type < 0 || type >= PL_TYPE_NUM) return nullptr;
  GameTablesRead();
  if (!gReact.any && !gReact.noted) {
    gReact.noted = true;
    WinDebugLog("data2/gametables.txt gives no [player-react] rows: the characters lock on to nothing, "
                "guard nothing and are knocked down where they stand");
  }
  // Without rows this is still a valid pointer, to data that is all zeros; null means a type out
  // of range.
  return &gReact.data[type];
}
