#include "host/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace host {
namespace {

uint64_t HashName(const char* name) {
  // FNV-1a, 64 bits.
  uint64_t hash = 0xcbf29ce484222325ull;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p != 0; ++p) {
    hash ^= *p;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

const char* RuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat info{};
  if (runtime != nullptr && runtime[0] == '/' && stat(runtime, &info) == 0 && S_ISDIR(info.st_mode)) {
    return runtime;
  }
  return "/tmp";
}

}  // namespace

void InstanceLockPath(const char* name, char* out, unsigned capacity) {
  // The user id keeps users of a shared /tmp apart.
  std::snprintf(out, capacity, "%s/grm3se-%u-%016" PRIx64 ".lock", RuntimeFolder(),
                static_cast<unsigned>(getuid()), HashName(name ? name : ""));
}

int AcquireInstanceLock(const char* name) {
  char path[4096];
  InstanceLockPath(name, path, sizeof path);
  const int fd = open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    return errno != 0 ? errno : EIO;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno != 0 ? errno : EWOULDBLOCK;
    close(fd);
    return error;
  }
  // The descriptor stays open on purpose: the lock lives until the process ends.
  return 0;
}

}  // namespace host
