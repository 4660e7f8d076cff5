// The player's side of being hit and of hitting: its damage slots of the actor interface, the
// damage total of the mission, the choice of the damage reaction, the hit sparks, effects and
// sounds, the damage action (action 44) with its knock-back, fall and get-up motions, and death.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "game/enemy/CEnemySetCtrl.h"
#include "game/core/CEventMissionLight.h"
#include "game/core/CGameMediator.h"
#include "game/core/CGameW.h"
#include "game/player/CPlayer.h"
#include "game/world/SAttackStatus.h"
#include "game/player/SPlayerReactData.h"
#include "game/core/UtilityFunc.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CLightMgr.h"
#include "high/work/CMtRandom.h"
#include "low/KernelAssert.h"
#include "low/KernelStep.h"
#include "mw/MSE/MseGrm.h"

namespace {

// A hit enters through Damage, which sorts it into a release, a guard or real damage and records
// the verdict in mGuardOutcome. The OnDamageMode handlers and OnDeath then show the hit and pass
// it to SetDamageReaction or Die, which turn the reaction kind into a reaction group and start the
// action. MoveDamage plays that group as a small state machine over mDamageStep, where step 0 is
// the setup. A dying player goes through the same flight and then changes to the death action
// instead of getting up.
constexpr const char* SOURCE = "game/CPlayerDamage";
constexpr float DAMAGE_VALUE_LIMIT = 9999999.0f;
constexpr uint8_t NO_REACTION = 255;
constexpr uint8_t ENEMY_HOLDER = 43;  // the enemy that seizes and throws the player (group 4)

// The hit spark's orientation by direction index: pitch and yaw in radians.
constexpr float SPARK_DIRECTION[8][2] = {{0.785f, 0.0f},    {0.785f, -0.785f}, {0.785f, -1.571f}, {0.785f, -2.356f},
                                         {0.785f, 3.142f},  {0.785f, 2.356f},  {0.785f, 1.571f},  {0.785f, 0.785f}};

// Stands in when a character has no reaction data, so MoveDamage can read its values without null
// checks.
const SPlayerReactData kNoReactData{};

// An effect work that follows a bone.
void AttachEffect(int kind, int number, const FMATRIX* bone) {
  CEffectBase* effect = CEffectBase::Create(kind, number, bone, 0);
  if (effect != nullptr && bone != nullptr) effect->SetParent(nullptr, bone, EFFECT_LINK_WHOLE);
}

// The first live enemy of one of the ids; null when none lives.
IActor* FindLiveEnemy(uint8_t idA, uint8_t idB) {
  const CGameMediator* mediator = GetGameMediator();
  if (mediator == nullptr || mediator->mpEnemySetCtrl == nullptr) return nullptr;
  for (IActor* enemy = mediator->mpEnemySetCtrl->IterateStart(); enemy != nullptr;
       enemy = mediator->mpEnemySetCtrl->IterateNext()) {
    if (enemy->mId == idA || enemy->mId == idB) return enemy;
  }
  return nullptr;
}

// The launch row of a knock-away reaction kind.
int LaunchRow(int kind) { return kind <= 2 ? 0 : (kind == 3 ? 1 : (kind == 4 ? 2 : 3)); }

bool FaceButtonPressed(const CPlayer& player) {
  // Accepts the raw trigger bits as well as the configured buttons.
  return (player.mInput.mPadTrg & 0xF0) != 0 || player.IsPressed(PAD_TRIANGLE) || player.IsPressed(PAD_CIRCLE) ||
         player.IsPressed(PAD_CROSS) || player.IsPressed(PAD_SQUARE);
}

}  // namespace

const SPlayerReactData& CPlayer::ReactData() const { return mpReactData != nullptr ? *mpReactData : kNoReactData; }

// ---- The damage slots ----

