#pragma once
// The sound engine set up as at start-up, with every sound-effect bank holding a table of plain
// key-on entries and a listener at the origin, and the sounds that reach the driver written down
// as (bank, entry). Game memory is reset unless asked not to (the engine's buffers come from it).
#include <vector>

#include "mw/MSE/MseVoiceRequest.h"

namespace rigs {

struct PlayedSound {
  int bank;
  int entry;  // -1 when the request names no entry of the bank's table
  MseVoiceRequest request;
};

class SoundCapture {
 public:
  SoundCapture() : SoundCapture(true) {}
  // Without the reset the engine takes its buffers from the game memory as it stands (after the
  // packet areas of a started draw environment, for instance).
  explicit SoundCapture(bool resetMemory);
  ~SoundCapture();
  SoundCapture(const SoundCapture&) = delete;
  SoundCapture& operator=(const SoundCapture&) = delete;

  // The bank's table, its entries with distance curve `curve`.
  static void Fill(int bank, int curve);

  std::vector<PlayedSound>& played;
};

}  // namespace rigs
