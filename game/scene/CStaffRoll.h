#pragma once
// The credits roll of the staff-roll room (a work of list 44): while the player fights on, pages
// of credit lines (page files 4501 to 4535 in the current language) appear at fixed times, each
// a page screen in one of three slots. The event script sets its requests: the fade to black,
// the final page (file 4536) after the fade, and the end.
//
// The program knows each page's file, display time and position; the start times (frames since
// the roll began) come from the "[staff-roll]" section of data2/gametables.txt, one line
// "page start" with a page 1..35 and a start in 0..1000000 frames. The roll stops at the first
// page without a start time: without the section it shows no pages (noted once in the debug
// log).
#include <cstdint>

#include "high/work/CWork.h"

class CUIDStaffRoll;
class GameTablesLine;
struct SLoadOne;

constexpr int STAFF_ROLL_PAGE_NUM = 35;
constexpr int STAFF_ROLL_SLOT_NUM = 3;
constexpr int STAFF_ROLL_FIRST_FILE = 4501;
constexpr int STAFF_ROLL_FINAL_FILE = 4536;

// One entry of the page table (16 bytes).
struct SStaffRollPage {
  float start;        // +0: frames since the roll began; -1 ends the table
  int32_t file;       // +4: logical file number
  float displayTime;  // +8: frames; -1 until told to close
  int32_t position;   // +12: 0, 1 or 2; -1 no page
};
static_assert(sizeof(SStaffRollPage) == 16);

// Page i (0-based) of the table; the entry past the last page ends it (start -1).
SStaffRollPage GetStaffRollPage(int index);

bool StaffRollParseLine(const GameTablesLine& line);
void StaffRollReset();

class CStaffRoll : public CWork {
 public:
  static constexpr int LIST = 44;

  // The credits roll work keeping the value; null when there is no memory.
  static CStaffRoll* Create(int value);

  explicit CStaffRoll(int value) : mValue(value) {}

  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override {}

  uint8_t GetState() const { return mStep[0]; }
  int32_t GetPageIndex() const { return mPageIndex; }
  int32_t GetFadeLevel() const { return mFadeLevel; }
  CUIDStaffRoll* GetSlot(int slot) const { return mpSlot[slot]; }

  uint8_t mFadeReq = 0;       // fade the screen to black
  uint8_t mEndReq = 0;        // end the roll
  uint8_t mFinalPageReq = 0;  // show the final page after the fade

 private:
  // Requests a page file in the current language into the record (through heap 2).
  static SLoadOne* RequestPage(int file);
  static bool IsSettled(const SLoadOne* record);
  void ShowPage();
  void CheckSlots();

  int32_t mValue;
  SLoadOne* mpPageFile = nullptr;  // the file being loaded for the next page
  CUIDStaffRoll* mpSlot[STAFF_ROLL_SLOT_NUM] = {};
  float mTime = 0.0f;
  int32_t mPageIndex = 0;
  int32_t mFadeLevel = 0;  // 0..128
};
