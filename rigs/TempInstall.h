#pragma once
// A temporary installation folder: the program's path points into it while it lives, so
// every lookup of data files and of the save file happens there.
#include <cstdint>
#include <string>
#include <vector>

#include "rigs/TempDir.h"

namespace rigs {

class TempInstall {
 public:
  TempInstall();
  ~TempInstall();
  TempInstall(const TempInstall&) = delete;
  TempInstall& operator=(const TempInstall&) = delete;

  // The folder's path, ending with '/'.
  const std::string& Path() const { return path_; }

  // Writes a file (creating the folders of a relative path) and returns its full path.
  std::string WriteFile(const std::string& relative, const std::vector<uint8_t>& bytes) const;
  std::string WriteText(const std::string& relative, const std::string& text) const;
  void MakeFolder(const std::string& relative) const;

  bool Exists(const std::string& relative) const;
  std::vector<uint8_t> ReadFile(const std::string& relative) const;

 private:
  TempDir dir_;
  std::string path_;
};

}  // namespace rigs
