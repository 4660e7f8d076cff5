#pragma once
// The survival result screen (a work of list 44): the floor reached, the time, the enemies
// defeated, the orbs gained and the orbs paid for the floors, counted up in turn; it keeps the best
// floor and offers a menu of two items. Read and steered as the mission result.
#include "game/ui/result/CUIDResult.h"

class CUIDResultBP : public CUIDResultScreen {
 public:
  static constexpr int kLayouts = 18;
  enum : int { RECORD_FLOOR = 0, RECORD_TIME = 1, RECORD_KILLS = 2, RECORD_ORBS = 3, RECORD_PAID = 4, RECORD_COUNT = 5 };

  // The layout file (file 251), which the screen takes over and releases. Null when there is no
  // memory.
  static CUIDResultBP* Create(SLoadOne* file);

  explicit CUIDResultBP(SLoadOne* file) : CUIDResultScreen(file, 1) {}
  void Move() override;
  void OnExit() override;
  void Draw() override;

  const SUidNumber& GetRecord(int index) const { return mRecord[index]; }
  int32_t GetBand() const { return mBand; }
  CUIDLayout& GetLayout(int index) { return mLayout[index]; }

 private:
  bool SetUp();
  void State0();
  void State2(bool decide);
  void State4(bool decide);
  void State5(bool decide);
  void Place(int record, const SUidNumber& number);

  CUIDLayout mLayout[kLayouts];
  SUidNumber mRecord[RECORD_COUNT];
  float mMenuWait = 0.0f;
  int32_t mBand = -1;
};
