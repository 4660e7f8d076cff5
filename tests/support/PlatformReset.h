#pragma once
// Puts the platform layer's process-wide state back to its start: the main window is destroyed
// and any movie is closed, and the movie, frame loop, settings and window state are reset.

namespace test {

void ResetPlatform();

}  // namespace test
