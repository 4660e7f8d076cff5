#include "game/scene/CStaffRoll.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ui/front/CUIDStaffRoll.h"
#include "game/core/CLoadCtrl.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/event/CEventMission.h"
#include "game/core/GameTables.h"
#include "high/work/CLoad.h"
#include "high/work/CWorkMove.h"
#include "low/GraphArena.h"
#include "low/GraphPacket.h"
#include "low/LittleEndian.h"
#include "formats/EventScriptWriter.h"
#include "formats/LayoutFile.h"
#include "formats/PackWriter.h"
#include "rigs/ModelFixture.h"
#include "formats/ResultScreenFiles.h"
#include "tests/support/ScreenEnv.h"
#include "tests/support/GamePack.h"
#include "rigs/TempInstall.h"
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
    formats::PackWriter pack;
    for (int i = 0; i < 50; ++i) pack.AddEntry(formats::PackageOfItems(formats::SingleLayoutChunks()));
    test::MountGamePack(install_, pack);
    gLoadCtrl.Init();
    pages_.clear();
  }
  void TearDown() override {
    test::ScreenEnv::EndAllWorks();
    gLoad.Init();
    gLoadCtrl.Init();
    WinAfsReset();
    GameTablesReset();
  }
  // A picture the roll made: its file, hold time and tag when first seen.
  struct Page {
    int fileNo;
    float hold;
    int tag;
    CUIDStaffRoll* screen;
  };
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      env_.Frame();
      AfsUpdate();
      gLoadCtrl.Update();
      LogPages();
    }
  }
  void LogPages() {
    for (CWork* work = gWorkMove.GetHead(CStaffRoll::LIST); work != nullptr; work = work->GetNext()) {
      auto* roll = dynamic_cast<CStaffRoll*>(work);
      if (roll == nullptr) continue;
      for (int slot = 0; slot < STAFF_ROLL_SLOT_NUM; ++slot) {
        CUIDStaffRoll* page = roll->GetSlot(slot);
        if (page == nullptr || page == lastSlot_[slot]) continue;
        const SLoadOne* file = page->GetFile();
        pages_.push_back(Page{file != nullptr && file->desc != nullptr ? file->desc->fileNo : -1, page->GetHold(),
                              page->GetTag(), page});
      }
      for (int slot = 0; slot < STAFF_ROLL_SLOT_NUM; ++slot) lastSlot_[slot] = roll->GetSlot(slot);
    }
  }
  // Ends a picture as its fade-out would.
  static void End(CUIDStaffRoll* page) { page->mStep[0] = 4; }
  // The newest record linked at level 15 of packet list 3, where the roll draws its fade; null
  // when none was drawn this frame.
  static const uint8_t* FadeTile() {
    const uint8_t* first = GraphPointer(GraphOtLevelWord(3, 15) & GRAPH_ADDRESS_MASK, 28);
    return first != nullptr && ReadU32LE(first) >> 28 == GRAPH_PACKET_PRIM ? first : nullptr;
  }
  std::vector<int> PageFiles() const {
    std::vector<int> files;
    for (const Page& page : pages_) files.push_back(page.fileNo);
    return files;
  }

  test::ScreenEnv env_;
  rigs::TempInstall install_;
  std::vector<Page> pages_;
  CUIDStaffRoll* lastSlot_[STAFF_ROLL_SLOT_NUM] = {};
};

TEST_F(StaffRollTest, APageWhoseTimeHasComeWaitsForItsSlot) {
  Install("[staff-roll]\n1 10\n2 20\n3 30\n4 40\n5 50\n");
  CStaffRoll* roll = CStaffRoll::Create(0);
  ASSERT_NE(roll, nullptr);
  Frames(60);
  // Pages 1 to 3 fill slots 0, 1 and 2 at their times; page 4 (slot 0) waits for page 1.
  EXPECT_EQ(PageFiles(), (std::vector<int>{DataFile(4501), DataFile(4502), DataFile(4503)}));
  const std::vector<Page> pages = pages_;
  ASSERT_EQ(pages.size(), 3u);
  const float display[3] = {300.0f, 360.0f, 360.0f};
  const int position[3] = {1, 0, 2};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(pages[i].hold, display[i]) << "page " << i + 1;
    EXPECT_EQ(pages[i].tag, position[i]) << "page " << i + 1;
    EXPECT_EQ(roll->GetSlot(i), pages[i].screen);
  }
  // Page 2 finishes: its slot frees, but page 4 still waits for slot 0 and page 5 queues behind.
  End(pages[1].screen);
  Frames(10);
  EXPECT_EQ(roll->GetSlot(1), nullptr);
  EXPECT_EQ(pages_.size(), 3u);
  End(pages[0].screen);
  Frames(10);
  ASSERT_EQ(pages_.size(), 5u);
  EXPECT_EQ(pages_[3].fileNo, DataFile(4504));
  EXPECT_EQ(pages_[3].tag, 1);
  EXPECT_EQ(roll->GetSlot(0), pages_[3].screen);
  EXPECT_EQ(pages_[4].fileNo, DataFile(4505));
  EXPECT_EQ(pages_[4].tag, 0);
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
      EXPECT_EQ(pages_[1].hold, -1.0f);
      EXPECT_EQ(pages_[1].tag, 1);
    } else {
      EXPECT_EQ(PageFiles(), std::vector<int>{DataFile(4501)});
    }
    // The end: every page still up is told to close; the roll leaves once they are gone.
    roll->mEndReq = 1;
    Frames(1);
    for (int slot = 0; slot < STAFF_ROLL_SLOT_NUM; ++slot) {
      CUIDStaffRoll* page = roll->GetSlot(slot);
      if (page == nullptr) continue;
      EXPECT_GE(page->GetHold(), 0.0f) << finalPage << ": told to close";
      End(page);
    }
    Frames(5);
    EXPECT_EQ(test::ScreenEnv::Count(CStaffRoll::LIST), 0) << finalPage;
    TearDown();
  }
}