void CPlayer::Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) {
  if (RoomEventScenePlaying() || mHoldFlag != 0 || status == nullptr) return;
  const float before = mDamageResult.hp;
  // 6 means not guarded. It is set before anything else because the OnDamageMode handlers do
  // nothing for any other value.
  mGuardOutcome = 6;
  mAttacker = attacker;
  mReleaseResult = CheckRelease(status, attacker, hit);
  // Only 3 lets the hit go on to the guard test; any other result starts a release attack instead.
  if (mReleaseResult == 3) {
    int outcome = GetGuardOutcome(status, attacker, hit);
    if (!KernelAssert(outcome <= 6, "false", SOURCE, __LINE__)) outcome = 6;
    mGuardOutcome = outcome;
    if (outcome == 6) {
      if (mGuardInvulTimer > 0.0f) return;
      mDamage.Damage(status, attacker, hit);
      // The loss must be counted before the refill on the next line, which would hide it. The
      // return below then keeps the common ending from counting it a second time.
      AddDamageTotal(before - mDamageResult.hp);
      if (mNoDeathFlag != 0) mDamageResult.hp = mStatusBlock.calc.hp;
      mStylishCount.OnDamage();
      AddDreadfireGauge(status->gaugeValue, false);
      return;
    }
    if (outcome == 2) {
      // The knock-back turns to face this hit by its record.
      mpHitStatus = status;
      if (GuardDamage(status, attacker, hit, 4, true)) SetAction(eActKnockBack);
    } else if (ApplyGuard(status, attacker, hit) && attacker != nullptr) {
      const bool air = (mStateFlags & PL_STATE_AIR) != 0;
      // The attacker is told how its blow was met: 2 or 3 for outcome 3 on the ground or in the
      // air, 4 for outcome 5, and 0 or 1 for the rest.
      const uint8_t code = outcome == 3 ? (air ? 3 : 2) : (outcome == 5 ? 4 : (air ? 1 : 0));
      attacker->OnAttackGuarded(code, status, this);
    }
  } else {
    StartReleaseAttack(mReleaseResult);
  }
  // Guards and releases can cost health as well, and that loss joins the mission total here.
  const float taken = before - mDamageResult.hp;
  if (taken > 0.0f) AddDamageTotal(taken);
}

void CPlayer::AddDamageTotal(float taken) {
  if (IsSplitPlayer()) return;
  // Kept as it stands: an absurd value is reported and still counted.
  KernelAssertMsg(taken < DAMAGE_VALUE_LIMIT, "(DamageValue < 9999999)", "DamageValue Err.", "game/CGameMediator",
                  __LINE__);
  const CGameMediator* mediator = GetGameMediator();
  if (mediator == nullptr || mediator->mStaffRollRoom != 0 || mediator->mpGameW == nullptr) return;
  mediator->mpGameW->mDamageTotal += taken;
}

void CPlayer::AttackHit(const SAttackStatus* status, IActor* target, const FVECTOR* hit) {
  if (status == nullptr) return;
  mHitStop = status->hitStop;
  mAttackHitFlag = 1;
  if (mWeaponIdInHand == 4 && mAction == eActAttack && hit != nullptr) {
    // A point light flashes at the hit point.
    SLightParam flash{};
    flash.type = 1;
    flash.duration = 10.0f;
    flash.startAttenuation = flash.endAttenuation = 500.0f;
    flash.startSelection = flash.endSelection = 20000.0f;
    for (int i = 0; i < 3; ++i) flash.startColor[i] = flash.endColor[i] = 765;
    FMATRIX at;
    // A unit matrix with the hit point in its translation row gives the light a position and no
    // rotation.
    Vu0UnitMatrix(&at);
    at.m[3][0] = hit->x;
    at.m[3][1] = hit->y;
    at.m[3][2] = hit->z;
    mLight.SetParam(&flash, &at, false);
    mLight.ApplyParam();
  }
}

void CPlayer::OnDeath(const SAttackStatus* status, IActor* attacker) {
  mDeathFlag = 1;
  PlayHitSpark(status, attacker, 1);
  PlayHitEffect(status);
  Die(status, attacker);
}

void CPlayer::OnDamageMode0(const SAttackStatus* status, IActor* attacker) {
  // A guarded hit gets no reaction. An unguarded one always launches the player here: kinds below
  // 4 become 3, and the others become 5.
  if (mGuardOutcome != 6) return;
  PlayHitSpark(status, attacker, 1);
  PlayHitEffect(status);
  mHitStop = status->hitStop;
  SetDamageReaction(attacker, status, status->playerReaction < 4 ? 3 : 5);
}

void CPlayer::OnDamageMode1(const SAttackStatus* status, IActor* attacker) {
  if (mGuardOutcome != 6) return;
  PlayHitSpark(status, attacker, 0);
  PlayHitEffect(status);
  mHitStop = status->hitStop;
  // Uses the reaction named by the attack record, where OnDamageMode0 forces a launch.
  // OnDamageMode2 shows the hit but leaves the current action running.
  SetDamageReaction(attacker, status, status->playerReaction);
}

