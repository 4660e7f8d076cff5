// The spinning construct's think, actions, rings and blades, and patrol routes.
#include <algorithm>
#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/core/GameServices.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/em012/CEm012.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkRate.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "game/CEm012";

// Each entry pairs a think state with a weight. State 29 is a single dash and state 32 is dash,
// hover, dash. From kRow2 to kRow5 the higher rows move weight from 29 to 32 in steps of 5, from
// 95/5 to 80/20, so the double dash grows more likely as the level rises.
constexpr SComChoice Tail = {31, 1.0f};
constexpr SComChoice kRow01[] = {{29, 100.0f}, {32, 1.0f}, Tail, {33, 1.0f}, {34, 1.0f}, {35, 1.0f}};
constexpr SComChoice kRow2[] = {{29, 95.0f}, {32, 5.0f}, Tail, {33, 1.0f}, {34, 1.0f}, {35, 1.0f}};
constexpr SComChoice kRow3[] = {{29, 90.0f}, {32, 10.0f}, Tail, {33, 1.0f}, {34, 1.0f}, {35, 1.0f}};
constexpr SComChoice kRow4[] = {{29, 85.0f}, {32, 15.0f}, Tail, {33, 1.0f}, {34, 1.0f}, {35, 1.0f}};
constexpr SComChoice kRow5[] = {{29, 80.0f}, {32, 20.0f}, Tail, {33, 1.0f}, {34, 1.0f}, {35, 1.0f}};
constexpr SComRow kRows[] = {kRow01, kRow01, kRow2, kRow3, kRow4, kRow5, kRow5};
constexpr SComRowSet kChoice[] = {kRows, kRows};
constexpr float kDistBand[] = {350.0f, 0.0f};
// Seven entries, counting the closing 0, stand beside the seven rows of kRows. Em012LevelBand has
// no step at 300, so mLevel runs from 0 to 5 and must not be used as an index into kRows.
constexpr float kLevelBand[] = {300.0f, 400.0f, 600.0f, 800.0f, 900.0f, 1200.0f, 0.0f};
constexpr float kAttackLimit[] = {100.0f, 100.0f, 80.0f, 70.0f, 60.0f, 50.0f, 150.0f, 15.0f};
constexpr SComCone kCones[] = {{150.0f, 15.0f, 15.0f}, {500.0f, 30.0f, 2.0f}, {1500.0f, 1.0f, 0.5f}, {0.0f, 0.0f, 0.0f}};
constexpr SComPowerUp kPowerUp{0.0f, 300.0f, {0.0f, 0.0f, 0.0f, 0.0f, 0.0139f}, 0.0f};

// Circling speeds of action 3 by level band and speed index.
constexpr int32_t kCircleSpeed[EM012_LEVELS][3] = {{16, 32, 64}, {24, 40, 72}, {32, 48, 80},
                                                   {40, 56, 88}, {48, 64, 96}, {64, 80, 128}};

constexpr SEm012RoutePoint P(float x, float y, float z, uint8_t flag = 0, uint8_t next = 0) {
  return SEm012RoutePoint{flag, next, FVECTOR{x, y, z, 0.0f}};
}

}  // namespace

// Two routes share this table. From entry 0 the flag on entry 3 leads back to 0. From entry 4 the
// flag on entry 10 has next 3, which means entry 4 + 3 = 7, so entries 4 to 6 are flown once and 7
// to 10 then repeat.
const SEm012RoutePoint kEm012RouteA[11] = {
    P(3000, 300, 3000), P(3000, 300, 1000), P(1000, 300, 1000), P(1000, 300, 3000, 255, 0),
    P(2200, 100, 2300), P(3900, 100, 2300), P(3900, 100, 2100), P(1100, 100, 2100),
    P(1100, 100, 2300), P(3900, 100, 2300), P(3900, 100, 2100, 255, 3)};
// Two separate loops of eight points, starting at entries 0 and 8. Both end with next 0, which
// leads back to the start of the same loop because it is added to the route's first entry.
const SEm012RoutePoint kEm012RouteB[16] = {
    P(3200, 200, -1770.9f), P(3200, 200, -796.6f), P(3200, 200, 322.7f), P(3200, 200, 1214.0f),
    P(3300, 200, 1214.0f),  P(3300, 200, 322.7f),  P(3300, 200, -796.6f), P(3300, 200, -1770.9f, 255, 0),
    P(3390.3f, 200, -1930), P(4902.4f, 200, -1930), P(6134.6f, 200, -1930), P(7170.5f, 200, -1930),
    P(7170.5f, 200, -2030), P(6134.6f, 200, -2030), P(4902.4f, 200, -2030), P(3390.3f, 200, -2030, 255, 0)};
