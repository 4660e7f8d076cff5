// Enemy 28's grab shot.
#include "game/enemy/em010/CEm010Shl00.h"

#include <algorithm>
#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/em010/CEm010.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "game/world/CCollisionScr.h"
#include "game/world/CStage.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkTrans.h"
#include "low/LittleEndian.h"

namespace {

// Runs one grab shot from its creation until it dies or lets the player go. Move calls the handler
// for mStep[0], and a handler passes control on by writing the next step, which runs on the
// following Move. Setup aims the shot and arms its sphere, Fly moves it and acts on hits, and
// Seize, Hold and Release then steer the caught player. The trail and the collision volume both
// follow mMatrix, and mTicket, gained when the catch begins, goes with the later SetCaughtState
// calls.
constexpr SAttackStatus ShellAttack() {
  SAttackStatus s{};
  s.enemyReaction = 0;
  s.attackClass = 3;
  s.damage = 100.0f;
  s.critical = 10.0f;
  s.gauge2Damage = 60.0f;
  s.playerReaction = 1;
  s.gaugeValue = 50.0f;
  s.sparkDirection = 1;
  s.stylePoints = 200.0f;
  s.styleTime = 120.0f;
  s.hitStop = 5.0f;
  s.launchSpeed = 30.0f;
  s.hitYaw = 1;
  s.guardKind = 3;
  return s;
}
// Two rows because both shells pass a row count of 2 to Init; the shot selects row 0 and the
// strand tip row 1.
constexpr SAttackStatus kShellAttack[2] = {ShellAttack(), ShellAttack()};

// The table the player's current form plays its body motions on.
const CCharTblMgr& PlayerTable(const CPlayer* player) { return player->mMainTbl[player->GetCurrentForm()][0]; }

}  // namespace

const SAttackStatus* Em010ShellAttackTable() { return kShellAttack; }

// The record must have COLLISION_SHAPE_BYTES writable bytes. It is cleared first, so the fields
// not written here are zero.
void Em010ShellSphere(uint8_t* record, float radius) {
  std::fill(record, record + COLLISION_SHAPE_BYTES, uint8_t{0});
  record[0] = COLLISION_KIND_SPHERE;
  WriteF32LE(record + 28, 1.0f);
  WriteF32LE(record + 32, radius);
}

// Returns null when no work can be pulled. The count is kept at 1 or more because Setup divides by
// it, and a null parent is accepted here but makes Setup end the shot.
CEm010Shl00* CEm010Shl00::Create(CEm010* parent, int index, int count) {
  CWorkPull pull;
  CEm010Shl00* shot = pull.Start<CEm010Shl00>(EM010_SHOT_WORK_LIST);
  if (shot == nullptr || !pull.End()) return nullptr;
  shot->mIndex = index;
  shot->mParent = parent;
  shot->mCount = std::max(count, 1);
  if (parent != nullptr) {
    shot->mpPackage = parent->mpPackage;
    shot->mPackageSize = parent->mPackageSize;
    // One step per 300 levels up to 3, with 4 kept for the power-up: level 650 gives 2, level 1500
    // gives 3. The result indexes EM010_SHOT_MASH.
    shot->mLevel = static_cast<int8_t>(parent->IsPowerUp() ? 4 : std::min(static_cast<int>(parent->GetLevel() / 300.0f), 3));
  }
  shot->mFollowEffect.Clear();
  shot->mTrailEffect.Clear();
  shot->mOwner = 255;
  shot->mKind = ACTOR_KIND_ENEMY_SHELL;
  return shot;
}

// Only leaves a mark. Fly is its sole reader, so a guard counts during flight and changes nothing
// once the player is seized.
void CEm010Shl00::OnAttackGuarded(uint8_t, const SAttackStatus*, IActor*) { mGuarded = 1; }

// The follow effect hangs on a bone of the player and not on the shot, so it is ended explicitly.
void CEm010Shl00::OnKillRequest() { mFollowEffect.Kill(); }

void CEm010Shl00::PreMove() {
  mParent.DropGone();
  mTrailEffect.DropGone();
  mFollowEffect.DropGone();
}

void CEm010Shl00::Move() {
  mParent.DropGone();
  switch (CWork::mStep[0]) {
    case STEP_SETUP:
      Setup();
      break;
    case STEP_FLIGHT:
      Fly();
      break;
    case STEP_SEIZE:
      Seize();
      break;
    case STEP_HOLD:
      Hold();
      break;
    case STEP_RELEASE:
      Release();
      break;
    default:
      break;
  }
}

