#pragma once
// What the type-3 character's shells share: the thrown blade, the summoned swords, the slash
// volume and the burst wave. They are CPl000ShlBase shells (owner through a player handle, pooled
// heap, own collision manager in group 1) that read their owner's character parameter block and
// the sword ring through IPl021ShellOwner; an owner without that face gets no shell.
#include <cstdint>

#include "game/chara/shell/CPl000ShlBase.h"
#include "low/Vu0.h"

class CLockOnTarget;
class CPl021Shl01;
class IActor;

constexpr int PL021_SHELL_WORK_LIST = 8;
constexpr int PL021_SLASH_WORK_LIST = 9;
constexpr int PL021_RING_SLOTS = 6;
constexpr int PL021_TARGET_SLOTS = 4;
constexpr uint8_t PL021_NO_TARGET = 255;

// Style keys of the shells' hits.
enum : uint64_t {
  PL021_STYLE_BLADE = 540,
  PL021_STYLE_SINGLE = 550,
  PL021_STYLE_RING = 553,
  PL021_STYLE_SLASH = 509,
  PL021_STYLE_WAVE = 596,
};

// What the swords read of the ring each frame.
struct SPl021RingView {
  uint8_t ringOn = 0;
  int32_t releaseMode = 0;  // 0 held, 1 all released together, 2 released by the third kind
  int16_t ringAngle = 0;
  uint8_t ringCount = 0;
  uint8_t ringShot = 0;     // ring position + 1 of the last single release (0 none)
  uint8_t targetIndex = PL021_NO_TARGET;
  uint32_t frameCount = 0;
};

class IPl021ShellOwner {
 public:
  virtual ~IPl021ShellOwner() = default;
  // The float at the byte offset of the character parameter block (0 outside it).
  virtual float GetShellParam(uint32_t offset) const = 0;
  virtual SPl021RingView GetRingView() const = 0;
  // Target-list entry `slot` (0..3): its position while it is set and its work alive; false
  // otherwise and for any other slot (nothing read).
  virtual bool GetShellTargetPos(int slot, FVECTOR* pos) const = 0;
  // The lock-on record of the blade's target this frame; null without one.
  virtual const CLockOnTarget* GetBladeTargetLock() const = 0;
  // The thrown blade's attack landed on the actor.
  virtual void SetBladeTarget(IActor* target) = 0;
  // A sword is leaving: the owner drops it from its ring positions when it is still there.
  virtual void OnRingShellGone(CPl021Shl01* shell) = 0;
};

class CPl021ShlBase : public CPl000ShlBase {
 public:
  // The owner's shell face while the owner is alive; null otherwise.
  IPl021ShellOwner* Owner() const;
  float Param(uint32_t offset) const;

  // A yaw from a direction: radians, and the 16-bit angle through a 32-bit value.
  static float YawRadians(const FVECTOR& direction);
  static int16_t YawAngle(float radians);
  // The shell matrix: the direction as z axis with (0, 1, 0) as up, translation = position.
  void BuildDirectionMatrix(const FVECTOR& direction);

 protected:
  // The shell's create pattern with the owner check: null without an owner that has the face.
  template <class T>
  static T* CreateOwned(CPlayer* owner, int list);
  // The player has the shells' face (the player class is only declared here).
  static bool HasShellFace(CPlayer* owner);
};

template <class T>
T* CPl021ShlBase::CreateOwned(CPlayer* owner, int list) {
  if (!HasShellFace(owner)) return nullptr;
  T* shell = CWork::Create<T>(list, PL000_SHELL_MEM_MODE);
  if (shell == nullptr) return nullptr;
  shell->TakeOwner(owner, ACTOR_KIND_PLAYER_SHELL);
  return shell;
}
