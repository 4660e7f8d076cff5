#include "win32/WinInstallFiles.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <vector>

#include "host/ProgramPath.h"

namespace {

bool SplitRelative(std::string_view path, std::vector<std::string>* parts) {
  parts->clear();
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) {
      end = path.size();
    }
    const std::string_view part = path.substr(start, end - start);
    if (!WinIsPlainFileName(part)) {
      return false;  // also refuses a leading separator (absolute) and doubled separators
    }
    parts->emplace_back(part);
    start = end + 1;
  }
  return !parts->empty();
}

bool Exists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

// The on-disk name of one component inside folder (path prefix ending in '/' or empty).
bool MatchComponent(const std::string& folder, const std::string& name, std::string* found) {
  if (Exists(folder + name)) {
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
    if (!WinIsPlainFileName(candidate) || ::strcasecmp(candidate, name.c_str()) != 0) {
      continue;
    }
    if (!matched || found->compare(candidate) > 0) {
      *found = candidate;
      matched = true;
    }
  }
  ::closedir(dir);
  return matched;
}

bool Resolve(std::string_view relativePath, bool allowNewLast, std::string* fullPath) {
  std::vector<std::string> parts;
  if (!SplitRelative(relativePath, &parts)) {
    return false;
  }
  std::string path = WinInstallFolder();
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string actual;
    if (!MatchComponent(path, parts[i], &actual)) {
      if (!(allowNewLast && i + 1 == parts.size())) {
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

}  // namespace

std::string WinInstallFolder() {
  char folder[4096];
  if (host::GetProgramFolder(folder, sizeof folder) == 0) {
    return std::string();
  }
  return folder;
}

bool WinIsPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool WinFindInstallFile(std::string_view relativePath, std::string* fullPath) {
  return Resolve(relativePath, false, fullPath);
}

bool WinInstallPathForWrite(std::string_view relativePath, std::string* fullPath) {
  return Resolve(relativePath, true, fullPath);
}
