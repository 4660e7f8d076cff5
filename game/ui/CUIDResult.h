#pragma once
// The mission result screens (works of list 44): the story result (CUIDResult) and the palace
// result (CUIDResultBP). The result scene reads their step, the screen-break type, the bonus and
// the choice once a frame and writes their flags.
#include <cstdint>

#include "high/work/CWork.h"

struct SLoadOne;

class CUIDResultScreen : public CWork {
 public:
  void Move() override {}
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override {}

  // The screen's progress: 1 once it shows, then its pages (4: the orb count may grow; 6 the
  // story result's last page, 7 the palace result's; 9 the story result waits on its save prompt).
  int32_t mPhase = 0;
  int32_t mBreakType = 0;  // the screen-break pattern over the last picture (0..3)
  int32_t mBonus = 0;      // red orbs the mission earned
  int32_t mChoice = 0;     // 0 none, 2 mission select, 3 next mission
  uint8_t mGoOn = 0;       // 1: leave the page that waits for the scene
  uint8_t mNext = 0;       // 1: show the next page
  uint8_t mExtra = 0;      // 1: hidden while the unlock announcements show
};

class CUIDResult : public CUIDResultScreen {
 public:
  // The result-screen file; the final-mission flag shows the final clear's pages. Null when it
  // cannot be made.
  static CUIDResult* Create(SLoadOne* file, uint8_t finalMission);
};
