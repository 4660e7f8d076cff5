#include "win32/WinDebugLog.h"

#include <cstdio>

namespace {

struct DebugLogState {
  std::string text;
  int lineCount = 0;
};

DebugLogState& State() {
  static DebugLogState state;
  return state;
}

}  // namespace

void WinDebugLog(const char* line) {
  DebugLogState& log = State();
  if (log.lineCount < WIN_DEBUG_LOG_LINE_MAX) {
    ++log.lineCount;
  } else {
    // A line that itself held "\r\n" leaves in two steps; that is how the log always behaved.
    const std::string::size_type end = log.text.find("\r\n");
    if (end != std::string::npos) {
      log.text.erase(0, end + 2);
    }
  }
  if (!log.text.empty()) {
    log.text += "\r\n";
  }
  log.text += line ? line : "";
}

void WinReportProblem(const char* line) {
  std::fprintf(stderr, "grm3se: %s\n", line);
  WinDebugLog(line);
}

void WinDebugReport(const char*, const char*, int) {}

const std::string& WinDebugLogText() { return State().text; }

void WinDebugLogClear() {
  State().text.clear();
  State().lineCount = 0;
}
