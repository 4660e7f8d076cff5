#pragma once
// The 60 Hz frame loop, the message pump, the frame step, the quit prompt and the game frame.
#include <cstdint>

// Runs until the quit message; returns 0 then.
int WinFrameLoop();
// Dispatches the waiting messages and runs one frame step. False when the quit message came.
bool WinPumpMessages(bool behind);
void WinFrameStep();
// One game frame; returns the game frame counter (or a non-zero busy value when re-entered).
uint32_t WinGameFrame();
// The game frame counter: advanced at the end of each game frame.
uint32_t WinGetGameFrameCounter();
// The quit prompt: one step, then its drawing while it asks. Returns the state after the step.
int WinQuitPrompt();
void WinMarkNotInPlay();
bool WinSceneContextChanged();
void WinAltEnterCheck();
// A movie plays, or the main window is the active window.
bool WinIsAppActive();
// Sets the quit-prompt request (a close request of the window); returns 0.
int WinRequestQuit();

// Frame pacing on the millisecond clock. Time is counted in 1/60,000 s: a frame is worth 1000
// units and each elapsed millisecond costs 60.
struct WinFramePacer {
  uint32_t budget;
  uint32_t used;
  uint32_t late;
  uint32_t previousClock;
};
constexpr uint32_t WIN_LATE_TOLERANCE_IN_PLAY = 3;
constexpr uint32_t WIN_LATE_TOLERANCE_OTHERWISE = 8;
void WinPaceStart(WinFramePacer* pacer);
// Measures the frame just run and sleeps what is left of it, or carries the lag as debt.
void WinPaceFrame(WinFramePacer* pacer, bool inPlay);

// Quit prompt states.
enum : int { WIN_QUIT_SETUP = 0, WIN_QUIT_ASKING = 1, WIN_QUIT_YES = 2, WIN_QUIT_NO = 3 };
// The menu buttons the prompt reads on a step.
struct WinPromptInput {
  bool cursorMoved;
  bool cancel;
  bool decide;
};
// The state step of the prompt with the given buttons (no drawing); returns the state after it.
int WinQuitPromptStep(const WinPromptInput& input);
bool WinIsQuitRequested();
int WinGetQuitSelection();  // 0 No, 1 Yes
bool WinQuitPausedMovie();
bool WinIsInPlay();

// What the scene is, as the per-frame rendering settings see it.
struct WinSceneState {
  int mission;
  int room;
  int event;
  int eventRoom;
  int restartRoom;
  int chosenCutscene;  // the mission-select cutscene choice, or -1
  bool cutscenePlaying;
  uint32_t frames;  // frames since the scene context last changed
};
// The rendering settings a room or a cutscene needs, written anew every frame.
struct WinRenderSettings {
  bool screenCopy;
  bool colorCorrection;
  bool mist;
  bool bloom;
  bool edgePass;
  int32_t lightsOff;
  float colorScale;
  float shadowHeight;
  uint32_t shadowColor;
  float lightAttenuation;
  float lightScale;
};
void WinComputeRenderSettings(const WinSceneState& scene, WinRenderSettings* out);
uint32_t WinGetSceneFrames();

// Puts the frame loop's state back to its start values (between tests).
void WinFrameResetForTest();
