// Hit marks of the enemies.
#include "game/enemy/CHitMark.h"

#include "game/core/UtilityFunc.h"
#include "game/world/IActor.h"
#include "game/world/SAttackStatus.h"
#include "high/effect/CEffectBase.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"

namespace {

constexpr int kLastType = 18;
constexpr int kLastSlashType = 7;
constexpr int kThrustLastFull = 9;  // 8 and 9: the spark and marks at one scatter point
constexpr int kThrustSpread = 10;   // each of its marks at a point of its own

// The thrust thinning: a full mark is sure after more than this many quiet frames; within the
// short gap half of the hits make nothing.
constexpr uint32_t kThrustQuiet = 60;
// Inclusive: 6 quiet frames still count as the short gap, 7 do not.
constexpr uint32_t kThrustShortGap = 6;

// Spark effects (all values).
constexpr int kSparkSlash = 28;    // types 0 to 7
constexpr int kSparkThrust = 4;    // types 8 and 9
constexpr int kSparkHeavy = 145;   // types 10 to 18
constexpr int kGuardMark = 6;      // hits that did no damage or guarded damage

// The owners whose turned mark is placed once on joint 1 and then left behind.
constexpr uint8_t kPlacedMarkOwners[] = {28, 52};

// The roll of the turned mark by attack type (16-bit angle). Types 1 to 3 stop one step short of
// the multiples of 0x2000 the heavy types 12 to 14 use.
constexpr int kRoll[kLastType + 1] = {0,       -0x1FFF, -0x3FFF, -0x5FFF, -0x8000, 0x6000, 0x4000, 0x2000, 0, 0,
                                      0,       0,       -0x2000, -0x4000, -0x6000, -0x8000, 0x6000, 0x4000, 0x2000};

// The first effect is carried by its parent once, at its start; the second follows the parent
// every frame.
struct SMaterialMark {
  int firstKind, firstNo;
  int secondKind, secondNo;
  int sound;  // -1 none
};
// Materials 1 to 6 (0 has none).
constexpr SMaterialMark kMaterial[HIT_MARK_MATERIAL_COUNT] = {
    {0, 0, 0, 0, -1},
    {EFFECT_KIND_VALUE, 535, EFFECT_KIND_GENERATOR, 426, 7},
    {EFFECT_KIND_VALUE, 534, EFFECT_KIND_VALUE, 707, 16},
    {EFFECT_KIND_VALUE, 18, EFFECT_KIND_VALUE, 303, 17},
    {EFFECT_KIND_VALUE, 536, EFFECT_KIND_GENERATOR, 425, -1},
    {EFFECT_KIND_VALUE, 534, EFFECT_KIND_VALUE, 707, -1},
    {EFFECT_KIND_VALUE, 537, EFFECT_KIND_GENERATOR, 450, -1},
};

// The comparison is strict, so a rate of exactly 100 makes no mark.
constexpr float kMaterialRateMin = 100.0f;  // a rate must be above this to mark

using Link = HitMarkLink;

// Creates the effect; `On` carries it once by the parent at its first move, `Follow` every frame.
CEffectBase* Make(int kind, int no, const FMATRIX* at, Link link = Link::None, const FMATRIX* parent = nullptr,
                  int linkMode = EFFECT_LINK_POSITION) {
  CEffectBase* effect = CEffectBase::CreateStd(kind, no, at);
  // Without a parent the requested link is dropped and the effect stays where its own matrix puts
  // it.
  if (effect == nullptr || parent == nullptr) return effect;
  if (link == Link::On) {
    effect->mpStartParentMatrix = parent;
    effect->mStartLinkMode = linkMode;
  } else if (link == Link::Follow) {
    effect->mpParentMatrix = parent;
    effect->mLinkMode = linkMode;
  }
  return effect;
}

// Called for the linked thrusts only, types 8 to 10, where it separates 8 and 9 from 10.
int SparkOf(int type) {
  if (type <= kLastSlashType) return kSparkSlash;
  if (type <= kThrustLastFull) return kSparkThrust;
  return kSparkHeavy;
}

// The attack type is the low, signed byte of the spark word.
int AttackType(const SAttackStatus* status) {
  // The higher bytes of the word are ignored: 0x030C reads as type 12. A low byte of 0xFF reads as
  // -1, which both callers reject along with types above 18.
  return static_cast<int8_t>(static_cast<uint8_t>(static_cast<uint32_t>(status->sparkDirection) & 0xFFu));
}

// Writes the position row only, so a rotation already built in the matrix survives. It has to come
// after AimMatrix or ScatterMatrix, since both start again from the unit matrix.
void SetTranslation(FMATRIX* m, const FVECTOR* at) {
  m->m[3][0] = at->x;
  m->m[3][1] = at->y;
  m->m[3][2] = at->z;
  m->m[3][3] = 1.0f;
}

// A draw of 0.5 gives 0 and one of 0.8 gives 15. Each call takes one number from the shared random
// sequence.
float Scatter() { return gMtRandom.GetFloat() * 50.0f - 25.0f; }

}  // namespace

