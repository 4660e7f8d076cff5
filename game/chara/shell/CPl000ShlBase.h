#pragma once
// What the first character's shells share: the short-lived attack volumes, bullets and waves that
// its attacks release. Each shell is a CShell in work list 8 made from the pooled block heap; it
// holds its owner through a player handle (a shell whose owner is destroyed or on its way out
// ends itself), passes its hits on to the owner, keeps its collision volumes in its own
// collision manager (group 1) and its long effects in slots that follow its matrix.
//
// Volume result bits read by the shells: 0x30000 contact with a solid body of groups 4 and 5 or
// with the scenery, 0x100 the attack reached a body of group 2 (enemies), 0xF00 it reached a body
// of groups 2 to 5, 0x4000 contact with a solid body of group 2.
#include <cstdint>

#include "game/player/CPlayerHandle.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CShell.h"
#include "high/effect/CEffectRef.h"
#include "low/Vu0.h"

class CEffectBase;
class CPlayer;

constexpr int PL000_SHELL_WORK_LIST = 8;
constexpr int PL000_SHELL_MEM_MODE = 1;  // the pooled block heap of small objects
constexpr int PL000_SHELL_GROUP = 1;
constexpr uint32_t PL000_RESULT_CONTACT = 0x30000;
constexpr uint32_t PL000_RESULT_ENEMY = 0x100;
constexpr uint32_t PL000_RESULT_ANY_BODY = 0xF00;
// The cone of the forward aim's lock-on snap: cos 30 degrees.
constexpr float PL000_AIM_SNAP_COS = 0.866025f;

// The owner's gun-style counters that decide whether a shell's hit earns style points.
struct SPl000ShellStyle {
  int8_t gunShotCount = 0;
  int8_t gunStyleShotCount = 0;
  int8_t shotGunShotCount = 0;
  int8_t shotGunSpinCount = 0;
  uint8_t gunStale = 0;
  uint8_t gunStyleStale = 0;
  uint8_t shotGunStale = 0;
};

// What a shell asks of an owner that keeps gun-style counters (the first character answers).
class IPl000ShellOwner {
 public:
  virtual ~IPl000ShellOwner() = default;
  virtual SPl000ShellStyle GetShellStyle() const = 0;
  // The float at the byte offset of the character parameter block (0 outside it).
  virtual float GetShellParam(uint32_t offset) const = 0;
};

// An attached effect (checked: it may end and go on its own while the shell does not look at it);
// the release flag marks a slot the shell still means to end.
struct SPl000EffectSlot {
  CEffectRef effect;
  uint8_t release = 0;
};

// 80-byte shape records for the shells' constant tables (points with w 1).
void Pl000WriteSphere(uint8_t* record, float x, float y, float z, float radius);
void Pl000WriteSegment(uint8_t* record, const FVECTOR& first, const FVECTOR& second);
void Pl000WriteCapsule(uint8_t* record, const FVECTOR& first, const FVECTOR& second, float radius);
// A 4-byte collision-list entry.
void Pl000WriteEntry(uint8_t* entry, uint8_t flags, uint8_t joint, uint16_t shape);
// The two volumes of the waves, blasts and bullets: list entry 0 the contact (push) on shape 0,
// entry 1 the attack on shape 1.
struct SPl000PairCollision {
  uint8_t list[2 * COLLISION_ENTRY_BYTES];
  uint8_t shapes[2 * COLLISION_SHAPE_BYTES];
};
// The pair with two spheres at the height (x = z = 0) with their radii.
SPl000PairCollision Pl000SpherePair(float height, float contactRadius, float attackRadius);

class CPl000ShlBase : public CShell {
 public:
  CPl000ShlBase() { Vu0UnitMatrix(&mMatrix); }
  // Effects still following the shell matrix (the children of its released effects fade on)
  // keep its last matrix.
  ~CPl000ShlBase() override;

  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override {}

  // The owner while it exists and is not being removed; null otherwise.
  CPlayer* GetPlayer() const;
  // The hits pass on to the owner unchanged.
  void OnDamageGiven(const SAttackStatus* status, IActor* damaged) override;
  void HitFeedback(const SAttackStatus* status, float damage, float factorA, float factorB, uint8_t killed) override;

  CCollisionMgr& GetCollision() { return mCollision; }
  const FMATRIX& GetMatrix() const { return mMatrix; }

  int16_t mYaw = 0;  // 16-bit angle, 0x10000 a turn

  // The main player (the one the game context holds), or null.
  static CPlayer* MainPlayer();
  // Whether a thrown weapon may carry the touched actor off: enemies only, by enemy id (some
  // never, some by the enemy's own state).
  static bool CanCarry(IActor* target);

 protected:
  // The create pattern: a pooled allocation linked into list 8 as a new work, the owner and its
  // actor identity taken (kind 2, player side, unless given). Null, with nothing else done, when
  // the heap has no room.
  template <class T>
  static T* CreateShell(CPlayer* owner, uint8_t actorKind = ACTOR_KIND_PLAYER_SHELL);

