// The AI controller base: reactions, targeting, level columns, weighted choices, attack desire and
// the power-up gauge.
#include "game/enemy/com/CCom.h"

#include <algorithm>

#include "game/core/CDifficult.h"
#include "game/core/CGameMediator.h"
#include "game/core/CGameW.h"
#include "game/core/CSystemData.h"
#include "game/core/GameServices.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CNonPlayer.h"
#include "game/enemy/EnemyBody.h"
#include "game/enemy/com/CComAction.h"
#include "game/core/CEventMissionLight.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkRate.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "game/CCom";
// The rate group of the enemy side.
constexpr int kEnemyRate = 4;

// The leading entries of a threshold list that are > 0 and <= value.
int CountBelowOrAt(std::span<const float> thresholds, float value) {
  int n = 0;
  for (float t : thresholds) {
    // A value of 0 or less closes the list without being counted, and a value equal to a threshold
    // is past it: {300, 0} gives 0 for 299 and 1 for 300.
    if (t <= 0.0f || t > value) break;
    ++n;
  }
  return n;
}

}  // namespace

void CCom::Init(const SEnemyCreateData* createData, const SComParam* param, IComActionState* actionState,
                IActor* actor) {
  mpCreateData = createData;
  mpParam = param;
  mpActionState = actionState;
  mpActor = actor;
  mBaseLevel = 0.0f;
  if (CGameMediator* mediator = GetGameMediator(); mediator != nullptr && mediator->mpGameW != nullptr &&
                                                   mediator->mpGameW->mpDifficult != nullptr) {
    mBaseLevel = mediator->mpGameW->mpDifficult->Get();
  }
  mTargetAngle = 0;
  mTargetDist = 0.0f;
  mAttackDesire = 0.0f;
  mAppearMode = 0;
  mState = COM_STATE_ACTIVE;
  SetAction(COM_ACT_NONE);
}

bool CCom::TakeRecord(const SAttackStatus* status) {
  if (mState == COM_STATE_FINAL) return false;
  // A null status leaves the previous record in place, and the handlers then choose their action
  // from that older hit.
  if (status != nullptr) mDamageRecord = *status;
  return true;
}

uint16_t CCom::GetOwnYaw() const { return GetEnemyYaw(mpActor); }
void CCom::SetOwnYaw(uint16_t yaw) { SetEnemyYaw(mpActor, yaw); }

bool CCom::TargetInFront() const {
  // mTargetAngle must be fresh, so callers run CalcTargetAngle first. Adding a quarter turn moves
  // the front half onto the positive 16-bit values: 0x1000 off the facing gives 0x5000, in front,
  // while exactly 0x4000 to either side gives 0x8000 or 0 and counts as behind.
  return static_cast<int16_t>(static_cast<uint16_t>(mTargetAngle - GetOwnYaw() + 0x4000)) > 0;
}

void CCom::OnAttackHit(const SAttackStatus* status, IActor* target, const FVECTOR*) { OnReaction(status, target); }

void CCom::OnDeath(const SAttackStatus* status, IActor* attacker) {
  // Guards the gift as well as the action: a second death report would otherwise fill the other
  // enemies' gauges again.
  if (mState == COM_STATE_FINAL) return;
  GivePowerUpGauge();
  mpLastAttacker = attacker;
  if (status != nullptr) mDamageRecord = *status;
  switch (mpActionState->GetAirFlag()) {
    case 0: SetAction(COM_ACT_DEATH_GROUND); break;
    case 1: SetAction(COM_ACT_DEATH_AIR); break;
    default: KernelAssert(false, "false", kSource, 250); break;
  }
  mState = COM_STATE_FINAL;
  OnReaction(status, attacker);
}

