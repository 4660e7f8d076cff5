#pragma once
// Files of the installation folder. Every lookup here matches names without regard to ASCII
// case (host/PathLookup.h, the lookup the update installer uses too), and only inside the
// installation folder: a name can never climb out of it or point somewhere absolute.
#include <string>
#include <string_view>

// The installation folder: the program folder, ending with its separator; empty (the
// current folder) when the program's path cannot be read.
std::string WinInstallFolder();

// True for a single path component that may be looked up: not empty, not "." or "..",
// no separator of either kind, no NUL.
bool WinIsPlainFileName(std::string_view name);

// Finds an existing file or folder by a relative path whose components are separated by
// '/' or '\'. Each component matches exactly first, otherwise without regard to case (the
// smallest matching name wins, so the choice never depends on the directory order).
// Writes the full path and returns true when found.
bool WinFindInstallFile(std::string_view relativePath, std::string* fullPath);

// The path to create or replace a file under: like WinFindInstallFile, except that a last
// component that does not exist yet is taken as written. False when a folder on the way is
// missing or the path is not a plain relative path.
bool WinInstallPathForWrite(std::string_view relativePath, std::string* fullPath);
