#include "win32/WinMemCard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "host/AtomicFile.h"
#include "low/LittleEndian.h"
#include "low/Mcs.h"
#include "win32/WinDebugLog.h"
#include "win32/WinInstallFiles.h"
#include "win32/WinKeyboard.h"
#include "win32/WinSettings.h"

namespace {

constexpr const char* kFileNames[MC_FILE_COUNT] = {MC_SAVE_FOLDER, "/icon00.ico", "/icon01.ico",
                                                   "/icon02.ico", "/icon.sys"};
// Enough numbered names to put aside a damaged save file before giving up.
constexpr int kAsideNameLimit = 100;

// The game's slot file (card file 0): a 308-byte header, then ten 56-byte slot headers, then
// ten 1,800-byte slot data blocks, each block followed by its 4-byte {flag, checksum} trailer.
constexpr int kSlotFileHeader = 308;
constexpr int kSlotFileSlots = 10;
constexpr int kSlotFileSlotHeader = 56;
constexpr int kSlotFileSlotData = 1800;

struct CardState {
  std::array<uint8_t, MC_IMAGE_SIZE> image = {};
  // The image as last read or saved: what a failed save returns the image to.
  std::array<uint8_t, MC_IMAGE_SIZE> committed = {};
  bool changed = false;      // card files were written since the image was last committed
  bool diskMatches = false;  // "save0.sav" holds exactly the committed image
  // "save0.sav" is a save this program read whole or wrote itself: it may be replaced
  // without keeping a copy. Anything else found under that name is put aside first.
  bool diskReplaceable = false;
  // "save0.sav" exists but could not be read: it is never replaced, so nothing is saved.
  bool diskUnreadable = false;
  bool unreadableReported = false;
  int openFile = -1;
  int32_t positions[MC_FILE_COUNT] = {};
  int32_t lastResult = 0;
};

CardState& State() {
  static CardState state;
  return state;
}

std::string FullPath(int file) { return std::string(MC_SAVE_FOLDER) + kFileNames[file]; }

bool IsRegularFileOfSize(const struct stat& info, off_t size) {
  return S_ISREG(info.st_mode) && info.st_size == size;
}

// True when the image holds a save: the presence bytes are flags, the slot file is present
// and every block of it passes its checksum.
bool ImageHoldsASave(const uint8_t* image) {
  for (int file = 0; file < MC_FILE_COUNT; ++file) {
    if (image[MC_PRESENCE + file] > 1) {
      return false;
    }
  }
  if (image[MC_PRESENCE] != 1 || !McsIsBlockValid(image, kSlotFileHeader)) {
    return false;
  }
  const uint8_t* slotHeaders = image + kSlotFileHeader + 4;
  const uint8_t* slotData = slotHeaders + (kSlotFileSlotHeader + 4) * kSlotFileSlots;
  for (int slot = 0; slot < kSlotFileSlots; ++slot) {
    if (!McsIsBlockValid(slotHeaders + (kSlotFileSlotHeader + 4) * slot, kSlotFileSlotHeader) ||
        !McsIsBlockValid(slotData + (kSlotFileSlotData + 4) * slot, kSlotFileSlotData)) {
      return false;
    }
  }
  return true;
}

enum class FileRead { Read, Absent, Unreadable };

// Reads up to the image's size from a file of the installation folder into the front of the
// image; the image is left as it was unless the whole file could be read. A name that is
// missing or not a regular file is absent; one that exists but cannot be opened or read is
// unreadable, with the reason in *error.
FileRead ReadIntoImage(const char* name, long* got, struct stat* info, int* error) {
  std::string path;
  if (!WinFindInstallFile(name, &path)) {
    return FileRead::Absent;
  }
  // Not blocking: a pipe under the save's name must not hold the start-up.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    *error = errno;
    return errno == ENOENT ? FileRead::Absent : FileRead::Unreadable;
  }
  if (::fstat(fd, info) != 0) {
    *error = errno;
    ::close(fd);
    return FileRead::Unreadable;
  }
  if (!S_ISREG(info->st_mode)) {
    ::close(fd);
    return FileRead::Absent;
  }
  std::vector<uint8_t> bytes(MC_IMAGE_SIZE);
  size_t done = 0;
  while (done < MC_IMAGE_SIZE) {
    const ssize_t count = ::read(fd, bytes.data() + done, MC_IMAGE_SIZE - done);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      *error = errno;
      ::close(fd);
      return FileRead::Unreadable;
    }
    if (count == 0) {
      break;
    }
    done += static_cast<size_t>(count);
  }
  ::close(fd);
  std::copy_n(bytes.begin(), done, State().image.begin());
  *got = static_cast<long>(done);
  return FileRead::Read;
}

