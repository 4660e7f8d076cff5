#include "win32/WinInput.h"

#include "host/GameController.h"
#include "win32/JoystickDevice.h"
#include "win32/WinSettings.h"

#include <cstdio>
#include <utility>

namespace {

bool gInputOpen = false;
host::WindowHandle gWindow = nullptr;
JoystickDevice* gJoystick = nullptr;
bool gStickSwap = false;

// The profile keys in the order of the button mapper's inputs, with their default controller
// input numbers.
struct ProfileKey {
  const char* key;
  int32_t defaultInput;
};
constexpr ProfileKey kProfileKeys[JOYSTICK_PAD_BUTTONS] = {
    {"START", 11}, {"SELECT", 10}, {"CIRCLE", 3}, {"TRIANGLE", 1}, {"SQUARE", 0}, {"CROSS", 2},
    {"L1", 4},     {"R1", 5},      {"L2", 6},     {"R2", 7},       {"L3", 8},     {"R3", 9},
};

void LoadProfile(JoystickDevice* joystick) {
  char section[260];
  if (!host::GetControllerProductName(joystick->Controller(), section, sizeof section)) {
    std::snprintf(section, sizeof section, "%s", JOYSTICK_DEFAULT_SECTION);
  }
  // The swap belongs to the controller whose profile this is: a section without the key (as most
  // of the installed ones are) never swaps, also for a controller plugged in after one that did.
  gStickSwap = WinReadIniInt(section, "L<->R", 0) != 0;
  int32_t inputs[JOYSTICK_PAD_BUTTONS];
  for (int i = 0; i < JOYSTICK_PAD_BUTTONS; ++i) {
    // A number outside the controller's inputs reads as released.
    inputs[i] = WinReadIniInt(section, kProfileKeys[i].key, kProfileKeys[i].defaultInput);
  }
  joystick->ButtonMapper()->SetMap(inputs, JOYSTICK_PAD_BUTTONS);
  joystick->ButtonMapper()->Resize(JOYSTICK_PAD_BUTTONS);
  joystick->HatMapper()->Resize(4);
  joystick->AxisMapper()->Resize(8);
  joystick->Combine().RefreshCounts();
}

// Takes the first attached controller, when there is one, with its profile.
void OpenJoystick() {
  gJoystick = WinCreateJoystick();
  if (gJoystick != nullptr) {
    LoadProfile(gJoystick);
  }
}

int Level(int index) { return gJoystick->GetLevel(index); }

uint8_t Bit(int index, int bit) { return Level(index) != 0 ? 0 : static_cast<uint8_t>(1u << bit); }

uint8_t Stick(int positive, int negative) { return static_cast<uint8_t>(128 + Level(positive) - Level(negative)); }

}  // namespace

void WinInitInput(host::WindowHandle mainWindow) {
  if (gInputOpen) {
    return;
  }
  if (!host::InitControllers()) {
    return;
  }
  gInputOpen = true;
  gWindow = mainWindow;
  OpenJoystick();
}

void WinReleaseInput() {
  delete gJoystick;
  gJoystick = nullptr;
  if (gInputOpen) {
    host::QuitControllers();
  }
  gInputOpen = false;
  gWindow = nullptr;
  gStickSwap = false;
}

JoystickDevice* WinCreateJoystick() {
  host::ControllerHandle controller = host::OpenFirstController();
  if (controller == nullptr) {
    return nullptr;
  }
  auto* joystick = new JoystickDevice(controller);
  if (!joystick->Setup()) {
    delete joystick;
    return nullptr;
  }
  return joystick;
}

bool WinPollJoystick() {
  if (!gInputOpen) {
    return false;
  }
  if (gJoystick != nullptr && !host::IsControllerAttached(gJoystick->Controller())) {
    // Unplugged: let it go, so that the pad reads neutral and a controller plugged in later
    // is taken.
    delete gJoystick;
    gJoystick = nullptr;
  }
  if (gJoystick == nullptr) {
    if (host::CountControllers() == 0) {
      return false;
    }
    OpenJoystick();
    if (gJoystick == nullptr) {
      return false;
    }
  }
  return gJoystick->Poll();
}

void WinReadJoystickPad(uint8_t* record) {
  if (gJoystick == nullptr || record == nullptr) {
    return;
  }
  gJoystick->Update();
  record[2] = Bit(JOYSTICK_SELECT, 0) | Bit(JOYSTICK_L3, 1) | Bit(JOYSTICK_R3, 2) | Bit(JOYSTICK_START, 3) |
              Bit(JOYSTICK_HAT_UP, 4) | Bit(JOYSTICK_HAT_UP + 1, 5) | Bit(JOYSTICK_HAT_UP + 2, 6) |
              Bit(JOYSTICK_HAT_UP + 3, 7);
  record[3] = Bit(JOYSTICK_L2, 0) | Bit(JOYSTICK_R2, 1) | Bit(JOYSTICK_L1, 2) | Bit(JOYSTICK_R1, 3) |
              Bit(JOYSTICK_TRIANGLE, 4) | Bit(JOYSTICK_CIRCLE, 5) | Bit(JOYSTICK_CROSS, 6) | Bit(JOYSTICK_SQUARE, 7);
  const int axis = JOYSTICK_AXIS_FIRST;
  record[4] = Stick(axis + 2, axis + 3);  // right stick horizontal: axis 1
  record[5] = Stick(axis + 0, axis + 1);  // right stick vertical: axis 0
  record[6] = Stick(axis + 6, axis + 7);  // left stick horizontal: axis 3
  record[7] = Stick(axis + 4, axis + 5);  // left stick vertical: axis 2
  if (gStickSwap) {
    std::swap(record[4], record[6]);
    std::swap(record[5], record[7]);
  }
}

JoystickDevice* WinGetJoystick() { return gJoystick; }

bool WinIsStickSwap() { return gStickSwap; }
