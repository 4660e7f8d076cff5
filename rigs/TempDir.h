#pragma once
// A fresh temporary folder for one test, removed with everything in it at the end.
#include <string>
#include <string_view>

namespace rigs {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + relative
  std::string File(std::string_view relative) const;
  // Writes a file (creating the folders on its way) and returns its full path.
  std::string Write(std::string_view relative, std::string_view contents) const;
  // The file's contents, or an empty string when it cannot be read.
  std::string Read(std::string_view relative) const;

 private:
  std::string path_;
};

}  // namespace rigs
