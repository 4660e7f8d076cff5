// The collision frame of a mission room: the pool, the lists and the frame's resolution.
#include "game/world/CCollisionGame.h"

#include <cmath>
#include <cstddef>
#include <utility>

#include "game/world/CActor.h"
#include "game/core/CAppli.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CCollisionScr.h"
#include "game/core/CEventMissionLight.h"
#include "game/core/CGameMediator.h"
#include "low/KernelAssert.h"
#include "low/KernelPoison.h"
#include "low/KernelProbe.h"

namespace {

constexpr char SOURCE[] = "game/CCollisionGame";
// A manager whose bodies moved farther than this recomputes its shapes.
constexpr float MOVED_EPSILON = 0.001f;
constexpr int CARRY_GROUPS[] = {0, 2, 4};
constexpr int CARRIER_LISTS[] = {4, 2};
// Group 5 has no body pass of its own; its bodies are met as partners of the other groups. It does
// have an attack pass.
constexpr int BODY_ORDER[] = {4, 3, 2, 1, 0};
constexpr int ATTACK_ORDER[] = {5, 4, 3, 2, 1, 0};

uint32_t Bit(uint32_t n) { return 1u << n; }
// The three kinds of a group lie side by side, so a list index holds both: index / 3 is the group
// and index % 3 the kind, which CheckSegment uses to pick the link to follow.
int AttackList(int group) { return 3 * group + COLLISION_LIST_ATTACK; }
int DefenceList(int group) { return 3 * group + COLLISION_LIST_DEFENCE; }
int BodyList(int group) { return 3 * group + COLLISION_LIST_PUSH; }

bool Registered(const CCollision* c) { return c->mState == COLLISION_STATE_REGISTERED; }
// The cast is unchecked: the owner of a volume that is pushed or carried must be a CCollisionMgr.
CCollisionMgr* Manager(const CCollision* c) { return static_cast<CCollisionMgr*>(c->mpOwner); }

FVECTOR Sub(const FVECTOR& a, const FVECTOR& b) { return FVECTOR{a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
float Length(const FVECTOR& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
FVECTOR Unit(const FVECTOR& v) {
  FVECTOR out;
  Vu0UnitVector(&out, &v);
  return out;
}

// The two volumes' bounding spheres overlap.
bool Near(const CCollision* a, const CCollision* b) {
  // Spheres that just touch do not count, as the comparison is strict.
  return Vu0Distance(&a->mCentre, &b->mCentre) < a->mBoundRadius + b->mBoundRadius;
}

// Compares exactly, with no tolerance, so the slightest change of a platform counts as movement.
bool MatrixMoved(const FMATRIX& a, const FMATRIX& b) {
  for (int r = 0; r < 4; ++r) {
    for (int k = 0; k < 4; ++k) {
      if (a.m[r][k] != b.m[r][k]) return true;
    }
  }
  return false;
}

// A gimmick body and a body of groups 0-3 meet only when the gimmick does not ignore that group.
bool GimmickIgnores(const CCollision* p, int groupP, const CCollision* q, int groupQ) {
  // Two gimmicks, or a gimmick and a body of group 5, pass both tests and are not ignored here.
  if (groupP == 4 && groupQ < 4) return (p->mIgnoreBits & kCollisionIgnoreBits[groupQ]) != 0;
  if (groupQ == 4 && groupP < 4) return (q->mIgnoreBits & kCollisionIgnoreBits[groupP]) != 0;
  return false;
}

// The handle that takes the hits of a volume: its user's, else its actor's.
ICollisionHandle* Handle(const CCollision* c) {
  if (c->mpUser != nullptr) return c->mpUser;
  return c->mpActor;
}

}  // namespace

namespace {
// The bytes of a volume that stay readable while it is free: its state and attack number.
constexpr size_t kFreeReadable = offsetof(CCollision, mResult);
static_assert(kFreeReadable == 8, "the state bytes and the attack number fill the first eight bytes");
}  // namespace

CCollisionGame::CCollisionGame() {
  for (CCollision& c : mPool) {
    // Reset writes the volume, so it has to come before MarkFree poisons it.
    c.Reset();
    c.mState = COLLISION_STATE_FREE;
    MarkFree(&c);
  }
  BeginFrame();
}

CCollisionGame::~CCollisionGame() {
  // The volumes' own ends write them.
  KernelUnpoison(mPool, sizeof mPool);
  // The scenery is told of the end so that it does not go on using this object.
  if (mpScenery != nullptr) mpScenery->ForgetCollisionGame(this);
}

void CCollisionGame::MarkFree(CCollision* volume) {
  KernelPoison(reinterpret_cast<const uint8_t*>(volume) + kFreeReadable, sizeof(CCollision) - kFreeReadable);
}

// Takes the first free volume and makes its memory accessible again before anything is written. It
// is in no list until Entry files it. A volume released this frame is not available before
// EndFrame frees it. A full pool is reported and gives null.
CCollision* CCollisionGame::GetCollision() {
  for (CCollision& c : mPool) {
    if (c.mState == COLLISION_STATE_FREE) {
      KernelUnpoison(&c, sizeof c);
      c.mState = COLLISION_STATE_TAKEN;
      return &c;
    }
  }
  KernelAssertMsg(false, "false", "CCollision Get Err", SOURCE, __LINE__);
  return nullptr;
}

void CCollisionGame::Entry(CCollision* volume, int group, uint8_t listMask) {
  // Once filed, a volume is REGISTERED, so a second Entry in the same frame does nothing. Linking
  // it twice into one list could make the list run in a circle.
  if (volume->mState != COLLISION_STATE_TAKEN || volume->mpEntry == nullptr) return;
  if (!KernelAssert(group >= 0 && group < COLLISION_GROUP_COUNT, "false", SOURCE, __LINE__)) return;
  // The caller's mask can hold back kinds that the entry would allow, for example to file a volume
  // for pushing alone.
  const uint8_t flags = volume->mpEntry[0] & listMask;
  // The sweep of a fast sphere is for volumes filed as attacks alone.
  volume->mSweep = 0;
  if (flags & COLLISION_ENTRY_ATTACK) {
    // Volumes go in at the head, so the last one filed is visited first. Each kind has its own
    // link, which lets one volume stand in three lists at once.
    volume->mpNext[COLLISION_LIST_ATTACK] = mpHeads[AttackList(group)];
    mpHeads[AttackList(group)] = volume;
    volume->mSweep = 1;
  }
  if (flags & COLLISION_ENTRY_DEFENCE) {
    volume->mpNext[COLLISION_LIST_DEFENCE] = mpHeads[DefenceList(group)];
    mpHeads[DefenceList(group)] = volume;
    volume->mSweep = 0;
  }
  if (flags & COLLISION_ENTRY_PUSH) {
    volume->mpNext[COLLISION_LIST_PUSH] = mpHeads[BodyList(group)];
    mpHeads[BodyList(group)] = volume;
    volume->mSweep = 0;
  }
  // Called after the lists are chosen, when mSweep has its final value for the frame.
  volume->Update();
  volume->mState = COLLISION_STATE_REGISTERED;
}

// Empties the lists and takes registered volumes back to TAKEN, so each has to be filed again with
// Entry to take part in the new frame. Old links may remain in the volumes, but they are reached
// from the heads alone, and Entry rewrites those it uses.
void CCollisionGame::BeginFrame() {
  const KernelProbeScope probe(KERNEL_PROBE_COLLISION);
  for (CCollision*& head : mpHeads) head = nullptr;
  for (CCollision& c : mPool) {
    if (c.mState == COLLISION_STATE_REGISTERED) c.mState = COLLISION_STATE_TAKEN;
  }
}

bool CCollisionGame::EventScenePlaying() const {
  return RoomEventScenePlaying();
}

// Resolves the frame in a fixed order: platforms carry first, then bodies push each other and meet
// the scenery, and attacks come last so that they are tested where the bodies ended up. Result
// bits are cleared first because the passes add to them.
void CCollisionGame::EndFrame() {
  const KernelProbeScope probe(KERNEL_PROBE_COLLISION);
  mResolving = 1;
  for (CCollision& c : mPool) {
    if (Registered(&c)) c.mResult = 0;
  }
  for (const int group : CARRIER_LISTS) CarryPass(group);
  for (const int group : BODY_ORDER) BodyPass(group);
  // While an event scene plays, bodies still push but no attack is tested.
  if (!EventScenePlaying()) {
    for (const int group : ATTACK_ORDER) AttackPass(group);
  }
  for (CCollision& c : mPool) {
    if (Registered(&c)) {
      // Stored after all passes: the next CarryPass measures a platform's movement against this
      // matrix, and a sphere's scenery test starts from this centre.
      c.mPrevCentre = c.mCentre;
      c.mPrevMatrix = c.mMatrix;
    } else if (c.mState == COLLISION_STATE_RELEASED) {
      // Released volumes may still be linked in this frame's lists, so they are not handed back to
      // the pool until the passes are over. The links are cleared before poisoning makes them
      // unreachable.
      c.mState = COLLISION_STATE_FREE;
      c.ClearLinks();
      MarkFree(&c);
    }
  }
  mResolving = 0;
}

// ---- carrying ----

void CCollisionGame::CarryPass(int group) {
  for (CCollision* p = mpHeads[BodyList(group)]; p != nullptr; p = p->mpNext[COLLISION_LIST_PUSH]) {
    // A platform at rest is skipped, since it has no movement to pass on.
    if (!Registered(p) || !p->mCarry || !MatrixMoved(p->mMatrix, p->mPrevMatrix)) continue;
    FMATRIX inverse;
    Vu0InverseMatrix(&inverse, &p->mPrevMatrix);
    FMATRIX move;
    // This frame's matrix times the inverse of the last one is the platform's movement alone: if
    // it only slid 2 units along x, the product is that shift, whatever way the platform faces.
    Vu0MulMatrix(&move, &p->mMatrix, &inverse);
    for (const int h : CARRY_GROUPS) {
      // Both sides have to agree: this body's mask must name the other group and, below, the
      // other's mask this one.
      if (!(p->mHitMask & Bit(COLLISION_BIT_BODY + h))) continue;
      for (CCollision* q = mpHeads[BodyList(h)]; q != nullptr; q = q->mpNext[COLLISION_LIST_PUSH]) {
        if (q == p || !Registered(q) || q->mpOwner == p->mpOwner) continue;
        if (!(q->mHitMask & Bit(COLLISION_BIT_BODY + group))) continue;
        // Only what stands on the platform rides it.
        if (q->mCentre.y < p->mCentre.y) continue;
        FVECTOR contact;
        if (!CheckShapes(p, q, &contact)) continue;
        CCollisionMgr* carried = Manager(q);
        // Every correction matrix of the carried manager gets the movement, so all that it moves
        // stays together. The shapes are rebuilt at once so that later tests see the new place.
        for (FMATRIX& correction : carried->mCorrection) Vu0MulMatrix(&correction, &move, &correction);
        carried->UpdateShapes();
      }
    }
  }
}

// ---- bodies ----

void CCollisionGame::Push(CCollision* p, CCollision* q, int groupP, int groupQ) {
  // Asks mPush for the separating move of each side and applies both. False means there is nothing
  // to separate, and no result bit is set.
  FVECTOR moveP, moveQ;
  if (!mPush.Push(p, q, &moveP, &moveQ)) return;
  p->MoveMatrix(&moveP, 0);
  q->MoveMatrix(&moveQ, 0);
  // What a gimmick pushes is also the stage's doing.
  if (groupP == 4) q->MoveMatrix(&moveQ, 1);
  if (groupQ == 4) p->MoveMatrix(&moveP, 1);
  // A move below the threshold is still entered in the matrix; just the rebuilding of the shapes
  // is saved.
  if (Length(moveP) > MOVED_EPSILON) Manager(p)->UpdateShapes();
  if (Length(moveQ) > MOVED_EPSILON) Manager(q)->UpdateShapes();
  // Each side records the group of the other, not its own.
  p->mResult |= Bit(COLLISION_BIT_BODY + groupQ);
  q->mResult |= Bit(COLLISION_BIT_BODY + groupP);
}

// A pair whose groups both have a pass can come up twice, once from each side. The second time it
// is tested with the positions that the first left behind.
void CCollisionGame::BodyPass(int group) {
  for (CCollision* p = mpHeads[BodyList(group)]; p != nullptr; p = p->mpNext[COLLISION_LIST_PUSH]) {
    if (!Registered(p)) continue;
    for (int h = 0; h < COLLISION_GROUP_COUNT; ++h) {
      if (!(p->mHitMask & Bit(COLLISION_BIT_BODY + h))) continue;
      for (CCollision* q = mpHeads[BodyList(h)]; q != nullptr; q = q->mpNext[COLLISION_LIST_PUSH]) {
        // Volumes of the same owner do not meet, or the parts of one actor would push each other
        // apart.
        if (q == p || !Registered(q) || q->mpOwner == p->mpOwner) continue;
        if (!(q->mHitMask & Bit(COLLISION_BIT_BODY + group)) || GimmickIgnores(p, group, q, h)) continue;
        // Two bodies with weight are pushed apart. If either weight is 0 the contact is just
        // recorded and nobody moves.
        if (p->mPushWeight != 0 && q->mPushWeight != 0) {
          Push(p, q, group, h);
          continue;
        }
        FVECTOR contact;
        if (!CheckShapes(p, q, &contact)) continue;
        // A segment is cut back to the contact, so later partners meet only what remains of it.
        if (p->mWorldKind == COLLISION_KIND_LINE) p->mWorld.line.start = contact;
        if (q->mWorldKind == COLLISION_KIND_LINE) q->mWorld.line.start = contact;
        p->mResult |= Bit(COLLISION_BIT_BODY + h);
        q->mResult |= Bit(COLLISION_BIT_BODY + group);
      }
    }
    // Comes after this body's pushes, so that one into a wall is answered in the same turn.
    if (p->mHitMask & Bit(COLLISION_BIT_SCENERY)) SceneryTest(p, group);
  }
}

void CCollisionGame::SceneryTest(CCollision* body, int group) {
  if (mpScenery == nullptr) return;
  const uint32_t ignore = kCollisionIgnoreBits[group];
  const bool pushes = body->mPushWeight != 0;
  FVECTOR move{};
  bool moved = false;
  switch (body->mWorldKind) {
    case COLLISION_KIND_LINE: {
      if (!pushes) {
        if (mpScenery->HitSegment(&body->mWorld.line, ignore)) body->mResult |= Bit(COLLISION_BIT_SCENERY);
        return;
      }
      const FVECTOR before = body->mWorld.line.start;
      moved = mpScenery->PushSegment(&body->mWorld.line, ignore);
      move = Sub(body->mWorld.line.start, before);
      break;
    }
    case COLLISION_KIND_SPHERE: {
      if (!pushes) {
        if (mpScenery->HitSphere(&body->mWorld.sphere, ignore)) body->mResult |= Bit(COLLISION_BIT_SCENERY);
        return;
      }
      const FVECTOR before = body->mWorld.sphere.centre;
      // The centre of the last frame goes in as well, giving the scenery both ends of the sphere's
      // path.
      moved = mpScenery->MoveSphere(&body->mWorld.sphere, &body->mPrevCentre, ignore);
      move = Sub(body->mWorld.sphere.centre, before);
      break;
    }
    case COLLISION_KIND_POINT:
    case COLLISION_KIND_BOX:
    case COLLISION_KIND_CAPSULE:
    case COLLISION_KIND_TRIANGLE:
    case COLLISION_KIND_CYLINDER:
      return;
    default:
      KernelAssert(false, "false", SOURCE, __LINE__);
      return;
  }
  if (!moved) return;
  // So far just the world shape has moved. Entering the move in the matrices carries it over to
  // the owner, and the shapes are then rebuilt from there. It is entered twice, as with a
  // gimmick's push, because the stage caused it.
  body->MoveMatrix(&move, 0);
  body->MoveMatrix(&move, 1);
  Manager(body)->UpdateShapes();
  body->mResult |= Bit(COLLISION_BIT_SCENERY);
}

// ---- attacks ----

void CCollisionGame::AttackPass(int group) {
  for (CCollision* a = mpHeads[AttackList(group)]; a != nullptr; a = a->mpNext[COLLISION_LIST_ATTACK]) {
    if (!Registered(a)) continue;
    // A partner left from an earlier frame would otherwise be struck again after the loops.
    a->mpHitPartner = nullptr;
    for (int h = 0; h < COLLISION_GROUP_COUNT; ++h) {
      if (!(a->mHitMask & Bit(COLLISION_BIT_ATTACK + h))) continue;
      for (CCollision* d = mpHeads[DefenceList(h)]; d != nullptr; d = d->mpNext[COLLISION_LIST_DEFENCE]) {
        // The defender's mask has to accept the attacker's group. Attack bits for a defender start
        // at bit 0, so group 2 needs bit 2, while the attacker's own mask counts from
        // COLLISION_BIT_ATTACK.
        if (!Registered(d) || d->mpOwner == a->mpOwner || !(d->mHitMask & Bit(group))) continue;
        FVECTOR contact;
        if (!CheckShapes(a, d, &contact)) continue;
        a->mHitPoint = contact;
        d->mHitPoint = contact;
        // The rest of this pass sees only the part of a segment beyond the hit.
        if (a->mWorldKind == COLLISION_KIND_LINE) a->mWorld.line.start = contact;
        a->mResult |= Bit(COLLISION_BIT_ATTACK + h);
        d->mResult |= Bit(group);
        // An attack with a single target just notes the defender, and a later hit replaces it.
        // Other attacks report each defender at once. Without an attack status the hit is recorded
        // but no handle is called.
        if (a->mSingleTarget) {
          a->mpHitPartner = d;
        } else if (ICollisionHandle* handle = Handle(d); handle != nullptr && a->mpAttackStatus != nullptr) {
          handle->OnHitDefense(a, d);
        }
      }
    }
    // The single target is reported once, after all groups have been tried, when no further
    // defender can replace it.
    CCollision* target = a->mpHitPartner;
    if (target == nullptr || a->mpAttackStatus == nullptr) continue;
    if (ICollisionHandle* handle = Handle(target)) handle->OnHitDefense(a, target);
  }
}

// ---- shape tests ----

bool CCollisionGame::CheckShapes(const CCollision* a, const CCollision* b, FVECTOR* contact) {
  // Ordering the two by kind means each pair needs one case: sphere against line becomes line
  // against sphere. The contact is one point shared by both, so the swap does not matter to the
  // caller.
  if (a->mWorldKind > b->mWorldKind) std::swap(a, b);
  const CCollision::WorldShape& x = a->mWorld;
  const CCollision::WorldShape& y = b->mWorld;
  const CCollisionCalc& calc = gCollisionCalc;
  // Kind times the number of kinds plus the second kind gives each pair its own value. Near is a
  // cheap rejection before the costlier tests; pairs with a triangle or cylinder go straight to
  // theirs.
  switch (a->mWorldKind * COLLISION_KIND_COUNT + b->mWorldKind) {
    case COLLISION_KIND_POINT * COLLISION_KIND_COUNT + COLLISION_KIND_SPHERE:
      return calc.CheckPointSphere(&x.point, &y.sphere, contact);
    case COLLISION_KIND_POINT * COLLISION_KIND_COUNT + COLLISION_KIND_BOX:
      return calc.CheckPointBox(&x.point, &y.box, contact);
    case COLLISION_KIND_POINT * COLLISION_KIND_COUNT + COLLISION_KIND_CAPSULE:
      return calc.CheckPointCapsule(&x.point, &y.capsule, contact);
    case COLLISION_KIND_LINE * COLLISION_KIND_COUNT + COLLISION_KIND_LINE:
      return Near(a, b) && calc.CheckSegmentSegment(&x.line, &y.line, contact);
    case COLLISION_KIND_LINE * COLLISION_KIND_COUNT + COLLISION_KIND_SPHERE:
      return Near(a, b) && calc.CheckSegmentSphere(&x.line, &y.sphere, contact);
    case COLLISION_KIND_LINE * COLLISION_KIND_COUNT + COLLISION_KIND_BOX:
      return Near(a, b) && calc.CheckSegmentBox(&x.line, &y.box, contact, nullptr);
    case COLLISION_KIND_LINE * COLLISION_KIND_COUNT + COLLISION_KIND_CAPSULE:
      return Near(a, b) && calc.CheckSegmentCapsule(&x.line, &y.capsule, contact);
    case COLLISION_KIND_LINE * COLLISION_KIND_COUNT + COLLISION_KIND_TRIANGLE:
      return calc.CheckSegmentTriangle(&x.line, &y.triangle, contact);
    case COLLISION_KIND_LINE * COLLISION_KIND_COUNT + COLLISION_KIND_CYLINDER:
      return calc.CheckSegmentCylinder(&x.line, &y.cylinder, contact);
    case COLLISION_KIND_SPHERE * COLLISION_KIND_COUNT + COLLISION_KIND_SPHERE:
      return calc.CheckSphereSphere(&x.sphere, &y.sphere, contact);
    case COLLISION_KIND_SPHERE * COLLISION_KIND_COUNT + COLLISION_KIND_BOX:
      return Near(a, b) && calc.CheckSphereBox(&y.box, &x.sphere, contact);
    case COLLISION_KIND_SPHERE * COLLISION_KIND_COUNT + COLLISION_KIND_CAPSULE:
      return Near(a, b) && calc.CheckSphereCapsule(&x.sphere, &y.capsule, contact);
    case COLLISION_KIND_SPHERE * COLLISION_KIND_COUNT + COLLISION_KIND_TRIANGLE:
      return calc.CheckSphereTriangle(&x.sphere, &y.triangle, contact);
    case COLLISION_KIND_SPHERE * COLLISION_KIND_COUNT + COLLISION_KIND_CYLINDER:
      return calc.CheckSphereCylinder(&x.sphere, &y.cylinder, contact);
    case COLLISION_KIND_BOX * COLLISION_KIND_COUNT + COLLISION_KIND_BOX:
      return Near(a, b) && calc.CheckBoxBox(&x.box, &y.box, contact);
    case COLLISION_KIND_BOX * COLLISION_KIND_COUNT + COLLISION_KIND_CAPSULE:
      return Near(a, b) && calc.CheckBoxCapsule(&x.box, &y.capsule, contact);
    case COLLISION_KIND_BOX * COLLISION_KIND_COUNT + COLLISION_KIND_TRIANGLE:
      return calc.CheckBoxTriangle(&x.box, &y.triangle, contact);
    case COLLISION_KIND_CAPSULE * COLLISION_KIND_COUNT + COLLISION_KIND_CAPSULE:
      return Near(a, b) && calc.CheckCapsuleCapsule(&x.capsule, &y.capsule, contact);
    case COLLISION_KIND_CAPSULE * COLLISION_KIND_COUNT + COLLISION_KIND_TRIANGLE:
      return calc.CheckCapsuleTriangle(&x.capsule, &y.triangle, contact);
    case COLLISION_KIND_TRIANGLE * COLLISION_KIND_COUNT + COLLISION_KIND_TRIANGLE:
      return calc.CheckTriangleTriangle(&x.triangle, &y.triangle, contact);
    default:
      // A pair of known kinds without a case, such as point against point, silently counts as no
      // contact; an unknown kind is reported. Checking b is enough, since it has the larger kind.
      KernelAssert(b->mWorldKind < COLLISION_KIND_COUNT, "false", SOURCE, __LINE__);
      return false;
  }
}

// ---- segment probes against bodies ----

bool CCollisionGame::CheckSegment(const FVECTOR* start, const FVECTOR* end, FVECTOR* point, SCollisionPoly* record,
                                  int list, uint16_t ignore, bool floorMode) {
  if (!KernelAssert(list >= 0 && list < COLLISION_GAME_LISTS, "false", SOURCE, __LINE__)) return false;
  // Followed from the start, the probe meets the nearest surface first; each hit shortens it.
  SSegment probe{*end, *start};
  const CCollisionCalc& calc = gCollisionCalc;
  const int link = list % 3;
  bool found = false;
  for (CCollision* body = mpHeads[list]; body != nullptr; body = body->mpNext[link]) {
    // A body is passed over if any one of its ignore bits is in the caller's mask.
    if (!Registered(body) || (body->mIgnoreBits & ignore)) continue;
    const CCollision::WorldShape& w = body->mWorld;
    FVECTOR hit;
    FVECTOR normal{0.0f, 1.0f, 0.0f, 0.0f};
    bool touched = false;
    switch (body->mWorldKind) {
      // Points and lines have no surface to stop a probe.
      case COLLISION_KIND_POINT:
      case COLLISION_KIND_LINE:
        continue;
      case COLLISION_KIND_SPHERE:
        touched = calc.CheckSegmentSphere(&probe, &w.sphere, &hit);
        if (touched) normal = Unit(Sub(hit, w.sphere.centre));
        break;
      case COLLISION_KIND_BOX:
        touched = calc.CheckSegmentBox(&probe, &w.box, &hit, &normal);
        break;
      case COLLISION_KIND_CAPSULE:
        touched = calc.CheckSegmentCapsule(&probe, &w.capsule, &hit);
        if (touched) {
          // The normal points from the middle of the capsule's axis to the hit, not from the
          // nearest point of the axis.
          const FVECTOR middle{(w.capsule.start.x + w.capsule.end.x) * 0.5f, (w.capsule.start.y + w.capsule.end.y) * 0.5f,
                               (w.capsule.start.z + w.capsule.end.z) * 0.5f, 1.0f};
          normal = Unit(Sub(hit, middle));
        }
        break;
      case COLLISION_KIND_TRIANGLE:
        touched = calc.CheckSegmentTriangle(&probe, &w.triangle, &hit);
        normal = w.triangle.normal;
        break;
      case COLLISION_KIND_CYLINDER: {
        touched = calc.CheckSegmentCylinder(&probe, &w.cylinder, &hit);
        const SCylinder& cyl = w.cylinder;
        if (floorMode) {
          // Floor probes get a purely vertical normal set by their direction: from y 10 down to 0
          // it points up, and for a level or rising probe down.
          normal.y = probe.start.y >= start->y ? -1.0f : 1.0f;
        } else if (hit.y >= cyl.base.y + cyl.height) {
          normal.y = 1.0f;
        } else if (hit.y > cyl.base.y) {
          normal = Unit(FVECTOR{hit.x - cyl.base.x, 0.0f, hit.z - cyl.base.z, 0.0f});
        } else {
          normal.y = -1.0f;
        }
        break;
      }
      default:
        KernelAssert(false, "false", SOURCE, __LINE__);
        continue;
    }
    if (!touched) continue;
    found = true;
    // The next body must now touch the part between this hit and the caller's start, so the point
    // and record left at the end belong to the nearest hit, whatever the list order. Without a hit
    // both stay unwritten.
    probe.start = hit;
    *point = hit;
    if (record != nullptr) {
      // The attribute word is split in halves: 0x00030010 gives attribute 0x0010 and flags 0x0003.
      record->attribute = static_cast<uint16_t>(body->mAttribute);
      record->flags = static_cast<uint16_t>(body->mAttribute >> 16);
      record->normal[0] = normal.x;
      record->normal[1] = normal.y;
      record->normal[2] = normal.z;
    }
  }
  return found;
}
