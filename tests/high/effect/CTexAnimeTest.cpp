/*
 * Checks playback by CTexAnime and registration in gTexAnimeMgr. Player writes a three-frame
 * record, registers it, binds a player with SetData and selects frame 0; the tests then feed time
 * to Update and read back the frame and timer. The registry holds the caller's pointer, so a
 * record must stay in place while a player uses it.
 */
#include "high/effect/CTexAnime.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "high/work/HighStatics.h"
#include "tests/support/AssertRecorder.h"
#include "formats/EffectRecordWriter.h"
#include "tests/support/ExactBytes.h"

namespace {

class CTexAnimeTest : public ::testing::Test {
 protected:
  void SetUp() override { HighInitStatics(); }
  void TearDown() override { HighInitStatics(); }

  // Registers three frames under the next number and binds a player to them at frame 0.
  CTexAnime Player(uint8_t frameTime, bool loop, uint8_t loopStart) {
    std::vector<uint8_t>& record = records.emplace_back(
        formats::WriteTexAnime(frameTime, loop, loopStart, {{0, 0, 16, 16}, {16, 0, 16, 16}, {32, 0, 16, 16}}));
    const auto no = static_cast<int16_t>(records.size());
    EXPECT_TRUE(gTexAnimeMgr.Register(record.data(), static_cast<uint32_t>(record.size()), no));
    CTexAnime anime;
    EXPECT_NE(anime.SetData(no), nullptr);
    anime.SetFrame(0);
    return anime;
  }

  // A deque, because adding a record leaves the earlier ones where they are, and the registry
  // points into them.
  std::deque<std::vector<uint8_t>> records;
};

TEST_F(CTexAnimeTest, FramesChangeWhenTheirTimeRunsOutAndLoopBackToTheLoopStart) {
  CTexAnime anime = Player(4, true, 1);
  std::vector<int> frames;
  // The timer starts at 4 and reaches 0 on update 4, which already counts as run out: frame 1 at
  // update 4, frame 2 at update 8, then loop start 1 at update 12.
  for (int update = 1; update <= 12; ++update) {
    EXPECT_TRUE(anime.Update(1.0f));
    frames.push_back(anime.GetFrame());
  }
  EXPECT_EQ(frames, (std::vector<int>{0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 1}));
}

TEST_F(CTexAnimeTest, TheOvershootIsAddedToTheNextFramesTime) {
  CTexAnime anime = Player(4, true, 1);
  EXPECT_EQ(anime.GetTimer(), 4.0f);
  std::vector<float> timers;
  std::vector<int> frames;
  for (int update = 0; update < 3; ++update) {
    anime.Update(1.5f);
    timers.push_back(anime.GetTimer());
    frames.push_back(anime.GetFrame());
  }
  // 4, 2.5, 1, then -0.5 runs out: frame 1 with 4 - (-0.5).
  EXPECT_EQ(timers, (std::vector<float>{2.5f, 1.0f, 4.5f}));
  EXPECT_EQ(frames, (std::vector<int>{0, 0, 1}));
}

TEST_F(CTexAnimeTest, WithoutLoopTheLastFrameStaysAndTheUpdateSaysSo) {
  CTexAnime anime = Player(1, false, 0);
  EXPECT_TRUE(anime.Update(1.0f));
  EXPECT_TRUE(anime.Update(1.0f));
  EXPECT_EQ(anime.GetFrame(), 2);
  // Updates 1 and 2 moved on to frames 1 and 2; the third finds no frame left and no loop, so it
  // returns false and leaves the timer at 0.
  EXPECT_FALSE(anime.Update(1.0f));
  EXPECT_EQ(anime.GetFrame(), 2);
  EXPECT_EQ(anime.GetTimer(), 0.0f);
  // A still picture always goes on.
  CTexAnime still = Player(0, false, 0);
  // With frame time 0, even 100 units neither change the frame nor end the playback.
  EXPECT_TRUE(still.Update(100.0f));
  EXPECT_EQ(still.GetFrame(), 0);
}

TEST_F(CTexAnimeTest, SetFrameBeyondTheFramesSelectsFrameZero) {
  CTexAnime anime = Player(4, false, 0);
  anime.SetFrame(2);
  EXPECT_EQ(anime.GetFrame(), 2);
  // The count, 3, is the first index outside 0 to 2; it selects frame 0 and is not clamped to the
  // last frame.
  anime.SetFrame(anime.GetFrameCount());
  EXPECT_EQ(anime.GetFrame(), 0);
}

TEST_F(CTexAnimeTest, FrameRectanglesCentreTheFrameOnItsOffset) {
  std::vector<uint8_t> record = formats::WriteTexAnime(1, false, 0, {{8, 16, 15, 10, -3, 4}});
  ASSERT_TRUE(gTexAnimeMgr.Register(record.data(), static_cast<uint32_t>(record.size()), 20));
  CTexAnime anime;
  anime.SetData(20);
  int16_t rect[8];
  anime.GetFrameRect(rect, 0);
  // The first pair is the offset minus half the size in whole numbers, 15 / 2 = 7 and 10 / 2 = 5,
  // giving -10 and -1; then come the offset itself and the source rectangle.
  EXPECT_EQ(std::vector<int16_t>(rect, rect + 8), (std::vector<int16_t>{-3 - 7, 4 - 5, -3, 4, 8, 16, 15, 10}));
  // A frame the record does not hold reads frame 0.
  int16_t beyond[8];
  anime.GetFrameRect(beyond, 5);
  EXPECT_EQ(std::vector<int16_t>(beyond, beyond + 8), std::vector<int16_t>(rect, rect + 8));
}

TEST_F(CTexAnimeTest, TheRegistryRefusesShortRecordsAndAFullTableRefusesEvenAKnownNumber) {
  AssertRecorder asserts;
  const std::vector<uint8_t> three = formats::WriteTexAnime(4, false, 0, {{0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}});
  const test::ExactBytes shortRecord(std::vector<uint8_t>(three.begin(), three.end() - 1));
  EXPECT_FALSE(gTexAnimeMgr.Register(shortRecord.data(), shortRecord.size(), 1));
  const test::ExactBytes claimsMore(formats::WriteTexAnime(4, false, 0, {{0, 0, 1, 1}}, uint8_t{5}));
  EXPECT_FALSE(gTexAnimeMgr.Register(claimsMore.data(), claimsMore.size(), 1));
  EXPECT_EQ(asserts.Count(), 2u);

  const test::ExactBytes good(three);
  const test::ExactBytes other(three);
  ASSERT_TRUE(gTexAnimeMgr.Register(good.data(), good.size(), 1));
  EXPECT_TRUE(gTexAnimeMgr.Register(other.data(), other.size(), 1));
  EXPECT_EQ(gTexAnimeMgr.Find(1), good.data());
  for (int16_t no = 2; no <= TEXANIME_REGISTRY_SIZE; ++no) {
    ASSERT_TRUE(gTexAnimeMgr.Register(good.data(), good.size(), no));
  }
  asserts.Clear();
  EXPECT_FALSE(gTexAnimeMgr.Register(good.data(), good.size(), 500));
  // The full check comes before the search for a known number, the reverse of gPtclMgr, and it
  // refuses without an assertion.
  EXPECT_FALSE(gTexAnimeMgr.Register(good.data(), good.size(), 1)) << "the 129th, though known";
  EXPECT_EQ(asserts.Count(), 0u);
}

}  // namespace
