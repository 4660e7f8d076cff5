#pragma once
// The memory-card library: the save's file layout (one slot file with a header and save
// slots, plus plain files), the state of the two card ports, and one job at a time (start-up
// check, save, load) advanced one step per frame. A job reports a status word; a status that
// asks something waits for the matching answer call.
//
// Slot file on the card (the game's layout: header 308, 10 slots of 56 + 1,800 bytes):
//   0                               header, then u16 written flag, u16 checksum
//   H + 4 + (SH + 4) x i            slot header i, then u16 slot state, u16 checksum
//   H + 4 + (SH + 4) x S + (D + 4) x i   slot data i, then u16 written flag, u16 checksum
// Slot state: 0 empty, 1 written, 2 broken (set in memory when the checksum fails).
//
// Work buffer of a slot file (McsGetWorkSize bytes): per slot a 12-byte entry
// {u32 flags (bit 0 used, bit 1 broken), u32 offset of the slot header, u32 offset of the
// slot state} with offsets from the start of the buffer; then the header with its trailer,
// each slot header with its trailer, and one slot-data block with its trailer.
#include <cstdint>

constexpr int MCS_FILE_COUNT = 5;
constexpr int MCS_PORT_COUNT = 2;
constexpr int MCS_NAME_SIZE = 32;

// Port flags.
constexpr uint32_t MCS_PORT_PRESENT = 0x01;
constexpr uint32_t MCS_PORT_SPACE = 0x02;
constexpr uint32_t MCS_PORT_FOLDER = 0x04;
constexpr uint32_t MCS_PORT_CHANGED = 0x08;
constexpr uint32_t MCS_PORT_FORMATTED = 0x10;
constexpr uint32_t MCS_PORT_DAMAGED = 0x20;

// File flags.
constexpr uint32_t MCS_FILE_FOUND = 0x1;
constexpr uint32_t MCS_FILE_SMALLER = 0x2;
constexpr uint32_t MCS_FILE_LARGER = 0x4;

// Status words: progress values, and the bits of the ones that wait for an answer.
constexpr uint32_t MCS_ASK_YES_NO = 0x80000000u;
constexpr uint32_t MCS_ASK_CONTINUE = 0x40000000u;
constexpr uint32_t MCS_ASK_PORT = 0x20000000u;
constexpr uint32_t MCS_ASK_SLOT = 0x10000000u;
constexpr uint32_t MCS_CARD_ERROR = 0x08000000u;

enum : uint32_t {
  MCS_STATUS_FINISHED = 1,
  MCS_STATUS_CHECKING = 2,
  MCS_STATUS_READING_HEADER = 3,
  MCS_STATUS_FORMATTING = 12,
  MCS_STATUS_WRITING_FILE = 15,
  MCS_STATUS_CREATING_FILE = 17,
  MCS_STATUS_READING_SLOT_HEADERS = 18,
  MCS_STATUS_SAVING = 23,
  MCS_STATUS_READING_SLOT_DATA = 32,
  MCS_STATUS_CHOOSE_PORT = 0x20000009u,
  MCS_STATUS_CHOOSE_SLOT = 0x10000014u,
  MCS_STATUS_PORT_NO_CARD = 0x80000005u,
  MCS_STATUS_PORT_NO_SPACE = 0x80000006u,
  MCS_STATUS_PORT_BAD_HEADER = 0x80000007u,
  MCS_STATUS_PORT_NO_FOLDER = 0x80000008u,
  MCS_STATUS_PORT_NO_CARD_DAMAGED = 0x80000022u,
  MCS_STATUS_ASK_FORMAT = 0x8000000Bu,
  MCS_STATUS_ASK_CREATE = 0x8000000Eu,
  MCS_STATUS_ASK_SAVE_EMPTY = 0x80000015u,
  MCS_STATUS_ASK_OVERWRITE = 0x80000016u,
  MCS_STATUS_ASK_LOAD = 0x8000001Eu,
  MCS_STATUS_HEADER_VALID = 0x40000004u,
  MCS_STATUS_NO_CARD = 0x4000000Au,
  MCS_STATUS_FORMAT_FAILED = 0x4000000Du,
  MCS_STATUS_SAVED = 0x40000019u,
  MCS_STATUS_NO_SPACE = 0x4000001Au,
  MCS_STATUS_FOLDER_DAMAGED = 0x4000001Bu,
  MCS_STATUS_SLOT_DAMAGED = 0x4000001Cu,
  MCS_STATUS_NO_SAVE = 0x4000001Du,
  MCS_STATUS_LOADED = 0x4000001Fu,
  MCS_STATUS_IMPORT_FOUND = 0x40000023u,
  MCS_STATUS_CREATE_FAILED = 0x48000010u,
  MCS_STATUS_SLOT_HEADERS_FAILED = 0x48000013u,
  MCS_STATUS_SAVE_FAILED = 0x48000018u,
  MCS_STATUS_SLOT_DATA_FAILED = 0x48000021u,
};

// Set-up.
void McsInit();
void McsReset();
void McsSetFolder(const char* name);
void McsSetImportFolder(const char* name);
[[nodiscard]] int McsAddFile(int index, const char* name, int size, int kind);
[[nodiscard]] int McsAddSlotFile(int index, const char* name, int slots, int headerSize, int slotHeaderSize,
                   int slotDataSize);
[[nodiscard]] int McsSetFileData(int index, void* data);
int McsGetWorkSize(int index);
[[nodiscard]] int McsSetWorkBuffer(int index, void* work);
int McsReleaseWork();
int McsGetRequiredClusters();
void McsSetImported(int imported);
int McsGetImported();

// Jobs.
[[nodiscard]] int McsStartCheck(int file, void* work);
[[nodiscard]] int McsStartSave(int file, void* work);
[[nodiscard]] int McsStartLoad(int file, void* work);
void McsUpdate();
// Ends the running job where it stands and forgets its work buffer, so that the buffer may be
// given back while the job waits (its owner is going away). True when a job was running.
bool McsCancelJob();
uint32_t McsGetStatus();
int McsGetErrorDetail();
int McsGetPort();
int McsGetSlot();
// The plain file the save job is creating (status 17 waits for its data), -1 when none.
int McsGetCreatingFile();

// Answers: 1, -12 when an answer is pending or the status does not ask for it, -11 for a
// value out of range.
int McsAnswerYesNo(int answer);
int McsAnswerContinue();
int McsAnswerPort(int port);
int McsAnswerSlot(int slot);
int McsGetAnswer();
void McsSetAnswer(int answer);

// The current slot file's blocks in the work buffer (null unless one is current and set up).
uint8_t* McsGetHeader(int file);
uint8_t* McsGetSlotHeader(int file, int slot);
uint8_t* McsGetSlotData(int file);

// Queries.
bool McsIsCardPresent(int port);
bool McsHasSpace(int port);
bool McsHasFolder(int port);
bool McsIsFolderDamaged(int port);
bool McsIsFormatted(int port);
bool McsHasImport(int port);
bool McsIsFileFound(int file);
bool McsIsFileSizeWrong(int file);
bool McsIsSlotUsed(int file, int slot);
bool McsIsSlotBroken(int file, int slot);

// The block checksum: the block's n bytes and its 4-byte trailer {u16, u16 checksum} summed
// as little-endian 16-bit words with the carries folded back (the Internet checksum); the
// stored value is the complement, so a valid block sums to 0xFFFF.
void McsSealBlock(uint8_t* block, int size);
bool McsIsBlockValid(const uint8_t* block, int size);