const SEm012RoutePoint kEm012RouteC[12] = {
    P(1550, -36.7f, 2412), P(3350, -47.6f, 2412), P(3350, -59.1f, 2170), P(1550, -55.6f, 2170, 255, 0),
    P(1285, 100, 2255),    P(1285, 100, 2650),    P(8690, 100, 2650),    P(8690, 100, 2255),
    P(2200, 100, 2000),    P(2200, 100, 2300, 255, 0), P(2800, 100, 2500), P(2800, 100, 2300, 255, 0)};

const SComParam kEm012ComParam{kChoice, kChoice, {}, kDistBand, kLevelBand, kAttackLimit, kCones, &kPowerUp};
// Both tables are indexed by mLevel. At speed 1, band 0 slows from 13.0 by 0.17 a frame and drops
// under the 0.4 stop limit after 75 frames and about 490 units; band 5 needs 61 frames and covers
// about 880.
const float kEm012DashSpeed[EM012_LEVELS] = {13.0f, 14.0f, 17.0f, 23.0f, 25.0f, 29.0f};
const float kEm012DashDecel[EM012_LEVELS] = {0.17f, 0.19f, 0.24f, 0.34f, 0.39f, 0.47f};

SEm012Route Em012RouteFor(int room, int32_t word) {
  switch (room) {
    case 131: return {kEm012RouteC, 12, 4};
    case 205: return {kEm012RouteA, 11, 4};
    case 224: return {kEm012RouteC, 12, 0};
    case 227:
      if (word == 1) return {kEm012RouteB, 16, 0};
      if (word == 2) return {kEm012RouteB, 16, 8};
      KernelAssert(false, "false", kSource, 1744);
      return {nullptr, 0, 0};
    default: return {kEm012RouteA, 11, 0};
  }
}

int Em012LevelBand(float level) {
  if (level < 400.0f) return 0;
  if (level < 600.0f) return 1;
  if (level < 800.0f) return 2;
  if (level < 900.0f) return 3;
  if (level < 1200.0f) return 4;
  return 5;
}

// For example, period 180 at spin 1 gives about 364 angle units a frame, and 182 at spin 0.5. At
// spin 0 the inner division gives infinity, so the step becomes 0 and the ring stands still
// without a special case.
float Em012RingStep(float period, float spin) { return 65536.0f / (period / spin); }

// The base class is set up first, then this enemy's own state. Think state 14 makes the first
// Think start the appearance action, and both models stay hidden until that action shows them. A
// null param is passed on as a null power-up table.
void CEm012::InitCom(const SEnemyCreateData* record, const SComParam* param, IComActionState* action, IActor* actor) {
  CCom::Init(record, param, action, actor);
  mTargetAngle = 0;
  mTargetDist = 0.0f;
  mAttackDesire = 0.0f;
  mAppearMode = 0;
  mState = COM_STATE_ACTIVE;
  mHitStop = 0.0f;
  mWork[0] = 1;
  mWork[1] = mWork[2] = mWork[3] = mWork[4] = 0;
  ChangeAction(EM012_ACT_NONE);
  SetAction(14);
  InitPowerUp(param != nullptr ? param->pPowerUp : nullptr);
  UpdateLevel();
  mRouteIndex = 0;
  mSoundTimer = 0.0f;
  mBodyActive = 1;
  mBladesOn = 0;
  mAuraTimer = 5.0f;
  mFade[0] = mFade[1] = 0.0f;
  if (CModel* body = mDraw.IsModelSet() != 0 ? mDraw.GetModel() : nullptr) body->HideAllParts();
  if (CModel* core = mCoreDraw.IsModelSet() != 0 ? mCoreDraw.GetModel() : nullptr) core->HideAllParts();
}

void CEm012::UpdateLevel() { mLevel = Em012LevelBand(GetLevel()); }

// Changes the plan but not the running action: mComAction stays as it is until the next Think sees
// step 0 and starts the new state's action. Clearing the steps is what makes that start happen,
// even when the same state is set again.
void CEm012::SetAction(int32_t think) {
  mThink = think;
  mThinkStep[0] = mThinkStep[1] = mThinkStep[2] = mThinkStep[3] = 0;
}

// The attack permit is shared through the enemy set control, so an attack is chosen only if it was
// free. The desire is cleared in either case, so a refused enemy must build it up again before it
// asks once more.
void CEm012::RequestAttack(float hold) {
  CEnemySetCtrl* sets = EmEnemySets();
  const bool free = sets != nullptr && sets->mPermitAttack.IsFree();
  if (free) sets->mPermitAttack.Take(hold);
  ClearAttackDesire();
  CheckPowerUpTrigger();
  if (free) SetAction(SelectAction(0));
}

