// The swordsman boss's attack thinks: the vanishing dashes around the player, the dives, the dash
// from the air, the charge thrust, the summoned-sword volleys and barrages, the power charge, the
// super move and fight 1's change of phase.
#include <algorithm>
#include <array>
#include <cmath>

#include "game/core/CAppli.h"
#include "game/core/CGameMediator.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/EnemyBody.h"
#include "game/enemy/em035/CEm035.h"
#include "game/enemy/em035/CEm035Shl00.h"
#include "game/enemy/em035/CEm035Shl01.h"
#include "game/enemy/em035/CEm035Shl02.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "game/world/CCollisionScr.h"
#include "game/world/CStage.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"
#include "high/work/CPadVibe.h"
#include "high/work/CView.h"
#include "low/KernelAssert.h"
#include "low/KernelStep.h"

namespace {

constexpr const char* kSource = "game/CEm035";
constexpr float kPi = 3.14159265f;
constexpr float kDashSpeed = 50.0f;
// The same size as one dash step. DashToPoint does not shorten its last step, so the radius has to
// catch an overshoot: from 120 away, two steps leave 70 and then 20, which counts as arrived; from
// 30 away, one step ends 20 past the point, which also counts.
constexpr float kArrival = 50.0f;
constexpr int kShakeHorizontal = 2;
constexpr int kShakeVertical = 1;
constexpr uint16_t kDeg30 = 5461;

// Per level rank.
constexpr std::array<float, EM035_RANKS> kVolleyWait = {8.0f, 5.0f, 3.0f, 1.0f, 1.0f};
constexpr std::array<int32_t, EM035_RANKS> kVolleys = {3, 3, 4, 5, 5};
constexpr std::array<int32_t, EM035_RANKS> kDives = {4, 4, 4, 5, 5};
// ThinkBarrage fires one shot fewer than the number loaded, since it stops when the counter is
// down to 1. The first rank therefore fires 6 shots in each of 3 volleys, 18 in all, and the last
// fires 4 in each of 5, 20 in all. The final burst counts the same way.
constexpr std::array<int32_t, EM035_RANKS> kBarrageShots = {7, 6, 5, 5, 5};
constexpr std::array<int32_t, EM035_RANKS> kBarrageVolleys = {3, 4, 5, 5, 5};
constexpr std::array<int32_t, EM035_RANKS> kFinalBurst = {5, 7, 10, 13, 13};
constexpr std::array<float, EM035_RANKS> kSpecialTime = {600.0f, 600.0f, 900.0f, 1200.0f, 1200.0f};

// The dives start at this height above the player's ground and end at the lowest.
constexpr float kDiveTop = 1000.0f;
constexpr float kDiveBottom = 350.0f;

// The fixed points the dashes away retreat to, by fight.
constexpr FVECTOR kFightPoint[EM035_FIGHTS] = {
    {3500.0f, 4300.0f, 3500.0f, 1.0f}, {2500.0f, 100.0f, 2500.0f, 1.0f}, {2500.0f, -200.0f, 3750.0f, 1.0f}};

// Clamps instead of asserting, so a level rank outside the tables reads the nearest end entry
// rather than memory beyond the arrays.
size_t Rank(int rank) { return static_cast<size_t>(std::clamp(rank, 0, EM035_RANKS - 1)); }

// Converts radians to the 16-bit angle in which 32768 is half a turn. The value passes through a
// signed integer so that negative angles wrap: minus a quarter turn gives -16384, which becomes
// 49152, the same direction.
uint16_t ToAngle(float radians) {
  return static_cast<uint16_t>(static_cast<int32_t>(std::lround(radians * 32768.0f / kPi)));
}

// `v` turned about the vertical axis by the 16-bit angle.
FVECTOR TurnY(const FVECTOR& v, uint16_t angle) {
  // At a quarter turn, 16384, a vector along +Z comes out along +X, matching the sine for x and
  // cosine for z that ThinkThrust uses for yaw. Height passes through unchanged and w is 0, so
  // callers add the result to a position themselves.
  const float a = static_cast<float>(angle) * kPi / 32768.0f;
  const float c = std::cos(a);
  const float s = std::sin(a);
  return FVECTOR{v.x * c + v.z * s, v.y, -v.x * s + v.z * c, 0.0f};
}

}  // namespace

// ---- Helpers ----

void CEm035::Vanish() {
  mShowBody = 0;
  mLockOnActive = 0;
  ShowAttached(false);
}

// Takes one step of the hidden dash. Kind 0 reads `point` as an offset in the player's facing
// frame, kind 1 does the same but measures height from mTargetY, and kind 2 takes it as a world
// position. The caller must load mThinkTimer first, and mTargetY for kind 1. True means arrived or
// out of time, so a caller that cares where the boss ended up must measure it.
bool CEm035::DashToPoint(const FVECTOR& point, int kind, float speed) {
  Vanish();
  FVECTOR target = point;
  if (kind != 2) {
    CPlayer* player = EmMainPlayer();
    if (!KernelAssert(player != nullptr, "pPlayer", kSource, 2702)) {
      SetAction(EM035_THINK_WALK);
      return false;
    }
    // Positive z is in front of the player and negative z behind, whichever way they face. The
    // offset is turned again on each call, so the goal moves as the player walks or turns.
    const FVECTOR offset = TurnY(point, ToAngle(player->GetYaw()));
    target = FVECTOR{player->mPos.x + offset.x, player->mPos.y + offset.y, player->mPos.z + offset.z, 1.0f};
    if (kind == 1) target.y = mTargetY + point.y;
  }
  FVECTOR d{target.x - mPos.x, target.y - mPos.y, target.z - mPos.z, 0.0f};
  const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // Already standing on the target gives length 0; skipping the step avoids a division by zero,
  // and the distance test below then reports arrival.
  if (length > 0.0f) {
    mPos.x += d.x / length * speed;
    mPos.y += d.y / length * speed;
    mPos.z += d.z / length * speed;
  }
  d = FVECTOR{target.x - mPos.x, target.y - mPos.y, target.z - mPos.z, 0.0f};
  if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) < kArrival) return true;
  mThinkTimer -= mSpeed;
  // The time limit keeps a dash from chasing a moving player for ever. With 30 loaded and mSpeed
  // at 1, the timer goes negative on the 31st call, after at most 1550 units at the usual dash
  // speed.
  return mThinkTimer < 0.0f;
}

