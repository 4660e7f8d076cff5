/*
 * Changes process-wide limits and rights in constructors and puts them back in destructors.
 */
#include "tests/support/ProcessLimits.h"

#include <unistd.h>

#include <stdexcept>

namespace test {

FileSizeLimit::FileSizeLimit(size_t bytes) {
  struct sigaction ignore{};
  ignore.sa_handler = SIG_IGN;
  // By default SIGXFSZ ends the process; ignored, the write fails instead.
  sigaction(SIGXFSZ, &ignore, &savedAction_);
  getrlimit(RLIMIT_FSIZE, &saved_);
  rlimit limit = saved_;
  // Only the soft limit drops, so it can be raised again later.
  limit.rlim_cur = bytes;
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
    throw std::runtime_error("cannot set the file size limit");
  }
}

FileSizeLimit::~FileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &saved_);
  sigaction(SIGXFSZ, &savedAction_, nullptr);
}

AsOtherUser::AsOtherUser() {
  if (geteuid() != 0) {
    return;
  }
  // The group changes first, while the process still has root's rights.
  if (setegid(65534) != 0 || seteuid(65534) != 0) {
    throw std::runtime_error("cannot act as another user");
  }
  switched_ = true;
}

AsOtherUser::~AsOtherUser() {
  if (switched_) {
    seteuid(0);
    setegid(0);
  }
}

}  // namespace test
