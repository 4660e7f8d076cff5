#pragma once
// Game controllers: one controller, opened at start-up (or when it is plugged in later), with
// its button assignment from the INI profile; and the keyboard (WinKeyboard.h).
#include <cstdint>

#include "host/Window.h"
#include "win32/WinKeyboard.h"

class JoystickDevice;

// The profile section used when the controller's product name cannot be read.
constexpr const char* JOYSTICK_DEFAULT_SECTION = "JC-U1012F";

// Opens the controller service, creates the controller and loads its profile. A second call
// does nothing.
void WinInitInput(host::WindowHandle mainWindow);
// Destroys the controller and closes the controller service.
void WinReleaseInput();
// The first attached controller, set up; null when none.
JoystickDevice* WinCreateJoystick();
// The controller's Poll result; false without a controller. Picks up a controller plugged in
// after start-up and lets go of one that was unplugged.
bool WinPollJoystick();
// Fills the button and stick bytes (2-7) of a pad record from the controller and applies the
// stick swap; no effect without a controller.
void WinReadJoystickPad(uint8_t* record);
// The controller in use, or null.
JoystickDevice* WinGetJoystick();
// The "L<->R" flag of the profile.
bool WinIsStickSwap();
