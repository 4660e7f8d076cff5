// The jobs of the memory-card library: the start-up check, the load and the save, one step per
// frame.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "low/KernelAssert.h"
#include "low/KernelStep.h"
#include "low/McsState.h"

namespace mcs {

// --- jobs --------------------------------------------------------------------------------

bool PortUsable(int port) {
  // Free space is not asked for, because an intact folder already has all its files.
  const uint32_t flags = S().portFlags[port];
  return (flags & MCS_PORT_PRESENT) && (flags & MCS_PORT_FORMATTED) && (flags & MCS_PORT_FOLDER) &&
         !(flags & MCS_PORT_DAMAGED);
}

// Turns a port's flags into the question that describes it best. The order matters: each test
// assumes that the ones before it passed.
uint32_t PortQuestion(int port) {
  const uint32_t flags = S().portFlags[port];
  if (!(flags & MCS_PORT_PRESENT)) {
    return (flags & MCS_PORT_DAMAGED) ? MCS_STATUS_PORT_NO_CARD_DAMAGED : MCS_STATUS_PORT_NO_CARD;
  }
  // An unformatted card gets the same question as a card without the folder.
  if (!(flags & MCS_PORT_FORMATTED)) {
    return MCS_STATUS_PORT_NO_FOLDER;
  }
  // This is reached for ports that were not usable, so an existing folder means that its contents
  // are at fault.
  if (flags & MCS_PORT_FOLDER) {
    return MCS_STATUS_PORT_BAD_HEADER;
  }
  return (flags & MCS_PORT_SPACE) ? MCS_STATUS_PORT_NO_FOLDER : MCS_STATUS_PORT_NO_SPACE;
}

// Also restarts a check whose question was overtaken by a card change, so the import search is
// repeated too.
void StartCheckFromTop() {
  McsState& s = S();
  s.checkPort = 0;
  s.port = -1;
  Show(MCS_STATUS_CHECKING, Step::CheckImport);
}

void NextCheckPort() {
  McsState& s = S();
  // Port 0 leads to port 1; after port 1 the counter reaches 2 and the questions follow.
  if (++s.checkPort < MCS_PORT_COUNT) {
    Show(MCS_STATUS_CHECKING, Step::CheckPort);
    return;
  }
  // No port gave a valid header: ask about the ports' states.
  const uint32_t first = PortQuestion(0);
  const uint32_t second = PortQuestion(1);
  if (first == second) {
    // Port 2 stands for both ports.
    s.port = 2;
    Show(first, Step::CheckCombine);
  } else {
    s.port = -1;
    uint32_t status = MCS_STATUS_PORT_NO_CARD;
    // The list is in order of priority. If port 0 has no card and port 1 lacks space, the status
    // becomes MCS_STATUS_PORT_NO_SPACE with port 1. Two different questions cannot both be
    // MCS_STATUS_PORT_NO_CARD, so one of the candidates matches.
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
  // CheckCombine uses the counter again to poll the ports.
  s.checkPort = 0;
}

// Leaves the current file, its work buffer, the slot and the error detail in place, so they
// outlive the job.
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

// Derives each slot's flags from its header block: a bad checksum makes it broken, state 1 makes
// it used, and any other state leaves it empty. The broken state is written to the buffer, not to
// the card.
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

// Looks for the import folder, then tries port 0 and port 1 until one gives a valid header. If
// neither does, CheckCombine asks what to do. Both outcomes end in the import note.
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
      // Relies on the file flags that McsOpCheckCard set for this same port in the preceding step.
      const int result = OpTransfer(s.checkPort, s.file, header, 0, file->headerSize + 4, false);
      if (result == kOpOk && McsIsBlockValid(header, file->headerSize)) {
        s.port = s.checkPort;
        Message(MCS_STATUS_HEADER_VALID, Step::CheckImportNote);
      } else {
        // The folder looked complete but its header is bad; the mark makes PortQuestion report
        // that.
        s.portFlags[s.checkPort] |= MCS_PORT_DAMAGED;
        NextCheckPort();
      }
      break;
    }
    case Step::CheckCombine: {
      const int answer = TakeAnswer();
      if (answer == 0) {
        // No new status is shown here; the next update decides about the import note.
        s.step = Step::CheckImportNote;
      } else if (answer == 1) {
        StartCheckFromTop();
      } else if (OpCardState(s.checkPort) != 0) {
        StartCheckFromTop();  // a card went missing or changed while the question waited
      } else {
        // While no answer has come, each update polls one port, alternating between 0 and 1.
        s.checkPort = (s.checkPort + 1) % MCS_PORT_COUNT;
      }
      break;
    }
    case Step::CheckImportNote:
      if (s.imported == 0 && (s.portImport[0] || s.portImport[1])) {
        // Port 2 again means both ports; otherwise the port that has the import folder is named.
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
  // All slot headers lie next to each other on the card and in the buffer, so one transfer reads
  // them. Ten headers of 56 bytes are 60 x 10 = 600 bytes, starting at 312.
  const int size = (file.slotHeaderSize + 4) * file.slots;
  const int result = OpTransfer(s.port, s.file, headers, CardSlotHeader(file, 0), size, false);
  if (result != kOpOk) {
    // The detail belongs to card errors. It is cleared for a short or refused transfer, so that an
    // older code is not reported with it.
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
  // With no answer yet, neither branch is taken and the question stays.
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
  // This check also refreshes the file flags that later transfers test, so it must run after the
  // port is chosen and before anything is read or written.
  const int result = McsOpCheckCard(s.port);
  *flags = s.portFlags[s.port];
  if (result != kOpOk || !(*flags & MCS_PORT_PRESENT)) {
    Message(MCS_STATUS_NO_CARD, Step::AskPort);
    return false;
  }
  return true;
}

// Goes from the card check through the slot headers, the slot question and the confirmation to the
// slot data. ReadSlotHeaders is handled in McsUpdate. Each failure shows a message and returns to
// the port question, so the player can try another card.
void StepLoad() {
  McsState& s = S();
  McsFileEntry& file = *JobSlotFile();
  switch (s.step) {
    case Step::CardCheck: {
      uint32_t flags = 0;
      if (!CheckChosenCard(&flags)) {
        break;
      }
      // Tested before the damage flag, so a card without the folder is reported as having no save.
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
        // No usable answer has arrived, so the update is spent on seeing whether the card is still
        // there.
        CardWentAway();
      }
      break;
    }
    case Step::ConfirmLoad: {
      const int answer = TakeAnswer();
      // The card is not polled during this question; a card removed now shows up when the transfer
      // fails.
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
      // Reads the block together with its trailer. With the game's layout slot 2 starts at 912 +
      // 1,804 x 2 = 4,520 and takes 1,804 bytes.
      const int result =
          OpTransfer(s.port, s.file, data, CardSlotData(file, s.slot), file.slotDataSize + 4, false);
      if (result != kOpOk) {
        if (result != kOpCardError) s.errorDetail = 0;
        Message(MCS_STATUS_SLOT_DATA_FAILED, Step::AskPort);
      } else if (!McsIsBlockValid(data, file.slotDataSize)) {
        // The used bit is kept, so the flags become 0x3, and the slot question refuses a slot with
        // that value.
        SetSlotFlags(file, s.slot, SlotFlags(file, s.slot) | 0x2);
        WriteU16LE(SlotState(file, s.slot), 2);
        Message(MCS_STATUS_SLOT_DAMAGED, Step::AskPort);
      } else {
        // The loaded data stays in the buffer's data block, where McsGetSlotData finds it.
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

// There are two routes after the confirmation. With the folder in place, WriteSave updates three
// blocks of the existing slot file. Otherwise the card is formatted if needed, the folder is
// deleted and CreateFiles writes the whole set, one file per update. The folder is not created
// before the player has chosen and confirmed a slot.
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
        // There are no slot headers to read yet, so the buffer's slots are made empty for the slot
        // question.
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
        // Unlike a load, a save accepts any slot. A broken slot with flags 0x2 lacks the used bit
        // and is confirmed like an empty one.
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
        // These flags date from the card check; they are what separates the two routes.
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
      // Each written flag must be set before its block is sealed, because the checksum covers it.
      WriteU16LE(header + file.headerSize, 1);
      McsSealBlock(header, file.headerSize);
      WriteU16LE(data + file.slotDataSize, 1);
      McsSealBlock(data, file.slotDataSize);
      WriteU16LE(slotHeader + file.slotHeaderSize, 1);
      McsSealBlock(slotHeader, file.slotHeaderSize);
      // The slot header goes last. If the data write fails, the card still has the old slot
      // header, and an empty slot is not shown as used.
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
        // Replaces all the flags, so a slot that was broken becomes usable again.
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
      // Starts with entry 0, the slot file; the index is visible through McsGetCreatingFile.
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
        // The whole file is new, so the chosen slot alone is marked as written. OpCreateSlotFile
        // seals the blocks afterwards.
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
      // One file is written per update. The status is set for the next file already, so the caller
      // learns in this update whether its data is needed.
      if (++s.creatingFile < MCS_FILE_COUNT) {
        s.status = s.files[s.creatingFile].kind != 0 && s.files[s.creatingFile].data == nullptr
                       ? MCS_STATUS_CREATING_FILE
                       : MCS_STATUS_WRITING_FILE;
        break;
      }
      s.creatingFile = -1;
      // The folder counts as present once all the files have been written; a failure on the way
      // leaves the flag unset.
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

// Returns 1 when the job has started and a negative code otherwise. The job fields change after
// all the tests have passed, so a refused start does not disturb them.
int StartJob(Job job, int file, void* work) {
  McsState& s = S();
  if (s.job != Job::None) return -1;
  if (s.folder[0] == '\0') return -2;
  if (!ValidIndex(file)) return -5;
  if (!AllDefined()) return -3;
  if (s.files[file].kind != 0) return -8;
  // Refuses a null buffer and writes the slot offsets that the steps use.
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
  // The status must carry the question's bit. MCS_STATUS_CREATE_FAILED (0x48000010) contains
  // MCS_ASK_CONTINUE, so a continue is accepted there and a yes or no is not. This test comes
  // before the range test, so a bad value at the wrong time gives -12.
  if (s.answer != -1 || s.job == Job::None || (s.status & bit) == 0) return -12;
  if (!inRange) return -11;
  s.answer = value;
  return 1;
}

}  // namespace mcs
