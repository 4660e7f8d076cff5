#include "game/item/CCustomize.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/ui/shop/CUIDCustom.h"
#include "game/core/CAppli.h"
#include "game/core/CGameW.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/CSystemData.h"
#include "game/core/GameFileId.h"
#include "game/core/GameTables.h"
#include "game/scene/CSceneStartMenu.h"
#include "game/ui/UIDCommon.h"
#include "high/screen/CFadeControl.h"
#include "high/text/CMessageMgr.h"
#include "high/work/CLoad.h"
#include "game/ui/status/CUIDKesrinWeapon.h"
#include "game/player/CPlayerWeapon.h"
#include "low/LittleEndian.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/CustomizeLayouts.h"
#include "formats/LayoutFile.h"
#include "tests/support/MenuPad.h"
#include "rigs/ModelFixture.h"
#include "formats/PackWriter.h"
#include "tests/support/ScreenEnv.h"
#include "tests/support/GamePack.h"
#include "rigs/TempInstall.h"
#include "formats/Tim2Writer.h"
#include "win32/WinAfs.h"

namespace {

TEST(CustomizeNextPageTest, PagesStepAndWrapAndTheIndexKeepsItsPage) {
  struct Case {
    int page;
    int result;
    int next;
    bool reported;
  };
  const Case cases[] = {
      {5, 4, 1, false}, {1, 3, 5, false}, {3, 3, 2, false}, {3, 4, 4, false},
      {2, 1, 2, false}, {4, 2, 4, false}, {0, 4, 0, false}, {6, 3, 6, false},
      {2, 0, 2, true},  {5, 7, 5, true},  {7, 4, 7, true},
  };
  for (const Case& c : cases) {
    CCustomize shop;
    shop.Start(c.page, 0);
    AssertRecorder asserts;
    EXPECT_EQ(shop.NextPage(c.result), c.next) << "page " << c.page << " result " << c.result;
    EXPECT_EQ(asserts.Saw("false"), c.reported) << "page " << c.page << " result " << c.result;
  }
}

using Bytes = std::vector<uint8_t>;

// Data file numbers of the fixture's own files (past every file the game's numbers name).
constexpr int kPictureFile = 3900;
constexpr int kHudFile = 3901;
constexpr int kPageFiles = 3910;  // and the next 97
constexpr int kItemPictureFile = 3902;
// The style page's file is one the game knows by language: its files 1715 to 1721.
constexpr int kStylePageFiles = 1715;
constexpr int kWeaponPictureFile = 3903;
constexpr int kPictureModelFile = 3904;
constexpr int kExplanationFile = 3905;  // its textures in item 0, its model in item 1
constexpr int kFileCount = 4007;

// The shop's screen by its class.
std::string ScreenName(CUIDCustomPage* screen) {
  if (dynamic_cast<CUIDCustomIndex*>(screen) != nullptr) return "index";
  if (dynamic_cast<CUIDCustomItem*>(screen) != nullptr) return "item";
  if (dynamic_cast<CUIDCustomSkill*>(screen) != nullptr) return "skill";
  if (dynamic_cast<CUIDCustomGun*>(screen) != nullptr) return "gun";
  if (dynamic_cast<CUIDCustomGunV*>(screen) != nullptr) return "gunV";
  if (dynamic_cast<CUIDCustomWeapon*>(screen) != nullptr) return "weapon";
  if (dynamic_cast<CUIDKesrinWeapon*>(screen) != nullptr) return "kesrinWeapon";
  if (dynamic_cast<CUIDStyleSelectV*>(screen) != nullptr) return "styleV";
  if (dynamic_cast<CUIDStyleSelect*>(screen) != nullptr) return "style";
  return "?";
}

class CustomizeShopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A program's fresh system data, whatever an earlier test left (the help switch among it).
    gSystemData = CSystemData();
    gSystemData.SetU8(SYSTEM_DATA_CHARACTER, 0);
    // Every data file a small package; the index's smoke background a layout; the picture a
    // package whose item 1 is a TIM2 picture; the head-up display file.
    const Bytes smoke = formats::PackageOfItems({formats::LayoutModel(1, 1), formats::SolidTexturePackage(1, 0x80808080)});
    // The pages' numbers as the installation's tables name them.
    std::string tables = "[file-ids]\n";
    for (int number : {600, 620, 700, 820, 822, 3000}) {
      tables += std::to_string(number) + " fixed 0:" + std::to_string(kPageFiles + number % 97) + "\n";
    }
    // The item pictures are numbered by language: the same file in every column.
    for (int item : {5, 6, 7, 8, 16, 17, 18, 19}) {
      tables += std::to_string(500 + item) + " row";
      for (int language = 0; language < 11; ++language) tables += " 0:3902";
      tables += "\n";
    }
    tables += "730 fixed 0:3903\n";
    tables += "817 fixed 0:3905\n";  // the style page's explanation picture
    for (int file : {320, 321, 322, 323, 324, 325}) tables += std::to_string(file) + " fixed 0:3902\n";
    for (int file : {740, 741, 742, 743, 3010, 3011, 3012, 3013, 3014}) tables += std::to_string(file) + " fixed 0:3904\n";
    tables += "[customize]\npicture 0:3900\n";
    install_.WriteText("data2/gametables.txt", tables);
    tables_ = tables;
    GameTablesReset();
    const int smokeFile = kPageFiles + 820 % 97;
    formats::Tim2Spec picture;
    picture.width = 16;
    picture.height = 16;
    picture.image = formats::SolidPixels32(16, 16, 0x80808080);
    formats::PackWriter pack;
    for (int i = 0; i < kFileCount; ++i) {
      if (i == smokeFile) pack.AddEntry(smoke);
      else if (i == kPageFiles + 600 % 97) pack.AddEntry(formats::PackageOfItems(test::CustomIndexLayouts()));
      else if (i == kPageFiles + 822 % 97) pack.AddEntry(formats::PackageOfItems(test::CustomItemLayouts()));
      else if (i == kItemPictureFile) pack.AddEntry(test::CustomItemPicture());
      else if (i >= kStylePageFiles && i <= kStylePageFiles + 6) pack.AddEntry(formats::PackageOfItems(test::CustomStyleLayouts()));
      else if (i == kPageFiles + 700 % 97) pack.AddEntry(formats::PackageOfItems(test::PageLayouts({{1, 1}, {1, 5}, {1, 9}})));
      else if (i == kPageFiles + 3000 % 97) pack.AddEntry(formats::PackageOfItems(test::CustomGunLayouts()));
      else if (i == kWeaponPictureFile) pack.AddEntry(test::CustomWeaponPicture());
      else if (i == kPictureModelFile) pack.AddEntry(formats::PackageOfItems({formats::LayoutModel(1, 1), formats::SolidTexturePackage(1, 0x80808080)}));
      else if (i == kExplanationFile) pack.AddEntry(formats::PackageOfItems({formats::SolidTexturePackage(1, 0x80808080), formats::LayoutModel(1, 1)}));
      else if (i == kPictureFile) pack.AddEntry(formats::PackageOfItems({Bytes(16, 0), formats::WriteTim2(picture)}));
      else if (i == kHudFile) pack.AddEntry(formats::PackageOfItems(formats::HudChunks()));
      else pack.AddEntry(formats::PackageOfItems({Bytes(16, 1)}));
    }
    test::MountGamePack(install_, pack);
    gLoadCtrl.Init();
    gLoadCtrl.InitPlayerHeap();
    hudDesc_ = SFileDesc{0, kHudFile};
    EXPECT_TRUE(gLoadCtrl.LoadStay(3, &hudDesc_));
    Frames(4);
    // The mission's stored equipment record: weapons 0, 1, 5, 6 and 7, style 1.
    SetDefaultEquip(gameW_.mEquip);
    for (int i = 0; i < 5; ++i) gameW_.mEquip[EQUIP_OFS_WEAPON_ID + i] = static_cast<uint8_t>(i < 2 ? i : 3 + i);
    WriteU32LE(gameW_.mEquip + EQUIP_OFS_STYLE, 1);
    gameW_.mRedOrb = 500;
    gAppli.mpGameW = &gameW_;
  }
  void TearDown() override {
    test::ScreenEnv::EndAllWorks();
    gAppli.mpGameW = nullptr;
    DropLoads();
    gLoadCtrl.ReleasePlayerHeap();
    WinAfsReset();
    gSystemData = CSystemData();
    GameTablesReset();
  }
  // Drops the queued reads and frees every record's memory while the heaps still stand.
  static void DropLoads() {
    gLoad.Init();
    gLoadCtrl.Init();
  }
  // Frames of the load queue, the load control, the fade and the screens.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      pad_.Frame();
      AfsUpdate();
      gLoadCtrl.Update();
      gFadeControl.Update();
    }
  }
  // Runs the shop, answering each screen that opens with the next scripted result (and choice)
  // after its first frame; the names of the screens opened. The index's cursor at its opening is
  // kept.
  std::vector<std::string> Run(CCustomize& shop, std::vector<std::pair<int, int>> answers) {
    std::vector<std::string> created;
    CUIDCustomPage* last = nullptr;
    size_t answered = 0;
    for (int frame = 0; frame < 2000 && !shop.IsEnd(); ++frame) {
      shop.Update();
      CUIDCustomPage* opened = shop.GetScreen();
      const bool fresh = opened != nullptr && opened != last;
      if (fresh) {
        created.push_back(ScreenName(opened));
        if (auto* index = dynamic_cast<CUIDCustomIndex*>(opened)) indexCursor_ = index->GetCursor();
      }
      last = opened;
      Frames(1);
      if (fresh) {
        EXPECT_EQ(opened->mFailed, 0) << created.back() << " could not be set up";
        if (answered < answers.size()) {
          opened->mResult = answers[answered].first;
          opened->mChoice = answers[answered].second;
          ++answered;
        }
      }
    }
    EXPECT_TRUE(shop.IsEnd());
    return created;
  }

  test::ScreenEnv env_;
  test::MenuPad pad_{env_};
  rigs::TempInstall install_;
  std::string tables_;  // the installation's tables file
  SFileDesc hudDesc_{};
  CGameW gameW_;
  int indexCursor_ = -1;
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
    const bool playerRequested = gLoadCtrl.GetLoadOne(LD_KIND_PLAYER, 0)->state != LD_STATE_FREE;
    EXPECT_EQ(playerRequested, c.reload && c.slot >= 0) << c.name;
    // The weapon and style sounds are asked for with the changed record.
    EXPECT_EQ(shop.GetLoadSE().GetWeapons()[0], c.reload ? (c.slot == 0 ? 12 : 0) : -1) << c.name;
    DropLoads();
  }
}

