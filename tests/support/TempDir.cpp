/*
 * Makes a uniquely named folder under the system's temporary path, resolves relative names against
 * it and deletes the tree at the end. The installation variant also points the game's file lookups
 * at the folder, and resets the file table after setting and after clearing it.
 */
#include "support/TempDir.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "win32/WinFileTable.h"
#include "win32/WinInstallFiles.h"

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "grm-test-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so it needs the string's writable buffer.
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  path_ = pattern + "/";
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, ignored);
}

std::string TempDir::WriteFile(const std::string& relative, const std::vector<uint8_t>& bytes) const {
  const fs::path full = fs::path(path_) / relative;
  fs::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return full.string();
}

std::string TempDir::WriteText(const std::string& relative, const std::string& text) const {
  return WriteFile(relative, std::vector<uint8_t>(text.begin(), text.end()));
}

void TempDir::MakeFolder(const std::string& relative) const {
  fs::create_directories(fs::path(path_) / relative);
}

bool TempDir::Exists(const std::string& relative) const {
  return fs::exists(fs::path(path_) / relative);
}

std::vector<uint8_t> TempDir::ReadFile(const std::string& relative) const {
  // A file that can't be opened reads as an empty vector, just like an empty file.
  std::ifstream in(fs::path(path_) / relative, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> TempDir::List(const std::string& relative) const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(path_) / relative)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives the names in no set order.
  std::sort(names.begin(), names.end());
  return names;
}

TempInstall::TempInstall() {
  WinSetInstallFolder(Path().c_str());
  WinFileTableReset();
}

TempInstall::~TempInstall() {
  // This runs before the base destructor, so the lookups leave the folder before it is deleted.
  WinSetInstallFolder(nullptr);
  WinFileTableReset();
}