// Hands over to step 1 of the calling think, which must wait for the action to end and then call
// StartTrickDash. Thinks that use this pair have to keep steps 1 and 2 for those jobs.
void CEm035::StartTrick() {
  ChangeAction(84);
  KeepSwordEffect(AttachEffect(811, 1));
  mThinkStep = 1;
}

// Samples the ground height once, before the dash starts. Kind 1 dashes aim relative to that
// stored height, so a player who jumps during the dash does not pull the target up with them.
void CEm035::StartTrickDash(float time) {
  mThinkTimer = time;
  mTargetY = GetGroundUnderPlayer();
  ChangeAction(85);
  mThinkStep = 2;
}

// Probes the scenery from 130 above the player's position, so the check starts over the floor
// rather than level with it. With no stage, collision switched off or no ground found, the
// player's own height stands in; with no player, the boss's.
float CEm035::GetGroundUnderPlayer() {
  CPlayer* player = EmMainPlayer();
  if (!KernelAssert(player != nullptr, "pPlayer", kSource, 2744)) return mPos.y;
  CGameMediator* mediator = GetGameMediator();
  CCollisionScr* scenery = mediator != nullptr && mediator->mpStage != nullptr && mediator->mpStage->IsCollisionEnabled()
                               ? mediator->mpStage->GetCollisionScr()
                               : nullptr;
  if (scenery == nullptr) return player->mPos.y;
  const FVECTOR from{player->mPos.x, player->mPos.y + 130.0f, player->mPos.z, 1.0f};
  FVECTOR ground{};
  SCollisionPoly poly{};
  return scenery->CheckGround(&from, &ground, &poly, 0) ? ground.y : player->mPos.y;
}

// Recolours the current sword effect only against character type 3 and outside the Dreadfire form.
// It works on mSwordEffect, so KeepSwordEffect has to store the new effect before calling it.
void CEm035::SetSwordEffect() {
  CPlayer* player = EmMainPlayer();
  CEffectBase* sword = mSwordEffect.GetLinked();
  if (player == nullptr || player->GetCharType() != 3 || IsDreadfire() || sword == nullptr) return;
  sword->mOverrideColour[0] = 28;
  sword->mOverrideColour[1] = 5;
  sword->mOverrideColour[2] = 0;
  sword->mOverrideMode = 2;
}

// Attaches an effect to a body bone. Slots 0 to 5 remember it, replacing what was there; any other
// slot, such as -1, leaves it untracked, so KillEffect cannot stop it later. The old effect is
// killed only once the new one exists, so a failed creation leaves the slot as it was. Returns
// null when the bone or the effect is unavailable.
CEffectBase* CEm035::AttachEffect(int number, int slot, int bone, bool turned) {
  const FMATRIX* at = BodyBoneMatrix(bone);
  if (at == nullptr) return nullptr;
  CEffectBase* effect = CEffectBase::Create(3, number, nullptr, 0x10);
  if (effect == nullptr) return nullptr;
  FMATRIX local;
  Vu0UnitMatrix(&local);
  if (turned) {
    // Negating the X and Z axes together is a half turn about the vertical, not a mirror image.
    local.m[0][0] = -1.0f;
    local.m[2][2] = -1.0f;
  }
  effect->SetParent(&local, at, 3);
  if (slot >= 0 && slot < 6) {
    KillEffect(slot);
    mEffect[slot] = effect;
  }
  return effect;
}

// Accepts the null that a failed AttachEffect returns, because SetSwordEffect tests the link
// before writing any colour.
void CEm035::KeepSwordEffect(CEffectBase* effect) {
  mSwordEffect = effect;
  SetSwordEffect();
}

// Sets the facing from the player's yaw, not from where the boss stands, so it suits arrivals at a
// known side. With `back` the boss takes the player's own yaw, to look at them from behind;
// otherwise it takes the opposite one, to face them from in front. The half turn wraps in 16 bits:
// 0x2000 becomes 0xA000.
void CEm035::FaceFront(bool back) {
  CPlayer* player = EmMainPlayer();
  if (player == nullptr) return;
  const uint16_t yaw = ToAngle(player->GetYaw());
  SetEnemyYaw(this, back ? yaw : static_cast<uint16_t>(yaw - 0x8000));
}

void CEm035::FaceAngleToPlayer() { SetEnemyYaw(this, CalcTargetAngle()); }

void CEm035::LandingShake(int axes, int amplitude, int frames, int level, int vibeFrames) {
  if (CView* view = CView::GetCurrent()) view->SetVib(axes, amplitude, frames, 0);
  CPadVibe::Request(0, 1, level, vibeFrames, 0);
}

