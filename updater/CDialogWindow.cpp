/*
 * Lays out a template's controls in pixels, draws them into one picture and turns window events
 * into command and close inputs. Create comes first, because the font it opens gives the units for
 * every rectangle. After that a caller takes inputs with NextInput until it returns false and then
 * calls Update. Most changes to a control only set invalid_, and the picture follows at the next
 * Update or Paint. The controls keep their template order, which decides lookup, tab order and
 * drawing order alike.
 */
#include "updater/CDialogWindow.h"

namespace {

// Besides the window's ground this colour fills edit fields and covers the group line behind a
// title.
constexpr uint32_t kFace = host::PixelColour(0xF0, 0xF0, 0xF0);
constexpr uint32_t kText = host::PixelColour(0x00, 0x00, 0x00);
constexpr uint32_t kGreyText = host::PixelColour(0x83, 0x83, 0x83);
constexpr uint32_t kButtonFace = host::PixelColour(0xE1, 0xE1, 0xE1);
constexpr uint32_t kButtonBorder = host::PixelColour(0xAD, 0xAD, 0xAD);
constexpr uint32_t kButtonFocus = host::PixelColour(0x00, 0x78, 0xD7);
constexpr uint32_t kButtonPressedFace = host::PixelColour(0xCC, 0xE4, 0xF7);
constexpr uint32_t kButtonPressedBorder = host::PixelColour(0x00, 0x54, 0x99);
constexpr uint32_t kDisabledFace = host::PixelColour(0xCC, 0xCC, 0xCC);
constexpr uint32_t kDisabledBorder = host::PixelColour(0xBF, 0xBF, 0xBF);
constexpr uint32_t kGroupLine = host::PixelColour(0xDC, 0xDC, 0xDC);
constexpr uint32_t kEditBorder = host::PixelColour(0xAB, 0xAD, 0xB3);

// The right and bottom edges are outside: a rectangle from 10 to 20 holds 10 and 19 but not 20, so
// two controls that touch never both claim a pixel.
bool Inside(const host::PictureRect& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

host::PictureRect Inset(const host::PictureRect& r, int by) {
  return {r.left + by, r.top + by, r.right - by, r.bottom - by};
}

}  // namespace

// Both handles belong to this object, which is why it cannot be copied. Either one is still null
// here when Create failed or was never called.
CDialogWindow::~CDialogWindow() {
  host::DestroyPictureWindow(window_);
  host::CloseTextFont(font_);
}

// Meant for one call per object, since controls are appended to the list. After a failure,
// whatever was opened stays with the object until the destructor.
bool CDialogWindow::Create(const SDialogTemplate& dialogTemplate, std::string* error) {
  font_ = host::OpenTextFont(dialogTemplate.fontPoints, error);
  if (font_ == nullptr) {
    return false;
  }
  // All sizes follow from the font, so it is opened before the window. With an average width of 6
  // and a line height of 16, a template of 271 by 95 units becomes 406 by 190 pixels.
  units_ = SDialogUnits{host::TextAverageCharWidth(font_), host::TextLineHeight(font_)};
  const int width = units_.ToPixelsX(dialogTemplate.width);
  const int height = units_.ToPixelsY(dialogTemplate.height);
  window_ = host::CreatePictureWindow("", width, height);
  if (window_ == nullptr) {
    if (error) *error = "the window cannot be opened";
    return false;
  }
  picture_ = host::Picture(width, height, kFace);
  for (int i = 0; i < dialogTemplate.controlCount; ++i) {
    const SDialogControl& spec = dialogTemplate.controls[i];
    // The far edges are converted from the sum, not from a separately rounded width, so neighbours
    // that touch in units also touch in pixels. With baseX 6, x 197 and width 33 the right edge is
    // 230 * 6 / 4 = 345; adding the rounded parts 295 and 49 would give 344.
    const host::PictureRect rect{units_.ToPixelsX(spec.x), units_.ToPixelsY(spec.y),
                                 units_.ToPixelsX(spec.x + spec.width), units_.ToPixelsY(spec.y + spec.height)};
    // The text is copied into the control, so SetText leaves the shared constant template alone.
    controls_.push_back(Control{spec, rect, spec.text, true, (spec.flags & DIALOG_CONTROL_HIDDEN) == 0});
  }
  // With no focus yet, the forward search begins at index 0 and stops at the first usable tab
  // stop.
  MoveFocus(false);
  return true;
}

// Id 0 marks controls without an id and is shared by several of them, so it finds nothing. If an
// id occurs twice, the first control in template order is returned.
CDialogWindow::Control* CDialogWindow::Find(int id) {
  for (Control& c : controls_) {
    if (id != 0 && c.spec.id == id) return &c;
  }
  return nullptr;
}

const CDialogWindow::Control* CDialogWindow::Find(int id) const {
  // The cast is sound because the other Find changes nothing, and the result is const again for
  // the caller.
  return const_cast<CDialogWindow*>(this)->Find(id);
}

void CDialogWindow::SetCaption(const std::string& caption) { host::SetPictureWindowTitle(window_, caption.c_str()); }

void CDialogWindow::SetIcon(const host::Picture& icon) { host::SetPictureWindowIcon(window_, icon); }

void CDialogWindow::SetText(int id, const std::string& text) {
  if (Control* c = Find(id)) {
    c->text = text;
    invalid_ = true;
  }
}

// An unknown id and a control without text both give an empty string.
std::string CDialogWindow::GetText(int id) const {
  const Control* c = Find(id);
  return c ? c->text : std::string();
}

void CDialogWindow::Enable(int id, bool enabled) {
  Control* c = Find(id);
  if (c == nullptr) {
    return;
  }
  c->enabled = enabled;
  // The enabled flag is already cleared at this point, so the search passes over this control and
  // the focus goes to the next usable tab stop, or to none.
  if (!enabled && focus_ == id) {
    MoveFocus(false);
  }
  invalid_ = true;
}

bool CDialogWindow::IsEnabled(int id) const {
  const Control* c = Find(id);
  return c != nullptr && c->enabled;
}

void CDialogWindow::Show(int id, bool shown) {
  if (Control* c = Find(id)) {
    c->visible = shown;
    invalid_ = true;
  }
}

bool CDialogWindow::IsVisible(int id) const {
  const Control* c = Find(id);
  return c != nullptr && c->visible;
}

// A request for a disabled, hidden or unknown control leaves the focus where it was. The tab stop
// flag is not needed here, unlike in MoveFocus.
void CDialogWindow::SetFocus(int id) {
  const Control* c = Find(id);
  if (c != nullptr && c->enabled && c->visible) {
    focus_ = id;
    invalid_ = true;
  }
}

host::PictureRect CDialogWindow::ControlRect(int id) const {
  const Control* c = Find(id);
  return c ? c->rect : host::PictureRect{0, 0, 0, 0};
}

// Walks the controls in a circle from the focused one and takes the first visible, enabled tab
// stop. The last step returns to the starting control, so a lone tab stop keeps the focus; if none
// qualifies, the focus becomes 0.
void CDialogWindow::MoveFocus(bool backwards) {
  const int count = static_cast<int>(controls_.size());
  int current = -1;
  for (int i = 0; i < count; ++i) {
    if (controls_[i].spec.id == focus_ && focus_ != 0) current = i;
  }
  for (int step = 1; step <= count; ++step) {
    // The remainder of a negative number is negative in C++, hence the second addition and
    // remainder: going back from index 0 among 12 controls gives -1, then 11.
    const int i = ((backwards ? current - step : current + step) % count + count) % count;
    const Control& c = controls_[i];
    if ((c.spec.flags & DIALOG_CONTROL_TAB_STOP) != 0 && c.enabled && c.visible) {
      focus_ = c.spec.id;
      invalid_ = true;
      return;
    }
  }
  focus_ = 0;
}

CDialogWindow::Control* CDialogWindow::PushButtonAt(int x, int y) {
  for (Control& c : controls_) {
    if (c.spec.kind == DialogControlKind::PushButton && c.visible && c.enabled && Inside(c.rect, x, y)) return &c;
  }
  return nullptr;
}

// Events that only change the look are handled here and the loop goes on. The first one that makes
// an input ends the call and leaves later events for the next. On false, input and id are not
// written.
bool CDialogWindow::NextInput(Input* input, int* id) {
  host::PictureEvent event;
  while (host::NextPictureEvent(window_, &event)) {
    switch (event.type) {
      case host::PictureEventType::Close:
        *input = Input::Close;
        *id = 0;
        return true;
      case host::PictureEventType::ButtonDown:
        if (event.button == host::MOUSE_BUTTON_LEFT) {
          // Pressing only arms the button and gives it the focus; the command waits for the
          // release.
          if (Control* c = PushButtonAt(event.x, event.y)) {
            pressed_ = c->spec.id;
            pressedIn_ = true;
            focus_ = c->spec.id;
            invalid_ = true;
          }
        }
        break;
      case host::PictureEventType::MouseMove:
        // While no button is held, pressed_ is 0 and Find returns null, so plain mouse movement
        // costs no repaint. During a press, only crossing the button's edge does.
        if (const Control* c = Find(pressed_)) {
          const bool in = Inside(c->rect, event.x, event.y);
          invalid_ = invalid_ || in != pressedIn_;
          pressedIn_ = in;
        }
        break;
      case host::PictureEventType::ButtonUp:
        if (event.button == host::MOUSE_BUTTON_LEFT && pressed_ != 0) {
          const Control* c = Find(pressed_);
          const int released = pressed_;
          // The press ends wherever the mouse is released, so it is cleared before the test.
          // Releasing outside the button, or after it was disabled while held, makes no command.
          pressed_ = 0;
          invalid_ = true;
          if (c != nullptr && c->enabled && Inside(c->rect, event.x, event.y)) {
            *input = Input::Command;
            *id = released;
            return true;
          }
        }
        break;
      case host::PictureEventType::KeyDown:
        if (event.key == host::PICTURE_KEY_TAB) {
          MoveFocus(event.shift);
        } else if (event.key == host::PICTURE_KEY_RETURN || event.key == host::PICTURE_KEY_SPACE) {
          const Control* c = Find(focus_);
          // The kind is tested because SetFocus can also put the focus on a control that is not a
          // push button. Keys act when pressed, without the held-down look.
          if (c != nullptr && c->spec.kind == DialogControlKind::PushButton && c->enabled) {
            *input = Input::Command;
            *id = focus_;
            return true;
          }
        }
        break;
    }
  }
  return false;
}

void CDialogWindow::Update() {
  if (invalid_) {
    Paint();
  }
}

void CDialogWindow::DrawControl(const Control& c) {
  const host::PictureRect& r = c.rect;
  int textWidth = 0;
  int textHeight = 0;
  host::MeasureText(font_, c.text, &textWidth, &textHeight);
  const uint32_t textColour = c.enabled ? kText : kGreyText;
  switch (c.spec.kind) {
    case DialogControlKind::PushButton: {
      const bool down = pressed_ == c.spec.id && pressedIn_;
      host::FillRect(picture_, r, !c.enabled ? kDisabledFace : down ? kButtonPressedFace : kButtonFace);
      // The first state that applies wins: disabled, held down, focused, plain.
      const uint32_t border = !c.enabled ? kDisabledBorder
                              : down     ? kButtonPressedBorder
                              : focus_ == c.spec.id ? kButtonFocus
                                                    : kButtonBorder;
      host::FrameRect(picture_, r, border);
      // The second frame one pixel further in makes the focused border two pixels thick.
      if (focus_ == c.spec.id && c.enabled) host::FrameRect(picture_, Inset(r, 1), border);
      host::DrawText(picture_, font_, c.text, (r.left + r.right - textWidth) / 2, (r.top + r.bottom - textHeight) / 2,
                     textColour, Inset(r, 2));
      break;
    }
    case DialogControlKind::GroupBox: {
      // The top line runs through the middle of the title: with the top at 10 and a text height of
      // 16 it lies at 18.
      const int lineY = r.top + textHeight / 2;
      host::FrameRect(picture_, {r.left, lineY, r.right, r.bottom}, kGroupLine);
      const int textX = r.left + units_.baseX;
      if (!c.text.empty()) {
        // A patch two pixels wider than the title on each side breaks the line; it must come after
        // the frame and before the text. Without a title the line stays whole.
        host::FillRect(picture_, {textX - 2, r.top, textX + textWidth + 2, r.top + textHeight}, kFace);
      }
      host::DrawText(picture_, font_, c.text, textX, r.top, textColour, r);
      break;
    }
    case DialogControlKind::Static: {
      const bool centred = (c.spec.flags & DIALOG_CONTROL_CENTRED) != 0;
      const int x = centred ? (r.left + r.right - textWidth) / 2 : r.left;
      host::DrawText(picture_, font_, c.text, x, r.top, textColour, r);
      break;
    }
    case DialogControlKind::Edit: {
      host::FillRect(picture_, r, kFace);
      host::FrameRect(picture_, r, kEditBorder);
      // An edit field keeps the normal text colour even when disabled.
      host::DrawText(picture_, font_, c.text, r.left + 3, (r.top + r.bottom - textHeight) / 2, kText, Inset(r, 1));
      break;
    }
  }
}

// Can also be called directly, as CUpdateDialog::ShowStatus does to show progress while its file
// passes hold the thread. Clearing invalid_ keeps the next Update from drawing the same state
// again.
void CDialogWindow::Paint() {
  invalid_ = false;
  // The whole ground is filled first, which removes old texts and controls that have since been
  // hidden.
  host::FillRect(picture_, {0, 0, picture_.width, picture_.height}, kFace);
  for (const Control& c : controls_) {
    if (c.visible) DrawControl(c);
  }
  host::ShowPicture(window_, picture_);
}
