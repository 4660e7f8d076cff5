#pragma once
// Real failures a test needs from the system: a file size limit that makes writes past it fail
// part-way (as a full disk does), and the rights of an ordinary user while the test runs as
// root, so that a file's mode keeps its reader out.
#include <sys/resource.h>
#include <sys/types.h>

#include <csignal>
#include <cstddef>

namespace test {

// While it lives, no file of the process grows past the limit: the write that would fails
// (EFBIG) and the process goes on.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(size_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  struct sigaction savedAction_{};
};

// While it lives, the process acts with the rights of user and group 65534 ("nobody") when it
// runs as root; otherwise it changes nothing, since the user's own rights already obey modes.
class AsOtherUser {
 public:
  AsOtherUser();
  ~AsOtherUser();
  AsOtherUser(const AsOtherUser&) = delete;
  AsOtherUser& operator=(const AsOtherUser&) = delete;

 private:
  bool switched_ = false;
};

}  // namespace test
