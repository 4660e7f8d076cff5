#pragma once
// Event scripts: lines of {u8 command, u8 parameter count n, two zero bytes, n x i32
// parameters, little-endian}, each 4 + 4n bytes, read in place. A script ends with command 1.
//
// Event file (one per mission), little-endian: +6 i16 script count (at least 1), +8 u32 offset
// of a table of that many u32 script offsets, all counted from the file start. Script 0 is the
// mission script, the others are sub scripts. Bytes 0..5 are not read.
//
// A script is checked once, when it is attached (EventScriptCheck): every line inside the
// bytes given, command 1 at its end, event headers (13) with a kind 0..2 and a number that is
// -1 or below its limit, and room for the numbering pass. The runner then reads lines without
// bounds tests; only parameters past a line's count are caught (read as 0, reported).
#include <cstdint>
#include <vector>

#include "game/core/CEventMissionLight.h"

// Command codes the structure uses.
enum : uint8_t {
  EVID_END = 1,
  EVID_ROOM = 7,
  EVID_ROOM_END = 8,
  EVID_DEMO = 9,
  EVID_DEMO_END = 10,
  EVID_MISSION_START = 11,
  EVID_MISSION_START_END = 12,
  EVID_DEF_EVENT = 13,
  EVID_DEF_EVENT_END = 14,
  EVID_EVENT_FINISH = 61,
  EVID_WAIT_CLOCK = 87,  // 'W'
};

constexpr uint32_t EVENT_LINE_HEADER = 4;

// One line, read in place.
class CEventLine {
 public:
  explicit CEventLine(uint8_t* line) : mpLine(line) {}
  uint8_t GetCmd() const { return mpLine[0]; }
  int GetParamNum() const { return mpLine[1]; }
  // Parameter i; past the count 0, reported.
  int32_t GetParam(int i) const;
  void SetParam(int i, int32_t value);
  uint8_t* Next() const { return mpLine + EVENT_LINE_HEADER + 4u * mpLine[1]; }

 private:
  uint8_t* mpLine;
};

// The script starting at offset `start` of the `size` bytes at `base`: true when it is sound
// (see above); length (when given) receives its bytes up to and including command 1.
bool EventScriptCheck(const uint8_t* base, uint32_t size, uint32_t start, uint32_t* length = nullptr);
// An event file of `size` bytes: true when its header, its table and every script are sound.
bool EventFileCheck(const uint8_t* file, uint32_t size);
// Script n of a checked event file, or null; the count of its scripts.
int EventFileScriptCount(const uint8_t* file);
uint8_t* EventFileScript(uint8_t* file, int n);

// Appends one line to a script being assembled (tests and the built-in common script).
void EventScriptAppend(std::vector<uint8_t>* script, uint8_t command, std::initializer_list<int32_t> params);
void EventScriptAppend(std::vector<uint8_t>* script, uint8_t command, const int32_t* params, int count);

// ---- The built-in common script ----
// Assembled from the [common-script] section of the game tables file: one line per script
// line, "command parameter...". Empty (no common rooms, no secret missions) when the section
// is missing or the assembled script is refused.
class GameTablesLine;
bool CommonScriptParseLine(const GameTablesLine& line);
void CommonScriptReset();
// The checked common script, or null; a caller that numbers it writes into this copy.
uint8_t* GetCommonScript();
