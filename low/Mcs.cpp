#include "low/Mcs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "low/KernelAssert.h"
#include "low/KernelStep.h"
#include "low/LittleEndian.h"
#include "win32/WinMemCard.h"

namespace {

constexpr int kCardRetryLimit = 10;
constexpr int kListingCapacity = 18;  // the save's five files and room for strays
constexpr int kClusterSize = 1024;
constexpr int kPathSize = 160;
constexpr int kSlotEntrySize = 12;

// Results of the card operations.
constexpr int kOpOk = 0;
constexpr int kOpCardError = 1;
constexpr int kOpShort = 2;
constexpr int kOpUnusable = 4;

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

McsState& S() {
  static McsState state;
  return state;
}

int RoundUp4(int value) { return (value + 3) & ~3; }

bool ValidIndex(int index) { return index >= 0 && index < MCS_FILE_COUNT; }

bool AllDefined() {
  for (const McsFileEntry& file : S().files) {
    if (file.kind < 0) {
      return false;
    }
  }
  return true;
}

// Work buffer geometry of a slot file.
int HeaderOffset(const McsFileEntry& f) { return kSlotEntrySize * f.slots; }
int SlotHeaderOffset(const McsFileEntry& f, int slot) {
  return HeaderOffset(f) + f.headerSize + 4 + (f.slotHeaderSize + 4) * slot;
}
int SlotDataOffset(const McsFileEntry& f) { return SlotHeaderOffset(f, f.slots); }
int WorkSize(const McsFileEntry& f) { return SlotDataOffset(f) + f.slotDataSize + 4; }

// Card offsets of a slot file's blocks.
int CardSlotHeader(const McsFileEntry& f, int slot) { return f.headerSize + 4 + (f.slotHeaderSize + 4) * slot; }
int CardSlotData(const McsFileEntry& f, int slot) {
  return CardSlotHeader(f, f.slots) + (f.slotDataSize + 4) * slot;
}

uint8_t* SlotEntry(const McsFileEntry& f, int slot) { return f.work + kSlotEntrySize * slot; }
uint32_t SlotFlags(const McsFileEntry& f, int slot) { return ReadU32LE(SlotEntry(f, slot)); }
void SetSlotFlags(const McsFileEntry& f, int slot, uint32_t flags) { WriteU32LE(SlotEntry(f, slot), flags); }
uint8_t* SlotState(const McsFileEntry& f, int slot) {
  return f.work + ReadU32LE(SlotEntry(f, slot) + 8);
}

McsFileEntry* JobSlotFile() {
  McsState& s = S();
  if (!ValidIndex(s.file) || s.files[s.file].kind != 0 || s.files[s.file].work == nullptr) {
    return nullptr;
  }
  return &s.files[s.file];
}

int DetailOf(int cardResult) {
  switch (cardResult) {
    case 0: return 0;
    case -4: case -5: case -7: case -8: return 5;
    case -3: return 3;
    case -2: return 2;
    default: return 1;
  }
}

// Every card call is followed by the sync that fetches its result.
bool Sync(int* result) {
  int command = 0;
  *result = 0;
  return McSync(0, &command, result) == 1;
}

int CardError(int result) {
  S().lastCardResult = result;
  S().errorDetail = DetailOf(result);
  return kOpCardError;
}

void Show(uint32_t status, Step next) {
  S().status = status;
  S().step = next;
}

void Message(uint32_t status, Step after) {
  S().status = status;
  S().step = Step::WaitContinue;
  S().afterMessage = after;
}

int TakeAnswer() {
  const int answer = S().answer;
  S().answer = -1;
  return answer;
}

// --- card operations ---------------------------------------------------------------------

// The card query: type, free space and format. Returns the card result, or a result after
// the retries ran out.
int QueryCard(int port, int* type, int* free, int* format) {
  int result = 0;
  for (int attempt = 0; attempt < kCardRetryLimit; ++attempt) {
    *type = 0;
    *free = 0;
    *format = 0;
    McGetInfo(port, 0, type, free, format);
    if (!Sync(&result)) {
      result = -1;
    }
    if (result == 0 || result == -1 || result == -2) {
      return result;
    }
  }
  return result;
}

int McsOpCheckCard(int port) {
  McsState& s = S();
  int type = 0, free = 0, format = 0;
  const int query = QueryCard(port, &type, &free, &format);
  uint32_t flags = 0;  // a new check decides every flag afresh
  if (query != 0 && query != -1 && query != -2) {
    s.portFlags[port] = flags;
    return CardError(query);
  }
  if (type != 2) {
    s.portFlags[port] = flags;
    return kOpOk;
  }
  flags |= MCS_PORT_PRESENT;
  if (format != 0) {
    flags |= MCS_PORT_FORMATTED;
  }
  if (free >= McsGetRequiredClusters()) {
    flags |= MCS_PORT_SPACE;
  }
  if (query != 0 || format == 0) {
    flags |= MCS_PORT_CHANGED;
  }
  char pattern[kPathSize];
  std::snprintf(pattern, sizeof pattern, "/%s/*", s.folder);
  McDirEntry listing[kListingCapacity];
  std::memset(listing, 0, sizeof listing);
  McGetDir(port, 0, pattern, 0, kListingCapacity, listing);
  int count = 0;
  Sync(&count);
  for (McsFileEntry& file : s.files) {
    file.flags = 0;
  }
  if (count >= 0) {
    flags |= MCS_PORT_FOLDER;
    count = std::min(count, kListingCapacity);
    for (McsFileEntry& file : s.files) {
      if (file.kind < 0) {
        continue;
      }
      for (int i = 0; i < count; ++i) {
        if (std::strncmp(listing[i].name, file.name, MCS_NAME_SIZE) != 0) {
          continue;
        }
        file.flags |= MCS_FILE_FOUND;
        if (listing[i].fileSize < static_cast<uint32_t>(file.size)) file.flags |= MCS_FILE_SMALLER;
        if (listing[i].fileSize > static_cast<uint32_t>(file.size)) file.flags |= MCS_FILE_LARGER;
        break;
      }
      if (file.flags != MCS_FILE_FOUND) {
        flags |= MCS_PORT_DAMAGED;
      }
    }
  }
  s.portFlags[port] = flags;
  return kOpOk;
}

int OpCheckImport(int port) {
  McsState& s = S();
  int type = 0, free = 0, format = 0;
  s.portImport[port] = false;
  if (QueryCard(port, &type, &free, &format) < -2 || type != 2) {
    return kOpOk;
  }
  char pattern[kPathSize];
  std::snprintf(pattern, sizeof pattern, "/%s/*", s.importFolder);
  McDirEntry listing[kListingCapacity];
  McGetDir(port, 0, pattern, 0, kListingCapacity, listing);
  int count = 0;
  Sync(&count);
  s.portImport[port] = count >= 0;
  return kOpOk;
}

// 0 card ready, 3 a replaced or unformatted card, 4 no card.
int OpCardState(int port) {
  int type = 0, free = 0, format = 0;
  const int query = QueryCard(port, &type, &free, &format);
  if (type != 2) {
    return 4;
  }
  return query == 0 && format != 0 ? 0 : 3;
}

// Opens a file of the save folder, seeks and transfers; the port must have the card and
// the folder, the file must be on it with its size.
int OpTransfer(int port, int index, uint8_t* buffer, int offset, int size, bool write) {
  McsState& s = S();
  const McsFileEntry& file = s.files[index];
  const uint32_t need = MCS_PORT_PRESENT | MCS_PORT_FOLDER;
  if ((s.portFlags[port] & need) != need || file.flags != MCS_FILE_FOUND) {
    return kOpUnusable;
  }
  char path[kPathSize];
  std::snprintf(path, sizeof path, "/%s/%s", s.folder, file.name);
  int result = 0;
  McOpen(port, 0, path, write ? MC_OPEN_WRITE : MC_OPEN_READ);
  if (!Sync(&result) || result < 0) {
    return CardError(result);
  }
  const int fd = result;
  McLseek(fd, offset, 0);
  if (!Sync(&result) || result != offset) {
    McClose(fd);
    Sync(&result);
    return CardError(result < 0 ? result : -1);
  }
  if (write) {
    McWrite(fd, buffer, size);
  } else {
    McRead(fd, buffer, size);
  }
  int moved = 0;
  Sync(&moved);
  McClose(fd);
  if (!Sync(&result) || result < 0) {
    return CardError(result);
  }
  return moved == size ? kOpOk : kOpShort;
}

int OpenForCreate(int port, const char* name, int* fd) {
  McsState& s = S();
  char path[kPathSize];
  std::snprintf(path, sizeof path, "/%s/%s", s.folder, name);
  int result = 0;
  McOpen(port, 0, path, MC_OPEN_CREATE | MC_OPEN_WRITE);
  if (!Sync(&result) || result < 0) {
    return CardError(result);
  }
  *fd = result;
  return kOpOk;
}

int CloseCreated(int fd) {
  int result = 0;
  McClose(fd);
  if (!Sync(&result) || result < 0) {
    return CardError(result);
  }
  return kOpOk;
}

int OpWriteWholeFile(int port, int index) {
  McsFileEntry& file = S().files[index];
  int fd = 0;
  if (const int open = OpenForCreate(port, file.name, &fd); open != kOpOk) {
    return open;
  }
  McWrite(fd, file.data, file.size);
  int written = 0;
  Sync(&written);
  if (const int close = CloseCreated(fd); close != kOpOk) {
    return close;
  }
  file.flags = MCS_FILE_FOUND;
  if (written < file.size) {
    file.flags |= MCS_FILE_SMALLER;
    return kOpShort;
  }
  return kOpOk;
}

int OpCreateSlotFile(int port, int index) {
  McsFileEntry& file = S().files[index];
  uint8_t* header = file.work + HeaderOffset(file);
  McsSealBlock(header, file.headerSize);
  for (int slot = 0; slot < file.slots; ++slot) {
    McsSealBlock(file.work + SlotHeaderOffset(file, slot), file.slotHeaderSize);
  }
  uint8_t* data = file.work + SlotDataOffset(file);
  McsSealBlock(data, file.slotDataSize);
  int fd = 0;
  if (const int open = OpenForCreate(port, file.name, &fd); open != kOpOk) {
    return open;
  }
  int result = 0;
  const int front = CardSlotHeader(file, file.slots);  // header and slot headers in one write
  McWrite(fd, header, front);
  Sync(&result);
  bool complete = result == front;
  for (int slot = 0; slot < file.slots && complete; ++slot) {
    McLseek(fd, CardSlotData(file, slot), 0);
    Sync(&result);
    McWrite(fd, data, file.slotDataSize + 4);
    Sync(&result);
    complete = result == file.slotDataSize + 4;
  }
  if (const int close = CloseCreated(fd); close != kOpOk) {
    return close;
  }
  file.flags = complete ? MCS_FILE_FOUND : (MCS_FILE_FOUND | MCS_FILE_SMALLER);
  return complete ? kOpOk : kOpShort;
}

int OpDeleteFolder(int port) {
  char path[kPathSize];
  std::snprintf(path, sizeof path, "/%s", S().folder);
  McDelete(port, 0, path);
  int result = 0;
  if (!Sync(&result) || result < 0) {
    return CardError(result);
  }
  return kOpOk;
}

// --- jobs --------------------------------------------------------------------------------

bool PortUsable(int port) {
  const uint32_t flags = S().portFlags[port];
  return (flags & MCS_PORT_PRESENT) && (flags & MCS_PORT_FORMATTED) && (flags & MCS_PORT_FOLDER) &&
         !(flags & MCS_PORT_DAMAGED);
}

uint32_t PortQuestion(int port) {
  const uint32_t flags = S().portFlags[port];
  if (!(flags & MCS_PORT_PRESENT)) {
    return (flags & MCS_PORT_DAMAGED) ? MCS_STATUS_PORT_NO_CARD_DAMAGED : MCS_STATUS_PORT_NO_CARD;
  }
  if (!(flags & MCS_PORT_FORMATTED)) {
    return MCS_STATUS_PORT_NO_FOLDER;
  }
  if (flags & MCS_PORT_FOLDER) {
    return MCS_STATUS_PORT_BAD_HEADER;
  }
  return (flags & MCS_PORT_SPACE) ? MCS_STATUS_PORT_NO_FOLDER : MCS_STATUS_PORT_NO_SPACE;
}

void StartCheckFromTop() {
  McsState& s = S();
  s.checkPort = 0;
  s.port = -1;
  Show(MCS_STATUS_CHECKING, Step::CheckImport);
}

void NextCheckPort() {
  McsState& s = S();
  if (++s.checkPort < MCS_PORT_COUNT) {
    Show(MCS_STATUS_CHECKING, Step::CheckPort);
    return;
  }
  // No port gave a valid header: ask about the ports' states.
  const uint32_t first = PortQuestion(0);
  const uint32_t second = PortQuestion(1);
  if (first == second) {
    s.port = 2;
    Show(first, Step::CheckCombine);
  } else {
    s.port = -1;
    uint32_t status = MCS_STATUS_PORT_NO_CARD;
    for (uint32_t candidate : {MCS_STATUS_PORT_NO_CARD_DAMAGED, MCS_STATUS_PORT_BAD_HEADER,
                               MCS_STATUS_PORT_NO_FOLDER, MCS_STATUS_PORT_NO_SPACE}) {
      if (first == candidate || second == candidate) {
        status = candidate;
        s.port = first == candidate ? 0 : 1;
        break;
      }
    }
    Show(status, Step::CheckCombine);
  }
  s.checkPort = 0;
}

void EndJob() {
  McsState& s = S();
  s.job = Job::None;
  s.step = Step::None;
  s.status = 0;
  s.answer = -1;
  s.creatingFile = -1;
}

void AskPort() {
  S().port = -1;
  Show(MCS_STATUS_CHOOSE_PORT, Step::AskPort);
}

void MarkSlotsFromHeaders(McsFileEntry& file) {
  for (int slot = 0; slot < file.slots; ++slot) {
    uint8_t* header = file.work + SlotHeaderOffset(file, slot);
    uint32_t flags = 0;
    if (!McsIsBlockValid(header, file.slotHeaderSize)) {
      WriteU16LE(SlotState(file, slot), 2);
      flags = 0x2;
    } else if (ReadU16LE(SlotState(file, slot)) == 1) {
      flags = 0x1;
    }
    SetSlotFlags(file, slot, flags);
  }
}

void StepCheck() {
  McsState& s = S();
  McsFileEntry* file = JobSlotFile();
  switch (s.step) {
    case Step::CheckImport:
      OpCheckImport(0);
      OpCheckImport(1);
      s.checkPort = 0;
      Show(MCS_STATUS_CHECKING, Step::CheckPort);
      break;
    case Step::CheckPort:
      if (McsOpCheckCard(s.checkPort) == kOpOk && PortUsable(s.checkPort)) {
        Show(MCS_STATUS_READING_HEADER, Step::CheckReadHeader);
      } else {
        NextCheckPort();
      }
      break;
    case Step::CheckReadHeader: {
      uint8_t* header = file->work + HeaderOffset(*file);
      const int result = OpTransfer(s.checkPort, s.file, header, 0, file->headerSize + 4, false);
      if (result == kOpOk && McsIsBlockValid(header, file->headerSize)) {
        s.port = s.checkPort;
        Message(MCS_STATUS_HEADER_VALID, Step::CheckImportNote);
      } else {
        s.portFlags[s.checkPort] |= MCS_PORT_DAMAGED;
        NextCheckPort();
      }
      break;
    }
    case Step::CheckCombine: {
      const int answer = TakeAnswer();
      if (answer == 0) {
        s.step = Step::CheckImportNote;
      } else if (answer == 1) {
        StartCheckFromTop();
      } else if (OpCardState(s.checkPort) != 0) {
        StartCheckFromTop();  // a card went missing or changed while the question waited
      } else {
        s.checkPort = (s.checkPort + 1) % MCS_PORT_COUNT;
      }
      break;
    }
    case Step::CheckImportNote:
      if (s.imported == 0 && (s.portImport[0] || s.portImport[1])) {
        s.port = s.portImport[0] && s.portImport[1] ? 2 : (s.portImport[0] ? 0 : 1);
        Message(MCS_STATUS_IMPORT_FOUND, Step::End);
      } else {
        EndJob();
      }
      break;
    default:
      break;
  }
}

void ReadSlotHeadersInto(McsFileEntry& file, Step next) {
  McsState& s = S();
  uint8_t* headers = file.work + SlotHeaderOffset(file, 0);
  const int size = (file.slotHeaderSize + 4) * file.slots;
  const int result = OpTransfer(s.port, s.file, headers, CardSlotHeader(file, 0), size, false);
  if (result != kOpOk) {
    if (result != kOpCardError) s.errorDetail = 0;
    Message(MCS_STATUS_SLOT_HEADERS_FAILED, Step::AskPort);
    return;
  }
  MarkSlotsFromHeaders(file);
  s.slot = -1;
  Show(MCS_STATUS_CHOOSE_SLOT, next);
}

// While a question waits, a card that went away or changed ends it with "no card".
bool CardWentAway() {
  if (OpCardState(S().port) != 0) {
    Message(MCS_STATUS_NO_CARD, Step::AskPort);
    return true;
  }
  return false;
}

void StepAskPort() {
  McsState& s = S();
  const int answer = TakeAnswer();
  if (answer == -2) {
    EndJob();
  } else if (answer == 0 || answer == 1) {
    s.port = answer;
    Show(MCS_STATUS_CHECKING, Step::CardCheck);
  }
}

// The card check of a load or a save: false (with "no card" shown) when the port has none.
bool CheckChosenCard(uint32_t* flags) {
  McsState& s = S();
  const int result = McsOpCheckCard(s.port);
  *flags = s.portFlags[s.port];
  if (result != kOpOk || !(*flags & MCS_PORT_PRESENT)) {
    Message(MCS_STATUS_NO_CARD, Step::AskPort);
    return false;
  }
  return true;
}

void StepLoad() {
  McsState& s = S();
  McsFileEntry& file = *JobSlotFile();
  switch (s.step) {
    case Step::CardCheck: {
      uint32_t flags = 0;
      if (!CheckChosenCard(&flags)) {
        break;
      }
      if (!(flags & MCS_PORT_FOLDER) || !(flags & MCS_PORT_FORMATTED)) {
        Message(MCS_STATUS_NO_SAVE, Step::AskPort);
      } else if (flags & MCS_PORT_DAMAGED) {
        Message(MCS_STATUS_FOLDER_DAMAGED, Step::AskPort);
      } else {
        Show(MCS_STATUS_READING_SLOT_HEADERS, Step::ReadSlotHeaders);
      }
      break;
    }
    case Step::AskSlot: {
      const int answer = TakeAnswer();
      if (answer == -2) {
        AskPort();
      } else if (answer >= 0 && answer < file.slots) {
        if (SlotFlags(file, answer) == 0x1) {  // used and not broken
          s.slot = answer;
          Show(MCS_STATUS_ASK_LOAD, Step::ConfirmLoad);
        }  // an empty or broken slot is refused: the question stays
      } else {
        CardWentAway();
      }
      break;
    }
    case Step::ConfirmLoad: {
      const int answer = TakeAnswer();
      if (answer == 0) {
        Show(MCS_STATUS_READING_SLOT_DATA, Step::ReadSlotData);
      } else if (answer == 1) {
        s.slot = -1;
        Show(MCS_STATUS_CHOOSE_SLOT, Step::AskSlot);
      }
      break;
    }
    case Step::ReadSlotData: {
      uint8_t* data = file.work + SlotDataOffset(file);
      const int result =
          OpTransfer(s.port, s.file, data, CardSlotData(file, s.slot), file.slotDataSize + 4, false);
      if (result != kOpOk) {
        if (result != kOpCardError) s.errorDetail = 0;
        Message(MCS_STATUS_SLOT_DATA_FAILED, Step::AskPort);
      } else if (!McsIsBlockValid(data, file.slotDataSize)) {
        SetSlotFlags(file, s.slot, SlotFlags(file, s.slot) | 0x2);
        WriteU16LE(SlotState(file, s.slot), 2);
        Message(MCS_STATUS_SLOT_DAMAGED, Step::AskPort);
      } else {
        Message(MCS_STATUS_LOADED, Step::End);
      }
      break;
    }
    default:
      break;
  }
}

void SaveFailed(uint32_t status, int result) {
  if (result != kOpCardError) S().errorDetail = 0;
  Message(status, Step::AskPort);
}

void StepSave() {
  McsState& s = S();
  McsFileEntry& file = *JobSlotFile();
  switch (s.step) {
    case Step::CardCheck: {
      uint32_t flags = 0;
      if (!CheckChosenCard(&flags)) {
        break;
      }
      if ((flags & MCS_PORT_FORMATTED) && (flags & MCS_PORT_FOLDER)) {
        if (flags & MCS_PORT_DAMAGED) {
          Message(MCS_STATUS_FOLDER_DAMAGED, Step::AskPort);
        } else {
          Show(MCS_STATUS_READING_SLOT_HEADERS, Step::ReadSlotHeaders);
        }
      } else if ((flags & MCS_PORT_FORMATTED) && !(flags & MCS_PORT_SPACE)) {
        Message(MCS_STATUS_NO_SPACE, Step::AskPort);
      } else {
        Show(MCS_STATUS_ASK_CREATE, Step::AskCreate);
      }
      break;
    }
    case Step::AskCreate: {
      const int answer = TakeAnswer();
      if (answer == 0) {
        for (int slot = 0; slot < file.slots; ++slot) {
          SetSlotFlags(file, slot, 0);
          WriteU16LE(SlotState(file, slot), 0);
        }
        s.slot = -1;
        Show(MCS_STATUS_CHOOSE_SLOT, Step::AskSlot);
      } else if (answer == 1) {
        AskPort();
      } else {
        CardWentAway();
      }
      break;
    }
    case Step::AskSlot: {
      const int answer = TakeAnswer();
      if (answer == -2) {
        AskPort();
      } else if (answer >= 0 && answer < file.slots) {
        s.slot = answer;
        Show((SlotFlags(file, answer) & 0x1) ? MCS_STATUS_ASK_OVERWRITE : MCS_STATUS_ASK_SAVE_EMPTY,
             Step::ConfirmSave);
      }
      break;
    }
    case Step::ConfirmSave: {
      const int answer = TakeAnswer();
      if (answer == 1) {
        s.slot = -1;
        Show(MCS_STATUS_CHOOSE_SLOT, Step::AskSlot);
      } else if (answer == 0) {
        const uint32_t flags = s.portFlags[s.port];
        if ((flags & MCS_PORT_FORMATTED) && (flags & MCS_PORT_FOLDER)) {
          Show(MCS_STATUS_SAVING, Step::WriteSave);
        } else if (!(flags & MCS_PORT_FORMATTED)) {
          Show(MCS_STATUS_ASK_FORMAT, Step::AskFormat);
        } else {
          Show(MCS_STATUS_WRITING_FILE, Step::DeleteFolder);
        }
      }
      break;
    }
    case Step::WriteSave: {
      uint8_t* header = file.work + HeaderOffset(file);
      uint8_t* data = file.work + SlotDataOffset(file);
      uint8_t* slotHeader = file.work + SlotHeaderOffset(file, s.slot);
      WriteU16LE(header + file.headerSize, 1);
      McsSealBlock(header, file.headerSize);
      WriteU16LE(data + file.slotDataSize, 1);
      McsSealBlock(data, file.slotDataSize);
      WriteU16LE(slotHeader + file.slotHeaderSize, 1);
      McsSealBlock(slotHeader, file.slotHeaderSize);
      int result = OpTransfer(s.port, s.file, header, 0, file.headerSize + 4, true);
      if (result == kOpOk) {
        result = OpTransfer(s.port, s.file, data, CardSlotData(file, s.slot), file.slotDataSize + 4, true);
      }
      if (result == kOpOk) {
        result = OpTransfer(s.port, s.file, slotHeader, CardSlotHeader(file, s.slot),
                            file.slotHeaderSize + 4, true);
      }
      if (result != kOpOk) {
        SaveFailed(MCS_STATUS_SAVE_FAILED, result);
      } else {
        SetSlotFlags(file, s.slot, 0x1);
        Message(MCS_STATUS_SAVED, Step::End);
      }
      break;
    }
    case Step::AskFormat: {
      const int answer = TakeAnswer();
      if (answer == 0) {
        Show(MCS_STATUS_FORMATTING, Step::Format);
      } else if (answer == 1) {
        AskPort();
      }
      break;
    }
    case Step::Format:
      // The emulated card is always formatted; formatting only records it.
      s.portFlags[s.port] |= MCS_PORT_FORMATTED;
      s.portFlags[s.port] &= ~MCS_PORT_CHANGED;
      Show(MCS_STATUS_WRITING_FILE, Step::DeleteFolder);
      break;
    case Step::DeleteFolder: {
      const int result = OpDeleteFolder(s.port);
      if (result != kOpOk) {
        SaveFailed(MCS_STATUS_CREATE_FAILED, result);
        break;
      }
      s.creatingFile = 0;
      Show(MCS_STATUS_WRITING_FILE, Step::CreateFiles);
      break;
    }
    case Step::CreateFiles: {
      McsFileEntry& target = s.files[s.creatingFile];
      int result = kOpOk;
      if (target.kind == 0) {
        WriteU16LE(file.work + HeaderOffset(file) + file.headerSize, 1);
        WriteU16LE(file.work + SlotDataOffset(file) + file.slotDataSize, 1);
        for (int slot = 0; slot < file.slots; ++slot) {
          WriteU16LE(SlotState(file, slot), slot == s.slot ? 1 : 0);
        }
        result = OpCreateSlotFile(s.port, s.creatingFile);
      } else if (target.data == nullptr) {
        s.status = MCS_STATUS_CREATING_FILE;  // waits here until the data is given
        break;
      } else {
        s.status = MCS_STATUS_WRITING_FILE;
        result = OpWriteWholeFile(s.port, s.creatingFile);
      }
      if (result != kOpOk) {
        s.creatingFile = -1;
        SaveFailed(MCS_STATUS_CREATE_FAILED, result);
        break;
      }
      if (++s.creatingFile < MCS_FILE_COUNT) {
        s.status = s.files[s.creatingFile].kind != 0 && s.files[s.creatingFile].data == nullptr
                       ? MCS_STATUS_CREATING_FILE
                       : MCS_STATUS_WRITING_FILE;
        break;
      }
      s.creatingFile = -1;
      s.portFlags[s.port] |= MCS_PORT_FOLDER;
      s.portFlags[s.port] &= ~MCS_PORT_DAMAGED;
      for (int slot = 0; slot < file.slots; ++slot) {
        SetSlotFlags(file, slot, slot == s.slot ? 0x1 : 0);
      }
      Message(MCS_STATUS_SAVED, Step::End);
      break;
    }
    default:
      break;
  }
}

int StartJob(Job job, int file, void* work) {
  McsState& s = S();
  if (s.job != Job::None) return -1;
  if (s.folder[0] == '\0') return -2;
  if (!ValidIndex(file)) return -5;
  if (!AllDefined()) return -3;
  if (s.files[file].kind != 0) return -8;
  const int set = McsSetWorkBuffer(file, work);
  if (set != 1) return set;
  s.file = file;
  s.job = job;
  s.answer = -1;
  s.slot = -1;
  s.errorDetail = 0;
  s.creatingFile = -1;
  if (job == Job::Check) {
    StartCheckFromTop();
  } else {
    AskPort();
  }
  return 1;
}

int Answer(uint32_t bit, int value, bool inRange) {
  McsState& s = S();
  if (s.answer != -1 || s.job == Job::None || (s.status & bit) == 0) return -12;
  if (!inRange) return -11;
  s.answer = value;
  return 1;
}

}  // namespace

