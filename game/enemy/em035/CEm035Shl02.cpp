// The swordsman boss's ring swords.
#include "game/enemy/em035/CEm035Shl02.h"

#include <algorithm>
#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/enemy/EmBoundItem.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/EnemyBody.h"
#include "game/enemy/em000/CEm000.h"
#include "game/enemy/em035/CEm035.h"
#include "game/enemy/em035/CEm035Shl01.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "high/collision/CCollision.h"
#include "high/effect/CEffectBase.h"
#include "high/motion/CBone.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

// Drives one of six swords that circle the boss, vanish, and come back in a formation from which
// they are launched at the player. Move handles the life stages in mStep[0] and calls
// RunFormation, where mFormation picks Intro, Fan or Ring and mSubStep counts the stages inside
// it. The Place methods set both mPos and mMove.velocity, and UpdateMatrix turns these into the
// yaw and matrix used for drawing and hits. One mTimer serves all the stages, so a stage sets it
// before the next one counts it down.
constexpr const char* kSource = "game/CEm035Shl02";
constexpr int kItemTextures = 0;
constexpr int kItemModel = 58;
constexpr int kItemShadow = 59;
constexpr int kAttackStatus = 18;
constexpr uint32_t kHitMask = 0x443;
constexpr uint32_t kFlightMask = 0x30443;
constexpr uint16_t kSpacing = 10923;  // a sixth of a turn
constexpr float kBossRadius = 100.0f;
constexpr float kRingRadius = 450.0f;
constexpr float kHighRing = 300.0f;
constexpr float kLaunchSpeed = 40.0f;
constexpr float kTopSpeed = 80.0f;
constexpr float kPi = 3.14159265f;

// Turns about Y with 65536 to a full turn: (0, 0, 100) by 16384 gives (100, 0, 0).
FVECTOR TurnY(const FVECTOR& v, uint16_t angle) {
  const float a = static_cast<float>(angle) * kPi / 32768.0f;
  return FVECTOR{v.x * std::cos(a) + v.z * std::sin(a), v.y, -v.x * std::sin(a) + v.z * std::cos(a), 0.0f};
}

// Turns about Z in the same units: (100, 0, 0) by 16384 gives (0, 100, 0).
FVECTOR TurnZ(const FVECTOR& v, uint16_t angle) {
  const float a = static_cast<float>(angle) * kPi / 32768.0f;
  return FVECTOR{v.x * std::cos(a) - v.y * std::sin(a), v.x * std::sin(a) + v.y * std::cos(a), v.z, 0.0f};
}

// The player's body bone (the one after its form's first), or its position.
FVECTOR PlayerBody() {
  CPlayer* player = EmMainPlayer();
  if (player == nullptr) return FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  const int bone = player->GetBoneTop() + 1;
  const CBone* b = bone < PL_BONE_TABLE ? player->mpBone[bone] : nullptr;
  if (b == nullptr || b->mpWorld == nullptr) return player->mPos;
  return FVECTOR{b->mpWorld->m[3][0], b->mpWorld->m[3][1], b->mpWorld->m[3][2], 1.0f};
}

// Seven degrees per unit of step, rounded to 16-bit angle units: a step of 1 gives 1274, so a full
// circle takes a little over 51 steps.
uint16_t RingStep(float step) { return static_cast<uint16_t>(static_cast<int32_t>(7.0f * step * 65536.0f / 360.0f + 0.5f)); }

}  // namespace

CEm035Shl02::CEm035Shl02() { Vu0UnitMatrix(&mMatrix); }

// OnExit releases the same frames, so Release has to stand a second call.
CEm035Shl02::~CEm035Shl02() { mBoneFrames.Release(); }

