#include "win32/WinMediaPath.h"

#include "host/ProgramPath.h"
#include "win32/WinSettings.h"

#include <cstdio>
#include <cstring>

namespace {

// snprintf that reports a cut-off result as a failure and leaves an empty string then.
bool Format(char* out, size_t capacity, int written) {
  if (written < 0 || static_cast<size_t>(written) >= capacity) {
    out[0] = '\0';
    return false;
  }
  return true;
}

}  // namespace

bool WinMakeMoviePath(char* out, size_t capacity, const char* name) {
  if (out == nullptr || capacity == 0) {
    return false;
  }
  out[0] = '\0';
  if (name == nullptr) {
    return false;
  }
  if (std::strcmp(name, "Dolby.sfd") == 0) {
    name = "logo.sfd";
  }
  const char* folder = WinGetMovieFolder();
  const int written = folder[0] != '\0' ? std::snprintf(out, capacity, "%s/mov/%s", folder, name)
                                        : std::snprintf(out, capacity, "%s", name);
  if (!Format(out, capacity, written)) {
    return false;
  }
  // The names end in "sfd"; whatever the last three characters are, they become "mpg".
  const size_t length = static_cast<size_t>(written);
  if (length < 3) {
    out[0] = '\0';
    return false;
  }
  std::memcpy(out + length - 3, "mpg", 3);
  return true;
}

size_t WinMakeStillPath(char* out, size_t capacity, const char* name) {
  if (out == nullptr || capacity == 0) {
    return 0;
  }
  out[0] = '\0';
  char folder[4096];
  if (name == nullptr || host::GetProgramFolder(folder, sizeof folder) == 0) {
    return 0;
  }
  const int written = std::snprintf(out, capacity, "%smov/ipu/%s", folder, name);
  return Format(out, capacity, written) ? static_cast<size_t>(written) : 0;
}
