/*
 * Keeps the style rank and its points, the memory of recently used actions and the running average
 * behind the mission grade. A scored hit adds points, may raise the rank, and leaves its key as a
 * pending record; Activate turns pending records into decaying ones, and only those block a key.
 * Update, run once a frame, drains the points and counts the decaying records down until their
 * keys score again. The average builds up separately from the rank at the moment of each hit, and
 * GetGrade compares it with four thresholds. While the staff roll room flag is set, the gameplay
 * calls return at once and leave the state as it is.
 */
#include "game/player/CStylishCount.h"

#include "game/core/CDifficult.h"
#include "game/core/CGameMediator.h"
#include "game/core/CSystemData.h"
#include "game/core/GameServices.h"
#include "high/work/CWorkRate.h"
#include "low/KernelAssert.h"
#include "low/KernelStep.h"

namespace {

constexpr const char* SOURCE = "game/CStylishCount";

// Points drained per frame by rank.
constexpr float kDecay[STYLISH_RANK_MAX + 1] = {1.0f, 1.3f, 1.7f, 2.0f, 2.4f, 3.0f, 3.5f, 4.0f};

// A record keeps a key until this much time remains for it to be replaced when all are busy.
constexpr float kReplaceBelow = 1000.0f;

constexpr int kMissions = 22;
constexpr int kDifficulties = 5;

// Style thresholds t0/t1/t2/t3 (divided by 100) by mission and difficulty, character set 0: the
// grade uses them where the mission's rank record does not give its own.
constexpr int16_t kThresholds0[kMissions][kDifficulties][4] = {
    {{50, 45, 40, 35}, {50, 45, 40, 35}, {50, 45, 40, 35}, {50, 45, 40, 35}, {50, 45, 40, 35}},
    {{40, 30, 25, 20}, {50, 40, 30, 20}, {50, 40, 30, 20}, {50, 40, 30, 20}, {50, 40, 30, 20}},
    {{40, 30, 25, 20}, {50, 40, 30, 20}, {50, 40, 30, 20}, {50, 40, 30, 20}, {50, 40, 30, 20}},
    {{35, 30, 25, 20}, {45, 40, 30, 20}, {50, 40, 30, 20}, {50, 40, 30, 20}, {50, 40, 30, 20}},
    {{30, 25, 20, 15}, {45, 35, 30, 20}, {45, 35, 30, 20}, {50, 40, 30, 20}, {50, 40, 30, 20}},
    {{25, 20, 15, 10}, {40, 35, 30, 20}, {40, 35, 30, 20}, {40, 35, 30, 20}, {40, 35, 30, 20}},
    {{30, 25, 20, 10}, {40, 35, 30, 25}, {45, 40, 30, 20}, {50, 40, 30, 20}, {50, 40, 30, 20}},
    // Mission 7 at difficulty 1 has t3 = 200: there grade 1 is never given.
    {{25, 20, 15, 10}, {45, 40, 30, 200}, {50, 40, 30, 20}, {50, 40, 30, 20}, {50, 40, 30, 20}},
    {{35, 30, 20, 10}, {40, 30, 20, 10}, {40, 30, 20, 10}, {40, 30, 20, 10}, {50, 40, 30, 20}},
    {{25, 20, 15, 10}, {30, 20, 15, 10}, {30, 20, 15, 10}, {35, 25, 15, 10}, {40, 30, 20, 10}},
    {{25, 20, 15, 10}, {25, 20, 15, 10}, {35, 30, 25, 20}, {35, 30, 25, 20}, {35, 30, 25, 20}},
    {{30, 25, 20, 10}, {40, 30, 20, 10}, {40, 30, 20, 10}, {40, 30, 20, 10}, {40, 30, 20, 10}},
    {{35, 30, 20, 10}, {45, 40, 30, 20}, {45, 40, 30, 20}, {45, 40, 30, 20}, {45, 40, 30, 20}},
    {{35, 30, 20, 10}, {40, 30, 20, 10}, {40, 30, 20, 10}, {50, 40, 30, 20}, {40, 35, 30, 20}},
    {{35, 30, 20, 10}, {45, 40, 30, 20}, {50, 40, 30, 20}, {50, 40, 30, 20}, {45, 40, 30, 20}},
    {{30, 25, 20, 10}, {30, 25, 20, 15}, {35, 30, 25, 20}, {35, 30, 25, 20}, {40, 30, 25, 20}},
    {{35, 30, 20, 10}, {35, 30, 20, 10}, {40, 30, 20, 10}, {45, 35, 25, 15}, {45, 40, 30, 20}},
    {{35, 30, 20, 10}, {45, 35, 25, 15}, {45, 35, 25, 15}, {45, 40, 30, 20}, {45, 40, 30, 20}},
    {{30, 25, 20, 15}, {30, 25, 20, 15}, {30, 25, 20, 15}, {30, 25, 20, 15}, {25, 20, 15, 10}},
    {{35, 30, 25, 20}, {40, 35, 30, 25}, {40, 35, 30, 25}, {45, 40, 30, 20}, {40, 35, 30, 20}},
    {{25, 20, 15, 10}, {25, 20, 15, 10}, {25, 20, 15, 10}, {25, 20, 15, 10}, {25, 20, 15, 10}},
    {{25, 20, 15, 10}, {25, 20, 15, 10}, {25, 20, 15, 10}, {25, 20, 15, 10}, {25, 20, 15, 10}},
};

// Where character set 1 differs from set 0.
struct ThresholdDiff {
  int8_t mission;
  int8_t difficulty;
  int16_t t[4];
};
// Each entry replaces the whole row of four, so it must give all of them, and a mission and
// difficulty pair is listed once because the look-up takes the first match.
constexpr ThresholdDiff kSet1Diffs[] = {
    {1, 0, {25, 20, 15, 10}},  {1, 1, {45, 40, 30, 20}},  {2, 0, {25, 20, 15, 10}},  {2, 1, {40, 35, 30, 20}},
    {3, 0, {25, 20, 15, 10}},  {3, 1, {40, 35, 30, 20}},  {3, 2, {45, 40, 30, 20}},  {4, 0, {25, 20, 15, 10}},
    {4, 1, {40, 35, 30, 20}},  {4, 3, {45, 40, 30, 20}},  {5, 3, {50, 40, 30, 20}},  {5, 4, {50, 40, 30, 20}},
    {7, 2, {45, 40, 30, 20}},  {8, 0, {30, 25, 20, 15}},  {11, 0, {25, 20, 15, 10}}, {11, 1, {35, 30, 20, 10}},
    {12, 0, {30, 25, 20, 15}}, {12, 1, {40, 35, 30, 20}}, {13, 0, {30, 25, 20, 15}}, {13, 1, {35, 30, 20, 10}},
    {14, 0, {30, 25, 20, 15}}, {15, 0, {25, 20, 15, 10}}, {16, 0, {25, 20, 15, 10}}, {16, 1, {30, 25, 20, 10}},
    {16, 2, {35, 30, 20, 10}}, {17, 0, {30, 25, 20, 15}}, {17, 1, {40, 30, 20, 15}}, {17, 2, {40, 35, 25, 15}},
    {18, 0, {25, 20, 15, 10}}, {18, 4, {35, 30, 25, 20}}, {19, 0, {25, 20, 15, 10}},
};

bool InStaffRollRoom() {
  const CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr && mediator->mStaffRollRoom != 0;
}

float FrameRate() { return gWorkRate.GetRate(WORK_RATE_MASK_DEFAULT); }

void FreeRecord(CStylishCount::SRecord* record) { *record = CStylishCount::SRecord{STYLISH_RECORD_FREE, STYLISH_NO_KEY, 0.0f}; }

}  // namespace

