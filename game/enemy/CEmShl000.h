#pragma once
// The archer's arrow. Nocked, it lies on the bow between two of the archer's joints; when the
// bow's motion table gives the release signal it flies either as a flat shot that homes on the
// player or as a lob that falls on a point near him. It breaks on the scenery, is knocked away
// and fades when the player's attack deflects it, and vanishes with a hit effect when it strikes
// the player. A red arrow homes harder and is tinted red.
#include <cstdint>

#include "game/world/CCollisionMgr.h"
#include "game/world/CDraw.h"
#include "game/world/CShell.h"
#include "high/effect/CEffectRef.h"
#include "low/Vu0.h"

class CCharTblMgr;
struct SAttackStatus;

// What an arrow asks of the archer that shot it (the archer answers as its actor does).
class IEmArrowOwner {
 public:
  virtual ~IEmArrowOwner() = default;
  // The world matrix of one of its joints; null when it has no such joint.
  virtual const FMATRIX* GetArrowJoint(int joint) = 0;
  // One of its arrows struck the scenery or the player.
  virtual void SetArrowLanded() = 0;
  // Its attack-status table (row 0 the normal arrow, row 1 the red one) and the table's rows.
  virtual const SAttackStatus* GetArrowAttackTable(int* count) = 0;
};

// The arrow's model and textures, from the archer's package.
struct SEmArrowModel {
  void* model = nullptr;
  const void* textures = nullptr;
  uint32_t texturesSize = 0;
};

// An arrow parameter record of the archer's data (32 bytes).
struct SEmArrowParam {
  float speed;           // +0
  float lift;            // +4: upward acceleration of a flat shot at launch
  float liftChange;      // +8: per frame
  float maxSpeed;        // +12: of a flat shot
  int16_t life;          // +16: the shell lifetime
  int16_t homingInterval;  // +18: 0 re-aims every frame
  int32_t maxTurn;       // +20: largest homing turn of a step, 16-bit angle
  float reach;           // +24: homing reach
  float flightFrames;    // +28: before the arrow removes itself
};
static_assert(sizeof(SEmArrowParam) == 32);

constexpr int EM_ARROW_WORK_LIST = 9;
constexpr float EM_ARROW_RED_FADE_FRAMES = 90.0f;
// The red colour as bytes R, G, B, A.
constexpr uint32_t EM_ARROW_RED = 0x000000FFu;
constexpr float EM_ARROW_LOB_SPEED = 45.0f;
constexpr float EM_ARROW_FLAT_SPEED = 35.0f;
// Directions no flatter than this launch as a lob (steeper than about 32 degrees).
constexpr float EM_ARROW_FLATNESS = 0.85f;
constexpr float EM_ARROW_SIDE_KICK = 9.0f;
constexpr float EM_ARROW_LENGTH_GROWTH = 1.0f;
constexpr float EM_ARROW_MAX_LENGTH_RATE = 1.5f;
// A lob slower than this across the ground would never arrive: it flies flat instead.
constexpr float EM_ARROW_MIN_LOB_SPEED = 0.01f;
constexpr float EM_ARROW_WHOOSH_RANGE = 500.0f;
constexpr float EM_ARROW_DEFLECT_FRAMES = 25.0f;
constexpr float EM_ARROW_DEFLECT_ALPHA = 128.0f;
constexpr float EM_ARROW_FADE_STEP = 5.12f;  // 128 / 25
constexpr int EM_ARROW_COLLISIONS = 3;
constexpr uint32_t EM_ARROW_HIT_MASK = 0x30443;
constexpr int EM_ARROW_LOB_OFFSETS = 13;
// Landing offsets of a lob along the line from the player to the archer: above 0 short of the
// player, below 0 beyond him. Writable: the archer widens the first six every frame it runs.
extern float gEmArrowLobOffsets[EM_ARROW_LOB_OFFSETS];

// Sub-steps of a running arrow.
enum : uint8_t {
  EM_ARROW_NOCKED = 0,
  EM_ARROW_FLYING = 1,
  EM_ARROW_DEFLECTED = 2,
};

class CEmShl000 : public CShell {
 public:
  CEmShl000() = default;
  // Effects still following the arrow (the trail's children fade on) keep its last matrix.
  ~CEmShl000() override;

  // A nocked arrow on the owner's bow between joints A (tip) and B (rear). Red mode 0 normal,
  // 1 red faded in, 2 red at once. The second owner (the archer passes itself) is not kept:
  // nothing reads it. Null when there is no room.
  static CEmShl000* Create(CActor* owner, const SEmArrowModel& model, CCharTblMgr* bowTable, int jointA, int jointB,
                           void* owner2, uint8_t redMode);
  // An arrow of a triple shot (spread 1, 2, 3: left, middle, right) placed by the matrix: its
  // third row is the direction, its fourth the tip; it launches on its first run frame.
  static CEmShl000* CreateAimed(CActor* owner, const SEmArrowModel& model, CCharTblMgr* bowTable, int jointA,
                                int jointB, uint8_t spread, const FMATRIX* matrix, float length, uint8_t redMode);

  void Move() override;
  void OnExit() override { mDraw.Release(); }
  void Draw() override { mDraw.Draw(&mMatrix); }
  void OnKillRequest() override;
  void PostMove() override;
  void Setup() override;

  uint8_t GetSubStep() const { return mStep[1]; }
  const FVECTOR& GetDirection() const { return mMove.velocity; }
  CCollisionMgr& GetCollision() { return mCollision; }

  SEmArrowModel mModel;
  FVECTOR mScale{1.0f, 1.0f, 1.0f, 1.0f};  // z: the arrow's length
  float mMaxLength = 0.0f;
  float mAlpha = 0.0f;
  FVECTOR mTipPos{0.0f, 0.0f, 0.0f, 1.0f};  // the arrow's tip (the actor position stays the archer's)
  FMATRIX mMatrix{};
  FMATRIX mAimMatrix{};
  CEffectRef mTrail;
  uint8_t mRedMode = 0;
  uint8_t mWhooshDone = 0;
  CCharTblMgr* mpBowTable = nullptr;
  int32_t mJointA = 0;
  int32_t mJointB = 0;
  uint8_t mSpread = 0;
  uint8_t mLob = 0;
  int32_t mAimIndex = 0;
  // The flat shot's lift, its change per frame, its top speed and the frames left in flight.
  float mLift = 0.0f;
  float mLiftChange = 0.0f;
  float mMaxSpeed = 0.0f;
  float mFlightFrames = 0.0f;
  CDraw mDraw;

 private:
  static CEmShl000* Make(CActor* owner, const SEmArrowModel& model, CCharTblMgr* bowTable, int jointA, int jointB,
                         uint8_t redMode);
  void Run();
  void RunFlying();
  bool CheckLaunch();
  bool Launch();
  void Fly();
  void UpdateMatrix();
  // The archer while it is still linked (CShell::mOwnerActor, checked: it may end and be freed
  // while its arrow flies); the move lets go of an archer that has gone.
  CActor* Owner() const { return mOwnerActor.GetLinked(); }
  IEmArrowOwner* OwnerFace() const;
  void NoteLanded();
  void PlaySound(int number, const FVECTOR& position);

  CCollisionMgr mCollision;
};
