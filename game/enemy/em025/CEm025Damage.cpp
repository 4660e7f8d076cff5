// The chained boss: hits on its body and parts, armour, phases and the destruction of parts.
#include <algorithm>
#include <cmath>

#include "game/core/CSystemData.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/em025/CEm025.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"

namespace {

// Pieces in the order they fall off; 255 ends the list and means no armour is left.
constexpr uint8_t kBodyLeftPieces[5] = {7, 6, 5, 4, 255};
constexpr uint8_t kBodyRightPieces[5] = {12, 11, 10, 9, 255};
constexpr int kPartPieces = 13;  // 0 .. 12
constexpr float kDifficultyFactor[5] = {2.0f, 1.0f, 0.9f, 0.7f, 0.5f};
constexpr float kStaggerPart = 0.7f;
constexpr float kStaggerBody = 1.2f;
constexpr float kFeedback[2] = {1.0f, 1.0f};
// A part's reaction table by role and direction code (0, 1-3, 4, 5-7, above 7).
constexpr int kPartReaction[3][5] = {{23, 10, 13, 11, 26}, {22, 16, 20, 17, 25}, {24, 18, 21, 19, 27}};

bool PlayerSide(const IActor* actor) { return actor != nullptr && actor->mKind <= 2; }

// The index is the number of pieces already broken, so the result is the next piece to go, or 255
// once the set is used up: after 4 on a body side, after 13 on a part.
int PieceAt(int set, int index) {
  if (set == EM025_ARMOR_LEFT) return index < 5 ? kBodyLeftPieces[index] : 255;
  if (set == EM025_ARMOR_RIGHT) return index < 5 ? kBodyRightPieces[index] : 255;
  return index < kPartPieces ? index : 255;
}

FMATRIX At(const FVECTOR* p) {
  FMATRIX m;
  Vu0UnitMatrix(&m);
  m[3][0] = p->x;
  m[3][1] = p->y;
  m[3][2] = p->z;
  return m;
}

}  // namespace

bool CEm025::ArmorExhausted(int set) const { return PieceAt(set, mArmorBroken[set]) == 255; }

// The hit is taken into the body's own space, with w = 1 so that the translation counts. The sign
// of x then picks the side however the boss is turned; exactly 0 counts as right.
int CEm025::BodySide(const FVECTOR* hit) const {
  FMATRIX inverse;
  Vu0InverseMatrix(&inverse, &mBodyMtx);
  const FVECTOR p{hit->x, hit->y, hit->z, 1.0f};
  FVECTOR local;
  Vu0ApplyMatrix(&local, &inverse, &p);
  return local.x >= 0.0f ? EM025_ARMOR_RIGHT : EM025_ARMOR_LEFT;
}

void CEm025::Spark(const FVECTOR* hit) {
  const FMATRIX m = At(hit);
  CEffectBase::CreateStd(3, 6, &m);
}

// Parts no longer alive are left out. After OnDeath the sum is again -1, from a body at -1 and
// parts at 0.
void CEm025::SumHp() {
  mHp = mBodyHp;
  for (int k = 0; k < EM025_PARTS; ++k) {
    if (mPartAlive[k] != 0) mHp += mPartHp[k];
  }
}

// The factors multiply. A critical hit of 100 with an attacker rate of 1, on a powered-up boss at
// difficulty 3, gives 100 * 1.1 * 0.3 * 0.7 = 23.1. The last two factors apply only to player-side
// attackers, and a difficulty above 4 changes nothing.
float CEm025::CalcDamage(const SAttackStatus* status, IActor* attacker) {
  float amount = status->damage;
  if (gMtRandom.GetFloat() * 100.0f < status->critical) amount *= 1.1f;
  if (attacker != nullptr) amount *= attacker->GetDamageRate();
  const bool playerSide = PlayerSide(attacker) && (mKind == 3 || mKind == 4);
  if (playerSide && IsPowerUp()) amount *= 0.3f;
  if (playerSide) {
    const int difficulty = gSystemData.GetU8(SYSTEM_DATA_DIFFICULTY);
    if (difficulty >= 0 && difficulty <= 4) amount *= kDifficultyFactor[difficulty];
  }
  return amount;
}

