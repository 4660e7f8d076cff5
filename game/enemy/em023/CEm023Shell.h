#pragma once
// What the segmented boss's shells share: the owner and the shell's own segment held
// through checked references (a shell may outlive both), the owner's level index and phase at
// creation, the pose serial of a segment, the step machine (0 set-up, 1 run, 2 end, 3 removal),
// the trail effects, and the arm and bolt joints of a segment.
#include <cstdint>
#include <initializer_list>

#include "game/world/CCollisionMgr.h"
#include "game/world/CShell.h"
#include "high/work/CWorkRef.h"
#include "low/Vu0.h"

class CEm023;
class CEm023Body;
class CEffectBase;

constexpr int EM023_SHELL_WORK_LIST = 9;
// The arm joints of a segment by side (first, second) and the bolt joint.
extern const int kEm023ArmJoint[2][2];
constexpr int EM023_BOLT_JOINT = 8;

// Table rows by level index (0..6) and phase (0..2).
constexpr int EM023_SHELL_LEVELS = 7;
constexpr int EM023_SHELL_PHASES = 3;

class CEm023Shell : public CShell {
 public:
  CEm023Shell();
  ~CEm023Shell() override = default;

  void Move() override;
  void OnExit() override {}
  void Draw() override {}
  void PostMove() override {}
  void OnKillRequest() override;
  // A hit on a shell's defence changes nothing in it.
  void Damage(const SAttackStatus*, IActor*, const FVECTOR*) override {}

  uint8_t SubStep() const { return mStep[1]; }
  // The owner while it lives (null once it is gone, asked to end or dead).
  CEm023* Owner() const;
  // The shell's segment while it lives; null for an empty slot or a gone segment.
  CEm023Body* Body() const;
  CEm023Body* BodyAt(int index) const;

  int32_t mBodyIndex = 0;
  int32_t mSide = 0;
  int32_t mLevel = 0;
  int32_t mPhase = 0;
  int32_t mPoseSerial = 0;
  float mLifetime = 0.0f;
  float mTimer = 0.0f;
  float mHumTime = 0.0f;
  float mHumInterval = 10.0f;
  FMATRIX mMatrix;
  CCollisionMgr mCollision;
  uint8_t mList[4 * COLLISION_ENTRY_BYTES] = {};
  uint8_t mShapes[4 * COLLISION_SHAPE_BYTES] = {};

 protected:
  // Stores the owner with its level index and phase (clamped into the tables), the body index
  // and the pose serial of segment `serialSegment` (-1 none); sets the shell actor kind.
  void Bind(CEm023* owner, int bodyIndex, int serialSegment, int phase, int levelIndex);
  virtual void Run() = 0;
  // The end step: by default the step timer runs down and the shell goes below 0.
  virtual void EndStep();

  // The owner is gone or dead (its death flag set): the run step must end the shell.
  bool OwnerLostOrDead() const;
  bool PoseChanged() const;
  // World matrix of a segment's arm joint (side, first or second), of its bolt joint.
  const FMATRIX* ArmJoint(const CEm023Body* body, int side, int which) const;
  const FMATRIX* BoltJoint(const CEm023Body* body) const;
  // first + (second - first) x t of the arm joints of the side; false without the joints.
  bool ArmPoint(int side, float t, FVECTOR* out) const;

  // Effect links: trail n while it lives.
  CEffectBase* Trail(int n) const;
  // Creates trail n (kind 3, the number) at the identity, ending with its owner, following the
  // matrix in the link mode; false when it cannot be made.
  bool MakeTrail(int n, int no, const FMATRIX* follow, int linkMode);
  // An effect made elsewhere becomes trail n.
  void AdoptTrail(int n, CEffectBase* effect);
  void EndTrail(int n);
  void EndTrails();

  // Shape record n: kind and the floats from byte 16; list entry n {flags, joint 0, shape}.
  void SetShape(int n, uint8_t kind, std::initializer_list<float> values);
  void SetEntry(int n, uint8_t flags, int shape);
  // The collision manager on the list and shapes; the set-up is done: step 1, sub-step 0.
  void FinishSetup();
  // The run step's start: false, with the shell removed, when the owner is gone or dead;
  // otherwise the frame speed is updated.
  bool RunStart();
  // Registers entry n on the matrix (frames < 0: until released), single-hit.
  void Arm(int n, const FMATRIX* on, int frames = -1);
  // Attribute word, attack status and push class of the next volumes.
  void Attack(uint32_t attribute, int status, uint8_t push);
  // A repeating timer counted down by the frame speed: true when it drops below 0, and it starts
  // again at the interval (at frame speed 1 a repeat comes every `interval` + 1 frames).
  bool Repeat(float* timer, float interval);
  // Enemy sound `se` of the boss from where the shell is now: its matrix's translation (the actor
  // position takes it only at the end of the frame, and not at all before the first run frame).
  void PlaySe(int se, uint8_t alsoSecond = 0) const;
  // Runs the hum: sound `se` each time the hum timer runs out.
  void Hum(int se);
  // Translation of the matrix into the actor position; collision update; draw request.
  void EndFrame();

 private:
  CWorkRef mOwner;
  CWorkRef mBody;
  CWorkRef mTrail[2];
  int32_t mSerialSegment = -1;
};

// Linked into the shell list with the allocation's own heap frame; null when there is no room.
template <class T>
T* Em023MakeShell() {
  return CWork::Create<T>(EM023_SHELL_WORK_LIST, 1);
}
