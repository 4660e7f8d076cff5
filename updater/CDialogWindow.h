#pragma once
// A dialog window built from a template: push buttons, group boxes, static texts and
// read-only edit fields, laid out in dialog units and drawn into one picture. It turns the
// mouse and the keyboard into commands: a push button clicked (pressed and released on it), or
// Return or Space while it has the focus; Tab moves the focus between the enabled tab stops.
#include <cstdint>
#include <string>
#include <vector>

#include "host/Picture.h"
#include "host/PictureWindow.h"
#include "host/TextFont.h"

enum class DialogControlKind : uint8_t { PushButton, GroupBox, Static, Edit };

enum : uint8_t {
  DIALOG_CONTROL_TAB_STOP = 1,
  DIALOG_CONTROL_CENTRED = 2,
  DIALOG_CONTROL_HIDDEN = 4,
};

// One control: its id (0 for none), kind, text, and position and size in dialog units.
struct SDialogControl {
  int id;
  DialogControlKind kind;
  const char* text;
  int x;
  int y;
  int width;
  int height;
  uint8_t flags;
};

struct SDialogTemplate {
  int width;  // client size in dialog units
  int height;
  int fontPoints;
  const SDialogControl* controls;
  int controlCount;
};

// The dialog unit: a quarter of the font's average character width across, an eighth of its
// line height down.
struct SDialogUnits {
  int baseX;
  int baseY;
  int ToPixelsX(int units) const { return units * baseX / 4; }
  int ToPixelsY(int units) const { return units * baseY / 8; }
};

class CDialogWindow {
 public:
  enum class Input { Command, Close };

  CDialogWindow() = default;
  ~CDialogWindow();
  CDialogWindow(const CDialogWindow&) = delete;
  CDialogWindow& operator=(const CDialogWindow&) = delete;

  // Opens the window; false with the reason in error when the font or the window fails. The
  // focus starts on the first enabled tab stop.
  bool Create(const SDialogTemplate& dialogTemplate, std::string* error);
  host::PictureWindow Window() const { return window_; }
  const SDialogUnits& Units() const { return units_; }

  void SetCaption(const std::string& caption);
  void SetIcon(const host::Picture& icon);

  void SetText(int id, const std::string& text);
  std::string GetText(int id) const;
  void Enable(int id, bool enabled);
  bool IsEnabled(int id) const;
  void Show(int id, bool shown);
  bool IsVisible(int id) const;
  void SetFocus(int id);
  int GetFocus() const { return focus_; }
  // The control's rectangle in window pixels (empty for an unknown id).
  host::PictureRect ControlRect(int id) const;

  // Takes the next waiting event that makes a command (its control id) or a close request.
  // False when none is left.
  bool NextInput(Input* input, int* id);
  // Draws the window again when something changed since the last time.
  void Update();
  // Draws and shows the window now.
  void Paint();
  const host::Picture& Picture() const { return picture_; }

 private:
  struct Control {
    SDialogControl spec;
    host::PictureRect rect;
    std::string text;
    bool enabled;
    bool visible;
  };
  Control* Find(int id);
  const Control* Find(int id) const;
  Control* PushButtonAt(int x, int y);
  void MoveFocus(bool backwards);
  void DrawControl(const Control& control);

  host::PictureWindow window_ = nullptr;
  host::TextFont* font_ = nullptr;
  SDialogUnits units_{};
  std::vector<Control> controls_;
  host::Picture picture_;
  int focus_ = 0;
  int pressed_ = 0;      // the button held down by the mouse
  bool pressedIn_ = false;  // the mouse is over it
  bool invalid_ = true;
};
