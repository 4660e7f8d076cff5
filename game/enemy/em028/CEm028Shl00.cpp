// The seizing boss's satellite: creation, set-up, the frame with its modes, damage and death.
#include "game/enemy/em028/CEm028Shl00.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/core/CSystemData.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/EnemyBody.h"
#include "game/enemy/em028/CEm028.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "high/collision/CCollision.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkPull.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

namespace {

constexpr const char* kSource = "game/CEm028Shl00";

// Attack records of the shells: class 0, kind 1, hit type 1; push 200/120, closing 30.
constexpr SAttackStatus ShellAttack(float value, float gauge1, uint8_t reaction, float reactionValue, int32_t direction,
                                    float hitStop, uint8_t closing0, uint8_t closing2) {
  SAttackStatus s{};
  s.attackClass = 1;
  s.hitType = 1;
  s.damage = value;
  s.critical = 10.0f;
  s.gauge1Damage = gauge1;
  s.gauge2Damage = 60.0f;
  s.playerReaction = reaction;
  s.gaugeValue = reactionValue;
  s.sparkDirection = direction;
  s.stylePoints = 200.0f;
  s.styleTime = 120.0f;
  s.hitStop = hitStop;
  s.launchSpeed = 30.0f;
  s.hitYaw = closing0;
  s.guardKind = closing2;
  return s;
}

// The satellite's volumes: 0 the defence sphere, 1 the launched attack sphere, 2 the launched
// second sphere.
constexpr uint8_t kList[3 * COLLISION_ENTRY_BYTES] = {
    COLLISION_ENTRY_DEFENCE, 0, 0, 0, COLLISION_ENTRY_ATTACK | COLLISION_ENTRY_DEFENCE, 0, 1, 0,
    COLLISION_ENTRY_ATTACK,  0, 0, 0};
std::array<uint8_t, 2 * COLLISION_SHAPE_BYTES> MakeShapes() {
  std::array<uint8_t, 2 * COLLISION_SHAPE_BYTES> bytes{};
  const float radius[2] = {40.0f, 50.0f};
  for (int i = 0; i < 2; ++i) {
    uint8_t* record = &bytes[static_cast<size_t>(i) * COLLISION_SHAPE_BYTES];
    record[0] = COLLISION_KIND_SPHERE;
    WriteF32LE(record + 28, 1.0f);
    WriteF32LE(record + 32, radius[i]);
  }
  return bytes;
}
const std::array<uint8_t, 2 * COLLISION_SHAPE_BYTES> kShapes = MakeShapes();

struct SSteer {
  float start;
  float arrive;
  float leave;
  float timeLimit;
  float accel[3];
  float maxStep[3];
};
constexpr SSteer kSteer[4] = {
    {20, 10, 300, 0, {4, 4, 4}, {15, 15, 15}},
    {0, 50, 300, 300, {1, 1, 1}, {20, 30, 50}},
    {60, 40, 300, 0, {1, 1, 1}, {10, 10, 10}},
    {0, 100, 300, 0, {1, 1, 1}, {30, 40, 50}},
};
constexpr SShellMoveParam kLaunched{25.0f, 0.0f, 0.0f, 180.0f, 0.0f, 2048, 50.0f, 240};
constexpr SShellMoveParam kReturning{60.0f, 0.0f, 0.0f, 240.0f, 3.0f, 1536, 100.0f, 500};

constexpr float kFormation[16][3] = {
    {0, 100, 90},   {50, 150, 90},   {-50, 150, 90},  {50, 50, 100},   {-50, 50, 100},   {0, 0, 110},
    {100, 0, 110},  {-100, 0, 110},  {50, -50, 120},  {-50, -50, 120}, {0, -100, 130},   {100, -100, 130},
    {-100, -100, 130}, {50, -150, 140}, {-50, -150, 140}, {0, -200, 150}};
constexpr float kWide[16][3] = {
    {0, 250, 90},    {100, 200, 90},  {-100, 200, 90}, {170, 100, 100}, {-170, 100, 100},  {0, -150, 110},
    {170, 50, 110},  {-170, 50, 110}, {120, -10, 120}, {-120, -10, 120}, {0, -100, 130},   {100, -100, 130},
    {-100, -100, 130}, {50, -150, 140}, {-50, -150, 140}, {0, -200, 150}};
constexpr float kLaunchVector[16][3] = {
    {100, 0, 20},  {85, 15, 20},  {75, 25, 20},  {60, 40, 20},  {50, 50, 20},   {40, 60, 20},
    {25, 75, 20},  {15, 85, 20},  {0, 100, 20},  {-15, 85, 20}, {-25, 75, 20},  {-40, 60, 20},
    {-50, 50, 20}, {-75, 25, 20}, {-85, 15, 20}, {-100, 0, 20}};
constexpr float kHitFactor[10] = {100, 50, 0, 100, 50, 10, 0, 1, 1, 0};

bool Wide(int a) { return (a >= 22 && a <= 26) || (a >= 28 && a <= 32) || (a >= 35 && a <= 38); }

CEffectBase* EffectAt(int kind, int no, const FMATRIX* at, uint32_t rate) { return CEffectBase::Create(kind, no, at, rate); }

}  // namespace

