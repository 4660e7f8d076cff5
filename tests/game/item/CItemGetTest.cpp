// The item-get sequencer with the real popup screens, load control and fade: the queue, the
// shared background, the blue orb made of fragments and its flash, the announcement's jingle and
// the failure paths.
#include "game/item/CItemGet.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/core/CAppli.h"
#include "game/core/CGameBgmMgr.h"
#include "game/core/CGameMediator.h"
#include "game/core/CGameW.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/CSystemData.h"
#include "game/ui/popup/CUIDComnBg.h"
#include "game/ui/popup/CUIDItemGet.h"
#include "game/ui/popup/CUIDSmorkBg.h"
#include "game/ui/popup/CUIDStyleLvup.h"
#include "game/ui/popup/CUIDTutorial.h"
#include "game/core/GameMemory.h"
#include "game/core/GameTables.h"
#include "game/ui/UIDCommon.h"
#include "high/screen/CFadeControl.h"
#include "high/work/CLoad.h"
#include "high/text/CMessageMgr.h"
#include "high/work/CWorkMove.h"
#include "rigs/FakePlayer.h"
#include "formats/LayoutFile.h"
#include "formats/MessageWriter.h"
#include "rigs/ModelFixture.h"
#include "rigs/ScriptedPad.h"
#include "tests/support/AssertRecorder.h"
#include "formats/PackWriter.h"
#include "tests/support/ScreenEnv.h"
#include "tests/support/GamePack.h"
#include "rigs/TempInstall.h"
#include "win32/WinAfs.h"
#include "win32/WinDebugLog.h"

