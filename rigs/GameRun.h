#pragma once
// A whole game in-process on an installation folder: the program's own start (everything after
// the single-instance check) and its frame loop, one frame at a time on a fixed 60 Hz clock, with
// a scripted pad and keyboard behind the real input stack. Nothing of the game is replaced.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rigs/FakeClock.h"
#include "rigs/ScriptedPad.h"
#include "rigs/TempDir.h"
#include "win32/WinFrame.h"

class CSceneGameMain;
class CUIDGoldOrb;
class CUIDMissionStart;

namespace rigs {

class GameRun {
 public:
  // Starts the game as if its program file lay in `installFolder` (ending with '/').
  explicit GameRun(const std::string& installFolder);
  ~GameRun();
  GameRun(const GameRun&) = delete;
  GameRun& operator=(const GameRun&) = delete;

  // The start's result (0: the frame loop runs).
  int started() const { return started_; }

  // One pass of the frame loop: the messages, the frame step, the pacing. False once the quit
  // message came: the loop has ended and the game has given back what it held, as in the program.
  bool Frame();
  // Frames until the condition holds (checked before each frame) or `limit` frames ran; the
  // frames run, or -1 when the condition never held.
  template <class Condition>
  int RunUntil(Condition condition, int limit) {
    for (int frame = 0; frame <= limit; ++frame) {
      if (condition()) return frame;
      if (frame == limit) break;
      if (!Frame()) return condition() ? frame + 1 : -1;  // the loop has ended
    }
    return -1;
  }

  // As RunUntil, answering the mission-start card with "start" whenever it waits for a choice:
  // over to it, then decide, each pressed and released in turn.
  template <class Condition>
  int RunPastMissionStart(Condition condition, int limit) {
    int presses = 0;
    return RunUntil(
        [&] {
          if (condition()) return true;
          AnswerMissionStart(&presses);
          return false;
        },
        limit);
  }
  // One frame's input of that answer; `presses` counts its frames (0 before the card asks).
  void AnswerMissionStart(int* presses);

  // The pad button that decides.
  static constexpr int kDecideButton = 2;

  // The root scene's number (SCENE_BOOT ...), or -1 between scenes.
  static int Scene();
  // The in-mission scene's number while a mission runs, else -1.
  static int MissionScene();
  // The room scene while one runs, else null.
  static CSceneGameMain* Room();
  // The mission-start card once it is open and waits for a choice, else null.
  static CUIDMissionStart* MissionStartCard();
  // The room's continue dialog once it is set up and waits for a choice, else null.
  static CUIDGoldOrb* ContinueDialog();
  // The back buffer of the last frame (0xAARRGGBB, row 0 at the top), and its size.
  std::vector<uint32_t> Pixels(int* width, int* height) const;

  // The room's item notices (the pick-up's, ...) wait for a press: the run answers each with
  // decide once its text shows, unless told not to (to look at the notice itself).
  void AnswerNotices(bool on) { answerNotices_ = on; }
  // What the game's heaps still held after the program's end, at each run's teardown since the
  // last call; "" when nothing (every road must end with every block given back).
  static std::string TakeHeldAtEnd();

  ScriptedPad& pad() { return *pad_; }
  FakeClock& clock() { return clock_; }
  bool ended() const { return ended_; }

 private:
  TempDir settings_;
  FakeClock clock_;
  std::unique_ptr<ScriptedPad> pad_;
  std::string program_;
  std::string folder_;  // the current folder before the start
  WinFramePacer pacer_{};
  int started_ = -1;
  bool ended_ = false;
  bool answerNotices_ = true;
  bool noticePressed_ = false;

  // One frame's input of the notice answer.
  void AnswerNotice();
};

}  // namespace rigs
