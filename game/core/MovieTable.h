#pragma once
// The game's movie table: for each movie number its file (a ".sfd" name, opened through the
// platform's movie folder) and its picture size. The program knows the sizes of the logo (2) and
// of the game-over movies (3 to 7); the file names and the other movies come from the
// "[movies]" section of data2/gametables.txt: "number file width height", a file name of
// letters, digits, "_", "-" and "." ending in ".sfd". A movie without a file cannot open: the
// player then reports its end at once (noted once in the debug log).
#include <cstdint>

#include "low/CriSofdec.h"

class GameTablesLine;

constexpr int MOVIE_TABLE_COUNT = 128;
constexpr int MOVIE_FILE_NAME_MAX = 32;  // with the terminating zero
constexpr int MOVIE_LOGO = 2;

// The whole table (MOVIE_TABLE_COUNT entries; an entry without a file has an empty name).
const MovieTableEntry* GetMovieTable();
// Entry n, or null outside the table.
const MovieTableEntry* GetMovieEntry(int number);
// The picture height of movie n (448 when the table does not give it).
int GetMovieHeight(int number);

// Opens movie n on the game's movie player with the flag the scenes pass for sound type 3.
// False, with the player left closed, for a number outside the table or a movie without a
// file; the player then reports the end.
bool OpenGameMovie(int number);
// Opens and starts movie n (start flags as CCriSofdec::Start), bound to the display's frame
// counter; false as OpenGameMovie.
bool StartGameMovie(int number, uint32_t startFlags = 0);
// Places the playing movie at (0, (512 - h) / 2), 512 wide and h high.
void PlaceGameMovie(int number);

bool MovieParseLine(const GameTablesLine& line);
void MovieReset();
