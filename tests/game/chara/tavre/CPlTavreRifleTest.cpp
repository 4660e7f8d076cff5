/*
 * Drives the attacks of weapon 8 frame by frame on a fixture character and judges them by the
 * bullets they leave behind. Each test sets the character's fields directly, starts an attack by
 * id, steps frames, then reads the bullets' number, type or velocity from the global shell work
 * list. That list outlives a single shot, so the table-driven tests end all works before each
 * case, and teardown ends them before the base fixture is torn down.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/chara/shell/CPl000Shl04.h"
#include "game/chara/tavre/CPlTavre.h"
#include "high/work/CWorkMove.h"
#include "tests/game/chara/tavre/CPlTavreFixture.h"

namespace fake {
namespace {

constexpr int kRifle = 8;

// Walks the whole list and keeps the works whose dynamic type matches, without asking whether a
// bullet is already gone. The pointers are borrowed from the list and must not be used after the
// works have been ended.
std::vector<CPl000Shl04*> Bullets() {
  std::vector<CPl000Shl04*> out;
  for (CWork* w = gWorkMove.GetHead(PL000_SHELL_WORK_LIST); w != nullptr; w = w->GetNext()) {
    if (auto* bullet = dynamic_cast<CPl000Shl04*>(w)) out.push_back(bullet);
  }
  return out;
}

class TavreRifleTest : public TavreTest {
 protected:
  void SetUp() override {
    TavreTest::SetUp();
    Equip({0, -1, kRifle});
    BindTables();
    WriteF32LE(&entries_[2][0x584], 20.0f);  // the aim tolerance, degrees
  }
  void TearDown() override {
    rigs::EffectEnv::EndAllWorks();
    TavreTest::TearDown();
  }
};

TEST_F(TavreRifleTest, WithoutTheStanceTheShotFiresOnItsSecondFrameWithoutATurn) {
  tavre_->mGunStance = 0;
  Attack(160);
  Frame();
  EXPECT_TRUE(Bullets().empty());
  EXPECT_EQ(tavre_->mGunStep[0], 2);
  // Adding 0x8000 is half a turn in 16-bit angles, and the cast wraps the sum: yaw 0 gives -32768.
  EXPECT_EQ(tavre_->mWorkYaw[0], static_cast<int16_t>(tavre_->mYaw + 0x8000)) << "the recoil runs backward";
  Frame();
  EXPECT_EQ(Bullets().size(), 1u);
  // The cap of 30 frames keeps a stuck attack from hanging the test; the count is checked again
  // afterwards to show that no second shot follows.
  for (int i = 0; i < 30 && tavre_->mAction == eActAttack; ++i) Frame();
  EXPECT_EQ(Bullets().size(), 1u);
  EXPECT_EQ(tavre_->mAction, eActGunStance);
}

TEST_F(TavreRifleTest, ATargetOutsideTheToleranceIsIgnoredAndTheShotGoesStraightAhead) {
  struct Case {
    const char* name;
    float targetDegrees;
    bool atTarget;
  } cases[] = {{"inside: 10 degrees", 10.0f, true}, {"outside: 40 degrees", 40.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the bullet of the previous case would still be counted, and bullets[0] could be
    // the wrong one.
    rigs::EffectEnv::EndAllWorks();
    const float radians = c.targetDegrees * 3.14159265f / 180.0f;
    tavre_->mYaw = 0;  // along +z
    tavre_->mLockFlag = 1;
    tavre_->mLockOnPos = FVECTOR{std::sin(radians) * 800.0f, 0.0f, std::cos(radians) * 800.0f, 1.0f};
    // The same angle in 16-bit units, 65536 to the turn: 10 degrees become 1820, 40 become 7281.
    tavre_->mLockYaw = static_cast<int16_t>(c.targetDegrees * 65536.0f / 360.0f);
    tavre_->mGunStance = 0;
    Attack(160);
    Frame();
    Frame();
    const std::vector<CPl000Shl04*> bullets = Bullets();
    ASSERT_EQ(bullets.size(), 1u);
    const FVECTOR v = bullets[0]->GetVelocity();
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    ASSERT_GT(length, 0.0f);
    // With yaw 0 a straight shot has no x part. Turned to 10 degrees it has about 0.17, to 40
    // about 0.64, so the 0.05 margin tells a turn from none.
    const float expectX = c.atTarget ? std::sin(radians) : 0.0f;
    EXPECT_NEAR(v.x / length, expectX, 0.05f);
  }
}

TEST_F(TavreRifleTest, TheStyleShotsFireOnEveryEventWithTheirBulletTypes) {
  // 21/0 and 21/1: events on frames 2 and 5 of the 10-frame motion (0x40: none).
  const formats::CharProgram twoEvents = formats::CharProgram()
                                          .Motion(0, 0)
                                          .End(2, 0)
                                          .Triggers(0, {0, 0, 0x41, 0, 0})
                                          .End(3, 0)
                                          .Triggers(0, {0, 0, 0x40, 0, 0})
                                          .End(5, 0)
                                          .Triggers(0, {0, 0, 0x42, 0, 0})
                                          .End(6, 0)
                                          .Triggers(0, {0, 0, 0x40, 0, 0})
                                          .End(OWN, 1);
  BindTables({{{21, 0}, twoEvents}, {{21, 1}, twoEvents}});
  WriteF32LE(&entries_[2][0x580], 0.0f);  // the window's delay
  struct Case {
    const char* name;
    int id;
    bool held;
    int styleLevel;
    uint8_t type;
  } cases[] = {{"161 held: charged", 161, true, 0, 6},  {"161 let go", 161, false, 0, 5},
               {"162 level 0", 162, false, 0, 2},      {"162 level 1", 162, false, 1, 3},
               {"162 level 2", 162, false, 2, 4},      {"162 level 5 as 2", 162, false, 5, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rigs::EffectEnv::EndAllWorks();
    tavre_->mGunStance = 0;
    tavre_->mYaw = 0;
    tavre_->mStyleLevel = c.styleLevel;
    // Window 21 wants bit 40 at rank 0: seven Circle presses 12 frames apart, or none.
    if (c.held) {
      test::MashCommand(pad_, *tavre_, PAD_CIRCLE, 7, 12);
    } else {
      test::LapseCommands(pad_, *tavre_);
    }
    // Confirms that the pad input produced the intended command state, so that a wrong bullet type
    // below points at the attack.
    ASSERT_EQ(tavre_->IsCommand(40), c.held);
    Attack(c.id);
    for (int i = 0; i < 30 && tavre_->mAction == eActAttack; ++i) Frame();
    EXPECT_EQ(tavre_->mAction, eActGunStance);
    const std::vector<CPl000Shl04*> bullets = Bullets();
    ASSERT_EQ(bullets.size(), 2u) << "one a motion event";
    for (CPl000Shl04* bullet : bullets) {
      EXPECT_EQ(bullet->mShellType, c.type);
      if (c.id == 162) {
        const FVECTOR v = bullet->GetVelocity();
        EXPECT_GT(v.y, 0.0f) << "aimed high above the point ahead";
        EXPECT_GT(v.z, 0.0f);
      }
    }
  }
}

}  // namespace
}  // namespace fake
