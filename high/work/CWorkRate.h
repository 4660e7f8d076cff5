#pragma once
// The global table of time rates that scale the works' speeds.
#include <cstdint>

constexpr int WORK_RATE_KIND_MAXNUM = 16;
// Rates 0 to 7 can be selected by a work's rate-group mask.
constexpr int WORK_RATE_SELECTABLE = 8;

class CWorkRate {
 public:
  struct Pending {
    float value;
    uint8_t set;
  };

  constexpr CWorkRate() : mRate{}, mPending{} {
    for (int i = 0; i < WORK_RATE_KIND_MAXNUM; ++i) {
      mRate[i] = 1.0f;
      mPending[i] = Pending{1.0f, 0};
    }
  }

  // Every rate and pending value to 1.0, flags cleared; rate 0 compensates a 50 Hz game.
  void Reset();
  // Rates 3 to 6 := 1.0.
  void ResetFrameRates();
  // Takes this frame's requests for rates 3 to 6; a rate without a request returns to 1.0.
  void Update();
  // The product of the rates whose bits (0 to 7) are set in the mask.
  float GetRate(uint32_t mask) const;

  // 0 frame-rate compensation, 1 cutscene rate clips, 2 whole-game factor, 3 player side,
  // 4 enemy side, 5 the larger and 6 the smaller of 3 and 4, 7 always 1.0.
  float mRate[WORK_RATE_KIND_MAXNUM];
  // Requests for the next frame, written directly by game code.
  Pending mPending[WORK_RATE_KIND_MAXNUM];
};

extern CWorkRate gWorkRate;
