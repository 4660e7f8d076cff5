/*
 * Turns a relative path into the spelling found on disk, one component at a time. The path is
 * split and checked in full before the disk is touched. Each component is then matched inside the
 * path built so far, which becomes the folder for the next. The caller's output is written only at
 * the end, so it keeps its old value on failure.
 */
#include "host/PathLookup.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <vector>

namespace host {
namespace {

bool SplitRelative(std::string_view path, std::vector<std::string>* parts) {
  parts->clear();
  size_t start = 0;
  // The <= gives "a/" and the empty path one last empty part, which is refused.
  while (start <= path.size()) {
    size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) {
      end = path.size();
    }
    const std::string_view part = path.substr(start, end - start);
    if (!IsPlainFileName(part)) {
      return false;  // also refuses a leading separator (absolute) and doubled separators
    }
    parts->emplace_back(part);
    start = end + 1;
  }
  return !parts->empty();
}

bool NameExists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

// The on-disk name of one component inside folder (path prefix ending in '/' or empty).
bool MatchComponent(const std::string& folder, const std::string& name, std::string* found) {
  if (NameExists(folder + name)) {
    *found = name;
    return true;
  }
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) {
    return false;
  }
  bool matched = false;
  while (const dirent* entry = ::readdir(dir)) {
    const char* candidate = entry->d_name;
    if (!IsPlainFileName(candidate) || ::strcasecmp(candidate, name.c_str()) != 0) {
      continue;
    }
    // Byte order decides: of "Data" and "DATA", "DATA" is kept.
    if (!matched || found->compare(candidate) > 0) {
      *found = candidate;
      matched = true;
    }
  }
  ::closedir(dir);
  return matched;
}

}  // namespace

bool IsPlainFileName(std::string_view name) {
  // The explicit length 3 keeps the NUL in the set; a plain literal would end before it.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool FindPathIgnoringCase(const std::string& folder, std::string_view relativePath, bool newLastAllowed,
                          std::string* fullPath) {
  std::vector<std::string> parts;
  if (fullPath == nullptr || !SplitRelative(relativePath, &parts)) {
    return false;
  }
  std::string path = folder;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string actual;
    if (!MatchComponent(path, parts[i], &actual)) {
      // Only the last component may be new; a missing folder on the way still fails.
      if (!(newLastAllowed && i + 1 == parts.size())) {
        return false;
      }
      actual = parts[i];
    }
    path += actual;
    if (i + 1 < parts.size()) {
      path += '/';
    }
  }
  *fullPath = path;
  return true;
}

}  // namespace host