// Only the pointers are kept, so the joints and both tables must outlive the marks made from them.
// The quiet count starts at 0, not at a value that would make the first thrust a sure full mark.
void CHitMark::Init(const IActor* owner, CBone* const* joints, const SHitMarkEffect* effects, const float* rates) {
  mpOwner = owner;
  mpJoint = joints;
  mpEffectTable = effects;
  mpRate = rates;
  mCount = 0;
}

// The joint index is not checked against a count; callers here use 0, 1 and 3. The result is the
// bone's own matrix, not a copy, which is what lets a linked effect keep following the joint.
const FMATRIX* CHitMark::JointMatrix(int joint) const {
  const CBone* bone = mpJoint != nullptr ? mpJoint[joint] : nullptr;
  return bone != nullptr ? bone->mpWorld : nullptr;
}

// A missing joint reads as the world origin.
FVECTOR CHitMark::JointPosition(int joint) const {
  const FMATRIX* m = JointMatrix(joint);
  return m != nullptr ? FVECTOR{m->m[3][0], m->m[3][1], m->m[3][2], 1.0f} : FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
}

FVECTOR CHitMark::AttackerPosition(const IActor* attacker) const {
  return attacker != nullptr ? attacker->mPos : JointPosition(0);
}

// Builds a rotation only: a tilt of 45 degrees, or 90 when steep, then the roll, then the turn
// towards the attacker. The order matters, as the roll must act on the tilted mark before the yaw
// turns it. The position stays zero, so a caller either writes the hit point with SetTranslation
// or links the effect to joint 1.
void CHitMark::AimMatrix(FMATRIX* out, int roll, bool steep, const IActor* attacker) const {
  const FVECTOR from = JointPosition(0);
  const FVECTOR to = AttackerPosition(attacker);
  // Height is left out, so an attacker above or below changes the yaw not at all.
  const FVECTOR flat{to.x - from.x, 0.0f, to.z - from.z, 0.0f};
  FVECTOR d;
  Vu0Normalize(&d, &flat);
  const int yaw = Vu0Atan2Angle16(d.x, d.z);
  Vu0UnitMatrix(out);
  Vu0RotMatrixX(out, out, steep ? VU0_PI * 0.5f : VU0_PI * 0.25f);
  Vu0RotMatrixZ(out, out, static_cast<float>(roll) * VU0_RAD_PER_ANGLE16);
  Vu0RotMatrixY(out, out, static_cast<float>(yaw) * VU0_RAD_PER_ANGLE16);
}

// Puts the mark up to about 25 units from joint 3 on each axis, with its z axis towards the
// attacker. The direction is measured from the joint itself, so the random offset moves the mark
// without turning it. Every call takes three random draws.
void CHitMark::ScatterMatrix(FMATRIX* out, const IActor* attacker) const {
  const FVECTOR joint = JointPosition(3);
  FVECTOR at = joint;
  at.x += Scatter();
  at.y += Scatter();
  at.z += Scatter();
  const FVECTOR to = AttackerPosition(attacker);
  const FVECTOR toward{to.x - joint.x, to.y - joint.y, to.z - joint.z, 0.0f};
  FVECTOR z;
  Vu0Normalize(&z, &toward);
  FVECTOR up{0.0f, 1.0f, 0.0f, 0.0f};
  Vu0UnitMatrix(out);
  Vu0AxisMatrixZY(out, &z, &up);
  SetTranslation(out, &at);
}

// Reads and clears the quiet count, so even a hit that makes nothing restarts the gap. After 61
// quiet frames the mark is full without a draw. After 30, a draw of 0.7 gives full and 0.3 small;
// after 6, the same draws give small and none.
CHitMark::Thrust CHitMark::Thin() {
  const uint32_t quiet = mCount;
  mCount = 0;
  if (quiet > kThrustQuiet) return Thrust::Full;
  const bool high = gMtRandom.GetFloat() * 100.0f > 50.0f;
  if (quiet <= kThrustShortGap) return high ? Thrust::Small : Thrust::None;
  return high ? Thrust::Full : Thrust::Small;
}

// The range comes first: the rate table holds the materials that have marks, nothing beyond.
bool CHitMark::HasMaterialMark(uint8_t material) const {
  if (material == 0 || material >= HIT_MARK_MATERIAL_COUNT || mpRate == nullptr) return false;
  return mpRate[material] > kMaterialRateMin;
}