// Runs one pass of a dive and returns true on the pass that lands. The caller must set mFallSpeed
// and clear mThinkMove beforehand. While mThinkMove is 0 the boss sinks slowly and the ground is
// not tested; the action's trigger then starts the real fall at speed 40.
bool CEm035::Dive() {
  if (mThinkMove == 0) {
    mPos.y -= mFallSpeed * mSpeed;
    mFallSpeed = std::min(mFallSpeed + 0.5f * mSpeed, 100.0f);
    if (mpTblMain->GetTrigger(1, 4) == 2) {
      // The trigger is cleared once used, so that the same value is not still standing for a later
      // dive.
      mpTblMain->ClearTrigger(1, 4);
      mFallSpeed = 40.0f;
      mThinkMove = 1;
    }
    return false;
  }
  mPos.y -= mFallSpeed;
  mFallSpeed = std::min(mFallSpeed + 4.0f * mSpeed, 100.0f);
  // The ground test works on a copy, so mPos is touched only when ground was really found.
  FVECTOR ground = mPos;
  if (!UtilSetOnGround(0.0f, &ground, nullptr, this)) return false;
  mPos.y = ground.y;
  ChangeAction(112);
  LandingShake(kShakeHorizontal, 50, 20, 120, 30);
  return true;
}

// Gives the aiming point for shots from the translation row of a player bone's world matrix. If
// the bone is outside the table or has no matrix, it falls back to the player's position, and
// without a player to the boss's own.
FVECTOR CEm035::PlayerBonePoint() {
  CPlayer* player = EmMainPlayer();
  if (player == nullptr) return mPos;
  const int bone = player->GetBoneTop() + 1;
  const CBone* b = bone < PL_BONE_TABLE ? player->mpBone[bone] : nullptr;
  if (b == nullptr || b->mpWorld == nullptr) return player->mPos;
  return FVECTOR{b->mpWorld->m[3][0], b->mpWorld->m[3][1], b->mpWorld->m[3][2], 1.0f};
}

void CEm035::FireShot(const FVECTOR& point, int kind) {
  KernelStepArg("CEm035::FireShot", kind);
  // The direction is the plain difference from the boss's position to the point and is not
  // normalised, so its length is the distance between them.
  SpawnShot(point, FVECTOR{point.x - mPos.x, point.y - mPos.y, point.z - mPos.z, 0.0f}, kind);
}

// ---- Combos ----

void CEm035::ThinkCombo45() {
  // Action 40 opens the combo and the distance then picks the branch. From 300 or more, action 41
  // comes first and is cut short as soon as the player is within 300; closer than that, the combo
  // goes straight to the finishing action 42.
  switch (mThinkStep) {
    case 0:
      if (!CheckThinkAllowed()) return;
      ChangeAction(40);
      mThinkStep = 1;
      break;
    case 1:
      if (!ActionEnded()) return;
      CalcTargetDist();
      ChangeAction(mTargetDist >= 300.0f ? 41 : 42);
      mThinkStep = mTargetDist >= 300.0f ? 2 : 3;
      break;
    case 2:
      CalcTargetDist();
      if (mTargetDist < 300.0f || ActionEnded()) {
        ChangeAction(42);
        mThinkStep = 3;
      }
      break;
    case 3:
      if (ActionEnded()) SetAction(EM035_THINK_WALK);
      break;
    default:
      KernelAssert(false, "false", kSource, 2800);
      break;
  }
}

// ---- Tricks ----

void CEm035::ThinkTrickAbove() {
  switch (mThinkStep) {
    case 0:
      if (!CheckThinkAllowed()) return;
      StartTrick();
      break;
    case 1:
      if (!ActionEnded()) return;
      StartTrickDash(60.0f);
      break;
    case 2:
      // Aims 500 in front of the player and 500 above the ground height stored by StartTrickDash.
      // The next step waits for the action already playing to end, then hands over to think 61.
      if (!DashToPoint(FVECTOR{0.0f, 500.0f, 500.0f, 0.0f}, 1, kDashSpeed) || mThinkNo != 42) return;
      FaceFront(false);
      KeepSwordEffect(AttachEffect(811, 1));
      mThinkStep = 3;
      break;
    case 3:
      if (ActionEnded()) SetAction(61);
      break;
    default:
      KernelAssert(false, "false", kSource, 2850);
      break;
  }
}

void CEm035::ThinkTrickBehind() {
  // Kept from the start because several think numbers share this code, and the number decides what
  // follows: 49 ends in walking, the others go on to think 41.
  const int think = mThinkNo;
  switch (mThinkStep) {
    case 0:
      if (!CheckThinkAllowed()) return;
      FaceAngleToPlayer();
      ChangeAction(84);
      mThinkStep = 1;
      break;
    case 1:
      if (!ActionEnded()) return;
      KeepSwordEffect(AttachEffect(824, 1));
      StartTrickDash(30.0f);
      break;
    case 2:
      // Aims 100 behind the player at the stored ground height, which is why FaceFront is then
      // called with true.
      if (!DashToPoint(FVECTOR{0.0f, 0.0f, -100.0f, 0.0f}, 1, kDashSpeed) || mThinkNo != think) return;
      KeepSwordEffect(AttachEffect(824, 2, 1, true));
      FaceFront(true);
      ChangeAction(84);
      mThinkStep = 3;
      break;
    case 3:
      if (!ActionEnded()) return;
      mThinkTimer = 5.0f;
      mThinkStep = 4;
      break;
    case 4:
      mThinkTimer -= mSpeed;
      if (mThinkTimer < 0.0f) SetAction(think == 49 ? EM035_THINK_WALK : 41);
      break;
    default:
      KernelAssert(false, "false", kSource, 2900);
      break;
  }
}