void CEm010Shl00::Setup() {
  CEm010* parent = mParent.Get();
  const FMATRIX* root = parent != nullptr ? parent->StrandRoot() : nullptr;
  CPlayer* player = EmMainPlayer();
  if (root == nullptr || player == nullptr) {
    RequestKill();
    return;
  }
  CWork::mStep[0] = STEP_FLIGHT;
  mStart = FVECTOR{root->m[3][0], root->m[3][1], root->m[3][2], 1.0f};
  // The angle is measured on the world axes, not from the player's facing. Shot 1 of 4 gets a
  // quarter turn, so its target is the player's x and his z plus 150.
  const float a = static_cast<float>(mIndex) / static_cast<float>(mCount) * 6.283186f;
  mTarget = FVECTOR{player->mPos.x + std::cos(a) * 150.0f, player->mPos.y, player->mPos.z + std::sin(a) * 150.0f, 1.0f};
  // A target above the start takes 20 frames; else the time of a fall from rest under 0.8 (at
  // the same height that time is 0, which would divide by it: the 20-frame rule takes that too).
  FVECTOR d{mTarget.x - mStart.x, mTarget.y - mStart.y, mTarget.z - mStart.z, 0.0f};
  float t = 20.0f;
  if (!(mTarget.y >= mStart.y)) {
    // Equals sqrt(2h / 0.8) for a drop h: 1000 units give sqrt(1600) * 1.25 = 50 frames. Clearing
    // d.y leaves only the flat distance in the length below.
    t = std::sqrt((mStart.y - mTarget.y) * 1.6f) * 1.25f;
    d.y = 0.0f;
  }
  const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // Reach is capped at 800. A flat distance of 1000 over 50 frames gives 16 units a frame instead
  // of 20, so a far player is fallen short of. The vertical speed starts at 0 either way.
  if (length > 800.0f) {
    mVelocity = FVECTOR{d.x / length * 800.0f / t, 0.0f, d.z / length * 800.0f / t, 0.0f};
  } else {
    mVelocity = FVECTOR{d.x / t, 0.0f, d.z / t, 0.0f};
  }
  mMatrix = *root;
  // Takes any scale out of the root's three axes and leaves its position row alone.
  for (int r = 0; r < 3; ++r) {
    FVECTOR row{mMatrix.m[r][0], mMatrix.m[r][1], mMatrix.m[r][2], 0.0f};
    FVECTOR unit{};
    Vu0UnitVector(&unit, &row);
    mMatrix.m[r][0] = unit.x;
    mMatrix.m[r][1] = unit.y;
    mMatrix.m[r][2] = unit.z;
  }
  mPos = mStart;
  FMATRIX identity;
  Vu0UnitMatrix(&identity);
  if (CEffectBase* trail = CEffectBase::Create(3, 670, &identity, 0x10)) {
    trail->SetParent(nullptr, &mMatrix, 0);
    trail->mEndFlag = 1;
    mTrailEffect = trail;
  }
  // Flight time budget, spent by mSpeed in Fly; at speed 1 the shot ends on frame 1001, when the
  // value first drops below 0.
  mLife = 1000.0f;
  Em010ShellSphere(mCollisionShape, 100.0f);
  mCollision.Init(mCollisionList, sizeof(mCollisionList), mCollisionShape, sizeof(mCollisionShape), 3, kShellAttack, 2,
                  this, &mDamage);
  mDamage.Init(nullptr, nullptr, nullptr, this, 0);
  mCollision.SetAttackStatus(0);
  mCollision.mHitMask = 0x20040;
  mCollision.NewAttackNo();
  // The volume gets the address of mMatrix, which is how it tracks the shot: Fly passes no
  // position to Update.
  const FMATRIX* follow[1] = {&mMatrix};
  if (CCollision* volume = mCollision.SetCollision(0, -1, follow, 1)) volume->mSweep = 1;
  mGuarded = 0;
}

// No volume reads as no hit, so callers can test bits without a check of their own.
uint32_t CEm010Shl00::HitFlags() const {
  const CCollision* volume = mCollision.GetVolume(0);
  return volume != nullptr ? volume->mResult : 0;
}