const SAttackStatus kEm028ShellAttack[8] = {
    ShellAttack(300.0f, 10.0f, 0, 150.0f, 8, 0.0f, 0, 0),  ShellAttack(1500.0f, 0.0f, 2, 750.0f, 8, 0.0f, 1, 3),
    ShellAttack(1000.0f, 0.0f, 4, 750.0f, 8, 0.0f, 0, 4),  ShellAttack(800.0f, 0.0f, 0, 400.0f, 6, 0.0f, 0, 2),
    ShellAttack(500.0f, 0.0f, 0, 250.0f, 4, 0.0f, 0, 1),   ShellAttack(800.0f, 0.0f, 4, 400.0f, 1, 0.0f, 0, 4),
    ShellAttack(1500.0f, 0.0f, 0, 750.0f, 1, 5.0f, 0, 2),  ShellAttack(500.0f, 0.0f, 0, 250.0f, 1, 5.0f, 0, 0),
};

float Em028SatelliteHitFactor(uint8_t hitType) { return hitType < 10 ? kHitFactor[hitType] : 0.0f; }

CEm028Shl00::CEm028Shl00() { Vu0UnitMatrix(&mMatrix); }

CEm028Shl00* CEm028Shl00::Create(CEm028* owner, const FVECTOR* position, bool relative) {
  CWorkPull pull;
  CEm028Shl00* sat = pull.Start<CEm028Shl00>(EM028_SHELL_WORK_LIST);
  if (sat == nullptr || !pull.End()) return nullptr;
  sat->mBoss = owner;
  sat->mOwnerActor = owner;
  sat->mHasOwner = owner != nullptr ? 1 : 0;
  FVECTOR p{0.0f, 0.0f, 0.0f, 1.0f};
  if (position != nullptr) {
    p = *position;
    if (relative && owner != nullptr) {
      const float yaw = EnemyRotation(owner).y;
      const float s = std::sin(yaw);
      const float c = std::cos(yaw);
      p = FVECTOR{position->x * c + position->z * s, position->y, -position->x * s + position->z * c, 1.0f};
    }
  }
  p.w = 1.0f;
  sat->mPos = sat->mHome = p;
  sat->mOwner = 255;
  sat->mKind = ACTOR_KIND_ENEMY;
  sat->mId = EM028_SATELLITE_ID;
  sat->mClass = EM028_SATELLITE_CLASS;
  if (CEnemySetCtrl* sets = EmEnemySets()) sets->AddEnemy(sat);
  return sat;
}

