/*
 * Runs the window in which each button of a drawn pad is given an input of the real controller.
 * DoModal creates the window and repeats PumpMessages, where each pass handles mouse events, then
 * due timers, then at most one repaint. The mouse picks a slot or an icon, while the timers poll
 * the controller, blink the chosen slot and decide whether saving is possible. Handlers change the
 * state and call Invalidate; OnPaint rebuilds the whole picture from that state. The layout is
 * loaded from and saved to an ini section named after the controller.
 */
#include "padtool/CPadConfigDialog.h"

#include "host/Clock.h"
#include "host/IniFile.h"
#include "host/MessageBox.h"
#include "host/ProgramPath.h"
#include "padtool/CPadDevice.h"
#include "padtool/PadArtwork.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

// Indexed by slot number, so the rows must stay in the order of the PAD_SLOT constants. The flag
// marks a round button, whose circle fills the given square.
const SPadSlotShape kPadSlotShapes[PAD_SLOT_COUNT] = {
    {{116, 116, 153, 126}, false},  // L2
    {{109, 128, 146, 138}, false},  // L1
    {{224, 116, 261, 126}, false},  // R2
    {{230, 128, 267, 138}, false},  // R1
    {{170, 168, 186, 178}, false},  // SELECT
    {{190, 168, 206, 178}, false},  // START
    {{228, 141, 244, 157}, true},   // TRIANGLE
    {{212, 154, 228, 170}, true},   // SQUARE
    {{243, 154, 259, 170}, true},   // CIRCLE
    {{228, 168, 244, 184}, true},   // CROSS
    {{156, 185, 182, 211}, true},   // L3
    {{195, 185, 221, 211}, true},   // R3
};

