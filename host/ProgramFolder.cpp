/*
 * Asks SDL once for the program's folder and keeps the answer, empty if SDL gives none; an
 * override is checked first on every call.
 */
#include "host/ProgramFolder.h"

#include <SDL.h>

namespace host {
namespace {

std::string gOverride;
bool gOverridden = false;

}  // namespace

const std::string& ProgramFolder() {
  if (gOverridden) {
    return gOverride;
  }
  static const std::string folder = [] {
    std::string path;
    if (char* base = SDL_GetBasePath()) {
      path = base;
      SDL_free(base);
    }
    return path;
  }();
  return folder;
}

void SetProgramFolder(const char* folder) {
  gOverridden = folder != nullptr;
  gOverride = folder ? folder : "";
}

}  // namespace host
