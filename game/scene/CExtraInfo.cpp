/*
 * Finds the unlock conditions that the player's results newly meet, announces them on screen and
 * records what they grant as progress flags in the system data. Check gathers the conditions,
 * their files and their messages without changing any flag. When it returns true, Update is to be
 * called once a frame until the state is EXTRA_INFO_END; it shows the files in turn, then the
 * messages on the last screen, and finally applies the flags. A reward table links conditions to
 * flags, starting from built-in rows that the game tables can add to. Progress bits from 128 up
 * remember which conditions were already announced, so that none is shown twice.
 */
#include "game/scene/CExtraInfo.h"

#include <cstdio>

#include "game/event/CEventMission.h"
#include "game/core/CGameW.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/CSystemData.h"
#include "game/ui/popup/CUIDExtraInfo.h"
#include "game/core/GameDifficulty.h"
#include "game/core/GameFileId.h"
#include "game/core/GameTables.h"
#include "game/ui/UIDCommon.h"
#include "high/text/CMessageMgr.h"
#include "low/KernelAssert.h"
#include "win32/WinDebugLog.h"

namespace {

constexpr const char* kSource = "game/CExtraInfo";

// Indexed by condition bit. The first ten entries are pairs, one pair for each mode 0 to 4: the
// even bit is for character type 0, the odd one for type 3, and both show the same file.
constexpr int32_t UnlockFileTable[EXTRA_UNLOCK_COUNT] = {
    3800, 3800, 3802, 3802, 3808, 3808, 3823, 3823, 3814, 3814, 3829,
    3831, 3804, 3810, 3825, 3816, 3806, 3812, 3827, 3818, 3820,
};

constexpr int kModeCount = 5;
constexpr int kFirstMission = 1;
constexpr int kLastMission = 20;
constexpr int kRankA = 4;
constexpr int kRankS = 5;
// The announced conditions: the fifth progress word.
constexpr int kAnnouncedFirstBit = 128;
constexpr int kProgressBits = 32 * SYSTEM_DATA_FLAG_WORDS;
// One bit for each condition; the shift is valid only while there are fewer than 32 of them.
constexpr uint32_t kConditionMask = (1u << EXTRA_UNLOCK_COUNT) - 1;
constexpr int kFileItemMessages = 4;
// Every message id that GetRewardMessage can return lies in this range, which ReleaseFile drops as
// a whole.
constexpr int kMessageFirst = 20000;
constexpr int kMessageLast = 20100;

// The rows the program knows; named[row] marks them.
struct RewardTable {
  SRewardRow rows[REWARD_ROW_COUNT];
  bool named[REWARD_ROW_COUNT];
};

constexpr RewardTable MakeBuiltInRewards() {
  RewardTable table{};
  // An unnamed row starts with an empty mask and flag -1, so no condition selects it and it grants
  // nothing.
  for (SRewardRow& row : table.rows) row = SRewardRow{0, -1};
  auto name = [&table](int row, uint32_t mask, int32_t flag) {
    table.rows[row] = SRewardRow{mask, flag};
    table.named[row] = true;
  };
  name(0, (1u << 2) | (1u << 3) | (1u << 20), 0);
  name(9, 0xFu | (1u << 10) | (1u << 11), 9);
  for (int row = 32; row <= 47; ++row) name(row, 0x30, row);
  for (int row = 48; row <= 77; ++row) name(row, 0xC, row);
  // One condition for each row: row 96 takes bit 10 and row 105 takes bit 19.
  for (int row = 96; row <= 105; ++row) name(row, 0x400u << (row - 96), row);
  return table;
}
constexpr RewardTable kBuiltInRewards = MakeBuiltInRewards();

RewardTable gRewards = kBuiltInRewards;
bool gRewardsGiven[REWARD_ROW_COUNT] = {};
bool gReportedUnnamed = false;

// Notes once when rows the program does not know were not given by the tables.
void ReportUnnamedRows() {
  if (gReportedUnnamed) return;
  gReportedUnnamed = true;
  int missing = 0;
  for (int row = 0; row < REWARD_ROW_COUNT; ++row) {
    if (!kBuiltInRewards.named[row] && !gRewardsGiven[row]) ++missing;
  }
  if (missing == 0) return;
  char line[160];
  std::snprintf(line, sizeof line,
                "%d reward rows are not given in data2/gametables.txt [rewards]; they grant nothing", missing);
  WinDebugLog(line);
}

// Results are stored as bytes but compared as signed numbers: 255 becomes -1, a mission not
// cleared.
int8_t ToResult(uint8_t stored) { return static_cast<int8_t>(stored); }

}  // namespace

// ---- The reward table ----
void RewardReset() {
  gRewards = kBuiltInRewards;
  for (bool& given : gRewardsGiven) given = false;
  gReportedUnnamed = false;
}

