/*
 * Runs the main loop: each pass handles window messages, takes one frame step and then waits to
 * hold 60 frames per second. A step runs either a game frame or, once quitting has been requested,
 * the quit prompt in its place. A game frame updates the game, derives the render settings from
 * the mission, room and cutscene, and renders unless a movie is active. The pacer's lateness feeds
 * into the next pass, which then updates with drawing switched off. State is shared through
 * gFrame, and an atomic flag keeps two threads from running game frames together.
 */
#include "win32/WinFrame.h"

#include "game/core/GameMain.h"
#include "game/core/GamePad.h"
#include "game/core/GameServices.h"
#include "game/core/GameSound.h"
#include "game/core/MenuText.h"
#include "gs/GsDevice.h"
#include "high/text/CMessage.h"
#include "high/work/CView.h"
#include "host/Clock.h"
#include "host/Keyboard.h"
#include "host/Window.h"
#include "low/EngineDma.h"
#include "win32/WinClock.h"
#include "win32/WinDebugLog.h"
#include "win32/WinGlyph.h"
#include "win32/WinInput.h"
#include "win32/WinMovie.h"
#include "win32/WinSettings.h"
#include "win32/WinStill.h"
#include "win32/WinWindow.h"

#include <atomic>

namespace {

// A frame lasts 16.67 ms, which is no whole number of milliseconds; in these units it is exactly
// 1000.
constexpr uint32_t kFrameUnits = 1000;      // one frame at 60 Hz, in 1/60,000 s
constexpr uint32_t kUnitsPerMillisecond = 60;

// The values last seen by WinSceneContextChanged and the frames counted since one of them changed.
struct SceneContext {
  int mission = -1;
  int room = -1;
  int chosenCutscene = -1;
  int cutscenePlaying = -1;
  int eventRoom = -1;
  uint32_t frames = 0;
};

struct FrameState {
  bool inPlay = false;
  // Lasts for one step: WinFrameStep reads it and clears it.
  bool notInPlayMark = false;
  bool quitRequest = false;
  int quitState = WIN_QUIT_SETUP;
  int quitSelection = 0;
  bool quitPausedMovie = false;
  bool stepBusy = false;
  uint32_t gameFrameCounter = 0;
  SceneContext scene;
  // -1 until the first WinAltEnterCheck, which therefore announces no change.
  int previousWindowed = -1;
};

FrameState gFrame;
// The movie presenter may run a game frame from its own thread; the guard keeps the two apart.
std::atomic<uint8_t> gGameFrameBusy{0};

// Reads the scene after the game update, so the settings fit the frame about to be rendered; the
// frame count was taken at the start of the frame.
void ApplyRenderSettings() {
  const WinSceneState scene{GetMissionNo(),    GetRoomNo(),          GetEventNo(),    GetEventRoomNo(),
                            GetRestartRoomNo(), GetMisSelectResult(), IsDemoPlaying(), gFrame.scene.frames};
  WinRenderSettings settings{};
  WinComputeRenderSettings(scene, &settings);
  Gs_SetScreenCopyOn(settings.screenCopy);
  Gs_SetColorCorrectionOn(settings.colorCorrection);
  Gs_SetMistOn(settings.mist);
  Gs_SetBloomOn(settings.bloom);
  Gs_SetColorScale(settings.colorScale);
  Gs_SetSwitch(3, settings.lightsOff);
  if (settings.edgePass) {
    Gs_QueueScreenPass();
  }
  Gs_SetShadowHeight(settings.shadowHeight);
  Gs_SetShadowColor(settings.shadowColor);
  Gs_SetLightAttenuation(settings.lightAttenuation);
  Gs_SetLightScale(settings.lightScale);
}

}  // namespace

void WinPaceStart(WinFramePacer* pacer) {
  *pacer = WinFramePacer{0, 0, 0, host::ClockMilliseconds()};
}

