#pragma once
// The memory-card library.

void McsInit();
// Runs the current card job's step; nothing when no job runs.
void McsUpdate();
