#pragma once
// Summoned spikes: a spike materialises at a point around the player (by the boss's level and its
// index), fades in, waits, and then flies at the place where the player stood when it was placed.
// The trap orb summons them in series while the time stop lasts.
#include "game/enemy/em029/CEm029Shl.h"
#include "game/world/CDraw.h"
#include "game/world/CDrawShadow.h"

// A drawn shell of the boss: its model and shadow from the owner's package, drawn over everything
// while the boss is in its bright drawing.
class CEm029ShlModel : public CEm029Shl {
 public:
  void OnExit() override;
  void Draw() override;

  // Model item, shadow item (-1 none); false (reported) when one fails.
  bool SetupModel(int modelItem, int shadowItem);
  // The model, the shadow and the main effect (kind 3) following the world matrix, then the
  // vectors cleared; false (the shell asked to end) when one fails.
  bool BeginModel(int modelItem, int shadowItem, int effectNo);
  // The bright drawing follows the owner's.
  void FollowBrightDraw(const CEm029* owner);

  CDraw mDraw;
  CDrawShadow mShadow;
  bool mShadowSet = false;
};

class CEm029Shl00 : public CEm029ShlModel {
 public:
  void Setup() override;
  void Move() override;

  float mAlpha = 0.0f;
};