namespace {

// The settings file beside the program: the game's own name with ".ini".
constexpr const char* kSettingsFile = "grm3se.ini";

// The keys of a controller section in the order they are written, with the slot of each.
struct ProfileKey {
  const char* key;
  int slot;
};
// LoadSettings and SaveSettings both walk this table, so a key renamed here no longer finds the
// value stored under its old name.
constexpr ProfileKey kSettingsKeys[PAD_SLOT_COUNT] = {
    {"START", PAD_SLOT_START}, {"SELECT", PAD_SLOT_SELECT}, {"CIRCLE", PAD_SLOT_CIRCLE}, {"TRIANGLE", PAD_SLOT_TRIANGLE},
    {"SQUARE", PAD_SLOT_SQUARE}, {"CROSS", PAD_SLOT_CROSS}, {"L1", PAD_SLOT_L1},         {"R1", PAD_SLOT_R1},
    {"L2", PAD_SLOT_L2},       {"R2", PAD_SLOT_R2},         {"L3", PAD_SLOT_L3},         {"R3", PAD_SLOT_R3},
};
constexpr const char* kReverseKey = "L<->R";

// Clicks count the right and bottom edges as inside, while painting leaves them out. TRIANGLE has
// its centre at (236, 149) and radius 8: the point (244, 149) can be clicked but is not tinted.
bool InSlot(int slot, int x, int y, bool edgesIncluded) {
  const SPadSlotShape& shape = kPadSlotShapes[slot];
  const host::PictureRect& r = shape.rect;
  if (shape.circle) {
    const int dx = x - (r.left + r.right) / 2;
    const int dy = y - (r.top + r.bottom) / 2;
    const int radius = (r.right - r.left) / 2;
    if (dx * dx + dy * dy > radius * radius) return false;
  }
  return edgesIncluded ? x >= r.left && x <= r.right && y >= r.top && y <= r.bottom
                       : x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The sum is an int, so 230 + 40 gives 255 instead of wrapping to 14.
uint8_t AddSaturated(uint8_t channel, int amount) { return static_cast<uint8_t>(std::min(255, channel + amount)); }

// Adds (blue, green, red) to a pixel, each channel saturating.
uint32_t AddColour(uint32_t pixel, int blue, int green, int red) {
  return host::PixelColour(AddSaturated(host::PixelRed(pixel), red), AddSaturated(host::PixelGreen(pixel), green),
                           AddSaturated(host::PixelBlue(pixel), blue));
}

// Blue alone decides: an overlay pixel with zero blue counts as empty, whatever its red and green,
// so artwork meant to show needs some blue.
bool OverlayDrawn(uint32_t pixel) { return host::PixelBlue(pixel) != 0; }

constexpr uint32_t kShadowColour = host::PixelColour(0x19, 0x19, 0x19);
constexpr uint32_t kNameColour = host::PixelColour(0xD7, 0xD7, 0xD7);
constexpr uint32_t kNumberColour = host::PixelColour(0xFA, 0xFA, 0xFA);
constexpr uint32_t kBevelLight = host::PixelColour(0x50, 0x59, 0x47);
constexpr uint32_t kBevelDark = host::PixelColour(0x28, 0x2C, 0x23);

// Single-line text centred in a rectangle and clipped to it: first its shadow, in the
// rectangle moved by (1, 2), then the text.
void DrawShadowedText(host::Picture& bits, const host::TextFont* font, const std::string& text,
                      const host::PictureRect& rect, uint32_t colour) {
  int width = 0;
  int height = 0;
  host::MeasureText(font, text, &width, &height);
  // A text wider than the rectangle gets a negative margin, so it loses its ends on both sides and
  // keeps its middle.
  const int x = rect.left + (rect.right - rect.left - width) / 2;
  const int y = rect.top + (rect.bottom - rect.top - height) / 2;
  host::DrawText(bits, font, text, x + 1, y + 2, kShadowColour,
                 {rect.left + 1, rect.top + 2, rect.right + 1, rect.bottom + 2});
  host::DrawText(bits, font, text, x, y, colour, rect);
}

}  // namespace

// Stores the pointer without using the device; the caller keeps ownership and must keep it alive
// as long as the dialog. A slot value of -1 means unassigned.
CPadConfigDialog::CPadConfigDialog(CPadDevice* device) : device_(device) {
  std::fill(std::begin(slots_), std::end(slots_), -1);
  std::fill(std::begin(snapshot_), std::end(snapshot_), -1);
}

// Does little after a finished DoModal, since Destroy nulls what it releases.
CPadConfigDialog::~CPadConfigDialog() { Destroy(); }

// Blocks until the window ends. Returns -1 when it could not be created, with the reason left for
// Error(), otherwise the value given to EndDialog.
int CPadConfigDialog::DoModal() {
  if (!Create()) {
    return -1;
  }
  while (PumpMessages()) {
    // Sets the pace of the loop, and with it how late a timer can fire.
    host::SleepMilliseconds(10);
  }
  Destroy();
  return result_;
}

// On failure Destroy releases whatever was already opened.
bool CPadConfigDialog::Create() {
  font_ = host::OpenTextFont(10, &error_);
  // The second font is tried only when the first one opened, so the single null test below covers
  // both.
  labelFont_ = font_ ? host::OpenTextFont(7, &error_) : nullptr;
  if (labelFont_ == nullptr) {
    Destroy();
    return false;
  }
  window_ = host::CreatePictureWindow(CAPTION, PAD_PICTURE_WIDTH, PAD_PICTURE_HEIGHT);
  if (window_ == nullptr) {
    error_ = "the window cannot be opened";
    Destroy();
    return false;
  }
  background_ = DrawPadBackground();
  overlay_ = DrawPadOverlay(labelFont_);
  ended_ = false;
  // Must come before the first OnPaint, which draws from the slots and flags set there; the two
  // pictures above must exist by then as well.
  OnInitDialog();
  OnPaint();
  return true;
}

// Can be called repeatedly and on a half-created dialog. The fonts may be null at that point, so
// CloseTextFont has to accept null.
void CPadConfigDialog::Destroy() {
  if (window_ != nullptr) {
    OnDestroy();
    host::DestroyPictureWindow(window_);
    window_ = nullptr;
  }
  host::CloseTextFont(labelFont_);
  host::CloseTextFont(font_);
  labelFont_ = nullptr;
  font_ = nullptr;
}

bool CPadConfigDialog::PumpMessages() {
  host::PictureEvent event;
  // Testing ended_ before each fetch leaves any events queued behind a Close unhandled.
  while (!ended_ && host::NextPictureEvent(window_, &event)) {
    switch (event.type) {
      case host::PictureEventType::MouseMove:
        OnMouseMove(event.x, event.y);
        break;
      case host::PictureEventType::ButtonDown:
        // The second click of a double click arrives as the double click, not as a press.
        if (event.button == host::MOUSE_BUTTON_LEFT) {
          // Fast clicks are counted on: 1 and 3 act as presses, 2 and 4 as double clicks.
          if (event.clicks % 2 == 0) {
            OnLButtonDblClk(event.x, event.y);
          } else {
            OnLButtonDown(event.x, event.y);
          }
        } else if (event.button == host::MOUSE_BUTTON_RIGHT && event.clicks % 2 == 1) {
          OnRButtonDown(event.x, event.y);
        }
        break;
      case host::PictureEventType::Close:
        // Closing the window gives 2 and the EXIT icon gives 0; unsaved changes are dropped
        // without a question either way.
        EndDialog(2);
        break;
      default:
        break;
    }
  }
  const uint32_t now = host::ClockMilliseconds();
  for (int timer = 0; timer < TIMER_COUNT && !ended_; ++timer) {
    // A late timer fires once, however many periods it missed.
    if (now - timerStart_[timer] >= TIMER_PERIODS[timer]) {
      timerStart_[timer] = now;
      OnTimer(timer);
    }
  }
  // However many events and timers asked for a redraw, one pass paints once.
  if (invalid_ && !ended_) {
    OnPaint();
  }
  return !ended_;
}

void CPadConfigDialog::EndDialog(int result) {
  ended_ = true;
  result_ = result;
}

void CPadConfigDialog::OnInitDialog() {
  host::SetPictureWindowIcon(window_, DrawPadIcon());
  const uint32_t now = host::ClockMilliseconds();
  // Counting from now makes each timer wait a full period before it first fires.
  std::fill(std::begin(timerStart_), std::end(timerStart_), now);
  // Must come before LoadSettings, which passes the current slot values as the fallback for keys
  // it cannot read.
  std::fill(std::begin(slots_), std::end(slots_), -1);
  saveAvailable_ = false;
  reverse_ = false;
  reverseSnapshot_ = false;
  assignedSlot_ = -1;
  testedSlot_ = -1;
  blinkCount_ = 0;
  exitCountdown_ = 0;
  LoadSettings();
  // LoadSettings returns early without a settings path, so the snapshot is taken here too;
  // otherwise the first TIMER_CHANGES tick could see a change nobody made.
  std::copy(std::begin(slots_), std::end(slots_), std::begin(snapshot_));
}

void CPadConfigDialog::OnMouseMove(int x, int y) {
  cursorX_ = x;
  cursorY_ = y;
  // In MODE_IDLE the slot under the cursor is lit, so each move asks for a repaint.
  Invalidate();
}

// Slots and icons are tested separately. Picking a slot works only in MODE_IDLE and starts waiting
// for an input, which OnTimer then stores.
void CPadConfigDialog::OnLButtonDown(int x, int y) {
  bool redraw = false;
  if (mode_ == MODE_IDLE) {
    const int slot = HitTestButton(x, y);
    if (slot >= 0) {
      mode_ = MODE_ASSIGNING;
      assignedSlot_ = slot;
      blinkCount_ = 0;
      redraw = true;
    }
  }
  switch (HitTestIcon(x, y)) {
    case PAD_ICON_EDIT:
      // EDIT leaves MODE_TESTING, but does not cancel a slot that is waiting for an input; a right
      // click beside the buttons does that.
      if (mode_ != MODE_ASSIGNING) mode_ = MODE_IDLE;
      redraw = true;
      break;
    case PAD_ICON_TEST:
      // This also abandons a slot that was waiting. assignedSlot_ keeps its number, but it is read
      // only in MODE_ASSIGNING, which sets it anew.
      mode_ = MODE_TESTING;
      redraw = true;
      break;
    case PAD_ICON_REVERSE:
      reverse_ = !reverse_;
      redraw = true;
      break;
    case PAD_ICON_EXIT:
      // Only starts a countdown, so the icon is painted as pressed first. The next TIMER_CHANGES
      // tick makes it 2, and the one after makes it 3 and ends the dialog.
      exitCountdown_ = 1;
      redraw = true;
      break;
    default:  // SAVE takes a double click
      break;
  }
  if (redraw) Invalidate();
}

void CPadConfigDialog::OnLButtonDblClk(int x, int y) {
  if (HitTestIcon(x, y) == PAD_ICON_SAVE && saveAvailable_) {
    SaveSettings();
    saveAvailable_ = false;
    Invalidate();
  }
}

void CPadConfigDialog::OnRButtonDown(int x, int y) {
  // A right click on any pad button is ignored; the assignment is cancelled only by one outside
  // them all.
  if (mode_ == MODE_ASSIGNING && HitTestButton(x, y) < 0) {
    mode_ = MODE_IDLE;
    assignedSlot_ = -1;
    Invalidate();
  }
}

void CPadConfigDialog::OnTimer(int timer) {
  switch (timer) {
    case TIMER_BLINK:
      if (mode_ == MODE_IDLE) {
        blinkCount_ = 0;
      } else if (mode_ == MODE_ASSIGNING) {
        ++blinkCount_;
        Invalidate();
      }
      break;

    case TIMER_READ: {
      int32_t flags[CPadDevice::INPUT_COUNT];
      device_->Read(flags);
      // With several inputs held at once, the lowest-numbered one wins.
      const int32_t* pressed = std::find(flags, flags + CPadDevice::INPUT_COUNT, 1);
      const int input = pressed == flags + CPadDevice::INPUT_COUNT ? -1 : static_cast<int>(pressed - flags);
      if (mode_ == MODE_ASSIGNING && input >= 0) {
        // An input sits in one slot at most: it leaves the slot that had it.
        std::replace(std::begin(slots_), std::end(slots_), input, -1);
        // Taking an input from another slot leaves that slot at -1, which can make the layout
        // incomplete and turn SAVE off at the next TIMER_CHANGES tick.
        slots_[assignedSlot_] = input;
        mode_ = MODE_IDLE;
        assignedSlot_ = -1;
        Invalidate();
      } else if (mode_ == MODE_TESTING) {
        // No input must not be searched for: -1 would match the first unassigned slot and light
        // it.
        const int* slot = input < 0 ? std::end(slots_) : std::find(std::begin(slots_), std::end(slots_), input);
        const int tested = slot == std::end(slots_) ? -1 : static_cast<int>(slot - slots_);
        // The controller is polled on each tick, but a held button causes one repaint, not one per
        // tick.
        if (tested != testedSlot_) {
          testedSlot_ = tested;
          Invalidate();
        }
      }
      break;
    }

    case TIMER_CHANGES: {
      if (exitCountdown_ != 0 && ++exitCountdown_ > 2) {
        EndDialog(0);
      }
      // The comparison is with the previous tick, not with the saved file.
      int changes = reverse_ != reverseSnapshot_ ? 1 : 0;
      int unassigned = 0;
      for (int i = 0; i < PAD_SLOT_COUNT; ++i) {
        changes += slots_[i] != snapshot_[i] ? 1 : 0;
        unassigned += slots_[i] == -1 ? 1 : 0;
      }
      // A controller with fewer than 12 buttons cannot fill every slot: its layout is complete
      // when every button it has is assigned.
      const int buttons = device_->GetButtonCount();
      // With 10 buttons, 2 slots must remain empty: 2 + 10 = 12.
      const bool complete = buttons >= PAD_SLOT_COUNT ? unassigned == 0 : unassigned + buttons == PAD_SLOT_COUNT;
      // A change is seen for one tick only, so the old value is carried on while the layout stays
      // complete. Without that, SAVE would go dark again one tick after the change. Undoing a
      // change does not turn it off either.
      const bool available = changes != 0 ? complete : saveAvailable_ && complete;
      if (available != saveAvailable_) {
        saveAvailable_ = available;
        Invalidate();
      }
      std::copy(std::begin(slots_), std::end(slots_), std::begin(snapshot_));
      reverseSnapshot_ = reverse_;
      break;
    }

    default:
      break;
  }
}

void CPadConfigDialog::OnDestroy() {
  // The timers stop with the window.
  std::fill(std::begin(timerStart_), std::end(timerStart_), 0u);
}

// Returns the first match in slot order, or -1 when the point is on no button.
int CPadConfigDialog::HitTestButton(int x, int y) {
  for (int slot = 0; slot < PAD_SLOT_COUNT; ++slot) {
    if (InSlot(slot, x, y, true)) return slot;
  }
  return -1;
}

int CPadConfigDialog::HitTestIcon(int x, int y) {
  for (int icon = 0; icon < PAD_ICON_COUNT; ++icon) {
    const host::PictureRect& r = kPadIconRects[icon];
    if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) return icon;
  }
  return -1;
}

