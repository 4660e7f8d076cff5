#pragma once
// What the boss camera and the effects read of a boss: the few words each boss publishes for them.
// A boss derives from this beside its actor base and answers what it publishes; the rest keeps
// these defaults. The camera finds it on the actor that asked for the camera.
#include <cstdint>

#include "game/world/IActor.h"
#include "low/Vu0.h"

class IBossState {
 public:
  virtual ~IBossState() = default;

  // The boss's 16-bit state word or state code (the boss camera compares it with the values of
  // its mode).
  virtual int GetStateCode() const { return 0; }
  // The boss's flag word: bit 22 the cart run (mode 1), non-zero the special state (mode 4), bits
  // 0 and 1 (mode 5), non-zero the widening flag (mode 9).
  virtual uint32_t GetStateFlags() const { return 0; }
  // The boss's own 16-bit facing.
  virtual int16_t GetFacing() const { return 0; }
  // The position of the boss's cart (mode 1 and 2); false without one.
  virtual bool GetCartPosition(FVECTOR* out) { return false; }
  // The final boss's phase 0..9.
  virtual int GetPhase() const { return 0; }
  // The footstep splash: whether the boss allows one now, the matrix it follows, and whether the
  // boss has one running.
  virtual bool CanSplash() { return false; }
  virtual const FMATRIX* GetSplashMatrix() { return nullptr; }
  uint8_t mHasSplash = 0;
};

// The boss state of an actor; null for an actor that publishes none.
inline IBossState* GetBossState(IActor* actor) { return dynamic_cast<IBossState*>(actor); }