void CPlayer::OnDamageMode2(const SAttackStatus* status, IActor* attacker) {
  if (mGuardOutcome != 6) return;
  PlayHitSpark(status, attacker, 0);
  PlayHitEffect(status);
}

// The seize and stun notification of an enemy.
void CPlayer::OnRepel(const SAttackStatus* status, IActor* other) {
  // The top bit of mActionAttr, read as the sign, shuts out the notification, as does the hold
  // flag.
  if (static_cast<int32_t>(mActionAttr) < 0 || mHoldFlag != 0) return;
  if (GetCharType() == 0 && mAction == eActAttack) {
    static constexpr uint8_t kImmune[] = {18, 41, 81, 82, 86, 87, 88, 95};
    const uint8_t id = static_cast<uint8_t>(mAttackId);
    // For character type 0, attack ids 190 to 197, the listed ids and two motions cannot be
    // interrupted by it.
    const bool release = id >= 190 && id <= 197;
    const bool immune = std::find(std::begin(kImmune), std::end(kImmune), id) != std::end(kImmune);
    if (release || immune || mMainMotionId == 4100 || mMainMotionId == 4359) return;
  }
  AttachEffect(3, 817, GetBoneMatrix(0));
  mHoverRequest = 0;
  gMseGrm.PlaySe3d(0, 75, mPos, 0, 0, 0);
  OnNotify(status, other);
}

void CPlayer::OnDamageGiven(const SAttackStatus* status, IActor* damaged) {
  // The same gauge value is added when the player is hit unguarded, so a blow feeds the gauge in
  // both directions.
  if (status != nullptr) AddDreadfireGauge(status->gaugeValue, false);
}

void CPlayer::ChargeDreadfireGauge(float value) { AddDreadfireGauge(value, false); }

// ---- Death and reactions ----

void CPlayer::Die(const SAttackStatus* status, IActor* attacker) {
  KernelStep("CPlayer::Die");
  if (mNoDeathFlag != 0) return;
  // From here on Damage ignores further hits and UpdatePadInput zeroes the pad. MoveDamage also
  // reads this flag to tell that the player is dying.
  mHoldFlag = 1;
  mHoverRequest = 0;
  mBurnTimer = 0.0f;
  mGuardInvulTimer = 0.0f;
  const bool airborne = (mStateFlags & PL_STATE_AIR) != 0;
  const float height = mPos.y - mFloorHeight;
  if (status != nullptr) {
    // On the ground the death action starts at once. Higher up, reaction 3 plays the fall first,
    // and MoveDamage starts the death action when it ends. SetDamageReaction plays the voice
    // itself, so only this branch calls it.
    if (height <= 10.0f && !airborne) {
      PlayDamageVoice();
      mStartKind = 0;
      SetAction(eActDeath);
    } else {
      SetDamageReaction(attacker, status, 3);
    }
    return;
  }
  if (height <= 100.0f && !airborne) {
    mStartKind = 0;
    SetAction(eActDeath);
    return;
  }
  // Static because SetDamageReaction keeps the pointer in mpHitStatus beyond this call.
  static const SAttackStatus kDefaultRecord = [] {
    SAttackStatus record{};
    record.playerReaction = 3;
    record.sparkDirection = -1;
    record.guardKind = NO_REACTION;
    return record;
  }();
  SetDamageReaction(attacker, &kDefaultRecord, 3);
}

void CPlayer::SetDamageReaction(IActor* attacker, const SAttackStatus* status, int kind) {
  PlayDamageVoice();
  mpHitStatus = status;
  // Must be set before SetHitDirection, which takes the attacker from this link.
  mAttacker = attacker;
  mHoverRequest = 0;
  SetDrawEffect(7, 0, 0.0f);
  SetHitDirection(status);
  SetAction(eActDown);
  mStateFlags &= ~PL_STATE_CHAINED;
  // A kind of -1 asks for the reaction of the attack record; any other kind overrides it.
  mReactionKind = static_cast<uint8_t>(kind == -1 && status != nullptr ? status->playerReaction : kind);
  const bool airborne = (mStateFlags & PL_STATE_AIR) != 0;
  // Groups 1 and 2 stagger on the ground, 3 and 5 launch, 4 is the enemy's hold and throw, and 6
  // is a fall without ground speed. In the air, kinds 1 and 7 and the default all become a launch,
  // since their own groups start from the ground.
  int group;
  switch (mReactionKind) {
    case 1:
      group = airborne ? 3 : 2;
      break;
    case 2:
    case 3:
      group = 3;
      break;
    case 4:
    case 5:
      group = 5;
      break;
    case 6:
      group = 6;
      break;
    case 7:
      group = airborne ? 3 : 4;
      break;
    default:
      group = airborne ? 3 : 1;
      break;
  }
  // A player without health is always launched, whatever the kind, because that group leads on to
  // the death action.
  if (mDamageResult.hp <= 0.0f) group = 3;
  mReactionGroup = static_cast<uint8_t>(group);
  mDamageStep = 0;
  mAttackId = 0;
}

