// The heart's homing orbs.
#include "game/stage/organ/CHeartShl01.h"

#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/core/GameServices.h"
#include "game/player/CPlayer.h"
#include "game/stage/CStageSet.h"
#include "game/stage/organ/CStageSetHeart.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CWorkPull.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

// Flies a volley of projectiles that rise, hover for a while and then chase the player.
// CreateVolley makes them at one point with growing delays; each one's first Move runs Setup and
// later ones run Frame. Frame first looks for a reason to end, then refreshes mTarget and runs the
// current step of mStep[1], and last rebuilds the matrix that the effect and the collision share.
// UseBlock loads the movement values at each change of step, after mMove.velocity has been given
// its new direction.
constexpr char SOURCE[] = "game/CHeartShl01";
constexpr int kShellList = 9;
constexpr uint32_t kRateBits = 0x10;
constexpr int kSoundKind = 8;
constexpr float kRadius = 20.0f;
constexpr float kHumEvery = 90.0f;
constexpr float kAboveTarget = 100.0f;
constexpr float kSpawnForward = 250.0f;

// Records A (group 3) and B (group 1) of the orb.
constexpr SAttackStatus kOrbA{0,    0,     0,    0, 800.0f, 10.0f, 20.0f, 0.0f, 60.0f, 0, 400.0f, 1, 0.0f,
                              0.0f, 5.0f, 0, 0, 30.0f, 1, 0x0B, 1, 0};
constexpr SAttackStatus kOrbB{0,    0,     0,    0, 10000.0f, 60.0f, 50.0f, 0.0f, 80.0f, 0, 0.0f, 1, 0.0f,
                              0.0f, 5.0f, 0, 0, 30.0f, 1, 8, 255, 0};
constexpr uint32_t kFixedHitMask[2] = {0x30041, 0x30104};
constexpr int kGroup[2] = {3, 1};

// Rise, hover and attack: speed, two values, homing time, homing interval, turn, reach, flight time.
enum : int { kRise = 0, kHover = 1, kAttack = 2 };
// Indexed by kRise, kHover and kAttack. UseBlock copies the last value into mFlight, which the
// rise and attack steps count down; the hover step is timed by mDelay instead.
constexpr SShellMoveParam kBlocks[3] = {
    {10.0f, 0.0f, 0.0f, 15.0f, 0.0f, 512, 10.0f, 15},
    {2.0f, 0.0f, 0.0f, 300.0f, 0.0f, 512, 10.0f, 300},
    {4.0f, 0.0f, 0.0f, 360.0f, 0.0f, 2048, 50.0f, 360},
};

// Row mIndex of this table and of the next belongs to one orb, so both need HEART_ORB_SLOTS rows.
constexpr float kRiseDirection[HEART_ORB_SLOTS][3] = {
    {0, 10, 10},  {10, 50, 10}, {-10, 50, 10}, {20, 40, 10}, {-20, 40, 10}, {30, 30, 10},
    {-30, 30, 10}, {40, 20, 10}, {-40, 20, 10}, {50, 10, 10}, {-50, 10, 10}};
constexpr float kLaunchOffset[HEART_ORB_SLOTS][3] = {
    {0, 50, 50},    {250, 0, 50},    {-250, 0, 50},  {150, 150, 50}, {-150, 150, 50}, {50, 200, 50},
    {-50, 200, 50}, {100, 150, 50}, {-100, 150, 50}, {200, 50, 50},  {-200, 50, 50}};

CPlayer* MainPlayer() {
  CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr ? mediator->mpPlayer[PL_MAIN] : nullptr;
}

// A 16-bit angle of radians, rounded half up and truncated toward zero.
int16_t Angle16(float radians) {
  return static_cast<int16_t>(static_cast<int>(radians * 65536.0f / VU0_TWO_PI + 0.5f));
}

}  // namespace

CHeartShl01::CHeartShl01() = default;
CHeartShl01::~CHeartShl01() = default;

CHeartShl01* CHeartShl01::Create(CStageSetHeart* heart, const FVECTOR* position, int index, float delay) {
  CWorkPull pull;
  CHeartShl01* shell = pull.Start<CHeartShl01>(kShellList);
  if (shell == nullptr || !pull.End()) return nullptr;
  shell->mHeart = CWorkRef::Of(heart);
  // The tables hold eleven rows; a place beyond them takes the last.
  shell->mIndex = index < 0 ? 0 : (index >= HEART_ORB_SLOTS ? HEART_ORB_SLOTS - 1 : index);
  shell->mDelay = delay;
  shell->mPos = FVECTOR{position->x, position->y, position->z, 1.0f};
  // Gives the orb a first target; Frame replaces it on each pass while there is a player.
  if (CPlayer* player = MainPlayer()) {
    shell->mTarget = FVECTOR{player->mPos.x, player->mPos.y + kAboveTarget, player->mPos.z, 1.0f};
  }
  shell->mOwner = 255;
  shell->mKind = ACTOR_KIND_ENEMY_SHELL;
  return shell;
}

