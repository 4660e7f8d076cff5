/*
 * Keeps one rank record for each character group, mission and difficulty, and runs the mission's
 * difficulty value from it. MissionRankReset fills the table with built-in records,
 * MissionRankParseLine then lays table lines over them, and the two getters call GameTablesRead
 * before they hand out a pointer into that table. CDifficult::Set copies start, maximum and rate
 * out of such a record; after that Update raises the value and Down lowers it. The order matters:
 * a reset after parsing discards what the lines gave, and parsing without one leaves the shared
 * item, overall and bonus values at zero.
 */
#include "game/core/CDifficult.h"

#include <algorithm>

#include "game/core/CAppli.h"
#include "game/core/CEventMissionLight.h"
#include "game/core/CGameMediator.h"
#include "game/player/CStylishCount.h"
#include "game/core/CSystemData.h"
#include "game/core/GameTables.h"
#include "high/work/CWorkRate.h"

namespace {

// The flags are separate because a record can be half known. Group 1, mission 1, difficulty 0 has
// built-in thresholds but no start, maximum or rate, so until a line supplies them it can be
// graded yet GetMissionRankRecord returns null for it.
struct RankEntry {
  MissionRankRecord record;
  bool head;       // the difficulty values are known
  bool fromFile;   // a line of the tables gave the record
  uint32_t known;  // criteria whose thresholds are known
};
struct RankTable {
  RankEntry entries[RANK_GROUP_COUNT][RANK_MISSION_COUNT][RANK_DIFFICULTY_COUNT];
};
RankTable gRank;

constexpr uint32_t Bit(int criterion) { return 1u << criterion; }
// The criteria that both line forms supply; damage comes only with the longer form, and the item
// thresholds are built in.
constexpr uint32_t kLineCriteria = Bit(RANK_CRITERION_TIME) | Bit(RANK_CRITERION_ORBS) | Bit(RANK_CRITERION_STYLE);

// Start, maximum and rate that the program knows (character group 0).
struct KnownRank {
  int mission;
  int difficulty;
  float start;
  float maximum;
  float rate;
};
// A rate of 0 makes the per-frame step 0. For mission 21 the value therefore leaves 300 only
// through Down or through the palace branch of Update, whose result is capped at 1000.
constexpr KnownRank kKnownRanks[] = {
    {1, 0, 100.0f, 200.0f, 0.0028f},  {1, 4, 800.0f, 1000.0f, 0.0056f}, {5, 0, 140.0f, 290.0f, 0.0009f},
    {20, 0, 600.0f, 600.0f, 0.0f},    {20, 4, 1200.0f, 1200.0f, 0.0f},  {21, 0, 300.0f, 1000.0f, 0.0f},
    {21, 1, 300.0f, 1000.0f, 0.0f},   {21, 2, 300.0f, 1000.0f, 0.0f},   {21, 3, 300.0f, 1000.0f, 0.0f},
    {21, 4, 300.0f, 1000.0f, 0.0f},
};

// Thresholds that the program knows: time, orbs, style and damage.
struct KnownThresholds {
  int group;
  int mission;
  int difficulty;
  int32_t time[4];
  int32_t orbs[4];
  int32_t style[4];
  int32_t damage[4];
};
constexpr KnownThresholds kKnownThresholds[] = {
    {0, 1, 0, {110, 140, 200, 220}, {500, 350, 250, 200}, {4000, 3000, 2500, 2000}, {1, 1000, 2000, 3000}},
    {0, 1, 2, {140, 210, 240, 310}, {1800, 1400, 1000, 600}, {5000, 4000, 3000, 2000}, {1, 1000, 2000, 3000}},
    {0, 1, 4, {300, 340, 500, 600}, {3900, 2500, 2000, 1500}, {5000, 4000, 3000, 2000}, {1, 5000, 10000, 15000}},
    {0, 20, 0, {200, 230, 300, 330}, {-1, -2, -3, -4}, {2500, 2000, 1500, 1000}, {3000, 7000, 10000, 13000}},
    {0, 20, 4, {800, 1100, 1300, 1500}, {-1, -2, -3, -4}, {2500, 2000, 1500, 1000}, {1, 30000, 60000, 90000}},
    {1, 1, 0, {110, 140, 200, 220}, {500, 350, 250, 200}, {2500, 2000, 1500, 1000}, {1, 1000, 2000, 3000}},
};

const KnownRank* FindKnownRank(int group, int mission, int difficulty) {
  for (const KnownRank& known : kKnownRanks) {
    if (group == 0 && known.mission == mission && known.difficulty == difficulty) return &known;
  }
  return nullptr;
}

const KnownThresholds* FindKnownThresholds(int group, int mission, int difficulty) {
  for (const KnownThresholds& known : kKnownThresholds) {
    if (known.group == group && known.mission == mission && known.difficulty == difficulty) return &known;
  }
  return nullptr;
}

bool SameValues(const int32_t* a, const int32_t* b, int count) {
  for (int i = 0; i < count; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

void CopyValues(int32_t* out, const int32_t* in, int count) {
  for (int i = 0; i < count; ++i) out[i] = in[i];
}

// The built-in record: the shared values, and what the program knows of its own.
RankEntry BuiltInEntry(int group, int mission, int difficulty) {
  RankEntry entry{};
  MissionRankRecord& r = entry.record;
  CopyValues(r.items, RANK_ITEM_THRESHOLDS, 4);
  for (int i = 0; i < 4; ++i) r.overall[i] = RANK_OVERALL_THRESHOLDS[i];
  CopyValues(r.rankBonus, RANK_BONUS, 5);
  r.missionBonus = RANK_MISSION_BONUS[mission];
  // Item thresholds are shared by all records, so this bit is set even when nothing else is known.
  entry.known = Bit(RANK_CRITERION_ITEMS);
  if (const KnownRank* known = FindKnownRank(group, mission, difficulty)) {
    r.start = known->start;
    r.maximum = known->maximum;
    r.rate = known->rate;
    entry.head = true;
  }
  if (const KnownThresholds* known = FindKnownThresholds(group, mission, difficulty)) {
    CopyValues(r.results, known->time, 4);
    CopyValues(r.results + 4, known->orbs, 4);
    CopyValues(r.thresholds, known->style, 4);
    CopyValues(r.damage, known->damage, 4);
    entry.known |= kLineCriteria | Bit(RANK_CRITERION_DAMAGE);
  } else if (const int16_t* style = StylishThresholds(group, mission, difficulty)) {
    // The style counter grades against every record's style thresholds (in whole units of the
    // average): the mission's result grades against the same, in hundredths.
    for (int i = 0; i < 4; ++i) r.thresholds[i] = int32_t{style[i]} * 100;
    entry.known |= Bit(RANK_CRITERION_STYLE);
  }
  return entry;
}

// Multipliers of the rise by style grade 0..4.
constexpr float kGradeFactor[5] = {1.0f, 1.0f, 1.5f, 3.0f, 5.0f};
constexpr float kPalaceFactor = 0.0777778f;  // 7/90: counter 9000 gives 1000
constexpr float kPalaceBase = 300.0f;

// Any missing link, such as no game context outside a room, counts as grade 0. The clamp keeps the
// result a valid index into the five entries of kGradeFactor.
int StyleGrade() {
  const CGameMediator* context = GetGameContext();
  CPlayer* player = context != nullptr ? context->mpPlayer[PL_MAIN] : nullptr;
  const CStylishCount* style = player != nullptr ? player->GetStylishCount() : nullptr;
  const int grade = style != nullptr ? style->GetGrade() : 0;
  return std::clamp(grade, 0, 4);
}

int PalaceCounter() {
  const CGameMediator* context = GetGameContext();
  return context != nullptr && context->mpEvent != nullptr ? context->mpEvent->GetPalaceCounter() : 0;
}

}  // namespace

const MissionRankRecord* GetMissionRankRecord(int group, int mission, int difficulty) {
  GameTablesRead();
  if (group < 0 || group >= RANK_GROUP_COUNT || mission < 0 || mission >= RANK_MISSION_COUNT || difficulty < 0 ||
      difficulty >= RANK_DIFFICULTY_COUNT) {
    return nullptr;
  }
  const RankEntry& entry = gRank.entries[group][mission][difficulty];
  return entry.head ? &entry.record : nullptr;
}

const MissionRankRecord* GetMissionGradeRecord(int group, int mission, int difficulty, uint32_t* known) {
  GameTablesRead();
  // Cleared before the range check, so a caller that gets null also reads no known criteria.
  if (known != nullptr) *known = 0;
  if (group < 0 || group >= RANK_GROUP_COUNT || mission < 0 || mission >= RANK_MISSION_COUNT || difficulty < 0 ||
      difficulty >= RANK_DIFFICULTY_COUNT) {
    return nullptr;
  }
  const RankEntry& entry = gRank.entries[group][mission][difficulty];
  if (known != nullptr) *known = entry.known;
  return &entry.record;
}

// All checks come before the first write to the table, so a refused line leaves its record as it
// was.
bool MissionRankParseLine(const GameTablesLine& line) {
  int32_t group = 0;
  int32_t mission = 0;
  int32_t difficulty = 0;
  float head[3] = {};
  // Three indices, three difficulty values and twelve thresholds make 18 fields; four damage
  // thresholds make 22.
  const bool withDamage = line.Count() == 22;
  if ((line.Count() != 18 && !withDamage) || !line.Int(0, 0, RANK_GROUP_COUNT - 1, &group) ||
      !line.Int(1, 0, RANK_MISSION_COUNT - 1, &mission) || !line.Int(2, 0, RANK_DIFFICULTY_COUNT - 1, &difficulty) ||
      !line.Float(3, &head[0]) || !line.Float(4, &head[1]) || !line.Float(5, &head[2])) {
    return false;
  }
  int32_t values[16] = {};
  const int valueCount = withDamage ? 16 : 12;
  for (int i = 0; i < valueCount; ++i) {
    if (!line.Int(6 + i, INT32_MIN, INT32_MAX, &values[i])) return false;
  }
  RankEntry& entry = gRank.entries[group][mission][difficulty];
  // The first accepted line for a record wins; a duplicate is refused, even with equal values.
  if (entry.fromFile) return false;
  if (const KnownRank* known = FindKnownRank(group, mission, difficulty)) {
    // The comparison is exact, so a line must give numbers that parse to the very same floats as
    // the built-in ones.
    if (known->start != head[0] || known->maximum != head[1] || known->rate != head[2]) return false;
  }
  if (const KnownThresholds* known = FindKnownThresholds(group, mission, difficulty)) {
    if (!SameValues(values, known->time, 4) || !SameValues(values + 4, known->orbs, 4) ||
        !SameValues(values + 8, known->style, 4) || (withDamage && !SameValues(values + 12, known->damage, 4))) {
      return false;
    }
  }
  MissionRankRecord& r = entry.record;
  r.start = head[0];
  r.maximum = head[1];
  r.rate = head[2];
  CopyValues(r.results, values, 8);
  CopyValues(r.thresholds, values + 8, 4);
  // Bits are added, not assigned: an 18-field line must keep the item bit and any built-in damage
  // bit, whose thresholds it leaves in place.
  entry.known |= kLineCriteria;
  if (withDamage) {
    CopyValues(r.damage, values + 12, 4);
    entry.known |= Bit(RANK_CRITERION_DAMAGE);
  }
  entry.head = true;
  entry.fromFile = true;
  return true;
}

void MissionRankReset() {
  for (int group = 0; group < RANK_GROUP_COUNT; ++group) {
    for (int mission = 0; mission < RANK_MISSION_COUNT; ++mission) {
      for (int difficulty = 0; difficulty < RANK_DIFFICULTY_COUNT; ++difficulty) {
        // Replacing the whole entry also clears fromFile, so the same lines can be accepted again
        // afterwards.
        gRank.entries[group][mission][difficulty] = BuiltInEntry(group, mission, difficulty);
      }
    }
  }
}

// With the maximum at 0 too, Update cannot lift the value above 0 until Set or Reset has run.
void CDifficult::Init() {
  mValue = 0.0f;
  mLevel = 0.0f;
  mRate = 0.0f;
  mMaximum = 0.0f;
  mFloor = 0.0f;
}

void CDifficult::Reset() {
  mRate = 0.001f;
  mValue = 100.0f;
  mLevel = 100.0f;
  mMaximum = 110.0f;
  mFloor = 0.0f;
}

// The record is only read here, so later changes to the table do not affect a mission already set
// up.
void CDifficult::Set(const MissionRankRecord* record) {
  if (record == nullptr) {
    Reset();
    return;
  }
  mValue = record->start;
  mLevel = record->start;
  mRate = record->rate;
  mMaximum = record->maximum;
  mFloor = std::max(record->start - 100.0f, 0.0f);
}

// The level remembers the start less the deaths so far, and the value drops back to it, losing the
// whole rise since. From a start of 140 the floor is 40: the first call gives 120, the fifth 40,
// and further calls stay there.
void CDifficult::Down() {
  mLevel -= 20.0f;
  if (mLevel < mFloor) mLevel = mFloor;
  mValue = mLevel;
}

void CDifficult::Update() {
  // At work rate 1 and rate 0.0028, grade 4 adds 0.014 a frame, so climbing from 100 to 200 takes
  // about 7,143 frames; grades 0 and 1 need five times as long.
  const float step = gWorkRate.mRate[0] * mRate * kGradeFactor[StyleGrade()];
  if (gSystemData.GetU8(SYSTEM_DATA_PALACE_MODE) == 1) {
    // Here the value is recomputed from the counter each frame instead of accumulated, so a drop
    // made by Down lasts only until the next update. A counter of 4500 gives 650, and a missing
    // context or event gives 300.
    mValue = static_cast<float>(PalaceCounter()) * kPalaceFactor + kPalaceBase;
  } else {
    mValue += step;
  }
  // The cap covers both branches.
  mValue = std::min(mValue, mMaximum);
}