void CPlayer::SetHitDirection(const SAttackStatus* status) {
  IActor* attacker = mAttacker.GetLinked();
  if (attacker == nullptr || status == nullptr) {
    mHitYaw = mYaw;
    return;
  }
  // Radians to a 16-bit angle, wrapped by the cast: half a turn gives 32768, which becomes -32768.
  const int16_t attackerYaw = static_cast<int16_t>(std::lround(attacker->mVector[0].y * 65536.0f / 6.2831855f));
  switch (status->hitYaw) {
    case 1:
      // Opposes the attacker's facing, wherever it stands. The default case below uses its
      // position instead.
      mHitYaw = static_cast<int16_t>(attackerYaw - 0x8000);
      break;
    case 2: {
      const CGameMediator* mediator = GetGameMediator();
      const CPlayer* main = mediator != nullptr && mediator->mpPlayer[PL_MAIN] != nullptr ? mediator->mpPlayer[PL_MAIN] : this;
      const int16_t toAttacker =
          static_cast<int16_t>(Vu0Atan2Angle16(attacker->mPos.x - main->mPos.x, attacker->mPos.z - main->mPos.z));
      // The sign tells on which side of the attacker's facing the main player stands, and mHitYaw
      // is set about a quarter turn to one side accordingly. For an attacker yaw of 0 that is
      // -0x3FFF or 0x4000.
      const int16_t d = static_cast<int16_t>(toAttacker - attackerYaw);
      mHitYaw = static_cast<int16_t>(d > 0 ? attackerYaw - 0x3FFF : attackerYaw + 0x4000);
      break;
    }
    default:
      mHitYaw = CalcYawToPos(&attacker->mPos);
      break;
  }
}

void CPlayer::PlayHitEffect(const SAttackStatus* status) {
  if (status == nullptr) return;
  switch (status->attackClass) {
    case 1: {
      AttachEffect(2, 426, GetBoneMatrix(0));
      const IActor* enemy = FindLiveEnemy(41, 49);
      const FMATRIX* bone = GetBoneMatrix(0);
      const FVECTOR at = bone != nullptr ? FVECTOR{bone->m[3][0], bone->m[3][1], bone->m[3][2], 1.0f} : mPos;
      // The sound belongs to the enemy that is alive: 42 for id 41, 33 for id 49. With neither
      // alive, only the effect plays.
      if (enemy != nullptr) UtilPlayEnemySe(enemy->mId == 41 ? 42 : 33, &at, static_cast<int8_t>(enemy->mId), 0, 0);
      break;
    }
    case 3:
      // The handlers call this before SetDamageReaction, so the kind read here is the one left by
      // the previous reaction.
      if (mReactionKind == 7) AttachEffect(3, 303, GetBoneMatrix(1));
      break;
    case 4:
      AttachEffect(2, 425, GetBoneMatrix(0));
      break;
    case 6:
      AttachEffect(2, 450, GetBoneMatrix(0));
      break;
    case 2:
    case 5:
      AttachEffect(3, 707, GetBoneMatrix(0));
      break;
    default:
      break;
  }
}

