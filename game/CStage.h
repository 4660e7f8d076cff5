#pragma once
// The stage work of a room: its model, lights and scenery collision.

class CCollisionScr;

class CStage {
 public:
  // The scenery collision that uses the room's two grids.
  CCollisionScr* GetCollisionScr();
  // The scenery collision is switched on.
  bool IsCollisionEnabled() const;
  // Shows or hides a part of the stage model; a part past the count is ignored.
  void ShowPart(int part);
  void HidePart(int part);
};
