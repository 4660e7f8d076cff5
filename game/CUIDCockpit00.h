#pragma once
// The player's head-up display: the mission timer and counter the event script drives.
#include <cstdint>

class CUIDCockpit00 {
 public:
  // Limit in frames, stopped; style and look choose the drawing.
  void SetTimer(bool countDown, int frames, int style, int look);
  void StartTimer();
  void StopTimer();
  // The shown value back to its start (count-down: the limit; count-up: 0).
  void ResetTimer();
  // The value in frames.
  int GetTimer();
  // False while stopped; count-down: value at 0 or below; count-up: value at its limit.
  bool IsTimeUp();
  // Type 0 a plain counter, 1 unbroken breakables, 2 red orbs gained in twenties; shown, running.
  void SetCounter(int type, int mode, int target);
  void HideCounter();
  bool IsCounterDone();

  uint8_t mTimerDisp = 0;  // the timer is shown while 1
};
