#pragma once
// Relative paths looked up below a folder without regard to ASCII case. The game's data was made
// on a system whose file names ignore case, so a name asked for ("data2\em010.pac") may differ in
// case from the file on disk; the game reading its files and the installer writing them find
// the same file through this one lookup. A path never climbs out of the folder.
#include <string>
#include <string_view>

namespace host {

// True for a single path component that may be looked up: not empty, not "." or "..", no
// separator of either kind, no NUL.
bool IsPlainFileName(std::string_view name);

// Finds a relative path whose components are separated by '/' or '\' below folder (a path
// ending with '/', or empty for the current folder). Each component matches an existing name
// exactly first, otherwise without regard to case (the smallest matching name wins, so the
// choice never depends on the directory order); a symbolic link counts by its own name. With
// newLastAllowed, a last component that does not exist yet is taken as written. Writes the full
// path and returns true when found; false when a component is missing or the path is not a
// plain relative one.
bool FindPathIgnoringCase(const std::string& folder, std::string_view relativePath, bool newLastAllowed,
                          std::string* fullPath);

}  // namespace host