// Indexes the material table unchecked, so callers must have passed HasMaterialMark first.
// Materials 4 to 6 have marks but no sound.
void CHitMark::PlayMaterialSound(uint8_t material, const FVECTOR* hit) const {
  const int sound = kMaterial[material].sound;
  if (sound < 0 || mpOwner == nullptr || hit == nullptr) return;
  UtilPlayEnemySe(static_cast<uint32_t>(sound), hit, static_cast<int8_t>(mpOwner->mId), 0, 1);
}

void CHitMark::MaterialMarks(uint8_t material, const FMATRIX* at, const FVECTOR* hit) const {
  if (!HasMaterialMark(material)) return;
  const SMaterialMark& mark = kMaterial[material];
  const FMATRIX* joint = JointMatrix(1);
  Make(mark.firstKind, mark.firstNo, at, Link::On, joint);
  Make(mark.secondKind, mark.secondNo, at, Link::Follow, joint);
  PlayMaterialSound(material, hit);
}

void CHitMark::MaterialMarksLink(uint8_t material, const FVECTOR* hit, const FMATRIX* parent) const {
  if (!HasMaterialMark(material)) return;
  FVECTOR at{hit->x, hit->y, hit->z, 1.0f};
  // The whole-matrix link applies the parent to the effect, so the world hit point is first taken
  // into the parent's space; otherwise the parent would count twice. With a parent moved by 100 in
  // x, a hit at x 130 becomes 30. Without a parent the point stays in world space.
  if (parent != nullptr) {
    FMATRIX inverse;
    Vu0InverseMatrix(&inverse, parent);
    Vu0ApplyMatrix(&at, &inverse, &at);
  }
  FMATRIX m;
  Vu0UnitMatrix(&m);
  SetTranslation(&m, &at);
  const SMaterialMark& mark = kMaterial[material];
  Make(mark.firstKind, mark.firstNo, &m, Link::On, parent, EFFECT_LINK_WHOLE);
  Make(mark.secondKind, mark.secondNo, &m, Link::Follow, parent, EFFECT_LINK_WHOLE);
  // The sound takes the untouched world hit point, not the local one.
  PlayMaterialSound(material, hit);
}

void CHitMark::TableMark(int entry, const FMATRIX* at, HitMarkLink link) const {
  if (mpEffectTable == nullptr) return;
  const SHitMarkEffect& e = mpEffectTable[entry];
  Make(e.kind, e.no, at, link, JointMatrix(1));
}

void CHitMark::SetMark(int kind, const FVECTOR* hit, const SAttackStatus* status, const IActor* attacker) {
  if (hit == nullptr || status == nullptr) return;
  const uint8_t material = status->attackClass;
  const uint8_t hitClass = status->hitType;
  FMATRIX m;
  if (kind == HIT_MARK_GUARDED_DAMAGE || kind == HIT_MARK_NO_DAMAGE) {
    // The damage record calls only for hit classes 0 and 1.
    if (hitClass == 0) {
      ScatterMatrix(&m, attacker);
    } else if (hitClass == 1) {
      AimMatrix(&m, 0, true, attacker);
      SetTranslation(&m, hit);
    } else {
      return;
    }
    Make(EFFECT_KIND_VALUE, kGuardMark, &m);
    // Only guarded damage of hit class 0 adds the material marks; the owner's effect table is not
    // used for either guard kind.
    if (kind == HIT_MARK_GUARDED_DAMAGE && hitClass == 0) MaterialMarks(material, &m, hit);
    return;
  }
  if (kind != HIT_MARK_DAMAGE) return;

  const int type = AttackType(status);
  if (type < 0 || type > kLastType) return;
  const bool materials = hitClass == 0;
  // The turned mark follows joint 1 unless the owner is one of the placed ones.
  Link turned = Link::Follow;
  if (mpOwner != nullptr) {
    for (uint8_t id : kPlacedMarkOwners) {
      if (mpOwner->mId == id) turned = Link::On;
    }
  }
  if (type <= kLastSlashType) {
    AimMatrix(&m, kRoll[type], false, attacker);
    // The matrix has no position of its own here; the link to joint 1 supplies it.
    Make(EFFECT_KIND_VALUE, kSparkSlash, &m, Link::On, JointMatrix(1));
    if (materials) MaterialMarks(material, &m, hit);
    TableMark(HIT_MARK_ENTRY_TURNED, &m, turned);
    return;
  }
  if (type <= kThrustLastFull) {
    // The scatter point is drawn before the thinning, so a thrust that makes nothing still uses
    // three draws. Type 10 below thins first and then uses none of them.
    ScatterMatrix(&m, attacker);
    const Thrust thrust = Thin();
    if (thrust == Thrust::None) return;
    // A small mark loses the spark but keeps the material marks and takes the small table entry.
    if (thrust == Thrust::Full) Make(EFFECT_KIND_VALUE, kSparkThrust, &m);
    if (materials) MaterialMarks(material, &m, hit);
    TableMark(thrust == Thrust::Full ? HIT_MARK_ENTRY_FULL : HIT_MARK_ENTRY_SMALL, &m, Link::None);
    return;
  }
  if (type == kThrustSpread) {
    const Thrust thrust = Thin();
    if (thrust == Thrust::None) return;
    ScatterMatrix(&m, attacker);
    // Unlike types 8 and 9, the spark is made for a small mark too; the thinning only picks the
    // table entry.
    Make(EFFECT_KIND_VALUE, kSparkHeavy, &m);
    AimMatrix(&m, 0, false, attacker);
    if (materials) MaterialMarks(material, &m, hit);
    // A second scatter gives the table mark a point apart from the spark's.
    ScatterMatrix(&m, attacker);
    TableMark(thrust == Thrust::Full ? HIT_MARK_ENTRY_FULL : HIT_MARK_ENTRY_SMALL, &m, Link::None);
    return;
  }
  // Types 11 to 18: the spark sits at a scatter point, while the marks after it use the rolled
  // matrix and take their place from joint 1.
  ScatterMatrix(&m, attacker);
  Make(EFFECT_KIND_VALUE, kSparkHeavy, &m);
  AimMatrix(&m, kRoll[type], false, attacker);
  if (materials) MaterialMarks(material, &m, hit);
  TableMark(HIT_MARK_ENTRY_TURNED, &m, turned);
}

