#pragma once
// Modal message boxes with an OK button. Without a display (no X11 or Wayland display, or the
// offscreen and dummy video drivers) the message goes to standard error as "<caption>: <text>"
// instead, so a headless start still says what went wrong.
#include "host/Picture.h"

namespace host {

enum class MessageKind { Information, Error };

void ShowMessage(MessageKind kind, const char* caption, const char* text);
// The box alone: shown only when a display exists (or recorded); false when nothing was shown.
bool ShowMessageOnDisplay(MessageKind kind, const char* caption, const char* text);

// The picture of the box on a screen `screenWidth` pixels wide: the text in the interface font,
// wrapped to the box's width, which never exceeds the screen's, above an OK button whose
// rectangle goes to `button`. An empty picture when the font cannot be opened.
Picture DrawMessageBox(const char* text, int screenWidth, PictureRect* button);

// Test seam: while set, messages go to the recorder instead of the screen or standard error.
using MessageRecorder = void (*)(void* context, MessageKind kind, const char* caption, const char* text);
void SetMessageRecorder(MessageRecorder recorder, void* context);

}  // namespace host
