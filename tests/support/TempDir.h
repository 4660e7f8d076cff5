#pragma once
// A temporary folder that is removed with everything in it when the object goes.
#include <cstdint>
#include <string>
#include <vector>

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder's path, ending with '/'.
  const std::string& Path() const { return path_; }

  // Writes a file (creating the folders of a relative path) and returns its full path.
  std::string WriteFile(const std::string& relative, const std::vector<uint8_t>& bytes) const;
  std::string WriteText(const std::string& relative, const std::string& text) const;
  void MakeFolder(const std::string& relative) const;

  bool Exists(const std::string& relative) const;
  std::vector<uint8_t> ReadFile(const std::string& relative) const;
  // Names in the folder (not recursive), sorted.
  std::vector<std::string> List(const std::string& relative = "") const;

 private:
  std::string path_;
};

// A temporary installation folder: the game's file lookups point at it while it lives.
class TempInstall : public TempDir {
 public:
  TempInstall();
  ~TempInstall();
};
