// The enemy base: damage routing, the AI forwarding, target points, the attacker and its kill
// reward, and the camera-distance fade.
#include "game/enemy/CNonPlayer.h"

#include <cmath>

#include "game/core/CAppli.h"
#include "game/core/CGameMediator.h"
#include "game/core/CSystemData.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/com/ICom.h"
#include "game/item/CItem.h"
#include "high/work/CMtRandom.h"
#include "high/work/CView.h"
#include "low/KernelAssert.h"

namespace {

// Passes an enemy's hits to its damage record and its notifications to its AI controller, and
// turns a kill into orbs and style experience. Either object may be missing: notifications are
// then dropped and yes-or-no questions answered with false. SetAttacker records the player slot
// and the stylish rank of a hit, and GiveKillReward reads both later, so without an earlier player
// hit nothing is paid. DropRewards joins the spawn record's drop code with that rank and the first
// player's vitality to choose the orbs. The last two methods are helpers for drawing near the
// camera and for turning with moving ground.
constexpr const char* kSource = "game/CNonPlayer";
constexpr float kRewardRaise = 100.0f;
constexpr float kRewardRange = 100.0f;
// The small orb of each table; medium and large are the next two kinds, so EnemyRewardPick adds 0,
// 1 or 2 to reach 10 to 12 or 13 to 15.
constexpr int kSmallOrb[2] = {10, 13};

// Null stands both for no game context and for an empty first slot, so callers need a single test.
CPlayer* FirstPlayer() {
  CGameMediator* context = GetGameMediator();
  return context != nullptr ? context->mpPlayer[PL_MAIN] : nullptr;
}

// Thresholds in percent by rank and q.
constexpr uint8_t kThreshold[2][8][5] = {
    {{15, 10, 5, 0, 0},
     {15, 10, 5, 0, 0},
     {20, 15, 10, 5, 0},
     {20, 15, 10, 5, 0},
     {30, 20, 15, 10, 0},
     {40, 20, 15, 10, 0},
     {40, 20, 15, 10, 0},
     {50, 25, 20, 15, 0}},
    {{10, 5, 0, 0, 0},
     {10, 5, 0, 0, 0},
     {10, 10, 5, 0, 0},
     {15, 10, 5, 0, 0},
     {20, 10, 5, 5, 0},
     {25, 15, 10, 5, 0},
     {25, 15, 10, 5, 0},
     {30, 20, 10, 10, 0}},
};

// One cell of a pick table: below the first limit the first result, below the second the second,
// else the last; a limit of 0 is never met. Results spell the orbs: s small, m medium, l large.
struct SRewardCell {
  // Percentages tested in order against one roll, so the second includes the first: {20, 70} gives
  // 20% for the first result, 50% for the second and 30% for the last.
  uint8_t limit[2];
  const char* result[3];
};

// By table, vitality tier (up to 7500, up to 15000, above) and q 0..3 (q 4 as 3).
constexpr SRewardCell kPick[2][3][4] = {
    {{{{20, 70}, {"m", "ss", "s"}}, {{10, 40}, {"m", "ss", "s"}}, {{10, 0}, {"m", "", "s"}}, {{0, 0}, {"", "", "s"}}},
     {{{20, 70}, {"msss", "m", "ss"}},
      {{10, 40}, {"msss", "m", "ss"}},
      {{10, 0}, {"msss", "", "ss"}},
      {{0, 0}, {"", "", "ss"}}},
     {{{20, 70}, {"l", "mss", "sss"}},
      {{10, 40}, {"l", "mss", "sss"}},
      {{10, 0}, {"l", "", "sss"}},
      {{0, 0}, {"", "", "sss"}}}},
    {{{{20, 50}, {"m", "ss", "s"}}, {{10, 40}, {"m", "ss", "s"}}, {{10, 0}, {"ss", "", "s"}}, {{0, 0}, {"", "", "s"}}},
     {{{20, 70}, {"mss", "m", "ss"}}, {{10, 40}, {"sss", "m", "s"}}, {{10, 0}, {"m", "", "s"}}, {{0, 0}, {"", "", "s"}}},
     {{{20, 70}, {"l", "sss", "m"}}, {{10, 40}, {"l", "m", "ss"}}, {{10, 0}, {"m", "", "ss"}}, {{0, 0}, {"", "", "ss"}}}},
};

// The chance drop of one table: the first roll against the threshold, the second picks.
void DropByChance(int table, int rank, int q, float playerHpMax, const FVECTOR* at) {
  // The test is strict, so a threshold of 0 lets no roll from 0 up pass. Column q 4 is 0 in every
  // row: a player at full vitality gets no chance drop.
  const float first = gMtRandom.GetFloat() * 100.0f;
  if (!(first < EnemyRewardThreshold(table, rank, q))) return;
  int kinds[REWARD_PICK_MAX];
  // The second roll is drawn after the first has succeeded, so a failed drop uses one random
  // number and a successful one uses two here.
  const int n = EnemyRewardPick(table, playerHpMax, q, gMtRandom.GetFloat() * 100.0f, kinds);
  for (int i = 0; i < n; ++i) ItemDropScatter(kinds[i], at, kRewardRange);
}

}  // namespace

