#pragma once
// The shells of the group enemies: CEm017Shl00, the effect holder of a promotion or a drop-in;
// CEm019Shl00, id 37's shot that circles its owner and then flies out along a diagonal;
// CEm020Shl00, id 38's ground wave along an axis; CEm022Shl00, id 40's growing blast. Each keeps
// its owner and ends with it (at its next frame), when its time runs out or when it hits.
#include <cstdint>

#include "game/enemy/EmSub.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CShell.h"
#include "high/collision/CCollision.h"
#include "high/effect/CEffectRef.h"
#include "low/Vu0.h"

class CEm017;

constexpr int EM017_SHELL_WORK_LIST = 9;

// What the four shells share: the owner, the transform, the effect, and a collision of one list
// entry and one shape record of their own.
class CEm017ShellBase : public CShell {
 public:
  CEm017ShellBase();
  ~CEm017ShellBase() override = default;

  void OnExit() override {}
  void Draw() override {}
  void PostMove() override {}
  void PreMove() override {}
  void OnKillRequest() override;

  CEm017* Owner() const;
  uint8_t SubStep() const { return mStep[1]; }
  const CCollisionMgr& Collision() const { return mCollision; }
  // The first volume's result bits (0 without a volume).
  uint32_t HitBits() const;
  float ShapeFloat(int offset) const;

  SEmSubTransform mTransform{};
  CCollisionMgr mCollision;
  uint8_t mListEntry[COLLISION_ENTRY_BYTES] = {};
  uint8_t mShape[COLLISION_SHAPE_BYTES] = {};
  CEffectRef mEffect;
  float mLife = 0.0f;
  bool mHasCollision = true;

 protected:
  // The owner check, the work speed and the effect's end; false when the shell has ended.
  bool BeginFrame();
  // The list entry and shape of the class, registered for good with the attack-status entry.
  void Arm(uint8_t entryFlags, uint8_t shapeKind, std::initializer_list<float> floats, const SAttackStatus* table,
           int count, int entry, uint32_t hitMask);
  void SetShapeFloat(int offset, float value);
  CEffectBase* Follow(int no, int link);
  void EffectHere(int no);
};

class CEm017Shl00 : public CEm017ShellBase {
 public:
  // Mode 0 promotion, 1 drop-in; the caller sets it up.
  static CEm017Shl00* Create(CEm017* owner, int mode, int arg);
  void Setup() override;
  void Move() override;

  int32_t mMode = 0;
  int32_t mArg = 0;
};

class CEm019Shl00 : public CEm017ShellBase {
 public:
  static CEm019Shl00* Create(CEm017* owner, int index, int level);
  void Setup() override;
  void Move() override;

  float mOrbit = 0.0f;
  float mScale = 1.0f;
  int32_t mIndex = 0;
  int32_t mLevel = 0;
  int16_t mDirYaw = 0;
};

class CEm020Shl00 : public CEm017ShellBase {
 public:
  static CEm020Shl00* Create(CEm017* owner, int index);
  void Setup() override;
  void Move() override;

  int32_t mIndex = 0;

 private:
  FVECTOR BonePos() const;
};

class CEm022Shl00 : public CEm017ShellBase {
 public:
  static CEm022Shl00* Create(CEm017* owner, int arg1, int arg2);
  void Setup() override;
  void Move() override;

  int32_t mArg[2] = {};
};