// Set 1 is searched in the differences first and falls back to the set 0 row: (1, 1, 0) gives
// 25/20/15/10, while (1, 0, 0) has no entry and gives 50/45/40/35. The result points into a
// constant table, so it stays valid and must not be freed.
const int16_t* StylishThresholds(int set, int mission, int difficulty) {
  if (set < 0 || set > 1 || mission < 0 || mission >= kMissions || difficulty < 0 || difficulty >= kDifficulties) {
    return nullptr;
  }
  if (set == 1) {
    for (const ThresholdDiff& diff : kSet1Diffs) {
      if (diff.mission == mission && diff.difficulty == difficulty) return diff.t;
    }
  }
  return kThresholds0[mission][difficulty];
}

// The average is left alone here, so a reset in mid-mission does not lose the grade earned so far;
// ClearAverage does that part.
void CStylishCount::Reset() {
  if (InStaffRollRoom()) return;
  mRank = 0;
  mPoints = STYLISH_RESTART_POINTS;
  mFactor = 1.0f;
  for (SRecord& record : mRecord) FreeRecord(&record);
}

void CStylishCount::ClearAverage() {
  mAverage = 0.0f;
  mSum = 0.0f;
  mWeight = 0.0f;
}

void CStylishCount::Promote() {
  // Loops because one large gain can cross several ranks: 1500 points become 1100 and then 400,
  // two ranks up. Exactly 700 does not promote, which also lets the clamp at the top rank end the
  // loop.
  while (mPoints > STYLISH_RANK_POINTS) {
    if (mRank < STYLISH_RANK_MAX) {
      // The surplus is cut to whole points and put on top of the restart value, so 750.5 points
      // become 350 at the next rank.
      mPoints = static_cast<float>(static_cast<int32_t>(mPoints - STYLISH_RANK_POINTS)) + STYLISH_RESTART_POINTS;
      ++mRank;
    } else {
      mPoints = STYLISH_RANK_POINTS;
    }
  }
}

