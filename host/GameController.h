#pragma once
// Game controllers: the first attached joystick, described as a list of axes, hat switches and
// buttons, with a state record that each poll refreshes.
//
// Axis values come already scaled to -127..127. Hat values are in hundredths of a degree
// clockwise from up (0 up, 9000 right, ...), CONTROLLER_HAT_CENTRED while the hat rests.
#include <cstddef>
#include <cstdint>

namespace host {

constexpr int CONTROLLER_AXIS_SLOTS = 6;     // X, Y, Z, Rx, Ry, Rz
constexpr int CONTROLLER_SLIDER_SLOTS = 2;
constexpr int CONTROLLER_HAT_SLOTS = 4;
constexpr int CONTROLLER_BUTTON_SLOTS = 32;
constexpr int CONTROLLER_AXIS_RANGE = 127;
constexpr uint32_t CONTROLLER_HAT_CENTRED = 0xFFFFFFFFu;
constexpr uint8_t CONTROLLER_BUTTON_DOWN = 0x80;

// The state record, 80 bytes:
//   0  six axis values (i32), in the slots X, Y, Z, Rx, Ry, Rz
//   24 two slider values (i32)
//   32 four hat values (u32)
//   48 32 button bytes, CONTROLLER_BUTTON_DOWN while the button is held
struct ControllerState {
  int32_t axes[CONTROLLER_AXIS_SLOTS];
  int32_t sliders[CONTROLLER_SLIDER_SLOTS];
  uint32_t hats[CONTROLLER_HAT_SLOTS];
  uint8_t buttons[CONTROLLER_BUTTON_SLOTS];
};
static_assert(sizeof(ControllerState) == 80);

// A neutral record: axes and sliders 0, hats centred, no button.
ControllerState NeutralControllerState();

// What a controller object is; the axis kinds name the record slot that holds its value.
enum ControllerObjectType : uint8_t {
  CONTROLLER_AXIS_X,
  CONTROLLER_AXIS_Y,
  CONTROLLER_AXIS_Z,
  CONTROLLER_AXIS_RX,
  CONTROLLER_AXIS_RY,
  CONTROLLER_AXIS_RZ,
  CONTROLLER_SLIDER,  // the next slider slot, in list order
  CONTROLLER_HAT,     // the next hat slot, in list order
  CONTROLLER_BUTTON,  // the next button byte, in list order
};

struct Controller;
using ControllerHandle = Controller*;

// Starts and stops the controller service. InitControllers is false when the system offers none.
bool InitControllers();
void QuitControllers();

// The number of controllers attached now; a controller plugged in since the last look counts.
int CountControllers();

// Opens the first attached controller that can be opened; null when there is none.
ControllerHandle OpenFirstController();
void CloseController(ControllerHandle controller);

// Copies the product name (zero-terminated, cut to fit). False when the name cannot be read.
bool GetControllerProductName(ControllerHandle controller, char* out, size_t capacity);

// Writes the controller's objects in the order the pad reading has always seen them: the axes
// from the last to the first (so that on the common four-axis pad, X, Y, Z and Rz, the list
// starts with the right stick's vertical), then the buttons, then the hat switches. At most
// six axes, two sliders, four hats and 32 buttons are listed. Returns how many were written.
int ListControllerObjects(ControllerHandle controller, ControllerObjectType* out, int capacity);

// Brings the state up to date. False when the controller does not deliver input (it was
// unplugged, or it was never taken for input).
bool PollController(ControllerHandle controller);
// Takes the controller for input again after a poll failed. False while that is impossible.
bool AcquireController(ControllerHandle controller);
// The state as of the last poll. False when the controller is gone.
bool ReadControllerState(ControllerHandle controller, ControllerState* out);
// False once the controller was unplugged.
bool IsControllerAttached(ControllerHandle controller);

// Test seam: a scripted controller that replaces the system's controllers until reset.
struct ScriptedController {
  const char* productName;  // null: the name cannot be read
  const ControllerObjectType* objects;
  int objectCount;
};
// Attaches the scripted controller (its state starts neutral); null detaches it and gives the
// system's controllers back.
void SetScriptedController(const ScriptedController* controller);
void SetScriptedControllerState(const ControllerState& state);
// While set, polls fail and acquisitions are refused, as with a controller that lost input.
void SetScriptedControllerLost(bool lost);
// The number of acquisition attempts made on the scripted controller.
int ScriptedControllerAcquireCount();

// Virtual controllers: real devices of the controller service, driven by the caller (the
// tests use them). Returns an id, or -1 when the service refuses.
int AttachVirtualController(const char* name, int axes, int buttons, int hats);
void DetachVirtualController(int id);
bool SetVirtualControllerButton(int id, int button, bool down);
// Hundredths of a degree (multiples of 4500) or CONTROLLER_HAT_CENTRED.
bool SetVirtualControllerHat(int id, int hat, uint32_t value);
// -32768..32767, the device's raw range.
bool SetVirtualControllerAxis(int id, int axis, int value);

}  // namespace host
