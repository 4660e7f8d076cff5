// The hanging pendulums.
#include "game/stage/puzzle/CStageSetHang.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "game/core/CAppli.h"
#include "game/core/CGameMediator.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/EmRoutine.h"
#include "game/core/CEventMissionLight.h"
#include "game/player/CPlayer.h"
#include "game/stage/StageSetRead.h"
#include "game/world/SAttackStatus.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CPadVibe.h"
#include "high/work/CView.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkRate.h"
#include "high/work/CWorkTrans.h"
#include "low/GraphEnv.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

// Runs lamps that hang on a simulated rope, singly or in linked pairs. The factories read a
// parameter block and Make builds the model, rope, collision and light. Move then steps the states
// that raise and lower the anchor, swings the bob below it, and poses the model joints from the
// rope between the two. PostMove and Damage act on the same bob and velocity through collision
// pushes and hits. A single lamp breaks when its vitality falls below zero; a pair breaks on
// contact while both are lowered, and its first lamp decides that for both.
constexpr char SOURCE[] = "game/CStageSetHang";
constexpr uint32_t kRateBits = 0x40;
constexpr int kRoomBank = 8;
constexpr int kSoundSet = 33;
constexpr int kEffectKind = 3;
constexpr uint32_t kHitMask = 0x3103F;
// Equals kHitMask without the bits 0x30000, so it lacks kContactBit, the bit PairBreaks looks for
// in the results. Make gives it to the cylinder of a pair's lamp.
constexpr uint32_t kPairBodyMask = 0x103F;
constexpr uint32_t kContactBit = 0x10000;
constexpr int32_t kMaterial = 3;
constexpr float kBodyDrop = 120.0f;
constexpr float kLockOnReach = 500.0f;
constexpr int kCollisionRoom = 146;
constexpr int kLastPoint = SSHANG_ROPE_POINTS - 1;
// Forced rest length of every rope link: short while the bob pulls the rope taut, long once the
// rope is broken and hangs loose.
constexpr float kTautLinkLength = 10.0f;
constexpr float kBrokenLinkLength = 120.0f;

enum : int {
  SE_HIT = 61,
  SE_BREAK = 62,
  SE_CREAK = 63,
  SE_GUARDED = 149,
  SE_KICK = 163,
};

enum : int {
  EFF_GUARDED = 6,
  EFF_GLOW = 57,
  EFF_HIT = 145,
  EFF_LEVEL = 429,
  EFF_BREAK = 431,
};

bool Is(const char* word, const char* text) { return std::strcmp(word, text) == 0; }

// A flag number of -1 means no flag is set up. That case and a room without an event object both
// read as not set, so callers need no checks of their own.
bool FlagSet(int flag) {
  CEventMissionLight* event = RoomEvent();
  return flag != -1 && event != nullptr && event->IsFlag(flag);
}

SAttackStatus MakeAttack() {
  SAttackStatus a{};
  a.attackClass = 3;
  a.damage = 600.0f;
  a.critical = 10.0f;
  a.gauge2Damage = 60.0f;
  a.playerReaction = 2;
  a.gaugeValue = 10.0f;
  a.sparkDirection = 1;
  a.stylePoints = 200.0f;
  a.styleTime = 120.0f;
  a.hitStop = 5.0f;
  a.launchSpeed = 30.0f;
  a.hitYaw = 1;
  a.guardKind = 255;
  return a;
}

// The attack of the body's third volume, which is never switched on.
const SAttackStatus kAttack[1] = {MakeAttack()};

// Start and end hold the same position, attenuation, selection and colour, so the light stays
// steady over its run. A change to one side only would make the two differ.
SLightParam MakeBaseLight() {
  SLightParam p{};
  p.type = 1;
  p.duration = 30.0f;
  p.startPosition[1] = p.endPosition[1] = -300.0f;
  p.startAttenuation = p.endAttenuation = 1.0f / 360000.0f;
  p.startSelection = p.endSelection = 1e-10f;
  p.startColor[0] = p.endColor[0] = 90;
  p.startColor[2] = p.endColor[2] = 255;
  return p;
}

const SLightParam kBaseLight = MakeBaseLight();

FMATRIX At(const FVECTOR& p) {
  FMATRIX m;
  Vu0UnitMatrix(&m);
  m.m[3][0] = p.x;
  m.m[3][1] = p.y;
  m.m[3][2] = p.z;
  return m;
}

FVECTOR Pos(const FMATRIX& m) { return FVECTOR{m.m[3][0], m.m[3][1], m.m[3][2], 1.0f}; }

// A matrix at p whose up axis runs along `up` (unit length).
FMATRIX AlongUp(const FVECTOR& p, const FVECTOR& up) {
  FVECTOR side{up.y, -up.x, 0.0f, 0.0f};  // up x Z
  float len = std::sqrt(side.x * side.x + side.y * side.y);
  // An up axis along Z gives a cross product of zero length, and dividing by it would spoil the
  // matrix, so X stands in as the side axis. In the plain case of up (0, 1, 0), side becomes (1,
  // 0, 0) and front (0, 0, 1), which is no rotation at all.
  if (len < 1e-6f) {
    side = FVECTOR{1.0f, 0.0f, 0.0f, 0.0f};
    len = 1.0f;
  }
  side.x /= len;
  side.y /= len;
  const FVECTOR front{side.y * up.z, -side.x * up.z, side.x * up.y - side.y * up.x, 0.0f};  // side x up
  FMATRIX m;
  Vu0UnitMatrix(&m);
  const FVECTOR* rows[3] = {&side, &up, &front};
  for (int r = 0; r < 3; ++r) {
    m.m[r][0] = rows[r]->x;
    m.m[r][1] = rows[r]->y;
    m.m[r][2] = rows[r]->z;
  }
  m.m[3][0] = p.x;
  m.m[3][1] = p.y;
  m.m[3][2] = p.z;
  return m;
}