void CStylishCount::Update(bool paused) {
  KernelStep("CStylishCount::Update");
  if (InStaffRollRoom()) return;
  const float rate = FrameRate();
  if (!paused && mRank >= 0 && mRank <= STYLISH_RANK_MAX) {
    // Rank 0 has a floor at the restart points, while higher ranks drain through zero. Zero itself
    // must still drain there, or a rank whose points land exactly on 0 would never drop.
    const bool drains = mRank == 0 ? mPoints > STYLISH_RESTART_POINTS : mPoints >= 0.0f;
    if (drains) {
      mPoints -= rate * kDecay[mRank];
      if (mRank == 0 && mPoints < STYLISH_RESTART_POINTS) mPoints = STYLISH_RESTART_POINTS;
      // Falling below zero costs one rank and restarts at 300: at rank 3 with 1 point left and a
      // rate of 1, the drain of 2 gives -1, hence rank 2.
      if (mPoints < 0.0f) {
        if (mRank > 0) --mRank;
        mPoints = STYLISH_RESTART_POINTS;
      }
    }
  }
  // The countdown runs even when `paused` is set, which stops only the point drain. Pending
  // records keep their full time until Activate.
  for (SRecord& record : mRecord) {
    if (record.state != STYLISH_RECORD_DECAYING) continue;
    record.time -= rate;
    if (record.time <= 0.0f) FreeRecord(&record);
  }
}

void CStylishCount::AddActionPoint(uint64_t key, uint8_t doubled, float memoryTime, float points, float damage,
                                   float rate, float scale, bool checkFresh) {
  if (InStaffRollRoom()) return;
  // Pending records do not count as used, so one key can score repeatedly until Activate is
  // called.
  if (!checkFresh || IsFreshAction(key)) {
    const float gained = mFactor * points * scale * (doubled != 0 ? 2.0f : 1.0f);
    // The fraction is dropped from the gain, not from the total: factor 1, 25 points, scale 1.5
    // and no doubling give 37.5, so 37 are added.
    mPoints += static_cast<float>(static_cast<int32_t>(gained));
    Promote();
    // With the fresh check an existing record stays as it is; without it the record is rewritten
    // as pending with a full memory time, even if it was decaying.
    Remember(key, memoryTime, STYLISH_RECORD_PENDING, checkFresh);
  }
  // Runs after the promotion, so a hit that raises the rank is averaged at the new rank.
  AddAverage(damage, rate);
}

void CStylishCount::AddHitPoint(uint64_t key, float memoryTime, float points) {
  if (InStaffRollRoom()) return;
  if (IsFreshAction(key)) {
    mPoints += static_cast<float>(static_cast<int32_t>(points));
    Promote();
  }
  // An action repeated too early scores nothing and does not extend its block, since the existing
  // record is kept.
  Remember(key, memoryTime, STYLISH_RECORD_DECAYING, true);
}

