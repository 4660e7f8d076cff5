#pragma once
// Paths of the movie and still-picture files named by their console-era names.
#include <cstddef>

// Writes the path of the movie file to open: the ".sfd" name becomes an "mpg" file in the "mov"
// folder under the configured movie folder (or the name alone without one); "Dolby.sfd" plays
// "logo.sfd". Returns false, with an empty path, when the path does not fit in capacity bytes.
bool WinMakeMoviePath(char* out, size_t capacity, const char* name);

// Writes "<program folder>mov/ipu/<name>". Returns the length, or 0 (and an empty path) when the
// path does not fit or the program folder cannot be read.
size_t WinMakeStillPath(char* out, size_t capacity, const char* name);
