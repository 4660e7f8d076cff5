#pragma once
// The status screen logic: the pages of the player's status, map and files that the pause screen
// (page 0) and the shortcuts (pages 1 to 4) open.

class CStatus {
 public:
  // Opens on a page.
  void Start(int page);
  // One step per frame; true once the screens have closed.
  bool Update();
  // On closing the player asked to go straight back to the game (not to the pause screen).
  bool IsReturnToGame() const;
};