void CEm012::ThinkStart(int32_t action) {
  ChangeAction(action);
  ++mThinkStep[0];
}

// An action reports its end by changing mComAction, usually to EM012_ACT_IDLE. Any value other
// than the awaited action therefore counts as finished and moves the think step on.
bool CEm012::ThinkWait(int32_t action) {
  if (mComAction == action) return false;
  ++mThinkStep[0];
  return true;
}

void CEm012::Think() {
  UpdatePowerUp();
  UpdateLevel();
  // Plays the actions in order, using two think steps for each: even steps start an action, odd
  // steps wait for it. With three actions, steps 0, 2 and 4 start and 1, 3 and 5 wait; step 6 goes
  // to state 22. A finished wait loops on, so the next action starts in the same call.
  auto run = [this](std::initializer_list<int32_t> actions) {
    const int count = static_cast<int>(actions.size());
    const int32_t* list = actions.begin();
    for (;;) {
      const int step = mThinkStep[0];
      if (step >= 2 * count) {
        SetAction(22);
        return;
      }
      if (step % 2 == 0) {
        ThinkStart(list[step / 2]);
        return;
      }
      if (!ThinkWait(list[step / 2])) return;
    }
  };
  switch (mThink) {
    case 14:
      mLockOnOn = 1;
      run({EM012_ACT_APPEARANCE});
      break;
    case 17: run({EM012_ACT_STUN}); break;
    case 20:
    case 21:
      // Step 0 is left at once and nothing here moves on from step 1, so the attacker's credit and
      // the power-up gauge are handed out once per entry into the state.
      if (mThinkStep[0] == 0) {
        mThinkStep[0] = 1;
        ChangeAction(EM012_ACT_DEATH);
        mLockOnOn = 0;
        SetAttacker(mpLastAttacker.GetLinked(), &mDamageParam);
        GivePowerUpGauge();
      }
      break;
    // The common return point after an attack, stun or appearance: the route word decides between
    // patrolling and watching the player.
    case 22: SetAction(RouteWord() != 0 ? 23 : 24); break;
    case 23:
      // There is no wait step, because the patrol, watch and circle actions do not end by
      // themselves. They are left when something calls SetAction, such as CheckPlayerAbove or
      // RequestAttack.
      if (mThinkStep[0] == 0) ThinkStart(EM012_ACT_PATROL);
      break;
    case 24:
      if (mThinkStep[0] == 0) ThinkStart(EM012_ACT_WATCH);
      break;
    case 25:
      if (mThinkStep[0] == 0) ThinkStart(EM012_ACT_CIRCLE);
      break;
    case 26: run({EM012_ACT_STUN}); break;
    case 28:
      // The turn action relies on this setup. It counts mTurnCount up to 200 without resetting it,
      // and brakes the rings from 2.0 to 1.0 by 0.05 a call, which takes 20 calls.
      if (mThinkStep[0] == 0) {
        mSpinRate = 2.0f;
        mTurnCount = 0;
      }
      run({EM012_ACT_TURN});
      break;
    case 29: run({EM012_ACT_SPIN_DASH}); break;
    case 30: run({EM012_ACT_ATTACK_UP}); break;
    case 32: run({EM012_ACT_SPIN_DASH, EM012_ACT_HOVER, EM012_ACT_SPIN_DASH}); break;
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 12:
    case 13: case 15: case 16: case 18: case 19:
      // A flinch, then the route or the turn back to the player.
      if (mThinkStep[0] == 0) {
        ThinkStart(EM012_ACT_FLINCH);
      } else if (ThinkWait(EM012_ACT_FLINCH)) {
        SetAction(RouteWord() != 0 ? 22 : 28);
      }
      break;
    default:
      if (mThink == 27 || mThink > 35) KernelAssert(false, "false", kSource, 1337);
      break;
  }
}

void CEm012::ChangeAction(int32_t action) {
  // The action's own step must restart at 0, since the actions do their setup there.
  Rno(1) = 0;
  mComAction = action;
  switch (action) {
    case 0: case 1: case 2: case 3: case 5: case 7: case 8: SetMotionTable(0, 0); break;
    case EM012_ACT_SPIN_DASH: SetMotionTable(0, 1); break;
    case EM012_ACT_FLINCH: SetMotionTable(1, 0); break;
    case EM012_ACT_DEATH: SetMotionTable(2, 1); break;
    case EM012_ACT_ATTACK_UP: SetMotionTable(3, 0); break;
    case EM012_ACT_APPEARANCE: SetMotionTable(2, 0); break;
    // Idle keeps the current motion table, so an action that ends by switching to idle does not
    // disturb the pose before the next one starts.
    case EM012_ACT_IDLE: break;
    default:
      if (action == 12 || action > 14 || action < 0) KernelAssert(false, "Em012 mComAction Err.", kSource, 1528);
      break;
  }
}