void McsInit() {
  KernelStep("McsInit");
  // The banner "MERIDO QZ8 Memory Card System Ver.1.21c-2" went to a debug print that prints
  // nothing, and the card modules it loaded have no counterpart here.
  McInit();
  McsState& s = S();
  s.job = Job::None;
  s.step = Step::None;
  s.status = 0;
  s.answer = -1;
}

void McsReset() {
  McsState& s = S();
  for (McsFileEntry& file : s.files) {
    file = McsFileEntry{};
  }
  s.file = -1;
  s.imported = 0;
}

void McsSetFolder(const char* name) {
  std::snprintf(S().folder, MCS_NAME_SIZE, "%s", name != nullptr ? name : "");
}

void McsSetImportFolder(const char* name) {
  std::snprintf(S().importFolder, MCS_NAME_SIZE, "%s", name != nullptr ? name : "");
}

int McsAddFile(int index, const char* name, int size, int kind) {
  if (!ValidIndex(index)) return -5;
  McsFileEntry& file = S().files[index];
  if (file.kind >= 0) return -6;
  if (name == nullptr || size < 0 || (kind != 1 && kind != 2)) return -5;
  file = McsFileEntry{};
  std::snprintf(file.name, MCS_NAME_SIZE, "%s", name);
  file.size = size;
  file.kind = kind;
  return 1;
}

