#include "win32/JoystickDevice.h"

JoystickDevice::JoystickDevice(host::ControllerHandle controller)
    : controller_(controller), state_(host::NeutralControllerState()) {}

JoystickDevice::~JoystickDevice() { host::CloseController(controller_); }

bool JoystickDevice::Setup() {
  if (controller_ == nullptr) {
    return false;
  }
  if (setUp_ != 0) {
    return true;
  }
  auto* axes = new JoystickCombine;
  auto* hats = new JoystickCombine;
  host::ControllerObjectType objects[64];
  const int count = host::ListControllerObjects(controller_, objects, 64);
  int slider = 0;
  int hat = 0;
  for (int i = 0; i < count; ++i) {
    const host::ControllerObjectType type = objects[i];
    if (type <= host::CONTROLLER_AXIS_RZ) {
      axes->Add(new JoystickAxis(&state_.axes[type]));
    } else if (type == host::CONTROLLER_SLIDER && slider < host::CONTROLLER_SLIDER_SLOTS) {
      axes->Add(new JoystickAxis(&state_.sliders[slider++]));
    } else if (type == host::CONTROLLER_HAT && hat < host::CONTROLLER_HAT_SLOTS) {
      hats->Add(new JoystickPOV(&state_.hats[hat++]));
    }
  }
  // The profile numbers 0-15 as buttons and 16-19 as the directions of the first hat switch
  // (the pad configuration tool writes them so), so the button mapper reads both.
  auto* buttonInputs = new JoystickCombine;
  buttonInputs->Add(new JoystickButtons(state_.buttons, JOYSTICK_INPUT_BUTTONS));
  buttonInputs->Add(new JoystickPOV(&state_.hats[0]));
  buttonMapper_ = new JoystickMapper(buttonInputs);
  hatMapper_ = new JoystickMapper(hats);
  axisMapper_ = new JoystickMapper(axes);
  combine_.Add(buttonMapper_);
  combine_.Add(hatMapper_);
  combine_.Add(axisMapper_);
  setUp_ = 1;
  notReady_ = 1;
  return true;
}

bool JoystickDevice::Poll() {
  notReady_ = 1;
  if (setUp_ == 0) {
    return false;
  }
  if (host::PollController(controller_)) {
    notReady_ = 0;
    return true;
  }
  // One attempt per poll: a device that keeps losing input is asked again next frame.
  host::AcquireController(controller_);
  return false;
}

void JoystickDevice::Update() {
  if (notReady_ != 0) {
    return;
  }
  host::ControllerState read;
  if (host::ReadControllerState(controller_, &read)) {
    state_ = read;
    combine_.Update();
  }
}