void CEm012::ShowAll(bool body, bool core) {
  if (body && mDraw.IsModelSet() != 0) mDraw.GetModel()->ShowAllParts();
  if (core && mCoreDraw.IsModelSet() != 0) mCoreDraw.GetModel()->ShowAllParts();
}

void CEm012::SetBodyColour(uint8_t level) {
  if (mDraw.IsModelSet() == 0) return;
  const uint32_t c = level;
  // The level fills the three low bytes equally and the top byte stays 0x80: 255 gives 0x80FFFFFF
  // and 0 gives 0x80000000.
  mDraw.SetPartsColor(c | c << 8 | c << 16 | 0x80u << 24);
}

void CEm012::UpdateAction() {
  // Hit stop freezes the motion tables, the action, the rings and the blades together. It counts
  // down by the global work rate rather than mSpeed, and the call that brings it to zero is still
  // skipped.
  if (mHitStop > 0.0f) {
    mHitStop -= gWorkRate.mRate[0];
    return;
  }
  if (mBodyActive == 1) {
    mCharTbl.Update();
    mCoreCharTbl.Update();
  }
  switch (mComAction) {
    case EM012_ACT_NONE:
    case EM012_ACT_IDLE: break;
    case EM012_ACT_PATROL: ComActionPatrol(); break;
    case EM012_ACT_WATCH: ComActionWatch(); break;
    case EM012_ACT_CIRCLE: ComActionCircle(); break;
    case EM012_ACT_SPIN_DASH: ComActionSpinDash(); break;
    case EM012_ACT_TURN: ComActionTurn(); break;
    case EM012_ACT_HOVER: ComActionHover(); break;
    case EM012_ACT_STUN: ComActionStun(); break;
    case EM012_ACT_FLINCH: ComActionFlinch(); break;
    case EM012_ACT_DEATH: ComActionDeath(); break;
    case EM012_ACT_ATTACK_UP: ComActionAttackUp(); break;
    case EM012_ACT_APPEARANCE: ComActionAppearanceFirst(); break;
    default:
      if (mComAction == 12 || mComAction > 14 || mComAction < 0) {
        KernelAssert(false, "CEm012 mActionStatus Err", kSource, 1575);
      }
      break;
  }
  // Tested after the action has run, so an appearance that ended in this call already counts as
  // over. Death and appearance control their own visibility and colour, and the route must not
  // move the body during them.
  const bool special = mComAction == EM012_ACT_DEATH || mComAction == EM012_ACT_APPEARANCE;
  // The route runs on top of the current action, so with a route word the body also travels during
  // a flinch, a stun or the upward attack.
  if (RouteWord() != 0 && !special) FollowRoute();
  if (!special) {
    mFade[0] = mFade[1] = 1.0f;
    ShowAll(true, true);
    SetBodyColour(255);
  }
  const float periods[3] = {180.0f, 120.0f, 60.0f};
  for (int r = 0; r < 3; ++r) {
    const float angle = static_cast<float>(mRingAngle[r]) + Em012RingStep(periods[r], mSpinRate) * mSpeed;
    // The cast to 16 bits wraps the angle at a full turn: 65400 + 364 = 65764 becomes 228. It goes
    // through int32_t because converting an out-of-range float straight to uint16_t is undefined.
    mRingAngle[r] = static_cast<uint16_t>(static_cast<int32_t>(angle));
  }
  if (mBladesOn == 1) {
    mAuraTimer -= mSpeed;
    // The blades strike in pulses, not on every frame. The timer must fall below zero, so at speed
    // 1 a pulse comes every sixth call. Collision entries 5 to 8 each take a new attack number per
    // pulse.
    if (mAuraTimer < 0.0f) {
      mAuraTimer = 5.0f;
      const FMATRIX* bones[EM012_BODY_BONES] = {};
      for (int b = 0; b < EM012_BODY_BONES; ++b) bones[b] = BoneMatrix(b);
      for (int entry = 5; entry <= 8; ++entry) {
        mCollision.SetAttackStatus(0);
        mCollision.NewAttackNo();
        mCollision.SetCollision(entry, 3, bones, EM012_BODY_BONES);
      }
    }
    if (CEffectBase* effect = mEffect[4].Get()) effect->mHide = 0;
  } else if (CEffectBase* effect = mEffect[4].Get()) {
    effect->mHide = 1;
  }
  // Done after the action has moved the body. On a route the height comes from the route points
  // instead.
  if (RouteWord() == 0) EmSubSnapToGround(this, 0.0f);
}

