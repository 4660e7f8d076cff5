#pragma once
// The options menu logic: the option screens opened from the start menu or from a mission.

class COption {
 public:
  // Page 0; the mission flag is 1 from a mission's pause screen.
  void Start(int missionFlag);
  // Runs the current page; true when the exit page has finished.
  bool Update();
};