// The records survive, so being hit does not make used actions fresh again.
void CStylishCount::OnDamage() {
  if (InStaffRollRoom()) return;
  static constexpr int32_t kAfterHit[STYLISH_RANK_MAX + 1] = {0, 0, 0, 1, 2, 3, 3, 3};
  if (mRank >= 0 && mRank <= STYLISH_RANK_MAX) mRank = kAfterHit[mRank];
  mPoints = STYLISH_RESTART_POINTS;
}

void CStylishCount::Activate() {
  if (InStaffRollRoom()) return;
  for (SRecord& record : mRecord) {
    if (record.state == STYLISH_RECORD_PENDING) record.state = STYLISH_RECORD_DECAYING;
  }
}

bool CStylishCount::IsFreshAction(uint64_t key) const {
  for (const SRecord& record : mRecord) {
    if (record.state == STYLISH_RECORD_DECAYING && record.key == key) return false;
  }
  return true;
}

void CStylishCount::Remember(uint64_t key, float time, int32_t state, bool keep) {
  // The key is looked for in all busy records before a free one is taken; otherwise the same key
  // could occupy two records.
  for (SRecord& record : mRecord) {
    if (record.state != STYLISH_RECORD_FREE && record.key == key) {
      if (!keep) record = SRecord{state, key, time};
      return;
    }
  }
  SRecord* target = nullptr;
  for (SRecord& record : mRecord) {
    if (record.state == STYLISH_RECORD_FREE) {
      target = &record;
      break;
    }
  }
  if (target == nullptr) {
    // Every record is busy: the one nearest its end, when it ends soon; otherwise the key is dropped.
    for (SRecord& record : mRecord) {
      if (record.time < kReplaceBelow && (target == nullptr || record.time < target->time)) target = &record;
    }
  }
  if (target != nullptr) *target = SRecord{state, key, time};
}

void CStylishCount::AddAverage(float damage, float rate) {
  if (!KernelAssert(mRank >= 0 && mRank <= STYLISH_RANK_MAX, "false", SOURCE, __LINE__)) return;
  // Ranks 0 to 7 weigh 10 to 80 per point of damage. At rank 2, 50 damage at rate 1 adds 1500 to
  // the sum and 50 to the weight, an average of 30 if it is the first hit.
  mSum += static_cast<float>(mRank + 1) * 10.0f * damage * rate;
  mWeight += damage;
  if (mWeight != 0.0f) mAverage = mSum / mWeight;
}

// Restores a stored sum and weight so that later hits go on from them; the average is derived
// again, with 0 for a zero weight.
void CStylishCount::SetAverage(float sum, float weight) {
  mSum = sum;
  mWeight = weight;
  mAverage = weight != 0.0f ? sum / weight : 0.0f;
}

int CStylishCount::GetGrade() const {
  const int set = gSystemData.GetU8(SYSTEM_DATA_CHARACTER) == 3 ? 1 : 0;
  const int mission = GetMissionNo();
  const int difficulty = gSystemData.GetU8(SYSTEM_DATA_DIFFICULTY);
  const int16_t* builtIn = StylishThresholds(set, mission, difficulty);
  // The built-in row is required even when the mission record would override it, so a mission or
  // difficulty outside the table grades 0.
  if (!KernelAssert(builtIn != nullptr, "false", SOURCE, __LINE__)) return 0;
  // The mission's rank record, when the program or the game tables give its style thresholds (in
  // hundredths); otherwise the built-in thresholds.
  int32_t t[4] = {builtIn[0], builtIn[1], builtIn[2], builtIn[3]};
  uint32_t known = 0;
  const MissionRankRecord* record = GetMissionGradeRecord(set, mission, difficulty, &known);
  if (record != nullptr && (known & (1u << RANK_CRITERION_STYLE)) != 0) {
    for (int i = 0; i < 4; ++i) t[i] = record->thresholds[i] / 100;
  }
  // Thresholds run from the highest grade down, t[0] for grade 4 to t[3] for grade 1. With
  // 50/40/30/20 an average of 38 fails 50 and 40 and passes 30, giving grade 2.
  for (int grade = 4; grade >= 1; --grade) {
    if (mAverage >= static_cast<float>(t[4 - grade])) return grade;
  }
  return 0;
}