// ---- Movement ----

void CEm012::Bob(int step, float amplitude) {
  mBobPhase = static_cast<uint16_t>(mBobPhase + static_cast<int32_t>(static_cast<float>(step) * mSpeed));
  mPos.y += Vu0SinAngle16(mBobPhase) * amplitude * mSpeed;
}

// Closes a fixed share of the gap per frame, so it slows down near the goal: with divisor 200, a
// gap of 100 moves 0.5 in the first frame. The divisor must not be 0.
void CEm012::EaseHeight(const FVECTOR& point, float divisor) { mPos.y += (point.y - mPos.y) / divisor * mSpeed; }

void CEm012::TurnToPoint(const FVECTOR& point, int step) {
  const uint16_t toward = static_cast<uint16_t>(Vu0Atan2Angle16(point.x - mPos.x, point.z - mPos.z));
  // The signed 16-bit difference picks the shorter way round. From yaw 65280 to 256 the raw result
  // is -65024, which wraps to +512, and a step of 256 then limits the turn. The step must not be
  // negative, or the clamp bounds would be reversed.
  const int32_t diff = static_cast<int16_t>(static_cast<uint16_t>(toward - static_cast<uint16_t>(Yaw16())));
  const int32_t limited = std::clamp(diff, -step, step);
  SetYaw16(static_cast<int32_t>(Yaw16()) + static_cast<int32_t>(static_cast<float>(limited) * mSpeed));
}

// The width is a 16-bit angle, where 65536 is a full turn: 364 is about 2 degrees, 1456 about 8
// and 1820 about 10. Without a player the answer is false.
bool CEm012::FacesPlayer(uint16_t width) const {
  CPlayer* player = EmMainPlayer();
  return player != nullptr && UtilCheckViewCone(&player->mPos, &mPos, Yaw16(), width, 5000.0f);
}

// The actions call this last, so state 30 replaces an attack state chosen earlier in the same
// call.
void CEm012::CheckPlayerAbove() {
  CPlayer* player = EmMainPlayer();
  if (player == nullptr) return;
  const float above = player->mPos.y - mPos.y;
  if (UtilCheckViewCone(&player->mPos, &mPos, Yaw16(), 0x4000, 500.0f) && above > 100.0f && above < 2000.0f) {
    SetAction(30);
  }
}

// Step 1 picks the route point and turns towards it on the spot; step 2 flies there and then
// returns to step 1. mRouteIndex counts from the route's first entry, not from the start of the
// table. Without a valid entry the previous point is kept, and while there is none the route does
// not advance.
void CEm012::FollowRoute() {
  if (mRouteStep == 0) mRouteStep = 1;
  if (mRouteStep == 1) {
    const SEm012Route route = Em012RouteFor(GetRoomNo(), RouteWord());
    const int at = route.first + mRouteIndex;
    if (route.table != nullptr && at < route.count) {
      mpRoutePoint = &route.table[at];
    } else if (route.table != nullptr) {
      KernelAssert(false, "route index", kSource, __LINE__);
    }
    if (mpRoutePoint != nullptr) {
      mRouteTarget = mpRoutePoint->point;
      TurnToPoint(mRouteTarget, 256);
      const uint16_t toward = static_cast<uint16_t>(Vu0Atan2Angle16(mRouteTarget.x - mPos.x, mRouteTarget.z - mPos.z));
      const int32_t diff = static_cast<int16_t>(static_cast<uint16_t>(toward - static_cast<uint16_t>(Yaw16())));
      if (std::abs(diff) < 128) {
        // The actions use mTimer as well, and step 2 reads a positive value as a pause, so a
        // leftover would hold the body back.
        mTimer = 0.0f;
        mRouteStep = 2;
      }
    }
  } else if (mRouteStep == 2 && mpRoutePoint != nullptr) {
    const FMATRIX& push = mCollision.mCorrection[0];
    const float px = push.m[3][0];
    const float pz = push.m[3][2];
    const int yaw = static_cast<uint16_t>(Yaw16());
    // A collision push that does not point forward means the way is blocked, and the body waits 60
    // frames, renewed while the push lasts. At yaw 0, forward is +z, so a push of z -2 gives -2
    // and pauses. The test for a non-zero push is needed because no push at all would also give 0.
    if ((px != 0.0f || pz != 0.0f) && px * Vu0SinAngle16(yaw) + pz * Vu0CosAngle16(yaw) <= 0.0f) mTimer = 60.0f;
    if (mTimer > 0.0f) {
      mTimer -= mSpeed;
    } else {
      FVECTOR d{mRouteTarget.x - mPos.x, mRouteTarget.y - mPos.y, mRouteTarget.z - mPos.z, 0.0f};
      const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
      if (length > 0.0f) {
        // The step is cut to the distance left, so the body lands on the point instead of flying
        // past it.
        const float k = std::min(3.0f * mSpeed, length) / length;
        mPos.x += d.x * k;
        mPos.y += d.y * k;
        mPos.z += d.z * k;
      }
    }
    const float dx = mRouteTarget.x - mPos.x;
    const float dz = mRouteTarget.z - mPos.z;
    // Arrival is measured on the ground plane only, since bobbing and height easing keep changing
    // y.
    if (std::sqrt(dx * dx + dz * dz) < 10.0f) {
      mRouteStep = 1;
      mRouteIndex = mpRoutePoint->flag == 255 ? mpRoutePoint->next : static_cast<uint8_t>(mRouteIndex + 1);
    }
  }
  Bob(512, 5.0f);
  EaseHeight(mRouteTarget, 200.0f);
}

