#pragma once
// Keyboard reading and the key binding table (20 virtual-key slots kept in the save image).

// The binding table in use takes its default keys.
void WinKeySetDefaultBindings();