TEST_F(CustomizeShopTest, WithoutItsPictureTheShopCleansUpCopiesBackAndReloadsNothing) {
  install_.WriteText("data2/gametables.txt", "[file-ids]\n");
  GameTablesReset();
  uint8_t stored[GAME_EQUIP_BYTES];
  std::memcpy(stored, gameW_.mEquip, sizeof stored);
  CCustomize shop;
  shop.Start(CUSTOMIZE_ITEM, 0);
  EXPECT_FALSE(shop.IsEnd());
  shop.Update();  // copy in
  shop.GetData().mRedOrb = 700;
  shop.Update();  // no picture
  EXPECT_EQ(shop.GetState(), 10);
  for (int frame = 0; frame < 10 && !shop.IsEnd(); ++frame) shop.Update();
  EXPECT_TRUE(shop.IsEnd());
  EXPECT_EQ(gameW_.mRedOrb, 700);
  EXPECT_EQ(std::memcmp(gameW_.mEquip, stored, sizeof stored), 0) << "the equipment comes back as it was";
  EXPECT_EQ(gLoadCtrl.GetLoadOne(LD_KIND_PLAYER, 0)->state, LD_STATE_FREE);
  for (int buffer = 0; buffer < 2; ++buffer) EXPECT_EQ(shop.GetPageRecord(buffer, 0), nullptr);
}

