/*
 * Keeps one current position in the settings store, made of a root, an open key and its path, in
 * file-wide variables that all calls share. RegistrySelectRoot starts afresh at a root,
 * RegistryOpenKey descends from there, and the value functions act on the key reached. The state
 * has no locking, so calls must not overlap between threads.
 */
#include "updater/Registry.h"

#include "host/Settings.h"

#include <cstring>

namespace {

// While this is REGISTRY_ROOT_NONE, gKey is null and gPath is empty.
int gRoot = REGISTRY_ROOT_NONE;
host::SettingsKey* gKey = nullptr;  // null while only the root is current
std::string gPath;                  // the current key's path below the root

const char* RootPrefix(int root) {
  switch (root) {
    case REGISTRY_ROOT_CLASSES: return "CLASSES_ROOT\\";
    case REGISTRY_ROOT_CURRENT_USER: return "CURRENT_USER\\";
    case REGISTRY_ROOT_USERS: return "USERS\\";
    // Local machine lands here: its keys sit in the store without a prefix.
    default: return "";
  }
}

std::string SubkeyPath(const char* subkey) {
  std::string path = gPath;
  // With "A" current, "B" becomes "A\B"; directly below a root it stays "B".
  if (!path.empty() && path.back() != '\\') path += '\\';
  return path + subkey;
}

uint32_t TypeOfWord(const char* word) {
  static constexpr struct {
    const char* word;
    uint32_t type;
  } kTypes[] = {
      {"string", REGISTRY_TYPE_STRING}, {"expand", REGISTRY_TYPE_EXPAND_STRING}, {"hex", REGISTRY_TYPE_BINARY},
      {"binary", REGISTRY_TYPE_BINARY}, {"dword", REGISTRY_TYPE_DWORD},          {"multi", REGISTRY_TYPE_MULTI_STRING},
      {"qword", REGISTRY_TYPE_QWORD},
  };
  for (const auto& t : kTypes) {
    if (std::strcmp(word, t.word) == 0) return t.type;
  }
  // 0 matches none of the RegistryType values, so an unknown word fails a test for any of them.
  return 0;
}

}  // namespace

bool RegistrySelectRoot(int root) {
  RegistryClose();
  if (root < REGISTRY_ROOT_CLASSES || root > REGISTRY_ROOT_USERS) {
    return false;
  }
  gRoot = root;
  return true;
}

bool RegistryOpenKey(const char* subkey) {
  if (gRoot == REGISTRY_ROOT_NONE || subkey == nullptr || subkey[0] == '\0') {
    return false;
  }
  const std::string path = SubkeyPath(subkey);
  const std::string full = RootPrefix(gRoot) + path;
  if (!host::SettingsKeyExists(full.c_str())) {
    return false;
  }
  host::SettingsKey* key = host::OpenSettingsKey(full.c_str(), true);
  if (key == nullptr) {
    return false;
  }
  // The old key is closed only once the new one is open, so the failures above leave the current
  // position unchanged.
  host::CloseSettingsKey(gKey);
  gKey = key;
  gPath = path;
  return true;
}

void RegistryClose() {
  host::CloseSettingsKey(gKey);
  gKey = nullptr;
  gPath.clear();
  gRoot = REGISTRY_ROOT_NONE;
}

bool RegistryKeyExists(const char* subkey) {
  return gRoot != REGISTRY_ROOT_NONE && subkey != nullptr && subkey[0] != '\0' &&
         host::SettingsKeyExists((RootPrefix(gRoot) + SubkeyPath(subkey)).c_str());
}

bool RegistryValueTypeIs(const char* name, uint32_t type) {
  char word[32];
  return host::ReadSettingsValueType(gKey, name, word, sizeof word) && TypeOfWord(word) == type;
}

bool RegistryGetString(const char* name, std::string* text) {
  // As long as the longest path the system takes.
  char buffer[4096];
  // The caller's text is assigned only on success and keeps its old content otherwise.
  if (text == nullptr || !host::ReadSettingsString(gKey, name, buffer, sizeof buffer)) {
    return false;
  }
  *text = buffer;
  return true;
}

bool RegistrySetString(const char* name, const char* text) {
  // Needs an opened key: selecting a root alone leaves gKey null, and the write fails.
  return gKey != nullptr && host::WriteSettingsString(gKey, name, text);
}

bool RegistrySetDword(const char* name, uint32_t number) {
  return gKey != nullptr && host::WriteSettingsInt32(gKey, name, number);
}
