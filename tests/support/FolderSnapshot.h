#pragma once
// Everything below a folder, name by name: kind, mode and contents (a link's target). Two
// snapshots compare equal when the folder holds the same names with the same bytes and modes.
#include <map>
#include <string>

namespace test {

struct SnapshotEntry {
  char kind;  // 'f' file, 'd' folder, 'l' symbolic link, '?' anything else
  unsigned mode;
  std::string contents;
  bool operator==(const SnapshotEntry&) const = default;
};
using FolderSnapshot = std::map<std::string, SnapshotEntry>;

// Names relative to the folder ("data2/st004.pac"); links are recorded, never followed.
FolderSnapshot TakeFolderSnapshot(const std::string& folder);

// The names that differ between two snapshots, one a line, for a failure message.
std::string DescribeDifferences(const FolderSnapshot& before, const FolderSnapshot& after);

}  // namespace test
