/*
 * Sets up the memory-card library, advances the running job from McsUpdate and answers queries,
 * all over one shared McsState. Entries are registered first; a start call then attaches the work
 * buffer and picks the first step, and each McsUpdate runs at most one step or message. An answer
 * call only stores a value, which the waiting step takes on a later update. The block accessors
 * return pointers into the caller's work buffer, which the library does not own.
 */
#include "low/Mcs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "low/KernelAssert.h"
#include "low/KernelStep.h"
#include "low/McsState.h"

using namespace mcs;

void McsInit() {
  KernelStep("McsInit");
  // The banner "MERIDO QZ8 Memory Card System Ver.1.21c-2" went to a debug print that prints
  // nothing, and the card modules it loaded have no counterpart here.
  McInit();
  McsState& s = S();
  s.job = Job::None;
  s.step = Step::None;
  s.status = 0;
  // -1 means that no answer is pending; Answer refuses a new value while another one is stored.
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
  // A negative kind marks a free entry, so a taken one must be cleared by McsReset before it can
  // be defined again.
  if (file.kind >= 0) return -6;
  // Kinds 1 and 2 are plain files; kind 0 is kept for the slot file.
  if (name == nullptr || size < 0 || (kind != 1 && kind != 2)) return -5;
  file = McsFileEntry{};
  std::snprintf(file.name, MCS_NAME_SIZE, "%s", name);
  file.size = size;
  file.kind = kind;
  return 1;
}

int McsAddSlotFile(int index, const char* name, int slots, int headerSize, int slotHeaderSize,
                   int slotDataSize) {
  // The save job creates files from index 0 upward, so the slot file is the first one written to a
  // new folder.
  if (index != 0) return -5;
  McsFileEntry& file = S().files[index];
  if (file.kind >= 0) return -6;
  // These limits keep the size sum below within an int: the largest case is (65536 + 65536 + 8) x
  // 64 + 65536 + 4 = 8,454,660.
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
  // Each block carries a 4-byte trailer, hence 8 per slot and 4 for the header. With header 308
  // and 10 slots of 56 + 1,800 bytes this gives 1,864 x 10 + 312 = 18,952.
  file.size = (file.slotDataSize + file.slotHeaderSize + 8) * slots + file.headerSize + 4;
  return 1;
}

int McsSetFileData(int index, void* data) {
  if (!ValidIndex(index)) return -5;
  McsFileEntry& file = S().files[index];
  if (file.kind < 0) return -7;
  if (file.kind == 0) return -8;
  // Null is accepted: the save job then waits at this file until data is given.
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
  // Fills in the two offsets of each slot's entry; the state follows directly after the slot
  // header's bytes. The flags word at the entry's start is left alone until a job reads or clears
  // the slots.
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
  // A finished job leaves its buffer attached, and this call detaches it. While a job runs the
  // call is refused, because the steps write through that pointer.
  if (!ValidIndex(s.file) || s.files[s.file].work == nullptr || s.job != Job::None) return -4;
  s.files[s.file].work = nullptr;
  return 1;
}

int McsGetRequiredClusters() {
  int clusters = 0;
  for (const McsFileEntry& file : S().files) {
    if (file.kind < 0) return -3;
    // Rounds up to whole clusters, so a file of one byte still counts as one.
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
  // A message holds the job until the player continues (answer 2), then goes on to afterMessage.
  // End, AskPort and CheckImportNote are carried out in this same update.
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

bool McsCancelJob() {
  McsState& s = S();
  // Read before EndJob, which clears the job.
  const bool running = s.job != Job::None;
  if (ValidIndex(s.file)) s.files[s.file].work = nullptr;
  EndJob();
  return running;
}

uint32_t McsGetStatus() { return S().status; }
int McsGetErrorDetail() { return S().errorDetail; }

int McsGetPort() {
  const McsState& s = S();
  // During a job the port can also be -1 (none chosen) or 2 (both ports, in the start-up check).
  if (s.job == Job::None || s.status == 0 || s.status == MCS_STATUS_FINISHED) return -10;
  return s.port;
}

int McsGetSlot() { return S().slot; }
int McsGetCreatingFile() { return S().creatingFile; }

// In the load and save questions 0 accepts and 1 goes back.
int McsAnswerYesNo(int answer) { return Answer(MCS_ASK_YES_NO, answer, answer == 0 || answer == 1); }
int McsAnswerContinue() { return Answer(MCS_ASK_CONTINUE, 2, true); }
// -2 cancels the job at the port question.
int McsAnswerPort(int port) { return Answer(MCS_ASK_PORT, port, port == 0 || port == 1 || port == -2); }

int McsAnswerSlot(int slot) {
  const McsFileEntry* file = JobSlotFile();
  // Without a slot file no slot number is in range, and -2 alone passes the range test.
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
  // Used and broken are separate bits: a slot whose data failed its checksum during a load has
  // both set.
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
  // The 32-bit sum cannot overflow for the slot file's blocks: at most 65,540 bytes are 32,770
  // words of up to 0xFFFF, which stays below 2^32.
  for (; i + 1 < count; i += 2) {
    sum += ReadU16LE(bytes + i);
  }
  if (i < count) {
    // An odd last byte counts as the high half of a word: bytes 01 02 03 give 0x0201 + 0x0300 =
    // 0x0501.
    sum += static_cast<uint32_t>(bytes[i]) << 8;
  }
  sum = (sum & 0xFFFF) + (sum >> 16);
  // The first fold can carry again: 0x1FFFF becomes 0x10000, and the second fold makes it 1.
  sum = (sum & 0xFFFF) + (sum >> 16);
  return sum;
}
}  // namespace

void McsSealBlock(uint8_t* block, int size) {
  // The checksum lies inside the summed range, so it must be zero while the sum is taken. The flag
  // or state word before it is summed too and must be set before sealing. A sum of 0x1234 stores
  // 0xEDCB, and together they make 0xFFFF.
  WriteU16LE(block + size + 2, 0);
  WriteU16LE(block + size + 2, static_cast<uint16_t>(~FoldedSum(block, size + 4)));
}

// A block of zeros with a zero trailer sums to 0 and is therefore invalid.
bool McsIsBlockValid(const uint8_t* block, int size) { return FoldedSum(block, size + 4) == 0xFFFF; }
