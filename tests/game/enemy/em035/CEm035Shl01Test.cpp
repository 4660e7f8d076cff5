/*
 * Takes one sword of each of two kinds from Create to its end by calling Move by hand, so the
 * waits are counted in calls of Move. The first call sets the attack status and plays the kind's
 * sound; step 1 then waits, step 2 strikes, and one more Move leaves the sword gone. Sounds are
 * compared by the entry they reach, looked up beforehand by playing the same number directly.
 */
#include "game/enemy/em035/CEm035Shl01.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "game/enemy/em035/CEm035.h"
#include "high/collision/CCollision.h"
#include "mw/MSE/MseGrm.h"
#include "tests/game/enemy/em035/Em035Fixture.h"
#include "rigs/SoundCapture.h"

namespace {

using namespace test;
using namespace rigs;

// Listed ahead of Em035 among the bases, so the capture exists before the fixture is built and
// outlives it.
struct SoundFirst {
  SoundCapture sounds;
};

struct Em035Phantom : SoundFirst, Em035 {
  // The entry a set-35 enemy sound reaches.
  int EntryOf(int number) {
    sounds.played.clear();
    gMseGrm.PlayEnemySe3d(number, FVECTOR{0.0f, 0.0f, 0.0f, 1.0f}, 35, 0);
    const int entry = sounds.played.empty() ? -2 : sounds.played.back().entry;
    sounds.played.clear();
    return entry;
  }
};

TEST_F(Em035Phantom, ItWaitsUnregisteredThenStrikesTenFramesWithItsKindsStatusAndSound) {
  struct Case {
    uint8_t kind;
    int status;
    int sound;
  } cases[] = {{0, 17, 88}, {1, 21, 89}};
  for (const Case& c : cases) {
    const int expectedSound = EntryOf(c.sound);
    CEm035Shl01* sword =
        CEm035Shl01::Create(FVECTOR{0.0f, 100.0f, 500.0f, 1.0f}, FVECTOR{0.0f, 0.0f, 500.0f, 0.0f}, c.kind);
    ASSERT_NE(sword, nullptr);
    sword->Move();
    EXPECT_EQ(sword->mCollision.GetAttackStatus(), &Em035AttackStatus()[c.status]) << int(c.kind);
    ASSERT_FALSE(sounds.played.empty());
    EXPECT_EQ(sounds.played.back().entry, expectedSound) << int(c.kind);
    // Waiting: the volume is set but never registered with the collision frame, so nothing
    // standing at the point is hit.
    CCollision* volume = sword->mCollision.GetVolume(0);
    ASSERT_NE(volume, nullptr);
    int waiting = 0;
    while (sword->mStep[0] == 1 && waiting < 100) {
      sword->Move();
      EXPECT_NE(volume->mState, 2) << waiting;
      ++waiting;
    }
    EXPECT_EQ(waiting, 36);
    int striking = 0;
    while (sword->mStep[0] == 2 && striking < 100) {
      sword->Move();
      if (sword->mStep[0] == 2) {
        EXPECT_EQ(volume->mState, 2) << striking;
      }
      ++striking;
    }
    // Ten Moves leave the sword striking and the eleventh takes it out of step 2, which is why the
    // volume is checked only while the step is still 2.
    EXPECT_EQ(striking, 11);
    sword->Move();
    EXPECT_TRUE(sword->IsGone());
  }
}

}  // namespace