void Commit() {
  CardState& card = State();
  card.committed = card.image;
  card.changed = false;
}

bool ReadImage() {
  CardState& card = State();
  card.diskMatches = false;
  card.diskReplaceable = false;
  card.diskUnreadable = false;
  struct stat info;
  long got = 0;
  int error = 0;
  switch (ReadIntoImage(MC_SAVE_FILE_NAME, &got, &info, &error)) {
    case FileRead::Read:
      if (static_cast<size_t>(got) == MC_IMAGE_SIZE) {
        uint32_t* keys = WinKeyBindings();
        for (int i = 0; i < KEY_BINDING_SLOTS; ++i) {
          keys[i] = ReadU32LE(&card.image[MC_SETTINGS + 4 * i]);
        }
      }
      card.diskMatches = static_cast<size_t>(got) == MC_IMAGE_SIZE && IsRegularFileOfSize(info, MC_IMAGE_SIZE);
      card.diskReplaceable = card.diskMatches && ImageHoldsASave(card.image.data());
      Commit();
      return true;
    case FileRead::Unreadable: {
      Commit();
      card.diskUnreadable = true;
      if (!card.unreadableReported) {
        card.unreadableReported = true;
        char line[256];
        std::snprintf(line, sizeof line, "the save file %s cannot be read (%s); nothing will be saved until it can",
                      MC_SAVE_FILE_NAME, std::strerror(error));
        WinReportProblem(line);
      }
      return false;
    }
    case FileRead::Absent:
      break;
  }
  char oldName[32];
  std::snprintf(oldName, sizeof oldName, MC_OLD_CARD_FORMAT, 0, 0);
  if (ReadIntoImage(oldName, &got, &info, &error) == FileRead::Read) {
    std::fill_n(&card.image[MC_PRESENCE], MC_FILE_COUNT, 1);
    Commit();
    return true;
  }
  Commit();
  return false;
}

void StoreSettings() {
  uint8_t* image = State().image.data();
  std::fill_n(image + MC_SETTINGS, MC_SETTINGS_SIZE, 0);
  const uint32_t* keys = WinKeyBindings();
  for (int i = 0; i < KEY_BINDING_SLOTS; ++i) {
    WriteU32LE(image + MC_SETTINGS + 4 * i, keys[i]);
  }
  int32_t width = 0;
  int32_t height = 0;
  int32_t windowed = 0;
  WinGetDisplaySettings(&width, &height, &windowed);
  WinSaveImageSetDisplayArea(width, height, windowed);
}

// Moves a file that is not a card image out of the way under a free numbered name; the name it
// took, or an empty string when it could not be moved.
std::string PutAside(const std::string& target) {
  for (int n = 0; n < kAsideNameLimit; ++n) {
    const std::string aside = target + ".old" + (n == 0 ? std::string() : std::to_string(n));
    struct stat info;
    if (::lstat(aside.c_str(), &info) == 0) {
      continue;
    }
    return ::rename(target.c_str(), aside.c_str()) == 0 ? aside : std::string();
  }
  return std::string();
}

// Writes the image as "save0.sav", complete on disk before it takes the old file's place, so that
// an interrupted write never leaves a half-written save behind. False when it could not be
// written; the folder is then as it was.
bool WriteImageFile() {
  CardState& card = State();
  std::string target;
  if (!WinInstallPathForWrite(MC_SAVE_FILE_NAME, &target)) {
    return false;
  }
  std::string aside;
  struct stat info;
  if (::lstat(target.c_str(), &info) == 0 && !card.diskReplaceable) {
    aside = PutAside(target);
    if (aside.empty()) {
      return false;
    }
  }
  const std::string_view bytes(reinterpret_cast<const char*>(card.image.data()), MC_IMAGE_SIZE);
  if (host::WriteFileAtomically(target, bytes)) {
    return true;
  }
  if (!aside.empty()) {
    ::rename(aside.c_str(), target.c_str());
  }
  return false;
}