void CEm035::ThinkTrickAway() {
  const int think = mThinkNo;
  const auto arrived = [&] {
    KeepSwordEffect(AttachEffect(824, 2));
    FaceFront(false);
    ChangeAction(84);
    mThinkStep = 5;
  };
  switch (mThinkStep) {
    case 0:
      if (!CheckThinkAllowed()) return;
      FaceAngleToPlayer();
      ChangeAction(84);
      mThinkStep = 1;
      break;
    case 1:
      if (!ActionEnded()) return;
      KeepSwordEffect(AttachEffect(824, 1, 1, true));
      StartTrickDash(30.0f);
      break;
    case 2:
      if (!DashToPoint(FVECTOR{0.0f, 0.0f, 1000.0f, 0.0f}, 1, kDashSpeed) || mThinkNo != think) return;
      CalcTargetDist();
      // A finished dash may only have run out of time, so the real distance decides. At 600 or
      // less the boss has not got clear, and a second dash with a fresh limit of 30 heads for the
      // fight's fixed point.
      if (mTargetDist > 600.0f) {
        arrived();
      } else {
        mThinkTimer = 30.0f;
        mThinkStep = 3;
      }
      break;
    case 3:
      if (DashToPoint(kFightPoint[std::clamp(mFightNo, 0, EM035_FIGHTS - 1)], 2, kDashSpeed)) arrived();
      break;
    case 5:
      // Both dashes meet here through `arrived`. Think 43 uses the distance gained for the single
      // volley of think 47.
      if (ActionEnded()) SetAction(think == 43 ? 47 : EM035_THINK_WALK);
      break;
    default:
      KernelAssert(false, "false", kSource, 2950);
      break;
  }
}

// ---- Dives ----

// Think 36 (a combo first), 59 (one dive) and 60 (the rank's dives, each lower).
void CEm035::ThinkDives() {
  const int think = mThinkNo;
  // Checked only on entry. No dive starts while the thrown sword is still out, and thinks 59 and
  // 60 also require mFightNo to be 2; a dive already under way is not cancelled.
  if (mThinkStep == 0 && (!mThrownSword.IsEmpty() || (think != 36 && mFightNo != 2))) {
    SetAction(EM035_THINK_WALK);
    return;
  }
  switch (mThinkStep) {
    case 0:
      if (!CheckThinkAllowed()) return;
      mThinkCount = kDives[Rank(mLevelRank)];
      // In this think mThinkSpeed holds the height of the next dive, while ThinkThrust uses the
      // same field as a real speed.
      mThinkSpeed = kDiveTop;
      if (think == 36) {
        ChangeAction(24);
        mThinkStep = 10;
      } else {
        StartTrick();
      }
      break;
    case 10:  // think 36's combo: 24, 25, 27, then the trick
    case 11:
    case 12:
      // Each attack trigger moves the combo on: step 10 starts action 25, step 11 starts action
      // 27, and step 12 calls StartTrick, which sets the step back to 1.
      if (!TakeAttackTrigger()) return;
      if (mThinkStep == 12) {
        StartTrick();
      } else {
        ChangeAction(mThinkStep == 10 ? 25 : 27);
        ++mThinkStep;
      }
      break;
    case 1:
      if (!ActionEnded()) return;
      StartTrickDash(30.0f);
      break;
    case 2: {
      // Think 60 measures its falling series of heights from the stored ground, so a jumping
      // player does not disturb it. The other two use 600 above the player's current position.
      const FVECTOR point = think == 60 ? FVECTOR{0.0f, mThinkSpeed, 100.0f, 0.0f} : FVECTOR{0.0f, 600.0f, 100.0f, 0.0f};
      if (!DashToPoint(point, think == 60 ? 1 : 0, kDashSpeed) || mThinkNo != think) return;
      FaceFront(false);
      KeepSwordEffect(AttachEffect(811, 1));
      ChangeAction(111);
      // Dive needs both of these reset before its first pass; a stale mThinkMove of 1 would skip
      // the slow sinking phase.
      mFallSpeed = 2.0f;
      mThinkMove = 0;
      mThinkStep = 3;
      break;
    }
    case 3:
      if (Dive()) mThinkStep = 4;
      break;
    case 4:
      if (!ActionEnded()) return;
      if (think == 36) {
        SetAction(46);
        return;
      }
      if (think == 60 && --mThinkCount > 0) {
        const int dives = kDives[Rank(mLevelRank)];
        // Spreads the drop evenly so that the last dive starts at the lowest height. With 4 dives
        // the step is 650 / 3, about 217, giving 1000, 783, 567 and 350. The max avoids dividing
        // by zero if a rank had a single dive.
        mThinkSpeed -= (kDiveTop - kDiveBottom) / static_cast<float>(std::max(dives - 1, 1));
        ChangeAction(84);
        mThinkStep = 1;
        return;
      }
      ChangeAction(113);
      mThinkStep = 5;
      break;
    case 5:
      if (ActionEnded()) SetAction(EM035_THINK_WALK);
      break;
    default:
      KernelAssert(false, "false", kSource, 3100);
      break;
  }
}

