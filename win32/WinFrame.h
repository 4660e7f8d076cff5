#pragma once
// The frame loop's state that input reading consults.

// A movie plays, or the main window is the active window.
bool WinIsAppActive();
bool WinIsQuitRequested();
