#pragma once
// The engine core's static objects are constant-initialised (no constructor runs before the
// program entry); this function gives them their start-up state in one fixed order. The
// program entry calls it once before anything else uses them.
void HighInitStatics();