// All orbs start 250 units ahead of the joint and spread out as they rise. The true result means
// that the heart and the joint were given; an orb the pool has no room for is skipped without
// notice.
bool CHeartShl01::CreateVolley(CStageSetHeart* heart, const FMATRIX* joint, int count) {
  if (heart == nullptr || joint == nullptr) return false;
  FMATRIX at = *joint;
  Vu0TransMatrixLocal(&at, 0.0f, 0.0f, kSpawnForward);
  const FVECTOR spawn{at.m[3][0], at.m[3][1], at.m[3][2], 1.0f};
  // The delays are 20, 25, 30 and so on. They count down while hovering, so the orbs attack one
  // after another.
  for (int i = 0; i < count; ++i) Create(heart, &spawn, i, static_cast<float>((i + 1) * 5 + 15));
  return true;
}

// Turns the table row about the Y axis by mYaw. At 0 the row is unchanged; at a quarter turn (20,
// 40, 10) becomes (10, 40, -20).
FVECTOR CHeartShl01::RiseDirection() const {
  const float* d = kRiseDirection[mIndex];
  const float c = Vu0CosAngle16(mYaw);
  const float s = Vu0SinAngle16(mYaw);
  return FVECTOR{d[0] * c + d[2] * s, d[1], -d[0] * s + d[2] * c, 0.0f};
}

void CHeartShl01::UseBlock(int block) {
  SetMoveParam(&kBlocks[block]);
  mMove.homing = 1;
  mFlight = static_cast<float>(kBlocks[block].extra);
  mMoving = 1;
}

void CHeartShl01::BuildMatrix() {
  FVECTOR dir = mMove.velocity;
  dir.w = 0.0f;
  // A zero velocity has no direction to build axes from, so the orb then faces +Z. Written as a
  // negated test, it also catches a length that is not a number.
  if (!(Vu0Length(&dir) > 0.0f)) dir = FVECTOR{0.0f, 0.0f, 1.0f, 0.0f};
  const FVECTOR up{0.0f, 1.0f, 0.0f, 0.0f};
  Vu0DirUpMatrix(&mMatrix, &dir, &up);
  mMatrix.m[3][0] = mPos.x;
  mMatrix.m[3][1] = mPos.y;
  mMatrix.m[3][2] = mPos.z;
  mMatrix.m[3][3] = 1.0f;
}

// Unlike the beam, this does not run Frame at once; the orb starts to move on the next Move.
void CHeartShl01::Setup() {
  // The effect is created from this matrix, so the position has to be in it first. It is built
  // again below, once the velocity is known.
  BuildMatrix();
  CEffectBase* effect = CEffectBase::Create(3, 837, &mMatrix, kRateBits);
  // Frame ends an orb that has no effect, so one that cannot get its effect is dropped before any
  // collision is set up.
  if (effect == nullptr) {
    RequestKill();
    return;
  }
  effect->SetParent(nullptr, &mMatrix, 0);
  effect->mEndFlag = 1;
  mEffect = CWorkRef::Of(effect);

  mYaw = 0;
  mMove.velocity = RiseDirection();
  UseBlock(kRise);
  const float* offset = kLaunchOffset[mIndex];
  // The offset is added along the world axes, so the volley spreads the same way wherever the
  // joint points.
  mLaunch = FVECTOR{mPos.x + offset[0], mPos.y + offset[1], mPos.z + offset[2], 1.0f};

  BuildMatrix();
  SSHitShape sphere;
  sphere.shape = SS_HIT_SPHERE;
  sphere.value[3] = kRadius;
  CStageSetSetup::MakeHitShape(mShape, &sphere);
  mEntry[0] = COLLISION_ENTRY_ATTACK;
  mpMatrices[0] = &mMatrix;
  const SAttackStatus* records[2] = {&kOrbA, &kOrbB};
  for (int k = 0; k < 2; ++k) {
    CCollisionMgr& c = mCollision[k];
    // Both managers use the same 20-unit sphere and the same matrix; they differ in group, attack
    // record and hit mask.
    c.Init(mEntry, sizeof mEntry, mShape, sizeof mShape, kGroup[k], records[k], 1, this, nullptr);
    c.mHitMask = kFixedHitMask[k];
    c.SetAttackStatus(0);
    c.NewAttackNo();
    c.SetCollision(0, -1, mpMatrices, 1);
  }
  mStep[0] = 1;
}

void CHeartShl01::Move() {
  switch (mStep[0]) {
    case 0:
      Setup();
      break;
    case 1:
      Frame();
      break;
    default:
      KernelAssert(false, "false", SOURCE, __LINE__);
      break;
  }
}

