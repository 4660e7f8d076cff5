#pragma once
// The player's music volume in tests: the first fader of every music channel holds it.
#include <cstdint>

#include "game/core/CAppli.h"
#include "low/CriAdx.h"
#include "low/KernelCConfigData.h"

namespace test {

// Ends any fade left running on the volume faders (a screen's dip that a test left half done).
inline void StopVolumeFades() {
  for (int i = 0; i < CCriAdx::STREAM_COUNT; ++i) gCriAdx.GetStream(i).GetFader(0).Reset();
}

// For one test: the volume level set as the options screen sets it, on still faders; the level
// that was there before comes back at the end, the faders still again and the channels reset.
class PlayerVolume {
 public:
  explicit PlayerVolume(int level) {
    StopVolumeFades();
    gConfigData.volumeLevel = static_cast<int8_t>(level);
    CAppli::ApplyVolume();
  }
  ~PlayerVolume() {
    StopVolumeFades();
    gConfigData.volumeLevel = kept_;
    CAppli::ApplyVolume();
    gCriAdx.ResetAll();
  }
  PlayerVolume(const PlayerVolume&) = delete;
  PlayerVolume& operator=(const PlayerVolume&) = delete;

 private:
  int8_t kept_ = gConfigData.volumeLevel;
};

}  // namespace test
