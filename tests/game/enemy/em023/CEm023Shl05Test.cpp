#include "game/enemy/em023/CEm023Shl05.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "high/work/CWorkRef.h"
#include "tests/support/Em023ShellRig.h"

namespace {

using namespace test;
using namespace rigs;

struct Em023Bolt : ::testing::Test, Em023ShellRig {};

// The strike timer starts at 0 and, each time it drops below 0, starts again at 10: at frame
// speed 1 a strike comes every 11 frames.
TEST_F(Em023Bolt, ItStrikesFromTheFirstFrameEachTimeItsTimerRunsOutAndGoesAt60) {
  ASSERT_NE(boss, nullptr);
  EnemyWorld::Seed(1234);
  CEm023Shl05* bolt = CEm023Shl05::Create(0, boss, 0, 0);
  ASSERT_NE(bolt, nullptr);
  CWorkRef ref = CWorkRef::Of(bolt);
  Frames(3);  // set-up, sub-steps 0 and 1
  std::vector<int> strikes;
  int16_t number = bolt->mCollision.GetAttackNo();
  int ended = -1;
  int frame = 0;
  for (; frame < 100 && ref.Get() != nullptr; ++frame) {
    Frame();
    if (ended < 0 && bolt->mStep[0] == 2) ended = frame;
    if (ref.Get() == nullptr) break;
    if (bolt->mCollision.GetAttackNo() != number) strikes.push_back(frame);
    number = bolt->mCollision.GetAttackNo();
  }
  EXPECT_EQ(strikes, (std::vector<int>{0, 11, 22, 33, 44, 55})) << "a fresh attack each time the timer runs out";
  EXPECT_EQ(ended, 60) << "the lifetime of 60 ends in frame 60";
  EXPECT_EQ(frame, 61) << "and the end step removes it in the next";
}

// The strike sounds from the segment the bolt hangs from in that frame, not from where it hung
// in the frame before.
TEST_F(Em023Bolt, ItsStrikeSoundsFromTheSegmentItJumpedTo) {
  ASSERT_NE(boss, nullptr);
  EnemyWorld::Seed(77);
  const int strike = SoundEntry(48);
  CEm023Shl05* bolt = CEm023Shl05::Create(0, boss, 0, 0);
  ASSERT_NE(bolt, nullptr);
  Frames(3);  // set-up, sub-steps 0 and 1
  int jumps = 0;
  for (int frame = 0; frame < 60 && bolt->mStep[0] == 1; ++frame) {
    const FVECTOR before = bolt->mPos;
    const int from = bolt->mOnSegment;
    ListenAt(FVECTOR{before.x, before.y, before.z - 1000.0f, 1.0f});  // in front of it, facing it
    sounds.played.clear();
    Frame();
    if (Played(strike) == 0 || bolt->mOnSegment == from) continue;
    const MseVoiceRequest heard = LastPlayed(strike);
    const FVECTOR at{bolt->mMatrix.m[3][0], bolt->mMatrix.m[3][1], bolt->mMatrix.m[3][2], 1.0f};
    const MseVoiceRequest there = RequestAt(48, at);
    ASSERT_NE(there.pan, RequestAt(48, before).pan) << "the two places sound apart";
    EXPECT_EQ(heard.volume, there.volume) << frame;
    EXPECT_EQ(heard.pan, there.pan) << frame;
    ++jumps;
  }
  EXPECT_GT(jumps, 0);
}

TEST_F(Em023Bolt, ItJumpsAmongLiveSegmentsOnlyAndEndsWithoutOne) {
  ASSERT_NE(boss, nullptr);
  ASSERT_EQ(boss->mBodyNum, 7);
  EnemyWorld::Seed(99);
  // Slots 1, 3 and 5 empty; segment 6 gone.
  for (int i : {1, 3, 5}) {
    boss->Segment(i)->RequestKill();
    boss->mBody[i].Clear();
  }
  boss->Segment(6)->RequestKill();
  CEm023Shl05* bolt = CEm023Shl05::Create(0, boss, 0, 0);
  ASSERT_NE(bolt, nullptr);
  CWorkRef ref = CWorkRef::Of(bolt);
  Frames(3);
  std::set<int> seen;
  for (int frame = 0; frame < 40; ++frame) {
    Frame();
    ASSERT_NE(ref.Get(), nullptr);
    seen.insert(bolt->mOnSegment);
  }
  EXPECT_EQ(seen, (std::set<int>{0, 2, 4}));
  for (int i : {0, 2, 4}) {
    boss->Segment(i)->RequestKill();
    boss->mBody[i].Clear();
  }
  Frame();
  EXPECT_EQ(ref.Get(), nullptr) << "no live segment left";
}

}  // namespace
