#pragma once
// Movie playback: the control the game uses (start, watch, stop) and the movie graph beneath it,
// which decodes the file, runs one game frame per video frame and presents the video with that
// frame's subtitle glyphs.
#include <cstdint>

#include "host/GraphicsDevice.h"
#include "host/Window.h"

// Runs one game frame; returns the game frame counter.
using MovieFrameCallbackFunc = uint32_t (*)();

// ---- Playback control ----
// Opens "<movie folder>/mov/<name>.mpg" for the console-era ".sfd" name and starts it.
void MovieStart(const char* name);
// Applies the stored volume and marks the movie started again.
void MovieResume();
// Volume in hundredths of a decibel; stored, and set on the graph when there is one.
void MovieSetVolume(int32_t volume);
int32_t MovieGetVolume();
// 2 playing, 3 pending (started but not playing: opening, or finished and not yet stopped),
// 0 none.
int MovieGetState();
void MovieStop();
// Asks for a stop at the end of the frame step.
void MovieRequestStop();
// End of every frame step: presents the video frame that is due, then serves a stop request.
void MovieService();
// The presenter's game frame: one game frame.
uint32_t MovieFrameCallback();

// ---- The movie graph ----
// Opens the file and starts decoding it, with a presenter that runs `callback` before drawing
// each video frame; 0 on success, else a negative result.
int32_t MovieOpenGraph(host::WindowHandle window, const char* path, host::GfxSystem* direct3d,
                       host::GfxDevice* device, MovieFrameCallbackFunc callback);
// Marks a movie active and opens its graph on the main window.
void MoviePlay(host::GfxSystem* direct3d, host::GfxDevice* device, const char* path,
               MovieFrameCallbackFunc callback);
// Saves the last presented frame, stops and releases the graph.
void MovieCloseGraph(host::WindowHandle window);
// MovieCloseGraph, and the movie is no longer active.
void MovieClose(host::WindowHandle window);
// True while the graph opens or runs and has not reported its end.
uint8_t MovieIsPlaying();
void MovieSetGraphVolume(int32_t volume);
// Hold and resume the movie (the quit prompt).
void MoviePauseGraph();
void MovieRunGraph();
// Set from the start of a movie until it is closed.
uint8_t MovieIsActive();
// Captures from the next presented frame on; returns true.
bool MovieCaptureNow();
// Loads the last presented movie frame (or a 16 x 16 black picture before any movie) into a
// surface; false when the load is refused.
bool MovieCopyLastFrame(host::GfxSurface* destination);
// The picture MovieCopyLastFrame loads: X8R8G8B8 pixels, rows top to bottom.
void MovieGetLastFrame(const uint32_t** pixels, uint32_t* width, uint32_t* height);
// Presents the video frame whose time has come, when the graph plays. Game thread only.
void MovieServeGraph();

// Closes any movie and puts the playback state back to its start values (between tests).
void MovieResetForTest();