namespace {

using formats::Bytes;

// The table has a row for each of two character groups, and the second differs from the first at
// two ids: 24 holds 6851 instead of 7052, and 25 holds 6852 instead of 7053. The ids run from 0 to
// 31.
TEST(TutorialFileTableTest, RowsOfHelpFilesByCharacter) {
  const int16_t row0[32] = {800,  801,  802,  803,  804,  805,  806,  807,  808,  809,  810,
                            811,  812,  813,  814,  815,  816,  7002, 817,  7004, 7005, 834,
                            835,  7062, 7052, 7053, 7054, 7055, 7056, 7057, 7058, 7059};
  for (int id = 0; id < 32; ++id) {
    EXPECT_EQ(TutorialFileTable[0][id], row0[id]) << id;
    const int rival = id == 24 ? 6851 : id == 25 ? 6852 : row0[id];
    EXPECT_EQ(TutorialFileTable[1][id], rival) << id;
  }
}

// The screens the sequencer shows.
enum Screen { BACKGROUND, ITEM, HELP, STYLE, SMOKE, SCREEN_KINDS };
constexpr const char* kScreenNames[SCREEN_KINDS] = {"background", "item", "help", "style", "smoke"};

// Gives -1 for a work that is none of the five screens, and Run skips negative kinds, so other
// works on the list leave no events.
int KindOf(CWork* work) {
  if (dynamic_cast<CUIDComnBg*>(work) != nullptr) return BACKGROUND;
  if (dynamic_cast<CUIDItemGet*>(work) != nullptr) return ITEM;
  if (dynamic_cast<CUIDTutorial*>(work) != nullptr) return HELP;
  if (dynamic_cast<CUIDStyleLvup*>(work) != nullptr) return STYLE;
  if (dynamic_cast<CUIDSmorkBg*>(work) != nullptr) return SMOKE;
  return -1;
}

// Pack files of the fixture, by the logical numbers that name them.
constexpr int kBackgroundFile = 1;
// Items are numbered 500 plus the item (item 40 is 540), while help ids go through
// TutorialFileTable (id 3 is 803, id 26 is 7054). The gaps matter: the failure tests need 542,
// 804, 7053 and 7055 to stay unnamed.
const std::map<int, int> kLogicalFiles = {
    {540, 2}, {541, 3}, {558, 4}, {803, 5}, {6852, 6}, {7060, 7}, {7054, 8}, {820, 9}, {7029, 10}, {7030, 11},
    {545, 12}, {800, 13},
};
// One more than the highest file number above. SetUp indexes its vector of files with those
// numbers, so a new entry with a higher number needs this raised too.
constexpr int kPackFiles = 14;

std::vector<Bytes> Lvup() {
  std::vector<Bytes> chunks;
  for (int i = 0; i < 2; ++i) {
    chunks.push_back(formats::LayoutModel(5, 4));
    chunks.push_back(formats::LayoutMotion(100.0f));
    chunks.push_back(formats::SolidTexturePackage(1, 0x80808080));
  }
  return chunks;
}

// The order of items inside a package differs by screen: the popups' files start with the
// textures, while 820 starts with the model. Numbers without a case of their own (7060, 7029 and
// 7030) get the two model, motion and texture sets of Lvup.
Bytes FileOf(int logical) {
  const Bytes textures = formats::SolidTexturePackage(1, 0x80808080);
  switch (logical) {
    case 540:
    case 541:
    case 545:
    case 558: return formats::PackageOfItems({textures, formats::LayoutModel(5, 2), formats::LayoutMotion(60.0f)});
    case 800:
    case 803:
    case 6852:
    case 7054: return formats::PackageOfItems({textures, formats::LayoutModel(1, 1)});
    case 820: return formats::PackageOfItems({formats::LayoutModel(1, 1), textures});
    default: return formats::PackageOfItems(Lvup());
  }
}

// Wires a real sequencer to global game state, so each test starts from SetUp's tables, pack,
// texts and music. A test queues its requests first, then calls Run, or steps the sequencer itself
// when it has to look at something between frames.
class CItemGetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gSystemData.SetU8(SYSTEM_DATA_CHARACTER, 0);
    std::string tables = "[file-ids]\n";
    formats::PackWriter pack;
    // Each slot starts as a 16-byte dummy package, so file 0, which nothing names, still takes its
    // place in the pack and the later numbers stay aligned.
    std::vector<Bytes> files(kPackFiles, formats::PackageOfItems({Bytes(16, 1)}));
    files[kBackgroundFile] = formats::PackageOfItems(
        {formats::SolidTexturePackage(1, 0x80808080), formats::LayoutModel(3, 1), formats::PackageOfItems({formats::LayoutMotion(30.0f)})});
    for (const auto& [logical, file] : kLogicalFiles) {
      // The item popups' numbers name one file a language.
      const bool byLanguage = logical >= 500 && logical <= 561;
      tables += std::to_string(logical) + (byLanguage ? " row" : " fixed");
      for (int i = 0; i < (byLanguage ? 11 : 1); ++i) tables += " 0:" + std::to_string(file);
      tables += "\n";
      files[static_cast<size_t>(file)] = FileOf(logical);
    }
    // A file's position in the pack is its number in the "0:N" entries of the tables, so the
    // vector has to be added in order.
    for (const Bytes& file : files) pack.AddEntry(file);
    install_.WriteText("data2/gametables.txt", tables);
    GameTablesReset();
    test::MountGamePack(install_, pack);
    gLoadCtrl.Init();
    gLoadCtrl.InitPlayerHeap();
    backgroundDesc_ = SFileDesc{0, kBackgroundFile};
    // The background is requested here, ahead of the tests, and the load frames that follow let
    // the request proceed before a sequence needs it.
    EXPECT_TRUE(gLoadCtrl.LoadStay(4, &backgroundDesc_));
    for (int i = 0; i < 4; ++i) LoadFrame();

    ASSERT_TRUE(gMessageMgr.Init());
    // Item texts are numbered 11000 plus the item. Messages 11045 and 12500 are left out on
    // purpose, because the missing-text test asks for them. The buffer is a member so that it
    // outlives its registration, which TearDown ends with Exit.
    text_ = formats::WriteMessageFile({{11040, {"a"}}, {11041, {"b"}}, {11058, {"c"}}, {12504, {"d"}}, {12526, {"e"}}, {12537, {"f"}}});
    ASSERT_TRUE(gMessageMgr.Entry(text_.data(), static_cast<uint32_t>(text_.size())));

