/*
 * Updates the pad state and answers menu queries by masking port 0's triggers.
 */
#include "game/GamePad.h"

#include "low/CPad.h"
#include "low/KernelStep.h"

void UpdatePadState() {
  KernelStep("UpdatePadState");
  CPad::Update();
}

// One matching button of the mask is enough.
bool IsMenuDecide() { return (CPad::GetTrg(0) & gPadDecideMask) != 0; }

bool IsMenuCancel() { return (CPad::GetTrg(0) & gPadCancelMask) != 0; }

bool IsMenuCursorMoved() { return (CPad::GetTrgWithStick(0) & PAD_DIRECTIONS) != 0; }