bool WriteImage() {
  CardState& card = State();
  if (!card.diskUnreadable) {  // a save that could not be read is never replaced
    StoreSettings();
    if (card.diskMatches && card.image == card.committed) {
      card.changed = false;
      return true;  // nothing changed since the file was read or written
    }
    if (WriteImageFile()) {
      Commit();
      card.diskMatches = true;
      card.diskReplaceable = true;
      return true;
    }
  }
  // What did not reach the disk does not stay in the image either: later reads and saves see
  // the card as the file holds it.
  card.image = card.committed;
  card.changed = false;
  return false;
}

void StoreSystemTime(uint8_t* out) {
  timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::tm utc;
  ::gmtime_r(&now.tv_sec, &utc);
  const uint16_t fields[8] = {
      static_cast<uint16_t>(utc.tm_year + 1900), static_cast<uint16_t>(utc.tm_mon + 1),
      static_cast<uint16_t>(utc.tm_wday),        static_cast<uint16_t>(utc.tm_mday),
      static_cast<uint16_t>(utc.tm_hour),        static_cast<uint16_t>(utc.tm_min),
      static_cast<uint16_t>(utc.tm_sec),         static_cast<uint16_t>(now.tv_nsec / 1000000)};
  for (int i = 0; i < 8; ++i) {
    WriteU16LE(out + 2 * i, fields[i]);
  }
}

// A listing time from a stored system time (year, month, day of week, day, hour, minute,
// second, milliseconds as u16); the reserved byte stays as the caller's buffer had it.
void FillDirTime(const uint8_t* systemTime, McDirTime* time) {
  time->year = ReadU16LE(systemTime);
  time->month = static_cast<uint8_t>(ReadU16LE(systemTime + 2));
  time->day = static_cast<uint8_t>(ReadU16LE(systemTime + 6));
  time->hour = static_cast<uint8_t>(ReadU16LE(systemTime + 8));
  time->minute = static_cast<uint8_t>(ReadU16LE(systemTime + 10));
  time->second = static_cast<uint8_t>(ReadU16LE(systemTime + 12));
}

// The part of an access of size bytes at the open file's position that lies in its area.
uint8_t* AccessWindow(unsigned size, unsigned* count) {
  CardState& card = State();
  *count = 0;
  if (card.openFile < 0) {
    return nullptr;
  }
  const int32_t position = card.positions[card.openFile];
  const int32_t area = MC_FILE_AREAS[card.openFile];
  if (position < 0 || position >= area) {
    return nullptr;
  }
  *count = std::min<unsigned>(size, static_cast<unsigned>(area - position));
  return card.image.data() + MC_FILE_OFFSETS[card.openFile] + position;
}

// An empty card with no file open; the report of an unreadable save is made once a run.
void ClearCard() {
  CardState& card = State();
  card.image.fill(0);
  Commit();
  card.diskMatches = false;
  card.diskReplaceable = false;
  card.diskUnreadable = false;
  card.openFile = -1;
  std::fill(std::begin(card.positions), std::end(card.positions), 0);
  card.lastResult = 0;
}

}  // namespace

int McInit() {
  ClearCard();
  WinSaveImageReadWrite(true);
  return 0;
}

int McSync(int, int* command, int* result) {
  if (command == nullptr) {
    return -1;
  }
  if (*command != 0) {
    return -1;  // only the last result is kept; no other slot exists to report
  }
  if (result != nullptr) {
    *result = State().lastResult;
  }
  return 1;
}

int McGetInfo(int, int, int* type, int* free, int* format) {
  if (type != nullptr) *type = 2;
  if (free != nullptr) *free = 0x10000;
  if (format != nullptr) *format = 1;
  State().lastResult = 0;
  return 0;
}

int McDelete(int, int, const char*) {
  State().lastResult = 0;
  return 0;
}

int McGetDir(int, int, const char* pattern, int, int maxEntries, McDirEntry* table) {
  if (maxEntries == -1) {
    return 0;
  }
  const int count = WinCardGetDir(pattern, table, maxEntries);
  State().lastResult = count < 0 ? -4 : count;
  return 0;
}

int McOpen(int, int, const char* path, int mode) {
  if ((mode & (MC_OPEN_CREATE | MC_OPEN_READ | MC_OPEN_WRITE)) != 0) {
    WinCardSelect(path);
  }
  State().lastResult = 1;
  return 0;
}

int McClose(int) {
  CardState& card = State();
  // Only a close after writes saves anything: a read's close never touches the disk.
  const bool saved = !card.changed || WinSaveImageReadWrite(false);
  card.lastResult = saved ? 0 : MC_RESULT_WRITE_FAILED;
  return 0;
}

int McLseek(int, int offset, int whence) {
  State().lastResult = WinCardSeek(offset, whence);
  return 0;
}

