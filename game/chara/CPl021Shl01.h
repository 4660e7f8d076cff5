#pragma once
// The summoned sword: a single blade (kind 0) or a blade of the ring (kind 1).
#include "game/chara/CPl000ShlBase.h"

class CPlayer;

class CPl021Shl01 : public CPl000ShlBase {
 public:
  // Kind 0 single (index = shot index), kind 1 ring (index = ring position); command '2'..'4'.
  static CPl021Shl01* Create(CPlayer* owner, int kind, int index, char command);
  // The order number of a release of all blades together.
  void SetOrder(int order);
};
