#pragma once
// A row of the step tables of the players that run over a play window (start, end, loop start,
// loop end, loop flag): motions, visibility animations and camera motions.

namespace test {

// The frame the player is set to and the step it takes; the frame and the state it then holds.
struct PlayStep {
  const char* name;
  bool loop;
  float from;
  float step;
  float frame;
  int state;
};

}  // namespace test