// ---- Actions ----

void CEm012::ComActionPatrol() {
  mSpinRate = 1.0f;
  mBladesOn = 1;
  CheckPlayerAbove();
}

void CEm012::ComActionWatch() {
  mSpinRate = 0.5f;
  mBladesOn = 1;
  if (Rno(1) == 0) {
    Rno(1) = 1;
    // On entry, half of the random draws switch to circling. mCount is cleared here because the
    // circle action counts on from it without a reset of its own.
    if ((gMtRandom.GetU32() & 1) == 0) {
      mCount = 0;
      SetAction(25);
      return;
    }
  }
  TurnToTarget(192);
  SetTargetPlayer();
  mPos.y += (CCom::mTargetPos.y - mPos.y) * 0.01f * mSpeed;
  // Having the player straight ahead adds 300 at once, more than any entry of kAttackLimit.
  // Otherwise the desire grows slowly: at 0.35 a frame, 100 takes about 286 frames at speed 1.
  if (FacesPlayer(364)) mAttackDesire += 300.0f;
  else mAttackDesire += 0.35f * mSpeed;
  if (IsAttackReady()) RequestAttack(3.0f);
  CheckPlayerAbove();
}

void CEm012::ComActionCircle() {
  mSpinRate = 0.5f;
  mBladesOn = 1;
  switch (Rno(1)) {
    case 0:
      TurnToTarget(240);
      SetTargetPlayer();
      mPos.y += (CCom::mTargetPos.y - mPos.y) * 0.01f * mSpeed;
      // Turning ends once the player is roughly ahead, or after 240 calls at the latest, so a
      // player who keeps moving away from the front cannot hold it here.
      if (++mCount >= 240 || FacesPlayer(1820)) Rno(1) = 1;
      break;
    case 1:
      // Half a turn from the direction to the target is the direction from the target back to this
      // enemy, so the orbit begins on the side where it already is.
      mCircleAngle = static_cast<uint16_t>(mTargetAngle - 0x8000);
      mCircleDir = static_cast<uint8_t>(gMtRandom.GetU32() & 1);
      mCircleSpeed = static_cast<uint8_t>(gMtRandom.GetU32() % 3);
      Rno(1) = 2;
      break;
    case 2: {
      SetTargetPlayer();
      CalcTargetAngle();
      const float step = static_cast<float>(kCircleSpeed[std::clamp(mLevel, 0, 5)][mCircleSpeed % 3]) * mSpeed;
      // The goal runs round the player at a radius of 900 and the body follows by a sixtieth of
      // the gap per frame. A step of 16 takes 4096 frames for a full circle, a step of 128 takes
      // 512. Going below zero wraps: 10 - 16 becomes 65530.
      mCircleAngle = static_cast<uint16_t>(
          static_cast<int32_t>(static_cast<float>(mCircleAngle) + (mCircleDir == 1 ? step : -step)));
      const FVECTOR& t = CCom::mTargetPos;
      mRouteTarget = FVECTOR{t.x + Vu0SinAngle16(mCircleAngle) * 900.0f, t.y,
                             t.z + Vu0CosAngle16(mCircleAngle) * 900.0f, 1.0f};
      mPos.x += (mRouteTarget.x - mPos.x) / 60.0f * mSpeed;
      mPos.y += (mRouteTarget.y - mPos.y) / 60.0f * mSpeed;
      mPos.z += (mRouteTarget.z - mPos.z) / 60.0f * mSpeed;
      TurnToTarget(288);
      mAttackDesire += 0.4f * mSpeed;
      if (IsAttackReady()) RequestAttack(3.0f);
      break;
    }
    default:
      break;
  }
  CheckPlayerAbove();
}

