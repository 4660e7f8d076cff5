#pragma once
// Puts the platform layer's process-wide state back to its start: the main window is destroyed
// and any movie is closed, and the movie, frame loop, settings and window state are reset.

namespace rigs {

void ResetPlatform();

// The end of the platform's frame step for a test that runs game frames alone: the stop a movie
// closed by the game asked for is served (the device resets it waits on pass on a test clock).
void ServeMovieStop();

}  // namespace rigs
