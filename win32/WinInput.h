#pragma once
// Game controllers and the keyboard snapshot.
#include <cstdint>

#include "host/Window.h"

void WinInitInput(host::WindowHandle mainWindow);
void WinReleaseInput();

// The per-frame keyboard snapshot.
void WinKeySnapshot();
// True only while an Alt key is held and the key is held.
bool WinKeyAltHeld(uint32_t keyCode);
