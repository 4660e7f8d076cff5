// The installation lookup, the version test and the version values.
#include "updater/CUpdateDialog.h"

#include "updater/FileOperations.h"
#include "updater/Registry.h"

// Locates the installed game and decides whether the update applies to it. CheckVersion takes the
// folder from FindInstallPath, reads the version of the first file-table row there and compares it
// with the target; WriteVersionValues stores two of the target's numbers. The uninstall entry is
// tried only when the install key opens but its string cannot be read. Opening a key is relative
// to the current one, so each lookup starts by selecting the root and ends by selecting none.
// Apart from a null path, a false result leaves its reason in message_.
bool CUpdateDialog::FindInstallPath(std::string* path) {
  if (path == nullptr) {
    return false;
  }
  RegistrySelectRoot(REGISTRY_ROOT_LOCAL_MACHINE);
  if (!RegistryOpenKey(config_->installPathKey)) {
    RegistrySelectRoot(REGISTRY_ROOT_NONE);
    message_ = update_message::NOT_FOUND;
    return false;
  }
  const bool stored = RegistryGetString(config_->installPathValue, path);
  RegistrySelectRoot(REGISTRY_ROOT_NONE);
  if (stored) {
    return true;
  }

  // Not there, or not a plain string: the uninstall entry knows the folder.
  RegistrySelectRoot(REGISTRY_ROOT_LOCAL_MACHINE);
  const bool found = RegistryOpenKey(config_->uninstallKey) && RegistryGetString(config_->uninstallValue, path);
  RegistrySelectRoot(REGISTRY_ROOT_NONE);
  if (!found) {
    message_ = update_message::NOT_FOUND;
    return false;
  }
  // Stored for next time; the search has succeeded whether or not this write does.
  RegistrySelectRoot(REGISTRY_ROOT_LOCAL_MACHINE);
  if (RegistryOpenKey(config_->installPathKey)) {
    RegistrySetString(config_->installPathValue, path->c_str());
  }
  RegistrySelectRoot(REGISTRY_ROOT_NONE);
  return true;
}

bool CUpdateDialog::CheckVersion() {
  // Cleared first, so a failed check leaves no folder or version from an earlier one.
  installFolder_.clear();
  std::fill(std::begin(installedVersion_), std::end(installedVersion_), 0);
  std::string path;
  if (!FindInstallPath(&path)) {
    return false;
  }
  installFolder_ = AddTrailingSeparator(path, config_->separator);
  const SFileVersion* version = FileGetFixedVersion(installFolder_ + config_->files[0].path);
  if (version == nullptr) {
    message_ = update_message::VERSION_UNREADABLE;
    return false;
  }
  installedVersion_[0] = static_cast<int16_t>(version->major);
  installedVersion_[1] = static_cast<int16_t>(version->minor);
  installedVersion_[2] = static_cast<int16_t>(version->build);
  installedVersion_[3] = static_cast<int16_t>(version->revision);
  // Number by number, major first, each read as a signed 16-bit value.
  for (int i = 0; i < 4; ++i) {
    if (config_->targetVersion[i] > installedVersion_[i]) {
      return true;
    }
    if (config_->targetVersion[i] < installedVersion_[i]) {
      break;
    }
  }
  message_ = update_message::ALREADY_UPDATED;
  return false;
}

bool CUpdateDialog::WriteVersionValues() {
  RegistrySelectRoot(REGISTRY_ROOT_LOCAL_MACHINE);
  // The chain stops at the first failure, so the patch number can stay stored when the second
  // write fails.
  const bool written =
      RegistryOpenKey(config_->productKey) &&
      RegistrySetDword(config_->patchVersionValue, static_cast<uint32_t>(config_->targetVersion[1])) &&
      RegistrySetDword(config_->versionNumberValue, static_cast<uint32_t>(config_->targetVersion[2]));
  RegistrySelectRoot(REGISTRY_ROOT_NONE);
  if (!written) {
    message_ = update_message::NOT_FOUND;
  }
  return written;
}
