#pragma once
// The save image "save0.sav" and its display area (width, height, windowed flag at 366,952).
// The image itself and the card calls on it: win32/WinMemCard.h.
#include <cstdint>

// Reads the image from "save0.sav" (or the older card file), or writes it back. A write
// happens only when the bytes differ from what the file holds, through a temporary file
// that replaces "save0.sav" once it is complete on disk; when it fails, the image returns to
// what was last read or written. A "save0.sav" that does not hold a save (another size, not
// a regular file, or a card image without a valid slot file) is renamed aside first, never
// overwritten; one that exists but cannot be read is reported once and never replaced: every
// write then fails.
bool WinSaveImageReadWrite(bool read);
// The display settings kept in the image: the start-up puts its defaults here before the
// image is read, then applies what the image holds.
void WinSaveImageSetDisplayArea(int32_t width, int32_t height, int32_t windowed);
void WinSaveImageGetDisplayArea(int32_t* width, int32_t* height, int32_t* windowed);
