/*
 * Keeps the latest lines in one string and copies each new line to an optional file. Once the line
 * count is full, text leaves at the front before the new line is added at the end. The problem
 * reports are layered: the message box call uses the standard error call, which uses the log.
 */
#include "win32/WinDebugLog.h"

#include <cstdio>
#include <cstdlib>

#include "host/MessageBox.h"

namespace {

struct DebugLogState {
  std::string text;
  int lineCount = 0;
  bool mirrorChecked = false;
  std::FILE* mirror = nullptr;  // the file of GRM3SE_DEBUG_LOG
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
  if (!log.mirrorChecked) {
    // Set before the lookup, so the variable is read once even if the file cannot be opened.
    log.mirrorChecked = true;
    const char* path = std::getenv("GRM3SE_DEBUG_LOG");
    if (path != nullptr && path[0] != '\0') log.mirror = std::fopen(path, "a");
  }
  if (log.mirror != nullptr) {
    std::fprintf(log.mirror, "%s\n", line ? line : "");
    std::fflush(log.mirror);
  }
}

void WinReportProblem(const char* line) {
  std::fprintf(stderr, "grm3se: %s\n", line);
  WinDebugLog(line);
}

void WinShowProblem(const char* line) {
  WinReportProblem(line);
  host::ShowMessageOnDisplay(host::MessageKind::Error, "grm3se", line);
}

void WinDebugReport(const char*, const char*, int) {}

const std::string& WinDebugLogText() { return State().text; }

// The mirror file stays open and keeps its lines.
void WinDebugLogClear() {
  State().text.clear();
  State().lineCount = 0;
}