void CCom::OnDamageMode0(const SAttackStatus* status, IActor* attacker) {
  if (!TakeRecord(status)) return;
  const int8_t kind = static_cast<int8_t>(mDamageRecord.enemyReaction);
  if (kind == 3) {
    SetAction(COM_ACT_LAUNCH);
  } else if (kind == 5) {
    const int32_t air = mpActionState->GetAirFlag();
    if (air == 0) SetAction(COM_ACT_SLAM_GROUND);
    else if (air == 1) SetAction(COM_ACT_SLAM_AIR);
  } else if (attacker != nullptr) {
    // The target fields are borrowed for the attacker here, so code that wants the player must
    // call SetTargetPlayer again, as SelectAction and UpdateAttackDesire do.
    mTargetPos = attacker->mPos;
    CalcTargetAngle();
    const uint16_t attackerYaw = GetEnemyYaw(attacker);
    const uint8_t facing = mDamageRecord.hitYaw;
    // The side is judged before the yaw is changed, since the turn would alter the answer. With
    // hitYaw 0 the enemy is lined up with the attacker's position, with 1 against or along the
    // attacker's own yaw (0x2000 in front gives 0xA000); any other value keeps the yaw.
    if (TargetInFront()) {
      if (facing == 0) SetOwnYaw(mTargetAngle);
      else if (facing == 1) SetOwnYaw(static_cast<uint16_t>(attackerYaw + 0x8000));
      SetAction(COM_ACT_BLOW_FRONT);
    } else {
      if (facing == 0) SetOwnYaw(static_cast<uint16_t>(mTargetAngle + 0x8000));
      else if (facing == 1) SetOwnYaw(attackerYaw);
      SetAction(COM_ACT_BLOW_BACK);
    }
  }
  OnReaction(status, attacker);
}

void CCom::OnDamageMode1(const SAttackStatus* status, IActor* attacker) {
  if (!TakeRecord(status)) return;
  const int8_t kind = static_cast<int8_t>(mDamageRecord.enemyReaction);
  const int32_t hitClass = mpActionState->GetActionParam2();
  switch (mpActionState->GetAirFlag()) {
    case 0:
      // Hit class 1 keeps the running action, though the record is already stored and OnReaction
      // still runs.
      if (hitClass == 1) break;
      if (hitClass == 4 || hitClass == 7) {
        SetAction(COM_ACT_DOWN_HIT);
      } else if (hitClass == 5) {
        SetAction(COM_ACT_DOWN_HIT2);
      } else if (kind == 6) {
        SetAction(COM_ACT_HIT_KIND6);
      } else if (mDamageRecord.hitYaw == 0 && attacker != nullptr) {
        mTargetPos = attacker->mPos;
        CalcTargetAngle();
        SetAction(TargetInFront() ? COM_ACT_HIT_FRONT : COM_ACT_HIT_BACK);
      } else if (mDamageRecord.hitYaw == 1 && attacker != nullptr) {
        // Compares the two facings instead of the positions. An attacker facing the opposite way
        // differs by 0x8000, leaving 0x4000 and so front; one facing the same way gives 0xC000,
        // negative as int16, and so back.
        const int16_t apart = static_cast<int16_t>(static_cast<uint16_t>(GetEnemyYaw(attacker) - GetOwnYaw() - 0x4000));
        SetAction(apart > 0 ? COM_ACT_HIT_FRONT : COM_ACT_HIT_BACK);
      }
      break;
    case 1:
      if (hitClass == 1) break;
      if (kind == 3) SetAction(COM_ACT_LAUNCH);
      else if (mDamageRecord.hitType == 0) SetAction(COM_ACT_AIR_HIT);
      else if (mDamageRecord.hitType == 1) SetAction(COM_ACT_AIR_HANG);
      break;
    default: break;
  }
  OnReaction(status, attacker);
}

void CCom::OnDamageMode2(const SAttackStatus* status, IActor* attacker) {
  if (!TakeRecord(status)) return;
  if (mpActionState->GetActionParam1() == 1) SetAction(COM_ACT_GUARD_HIT);
  // In the air this one is asked for last and wins.
  if (mpActionState->GetAirFlag() == 1 && mpActionState->GetActionParam2() != 0) SetAction(COM_ACT_AIR_HANG);
  OnReaction(status, attacker);
}

void CCom::OnStagger(const SAttackStatus* status, IActor* source) {
  if (!TakeRecord(status)) return;
  SetAction(COM_ACT_STAGGER);
  OnReaction(status, source);
}

void CCom::KeepDamageRecord(const SAttackStatus* status, IActor* source) {
  if (!TakeRecord(status)) return;
  OnReaction(status, source);
}

void CCom::OnSpecialHit(const SAttackStatus* status, IActor*) {
  if (!TakeRecord(status)) return;
  SetAction(COM_ACT_GUARD_HIT);
}