// k from 0 to 2 is a part and 3 or more the body. The order matters: armour is judged first, then
// hit points, phase and death, and only then is armour broken and a part destroyed.
void CEm025::OnPartHit(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit, int k) {
  if (mDead != 0 || status == nullptr || hit == nullptr) return;
  const float f = CalcDamage(status, attacker);
  // During the hold a hit costs no hit points or armour; it only shortens the wait by 20.
  if (mInvulnerableHold != 0) {
    mWaitTimer -= 20.0f;
    return;
  }
  const bool partHit = k < 3;
  if (partHit && mPartAlive[k] == 0) return;
  if (status->hitType == 0) OnReaction(status, attacker);
  // Once a part has taken an unarmoured hit this frame, further part hits stop here, after their
  // reaction. Body hits are not held back, nor are hits that met armour counted.
  if (partHit && mPartHitThisFrame != 0) return;

  const int kind = status->attackClass < 8 ? status->attackClass : 0;
  const int type = status->hitType < 2 ? status->hitType : 0;
  // Both rates are percentages: 150 and 80 give 1.5 * 0.8 = 1.2.
  const float m = kEm025DamageBlock.kindRate[kind] / 100.0f * kEm025DamageBlock.typeRate[type] / 100.0f;
  mWaitTimer -= m * status->damage;

  // The armour set the hit meets; -1 none.
  int set = -1;
  if (partHit) {
    set = EM025_ARMOR_PART + k;
  } else if (status->hitType == 1) {
    // Hits of type 1 take the side from the lock, left first. Without a lock the set stays -1 and
    // the hit deals no damage.
    if (mLockOn[0].mLocked != 0) {
      set = EM025_ARMOR_LEFT;
    } else if (mLockOn[1].mLocked != 0) {
      set = EM025_ARMOR_RIGHT;
    }
  } else {
    set = BodySide(hit);
  }

  float dealt = 0.0f;
  auto lower = [&](float& hp, float amount) {
    const float before = hp;
    hp -= amount;
    // A non-lethal hit stops at 1: from 30, a hit of 50 leaves 1 and deals 29. The min keeps a
    // pool already below 1 from being raised.
    if (status->nonLethal != 0 && hp < 1.0f) hp = std::min(before, 1.0f);
    dealt = before - hp;
  };
  // Read before BreakArmor runs, so the hit that knocks off the last piece still deals no damage;
  // the next one does.
  const bool armoured = set >= 0 && !ArmorExhausted(set);
  if (set >= 0) {
    if (armoured) {
      if (status->hitType == 1) Spark(hit);
    } else if (mPhase == 0) {
      if (partHit) {
        lower(mBodyHp, f * m);
        mPartHitThisFrame = 1;
      } else {
        lower(mBodyHp, 0.1f * f * m);
      }
    } else if (partHit) {
      mPartHitThisFrame = 1;
      if (mPartAlive[k] != 0) lower(mPartHp[k], f * m);
    } else {
      // A body hit takes its tenth from each living part. lower overwrites dealt on every call, so
      // the sum is kept apart and stored at the end.
      float total = 0.0f;
      for (int p = 0; p < EM025_PARTS; ++p) {
        if (mPartAlive[p] == 0) continue;
        lower(mPartHp[p], 0.1f * f * m);
        total += dealt;
      }
      dealt = total;
    }
  }
  if (mPhase == 0) {
    if (mBodyHp <= 0.0f) {
      mReqChainBreak = 1;
      mPhase = 1;
      mBodyHp = 0.0f;
    }
  } else {
    // One hit moves the phase by one step at most, since the death test needs phase 2 to be set
    // already.
    const float sum = mPartHp[0] + mPartHp[1] + mPartHp[2];
    if (mPhase == 1 && sum <= EM025_PART_HP_SUM_PHASE2) {
      mPhase = 2;
    } else if (mPhase == 2 && sum <= 0.0f && mDead == 0) {
      OnDeath(status, attacker);
    }
  }

  const bool damaged = dealt > 0.0f;
  if (gSystemData.GetU8(SYSTEM_DATA_ONE_HIT) != 0 && damaged && mDead == 0) OnDeath(status, attacker);
  if (damaged) {
    // The count must pass the threshold, so a threshold of 5 triggers the counter on the sixth
    // damaging hit, and counting then starts over.
    if (partHit && status->hitType == 0 && ++mPartHitCount > kEm025CounterThreshold.value[LevelRow()]) {
      mPartHitCount = 0;
      mForceCounter = 1;
    }
    if (kEm025DamageBlock.kindRate[kind] > 100.0f) {
      static constexpr int kHitEffect[7][4] = {{0, 0, 0, 0},     {3, 535, 2, 426}, {3, 534, 3, 707},
                                               {3, 18, 3, 303},  {3, 536, 2, 425}, {3, 534, 3, 707},
                                               {3, 537, 2, 450}};
      const FMATRIX* bone = partHit ? PartBoneMatrix(k, 3)
                                    : (set == EM025_ARMOR_RIGHT ? (mBodyBones > 20 ? mpBodyBone[20]->mpWorld : nullptr)
                                                                : (mBodyBones > 15 ? mpBodyBone[15]->mpWorld : nullptr));
      if (kind >= 1 && kind <= 6 && bone != nullptr) {
        // The effects are parented to the bone, so the hit point is first turned into the bone's
        // space.
        FMATRIX inverse;
        Vu0InverseMatrix(&inverse, bone);
        const FVECTOR p{hit->x, hit->y, hit->z, 1.0f};
        FVECTOR local;
        Vu0ApplyMatrix(&local, &inverse, &p);
        const FMATRIX spawn = At(&local);
        for (int e = 0; e < 2; ++e) {
          if (CEffectBase* effect = CEffectBase::CreateStd(kHitEffect[kind][2 * e], kHitEffect[kind][2 * e + 1], &spawn)) {
            effect->SetParent(&spawn, bone, 1);
          }
        }
        FVECTOR at;
        Vu0GetMatrixTrans(&at, bone);
        if (kind == 1) UtilPlayEnemySe(7, &at, static_cast<int8_t>(mId), 0, 1);
        if (kind == 2) UtilPlayEnemySe(16, &at, static_cast<int8_t>(mId), 0, 1);
      }
    }
    if (attacker != nullptr) attacker->HitFeedback(status, f, kFeedback[0], kFeedback[1], 0);
    mDamageWindow = std::max(0.0f, mDamageWindow - status->damage);
    // Uses the raw damage, not f, so difficulty and criticals do not matter: m = 1.2 and damage 50
    // give 42 on a part and 72 on the body.
    const float stagger = m * status->damage * (partHit ? kStaggerPart : kStaggerBody);
    mStaggerGauge -= stagger;
    mRegrowTimer -= stagger;
    if (mStaggerGauge < 0.0f) {
      const int a = CWork::mStep[1];
      // A stagger is requested only during these actions. In others the gauge rests at 0, so the
      // next hit that lowers it asks again.
      if (a <= 6 || a == 10 || a == 13 || a == 14 || (a >= 17 && a <= 19)) mReqStagger = 1;
      mStaggerGauge = 0.0f;
    }
    if (mRegrowTimer < 0.0f) mRegrowForced = 1;
    if (attacker != nullptr) attacker->OnDamageGiven(status, this);
  }

  // Armour breaks piece by piece.
  const int breakSet = partHit ? EM025_ARMOR_PART + k : BodySide(hit);
  // Reached even when no damage was dealt, which is how blocked hits wear the armour down.
  BreakArmor(breakSet, hit);

  if (partHit) {
    if (mPartHp[k] < 0.0f && mPartAlive[k] != 0) DestroyPart(k);
  } else {
    // Damage spread from a body hit is clamped at 0 and does not destroy a part here.
    for (float& hp : mPartHp) hp = std::max(hp, 0.0f);
  }
  SumHp();

  // Reactions.
  if (status->hitType == 1) {
    if (partHit && ArmorExhausted(EM025_ARMOR_PART + k)) {
      mJitter[k].mEnable = 1;
      mJitter[k].mDuration = 5.0f;
    } else if (!partHit) {
      if (mLockOn[0].mLocked != 0 && ArmorExhausted(EM025_ARMOR_LEFT)) {
        mJitter[3].mEnable = 1;
        mJitter[3].mDuration = 5.0f;
      } else if (mLockOn[1].mLocked != 0 && ArmorExhausted(EM025_ARMOR_RIGHT)) {
        mJitter[4].mEnable = 1;
        mJitter[4].mDuration = 5.0f;
      }
    }
  } else if (partHit && mPartMotionHold == 0) {
    const int code = status->sparkDirection;
    // Code 0 gives column 0, 1 to 3 column 1, 4 column 2, 5 to 7 column 3, and above 7 or negative
    // column 4. Role 1 with code 2 therefore plays 16.
    const int column = code == 0 ? 0 : (code <= 3 ? 1 : (code == 4 ? 2 : (code <= 7 ? 3 : 4)));
    mPartMotionTable[k] = kPartReaction[mPartRole[k]][code < 0 ? 4 : column];
    mPartMotionRequest[k] = 1;
    mPartMotionState[k] = 0;
  }

  if (damaged) {
    FMATRIX m0 = At(hit);
    if (status->hitType == 1 && attacker != nullptr) {
      // The mark faces along the blow: from the attacker to the point it struck.
      FVECTOR z{hit->x - attacker->mPos.x, hit->y - attacker->mPos.y, hit->z - attacker->mPos.z, 0.0f};
      FVECTOR hint{0.0f, 1.0f, 0.0f, 0.0f};
      Vu0AxisMatrixZY(&m0, &z, &hint);
    }
    CEffectBase::CreateStd(3, status->hitType == 1 ? 127 : 128, &m0);
    if ((status->hitSound & 0xFFFF) != 0) UtilPlayEnemySe(status->hitSound, hit, static_cast<int8_t>(mId), 0, 1);
  }
  if (mDead != 0 && attacker != nullptr) attacker->HitFeedback(status, f, kFeedback[0], kFeedback[1], 1);
}