TEST_F(CustomizeShopTest, PagesFollowTheirScreensResults) {
  using Screens = std::vector<std::string>;
  struct Case {
    const char* name;
    int start;
    std::vector<std::pair<int, int>> answers;  // result, choice
    Screens screens;
  };
  const Case cases[] = {
      {"a single page ends after it whatever its result", 3, {{4, 0}}, {"item"}},
      {"next from the guns wraps to the style page", 0, {{1, 5}, {4, 0}, {1, 2}, {1, 6}},
       {"index", "gun", "style", "index"}},
      {"previous from the style page wraps to the guns", 1, {{1, 3}}, {"style"}},
      {"the index leaves at once", 0, {{2, 0}}, {"index"}},
      {"a page ended on itself goes back to the index", 0, {{1, 4}, {1, 0}, {1, 6}},
       {"index", "skill", "index"}},
  };
  for (const Case& c : cases) {
    CCustomize shop;
    shop.Start(c.start, 0);
    EXPECT_EQ(Run(shop, c.answers), c.screens) << c.name;
    test::ScreenEnv::EndAllWorks();
  }
}

TEST_F(CustomizeShopTest, TheIndexReopensOnTheLastChosenPage) {
  CCustomize shop;
  shop.Start(0, 0);
  Run(shop, {{1, 4}, {1, 0}, {1, 6}});
  EXPECT_EQ(indexCursor_, 4);
}

