#pragma once
// The marks of a hit on an enemy: a spark, a slash or impact mark turned along the attack, and the
// effects and sounds of the material the attack is made of. Every enemy owns one; its damage record
// calls SetMark (through ShowMark) on every hit, and the larger enemies' damage handlers call
// SetMarkLink so that the marks stick to the body part that was hit. The spawner only creates
// effect works and plays sounds; it keeps no list of what it made.
#include <cstddef>
#include <cstdint>

#include "game/world/CDamage.h"
#include "low/Vu0.h"

class CBone;
class IActor;
struct SAttackStatus;

// One entry of an enemy's effect table (4 bytes): the effect's kind (0 particle, 1 effect,
// 2 generator, 3 value) and number.
struct SHitMarkEffect {
  uint8_t kind;    // 0
  uint8_t unused;  // 1
  uint16_t no;     // 2
};
static_assert(sizeof(SHitMarkEffect) == 4 && offsetof(SHitMarkEffect, no) == 2);

// The entries of the effect table the spawner reads.
enum : int {
  HIT_MARK_ENTRY_TURNED = 0,  // the turned mark of the slashes and blows
  HIT_MARK_ENTRY_FULL = 2,    // the full mark of the thrusts (attack types 8 to 10)
  HIT_MARK_ENTRY_SMALL = 8,   // the small mark of the thrusts
  HIT_MARK_ENTRY_COUNT = 9,
};

// What the damage record asks for: a hit that did damage, one that did damage through the guarded
// path, one that did none.
enum : int {
  HIT_MARK_DAMAGE = 0,
  HIT_MARK_GUARDED_DAMAGE = 1,
  HIT_MARK_NO_DAMAGE = 2,
};

// How a mark hangs on its joint or part: not at all, carried once by it at its first move, or
// following it every frame.
enum class HitMarkLink : uint8_t { None, On, Follow };

// Materials 1 to 6 have marks; the rate table holds one float per material 0 to 6.
constexpr int HIT_MARK_MATERIAL_COUNT = 7;

class CHitMark : public IHitMark {
 public:
  CHitMark() = default;
  ~CHitMark() override = default;

  // The owner (its enemy id goes with the sounds), its joint list (the world matrices of joints 0,
  // 1 and 3 are read: aim, attachment, scatter), its effect table (at least entry 8) and its rate
  // table (a material marks when its rate is above 100). The thrust counter starts at 0.
  void Init(const IActor* owner, CBone* const* joints, const SHitMarkEffect* effects, const float* rates);
  // Once a frame: the frames since the last thrust mark.
  void Update() { ++mCount; }

  // The marks of a hit at `hit` by the attacker (only its position is read; none counts as
  // standing on joint 0). Another kind makes nothing.
  void SetMark(int kind, const FVECTOR* hit, const SAttackStatus* status, const IActor* attacker);
  // The same for a hit on a body part whose world matrix is `parent` (null: none): every mark is
  // placed at the hit point, the material marks stick to the part.
  void SetMarkLink(int kind, const FVECTOR* hit, const SAttackStatus* status, const IActor* attacker,
                   const FMATRIX* parent);
  // The damage record's entry.
  void ShowMark(int kind, const FVECTOR* hit, const SAttackStatus* status, IActor* attacker) override {
    SetMark(kind, hit, status, attacker);
  }

  uint32_t GetCount() const { return mCount; }

 private:
  enum class Thrust { None, Small, Full };

  // The thrust thinning: draws once unless more than 60 frames passed; the counter restarts.
  Thrust Thin();
  const FMATRIX* JointMatrix(int joint) const;
  FVECTOR JointPosition(int joint) const;
  FVECTOR AttackerPosition(const IActor* attacker) const;
  // Tilted about X by 45 degrees (90 with `steep`), rolled about Z, turned about Y toward the
  // attacker as seen from joint 0; no translation.
  void AimMatrix(FMATRIX* out, int roll, bool steep, const IActor* attacker) const;
  void ScatterMatrix(FMATRIX* out, const IActor* attacker) const;
  // The material's two effects and its sound: at `at`, the first on joint 1, the second following
  // it.
  void MaterialMarks(uint8_t material, const FMATRIX* at, const FVECTOR* hit) const;
  // The same at the hit point with identity axes, carried into the parent's frame and stuck to it.
  void MaterialMarksLink(uint8_t material, const FVECTOR* hit, const FMATRIX* parent) const;
  bool HasMaterialMark(uint8_t material) const;
  void PlayMaterialSound(uint8_t material, const FVECTOR* hit) const;
  // An entry of the effect table at `at`, hung on joint 1 by the link.
  void TableMark(int entry, const FMATRIX* at, HitMarkLink link) const;

  const IActor* mpOwner = nullptr;
  CBone* const* mpJoint = nullptr;
  const SHitMarkEffect* mpEffectTable = nullptr;
  const float* mpRate = nullptr;
  uint32_t mCount = 0;
};
