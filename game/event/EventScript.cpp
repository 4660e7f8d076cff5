/*
 * Checks, reads and assembles event scripts. An event file passes through EventFileCheck, which
 * walks its scripts with EventScriptCheck; after that EventFileScript and CEventLine follow the
 * stored offsets and counts without knowing the file size. The common script takes another path:
 * CommonScriptParseLine appends its lines to gCommon, and GetCommonScript runs the same check on
 * the first request and keeps the verdict until CommonScriptReset.
 */
#include "game/event/EventScript.h"

#include <cstring>

#include "game/core/GameTables.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"
#include "win32/WinDebugLog.h"

namespace {

constexpr const char* kSource = "game/EventScript";

struct CommonScript {
  std::vector<uint8_t> lines;
  bool refused = false;  // a line of the section did not fit
  bool checked = false;
  bool usable = false;
};
CommonScript gCommon;

}  // namespace

int32_t CEventLine::GetParam(int i) const {
  if (!KernelAssert(i >= 0 && i < mpLine[1], "n < GetParamNum()", kSource, __LINE__)) return 0;
  return ReadI32LE(mpLine + EVENT_LINE_HEADER + 4 * i);
}

// A write past the count is dropped, since it would land in the line that follows.
void CEventLine::SetParam(int i, int32_t value) {
  if (!KernelAssert(i >= 0 && i < mpLine[1], "n < GetParamNum()", kSource, __LINE__)) return;
  WriteU32LE(mpLine + EVENT_LINE_HEADER + 4 * i, static_cast<uint32_t>(value));
}

bool EventScriptCheck(const uint8_t* base, uint32_t size, uint32_t start, uint32_t* length) {
  uint32_t at = start;
  int missionCount = 0;
  int roomCount = 0;
  // The first test keeps size - at from wrapping when start lies past the end. Running out of
  // bytes before command 1 leaves the loop and refuses the script.
  while (at <= size && size - at >= EVENT_LINE_HEADER) {
    const uint8_t* line = base + at;
    const uint32_t bytes = EVENT_LINE_HEADER + 4u * line[1];
    if (size - at < bytes) return false;
    const auto param = [line](int i) { return ReadI32LE(line + EVENT_LINE_HEADER + 4 * i); };
    switch (line[0]) {
      case EVID_END:
        // The closing line counts in full: start 100 and a command 1 without parameters at 140
        // give 140 + 4 - 100 = 44.
        if (length != nullptr) *length = at + bytes - start;
        return true;
      case EVID_ROOM:
        // Room events are counted per room, whereas missionCount runs on through the whole script.
        roomCount = 0;
        break;
      case EVID_DEF_EVENT: {
        if (line[1] < 2) return false;
        const int32_t kind = param(0);
        const int32_t number = param(1);
        if (kind == EVENT_KIND_MISSION) {
          if (number >= EVENT_MISSION_USER || number < -1) return false;
          // Events with number -1 still need one from the numbering pass, so they are counted
          // here; the post-increment lets exactly EVENT_MISSION_USER of them pass and refuses the
          // next.
          if (number == -1 && missionCount++ >= EVENT_MISSION_USER) return false;
        } else if (kind == EVENT_KIND_ROOM) {
          if (number >= EVENTROOM_MISSION_MAX || number < -1) return false;
          if (number == -1 && roomCount++ >= EVENTROOM_MISSION_MAX) return false;
        } else if (kind == EVENT_KIND_FIXED) {
          if (number < 0 || number >= EVENT_FIXED_NUM) return false;
        } else {
          return false;
        }
        break;
      }
      default:
        break;
    }
    at += bytes;
  }
  return false;
}

bool EventFileCheck(const uint8_t* file, uint32_t size) {
  if (file == nullptr || size < 12) return false;
  const int count = ReadI16LE(file + 6);
  const uint32_t table = ReadU32LE(file + 8);
  // Dividing the bytes left avoids a sum table + 4 * count that could wrap; table > size has to be
  // tested first so that the subtraction cannot wrap either.
  if (count < 1 || table > size || (size - table) / 4 < static_cast<uint32_t>(count)) return false;
  for (int i = 0; i < count; ++i) {
    if (!EventScriptCheck(file, size, ReadU32LE(file + table + 4 * i))) return false;
  }
  return true;
}

int EventFileScriptCount(const uint8_t* file) { return file != nullptr ? ReadI16LE(file + 6) : 0; }

// Needs a file that passed EventFileCheck, because the offsets are used as stored. The result
// points into the file's own buffer.
uint8_t* EventFileScript(uint8_t* file, int n) {
  if (file == nullptr || n < 0 || n >= EventFileScriptCount(file)) return nullptr;
  return file + ReadU32LE(file + ReadU32LE(file + 8) + 4 * n);
}

// The count is stored in one byte, so it must lie in 0..255. Two parameters add 4 + 8 = 12 bytes.
// The resize can move the storage, so an earlier pointer into the script must not be used after a
// call.
void EventScriptAppend(std::vector<uint8_t>* script, uint8_t command, const int32_t* params, int count) {
  const size_t at = script->size();
  script->resize(at + EVENT_LINE_HEADER + 4 * static_cast<size_t>(count));
  uint8_t* line = script->data() + at;
  line[0] = command;
  line[1] = static_cast<uint8_t>(count);
  line[2] = 0;
  line[3] = 0;
  for (int i = 0; i < count; ++i) WriteU32LE(line + EVENT_LINE_HEADER + 4 * i, static_cast<uint32_t>(params[i]));
}

void EventScriptAppend(std::vector<uint8_t>* script, uint8_t command, std::initializer_list<int32_t> params) {
  EventScriptAppend(script, command, params.begin(), static_cast<int>(params.size()));
}

bool CommonScriptParseLine(const GameTablesLine& line) {
  int32_t command = 0;
  int32_t params[255];
  const int count = line.Count() - 1;
  bool fits = count >= 0 && count <= 255 && line.Int(0, 1, 255, &command);
  for (int i = 0; fits && i < count; ++i) fits = line.Int(i + 1, INT32_MIN, INT32_MAX, &params[i]);
  if (!fits) {
    gCommon.refused = true;  // a script with a line missing is not run at all
    return false;
  }
  EventScriptAppend(&gCommon.lines, static_cast<uint8_t>(command), params, count);
  return true;
}

void CommonScriptReset() { gCommon = CommonScript{}; }

uint8_t* GetCommonScript() {
  GameTablesRead();
  if (!gCommon.checked) {
    gCommon.checked = true;
    const auto size = static_cast<uint32_t>(gCommon.lines.size());
    gCommon.usable = !gCommon.refused && size != 0 && EventScriptCheck(gCommon.lines.data(), size, 0);
    if (!gCommon.usable) {
      WinDebugLog(gCommon.lines.empty() && !gCommon.refused
                      ? "data2/gametables.txt has no [common-script]: the common rooms have no events and the "
                        "secret missions cannot start"
                      : "data2/gametables.txt: [common-script] is refused (a bad line, an unbounded event "
                        "number, or no command 1 at its end): the common rooms have no events");
    }
  }
  return gCommon.usable ? gCommon.lines.data() : nullptr;
}