int McsAddSlotFile(int index, const char* name, int slots, int headerSize, int slotHeaderSize,
                   int slotDataSize) {
  if (index != 0) return -5;
  McsFileEntry& file = S().files[index];
  if (file.kind >= 0) return -6;
  if (name == nullptr || slots <= 0 || slots > 64 || headerSize < 0 || slotHeaderSize < 0 ||
      slotDataSize < 0 || headerSize > 0x10000 || slotHeaderSize > 0x10000 || slotDataSize > 0x10000) {
    return -5;
  }
  file = McsFileEntry{};
  std::snprintf(file.name, MCS_NAME_SIZE, "%s", name);
  file.kind = 0;
  file.slots = slots;
  file.headerSize = RoundUp4(headerSize);
  file.slotHeaderSize = RoundUp4(slotHeaderSize);
  file.slotDataSize = RoundUp4(slotDataSize);
  file.size = (file.slotDataSize + file.slotHeaderSize + 8) * slots + file.headerSize + 4;
  return 1;
}

int McsSetFileData(int index, void* data) {
  if (!ValidIndex(index)) return -5;
  McsFileEntry& file = S().files[index];
  if (file.kind < 0) return -7;
  if (file.kind == 0) return -8;
  file.data = static_cast<uint8_t*>(data);
  return 1;
}

