#include "rigs/ScriptedPad.h"

#include "host/Keyboard.h"
#include "host/Window.h"
#include "low/CPad.h"
#include "rigs/PlatformReset.h"
#include "win32/WinInput.h"
#include "win32/WinWindow.h"

#include <cstring>

namespace rigs {
namespace {

// Listed last axis first, as the controller service lists them.
constexpr host::ControllerObjectType kObjectsWithHat[] = {
    host::CONTROLLER_AXIS_RZ, host::CONTROLLER_AXIS_Z, host::CONTROLLER_AXIS_Y, host::CONTROLLER_AXIS_X,
    host::CONTROLLER_BUTTON,  host::CONTROLLER_HAT,
};

}  // namespace

ScriptedPad::ScriptedPad(const char* productName, bool withHat)
    : ScriptedPad(productName, kObjectsWithHat, withHat ? 6 : 5) {}

ScriptedPad::ScriptedPad(const char* productName, const host::ControllerObjectType* objects, int objectCount)
    : state_(host::NeutralControllerState()) {
  const host::ScriptedController script{productName, objects, objectCount};
  host::SetScriptedController(&script);
  uint8_t none[host::KEY_CODE_COUNT] = {};
  host::SetScriptedKeyboard(none);
  // Port 0 is read only while the program is active: a shown window is the active one headless.
  // A window that stands already is the program's main window: making a second would drop the
  // first, which nothing could close any more.
  host::WindowHandle window = WinGetMainWindow();
  if (window == nullptr) {
    window = WinCreateMainWindow(640, 480);
    ownsWindow_ = true;
  }
  if (window != nullptr) {
    host::ShowMainWindow(window, true);
  }
  WinInitInput(window);
  CPad::Init(3);
}

ScriptedPad::ScriptedPad(OpenedByTheGame) : state_(host::NeutralControllerState()), openedHere_(false) {
  const host::ScriptedController script{"Test Pad", kObjectsWithHat, 6};
  host::SetScriptedController(&script);
  uint8_t none[host::KEY_CODE_COUNT] = {};
  host::SetScriptedKeyboard(none);
}

ScriptedPad::~ScriptedPad() {
  if (!openedHere_) {
    host::SetScriptedController(nullptr);
    host::SetScriptedKeyboard(nullptr);
    return;
  }
  CPad::Close();
  WinReleaseInput();
  host::SetScriptedController(nullptr);
  host::SetScriptedKeyboard(nullptr);
  // A borrowed window is its owner's to close.
  if (ownsWindow_) ResetPlatform();
}

void ScriptedPad::Apply() { host::SetScriptedControllerState(state_); }

void ScriptedPad::Button(int index, bool down) {
  state_.buttons[index] = down ? host::CONTROLLER_BUTTON_DOWN : 0;
  Apply();
}

void ScriptedPad::Hat(uint32_t value) {
  state_.hats[0] = value;
  Apply();
}

void ScriptedPad::LeftStick(int x, int y) {
  state_.axes[0] = x;
  state_.axes[1] = y;
  Apply();
}

void ScriptedPad::RightStick(int x, int y) {
  state_.axes[2] = x;
  state_.axes[5] = y;
  Apply();
}

void ScriptedPad::Release() {
  state_ = host::NeutralControllerState();
  Apply();
}

void ScriptedPad::Keys(std::initializer_list<uint8_t> keys) {
  uint8_t down[host::KEY_CODE_COUNT] = {};
  for (uint8_t key : keys) {
    down[key] = 1;
  }
  host::SetScriptedKeyboard(down);
}

void ScriptedPad::Frame() {
  WinKeySnapshot();
  CPad::Update();
}

}  // namespace rigs
