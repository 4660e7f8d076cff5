/*
 * Feeds stage texts and small packages to the stage-set reader, then checks which sets exist, what
 * their fields hold and which reports were raised. Room tests build a StageSetRig first, read a
 * text through it and find the resulting sets again through the static look-ups of CStageSet,
 * which work on global lists rather than on an object. Key tests skip the room: they give a
 * CStageSetScan a few words and call the static key readers directly. AssertRecorder collects the
 * reports, so it must exist before the read whose messages are checked. Later tests cover lights,
 * the camera fade and the configuration handed to the stage.
 */
#include "game/stage/CStageSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/core/CAppli.h"
#include "game/stage/break/CStageSetBreak.h"
#include "game/stage/puzzle/CStageSetHang.h"
#include "game/stage/scenery/CStageSetColor.h"
#include "game/stage/scenery/CStageSetStay.h"
#include "high/collision/CCollision.h"
#include "high/model/CLightMgr.h"
#include "rigs/StageSetRig.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/TestView.h"

namespace {

using rigs::StageSetRig;
using Sets = std::vector<std::pair<int, int>>;  // number, type

// One entry is enough, because the texts that place sets name only model 0.
std::vector<uint8_t> Models() { return rigs::SetModelPackage({{0, rigs::SetModel(), {}}}); }

TEST(CStageSetTest, ABlockPerSetInTextOrder) {
  StageSetRig rig;
  // The closing # matters: a last block without one makes no set.
  ASSERT_TRUE(rig.Read("# COMMON\n# SET 5 STAY model 0 pos 1 2 3\n# SET 6 BREAK model 0 vital 3\n#", Models()));
  // STAY reads back as type 2 and BREAK as type 3, the numbers used in the expectations below.
  EXPECT_EQ(StageSetRig::NumbersAndTypes(), (Sets{{5, 2}, {6, 3}}));
}

TEST(CStageSetTest, SectionsAndBlocksByPhase) {
  struct Case {
    const char* name;
    std::string text;
    // Phase 0 reads the text as the game does and phase 1 as a cutscene. COMMON sections are read
    // in both, while GAME and DEMO sections belong to one phase each.
    int phase;
    Sets sets;
    std::vector<std::string> messages;
  };
  // An unknown key is reported word by word, because its value is then tried as a key too: "x 1"
  // gives two reports, and so does "wrong 5", after which "model 0" is still read. A COMBO block
  // costs the game only those reports. In a cutscene it ends the section instead, so set 2 is lost
  // and reading resumes at the next COMMON head with set 3.
  const Case cases[] = {
      {"a block before any section head", "# SET 1 STAY model 0 #", 0, {}, {}},
      {"the game skips a demo section", "# DEMO # SET 1 STAY model 0 # DEMO_END # GAME # SET 2 STAY model 0 #", 0,
       {{2, 2}}, {}},
      {"a cutscene reads it", "# DEMO # SET 1 STAY model 0 # DEMO_END # GAME # SET 2 STAY model 0 #", 1, {{1, 2}},
       {}},
      {"a cutscene makes a breakable a placed model", "# COMMON # SET 3 BREAK model 0 #", 1, {{3, 3}}, {}},
      {"a cutscene ends a section at another type", "# COMMON # SET 1 COMBO x 1 # SET 2 STAY model 0 # COMMON # SET 3 STAY model 0 #",
       1, {{3, 2}}, {}},
      {"the game reports a gimmick's unknown key and reads on", "# COMMON # SET 1 COMBO x 1 # SET 2 STAY model 0 #", 0,
       {{2, 2}}, {"syntax error.", "syntax error."}},
      {"a demo word after a block's keys is no section head",
       "# GAME # SET 1 STAY model 0 # DEMO # SET 2 STAY model 0 # GAME # SET 3 STAY model 0 #", 0, {{1, 2}, {3, 2}},
       {}},
      {"an unknown type is skipped", "# COMMON # SET 1 NOPE model 0 # SET 2 STAY model 0 #", 0, {{2, 2}},
       {"type error."}},
      {"a dummy is skipped silently", "# COMMON # SET 1 DUMMY model 0 # SET 2 STAY model 0 #", 0, {{2, 2}}, {}},
      {"values of a wrong key are read as keys", "# COMMON # SET 1 STAY wrong 5 model 0 #", 0, {{1, 2}},
       {"syntax error.", "syntax error."}},
      {"the text ends inside a block", "# COMMON # SET 1 STAY model 0", 0, {}, {}},
  };
  for (const Case& c : cases) {
    StageSetRig rig;
    AssertRecorder asserts;
    ASSERT_TRUE(rig.Read(c.text, Models(), c.phase)) << c.name;
    EXPECT_EQ(StageSetRig::NumbersAndTypes(), c.sets) << c.name;
    std::vector<std::string> messages;
    // Reports without a message are left out of the comparison. The report of a cut block is one
    // of these, so its case above expects no messages and the check after the loop looks for it
    // separately.
    for (const AssertReport& r : asserts.reports) {
      if (!r.message.empty()) messages.push_back(r.message);
    }
    EXPECT_EQ(messages, c.messages) << c.name;
  }
  // A block cut by the end of the text reports "false" and makes nothing.
  StageSetRig rig;
  AssertRecorder asserts;
  rig.Read("# COMMON # SET 1 STAY model 0", Models());
  EXPECT_TRUE(asserts.Saw("false"));
}

// The crystal block makes no set in a cutscene but still uses up a unique number. The test relies
// on BeginRoom starting the numbering again at first: the block then takes that number, and the
// next call gives first + 1. Had the block taken nothing, the call would give first again.
TEST(CStageSetTest, ACutsceneCrystalTakesItsUniqueNumber) {
  StageSetRig rig;
  const int first = rig.room->event.NextSSUniqueNo();
  rig.room->event.BeginRoom(100);
  rig.Read("# COMMON # SET 1 ORBREAK color 3 # COMMON # SET 2 STAY model 0 #", Models(), 1);
  EXPECT_EQ(rig.room->event.NextSSUniqueNo(), first + 1);
  EXPECT_EQ(StageSetRig::NumbersAndTypes(), (Sets{{2, 2}}));
}

TEST(CStageSetTest, NothingIsReadFromAPackageOfFourItems) {
  StageSetRig rig;
  // The text is there, but the count says 4 items.
  std::vector<uint8_t> package = formats::WriteDataPackage(
      {formats::PackageBytes(16, 0), formats::SolidTexturePackage(1, 0x80808080u), std::nullopt, std::nullopt,
       formats::TextBytes("# COMMON # SET 1 STAY model 0 #")},
      4u);
  CStageSetSetup record;
  EXPECT_FALSE(record.Read(package.data(), static_cast<uint32_t>(package.size()), 0));
  EXPECT_TRUE(StageSetRig::Sets().empty());
  // A read that succeeds without a CONFIG block leaves shadow at 1, so -1 shows that the refused
  // read did not even fill in the defaults.
  EXPECT_EQ(record.GetConfig().shadow, -1) << "the record keeps what it had";
}

TEST(CStageSetTest, DamagedTextsAndPackagesAreReadInsideThemselves) {
  // A text item without a NUL ends at the item's end; the words of a fuzzed text stay inside.
  StageSetRig rig;
  const std::string text = "# COMMON # SET 1 STAY model 0 #";
  std::vector<uint8_t> package = formats::WriteDataPackage(
      {formats::PackageBytes(16, 0), formats::SolidTexturePackage(1, 0x80808080u), std::nullopt, std::nullopt,
       formats::PackageBytes(text.begin(), text.end()), std::nullopt});
  // The set-model item follows the text directly: the text has no terminator of its own.
  CStageSetSetup record;
  // The package has no set-model item, yet the read succeeds and the set is made.
  EXPECT_TRUE(record.Read(package.data(), static_cast<uint32_t>(package.size()), 0));
  EXPECT_EQ(StageSetRig::NumbersAndTypes(), (Sets{{1, 2}})) << "read to its closing word, a set without a model file";

  // A fixed seed makes the rounds repeat exactly from run to run, so a failure can be reproduced.
  // The arithmetic is unsigned and wraps without undefined behaviour, and the upper 16 bits are
  // used because the low bits of such a generator repeat after short cycles.
  uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  // Section heads, types, keys and values are mixed, so that random texts often get past the
  // section head and into the key readers.
  const std::string words[] = {"#", "SET", "COMMON", "DEMO", "STAY", "BREAK", "SEAL", "CONFIG", "model", "0", "hit",
                               "sphere", "item", "RED_ORB", "cam_init", "const", "1", "-1", "uv", "bmodel"};
  for (int round = 0; round < 200; ++round) {
    std::string fuzz;
    const int count = static_cast<int>(next() % 40);
    for (int i = 0; i < count; ++i) fuzz += words[next() % std::size(words)] + " ";
    std::vector<uint8_t> bytes = rigs::SetStagePackage(fuzz, Models());
    // A cut package: the reader must not look past its end.
    bytes.resize(bytes.size() - next() % 64);
    // Shrinking a vector keeps its old allocation, so a read past the cut would still land in
    // owned memory. The copy is allocated for the shortened size, which lets a memory checker
    // notice such a read.
    std::vector<uint8_t> exact(bytes);
    CStageSetSetup fuzzed;
    (void)fuzzed.Read(exact.data(), static_cast<uint32_t>(exact.size()), static_cast<int>(next() % 2));  // a cut file may be refused
    // The lists are killed and moved while exact still exists, so that the round's sets can go
    // before their package is freed and before the next round begins.
    for (int list : {STAGE_SET_WORK_LIST, 9}) {
      gWorkMove.KillList(list);
      gWorkMove.MoveList(list);
      gWorkMove.MoveList(list);
    }
  }
}

// The 40-letter word stands where CONFIG expects a key, so it causes two reports: one from the
// scan for its length and one from the block, which does not know the shortened word.
TEST(CStageSetTest, WordsOverThirtyOneCharactersAreCutAndReported) {
  StageSetRig rig;
  AssertRecorder asserts;
  const std::string longWord(40, 'x');
  ASSERT_TRUE(rig.Read("# COMMON # SET 1 CONFIG " + longWord + " #"));
  EXPECT_TRUE(asserts.Said("word too long."));
  EXPECT_TRUE(asserts.Said("[ConfigFactroy]syntax error.")) << "the cut word is still read as a key";
}

// Sets of list 3 that are not gimmicks of a room: number, type.
class PlainSet : public CWork, public CStageSet {
 public:
  PlainSet(int number, int type) {
    // Number and type are set before the set is linked and registered, so a look-up cannot meet it
    // without them.
    mNo = number;
    mType = type;
    CWork::LinkCreated(this, STAGE_SET_WORK_LIST);
    Register();
  }
  ~PlainSet() override {
    // Index -1 means the set is in no list, for instance because the list has already dropped it.
    // Otherwise it must be unlinked here, or the global list would keep a pointer to a destroyed
    // object.
    if (GetListIndex() != -1) gWorkMove.Unlink(this);
  }
  void Move() override {}
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override {}
};

TEST(CStageSetTest, LookUpsFindSetsByNumberAndType) {
  StageSetRig rig;
  // Declared after the rig, so these sets are destroyed, and unlink themselves, before the rig is.
  // a and d share both number and type, which shows that a search returns the one linked first.
  PlainSet a(7, 2), b(7, 5), c(8, 5), d(7, 2);
  EXPECT_EQ(CStageSet::SearchStageSet(7, SSTYPE_ANY), &a);
  // Number 7 alone would give a; the type narrows the search to b.
  EXPECT_EQ(CStageSet::SearchStageSet(7, SSTYPE_SEAL), &b);
  EXPECT_EQ(CStageSet::SearchStageSet(9, SSTYPE_ANY), nullptr);
  // A search between two steps of a walk leaves the walk where it was.
  std::vector<CStageSet*> walked;
  // The walk's position is kept by CStageSet, not by the caller, so the search inside the loop
  // would disturb it if both used the same position.
  for (CStageSet* set = CStageSet::IterateStartNo(7); set != nullptr; set = CStageSet::IterateNextNo()) {
    walked.push_back(set);
    CStageSet::SearchStageSet(8, SSTYPE_ANY);
  }
  EXPECT_EQ(walked, (std::vector<CStageSet*>{&a, &b, &d}));
  walked.clear();
  for (CStageSet* set = CStageSet::IterateStartNo(-1); set != nullptr; set = CStageSet::IterateNextNo()) {
    walked.push_back(set);
  }
  EXPECT_EQ(walked.size(), 4u) << "-1 walks every set";
  walked.clear();
  for (CStageSet* set = CStageSet::IterateStartType(SSTYPE_SEAL); set != nullptr; set = CStageSet::IterateNextType()) {
    walked.push_back(set);
  }
  EXPECT_EQ(walked, (std::vector<CStageSet*>{&b, &c}));

  // A set that goes while a walk is about to look at it: the walk goes on past it.
  auto e = std::make_unique<PlainSet>(9, 2);
  auto f = std::make_unique<PlainSet>(9, 2);
  PlainSet g(9, 2);
  // The walk now stands on e, with f next in the list.
  EXPECT_EQ(CStageSet::IterateStartNo(9), e.get());
  // Destroying f unlinks it in the middle of the walk. If the walk held on to f as its next set,
  // the following step would read freed memory; it must give g instead.
  f.reset();
  EXPECT_EQ(CStageSet::IterateNextNo(), &g);
  EXPECT_EQ(CStageSet::IterateNextNo(), nullptr);
}

TEST(CStageSetTest, TheRestCountsOnlyUnbrokenBreakables) {
  StageSetRig rig;
  PlainSet stay(1, SSTYPE_BREAK);  // a cutscene's placed model of type 3 is no breakable
  // The type number alone does not decide the count, since this set has the type of a breakable.
  EXPECT_EQ(CStageSet::CountBreakRest(), 0);
  ASSERT_TRUE(rig.Read("# GAME # SET 2 BREAK model 0 # SET 3 BREAK model 0 # SET 4 BREAK model 0 #", Models()));
  EXPECT_EQ(CStageSet::CountBreakRest(), 3);
  // The cast holds because set 3 came from a BREAK block read in the game phase. It would be wrong
  // for stay, which has the same type number but is another class.
  static_cast<CStageSetBreak*>(CStageSet::SearchStageSet(3, SSTYPE_BREAK))->Stop(1);
  EXPECT_EQ(CStageSet::CountBreakRest(), 2);
}

TEST(CStageSetTest, SharedKeysFillTheirRecords) {
  struct Case {
    const char* name;
    std::string keys;
    void (*check)(const SSModelParam&, const SSHitShape&, const SSHitAttr&);
  };
  // Angles are wrapped by one turn: 270 - 360 = -90 degrees, 540 - 360 = 180 and -200 + 360 = 160.
  // The model's rot is stored in radians, while the shape's hit_rot stays in degrees.
  const Case cases[] = {
      {"rot 270 is -pi/2", "rot 0 270 -90",
       [](const SSModelParam& m, const SSHitShape&, const SSHitAttr&) {
         EXPECT_NEAR(m.rot.y, -1.5707963f, 1e-5f);
         EXPECT_NEAR(m.rot.z, -1.5707963f, 1e-5f);
       }},
      {"hit_rot 540 is wrapped once to 180", "hit_rot 540 -200 10",
       [](const SSModelParam&, const SSHitShape& h, const SSHitAttr&) {
         EXPECT_EQ(h.rot[0], 180.0f);
         EXPECT_EQ(h.rot[1], 160.0f);
         EXPECT_EQ(h.rot[2], 10.0f);
       }},
      {"ot far 0", "ot far 0", [](const SSModelParam& m, const SSHitShape&, const SSHitAttr&) { EXPECT_EQ(m.ot, 0); }},
      {"ot far 31", "ot far 31", [](const SSModelParam& m, const SSHitShape&, const SSHitAttr&) { EXPECT_EQ(m.ot, 31); }},
      {"ot semi", "ot semi", [](const SSModelParam& m, const SSHitShape&, const SSHitAttr&) { EXPECT_EQ(m.ot, 33); }},
      {"shell hit off, then on", "hitattr off shellhit hitattr shellhit",
       [](const SSModelParam&, const SSHitShape&, const SSHitAttr& a) {
         EXPECT_EQ(a.hitMask, 0xF000u);
         EXPECT_EQ(a.offFlags & 0x0002, 0);
       }},
      {"shell hit off", "hitattr off shellhit",
       [](const SSModelParam&, const SSHitShape&, const SSHitAttr& a) {
         // Compared with 0xF000 in the case before, the bits 0xA000 are gone from the mask; they
         // are the ones that naming shellhit again brings back.
         EXPECT_EQ(a.hitMask, 0x5000u);
         EXPECT_EQ(a.offFlags, 0x180E);
       }},
      {"camera type", "hitattr charhit hitattr type camera",
       [](const SSModelParam&, const SSHitShape&, const SSHitAttr& a) {
         // The mask ends at 0 although charhit was named just before, so the later type word
         // overrides it.
         EXPECT_EQ(a.hitMask, 0u);
         EXPECT_EQ(a.offFlags, 0x1806);
       }},
      {"walls and blood back on", "hitattr on walljump hitattr walldash hitattr blood hitattr off camhit",
       [](const SSModelParam&, const SSHitShape&, const SSHitAttr& a) { EXPECT_EQ(a.offFlags, 0x0008); }},
      {"material 0 is 16", "material 0",
       [](const SSModelParam&, const SSHitShape&, const SSHitAttr& a) { EXPECT_EQ(a.material, 16); }},
      {"a box", "hit box 1 2 3 4 5 6 hit_jnt 2 hit_ride yes",
       [](const SSModelParam&, const SSHitShape& h, const SSHitAttr&) {
         EXPECT_EQ(h.shape, SS_HIT_BOX);
         EXPECT_EQ(h.value[5], 6.0f);
         EXPECT_EQ(h.jnt, 2);
         EXPECT_EQ(h.ride, 0) << "only \"on\" rides";
       }},
  };
  for (const Case& c : cases) {
    CStageSetScan scan;
    const std::string text = c.keys;
    // The size leaves out the string's NUL, so the scan has to stop by length.
    scan.SetText(text.data(), static_cast<uint32_t>(text.size()));
    SSModelParam model;
    SSHitShape hit;
    SSHitAttr attr;
    char key[SS_WORD_SIZE];
    while (scan.GetWord(key)) {
      // The key is offered to the three readers in turn. The first that knows it also reads its
      // values from the scan, and || then keeps the others from being asked, so the next GetWord
      // finds the next key. A key that none of them takes would leave its values to be read as
      // keys.
      const bool taken = CStageSetSetup::ReadModelParam(&model, key, &scan) ||
                         CStageSetSetup::ReadHitShape(&hit, key, &scan) || CStageSetSetup::ReadHitAttr(&attr, key, &scan);
      EXPECT_TRUE(taken) << c.name << ": " << key;
    }
    SCOPED_TRACE(c.name);
    c.check(model, hit, attr);
  }
}

TEST(CStageSetTest, NumbersOutsideWhatTheirFieldsHoldAreRefusedWithTheBlocksReport) {
  enum Reader { kMaterial, kBreakItem, kColourTime, kHangNumber };
  struct Case {
    Reader reader;
    const char* text;
    // Wider than the fields it is compared with, so that -1 can stand for "no item stored" beside
    // real amounts.
    int64_t kept;         // the field after the read (a breakable: the stored amount, -1 none)
    const char* message;  // null: taken without a report
  };
  // The limits are tried from both sides. A material is stored 16 higher, so 239 becomes 255 and
  // fits, -17 would become -1, and 2147483647 + 16 would overflow an int. An item's chance may be
  // 100 but not 101, and its amount may be 16777215, which is 2^24 - 1. Times are read as floats:
  // 30.7 is cut to 30, while 1e20 and nan must be refused before the conversion, which is
  // undefined for them. Hang numbers go up to 65535. A refused number leaves the field's default,
  // such as 1000 for length.
  const Case cases[] = {
      {kMaterial, "material 2147483647", 0, "material out of range."},
      {kMaterial, "material -17", 0, "material out of range."},
      {kMaterial, "material 239", 255, nullptr},
      {kBreakItem, "item RED_ORB 5 -2147483648", -1, "item chance out of range."},
      {kBreakItem, "item RED_ORB 5 101", -1, "item chance out of range."},
      {kBreakItem, "item GREEN_ORB0 2147483647 30", -1, "item amount out of range."},
      {kBreakItem, "item GREEN_ORB0 -1 30", -1, "item amount out of range."},
      {kBreakItem, "item BLUE_ORB_FRAGMENT 16777215 100", 16777215, nullptr},
      {kColourTime, "time 1e20", 0, "time out of range."},
      {kColourTime, "time -1e20", 0, "time out of range."},
      {kColourTime, "time nan", 0, "time out of range."},
      {kColourTime, "time 30.7", 30, nullptr},
      {kHangNumber, "length 1e20", 1000, "number out of range."},
      {kHangNumber, "distance -5", 1000, "number out of range."},
      {kHangNumber, "math nan", 20, "number out of range."},
      {kHangNumber, "time 65536", 1500, "number out of range."},
      {kHangNumber, "time 65535", 65535, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CStageSetScan scan;
    const std::string text = c.text;
    scan.SetText(text.data(), static_cast<uint32_t>(text.size()));
    char key[SS_WORD_SIZE];
    // Only the key is taken here; the reader under test fetches the values itself.
    ASSERT_TRUE(scan.GetWord(key));
    AssertRecorder asserts;
    int64_t kept = 0;
    bool taken = false;
    switch (c.reader) {
      case kMaterial: {
        SSHitAttr attr;
        taken = CStageSetSetup::ReadHitAttr(&attr, key, &scan);
        kept = attr.material;
        break;
      }
      case kBreakItem: {
        SSModelParam model;
        SSBreakParam param;
        taken = CStageSetBreak::ReadBreakKey(&model, &param, key, &scan);
        // A refused item is not stored at all, so the count stays 0 and items[0] must not be taken
        // for a result.
        kept = param.itemNum == 0 ? -1 : param.items[0].amount;
        break;
      }
      case kColourTime: {
        SSColorParam param;
        taken = CStageSetColor::ReadColorKey(&param, key, &scan);
        kept = param.time;
        break;
      }
      case kHangNumber: {
        SSHangParam param;
        taken = CStageSetHang::ReadNumberKey(&param, key, &scan);
        // The first letter of the key picks the field: length, distance, math or time.
        kept = key[0] == 'l' ? param.length : key[0] == 'd' ? param.distance : key[0] == 'm' ? param.math : param.time;
        break;
      }
    }
    // A refused value still counts as taken. If the reader returned false, the block would treat a
    // known key as an unknown one.
    EXPECT_TRUE(taken) << "the key is the block's";
    EXPECT_EQ(kept, c.kept);
    if (c.message != nullptr) {
      EXPECT_TRUE(asserts.Said(c.message));
    } else {
      EXPECT_EQ(asserts.Count(), 0u);
    }
    // The values are used up even when they are refused. In "item GREEN_ORB0 -1 30" a reader that
    // stopped at the -1 would leave 30 behind, to be read as the next key.
    EXPECT_FALSE(scan.GetWord(key)) << "every number of the key was read";
  }
}

TEST(CStageSetTest, WordTablesAndDrawObjects) {
  AssertRecorder asserts;
  EXPECT_EQ(CStageSetSetup::GetItemId("BLUE_ORB_FRAGMENT"), 9);
  EXPECT_EQ(CStageSetSetup::GetItemId("HOLY_WATER"), 19);
  // This has to come before the unknown word below, because the recorder keeps its reports until
  // the end of the test.
  EXPECT_FALSE(asserts.Said("item_id error."));
  // An unknown item gives 0 along with its report, so callers get a number in either case.
  EXPECT_EQ(CStageSetSetup::GetItemId("GOLD_BAR"), 0);
  EXPECT_TRUE(asserts.Said("item_id error."));
  EXPECT_EQ(CStageSetSetup::GetEffKind("G12"), 2);
  EXPECT_EQ(CStageSetSetup::GetEffKind("X1"), 3);
  EXPECT_TRUE(asserts.Said("eff_id error."));
  // The heaps must be running before the frame is used for draw objects.
  ASSERT_TRUE(rigs::StartGameHeaps());
  CHeapFrame frame;
  // Filled with sevens, the data carries no known format tag, so the result is null and a report.
  const std::vector<uint8_t> junk(64, 7);
  EXPECT_EQ(CStageSetSetup::PullCDraw(&frame, junk.data(), static_cast<uint32_t>(junk.size())), nullptr);
  EXPECT_TRUE(asserts.Said("[CStageSetSetup::PullCDraw] format error."));
  const std::vector<uint8_t> scm = rigs::SetModel(1, "SCM ");
  CDrawBase* draw = CStageSetSetup::PullCDraw(&frame, scm.data(), static_cast<uint32_t>(scm.size()));
  EXPECT_NE(dynamic_cast<CDrawSCM*>(draw), nullptr);
  // The draw object goes back to the frame it was made from.
  CStageSetSetup::FreeCDraw(&frame, draw);
}

TEST(CStageSetTest, AModelsLightWordSeesTheRoomLightsOfTheSameWord) {
  // "light obj" gives search type 2, "light scr" search type 1; a room light of "valid obj" is
  // seen by the first, one of "valid scr" by the second.
  CLightMgr lights;
  StageSetRig rig;
  // The destructor clears the global pointer even when an ASSERT leaves the test early, so gAppli
  // never keeps the address of the local manager. Being declared last, it is also the first of the
  // three to be destroyed.
  struct Manager {
    explicit Manager(CLightMgr* m) { gAppli.mpLightMgr = m; }
    ~Manager() { gAppli.mpLightMgr = nullptr; }
  } manager(&lights);
  // One room light is pure red and the other pure green, so the colour found tells which was seen.
  // Start and end colours are equal, which keeps the result independent of the light's age.
  ASSERT_TRUE(rig.Read("# GAME # SET 1 STAY model 0 light obj # SET 2 STAY model 0 light scr"
                       " # SET 3 LIGHT valid obj life 100 srgb 10 0 0 ergb 10 0 0"
                       " # SET 4 LIGHT valid scr life 100 srgb 0 20 0 ergb 0 20 0 #",
                       Models()));
  // The sets run for one frame before the lights are searched.
  rig.Frame();
  struct Case {
    int set;
    int searchType;
    float red, green;
  };
  for (const Case& c : {Case{1, 2, 10.0f, 0.0f}, Case{2, 1, 0.0f, 20.0f}}) {
    auto* stay = dynamic_cast<CStageSetStay*>(CStageSet::SearchStageSet(c.set, SSTYPE_STAY));
    ASSERT_NE(stay, nullptr) << c.set;
    ASSERT_NE(stay->GetDraw(), nullptr) << c.set;
    const int type = stay->GetDraw()->GetLightSearchType();
    EXPECT_EQ(type, c.searchType) << c.set;
    const FVECTOR at{0.0f, 0.0f, 0.0f, 1.0f};
    // The set's own search type is combined with the dynamic flag, as the room lights are looked
    // up among the dynamic ones.
    const SLightEntry* found = lights.Search(&at, static_cast<uint32_t>(type) | LIGHT_SEARCH_DYNAMIC, nullptr);
    EXPECT_EQ(found[0].color[0], c.red) << c.set;
    EXPECT_EQ(found[0].color[1], c.green) << c.set;
    // A strength of 0 marks an entry that holds no light, so exactly one light matched.
    EXPECT_EQ(found[1].strength, 0.0f) << c.set << ": the other room light is not seen";
  }
  // The list is emptied while the rig and its light sets still exist; the rig is destroyed before
  // lights, which was declared first.
  lights.mDynamicLights.RemoveAll();
}

TEST(CStageSetTest, TheFadeFollowsTheCamerasDistanceWhenTheShapeStandsInTheWay) {
  StageSetRig rig;
  // A sphere of radius 10 on the line from the eye (at z -d) to the player's raised point.
  CCollision volume;
  volume.mWorldKind = COLLISION_KIND_SPHERE;
  volume.mWorld.sphere.centre = FVECTOR{0.0f, 100.0f, -50.0f, 1.0f};
  volume.mWorld.sphere.radius = 10.0f;
  rig.room->player->mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  const FVECTOR point{0.0f, 100.0f, 0.0f, 1.0f};
  struct Case {
    float eyeZ;
    int alpha;
  };
  // The expected values lie on a straight line over the distance d from eye to point, 64 * (d -
  // 100) / 400. At 500 this gives 64, at 300 it gives 64 * 200 / 400 = 32, and at 100 nothing is
  // left.
  for (const Case& c : {Case{-500.0f, 64}, Case{-100.0f, 0}, Case{-300.0f, 32}}) {
    rigs::TestView view(FVECTOR{0.0f, 100.0f, c.eyeZ, 1.0f});
    EXPECT_EQ(CStageSetSetup::GetFadeAlpha(&volume, &point), c.alpha) << c.eyeZ;
  }
  // Seen from x 500, the segment to the point passes about 43 units from the sphere's centre, well
  // outside its radius of 10, so the alpha stays at the full 128.
  rigs::TestView aside(FVECTOR{500.0f, 100.0f, -300.0f, 1.0f});
  EXPECT_EQ(CStageSetSetup::GetFadeAlpha(&volume, &point), 128) << "the segment misses the sphere";
  EXPECT_EQ(CStageSetSetup::GetFadeAlpha(nullptr, &point), 128);
  rig.room->mediator.mpPlayer[PL_MAIN] = nullptr;
  EXPECT_EQ(CStageSetSetup::GetFadeAlpha(&volume, &point), 128) << "no player";
  // The player is put back so that the rig is torn down in the state it was built in.
  rig.room->mediator.mpPlayer[PL_MAIN] = rig.room->player.get();
}

TEST(CStageSetTest, TheFadeWithoutACameraIsClear) {
  StageSetRig rig;
  CCollision volume;
  volume.mWorldKind = COLLISION_KIND_SPHERE;
  volume.mWorld.sphere.radius = 1000.0f;
  const FVECTOR point{0.0f, 0.0f, 0.0f, 1.0f};
  // The current view is global, so it is kept and restored for whatever runs next.
  CView* previous = CView::GetCurrent();
  CView::SetCurrent(nullptr);
  EXPECT_EQ(CStageSetSetup::GetFadeAlpha(&volume, &point), 128);
  CView::SetCurrent(previous);
}

TEST(CStageSetTest, TheConfigurationBlocksOfTheText) {
  struct Case {
    const char* name;
    std::string block;
    int shadow;
    float rotX, len0, len1, aov;
    int inits;
    const char* message;
  };
  const float deg = 0.017453292f;
  // In the camera fields -1 means "not given", so a 0 from the text has to be kept as a real
  // value, while "cam_len -1 5" sets only the second length. Shadow words map to 0 for none, 1 for
  // volume and 2 for maru; without a word, or with an unknown one, it is 1. Start positions from
  // several blocks add up, to at most eight.
  const Case cases[] = {
      {"no block", "", 1, -1.0f, -1.0f, -1.0f, -1.0f, 0, nullptr},
      {"none", "# SET 0 CONFIG shadow none #", 0, -1.0f, -1.0f, -1.0f, -1.0f, 0, nullptr},
      {"volume", "# SET 0 CONFIG shadow volume #", 1, -1.0f, -1.0f, -1.0f, -1.0f, 0, nullptr},
      {"maru", "# SET 0 CONFIG shadow maru #", 2, -1.0f, -1.0f, -1.0f, -1.0f, 0, nullptr},
      {"another shadow word", "# SET 0 CONFIG shadow soft #", 1, -1.0f, -1.0f, -1.0f, -1.0f, 0,
       "[ConfigFactroy/shadow]syntax error."},
      {"camera values", "# SET 0 CONFIG cam_rotx 0 cam_len -1 5 cam_aov 0 #", 1, 0.0f, -1.0f, 5.0f, 0.0f, 0, nullptr},
      {"blocks accumulate", "# SET 0 CONFIG cam_rotx 30 cam_init 1 2 3 # SET 1 CONFIG cam_init 4 5 6 shadow none #", 0,
       30 * deg, -1.0f, -1.0f, -1.0f, 2, nullptr},
      {"a ninth start position", std::string("# SET 0 CONFIG") + [] {
         // Builds nine cam_init keys with z from 0 to 8; the last is reported and dropped, leaving
         // a count of 8.
         std::string s;
         for (int i = 0; i < 9; ++i) s += " cam_init 1 1 " + std::to_string(i);
         return s;
       }() + " #",
       1, -1.0f, -1.0f, -1.0f, -1.0f, 8, "[ConfigFactroy]cam_init over."},
      {"an unknown key", "# SET 0 CONFIG cam_far 9 #", 1, -1.0f, -1.0f, -1.0f, -1.0f, 0, "[ConfigFactroy]syntax error."},
  };
  for (const Case& c : cases) {
    StageSetRig rig;
    AssertRecorder asserts;
    ASSERT_TRUE(rig.Read("# GAME " + c.block)) << c.name;
    const ConfigFactroy& config = rig.record.GetConfig();
    EXPECT_EQ(config.shadow, c.shadow) << c.name;
    EXPECT_FLOAT_EQ(config.camRotX, c.rotX) << c.name;
    EXPECT_FLOAT_EQ(config.camLen[0], c.len0) << c.name;
    EXPECT_FLOAT_EQ(config.camLen[1], c.len1) << c.name;
    EXPECT_FLOAT_EQ(config.camAov, c.aov) << c.name;
    EXPECT_EQ(config.camInitNum, c.inits) << c.name;
    if (c.message != nullptr) {
      EXPECT_TRUE(asserts.Said(c.message)) << c.name;
    }
    if (c.inits == 2) {
      // The second block's position follows the first instead of replacing it, so index 1 holds 4
      // 5 6.
      EXPECT_EQ(config.camInit[1].z, 6.0f) << c.name;
    }
  }
}

TEST(CStageSetTest, TheRoomPhaseHandsTheConfigurationToTheStage) {
  StageSetRig rig;
  EXPECT_EQ(rig.room->stage.GetConfig(), nullptr) << "nothing read yet";
  // No models are needed, since a CONFIG block places no set.
  std::vector<uint8_t> package = rigs::SetStagePackage("# GAME # SET 0 CONFIG shadow maru #", {});
  CStageSetSetup::Setup(package.data(), static_cast<uint32_t>(package.size()), 0);
  // An ASSERT, because the next line reads through the pointer.
  ASSERT_NE(rig.room->stage.GetConfig(), nullptr);
  EXPECT_EQ(rig.room->stage.GetConfig()->shadow, 2);
}

}  // namespace