// Unit vector from b to a; straight up when they meet.
FVECTOR UpFrom(const FVECTOR& a, const FVECTOR& b) {
  FVECTOR d{a.x - b.x, a.y - b.y, a.z - b.z, 0.0f};
  const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (len < 1e-6f) return FVECTOR{0.0f, 1.0f, 0.0f, 0.0f};
  return FVECTOR{d.x / len, d.y / len, d.z / len, 0.0f};
}

// The camera fade of the body: true, with the alpha, when the camera is close to it. Without a
// bound camera (a room being read for a cutscene) nothing fades.
bool CameraFade(const FVECTOR& bob, uint8_t* alpha) {
  const CView* view = CView::GetCurrent();
  if (view == nullptr || view->GetCamera() == nullptr) return false;
  float t = 0.0f;
  return UtilCalcCameraFade(alpha, &t, &bob, 400.0f, 300.0f, 128, 64);
}

// Starts the effect with an identity local matrix, so it sits exactly on the parent. The result is
// null when creation fails, and a caller that wants to keep the effect must check for that.
CEffectBase* Follow(int no, const FMATRIX* parent) {
  FMATRIX local;
  Vu0UnitMatrix(&local);
  CEffectBase* effect = CEffectBase::CreateStd(kEffectKind, no, &local);
  if (effect != nullptr) effect->SetParent(&local, parent, 0);
  return effect;
}

void EffectAt(int no, const FVECTOR* hit) {
  const FMATRIX at = At(hit != nullptr ? *hit : FVECTOR{});
  CEffectBase::CreateStd(kEffectKind, no, &at);
}

}  // namespace

// ---- Parsing ----
bool CStageSetHang::ReadNumberKey(SSHangParam* param, const char* key, CStageSetScan* scan) {
  // An unknown key gives null and the method returns false, which lets the caller try its other
  // keys. A known key returns true even when its number is refused; the field then keeps its
  // earlier value.
  uint16_t* field = Is(key, "length")     ? &param->length
                    : Is(key, "distance") ? &param->distance
                    : Is(key, "math")     ? &param->math
                    : Is(key, "time")     ? &param->time
                                          : nullptr;
  if (field == nullptr) return false;
  // Truncated to a whole number that must fit the 16-bit field.
  float value = 0.0f;
  if (scan->GetFloatIn(&value, 0.0f, 65535.0f, "number out of range.", SOURCE, __LINE__)) {
    *field = static_cast<uint16_t>(value);
  }
  return true;
}

// The amount added to the lowered time, zero or negative. Each limit belongs to the harder band:
// 199 gives 0, 200 gives -5 and 650 gives -20. Make clamps the sum at zero.
int CStageSetHang::TimeChange(float difficulty) {
  if (difficulty < 200.0f) return 0;
  if (difficulty < 400.0f) return -5;
  if (difficulty < 600.0f) return -10;
  if (difficulty < 800.0f) return -20;
  if (difficulty < 1000.0f) return -30;
  return -40;
}

// Up to a rate of 1.1 the mass stays as read. Above it the mass grows by half, with the fraction
// cut off: 101 becomes 151. A heavier lamp gains less speed from a hit in Damage.
uint16_t CStageSetHang::MassAtRate(uint16_t math, float rate) {
  if (rate <= 1.1f) return math;
  return static_cast<uint16_t>(static_cast<int32_t>(static_cast<float>(math) * 1.5f));
}

const SLightParam& CStageSetHang::BaseLight() { return kBaseLight; }

// Maps vitality to the damage level, 0 for whole and 4 for nearly spent. Except for 1000, which
// still counts as level 0, a limit falls into the worse level: 800 gives 2, not 1, and 400 gives
// 4.
int CStageSetHang::LevelOf(float vitality) {
  if (vitality >= 1000.0f) return 0;
  if (vitality > 800.0f) return 1;
  if (vitality > 600.0f) return 2;
  if (vitality > 400.0f) return 3;
  return 4;
}

CStageSet* CStageSetHang::Factory(const SStageSetPackages& packages, CStageSetScan* scan) {
  SSHangParam param;
  // The reader calls this for a key, and a false return marks the key as unknown. Model keys are
  // tried first, then the numbers, then the colour, which takes one integer per component.
  const bool whole = StageSetReadBlock(scan, SOURCE, [&](const char* key) {
    if (CStageSetSetup::ReadModelParam(&param.model, key, scan)) return true;
    if (ReadNumberKey(&param, key, scan)) return true;
    if (!Is(key, "color")) return false;
    for (uint16_t& c : param.color) c = static_cast<uint16_t>(scan->GetInt());
    return true;
  });
  if (!whole) return nullptr;
  CStageSetHang* set = Create(packages, param);
  KernelAssert(set != nullptr, "false", SOURCE, __LINE__);
  return set;
}