bool RewardParseLine(const GameTablesLine& line) {
  int32_t row = 0;
  int32_t mask = 0;
  int32_t flag = 0;
  // The flag stops at 127 so that a table line cannot set the announced bits from 128 up; -1
  // grants no flag.
  if (line.Count() != 3 || !line.Int(0, 0, REWARD_ROW_COUNT - 1, &row) ||
      !line.Int(1, 0, static_cast<int32_t>(kConditionMask), &mask) || !line.Int(2, -1, kAnnouncedFirstBit - 1, &flag)) {
    return false;
  }
  if (gRewardsGiven[row]) return false;  // given twice
  const SRewardRow given{static_cast<uint32_t>(mask), flag};
  // A row the program knows keeps its values.
  if (kBuiltInRewards.named[row] &&
      (kBuiltInRewards.rows[row].mask != given.mask || kBuiltInRewards.rows[row].flag != given.flag)) {
    return false;
  }
  gRewards.rows[row] = given;
  gRewardsGiven[row] = true;
  return true;
}

const SRewardRow* GetRewardRow(int row) {
  // The tables are read first, so that the report below counts rows as missing only after their
  // lines had a chance to arrive.
  GameTablesRead();
  if (row < 0 || row >= REWARD_ROW_COUNT) return nullptr;
  ReportUnnamedRows();
  return &gRewards.rows[row];
}

int32_t GetRewardMessage(int row) {
  switch (row) {
    case 0: return 20000;
    case 1: return 20001;
    case 2: return 20008;
    case 3: return 20002;
    case 4: return 20003;
    case 8: return -1;
    case 9: return 20004;
    case 11: return 20009;
    case 12: return 20010;
    default: break;
  }
  // Rows not listed above go by range: up to 23, then 24 to 29, then the rest. Row 8 is listed
  // with -1, so it can be granted without a message.
  if (row < 0 || row >= REWARD_ROW_COUNT) return -1;
  if (row <= 23) return 20005;
  if (row <= 29) return 20006;
  return 20007;
}

// ---- Progress flags ----
bool IsProgressFlag(int bit) {
  if (bit < 0 || bit >= kProgressBits) return false;
  // Flags are packed 32 to a word of four bytes: bit 130 is bit 2 of word 4, at byte offset 16. A
  // flag of -1 was answered with false above.
  const auto word = static_cast<uint32_t>(gSystemData.GetI32(SYSTEM_DATA_FLAGS + 4 * (bit / 32)));
  return (word >> (bit % 32) & 1u) != 0;
}

void SetProgressFlag(int bit) {
  // Rows with flag -1 reach this call from Apply and must do nothing.
  if (bit < 0 || bit >= kProgressBits) return;
  const int offset = SYSTEM_DATA_FLAGS + 4 * (bit / 32);
  const auto word = static_cast<uint32_t>(gSystemData.GetI32(offset));
  gSystemData.SetI32(offset, static_cast<int32_t>(word | 1u << (bit % 32)));
}

// ---- Conditions ----
void CExtraInfo::Clear() {
  mUnlock = 0;
  for (int32_t& file : mFile) file = -1;
  for (int32_t& message : mMessage) message = -1;
  mFileCount = 0;
  mFileIndex = 0;
  mMessageCount = 0;
  mMessageIndex = 0;
}

int8_t CExtraInfo::Result(int mode, int mission) const {
  const int played =
      DifficultyToModeNo(gSystemData.GetU8(SYSTEM_DATA_DIFFICULTY), gSystemData.GetU8(SYSTEM_DATA_ONE_HIT));
  const CGameW* gameW = GameGetMissionData();
  // For the mode being played the running game's own results are used; other modes, or a call
  // without mission data, read the system data.
  if (mode == played && gameW != nullptr) return ToResult(gameW->mMissionResult[mission]);
  return ToResult(gSystemData.GetU8(SYSTEM_DATA_RESULTS + SYSTEM_DATA_RESULT_COLUMNS * mode + mission));
}

CExtraInfo::SModeCheck CExtraInfo::CheckMode(int mode) const {
  SModeCheck check{true, true, true};
  for (int mission = kFirstMission; mission <= kLastMission; ++mission) {
    const int result = Result(mode, mission);
    if (!KernelAssert(result >= -1 && result <= kRankS, "false", kSource, __LINE__)) continue;
    // The three tests are independent, and -1 fails all of them. Nineteen results of 5 and one of
    // 4 leave cleared and rankA true but rankS false.
    if (result == -1) check.cleared = false;
    if (result < kRankA) check.rankA = false;
    if (result != kRankS) check.rankS = false;
  }
  return check;
}

