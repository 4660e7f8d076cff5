#pragma once
// The enemy-bodied shell base: a shell that is an enemy as well, so that it can be targeted and
// take damage. It carries CShell's movement block and routines (game/world/CShell.h).
#include <cstdint>

#include "game/enemy/CNonPlayer.h"
#include "game/world/CShell.h"
#include "low/Vu0.h"

class CShell2 : public CNonPlayer {
 public:
  CShell2() = default;
  ~CShell2() override = default;

  void SetMoveParam(const SShellMoveParam* param) { mMove.SetParam(param); }
  // As CShell's, but a re-aim turns by the smaller of the maximum turn and the angle, whatever
  // the step.
  void MoveConstSpeed(const FVECTOR* target, uint32_t flags, float step);
  int32_t CheckHoming(const FVECTOR* target) { return mMove.CheckHoming(&mPos, target); }
  void HomingTurn(const FVECTOR* target) { mMove.HomingTurn(&mPos, target, 1.0f); }

  TWorkRef<CActor> mOwnerActor;  // as CShell's
  SShellMove mMove;
};
