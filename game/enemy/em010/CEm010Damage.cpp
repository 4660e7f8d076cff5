// Enemy 28: incoming hits, the reactions by mode, the block, the death, its own landed attacks and
// the power-up aura.
#include <algorithm>

#include "game/core/UtilityFunc.h"
#include "game/enemy/em010/CEm010.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/work/CMtRandom.h"
#include "mw/MSE/MseGrm.h"

namespace {

// The block chance in percent by level column.
constexpr float kBlockChance[5] = {40.0f, 40.0f, 40.0f, 40.0f, 80.0f};

// The aura's colour override.
void Tint(CEffectBase* effect) {
  effect->mOverrideColour[0] = 64;
  effect->mOverrideColour[1] = 32;
  effect->mOverrideColour[2] = 128;
  effect->mOverrideMode = 2;
}

}  // namespace

// A slot whose child still lives keeps its reference after the kill request, and a slot is cleared
// here only when Get finds nothing in it. The slots below EM010_CHILD_REACTIVE are left alone.
void CEm010::RemoveReactive() {
  for (int i = EM010_CHILD_REACTIVE; i < EM010_CHILDREN; ++i) {
    if (CWork* child = mChild[i].Get()) {
      child->RequestKill();
    } else {
      mChild[i].Clear();
    }
  }
}

void CEm010::Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) {
  // The hit is dropped whole once the AI is stopped or the final state is reached, and during
  // actions 70 to 75, which are the entrances started by requests 128 to 134.
  if (mAiStopped != 0 || mState == COM_STATE_FINAL || (mAction >= 70 && mAction <= 75)) return;
  // The zero goes in before the hit is passed on to mDamage. The frame test is strict, so a hit on
  // frame 20 itself does not count, and status is tested for null before its reaction is read.
  if ((mMotionNo == 40 || mMotionNo == 41) && mTblA.GetFrame() > 20.0f && status != nullptr &&
      (status->enemyReaction == 3 || status->enemyReaction == 7)) {
    mDamageResult.gauge2 = 0.0f;
  }
  mDamage.Damage(status, attacker, hit);
}

// The hit stop is taken over before the sound test, so a guarded attack that has set mNoHitSound
// still gets it.
void CEm010::AttackHit(const SAttackStatus* status, IActor* target, const FVECTOR* hit) {
  if (mState == COM_STATE_FINAL) return;
  OnReaction(status, target);
  if (mNoHitSound != 0) return;
  if (mAction == 23 || mAction == 83 || mAction == 86) {
    UtilPlayEnemySe(36, &mPos, EM010_ENEMY_ID, 0, 0);
  } else if (mAction == 76 || mAction == 79) {
    UtilPlayEnemySe(35, &mPos, EM010_ENEMY_ID, 0, 0);
  }
}

// Guard kinds 2 and 4 break off the attack and mute its hit sound in AttackHit. With the other
// kinds the attack runs on and loses just its reactive children.
void CEm010::OnAttackGuarded(uint8_t kind, const SAttackStatus*, IActor*) {
  if (mState == COM_STATE_FINAL) return;
  RemoveReactive();
  if (kind == 2 || kind == 4) {
    SetAction(0);
    mNoHitSound = 1;
  }
}

void CEm010::OnDeath(const SAttackStatus* status, IActor* attacker) {
  if (mState == COM_STATE_FINAL) return;
  // The kind is settled before CCom::OnDeath runs, because request 20 reads it to choose the
  // death: 0 gives action 61, 1 gives action 62, which drops a swarm on the way.
  mDeathKind = 0;
  if (CModel* a = mDrawA.GetModel()) a->ResetAlpha();
  if (CModel* b = mDrawB.GetModel()) b->ResetAlpha();
  RemoveReactive();
  if (status != nullptr && status->hitType == 0 && status->enemyReaction == 7) {
    mDeathKind = 1;
    mBabyRelease = 1;
  }
  CCom::OnDeath(status, attacker);
  // From here on Damage ignores further hits, so a dying body cannot be made to react again.
  mAiStopped = 1;
}

// The first hit decides between block and plain reaction and stores the result in mReactLatch: 1
// for block, 2 for plain. While the latch holds, later hits repeat that choice without a new roll,
// so a run of hits does not flicker between the two.
void CEm010::ReactMode01(const SAttackStatus* status, IActor* attacker, bool mode1) {
  if (mState == COM_STATE_FINAL) return;
  RemoveReactive();
  auto generic = [&]() {
    if (mode1) {
      CCom::OnDamageMode1(status, attacker);
    } else {
      CCom::OnDamageMode0(status, attacker);
    }
  };
  auto block = [&]() {
    SetAction(16);
    mShakeTime = 10.0f;
  };
  switch (mReactLatch) {
    case 1:
      block();
      break;
    case 2:
      generic();
      break;
    default:
      // The roll blocks when it is at most the chance. A roll of 0.55 gives 55, which blocks in
      // the last column (80) but not in the first four (40). The column indexes a table of five,
      // so it must stay within 0 to 4.
      if (mMotionProp[2] == 0 && PlayerInFront() && !(gMtRandom.GetFloat() * 100.0f > kBlockChance[LevelColumn()])) {
        block();
        mReactLatch = 1;
      } else {
        generic();
        mReactLatch = 2;
      }
      break;
  }
  OnReaction(status, attacker);
}