std::string CPadConfigDialog::SettingsPath() const {
  char folder[4096];
  if (host::GetProgramFolder(folder, sizeof folder) == 0) {
    return {};
  }
  // The file name is appended directly, so the folder must already end in a separator.
  return std::string(folder) + kSettingsFile;
}

void CPadConfigDialog::LoadSettings() {
  const std::string path = SettingsPath();
  if (path.empty()) {
    return;
  }
  const char* section = device_->GetProductName();
  for (const ProfileKey& k : kSettingsKeys) {
    // A number that is no input of the controller (a damaged or hand-edited file) reads as
    // unassigned.
    const int value = host::IniReadInt(path, section, k.key, slots_[k.slot]);
    // Input numbers start at 0, so 0 is a real assignment and -1 is the empty value.
    slots_[k.slot] = value >= 0 && value < CPadDevice::INPUT_COUNT ? value : -1;
  }
  reverse_ = host::IniReadInt(path, section, kReverseKey, 0) != 0;
  reverseSnapshot_ = reverse_;
  std::copy(std::begin(slots_), std::end(slots_), std::begin(snapshot_));
}

void CPadConfigDialog::SaveSettings() {
  const std::string path = SettingsPath();
  if (path.empty()) {
    return;
  }
  const std::string section = device_->GetProductName();
  std::vector<std::string> lines;
  for (const ProfileKey& k : kSettingsKeys) {
    // Stored counting from 0, one less than the number drawn on the pad: input 0 on START is
    // written as "START = 0" and shown as 1. An empty slot is written as -1, which LoadSettings
    // reads back as unassigned.
    lines.push_back(std::string(k.key) + " = " + std::to_string(slots_[k.slot]));
  }
  lines.push_back(std::string(kReverseKey) + " = " + (reverse_ ? "1" : "0"));
  // A name holding a closing bracket or a line break cannot stand as a section header: it would
  // write a section the game never finds, or lines of its own.
  const bool nameUsable = !section.empty() && section.find_first_of("]\r\n") == std::string::npos;
  const bool saved = nameUsable && host::IniWriteSection(path, section, lines);
  host::ShowMessage(host::MessageKind::Information, CAPTION, saved ? "save complete" : "save error");
}

