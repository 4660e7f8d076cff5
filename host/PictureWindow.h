#pragma once
// A small window that shows one picture and reports the mouse, a few keys and its close box:
// what the dialog programs need, who draw everything themselves.
#include <cstdint>

#include "host/Picture.h"

namespace host {

struct PictureWindowState;
using PictureWindow = PictureWindowState*;

enum class PictureEventType : uint8_t {
  MouseMove,
  ButtonDown,
  ButtonUp,
  KeyDown,
  Close,  // the close box, or a termination request from outside
};

enum PictureMouseButton : uint8_t { MOUSE_BUTTON_LEFT = 1, MOUSE_BUTTON_RIGHT = 3 };

enum PictureKey : uint8_t { PICTURE_KEY_OTHER, PICTURE_KEY_RETURN, PICTURE_KEY_SPACE, PICTURE_KEY_TAB, PICTURE_KEY_ESCAPE };

struct PictureEvent {
  PictureEventType type;
  int x = 0;  // the mouse position in picture pixels
  int y = 0;
  uint8_t button = 0;  // PictureMouseButton, for button events
  uint8_t clicks = 0;  // 1 for a single click, 2 for the second click of a double click, ...
  uint8_t key = 0;     // PictureKey, for key events
  bool shift = false;  // a shift key was held with the key
};

// True when a window can be seen: the video system runs on a display, not on the offscreen or
// dummy driver, which SDL also falls back to when no display can be reached. A dialog program
// without one would wait for clicks that can never come.
bool HasVisibleDisplay();

// Opens a shown window of the picture's size, centred on the primary screen, not resizable.
// Null when the window cannot be made.
PictureWindow CreatePictureWindow(const char* title, int width, int height);
void DestroyPictureWindow(PictureWindow window);

void SetPictureWindowTitle(PictureWindow window, const char* title);

// The window's icon (a small square picture).
void SetPictureWindowIcon(PictureWindow window, const Picture& icon);

// Shows the picture (copied); it is shown again whenever the system asks for the window's
// contents.
void ShowPicture(PictureWindow window, const Picture& picture);
// The last picture shown.
const Picture& ShownPicture(PictureWindow window);

bool IsPictureWindowMinimised(PictureWindow window);

// Takes the next event without waiting; false when none is waiting.
bool NextPictureEvent(PictureWindow window, PictureEvent* event);

// Test seam: queues an event as if the system had reported it.
void PostPictureEvent(PictureWindow window, const PictureEvent& event);

}  // namespace host
