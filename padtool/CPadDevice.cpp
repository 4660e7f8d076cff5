#include "padtool/CPadDevice.h"

#include <algorithm>

namespace {

// The settings section the game reads for a controller whose product name it cannot read.
constexpr char kUnnamedControllerSection[] = "JC-U1012F";

}  // namespace

CPadDevice::~CPadDevice() {
  host::CloseController(device_);
  if (serviceOpen_) {
    host::QuitControllers();
  }
}

bool CPadDevice::Open() {
  if (!serviceOpen_) {
    serviceOpen_ = host::InitControllers();
  }
  if (device_ != nullptr) {
    return true;
  }
  device_ = host::OpenFirstController();
  if (device_ == nullptr) {
    return false;
  }
  // Cut as the game cuts it (260 characters with the terminator), so that both name one section.
  char name[260];
  // A controller whose name cannot be read is saved under the section the game falls back to
  // for such a controller.
  productName_ = host::GetControllerProductName(device_, name, sizeof name) ? name : kUnnamedControllerSection;
  return true;
}

int CPadDevice::CountObjects(bool axes) const {
  host::ControllerObjectType objects[64];
  const int count = host::ListControllerObjects(device_, objects, 64);
  return static_cast<int>(std::count_if(objects, objects + count, [axes](host::ControllerObjectType type) {
    const bool isAxis = type <= host::CONTROLLER_AXIS_RZ || type == host::CONTROLLER_SLIDER;
    return axes ? isAxis : type == host::CONTROLLER_BUTTON;
  }));
}

int CPadDevice::GetAxisCount() const { return device_ ? CountObjects(true) : 0; }

int CPadDevice::GetButtonCount() const { return device_ ? CountObjects(false) : 0; }

int32_t CPadDevice::Read(int32_t flags[INPUT_COUNT]) {
  std::fill(flags, flags + INPUT_COUNT, 0);
  host::ControllerState state;
  if (device_ == nullptr || !host::PollController(device_) || !host::ReadControllerState(device_, &state)) {
    return HAT_CENTRED;
  }
  for (int i = 0; i < INPUT_BUTTONS; ++i) {
    flags[i] = state.buttons[i] != 0 ? 1 : 0;
  }
  const int32_t angle = static_cast<int32_t>(state.hats[0]);
  if (angle != HAT_CENTRED) {
    // Each direction covers its quarter with both bounds, so the diagonals set two.
    flags[INPUT_HAT_UP + 0] = angle <= 4500 || angle >= 31500;
    flags[INPUT_HAT_UP + 1] = angle >= 4500 && angle <= 13500;
    flags[INPUT_HAT_UP + 2] = angle >= 13500 && angle <= 22500;
    flags[INPUT_HAT_UP + 3] = angle >= 22500 && angle <= 31500;
  }
  return angle;
}
