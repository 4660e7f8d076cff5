#pragma once
// The unlock announcements after a mission: which extras the player has newly earned. The unlock
// conditions come from the mission results of each difficulty mode and from the palace record;
// each condition not announced before shows its announcement screen from its own file, then the
// rewards it grants are listed as messages. Once read, the conditions are marked announced (the
// fifth progress word) and the reward flags set in the progress flags.
//
// The reward table has 128 rows {condition mask, reward flag bit (-1 none)}; the program carries
// the rows it knows and reads the others from the "[rewards]" section of data2/gametables.txt:
// "row mask flag" (row 0..127, mask of condition bits 0..20, flag -1..127). Without them the
// unnamed rows grant nothing (noted once in the debug log).
#include <cstdint>

struct SLoadOne;
class CUIDExtraInfo;
class GameTablesLine;

constexpr int EXTRA_UNLOCK_COUNT = 21;
constexpr int EXTRA_MESSAGE_MAX = 12;
constexpr int REWARD_ROW_COUNT = 128;
constexpr int32_t EXTRA_INFO_END = 17;

// Condition bits: 2 x mode (+1 for character type 3) all twenty missions cleared in modes 0..4,
// the palace's last floor (10 type 0, 11 the others), modes 1..4 all at rank 4 or 5 (12..15) and
// all at rank 5 (16..19).
enum : int {
  UNLOCK_PALACE = 10,
  UNLOCK_RANK_A = 12,
  UNLOCK_RANK_S = 16,
};
// The palace floor that unlocks the palace extras.
constexpr int EXTRA_PALACE_LAST_FLOOR = 9999;

struct SRewardRow {
  uint32_t mask;  // condition bits
  int32_t flag;   // progress flag bit granted, -1 none
};

// Row n of the reward table (REWARD_ROW_COUNT rows); null outside it.
const SRewardRow* GetRewardRow(int row);
// The message announcing row n, -1 for none.
int32_t GetRewardMessage(int row);
bool RewardParseLine(const GameTablesLine& line);
void RewardReset();

// Progress flag n (0..159) of the system data.
bool IsProgressFlag(int bit);
void SetProgressFlag(int bit);

class CExtraInfo {
 public:
  // The three checks of one mode over missions 1..20.
  struct SModeCheck {
    bool cleared;  // no mission left uncleared
    bool rankA;    // all at rank 4 or 5
    bool rankS;    // all at rank 5
  };

  CExtraInfo() = default;
  virtual ~CExtraInfo() = default;
  CExtraInfo(const CExtraInfo&) = delete;
  CExtraInfo& operator=(const CExtraInfo&) = delete;

  // Collects the new conditions and their messages; true when there is something to announce
  // (then Update runs the announcements from the start).
  bool Check();
  // One step per frame.
  void Update();
  bool IsEnd() const { return mState == EXTRA_INFO_END; }

  void Clear();
  void CollectUnlocks();
  void CollectMessages();
  // Marks the found conditions announced and sets the rewards of every row they touch.
  void Apply();
  SModeCheck CheckMode(int mode) const;

  int32_t GetState() const { return mState; }
  uint32_t GetUnlocks() const { return mUnlock; }
  int GetFileCount() const { return mFileCount; }
  int32_t GetFile(int i) const { return i >= 0 && i < EXTRA_UNLOCK_COUNT ? mFile[i] : -1; }
  int GetMessageCount() const { return mMessageCount; }
  int32_t GetMessage(int i) const { return i >= 0 && i < EXTRA_MESSAGE_MAX ? mMessage[i] : -1; }

 private:
  // The mission results (-1 not cleared, else the rank) of a difficulty mode, by mission number.
  int8_t Result(int mode, int mission) const;
  void AddMessage(int32_t message);
  void RemoveScreen();
  void ReleaseFile();

  int32_t mState = EXTRA_INFO_END;
  uint32_t mUnlock = 0;
  SLoadOne* mpLoadOne = nullptr;
  CUIDExtraInfo* mpScreen = nullptr;
  int32_t mFile[EXTRA_UNLOCK_COUNT] = {};
  uint8_t mFileCount = 0;
  uint8_t mFileIndex = 0;
  int32_t mMessage[EXTRA_MESSAGE_MAX] = {};
  uint8_t mMessageCount = 0;
  uint8_t mMessageIndex = 0;
};