CEm035Shl02* CEm035Shl02::Create(CEm035* owner, int pattern, int index) {
  if (owner == nullptr) return nullptr;
  const int joints = EmModelJoints(owner->mpItem[kItemModel], owner->mItemSize[kItemModel]);
  // mpBones has a single slot, so a model with more joints is refused before anything is pulled.
  if (!KernelAssert(joints >= 0 && joints <= 1, "joints <= 1", kSource, 60)) return nullptr;
  CWorkPull pull;
  CEm035Shl02* sword = pull.Start<CEm035Shl02>(9);
  if (sword == nullptr) return nullptr;
  pull.UseBoneFrames(&sword->mBoneFrames);
  pull.AllocBones(sword->mpBones, std::max(joints, 1));
  if (!pull.End()) return nullptr;
  sword->mBoss = owner;
  // Intro adds 1 to the pattern to get the formation, so the clamp to 0..2 keeps it among fan, low
  // ring and high ring.
  sword->mPattern = std::clamp(pattern, 0, 2);
  sword->mIndex = std::clamp(index, 0, EM035_RING_SWORDS - 1);
  return sword;
}

void CEm035Shl02::PreMove() {
  // The boss's end does not end the swords: they drop it and end themselves.
  mBoss.DropGone();
}

// Resets the formation state, then builds the model, the shadow and the two volumes. A missing
// boss or model sets step 3, so the next Move kills the sword; a missing shadow kills it at once.
void CEm035Shl02::Setup() {
  mStep[0] = 1;
  mFormation = EM035_RING_INTRO;
  mSubStep = 0;
  mRearmTimer = -1.0f;
  mBossRelative = 0;
  mVisible = 0;
  mLastShowBody = 1;
  mHitCount = 0;
  mRearm = 0;
  const CEm035* boss = mBoss.GetLinked();
  if (boss == nullptr) {
    mStep[0] = 3;
    return;
  }
  void* model = EmBoundItem(boss->mpItem[kItemModel], boss->mItemSize[kItemModel]);
  if (model == nullptr ||
      !mDraw.SetModel(model, boss->mpItem[kItemTextures], boss->mItemSize[kItemTextures])) {
    KernelAssert(false, "ring sword model", kSource, 110);
    mStep[0] = 3;
    return;
  }
  mDraw.AttachMotion(nullptr, mpBones);
  void* shadow = EmBoundItem(boss->mpItem[kItemShadow], boss->mItemSize[kItemShadow]);
  if (shadow == nullptr || !mShadow.Setup(mDraw.GetModel(), shadow)) {
    KernelAssert(false, "ring sword shadow", kSource, 118);
    KillSelf();
    return;
  }
  mKind = ACTOR_KIND_ENEMY_SHELL;
  EnemyRotation(this) = FVECTOR{0.0f, 0.0f, 0.0f, 0.0f};
  PlaceAroundBoss(0);
  UpdateMatrix();
  PutSphere(0, 5, 0, 30.0f, 0.0f, 20.0f);
  PutSphere(1, 2, 0, 50.0f, 0.0f, 20.0f);
  Bind(2, 3, Em035AttackStatus(), EM035_ATTACK_STATUS, kAttackStatus);
  mCollision.mHitMask = kHitMask;
  mCollision.mPushWeight = 0;  // its volumes touch without pushing or being pushed
  Arm(0, -1, &mMatrix);
  Arm(1, -1, &mMatrix);
}

void CEm035Shl02::OnExit() {
  CEmVolumeShell::OnExit();
  mDraw.Release();
  mShadow.Release();
  mBoneFrames.Release();
}

void CEm035Shl02::Draw() {
  if (mDraw.IsModelSet() == 0) return;
  mDraw.Draw(&mMatrix);
  mShadow.Draw();
}

void CEm035Shl02::OnKillRequest() {
  mFlash.Kill();
}

// Counts blows only, whatever their strength. Move compares the count with 3, so the fourth blow
// ends the sword.
void CEm035Shl02::Damage(const SAttackStatus*, IActor*, const FVECTOR*) { ++mHitCount; }

// Each call takes a step off mTimer, so a stage calls it once per frame. Zero counts as out: from
// 10 with mSpeed 1 the tenth call returns true.
bool CEm035Shl02::TimerOut() {
  mTimer -= mSpeed;
  return mTimer <= 0.0f;
}

void CEm035Shl02::Flash() {
  CEffectBase* flash = CEffectBase::Create(3, 842, nullptr, 0x10);
  if (flash != nullptr) flash->SetParent(nullptr, &mMatrix, 3);
  mFlash = flash;
  gMseGrm.PlayEnemySe3d(112, mPos, 35, 0);
}

// Only notes the request; Move counts the time down and renews both volumes. A new call replaces a
// time still running.
void CEm035Shl02::Rearm(float time) {
  mRearm = 1;
  mRearmTimer = time;
}

