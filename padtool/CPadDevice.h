#pragma once
// The controller the tool configures: the first attached game controller, held for the
// program's whole life.
#include <cstdint>
#include <string>

#include "host/GameController.h"

class CPadDevice {
 public:
  // Input numbers, as the settings file stores them: 0-15 buttons 1 to 16, 16-19 up, right,
  // down and left of the first hat switch.
  static constexpr int INPUT_COUNT = 20;
  static constexpr int INPUT_BUTTONS = 16;
  static constexpr int INPUT_HAT_UP = 16;
  static constexpr int32_t HAT_CENTRED = -1;

  CPadDevice() = default;
  ~CPadDevice();
  CPadDevice(const CPadDevice&) = delete;
  CPadDevice& operator=(const CPadDevice&) = delete;

  // Opens the controller service and takes the first attached controller that can be opened,
  // with its product name. False when there is none.
  bool Open();
  bool HasDevice() const { return device_ != nullptr; }

  // The number of axes (sliders included) and of buttons; 0 without a device.
  int GetAxisCount() const;
  int GetButtonCount() const;
  // "Device Not Found" until a controller is chosen; "JC-U1012F" for one whose name cannot be read.
  const char* GetProductName() const { return productName_.c_str(); }

  // Clears the flags, then sets flag i to 1 while input i is pressed. Returns the first hat's
  // angle in hundredths of a degree, HAT_CENTRED while it rests. Without a device, or when the
  // controller does not deliver its state (it was unplugged), everything reads released.
  int32_t Read(int32_t flags[INPUT_COUNT]);

 private:
  int CountObjects(bool axes) const;

  bool serviceOpen_ = false;
  host::ControllerHandle device_ = nullptr;
  std::string productName_ = "Device Not Found";
};