CStageSet* CStageSetHang2::Factory(const SStageSetPackages& packages, CStageSetScan* scan) {
  SSHangParam param;
  // The default is set before the block is read, so a "time" key in the block still replaces it.
  param.time = 3000;
  SSModelParam second;
  const bool whole = StageSetReadBlock(scan, SOURCE, [&](const char* key) {
    if (CStageSetSetup::ReadModelParam(&param.model, key, scan)) return true;
    if (ReadNumberKey(&param, key, scan)) return true;
    if (Is(key, "model2")) {
      second.model = static_cast<uint8_t>(scan->GetInt());
    } else if (Is(key, "pos2")) {
      second.pos.x = scan->GetFloat();
      second.pos.y = scan->GetFloat();
      second.pos.z = scan->GetFloat();
    } else {
      return false;
    }
    return true;
  });
  if (!whole) return nullptr;
  CStageSetHang2* set = Create(packages, param, second);
  KernelAssert(set != nullptr, "false", SOURCE, __LINE__);
  return set;
}

// ---- Creation ----
CStageSetHang::CStageSetHang() {
  mOwner = 255;
  mKind = ACTOR_KIND_STAGE;
  mId = 0;
  mClass = 0;
  for (FMATRIX* m : {&mAnchor, &mBob, &mRopeEnd, &mBody, &mEffectAttach}) Vu0UnitMatrix(m);
  mLockOnTarget.Init();
  mLight.Init();
}

CStageSetHang::~CStageSetHang() = default;

// Builds one lamp: pair is -1 for a single lamp, 0 for the first of a pair and 1 for the second.
// The packages, the model and its bone count are checked before any work is pulled, so those
// failures have nothing to undo. Later failures ask for the new work to be killed. The result is
// null on failure.
CStageSetHang* CStageSetHang::Make(const SStageSetPackages& packages, const SSHangParam& param, int pair) {
  if (packages.textures == nullptr || packages.models == nullptr) return nullptr;
  uint32_t size = 0;
  uint8_t* file = packages.ModelItem(param.model.model != 255 ? param.model.model : -1, 0, &size);
  if (file == nullptr) return nullptr;
  const int bones = SStageSetPackages::BoneCount(file, size);
  if (bones < 0 || !KernelAssert(bones <= SSHANG_BONES_MAX, "FALSE", SOURCE, __LINE__)) return nullptr;
  // Joints 0 to 11 follow the rope: a model short of them has no place for it.
  if (!KernelAssertMsg(bones >= SSHANG_BONES_MIN, "false", "pendulum model needs 12 joints.", SOURCE, __LINE__)) {
    return nullptr;
  }
  CWorkPull pull;
  // A pair's lamps must be started as CStageSetHang2, because its Create casts the result of Make
  // back to that type.
  CStageSetHang* set = pair < 0 ? pull.Start<CStageSetHang>(STAGE_SET_WORK_LIST)
                                : static_cast<CStageSetHang*>(pull.Start<CStageSetHang2>(STAGE_SET_WORK_LIST));
  if (set == nullptr || !pull.End()) return nullptr;
  CDrawBase* draw = StageSetPullModel(&set->mDrawFrame, file, size, packages);
  if (draw == nullptr || !set->mRope.Create(SSHANG_ROPE_POINTS, static_cast<int>(SSHANG_ROPE_SPACING))) {
    // The model is freed by hand here because mpDraw is not set yet, and OnExit hands only mpDraw
    // to FreeCDraw.
    if (draw != nullptr) CStageSetSetup::FreeCDraw(&set->mDrawFrame, draw);
    set->RequestKill();
    return nullptr;
  }
  set->mpDraw = draw;
  set->mBoneNum = bones;
  draw->SetDrawBones(1);
  CStageSetSetup::ApplyLight(draw, param.model.light);
  set->mPair = static_cast<int8_t>(pair);

  set->mMass = static_cast<float>(MassAtRate(param.math, gWorkRate.mRate[0]));
  set->mLength = static_cast<float>(param.length);
  set->mRaise = static_cast<float>(param.distance);
  int time = param.time;
  // Only a single lamp and the first of a pair have their time changed by difficulty. A time of 30
  // at difficulty 650 becomes 10.
  if (pair <= 0) time += TimeChange(EmRoutineDifficulty());
  // A short time never wraps round to a long one.
  set->mTime = static_cast<float>(time < 0 ? 0 : time);

  param.model.MakeMatrix(&set->mAnchor);
  // mPost keeps the lowered height of the anchor. StepStates moves the anchor between this height
  // and mRaise above it, so mPost must stay unchanged while mAnchor moves.
  set->mPost = Pos(set->mAnchor);
  FVECTOR bob = set->mPost;
  if (pair >= 0) bob.y -= 1000.0f;
  set->mBob = At(bob);
  set->mPos = bob;

  CClothSim1D& rope = set->mRope;
  rope.mSpringForce = 0.2f;
  rope.mDamping = 0.99f;
  rope.mFloorFriction = 0.8f;
  rope.mMaxSpeed = 1000.0f;
  rope.mGravity[0] = 0.0f;
  rope.mGravity[1] = -0.5f;
  rope.mGravity[2] = 0.0f;

  // Two bodies at the bob (a cylinder and a sphere) and an attack sphere below the body.
  static constexpr uint8_t kEntries[3][COLLISION_ENTRY_BYTES] = {{6, 0, 0, 0}, {6, 0, 1, 0}, {7, 1, 2, 0}};
  std::memcpy(set->mEntry, kEntries, sizeof kEntries);
  SSHitShape shape;
  shape.shape = SS_HIT_CYLINDER;
  shape.value[1] = -60.0f;
  shape.value[3] = 100.0f;
  shape.value[4] = 150.0f;
  CStageSetSetup::MakeHitShape(set->mShape[0], &shape);
  // Cleared so that the cylinder's values, such as value[4], do not carry over into the sphere.
  // The third shape below reuses the sphere on purpose and changes only value[1].
  shape = SSHitShape{};
  shape.shape = SS_HIT_SPHERE;
  shape.value[1] = -100.0f;
  shape.value[3] = 170.0f;
  CStageSetSetup::MakeHitShape(set->mShape[1], &shape);
  shape.value[1] = -120.0f;
  CStageSetSetup::MakeHitShape(set->mShape[2], &shape);
  CCollisionMgr& c = set->mCollision;
  c.Init(&set->mEntry[0][0], sizeof set->mEntry, &set->mShape[0][0], sizeof set->mShape, 4, kAttack, 1, set,
         nullptr);
  c.SetAttackStatus(0);
  // The body byte: the volumes made now carry what stands on the bob.
  c.mBody = 1;
  c.mPushWeight = 12;
  c.NewAttackNo();
  // The collision keeps these pointers to the lamp's own matrices, so moving mBob or mBody moves
  // the volumes without setting them up again.
  set->mMatrices[0] = &set->mBob;
  set->mMatrices[1] = &set->mBody;
  for (int i = 0; i < 2; ++i) {
    CCollision* volume = c.SetCollision(i, -1, set->mMatrices, 2);
    // A volume that could not be made leaves its mpVolume entry unset, which is why PairBreaks
    // tests the entries for null.
    if (!KernelAssert(volume != nullptr, "pColl", SOURCE, __LINE__)) continue;
    volume->mHitMask = pair >= 0 && i == 0 ? kPairBodyMask : kHitMask;
    if (i == 0) {
      volume->mIgnoreBits = 0;
      volume->mAttribute = kMaterial;
    }
    volume->mSingleTarget = 1;
    set->mpVolume[i] = volume;
  }

  set->mLightParam = kBaseLight;
  // Only the start colour comes from the block; the end colour stays that of the base light. A
  // pair's block has no colour key, so its lamps keep the base colour throughout.
  if (pair < 0) std::memcpy(set->mLightParam.startColor, param.color, sizeof param.color);
  set->mRateMask |= kRateBits;
  // Registered last, once the model, rope, collision and light are all in place.
  set->Register();
  return set;
}

