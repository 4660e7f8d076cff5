#include "game/scene/CStaffRoll.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/scene/MenuFakes.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/GameTables.h"
#include "high/work/CLoad.h"
#include "low/GraphArena.h"
#include "low/GraphPacket.h"
#include "low/LittleEndian.h"
#include "tests/support/LayoutFile.h"
#include "tests/support/PackWriter.h"
#include "tests/support/ScreenEnv.h"
#include "tests/support/GamePack.h"
#include "tests/support/TempInstall.h"
#include "win32/WinAfs.h"
#include "win32/WinDebugLog.h"

namespace {

// The installation's files: logical page file n is data file n - 4491 (4501 → 10, 4536 → 45).
constexpr int kFileOffset = 4491;
int DataFile(int logical) { return logical - kFileOffset; }

class StaffRollTest : public ::testing::Test {
 protected:
  // The tables name the page files and give the start times (the section's text).
  void Install(const std::string& staffRoll) {
    std::string tables = "[file-ids]\n";
    for (int logical = 4501; logical <= 4536; ++logical) {
      tables += std::to_string(logical) + " fixed 0:" + std::to_string(DataFile(logical)) + "\n";
    }
    install_.WriteText("data2/gametables.txt", tables + staffRoll);
    GameTablesReset();
    PackWriter pack;
    for (int i = 0; i < 50; ++i) pack.AddEntry(test::LayoutPackage({test::Bytes(16, 1)}));
    test::MountGamePack(install_, pack);
    gLoadCtrl.Init();
    fake::Menus() = fake::MenuScreens{};
    fake::Menus().on = true;
  }
  void TearDown() override {
    fake::Menus() = fake::MenuScreens{};
    test::ScreenEnv::EndAllWorks();
    gLoad.Init();
    gLoadCtrl.Init();
    WinAfsReset();
    GameTablesReset();
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      env_.Frame();
      AfsUpdate();
      gLoadCtrl.Update();
    }
  }
  // The newest record linked at level 15 of packet list 3, where the roll draws its fade; null
  // when none was drawn this frame.
  static const uint8_t* FadeTile() {
    const uint8_t* first = GraphPointer(GraphOtLevelWord(3, 15) & GRAPH_ADDRESS_MASK, 28);
    return first != nullptr && ReadU32LE(first) >> 28 == GRAPH_PACKET_PRIM ? first : nullptr;
  }
  std::vector<int> PageFiles() const {
    std::vector<int> files;
    for (const fake::CreditPage& page : fake::Menus().pages) files.push_back(page.fileNo);
    return files;
  }

  test::ScreenEnv env_;
  TempInstall install_;
};

TEST_F(StaffRollTest, APageWhoseTimeHasComeWaitsForItsSlot) {
  Install("[staff-roll]\n1 10\n2 20\n3 30\n4 40\n5 50\n");
  CStaffRoll* roll = CStaffRoll::Create(0);
  ASSERT_NE(roll, nullptr);
  Frames(60);
  // Pages 1 to 3 fill slots 0, 1 and 2 at their times; page 4 (slot 0) waits for page 1.
  EXPECT_EQ(PageFiles(), (std::vector<int>{DataFile(4501), DataFile(4502), DataFile(4503)}));
  const std::vector<fake::CreditPage> pages = fake::Menus().pages;
  ASSERT_EQ(pages.size(), 3u);
  const float display[3] = {300.0f, 360.0f, 360.0f};
  const int position[3] = {1, 0, 2};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(pages[i].displayTime, display[i]) << "page " << i + 1;
    EXPECT_EQ(pages[i].position, position[i]) << "page " << i + 1;
    EXPECT_EQ(roll->GetSlot(i), pages[i].screen);
  }
  // Page 2 finishes: its slot frees, but page 4 still waits for slot 0 and page 5 queues behind.
  pages[1].screen->mFinished = 1;
  Frames(10);
  EXPECT_EQ(roll->GetSlot(1), nullptr);
  EXPECT_EQ(fake::Menus().pages.size(), 3u);
  pages[0].screen->mFinished = 1;
  Frames(10);
  ASSERT_EQ(fake::Menus().pages.size(), 5u);
  EXPECT_EQ(fake::Menus().pages[3].fileNo, DataFile(4504));
  EXPECT_EQ(fake::Menus().pages[3].position, 1);
  EXPECT_EQ(roll->GetSlot(0), fake::Menus().pages[3].screen);
  EXPECT_EQ(fake::Menus().pages[4].fileNo, DataFile(4505));
  EXPECT_EQ(fake::Menus().pages[4].position, 0);
  EXPECT_EQ(roll->GetState(), 4) << "no page 6: the roll waits for the fade";
}

