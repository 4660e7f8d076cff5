#pragma once
// The menus' sounds.

// 0: the cursor-move sound (system effect 2); 1: the decide sound (system effect 4).
void PlayMenuSe(int kind);