int McsGetWorkSize(int index) {
  if (!ValidIndex(index)) return -5;
  const McsFileEntry& file = S().files[index];
  if (file.kind < 0) return -3;
  if (file.kind != 0) return -8;
  return WorkSize(file);
}

int McsSetWorkBuffer(int index, void* work) {
  if (!ValidIndex(index)) return -5;
  McsFileEntry& file = S().files[index];
  if (file.kind < 0) return -3;
  if (file.kind != 0) return -8;
  if (work == nullptr) return -4;
  file.work = static_cast<uint8_t*>(work);
  for (int slot = 0; slot < file.slots; ++slot) {
    uint8_t* entry = SlotEntry(file, slot);
    const uint32_t header = static_cast<uint32_t>(SlotHeaderOffset(file, slot));
    WriteU32LE(entry + 4, header);
    WriteU32LE(entry + 8, header + static_cast<uint32_t>(file.slotHeaderSize));
  }
  return 1;
}

int McsReleaseWork() {
  McsState& s = S();
  if (!ValidIndex(s.file) || s.files[s.file].work == nullptr || s.job != Job::None) return -4;
  s.files[s.file].work = nullptr;
  return 1;
}

int McsGetRequiredClusters() {
  int clusters = 0;
  for (const McsFileEntry& file : S().files) {
    if (file.kind < 0) return -3;
    clusters += (file.size + kClusterSize - 1) / kClusterSize;
  }
  return clusters + 2 + 3;  // the folder and its bookkeeping
}

