#pragma once
// The settings store: named keys holding typed values, kept in one text file.
//
// It stands where the system registry stood: the game opens its key read-only and reads a few
// values; the installer opens the same key for writing. The file (default
// $XDG_CONFIG_HOME/grm3se/registry.ini, or the file the environment variable GRM3SE_REGISTRY
// names) holds one section per key path and one typed line per value:
//
//   [SOFTWARE\MERIDO\Gravemourn 3 Special Edition]
//   Language=dword:00000002
//   mov=string:/srv/media
//
// Key paths and value names compare without regard to ASCII case. In strings, "\\", "\n" and
// "\r" stand for a backslash, a line feed and a carriage return. A value of another type word
// ("InstallPath=expand:...") is not read as a number or a string, but reports its type and is
// kept as it stands when the file is rewritten. A key exists when it has a section or a key
// below it has one. Lines that do not parse are ignored, so a damaged file reads as missing
// values. A write changes the one line of its value (or adds one) and keeps every other line,
// comments and unreadable lines included, as it stands; it replaces the whole file atomically
// (temporary file, fsync, rename) with the file's mode kept. A file that exists but cannot be
// read is never written.
#include <cstddef>
#include <cstdint>

namespace host {

struct SettingsKey;

// The file in use, resolved from the environment on each call.
// Writes the path and returns its length, or 0 when no location can be found.
size_t SettingsStorePath(char* out, size_t capacity);

// Opens a key. A read-only open fails (null) when the file or the key does not exist; a writable
// open creates the key on its first write.
SettingsKey* OpenSettingsKey(const char* keyPath, bool writable);
void CloseSettingsKey(SettingsKey* key);

// Whether the key exists, without creating it.
bool SettingsKeyExists(const char* keyPath);

// Writes the type word of a value ("dword", "string", or the word a value of another type has),
// zero-terminated. False when the value is missing or the word does not fit.
bool ReadSettingsValueType(SettingsKey* key, const char* name, char* type, size_t capacity);

// Reads a 32-bit value. False (and *value untouched) when it is missing or not a 32-bit value.
bool ReadSettingsInt32(SettingsKey* key, const char* name, uint32_t* value);

// Reads a string value into out, zero-terminated. False (and out untouched) when it is missing,
// not a string, or does not fit with its terminator in capacity bytes.
bool ReadSettingsString(SettingsKey* key, const char* name, char* out, size_t capacity);

// Store a value; false on a read-only key or when the file cannot be replaced.
bool WriteSettingsInt32(SettingsKey* key, const char* name, uint32_t value);
bool WriteSettingsString(SettingsKey* key, const char* name, const char* value);

}  // namespace host
