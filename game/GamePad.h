#pragma once
// The game's pad queries.

// Reads both controller ports into the pad object.
void UpdatePadState();
// The menu buttons of port 0, newly pressed this frame.
bool IsMenuDecide();
bool IsMenuCancel();
bool IsMenuCursorMoved();