void McsSetImported(int imported) { S().imported = imported; }
int McsGetImported() { return S().imported; }

int McsStartCheck(int file, void* work) { return StartJob(Job::Check, file, work); }
int McsStartSave(int file, void* work) { return StartJob(Job::Save, file, work); }
int McsStartLoad(int file, void* work) { return StartJob(Job::Load, file, work); }

void McsUpdate() {
  KernelStep("McsUpdate");
  McsState& s = S();
  if (s.job == Job::None) {
    return;
  }
  if (JobSlotFile() == nullptr) {
    KernelAssert(false, "false", "low/Mcs", __LINE__);
    EndJob();
    return;
  }
  if (s.step == Step::WaitContinue) {
    if (TakeAnswer() == 2) {
      s.step = s.afterMessage;
      if (s.step == Step::End) {
        EndJob();
      } else if (s.step == Step::AskPort) {
        AskPort();
      } else if (s.step == Step::CheckImportNote) {
        StepCheck();
      }
    }
    return;
  }
  // The port question and the slot-header read are the same in a load and a save.
  if (s.step == Step::AskPort) {
    StepAskPort();
    return;
  }
  if (s.step == Step::ReadSlotHeaders) {
    ReadSlotHeadersInto(*JobSlotFile(), Step::AskSlot);
    return;
  }
  switch (s.job) {
    case Job::Check: StepCheck(); break;
    case Job::Load: StepLoad(); break;
    case Job::Save: StepSave(); break;
    case Job::None: break;
  }
}