    music_.Init();
    gameW_.mpBgmMgr = &music_;
    gAppli.mpGameW = &gameW_;
    mediator_.mpGameW = &gameW_;
    // The mediator names the fixture's own sequencer. A test that needs a local one to be reached
    // through the mediator swaps this pointer and puts it back, as the fragments test does.
    mediator_.mpItemGet = &itemGet_;
    mediator_.mpPlayer[PL_MAIN] = &player_;
    gAppli.mpGameContext = &mediator_;
    gFadeControl.Reset();
    WinDebugLogClear();
  }
  void TearDown() override {
    test::ScreenEnv::EndAllWorks();
    gAppli.mpGameContext = nullptr;
    gAppli.mpGameW = nullptr;
    gMessageMgr.Exit();
    // The queued reads are dropped before the load records are reset, and the player heap goes
    // last, so that the records' memory is given back while its heap still exists.
    gLoad.Init();
    gLoadCtrl.Init();
    gLoadCtrl.ReleasePlayerHeap();
    WinAfsReset();
    gSystemData = CSystemData();
    GameTablesReset();
    gFadeControl.Reset();
  }
  void LoadFrame() {
    AfsUpdate();
    gLoadCtrl.Update();
  }
  // Runs the sequence to its end (at most `frames` frames) with decide pressed every other frame;
  // the screens' appearances ("+item") and removals ("-item") in order, and the fade colour of
  // each frame after the sequencer's step.
  std::vector<std::string> Run(int frames = 2000) {
    std::vector<std::string> events;
    bool present[SCREEN_KINDS] = {};
    // The tests make their requests before calling Run, so Init has to leave the queue as it is.
    itemGet_.Init();
    for (int frame = 0; frame < frames; ++frame) {
      // Down on even frames and up on odd ones, which makes a new press every second frame. A
      // button held throughout would give a single press and could not dismiss several popups.
      pad_.Button(2, frame % 2 == 0);
      pad_.Frame();
      done_ = itemGet_.Update();
      // Sampled before gFadeControl.Update, so the starting colour of a fade set in this step is
      // recorded before it begins to change. The list is not cleared between runs.
      fades_.push_back(gFadeControl.GetColor());
      env_.Frame();
      LoadFrame();
      gFadeControl.Update();
      bool now[SCREEN_KINDS] = {};
      for (CWork* work = gWorkMove.GetHead(UID_WORK_LIST); work != nullptr; work = work->GetNext()) {
        const int kind = KindOf(work);
        const int state = work->GetLifeState();
        // A screen counts as gone once it leaves these two states, even if it is still on the list
        // while closing. Two screens of one kind merge into one flag, so a replacement within the
        // same frame would give no event.
        if (kind >= 0 && (state == WORK_STATE_CREATED || state == WORK_STATE_RUNNING)) now[kind] = true;
      }
      // Removals are recorded before appearances, and each group follows the order of the enum.
      // Events of one frame therefore appear in that fixed order, whichever screen really changed
      // first.
      for (int k = 0; k < SCREEN_KINDS; ++k) {
        if (present[k] && !now[k]) events.push_back(std::string("-") + kScreenNames[k]);
      }
      for (int k = 0; k < SCREEN_KINDS; ++k) {
        if (!present[k] && now[k]) events.push_back(std::string("+") + kScreenNames[k]);
        present[k] = now[k];
      }
      // Checked after the events are collected, so removals on the last frame are still recorded.
      // If the frame limit is reached instead, done_ stays false, which is how the tests tell a
      // stuck sequence from a finished one.
      if (done_) break;
    }
    return events;
  }
  // The general load records still in use.
  static int GeneralRecordsInUse() {
    int used = 0;
    // Adds one for each record that is not free. A result of 0 after a run shows that the sequence
    // gave back its loads, on the failure paths as well.
    for (int i = 0; i < LoadMaxTbl[LD_KIND_GENERAL]; ++i) used += gLoadCtrl.GetLoadOne(LD_KIND_GENERAL, i)->state != LD_STATE_FREE;
    return used;
  }

  rigs::TempInstall install_;
  test::ScreenEnv env_;
  rigs::ScriptedPad pad_;
  SFileDesc backgroundDesc_{};
  std::string text_;
  CGameBgmMgr music_;
  CGameW gameW_;
  CGameMediator mediator_;
  rigs::FakePlayer player_;
  CItemGet itemGet_;
  std::vector<uint32_t> fades_;
  bool done_ = false;
};

TEST_F(CItemGetTest, AFifthRequestAndRequestsInTheStaffRollRoomAreRefused) {
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(itemGet_.Request(40 + i, 1));
  {
    AssertRecorder asserts;
    EXPECT_FALSE(itemGet_.Request(44, 1));
    EXPECT_TRUE(asserts.Saw("false"));
  }
  EXPECT_EQ(itemGet_.GetQueueNum(), 4);

  // A second sequencer with an empty queue, because the first is full and would refuse the request
  // whatever the room.
  CItemGet other;
  mediator_.mStaffRollRoom = 1;
  EXPECT_FALSE(other.Request(40, 1));
  EXPECT_FALSE(other.IsPending());
  mediator_.mStaffRollRoom = 0;
}

