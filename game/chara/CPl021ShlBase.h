#pragma once
// What the spectral-blade shells (CPl021Shl00..03) ask of the character that owns them.
#include <cstdint>

#include "low/Vu0.h"

// What the swords read of the ring each frame (a copy; the character keeps its own members).
struct SPl021RingView {
  uint8_t ringOn = 0;
  int32_t releaseMode = 0;
  int16_t ringAngle = 0;
  uint8_t ringCount = 0;
  uint8_t ringShot = 0;
  uint8_t targetIndex = 255;  // 255 = no target
  uint32_t frameCount = 0;
};

class CPl021Shl01;
class CLockOnTarget;
class IActor;

class IPl021ShellOwner {
 public:
  virtual ~IPl021ShellOwner() = default;
  // The float at the byte offset of the parameter block (0 outside the entry).
  virtual float GetShellParam(uint32_t offset) const = 0;
  virtual SPl021RingView GetRingView() const = 0;
  // Target-list entry `slot` (0..3): its position when set and its work still alive; false
  // otherwise, and for any slot outside 0..3 (nothing read).
  virtual bool GetShellTargetPos(int slot, FVECTOR* pos) const = 0;
  // The lock-on entry of the blade's target this frame (null without one).
  virtual const CLockOnTarget* GetBladeTargetLock() const = 0;
  // The thrown blade hit this actor.
  virtual void SetBladeTarget(IActor* target) = 0;
  // A sword is leaving: it is dropped from the ring if it is still there.
  virtual void OnRingShellGone(CPl021Shl01* shell) = 0;
};