uint32_t McsGetStatus() { return S().status; }
int McsGetErrorDetail() { return S().errorDetail; }

int McsGetPort() {
  const McsState& s = S();
  if (s.job == Job::None || s.status == 0 || s.status == MCS_STATUS_FINISHED) return -10;
  return s.port;
}

int McsGetSlot() { return S().slot; }
int McsGetCreatingFile() { return S().creatingFile; }

int McsAnswerYesNo(int answer) { return Answer(MCS_ASK_YES_NO, answer, answer == 0 || answer == 1); }
int McsAnswerContinue() { return Answer(MCS_ASK_CONTINUE, 2, true); }
int McsAnswerPort(int port) { return Answer(MCS_ASK_PORT, port, port == 0 || port == 1 || port == -2); }

int McsAnswerSlot(int slot) {
  const McsFileEntry* file = JobSlotFile();
  const int slots = file != nullptr ? file->slots : 0;
  return Answer(MCS_ASK_SLOT, slot, slot == -2 || (slot >= 0 && slot < slots));
}

int McsGetAnswer() { return S().answer; }
void McsSetAnswer(int answer) { S().answer = answer; }

uint8_t* McsGetHeader(int file) {
  const McsFileEntry* slotFile = JobSlotFile();
  return slotFile != nullptr && file == S().file ? slotFile->work + HeaderOffset(*slotFile) : nullptr;
}