CStageSetHang* CStageSetHang::Create(const SStageSetPackages& packages, const SSHangParam& param) {
  return Make(packages, param, -1);
}

CStageSetHang2* CStageSetHang2::Create(const SStageSetPackages& packages, const SSHangParam& param,
                                       const SSModelParam& second) {
  auto* first = static_cast<CStageSetHang2*>(Make(packages, param, 0));
  if (first == nullptr) return nullptr;
  // The second lamp copies the settings of the first and takes only the model number and position
  // from its own keys, so light, length, distance, mass and time are shared.
  SSHangParam other = param;
  other.model.model = second.model;
  other.model.pos = second.pos;
  auto* child = static_cast<CStageSetHang2*>(Make(packages, other, 1));
  if (child == nullptr) {
    // The partners are not linked yet, so killing the first lamp here does not reach for a second
    // one. A pair exists whole or not at all.
    first->RequestKill();
    return nullptr;
  }
  first->mpPartner = child;
  child->mpPartner = first;
  child->mType = SSTYPE_HANG2;
  return first;
}

// ---- Event operations ----
void CStageSetHang::SetFlagNo(int value) {
  if (mFlagCalls++ == 0) {
    mTriggerFlag = static_cast<int16_t>(value);
  } else {
    mBrokenFlag = static_cast<int16_t>(value);
  }
}

void CStageSetHang2::SetFlagNo(int value) {
  // The count stops at 2, so the third call and any later one set the broken flag. The first two
  // calls set the trigger flags of the first and second lamp.
  const int call = mFlagCalls < 2 ? mFlagCalls++ : 2;
  if (call == 0) {
    mTriggerFlag = static_cast<int16_t>(value);
  } else if (call == 1) {
    mTriggerFlag2 = static_cast<int16_t>(value);
  } else {
    mBrokenFlag = static_cast<int16_t>(value);
  }
}

// The second lamp reads its trigger from the first, which holds both numbers. Without a partner it
// returns -1, which FlagSet takes as not set.
int16_t CStageSetHang::TriggerFlag() const {
  if (mPair != 1) return mTriggerFlag;
  return mpPartner != nullptr ? mpPartner->mTriggerFlag2 : -1;
}