void CEm010::OnDamageMode0(const SAttackStatus* status, IActor* attacker) { ReactMode01(status, attacker, false); }
void CEm010::OnDamageMode1(const SAttackStatus* status, IActor* attacker) { ReactMode01(status, attacker, true); }

void CEm010::OnDamageMode2(const SAttackStatus* status, IActor* attacker) {
  if (mState == COM_STATE_FINAL) return;
  // The record is copied because request 16 in StartReaction weighs the hit by its type and
  // damage.
  if (status != nullptr) mLastDamage = *status;
  CCom::OnDamageMode2(status, attacker);
  mShakeTime = 10.0f;
  for (CCnsRandom& jitter : mJitter) {
    jitter.mEnable = 1;
    std::fill(std::begin(jitter.mTranslationRange), std::end(jitter.mTranslationRange), 5.0f);
  }
  // Start row 108 is action 16 with motion 9, so the last test keeps that action from being
  // restarted by each further hit from behind.
  if (mWallHit == 0 && !PlayerInFront() && mMotionProp[2] == 0 && mAction != 16) SetAction(108);
  OnReaction(status, attacker);
}

void CEm010::OnRepel(const SAttackStatus*, IActor*) {
  if (mState == COM_STATE_FINAL) return;
  RemoveReactive();
  SetAction(126);
}

void CEm010::OnHitNoticeA(const SAttackStatus* status, IActor* other) {
  if (mState == COM_STATE_FINAL) return;
  KeepDamageRecord0(status, other);
}

void CEm010::OnHitNoticeB(const SAttackStatus* status, IActor* other) {
  if (mState == COM_STATE_FINAL) return;
  KeepDamageRecord1(status, other);
}

// Unlike ReactMode01 this rolls anew for each guarded hit and neither reads nor sets the latch.
// Actions 32 and 34 belong to the block on a wall, hence request 125, which keeps the wall
// alignment, in place of 16.
void CEm010::OnGuard(const SAttackStatus* status, IActor* attacker) {
  if (mState == COM_STATE_FINAL) return;
  if (status != nullptr) mLastDamage = *status;
  RemoveReactive();
  if (!(gMtRandom.GetFloat() * 100.0f > kBlockChance[LevelColumn()]) && PlayerInFront()) {
    if (mAction == 32 || mAction == 34) {
      SetAction(125);
    } else if (mMotionProp[0] == 0) {
      SetAction(16);
    }
  }
  OnReaction(status, attacker);
}

void CEm010::OnStepPointUsed(int32_t) {
  if (mState == COM_STATE_FINAL) return;
  // Action 1 alone answers. Action 49 then plays motion 18 to its end, and RunReaction passes on
  // to action 63.
  if (mAction == 1) {
    ChangeAction(49);
    SetMotion(18);
  }
}

// Used for hits taken and hits landed alike. Without a status the earlier hit stop stays.
void CEm010::OnReaction(const SAttackStatus* status, IActor*) {
  if (status != nullptr) mHitStop = status->hitStop;
}

void CEm010::BeginPowerUp() {
  FMATRIX identity;
  Vu0UnitMatrix(&identity);
  // Each effect is made only if its slot has no live child, so a repeated call plays the sound
  // again but does not stack auras.
  if (mChild[EM010_CHILD_AURA_A].Get() == nullptr) {
    CEffectBase* aura = CEffectBase::Create(3, 716, &identity, 16);
    // The aura hangs on bone 10 of the first model. If the model lacks that bone, the effect stays
    // without a parent at the identity matrix.
    if (aura != nullptr && 10 < mBoneNumA && mpBoneA[10] != nullptr) aura->SetParent(nullptr, mpBoneA[10]->mpWorld, 1);
    mChild[EM010_CHILD_AURA_A] = aura;
  }
  if (mChild[EM010_CHILD_AURA_B].Get() == nullptr) {
    CEffectBase* glow = CEffectBase::Create(3, 220, &identity, 0);
    if (glow != nullptr) {
      glow->SetParent(nullptr, &mMatrix, 1);
      Tint(glow);
    }
    mChild[EM010_CHILD_AURA_B] = glow;
  }
  gMseGrm.PlaySe3d(0, 90, mPos, 0, 0, 0);
}

void CEm010::EndPowerUp() {
  FMATRIX identity;
  Vu0UnitMatrix(&identity);
  // The same test as in BeginPowerUp keeps a second closing effect from being made while one
  // lives. The two auras begun there are not touched here.
  if (mChild[EM010_CHILD_AURA_END].Get() == nullptr) {
    CEffectBase* end = CEffectBase::Create(3, 233, &identity, 0);
    if (end != nullptr) {
      end->SetParent(nullptr, &mMatrix, 1);
      Tint(end);
    }
    mChild[EM010_CHILD_AURA_END] = end;
  }
  gMseGrm.PlaySe3d(0, 92, mPos, 0, 0, 0);
}