uint8_t* McsGetSlotHeader(int file, int slot) {
  const McsFileEntry* slotFile = JobSlotFile();
  if (slotFile == nullptr || file != S().file || slot < 0 || slot >= slotFile->slots) return nullptr;
  return slotFile->work + SlotHeaderOffset(*slotFile, slot);
}

uint8_t* McsGetSlotData(int file) {
  const McsFileEntry* slotFile = JobSlotFile();
  return slotFile != nullptr && file == S().file ? slotFile->work + SlotDataOffset(*slotFile) : nullptr;
}

namespace {
bool PortFlag(int port, uint32_t flag) {
  return port >= 0 && port < MCS_PORT_COUNT && (S().portFlags[port] & flag) != 0;
}
}  // namespace

bool McsIsCardPresent(int port) { return PortFlag(port, MCS_PORT_PRESENT); }
bool McsHasSpace(int port) { return PortFlag(port, MCS_PORT_SPACE); }
bool McsHasFolder(int port) { return PortFlag(port, MCS_PORT_FOLDER); }
bool McsIsFolderDamaged(int port) { return PortFlag(port, MCS_PORT_DAMAGED); }
bool McsIsFormatted(int port) { return PortFlag(port, MCS_PORT_FORMATTED); }
bool McsHasImport(int port) { return port >= 0 && port < MCS_PORT_COUNT && S().portImport[port]; }
bool McsIsFileFound(int file) { return ValidIndex(file) && (S().files[file].flags & MCS_FILE_FOUND); }
bool McsIsFileSizeWrong(int file) {
  return ValidIndex(file) && (S().files[file].flags & (MCS_FILE_SMALLER | MCS_FILE_LARGER));
}