float EnemyRewardThreshold(int table, int rank, int q) {
  // Guards the table index; 0 for a bad argument makes the caller's first roll fail instead of
  // reading outside the table.
  if (table < 0 || table > 1 || rank < 0 || rank > 7 || q < 0 || q > 4) return 0.0f;
  return kThreshold[table][rank][q];
}

int EnemyRewardPick(int table, float playerHpMax, int q, float roll, int kinds[REWARD_PICK_MAX]) {
  if (table < 0 || table > 1 || q < 0 || q > 4) return 0;
  // The limits belong to the lower tier: 7500 is still tier 0 and 15000 still tier 1.
  const int tier = playerHpMax <= 7500.0f ? 0 : playerHpMax <= 15000.0f ? 1 : 2;
  const SRewardCell& cell = kPick[table][tier][q < 3 ? q : 3];
  const char* result = cell.result[2];
  // The first limit above the roll wins. With {20, 70}, a roll of 15 takes result 0, 45 takes
  // result 1, and 70 meets neither and keeps the last result set above.
  for (int i = 0; i < 2; ++i) {
    if (cell.limit[i] != 0 && roll < cell.limit[i]) {
      result = cell.result[i];
      break;
    }
  }
  int n = 0;
  // One letter makes one orb. For table 0 "mss" becomes 11, 10, 10; for table 1 "l" becomes 15.
  // REWARD_PICK_MAX matches the longest strings, such as "msss", and must grow with them.
  for (; result[n] != '\0' && n < REWARD_PICK_MAX; ++n) {
    kinds[n] = kSmallOrb[table] + (result[n] == 'l' ? 2 : result[n] == 'm' ? 1 : 0);
  }
  return n;
}

CNonPlayer::~CNonPlayer() = default;

// A hit on an enemy without a damage record has no effect.
void CNonPlayer::Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) {
  if (mpDamage != nullptr) mpDamage->Damage(status, attacker, hit);
}

void CNonPlayer::ApplyDamage(const SAttackStatus* status, IActor* other) {
  if (mpDamage != nullptr && status != nullptr && other != nullptr) mpDamage->Apply(status, other);
}

bool CNonPlayer::GetTargetPos(int index, FVECTOR* point, float* radius) {
  // On any other index the outputs stay unwritten, so callers must test the answer before using
  // them.
  if (index != 0 && index != 1) return false;
  *point = mPos;
  if (index == 1) point->y += NONPLAYER_TARGET_RAISE;
  *radius = NONPLAYER_TARGET_RADIUS;
  return true;
}

// ---- To the AI object ----