// Places the effects at the hit point instead of around the joints, and attaches only the material
// marks to the parent. The hit class is not read, so material marks depend on the kind and the
// material's rate alone.
void CHitMark::SetMarkLink(int kind, const FVECTOR* hit, const SAttackStatus* status, const IActor* attacker,
                           const FMATRIX* parent) {
  if (hit == nullptr || status == nullptr) return;
  const uint8_t material = status->attackClass;
  FMATRIX m;
  if (kind == HIT_MARK_GUARDED_DAMAGE || kind == HIT_MARK_NO_DAMAGE) {
    ScatterMatrix(&m, attacker);
    // Replaces the scattered position but keeps the facing towards the attacker.
    SetTranslation(&m, hit);
    Make(EFFECT_KIND_VALUE, kGuardMark, &m);
    if (kind == HIT_MARK_GUARDED_DAMAGE) MaterialMarksLink(material, hit, parent);
    return;
  }
  if (kind != HIT_MARK_DAMAGE) return;

  const int type = AttackType(status);
  if (type < 0 || type > kLastType) return;
  const Link none = Link::None;
  if (type <= kLastSlashType) {
    AimMatrix(&m, kRoll[type], false, attacker);
    SetTranslation(&m, hit);
    Make(EFFECT_KIND_VALUE, kSparkSlash, &m);
    MaterialMarksLink(material, hit, parent);
    TableMark(HIT_MARK_ENTRY_TURNED, &m, none);
    return;
  }
  // Type 10 is handled with 8 and 9 here, all at the hit point, and its spark too is made only for
  // a full mark.
  if (type <= kThrustSpread) {
    ScatterMatrix(&m, attacker);
    SetTranslation(&m, hit);
    const Thrust thrust = Thin();
    if (thrust == Thrust::None) return;
    if (thrust == Thrust::Full) Make(EFFECT_KIND_VALUE, SparkOf(type), &m);
    MaterialMarksLink(material, hit, parent);
    TableMark(thrust == Thrust::Full ? HIT_MARK_ENTRY_FULL : HIT_MARK_ENTRY_SMALL, &m, none);
    return;
  }
  ScatterMatrix(&m, attacker);
  SetTranslation(&m, hit);
  Make(EFFECT_KIND_VALUE, kSparkHeavy, &m);
  // A second scatter point is drawn and left unused; the draws keep the random sequence of the
  // marks as it always was.
  FMATRIX unused;
  ScatterMatrix(&unused, attacker);
  MaterialMarksLink(material, hit, parent);
  // The matrix still holds the spark's facing, so it is rebuilt with the roll of the type before
  // the turned mark.
  AimMatrix(&m, kRoll[type], false, attacker);
  SetTranslation(&m, hit);
  TableMark(HIT_MARK_ENTRY_TURNED, &m, none);
}
