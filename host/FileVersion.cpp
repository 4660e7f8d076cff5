#include "host/FileVersion.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace host {
namespace {

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The four numbers of a whole record that passes its check.
bool DecodeRecord(const uint8_t* record, uint16_t numbers[4]) {
  for (int i = 0; i < 4; ++i) {
    if (static_cast<uint16_t>(~ReadU16(record + 8 + 2 * i)) != ReadU16(record + 16 + 2 * i)) {
      return false;
    }
  }
  for (int i = 0; i < 4; ++i) numbers[i] = ReadU16(record + 8 + 2 * i);
  return true;
}

}  // namespace

bool ReadFileVersion(const char* path, uint16_t numbers[4]) {
  if (path == nullptr || numbers == nullptr) {
    return false;
  }
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  // The file is scanned in chunks; the last record's worth of bytes minus one is carried over
  // so that a record across two chunks is still seen whole.
  constexpr size_t kChunk = 1u << 20;
  constexpr size_t kKeep = FILE_VERSION_RECORD_SIZE - 1;
  std::vector<uint8_t> buffer(kChunk + kKeep);
  size_t held = 0;
  bool found = false;
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data() + held, kChunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    held += static_cast<size_t>(got);
    size_t start = 0;
    while (start + FILE_VERSION_RECORD_SIZE <= held) {
      const void* hit = std::memchr(buffer.data() + start, FILE_VERSION_MAGIC[0], held - FILE_VERSION_RECORD_SIZE + 1 - start);
      if (hit == nullptr) {
        start = held - FILE_VERSION_RECORD_SIZE + 1;
        break;
      }
      const size_t at = static_cast<size_t>(static_cast<const uint8_t*>(hit) - buffer.data());
      if (std::memcmp(buffer.data() + at, FILE_VERSION_MAGIC, sizeof FILE_VERSION_MAGIC) == 0 &&
          DecodeRecord(buffer.data() + at, numbers)) {
        found = true;
        break;
      }
      start = at + 1;
    }
    if (found) break;
    const size_t keep = held < kKeep ? held : kKeep;
    std::memmove(buffer.data(), buffer.data() + held - keep, keep);
    held = keep;
  }
  ::close(fd);
  return found;
}

}  // namespace host