  // The handle of the owner and the owner's actor id, under the actor kind.
  void TakeOwner(CPlayer* owner, uint8_t actorKind);
  // At the top of each Move: false once the owner is gone, after the shell asked for its removal.
  bool KeepOwner();
  // Books the hit in the owner's style counter under the key.
  void BookStyle(const SAttackStatus* status, float damage, float factorA, float factorB, uint8_t killed,
                 uint64_t key);
  // The owner's gun-style face; null for an owner that keeps no counters.
  IPl000ShellOwner* OwnerStyleFace() const;
  // The owner's attack-status table (its first bank) and row count; null without one.
  const SAttackStatus* OwnerAttackTable(int* count) const;
  // Sets up two volumes (list entry 0 the contact, entry 1 the attack) on the attack rows, both
  // following the shell matrix, with attack status 0, a new attack number and the hit mask.
  void ArmPairCollision(const uint8_t* list, uint32_t listSize, const uint8_t* shapes, uint32_t shapesSize,
                        const SAttackStatus* rows, int count, uint32_t hitMask);
  void ArmPairCollision(const SPl000PairCollision& pair, const SAttackStatus* rows, int count, uint32_t hitMask) {
    ArmPairCollision(pair.list, sizeof(pair.list), pair.shapes, sizeof(pair.shapes), rows, count, hitMask);
  }

  // An effect made to follow the matrix with the link mode; stop-at-once asks a removal to end it
  // through its ending state. Null when it could not be made.
  static CEffectBase* AttachEffect(int kind, int no, const FMATRIX* matrix, int linkMode, bool stopAtOnce);
  // Once a frame: handles of effects that are gone are forgotten; flagged slots whose effect is
  // forgotten lose the flag, and flagged slots whose effect ended are emptied.
  static void CleanEffectSlots(SPl000EffectSlot* slots, int count);
  // At the end: each (flagged, when byFlag) slot whose effect still runs and has not ended asks
  // it to end; every such slot lets go of its effect.
  static void ReleaseEffectSlots(SPl000EffectSlot* slots, int count, bool byFlag);
  // Lets go of the effect; one that still runs is asked to end (with its children) unless it
  // has ended, and stops following the shell.
  static void ReleaseEffect(CEffectRef* effect);

  // The forward aim: the point `distance` ahead of the reference along the yaw at the start's
  // height, snapped to the reference's lock-on target when that lies within 30 degrees of it (the
  // test counting height when test3D; the snap taking the height when snap3D); the unit
  // direction from the origin to that point.
  static void AimForward(CPlayer* reference, const FVECTOR& start, int16_t yaw, float distance, bool test3D,
                         bool snap3D, const FVECTOR& origin, FVECTOR* direction);
  // Spark effect `no` (kind 3) where every segment volume ended (only those with a contact result
  // when contactOnly).
  void PutSegmentSparks(int no, bool contactOnly);
  // Where a segment volume ended in the last collision frame: its first point, which the frame
  // moves to the point where the segment met a body or the scenery (the far end when it met
  // nothing). The volume's hit point is written by attacks alone, not by scenery touches.
  static const FVECTOR& SegmentEnd(const CCollision* volume) { return volume->mWorld.line.start; }
  // The flight of the instant segment shells: the life runs down by the speed; while it lasts the
  // volumes follow, after it the sparks at their contacts (effect 50 when big, else 10) and the end.
  void SegmentFlight(float* life, bool bigSpark);
  // The explosion of the explosive projectiles, one stage a frame on sub-step 1: the explosion
  // effect at the position and the volumes released; a frame later the blast volume (list entry 2)
  // with its attack row and its sound, for 3 frames of the timer; then step `endStep`. The volumes
  // follow on every frame.
  void BlastStep(float* timer, int effect, int row, int sound, int soundSet, uint8_t endStep);
  // The ground waves' start: the bone's translation plus the offset turned by the yaw (x and z),
  // at the stored floor height of the main player in the rooms that keep one, else 10 below the
  // ground found under it; then aimed flat along the yaw from the main player. False when there
  // is no ground or the start lies more than 50 above or below the owner.
  bool PlaceOnGround(const FMATRIX* bone, int16_t yaw, const FVECTOR& offset, float aimDistance, bool test3D,
                     FVECTOR* direction);
  // In the rooms that keep a stored floor, a wave within 100 of it takes its height.
  void KeepStoredFloor();
  // The start of a flying kind: the bone's translation plus the offset turned by the yaw.
  static FVECTOR OffsetFromBone(const FMATRIX* bone, int16_t yaw, const FVECTOR& offset);
  // The travelling kinds' speed law: v grows to its cap, the shell moves by v squared a frame
  // (horizontally unless flying).
  void Travel(float* v, float growth, float cap, const FVECTOR& direction, bool flying);
  // The result word of the volume of list entry n (0 when it is not registered).
  uint32_t ResultOf(int entry) const;
  // A new attack number, given to the volume of list entry n at once: a body can be hit again.
  void RenewAttackNo(int entry);
  // The matrix: the yaw turn with the position as translation.
  void BuildYawMatrix(int16_t yaw);
  void PlaySound(int number, int soundSet, const FVECTOR& position) const;

  CPlayerHandle mPlayer;
  CCollisionMgr mCollision;
  FMATRIX mMatrix{};  // what the volumes and the attached effects follow
};

template <class T>
T* CPl000ShlBase::CreateShell(CPlayer* owner, uint8_t actorKind) {
  T* shell = CWork::Create<T>(PL000_SHELL_WORK_LIST, PL000_SHELL_MEM_MODE);
  if (shell == nullptr) return nullptr;
  shell->TakeOwner(owner, actorKind);
  return shell;
}
