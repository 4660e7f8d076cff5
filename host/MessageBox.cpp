/*
 * Delivers a message by the first way that works: the recorder if one is set, a window drawn here,
 * SDL's simple message box, and for ShowMessage finally standard error. DrawMessageBox lays out
 * the text and button in a picture and reports where the button is; RunBox shows that picture and
 * tests clicks against the same rectangle. Both display ways block the caller until the box is
 * dismissed. While a recorder is set, no window is opened and nothing is printed.
 */
#include "host/MessageBox.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/PictureWindow.h"
#include "host/TextFont.h"
#include "host/WindowSdl.h"

namespace host {
namespace {

// Both are set together by SetMessageRecorder; the context is only passed back to the recorder.
MessageRecorder gRecorder = nullptr;
void* gRecorderContext = nullptr;

// The box's look, in pixels: a 10-point font, the text this far from the edges, no wider than
// this on a wide screen, and room left beside it for the window's frame.
constexpr int kPoints = 10;
constexpr int kMargin = 16;
constexpr int kWidest = 560;
constexpr int kWindowFrame = 32;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 26;
constexpr uint32_t kFace = PixelColour(0xF0, 0xF0, 0xF0);
constexpr uint32_t kInk = PixelColour(0x00, 0x00, 0x00);
constexpr uint32_t kButtonFace = PixelColour(0xE1, 0xE1, 0xE1);
constexpr uint32_t kButtonFocus = PixelColour(0x00, 0x78, 0xD7);
// A screen size to lay the box out for when the system cannot tell one.
constexpr int kAssumedScreenWidth = 1024;

// Judged from the environment alone, before SDL is started. The offscreen and dummy drivers count
// as no display even when DISPLAY is set, and an empty variable counts as unset.
bool HasDisplay() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    return false;
  }
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

// Asks for the usable area of the first display, then for its full desktop size. SDL's video must
// be running, which is why RunBox calls EnsureVideo first.
int ScreenWidth() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0) return usable.w;
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0) return mode.w;
  return kAssumedScreenWidth;
}

// The right and bottom edges lie outside: a button from 16 to 104 takes x from 16 to 103.
bool Inside(const PictureRect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Shows the box and waits for OK (click, Return, Space, Escape) or the close box. False when no
// window could be made.
bool RunBox(const char* caption, const char* text) {
  if (!EnsureVideo()) return false;
  PictureRect button{};
  const Picture picture = DrawMessageBox(text, ScreenWidth(), &button);
  // An empty picture means the font could not be opened; ShowOnDisplay then turns to SDL's box.
  if (picture.pixels.empty()) return false;
  PictureWindow window = CreatePictureWindow(caption, picture.width, picture.height);
  if (window == nullptr) return false;
  ShowPicture(window, picture);
  // Remembers whether the last press began on the button. A click counts only if press and release
  // are both on it, so sliding off before letting go cancels it.
  bool pressed = false;
  for (bool done = false; !done;) {
    PictureEvent event{};
    if (!NextPictureEvent(window, &event)) {
      // The short sleep keeps the wait from using a whole processor core while no event is queued.
      SDL_Delay(10);
      continue;
    }
    switch (event.type) {
      case PictureEventType::Close: done = true; break;
      case PictureEventType::ButtonDown: pressed = Inside(button, event.x, event.y); break;
      case PictureEventType::ButtonUp: done = pressed && Inside(button, event.x, event.y); break;
      case PictureEventType::KeyDown:
        done = event.key == PICTURE_KEY_RETURN || event.key == PICTURE_KEY_SPACE || event.key == PICTURE_KEY_ESCAPE;
        break;
      default: break;
    }
  }
  DestroyPictureWindow(window);
  return true;
}

// The box, or SDL's own when the font is missing.
bool ShowOnDisplay(MessageKind kind, const char* caption, const char* text) {
  if (!HasDisplay()) return false;
  if (RunBox(caption, text)) return true;
  const Uint32 flags = kind == MessageKind::Error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
  // Only this box shows the kind; the one drawn by RunBox looks the same for errors and
  // information.
  return SDL_ShowSimpleMessageBox(flags, caption, text, nullptr) == 0;
}

}  // namespace

// When the font cannot be opened the picture is empty and button is left unset.
Picture DrawMessageBox(const char* text, int screenWidth, PictureRect* button) {
  TextFont* font = OpenTextFont(kPoints, nullptr);
  if (font == nullptr) return Picture();
  // A 1024-pixel screen gives min(560, 992) = 560, so text wraps at 528. A 300-pixel screen gives
  // 268 and 236. The lower bound of 120 keeps room for the button and its margins.
  const int widest = std::max(kButtonWidth + 2 * kMargin, std::min(kWidest, screenWidth - kWindowFrame));
  const std::vector<std::string> lines = WrapText(font, text != nullptr ? text : "", widest - 2 * kMargin);
  int textWidth = 0;
  for (const std::string& line : lines) {
    int width = 0;
    MeasureText(font, line, &width, nullptr);
    textWidth = std::max(textWidth, width);
  }
  const int lineHeight = TextLineHeight(font);
  // The box shrinks to its longest line: 200 pixels of text give a width of 232, while 40 give
  // 120, the least that holds the button.
  const int width = std::max(textWidth + 2 * kMargin, kButtonWidth + 2 * kMargin);
  const int textBottom = kMargin + lineHeight * static_cast<int>(lines.size());
  // With two lines of 16 pixels, textBottom is 48 and the height 48 + 16 + 26 + 16 = 106.
  const int height = textBottom + kMargin + kButtonHeight + kMargin;
  Picture picture(width, height, kFace);
  const PictureRect textArea{kMargin, kMargin, width - kMargin, textBottom};
  for (size_t i = 0; i < lines.size(); ++i) {
    DrawText(picture, font, lines[i], kMargin, kMargin + lineHeight * static_cast<int>(i), kInk, textArea);
  }
  const int left = (width - kButtonWidth) / 2;
  const PictureRect box{left, textBottom + kMargin, left + kButtonWidth, textBottom + kMargin + kButtonHeight};
  FillRect(picture, box, kButtonFace);
  FrameRect(picture, box, kButtonFocus);
  int labelWidth = 0;
  MeasureText(font, "OK", &labelWidth, nullptr);
  DrawText(picture, font, "OK", left + (kButtonWidth - labelWidth) / 2, box.top + (kButtonHeight - lineHeight) / 2, kInk,
           box);
  CloseTextFont(font);
  if (button != nullptr) *button = box;
  return picture;
}

void ShowMessage(MessageKind kind, const char* caption, const char* text) {
  caption = caption ? caption : "";
  text = text ? text : "";
  // The recorder comes after the null checks, so it receives empty strings instead of null
  // pointers.
  if (gRecorder != nullptr) {
    gRecorder(gRecorderContext, kind, caption, text);
    return;
  }
  if (ShowOnDisplay(kind, caption, text)) return;
  const size_t length = std::strlen(text);
  // A line break is added only when the text does not already end in one.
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
  // Unlike ShowMessage, a failure is returned to the caller and nothing goes to standard error.
  return ShowOnDisplay(kind, caption, text);
}

// The context pointer is kept as given, so what it points to must live until the recorder is
// replaced. A null recorder brings the display back.
void SetMessageRecorder(MessageRecorder recorder, void* context) {
  gRecorder = recorder;
  gRecorderContext = context;
}

}  // namespace host
