#pragma once
// The surroundings of a screen test: the engine core's statics, the draw environment, the sound
// engine with its tables (every sound played is recorded), the game's heaps and empty work lists;
// and the frame that moves and draws the works. The destructor ends every work.
#include <cstdint>
#include <memory>
#include <vector>

#include "rigs/SoundCapture.h"

class CWork;

namespace test {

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

  // The sounds played since the last call (the entry is the sound's number, the request's pan
  // 0..127 with 64 the centre), and the numbers of those of one bank.
  std::vector<rigs::PlayedSound> TakeSounds();
  std::vector<int> TakeSoundNumbers(int bank = 0);

 private:
  std::unique_ptr<rigs::SoundCapture> sounds_;
};

}  // namespace test
