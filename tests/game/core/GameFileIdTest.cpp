/*
 * Checks how file numbers, rooms, messages, enemy groups and cutscenes are turned into file
 * descriptors, first from the built-in rules and then with a text tables file on top. The tables
 * are shared by the whole process and are read at the first question after a reset, so a test
 * writes its text, resets if something was already asked, and then asks. The last test damages a
 * good text at random and compares the answers with those of the whole text and of an empty one.
 */
#include "game/core/GameFileId.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "game/core/CDifficult.h"
#include "game/core/CSystemData.h"
#include "game/core/GameTables.h"
#include "low/KernelCConfigData.h"
#include "rigs/TempInstall.h"
#include "win32/WinDebugLog.h"

namespace {

class GameFileIdTest : public ::testing::Test {
 protected:
  // The tables, the system data and the language index are globals that decide the answers, so
  // each test starts from known tables and data and puts the language back afterwards.
  void SetUp() override {
    GameTablesReset();
    WinDebugLogClear();
    gSystemData = CSystemData();
    language_ = gConfigData.languageIndex;
  }
  void TearDown() override {
    GameTablesReset();
    gSystemData = CSystemData();
    gConfigData.languageIndex = language_;
  }
  // New text has no effect on tables that were already read; after an earlier question
  // GameTablesReset must follow this call.
  void WriteTables(const std::string& text) { install_.WriteText("data2/gametables.txt", text); }
  // A null descriptor becomes -1, so one integer comparison covers both a wrong file and a refused
  // number.
  static int File(int number, int language) {
    const SFileDesc* d = GetFileIdDesc(number, language);
    return d != nullptr ? d->fileNo : -1;
  }
  static int Room(int room, int which) {
    const SFileDesc* d = GetRoomFileDesc(room, which);
    return d != nullptr ? d->fileNo : -1;
  }
  static bool Logged(const std::string& words) { return WinDebugLogText().find(words) != std::string::npos; }