// ---- The frame ----
void CStageSetHang::Setup() {
  // This adds to the current height, so running Setup twice would raise the anchor twice; Move
  // calls it only in the SSHANG_SETUP state. As the anchor is then already at the top, StepStates
  // passes from rising to raised in the same frame.
  mAnchor.m[3][1] += mRaise;
  mState = SSHANG_RISING;
  mCollision.mBody = 0;
  const FVECTOR a = Pos(mAnchor);
  const FVECTOR b = Pos(mBob);
  SClothPoint* points = mRope.GetPoints();
  for (int i = 0; i < SSHANG_ROPE_POINTS; ++i) {
    // Spreads the rope points evenly on the straight line from anchor to bob, with the first and
    // last exactly on the ends. With zero velocity as well, the rope starts at rest.
    const float f = static_cast<float>(i) / static_cast<float>(kLastPoint);
    points[i].SetPos(a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f);
    points[i].velocity = FVECTOR{};
  }
  mLight.Reset();
  mLight.SetParam(&mLightParam, &mBob, true);
  mLight.ApplyParam();
  // The pair registers its light in every frame's step (a node joins the chain once a frame).
  if (mPair < 0 && gAppli.mpLightMgr != nullptr) mLight.AddToMgr(gAppli.mpLightMgr);
  Vu0UnitMatrix(&mEffectAttach);
  mCreak = 0;
  mKind = ACTOR_KIND_STAGE;
  // No range band: the pendulum limits its offer itself, registering only for a player within
  // 500 of the bob.
  mLockOnTarget.Init();
  mLockOnTarget.mpOwner = this;
  mLockOnTarget.mpMatrix = &mBody;
}

// The order matters: UpdateSpeed comes before mSpeed is read, the anchor moves before the pendulum
// hangs from it, and the level is worked out before its part is shown. An inactive lamp returns at
// once and asks for no drawing either.
void CStageSetHang::Move() {
  if (mActive == 0) return;
  // Pendulum 1 runs only while its parent does.
  if (mPair == 1 && (mpPartner == nullptr || mpPartner->mActive == 0)) return;
  UpdateSpeed();
  const float s = mSpeed;
  if (mState == SSHANG_SETUP) Setup();
  StepStates(s);
  StepPendulum(s);
  UpdateLevel();

  // Parts 10 to 14 show the damage level; broken, only part 14 while it flashes. A lamp spent to
  // exactly 0 is not broken and shows the last level; a pair's lamps show theirs only while they
  // have vitality.
  for (int p = 10; p <= 14; ++p) mpDraw->HidePart(p);
  if (mState == SSHANG_BROKEN) {
    if (mTimer > 0.0f) mpDraw->ShowPart(14);
  } else if (mPair < 0 || mVitality > 0.0f) {
    mpDraw->ShowPart(10 + mLevel);
  }

  const bool lowered = mState == SSHANG_SETUP || mState == SSHANG_LOWERED;
  if (lowered || (mState == SSHANG_RAISED && (mPair >= 0 || RoomNo() == kCollisionRoom))) {
    mCollision.Update(0, 1.0f);
  }
  if (lowered) {
    CGameMediator* mediator = GetGameMediator();
    const CPlayer* player = mediator != nullptr ? mediator->mpPlayer[0] : nullptr;
    if (player != nullptr) {
      const FVECTOR& b = GetBob();
      const float dx = player->mPos.x - b.x;
      const float dz = player->mPos.z - b.z;
      // Distance is measured on the ground plane only, and squares are compared to avoid a root.
      // Height does not matter, so a player far below the bob can still target it.
      if (dx * dx + dz * dz < kLockOnReach * kLockOnReach) CLockOnTarget::RegisterTarget(&mLockOnTarget);
    }
    if (mPair < 0) UpdateLight();
  }
  // The pair's lamps keep their first light; a light is registered afresh every frame.
  if (mPair >= 0 && gAppli.mpLightMgr != nullptr) mLight.AddToMgr(gAppli.mpLightMgr);

  // Effects that ended by themselves give up their slots here, so UpdateLevel can keep new ones
  // and no stale pointer stays behind.
  for (CEffectBase*& e : mEffects) {
    if (e != nullptr && e->IsGone()) e = nullptr;
  }
  if (mPair < 0) UpdateFade();
  if (mCreak != 0) {
    // A timer set to 0 by StepStates sounds in the same frame. The 60 set by Damage runs out after
    // 61 frames at speed 1, and a new hit before then starts the wait again.
    mCreakTimer -= s;
    if (mCreakTimer < 0.0f) {
      PlaySe(SE_CREAK);
      mCreak = 0;
    }
  }
  CWorkTrans::RequestDraw(this);
}

int CStageSetHang::RoomNo() {
  CEventMissionLight* event = RoomEvent();
  return event != nullptr ? event->GetRoomNo() : -1;
}