void CEm012::ComActionSpinDash() {
  mBladesOn = 1;
  switch (Rno(1)) {
    case 0:
      mTimer = 25.0f;
      mShake.mEnable = 1;
      mShake.mTranslationRange[0] = mShake.mTranslationRange[1] = mShake.mTranslationRange[2] = 5.0f;
      mShake.mDuration = 10.0f;
      Rno(1) = 1;
      [[fallthrough]];
    case 1:
      TurnToTarget(64);
      mSpinRate += 0.1f;
      mTimer -= mSpeed;
      if (mTimer < 0.0f) {
        Rno(1) = 2;
        mTimer = 180.0f;
        // The effect slot is emptied before reuse, since think state 32 dashes twice.
        KillEffect(0);
        EffectOnBone(0, 264, 15, 3);
        const int level = std::clamp(mLevel, 0, 5);
        mDashSpeed = kEm012DashSpeed[level];
        mDashDecel = kEm012DashDecel[level];
        const int yaw = static_cast<uint16_t>(Yaw16());
        // The direction is fixed here from the final yaw of the wind-up. The dash itself no longer
        // steers, which lets the player sidestep it.
        EnemyMove(this) = FVECTOR{Vu0SinAngle16(yaw), 0.0f, Vu0CosAngle16(yaw), 0.0f};
      }
      SetTargetPlayer();
      mPos.y += (CCom::mTargetPos.y - mPos.y) * 0.01f * mSpeed;
      break;
    case 2: {
      mSpinRate = 3.0f;
      // The dash lasts 180 frames at most, also while something pressing on its back holds it.
      mTimer -= mSpeed;
      if (mTimer < 0.0f) {
        ChangeAction(EM012_ACT_IDLE);
        break;
      }
      const FMATRIX& contact = mCollision.mCorrection[1];
      const float cx = contact.m[3][0];
      const float cz = contact.m[3][2];
      const FVECTOR& dir = EnemyMove(this);
      // A push against the dash direction means it ran into something, and state 26 stuns it,
      // dropping whatever think state 32 had left to play. A push from behind neither moves nor
      // slows the body until it stops or the timer ends.
      if (cx != 0.0f || cz != 0.0f) {
        if (!(cx * dir.x + cz * dir.z > 0.0f)) SetAction(26);
        break;
      }
      if (mDashSpeed <= 0.4f) {
        ChangeAction(EM012_ACT_IDLE);
        break;
      }
      mDashSpeed = std::max(mDashSpeed - mDashDecel * mSpeed, 0.0f);
      mPos.x += dir.x * mDashSpeed * mSpeed;
      mPos.z += dir.z * mDashSpeed * mSpeed;
      break;
    }
    default:
      break;
  }
}

void CEm012::ComActionTurn() {
  mBladesOn = 1;
  if (mTurnCount <= 199) {
    ++mTurnCount;
    mSpinRate = std::max(mSpinRate - 0.05f, 1.0f);
    TurnToTarget(768);
    SetTargetPlayer();
    mPos.y += (CCom::mTargetPos.y - mPos.y) * 0.01f * mSpeed;
  }
  if (FacesPlayer(1456) || mTurnCount > 199) ChangeAction(EM012_ACT_IDLE);
}

void CEm012::ComActionHover() {
  mSpinRate = 0.5f;
  mBladesOn = 1;
  // Setup falls through into the same call. This short pause, 16 calls at speed 1, is what
  // separates the two dashes of think state 32.
  if (Rno(1) == 0) {
    mTimer = 15.0f;
    Rno(1) = 1;
  }
  TurnToTarget(512);
  Bob(512, 5.0f);
  SetTargetPlayer();
  EaseHeight(CCom::mTargetPos, 200.0f);
  mTimer -= mSpeed;
  if (mTimer < 0.0f) ChangeAction(EM012_ACT_IDLE);
}

void CEm012::ComActionStun() {
  // Spin 0 makes the ring step 0, so the rings stop at their current angle while the shake runs
  // for the same 40 frames as the timer.
  mSpinRate = 0.0f;
  mBladesOn = 0;
  if (Rno(1) == 0) {
    mTimer = 40.0f;
    mShake.mEnable = 1;
    mShake.mTranslationRange[0] = mShake.mTranslationRange[1] = mShake.mTranslationRange[2] = 5.0f;
    mShake.mDuration = 40.0f;
    Rno(1) = 1;
  }
  TurnToTarget(64);
  mTimer -= mSpeed;
  if (mTimer < 0.0f) ChangeAction(EM012_ACT_IDLE);
}

