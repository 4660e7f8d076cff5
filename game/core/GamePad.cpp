/*
 * Tests port 0's newly pressed buttons against masks, so the answers are as fresh as the last
 * UpdatePadState.
 */
#include "game/core/GamePad.h"

#include "low/CPad.h"
#include "low/KernelStep.h"

void UpdatePadState() {
  KernelStep("UpdatePadState");
  CPad::Update();
}

bool IsDecidePressed() { return (CPad::GetTrg(0) & gPadDecideMask) != 0; }

bool IsCancelPressed() { return (CPad::GetTrg(0) & gPadCancelMask) != 0; }

bool IsDirectionPressed() { return (CPad::GetTrgWithStick(0) & PAD_DIRECTIONS) != 0; }