void CNonPlayer::AttackHit(const SAttackStatus* status, IActor* target, const FVECTOR* hit) {
  if (mpCom != nullptr) mpCom->OnAttackHit(status, target, hit);
}
void CNonPlayer::OnSignal(uint8_t code, void* data) {
  if (mpCom != nullptr) mpCom->OnPlayerAttack(code, data);
}
void CNonPlayer::OnAttackGuarded(uint8_t guard, const SAttackStatus* status, IActor* guarding) {
  if (mpCom != nullptr) mpCom->OnPlayerNotice(guard, status, guarding);
}
void CNonPlayer::OnDeath(const SAttackStatus* status, IActor* attacker) {
  if (mpCom != nullptr) mpCom->OnDeath(status, attacker);
}
void CNonPlayer::OnDamageMode0(const SAttackStatus* status, IActor* attacker) {
  if (mpCom != nullptr) mpCom->OnDamageMode0(status, attacker);
}
void CNonPlayer::OnDamageMode1(const SAttackStatus* status, IActor* attacker) {
  if (mpCom != nullptr) mpCom->OnDamageMode1(status, attacker);
}
void CNonPlayer::OnDamageMode2(const SAttackStatus* status, IActor* attacker) {
  if (mpCom != nullptr) mpCom->OnDamageMode2(status, attacker);
}
void CNonPlayer::OnRepel(const SAttackStatus* status, IActor* other) {
  if (mpCom != nullptr) mpCom->OnStagger(status, other);
}
void CNonPlayer::OnDamageGiven(const SAttackStatus* status, IActor* damaged) {
  if (mpCom != nullptr) mpCom->KeepDamageRecord0(status, damaged);
}
void CNonPlayer::OnHitNoticeA(const SAttackStatus* status, IActor* other) {
  if (mpCom != nullptr) mpCom->KeepDamageRecord1(status, other);
}
void CNonPlayer::OnHitNoticeB(const SAttackStatus* status, IActor* other) {
  if (mpCom != nullptr) mpCom->KeepDamageRecord2(status, other);
}
void CNonPlayer::OnGuard(const SAttackStatus* status, IActor* attacker) {
  if (mpCom != nullptr) mpCom->OnSpecialHit(status, attacker);
}
bool CNonPlayer::CanBeGrabbed(uint8_t kind) { return mpCom != nullptr && mpCom->QueryDown(kind); }
void CNonPlayer::OnGrabbed(uint8_t kind) {
  if (mpCom != nullptr) mpCom->NotifyDown(kind);
}
bool CNonPlayer::IsGrabbed(uint8_t kind) { return mpCom != nullptr && mpCom->QueryAction(kind); }
bool CNonPlayer::IsPowerUp() { return mpCom != nullptr && mpCom->IsPowerUp(); }
void CNonPlayer::SetPowerUpForce(uint8_t flag) {
  if (mpCom != nullptr) mpCom->SetPowerUpForce(flag);
}

// ---- The enemy face's defaults ----

void CNonPlayer::SetAppearMode1() {
  if (mpCom != nullptr) mpCom->SetAppearMode1();
}
void CNonPlayer::SetAppearMode2() {
  if (mpCom != nullptr) mpCom->SetAppearMode2();
}
void CNonPlayer::Remove() { RequestKill(); }
void CNonPlayer::SetMotionA(int) {}
void CNonPlayer::SetMotionB(int) {}
void CNonPlayer::FollowGround() {}
void CNonPlayer::ApplyRootMotion() {}
float CNonPlayer::GetMotionFrame() { return 0.0f; }
// An enemy without motions counts as having finished one, so logic that waits for the end of a
// motion goes on at once.
bool CNonPlayer::IsMotionEnd() { return true; }
// An upward push from the scenery is taken as standing on a floor; a push of exactly 0 is not.
bool CNonPlayer::IsOnGround() { return mPushBackOffset.y > 0.0f; }
bool CNonPlayer::IsWallHit() {
  // Each horizontal axis is tested alone with a dead zone of one unit, so slight contact does not
  // count: a push of 0.9 on both x and z is still no wall hit.
  return mPushBackOffset.x > 1.0f || mPushBackOffset.x < -1.0f || mPushBackOffset.z > 1.0f || mPushBackOffset.z < -1.0f;
}
uint16_t CNonPlayer::GetWallAngle() {
  // The heading in which the scenery pushed the enemy, in the same 16-bit units as the yaw. The
  // cast wraps negative angles into 0 to 65535.
  return static_cast<uint16_t>(Vu0Atan2Angle16(mPushBackOffset.x, mPushBackOffset.z));
}
bool CNonPlayer::IsOnScreen() {
  const CView* view = CView::GetCurrent();
  // Without a view the enemy counts as visible. The sphere has radius 1 and sits 100 above the
  // position, so this is nearly a point test: a large enemy with just an edge in view can answer
  // false.
  return view == nullptr || view->IsVisibleSphere(mPos.x, mPos.y + 100.0f, mPos.z, 1.0f) != 0;
}
void CNonPlayer::DrawOverEffects() {}
void CNonPlayer::DrawNormal() {}
void CNonPlayer::SetReaction(int32_t, const void*) {}
void CNonPlayer::StartHitSwing(int) {}
void CNonPlayer::AddPowerUpGauge(float value) {
  if (mpCom != nullptr) mpCom->AddPowerUpGauge(value);
}