void CEm012::ComActionFlinch() {
  mSpinRate = 0.0f;
  mBladesOn = 0;
  switch (Rno(1)) {
    // The first call does no more than set up, so IsEnd is asked after a further mCharTbl update
    // and not on the call that began the flinch.
    case 0:
      mDashSpeed = 0.0f;
      Rno(1) = 1;
      break;
    case 1:
      if (mCharTbl.IsEnd()) ChangeAction(EM012_ACT_IDLE);
      break;
    default:
      Report(2751);
      break;
  }
}

void CEm012::ComActionAttackUp() {
  mSpinRate = 0.0f;
  mBladesOn = 0;
  switch (Rno(1)) {
    case 0:
      Rno(1) = 1;
      break;
    case 1:
      if (mCharTbl.IsEnd()) Rno(1) = 2;
      break;
    case 2:
      ChangeAction(EM012_ACT_IDLE);
      break;
    default:
      Report(2229);
      break;
  }
}

void CEm012::ComActionAppearanceFirst() {
  const uint16_t type = mEnemyCreateData.AppearType;
  // Begins with the body fully shown but black, and of the core only parts 0 and 1. The rest of
  // the core appears when the motion ends.
  auto entry = [this] {
    Rno(2) = 0;
    SetYaw16(mEnemyCreateData.RotY);
    ShowAll(true, false);
    if (mCoreDraw.IsModelSet() != 0) {
      CModel* core = mCoreDraw.GetModel();
      core->HideAllParts();
      core->ShowPart(0);
      core->ShowPart(1);
    }
    mFade[0] = mFade[1] = 1.0f;
    mBrightness = 0;
    SetBodyColour(0);
  };
  auto brighten = [this] {
    // Brightness rises by 1 per call whatever mSpeed is, so full colour takes 255 calls. If the
    // motion ends sooner, the colour jumps to 255.
    if (mBrightness < 255) ++mBrightness;
    SetBodyColour(mBrightness);
  };
  switch (type) {
    case 0:
      if (Rno(1) == 0) {
        entry();
        Rno(1) = 1;
      }
      brighten();
      if (mCharTbl.IsEnd()) {
        ShowAll(false, true);
        SetBodyColour(255);
        ChangeAction(EM012_ACT_IDLE);
      }
      break;
    case 1: {
      if (GetRoomNo() != 205) {
        KernelAssert(false, "CEm012::ComActionAppearanceFirst", kSource, 2624);
        // The action still ends after the assertion, so think state 14 does not wait for it
        // forever.
        ChangeAction(EM012_ACT_IDLE);
        break;
      }
      if (Rno(1) == 0) {
        entry();
        Rno(1) = 1;
        // The fly-in uses route C from entry 8: from (2200, 100, 2000) to the flagged entry 9 at
        // (2200, 100, 2300). The min keeps the index inside the 12 entries.
        const int at = std::min(8 + mRouteIndex, 11);
        mpRoutePoint = &kEm012RouteC[at];
        mRouteTarget = mpRoutePoint->point;
      }
      brighten();
      if (mCharTbl.IsEnd()) {
        ShowAll(false, true);
        SetBodyColour(255);
      }
      FVECTOR d{mRouteTarget.x - mPos.x, mRouteTarget.y - mPos.y, mRouteTarget.z - mPos.z, 0.0f};
      const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
      if (length > 0.0f) {
        const float k = std::min(3.0f, length) / length;
        mPos.x += d.x * k;
        mPos.y += d.y * k;
        mPos.z += d.z * k;
      }
      if (length < 10.0f) {
        if (mpRoutePoint->flag == 255) {
          // The index restarts because FollowRoute adds it to a different route. For room 205 that
          // is route A from entry 4, the very point where this fly-in ends, so the patrol takes
          // over without a jump.
          mRouteIndex = 0;
          ChangeAction(EM012_ACT_IDLE);
        } else {
          ++mRouteIndex;
          mpRoutePoint = &kEm012RouteC[std::min(8 + mRouteIndex, 11)];
          mRouteTarget = mpRoutePoint->point;
        }
      }
      Bob(512, 5.0f);
      EaseHeight(mRouteTarget, 200.0f);
      break;
    }
    case 2:
      ShowAll(true, true);
      mFade[0] = mFade[1] = 1.0f;
      // Skips the fly-in and places the body directly on the first point of room 205's route.
      mPos = kEm012RouteA[4].point;
      SetYaw16(mEnemyCreateData.RotY);
      ChangeAction(EM012_ACT_IDLE);
      break;
    default:
      KernelAssert(false, "CEm011::ComActionAppearance", kSource, 2558);
      ChangeAction(EM012_ACT_IDLE);
      break;
  }
}
