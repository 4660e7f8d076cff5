#pragma once
// The running program's own file and folder.
#include <cstddef>

namespace host {

// Writes the program's full path, zero-terminated. Returns its length, or 0 when the path cannot
// be read or does not fit in capacity bytes.
size_t GetProgramPath(char* out, size_t capacity);

// Writes the program's folder with its trailing separator ("/opt/game/"). Returns its length, or
// 0 as GetProgramPath does.
size_t GetProgramFolder(char* out, size_t capacity);

// Makes the folder the process's current folder; false when it cannot.
bool SetCurrentFolder(const char* folder);

// Test seam: a path reported in place of the real one until reset (null restores the real one).
void SetProgramPathForTest(const char* path);

}  // namespace host