// Reads the results left in the volumes of both managers; one contact bit in one volume is enough.
bool CHeartShl01::Touched() const {
  for (const CCollisionMgr& c : mCollision) {
    for (int slot = 0; slot < COLLISION_MGR_SLOTS; ++slot) {
      const CCollision* volume = c.GetVolume(slot);
      if (volume != nullptr && (volume->mResult & HEART_ORB_CONTACT_BITS) != 0) return true;
    }
  }
  return false;
}

void CHeartShl01::Fly(const FVECTOR* target, float s) {
  MoveConstSpeed(target, SHELL_MOVE_FLY, s);
  const int32_t homing = CheckHoming(target);
  // Clears mMoving both on arrival and when the homing time is up. The rise step then goes on to
  // hover, while a hovering orb hangs still until its delay ends.
  if (homing == SHELL_HOMING_REACHED || homing == SHELL_HOMING_TIMED_OUT) mMoving = 0;
}

void CHeartShl01::Frame() {
  UpdateSpeed();
  const float s = mSpeed;
  if (mEffect.Get() == nullptr) {
    RequestKill();
    return;
  }
  // Tested before the orb moves, so mMatrix and mPos still give the place of the last collision
  // update and the burst appears there. It also comes before the heart test, so an orb that has
  // just hit bursts even if the heart dies in the same frame.
  if (Touched()) {
    CEffectBase::CreateLink(3, 29, &mMatrix, 1, kRateBits);
    gMseGrm.PlaySe3d(kSoundKind, 136, mPos, 45, 0, 0);
    RequestKill();
    return;
  }
  // Held by reference: a removed heart's memory is not read again.
  const auto* heart = static_cast<const CStageSetHeart*>(mHeart.Get());
  if (heart == nullptr || heart->GetMode() == HEART_MODE_DEATH) {
    RequestKill();
    return;
  }
  // With no player the last target stays in use.
  if (CPlayer* player = MainPlayer()) {
    mTarget = FVECTOR{player->mPos.x, player->mPos.y + kAboveTarget, player->mPos.z, 1.0f};
  }

  switch (mStep[1]) {
    case HEART_ORB_RISE:
      mFlight -= s;
      // The rise ends either here by time or in Fly by arrival; both clear mMoving, and the change
      // to hover follows in the same frame.
      if (mFlight < 0.0f) mMoving = 0;
      if (mMoving != 0) Fly(&mLaunch, s);
      if (mMoving == 0) {
        mMove.velocity = RiseDirection();
        UseBlock(kHover);
        mStep[1] = HEART_ORB_HOVER;
      }
      break;
    case HEART_ORB_HOVER:
      mDelay -= s;
      if (mDelay < 0.0f) {
        // The attack starts with the velocity pointing straight at the target; from then on homing
        // bends it. The Fly call below already uses the attack block in this frame.
        mMove.velocity = FVECTOR{mTarget.x - mPos.x, mTarget.y - mPos.y, mTarget.z - mPos.z, 0.0f};
        Vu0UnitVector(&mMove.velocity, &mMove.velocity);
        UseBlock(kAttack);
        mStep[1] = HEART_ORB_ATTACK;
      }
      if (mMoving != 0) Fly(&mTarget, s);
      break;
    case HEART_ORB_ATTACK:
      mFlight -= s;
      if (mFlight < 0.0f) {
        RequestKill();
        return;
      }
      // Calls the movement directly instead of through Fly, because arrival must not stop the orb
      // here: it keeps flying until it touches something or one of its two time limits ends it.
      MoveConstSpeed(&mTarget, SHELL_MOVE_FLY, s);
      if (CheckHoming(&mTarget) == SHELL_HOMING_TIMED_OUT) {
        RequestKill();
        return;
      }
      break;
    default:
      KernelAssert(false, "false", SOURCE, __LINE__);
      break;
  }

  BuildMatrix();
  // Kept for RiseDirection, which uses it when the rise ends, so that the hover starts out along
  // the heading the orb had.
  mYaw = Angle16(std::atan2(mMove.velocity.x, mMove.velocity.z));
  for (CCollisionMgr& c : mCollision) c.Update(0, s);

  mSoundTimer -= s;
  if (mSoundTimer < 0.0f) {
    mSoundTimer = kHumEvery;
    gMseGrm.PlaySe3d(kSoundKind, 132, mPos, 45, 0, 0);
  }
}

// The cast holds because Setup stores nothing but a CEffectBase in this reference.
CEffectBase* CHeartShl01::GetEffect() const { return static_cast<CEffectBase*>(mEffect.Get()); }

void CHeartShl01::OnKillRequest() {
  if (CWork* effect = mEffect.Get()) effect->RequestKill();
  mEffect.Clear();
  for (CCollisionMgr& c : mCollision) c.ReleaseAll();
}