// Fixes a direction at the start and follows it down in a straight line until the ground is met,
// so the player can sidestep once the boss is committed.
void CEm035::ThinkAirDash() {
  switch (mThinkStep) {
    case 0: {
      if (!CheckThinkAllowed()) return;
      CPlayer* player = EmMainPlayer();
      FaceAngleToPlayer();
      ChangeAction(95);
      const FMATRIX* attach = BodyBoneMatrix(1);
      const float ax = attach != nullptr ? attach->m[3][0] : mPos.x;
      const float az = attach != nullptr ? attach->m[3][2] : mPos.z;
      const float dy = std::fabs(player->mPos.y - mPos.y);
      const float h = std::hypot(player->mPos.x - ax, player->mPos.z - az);
      // The limits keep the path between a shallow glide and a near plunge. A player 300 below and
      // 300 away gives 45 degrees, about 31.8 down and 31.8 forward; one directly below gives 75
      // degrees, about 43.5 down and 11.6 forward.
      const float pitch = std::clamp(std::atan2(dy, h), 25.0f * kPi / 180.0f, 75.0f * kPi / 180.0f);
      mVelocity = TurnY(FVECTOR{0.0f, -45.0f * std::sin(pitch), 45.0f * std::cos(pitch), 0.0f}, GetEnemyYaw(this));
      mThinkMove = 0;
      mThinkStep = 1;
      break;
    }
    case 1: {
      // The boss holds its place until the action reaches its attack trigger, then starts moving
      // in that same pass. mThinkMove remembers this, since the trigger is taken only once.
      if (mThinkMove == 0 && TakeAttackTrigger()) mThinkMove = 1;
      if (mThinkMove == 0) return;
      mPos.x += mVelocity.x * mSpeed;
      mPos.y += mVelocity.y * mSpeed;
      mPos.z += mVelocity.z * mSpeed;
      FVECTOR ground = mPos;
      if (!UtilSetOnGround(0.0f, &ground, nullptr, this)) return;
      mPos.y = ground.y;
      ChangeAction(96);
      LandingShake(kShakeHorizontal, 50, 20, 120, 30);
      mThinkStep = 2;
      break;
    }
    case 2:
      if (ActionEnded()) SetAction(EM035_THINK_WALK);
      break;
    default:
      KernelAssert(false, "false", kSource, 3200);
      break;
  }
}

// ---- Charge thrust ----

void CEm035::ThinkThrust() {
  if (mThinkStep == 0 && !mThrownSword.IsEmpty()) {
    SetAction(EM035_THINK_WALK);
    return;
  }
  switch (mThinkStep) {
    case 0:
      if (!CheckThinkAllowed()) return;
      ChangeAction(102);
      mThinkStep = 1;
      break;
    case 1:
      if (!ActionEnded()) return;
      ChangeAction(103);
      mThinkSpeed = 35.0f;
      mThinkDist = 0.0f;
      mThinkStep = 2;
      break;
    case 2: {
      // The increase comes before the move, so the speeds run 37, 39, 41, 43 and then 45. If the
      // player is never reached, the 1000 limit is passed on the 23rd pass, at 1015.
      mThinkSpeed = std::min(mThinkSpeed + 2.0f, 45.0f);
      mThinkDist += mThinkSpeed;
      const float yaw = EnemyRotation(this).y;
      mPos.x += std::sin(yaw) * mThinkSpeed;
      mPos.z += std::cos(yaw) * mThinkSpeed;
      CalcTargetDist();
      // Ends the run within 150 of the player or after the full distance, so a thrust that misses
      // still stops.
      if (mTargetDist < 150.0f || mThinkDist >= 1000.0f) {
        ChangeAction(104);
        mThinkStep = 3;
      }
      break;
    }
    case 3:
      if (ActionEnded()) SetAction(EM035_THINK_WALK);
      break;
    default:
      KernelAssert(false, "false", kSource, 3300);
      break;
  }
}

// ---- Summoned swords ----

// Think 47 (one volley), 44 and 48 (the rank's volleys; 44 then thrusts, 48 ends).
void CEm035::ThinkVolley() {
  const int think = mThinkNo;
  const float wait = kVolleyWait[Rank(mLevelRank)];
  const auto fire = [&] {
    const FMATRIX* attach = BodyBoneMatrix(1);
    const float attachY = attach != nullptr ? attach->m[3][1] : mPos.y;
    CPlayer* player = EmMainPlayer();
    FVECTOR target;
    // The boss aims at the player only while they are inside its view cone; 7100 is about 39
    // degrees. Otherwise the shot goes straight ahead at bone height, so standing outside the cone
    // avoids it.
    if (UtilCheckViewCone(&player->mPos, &mPos, static_cast<int16_t>(GetEnemyYaw(this)), 7100, 10000.0f)) {
      target = PlayerBonePoint();
      // The repeated shots get a random offset per axis so that they do not all go to one point;
      // the single shot of think 47 is exact.
      if (think != 47) {
        target.x += gMtRandom.GetFloat() * 100.0f;
        target.y += gMtRandom.GetFloat() * 100.0f;
        target.z += gMtRandom.GetFloat() * 100.0f;
      }
    } else {
      const float ahead = think == 47 ? 500.0f : 250.0f + gMtRandom.GetFloat() * 250.0f;
      const FVECTOR step = TurnY(FVECTOR{0.0f, 0.0f, ahead, 0.0f}, GetEnemyYaw(this));
      target = FVECTOR{mPos.x + step.x, attachY, mPos.z + step.z, 1.0f};
    }
    FireShot(target, 0);
  };
  switch (mThinkStep) {
    case 0:
      if (!CheckThinkAllowed()) return;
      ChangeAction(43);
      mThinkTimer = wait;
      mThinkCount = think == 47 ? 1 : kVolleys[Rank(mLevelRank)];
      mThinkStep = 1;
      break;
    case 1:
      if (!ActionEnded()) return;
      AttachEffect(803, -1, 0);
      ChangeAction(44);
      KeepSwordEffect(AttachEffect(841, 1, 0));
      mThinkStep = 2;
      break;
    case 2:
      mThinkTimer -= mSpeed;
      // Think 47 fires on the timer alone and lets the action finish in step 3. The others also
      // wait for the action to end, because the next shot restarts that action.
      if (mThinkTimer >= 0.0f || (think != 47 && !ActionEnded())) return;
      fire();
      if (think == 47) {
        mThinkStep = 3;
      } else if (--mThinkCount > 0) {
        ChangeAction(44);
        KeepSwordEffect(AttachEffect(841, 1, 0));
        // Turns again between shots, so a player who walks around the boss is brought back towards
        // the cone. The argument equals 45 degrees in 16-bit units.
        TurnToPlayer(8192.0f);
        mThinkTimer = wait;
      } else if (think == 44) {
        mThinkTimer = 20.0f;
        mThinkStep = 5;
      } else {
        ChangeAction(45);
        mThinkStep = 4;
      }
      break;
    case 3:
      if (!ActionEnded()) return;
      ChangeAction(45);
      mThinkStep = 4;
      break;
    case 4:
      if (ActionEnded()) SetAction(EM035_THINK_WALK);
      break;
    case 5:
      mThinkTimer -= mSpeed;
      if (mThinkTimer < 0.0f) SetAction(46);
      break;
    default:
      KernelAssert(false, "false", kSource, 3400);
      break;
  }
}

