/*
 * Resolves relative names against the installation folder by handing them to the host's path
 * lookup.
 */
#include "win32/WinInstallFiles.h"

#include "host/PathLookup.h"
#include "host/ProgramPath.h"

std::string WinInstallFolder() {
  char folder[4096];
  if (host::GetProgramFolder(folder, sizeof folder) == 0) {
    return std::string();
  }
  return folder;
}

bool WinIsPlainFileName(std::string_view name) { return host::IsPlainFileName(name); }

bool WinFindInstallFile(std::string_view relativePath, std::string* fullPath) {
  return host::FindPathIgnoringCase(WinInstallFolder(), relativePath, false, fullPath);
}

bool WinInstallPathForWrite(std::string_view relativePath, std::string* fullPath) {
  // The true flag lets the last component be missing, so a new file can be named.
  return host::FindPathIgnoringCase(WinInstallFolder(), relativePath, true, fullPath);
}