void CPlayer::PlayHitSpark(const SAttackStatus* status, IActor* attacker, int variant) {
  if (status == nullptr) return;
  if (status->element == ATTACK_ELEMENT_FIRE) {
    SetDrawEffect(3, 0xA0804080, 30.0f);
    // Fire hits in quick succession do not pile up. The first sets the timer to 50; while it is
    // above 40 nothing more is attached, from 40 down the effect may start again, and the sound
    // waits until the timer has run out.
    if (mBurnTimer <= 40.0f) AttachEffect(3, 774, GetBoneMatrix(0));
    if (mBurnTimer <= 0.0f) {
      gMseGrm.PlaySe3d(8, 94, mPos, 0, 0, 0);
      mBurnTimer = 50.0f;
    }
    return;
  }
  // Keeps the index inside SPARK_DIRECTION; a direction of -1, as in the default record of Die,
  // means no spark.
  if (status->sparkDirection < 0 || status->sparkDirection > 7) return;
  const FMATRIX* bone = GetBoneMatrix(1);
  // 255 asks for either spark at even odds.
  if (variant == 255) variant = gMtRandom.GetU32() % 10 < 5 ? 1 : 0;
  // The spark leans by its direction and turns toward the attacker seen from the bone.
  const float* angles = SPARK_DIRECTION[status->sparkDirection];
  FMATRIX matrix;
  Vu0UnitMatrix(&matrix);
  float toAttacker = 0.0f;
  if (attacker != nullptr && bone != nullptr) {
    toAttacker = std::atan2(attacker->mPos.x - bone->m[3][0], attacker->mPos.z - bone->m[3][2]);
  }
  const FVECTOR rotation{angles[0], angles[1] + toAttacker, 0.0f, 0.0f};
  Vu0RotMatrix(&matrix, &matrix, &rotation);
  if (bone != nullptr) {
    matrix.m[3][0] = bone->m[3][0];
    matrix.m[3][1] = bone->m[3][1];
    matrix.m[3][2] = bone->m[3][2];
  }
  CEffectBase* effect = CEffectBase::Create(3, variant == 1 ? 351 : 350, &matrix, 0);
  if (effect != nullptr && bone != nullptr) effect->SetParent(&matrix, bone, EFFECT_LINK_POSITION);
}

void CPlayer::PlayDamageVoice() { gMseGrm.PlaySe3d(0, 50, mPos, 0, 0, 0); }

void CPlayer::SetDamageParam(int index) {
  KernelStep("CPlayer::SetDamageParam");
  if (mpStatusBlocks == nullptr) return;
  if (GetCharType() == 3) {
    // Character 3 by its weapon form: 1..3, or 4 and 5 for forms 0 and 1 in their extra form (a
    // form kind requested in a special costume); 0 otherwise.
    const bool extra = mFormKind != 0 && mCostumeSpecial != 0;
    if (extra && (mWeaponForm == 0 || mWeaponForm == 1)) {
      index = 4 + mWeaponForm;
    } else {
      index = mWeaponForm >= 0 && mWeaponForm <= 2 ? 1 + mWeaponForm : 0;
    }
  }
  // A block the character's data does not hold is reported; the current one stays.
  if (!KernelAssert(index >= 0 && index < mStatusBlockCount, "(index >= 0) && (index < BlockNum)", SOURCE, __LINE__)) {
    return;
  }
  // The copy below replaces the whole block, so the maximum health is saved and put back; a change
  // of form leaves it as it was.
  const float hpMax = mStatusBlock.calc.hp;
  std::memcpy(&mStatusBlock, mpStatusBlocks + static_cast<size_t>(index) * sizeof(SPlayerStatusBlock),
              sizeof(SPlayerStatusBlock));
  mStatusBlock.calc.hp = hpMax;
  mDamageParam.rates = mStatusBlock.rates;
  mDamageParam.ignore[0] = mStatusBlock.ignore[0];
  mDamageParam.ignore[1] = mStatusBlock.ignore[1];
}

void CPlayer::SetReactionGroup(int group) {
  mReactionGroup = static_cast<uint8_t>(group);
  // Step 0 makes the next MoveDamage call run the setup of the new group. Changing the group
  // without it would enter that group halfway.
  mDamageStep = 0;
}

// ---- The damage action ----

