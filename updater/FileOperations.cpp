/*
 * Wraps POSIX calls into the steps for replacing installed files: classify a name, create a
 * temporary beside the target, write and sync it, back up the old file and rename the new one into
 * place. Names are judged by lstat or opened with O_NOFOLLOW, so a link counts as itself. Failures
 * come back as plain results, without the errno. The two version readers at the end turn a
 * program's four version numbers into structures held in static storage, which the next call
 * overwrites.
 */
#include "updater/FileOperations.h"

#include "host/FileVersion.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

PathKind GetPathKind(const std::string& path) {
  struct stat info{};
  // An lstat failure of whatever cause counts as Missing, not just an absent name.
  if (path.empty() || ::lstat(path.c_str(), &info) != 0) {
    return PathKind::Missing;
  }
  if (S_ISREG(info.st_mode)) return PathKind::File;
  if (S_ISDIR(info.st_mode)) return PathKind::Folder;
  if (S_ISLNK(info.st_mode)) return PathKind::Link;
  return PathKind::Other;
}

bool FileExists(const std::string& path) { return GetPathKind(path) == PathKind::File; }

bool IsDirectory(const std::string& path) { return GetPathKind(path) == PathKind::Folder; }

bool FileDelete(const std::string& path) {
  // A read-only file goes as well: removing a name asks only for the folder's permission.
  const PathKind kind = GetPathKind(path);
  if (kind == PathKind::Missing) {
    return true;
  }
  if (kind == PathKind::Folder) {
    return false;
  }
  // ENOENT means the name vanished after the check above, which is still the wanted outcome.
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool FileMove(const std::string& from, const std::string& to) {
  const PathKind kind = GetPathKind(from);
  if (kind == PathKind::Missing || kind == PathKind::Folder || to.empty()) {
    return false;
  }
  // Only a rename that refuses an existing name is safe against a name taken meanwhile; a file
  // system without it gets the check just before.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  // EINVAL and ENOSYS mean that the no-replace flag or the call itself is unsupported, and only
  // these lead to the fallback. Other errors, such as EEXIST for a taken name, are final.
  if (errno != EINVAL && errno != ENOSYS) {
    return false;
  }
  if (GetPathKind(to) != PathKind::Missing) {
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

// Unlike FileMove, an existing file or link at the new name is replaced; a folder there is refused
// before the rename is tried.
bool FileReplace(const std::string& from, const std::string& to) {
  const PathKind kind = GetPathKind(from);
  return kind != PathKind::Missing && kind != PathKind::Folder && GetPathKind(to) != PathKind::Folder &&
         ::rename(from.c_str(), to.c_str()) == 0;
}

BackupResult FileLinkBackup(const std::string& target, const std::string& backup) {
  // Without AT_SYMLINK_FOLLOW a symbolic link gets the second name itself.
  if (::linkat(AT_FDCWD, target.c_str(), AT_FDCWD, backup.c_str(), 0) == 0) {
    return BackupResult::Made;
  }
  // Taken lets the caller tell an existing backup name from a file system that cannot link; every
  // other error is Refused.
  return errno == EEXIST ? BackupResult::Taken : BackupResult::Refused;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first{};
  struct stat second{};
  // Device and inode together identify a file, so a target and its hard-linked backup compare as
  // the same until one of the names is replaced.
  return ::lstat(a.c_str(), &first) == 0 && ::lstat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

bool FileHasContents(const std::string& path, const uint8_t* data, size_t size) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  struct stat info{};
  // Comparing the size first rejects longer files too, which the loop below would not notice, as
  // it reads no more than size bytes.
  bool same = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) == size;
  char buffer[65536];
  for (size_t offset = 0; same && offset < size;) {
    // For 70000 bytes the first round asks for 65536 and the second for the remaining 4464; a
    // short read just adds rounds.
    const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, size - offset));
    if (got < 0 && errno == EINTR) continue;
    // A read of 0 means the file shrank after fstat. It counts as a difference, which also ends
    // the loop.
    same = got > 0 && std::memcmp(buffer, data + offset, static_cast<size_t>(got)) == 0;
    offset += got > 0 ? static_cast<size_t>(got) : 0;
  }
  ::close(fd);
  return same;
}

int FileMode(const std::string& path) {
  struct stat info{};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return -1;
  }
  // The mask drops the file type and keeps the permission bits with set-user-ID, set-group-ID and
  // sticky.
  return static_cast<int>(info.st_mode & 07777);
}

std::string MakeTemporaryPath(const std::string& target, char separator) {
  // "data2/em010.pac" gives "data2/.em010.pac.update". Staying in the target's folder keeps both
  // names on one file system, which rename requires.
  const size_t cut = target.rfind(separator);
  const size_t nameStart = cut == std::string::npos ? 0 : cut + 1;
  return target.substr(0, nameStart) + "." + target.substr(nameStart) + ".update";
}

