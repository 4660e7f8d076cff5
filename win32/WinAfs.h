#pragma once
// The archive file system.

void AfsInit();
// Runs the load queue's per-frame service.
void AfsUpdate();
