#pragma once
// Pad reading and the menu buttons of port 0.

// Reads both controller ports into the pad layer; once per frame.
void UpdatePadState();
// A button of the decide mask was newly pressed on port 0.
bool IsDecidePressed();
// A button of the cancel mask was newly pressed on port 0.
bool IsCancelPressed();
// A direction (the left stick's included) was newly pressed on port 0.
bool IsDirectionPressed();
