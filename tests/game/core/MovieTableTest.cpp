/*
 * Checks the movie table with and without its text file, and what opening a movie does in each
 * case. Sizes known to the program stand without the file, but a movie needs a file name from it
 * before it can open. A refused record is counted and leaves its entry as it was.
 */
#include "game/core/MovieTable.h"

#include <gtest/gtest.h>

#include <string>

#include "game/core/GameTables.h"
#include "rigs/PlatformReset.h"
#include "rigs/TempInstall.h"
#include "win32/WinMovie.h"

namespace {

class MovieTableTest : public ::testing::Test {
 protected:
  void SetUp() override { GameTablesReset(); }
  void TearDown() override {
    // A test may end with its movie open. Closing only asks for the stop, so the stop has to be
    // served before the state can read 0.
    gCriSofdec.Close();
    // The frame step stops the closed movie; until then the pad passes START alone.
    rigs::ServeMovieStop();
    EXPECT_EQ(MovieGetState(), 0);
    GameTablesReset();
  }
};

TEST_F(MovieTableTest, WithoutTheTablesOnlyTheKnownSizesStandAndNoMovieOpens) {
  rigs::TempInstall install;
  const MovieTableEntry* logo = GetMovieEntry(2);
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->width, 512);
  EXPECT_EQ(logo->height, 448);
  for (int gameOver = 3; gameOver <= 7; ++gameOver) EXPECT_EQ(GetMovieHeight(gameOver), 448);
  EXPECT_EQ(GetMovieEntry(-1), nullptr);
  EXPECT_EQ(GetMovieEntry(MOVIE_TABLE_COUNT), nullptr);

  // Number 2 has a size but no file name, and the others lie outside the table or have no record.
  // Each reports its end at once, so a caller waiting for IsEnd is not held up.
  for (int number : {-1, 2, 8, MOVIE_TABLE_COUNT, 100000}) {
    EXPECT_FALSE(StartGameMovie(number)) << number;
    EXPECT_FALSE(gCriSofdec.IsOpen()) << number;
    EXPECT_TRUE(gCriSofdec.IsEnd()) << "a movie that cannot open has ended: " << number;
  }
}

// No call here loads the file: the first lookup after the reset reads it, so it must be written
// before GetMovieEntry.
TEST_F(MovieTableTest, RecordsNameFilesAndSizesAndBadOnesAreRefused) {
  rigs::TempInstall install;
  install.WriteText("data2/gametables.txt",
                    "[movies]\n"
                    "8 opening.sfd 512 384\n"
                    "2 Dolby.sfd 512 448\n"
                    "9 ../x.sfd 512 448\n"    // a folder
                    "10 movie.mpg 512 448\n"  // not a movie name of the table
                    "11 a/b.sfd 512 448\n"
                    "12 ok.sfd 600 448\n"     // wider than the screen
                    "3 over.sfd 512 300\n"    // the game-over movies are placed 448 high
                    "8 again.sfd 512 448\n"   // given twice
                    "128 far.sfd 512 448\n");
  const MovieTableEntry* opening = GetMovieEntry(8);
  ASSERT_NE(opening, nullptr);
  EXPECT_EQ(std::string(opening->fileName), "opening.sfd");
  EXPECT_EQ(opening->height, 384);
  EXPECT_EQ(std::string(GetMovieEntry(2)->fileName), "Dolby.sfd");
  for (int refused : {3, 9, 10, 11, 12}) EXPECT_EQ(std::string(GetMovieEntry(refused)->fileName), "") << refused;
  EXPECT_EQ(GetMovieHeight(3), 448);
  // Seven refusals: 9, 10, 11, 12, 3, the second 8 and 128. For number 8 the first record wins.
  EXPECT_EQ(GameTablesRefusedCount(), 7);

  EXPECT_TRUE(OpenGameMovie(8));
  EXPECT_TRUE(gCriSofdec.IsOpen());
  EXPECT_EQ(gCriSofdec.GetIndex(), 8);
}

}  // namespace