FVECTOR CEm035Shl02::BossBone() const {
  CEm035* boss = mBoss.GetLinked();
  if (boss == nullptr) return mPos;
  const CBone* bone = boss->GetBodyBoneCount() > 3 ? boss->GetBodyBones()[3] : nullptr;
  if (bone == nullptr || bone->mpWorld == nullptr) return boss->mPos;
  return FVECTOR{bone->mpWorld->m[3][0], bone->mpWorld->m[3][1], bone->mpWorld->m[3][2], 1.0f};
}

// Puts the sword on a circle of radius 100 around the boss's bone, pointing outwards. The sum
// wraps at 16 bits: sword 2 at angle 0 stands at 21846, a third of a turn.
void CEm035Shl02::PlaceAroundBoss(uint16_t angle) {
  const FVECTOR bone = BossBone();
  const FVECTOR out = TurnY(FVECTOR{0.0f, 0.0f, kBossRadius, 0.0f},
                            static_cast<uint16_t>(angle + static_cast<uint16_t>(mIndex) * kSpacing));
  mPos = FVECTOR{bone.x + out.x, bone.y + out.y, bone.z + out.z, 1.0f};
  mMove.velocity = out;
  // Tells the next Move that this place hangs on the boss, so the sword freezes while the boss is
  // hidden.
  mBossRelative = 1;
}

// Spreads the six swords over a half circle above the boss, turned with the boss's yaw, each
// pointing at the player's body.
void CEm035Shl02::PlaceFan() {
  const FVECTOR bone = BossBone();
  // The half step centres the fan: sword 0 gets 2730, about 15 degrees, and sword 5 gets 30038,
  // about 165, with 30 degrees between neighbours.
  const auto spread = static_cast<uint16_t>(static_cast<int32_t>((static_cast<float>(mIndex) + 0.5f) * 5461.5f));
  CEm035* boss = mBoss.GetLinked();
  const uint16_t yaw = boss != nullptr ? GetEnemyYaw(boss) : 0;
  const FVECTOR out = TurnY(TurnZ(FVECTOR{kBossRadius, 0.0f, 0.0f, 0.0f}, spread), yaw);
  mPos = FVECTOR{bone.x + out.x, bone.y + out.y, bone.z + out.z, 1.0f};
  const FVECTOR target = PlayerBody();
  mMove.velocity = FVECTOR{target.x - mPos.x, target.y - mPos.y, target.z - mPos.z, 0.0f};
  mBossRelative = 1;
}

// Puts the sword 450 out from the centre and height above it, pointing back at the centre. With
// keepCentre the last centre stays, so the ring no longer follows the player.
void CEm035Shl02::PlaceRing(uint16_t angle, float height, bool keepCentre) {
  if (!keepCentre) mCentre = PlayerBody();
  const FVECTOR out = TurnY(FVECTOR{0.0f, height, kRingRadius, 0.0f},
                            static_cast<uint16_t>(angle + mHeading + static_cast<uint16_t>(mIndex) * kSpacing));
  mPos = FVECTOR{mCentre.x + out.x, mCentre.y + out.y, mCentre.z + out.z, 1.0f};
  mMove.velocity = FVECTOR{mCentre.x - mPos.x, mCentre.y - mPos.y, mCentre.z - mPos.z, 0.0f};
}

void CEm035Shl02::UpdateMatrix() {
  Em035SetSwordYaw(this, mMove.velocity.x, mMove.velocity.z);
  Em035AimMatrix(&mMatrix, mMove.velocity, mPos);
}

