#pragma once
// The installer's registry layer: one current key at a time, over the settings store.
//
// The local-machine root is the store's own namespace, the one the game reads; the other roots
// are kept apart in it under the prefixes "CLASSES_ROOT\", "CURRENT_USER\" and "USERS\".
#include <cstdint>
#include <string>

enum RegistryRoot : int {
  REGISTRY_ROOT_NONE = 0,
  REGISTRY_ROOT_CLASSES = 1,
  REGISTRY_ROOT_CURRENT_USER = 2,
  REGISTRY_ROOT_LOCAL_MACHINE = 3,
  REGISTRY_ROOT_USERS = 4,
};

// Value types.
enum RegistryType : uint32_t {
  REGISTRY_TYPE_STRING = 1,
  REGISTRY_TYPE_EXPAND_STRING = 2,
  REGISTRY_TYPE_BINARY = 3,
  REGISTRY_TYPE_DWORD = 4,
  REGISTRY_TYPE_MULTI_STRING = 7,
  REGISTRY_TYPE_QWORD = 11,
};

// Closes the current key, then makes the root (1-4) current; any other number leaves no key
// current and returns false. Selecting root 0 is how every caller closes a key.
bool RegistrySelectRoot(int root);
// Opens an existing subkey of the current key for reading and writing and makes it current.
// Never creates a key: a missing subkey fails and leaves the old key current.
bool RegistryOpenKey(const char* subkey);
// Closes the current key and leaves no key current.
void RegistryClose();
bool RegistryKeyExists(const char* subkey);
bool RegistryValueTypeIs(const char* name, uint32_t type);
// Reads a string value; a missing value or one of another type fails.
bool RegistryGetString(const char* name, std::string* text);
bool RegistrySetString(const char* name, const char* text);
bool RegistrySetDword(const char* name, uint32_t number);