// After a hundred kills command 126 with 2 asks the roll for its fade, its final page and its end at
// once. The final page comes after the fade and is told to close as it is made, as every page is
// once the roll ends: it still fades in to full, holds and fades out, and the roll then ends; the
// command given again after that finds no roll.
TEST_F(StaffRollTest, Command126With2ShowsTheFinalPageThroughItsFadesThenEndsTheRoll) {
  Install("[staff-roll]\n1 5\n");
  CStaffRoll* roll = CStaffRoll::Create(0);
  ASSERT_NE(roll, nullptr);
  CEnemySetCtrl sets;
  sets.mKillCounter = 100;
  CEventMission event;
  event.SetLinks(nullptr, &sets, nullptr);
  event.SetStaffRoll(roll);
  Frames(20);
  ASSERT_EQ(PageFiles(), std::vector<int>{DataFile(4501)});
  formats::EventScriptWriter line;
  line.Line(126, {2});
  std::vector<uint8_t> bytes = line.Bytes();
  EXPECT_EQ(event.ExecCommand(bytes.data()), 0);
  EXPECT_EQ(roll->mFadeReq, 1);
  EXPECT_EQ(roll->mEndReq, 1);
  EXPECT_EQ(roll->mFinalPageReq, 1);
  std::vector<int> finalSteps;  // the final page's step, each change
  int fullFrames = 0;           // frames it stood at full alpha
  for (int frame = 0; frame < 600 && test::ScreenEnv::Count(CStaffRoll::LIST) > 0; ++frame) {
    Frames(1);
    if (pages_.size() < 2) continue;
    // The final page while the roll still holds it.
    for (CWork* work = gWorkMove.GetHead(CStaffRoll::LIST); work != nullptr; work = work->GetNext()) {
      auto* running = dynamic_cast<CStaffRoll*>(work);
      for (int slot = 0; running != nullptr && slot < STAFF_ROLL_SLOT_NUM; ++slot) {
        const CUIDStaffRoll* page = running->GetSlot(slot);
        if (page == nullptr || page != pages_[1].screen) continue;
        if (finalSteps.empty() || finalSteps.back() != page->mStep[0]) finalSteps.push_back(page->mStep[0]);
        fullFrames += page->mStep[0] == 2 ? 1 : 0;
      }
    }
  }
  ASSERT_EQ(PageFiles(), (std::vector<int>{DataFile(4501), DataFile(4536)}));
  EXPECT_EQ(pages_[1].hold, 1.0f) << "told to close as it was made";
  EXPECT_EQ(finalSteps, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_GE(fullFrames, 1);
  EXPECT_EQ(test::ScreenEnv::Count(CStaffRoll::LIST), 0) << "the roll and its pages ended";
  // The roll removed itself: the same command again finds it gone and writes nothing.
  EXPECT_EQ(event.ExecCommand(bytes.data()), 0);
  Frames(1);
  EXPECT_EQ(test::ScreenEnv::Count(CStaffRoll::LIST), 0);
  event.ClearLinks();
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
  EXPECT_TRUE(pages_.empty());
  EXPECT_EQ(first->GetState(), 4);
  const std::string& log = WinDebugLogText();
  const size_t at = log.find("[staff-roll]");
  EXPECT_NE(at, std::string::npos);
  EXPECT_EQ(log.find("[staff-roll]", at + 1), std::string::npos) << "logged once";
}

}  // namespace