int McRead(int, void* buffer, int size) {
  State().lastResult = size > 0 ? static_cast<int>(WinCardRead(buffer, static_cast<unsigned>(size))) : 0;
  return 0;
}

int McWrite(int, const void* buffer, int size) {
  State().lastResult = size > 0 ? static_cast<int>(WinCardWrite(buffer, static_cast<unsigned>(size))) : 0;
  return 0;
}

bool WinSaveImageReadWrite(bool read) { return read ? ReadImage() : WriteImage(); }

void WinCardSelect(const char* path) {
  CardState& card = State();
  card.openFile = -1;
  if (path == nullptr) {
    return;
  }
  for (int file = 0; file < MC_FILE_COUNT; ++file) {
    if (FullPath(file) == path) {
      card.openFile = file;
      return;
    }
  }
}

int WinCardSeek(int offset, int whence) {
  CardState& card = State();
  if (card.openFile < 0) {
    return 0;
  }
  int64_t position = card.positions[card.openFile];
  switch (whence) {
    case 0: position = offset; break;
    case 1: position += offset; break;
    case 2: position = int64_t{MC_FILE_SIZES[card.openFile]} + offset; break;
    default: break;
  }
  position = std::clamp<int64_t>(position, INT32_MIN, INT32_MAX);
  card.positions[card.openFile] = static_cast<int32_t>(position);
  return card.positions[card.openFile];
}

unsigned WinCardRead(void* buffer, unsigned size) {
  unsigned count = 0;
  const uint8_t* from = AccessWindow(size, &count);
  if (from != nullptr && buffer != nullptr && count > 0) {
    std::memcpy(buffer, from, count);
  }
  return buffer != nullptr ? count : 0;
}

unsigned WinCardWrite(const void* buffer, unsigned size) {
  CardState& card = State();
  unsigned count = 0;
  uint8_t* to = AccessWindow(size, &count);
  if (to == nullptr || buffer == nullptr) {
    return 0;
  }
  std::memcpy(to, buffer, count);
  StoreSystemTime(&card.image[MC_MODIFICATION_TIMES + MC_SYSTEM_TIME_SIZE * card.openFile]);
  card.image[MC_PRESENCE + card.openFile] = 1;
  card.changed = true;
  return count;
}

int WinCardGetDir(const char* pattern, McDirEntry* table, int maxEntries) {
  if (pattern == nullptr || std::string(MC_SAVE_FOLDER) + "/*" != pattern) {
    return -1;
  }
  const uint8_t* image = State().image.data();
  int count = 0;
  int present = 0;
  for (int file = 0; file < MC_FILE_COUNT; ++file) {
    if (image[MC_PRESENCE + file] == 0) {
      continue;
    }
    ++present;
    if (table == nullptr || count >= maxEntries) {
      continue;  // never past the caller's table
    }
    McDirEntry& entry = table[count++];
    FillDirTime(image + MC_CREATION_TIMES + MC_SYSTEM_TIME_SIZE * file, &entry.created);
    FillDirTime(image + MC_MODIFICATION_TIMES + MC_SYSTEM_TIME_SIZE * file, &entry.modified);
    entry.fileSize = static_cast<uint32_t>(MC_FILE_SIZES[file]);
    entry.attributes = 3;
    std::snprintf(entry.name, sizeof entry.name, "%s", kFileNames[file] + 1);
  }
  return present == 0 ? -1 : count;
}

void WinSaveImageGetDisplayArea(int32_t* width, int32_t* height, int32_t* windowed) {
  const uint8_t* image = State().image.data();
  *width = ReadI32LE(image + MC_DISPLAY_WIDTH);
  *height = ReadI32LE(image + MC_DISPLAY_HEIGHT);
  *windowed = ReadI32LE(image + MC_DISPLAY_WINDOWED);
}

void WinSaveImageSetDisplayArea(int32_t width, int32_t height, int32_t windowed) {
  uint8_t* image = State().image.data();
  WriteU32LE(image + MC_DISPLAY_WIDTH, static_cast<uint32_t>(width));
  WriteU32LE(image + MC_DISPLAY_HEIGHT, static_cast<uint32_t>(height));
  WriteU32LE(image + MC_DISPLAY_WINDOWED, static_cast<uint32_t>(windowed));
}

const uint8_t* WinSaveImageData() { return State().image.data(); }

void WinMemCardReset() {
  ClearCard();
  State().unreadableReported = false;
}
