#pragma once
// The sound-effect device and banks.

bool WinSoundInit();
void WinSoundRelease();
void WinSeReleaseAll();
