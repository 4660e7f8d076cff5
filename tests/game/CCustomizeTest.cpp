/*
 * Tests the shop's page stepping, its equipment check and its update loop against a game record
 * and the real load control. The shop edits its own copy of the record: CopyInFromGameW or the
 * first Update fills it, the tests change it, and closing the shop writes it back. Whether
 * equipment was reloaded is read from the load control's player entry.
 */
#include "game/CCustomize.h"

#include <gtest/gtest.h>

#include "game/CAppli.h"
#include "game/CGameW.h"
#include "game/CLoadCtrl.h"
#include "tests/support/AssertRecorder.h"

namespace {

TEST(CustomizeNextPageTest, PagesStepAndWrapAndTheIndexKeepsItsPage) {
  struct Case {
    int page;
    int result;
    int next;
    bool reported;
  };
  // Result 4 steps forward and 3 steps back within pages 1 to 5, so 5 goes to 1 and 1 goes to 5.
  // Results 1 and 2 stay on the page. Pages 0 and 6 also stay, without a report, while page 7 and
  // the results 0 and 7 are reported.
  const Case cases[] = {
      {5, 4, 1, false}, {1, 3, 5, false}, {3, 3, 2, false}, {3, 4, 4, false},
      {2, 1, 2, false}, {4, 2, 4, false}, {0, 4, 0, false}, {6, 3, 6, false},
      {2, 0, 2, true},  {5, 7, 5, true},  {7, 4, 7, true},
  };
  for (const Case& c : cases) {
    CCustomize shop;
    shop.Start(c.page, 0);
    // Made after Start, so only reports from NextPage count.
    AssertRecorder asserts;
    EXPECT_EQ(shop.NextPage(c.result), c.next) << "page " << c.page << " result " << c.result;
    EXPECT_EQ(asserts.Saw("false"), c.reported) << "page " << c.page << " result " << c.result;
  }
}

class CustomizeShopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gLoadCtrl.Init();
    // Fills the slots with 0, 1, 5, 6 and 7, so the 12 used as a changed weapon differs from each.
    for (int i = 0; i < 5; ++i) gameW_.mStatus.weaponId[i] = static_cast<uint8_t>(i < 2 ? i : 3 + i);
    gameW_.mStatus.style = 1;
    gameW_.mRedOrb = 500;
    gAppli.mpGameW = &gameW_;
  }
  void TearDown() override {
    gAppli.mpGameW = nullptr;
    gLoadCtrl.ReleaseAll();
  }
  CGameW gameW_;
};

TEST_F(CustomizeShopTest, OnlyTheFirstFourWeaponsOrTheStyleReloadTheEquipment) {
  struct Case {
    const char* name;
    int slot;     // weapon slot changed, -1 none
    int style;    // the record's style
    bool reload;
  };
  const Case cases[] = {
      {"unchanged", -1, 1, false},
      {"third gun", 4, 1, false},
      {"style", -1, 2, true},
      {"first melee weapon", 0, 1, true},
      {"second gun", 3, 1, true},
  };
  for (const Case& c : cases) {
    CCustomize shop;
    shop.GetData().CopyInFromGameW();
    if (c.slot >= 0) shop.GetData().mStatus.weaponId[c.slot] = 12;
    shop.GetData().mStatus.style = c.style;
    EXPECT_EQ(shop.ApplyEquipment(), c.reload) << c.name;
    // A new style alone makes ApplyEquipment return true but leaves the player entry free; a
    // changed weapon among the first four also requests it.
    const bool playerRequested = gLoadCtrl.GetLoadOne(LD_KIND_PLAYER, 0)->state != LD_STATE_FREE;
    EXPECT_EQ(playerRequested, c.reload && c.slot >= 0) << c.name;
    // Frees the entry again, or the next case would see this one's request.
    gLoadCtrl.ReleaseAll();
  }
}

TEST_F(CustomizeShopTest, WithoutItsPictureTheShopCleansUpCopiesBackAndReloadsNothing) {
  CCustomize shop;
  shop.Start(CUSTOMIZE_ITEM, 0);
  EXPECT_FALSE(shop.IsEnd());
  shop.Update();  // copy in
  // Set after the copy in, which would otherwise overwrite it with 500.
  shop.GetData().mRedOrb = 700;
  shop.Update();  // no picture
  EXPECT_EQ(shop.GetState(), 10);
  // The frame limit turns a shop that never ends into a failure instead of a hang.
  for (int frame = 0; frame < 10 && !shop.IsEnd(); ++frame) shop.Update();
  EXPECT_TRUE(shop.IsEnd());
  EXPECT_EQ(gameW_.mRedOrb, 700);
  EXPECT_EQ(gLoadCtrl.GetLoadOne(LD_KIND_PLAYER, 0)->state, LD_STATE_FREE);
  for (int buffer = 0; buffer < 2; ++buffer) EXPECT_EQ(shop.GetPageRecord(buffer, 0), nullptr);
}

}  // namespace