void CEm010Shl00::Fly() {
  UpdateSpeed();
  mLife -= mSpeed;
  if (mLife < 0.0f || mGuarded == 1) {
    RequestKill();
    return;
  }
  // The shot moves with the old velocity before gravity is added. At speed 1, 50 frames therefore
  // drop it 980 units, not the exact 1000, and landing comes slightly later than planned.
  const FVECTOR move{mVelocity.x * mSpeed, mVelocity.y * mSpeed, mVelocity.z * mSpeed, 0.0f};
  mMatrix.m[3][0] += move.x;
  mMatrix.m[3][1] += move.y;
  mMatrix.m[3][2] += move.z;
  mVelocity.y -= 0.8f * mSpeed;
  // A zero move has no direction, so the last orientation stays. Otherwise Z is laid along the
  // travel, and the position is saved and written back around the axis call.
  if (move.x != 0.0f || move.y != 0.0f || move.z != 0.0f) {
    FVECTOR z = move;
    FVECTOR y{mMatrix.m[1][0], mMatrix.m[1][1], mMatrix.m[1][2], 0.0f};
    const FVECTOR t{mMatrix.m[3][0], mMatrix.m[3][1], mMatrix.m[3][2], 1.0f};
    Vu0AxisMatrixZY(&mMatrix, &z, &y);
    mMatrix.m[3][0] = t.x;
    mMatrix.m[3][1] = t.y;
    mMatrix.m[3][2] = t.z;
    mMatrix.m[3][3] = 1.0f;
  }
  mPos = FVECTOR{mMatrix.m[3][0], mMatrix.m[3][1], mMatrix.m[3][2], 1.0f};
  CPlayer* player = EmMainPlayer();
  int yaw = Vu0Atan2Angle16(mVelocity.x, mVelocity.z);
  const CEm010* parent = mParent.Get();
  if (parent != nullptr && player != nullptr && (player->mPos.x != parent->mPos.x || player->mPos.z != parent->mPos.z)) {
    // The line from parent to player replaces the travel direction unless the two share the same X
    // and Z, where it would have no angle.
    yaw = Vu0Atan2Angle16(player->mPos.x - parent->mPos.x, player->mPos.z - parent->mPos.z);
  }
  // The unsigned cast wraps negative angles into one full turn: -16384 becomes 49152, which is
  // 4.712 radians.
  mVector[0].y = static_cast<float>(static_cast<uint16_t>(yaw)) * (6.2831855f / 65536.0f);

  const uint32_t hits = HitFlags();
  // Tested before the scenery bit, so a shot that meets both in one frame seizes the player. The
  // result is read ahead of this frame's Update.
  if ((hits & 0x40) != 0 && player != nullptr) {
    mTrailEffect.Kill();
    Em010EffectAt(675, mPos);
    uint32_t catchSize = 0;
    const uint8_t* catchData = PackageItem(mpPackage, mPackageSize, EM010_ITEM_CATCH, &catchSize);
    // Kept in a member because the player is handed its address.
    mCatchMotions = SMotionBank{catchData, catchSize};
    const int16_t ticket = player->BeginCaught(0, &mCatchMotions);
    // A zero ticket means the player could not be caught, and the shot ends.
    if (ticket == 0) {
      RequestKill();
      return;
    }
    mTicket = static_cast<uint8_t>(ticket);
    player->SetCaughtState(0, mTicket, 0, 0);
    // Limits the seize step only; Hold counts it down too but does not test it.
    mTimer = 300.0f;
    mPlayerVertSpeed = -10.0f;
    CWork::mStep[0] = STEP_SEIZE;
    mFollowEffect.Kill();
    FMATRIX identity;
    Vu0UnitMatrix(&identity);
    if (CEffectBase* follow = CEffectBase::CreateStd(3, 776, &identity)) {
      if (const FMATRIX* bone = player->GetBoneMatrix(3)) follow->SetParent(nullptr, bone, 0);
      follow->mEndFlag = 1;
      mFollowEffect = follow;
    }
    if (CCollisionScr* scenery = EmScenery()) {
      // The probe starts 100 units above the shot, so ground level with its centre can still be
      // found.
      FVECTOR from{mPos.x, mPos.y + 100.0f, mPos.z, 1.0f};
      FVECTOR ground{};
      SCollisionPoly poly{};
      if (scenery->CheckGround(&from, &ground, &poly, 16)) Em010EffectAt(777, ground);
    }
    return;
  }
  if ((hits & 0x20000) != 0) {
    mTrailEffect.Kill();
    if (CCollisionScr* scenery = EmScenery()) {
      FVECTOR from{mPos.x, mPos.y + 100.0f, mPos.z, 1.0f};
      FVECTOR ground{};
      SCollisionPoly poly{};
      if (scenery->CheckGround(&from, &ground, &poly, 16)) {
        Em010EffectAt(674, ground);
        UtilPlayEnemySe(59, &ground, EM010_ENEMY_ID, 0, 0);
      }
    }
    RequestKill();
    return;
  }
  mCollision.Update(0, 1.0f);
  CWorkTrans::RequestDraw(this);
}