// Works on two running sums, time allowed and time used. From zero, a frame of 10 ms uses 600 of
// 1000 units, sleeps 400 / 60 = 6 ms and keeps the 400. The next measurement includes that sleep:
// 16 ms is 960 units against a budget of 1400. A frame of 20 ms from zero instead leaves a debt of
// 200 for the next one.
void WinPaceFrame(WinFramePacer* pacer, bool inPlay) {
  pacer->budget += kFrameUnits;
  const uint32_t now = host::ClockMilliseconds();
  // Unsigned difference: a clock that wraps still gives the elapsed time.
  pacer->used += kUnitsPerMillisecond * (now - pacer->previousClock);
  pacer->previousClock = now;
  if (pacer->used > pacer->budget) {
    // Late: carry the lag as debt, but after enough late frames forgive it rather than run
    // faster than 60 frames per second to catch up.
    ++pacer->late;
    // Making used equal to budget leaves no debt after the subtraction, and late at 0 switches
    // drawing on again in the next pass.
    if (pacer->late >= (inPlay ? WIN_LATE_TOLERANCE_IN_PLAY : WIN_LATE_TOLERANCE_OTHERWISE)) {
      pacer->late = 0;
      pacer->used = pacer->budget;
    }
    pacer->used -= pacer->budget;
    pacer->budget = 0;
  } else {
    pacer->budget -= pacer->used;
    pacer->late = 0;
    // The budget keeps what is slept, so the next measurement evens out over- and under-sleeping.
    host::SleepMilliseconds(pacer->budget / kUnitsPerMillisecond);
    pacer->used = 0;
  }
}

int WinFrameLoop() {
  WinFramePacer pacer;
  WinPaceStart(&pacer);
  for (;;) {
    // Lateness comes from the previous frame, since this one has not been measured yet.
    if (!WinPumpMessages(pacer.late != 0)) {
      return 0;
    }
    WinPaceFrame(&pacer, gFrame.inPlay);
  }
}

bool WinPumpMessages(bool behind) {
  host::Message message;
  while (host::PeekWindowMessage(&message)) {
    // Returns before the frame step, so no further frame runs after a quit message.
    if (message.id == host::MSG_QUIT) {
      return false;
    }
    host::DispatchWindowMessage(message);
  }
  // Behind: update the frames but do not draw them until the loop has caught up.
  Gs_SetDrawEnable(!behind);
  // Movie state 2 overrides the choice above and keeps drawing off even when the loop is on time.
  if (MovieGetState() == 2) {
    Gs_SetDrawEnable(0);
  }
  WinFrameStep();
  return true;
}

void WinFrameStep() {
  // Worked out before the busy test, so a nested call also refreshes inPlay and uses up the mark.
  gFrame.inPlay = IsGameMainRunning() && !gFrame.quitRequest && IsNormalScene() && !IsDemoPlaying() &&
                  !gFrame.notInPlayMark;
  gFrame.notInPlayMark = false;
  if (gFrame.stepBusy) {
    return;
  }
  gFrame.stepBusy = true;
  WinKeySnapshot();
  // While the prompt is up no game frame runs and Alt+Enter is not checked, but the movie service
  // below still is.
  if (gFrame.quitRequest) {
    WinQuitPrompt();
  } else if (MovieGetState() != 2 && !WinIsDisplayChanging()) {
    WinGameFrame();
    WinAltEnterCheck();
  }
  MovieService();
  gFrame.stepBusy = false;
}