bool FileCreateTemporary(const std::string& target, char separator, std::string* temporary) {
  const std::string path = MakeTemporaryPath(target, separator);
  // One left by an interrupted run goes (its name only, a link is not followed); then the name
  // is taken only while it is free.
  if (!FileDelete(path)) {
    return false;
  }
  // O_EXCL fails if the name reappeared after the removal. Mode 0600 holds until FileSync sets the
  // final bits.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    return false;
  }
  ::close(fd);
  *temporary = path;
  return true;
}

bool FileSync(const std::string& path, int mode) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  struct stat info{};
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  // The mode is set before fsync so that the same flush covers it; a read-only descriptor is
  // enough for both calls.
  ok = ok && ::fchmod(fd, static_cast<mode_t>(mode)) == 0;
  ok = ok && ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

bool FolderSync(const std::string& folder) {
  // An empty folder, as FolderOfPath returns for a bare name, stands for the current directory.
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

bool FileWriteAt(std::FILE* file, uint64_t offset, size_t count, const void* data) {
  if (file == nullptr || count == 0 || data == nullptr) {
    return false;
  }
  const off_t remembered = ::ftello(file);
  struct stat info{};
  if (::fstat(::fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
    return false;
  }
  bool ok = true;
  // With 10 bytes and offset 14, four zero bytes fill positions 10 to 13 before the data is
  // written.
  if (static_cast<uint64_t>(info.st_size) < offset) {
    ok = ::fseeko(file, 0, SEEK_END) == 0;
    for (uint64_t length = static_cast<uint64_t>(info.st_size); ok && length < offset; ++length) {
      ok = std::fputc(0, file) != EOF;
    }
  }
  ok = ok && ::fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
  ok = ok && std::fwrite(data, 1, count, file) == count;
  // A write the buffer still holds has not reached the file: flush to learn whether it does.
  ok = std::fflush(file) == 0 && ok;
  if (remembered >= 0) {
    ::fseeko(file, remembered, SEEK_SET);
  }
  return ok;
}

bool FileWriteBlock(const std::string& path, uint64_t offset, size_t count, const void* data) {
  // An existing name is opened only as a regular file, a new one only when it is still free.
  int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    // O_EXCL makes this fail if another process created the name after the first open.
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  }
  if (fd < 0) {
    return false;
  }
  std::FILE* file = ::fdopen(fd, "rb+");
  if (file == nullptr) {
    ::close(fd);
    return false;
  }
  const bool written = FileWriteAt(file, offset, count, data);
  // The stream owns the descriptor now, so fclose releases both. It comes first in the condition
  // so that it also runs after a failed write.
  return std::fclose(file) == 0 && written;
}

std::string AddTrailingSeparator(const std::string& path, char separator) {
  return path.empty() || path.back() != separator ? path + separator : path;
}

std::string MakeBackupPath(const std::string& target, char separator) {
  // "html/image/edit.jpg" gives "html/image/_edit.jpg"; a path without a separator just gets the
  // leading "_".
  const size_t cut = target.rfind(separator);
  const size_t nameStart = cut == std::string::npos ? 0 : cut + 1;
  return target.substr(0, nameStart) + "_" + target.substr(nameStart);
}

std::string FolderOfPath(const std::string& path, char separator) {
  const size_t cut = path.rfind(separator);
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

const SFileVersionInfo* FileGetVersionInfo(const std::string& path) {
  static SFileVersionInfo info;
  uint16_t numbers[4];
  if (!host::ReadFileVersion(path.c_str(), numbers)) {
    return nullptr;
  }
  // Version 1.3 packs to 0x00010003. The cast comes before the shift because a uint16_t would be
  // promoted to signed int, which a large major number could overflow.
  info.fileVersionMS = static_cast<uint32_t>(numbers[0]) << 16 | numbers[1];
  info.fileVersionLS = static_cast<uint32_t>(numbers[2]) << 16 | numbers[3];
  return &info;
}

const SFileVersion* FileGetFixedVersion(const std::string& path) {
  static SFileVersion version;
  const SFileVersionInfo* info = FileGetVersionInfo(path);
  if (info == nullptr) {
    return nullptr;
  }
  // Undoes the packing: the shift brings down the upper number, and the narrowing cast alone keeps
  // the lower one.
  version = SFileVersion{static_cast<uint16_t>(info->fileVersionMS >> 16), static_cast<uint16_t>(info->fileVersionMS),
                         static_cast<uint16_t>(info->fileVersionLS >> 16), static_cast<uint16_t>(info->fileVersionLS)};
  return &version;
}
