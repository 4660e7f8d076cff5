#pragma once
// The surroundings of a screen test: the engine core's statics, the draw environment, the sound
// engine with a table for the menu sounds (every sound played is recorded), the game's heaps and
// empty work lists; and the frame that moves and draws the works. The destructor ends every work.
#include <cstdint>
#include <vector>

class CWork;

namespace test {

struct PlayedSound {
  int bank;
  int number;
  int pan;  // as the voice took it: 0..127, 64 the centre
};

class ScreenEnv {
 public:
  ScreenEnv();
  ~ScreenEnv();
  ScreenEnv(const ScreenEnv&) = delete;
  ScreenEnv& operator=(const ScreenEnv&) = delete;

  // The frame begin (OT lists, transfer slots), the move pass and the draw pass.
  void Frame();
  void Frames(int count);
  // The works linked in a list.
  static int Count(int list);
  // Ends every work now.
  static void EndAllWorks();
  // Whether the work's draw was requested in the last move pass.
  static bool Drawn(const CWork* work);

  // The sounds played since the last call, and the numbers of those of one bank.
  std::vector<PlayedSound> TakeSounds();
  std::vector<int> TakeSoundNumbers(int bank = 0);
};

}  // namespace test