void CStageSetHang::StepStates(float s) {
  float& anchorY = mAnchor.m[3][1];
  const float top = mPost.y + mRaise;
  switch (mState) {
    case SSHANG_RISING:
      if (anchorY < top) {
        anchorY += 10.0f * s;
        break;
      }
      anchorY = top;
      mState = SSHANG_RAISED;
      // Reaching the top clears the trigger flag, so the event must set it again to bring the lamp
      // down. Left set, it would lower the lamp again in the next frame.
      if (const int flag = TriggerFlag(); flag != -1) {
        if (CEventMissionLight* event = RoomEvent()) event->ClearFlag(flag);
      }
      ClearEffects();
      // A lamp that comes back up is whole again: damage from one lowering does not carry over to
      // the next. Both levels are reset together so that UpdateLevel sees no change to show.
      mVitality = SSHANG_VITALITY;
      mLevel = mShownLevel = 0;
      break;
    case SSHANG_RAISED: {
      mVelocity.x *= 0.95f;
      mVelocity.z *= 0.95f;
      mVelocity.y -= 1.0f;
      // Draws the bob 5 percent of the way towards the anchor's vertical line in each frame, so
      // the swing settles: an offset of 100 becomes 95, then 90.25.
      mBob.m[3][0] = 0.95f * mBob.m[3][0] + 0.05f * mAnchor.m[3][0];
      mBob.m[3][2] = 0.95f * mBob.m[3][2] + 0.05f * mAnchor.m[3][2];
      if (FlagSet(TriggerFlag())) {
        mState = SSHANG_LOWERED;
        // The time starts with the descent, not at the bottom. At speed 1 a raise of 1000 takes 50
        // frames of it, at 20 a frame.
        mTimer = mTime;
        mCollision.mBody = 1;
        mCreak = 1;
        mCreakTimer = 0.0f;
        mKicked = 0;
        mVelocity = FVECTOR{};
      }
      break;
    }
    case SSHANG_LOWERED:
      if (anchorY > mPost.y) {
        anchorY -= 20.0f * s;
      } else {
        // A step may carry the anchor past the post, so the next frame sets it back exactly.
        // PostMove also relies on this height to know that the descent is over.
        anchorY = mPost.y;
        // One sideways push for each lowering, since a bob hanging straight below its anchor would
        // not start to swing. mKicked is cleared when the lamp is next lowered.
        if (mKicked == 0) {
          mKicked = 1;
          mVelocity.x += 3.0f * s;
          mVelocity.z += 3.0f * s;
          PlaySe(SE_KICK);
        }
      }
      mTimer -= s;
      if (mTimer < 0.0f) {
        mState = SSHANG_RISING;
        mCollision.mBody = 0;
        mCreak = 1;
        mCreakTimer = 0.0f;
      }
      break;
    case SSHANG_BROKEN:
      if (mPair >= 0) {
        // A broken pair pendulum stands at the top already; it goes when its flash ends.
        if (mTimer > 0.0f) {
          mTimer -= s;
        } else {
          RequestKill();
        }
        break;
      }
      if (anchorY < top) {
        anchorY += 10.0f;
      } else {
        RequestKill();
      }
      if (mTimer > 0.0f) mTimer -= s;
      break;
    default:
      break;
  }
}

// Only the first lamp answers true, so one contact breaks the pair once and not once for each
// lamp. Both must be lowered; contact while either is rising or raised does not count.
bool CStageSetHang::PairBreaks() const {
  if (mPair != 0 || mpPartner == nullptr || mState != SSHANG_LOWERED || mpPartner->mState != SSHANG_LOWERED) {
    return false;
  }
  for (const CCollision* volume : mpVolume) {
    if (volume != nullptr && (volume->mResult & kContactBit) != 0) return true;
  }
  return false;
}

void CStageSetHang::StepPendulum(float s) {
  if (PairBreaks()) {
    Break();
    mpPartner->Break();
    PlaySe(SE_BREAK);
  }
  FVECTOR& bob = *reinterpret_cast<FVECTOR*>(mBob.m[3]);
  // The position moves by the velocity of the last frame, and gravity is added afterwards.
  // Swapping the two would change the swing.
  bob.x += mVelocity.x * s;
  bob.y += mVelocity.y * s;
  bob.z += mVelocity.z * s;
  mVelocity.x += mGravity.x * s;
  mVelocity.y += mGravity.y * s;
  mVelocity.z += mGravity.z * s;
  const FVECTOR anchor = Pos(mAnchor);
  bool taut = false;
  if (mState != SSHANG_BROKEN) {
    const FVECTOR d{bob.x - anchor.x, bob.y - anchor.y, bob.z - anchor.z, 0.0f};
    const float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // The rope limits distance only outwards, so the bob may come nearer freely. With a length of
    // 500 and a distance of 520 it is put back to 505, still just over the length, which keeps the
    // rope taut. A broken lamp skips this and falls.
    if (dist > mLength) {
      taut = true;
      const FVECTOR n{d.x / dist, d.y / dist, d.z / dist, 0.0f};
      const float reach = mLength * 1.01f;
      bob.x = anchor.x + n.x * reach;
      bob.y = anchor.y + n.y * reach;
      bob.z = anchor.z + n.z * reach;
      // The factor 1.2 takes away the outward speed and gives a fifth of it back inwards: 10
      // becomes -2. Speed across the rope is untouched, so the swing goes on.
      const float along = 1.2f * (mVelocity.x * n.x + mVelocity.y * n.y + mVelocity.z * n.z);
      mVelocity.x -= along * n.x;
      mVelocity.y -= along * n.y;
      mVelocity.z -= along * n.z;
    }
  }
  mVelocity.x *= 0.998f;
  mVelocity.y *= 0.998f;
  mVelocity.z *= 0.998f;
  mPos = FVECTOR{bob.x, bob.y, bob.z, 1.0f};

  SClothPoint* points = mRope.GetPoints();
  // The two ends follow the anchor and the bob and must be set before Update, which works out the
  // points between them. UpdateBones then needs the updated points.
  points[0].SetPos(anchor.x, anchor.y, anchor.z);
  points[kLastPoint].SetPos(bob.x, bob.y, bob.z);
  if (mState == SSHANG_BROKEN) {
    mRope.mFixedLength = 1;
    mRope.mSpacing = kBrokenLinkLength;
  } else if (taut) {
    mRope.mFixedLength = 1;
    mRope.mSpacing = kTautLinkLength;
  } else {
    mRope.mFixedLength = 0;
  }
  mRope.mStep = s;
  FMATRIX identity;
  Vu0UnitMatrix(&identity);
  mRope.Update(&identity);
  UpdateBones();
}