void CPlayer::MoveDamage() {
  // Hit stop freezes the reaction, except for its setup, so the new pose is already in place
  // during the freeze.
  if (mDamageStep != 0 && mHitStop > 0.0f) return;
  const SPlayerReactData& data = ReactData();
  const bool dying = mHoldFlag != 0 && mNoDeathFlag == 0;
  // Facing the hit; the stored yaw points away from it.
  const auto faceHit = [this] {
    mYaw = mHitYaw;
    // The player looks toward the blow and travels backward, away from it.
    mTargetYaw = static_cast<int16_t>(mHitYaw + 0x8000);
  };
  const auto fromFront = [this] {
    const IActor* attacker = mAttacker.GetLinked();
    return attacker == nullptr || IsFacing(&attacker->mPos);
  };
  const auto endOrSlide = [this](int state) {
    if (state == MOTION_STATE_END) {
      SetActionNeutral(static_cast<uint8_t>(mDamageBlend));
    } else {
      MoveOnFloorByMotion(mTargetYaw, 1.0f);
    }
  };
  const auto land = [this](float friction) {
    mActionAttr |= PL_ATTR_PRESS_DOWN;
    mStateFlags = (mStateFlags | PL_STATE_GROUND) & ~PL_STATE_AIR;
    mGroundSpeed *= friction;
  };
  // The flight along the stored yaw until the ground check finds the floor; true on landing.
  const auto flyOrLand = [this, &land](float friction) {
    UpdateMotion();
    // While the player is still rising the ground is not checked. Otherwise the floor it has just
    // left could end the flight on its first frame.
    if (Velocity().y > 0.0f || !CheckGround(0.0f)) {
      MoveAlongYaw(mTargetYaw);
      return false;
    }
    land(friction);
    return true;
  };
  // The sound of the enemy that holds the player; reported when none lives.
  const auto holderSound = [this](uint32_t number) {
    const IActor* holder = FindLiveEnemy(ENEMY_HOLDER, ENEMY_HOLDER);
    if (KernelAssert(holder != nullptr, "false", SOURCE, __LINE__)) UtilPlayEnemySe(number, &mPos, ENEMY_HOLDER, 0, 0);
  };
  const auto endDown = [this, dying] {
    if (dying) {
      mStartKind = 1;
      SetAction(eActDeath);
    } else {
      SetReactionGroup(7);
    }
  };
  switch (mReactionGroup) {
    case 1:
    case 2:
      if (mDamageStep == 0) {
        mActionAttr |= PL_ATTR_PRESS_DOWN;
        const bool front = fromFront();
        if (mReactionGroup == 1) {
          // A hit from the front picks one of two stagger motions at even odds; one from behind
          // has a single motion.
          const bool first = front && gMtRandom.GetU32() % 100 < 50;
          SetMotion(1, front ? (first ? 15 : 0) : 1);
          mDamageBlend = front ? (first ? 8 : 10) : 8;
        } else {
          SetMotion(1, front ? 2 : 3);
          mDamageBlend = mMainMotionId == 258 ? 5 : 9;
        }
        if (front) {
          faceHit();
        } else {
          // Hit from behind, the player faces along the push and slides forward, not backward.
          mYaw = static_cast<int16_t>(mHitYaw + 0x8000);
          mTargetYaw = mYaw;
        }
        mDamageStep = 1;
        return;
      }
      endOrSlide(UpdateMotion());
      return;
    case 3:
    case 5: {
      const int row = LaunchRow(mReactionKind);
      if (mDamageStep == 0) {
        mStateFlags |= PL_STATE_AIR;
        faceHit();
        // A transformed player changes back before dying. This comes before SetMotion so that the
        // launch motion replaces the one reapplied here.
        if (dying && mMode != 1 && mTransformedFlag != 0) {
          mTransformedFlag = 0;
          mFormKind = mReqForm = 0;
          TransformEffect(2);
          ReapplyActionMotion(true);
        }
        ClearVelocityXZ();
        static constexpr uint8_t kLaunchMotion[PL_LAUNCH_KINDS] = {4, 26, 5, 27};
        SetMotion(1, kLaunchMotion[row]);
        // Remembered for group 7, which picks its get-up motion by it.
        mDownFlag = row >= 2 ? 1 : 0;
        SetVelocity(1, data.launch[row].vy, data.launch[row].gravity);
        SetSpeed(data.launch[row].speed, 0.0f);
        mDamageBlend = 0;
        for (int16_t& latch : mGetUpLatch) latch = 0;
        mDamageStep = 1;
        return;
      }
      if (mDamageStep == 1) {
        if (flyOrLand(data.launch[row].friction)) mDamageStep = 2;
        return;
      }
      const int state = UpdateMotion();
      // mDamageBlend serves as a phase here: 0 until trigger 2, then 1, and 2 from trigger 3. A
      // face button counts only in phase 0 after landing, and the quick get-up, group 8, starts in
      // phase 2. Style 2 needs no button. Without the latch, trigger 4 leads to the normal get-up,
      // group 7.
      if (mTrigger1Value == 2 && mDamageBlend == 0) mDamageBlend = 1;
      if (mTrigger1Value == 3) mDamageBlend = 2;
      MoveOnFloor(mTargetYaw);
      if (state == MOTION_STATE_END) {
        endDown();
        return;
      }
      // A dying player must not reach the get-up choices; its motion runs out and endDown starts
      // the death action.
      if (dying) return;
      if (mDamageBlend == 0 && (FaceButtonPressed(*this) || mStyle == 2)) mGetUpLatch[0] = 1;
      if (mGetUpLatch[0] != 0 && mDamageBlend == 2) {
        SetReactionGroup(8);
      } else if (mTrigger1Value == 4) {
        SetReactionGroup(7);
      }
      return;
    }
    case 4:
      if (mDamageStep == 0) {
        faceHit();
        SetDrawEffect(0, 0, 0.0f);
        holderSound(61);
        ClearVelocityXZ();
        SetVelocity(1, data.held.vy, data.held.gravity);
        SetSpeed(data.held.speed, 0.0f);
        mDamageBlend = 0;
        for (int16_t& latch : mGetUpLatch) latch = 0;
        // The hold lasts heldTime. The throw motion, the air flag and the second sound come only
        // when it has run out, and step 2 then flies like the other launches.
        mDamageTimer = data.heldTime;
        StartBoneSway(0, data.heldTime * 0.5f);
        mDamageStep = 1;
        return;
      }
      if (mDamageStep == 1) {
        mDamageTimer -= TimeRate();
        if (mDamageTimer > 0.0f) return;
        SetMotion(1, 4);
        mStateFlags |= PL_STATE_AIR;
        SetDrawEffect(5, 0, 0.0f);
        holderSound(60);
        mDamageStep = 2;
        return;
      }
      if (mDamageStep == 2) {
        if (flyOrLand(data.held.friction)) mDamageStep = 3;
        return;
      }
      {
        const int state = UpdateMotion();
        if (state == MOTION_STATE_END) {
          endDown();
          return;
        }
        // The latches work differently from group 3: the button counts only on frames with trigger
        // 2, and the get-up waits until trigger 3 has been seen. Trigger 4 also leads to group 8
        // here, not to group 7.
        if (mTrigger1Value == 2) ++mGetUpLatch[1];
        if (mTrigger1Value == 3) {
          mGetUpLatch[1] = 0;
          ++mGetUpLatch[2];
        }
        AddMotionTrans(3);
        if (dying) return;
        if (mTrigger1Value == 2 && (FaceButtonPressed(*this) || mStyle == 2)) mGetUpLatch[0] = 1;
        if ((mGetUpLatch[0] != 0 && mGetUpLatch[2] > 0) || mTrigger1Value == 4) SetReactionGroup(8);
      }
      return;
    case 6:
      if (mDamageStep == 0) {
        mStateFlags |= PL_STATE_AIR;
        faceHit();
        SetMotion(1, 13);
        ClearVelocityXZ();
        SetVelocity(1, data.fall.vy, data.fall.gravity);
        SetSpeed(0.0f, 0.0f);
        mDamageStep = 1;
        return;
      }
      if (mDamageStep == 1) {
        UpdateMotion();
        // Makes the same test as flyOrLand, written out because landing here changes to a motion
        // of its own and keeps the full ground speed.
        if (Velocity().y <= 0.0f && CheckGround(0.0f)) {
          SetMotion(1, 14, -1.0f, 255, 255, 2);
          land(1.0f);
          mDamageStep = 2;
        }
        return;
      }
      if (UpdateMotion() == MOTION_STATE_END) {
        SetActionNeutral(10);
      } else {
        AddMotionTrans(3);
      }
      return;
    case 7:
      if (mDamageStep == 0) {
        SetMotion(1, mDownFlag != 0 ? 9 : 7);
        mDamageBlend = mDownFlag != 0 ? 10 : 6;
        // Set again from the facing, so the slide of the get-up motion goes straight backward.
        mTargetYaw = static_cast<int16_t>(mYaw + 0x8000);
        mDamageStep = 1;
        return;
      }
      endOrSlide(UpdateMotion());
      return;
    case 8:
      if (mDamageStep == 0) {
        SetMotion(1, 6);
        mDamageBlend = 4;
        mDamageStep = 1;
        return;
      }
      endOrSlide(UpdateMotion());
      return;
    default:
      return;
  }
}
