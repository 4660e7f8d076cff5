#include "game/core/CDifficult.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "game/core/CAppli.h"
#include "game/event/CEventMission.h"
#include "game/core/CGameMediator.h"
#include "game/player/CStylishCount.h"
#include "game/core/CSystemData.h"
#include "game/core/GameTables.h"
#include "high/work/CWorkRate.h"

namespace {

struct RankTable {
  MissionRankRecord records[RANK_GROUP_COUNT][RANK_MISSION_COUNT][RANK_DIFFICULTY_COUNT];
  bool given[RANK_GROUP_COUNT][RANK_MISSION_COUNT][RANK_DIFFICULTY_COUNT];
};
RankTable gRank;

// Start, maximum and rate that the program knows (character group 0); the file gives their result
// values and style thresholds, and the other records whole.
struct KnownRank {
  int mission;
  int difficulty;
  float start;
  float maximum;
  float rate;
};
constexpr KnownRank kKnownRanks[] = {
    {1, 0, 100.0f, 200.0f, 0.0028f},  {1, 4, 800.0f, 1000.0f, 0.0056f}, {5, 0, 140.0f, 290.0f, 0.0009f},
    {20, 0, 600.0f, 600.0f, 0.0f},    {20, 4, 1200.0f, 1200.0f, 0.0f},  {21, 0, 300.0f, 1000.0f, 0.0f},
    {21, 1, 300.0f, 1000.0f, 0.0f},   {21, 2, 300.0f, 1000.0f, 0.0f},   {21, 3, 300.0f, 1000.0f, 0.0f},
    {21, 4, 300.0f, 1000.0f, 0.0f},
};

// Multipliers of the rise by style grade 0..4.
constexpr float kGradeFactor[5] = {1.0f, 1.0f, 1.5f, 3.0f, 5.0f};
constexpr float kPalaceFactor = 0.0777778f;  // 7/90: counter 9000 gives 1000
constexpr float kPalaceBase = 300.0f;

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
  if (gRank.given[group][mission][difficulty]) return &gRank.records[group][mission][difficulty];
  // Without the file's record a known one stands alone: its result values and thresholds are 0.
  static const auto known = [] {
    std::array<MissionRankRecord, std::size(kKnownRanks)> records{};
    for (size_t i = 0; i < records.size(); ++i) {
      records[i].start = kKnownRanks[i].start;
      records[i].maximum = kKnownRanks[i].maximum;
      records[i].rate = kKnownRanks[i].rate;
    }
    return records;
  }();
  for (size_t i = 0; i < known.size(); ++i) {
    if (group == 0 && kKnownRanks[i].mission == mission && kKnownRanks[i].difficulty == difficulty) return &known[i];
  }
  return nullptr;
}

bool MissionRankParseLine(const GameTablesLine& line) {
  int32_t group = 0;
  int32_t mission = 0;
  int32_t difficulty = 0;
  MissionRankRecord record{};
  if (line.Count() != 18 || !line.Int(0, 0, RANK_GROUP_COUNT - 1, &group) ||
      !line.Int(1, 0, RANK_MISSION_COUNT - 1, &mission) || !line.Int(2, 0, RANK_DIFFICULTY_COUNT - 1, &difficulty) ||
      !line.Float(3, &record.start) || !line.Float(4, &record.maximum) || !line.Float(5, &record.rate)) {
    return false;
  }
  for (int i = 0; i < 8; ++i) {
    if (!line.Int(6 + i, INT32_MIN, INT32_MAX, &record.results[i])) return false;
  }
  for (int i = 0; i < 4; ++i) {
    if (!line.Int(14 + i, INT32_MIN, INT32_MAX, &record.thresholds[i])) return false;
  }
  if (gRank.given[group][mission][difficulty]) return false;
  for (const KnownRank& known : kKnownRanks) {
    if (group == 0 && known.mission == mission && known.difficulty == difficulty &&
        (known.start != record.start || known.maximum != record.maximum || known.rate != record.rate)) {
      return false;
    }
  }
  gRank.records[group][mission][difficulty] = record;
  gRank.given[group][mission][difficulty] = true;
  return true;
}

void MissionRankReset() { gRank = RankTable{}; }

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

void CDifficult::Down() {
  mLevel -= 20.0f;
  if (mLevel < mFloor) mLevel = mFloor;
  mValue = mLevel;
}

void CDifficult::Update() {
  const float step = gWorkRate.mRate[0] * mRate * kGradeFactor[StyleGrade()];
  if (gSystemData.GetU8(SYSTEM_DATA_PALACE_MODE) == 1) {
    mValue = static_cast<float>(PalaceCounter()) * kPalaceFactor + kPalaceBase;
  } else {
    mValue += step;
  }
  mValue = std::min(mValue, mMaximum);
}