void CEm028Shl00::StartGlow(bool renew) {
  if (renew) {
    mArmed = 0;
    for (int i = 1; i < 4; ++i) mLink[i].Kill();
  }
  if (mLink[0].Get() != nullptr) return;
  static constexpr int kGlow[3] = {203, 251, 235};
  if (CEffectBase* glow = CEffectBase::Create(0, kGlow[gMtRandom.GetU32() % 3u], nullptr, 0x10)) {
    glow->SetParent(nullptr, &mMatrix, 1);
    mLink[0] = glow;
  }
}

void CEm028Shl00::BuildMatrix() {
  FMATRIX m;
  Vu0UnitMatrix(&m);
  FVECTOR rot{0.0f, EnemyRotation(this).y, 0.0f, 1.0f};
  Vu0RotMatrixXYZ(&m, &m, &rot);
  Vu0TransMatrix(&m, &m, &mPos);
  mMatrix = m;
}

void CEm028Shl00::SetDefence() {
  mCollision.ReleaseAll();
  mCollision.SetAttackStatus(0);
  const FMATRIX* follow[1] = {&mMatrix};
  mCollision.SetCollision(0, -1, follow, 1);
}

void CEm028Shl00::SetAttack() {
  mCollision.ReleaseAll();
  mCollision.SetAttackStatus(mArmed != 0 ? 7 : 0);
  mCollision.NewAttackNo();
  const FMATRIX* follow[1] = {&mMatrix};
  mCollision.SetCollision(1, -1, follow, 1);
  mCollision.SetCollision(2, -1, follow, 1);
  mAttackReleased = 0;
}

void CEm028Shl00::Setup() {
  StartGlow(false);
  if (mLink[0].IsEmpty()) {
    // The boss counted it: it must learn that the satellite never came, or it keeps guarding
    // behind it and reaches into its freed memory.
    mGone = 1;
    if (CEm028* boss = Boss()) boss->SatelliteLost(this);
    RequestKill();
    return;
  }
  BuildMatrix();
  mCollision.Init(kList, sizeof(kList), kShapes.data(), static_cast<uint32_t>(kShapes.size()), 2, kEm028ShellAttack, 8,
                  this, nullptr);
  SetDefence();
  mHp = EM028_SATELLITE_VITALITY;
  EnemyRotation(this) = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
}

void CEm028Shl00::Move() {
  switch (mStep[0]) {
    case 0:
      UpdateSpeed();
      Setup();
      if (mLink[0].IsEmpty()) return;
      mStep[0] = 1;
      Frame();
      break;
    case 1:
      UpdateSpeed();
      Frame();
      break;
    default:
      KernelAssert(false, "false", kSource, 171);
      break;
  }
}

CEm028* CEm028Shl00::Boss() const { return mBoss.GetLinked(); }

bool CEm028Shl00::OwnerInReaction() const {
  const CEm028* boss = Boss();
  return boss != nullptr && boss->Action() >= 10 && boss->Action() <= 18;
}

FVECTOR CEm028Shl00::SlotPoint() const {
  CEm028* boss = Boss();
  if (boss == nullptr) return mHome;
  const int slot = std::min<int>(mFormation, 15);
  const bool wide = Wide(boss->Action()) && mOwnerHit == 0;
  const float* p = wide ? kWide[slot] : kFormation[slot];
  float yaw = EnemyRotation(boss).y;
  if (CPlayer* player = EmMainPlayer()) {
    yaw = static_cast<float>(UtilCalcRotYToTarget(&player->mPos, &boss->mPos)) * (6.2831855f / 65536.0f);
  }
  const float s = std::sin(yaw);
  const float c = std::cos(yaw);
  return FVECTOR{boss->mPos.x + p[0] * c + p[2] * s, boss->mPos.y + p[1], boss->mPos.z - p[0] * s + p[2] * c,
                 1.0f};
}