// Think 63 (the rank's volleys from random sides) and 64 (one volley around the player, then a
// final burst on the player); both in the Dreadfire form, toggling back at the end when they
// entered it.
void CEm035::ThinkBarrage() {
  const int think = mThinkNo;
  const size_t rank = Rank(mLevelRank);
  const auto startVolley = [&] {
    mShotsOfVolley = think == 63 ? kBarrageShots[rank] : 12;
    mShotsLeft = mShotsOfVolley;
    mThinkTimer = 15.0f;
    mThinkStep = 3;
  };
  const auto volleyDone = [&] {
    if (--mThinkCount > 0) {
      startVolley();
      return;
    }
    ChangeAction(108);
    KeepSwordEffect(AttachEffect(824, 1));
    mThinkStep = 6;
  };
  switch (mThinkStep) {
    case 0:
      if (!CheckThinkAllowed()) return;
      // Remembers whether this think caused the change of form. Step 6 toggles again only in that
      // case, so a boss already in the Dreadfire form stays in it.
      mToggleBack = IsDreadfire() ? 0 : 1;
      if (mToggleBack != 0) mDreadToggle = 1;
      FaceAngleToPlayer();
      ChangeAction(106);
      mThinkStep = 1;
      break;
    case 1:
      if (!ActionEnded()) return;
      ChangeAction(107);
      mThinkStep = 2;
      break;
    case 2:
      if (!ActionEnded()) return;
      KeepSwordEffect(AttachEffect(824, 1));
      mThinkCount = think == 63 ? kBarrageVolleys[rank] : 1;
      // Starts one step early because step 3 adds 30 degrees before each shot. The half turn makes
      // the first shot appear on the boss's side of the player.
      if (think == 64) mRunAngle = static_cast<uint16_t>(CalcTargetAngle() - kDeg30 - 0x8000);
      startVolley();
      break;
    case 3: {
      Vanish();
      mThinkTimer -= mSpeed;
      if (mThinkTimer >= 0.0f) return;
      mThinkTimer = 15.0f;
      // Reaching 1 ends the volley without a shot. Think 64 reloads the same counter for its final
      // burst, while think 63 counts the volley as done.
      if (mShotsLeft <= 1) {
        if (think == 64) {
          mShotsLeft = kFinalBurst[rank];
          mThinkStep = 4;
        } else {
          volleyDone();
        }
        return;
      }
      --mShotsLeft;
      FVECTOR offset;
      uint16_t angle;
      if (think == 63) {
        angle = static_cast<uint16_t>(gMtRandom.GetU32());
        // The distance shrinks with the counter, so the shots close in: a volley loaded with 7
        // runs from 790 down to 340.
        offset = FVECTOR{0.0f, gMtRandom.GetFloat() * 150.0f, static_cast<float>(mShotsLeft) * 90.0f + 250.0f, 0.0f};
      } else {
        mRunAngle = static_cast<uint16_t>(mRunAngle + kDeg30);
        angle = mRunAngle;
        // Loaded with 12, think 64 places 11 shots in 30-degree steps, covering 300 degrees while
        // the distance falls from 690 to 290.
        offset = FVECTOR{0.0f, 0.0f, static_cast<float>(mShotsLeft) * 40.0f + 250.0f, 0.0f};
      }
      const FVECTOR bone = PlayerBonePoint();
      const FVECTOR turned = TurnY(offset, angle);
      FireShot(FVECTOR{bone.x + turned.x, bone.y + turned.y, bone.z + turned.z, 1.0f}, 1);
      // Shake and vibration grow through the volley. Loaded with 7, the first shot has progress
      // 1/7 and amplitude 5, the last 6/7 and amplitude 34.
      const float progress = 1.0f - static_cast<float>(mShotsLeft) / static_cast<float>(mShotsOfVolley);
      LandingShake(kShakeVertical, static_cast<int>(40.0f * progress), static_cast<int>(14.0f * progress),
                   static_cast<int>(110.0f * progress), static_cast<int>(59.0f * progress));
      break;
    }
    case 4:
      Vanish();
      mThinkTimer -= mSpeed;
      if (mThinkTimer >= 0.0f) return;
      // The burst goes straight at the player's bone with no offset, and it too stops at 1, so a
      // loaded 5 fires 4 shots.
      if (mShotsLeft > 1) {
        --mShotsLeft;
        mThinkTimer = 15.0f;
        FireShot(PlayerBonePoint(), 1);
        LandingShake(kShakeVertical, 50, 15, 120, 60);
      } else {
        mThinkTimer = 60.0f;
        mThinkStep = 5;
      }
      break;
    case 5:
      mThinkTimer -= mSpeed;
      if (mThinkTimer < 0.0f) volleyDone();
      break;
    case 6:
      if (!ActionEnded()) return;
      if (mToggleBack != 0) mDreadToggle = 1;
      mToggleBack = 0;
      ChangeAction(110);
      mThinkStep = 7;
      break;
    case 7:
      if (ActionEnded()) SetAction(EM035_THINK_WALK);
      break;
    default:
      KernelAssert(false, "false", kSource, 3500);
      break;
  }
}

