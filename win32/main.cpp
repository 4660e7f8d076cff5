// The game program's entry.
#include "host/FileVersion.h"
#include "win32/WinMain.h"
#include "win32/WinWindow.h"

// The program's file version, from the About box's constant, where the update installer finds it.
[[gnu::used]] static constexpr host::FileVersionRecord kFileVersion = host::MakeFileVersionRecord(WIN_FILE_VERSION);

int main() { return WinMain(); }