  rigs::TempInstall install_;
  int8_t language_ = 1;
};

TEST_F(GameFileIdTest, TheBuiltInNumbersAnswerWithoutTheTablesFile) {
  // The character byte takes part in the answer for number 100: character 0 gives file 1495 and
  // character 2 gives 1496, with the same language.
  gSystemData.SetU8(SYSTEM_DATA_CHARACTER, 0);
  EXPECT_EQ(File(100, 0), 1495);
  gSystemData.SetU8(SYSTEM_DATA_CHARACTER, 2);
  EXPECT_EQ(File(100, 0), 1496);
  EXPECT_EQ(File(281, 4), 1702);
  const struct Case {
    int number;
    int language;
    int file;  // -1: no descriptor
  } cases[] = {
      {200, 0, 1497}, {221, 0, 1665}, {200, 1, -1},  {300, 6, 1721}, {300, 8, 1716}, {300, 9, -1},
      {420, 0, 2075}, {899, 7, 2819}, {920, 10, 2830}, {1100, 3, 2853}, {1146, 3, 2899}, {6908, 0, 3479},
      {6927, 0, 3498}, {561, 0, -1}, {562, 0, -1},  {7197, 0, -1},  {99, 0, -1},     {200, 12, -1},
      {200, -1, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(File(c.number, c.language), c.file) << c.number << "/" << c.language;
  // Language 11 is the current one.
  gConfigData.languageIndex = 3;
  EXPECT_EQ(File(300, LANGUAGE_CURRENT), 1718);
  // Asked after the lookups on purpose: they are what makes the tables file be looked for and its
  // absence logged.
  EXPECT_FALSE(GameTablesFound());
  EXPECT_TRUE(Logged("data2/gametables.txt is missing"));
}

TEST_F(GameFileIdTest, RoomsFollowTheirRule) {
  const struct Case {
    int room;
    int which;
    int file;
  } cases[] = {
      {0, ROOM_FILE_STAGE, 272},   {0, ROOM_FILE_SOUND, 275},  {12, ROOM_FILE_STAGE, 320},
      {100, ROOM_FILE_STAGE, 324}, {146, ROOM_FILE_SOUND, 511}, {200, ROOM_FILE_STAGE, 512},
      {300, ROOM_FILE_STAGE, 680}, {400, ROOM_FILE_STAGE, 736}, {446, ROOM_FILE_STAGE, 920},
      {447, ROOM_FILE_STAGE, 920}, {447, ROOM_FILE_SOUND, 923}, {448, ROOM_FILE_STAGE, 924},
      {449, ROOM_FILE_STAGE, 928}, {449, ROOM_FILE_SOUND, 931}, {500, ROOM_FILE_CONFIG, 273},
      {700, ROOM_FILE_THIRD, 274}, {701, ROOM_FILE_STAGE, 272}, {702, ROOM_FILE_STAGE, 958},
      {712, ROOM_FILE_SOUND, 1001}, {600, ROOM_FILE_STAGE, 932}, {600, ROOM_FILE_CONFIG, 933},
      // The secret rooms borrow the third file and the sound bank: 600 of room 4, 612 of room 300.
      {600, ROOM_FILE_THIRD, 290}, {600, ROOM_FILE_SOUND, 291}, {612, ROOM_FILE_STAGE, 956},
      {612, ROOM_FILE_SOUND, 683},
  };
  // An ordinary room owns four files in a row: stage, config, third, sound. Room 12 starts at 272
  // + 4 * 12 = 320, and the sound of room 146 is 324 + 4 * 46 + 3 = 511. Room 447 shares the files
  // of 446, so 448 continues at 924. Secret rooms own two files each, which puts 612 at 932 + 2 *
  // 12 = 956, while its sound is that of room 300, 680 + 3 = 683.
  for (const Case& c : cases) EXPECT_EQ(Room(c.room, c.which), c.file) << c.room << "/" << c.which;
  // Most of these lie just outside a valid range, such as 13 after 12 and 147 after 146, where a
  // wrong bound would hand out a neighbour's file.
  for (int room : {-1, 13, 147, 242, 314, 450, 501, 613, 713, 800, 1000}) {
    EXPECT_EQ(GetRoomFileDesc(room, 0), nullptr) << room;
  }
  EXPECT_EQ(GetRoomFileDesc(0, 4), nullptr);
  // Loads keep the descriptor: asking for another room does not change an earlier answer.
  const SFileDesc* first = GetRoomFileDesc(449, ROOM_FILE_STAGE);
  GetRoomFileDesc(0, ROOM_FILE_STAGE);
  EXPECT_EQ(first->fileNo, 928);
}

TEST_F(GameFileIdTest, MessageFilesAndTheViewResetCutscenes) {
  // Two runs of files meet here: messages 0 to 6 count up from 220, and from 7 on the count
  // restarts at 12000, so message 10 is 12000 + 3.
  EXPECT_EQ(GetMessageFileDesc(0)->fileNo, 220);
  EXPECT_EQ(GetMessageFileDesc(6)->fileNo, 226);
  EXPECT_EQ(GetMessageFileDesc(7)->fileNo, 12000);
  EXPECT_EQ(GetMessageFileDesc(10)->fileNo, 12003);
  EXPECT_EQ(GetMessageFileDesc(12), nullptr);
  // The total catches a cutscene wrongly added or dropped, which the two single checks below could
  // not.
  int resetting = 0;
  for (int cutscene = 0; cutscene < DEMO_NUMBER_COUNT; ++cutscene) resetting += IsViewInitDemo(cutscene) ? 1 : 0;
  EXPECT_EQ(resetting, 10);
  EXPECT_TRUE(IsViewInitDemo(123));
  EXPECT_FALSE(IsViewInitDemo(2));
}

TEST_F(GameFileIdTest, TheTablesFileCompletesTheMapAndItsBadLinesAreRefusedWithTheirLine) {
  std::string row200 = "200 row 0:1497";
  // A row record has eleven flag:file pairs, one for each language from 0 to 10. Language 3
  // therefore gets 1497 + 3 = 1500 with flag 1, and both halves are checked below.
  for (int i = 1; i < 11; ++i) row200 += " 1:" + std::to_string(1497 + i);
  std::string row201 = "201 row 0:9999";  // line 6: the built-in language-0 file is 1505
  for (int i = 1; i < 11; ++i) row201 += " 0:1";
  WriteTables("# game tables\n"
              "[file-ids]\n"
              + row200 + "   # the first text row\n"
              "7000 fixed 1:4000\n"
              "899 char 0:1 0:2\n"
              + row201 + "\n"
              "7000 fixed 1:4001\n"
              "7001 fixed 1:99999\n"
              "7002 fixed\n"
              "[later-section]\n"
              "anything at all\n"
              "[enemy-groups]\n"
              "17 0:131 0:155\n"
              "18 0:132 0:155\n"
              "1 0:118 0:142\n"
              "31 1:167\n"
              "[cutscenes]\n"
              "5 0:2000 12 0:3000 0:3001 0:3002 0:3003 0:3004 0:3005 0:3006 0:3007 0:3008 0:3009 0:3010\n");
  EXPECT_EQ(File(200, 3), 1500);
  EXPECT_EQ(GetFileIdDesc(200, 3)->flag, 1);
  EXPECT_EQ(File(7000, 0), 4000);
  EXPECT_EQ(File(899, 0), 2819) << "the kind of a built-in number stays";
  EXPECT_EQ(File(201, 0), 1505) << "a record against the built-in file is refused";
  EXPECT_TRUE(GameTablesFound());
  // The six are the records for 899, 201, the second 7000, 7001, 7002 and group 18. The text under
  // the unknown section is skipped without being counted; its section name is logged instead.
  EXPECT_EQ(GameTablesRefusedCount(), 6);
  for (const char* where : {"gametables.txt:5:", "gametables.txt:6:", "gametables.txt:7:", "gametables.txt:8:",
                            "gametables.txt:9:", "gametables.txt:14:"}) {
    EXPECT_TRUE(Logged(where)) << where;
  }
  EXPECT_TRUE(Logged("section [later-section]"));
  EXPECT_EQ(GetEnemyGroupDesc(17)->fileNo, 131);
  EXPECT_EQ(GetEnemyGroupDesc(18)->fileNo, 131) << "groups 17 and 18 share their package";
  EXPECT_EQ(GetEnemyGroupDesc(1)->fileNo, 118);
  // The text has no record for group 0, so 117 is a built-in answer that survives the reading of
  // the file.
  EXPECT_EQ(GetEnemyGroupDesc(0)->fileNo, 117);
  EXPECT_EQ(GetEnemyGroupDesc(2), nullptr);
  EXPECT_EQ(GetEnemySoundDesc(31)->fileNo, 167);
  EXPECT_EQ(GetEnemySoundDesc(31)->flag, 1);
  EXPECT_EQ(GetEnemySoundDesc(30), nullptr);
  const SDemoFileRecord* demo = GetDemoFileRecord(5);
  EXPECT_EQ(demo->package.fileNo, 2000);
  EXPECT_EQ(demo->room, 12);
  // The eleven language files follow the package and the room, so the last one, index 10, is 3000
  // + 10.
  EXPECT_EQ(demo->language[10].fileNo, 3010);
  EXPECT_EQ(GetDemoFileRecord(6)->package.fileNo, 0) << "a number without a cutscene has an empty record";
  EXPECT_EQ(GetDemoFileRecord(6)->room, -1);
  EXPECT_EQ(GetDemoFileRecord(400), nullptr);
}

// Damaged tables files are refused line by line and never read outside what they hold: every
// line before the first damage is read as it stands, a number the file does not name keeps its
// built-in answer, and every refused line is reported with its place.
TEST_F(GameFileIdTest, DamagedTablesFilesKeepTheLinesBeforeTheDamageAndReportTheRefusedOnes) {
  const std::string good =
      "[file-ids]\n200 row 0:1497 0:1 0:2 0:3 0:4 0:5 0:6 0:7 0:8 0:9 0:10\n7000 langselect"
      " 0:1 0:2 0:3 0:4 0:5 0:6 0:7 0:8 0:9 0:10 0:11 0:12 0:13 0:14 0:15 0:16 0:17 0:18 0:19 0:20 0:21 0:22\n"
      "[cutscenes]\n0 0:1 -1 0:1 0:1 0:1 0:1 0:1 0:1 0:1 0:1 0:1 0:1 0:1\n[enemy-groups]\n2 0:119 0:143\n"
      "[rank]\n0 3 2 100 200 0.5 1 2 3 4 5 6 7 8 900 800 700 600\n";
  // The answers that hang on each line (by the line's end in the good text).
  struct Answers {
    std::vector<int> row200, select7000, char899;
    // The start value -2 differs from the -1 that stands for a refused lookup, so a question that
    // was never answered can be told apart.
    int demoPackage = -2, demoRoom = -2, group = -2;
    float rankRate = -2.0f;
  };
  const auto ask = [] {
    Answers a;
    // Languages 0 and 10 are the ends of a row, 5 lies inside it, and 11 goes through the current
    // language.
    for (int language : {0, 5, 10, 11}) {
      a.row200.push_back(File(200, language));
      a.select7000.push_back(File(7000, language));
      a.char899.push_back(File(899, language));
    }
    if (const SDemoFileRecord* demo = GetDemoFileRecord(0)) {
      a.demoPackage = demo->package.fileNo;
      a.demoRoom = demo->room;
    }
    const SFileDesc* group = GetEnemyGroupDesc(2);
    a.group = group != nullptr ? group->fileNo : -1;
    const MissionRankRecord* rank = GetMissionRankRecord(0, 3, 2);
    a.rankRate = rank != nullptr ? rank->rate : -1.0f;
    return a;
  };
  WriteTables(good);
  GameTablesReset();
  const Answers whole = ask();
  // These checks prove that the good text is really read. Without them, a text refused as a whole
  // would make the later comparisons pass on equal failures.
  ASSERT_EQ(whole.row200[1], 5);
  ASSERT_EQ(whole.group, 119);
  ASSERT_EQ(whole.rankRate, 0.5f);
  WriteTables("");
  GameTablesReset();
  const Answers builtIn = ask();
  // Gives the offset of the newline that closes the line beginning with these words. The words
  // must be long enough to match no earlier place in the text.
  const auto lineEnd = [&good](const char* start) { return good.find('\n', good.find(start)); };
  const size_t rowEnd = lineEnd("200 row"), selectEnd = lineEnd("7000 langselect"), demoEnd = lineEnd("0 0:1 -1");
  const size_t groupEnd = lineEnd("2 0:119"), rankEnd = lineEnd("0 3 2 100");

  // The fixed seed makes each run produce the same damage, so a failing round can be repeated.
  std::mt19937 random(20260101);
  for (int round = 0; round < 300; ++round) {
    std::string text = good;
    const int changes = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < changes; ++i) {
      const size_t at = random() % text.size();
      switch (random() % 4) {
        case 0: text[at] = static_cast<char>(random() % 256); break;
        case 1: text.insert(at, 1, static_cast<char>(random() % 256)); break;
        case 2: text.erase(at, 1 + random() % 8); break;
        // A run of up to 3000 equal digits makes both a very long line and a number far too large
        // for an integer.
        default: text.insert(at, std::string(1 + random() % 3000, static_cast<char>('0' + random() % 10))); break;
      }
      // The next change takes a remainder by the text's size, which must not be zero.
      if (text.empty()) text = "[";
    }
    // The first differing byte marks the damage. The four-iterator form stops at the shorter text,
    // so a cut-off end is handled as well.
    const size_t damage = static_cast<size_t>(std::mismatch(good.begin(), good.end(), text.begin(), text.end()).first - good.begin());
    SCOPED_TRACE("round " + std::to_string(round) + ", damage from byte " + std::to_string(damage));
    WinDebugLogClear();
    WriteTables(text);
    GameTablesReset();
    const Answers got = ask();
    // The comparison is strict because the closing newline must be intact too: if it is the
    // damaged byte, the line may run on into the next one and its answer is no longer certain.
    if (rowEnd < damage) {
      EXPECT_EQ(got.row200, whole.row200);
    }
    if (selectEnd < damage) {
      EXPECT_EQ(got.select7000, whole.select7000);
    }
    if (demoEnd < damage) {
      EXPECT_EQ(got.demoPackage, whole.demoPackage);
      EXPECT_EQ(got.demoRoom, whole.demoRoom);
    }
    if (groupEnd < damage) {
      EXPECT_EQ(got.group, whole.group);
    }
    if (rankEnd < damage) {
      EXPECT_EQ(got.rankRate, whole.rankRate);
    }
    EXPECT_EQ(got.char899, builtIn.char899) << "a number the file does not name";
    const std::string log = WinDebugLogText();
    int reported = 0;
    // Each refusal must leave one message, so counting the phrase in the log has to give the same
    // number as the reader's own counter.
    for (size_t at = log.find("the line is refused"); at != std::string::npos; at = log.find("the line is refused", at + 1)) {
      ++reported;
    }
    EXPECT_EQ(reported, GameTablesRefusedCount());
  }
}

}  // namespace