// ---- Attacker and reward ----

void CNonPlayer::TakeAttackerRank() {
  // Without a first player there is no style meter: rank 0.
  CPlayer* player = FirstPlayer();
  // The meter read is the first player's, whatever slot mAttacker holds. The rank is copied at the
  // hit, so a later change of the meter does not alter the reward.
  mRewardRank = player != nullptr ? player->GetStylishCount()->mRank : 0;
}

void CNonPlayer::GiveStyleExp(float amount) {
  if (mAttacker == NONPLAYER_NO_ATTACKER) return;
  CGameMediator* context = GetGameMediator();
  // The slot is checked against the array size before it is used as an index, and an empty slot
  // earns nothing.
  if (context == nullptr || mAttacker >= PL_GLOBALPTR_NUM || context->mpPlayer[mAttacker] == nullptr) return;
  context->mpPlayer[mAttacker]->AddStyleExp(amount);
}

void CNonPlayer::SetAttacker(IActor* attacker, const SEnemyDamageParam* param) {
  SetDamageParam(param);
  CGameMediator* context = GetGameMediator();
  // Overwritten by each call: a later hit from something other than a player sets the slot back to
  // 255, and a kill then pays nothing. mRewardRank keeps its old value in that case.
  mAttacker = context != nullptr ? context->GetPlayerNo(attacker) : NONPLAYER_NO_ATTACKER;
  if (mAttacker != NONPLAYER_NO_ATTACKER) TakeAttackerRank();
}

// Pays the killer once per call; nothing here remembers an earlier payment, so each death sequence
// has to call it a single time.
void CNonPlayer::GiveKillReward(const SEnemyCreateData* record, int8_t kind) {
  const CGameMediator* context = GetGameMediator();
  if ((context != nullptr && context->mStaffRollRoom != 0) || mAttacker == NONPLAYER_NO_ATTACKER) return;
  const float hpMax = mpDamageParam != nullptr ? mpDamageParam->calc.hp : 0.0f;
  // The maximum vitality is the base of the orb amount. Converting a negative float to unsigned is
  // undefined, so anything not above 0, or missing parameters, becomes 0 first.
  const uint32_t amount = hpMax > 0.0f ? static_cast<uint32_t>(hpMax) : 0u;
  switch (kind) {
    case KILL_REWARD_NORMAL:
      DropRewards(record, amount);
      if (mpDamageParam != nullptr) GiveStyleExp(mpDamageParam->styleExp);
      break;
    case KILL_REWARD_NONE: break;
    case KILL_REWARD_RANK4:
      // Set before DropRewards because both the orb amount and the chance thresholds read the
      // member. It stays 4 until the rank is taken again.
      mRewardRank = 4;
      DropRewards(record, amount);
      break;
    default: KernelAssert(false, "false", kSource, __LINE__); break;
  }
}

// The rank factors are percentages, hence the closing 0.01. An amount of 1000 at rank 4 and
// difficulty 1 gives 1000 * 15 * 1.0 * 0.01 = 150.
float CNonPlayer::ScaleOrbAmount(uint32_t amount) {
  static constexpr float kRankFactor[8] = {5.0f, 7.5f, 10.0f, 12.5f, 15.0f, 20.0f, 22.5f, 25.0f};
  float x = static_cast<float>(amount);
  if (mRewardRank >= 0 && mRewardRank <= 7) x *= kRankFactor[mRewardRank];
  // In this mode a fixed 0.1 replaces the difficulty factor, so the 150 of the example above
  // becomes 15.
  if (gSystemData.GetU8(SYSTEM_DATA_ONE_HIT) != 0) return x * 0.1f * 0.01f;
  static constexpr float kDifficultyFactor[5] = {0.5f, 1.0f, 1.2f, 1.5f, 2.0f};
  const int difficulty = gSystemData.GetU8(SYSTEM_DATA_DIFFICULTY);
  // A difficulty beyond the table counts as factor 1 instead of reading past its end.
  return x * (difficulty <= 4 ? kDifficultyFactor[difficulty] : 1.0f) * 0.01f;
}