void CEm035Shl02::Move() {
  UpdateSpeed();
  switch (mStep[0]) {
    case 0:
      Setup();
      return;
    case 1:
      break;
    case 2:
      EndSword();
      return;
    case 3:
      KillSelf();
      return;
    default:
      KernelAssert(false, "false", kSource, 240);
      return;
  }
  const CEm035* boss = mBoss.GetLinked();
  if (boss == nullptr) {
    mStep[0] = 2;
    EndSword();
    return;
  }
  // The flag still holds what the last frame's placement set. A flash and a sound mark both the
  // boss's vanishing and its return.
  if (mBossRelative != 0 && boss->mShowBody != mLastShowBody) {
    CEffectBase::Create(3, 842, &mMatrix, 0x10);
    gMseGrm.PlayEnemySe3d(112, mPos, 35, 0);
  }
  mLastShowBody = boss->mShowBody;
  // A sword that follows the vanished boss freezes, unseen.
  if (mBossRelative != 0 && boss->mShowBody == 0) return;
  // Cleared only after the freeze test, so a frozen sword stays frozen until the boss shows again.
  // PlaceAroundBoss and PlaceFan set it anew; PlaceRing does not, so ring swords ignore a hidden
  // boss.
  mBossRelative = 0;
  mHits = HitWord(0) | HitWord(1);
  const uint32_t hits = mHits;
  RunFormation();
  if (mStep[0] != 1) return;
  if (mHitCount > 3) {
    mStep[0] = 2;
    return;
  }
  // A hit with bit 0x40 silences the attack until both volumes are renewed 60 later; a renewal
  // already pending is not pushed back.
  if ((hits & 0x40u) != 0 && mRearm == 0) Rearm(60.0f);
  if (mRearm != 0) {
    mRearmTimer -= mSpeed;
    if (mRearmTimer <= 0.0f) {
      mRearm = 0;
      mCollision.ReleaseAll();
      mCollision.SetAttackStatus(kAttackStatus);
      mCollision.NewAttackNo();
      Arm(0, -1, &mMatrix);
      Arm(1, -1, &mMatrix);
    }
  }
  UpdateMatrix();
  mDraw.CalcMatrix(&mMatrix);
  // A hidden sword neither draws nor updates its collision, though its place and timers run on.
  if (mVisible != 0) {
    mCollision.Update(0, mSpeed);
    CWorkTrans::RequestDraw(this);
  }
}

void CEm035Shl02::RunFormation() {
  switch (mFormation) {
    case EM035_RING_INTRO:
      Intro();
      break;
    case EM035_RING_FAN:
      Fan();
      break;
    case EM035_RING_LOW:
    case EM035_RING_HIGH:
      Ring();
      break;
    default:
      KernelAssert(false, "false", kSource, 300);
      break;
  }
}

void CEm035Shl02::Intro() {
  // The sword circles in sub-steps 1 and 2 alone. Afterwards it stays where it was last placed,
  // through the flash and the hidden pause.
  if (mSubStep == 1 || mSubStep == 2) {
    mRingAngle = static_cast<uint16_t>(mRingAngle + RingStep(mSpeed));
    PlaceAroundBoss(mRingAngle);
  }
  switch (mSubStep) {
    case 0:
      Flash();
      mTimer = 10.0f;
      mRingAngle = 0;
      mSubStep = 1;
      break;
    case 1:
      if (!TimerOut()) return;
      mVisible = 1;
      mTimer = 300.0f;
      mSubStep = 2;
      break;
    case 2:
      if (!TimerOut()) return;
      Flash();
      mTimer = 10.0f;
      mSubStep = 3;
      break;
    case 3:
      if (!TimerOut()) return;
      mTimer = 10.0f;
      mVisible = 0;
      mSubStep = 4;
      break;
    case 4: {
      if (!TimerOut()) return;
      mFormation = static_cast<uint8_t>(mPattern + 1);
      mSubStep = 0;
      CPlayer* player = EmMainPlayer();
      const FVECTOR bone = BossBone();
      const FVECTOR from = player != nullptr ? player->mPos : bone;
      // The heading from the player towards the boss's bone. PlaceRing adds it to its angles, so
      // the ring is laid out relative to the boss's side.
      mHeading = static_cast<uint16_t>(Vu0Atan2Angle16(bone.x - from.x, bone.z - from.z));
      break;
    }
    default:
      KernelAssert(false, "false", kSource, 340);
      break;
  }
}