void CExtraInfo::CollectUnlocks() {
  const int type = gSystemData.GetU8(SYSTEM_DATA_CHARACTER);
  uint32_t found = 0;
  if (gSystemData.GetU8(SYSTEM_DATA_PALACE_MODE) != 0) {
    const CGameW* gameW = GameGetMissionData();
    const CEventMission* event = gameW != nullptr ? gameW->mpEventMission : nullptr;
    if (event != nullptr && event->GetPalaceCounter() >= EXTRA_PALACE_LAST_FLOOR) {
      found |= 1u << (type == 0 ? UNLOCK_PALACE : UNLOCK_PALACE + 1);
    } else if (gSystemData.GetI16(SYSTEM_DATA_PALACE_FLOOR) == EXTRA_PALACE_LAST_FLOOR) {
      const int bit = type == 0 ? UNLOCK_PALACE : (type == 3 ? UNLOCK_PALACE + 1 : -1);
      if (bit >= 0 && !IsProgressFlag(kAnnouncedFirstBit + bit)) found |= 1u << bit;
    }
  } else {
    for (int mode = 0; mode < kModeCount; ++mode) {
      const SModeCheck check = CheckMode(mode);
      if (check.cleared && type == 0) found |= 1u << (2 * mode);
      if (check.cleared && type == 3) found |= 1u << (2 * mode + 1);
      // Mode 0 has no rank conditions, so modes 1 to 4 map to four bits in a row through mode - 1.
      // The rank conditions hold for any character type.
      if (mode == 0) continue;
      if (check.rankA) found |= 1u << (UNLOCK_RANK_A + mode - 1);
      if (check.rankS) found |= 1u << (UNLOCK_RANK_S + mode - 1);
    }
  }
  for (int bit = 0; bit < EXTRA_UNLOCK_COUNT; ++bit) {
    if ((found >> bit & 1u) == 0) continue;
    // Conditions announced before are dropped here, so mUnlock, the file list and Apply see only
    // new ones.
    if (IsProgressFlag(kAnnouncedFirstBit + bit)) {
      found &= ~(1u << bit);
    } else {
      mFile[mFileCount++] = UnlockFileTable[bit];
    }
  }
  mUnlock = found;
}

void CExtraInfo::AddMessage(int32_t message) {
  for (int i = 0; i < mMessageCount; ++i) {
    // Many rows share one message, such as 48 to 77 with 20007; it is kept once, at the place
    // where it first came up.
    if (mMessage[i] == message) return;
  }
  if (KernelAssert(mMessageCount < EXTRA_MESSAGE_MAX, "mMessageNum < EXTRA_MESSAGE_MAX", kSource, __LINE__)) {
    mMessage[mMessageCount++] = message;
  }
}

void CExtraInfo::CollectMessages() {
  for (int bit = 0; bit < EXTRA_UNLOCK_COUNT; ++bit) {
    if ((mUnlock >> bit & 1u) == 0) continue;
    for (int row = 0; row < REWARD_ROW_COUNT; ++row) {
      const SRewardRow* reward = GetRewardRow(row);
      // Rows whose flag is already set bring no message. With the built-in rows and all flags
      // clear, bit 2 alone gives 20000 (row 0), 20004 (row 9) and 20007 (rows 48 to 77).
      if ((reward->mask >> bit & 1u) == 0 || IsProgressFlag(reward->flag)) continue;
      const int32_t message = GetRewardMessage(row);
      if (message >= 0) AddMessage(message);
    }
  }
}

bool CExtraInfo::Check() {
  // The collectors append to the lists, so the counts must be back at 0; CollectMessages needs the
  // mUnlock that CollectUnlocks leaves.
  Clear();
  CollectUnlocks();
  CollectMessages();
  mState = 0;
  return mFileCount > 0 && mMessageCount > 0;
}

void CExtraInfo::Apply() {
  for (int bit = 0; bit < EXTRA_UNLOCK_COUNT; ++bit) {
    if ((mUnlock >> bit & 1u) == 0) continue;
    // Works from the mUnlock of the last Check, so nothing may clear it before the announcements
    // end. Rewards are set for every matching row, including those without a message.
    SetProgressFlag(kAnnouncedFirstBit + bit);
    for (int row = 0; row < REWARD_ROW_COUNT; ++row) {
      const SRewardRow* reward = GetRewardRow(row);
      if ((reward->mask >> bit & 1u) != 0) SetProgressFlag(reward->flag);
    }
  }
}

// ---- The announcements ----
void CExtraInfo::RemoveScreen() {
  if (mpScreen != nullptr) mpScreen->RequestKill();
  mpScreen = nullptr;
}

void CExtraInfo::ReleaseFile() {
  // The pointer may be null when the load could not be started; the message range is released all
  // the same.
  if (mpLoadOne != nullptr && !gLoadCtrl.ReleaseLoadOne(mpLoadOne)) KernelAssert(false, "false", kSource, __LINE__);
  mpLoadOne = nullptr;
  gMessageMgr.ReleaseRange(kMessageFirst, kMessageLast);
}