// The mode picks both the slot and the colour: grey under the cursor, red for the slot waiting for
// an input, green for the one pressed in a test. With slot -1 nothing is drawn.
void CPadConfigDialog::TintButtons(host::Picture& bits) const {
  int slot = -1;
  int blue = 0;
  int green = 0;
  int red = 0;
  switch (mode_) {
    case MODE_IDLE:
      slot = HitTestButton(cursorX_, cursorY_);
      blue = green = red = 40;
      break;
    case MODE_ASSIGNING:
      // Lit on even counts only: the slot blinks once a second.
      if (blinkCount_ % 2 == 0) slot = assignedSlot_;
      blue = 10, green = 18, red = 70;
      break;
    case MODE_TESTING:
      slot = testedSlot_;
      blue = 10, green = 70, red = 38;
      break;
  }
  if (slot < 0 || slot >= PAD_SLOT_COUNT) {
    return;
  }
  const host::PictureRect& r = kPadSlotShapes[slot].rect;
  // The loops are cut to the picture, so a shape reaching over its edge cannot write outside the
  // pixels.
  for (int y = std::max(r.top, 0); y < std::min(r.bottom, bits.height); ++y) {
    for (int x = std::max(r.left, 0); x < std::min(r.right, bits.width); ++x) {
      if (InSlot(slot, x, y, false)) bits.At(x, y) = AddColour(bits.At(x, y), blue, green, red);
    }
  }
}

