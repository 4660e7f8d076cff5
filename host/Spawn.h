#pragma once
// Starting another program: by name and argument list, never through a shell, so no
// argument is ever read as a command.

namespace host {

// Starts the program argv[0] (looked up on PATH) with the arguments argv[1..] (the list ends
// with a null) in the working folder (null: the current one), and does not wait for it: it is
// collected when this program ends.
// False when it cannot be started.
bool SpawnProgram(const char* const* argv, const char* workingFolder);

// Test seam: while set, the recorder gets the request in place of a started program, and its
// result is the call's.
using SpawnRecorder = bool (*)(void* context, const char* const* argv, const char* workingFolder);
void SetSpawnRecorder(SpawnRecorder recorder, void* context);

}  // namespace host