void CCom::SetTargetPlayer() {
  CGameMediator* mediator = GetGameMediator();
  if (mediator == nullptr || mediator->mpPlayer[PL_MAIN] == nullptr) return;
  mTargetPos = mediator->mpPlayer[PL_MAIN]->mPos;
}

uint16_t CCom::CalcTargetAngle() {
  mTargetAngle = static_cast<uint16_t>(Vu0Atan2Angle16(mTargetPos.x - mpActor->mPos.x, mTargetPos.z - mpActor->mPos.z));
  return mTargetAngle;
}

void CCom::CalcTargetDist() {
  const float dx = mTargetPos.x - mpActor->mPos.x;
  const float dz = mTargetPos.z - mpActor->mPos.z;
  mTargetDist = Vu0Sqrt(dx * dx + dz * dz);
}

float CCom::GetLevel() const {
  float level = mBaseLevel;
  // Steps count only once a trigger has fired: base 500 with two triggers and a levelStep of 100
  // gives 700, while base 1100 would reach 1300 and is cut to 1199.
  if (mPowerTriggered != 0 && mpParam != nullptr && mpParam->pPowerUp != nullptr) {
    level += static_cast<float>(mPowerCount) * mpParam->pPowerUp->levelStep;
  }
  return std::clamp(level, 0.0f, COM_LEVEL_MAX);
}

int32_t CCom::GetLevelIndex(float level) const { return CountBelowOrAt(mpParam->pLevelBand, level); }

// Distance and angle both come from mTargetPos, so the player's position is fetched first. Only
// the first cone that fits adds desire, so cone order matters; outside all of them the desire
// keeps its value and does not fall.
bool CCom::UpdateAttackDesire() {
  SetTargetPlayer();
  CalcTargetDist();
  CalcTargetAngle();
  const uint16_t d = SubAngle(mTargetAngle, GetOwnYaw());
  for (const SComCone& cone : mpParam->pAttackCone) {
    if (cone.distance <= 0.0f) break;
    if (!(mTargetDist < cone.distance)) continue;
    // Degrees become rounded 16-bit units: 45 gives g = 8192. Then d = 0xE000 wraps to 0 and is
    // inside, while d = 0x2000 sums to 16384, equal to 2g, and is outside.
    const uint32_t g = static_cast<uint32_t>(cone.halfAngle * 65536.0f / 360.0f + 0.5f);
    // d in [-g, g); a half-angle of 180 degrees holds every direction.
    if (((d + g) & 0xFFFFu) < 2 * (g & 0xFFFFu)) {
      mAttackDesire += gWorkRate.mRate[kEnemyRate] * cone.rate;
      return true;
    }
  }
  return false;
}

bool CCom::IsAttackReady() const {
  const auto& limits = mpParam->pAttackLimit;
  if (limits.empty()) return false;
  // Uses the ordinary level even when powered up, unlike ChooseFromRowSet; a limit list shorter
  // than the columns lends its last entry to the higher ones.
  const size_t column = std::min<size_t>(static_cast<size_t>(GetLevelIndex(GetLevel())), limits.size() - 1);
  return limits[column] < mAttackDesire;
}

int32_t CCom::SelectActionRow(int32_t row) { return ChooseFromRowSet(mpParam->pRowTable, row); }

int32_t CCom::SelectAction(int32_t mode) {
  if (mode != 0 && mode != 1) {
    KernelAssert(false, "false", kSource, 980);
    return COM_ACT_NONE;
  }
  SetTargetPlayer();
  CalcTargetDist();
  const int band = CountBelowOrAt(mpParam->pDistBand, mTargetDist);
  return ChooseFromRowSet(mode == 0 ? mpParam->pChoice0 : mpParam->pChoice1, band);
}

