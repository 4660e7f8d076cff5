#pragma once
// What the memory-card library's parts share: its constants, the job steps, the file table and
// the state of the running job, with the small helpers over them. Only low/Mcs*.cpp include it.
#include <cstdint>

#include "low/LittleEndian.h"
#include "low/Mcs.h"
#include "win32/WinMemCard.h"

namespace mcs {

inline constexpr int kCardRetryLimit = 10;
inline constexpr int kListingCapacity = 18;  // the save's five files and room for strays
inline constexpr int kClusterSize = 1024;
inline constexpr int kPathSize = 160;
inline constexpr int kSlotEntrySize = 12;

// Results of the card operations.
inline constexpr int kOpOk = 0;
inline constexpr int kOpCardError = 1;
inline constexpr int kOpShort = 2;
inline constexpr int kOpUnusable = 4;

enum class Job { None, Check, Save, Load };

enum class Step {
  None,
  WaitContinue,    // a message waits for continue, then goes to afterMessage
  // start-up check
  CheckImport,
  CheckPort,
  CheckReadHeader,
  CheckCombine,
  CheckImportNote,
  // load and save
  AskPort,
  CardCheck,
  ReadSlotHeaders,
  AskSlot,
  ConfirmLoad,
  ReadSlotData,
  AskCreate,
  ConfirmSave,
  WriteSave,
  AskFormat,
  Format,
  DeleteFolder,
  CreateFiles,
  End,
};

struct McsFileEntry {
  uint32_t flags = 0;
  char name[MCS_NAME_SIZE] = {};
  int size = 0;
  int kind = -1;  // -1 undefined, 0 slot file, 1 or 2 plain file
  int slots = 0;
  int headerSize = 0;
  int slotHeaderSize = 0;
  int slotDataSize = 0;
  uint8_t* data = nullptr;  // plain file: its contents
  uint8_t* work = nullptr;  // slot file: the work buffer
};

struct McsState {
  McsFileEntry files[MCS_FILE_COUNT];
  char folder[MCS_NAME_SIZE] = {};
  char importFolder[MCS_NAME_SIZE] = {};
  int imported = 0;
  uint32_t portFlags[MCS_PORT_COUNT] = {};
  bool portImport[MCS_PORT_COUNT] = {};
  Job job = Job::None;
  Step step = Step::None;
  Step afterMessage = Step::None;
  uint32_t status = 0;
  int answer = -1;
  int file = -1;  // the job's slot file
  int port = -1;
  int slot = -1;
  int checkPort = 0;
  int creatingFile = -1;
  int lastCardResult = 0;
  int errorDetail = 0;
};

inline McsState& S() {
  static McsState state;
  return state;
}

inline int RoundUp4(int value) { return (value + 3) & ~3; }

inline bool ValidIndex(int index) { return index >= 0 && index < MCS_FILE_COUNT; }

inline bool AllDefined() {
  for (const McsFileEntry& file : S().files) {
    if (file.kind < 0) {
      return false;
    }
  }
  return true;
}

// Work buffer geometry of a slot file.
inline int HeaderOffset(const McsFileEntry& f) { return kSlotEntrySize * f.slots; }
inline int SlotHeaderOffset(const McsFileEntry& f, int slot) {
  return HeaderOffset(f) + f.headerSize + 4 + (f.slotHeaderSize + 4) * slot;
}
inline int SlotDataOffset(const McsFileEntry& f) { return SlotHeaderOffset(f, f.slots); }
inline int WorkSize(const McsFileEntry& f) { return SlotDataOffset(f) + f.slotDataSize + 4; }

// Card offsets of a slot file's blocks.
inline int CardSlotHeader(const McsFileEntry& f, int slot) { return f.headerSize + 4 + (f.slotHeaderSize + 4) * slot; }
inline int CardSlotData(const McsFileEntry& f, int slot) {
  return CardSlotHeader(f, f.slots) + (f.slotDataSize + 4) * slot;
}

inline uint8_t* SlotEntry(const McsFileEntry& f, int slot) { return f.work + kSlotEntrySize * slot; }
inline uint32_t SlotFlags(const McsFileEntry& f, int slot) { return ReadU32LE(SlotEntry(f, slot)); }
inline void SetSlotFlags(const McsFileEntry& f, int slot, uint32_t flags) { WriteU32LE(SlotEntry(f, slot), flags); }
inline uint8_t* SlotState(const McsFileEntry& f, int slot) {
  return f.work + ReadU32LE(SlotEntry(f, slot) + 8);
}

inline McsFileEntry* JobSlotFile() {
  McsState& s = S();
  if (!ValidIndex(s.file) || s.files[s.file].kind != 0 || s.files[s.file].work == nullptr) {
    return nullptr;
  }
  return &s.files[s.file];
}

inline int DetailOf(int cardResult) {
  switch (cardResult) {
    case 0: return 0;
    case -4: case -5: case -7: case -8: return 5;
    case -3: return 3;
    case -2: return 2;
    default: return 1;
  }
}

// Every card call is followed by the sync that fetches its result.
inline bool Sync(int* result) {
  int command = 0;
  *result = 0;
  return McSync(0, &command, result) == 1;
}

inline int CardError(int result) {
  S().lastCardResult = result;
  S().errorDetail = DetailOf(result);
  return kOpCardError;
}

inline void Show(uint32_t status, Step next) {
  S().status = status;
  S().step = next;
}

inline void Message(uint32_t status, Step after) {
  S().status = status;
  S().step = Step::WaitContinue;
  S().afterMessage = after;
}

inline int TakeAnswer() {
  const int answer = S().answer;
  S().answer = -1;
  return answer;
}

// The card operations (low/McsCard.cpp).
int QueryCard(int port, int* type, int* free, int* format);
int McsOpCheckCard(int port);
int OpCheckImport(int port);
int OpCardState(int port);
int OpTransfer(int port, int index, uint8_t* buffer, int offset, int size, bool write);
int OpWriteWholeFile(int port, int index);
int OpCreateSlotFile(int port, int index);
int OpDeleteFolder(int port);

// The jobs (low/McsJob.cpp).
void StartCheckFromTop();
void EndJob();
void AskPort();
void StepCheck();
void ReadSlotHeadersInto(McsFileEntry& file, Step next);
void StepAskPort();
void StepLoad();
void StepSave();
int StartJob(Job job, int file, void* work);
int Answer(uint32_t bit, int value, bool inRange);

}  // namespace mcs
