#pragma once
// The mission data object of the running mission.
#include <cstdint>

class CGameBgmMgr;

// Item ids: a count per id in the mission record.
constexpr int ITEM_ID_NUM = 62;
enum : int {
  ITEM_GOLD_ORB = 5,
  ITEM_YELLOW_ORB = 6,
};

// Bits that mark the continue dialog's hint as shown (once per game).
constexpr uint32_t GAMEW_PROGRESS_CONTINUE_HINT = 0x100000;
constexpr uint8_t GAMEW_PROGRESS_BYTE_CONTINUE_HINT = 0x01;

class CGameW {
 public:
  // Stores the mission's progress into CSystemData.
  void StoreSystemData();

  CGameBgmMgr* mpBgmMgr = nullptr;      // the mission's music manager
  // The mission record.
  int32_t mRedOrbs = 0;
  uint8_t mItemCount[ITEM_ID_NUM] = {};
  uint32_t mProgressWord = 0;
  uint8_t mProgressByte = 0;
  int32_t mItemUseTotal = 0;            // items used: 200 or 400 a pickup, 500 an orb at the continue dialog
};

// The mission data of the game context; null outside a mission.
CGameW* GameGetMissionData();
