/*
 * Keeps a window showing the last picture given, and turns SDL's events into a queue that the
 * caller empties one event at a time. ShowPicture stores a copy and puts it on the window; the
 * same copy is drawn again when an expose event arrives. Expose events are handled only inside
 * NextPictureEvent, so the caller has to keep calling it for the window to be repainted. Posted
 * and system events share one queue and come out in the order they were added.
 */
#include "host/PictureWindow.h"

#include "host/WindowSdl.h"

#include <SDL.h>

#include <deque>
#include <string>

namespace host {

struct PictureWindowState {
  SDL_Window* sdl = nullptr;
  Picture shown;
  std::deque<PictureEvent> queue;
};

namespace {

// Copies the last picture onto the window.
void Present(PictureWindowState* window) {
  // The surface belongs to the window and is fetched anew each time; it must not be freed here.
  SDL_Surface* target = SDL_GetWindowSurface(window->sdl);
  const Picture& picture = window->shown;
  if (target == nullptr || picture.pixels.empty()) {
    return;
  }
  // This surface wraps the picture's own pixels without copying them, so freeing it leaves them
  // alone. The row length is in bytes: 100 pixels make 400. The const_cast is needed for SDL's
  // parameter type; the blit only reads the source.
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint32_t*>(picture.pixels.data()), picture.width, picture.height, 32, picture.width * 4,
      SDL_PIXELFORMAT_RGB888);
  if (source == nullptr) {
    return;
  }
  SDL_BlitSurface(source, nullptr, target, nullptr);
  SDL_FreeSurface(source);
  SDL_UpdateWindowSurface(window->sdl);
}

uint8_t KeyOf(SDL_Keycode key) {
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return PICTURE_KEY_RETURN;
    case SDLK_SPACE: return PICTURE_KEY_SPACE;
    case SDLK_TAB: return PICTURE_KEY_TAB;
    case SDLK_ESCAPE: return PICTURE_KEY_ESCAPE;
    default: return PICTURE_KEY_OTHER;
  }
}

// Turns the system's pending events for this window into picture events.
void TranslateSystemEvents(PictureWindowState* window) {
  const Uint32 id = SDL_GetWindowID(window->sdl);
  SDL_Event event;
  // Inside the switch, continue goes on to the next system event, while break leads to the push
  // below.
  while (SDL_PollEvent(&event) != 0) {
    PictureEvent out{};
    switch (event.type) {
      // A quit request names no window, so there is no id to compare. SDL can also send one after
      // the last window's close event, so one click on the close box may queue Close twice.
      case SDL_QUIT:
        out.type = PictureEventType::Close;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.windowID != id) continue;
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
          Present(window);
          continue;
        }
        if (event.window.event != SDL_WINDOWEVENT_CLOSE) continue;
        out.type = PictureEventType::Close;
        break;
      case SDL_MOUSEMOTION:
        if (event.motion.windowID != id) continue;
        out = PictureEvent{PictureEventType::MouseMove, event.motion.x, event.motion.y};
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (event.button.windowID != id) continue;
        // SDL numbers the left button 1 and the right 3, as PictureMouseButton does, so the number
        // passes through unchanged.
        out = PictureEvent{event.type == SDL_MOUSEBUTTONDOWN ? PictureEventType::ButtonDown : PictureEventType::ButtonUp,
                           event.button.x, event.button.y, event.button.button, event.button.clicks};
        break;
      case SDL_KEYDOWN:
        if (event.key.windowID != id) continue;
        out.type = PictureEventType::KeyDown;
        out.key = KeyOf(event.key.keysym.sym);
        out.shift = (event.key.keysym.mod & KMOD_SHIFT) != 0;
        break;
      default:
        continue;
    }
    window->queue.push_back(out);
  }
}

}  // namespace

bool HasVisibleDisplay() {
  if (!EnsureVideo()) {
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && SDL_strcmp(driver, "offscreen") != 0 && SDL_strcmp(driver, "dummy") != 0;
}

PictureWindow CreatePictureWindow(const char* title, int width, int height) {
  if (!EnsureVideo()) {
    return nullptr;
  }
  // The picture is copied by the processor: no accelerated renderer behind the window surface.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Window* sdl = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
  if (sdl == nullptr) {
    return nullptr;
  }
  auto* window = new PictureWindowState{};
  window->sdl = sdl;
  // Starts as an all-zero, black picture of the window's size, which is what an expose event shows
  // before the first ShowPicture.
  window->shown = Picture(width, height);
  return window;
}

void DestroyPictureWindow(PictureWindow window) {
  if (window == nullptr) {
    return;
  }
  SDL_DestroyWindow(window->sdl);
  delete window;
}

void SetPictureWindowTitle(PictureWindow window, const char* title) {
  if (window != nullptr) {
    SDL_SetWindowTitle(window->sdl, title ? title : "");
  }
}

void SetPictureWindowIcon(PictureWindow window, const Picture& icon) {
  if (window == nullptr || icon.pixels.empty()) {
    return;
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(icon.pixels.data()), icon.width,
                                                            icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGB888);
  if (surface != nullptr) {
    // SDL makes its own copy of the icon, so the surface can be freed at once.
    SDL_SetWindowIcon(window->sdl, surface);
    SDL_FreeSurface(surface);
  }
}

void ShowPicture(PictureWindow window, const Picture& picture) {
  if (window == nullptr) {
    return;
  }
  window->shown = picture;
  Present(window);
}

const Picture& ShownPicture(PictureWindow window) {
  // A null window still needs a picture that outlives the call, hence the static. Otherwise the
  // reference is to the window's own picture, which the next ShowPicture overwrites and
  // DestroyPictureWindow ends.
  static const Picture kNone;
  return window ? window->shown : kNone;
}

bool IsPictureWindowMinimised(PictureWindow window) {
  return window != nullptr && (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MINIMIZED) != 0;
}

bool NextPictureEvent(PictureWindow window, PictureEvent* event) {
  if (window == nullptr || event == nullptr) {
    return false;
  }
  // System events are collected on each call, even when some are already queued, and go behind
  // those.
  TranslateSystemEvents(window);
  if (window->queue.empty()) {
    return false;
  }
  *event = window->queue.front();
  window->queue.pop_front();
  return true;
}

void PostPictureEvent(PictureWindow window, const PictureEvent& event) {
  if (window != nullptr) {
    window->queue.push_back(event);
  }
}

}  // namespace host
