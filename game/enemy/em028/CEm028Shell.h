#pragma once
// What the seizing boss's attack shells share: the owner they follow and drop when it dies, up to
// three effect links, one attack volume of their own shape from the shared shell attack table,
// the hit flag and re-arm timer of a landed attack, and the tidy-up of their kill request.
#include <cstdint>

#include "game/world/CCollisionMgr.h"
#include "game/world/CShell.h"
#include "high/effect/CEffectRef.h"
#include "high/work/CWorkRef.h"

class CEm028;

class CEm028Shell : public CShell {
 public:
  CEm028Shell();
  ~CEm028Shell() override = default;

  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override;
  void AttackHit(const SAttackStatus* status, IActor* target, const FVECTOR* hit) override;

  // The frame's start of a shell whose effect link 0 is its life: the set-up on the first move
  // (a shell without its effect is removed), the frame speed and the link checks. False when the
  // frame goes no further (a bad step byte is reported under the source and line).
  bool Begin(const char* source, int line);
  // Drops dead effect links and a dead owner; removes the shell (false) when it had an owner that
  // is gone or when link `life` (-1 none) is empty or ended.
  bool KeepAlive(int life);
  // The shell's volumes: shape record n is {kind, sixteen floats from byte 16}; list entry n uses
  // shape n. Entry n is set on the matrix with attack entry `attack` and a new attack number.
  void SetShape(int n, uint8_t kind, std::initializer_list<float> values);
  void Arm(int n, int attack, int frames, const FMATRIX* follow);
  bool OwnerIn(int lo, int hi) const;
  bool OwnerInReaction() const { return OwnerIn(10, 18); }
  // The re-arm of a landed hit: after 30 frames entry 0 is set again with a new attack number.
  void Rearm(int attack, float step, const FMATRIX* follow, int frames);
  void EndLink(int i);

  // The boss while its work is linked (asked to end or not); null once it went. KeepAlive lets an
  // owner that ended go, and ends a shell that had one.
  CEm028* Boss() const;

  TWorkRef<CEm028> mBoss;  // checked: the boss may end and its memory go to another work
  uint8_t mHasOwner = 0;
  CEffectRef mEffect[3];
  CCollisionMgr mCollision;
  uint8_t mList[3 * COLLISION_ENTRY_BYTES] = {};
  uint8_t mShapes[3 * 80] = {};
  uint8_t mHitFlag = 0;
  float mRearmTimer = 0.0f;
  float mTimer = 0.0f;
  FMATRIX mMatrix;
};

// The pooled create of a shell of the boss in work list 9, with its owner.
template <class T>
T* Em028SpawnShell(CEm028* owner);

#include "high/work/CWorkPull.h"

template <class T>
T* Em028SpawnShell(CEm028* owner) {
  CWorkPull pull;
  T* shell = pull.Start<T>(9);
  if (shell == nullptr || !pull.End()) return nullptr;
  shell->mBoss = owner;
  shell->mHasOwner = owner != nullptr ? 1 : 0;
  return shell;
}
