#pragma once
// The program folder: the folder of the running program, ending with its separator.
#include <string>

namespace host {

const std::string& ProgramFolder();

// Test seam: names another folder until called with null.
void SetProgramFolder(const char* folder);

}  // namespace host