TEST_F(StaffRollTest, TheFinalPageComesOnlyOnRequestAndTheEndClosesEveryPage) {
  for (const bool finalPage : {false, true}) {
    Install("[staff-roll]\n1 5\n");
    CStaffRoll* roll = CStaffRoll::Create(0);
    ASSERT_NE(roll, nullptr);
    Frames(20);
    ASSERT_EQ(PageFiles(), std::vector<int>{DataFile(4501)});
    EXPECT_EQ(FadeTile(), nullptr) << "no fade before its request";
    roll->mFadeReq = 1;
    roll->mFinalPageReq = finalPage ? 1 : 0;
    Frames(64);
    EXPECT_EQ(roll->GetFadeLevel(), 126) << "2 a frame from the frame after the request";
    // A black tile of 512 x 256 at the origin, blended with the fade level as its alpha.
    const uint8_t* tile = FadeTile();
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(ReadU32LE(tile + 12), 126u << 24);
    EXPECT_EQ(ReadI16LE(tile + 16), 0);
    EXPECT_EQ(ReadI16LE(tile + 18), 0);
    EXPECT_EQ(ReadU16LE(tile + 24), 512);
    EXPECT_EQ(ReadU16LE(tile + 26), 256);
    EXPECT_NE(ReadU32LE(tile + 4) & 0x08, 0u) << "blended";
    Frames(20);
    EXPECT_EQ(roll->GetFadeLevel(), 128);
    if (finalPage) {
      ASSERT_EQ(PageFiles(), (std::vector<int>{DataFile(4501), DataFile(4536)}));
      EXPECT_EQ(fake::Menus().pages[1].displayTime, -1.0f);
      EXPECT_EQ(fake::Menus().pages[1].position, 1);
    } else {
      EXPECT_EQ(PageFiles(), std::vector<int>{DataFile(4501)});
    }
    // The end: every page still up is told to close; the roll leaves once they are gone.
    roll->mEndReq = 1;
    Frames(2);
    for (const fake::CreditPage& page : fake::Menus().pages) {
      EXPECT_EQ(page.screen->mCloseReq, 1) << finalPage;
      page.screen->mFinished = 1;
    }
    Frames(5);
    EXPECT_EQ(test::ScreenEnv::Count(CStaffRoll::LIST), 0) << finalPage;
    TearDown();
  }
}

TEST_F(StaffRollTest, WithoutStartTimesTheRollShowsNoPagesAndSaysSoOnce) {
  // Lines outside the table's bounds are refused.
  Install("[staff-roll]\n36 100\n1 -5\n");
  EXPECT_EQ(GetStaffRollPage(0).start, -1.0f);
  EXPECT_EQ(GameTablesRefusedCount(), 2);
  WinDebugLogClear();
  CStaffRoll* first = CStaffRoll::Create(0);
  CStaffRoll* second = CStaffRoll::Create(0);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  Frames(30);
  EXPECT_TRUE(fake::Menus().pages.empty());
  EXPECT_EQ(first->GetState(), 4);
  const std::string& log = WinDebugLogText();
  const size_t at = log.find("[staff-roll]");
  EXPECT_NE(at, std::string::npos);
  EXPECT_EQ(log.find("[staff-roll]", at + 1), std::string::npos) << "logged once";
}

}  // namespace
