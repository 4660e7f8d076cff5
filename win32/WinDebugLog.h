#pragma once
// The in-memory debug log (last 100 lines) and the assertion report hook. When the environment
// variable GRM3SE_DEBUG_LOG names a file, every line is also appended to that file.
#include <string>

// Appends one line; the oldest line goes once the limit is reached.
void WinDebugLog(const char* line);

// A problem the user must hear of (the program cannot start, the save cannot be read): one
// line on the standard error stream, prefixed with the program's name, and in the log.
void WinReportProblem(const char* line);

// WinReportProblem, and the same line in a message box when a display exists.
void WinShowProblem(const char* line);

// The report hook of the kernel's assertion checks; it does nothing.
void WinDebugReport(const char* condition, const char* sourcePath, int line);

// The log's text: lines separated by "\r\n", none after the last line.
const std::string& WinDebugLogText();

// Forgets every line (used between tests).
void WinDebugLogClear();

constexpr int WIN_DEBUG_LOG_LINE_MAX = 100;
