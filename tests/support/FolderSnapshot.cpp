/*
 * Reads a folder tree into a map from relative path to kind, mode and contents, and puts the
 * differences between two such maps into words. The walk goes depth first and adds to one map
 * handed down by pointer; since the map sorts its names, the order in which the system lists them
 * has no effect.
 */
#include "tests/support/FolderSnapshot.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace test {
namespace {

void Walk(const std::string& root, const std::string& relative, FolderSnapshot* out) {
  DIR* dir = opendir((root + "/" + relative).c_str());
  // A folder that can't be opened adds nothing, so a missing root gives an empty snapshot.
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = relative.empty() ? name : relative + "/" + name;
    const std::string full = root + "/" + path;
    struct stat info{};
    // lstat describes a link itself, so a link to a folder gets kind 'l' and the recursion below
    // can't loop through it.
    if (lstat(full.c_str(), &info) != 0) continue;
    SnapshotEntry e{'?', static_cast<unsigned>(info.st_mode & 07777), {}};
    if (S_ISREG(info.st_mode)) {
      e.kind = 'f';
      std::ifstream in(full, std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      e.contents = bytes.str();
    } else if (S_ISLNK(info.st_mode)) {
      e.kind = 'l';
      e.mode = 0;
      char target[4096];
      const ssize_t length = readlink(full.c_str(), target, sizeof target);
      // readlink writes no terminator, so its length bounds the copy; a failure (-1) leaves the
      // contents empty.
      e.contents.assign(target, length > 0 ? static_cast<size_t>(length) : 0);
    } else if (S_ISDIR(info.st_mode)) {
      e.kind = 'd';
    }
    (*out)[path] = e;
    if (e.kind == 'd') Walk(root, path, out);
  }
  closedir(dir);
}

}  // namespace

FolderSnapshot TakeFolderSnapshot(const std::string& folder) {
  FolderSnapshot snapshot;
  Walk(folder, "", &snapshot);
  return snapshot;
}

std::string DescribeDifferences(const FolderSnapshot& before, const FolderSnapshot& after) {
  std::ostringstream text;
  for (const auto& [name, entry] : before) {
    const auto it = after.find(name);
    if (it == after.end()) {
      text << "gone: " << name << "\n";
    } else if (!(it->second == entry)) {
      // The base sticks to the stream, so std::dec must return before the byte counts. Equal
      // counts can still mean changed bytes.
      text << "changed: " << name << " (" << entry.kind << " " << std::oct << entry.mode << " -> " << it->second.kind
           << " " << it->second.mode << std::dec << ", " << entry.contents.size() << " -> "
           << it->second.contents.size() << " bytes)\n";
    }
  }
  for (const auto& [name, entry] : after) {
    if (before.count(name) == 0) text << "added: " << name << "\n";
  }
  return text.str();
}

}  // namespace test
