#pragma once
// The data-file table: numbered data files that are read as loose files from the "data2"
// folder of the installation. The id-to-name list ships with the game data as the text file
// "data2/filetable.txt": one "<id> <name>" pair per line, '#' starts a comment line.
#include <cstddef>
#include <cstdint>

constexpr int FILE_TABLE_SLOT_COUNT = 2178;
constexpr int FILE_TABLE_NAME_SIZE = 32;  // the caller's name buffer, terminator included
constexpr const char* FILE_TABLE_LIST_NAME = "data2/filetable.txt";

// Finds the id and checks that its file exists in the data2 folder. On success writes 0 to
// status, the file's size (low 32 bits) to sizeOut and the bare name to nameOut (32 bytes).
// The archive argument is not used. Either output may be null.
bool WinFileTableFind(int archive, int id, uint8_t* status, char* nameOut, unsigned* sizeOut);

// Builds the data2 path and loads and sorts the table; later calls do nothing.
void WinFileTablePrepare();

// Copies the data2 folder path (NUL-terminated, cut to outSize) and returns 1.
int WinGetData2Folder(char* out, size_t outSize);

// Number of filled slots after preparation, and the count of list lines that were refused
// (malformed, an unsafe or overlong name, id 0, or beyond the table's capacity).
int WinFileTableFilledCount();
int WinFileTableRefusedCount();

// Forgets the prepared table (the next call prepares again); used when the installation
// folder changes.
void WinFileTableReset();