TEST_F(CustomizeShopTest, LeavingCopiesTheDataBackAndReloadsNothing) {
  CCustomize shop;
  shop.Start(0, 0);
  gameW_.mRedOrb = 900;
  Run(shop, {{2, 0}});
  EXPECT_EQ(gameW_.mRedOrb, 900);
  EXPECT_EQ(gLoadCtrl.GetLoadOne(LD_KIND_PLAYER, 0)->state, LD_STATE_FREE);
  for (int buffer = 0; buffer < 2; ++buffer) {
    for (int which = 0; which < 2; ++which) EXPECT_EQ(shop.GetPageRecord(buffer, which), nullptr);
  }
}

TEST_F(CustomizeShopTest, APageWhoseScreenCannotBeSetUpIsReportedAndClosed) {
  CCustomize shop;
  shop.Start(CUSTOMIZE_WEAPON, 0);  // the fixture's weapons page file holds no layouts
  AssertRecorder asserts;
  for (int frame = 0; frame < 200 && !shop.IsEnd(); ++frame) {
    shop.Update();
    Frames(1);
  }
  EXPECT_TRUE(shop.IsEnd());
  EXPECT_TRUE(asserts.Saw("false"));
  EXPECT_EQ(test::ScreenEnv::Count(UID_WORK_LIST), 0) << "nothing made for the page is left";
  EXPECT_EQ(shop.GetPageRecord(0, 0), nullptr);
}

TEST_F(CustomizeShopTest, APreloadedShopLoadsTheNextPageIntoTheOtherBuffer) {
  CCustomize shop;
  shop.Start(0, 1);
  EXPECT_NE(shop.GetPageRecord(0, 0), nullptr) << "the index's files at once";
  EXPECT_NE(shop.GetPageRecord(0, 1), nullptr);
  for (int frame = 0; frame < 200 && shop.GetScreen() == nullptr; ++frame) {
    shop.Update();
    Frames(1);
  }
  ASSERT_NE(shop.GetScreen(), nullptr);
  Frames(1);
  shop.GetScreen()->mResult = 1;
  shop.GetScreen()->mChoice = 3;
  for (int frame = 0; frame < 100 && shop.GetState() != 7; ++frame) {
    shop.Update();
    Frames(1);
  }
  EXPECT_EQ(shop.GetBuffer(), 0);
  EXPECT_NE(shop.GetPageRecord(1, 0), nullptr) << "the item page's file in the other buffer";
  EXPECT_EQ(shop.GetPageRecord(1, 0)->desc, GetFileIdDesc(822, LANGUAGE_CURRENT));
}

