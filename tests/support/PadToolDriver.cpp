/*
 * Feeds the gamepad tool's dialog scripted input and pumps its messages by hand, so nothing
 * happens between calls. Mouse actions go through Post, one event and one pass each. Press only
 * changes the scripted controller's state, and Wait then advances the fake clock and pumps. Start
 * must come first, since dialog_ is null until then.
 */
#include "tests/support/PadToolDriver.h"

#include "host/ProgramPath.h"
#include "host/PictureWindow.h"
#include "padtool/PadArtwork.h"

#include <gtest/gtest.h>

namespace test {

std::vector<host::ControllerObjectType> PadToolObjects(int buttons) {
  std::vector<host::ControllerObjectType> objects = {host::CONTROLLER_AXIS_RZ, host::CONTROLLER_AXIS_Z,
                                                     host::CONTROLLER_AXIS_Y, host::CONTROLLER_AXIS_X};
  objects.insert(objects.end(), static_cast<size_t>(buttons), host::CONTROLLER_BUTTON);
  objects.push_back(host::CONTROLLER_HAT);
  return objects;
}

PadToolDriver::PadToolDriver(const char* productName, int buttons) : objects_(PadToolObjects(buttons)) {
  host::SetProgramPathForTest((install_.Path() + "padbind").c_str());
  host::SetMessageRecorder(&PadToolDriver::Record, this);
  const host::ScriptedController script{productName, objects_.data(), static_cast<int>(objects_.size())};
  host::SetScriptedController(&script);
  EXPECT_TRUE(device_.Open());
}

// The dialog goes first, while the recorder and the scripted controller are still in place. The
// recorder holds this object's address, so it must be cleared before messages_ is destroyed.
PadToolDriver::~PadToolDriver() {
  dialog_.reset();
  host::SetMessageRecorder(nullptr, nullptr);
  host::SetScriptedController(nullptr);
}

void PadToolDriver::Start() {
  dialog_ = std::make_unique<CPadConfigDialog>(&device_);
  ASSERT_TRUE(dialog_->Create()) << dialog_->Error();
}

// Static so that it fits a plain function pointer; the context is the `this` handed over in the
// constructor.
void PadToolDriver::Record(void* context, host::MessageKind, const char*, const char* text) {
  static_cast<PadToolDriver*>(context)->messages_.push_back(text);
}

void PadToolDriver::Post(const host::PictureEvent& event) {
  host::PostPictureEvent(dialog_->Window(), event);
  dialog_->PumpMessages();
}

void PadToolDriver::Click(int x, int y, int clicks) {
  Post({host::PictureEventType::ButtonDown, x, y, host::MOUSE_BUTTON_LEFT, static_cast<uint8_t>(clicks)});
  Post({host::PictureEventType::ButtonUp, x, y, host::MOUSE_BUTTON_LEFT, static_cast<uint8_t>(clicks)});
}

// Four events in four passes: down and up with count 1, then down and up with count 2.
void PadToolDriver::DoubleClick(int x, int y) {
  Click(x, y, 1);
  Click(x, y, 2);
}

void PadToolDriver::RightClick(int x, int y) {
  Post({host::PictureEventType::ButtonDown, x, y, host::MOUSE_BUTTON_RIGHT, 1});
}

void PadToolDriver::Move(int x, int y) { Post({host::PictureEventType::MouseMove, x, y}); }

void PadToolDriver::ClickSlot(int slot) {
  const host::PictureRect& r = kPadSlotShapes[slot].rect;
  Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void PadToolDriver::ClickIcon(int icon) {
  const host::PictureRect& r = kPadIconRects[icon];
  Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void PadToolDriver::Press(std::initializer_list<int> inputs) {
  // Starting from neutral lets go of every input not listed, so Press({}) is a release.
  host::ControllerState state = host::NeutralControllerState();
  for (int input : inputs) {
    if (input < CPadDevice::INPUT_HAT_UP) {
      state.buttons[input] = host::CONTROLLER_BUTTON_DOWN;
    } else {
      // Hat angles are in hundredths of a degree: input 17 gives 1 * 9000, right, and 19 gives
      // 27000, left. With two hat inputs the last one wins.
      state.hats[0] = static_cast<uint32_t>(input - CPadDevice::INPUT_HAT_UP) * 9000u;
    }
  }
  host::SetScriptedControllerState(state);
}

void PadToolDriver::Wait(uint32_t milliseconds) {
  clock_.Advance(milliseconds);
  dialog_->PumpMessages();
}

void PadToolDriver::Assign(int slot, int input) {
  ClickSlot(slot);
  Press({input});
  // The input must be held before the clock moves on by one read period. The release after it runs
  // no pass of its own.
  Wait(CPadConfigDialog::TIMER_PERIODS[CPadConfigDialog::TIMER_READ]);
  Release();
}

}  // namespace test