// Advances the prompt by one step and returns the new state. An answer takes effect one step
// later: deciding on selection 1 returns WIN_QUIT_YES, and the next call sends the destroy
// request.
int WinQuitPromptStep(const WinPromptInput& input) {
  switch (gFrame.quitState) {
    case WIN_QUIT_SETUP:
      gFrame.quitSelection = 0;
      gFrame.quitState = WIN_QUIT_ASKING;
      WinDebugLog("quit prompt: asking whether to quit");
      if (MovieIsActive()) {
        MoviePauseGraph();
        gFrame.quitPausedMovie = true;
      }
      // The step that opens the prompt also takes input; a decide in it answers No, as the
      // selection starts at 0.
      [[fallthrough]];
    case WIN_QUIT_ASKING:
      if (input.cursorMoved) {
        // There are two choices, so any direction swaps 0 and 1; 1 is Yes.
        gFrame.quitSelection ^= 1;
        PlayMenuSe(0);
      }
      // Cancel is tested first and wins when both are pressed.
      if (input.cancel) {
        gFrame.quitState = WIN_QUIT_NO;
        PlayMenuSe(1);
      } else if (input.decide) {
        gFrame.quitState = gFrame.quitSelection == 1 ? WIN_QUIT_YES : WIN_QUIT_NO;
        PlayMenuSe(1);
      }
      break;
    case WIN_QUIT_YES:
      WinSendDestroy();
      break;
    case WIN_QUIT_NO:
      // Back to setup, so that a later request starts afresh; clearing the request lets game
      // frames run again from the next step.
      gFrame.quitState = WIN_QUIT_SETUP;
      gFrame.quitRequest = false;
      // A movie is resumed only if the prompt paused it.
      if (gFrame.quitPausedMovie) {
        MovieRunGraph();
      }
      gFrame.quitPausedMovie = false;
      break;
    default:
      break;
  }
  return gFrame.quitState;
}

int WinQuitPrompt() {
  const WinPromptInput input{IsDirectionPressed(), IsCancelPressed(), IsDecidePressed()};
  const int state = WinQuitPromptStep(input);
  // The step that gives the answer no longer draws the prompt.
  if (state == WIN_QUIT_ASKING) {
    // The game is not updated while the question is shown; only the prompt is drawn.
    Gs_BeginFrame();
    UpdatePadState();
    DrawQuitPrompt(gFrame.quitSelection);
    FlushSystemFont();
    WinGlyphFlush();
    Gs_RenderFrame();
  }
  return state;
}

// Compares the scene with the stored one, then stores it. The frame that brings a change counts as
// 0 and later ones as 1, 2 and so on, so this must run once per game frame: the timed effects in
// WinComputeRenderSettings depend on the count.
bool WinSceneContextChanged() {
  SceneContext& c = gFrame.scene;
  const int mission = GetMissionNo();
  const int room = GetRoomNo();
  const int chosen = GetMisSelectResult();
  const int playing = IsDemoPlaying() ? 1 : 0;
  const int eventRoom = GetEventRoomNo();
  const bool changed = mission != c.mission || room != c.room || chosen != c.chosenCutscene ||
                       playing != c.cutscenePlaying || eventRoom != c.eventRoom;
  c.mission = mission;
  c.room = room;
  c.chosenCutscene = chosen;
  c.cutscenePlaying = playing;
  c.eventRoom = eventRoom;
  if (changed) {
    c.frames = 0;
    return true;
  }
  ++c.frames;
  return false;
}

uint32_t WinGameFrame() {
  // exchange sets the flag and reads its old value in one atomic step, so of two threads arriving
  // together one runs the frame and the other returns 1 at once.
  if (gGameFrameBusy.exchange(1) != 0) {
    return 1;
  }
  if (WinSceneContextChanged()) {
    CView::InitCurrent();
  }
  Gs_BeginFrame();
  CMessage::SetSpeedUp(0);
  GameFrameDone();
  GameUpdate();
  DmaUpdate();
  WinGlyphFlush();
  WinStillDraw();
  // Must follow GameUpdate, which can change the scene, and precede the rendering that uses the
  // settings.
  ApplyRenderSettings();
  if (!MovieIsActive()) {
    Gs_RenderFrame();
  } else {
    // The movie is shown instead of this frame; the frame still ends, so that what it queued for
    // drawing is not drawn by the first frame rendered after the movie.
    Gs_NotifyDevice(GS_EVENT_FRAME_END, Gs_GetDevice());
  }
  WinRunFrameHook();
  gGameFrameBusy.store(0);
  return ++gFrame.gameFrameCounter;
}

uint32_t WinGetGameFrameCounter() { return gFrame.gameFrameCounter; }

