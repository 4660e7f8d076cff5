#pragma once
// The game's pad queries.

// Reads both controller ports into the pad object.
void UpdatePadState();
