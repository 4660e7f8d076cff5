#pragma once
// The unlock announcement screen (a work of list 44): one announcement page from its file, then,
// when asked, the list of rewards as messages put into its slots one at a time.
#include <cstdint>

#include "high/work/CWork.h"

struct SLoadOne;

constexpr int UID_EXTRA_INFO_SLOTS = 12;
// The screen's step once it has closed.
constexpr int32_t UID_EXTRA_INFO_CLOSED = 10;

class CUIDExtraInfo : public CWork {
 public:
  // The announcement's file (its messages registered); null when the screen cannot be made.
  static CUIDExtraInfo* Create(SLoadOne* file);

  void Move() override {}
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override {}

  int32_t mPhase = 0;             // UID_EXTRA_INFO_CLOSED once closed
  uint8_t mCloseRequest = 0;      // 1: close
  uint8_t mKeepOpen = 0;          // 1: turn from the announcement to the reward list
  uint8_t mMessageReady = 0;      // 1: the reward list takes messages
  uint8_t mNewMessage = 0;        // raised with a filled slot; the screen clears it once taken
  uint8_t mBusy = 0;              // 1 while a message is being shown in
  int32_t mMessage[UID_EXTRA_INFO_SLOTS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};  // -1 free
};
