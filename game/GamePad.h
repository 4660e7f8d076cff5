#pragma once
// Pad reading and the menu buttons of port 0.

void UpdatePadState();
bool IsMenuDecide();
bool IsMenuCancel();
bool IsMenuCursorMoved();