TEST_F(CustomizeShopTest, AShopEndedByAPageFileItCannotLoadLeavesNoTextOfTheOpenPageRegistered) {
  // The installation names no file for the weapons page.
  const std::string weaponLine = "620 fixed 0:" + std::to_string(kPageFiles + 620 % 97) + "\n";
  std::string tables = tables_;
  ASSERT_NE(tables.find(weaponLine), std::string::npos);
  tables.erase(tables.find(weaponLine), weaponLine.size());
  install_.WriteText("data2/gametables.txt", tables);
  GameTablesReset();
  // The message registry, as the mission-start scene sets it up, given back at the end.
  struct Registry {
    Registry() { gMessageMgr.Init(); }
    ~Registry() { gMessageMgr.Exit(); }
  } registry;
  CCustomize shop;
  shop.Start(CUSTOMIZE_INDEX, 1);
  for (int frame = 0; frame < 200 && shop.GetScreen() == nullptr; ++frame) {
    shop.Update();
    Frames(1);
  }
  ASSERT_NE(shop.GetScreen(), nullptr);
  ASSERT_NE(gMessageMgr.Find(20004), nullptr) << "the index's help texts are registered";
  Frames(1);
  // The weapons page chosen: its file cannot be loaded, which is reported, and the shop ends.
  shop.GetScreen()->mResult = 1;
  shop.GetScreen()->mChoice = CUSTOMIZE_WEAPON;
  AssertRecorder asserts;
  for (int frame = 0; frame < 200 && !shop.IsEnd(); ++frame) {
    shop.Update();
    Frames(1);
  }
  EXPECT_TRUE(shop.IsEnd());
  EXPECT_TRUE(asserts.Saw("false"));
  // The index's file is given back: none of its texts may stay, or the next shop's index would
  // keep them (a number registered keeps its first text) and read the freed file.
  for (int number = 20000; number <= 20007; ++number) EXPECT_EQ(gMessageMgr.Find(number), nullptr) << number;
  for (int buffer = 0; buffer < 2; ++buffer) EXPECT_EQ(shop.GetPageRecord(buffer, 0), nullptr);
}

// The whole shop over the fixture's page files and the mission record, played with the pad.
TEST_F(CustomizeShopTest, AnItemBoughtInTheShopReachesTheMissionRecord) {
  using Pad = test::MenuPad;
  CCustomize shop;
  shop.Start(CUSTOMIZE_INDEX, 0);
  std::vector<std::string> opened;
  CUIDCustomPage* last = nullptr;
  bool failed = false;
  // Frames of the shop until the screen opened is of the wanted kind and takes input.
  const auto runUntil = [&](const std::string& name, auto ready) {
    for (int frame = 0; frame < 400; ++frame) {
      shop.Update();
      CUIDCustomPage* screen = shop.GetScreen();
      if (screen != nullptr && screen != last) opened.push_back(ScreenName(screen));
      last = screen;
      Frames(1);
      if (screen != nullptr) failed = failed || screen->mFailed != 0;
      if (screen != nullptr && ScreenName(screen) == name && ready(screen)) return true;
    }
    return false;
  };
  const auto press = [&](Pad::Button button) {
    pad_.Hold(button, true);
    shop.Update();
    Frames(1);
    pad_.Hold(button, false);
    shop.Update();
    Frames(1);
  };
  const auto listening = [](int step) { return [step](CUIDCustomPage* screen) { return screen->mStep[0] == step; }; };

  ASSERT_TRUE(runUntil("index", listening(2)));
  Frames(13);  // the fade in
  press(Pad::DOWN);
  press(Pad::DOWN);
  press(Pad::DECIDE);
  ASSERT_TRUE(runUntil("item", listening(2))) << testing::PrintToString(opened);
  ASSERT_TRUE(runUntil("item", [&](CUIDCustomPage*) { return gFadeControl.IsEnd() != 0; }));
  Frames(10);
  press(Pad::DECIDE);
  shop.Update();
  Frames(1);
  press(Pad::LEFT);
  press(Pad::DECIDE);
  for (int i = 0; i < 3; ++i) {
    shop.Update();
    Frames(1);
  }
  EXPECT_EQ(shop.GetData().mRedOrb, 0) << "the first price, 500";
  press(Pad::R2);
  ASSERT_TRUE(runUntil("skill", listening(1)));
  press(Pad::L2);
  ASSERT_TRUE(runUntil("item", listening(2)));
  Frames(10);
  press(Pad::CANCEL);
  ASSERT_TRUE(runUntil("index", listening(2)));
  press(Pad::CANCEL);
  for (int frame = 0; frame < 400 && !shop.IsEnd(); ++frame) {
    shop.Update();
    Frames(1);
  }
  ASSERT_TRUE(shop.IsEnd());
  EXPECT_FALSE(failed) << "every page was set up";
  EXPECT_EQ(opened, (std::vector<std::string>{"index", "item", "skill", "item", "index"}));
  EXPECT_EQ(gameW_.mRedOrb, 0);
  EXPECT_EQ(gameW_.mItemNum[17], 1);
  EXPECT_EQ(gameW_.mItemNum[62], 1) << "the entry's purchase count";
}