// Each call takes 100 off the counter. From 250 it reads 150, 50, -50, so the third hit breaks a
// piece; the reset to 99 then makes every later hit break another.
void CEm025::BreakArmor(int set, const FVECTOR* hit) {
  mArmorCounter[set] -= 100.0f;
  if (mArmorCounter[set] >= 0.0f) return;
  mArmorCounter[set] = 99.0f;
  if (ArmorExhausted(set)) return;
  const FMATRIX m = At(hit);
  CEffectBase::CreateStd(3, 126, &m);
  UtilPlayEnemySe(9, hit, static_cast<int8_t>(mId), 0, 1);
  const int overlay = set < EM025_ARMOR_PART ? EM025_DRAW_BODY_ARMOR : EM025_DRAW_PART_ARMOR + set - EM025_ARMOR_PART;
  // Must come before the increment, because PieceAt finds the piece by the number already broken.
  if (CModel* model = mDraw[overlay].GetModel()) model->HidePart(PieceAt(set, mArmorBroken[set]));
  ++mArmorBroken[set];
}

// With mPartKillLeft at 3, two calls clear a part's alive flag, the third leaves it set, and a
// fourth only marks the boss dead.
void CEm025::DestroyPart(int k) {
  if (mPartKillLeft < 1) {
    mDead = 1;
    return;
  }
  if (CModel* model = mDraw[EM025_DRAW_PART_ARMOR + k].GetModel()) model->HideAllParts();
  if (CModel* model = mDraw[EM025_DRAW_ORNAMENT + k].GetModel()) model->HideAllParts();
  mCrushState[k] = 1;
  mPartHp[k] = 0.0f;
  FVECTOR at;
  Vu0GetMatrixTrans(&at, &mBodyMtx);
  UtilPlayEnemySe(10, &at, static_cast<int8_t>(mId), 0, 1);
  --mPartKillLeft;
  if (mPartKillLeft > 0) mPartAlive[k] = 0;
}

