#pragma once
// Puts the platform layer's process-wide state back to its start: the main window is destroyed
// and the frame loop, settings and window state are reset.

namespace test {

void ResetPlatform();

}  // namespace test
