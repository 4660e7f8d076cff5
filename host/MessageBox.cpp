#include "host/MessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace host {
namespace {

MessageRecorder gRecorder = nullptr;
void* gRecorderContext = nullptr;

bool HasDisplay() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    return false;
  }
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

}  // namespace

void ShowMessage(MessageKind kind, const char* caption, const char* text) {
  caption = caption ? caption : "";
  text = text ? text : "";
  if (gRecorder != nullptr) {
    gRecorder(gRecorderContext, kind, caption, text);
    return;
  }
  const Uint32 flags = kind == MessageKind::Error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
  if (HasDisplay() && SDL_ShowSimpleMessageBox(flags, caption, text, nullptr) == 0) {
    return;
  }
  const size_t length = std::strlen(text);
  std::fprintf(stderr, "%s: %s%s", caption, text, length > 0 && text[length - 1] == '\n' ? "" : "\n");
  std::fflush(stderr);
}

bool ShowMessageOnDisplay(MessageKind kind, const char* caption, const char* text) {
  caption = caption ? caption : "";
  text = text ? text : "";
  if (gRecorder != nullptr) {
    gRecorder(gRecorderContext, kind, caption, text);
    return true;
  }
  const Uint32 flags = kind == MessageKind::Error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
  return HasDisplay() && SDL_ShowSimpleMessageBox(flags, caption, text, nullptr) == 0;
}

void SetMessageRecorder(MessageRecorder recorder, void* context) {
  gRecorder = recorder;
  gRecorderContext = context;
}

}  // namespace host