// Damage without a hit point: it skips armour, difficulty and criticals and spreads over the parts
// evenly.
void CEm025::ApplyDamage(const SAttackStatus* status, IActor* other) {
  if (status == nullptr) return;
  const int kind = status->attackClass < 8 ? status->attackClass : 0;
  const float e = kEm025DamageBlock.kindRate[kind] / 100.0f * status->damage;
  auto takeFromParts = [this](float amount) {
    for (float& hp : mPartHp) hp = std::max(0.0f, hp - amount);
  };
  if (mPhase == 0) {
    mBodyHp -= e;
    if (mBodyHp <= 0.0f) {
      // What the body could not absorb passes on: 160 against 100 leaves 60, so each part loses
      // 20.
      takeFromParts(-mBodyHp * 0.33333334f);
      mBodyHp = 0.0f;
      mReqChainBreak = 1;
      mPhase = 1;
    }
  } else {
    takeFromParts(e / 3.0f);
    if (mPhase == 1 && mPartHp[0] + mPartHp[1] + mPartHp[2] <= EM025_PART_HP_SUM_PHASE2) mPhase = 2;
  }
  mHp = mBodyHp + mPartHp[0] + mPartHp[1] + mPartHp[2];
  if ((mHp <= 0.0f || gSystemData.GetU8(SYSTEM_DATA_ONE_HIT) != 0) && mDead == 0) {
    OnDeath(status, other);
    if (other != nullptr) other->HitFeedback(status, e, kFeedback[0], kFeedback[1], 1);
  }
  // Runs after OnDeath, which zeroes the parts, so a kill also sends each part still alive through
  // DestroyPart.
  for (int k = 0; k < EM025_PARTS; ++k) {
    if (mPartAlive[k] != 0 && mPartHp[k] <= 0.0f) DestroyPart(k);
  }
}

// Callers test mDead first so that this runs once. The pools are set before the base class is told
// of the death.
void CEm025::OnDeath(const SAttackStatus* status, IActor* attacker) {
  mDead = 1;
  mBodyHp = -1.0f;
  std::fill(std::begin(mPartHp), std::end(mPartHp), 0.0f);
  mHp = -1.0f;
  CCom::OnDeath(status, attacker);
}