void WinAltEnterCheck() {
  // Held keys, not newly pressed ones: while both stay down every frame step flips again.
  if (WinIsAppActive() && !WinIsDisplayChanging() && WinKeyAltHeld(host::KEY_RETURN) && !IsDemoPlaying()) {
    WinSetFullScreenFlag(!WinIsFullScreen());
  }
  const int windowed = WinIsFullScreen() ? 0 : 1;
  // Compared on every check, so a switch made elsewhere is announced as well as one made by the
  // keys.
  if (gFrame.previousWindowed != -1 && gFrame.previousWindowed != windowed) {
    const uint32_t width = static_cast<uint32_t>(WinGetRenderWidth()) & 0xFFFF;
    const uint32_t height = static_cast<uint32_t>(WinGetRenderHeight()) & 0xFFFF;
    // Height goes in the upper 16 bits and width in the lower: 640 by 480 is sent as 0x01E00280.
    host::SendWindowMessage(WinGetMainWindow(), host::MSG_DISPLAY_CHANGE, 0,
                            static_cast<intptr_t>(height << 16 | width));
  }
  gFrame.previousWindowed = windowed;
}

// Movie state 2 counts as active whether or not the main window is.
bool WinIsAppActive() { return MovieGetState() == 2 || host::IsMainWindowActive(WinGetMainWindow()); }

void WinMarkNotInPlay() { gFrame.notInPlayMark = true; }

int WinRequestQuit() {
  gFrame.quitRequest = true;
  return 0;
}

bool WinIsQuitRequested() { return gFrame.quitRequest; }
int WinGetQuitSelection() { return gFrame.quitSelection; }
bool WinQuitPausedMovie() { return gFrame.quitPausedMovie; }
bool WinIsInPlay() { return gFrame.inPlay; }
uint32_t WinGetSceneFrames() { return gFrame.scene.frames; }

namespace {

enum class Where { Room, Event, NoRestart };

// One row of the shadow table: cutscene N, or mission M while a cutscene plays and the place
// matches. A height or colour of the row that is not given leaves the value as it was.
struct ShadowRow {
  int cutscene;
  int mission;
  Where where;
  // A room or event number, depending on where; ignored for NoRestart.
  int number;
  // A separate flag, because heights can be negative and no value is set aside to mean
  // "unchanged".
  bool setsHeight;
  float height;
  uint32_t color;  // 0: unchanged
};

constexpr ShadowRow kShadowRows[] = {
    {2, 1, Where::Room, 0, true, 101.0f, 0xff060606},
    {5, 3, Where::NoRestart, 0, true, 29730.0f, 0xff060606},
    {10, 4, Where::Room, 110, true, 702.0f, 0xff050505},
    {11, 5, Where::NoRestart, 0, true, 2.0f, 0xff070707},
    {15, 6, Where::Room, 127, true, 11901.0f, 0},
    {20, 8, Where::Room, 302, true, 800.0f, 0},
    {22, 9, Where::Event, 1, true, 104.0f, 0},
    {23, 9, Where::Event, 2, true, 300.0f, 0},
    {25, 10, Where::Room, 209, true, -1.5f, 0},
    {27, 11, Where::Room, 1, true, -2.0f, 0},
    {28, 11, Where::Event, 1, true, 54.0f, 0xff060606},
    {29, 11, Where::Event, 2, true, 45.0f, 0},
    {31, 12, Where::NoRestart, 0, true, 54.0f, 0xff090909},
    {32, 12, Where::Event, 1, true, 7016.0f, 0},
    {39, 14, Where::NoRestart, 0, false, 0.0f, 0},  // colour by time, below
    {41, 15, Where::NoRestart, 0, true, 8163.0f, 0},
    {42, 15, Where::Event, 3, true, 4305.0f, 0xff0b0b0b},
    {44, 16, Where::Event, 1, true, 101.0f, 0},
    {45, 16, Where::Event, 2, true, 101.0f, 0xff0a0a0a},
    {55, 20, Where::NoRestart, 0, true, 4299.0f, 0},
    {59, 20, Where::Room, 12, true, 3.0f, 0xff090909},
    {220, 1, Where::Room, 900, true, -125.0f, 0xff171717},
};

// A chosen cutscene matches by its number alone, even if none is playing; the mission and place
// count only during playback.
bool Matches(const WinSceneState& s, int cutscene, int mission, bool place) {
  return s.chosenCutscene == cutscene || (s.cutscenePlaying && s.mission == mission && place);
}

bool PlaceMatches(const WinSceneState& s, Where where, int number) {
  switch (where) {
    case Where::Room: return s.room == number;
    case Where::Event: return s.event == number;
    case Where::NoRestart: return s.restartRoom == -1;
  }
  return false;
}

// Both ends belong to the range.
bool Within(uint32_t frames, uint32_t first, uint32_t last) { return frames >= first && frames <= last; }

}  // namespace

