/*
 * Times the shells of the em017 group frame by frame: when they are harmful, how long they live,
 * how the level scales a shot, and that a shell ends with its owner. GroupShell makes a real
 * member as owner, moves it once and then leaves it still; a test creates shells from it, calls
 * Setup and steps them with Frame, with Run or in its own loop. TearDown empties the enemy and
 * shell work lists, which are global and would otherwise carry works into the next test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/core/CSystemData.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/em017/CEm017.h"
#include "game/enemy/em017/CEm017Shl00.h"
#include "game/enemy/em017/CEm021.h"
#include "high/collision/CCollision.h"
#include "high/work/CWorkMove.h"
#include "rigs/FakeRoom.h"
#include "rigs/EnemyRig.h"
#include "rigs/FakePlayer.h"
#include "rigs/GroupEnemyPackage.h"

namespace {

using namespace rigs;

// Shells of set-up owners that stand still; each shell frame runs inside a collision frame, so
// that "harmful" reads as "its volume is registered with the frame".
struct GroupShell : ::testing::Test {
  EnemyWorld world;
  rigs::Room room;
  std::vector<uint8_t> small = GroupEnemyFile({});
  std::vector<uint8_t> large = GroupEnemyFile({.large = true});

  void SetUp() override {
    gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, 100);
    world.RegisterEffects({{3, 528}, {3, 494}, {3, 505}, {3, 481}, {3, 482}, {3, 483}, {3, 876}, {3, 563}});
  }
  void TearDown() override {
    for (int list : {ENEMY_WORK_LIST, EM017_SHELL_WORK_LIST}) {
      std::vector<CWork*> works;
      // The works are collected before the first Kill, so that no next pointer is read from a work
      // that was already killed.
      for (CWork* w = gWorkMove.GetHead(list); w != nullptr; w = w->GetNext()) works.push_back(w);
      for (CWork* w : works) {
        if (auto* e = dynamic_cast<CNonPlayer*>(w)) room.enemySets.RemoveEnemy(e);
        w->Kill();
      }
    }
  }
  CEm017* Owner(int id) {
    SEnemyCreateData record = EnemyRecord(id, 0.0f, 0.0f, 3000.0f);
    // Ids 39 and 40 are built as CEm021 from the large package, the lower ids as CEm017 from the
    // small one. The package buffers belong to the fixture and so outlive the test body.
    std::vector<uint8_t>& bytes = id >= 39 ? large : small;
    auto* e = static_cast<CEm017*>(id >= 39 ? CEm021::Create(&record, bytes.data()) : CEm017::Create(&record, bytes.data()));
    e->mPackageSize = static_cast<uint32_t>(bytes.size());
    room.enemySets.AddEnemy(e);
    e->Move();
    // Assigned rather than or-ed: whatever marks the set-up frame left are dropped, and the owner
    // is just a running member.
    e->mStatusFlags = EM017_STATUS_MEMBER | EM017_STATUS_RUNNING;
    gWorkMove.ClearDrawRequest(ENEMY_WORK_LIST);
    return e;
  }
  // One shell frame; true when its volume took part in the collision frame.
  bool Frame(CEm017ShellBase* shell) {
    room.collisionGame.BeginFrame();
    shell->Move();
    // The shell can end inside its own Move, so IsGone is asked again before its volume is
    // touched. The state is read before EndFrame, while the collision frame is still open.
    const CCollision* v = shell->IsGone() ? nullptr : shell->Collision().GetVolume(0);
    const bool harmful = v != nullptr && v->mState == 2;
    room.collisionGame.EndFrame();
    return harmful;
  }
  // The frames (from 1) at which the shell was harmful, and its life in frames.
  std::pair<std::vector<int>, int> Run(CEm017ShellBase* shell, int limit) {
    std::vector<int> harmful;
    int f = 0;
    // The frame in which the shell ends is counted as well, so a life of 150 means that the 150th
    // Move ended it. A result equal to the limit means that the shell may still be alive.
    while (!shell->IsGone() && f < limit) {
      ++f;
      if (Frame(shell)) harmful.push_back(f);
    }
    return {harmful, f};
  }
};

TEST_F(GroupShell, TheEffectHolderLives150ForAPromotionAnd100ForADropIn) {
  CEm017* owner = Owner(36);
  for (const auto& [mode, life] : {std::pair{0, 150}, std::pair{1, 100}}) {
    CEm017Shl00* shell = CEm017Shl00::Create(owner, mode, 0);
    ASSERT_NE(shell, nullptr);
    shell->Setup();
    EXPECT_EQ(Run(shell, 400).second, life) << mode;
  }
}

TEST_F(GroupShell, TheWavesHurtForLife90To60AndOnlyTheFirstWaitsToSoundAfter80Frames) {
  CEm017* owner = Owner(38);
  std::vector<CEm020Shl00*> waves;
  for (int i = 0; i < 4; ++i) {
    waves.push_back(CEm020Shl00::Create(owner, i));
    waves.back()->Setup();
  }
  std::vector<int> harmful;
  int soundAt = -1;
  for (int f = 1; f <= 200 && !waves[0]->IsGone(); ++f) {
    room.collisionGame.BeginFrame();
    // The four waves move inside one shared collision frame, but only the first is measured; the
    // others are checked for their sub-step after frame 1 alone.
    for (CEm020Shl00* w : waves) w->Move();
    const CCollision* v = waves[0]->IsGone() ? nullptr : waves[0]->Collision().GetVolume(0);
    if (v != nullptr && v->mState == 2) harmful.push_back(f);
    room.collisionGame.EndFrame();
    if (soundAt < 0 && waves[0]->SubStep() == 1) soundAt = f;
    if (f == 1) {
      for (int i = 1; i < 4; ++i) EXPECT_EQ(waves[i]->SubStep(), 1) << "the others play nothing";
    }
  }
  ASSERT_FALSE(harmful.empty());
  // The life counts down from 180, so it is 180 - 90 = 90 at the first harmful frame and 180 - 120
  // = 60 at the last. Both ends count: 120 - 90 + 1 = 31 frames.
  EXPECT_EQ(harmful.front(), 90) << "life 90";
  EXPECT_EQ(harmful.back(), 120) << "life 60";
  EXPECT_EQ(harmful.size(), 31u);
  EXPECT_EQ(soundAt, 80);
}

TEST_F(GroupShell, TheBlastIsHarmlessItsFirst60AndLast150Frames) {
  CEm017* owner = Owner(40);
  CEm022Shl00* blast = CEm022Shl00::Create(owner, 0, 0);
  blast->Setup();
  const auto [harmful, life] = Run(blast, 400);
  ASSERT_FALSE(harmful.empty());
  EXPECT_GT(harmful.front(), 60);
  EXPECT_LE(harmful.size(), 30u);
  // The last harmful frame is at most life - 150. A life of 240, for example, would allow harm up
  // to frame 90 and leave frames 91 to 240 harmless.
  EXPECT_LT(harmful.back(), life - 149);
  EXPECT_FLOAT_EQ(blast->ShapeFloat(32), 1500.0f);
}

TEST_F(GroupShell, TheShotIsHarmfulOnceItsOrbitTimerIsBelow75AndScalesByLevel) {
  CEm017* owner = Owner(37);
  for (const auto& [level, scale] : {std::pair{0, 1.0f}, std::pair{3, 1.6f}}) {
    CEm019Shl00* shot = CEm019Shl00::Create(owner, 0, level);
    shot->Setup();
    EXPECT_FLOAT_EQ(shot->mScale, scale);
    // The speed grows with the scale: 20 at level 0 and 20 x 1.6 = 32 at level 3. The orbit timer
    // does not, so both levels turn harmful at the same frame.
    EXPECT_FLOAT_EQ(EnemyMove(shot).z, 20.0f * scale);
    int firstHarm = -1;
    for (int f = 1; f <= 200 && firstHarm < 0; ++f) {
      if (Frame(shot)) firstHarm = f;
    }
    // The comparison is strict: after 85 frames the timer stands at 160 - 85 = 75 and the shot is
    // still harmless, after 86 it stands at 74.
    EXPECT_EQ(firstHarm, 86) << "orbit 160 counted below 75";
  }
}

TEST_F(GroupShell, AShellEndsTheFrameAfterItsOwner) {
  CEm017* owner = Owner(38);
  CEm020Shl00* wave = CEm020Shl00::Create(owner, 1);
  wave->Setup();
  Frame(wave);
  ASSERT_FALSE(wave->IsGone());
  // The dying mark is added to the member and running marks, so it alone must end the shell. The
  // frame before shows that the shell outlives a frame with a healthy owner.
  owner->mStatusFlags |= EM017_STATUS_DYING;
  Frame(wave);
  EXPECT_TRUE(wave->IsGone());
}

}  // namespace
