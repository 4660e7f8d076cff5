#pragma once
// Whole-file reads and crash-safe whole-file writes.
#include <string>
#include <string_view>

namespace host {

// Reads the whole file; false when it cannot be opened or read. With missing given, it tells
// whether the file was absent, as opposed to present but unreadable.
bool ReadWholeFile(const std::string& path, std::string* contents, bool* missing = nullptr);

// Writes contents to a temporary file beside path, flushes it to the disk and renames it over
// path, so that a reader (or a crash) sees either the old file or the new one, never a mix.
// The new file has the mode of the one it replaces (0644 when there was none). Returns false,
// leaving path as it was, when any step fails.
bool WriteFileAtomically(const std::string& path, std::string_view contents);

}  // namespace host