int CEm028Shl00::Steer(uint8_t mode, const FVECTOR& target) {
  const SSteer& rec = kSteer[std::min<int>(mode, 3)];
  if (const CEm028* boss = Boss()) mLevel = boss->mLevelClass;
  FVECTOR d{target.x - mPos.x, target.y - mPos.y, target.z - mPos.z, 0.0f};
  const float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (dist < rec.arrive) {
    mSteerSpeed = 0.0f;
    return EM028_STEER_ARRIVED;
  }
  if (rec.timeLimit > 0.0f) {
    mFlightTimer -= mSpeed;
    if (mFlightTimer < 0.0f) return EM028_STEER_TIMED_OUT;
  }
  mDir = FVECTOR{d.x / dist, d.y / dist, d.z / dist, 0.0f};
  mSteerSpeed = std::min(mSteerSpeed + rec.accel[mLevel] * mSpeed, rec.maxStep[mLevel]);
  const float step = std::min(mSteerSpeed > 1.0f ? mSteerSpeed * mSteerSpeed : mSteerSpeed, rec.maxStep[mLevel]);
  mPos.x += mDir.x * step;
  mPos.y += mDir.y * step;
  mPos.z += mDir.z * step;
  return EM028_STEER_MOVING;
}

void CEm028Shl00::Launch(int row, float delay) {
  mMode = EM028_SAT_LAUNCHED;
  mSubMode = 0;
  SetDefence();
  if (CEffectBase* trail = CEffectBase::Create(3, 51, nullptr, 0x10)) {
    trail->SetParent(nullptr, &mMatrix, 1);
    trail->mEndFlag = 1;
    mLink[1] = trail;
  }
  const int r = std::clamp(row, 0, 15);
  mLaunchVector = FVECTOR{kLaunchVector[r][0], kLaunchVector[r][1], kLaunchVector[r][2], 0.0f};
  mLaunchDelay = delay;
  mStep[1] = 0;
}

