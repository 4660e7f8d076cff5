/*
 * Makes a uniquely named folder, resolves relative names against it for reading and writing, and
 * deletes the whole tree on destruction.
 */
#include "rigs/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace rigs {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/grm3se-test-XXXXXX";
  // mkdtemp fills in the six X characters in place, so the pattern holds the real path only after
  // this call.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot create a temporary folder");
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // File system errors go into the argument instead of being thrown; an exception leaving a
  // destructor would end the program.
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::File(std::string_view relative) const { return path_ + "/" + std::string(relative); }

std::string TempDir::Write(std::string_view relative, std::string_view contents) const {
  const std::string full = File(relative);
  std::filesystem::create_directories(std::filesystem::path(full).parent_path());
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  return full;
}

std::string TempDir::Read(std::string_view relative) const {
  std::ifstream in(File(relative), std::ios::binary);
  std::ostringstream text;
  // A file that failed to open yields no characters, so the result is empty.
  text << in.rdbuf();
  return text.str();
}

}  // namespace rigs
