/*
 * Maps numeric file ids to loose files in the data2 folder. The first query loads the text list
 * into a fixed array and sorts it by id; a lookup is then a binary search followed by a check on
 * disk. The non-empty folder string marks the table as prepared, so a reset clears just that
 * string and the next query rebuilds the rest.
 */
#include "win32/WinFileTable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <array>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "win32/WinInstallFiles.h"
#include "win32/WinTextLines.h"

namespace {

struct FileTableSlot {
  int32_t id = 0;  // 0 with an empty name: an unused slot
  char name[FILE_TABLE_NAME_SIZE] = {};
};

struct FileTableState {
  std::string data2Folder;  // non-empty once prepared
  std::array<FileTableSlot, FILE_TABLE_SLOT_COUNT> slots;
  int filled = 0;
  int refused = 0;
};

FileTableState& State() {
  static FileTableState state;
  return state;
}

// Exactly two fields are accepted: "7 a.bin" passes, while "7" and "7 a.bin x" do not. The slot is
// written after the last check, so a refused line leaves it unchanged.
bool ParseLine(const std::string& line, FileTableSlot* slot) {
  std::istringstream in(line);
  std::string idText;
  std::string name;
  std::string extra;
  if (!(in >> idText >> name) || (in >> extra)) {
    return false;
  }
  long id = 0;
  if (!WinTextInt(idText.c_str(), INT32_MIN, INT32_MAX, &id) || id == 0) {
    return false;
  }
  // The longest name is 31 characters, which leaves room for the terminator copied below.
  if (name.size() >= FILE_TABLE_NAME_SIZE || !WinIsPlainFileName(name)) {
    return false;
  }
  slot->id = static_cast<int32_t>(id);
  std::memcpy(slot->name, name.c_str(), name.size() + 1);
  return true;
}

void LoadList(FileTableState& table) {
  std::string listPath;
  if (!WinFindInstallFile(FILE_TABLE_LIST_NAME, &listPath)) {
    return;  // no loose files: every id is read from the packs
  }
  WinTextLines lines(listPath);
  while (lines.Next()) {
    FileTableSlot slot;
    // The capacity test comes first, so that a full table counts further lines as refused and
    // never writes past the array.
    if (table.filled >= FILE_TABLE_SLOT_COUNT || !ParseLine(lines.Text(), &slot)) {
      ++table.refused;
      continue;
    }
    table.slots[table.filled++] = slot;
  }
}

const FileTableSlot* FindSlot(int id) {
  const auto& slots = State().slots;
  // Stable order: of two slots with the same id, the one listed first is found.
  auto it = std::lower_bound(slots.begin(), slots.end(), id,
                             [](const FileTableSlot& slot, int key) { return slot.id < key; });
  // Id 0 finds an unused slot when there is one; the empty name turns that into "not found".
  if (it == slots.end() || it->id != id || it->name[0] == '\0') {
    return nullptr;
  }
  return &*it;
}

}  // namespace

void WinFileTablePrepare() {
  FileTableState& table = State();
  if (!table.data2Folder.empty()) {
    return;
  }
  // Never empty, because "data2" is appended whatever the folder is.
  table.data2Folder = WinInstallFolder() + "data2";
  table.slots.fill(FileTableSlot{});
  table.filled = 0;
  table.refused = 0;
  LoadList(table);
  // The unused slots (id 0) sort among the others as ids, exactly like the filled ones.
  std::stable_sort(table.slots.begin(), table.slots.end(),
                   [](const FileTableSlot& a, const FileTableSlot& b) { return a.id < b.id; });
}

// The outputs are written after all checks have passed, so a failed call leaves them as they were.
bool WinFileTableFind(int, int id, uint8_t* status, char* nameOut, unsigned* sizeOut) {
  WinFileTablePrepare();
  const FileTableSlot* slot = FindSlot(id);
  if (slot == nullptr) {
    return false;
  }
  std::string path;
  if (!WinFindInstallFile(std::string("data2/") + slot->name, &path)) {
    return false;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  struct stat info;
  // A directory can also be opened read-only, hence the test for a regular file.
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ::close(fd);
  if (!regular) {
    return false;
  }
  if (status != nullptr) {
    *status = 0;
  }
  if (sizeOut != nullptr) {
    *sizeOut = static_cast<unsigned>(static_cast<uint64_t>(info.st_size) & 0xFFFFFFFFu);
  }
  if (nameOut != nullptr) {
    // Copies all 32 bytes whatever the name's length, so a shorter buffer would be overrun.
    std::memcpy(nameOut, slot->name, FILE_TABLE_NAME_SIZE);
  }
  return true;
}

int WinGetData2Folder(char* out, size_t outSize) {
  WinFileTablePrepare();
  if (out != nullptr && outSize > 0) {
    std::snprintf(out, outSize, "%s", State().data2Folder.c_str());
  }
  return 1;
}

int WinFileTableFilledCount() {
  WinFileTablePrepare();
  return State().filled;
}

int WinFileTableRefusedCount() {
  WinFileTablePrepare();
  return State().refused;
}

void WinFileTableReset() { State().data2Folder.clear(); }