void CEm028Shl00::RunMode() {
  const FVECTOR slot = SlotPoint();
  switch (mMode) {
    case EM028_SAT_FORMATION: {
      const float dx = slot.x - mPos.x;
      const float dy = slot.y - mPos.y;
      const float dz = slot.z - mPos.z;
      const float dist = std::sqrt(dx * dx + dy * dy + dz * dz);
      // Formation steers only once the slot has drifted past the start distance, and hands
      // over to the return flight beyond the leave distance.
      const SSteer& rec = kSteer[EM028_SAT_FORMATION];
      if (dist > rec.start) {
        if (dist > rec.leave) {
          mMode = EM028_SAT_RETURNING;
          mSubMode = 0;
        } else {
          Steer(EM028_SAT_FORMATION, slot);
        }
      }
      break;
    }
    case EM028_SAT_LAUNCHED:
      if (mStep[1] == 0) {
        mLaunchDelay -= mSpeed;
        if (mFlightTimer >= 0.0f) Steer(EM028_SAT_LAUNCHED, slot);
        if (mLaunchDelay < 0.0f) {
          mStep[1] = 1;
          mSubMode = 1;
          if (CPlayer* player = EmMainPlayer()) {
            FVECTOR aim{player->mPos.x - mPos.x, player->mPos.y + 150.0f - mPos.y, player->mPos.z - mPos.z, 0.0f};
            Vu0NormalizeSelf(&aim);
            mTarget = FVECTOR{player->mPos.x + aim.x * 300.0f, player->mPos.y + 150.0f + aim.y * 300.0f,
                              player->mPos.z + aim.z * 300.0f, 1.0f};
          }
          FVECTOR v = mLaunchVector;
          Vu0NormalizeSelf(&v);
          mDir = v;
          SetMoveParam(&kLaunched);
          mMove.velocity = FVECTOR{v.x * kLaunched.speed, v.y * kLaunched.speed, v.z * kLaunched.speed, 0.0f};
          mFlightTimer = static_cast<float>(kLaunched.extra);
          CEffectBase::Create(3, 1, &mMatrix, 0x10);
          SetAttack();
          UtilPlayEnemySe(29, &mPos, EM028_ENEMY_ID, 0, 0);
        }
      } else if (mStep[1] == 1) {
        bool hit = false;
        for (int slotNo = 0; slotNo < COLLISION_MGR_SLOTS; ++slotNo) {
          const CCollision* v = mCollision.GetVolume(slotNo);
          hit = hit || (v != nullptr && (v->mResult & 0x20000u) != 0);
        }
        MoveConstSpeed(&mTarget, SHELL_MOVE_FLY, mSpeed);
        mDir = mMove.velocity;
        Vu0NormalizeSelf(&mDir);
        mFlightTimer -= mSpeed;
        const int homing = CheckHoming(&mTarget);
        if (hit || OwnerInReaction() || homing == SHELL_HOMING_REACHED || mFlightTimer < 0.0f) {
          mMode = EM028_SAT_RETURNING;
          mSubMode = 1;
          SetMoveParam(&kReturning);
          mFlightTimer = static_cast<float>(kReturning.extra);
          mCollision.ReleaseAll();
          mAttackReleased = 1;
          mReglow = 1;
        }
      } else {
        KernelAssert(false, "false", kSource, 380);
      }
      break;
    case EM028_SAT_STILL:
      break;
    case EM028_SAT_RETURNING: {
      int result = EM028_STEER_MOVING;
      if (mSubMode == 1) {
        MoveConstSpeed(&slot, SHELL_MOVE_FLY, mSpeed);
        mDir = mMove.velocity;
        Vu0NormalizeSelf(&mDir);
        mFlightTimer -= mSpeed;
        const float dx = slot.x - mPos.x;
        const float dy = slot.y - mPos.y;
        const float dz = slot.z - mPos.z;
        if (dx * dx + dy * dy + dz * dz < kSteer[3].arrive * kSteer[3].arrive) {
          result = EM028_STEER_ARRIVED;
        } else if (mFlightTimer < 0.0f) {
          mSubMode = 0;
        }
      } else {
        result = Steer(EM028_SAT_RETURNING, slot);
      }
      if (result == EM028_STEER_ARRIVED) {
        mMode = EM028_SAT_FORMATION;
        mSubMode = 0;
        SetDefence();
        mAttackReleased = 0;
      }
      break;
    }
    case EM028_SAT_SNAP:
      mPos = slot;
      mMode = EM028_SAT_FORMATION;
      break;
    default:
      KernelAssert(false, "false", kSource, 306);
      return;
  }
  BuildMatrix();
}

void CEm028Shl00::Frame() {
  mBoss.DropGone();
  if (mBoss.IsEmpty()) mOwnerActor.Clear();
  for (CEffectRef& link : mLink) {
    if (link.IsOver()) link.Clear();
  }
  if (mLink[0].IsEmpty()) {
    Die(false);
    return;
  }
  if (mStopped != 0) {
    Die(false);
    return;
  }
  const CEm028* boss = Boss();
  mOwnerHit = boss != nullptr && boss->mHitMemory > 0.0f ? 1 : 0;
  if (mDead != 0) {
    mDead = 0;
    Die(true);
    return;
  }
  if (mReglow != 0) {
    mReglow = 0;
    StartGlow(true);
  }
  if (mHasOwner != 0 && boss == nullptr) {
    mHasOwner = 0;
    Die(true);
    return;
  }
  RunMode();
  SetEnemyYaw(this, static_cast<uint16_t>(static_cast<int32_t>(std::atan2(mDir.x, mDir.z) * 65536.0f / 6.2831855f + 0.5f)));
  if (mAttackReleased != 0) return;
  if (mRearm == 0) {
    mCollision.Update(0, mSpeed);
    return;
  }
  mRearmTimer -= mSpeed;
  if (mRearmTimer < 0.0f) {
    mRearm = 0;
    if (mMode == EM028_SAT_LAUNCHED) SetAttack();
  }
}

