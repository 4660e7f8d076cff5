#pragma once
// Movie playback control.

// 2 playing, 3 pending (started but not playing), 0 none.
int MovieGetState();