void CNonPlayer::DropRewards(const SEnemyCreateData* record, uint32_t amount) {
  // The code packs three decimal pairs: the lowest for vitality orbs, the next for gauge orbs, the
  // highest for the ordinary orbs. 10203 means no ordinary orbs, gauge 2 (kind 13) and vitality 3
  // (kind 11). Without a record it is 0, which leaves everything to the defaults.
  const uint16_t code = record != nullptr ? record->DropCode : 0;
  FVECTOR at = mPos;
  at.y += kRewardRaise;
  // q: the first player's vitality in quarters. A player without a maximum, or none at all,
  // leaves no chance drops.
  CPlayer* player = FirstPlayer();
  float hp = 0.0f;
  float hpMax = 0.0f;
  if (player != nullptr) {
    player->GetHp(&hp);
    player->GetHpMax(&hpMax);
  }
  const bool chance = player != nullptr && hpMax > 0.0f;
  int q = 0;
  if (chance) {
    const float quarters = 4.0f * hp / hpMax;
    // 3000 of 10000 gives 1.2 and so q 1. q 4 needs full vitality, and the clamps keep the table
    // index in range.
    q = quarters <= 0.0f ? 0 : quarters >= 4.0f ? 4 : static_cast<int>(quarters);
  }

  // The value 1 in the highest pair suppresses the ordinary orbs; any other value drops them. The
  // scaled amount is cut to a whole number.
  if ((code / 10000) % 100 != 1) ItemDropOrbs(static_cast<int>(ScaleOrbAmount(amount)), &at, kRewardRange);

  const int vitality = code % 100;
  if (vitality >= 2 && vitality <= 4) {
    // 2, 3 and 4 name a fixed small, medium or large orb, kinds 10 to 12. A pair of 0 goes to the
    // chance table, and other values drop nothing.
    ItemDropScatter(8 + vitality, &at, kRewardRange);
  } else if (vitality == 0 && chance) {
    DropByChance(REWARD_TABLE_VITALITY, mRewardRank, q, hpMax, &at);
  }

  // The gauge orbs below depend on the first player's mCostumeExtra, so this exit must stay behind
  // the ordinary and vitality drops.
  if (player == nullptr || player->mCostumeExtra == 0) return;
  const int gauge = (code / 100) % 100;
  if (gauge >= 2 && gauge <= 4) {
    // The same scheme for the gauge pair: 2, 3 and 4 become kinds 13 to 15.
    ItemDropScatter(11 + gauge, &at, kRewardRange);
  } else if (gauge == 0 && chance) {
    DropByChance(REWARD_TABLE_GAUGE, mRewardRank, q, hpMax, &at);
  }
}

// ---- Camera fade ----

bool CNonPlayer::GetCameraFade(uint8_t* value, float* ratio, const FVECTOR* position) const {
  const CView* view = CView::GetCurrent();
  const CCamera* camera = view != nullptr ? view->GetCamera() : nullptr;
  if (camera == nullptr) {
    KernelAssert(false, "false", kSource, __LINE__);
    return false;
  }
  const float d = Vu0Distance(&camera->mEye, position);
  if (d >= mFadeFar) return false;
  // Between the two distances the value is interpolated. With the defaults a distance of 175 gives
  // ratio 0.5 and 0.5 * (127 - 48) + 48 = 87.5, cut to 87. Passing both tests means far is above
  // near, so the division cannot be by zero.
  if (d > mFadeNear) {
    *ratio = (d - mFadeNear) / (mFadeFar - mFadeNear);
    const float far = mFadeValueFar;
    const float near = mFadeValueNear;
    *value = static_cast<uint8_t>(static_cast<int>(*ratio * (far - near) + near));
  } else {
    *ratio = 0.0f;
    *value = mFadeValueNear;
  }
  return true;
}

void CNonPlayer::TurnByCarry(const FMATRIX& carry) {
  const FVECTOR ahead{0.0f, 0.0f, 1.0f, 0.0f};
  FVECTOR turned;
  Vu0ApplyRotMatrix(&turned, &carry, &ahead);
  // An unrotated axis is (0, 0, 1) and fails both tests, which leaves the yaw untouched. The test
  // on z is needed for a half turn, where x may be exactly 0. A quarter turn toward +x adds
  // 0x4000, and SetYaw16 wraps the sum.
  if (turned.x != 0.0f || turned.z < 0.0f) SetYaw16(Yaw16() + Vu0Atan2Angle16(turned.x, turned.z));
}