void CEm028Shl00::Die(bool reward) {
  if (mGone != 0) return;
  mGone = 1;
  if (CEm028* boss = Boss()) boss->SatelliteLost(this);
  CEffectBase::Create(0, 234, &mMatrix, 0x10);
  if (reward && mStopped == 0) {
    if (CPlayer* player = EmMainPlayer()) player->AddStyleExp(0.0f);
  }
  if (CEnemySetCtrl* sets = EmEnemySets()) sets->RemoveEnemy(this);
  RequestKill();
}

void CEm028Shl00::OnKillRequest() {
  for (CEffectRef& link : mLink) link.Kill();
  mCollision.ReleaseAll();
  if (CEnemySetCtrl* sets = EmEnemySets()) sets->RemoveEnemy(this);
}

void CEm028Shl00::Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR*) {
  if (status == nullptr || attacker == nullptr) return;
  const CEm028* boss = Boss();
  if (boss != nullptr) {
    const int a = boss->Action();
    if (a == 7 || a == 8 || a == 9 || a == 27 || a == 33 || a == 34) return;
  }
  EffectAt(3, 350, &mMatrix, 0x20);
  if (boss != nullptr) UtilPlayEnemySe(50, &mPos, static_cast<int8_t>(boss->mId), 0, 0);
  const float damage = attacker->GetDamageRate() * status->damage * Em028SatelliteHitFactor(status->hitType) * 0.01f;
  attacker->HitFeedback(status, damage, 1.0f, status->hitType != 0 ? 0.7f : 0.3f, 0);
  attacker->OnDamageGiven(status, this);
  mHp -= damage;
  if (status->nonLethal != 0) mHp = std::max(mHp, 1.0f);
  if (mHp <= 0.0f || gSystemData.GetU8(SYSTEM_DATA_ONE_HIT) != 0) {
    mHp = -1.0f;
    mDead = 1;
  }
}

void CEm028Shl00::ApplyDamage(const SAttackStatus* status, IActor* other) {
  if (status == nullptr || other == nullptr) return;
  EffectAt(3, 350, &mMatrix, 0x20);
  UtilPlayEnemySe(50, &mPos, EM028_ENEMY_ID, 0, 0);
  const float damage = 10.0f * 0.01f * status->damage;
  other->HitFeedback(status, damage, 1.0f, 1.0f, 0);
  other->OnDamageGiven(status, this);
  mHp -= damage;
  if (mHp <= 0.0f || gSystemData.GetU8(SYSTEM_DATA_ONE_HIT) != 0) mDead = 1;
}

void CEm028Shl00::TakeGuardedHit(const SAttackStatus* status, IActor* attacker, float damage) {
  EffectAt(3, 902, &mMatrix, 0x20);
  UtilPlayEnemySe(50, &mPos, EM028_ENEMY_ID, 0, 0);
  if (attacker != nullptr && status != nullptr) {
    attacker->HitFeedback(status, damage, 1.0f, status->hitType != 0 ? 0.7f : 0.3f, 0);
    attacker->OnDamageGiven(status, this);
  }
  mHp -= damage;
  if (mHp <= 0.0f) mDead = 1;
}

void CEm028Shl00::AttackHit(const SAttackStatus* status, IActor* target, const FVECTOR* hit) {
  mRearm = 1;
  mRearmTimer = 30.0f;
  if (mArmed != 0) mReglow = 1;
  if (hit != nullptr) {
    FMATRIX at;
    Vu0UnitMatrix(&at);
    at.m[3][0] = hit->x;
    at.m[3][1] = hit->y;
    at.m[3][2] = hit->z;
    EffectAt(3, 272, &at, 0x20);
  }
}