TEST_F(CItemGetTest, ItemAndHelpPopupsShareOneBackgroundClosedBeforeAStylePopup) {
  itemGet_.Request(40, ITEM_GET_ITEM);
  itemGet_.Request(3, ITEM_GET_HELP);
  itemGet_.Request(41, ITEM_GET_ITEM);
  itemGet_.Request(26, ITEM_GET_STYLE_LEVEL);
  const std::vector<std::string> events = Run();
  ASSERT_TRUE(done_);
  // The single "+background" covers three popups. "+style" comes before "+help" although the enum
  // has help first, so the style popup appeared on an earlier frame. The closing "-help",
  // "-style", "-smoke" follow the enum and may share one frame.
  EXPECT_EQ(events, (std::vector<std::string>{"+background", "+item", "-item", "+help", "-help", "+item", "-background",
                                              "-item", "+style", "+help", "+smoke", "-help", "-style", "-smoke"}));
  EXPECT_FALSE(itemGet_.IsPending());
  EXPECT_EQ(itemGet_.GetQueueNum(), 0);
  EXPECT_EQ(GeneralRecordsInUse(), 0);
}

TEST_F(CItemGetTest, TheRivalCharactersHelpTextComesFromItsOwnRow) {
  // Id 25 gives file 6852 for character type 3 (the fixture has no 7053, the others' file).
  gSystemData.SetU8(SYSTEM_DATA_CHARACTER, 3);
  itemGet_.Request(25, ITEM_GET_HELP);
  // If the first row were used, the load of 7053 would fail and "+help" would be missing.
  EXPECT_EQ(Run(), (std::vector<std::string>{"+background", "+help", "-background", "-help"}));
}

TEST_F(CItemGetTest, FourFragmentsMakeTheBlueOrb) {
  const struct Case {
    int fragments;
    bool held;
    int fragmentsAfter;
    float hpMax, hp;
    bool blueOrb;
  } cases[] = {
      {4, false, 0, 7000.0f, 7000.0f, true},   // 3000 + 7000 limited to the new maximum
      {5, false, 1, 7000.0f, 7000.0f, true},
      {3, false, 3, 6000.0f, 3000.0f, false},
      {4, true, 4, 6000.0f, 3000.0f, true},    // the pickup block keeps the player as it is
  };
  for (const Case& c : cases) {
    CItemGet itemGet;
    // The mediator has to name this case's own sequencer, which starts with an empty queue so that
    // the counts below hold. The pointer is put back at the end of the pass, before the local
    // object is destroyed.
    mediator_.mpItemGet = &itemGet;
    gameW_.mItemNum[9] = static_cast<uint8_t>(c.fragments);
    player_.mStatusBlock.calc.hp = 6000.0f;
    player_.mDamageResult.hp = 3000.0f;
    player_.mHoldFlag = c.held ? 1 : 0;
    itemGet.Request(9, ITEM_GET_ITEM);
    itemGet.Init();
    itemGet.Update();  // takes the entry
    itemGet.Update();  // the fragments
    // Four fragments are taken, not all of them: 5 leaves 1, and 3 stays 3. With the hold flag set
    // the 4 remain and the hit points do not change, yet the orb is still queued.
    EXPECT_EQ(gameW_.mItemNum[9], c.fragmentsAfter) << c.fragments;
    EXPECT_EQ(player_.mStatusBlock.calc.hp, c.hpMax) << c.fragments;
    EXPECT_EQ(player_.mDamageResult.hp, c.hp) << c.fragments;
    // The fragment entry being handled still counts, so a queue of 2 is that entry at index 0 and
    // the blue orb, item 58, at index 1.
    ASSERT_EQ(itemGet.GetQueueNum(), c.blueOrb ? 2 : 1) << c.fragments;
    if (c.blueOrb) {
      EXPECT_EQ(itemGet.GetQueued(1).item, 58);
      EXPECT_EQ(itemGet.GetQueued(1).kind, ITEM_GET_ITEM);
    }
    player_.mHoldFlag = 0;
    mediator_.mpItemGet = &itemGet_;
  }
}