void CPadConfigDialog::DrawProductName(host::Picture& bits) const {
  const std::string name = device_->GetProductName();
  if (name.empty()) {
    return;
  }
  int width = 0;
  int height = 0;
  host::MeasureText(font_, name, &width, &height);
  // Centred on (110, 25). The far edges add the full size instead of a second half, so odd sizes
  // lose nothing: a width of 61 runs from 80 to 141.
  const host::PictureRect rect{110 - width / 2, 25 - height / 2, 110 - width / 2 + width, 25 - height / 2 + height};
  DrawShadowedText(bits, font_, name, rect, kNameColour);
}

void CPadConfigDialog::DrawAssignments(host::Picture& bits) const {
  for (int slot = 0; slot < PAD_SLOT_COUNT; ++slot) {
    if (slots_[slot] == -1) continue;
    // Shown counted from 1.
    const std::string text = std::to_string(slots_[slot] + 1);
    int height = 0;
    host::MeasureText(font_, text, nullptr, &height);
    host::PictureRect rect = kPadSlotShapes[slot].rect;
    // The text is clipped to its rectangle, so a button lower than the digits is enlarged first.
    // For a height of 10 and digits 13 high, the top moves up 1 and the bottom down 2.
    const int grow = height - (rect.bottom - rect.top);
    if (grow > 0) {
      rect.top -= grow / 2;
      rect.bottom += grow - grow / 2;
    }
    DrawShadowedText(bits, font_, text, rect, kNumberColour);
  }
}