void CEm010Shl00::Seize() {
  CPlayer* player = EmMainPlayer();
  if (player == nullptr) return;
  player->mPos.y += mPlayerVertSpeed;
  // The pull is a step per call, not scaled by mSpeed: 10, 20, then 30 units down.
  mPlayerVertSpeed = std::max(mPlayerVertSpeed - 10.0f, -30.0f);
  mTimer -= mSpeed;
  const int16_t held = player->SetCaughtState(0, mTicket, 0, 0);
  if (CEm010* parent = mParent.Get()) parent->mShotHold = 1;
  if (PlayerTable(player).IsEnd()) {
    mMashCount = EM010_SHOT_MASH[std::clamp<int>(mLevel, 0, 4)];
    mStruggleTimer = 10.0f;
    mHoldState = 1;
    CWork::mStep[0] = STEP_HOLD;
  }
  // Checked after the step change, so a lost catch ends the shot even on the frame the hold would
  // begin.
  if (held == 0 || mTimer < 0.0f) RequestKill();
}

// Moves to the release step before looking for the player, so the step changes even without one.
void CEm010Shl00::Break() {
  CPlayer* player = EmMainPlayer();
  CWork::mStep[0] = STEP_RELEASE;
  if (player == nullptr) return;
  player->SetCaughtState(0, mTicket, 1, 5);
  Em010EffectAt(772, FVECTOR{player->mPos.x, player->mPos.y + 100.0f, player->mPos.z, 1.0f});
}

void CEm010Shl00::Hold() {
  CEm010* parent = mParent.Get();
  if (parent == nullptr) {
    Break();
    return;
  }
  CPlayer* player = EmMainPlayer();
  if (player == nullptr) return;
  parent->mShotHold = 1;
  player->mPos.y += mPlayerVertSpeed;
  mPlayerVertSpeed = std::max(mPlayerVertSpeed - 10.0f * mSpeed, -30.0f);
  const int score = player->GetMashScore();
  mMashCount = static_cast<int16_t>(mMashCount - score);
  // The count must fall below zero: from 35, a total score of 35 still holds and 36 frees the
  // player.
  if (mMashCount < 0) {
    Break();
    mFollowEffect.Kill();
    return;
  }
  if (score != 0) {
    mHoldState = 2;
    mStruggleTimer = 10.0f;
  }
  mStruggleTimer -= mSpeed;
  mTimer -= mSpeed;
  const int16_t ok = player->SetCaughtState(0, mTicket, 0, static_cast<uint8_t>(mHoldState));
  // A score leaves 9 on the timer at speed 1, so the struggle lapses on the tenth frame without
  // one. The count then refills, and a slow masher starts over.
  if (mHoldState == 2 && mStruggleTimer < 0.0f && (PlayerTable(player).IsLoop() || score == 0)) {
    mHoldState = 1;
    mMashCount = EM010_SHOT_MASH[std::clamp<int>(mLevel, 0, 4)];
  }
  if (ok == 0) {
    mFollowEffect.Kill();
    RequestKill();
  }
}

void CEm010Shl00::Release() {
  CPlayer* player = EmMainPlayer();
  if (player == nullptr) return;
  player->mPos.y += mPlayerVertSpeed;
  // A pull already at -30 is raised to -20 here at once, so the player sinks more slowly from the
  // second frame of the release.
  mPlayerVertSpeed = std::max(mPlayerVertSpeed - 0.2f, -20.0f);
  const int16_t r = player->SetCaughtState(0, mTicket, 0, 5);
  // The end of the player's motion closes the catch with a final call; a zero return ends the shot
  // without it.
  if (PlayerTable(player).IsEnd()) {
    player->SetCaughtState(0, mTicket, 1, 5);
    mFollowEffect.Kill();
    RequestKill();
  } else if (r == 0) {
    RequestKill();
  }
}
