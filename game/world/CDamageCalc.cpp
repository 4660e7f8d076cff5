// The damage calculation of a body.
#include "game/world/CDamageCalc.h"

#include "game/core/CSystemData.h"
#include "game/world/DamageFeedback.h"
#include "game/world/IActor.h"
#include "game/world/SAttackStatus.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkRate.h"

namespace {

// Works out what a hit takes from its owner and picks the one reaction that follows. Init must
// come first: it binds the parameters and the SDamageResult that Calc, Apply and Update all change
// in place. Where an outcome is reported, the attacker's feedback goes out before the owner's
// reaction. Calc also restarts the frame count that Update advances, whereas Apply leaves it
// running.
constexpr float CRITICAL_FACTOR = 1.1f;
// Two actors of this id hurt each other by a fifteenth of the raw damage.
constexpr uint8_t RAW_DAMAGE_ID = 44;
constexpr float RAW_DAMAGE_FACTOR = 0.06666667f;
constexpr float WEAK_ELEMENT_FACTOR = 0.2f;
// The feedback factors A and B are 1.0 for every owner id.
constexpr float FEEDBACK_FACTOR = 1.0f;

constexpr int DIFFICULTY_COUNT = 5;
constexpr float ENEMY_ON_PLAYER[DIFFICULTY_COUNT] = {0.5f, 1.0f, 1.25f, 2.0f, 4.0f};
constexpr float PLAYER_ON_ENEMY[DIFFICULTY_COUNT] = {2.0f, 1.0f, 0.9f, 0.7f, 0.5f};

// This relies on the order of the actor kinds: each value up to ACTOR_KIND_PLAYER_SHELL counts as
// the player's side, so a new kind placed below it would join that side.
bool PlayerSide(const IActor* actor) { return actor->mKind <= ACTOR_KIND_PLAYER_SHELL; }
bool EnemySide(const IActor* actor) {
  return actor->mKind == ACTOR_KIND_ENEMY || actor->mKind == ACTOR_KIND_ENEMY_SHELL;
}

bool OneHit() { return gSystemData.GetU8(SYSTEM_DATA_ONE_HIT) != 0; }

}  // namespace

void CDamageCalc::Init(const SDamageCalcParam* param, SDamageResult* result, IActor* owner, int32_t mode) {
  mpParam = param;
  mpResult = result;
  mpOwner = owner;
  mMode = mode;
  mFrames = 0.0f;
  result->state[0] = result->state[1] = 255;
  result->hp = param->hp;
  result->gauge1 = param->gauge1Max;
  result->gauge2 = param->gauge2Max;
}

void CDamageCalc::Update() {
  mFrames += gWorkRate.mRate[0];
  // The comparison is strict: with a work rate of 1.0 a count of 180 is not enough and the refill
  // comes on the 181st update. It then repeats on each update until Calc zeroes the count.
  if (mFrames > DAMAGE_REFILL_FRAMES) {
    mpResult->gauge1 = mpParam->gauge1Max;
    mpResult->gauge2 = mpParam->gauge2Max;
  }
}

float DamageFeedbackFactor(uint8_t, int) { return FEEDBACK_FACTOR; }

bool DamageEveryHitKills() { return OneHit(); }

void CDamageCalc::Feedback(const SAttackStatus* status, IActor* attacker, float damage, uint8_t killed) const {
  if (attacker == nullptr) return;
  const uint8_t id = mpOwner != nullptr ? mpOwner->mId : 0;
  attacker->HitFeedback(status, damage, DamageFeedbackFactor(id, 0), DamageFeedbackFactor(id, 1), killed);
}