void CEm035Shl02::Fan() {
  switch (mSubStep) {
    case 0:
      PlaceFan();
      Flash();
      mTimer = 10.0f;
      // Move counts this down in the same call, so at mSpeed 1 the volumes are renewed at once
      // with a new attack number.
      Rearm(1.0f);
      mSubStep = 1;
      break;
    case 1:
      if (!TimerOut()) return;
      mVisible = 1;
      // Staggers the launches by 13 steps: sword 0 waits 60 and sword 5 waits 125.
      mTimer = 13.0f * static_cast<float>(mIndex) + 60.0f;
      mSubStep = 2;
      break;
    case 2:
      // Placed before the timer is tested, so the launch keeps the newest aim; Fly does not steer
      // after that.
      PlaceFan();
      if (TimerOut()) Launch();
      break;
    case 3:
      Fly();
      break;
    default:
      KernelAssert(false, "false", kSource, 380);
      break;
  }
}

// The rings around the player: low (at body height) or high (300 above it).
void CEm035Shl02::Ring() {
  const bool high = mFormation == EM035_RING_HIGH;
  const float height = high ? kHighRing : 0.0f;
  if (mSubStep == 1 || mSubStep == 2) {
    mRingAngle = static_cast<uint16_t>(mRingAngle + RingStep(mSpeed));
    PlaceRing(mRingAngle, height, false);
  }
  switch (mSubStep) {
    case 0:
      PlaceRing(0, height, false);
      Flash();
      mTimer = 10.0f;
      if (high) mRingAngle = static_cast<uint16_t>(-10922);
      Rearm(1.0f);
      mSubStep = 1;
      break;
    case 1:
      if (!TimerOut()) return;
      mVisible = 1;
      mTimer = high ? 60.0f : 180.0f;
      mSubStep = 2;
      break;
    case 2:
      if (!TimerOut()) return;
      // The low ring's swords all wait 20. In the high ring sword 0 waits 20 and sword 5 waits 85.
      mTimer = high ? 13.0f * static_cast<float>(mIndex) + 20.0f : 20.0f;
      mSubStep = 3;
      break;
    case 3:
      // The low ring holds still; the high one stops following the player 20 frames before the
      // launch.
      if (high) PlaceRing(mRingAngle, height, !(mTimer > 20.0f));
      if (TimerOut()) Launch();
      break;
    case 4:
      Fly();
      break;
    default:
      KernelAssert(false, "false", kSource, 420);
      break;
  }
}

void CEm035Shl02::Launch() {
  // Both callers keep their flight stage right after the hold: 2 to 3 in Fan, 3 to 4 in Ring.
  ++mSubStep;
  mMove.speed = kLaunchSpeed;
  mTimer = EM035_RING_FLIGHT;
  gMseGrm.PlayEnemySe3d(113, mPos, 35, 0);
  // The armed edge meets walls and gimmicks from now on, and so does an edge armed again in flight.
  mCollision.mHitMask = kFlightMask;
  if (CCollision* edge = mCollision.GetVolume(0)) edge->mHitMask = kFlightMask;
}

void CEm035Shl02::Fly() {
  // The speed rises before the move: at mSpeed 1 the first call flies at 45 and the eighth reaches
  // the cap of 80.
  mMove.speed = std::min(mMove.speed + 5.0f * mSpeed, kTopSpeed);
  const FVECTOR& d = mMove.velocity;
  const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // The direction is scaled to unit length here because the Place methods store plain differences.
  // A zero vector leaves the sword in place until its timer ends it.
  if (length > 0.0f) {
    mPos.x += d.x / length * mMove.speed * mSpeed;
    mPos.y += d.y / length * mMove.speed * mSpeed;
    mPos.z += d.z / length * mMove.speed * mSpeed;
  }
  // The timer is tested first, so it counts down even in a frame with a wall hit.
  if (TimerOut() || (mHits & 0x30000u) != 0) mStep[0] = 2;
}

// Shows the sword for a last 10 steps without a collision update, then leaves an effect and a
// sound and hands over to step 3. It does not touch the boss, so it also works once the boss has
// gone.
void CEm035Shl02::EndSword() {
  // mTimer may still hold time from the stage that was cut short, so it is set once on entry.
  if (mEndTimerSet == 0) {
    mEndTimerSet = 1;
    mTimer = 10.0f;
  }
  if (TimerOut()) {
    mStep[0] = 3;
    CEffectBase::Create(3, 843, &mMatrix, 0x10);
    gMseGrm.PlayEnemySe3d(114, mPos, 35, 0);
  }
  UpdateMatrix();
  CWorkTrans::RequestDraw(this);
}