bool McsIsSlotUsed(int file, int slot) {
  const McsFileEntry* slotFile = JobSlotFile();
  return slotFile != nullptr && file == S().file && slot >= 0 && slot < slotFile->slots &&
         (SlotFlags(*slotFile, slot) & 0x1) != 0;
}

bool McsIsSlotBroken(int file, int slot) {
  const McsFileEntry* slotFile = JobSlotFile();
  return slotFile != nullptr && file == S().file && slot >= 0 && slot < slotFile->slots &&
         (SlotFlags(*slotFile, slot) & 0x2) != 0;
}

namespace {
uint32_t FoldedSum(const uint8_t* bytes, int count) {
  uint32_t sum = 0;
  int i = 0;
  for (; i + 1 < count; i += 2) {
    sum += ReadU16LE(bytes + i);
  }
  if (i < count) {
    sum += static_cast<uint32_t>(bytes[i]) << 8;
  }
  sum = (sum & 0xFFFF) + (sum >> 16);
  sum = (sum & 0xFFFF) + (sum >> 16);
  return sum;
}
}  // namespace

void McsSealBlock(uint8_t* block, int size) {
  WriteU16LE(block + size + 2, 0);
  WriteU16LE(block + size + 2, static_cast<uint16_t>(~FoldedSum(block, size + 4)));
}

bool McsIsBlockValid(const uint8_t* block, int size) { return FoldedSum(block, size + 4) == 0xFFFF; }
