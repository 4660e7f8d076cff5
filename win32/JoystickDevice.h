#pragma once
// The game controller: the device, its state record and the tree of input objects over it.
//
// Input layout once set up:
//   0-11  the console buttons START, SELECT, CIRCLE, TRIANGLE, SQUARE, CROSS, L1, R1, L2, R2,
//         L3, R3, each mapped onto a controller input number (the profile assigns them)
//   12-15 up, right, down, left of the first hat switch
//   16-23 positive and negative direction of the first four axes in list order
#include "host/GameController.h"
#include "win32/Joystick.h"

// Controller input numbers, as the pad configuration tool writes them: 0-15 the buttons,
// 16-19 up, right, down, left of the first hat switch.
constexpr int JOYSTICK_INPUT_BUTTONS = 16;
constexpr int JOYSTICK_INPUT_HAT_FIRST = 16;

enum JoystickPadInput {
  JOYSTICK_START,
  JOYSTICK_SELECT,
  JOYSTICK_CIRCLE,
  JOYSTICK_TRIANGLE,
  JOYSTICK_SQUARE,
  JOYSTICK_CROSS,
  JOYSTICK_L1,
  JOYSTICK_R1,
  JOYSTICK_L2,
  JOYSTICK_R2,
  JOYSTICK_L3,
  JOYSTICK_R3,
  JOYSTICK_PAD_BUTTONS,                        // 12
  JOYSTICK_HAT_UP = JOYSTICK_PAD_BUTTONS,      // 12-15
  JOYSTICK_AXIS_FIRST = JOYSTICK_HAT_UP + 4,   // 16-23
  JOYSTICK_INPUTS = JOYSTICK_AXIS_FIRST + 8,
};

class JoystickDevice : public IJoystickDevice {
 public:
  // Takes ownership of the opened controller; closes it when destroyed.
  explicit JoystickDevice(host::ControllerHandle controller);
  ~JoystickDevice() override;
  JoystickDevice(const JoystickDevice&) = delete;
  JoystickDevice& operator=(const JoystickDevice&) = delete;

  // Builds the input objects from the controller's object list. False without a controller;
  // true at once when already set up.
  bool Setup();

  bool Poll() override;
  void Update() override;
  bool IsTriggered(int index) const override { return combine_.IsTriggered(index); }
  int GetLevel(int index) const override { return combine_.GetLevel(index); }
  void GetCount(int* count) const override { combine_.GetCount(count); }
  void Calibrate() override { combine_.Calibrate(); }

  host::ControllerHandle Controller() const { return controller_; }
  bool IsSetUp() const { return setUp_ != 0; }
  // The three mappers (null before set-up) and the combine that holds them.
  JoystickMapper* ButtonMapper() const { return buttonMapper_; }
  JoystickMapper* HatMapper() const { return hatMapper_; }
  JoystickMapper* AxisMapper() const { return axisMapper_; }
  JoystickCombine& Combine() { return combine_; }

 private:
  host::ControllerHandle controller_;
  JoystickCombine combine_;
  host::ControllerState state_;
  uint8_t setUp_ = 0;
  uint8_t notReady_ = 1;
  JoystickMapper* buttonMapper_ = nullptr;
  JoystickMapper* hatMapper_ = nullptr;
  JoystickMapper* axisMapper_ = nullptr;
};
