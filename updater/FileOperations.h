#pragma once
// The file operations of the installer's passes, and the reading of a program's file version.
//
// Every operation acts on the name it is given: a symbolic link is never followed, so a link
// placed in the installation cannot steer a write, a mode change or a removal outside it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// What a name is, by the name itself.
enum class PathKind { Missing, File, Folder, Link, Other };
PathKind GetPathKind(const std::string& path);

// True when the path is a regular file; a folder or a symbolic link (even to a file) does not
// count.
bool FileExists(const std::string& path);
// True for a folder; a symbolic link to one does not count.
bool IsDirectory(const std::string& path);
// Removes the name (a file, or a symbolic link itself); true when the name is gone, also when
// there was none. A folder is refused.
bool FileDelete(const std::string& path);
// Renames a file or a symbolic link; never replaces: the new name must be non-empty and free.
bool FileMove(const std::string& from, const std::string& to);
// Renames a file or a symbolic link over the name to, in one step: a reader of that name sees
// the old file or the new one, never neither.
bool FileReplace(const std::string& from, const std::string& to);

enum class BackupResult { Made, Taken, Refused };
// Gives the file (or the symbolic link) at target the second name backup, which must be free;
// Refused when the file system does not allow a second name.
BackupResult FileLinkBackup(const std::string& target, const std::string& backup);
// True when both names lead to the same file.
bool SameFile(const std::string& a, const std::string& b);
// True when the regular file at path holds exactly these bytes.
bool FileHasContents(const std::string& path, const uint8_t* data, size_t size);
// The permission bits of the regular file at path, or -1 when it is none.
int FileMode(const std::string& path);

// The name under which the new file of target is written: beside it, "." before its name and
// ".update" after.
std::string MakeTemporaryPath(const std::string& target, char separator);
// Creates that file empty, readable by its owner only, and gives its path; one left by an
// interrupted run is removed first.
bool FileCreateTemporary(const std::string& target, char separator, std::string* temporary);
// Gives the regular file its permission bits and flushes its bytes to the disk.
bool FileSync(const std::string& path, int mode);
// Flushes the folder's names (renames and new files in it) to the disk.
bool FolderSync(const std::string& folder);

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
// The folder part of a path, with its separator ("" when the path has none).
std::string FolderOfPath(const std::string& path, char separator);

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
