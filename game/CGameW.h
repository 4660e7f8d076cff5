#pragma once
// The mission data object of the running mission.

class CGameW {
 public:
  // Stores the mission's progress into CSystemData.
  void StoreSystemData();
};

// The mission data of the game context; null outside a mission.
CGameW* GameGetMissionData();