// Joint i sits midway between rope points i+1 and i+2 and points along that link. The joint after
// these takes the rope's end, and the rest take the body. The collision and the lock-on use mBody,
// so it is worked out even when the model has no matrices.
void CStageSetHang::UpdateBones() {
  FMATRIX* joints = mpDraw->GetModel()->GetWorldMatrices();
  for (int i = 0; i < SSHANG_BONES_MIN - 1; ++i) {
    const FVECTOR& a = mRope.GetPos(i + 1);
    const FVECTOR& b = mRope.GetPos(i + 2);
    const FVECTOR mid{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f, 1.0f};
    if (joints != nullptr) joints[i] = AlongUp(mid, UpFrom(a, b));
  }
  const FVECTOR& end = mRope.GetPos(kLastPoint);
  const FVECTOR up = UpFrom(mRope.GetPos(kLastPoint - 1), end);
  mRopeEnd = AlongUp(end, up);
  mBody = mRopeEnd;
  // The body hangs 120 beyond the rope's end along the last link, not straight down, so it tilts
  // with the swing.
  mBody.m[3][0] -= up.x * kBodyDrop;
  mBody.m[3][1] -= up.y * kBodyDrop;
  mBody.m[3][2] -= up.z * kBodyDrop;
  if (joints == nullptr) return;
  joints[SSHANG_BONES_MIN - 1] = mRopeEnd;
  for (int j = SSHANG_BONES_MIN; j < mBoneNum; ++j) joints[j] = mBody;
}

void CStageSetHang::UpdateLevel() {
  mLevel = static_cast<uint8_t>(LevelOf(mVitality));
  // Effects play only when the level changes and some vitality is left. Several levels lost in one
  // hit give one set of effects.
  if (mVitality <= 0.0f || mLevel == mShownLevel) return;
  Follow(EFF_LEVEL, &mBob);
  // A single lamp's glow follows mEffectAttach rather than the bob, so UpdateFade can move it out
  // of sight.
  CEffectBase* glow = Follow(EFF_GLOW, mPair < 0 ? &mEffectAttach : &mBob);
  if (glow != nullptr) {
    bool kept = false;
    for (CEffectBase*& e : mEffects) {
      if (e == nullptr) {
        e = glow;
        kept = true;
        break;
      }
    }
    // No room to keep it: it ends now rather than live on unowned.
    if (!kept) glow->RequestKill();
  }
  mShownLevel = mLevel;
}

void CStageSetHang::UpdateLight() {
  const float level = static_cast<float>(mLevel);
  // The coefficient is one over the square of 200 times the level: 1/40000 at level 1 and 1/640000
  // at level 4. Level 0 would divide by zero, so it is set to infinity outright.
  const float coefficient =
      mLevel == 0 ? std::numeric_limits<float>::infinity() : 1.0f / (40000.0f * level * level);
  // The range: how far off the light manager takes the lamp's light (its selection coefficient).
  mLightParam.startSelection = mLightParam.endSelection = coefficient;
  // The running light holds its own copies, so these are changed too; mLightParam alone would take
  // effect only at the next SetParam below.
  mLight.mParam.startSelection = mLight.mParam.endSelection = coefficient;
  mLight.mBlock.selection = coefficient;
  if (!mLight.UpdateStep(mSpeed)) {
    mLight.SetParam(&mLightParam, &mBob, true);
    mLight.ApplyParam();
    mLight.Update();
  }
  if (gAppli.mpLightMgr != nullptr) mLight.AddToMgr(gAppli.mpLightMgr);
}

void CStageSetHang::UpdateFade() {
  mEffectAttach = mBob;
  uint8_t alpha = 0;
  if (CameraFade(GetBob(), &alpha)) {
    // While the lamp fades, its glow is lifted far above the scene, since the model's alpha does
    // not reach the effect. The matrix is copied afresh from the bob in each call, so the lift
    // does not add up.
    mEffectAttach.m[3][1] += 100000.0f;
    GraphSetTransAlpha(alpha);
    mpDraw->GetModel()->SetOtTrans();
    mTransparent = 1;
  } else if (mTransparent != 0) {
    mpDraw->GetModel()->RestoreOtMode();
    mTransparent = 0;
  }
}

