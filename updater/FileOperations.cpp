#include "updater/FileOperations.h"

#include "host/FileVersion.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

bool FileExists(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  struct stat info{};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ::close(fd);
  return regular;
}

bool IsDirectory(const std::string& path) {
  struct stat info{};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FileDelete(const std::string& path) {
  if (!FileExists(path)) {
    return true;
  }
  struct stat info{};
  if (::stat(path.c_str(), &info) == 0) {
    ::chmod(path.c_str(), (info.st_mode & 07777) | S_IWUSR);
  }
  return ::unlink(path.c_str()) == 0;
}

bool FileMove(const std::string& from, const std::string& to) {
  if (!FileExists(from) || to.empty()) {
    return false;
  }
  // Only a rename that refuses an existing name is safe against a name taken meanwhile; a file
  // system without it gets the check just before.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS) {
    return false;
  }
  struct stat info{};
  if (::lstat(to.c_str(), &info) == 0 || errno != ENOENT) {
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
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
  std::FILE* file = std::fopen(path.c_str(), FileExists(path) ? "rb+" : "wb");
  if (file == nullptr) {
    return false;
  }
  const bool written = FileWriteAt(file, offset, count, data);
  return std::fclose(file) == 0 && written;
}

std::string AddTrailingSeparator(const std::string& path, char separator) {
  return path.empty() || path.back() != separator ? path + separator : path;
}

std::string MakeBackupPath(const std::string& target, char separator) {
  const size_t cut = target.rfind(separator);
  const size_t nameStart = cut == std::string::npos ? 0 : cut + 1;
  return target.substr(0, nameStart) + "_" + target.substr(nameStart);
}

const SFileVersionInfo* FileGetVersionInfo(const std::string& path) {
  static SFileVersionInfo info;
  uint16_t numbers[4];
  if (!host::ReadFileVersion(path.c_str(), numbers)) {
    return nullptr;
  }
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
  version = SFileVersion{static_cast<uint16_t>(info->fileVersionMS >> 16), static_cast<uint16_t>(info->fileVersionMS),
                         static_cast<uint16_t>(info->fileVersionLS >> 16), static_cast<uint16_t>(info->fileVersionLS)};
  return &version;
}