// Starts from the defaults and lets each scene rule change what it needs. The result depends on
// the given state alone, so a caller can pass any scene without the game running.
void WinComputeRenderSettings(const WinSceneState& s, WinRenderSettings* out) {
  WinRenderSettings r{};
  r.screenCopy = false;
  r.colorCorrection = true;
  r.mist = true;
  r.bloom = true;
  r.edgePass = false;
  r.colorScale = 2.0f;
  r.lightsOff = 0;
  r.shadowHeight = 0.0f;
  r.shadowColor = 0xff080808;
  r.lightAttenuation = 1.0f / 65536.0f;
  r.lightScale = 1.0f;

  // Rooms 412 to 420, both included, and only outside cutscenes.
  if (s.mission == 18 && !s.cutscenePlaying && s.room >= 412 && s.room <= 420) {
    r.screenCopy = true;
    r.colorCorrection = false;
  }
  if (s.mission == 7 && s.room == 105) {
    r.lightsOff = 1;
  }
  if (s.room == 5 || s.room == 237 || s.room == 106) {
    r.colorScale = 1.0f;
  }
  // Tests the event room, a separate value from the room and the event number.
  if (Matches(s, 58, 20, s.eventRoom == 12)) {
    r.bloom = false;
  }
  if (Matches(s, 34, 12, s.event == 3)) {
    // Choosing cutscene 34 directly moves all four ranges 15 frames later: the first becomes 1558
    // to 1566 instead of 1543 to 1551.
    const uint32_t o = s.chosenCutscene == 34 ? 15 : 0;
    const uint32_t f = s.frames;
    r.edgePass = Within(f, o + 1543, o + 1551) || Within(f, o + 2546, o + 2551) || Within(f, o + 2572, o + 2580) ||
                 Within(f, o + 2586, o + 2595);
  }

  // Every row is tried and a later match overwrites an earlier one. During a cutscene of mission
  // 20 in room 12 with restart room -1, the row of cutscene 55 sets the height to 4299 and the row
  // of cutscene 59 then replaces it with 3.
  for (const ShadowRow& row : kShadowRows) {
    if (!Matches(s, row.cutscene, row.mission, PlaceMatches(s, row.where, row.number))) {
      continue;
    }
    if (row.setsHeight) {
      r.shadowHeight = row.height;
    }
    if (row.color != 0) {
      r.shadowColor = row.color;
    }
    // Applies to frames 2961 to 3364 and from 4121 on; in between the colour set earlier stands.
    if (row.cutscene == 39 && ((s.frames > 2960 && s.frames < 3365) || s.frames > 4120)) {
      r.shadowColor = 0xff000000;
    }
  }

  // Both limits are exclusive, so this holds for frames 3401 to 3699.
  if (Matches(s, 17, 7, s.eventRoom == 144) && s.frames > 3400 && s.frames < 3700) {
    r.lightAttenuation = 0.0f;
    r.lightScale = 8.0f;
  }
  *out = r;
}

void WinFrameResetForTest() {
  // The stored scene returns to -1, so the next game frame normally counts as a scene change.
  gFrame = FrameState{};
  gGameFrameBusy.store(0);
}
