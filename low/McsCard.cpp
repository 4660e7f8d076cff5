// The card operations of the memory-card library: queries, transfers, file creation.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "low/KernelAssert.h"
#include "low/KernelStep.h"
#include "low/McsState.h"

namespace mcs {

// --- card operations ---------------------------------------------------------------------

// The card query: type, free space and format. Returns the card result, or a result after
// the retries ran out.
int QueryCard(int port, int* type, int* free, int* format) {
  int result = 0;
  // Results 0, -1 and -2 are final and end the loop; any other result is tried again. The outputs
  // are cleared on each attempt, so nothing is left over from an earlier one.
  for (int attempt = 0; attempt < kCardRetryLimit; ++attempt) {
    *type = 0;
    *free = 0;
    *format = 0;
    McGetInfo(port, 0, type, free, format);
    if (!Sync(&result)) {
      // A failed Sync counts as -1, so it is not retried.
      result = -1;
    }
    if (result == 0 || result == -1 || result == -2) {
      return result;
    }
  }
  return result;
}

// Rebuilds the port's flags from the card query and a listing of the save folder. The flags are
// collected locally and stored at each exit, so a failed check leaves none of the earlier ones
// behind.
int McsOpCheckCard(int port) {
  McsState& s = S();
  int type = 0, free = 0, format = 0;
  const int query = QueryCard(port, &type, &free, &format);
  uint32_t flags = 0;  // a new check decides every flag afresh
  if (query != 0 && query != -1 && query != -2) {
    s.portFlags[port] = flags;
    return CardError(query);
  }
  // Any type other than 2 counts as no card. The result is still kOpOk, so callers must test
  // MCS_PORT_PRESENT as well.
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
  // A negative count means that the folder could not be listed. A count of 0 still counts as a
  // folder, but every defined file is then missing and the port is marked damaged.
  Sync(&count);
  // File flags are kept once, not per port: they describe the port checked last. A transfer must
  // therefore follow a check of the same port.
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
      // A missing, smaller or larger file is enough to mark the whole folder as damaged.
      if (file.flags != MCS_FILE_FOUND) {
        flags |= MCS_PORT_DAMAGED;
      }
    }
  }
  s.portFlags[port] = flags;
  return kOpOk;
}

// The outcome is in portImport; the return value is kOpOk even when there is no card.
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
  // The folder's existence is enough, whatever it contains.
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
  // A query result of -1 or -2 with a card of type 2 gives 3, even if the card is formatted.
  return query == 0 && format != 0 ? 0 : 3;
}

// Opens a file of the save folder, seeks and transfers; the port must have the card and
// the folder, the file must be on it with its size.
int OpTransfer(int port, int index, uint8_t* buffer, int offset, int size, bool write) {
  McsState& s = S();
  const McsFileEntry& file = s.files[index];
  const uint32_t need = MCS_PORT_PRESENT | MCS_PORT_FOLDER;
  // The comparison is exact, so a file found with the wrong size is refused before the card is
  // touched.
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
  // Kept apart because result is reused by the calls that follow, and the file must be closed on
  // each path from here on.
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
  // The byte count is judged after the close, so a short transfer does not leave the file open. A
  // close that fails takes precedence over a short count.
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
  // Brings the flags in line with what was written without a new check. A failed open or close
  // returns earlier and leaves them as they were.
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
  // Sealing covers the flag and state words in the trailers, so the caller must have set them
  // already.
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
  // Opening keeps the file's position where an earlier access (a creation whose close failed)
  // left it: the front is written from the file's start.
  McLseek(fd, 0, 0);
  Sync(&result);
  bool complete = result == 0;
  // The offset of the slot header after the last one is the length of the front part. With header
  // 308 and 10 slot headers of 56 bytes it is 312 + 60 x 10 = 912.
  const int front = CardSlotHeader(file, file.slots);  // header and slot headers in one write
  if (complete) {
    McWrite(fd, header, front);
    Sync(&result);
    complete = result == front;
  }
  // The buffer holds a single data block, and it is written to every slot so that the file reaches
  // its full size. The slot states in the front part tell which slot counts as written. The first
  // short write stops the loop, but the file is still closed below.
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
  // An incomplete file is flagged as smaller, which makes OpTransfer refuse it until a new check.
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

}  // namespace mcs