void CDamageCalc::Calc(const SAttackStatus* status, IActor* attacker, const SDamageRates* rates) {
  if (status == nullptr || rates == nullptr) return;
  mFrames = 0.0f;
  float v = status->damage;
  float g1 = status->gauge1Damage;
  float g2 = status->gauge2Damage;
  // One draw decides for all three values, so a critical hit raises the damage and both gauge
  // losses together.
  if (gMtRandom.GetFloat() * 100.0f < status->critical) {
    v *= CRITICAL_FACTOR;
    g1 *= CRITICAL_FACTOR;
    g2 *= CRITICAL_FACTOR;
  }
  // Class and type indices outside the tables give no damage rather than a stray read.
  const float a = status->attackClass < 8 ? rates->classRate[status->attackClass] : 0.0f;
  const float t = status->hitType < 2 ? rates->typeRate[status->hitType] : 0.0f;
  // Both rates are percentages: a gauge value of 50 with class rate 80 and type rate 50 takes off
  // 20. The attacker's own rate is applied to the vitality damage alone.
  float gauge1 = g1 * a * 0.01f * t * 0.01f;
  float gauge2 = g2 * a * 0.01f * t * 0.01f;
  // An attack without an attacker hurts as from nobody's side, at rate 1.0, and tells nobody.
  const float rate = attacker != nullptr ? attacker->GetDamageRate() : 1.0f;
  float w = rate * (v * a * 0.01f * t * 0.01f);
  const bool enemyOnPlayer = attacker != nullptr && EnemySide(attacker) && PlayerSide(mpOwner);
  const bool playerOnEnemy = attacker != nullptr && PlayerSide(attacker) && EnemySide(mpOwner);

  // A powered-up owner on the player's side takes double damage from enemies, but a powered-up
  // enemy takes less from the player's side. The difficulty factor multiplies on top: 100 becomes
  // 30 here and 15 at difficulty index 4.
  if (mpOwner->IsPowerUp()) {
    if (enemyOnPlayer) {
      w *= 2.0f;
    } else if (playerOnEnemy) {
      w *= 0.3f;
      gauge1 *= 0.2f;
      gauge2 *= 0.2f;
    }
  }
  const int d = gSystemData.GetU8(SYSTEM_DATA_DIFFICULTY);
  // An index past the tables leaves the damage unscaled.
  if (d < DIFFICULTY_COUNT) {
    if (enemyOnPlayer) {
      w *= ENEMY_ON_PLAYER[d];
    } else if (playerOnEnemy) {
      w *= PLAYER_ON_ENEMY[d];
    }
  }
  if (attacker != nullptr && mpOwner->mId == RAW_DAMAGE_ID && attacker->mId == RAW_DAMAGE_ID) {
    // This replaces the scaled damage, so critical, rates, power-up and difficulty no longer count
    // for the vitality, though the gauge losses keep theirs. A raw damage of 150 gives 10.
    w = status->damage * RAW_DAMAGE_FACTOR;
  }
  if (status->element == ATTACK_ELEMENT_WEAK && mpOwner->mKind == ACTOR_KIND_ENEMY) w *= WEAK_ELEMENT_FACTOR;

  SDamageResult& r = *mpResult;
  r.gauge2 -= gauge2;
  r.gauge1 -= gauge1;
  r.hp -= w;
  const bool oneHit = OneHit();
  if (oneHit) {
    // The computed loss is overwritten, so the strength of the hit does not matter. The -1.0 leads
    // into the death branch, while 1.0 lets a non-lethal hit go on to the gauge checks.
    r.hp = status->nonLethal ? 1.0f : -1.0f;
  } else if (status->nonLethal && r.hp <= 1.0f) {
    r.hp = 1.0f;
  }

  // The order of the tests ranks the outcomes: death hides an empty gauge, and gauge1 hides
  // gauge2. Feedback gets the full damage, not the vitality that was left: 60 dealt to an owner
  // with 10 still reports 60.
  if (r.hp <= 0.0f) {
    if (!oneHit) r.hp = 0.0f;
    Feedback(status, attacker, w, 1);
    mpOwner->OnDeath(status, attacker);
  } else if (r.gauge1 <= 0.0f) {
    r.gauge1 = mpParam->gauge1Max;
    r.gauge2 = mpParam->gauge2Max;
    Feedback(status, attacker, w, 0);
    mpOwner->OnDamageMode0(status, attacker);
  } else if (r.gauge2 <= 0.0f) {
    // The gauge returns to its maximum and the excess is dropped: a gauge at -5 with a maximum of
    // 100 restarts at 100.
    r.gauge2 = mpParam->gauge2Max;
    Feedback(status, attacker, w, 0);
    mpOwner->OnDamageMode1(status, attacker);
  } else {
    Feedback(status, attacker, w, 0);
    mpOwner->OnDamageMode2(status, attacker);
  }
}

void CDamageCalc::Apply(const SAttackStatus* status, IActor* attacker, const SDamageRates* rates) {
  if (status == nullptr || attacker == nullptr || rates == nullptr) return;
  const float a = status->attackClass < 8 ? rates->classRate[status->attackClass] : 0.0f;
  const float w = status->damage * a * 0.01f;
  SDamageResult& r = *mpResult;
  r.gauge2 -= status->gauge2Damage * a * 0.01f;
  r.gauge1 -= status->gauge1Damage * a * 0.01f;
  r.hp -= w;
  if (OneHit()) {
    Feedback(status, attacker, w, 1);
    mpOwner->OnDeath(status, attacker);
    return;
  }
  if (status->nonLethal && r.hp <= 1.0f) r.hp = 1.0f;
  if (r.hp <= 0.0f) {
    r.hp = 0.0f;
    Feedback(status, attacker, w, 1);
    mpOwner->OnDeath(status, attacker);
    return;
  }
  // The mode given to Init picks the reaction here, whether or not a gauge ran out. With a mode
  // other than 0, 1 or 2 the values are still lowered, but neither side is told.
  switch (mMode) {
    case 0:
      r.gauge1 = mpParam->gauge1Max;
      Feedback(status, attacker, w, 0);
      mpOwner->OnDamageMode0(status, attacker);
      break;
    case 1:
      r.gauge2 = mpParam->gauge2Max;
      Feedback(status, attacker, w, 0);
      mpOwner->OnDamageMode1(status, attacker);
      break;
    case 2:
      Feedback(status, attacker, w, 0);
      mpOwner->OnDamageMode2(status, attacker);
      break;
    default:
      break;
  }
}