// The style page opens with its explanation the first time it is visited while the help switch is
// on; decide dismisses it into the list, and later shops of the run open on the list.
TEST_F(CustomizeShopTest, TheStylePageExplainsItselfOnItsFirstVisitWithHelpOn) {
  using Pad = test::MenuPad;
  // Frames of the shop until the style page has taken its first step; its view then.
  const auto firstView = [&](CCustomize& shop) {
    for (int frame = 0; frame < 400; ++frame) {
      shop.Update();
      Frames(1);
      auto* page = dynamic_cast<CUIDStyleSelect*>(shop.GetScreen());
      if (page != nullptr && page->mStep[0] == 1) return page->GetView();
    }
    return -1;
  };
  const auto press = [&](CCustomize& shop, Pad::Button button) {
    pad_.Hold(button, true);
    shop.Update();
    Frames(1);
    pad_.Hold(button, false);
    for (int i = 0; i < 60; ++i) {
      shop.Update();
      Frames(1);
    }
  };
  const auto leave = [&](CCustomize& shop) {
    press(shop, Pad::CANCEL);
    for (int frame = 0; frame < 400 && !shop.IsEnd(); ++frame) {
      shop.Update();
      Frames(1);
    }
    EXPECT_TRUE(shop.IsEnd());
    test::ScreenEnv::EndAllWorks();
  };

  {  // the help switch off: the list at once, and the explanation still owed
    CCustomize shop;
    shop.Start(CUSTOMIZE_STYLE, 0);
    EXPECT_EQ(firstView(shop), 0);
    leave(shop);
  }
  SetNewGameData();  // a new game turns the help switch on
  {
    CCustomize shop;
    shop.Start(CUSTOMIZE_STYLE, 0);
    EXPECT_EQ(firstView(shop), 2) << "the explanation";
    for (int i = 0; i < 60; ++i) {  // its picture loads and fades in
      shop.Update();
      Frames(1);
    }
    auto* page = dynamic_cast<CUIDStyleSelect*>(shop.GetScreen());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetView(), 2) << "the explanation waits for a key";
    press(shop, Pad::DECIDE);
    EXPECT_EQ(page->GetView(), 0) << "dismissed into the list";
    leave(shop);
  }
  {  // shown once per run
    CCustomize shop;
    shop.Start(CUSTOMIZE_STYLE, 0);
    EXPECT_EQ(firstView(shop), 0);
    leave(shop);
  }
}

}  // namespace
