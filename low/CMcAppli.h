#pragma once
// The game's side of saving: registers the save layout with the card library, runs its
// start-up check, save and load jobs, turns each job status into a message number and
// cursors for the memory-card screens, answers the questions from the pad, loads the icon
// files when the save is created, and converts between the game data and the save blocks.
//
// Save header (308 bytes; CSystemData offsets in brackets):
//   0 u32 0, 4 u32 [4], 8 5 x u32 [16] [20] [24] [28] [32], 28 CConfigData bytes 0..39,
//   68 CConfigData bytes 40..41, 70..305 zero.
// Slot header (56 bytes):
//   0 u8 1, 1..3 save date year month day (BCD), 4..6 play time hours % 100, minutes,
//   seconds, 7 cleared mark, 8 i32 [40], 12 i32 [44], 16 i32 [48], 20 [52], 21 [53],
//   22 secret flags set, 23 completion mark, 24 i32 [256], 28 i32 table entry [260 + 4 x [256]],
//   32..34 save time hour minute second (BCD), 35 [56], 36 [57], 38 i16 [66], 40..53 zero.
// Slot data (1,800 bytes):
//   0 [54], 1 [55], 4 i32 [76], 8 [80..139], 68 i16 [140], 70 i32 [142], 74 i32 [146],
//   80 84 88 i32 [152] [156] [160], 92 [168..339], 264 [340..375], 300 [376..471],
//   396 [472..1095], 1020 [1096..1719], 1644 [1720..1843], 1768 i16 [1844], 1770 [164],
//   1771..1796 zero.
#include <cstdint>

#include "low/KernelCHeapFrame.h"

constexpr int MC_APPLI_SLOTS = 10;
constexpr int MC_APPLI_HEADER_SIZE = 308;
constexpr int MC_APPLI_SLOT_HEADER_SIZE = 56;
constexpr int MC_APPLI_SLOT_DATA_SIZE = 1800;
constexpr int MC_APPLI_ICON_BUFFER_SIZE = 110592;
constexpr int MC_APPLI_HOLD_FRAMES = 20;
constexpr int MC_APPLI_HOLD_QUEUE = 8;
constexpr int MC_APPLI_CLOCK_TRIES = 3;
constexpr int MC_APPLI_CLOCK_WAIT = 60;

// Save modes of CMcAppli::Start.
constexpr int MC_SAVE_MODE_MISSION = 5;
constexpr int MC_SAVE_MODE_RESULT = 8;

// The menu input of one frame, as the memory-card screens read it from port 0.
struct McAppliInput {
  bool left;
  bool right;
  bool decide;
  bool cancel;
};

class CMcAppli {
 public:
  using ClockReader = int (*)(uint8_t* record);
  using InputReader = McAppliInput (*)();

  CMcAppli() = default;
  virtual ~CMcAppli();

  void Start(int mode);
  int RunCheck();  // 0 running, 1 done
  int RunSave();   // 0 running, 1 done
  int RunLoad();   // 0 running, 1 done, 2 done after a slot was loaded
  void ReleaseHeap();

  void BuildSaveData(int slot);
  void LoadHeader();
  void LoadSlot(int slot);
  int FindNewestSlot() const;

  // What the memory-card screens show.
  // Flag bits of the library's status that the screens switch their view by.
  static constexpr uint32_t kStateSlotList = 0x10000000u;  // the slot list is active
  static constexpr uint32_t kStateChoice = 0x20000000u;    // a two-way choice (the port) is active
  // The status handled last.
  uint32_t GetStateWord() const;
  // The two-way choice: 0 the first word, 1 the second (right 1, left 0).
  int GetChoiceCursor() const { return yesNoCursor_; }
  // Set once the slot headers have been copied for the slot list.
  bool IsListReady() const { return listReady_; }
  int GetMessage() const { return message_; }
  int GetYesNoCursor() const { return yesNoCursor_; }
  int GetSlotCursor() const { return slotCursor_; }
  int GetPort() const { return port_; }
  const uint8_t* GetSlotHeaderCopy(int slot) const;
  bool IsSlotCopyUsed(int slot) const;
  bool IsCursorSlotBroken() const { return brokenSlot_; }
  bool IsLoaded() const { return loaded_; }
  // The save date read at the start of a save: year, month, day, hour, minute, second (BCD).
  const uint8_t* GetSaveDate() const { return saveDate_; }

  // Test seams: the clock used for the save date (null restores McClockRead) and the
  // menu input (null restores the pad).
  static void SetClockReader(ClockReader reader);
  static void SetInputReader(InputReader reader);

 private:
  enum class Run { Check, Save, Load };

  struct HeldStatus {
    uint32_t status;
    int port;
  };

  int RunJob(Run run);
  [[nodiscard]] bool StartJob(Run run);
  void FinishJob();
  bool StepClock();
  void HandleStatus(Run run);
  void React(Run run, bool firstEntry);
  void AskYesNo(Run run, bool firstEntry, int message);
  void Continue(Run run, int message);
  void ShowError(Run run, bool firstEntry, int message);
  void ChooseSlot(Run run, bool firstEntry);
  void LoadIcon();
  void CopySlotHeaders();

  McAppliInput input_ = {};  // this frame's input
  uint32_t status_ = 0;      // the library status handled last frame
  int yesNoCursor_ = 1;      // 0 yes, 1 no
  int message_ = -1;
  int port_ = 0;
  int slotCursor_ = 0;
  bool slotCursorSet_ = false;
  uint8_t slotHeaders_[MC_APPLI_SLOTS][MC_APPLI_SLOT_HEADER_SIZE] = {};
  bool slotUsed_[MC_APPLI_SLOTS] = {};
  bool brokenSlot_ = false;
  bool listReady_ = false;
  int mode_ = -1;
  int step_ = 0;
  bool detailShown_ = false;
  // The job's port question was answered with the card: its next one (after a message, a "no" or
  // the slot list's cancel) takes the player out of the card screens.
  bool portGiven_ = false;
  CHeapFrame workFrame_;
  uint8_t* work_ = nullptr;
  CHeapFrame iconFrame_;
  uint8_t* icon_ = nullptr;
  int iconState_ = 0;
  int iconIndex_ = -1;
  int iconLoadResult_ = 0;
  bool loaded_ = false;
  int holdCounter_ = 0;
  uint32_t holdStatus_ = 0;
  HeldStatus holdQueue_[MC_APPLI_HOLD_QUEUE] = {};
  int holdRead_ = 0;
  int holdWrite_ = 0;
  uint8_t saveDate_[6] = {0x00, 0x01, 0x01, 0, 0, 0};
  uint8_t clockTries_ = 0;
  int8_t clockCountdown_ = -1;
};

extern CMcAppli gMcAppli;