// Applies the push found by the collision to the bob. It waits until the anchor is fully down, so
// a lamp on its way down is not pushed aside.
void CStageSetHang::PostMove() {
  if (mActive == 0 || mState == SSHANG_SETUP) return;
  if (mState == SSHANG_LOWERED && mAnchor.m[3][1] > mPost.y) return;
  const FMATRIX& push = mCollision.mCorrection[0];
  const float px = push.m[3][0];
  const float pz = push.m[3][2];
  mBob.m[3][0] += px;
  mBob.m[3][2] += pz;
  const float len = std::sqrt(px * px + pz * pz);
  // No sideways push means no direction to bounce in, and dividing by this length would fail.
  if (len <= 0.0f) return;
  const float nx = px / len;
  const float nz = pz / len;
  // The factor 1.8 turns the speed along the push around and keeps four fifths of it: -10 becomes
  // +8. Height is left alone.
  const float along = 1.8f * (mVelocity.x * nx + mVelocity.z * nz);
  mVelocity.x -= along * nx;
  mVelocity.z -= along * nz;
}

void CStageSetHang::Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) {
  if (status == nullptr || hit == nullptr) return;
  // A lamp that is rising or raised ignores hits altogether. A broken one can still be knocked
  // about but does not break twice.
  if (mState != SSHANG_SETUP && mState != SSHANG_LOWERED && mState != SSHANG_BROKEN) return;
  if (mPair >= 0) EffectAt(EFF_GUARDED, hit);
  if (status->hitType != 0) {
    EffectAt(EFF_GUARDED, hit);
    PlaySe(SE_GUARDED);
    return;
  }
  const FVECTOR& b = GetBob();
  const FVECTOR d{b.x - hit->x, b.y - hit->y, b.z - hit->z, 0.0f};
  const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  const float p = status->damage;
  if (len > 0.0f && mMass > 0.0f) {
    // Dividing by len leaves only the direction from the hit to the bob, so distance does not
    // change the force. At speed 1, a damage of 600 on a mass of 300 adds a speed of 2, with the
    // upward part halved below.
    const float k = p / mMass * mSpeed * mSpeed / len;
    mVelocity.x += d.x * k;
    mVelocity.y += d.y * k * 0.5f;
    mVelocity.z += d.z * k;
  }
  PlaySe(SE_HIT);
  CPadVibe::RequestType(8);
  mCreak = 1;
  mCreakTimer = 60.0f;
  // Hits only swing a pair's lamps and take no vitality; they break by touching each other,
  // through PairBreaks.
  if (mPair >= 0) return;
  EffectAt(EFF_HIT, hit);
  mVitality -= p;
  if (mVitality < 0.0f && mState != SSHANG_BROKEN) Break();
}

void CStageSetHang::Break() {
  mState = SSHANG_BROKEN;
  // Cuts the last link so the rope no longer holds the bob, while StepPendulum drops its length
  // limit for the broken state.
  mRope.SetLink(kLastPoint - 1, kLastPoint, false);
  mpDraw->HidePart(8);
  mpDraw->HidePart(9);
  Follow(EFF_BREAK, &mBob);
  ClearEffects();
  mTimer = 10.0f;
  if (mPair >= 0) {
    mCollision.ReleaseAll();
    // The volumes are released, so the pointers must go too, or PairBreaks would read through
    // them.
    mpVolume[0] = mpVolume[1] = nullptr;
    mAnchor.m[3][1] = mPost.y + mRaise;
  }
  // The second lamp of a pair skips this, so the flag is raised once, by the lamp that SetFlagNo
  // was called on. The sound below is likewise left to StepPendulum, which plays it once for both.
  if (mPair <= 0 && mBrokenFlag != -1) {
    if (CEventMissionLight* event = RoomEvent()) event->SetFlag(mBrokenFlag);
  }
  if (mPair < 0) PlaySe(SE_BREAK);
}

void CStageSetHang::PlaySe(int number) {
  gMseGrm.PlaySe3d(kRoomBank, number, GetBob(), kSoundSet, 0, 0);
}

void CStageSetHang::ClearEffects() {
  for (CEffectBase*& e : mEffects) {
    if (e != nullptr && !e->IsGone()) e->RequestKill();
    e = nullptr;
  }
}

void CStageSetHang::Draw() {
  if (mpDraw == nullptr) return;
  // A single lamp has its fade set during Move by UpdateFade; a pair's lamps choose their mode
  // here, just before drawing.
  if (mPair >= 0) {
    uint8_t alpha = 0;
    if (CameraFade(GetBob(), &alpha)) {
      mpDraw->GetModel()->SetOtTrans();
    } else {
      mpDraw->GetModel()->RestoreOtMode();
    }
  }
  mpDraw->Draw(&mAnchor);
}

void CStageSetHang::OnKillRequest() {
  ClearEffects();
  // Killing the first lamp takes the second with it, but not the other way round.
  if (mPair == 0 && mpPartner != nullptr) mpPartner->RequestKill();
}

void CStageSetHang::OnExit() {
  ClearEffects();
  if (mpPartner != nullptr) {
    // Both links are cut so that the lamp left behind holds no pointer to one that is gone. Move,
    // TriggerFlag and PairBreaks all accept a null partner.
    mpPartner->mpPartner = nullptr;
    mpPartner = nullptr;
  }
  CStageSetSetup::FreeCDraw(&mDrawFrame, mpDraw);
  mpDraw = nullptr;
  mRope.Release();
  mCollision.ReleaseAll();
  mpVolume[0] = mpVolume[1] = nullptr;
}