TEST_F(CItemGetTest, TheBlueOrbFlashesGreyThenFaintBlack) {
  itemGet_.Request(40, ITEM_GET_ITEM);
  itemGet_.Request(58, ITEM_GET_ITEM);
  EXPECT_EQ(Run(), (std::vector<std::string>{"+background", "+item", "-item", "+item", "-background", "-item"}));
  ASSERT_TRUE(done_);
  size_t at = 0;
  while (at < fades_.size() && fades_[at] != 0x80C0C0C0) ++at;
  // Also fails when no grey was found, since the search then stops at the end of the list. Past
  // this point the indices up to at + 30 are valid.
  ASSERT_LT(at + 31, fades_.size());
  // Grey 0xC0 from alpha 0x80 to clear over 4 frames.
  const std::vector<uint32_t> grey(fades_.begin() + static_cast<long>(at), fades_.begin() + static_cast<long>(at) + 5);
  EXPECT_EQ(grey, (std::vector<uint32_t>{0x80C0C0C0, 0x60C0C0C0, 0x40C0C0C0, 0x20C0C0C0, 0x00C0C0C0}));
  // Then black from alpha 0x20 to clear over 24 frames, and the fade cleared.
  EXPECT_EQ(fades_[at + 5], 0x20000000u);
  // Checks for a falling alpha and not exact values, because 0x20 is 32 and 32 over 24 frames is
  // not a whole step. The black starts at at + 5, so its 24 steps end at at + 29.
  for (size_t i = at + 6; i < at + 30; ++i) {
    EXPECT_EQ(fades_[i] & 0x00FFFFFF, 0u);
    EXPECT_LE(fades_[i] >> 24, fades_[i - 1] >> 24);
  }
  EXPECT_EQ(fades_[at + 29], 0u);
  EXPECT_EQ(fades_.back(), 0u);
  EXPECT_EQ(gFadeControl.IsEnd(), 1);

  // The item before it did not flash.
  for (size_t i = 0; i < at; ++i) EXPECT_EQ(fades_[i], 0u);
}

TEST_F(CItemGetTest, AnAnnouncementPlaysItsJingleThenTheSavedMusicAgain) {
  const struct Case {
    int id;
    int jingle;
  } cases[] = {{0, 79}, {1, 80}};
  for (const Case& c : cases) {
    music_.Command(12, -1, 7, 0);
    itemGet_.Request(c.id, ITEM_GET_ANNOUNCEMENT);
    itemGet_.Init();
    int jingle = -1;
    bool shown = false;
    // Stepped by hand to read the music channel between frames. No button is pressed here, so the
    // announcement has to end without one.
    for (int frame = 0; frame < 400 && !itemGet_.Update(); ++frame) {
      env_.Frame();
      LoadFrame();
      for (CWork* work = gWorkMove.GetHead(UID_WORK_LIST); work != nullptr; work = work->GetNext()) {
        shown = shown || KindOf(work) == STYLE;
      }
      // Keeps the first music number seen once the popup exists. Later frames must not overwrite
      // it, because the channel goes back to 12 when the saved music is restored.
      if (shown && jingle < 0) jingle = music_.GetChannels().requested[0];
    }
    EXPECT_TRUE(shown) << c.id;
    EXPECT_EQ(jingle, c.jingle) << c.id;
    EXPECT_EQ(music_.GetChannels().requested[0], 12) << "restored";
    EXPECT_EQ(music_.GetChannels().current[0], 12) << "the saved music plays again";
    EXPECT_EQ(music_.GetChannels().state[0], BGM_STATE_PLAYING);
    EXPECT_EQ(GeneralRecordsInUse(), 0);
  }
}

TEST_F(CItemGetTest, AFailedLoadOnlyShortensTheSequence) {
  // Item 42, help id 4 and announcement 2 have no files; a style level-up without its help file.
  const struct Case {
    int item, kind;
    std::vector<std::string> events;
  } cases[] = {
      {42, ITEM_GET_ITEM, {"+background", "-background"}},
      {4, ITEM_GET_HELP, {"+background", "-background"}},
      {27, ITEM_GET_STYLE_LEVEL, {}},
      {2, ITEM_GET_ANNOUNCEMENT, {}},
  };
  for (const Case& c : cases) {
    AssertRecorder asserts;
    itemGet_.Request(c.item, c.kind);
    // A loadable item behind the failing entry shows that the sequence goes on. After a failed
    // item or help entry the background closes and opens again for this one, while a failed style
    // level-up or announcement opens none.
    itemGet_.Request(41, ITEM_GET_ITEM);
    std::vector<std::string> expected = c.events;
    for (const char* event : {"+background", "+item", "-background", "-item"}) expected.push_back(event);
    EXPECT_EQ(Run(), expected) << c.item;
    EXPECT_TRUE(done_);
    EXPECT_TRUE(asserts.Saw("false")) << c.item;
    EXPECT_EQ(GeneralRecordsInUse(), 0) << c.item;
    EXPECT_EQ(music_.GetChannels().requested[0], -1) << "no jingle without its file";
  }
}