void CExtraInfo::Update() {
  const uint16_t pressed = UidPadTrg();
  const bool answered = UidIsDecide(pressed) || UidIsCancel(pressed);
  // Each call handles one state. States 1 to 7 repeat for every file but the last, 8 to 12 show
  // the messages on the last file's screen, and 13 to 16 clean up.
  switch (mState) {
    case 0:
      if (mFileCount == 0 || mMessageCount == 0) {
        KernelAssert(false, "false", kSource, __LINE__);
        mState = EXTRA_INFO_END;
        break;
      }
      mState = 1;
      break;
    case 1:
      mpLoadOne = gLoadCtrl.LoadFileById(mFile[mFileIndex], 0, LANGUAGE_CURRENT);
      if (!KernelAssert(mpLoadOne != nullptr, "mpLoadOne", kSource, __LINE__)) {
        mState = 13;
        break;
      }
      mState = 2;
      break;
    case 2: {
      if (mpLoadOne->state != LD_STATE_LOADED) break;
      uint32_t size = 0;
      void* text = mpLoadOne->GetChunk(kFileItemMessages, &size);
      if (text != nullptr) gMessageMgr.Entry(static_cast<char*>(text), size);
      mpScreen = text != nullptr ? CUIDExtraInfo::Create(mpLoadOne) : nullptr;
      if (!KernelAssert(mpScreen != nullptr, "mpUIDExtraInfo", kSource, __LINE__)) {
        mState = 13;
        break;
      }
      mState = 3;
      break;
    }
    case 3:
      if (!answered) break;
      ++mFileIndex;
      // With two files, the first answer closes the screen and goes on to load the second; the
      // second answer keeps its screen open for the messages.
      if (mFileIndex >= mFileCount) {
        mpScreen->mKeepOpen = 1;
        mState = 8;
      } else {
        mpScreen->mCloseRequest = 1;
        mState = 4;
      }
      break;
    case 4:
      if (mpScreen->mPhase < UID_EXTRA_INFO_CLOSED) break;
      RemoveScreen();
      mState = 5;
      break;
    // Idle frames: the file the screen was made from is released three updates after the screen
    // was asked to go. States 14 and 15 do the same at the end.
    case 5:
    case 6:
      ++mState;
      break;
    case 7:
      ReleaseFile();
      mState = 1;
      break;
    case 8:
      // A screen that could not be set up has ended at once: nothing more to show on it.
      if (mpScreen->mPhase >= UID_EXTRA_INFO_CLOSED) {
        mState = 13;
      } else if (mpScreen->mMessageReady != 0) {
        mState = 9;
      }
      break;
    case 9: {
      int slot = 0;
      while (slot < UID_EXTRA_INFO_SLOTS && mpScreen->mMessage[slot] != -1) ++slot;
      // A slot of -1 is free. When none is left, the remaining messages are skipped and the screen
      // waits for its closing answer.
      if (!KernelAssert(slot < UID_EXTRA_INFO_SLOTS, "false", kSource, __LINE__)) {
        mState = 11;
        break;
      }
      mpScreen->mMessage[slot] = mMessage[mMessageIndex];
      mpScreen->mNewMessage = 1;
      mState = 10;
      break;
    }
    case 10:
      if (mpScreen->mPhase >= UID_EXTRA_INFO_CLOSED) {
        mState = 13;
        break;
      }
      // The next message waits until the screen has taken this one and is no longer busy.
      if (mpScreen->mNewMessage != 0 || mpScreen->mBusy != 0) break;
      ++mMessageIndex;
      mState = mMessageIndex >= mMessageCount ? 11 : 9;
      break;
    case 11:
      if (!answered) break;
      mpScreen->mKeepOpen = 0;
      mpScreen->mCloseRequest = 1;
      mState = 12;
      break;
    case 12:
      if (mpScreen->mPhase >= UID_EXTRA_INFO_CLOSED) mState = 13;
      break;
    case 13:
      // Failures arrive here too, perhaps with no file or no screen. A load still under way is
      // waited for, so that ReleaseFile does not meet it halfway.
      if (mpLoadOne != nullptr && mpLoadOne->state != LD_STATE_LOADED && mpLoadOne->state != LD_STATE_FREE) break;
      RemoveScreen();
      mState = 14;
      break;
    case 14:
    case 15:
      ++mState;
      break;
    case 16:
      ReleaseFile();
      // Reached after a failed load or screen as well, so the player receives the rewards even if
      // the announcement could not be shown.
      Apply();
      mState = EXTRA_INFO_END;
      break;
    case EXTRA_INFO_END:
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
}