// Swapping the two colours turns a raised frame into a sunken one. Strips are 2 pixels wide, and
// later ones cover earlier ones at the corners, so the order of the four fills shows there.
void CPadConfigDialog::DrawBevel(host::Picture& bits, const host::PictureRect& r, bool sunken) {
  const uint32_t topLeft = sunken ? kBevelDark : kBevelLight;
  const uint32_t bottomRight = sunken ? kBevelLight : kBevelDark;
  host::FillRect(bits, {r.left, r.top, r.right, r.top + 2}, topLeft);
  host::FillRect(bits, {r.left, r.top, r.left + 2, r.bottom}, topLeft);
  host::FillRect(bits, {r.right - 2, r.top + 1, r.right, r.bottom}, bottomRight);
  host::FillRect(bits, {r.left, r.bottom - 2, r.right, r.bottom}, bottomRight);
}

void CPadConfigDialog::OnPaint() {
  invalid_ = false;
  // Starts from a fresh copy each time because the steps below add light; adding to the last
  // picture would brighten it with every repaint.
  host::Picture bits = background_;
  const size_t count = bits.pixels.size();

  // The overlay, faint everywhere.
  for (size_t i = 0; i < count; ++i) {
    // One index serves both pictures, so the overlay must have the same dimensions as the
    // background.
    const uint32_t over = overlay_.pixels[i];
    if (!OverlayDrawn(over)) continue;
    // Adds 40/256 of each channel: an overlay value of 200 adds 31.
    bits.pixels[i] = AddColour(bits.pixels[i], (host::PixelBlue(over) * 40) >> 8, (host::PixelGreen(over) * 40) >> 8,
                               (host::PixelRed(over) * 40) >> 8);
  }

  // The icons that are on, lit.
  const bool lit[PAD_ICON_COUNT] = {mode_ != MODE_TESTING, mode_ == MODE_TESTING, saveAvailable_, reverse_,
                                    exitCountdown_ != 0};
  // lit is indexed by icon number, so its entries must follow the order of the PAD_ICON constants;
  // the order of this loop is independent of that.
  for (const int icon : {PAD_ICON_SAVE, PAD_ICON_REVERSE, PAD_ICON_TEST, PAD_ICON_EDIT, PAD_ICON_EXIT}) {
    if (!lit[icon]) continue;
    const host::PictureRect& r = kPadIconRects[icon];
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) {
        const uint32_t over = overlay_.At(x, y);
        if (!OverlayDrawn(over)) continue;
        // Comes on top of the faint layer already added, and weights red most: an overlay pixel of
        // 200 in each channel adds 12 blue, 83 green and 121 red.
        bits.At(x, y) = AddColour(bits.At(x, y), host::PixelBlue(over) / 16, (host::PixelGreen(over) * 107) >> 8,
                                  (host::PixelRed(over) * 156) >> 8);
      }
    }
  }

  // Done before any text is drawn, so the name and the slot numbers keep their own colours.
  TintButtons(bits);
  DrawProductName(bits);
  // During a test the numbers are hidden, and the pressed slot shows by its tint alone.
  if (mode_ != MODE_TESTING) {
    DrawAssignments(bits);
  }

  // Each frame is sunken under the same condition that lights its icon above; the two lists must
  // be changed together.
  DrawBevel(bits, kPadIconRects[PAD_ICON_SAVE], saveAvailable_);
  DrawBevel(bits, kPadIconRects[PAD_ICON_REVERSE], reverse_);
  DrawBevel(bits, kPadIconRects[PAD_ICON_EDIT], mode_ != MODE_TESTING);
  DrawBevel(bits, kPadIconRects[PAD_ICON_TEST], mode_ == MODE_TESTING);
  DrawBevel(bits, kPadIconRects[PAD_ICON_EXIT], exitCountdown_ != 0);

  // Moved rather than copied, so bits must not be used below this line.
  composed_ = std::move(bits);
  host::ShowPicture(window_, composed_);
}