// ---- Power charge, super move, change of phase ----

void CEm035::ThinkCharge() {
  // Step 0 falls through to the push and to step 1 in the same pass. The firm kind set here must
  // be put back when the charge ends, as step 2 does.
  if (mThinkStep == 0) {
    mCollision.mPushWeight = EM035_TEST_KIND_FIRM;
    ChangeAction(86);
    mCharged = 1;
    KillEffect(0);
    AttachEffect(818, 0);
    if (mFightNo == 1) {
      PlaySe(39);
      mSoundDone = 0;
    } else {
      PlaySe(46);
    }
    mThinkStep = 1;
  }
  // The player is pushed away, hard up close and weakly far off.
  if (CPlayer* player = EmMainPlayer()) {
    const float dx = player->mPos.x - mPos.x;
    const float dz = player->mPos.z - mPos.z;
    const float d = std::hypot(dx, dz);
    // Holding the factor at 1 or more caps the push: anywhere within 100 units it is 100, at 300
    // it is about 11 and at 1000 it is 1, each scaled by mSpeed.
    const float f = std::max(1.0f, d * 0.01f);
    const float push = 100.0f / (f * f) * mSpeed;
    if (d > 0.0f) {
      player->mPos.x += dx / d * push;
      player->mPos.z += dz / d * push;
    }
  }
  switch (mThinkStep) {
    case 1:
      if (!ActionEnded()) return;
      ChangeAction(87);
      if (!IsDreadfire()) mDreadToggle = 1;
      if (mFightNo == 1) {
        mThinkTimer = 240.0f;
        PlaySe(108);
        PlaySe(99);
      } else {
        mThinkTimer = 60.0f;
        PlaySe(45);
      }
      mThinkStep = 2;
      break;
    case 2: {
      mThinkTimer -= mSpeed;
      // Plays the second set of sounds once, 90 into the 240 of fight 1's charge. mSoundDone is
      // what stops them repeating on every later pass.
      if (mFightNo == 1 && mThinkTimer < 150.0f && mSoundDone == 0) {
        mSoundDone = 1;
        PlaySe(99);
        PlaySe(37);
      }
      if (mThinkTimer >= 0.0f) return;
      KillEffect(0);
      AttachEffect(819, -1);
      mCollision.mPushWeight = EM035_TEST_KIND;
      const size_t rank = Rank(mLevelRank);
      if (mFightNo == 2) {
        mSpecialMode = 1;
        mSpecialSeen = 1;
        mSpecialTime = kSpecialTime[rank];
        SetAction(EM035_THINK_WALK);
        mDreadOnCount = Em035DreadOnCount(mLevelRank);
        SelectThinkTables();
        // Spawns the aura only if its slot is empty, so charging again does not stack a second
        // one.
        if (IsDreadfire() && mEffect[EM035_EFFECT_SPECIAL_AURA].IsEmpty()) {
          mEffect[EM035_EFFECT_SPECIAL_AURA] = SpawnEffect(3, 920, BodyBoneMatrix(14), 1);
        }
      } else {
        mDreadOffCount = Em035DreadOffCount(mLevelRank);
        SetAction(EM035_THINK_WALK);
      }
      break;
    }
    default:
      KernelAssert(false, "false", kSource, 3600);
      break;
  }
}

void CEm035::ThinkSuper() {
  switch (mThinkStep) {
    case 0:
      // The kind before the action: the volumes its table switches on take it.
      mCollision.mPushWeight = EM035_TEST_KIND_FIRM;
      ChangeAction(97);
      KillEffect(0);
      AttachEffect(885, 0);
      PlaySe(47);
      mThinkStep = 1;
      break;
    case 1: {
      if (!ActionEnded()) return;
      if (IsDreadfire()) ChangeAction(98);
      mThinkTimer = 60.0f;
      const int pattern = static_cast<int>(gMtRandom.GetU32() % 3u);
      // One pattern is drawn for the whole ring and shared by its six swords, which differ only by
      // index.
      for (int index = 0; index < 6; ++index) SpawnRingSword(pattern, index);
      mThinkStep = 2;
      break;
    }
    case 2:
      mThinkTimer -= mSpeed;
      // Both the timer and the action must be finished, so whichever is longer sets how long the
      // move lasts. The normal collision kind comes back only here.
      if (mThinkTimer >= 0.0f || !ActionEnded()) return;
      SetAction(EM035_THINK_WALK);
      AttachEffect(886, -1);
      mCollision.mPushWeight = EM035_TEST_KIND;
      break;
    default:
      KernelAssert(false, "false", kSource, 3700);
      break;
  }
}

