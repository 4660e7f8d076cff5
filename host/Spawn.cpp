/*
 * Hands a start request to posix_spawnp, or to the recorder while one is set; the argument check
 * comes first on both paths.
 */
#include "host/Spawn.h"

#include <spawn.h>

extern char** environ;

namespace host {
namespace {

SpawnRecorder gRecorder = nullptr;
void* gRecorderContext = nullptr;

}  // namespace

bool SpawnProgram(const char* const* argv, const char* workingFolder) {
  if (argv == nullptr || argv[0] == nullptr) {
    return false;
  }
  if (gRecorder != nullptr) {
    return gRecorder(gRecorderContext, argv, workingFolder);
  }
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) {
    return false;
  }
  // The folder change is an action the child runs, so this process keeps its own folder. If it
  // cannot be added, nothing is started.
  bool ok = workingFolder == nullptr || posix_spawn_file_actions_addchdir_np(&actions, workingFolder) == 0;
  pid_t child = -1;
  ok = ok && posix_spawnp(&child, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  return ok;
}

void SetSpawnRecorder(SpawnRecorder recorder, void* context) {
  gRecorder = recorder;
  gRecorderContext = context;
}

}  // namespace host
