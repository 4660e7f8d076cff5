// The gunner boss's arena and decisions: the queries on the rings, shelves, aim and line of fire,
// the think requests (SetAction) and the think routines.
#include <algorithm>
#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/core/CSystemData.h"
#include "game/core/GameServices.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/EnemyBody.h"
#include "game/enemy/em034/CEm034.h"
#include "game/enemy/em034/CEm034Shl03.h"
#include "game/enemy/em034/CEm034Shl04.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "game/world/CCollisionScr.h"
#include "game/world/CStage.h"
#include "high/effect/CEffectBase.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

// Runs the boss's decisions as a numbered state machine. On each pass Think picks a target, has
// its angle and distance worked out, and RunThink calls the routine for mThinkNo. A routine keeps
// its place in mThinkStep, starts actions and waits for them to end; SetAction then names the next
// think and puts mThinkStep back to 0, so the new routine begins on a later pass. The ring, shelf
// and line-of-fire queries feed these choices, and NearestCheckPoint also rewrites mRing, which
// other queries read.
constexpr const char* kSource = "game/CEm034";
// Angles here run 65536 to the turn, so 1820 is about 10 degrees.
constexpr float kTurnStep = 1820.0f;
constexpr float kStaggerLimit = 180.0f;

float DistXZ(const FVECTOR& a, const FVECTOR& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

float DistXZ(const FVECTOR& a, const SEm034Point& p) { return DistXZ(a, FVECTOR{p.x, 0.0f, p.z, 1.0f}); }

float Dist3(const FVECTOR& a, const FVECTOR& b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  const float dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

int CEm034::GameDifficulty() const { return gSystemData.GetU8(SYSTEM_DATA_DIFFICULTY); }

// ---- Queries ----

FVECTOR CEm034::MuzzlePoint() const { return BonePos(mGunHand != 0 ? 9 : 13); }

// As an ally she aims 100 above her target's position. Otherwise she aims at a bone of the player,
// taken from the translation row of its world matrix, and falls back to the player's position when
// that bone or its matrix is missing. With no player the result is her own position.
FVECTOR CEm034::AimPoint() const {
  if (mAlly != 0) return FVECTOR{mTargetPos.x, mTargetPos.y + 100.0f, mTargetPos.z, 1.0f};
  CPlayer* player = EmMainPlayer();
  if (!KernelAssert(player != nullptr, "pPlayer", kSource, __LINE__)) return mPos;
  const int bone = player->GetBoneTop() + 3;
  const CBone* b = bone < PL_BONE_TABLE ? player->mpBone[bone] : nullptr;
  if (b == nullptr || b->mpWorld == nullptr) return player->mPos;
  return FVECTOR{b->mpWorld->m[3][0], b->mpWorld->m[3][1], b->mpWorld->m[3][2], 1.0f};
}

// True means nothing blocks the line to AimPoint; without scenery there is nothing to block it, so
// that counts as clear too.
bool CEm034::LineOfFire(const FVECTOR& from) const {
  CCollisionScr* scenery = EmScenery();
  if (scenery == nullptr) return true;
  const FVECTOR to = AimPoint();
  FVECTOR hit{};
  SCollisionPoly poly{};
  return !scenery->CheckLine(&from, &to, &hit, &poly, 16);
}

// More than a query: it stores in mRing which ring is nearer, and the index it returns belongs to
// that ring. An exact tie between the rings goes to the inner one, and between points of one ring
// to the lower index.
int CEm034::NearestCheckPoint() {
  float outer = 1000000.0f;
  float inner = 1000000.0f;
  int outerIndex = 0;
  int innerIndex = 0;
  for (int n = 0; n < EM034_CHECK_POINT_NUM; ++n) {
    const float o = DistXZ(mPos, kEm034OuterRing[n]);
    if (o < outer) {
      outer = o;
      outerIndex = n;
    }
    const float i = DistXZ(mPos, kEm034InnerRing[n]);
    if (i < inner) {
      inner = i;
      innerIndex = n;
    }
  }
  mRing = outer < inner ? 1 : 0;
  return mRing != 0 ? outerIndex : innerIndex;
}

// Scatters the point around the check point so she does not run to the same spot each time. On the
// outer ring a GetFloat of 0.75 shifts that axis by 0.25 * 300 = 75. The ring comes from mRing, so
// that must be current before the call.
FVECTOR CEm034::CheckPointTarget(int index) const {
  const bool outer = mRing != 0;
  const int n = index < 0 ? 0 : (index >= EM034_CHECK_POINT_NUM ? EM034_CHECK_POINT_NUM - 1 : index);
  const SEm034Point& p = (outer ? kEm034OuterRing : kEm034InnerRing)[n];
  const float spread = outer ? 300.0f : 200.0f;
  const float rx = gMtRandom.GetFloat() - 0.5f;
  const float rz = gMtRandom.GetFloat() - 0.5f;
  return FVECTOR{p.x + rx * spread, outer ? EM034_OUTER_Y : EM034_INNER_Y, p.z + rz * spread, 1.0f};
}

void CEm034::SetTarget(int index) {
  KernelAssert(index < EM034_CHECK_POINT_NUM, "TargetCheckPoint < EM034_CHECK_POINT_NUM", kSource, 1226);
  mTargetCheckPoint = std::clamp(index, 0, EM034_CHECK_POINT_NUM - 1);
  // The scattered point is drawn once and kept; drawing it anew on each pass would make her steer
  // at a jumping target.
  mTargetPoint = CheckPointTarget(mTargetCheckPoint);
}

bool CEm034::AtTargetCheckPoint() {
  if (mAlly != 0) return false;
  // Called for its effect on mRing; the returned index is not needed. The distance is then
  // measured to the check point itself, not to the scattered mTargetPoint.
  NearestCheckPoint();
  const SEm034Point& p = (mRing != 0 ? kEm034OuterRing : kEm034InnerRing)[mTargetCheckPoint];
  return DistXZ(mPos, p) <= 200.0f;
}

// Picks the special attack for the current phase and returns true when one was requested, in which
// case the caller must leave its routine at once. In phase 0 with the line blocked there is no
// choice below difficulty 4; it then returns false and keeps the attack desire, so a later pass
// can try again.
bool CEm034::SpecialAttack() {
  const bool hard = GameDifficulty() == 4;
  int think = -1;
  switch (Phase()) {
    case 0:
      if (LineOfFire(MuzzlePoint())) {
        think = 27;
      } else if (hard) {
        think = 28;
      }
      break;
    case 1:
      think = 29;
      break;
    default:
      think = hard && LineOfFire(MuzzlePoint()) ? 27 : 28;
      break;
  }
  if (think < 0) return false;
  ClearAttackDesire();
  SetAction(think);
  return true;
}

int CEm034::ChooseShelf() const {
  CPlayer* player = EmMainPlayer();
  const FVECTOR p = player != nullptr ? player->mPos : mPos;
  float best = 1000000.0f;
  int tar = 0;
  for (int n = 0; n < EM034_BOOKSHELF_NUM; ++n) {
    const float d = DistXZ(p, kEm034Shelf[n]);
    if (d < best) {
      best = d;
      tar = n;
    }
  }
  // An even hand gun count moves the choice from the nearest shelf to the closer of its two
  // neighbours, which varies the landing place without a random draw. The neighbours wrap round:
  // for shelf 0 they are the last shelf and shelf 1.
  if (mHandGunBulletNum % 2 == 0) {
    const int down = tar == 0 ? EM034_BOOKSHELF_NUM - 1 : tar - 1;
    const int up = tar == EM034_BOOKSHELF_NUM - 1 ? 0 : tar + 1;
    const auto at = [](int n) { return FVECTOR{kEm034Shelf[n].x, EM034_SHELF_Y, kEm034Shelf[n].z, 1.0f}; };
    tar = Dist3(p, at(down)) < Dist3(p, at(up)) ? down : up;
  }
  KernelAssert(tar >= 0, "Tar >= 0", kSource, 1930);
  KernelAssert(tar < EM034_BOOKSHELF_NUM, "Tar < EM034_BOOKSHELF_NUM", kSource, 1931);
  return tar;
}

bool CEm034::PlayerInView() const {
  const FVECTOR target = mAlly != 0 ? mTargetPos : [] {
    CPlayer* player = EmMainPlayer();
    return player != nullptr ? player->mPos : FVECTOR{};
  }();
  // 8192 is 45 degrees. With no player the test is made against the zero vector.
  return UtilCheckViewCone(&target, &mPos, mFacing, 8192, 10000.0f);
}

void CEm034::TurnTo(int16_t yaw, float step) {
  // The cast wraps the difference to the short way round: from -32000 to 32000 is 64000, which
  // becomes -1536. What is left after the step stays in mTurnRest, where ThinkWire and ThinkFollow
  // read it.
  mTurnRest = static_cast<int16_t>(yaw - mFacing);
  // The clamp keeps the step inside int16_t, since converting a larger float would be undefined.
  UtilStepAngle(&mFacing, &mTurnRest, static_cast<int16_t>(std::clamp(step * mSpeed, 0.0f, 32767.0f)));
}

void CEm034::TurnToPoint(const FVECTOR& point, float step) { TurnTo(UtilCalcRotYToTarget(&point, &mPos), step); }

void CEm034::UpdateDesire() {
  // The extra desire comes only when UpdateAttackDesire returns false; at mSpeed 1 it adds 15 over
  // 60 frames.
  if (!UpdateAttackDesire()) mAttackDesire += 0.25f * mSpeed;
}

void CEm034::ChooseAllyTarget() {
  CPlayer* player = EmMainPlayer();
  IActor* best = nullptr;
  float bestDist = 1000000.0f;
  const int count = CLockOnTarget::GetNum(0);
  for (int i = 0; i < count; ++i) {
    IActor* enemy = CLockOnTarget::GetEntryActor(0, i);
    if (enemy == nullptr) continue;
    if (player != nullptr) {
      // Worked out inside the loop, so with no entries in the lock-on list mPlayerClose keeps its
      // earlier value.
      mPlayerClose = UtilCheckViewCone(&player->mPos, &mPos, static_cast<int16_t>(mFacing + 32586), 65354, 300.0f)
                         ? 1
                         : 0;
    }
    // With the player close, later candidates must stand in front of her to replace the first one.
    // The first is taken from whatever side, so that she still has a target when none is in view.
    if (mPlayerClose != 0 && best != nullptr && !UtilCheckViewCone(&enemy->mPos, &mPos, mFacing, 8192, 10000.0f)) {
      continue;
    }
    const float d = Dist3(enemy->mPos, mPos);
    if (d <= bestDist) {
      bestDist = d;
      best = enemy;
    }
  }
  if (best != nullptr) {
    mTargetPos = best->mPos;
    mTargetFound = 1;
  } else {
    // ThinkAllyFight and ThinkAllyIdle read mTargetFound, so falling back to the player must not
    // count as having an enemy.
    SetTargetPlayer();
    mTargetFound = 0;
  }
}

// ---- Requests ----

void CEm034::SetAction(int32_t type) {
  // Stored before the request is judged, so a request refused below still leaves mPrevThink equal
  // to the current think.
  mPrevThink = mThinkNo;
  if (type == 2 || type == 3) {
    // The wire and shelf thinks cannot be broken off by these requests; they change mPushWeight,
    // and BackOnTheGround has to restore it.
    if (mThinkNo == 29 || mThinkNo == 30) return;
    // Think 32 needs both level 2 or more and fewer than three empty triggers; the other cases
    // give 31.
    mThinkNo = mEmptyTriggerCount >= 3 ? 31 : mLevel >= 2 ? 32 : 31;
  } else if (type == 20 || type == 21) {
    // RunThink turns 20 and 21 into the death think 46 on its next pass, unless she is an ally.
    mThinkNo = type;
    SetAttacker(mpLastAttacker.GetLinked(), &mDamageParam);
  } else if (type < 22) {
    const int32_t a = mActionNo;
    // These ranges take in the actions of the reloads (42, 43), the large shot (86, 89, 92) and
    // the missiles (113 to 115), so those can be interrupted by a full stagger. 123 to 125 are the
    // stagger actions themselves, and a request during them leads to a short one.
    const bool staggers = (a >= 42 && a <= 45) || (a >= 83 && a <= 89) || a == 92 || (a >= 113 && a <= 115);
    const bool heavy = a >= 123 && a <= 125;
    if (staggers || heavy) {
      // Ends a chain of staggers: once they have lasted 180 without another think between, further
      // requests are ignored and the running stagger can finish.
      if (mStaggerTimer >= kStaggerLimit) return;
      if (staggers) {
        mThinkNo = 41;
      } else {
        mThinkNo = mStaggerAlt != 0 ? 43 : 42;
        // Flips between 0 and 1, so successive short staggers alternate between thinks 42 and 43.
        mStaggerAlt ^= 1;
      }
    } else {
      // A flinch leaves mThinkNo and mThinkStep alone, so the running routine carries on from
      // where it was.
      Flinch();
      return;
    }
  } else {
    mThinkNo = type;
  }
  // Each routine starts its first action at step 0; keeping the old step would drop the new
  // routine into its middle.
  mThinkStep = 0;
}

// ---- The think machine ----

void CEm034::Think() {
  if (mAlly != 0) {
    ChooseAllyTarget();
  } else {
    SetTargetPlayer();
  }
  // Comes after the choice of target, so that the routines judge the angle and distance of the
  // target picked on this pass.
  CalcTargetAngle();
  CalcTargetDist();
  RunThink();
}

void CEm034::RunThink() {
  const int32_t think = mThinkNo;
  if (think > 51 || think < 0) {
    KernelAssert(false, "false", kSource, 1045);
    return;
  }
  // Allies share the stagger, reaction and reload routines with the boss. Those finish by asking
  // for think 22 or 23, and this sends an ally back to think 48 instead.
  if (mAlly != 0 && (think <= 29 || think == 40 || think == 46)) {
    SetAction(48);
    return;
  }
  // Numbers without a routine of their own lead to the strafe. The pass is spent on the change
  // alone, and ThinkStrafe first runs on the next one.
  if (think <= 19 || think == 22) {
    mStaggerTimer = 0.0f;
    SetAction(23);
    return;
  }
  if (think == 20 || think == 21) {
    SetAction(46);
    return;
  }
  switch (think) {
    case 23: ThinkStrafe(); break;
    case 24: ThinkHandGun(false); break;
    case 25: ThinkHandGun(true); break;
    case 26: ThinkBurst(23); break;
    case 27: ThinkLargeShot(false); break;
    case 28: ThinkMissiles(); break;
    case 29: ThinkWire(); break;
    case 30: ThinkShelf(); break;
    case 31:
    case 32: ThinkReaction(); break;
    case 33: ThinkRecover(128); break;
    case 34: ThinkRecover(129); break;
    case 35: ThinkRecoverThenLand(); break;
    case 36:
    case 37:
    case 38:
    case 39: ThinkDodge(); break;
    case 40: ThinkRunRing(); break;
    case 41: ThinkStagger(); break;
    case 42:
    case 43: ThinkStaggerShort(); break;
    case 44: ThinkReload(false); break;
    case 45: ThinkReload(true); break;
    case 46: ThinkDeath(); break;
    case 47: ThinkFollow(); break;
    case 48: ThinkAllyFight(); break;
    case 49: ThinkBurst(48); break;
    case 50: ThinkLargeShot(true); break;
    case 51: ThinkAllyIdle(); break;
    default: break;
  }
  // Tests the number taken at the start, so the pass on which a stagger ends still counts; the
  // next pass, in another think, clears the timer.
  if (think == 41 || think == 42 || think == 43) {
    mStaggerTimer += mSpeed;
  } else {
    mStaggerTimer = 0.0f;
  }
}

// The choice after a shot or a reposition when the line of fire is lost.
namespace {
int NoLineOfFire(const CEm034& boss) {
  // The hand gun comes first: with both guns empty she gets 44, and ThinkReload then goes on to 45
  // by itself.
  if (boss.mEmptyTriggerCount >= 3) return 44;
  if (boss.mMachineGunBulletNum <= 0) return 45;
  return 23;
}
}  // namespace

// Moves her along the ring until a shot is possible. A special attack is tried first, then a clear
// line of fire chooses a gun, and without one she uses the cover to reload before she walks on.
void CEm034::ThinkStrafe() {
  UpdateDesire();
  if (mThinkStep == 0) {
    // NearestCheckPoint must run before the next line, since it sets the mRing that is compared
    // with mRingDir there.
    SetTarget(NearestCheckPoint());
    ChangeByAmmo(mRingDir == mRing ? 69 : 76);
    mThinkStep = 1;
  }
  if (IsAttackReady() && SpecialAttack()) return;
  if (LineOfFire(MuzzlePoint())) {
    // ThinkBurst comes back here with mPrevThink at 26, so this test keeps her from firing two
    // bursts in a row.
    if (GameDifficulty() == 4 && mPrevThink != 26) {
      SetAction(26);
    } else if (mEmptyTriggerCount < 3) {
      mShotsSinceMove = 0;
      SetAction(24);
    } else if (mMachineGunBulletNum > 0 && mPrevThink != 26) {
      SetAction(26);
    } else {
      SetAction(40);
    }
    return;
  }
  if (mEmptyTriggerCount >= 3) {
    SetAction(44);
    return;
  }
  if (mMachineGunBulletNum <= 0) {
    SetAction(45);
    return;
  }
  // A quarter turn off the bearing of the target point makes her walk sideways to it. With bearing
  // 0, mRingDir 0 and mRing 0 the sum is 16384 + 32768 = 49152, which the cast below wraps to
  // -16384.
  int32_t yaw = UtilCalcRotYToTarget(&mTargetPoint, &mPos) + (mRingDir == 0 ? 16384 : -16384);
  if (mRing == 0) yaw += 32768;
  TurnTo(static_cast<int16_t>(yaw), 182.0f);
  if (DistXZ(mPos, mTargetPoint) <= 300.0f) SetTarget(Em034NextCheckPoint(mTargetCheckPoint, mRingDir));
}

// Thinks 24 and 25 share this routine with different actions. It takes the stance, waits for the
// player to come into view, then fires and decides by distance on each pass. Below 500 she breaks
// away, from 500 to 800 think 24 hands over to 25, and from 800 she goes on shooting while the
// line is clear.
void CEm034::ThinkHandGun(bool second) {
  if (!second) UpdateDesire();
  const int32_t stance = second ? 62 : 48;
  const int32_t shot = second ? 66 : 52;
  const int32_t lower = second ? 63 : 49;
  // Three empty triggers mean the hand gun is spent, so she uses the machine gun if it has bullets
  // and was not the think before; otherwise she runs.
  const auto burstOr40 = [this] { return mMachineGunBulletNum > 0 && mPrevThink != 26 ? 26 : 40; };
  switch (mThinkStep) {
    case 0:
      ChangeByAmmo(stance);
      mThinkStep = 1;
      break;
    case 1:
      TurnToPlayer();
      if (PlayerInView()) {
        ChangeAimed(shot, 1);
        mThinkStep = 2;
      }
      break;
    case 2: {
      TurnToPlayer();
      if (IsAttackReady() && SpecialAttack()) return;
      const float d = mTargetDist;
      // Being close is not enough for the wire: she must also stand within 200 of her target check
      // point, or the next case makes her run.
      if (d < 300.0f && AtTargetCheckPoint()) {
        SetAction(29);
      } else if (d < 500.0f) {
        SetAction(40);
      } else if (d < 800.0f) {
        if (!second) {
          SetAction(mEmptyTriggerCount < 3 ? 25 : burstOr40());
        } else if (mEmptyTriggerCount >= 3) {
          SetAction(burstOr40());
        }
      } else if (LineOfFire(MuzzlePoint())) {
        if (mEmptyTriggerCount < 3) {
          if (UpperEnded()) {
            if (PlayerInView()) {
              ChangeAimed(shot, 1);
            } else {
              ChangeActionOn(lower, 0);
            }
          }
        } else {
          SetAction(burstOr40());
        }
      } else {
        const int next = NoLineOfFire(*this);
        // ThinkStrafe clears mShotsSinceMove before it asks for the hand gun, so she turns round
        // on the ring only if shots were fired since then.
        if (next == 23 && mShotsSinceMove > 0) mRingDir ^= 1;
        SetAction(next);
      }
      break;
    }
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
}

// Returns true only on the pass that starts the action. Callers return at once on true, so they
// first ask whether the action has ended on a later pass.
bool CEm034::Begin(int32_t action) {
  if (mThinkStep != 0) return false;
  ChangeAction(action);
  mThinkStep = 1;
  return true;
}

// The parameter is the think to return to, 23 for the boss and 48 for an ally.
void CEm034::ThinkBurst(int32_t next) {
  if (Begin(133)) return;
  TurnToPlayer();
  if (Done()) SetAction(next);
}

void CEm034::ThinkLargeShot(bool ally) {
  switch (mThinkStep) {
    case 0:
      ChangeAction(92);
      mThinkStep = 1;
      break;
    case 1:
      TurnToPlayer();
      if (Done()) {
        ChangeAimed(86);
        mThinkStep = 2;
      }
      break;
    case 2:
      if (mTableUpper.GetTrigger(0, 0) != 0) mTableUpper.ClearTrigger(0, 0);
      // An ally holds her direction during the shot itself, while the boss keeps following her
      // target.
      if (!ally) TurnToPlayer();
      if (Done()) {
        ChangeAction(89);
        mThinkStep = 3;
      }
      break;
    case 3:
      if (Done()) SetAction(ally ? 48 : 23);
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
}

void CEm034::ThinkMissiles() {
  UpdateDesire();
  switch (mThinkStep) {
    case 0: {
      ChangeAction(113);
      CPlayer* player = EmMainPlayer();
      // The side of the centre picks the direction round the ring. ThinkRunRing maps the same test
      // to the opposite value, so the two send her opposite ways.
      mRingDir = player != nullptr && Em034SideOfCentre(player->mPos, mPos) ? 1 : 0;
      SetTarget(Em034NextCheckPoint(NearestCheckPoint(), mRingDir));
      mThinkStep = 1;
      break;
    }
    case 1:
      TurnToPoint(mTargetPoint);
      if (Done()) {
        ChangeAction(114);
        // Counts plays of action 114, and the one started here is the first. With 3, the endings
        // find 3, 2 and 1: the first two start it again and the last goes to 115.
        mRepeat = kEm034MissileVolleys[mLevel];
        PlaySe(45, MuzzlePoint());
        if (const FMATRIX* m = BoneMatrix(kEm034BoneRun[EM034_MODEL_WEAPON0].first + 1)) {
          CEffectBase::CreateLink(3, 65, m, 3, 0);
        }
        mThinkStep = 2;
      }
      break;
    case 2:
      TurnToPoint(mTargetPoint);
      if (Done()) {
        const int32_t was = mRepeat--;
        if (was <= 1) {
          ChangeAction(115);
          mThinkStep = 3;
        } else {
          ChangeAction(114);
        }
      }
      break;
    case 3:
      if (Done()) SetAction(23);
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
}

// Fires the wire and swings her up along it. The steps are turn, shoot, wait, swing, fall and
// land. If she reaches height 1200 she is moved over a new landing place; if the swing is cut
// short she falls where she is.
void CEm034::ThinkWire() {
  const int w0 = kEm034BoneRun[EM034_MODEL_WEAPON0].first;
  switch (mThinkStep) {
    case 0:
      mCollision.mPushWeight = EM034_TEST_KIND_RAISED;
      ChangeAction(93);
      SetTarget(Em034NextCheckPoint(NearestCheckPoint(), mRingDir));
      mThinkStep = 1;
      break;
    case 1:
      TurnToPoint(mTargetPoint);
      // Both conditions are needed, because the wire leaves along the weapon's axis and would miss
      // the chosen direction if she were still turning.
      if (Done() && std::abs(static_cast<int>(mTurnRest)) < static_cast<int>(kTurnStep)) {
        ChangeAction(94);
        const FMATRIX* first = BoneMatrix(w0);
        FVECTOR start = BonePos(w0 + 1);
        FVECTOR dir{1.0f, 0.0f, 0.0f, 0.0f};
        if (first != nullptr) {
          // Shifts the start 87.8 along the first weapon bone's x axis and 4.28 along its z axis,
          // which are rows 0 and 2 of its matrix. Without that matrix the head starts at the
          // second bone and flies along world x.
          start.x += first->m[0][0] * 87.8f + first->m[2][0] * 4.28f;
          start.y += first->m[0][1] * 87.8f + first->m[2][1] * 4.28f;
          start.z += first->m[0][2] * 87.8f + first->m[2][2] * 4.28f;
          dir = FVECTOR{first->m[0][0], first->m[0][1], first->m[0][2], 0.0f};
        }
        // Kept because step 3 pulls her along the same direction in which the head was shot.
        mWireDir = dir;
        const FVECTOR velocity{dir.x * 50.0f, dir.y * 50.0f, dir.z * 50.0f, 0.0f};
        mWire = CWorkRef::Of(CEm034Shl03::Create(start, velocity, mItems, this));
        // The weapon's own part 1 stays hidden until step 4 has her on the ground, which shows it
        // again.
        mDraw[EM034_MODEL_WEAPON0].HidePart(1);
        mThinkStep = 2;
      }
      break;
    case 2:
      if (Done()) {
        ChangeAction(mLevel == 0 ? 95 : 96);
        mWireSpeed = 20.0f;
        mWireAccel = 1.0f;
        mWireTimer = 120.0f;
        mThinkStep = 3;
      }
      break;
    case 3: {
      mLockable = 0;
      // Raised before it is used, so the first pass moves her 21 * mSpeed, the second 22 * mSpeed,
      // and so on.
      mWireSpeed += mWireAccel;
      const float s = mWireSpeed * mSpeed;
      mPos.x += mWireDir.x * s;
      mPos.y += mWireDir.y * s;
      mPos.z += mWireDir.z * s;
      mWireTimer -= mSpeed;
      if (mPos.y < 1200.0f) {
        const CEm034Shl03* wire = Wire();
        const bool headBelow = wire != nullptr && wire->mPos.y < mPos.y;
        // The swing ends early when the head is below her, when 120 frames have run out, or when
        // she is pushed downwards. The wire may already be gone, so its pointer is tested first.
        if (headBelow || mWireTimer < 0.0f || mPushOut.y < 0.0f) {
          ChangeAction(98);
          mThinkStep = 4;
        } else if (Done()) {
          ChangeAction(mLevel > 0 ? 96 : 95);
        }
        break;
      }
      ChangeAction(98);
      if (mLevel >= 2) {
        CPlayer* player = EmMainPlayer();
        // Must be read before she is moved below, or the grenade would drop at her landing place
        // instead of where she left.
        FVECTOR at = mPos;
        if (player != nullptr && DistXZ(player->mPos, mPos) <= 600.0f) {
          at = FVECTOR{player->mPos.x, player->mPos.y + 500.0f, player->mPos.z, 1.0f};
        }
        CEm034Shl04::Create(at, FVECTOR{0.0f, 0.0f, 0.0f, 0.0f}, 90.0f);
      }
      FVECTOR place{};
      if (Phase() == 1) {
        const SEm034Point& shelf = kEm034Shelf[ChooseShelf()];
        place = FVECTOR{shelf.x, EM034_SHELF_Y, shelf.z, 1.0f};
      } else {
        float far = -1.0f;
        int index = 0;
        // Looks for the index whose outer ring point is farthest from where she went up.
        for (int n = 0; n < EM034_CHECK_POINT_NUM; ++n) {
          const float d = DistXZ(mPos, kEm034OuterRing[n]);
          if (d > far) {
            far = d;
            index = n;
          }
        }
        mTargetCheckPoint = index;
        place = CheckPointTarget(index);
      }
      // Only x and z change; she keeps her height, and step 4 brings her down from there.
      mPos.x = place.x;
      mPos.z = place.z;
      if (CEm034Shl03* wire = Wire()) {
        // The head is moved over with her, at its own height, so that the wire does not stretch
        // back to the old place.
        FVECTOR head = wire->mPos;
        head.x = place.x;
        head.z = place.z;
        wire->SetPos(&head);
      }
      mThinkStep = 4;
      break;
    }
    case 4: {
      mLockable = 0;
      mPos.y -= 20.0f * mSpeed;
      SCollisionPoly poly{};
      if (UtilSetOnGround(0.0f, &mPos, &poly, this)) {
        ChangeAction(97);
        mDraw[EM034_MODEL_WEAPON0].ShowPart(1);
        mThinkStep = 5;
      }
      break;
    }
    case 5:
      if (Done()) {
        // The landing height decides, not the phase: on a shelf she goes on to throw grenades,
        // lower down she returns to the strafe.
        if (mPos.y > 491.0f) {
          SetAction(30);
        } else {
          BackOnTheGround();
        }
      }
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
}

void CEm034::BackOnTheGround() {
  // Undoes the raised kind set by ThinkWire and ThinkShelf, so both must leave through here once
  // she stands on the floor.
  mCollision.mPushWeight = EM034_TEST_KIND_GROUND;
  SetAction(23);
}

void CEm034::ThinkShelf() {
  switch (mThinkStep) {
    case 0:
      mCollision.mPushWeight = EM034_TEST_KIND_RAISED;
      mRepeat = kEm034GrenadeThrows[mLevel];
      mThinkStep = 1;
      [[fallthrough]];
    case 1:
      ChangeAction(143);
      mThinkStep = 2;
      break;
    case 2:
      TurnToPlayer();
      if (Done()) {
        const int32_t was = mRepeat--;
        // With 2 throws, the first ending finds 2 and goes back to step 1 for another, and the
        // second finds 1 and starts the way down.
        if (was >= 2) {
          mThinkStep = 1;
        } else {
          ChangeAction(12);
          CPlayer* player = EmMainPlayer();
          const int16_t toCentre = UtilCalcRotYToTarget(&kEm034Centre, &mPos);
          const bool playerFarther =
              player != nullptr && DistXZ(player->mPos, kEm034Centre) > DistXZ(mPos, kEm034Centre);
          // She faces the centre when the player is farther from it than she is, and straight away
          // from it otherwise. A bearing of 16384 then becomes 49152, wrapped to -16384.
          mFacing = playerFarther ? toCentre : static_cast<int16_t>(toCentre + 32768);
          mThinkStep = 3;
        }
      }
      break;
    case 3:
      if (Done()) {
        mFallSpeed = -20.0f;
        mThinkStep = 4;
      }
      break;
    case 4: {
      mPos.y += mFallSpeed * mSpeed;
      SCollisionPoly poly{};
      if (UtilSetOnGround(0.0f, &mPos, &poly, this)) {
        ChangeAction(14);
        mThinkStep = 5;
      }
      break;
    }
    case 5:
      if (Done()) BackOnTheGround();
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
}

void CEm034::ThinkReaction() {
  if (Begin(mThinkNo == 31 ? 126 : 127)) return;
  // 25486 is about 140 degrees per frame, so two frames at mSpeed 1 cover the largest turn of 180.
  TurnTo(static_cast<int16_t>(mTargetAngle), 25486.0f);
  if (Done()) SetAction(mLevel == 0 ? 35 : 34);
}

void CEm034::ThinkRecover(int32_t action) {
  if (!Begin(action) && Done()) SetAction(23);
}

void CEm034::ThinkRecoverThenLand() {
  switch (mThinkStep) {
    case 0:
      ChangeAction(130);
      mThinkStep = 1;
      break;
    case 1:
      if (Done()) {
        ChangeAction(24);
        mThinkStep = 2;
      }
      break;
    default:
      if (Done()) SetAction(23);
      break;
  }
}

void CEm034::ThinkDodge() {
  // Indexed by think number minus 36. The last two are not in rising order: 38 plays action 11 and
  // 39 plays 10.
  constexpr int32_t kAction[4] = {8, 9, 11, 10};
  if (Begin(kAction[mThinkNo - 36])) return;
  // Think 36 turns her back to the target and 37 her front; 38 and 39 keep the facing they began
  // with.
  if (mThinkNo == 36) TurnTo(static_cast<int16_t>(mTargetAngle + 32768), kTurnStep);
  if (mThinkNo == 37) TurnToPlayer();
  if (!mTableUpper.IsEnd()) return;
  const float d = mTargetDist;
  if (d < 300.0f && AtTargetCheckPoint()) {
    SetAction(29);
  } else if (d >= 500.0f) {
    SetAction(LineOfFire(MuzzlePoint()) && d < 800.0f ? 22 : 23);
  } else {
    SetAction(40);
  }
}

void CEm034::ThinkRunRing() {
  UpdateDesire();
  switch (mThinkStep) {
    case 0:
      ChangeAction(2);
      mThinkStep = 2;
      break;
    case 2: {
      CPlayer* player = EmMainPlayer();
      // Chosen again at each check point, since step 3 returns here on arrival, so she can turn
      // round when the player changes sides.
      mRingDir = player != nullptr && Em034SideOfCentre(player->mPos, mPos) ? 0 : 1;
      SetTarget(Em034NextCheckPoint(NearestCheckPoint(), mRingDir));
      mThinkStep = 3;
      break;
    }
    case 3:
      if (IsAttackReady() && AtTargetCheckPoint()) {
        SetAction(29);
      } else if (!LineOfFire(MuzzlePoint())) {
        SetAction(23);
      } else if (mEmptyTriggerCount < 3 && mTargetDist >= 800.0f) {
        SetAction(23);
      } else {
        TurnToPoint(mTargetPoint);
        if (DistXZ(mPos, mTargetPoint) <= 300.0f) mThinkStep = 2;
        if (Done()) ChangeAction(2);
      }
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
}

void CEm034::ThinkStagger() {
  if (mThinkStep == 0) {
    ChangeAction(123);
    mThinkTimer = 60.0f;
    mThinkStep = 1;
    return;
  }
  TurnToPlayer();
  mThinkTimer -= mSpeed;
  // Ends by the timer of 60, not by the end of the action as the short staggers do.
  if (mThinkTimer < 0.0f) SetAction(23);
}

void CEm034::ThinkStaggerShort() {
  if (Begin(mThinkNo == 42 ? 124 : 125)) return;
  TurnToPlayer();
  if (mTableUpper.IsEnd()) SetAction(23);
}

void CEm034::ThinkReload(bool machineGun) {
  if (mThinkStep == 0) {
    if (machineGun) {
      ChangeAction(43);
      // The gun is filled when the action starts, so a stagger that breaks off the reload does not
      // lose the bullets.
      mMachineGunBulletNum = EM034_MACHINE_GUN_FULL;
    } else {
      ChangeAction(42);
      mHandGunBulletNum = EM034_HAND_GUN_FULL;
      mEmptyTriggerCount = 0;
    }
    mThinkStep = 1;
  } else if (Done()) {
    // 22 leads on to the strafe, or for an ally to think 48. After the hand gun, an empty machine
    // gun is reloaded first.
    SetAction(machineGun || mMachineGunBulletNum > 0 ? 22 : 45);
  }
}

void CEm034::ThinkFollow() {
  CPlayer* player = EmMainPlayer();
  if (player == nullptr) return;
  constexpr float kFollowTurn = 5461.0f;
  if (Begin(2)) return;
  if (mThinkStep == 1) {
    const float yaw = player->mVector[0].y;
    // A point 100 behind the player; at yaw 0 that is his z minus 100.
    const FVECTOR follow{player->mPos.x - std::sin(yaw) * 100.0f, player->mPos.y,
                         player->mPos.z - std::cos(yaw) * 100.0f, 1.0f};
    TurnToPoint(follow, kFollowTurn);
    if (DistXZ(mPos, follow) <= 100.0f) {
      ChangeAction(48);
      mThinkStep = 2;
    } else if (Done()) {
      ChangeAction(2);
    }
    return;
  }
  // Once there she turns her back to the player, and only when that turn is complete does she
  // return to the fight with the follow time cleared.
  TurnTo(static_cast<int16_t>(UtilCalcRotYToTarget(&player->mPos, &mPos) + 32768), kFollowTurn);
  if (mTurnRest == 0) {
    mAllyFollow = 0.0f;
    SetAction(48);
  }
}

void CEm034::ThinkAllyFight() {
  mAllyFollow += mSpeed;
  switch (mThinkStep) {
    case 0:
      ChangeByAmmo(69);
      mThinkStep = 1;
      break;
    case 1:
      if (mTargetFound == 0) {
        SetAction(51);
        return;
      }
      TurnToPlayer();
      if (PlayerInView()) {
        ChangeAimed(73, 1);
        mThinkStep = 2;
      }
      break;
    case 2: {
      if (mTargetFound == 0) {
        SetAction(51);
        return;
      }
      if (mAllyShots >= 20.0f) {
        mAllyShots = 0.0f;
        // Thinks 49 and 50 both come back to 48; the count is cleared first, or she would ask for
        // them again straight away.
        SetAction(mAllyCharge >= 100.0f ? 50 : 49);
        return;
      }
      TurnToPlayer();
      CPlayer* player = EmMainPlayer();
      const float d = player != nullptr ? DistXZ(player->mPos, mPos) : 0.0f;
      // Being pushed sideways by more than 1 sends her to the player at once, without waiting for
      // the 600 of follow time.
      if (std::fabs(mSecondCorrection.x) > 1.0f || std::fabs(mSecondCorrection.z) > 1.0f) {
        SetAction(47);
      } else if (mAllyFollow > 600.0f && d > 300.0f && d < 600.0f) {
        SetAction(47);
      } else {
        // The upper and lower body end their actions separately, so each half is started again by
        // itself.
        if (UpperEnded()) ChangeAimed(73, 1);
        if (LowerEnded()) ChangeActionOn(73, 0);
      }
      break;
    }
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
}

void CEm034::ThinkAllyIdle() {
  if (Begin(48)) return;
  if (mTargetFound != 0) {
    SetAction(48);
    return;
  }
  CPlayer* player = EmMainPlayer();
  const float d = player != nullptr ? DistXZ(player->mPos, mPos) : 0.0f;
  // Both limits are exclusive: at 300 or less she is near enough, and at 600 or more she stays.
  // With no player the distance is 0, which keeps her here too.
  if (d > 300.0f && d < 600.0f) SetAction(47);
}
