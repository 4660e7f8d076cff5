#pragma once
// The file operations of the installer's passes, and the reading of a program's file version.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// True when the path is a regular file that opens for reading; a folder does not count.
bool FileExists(const std::string& path);
bool IsDirectory(const std::string& path);
// True when the file is gone: a path that does not open for reading counts as deleted.
// Otherwise the file gets its owner's write bit (read-only files are deleted too) and goes.
bool FileDelete(const std::string& path);
// Renames an existing file; never replaces: the new name must be non-empty and free.
bool FileMove(const std::string& from, const std::string& to);
// Writes count bytes at the offset of the file at path, which is created when missing. True
// when the bytes reached the file.
bool FileWriteBlock(const std::string& path, uint64_t offset, size_t count, const void* data);
// Writes count bytes at the offset of an open file, first growing a shorter file with zero
// bytes up to the offset; the file position is left as it was. True when the bytes were
// written; count must be above 0 and data set.
bool FileWriteAt(std::FILE* file, uint64_t offset, size_t count, const void* data);
// The path with the separator appended when it is empty or does not end with one.
std::string AddTrailingSeparator(const std::string& path, char separator);
// The backup name of a target: the same folder, the name with "_" before it.
std::string MakeBackupPath(const std::string& target, char separator);

// The file version of a program: the version numbers as two 32-bit halves, major and minor in
// the most significant, build and revision in the least significant one.
struct SFileVersionInfo {
  uint32_t fileVersionMS;
  uint32_t fileVersionLS;
};
struct SFileVersion {
  uint16_t major;
  uint16_t minor;
  uint16_t build;
  uint16_t revision;
};
// The version information of the program at path, or null when the file cannot be read or
// carries no sound version record. The result stays valid until the next call.
const SFileVersionInfo* FileGetVersionInfo(const std::string& path);
// The four numbers from that information, or null as above.
const SFileVersion* FileGetFixedVersion(const std::string& path);
