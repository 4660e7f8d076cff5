#pragma once
// The room's stage sets (gimmicks built from the stage-set script).

class CStageSet {
 public:
  // The breakable stage sets of the room not yet broken.
  static int CountBreakRest();
};