// The texts lack item 45's message (11045) and help text 0's (12500): each popup shows without its
// text, the sequence reads the press and goes on, and the missing message is reported once.
TEST_F(CItemGetTest, APopupWhoseTextIsMissingEndsOnAPressWithOneReport) {
  const struct Case {
    int item, kind;
    int message;
    std::vector<std::string> events;
  } cases[] = {
      {45, ITEM_GET_ITEM, 11045, {"+background", "+item", "-background", "-item"}},
      {0, ITEM_GET_HELP, 12500, {"+background", "+help", "-background", "-help"}},
  };
  for (const Case& c : cases) {
    WinDebugLogClear();
    itemGet_.Request(c.item, c.kind);
    EXPECT_EQ(Run(), c.events) << c.item;
    EXPECT_TRUE(done_) << c.item;
    EXPECT_EQ(GeneralRecordsInUse(), 0) << c.item;
    const std::string& log = WinDebugLogText();
    const std::string number = "message " + std::to_string(c.message);
    const size_t first = log.find(number);
    EXPECT_NE(first, std::string::npos) << c.item << ": " << log;
    // Searching again from one character past the first match finds a second report if there is
    // one.
    EXPECT_EQ(log.find(number, first + 1), std::string::npos) << c.item << ": reported once";
  }
}

TEST_F(CItemGetTest, AHelpIdOutsideTheTableSkipsItsPopupAndIsLoggedOnce) {
  const struct Case {
    int id, kind;
  } cases[] = {{32, ITEM_GET_HELP}, {65535, ITEM_GET_HELP}, {40, ITEM_GET_STYLE_LEVEL}};
  // Id 32 is the first past the table, and a style level-up looks up its help text by the same
  // ids, so its 40 is out of range too. With the item after them these fill the queue's four
  // places. The skipped entries do not even open a background, unlike a failed load.
  for (const Case& c : cases) itemGet_.Request(c.id, c.kind);
  itemGet_.Request(41, ITEM_GET_ITEM);
  AssertRecorder asserts;
  EXPECT_EQ(Run(), (std::vector<std::string>{"+background", "+item", "-background", "-item"}));
  EXPECT_TRUE(done_);
  EXPECT_TRUE(asserts.Saw("id < ITEM_GET_HELP_NUM"));
  const std::string& log = WinDebugLogText();
  const size_t first = log.find("help id 32");
  EXPECT_NE(first, std::string::npos);
  EXPECT_EQ(log.find("has no help text", first + 1), log.rfind("has no help text")) << "logged once";
}

TEST_F(CItemGetTest, AStyleLevelUpShortOfMemoryEndsWhereverItRunsOut) {
  // Heap 1 full but for a few blocks: the level-up popup, its help text or its smoke background
  // cannot be made, and the sequence still ends with everything released.
  CHeapMgr& heap = GameHeap(1);
  for (int left = 0; left <= 48; ++left) {
    // One frame per block of the heap is enough, since an allocation takes at least one block. The
    // loop below stops at the first refusal, when the heap is full.
    std::vector<CHeapFrame> filler(static_cast<size_t>(heap.blockCount));
    for (CHeapFrame& frame : filler) {
      if (MemAlloc(&frame, static_cast<unsigned>(heap.blockSize), 1) == nullptr) break;
    }
    // Gives back the chosen number of blocks, so each pass of the outer loop lets the sequence get
    // a little further before memory runs out.
    for (int i = 0; i < left; ++i) filler[static_cast<size_t>(i)].Release();
    AssertRecorder asserts;
    itemGet_.Request(26, ITEM_GET_STYLE_LEVEL);
    Run(600);
    EXPECT_TRUE(done_) << left << " blocks left";
    EXPECT_EQ(GeneralRecordsInUse(), 0) << left << " blocks left";
    test::ScreenEnv::EndAllWorks();
    // Goes over all the frames, including those released above, so Release has to accept a frame
    // that no longer holds memory. The screens are ended first, so the next pass starts with the
    // heap as this one found it.
    for (CHeapFrame& frame : filler) frame.Release();
  }
}

TEST_F(CItemGetTest, AnEntryOfAnUnknownKindIsSkippedNotKept) {
  itemGet_.Request(40, 9);
  // Created after the request, so the report it must see comes from the run and not from Request.
  AssertRecorder asserts;
  EXPECT_EQ(Run(), std::vector<std::string>{});
  EXPECT_TRUE(done_);
  EXPECT_TRUE(asserts.Saw("false"));
  EXPECT_FALSE(itemGet_.IsPending());
}

}  // namespace