void CEm035::ThinkPhaseChange() {
  if (mFightNo != 1) {
    SetAction(EM035_THINK_WALK);
    return;
  }
  const FVECTOR& arena = kFightPoint[1];
  switch (mThinkStep) {
    case 0: {
      const float d = std::sqrt((mPos.x - arena.x) * (mPos.x - arena.x) + (mPos.y - arena.y) * (mPos.y - arena.y) +
                                (mPos.z - arena.z) * (mPos.z - arena.z));
      // If the boss is already within 50 of the arena point, the dash is skipped. Calling the
      // method again runs step 4 in this same pass, and as that step makes no further call, the
      // recursion is one level deep.
      if (d >= 50.0f) {
        ChangeAction(84);
        mThinkStep = 1;
        return;
      }
      mThinkStep = 4;
      ThinkPhaseChange();
      return;
    }
    case 1:
      if (!ActionEnded()) return;
      // Loaded by hand instead of through StartTrickDash, since the point is a world position and
      // needs no ground height. At 50 a pass, 120 allows a far longer run than the usual 30.
      mThinkTimer = 120.0f;
      KeepSwordEffect(AttachEffect(824, 1, 1, true));
      ChangeAction(85);
      mThinkStep = 2;
      break;
    case 2:
      if (!DashToPoint(arena, 2, kDashSpeed)) return;
      KeepSwordEffect(AttachEffect(824, 2));
      FaceFront(false);
      ChangeAction(84);
      mThinkStep = 3;
      break;
    case 3:
      if (!ActionEnded()) return;
      mThinkStep = 4;
      ThinkPhaseChange();
      break;
    case 4:
      mCollision.mPushWeight = EM035_TEST_KIND_FIRM;
      ChangeAction(114);
      if (IsDreadfire()) mDreadToggle = 1;
      // Flips between 0 and 1, so running this think a second time returns to the earlier phase.
      mPhase = mPhase == 1 ? 0 : 1;
      mThinkStep = 5;
      break;
    case 5:
      if (TakeAttackTrigger()) {
        AttachEffect(144, -1);
        for (const int bone : {7, 2, 8, 3}) {
          // The count is tested before the entry is read, so a skeleton with fewer extra bones
          // skips those effects instead of reading past its end.
          if (mBoneCount[EM035_BONES_EXTRA] > bone && Bones(EM035_BONES_EXTRA)[bone] != nullptr) {
            SpawnEffect(3, 643, Bones(EM035_BONES_EXTRA)[bone]->mpWorld, 1, mEffectRate);
          }
        }
        LightFlash(&mBodyMatrix);
      }
      if (!ActionEnded()) return;
      CalcTargetDist();
      mCollision.mPushWeight = EM035_TEST_KIND;
      // The next attack follows the distance: from 500 or more the volleys of think 48, closer in
      // think 45.
      SetAction(mTargetDist >= 500.0f ? 48 : 45);
      break;
    default:
      KernelAssert(false, "false", kSource, 3800);
      break;
  }
}

// Does nothing without a light record or a matrix. The parameters are applied and the light
// updated before it joins the manager, so it is not handed over with old values.
void CEm035::LightFlash(const FMATRIX* at) {
  const SLightParam* record = Em035LightRecord();
  if (record == nullptr || at == nullptr) return;
  mLight.SetParam(record, at, true);
  mLight.ApplyParam();
  mLight.Update();
  if (gAppli.mpLightMgr != nullptr) mLight.AddToMgr(gAppli.mpLightMgr);
}

// ---- The shells ----

void CEm035::SpawnShot(const FVECTOR& point, const FVECTOR& direction, int kind) {
  CEm035Shl01::Create(point, direction, static_cast<uint8_t>(kind));
}

void CEm035::SpawnRingSword(int pattern, int index) { CEm035Shl02::Create(this, pattern, index); }

void CEm035::ShowSunder(bool shown) {
  CDraw& sunder = mDraw[EM035_DRAW_SUNDER];
  // Tested before the model is used, because the loop below reads the part count through it.
  if (mDrawSet[EM035_DRAW_SUNDER] == 0) return;
  for (int part = 0; part < sunder.GetModel()->GetPartNum(); ++part) {
    if (shown) {
      sunder.ShowPart(part);
    } else {
      sunder.HidePart(part);
    }
  }
}

// Hides the held model and launches the shell from bone 13, or from the boss's position if that
// bone has no matrix, at 20 along its facing. While mThrownSword is not empty, ThinkDives and
// ThinkThrust refuse to start.
void CEm035::ThrowSword() {
  ShowSunder(false);
  const FMATRIX* hand = BodyBoneMatrix(13);
  const FVECTOR from = hand != nullptr ? FVECTOR{hand->m[3][0], hand->m[3][1], hand->m[3][2], 1.0f} : mPos;
  const FVECTOR velocity = TurnY(FVECTOR{0.0f, 0.0f, 20.0f, 0.0f}, GetEnemyYaw(this));
  mThrownSword = CEm035Shl00::Create(from, FVECTOR{velocity.x, velocity.y, velocity.z, 1.0f}, this);
}
