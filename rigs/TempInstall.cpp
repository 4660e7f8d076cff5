/*
 * Points the program path into a temporary folder, resets the file table after each change of that
 * path, and passes reading and writing on to the folder object.
 */
#include "rigs/TempInstall.h"

#include <filesystem>

#include "host/ProgramPath.h"
#include "win32/WinFileTable.h"

namespace rigs {

// dir_ is declared before path_, so the folder exists by the time path_ is built from it.
TempInstall::TempInstall() : path_(dir_.path() + "/") {
  host::SetProgramPathForTest(dir_.File("grm3se").c_str());
  WinFileTableReset();
}

TempInstall::~TempInstall() {
  host::SetProgramPathForTest(nullptr);
  WinFileTableReset();
}

std::string TempInstall::WriteFile(const std::string& relative, const std::vector<uint8_t>& bytes) const {
  // The explicit size keeps zero bytes in the data, where a C string would stop at the first.
  return dir_.Write(relative, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string TempInstall::WriteText(const std::string& relative, const std::string& text) const {
  return dir_.Write(relative, text);
}

void TempInstall::MakeFolder(const std::string& relative) const {
  std::filesystem::create_directories(dir_.File(relative));
}

bool TempInstall::Exists(const std::string& relative) const {
  return std::filesystem::exists(dir_.File(relative));
}

std::vector<uint8_t> TempInstall::ReadFile(const std::string& relative) const {
  const std::string bytes = dir_.Read(relative);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace rigs
