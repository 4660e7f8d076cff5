#include "host/ProgramPath.h"

#include <unistd.h>

#include <cstring>
#include <string>

namespace host {
namespace {

std::string gScriptedPath;
bool gScripted = false;

}  // namespace

size_t GetProgramPath(char* out, size_t capacity) {
  if (out == nullptr || capacity == 0) {
    return 0;
  }
  out[0] = '\0';
  if (gScripted) {
    if (gScriptedPath.empty() || gScriptedPath.size() >= capacity) {
      return 0;
    }
    std::memcpy(out, gScriptedPath.c_str(), gScriptedPath.size() + 1);
    return gScriptedPath.size();
  }
  // readlink does not terminate and truncates silently: a result that fills the buffer may have
  // been cut, so it counts as not fitting.
  const ssize_t length = readlink("/proc/self/exe", out, capacity);
  if (length <= 0 || static_cast<size_t>(length) >= capacity) {
    out[0] = '\0';
    return 0;
  }
  out[length] = '\0';
  return static_cast<size_t>(length);
}

size_t GetProgramFolder(char* out, size_t capacity) {
  const size_t length = GetProgramPath(out, capacity);
  if (length == 0) {
    return 0;
  }
  // Cut after the last separator; either slash counts, as in the paths the game builds.
  size_t cut = 0;
  for (size_t i = 0; i < length; ++i) {
    if (out[i] == '/' || out[i] == '\\') {
      cut = i + 1;
    }
  }
  out[cut] = '\0';
  return cut;
}

bool SetCurrentFolder(const char* folder) { return folder != nullptr && chdir(folder) == 0; }

void SetProgramPathForTest(const char* path) {
  gScripted = path != nullptr;
  gScriptedPath = path ? path : "";
}

}  // namespace host