int32_t CCom::ChooseFromRowSet(std::span<const SComRowSet> table, int index) {
  if (table.empty() || index < 0) {
    KernelAssert(false, "row set", kSource, __LINE__);
    return COM_ACT_NONE;
  }
  // More bands than row sets: the farthest one.
  const SComRowSet rows = table[std::min<size_t>(static_cast<size_t>(index), table.size() - 1)];
  if (rows.empty()) {
    KernelAssert(false, "rows", kSource, __LINE__);
    return COM_ACT_NONE;
  }
  float level = GetLevel();
  // The powered-up state gets the column after the one of level 1199: with three thresholds below
  // that level the ordinary columns are 0 to 3 and this is 4, or the last row if the set is
  // shorter.
  if (mPowerUp != 0) level = COM_LEVEL_MAX;
  size_t column = static_cast<size_t>(GetLevelIndex(level)) + (mPowerUp != 0 ? 1 : 0);
  column = std::min(column, rows.size() - 1);

  const float roll = gMtRandom.GetFloat() * COM_ROLL_RANGE;
  float total = 0.0f;
  const SComChoice* lastWeighted = nullptr;
  // A row that totals less than the roll walks on into the next columns' rows as they are stored.
  for (size_t c = column; c < rows.size(); ++c) {
    for (const SComChoice& choice : rows[c]) {
      if (choice.weight <= 0.0f) continue;
      // The total carries over between columns: with a roll of 90, a row totalling 80 is passed,
      // and a weight of 30 opening the next row makes 110 and is chosen.
      total += choice.weight;
      lastWeighted = &choice;
      if (total > roll) return choice.action;
    }
  }
  if (lastWeighted != nullptr) return lastWeighted->action;
  KernelAssert(false, "weight", kSource, __LINE__);
  return rows[column].empty() ? COM_ACT_NONE : rows[column].front().action;
}

// Init must have run, since the rate comes from mpParam while the gift and threshold come from
// record, which must not be null. A difficulty outside the table leaves mPowerRate as it was.
void CCom::InitPowerUp(const SComPowerUp* record) {
  mPowerGift = record->gift;
  const int difficulty = gSystemData.GetU8(SYSTEM_DATA_DIFFICULTY);
  if (difficulty >= 0 && difficulty < COM_DIFFICULTY_COUNT && mpParam != nullptr && mpParam->pPowerUp != nullptr) {
    mPowerRate = mpParam->pPowerUp->rate[difficulty];
  }
  mPowerGauge = 0.0f;
  mPowerMax = record->threshold;
  mPowerTriggered = mPowerUp = mPowerUpForce = mPowerUpPrev = 0;
  mPowerCount = 0;
}

void CCom::UpdatePowerUp() {
  mPowerGauge += gWorkRate.mRate[kEnemyRate] * mPowerRate;
  if (mPowerGauge < 0.0f) mPowerGauge = 0.0f;
  // Rebuilt from the forced flag on every call, so a condition that stops holding ends the state
  // on its own.
  mPowerUp = mPowerUpForce;
  if ((mPowerGauge > mPowerMax || mPowerTriggered != 0) && gSystemData.GetU8(SYSTEM_DATA_DIFFICULTY) == 4) {
    mPowerUp = 1;
  }
  if (CGameMediator* mediator = GetGameMediator(); mediator != nullptr && mediator->mpEvent != nullptr &&
                                                   GetMissionNo() == COM_PALACE_MISSION &&
                                                   mediator->mpEvent->GetPalaceCounter() >= COM_PALACE_POWER_FLOOR) {
    // The actor's class code is the enemy table's code for its id (the factory stamps it).
    if (mpActor != nullptr && static_cast<int8_t>(mpActor->mClass) < COM_PALACE_POWER_CLASS_END) mPowerUp = 1;
  }
  // The hooks run on a change only. The final state suppresses them, yet mPowerUpPrev below still
  // follows.
  if (mState != COM_STATE_FINAL) {
    if (mPowerUp != 0 && mPowerUpPrev == 0) BeginPowerUp();
    else if (mPowerUp == 0 && mPowerUpPrev != 0) EndPowerUp();
  }
  mPowerUpPrev = mPowerUp;
}

bool CCom::CheckPowerUpTrigger() {
  if (!(mPowerGauge > mPowerMax)) return false;
  mPowerGauge = 0.0f;
  mPowerTriggered = 1;
  ++mPowerCount;
  return true;
}

void CCom::GivePowerUpGauge() {
  CGameMediator* mediator = GetGameMediator();
  if (mediator == nullptr || mediator->mpEnemySetCtrl == nullptr) return;
  CEnemySetCtrl* sets = mediator->mpEnemySetCtrl;
  // The set keeps the place of the walk itself, so another walk must not be started inside this
  // loop.
  for (CNonPlayer* enemy = sets->IterateStart(); enemy != nullptr; enemy = sets->IterateNext()) {
    enemy->AddPowerUpGauge(mPowerGift);
  }
}
