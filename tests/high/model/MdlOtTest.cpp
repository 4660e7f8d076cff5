/*
 * Checks how model draw chains are sorted and reach the draw buckets: which level a depth gives,
 * which list a model goes to, and in what order the flushed lists and register passes run. Models
 * are linked into the list of a level, and a flush links that list into a bucket. The tests follow
 * the resulting tags with VisitTags and compare addresses. The fixture starts the graphics for
 * each test and owns the models, whose chains must stay in memory while the tags are followed.
 * BucketSpy has to be built before anything is drawn, because it resets the passes and lists after
 * learning them.
 */
#include "high/model/MdlOt.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gs/GsDevice.h"
#include "gs/GsLayer.h"
#include "gs/GsTexture.h"
#include "high/model/CModel.h"
#include "low/GraphArena.h"
#include "low/GraphEnv.h"
#include "low/GraphPacket.h"
#include "low/GraphPass.h"
#include "low/LittleEndian.h"
#include "rigs/GraphTestEnv.h"
#include "rigs/ModelFixture.h"
#include "rigs/TestView.h"

namespace {

using rigs::BuiltModel;
using rigs::ModelBuild;
using rigs::VisitTags;

// Gives the index of a tag in the order visited, or the number of tags when it is absent. An
// absent chain thus compares as later than a present one, and a result below the size proves that
// the chain was reached.
size_t Position(const std::vector<uint32_t>& tags, const void* p) {
  const uint32_t address = GraphAddress(p);
  for (size_t i = 0; i < tags.size(); ++i) {
    if (tags[i] == address) return i;
  }
  return tags.size();
}

class MdlOtTest : public ::testing::Test {
 protected:
  void SetUp() override { rigs::StartGraphics(); }
  // The frame is ended while the models still exist, and the textures are reset after the last
  // model has gone.
  void TearDown() override {
    Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
    models.clear();
    Gs_TextureResetForTest();
  }

  // A MOD model of one triangle strip in engine memory, so that its chain has addresses.
  CModel& NewModel(const char* tag = "MOD ") {
    ModelBuild build;
    build.engineMemory = true;
    models.push_back(std::make_unique<BuiltModel>(formats::ChainSpec(1, tag), build));
    // The reference survives later calls: when the vector grows it moves the pointers, not the
    // models, so a test may hold several at once.
    return models.back()->model;
  }

  std::vector<std::unique_ptr<BuiltModel>> models;
};

TEST_F(MdlOtTest, TheDepthRuleScalesByTheDepthFormat) {
  // The shifts in the case names hold for this depth format, so with another one the expected
  // levels would mean nothing.
  ASSERT_EQ(gGraphEnv.depthFormat, 1) << "the 24-bit depth of the start-up mode";
  struct Case {
    const char* name;
    // Signed so that a negative depth can be written down; the call converts it to unsigned.
    int32_t depth;
    // The highest level, one less than the number of levels.
    int top;
    // In the cases that name a shift, the shift is 24 less this number: 7 gives 17 and 5 gives 19.
    int shiftBase;
    int level;
  };
  // For a depth of 1 << 17, 12z >> 17 is 12 and the level is 126 - 12 = 114. The depth 0x00FFFFFF
  // would give 126 - 1535 and is held at 0. 1267030 is the smallest depth whose shifted value
  // reaches 29, which leaves level 1. Depth 0 is an exception: the formula would give the top
  // level, but the result is 0.
  const Case cases[] = {
      {"127 levels: 126 - (12z >> 17)", 1 << 17, 126, 7, 114},
      {"127 levels, far", 1000, 126, 7, 126},
      {"127 levels, nearest", 0x00FFFFFF, 126, 7, 0},
      {"31 levels: 30 - (12z >> 19)", 1 << 19, 30, 5, 18},
      {"31 levels, 12z >> 19 = 29", 1267030, 30, 5, 1},
      {"depth 0", 0, 126, 7, 0},
      {"negative depth", -5, 30, 5, 0},
      {"the one-level table", 12345, 0, 1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(MdlOtDepthLevel(static_cast<uint32_t>(c.depth), c.top, c.shiftBase), c.level) << c.name;
  EXPECT_EQ(MdlOtLevelStg(1 << 17), 114);
  EXPECT_EQ(MdlOtLevelFront(1 << 19), 18);
  // This depth would give level 30 in a table of 127 levels and level 6 in one of 31, so 0 shows
  // that mode 64 has a single level.
  EXPECT_EQ(MdlOtLevelMode64(1 << 20), 0);
}

TEST_F(MdlOtTest, ModelsOfOneLevelRunNewestFirstAndOutOfRangeLevelsGoToTheTop) {
  rigs::TestView view;
  CModel& first = NewModel();
  CModel& second = NewModel();
  CModel& far = NewModel();
  // The chains must be linked for the current buffer before a model is added, since adding hooks
  // the finished chain into the list.
  for (CModel* m : {&first, &second, &far}) m->LinkPartChains(gGraphEnv.bufferIndex);
  MdlOtAddObj(&first, 5);
  MdlOtAddObj(&second, 5);
  const int b = gGraphEnv.bufferIndex & 1;
  const std::vector<uint32_t> level5 = VisitTags(GraphAddress(MdlOtSlot(MDL_OT_OBJ, 5)));
  // Adding puts a chain at the head of its level, so the second model, though added later, is
  // reached first.
  EXPECT_LT(Position(level5, second.mpChainStart[b]), Position(level5, first.mpChainStart[b]));
  // Being below the size shows that the first model is still in the chain and was not replaced by
  // the second.
  EXPECT_LT(Position(level5, first.mpChainStart[b]), level5.size());
  EXPECT_EQ(MdlOtGetCounters(MDL_OT_OBJ).models, 2);
  EXPECT_EQ(MdlOtGetCounters(MDL_OT_OBJ).packets, 2);

  // A fixed level of 200 in a 31-level table is linked at level 30, the top.
  far.SetOtLvFar(200);
  // The model keeps the level as it was set; the limit is applied when it is added to the list.
  EXPECT_EQ(far.GetOtLevel(), 200);
  MdlOtAddFar(&far, far.GetOtLevel());
  const std::vector<uint32_t> top = VisitTags(GraphAddress(MdlOtSlot(MDL_OT_FAR, 30)));
  // Entry 0 is the slot's own tag, so entry 1 is the first thing linked behind it.
  EXPECT_EQ(top.at(1), GraphAddress(far.mpChainStart[b]));
}

TEST_F(MdlOtTest, AModelWithoutPacketsAndAnEmptyBucketAddNothing) {
  CModel& hidden = NewModel();
  // The model has one part, so hiding it leaves a chain without packets.
  hidden.HidePart(0);
  hidden.LinkPartChains(gGraphEnv.bufferIndex);
  MdlOtAddObj(&hidden, 3);
  EXPECT_EQ(MdlOtGetCounters(MDL_OT_OBJ).models, 0);
  // Taken before the flush, so that the comparison shows whether an empty list links anything into
  // the bucket.
  const std::vector<uint32_t> before = VisitTags(GraphBucketChainAddress());
  MdlOtFlushObj(7);
  EXPECT_EQ(VisitTags(GraphBucketChainAddress()), before);
  for (int32_t s : gGraphEnv.statistics) EXPECT_EQ(s, 0);
}

TEST_F(MdlOtTest, TheDrawStepPicksTheBucketByKindModeAndOverride) {
  using Setup = void (*)(CModel&);
  struct Case {
    const char* name;
    const char* tag;
    // Puts a new model into the state under test; the lambdas capture nothing and so convert to
    // this plain function pointer.
    Setup setup;
    MdlOtList list;
  };
  // In mode 0 a MOD model goes to the object list and an SCM model to the stage list. An alpha
  // override moves mode 0 and the object mode to the semi list, but leaves the front mode alone. A
  // screen texture outranks the mode, with list A for an argument of 1 and list B for 0. SCM
  // models refuse one and keep their list.
  const Case cases[] = {
      {"MOD default", "MOD ", [](CModel&) {}, MDL_OT_OBJ},
      {"MOD mode 0 with an override", "MOD ", [](CModel& m) { m.SetAlpha(64, 0); }, MDL_OT_SEMI},
      {"MOD SetOtLvObj: mode 0", "MOD ", [](CModel& m) { m.SetOtLvObj(); }, MDL_OT_OBJ},
      {"MOD stage", "MOD ", [](CModel& m) { m.SetOtLvStg(); }, MDL_OT_STG},
      {"MOD semi mode", "MOD ", [](CModel& m) { m.SetOtLvSemi(); }, MDL_OT_SEMI},
      {"MOD far", "MOD ", [](CModel& m) { m.SetOtLvFar(3); }, MDL_OT_FAR},
      {"MOD front over an override", "MOD ", [](CModel& m) { m.SetAlpha(64, 1); m.SetOtFront(); }, MDL_OT_FRONT},
      {"MOD screen texture wins over a mode", "MOD ", [](CModel& m) { m.SetOtFront(); m.BeginStx(0); }, MDL_OT_STX_B},
      {"EFM screen texture, first list", "EFM ", [](CModel& m) { m.BeginStx(1); }, MDL_OT_STX_A},
      {"SCM mode 0 without an override", "SCM ", [](CModel&) {}, MDL_OT_STG},
      {"SCM mode 0 with an override", "SCM ", [](CModel& m) { m.SetAlphaScm(64, 0); }, MDL_OT_SEMI},
      {"SCM object", "SCM ", [](CModel& m) { m.SetOtLvObj(); }, MDL_OT_OBJ},
      {"SCM object with an override", "SCM ", [](CModel& m) { m.SetOtLvObj(); m.SetAlphaScm(9, 1); }, MDL_OT_SEMI},
      {"SCM SetOtLvStg: mode 0", "SCM ", [](CModel& m) { m.SetOtLvStg(); }, MDL_OT_STG},
      {"SCM screen texture refused", "SCM ", [](CModel& m) { EXPECT_EQ(m.BeginStx(1), MDL_KIND_SCM); }, MDL_OT_STG},
      {"SCM mode 128", "SCM ", [](CModel& m) { m.SetOtMode128(); }, MDL_OT_MODE128},
  };
  for (const Case& c : cases) {
    // A new model for each case, because modes and overrides stay on a model once set.
    CModel& m = NewModel(c.tag);
    c.setup(m);
    EXPECT_EQ(m.SelectOtList(), c.list) << c.name;
  }
}

TEST_F(MdlOtTest, ModeSettersKeepTheModeTheyReplace) {
  CModel& m = NewModel();
  m.SetOtLvSemi();
  m.SetOtTrans();
  m.SetOtTrans();  // the same mode again keeps the older previous mode
  m.RestoreOtMode();
  // The first SetOtTrans saved semi as the previous mode. Had the second saved trans over it,
  // restoring would give trans.
  EXPECT_EQ(m.mOtMode, MDL_OT_MODE_SEMI);
  m.SetOtFrontFixed(7);
  EXPECT_EQ(m.mOtFixed, 1);
  m.SetOtMode64();
  // Changing to mode 64 drops the fixed level of the front mode and saves front as the mode to
  // restore.
  EXPECT_EQ(m.mOtFixed, 0);
  m.ClearOtMode();
  EXPECT_EQ(m.mOtMode, 0);
  m.RestoreOtMode();
  EXPECT_EQ(m.mOtMode, MDL_OT_MODE_FRONT) << "ClearOtMode saves nothing";
  m.SetOtLevel(0x8005);
  // Bit 15 is set in 0x8005, and the level reads back as 0, neither 5 nor 32773.
  EXPECT_EQ(m.GetOtLevel(), 0);
  m.SetOtLevel(9);
  EXPECT_EQ(m.GetOtLevel(), 9);
  EXPECT_EQ(m.mOtFixed, 1);
  m.SetOtFront();
  EXPECT_EQ(m.mOtFixed, 1) << "SetOtFront leaves the fixed level";
}

// Names of the chains linked into the draw buckets, by bucket, in the order they run.
class BucketSpy {
 public:
  // Learns each register pass by the writes it makes.
  BucketSpy() {
    const std::pair<const char*, bool (*)(int)> passes[] = {
        {"BaseEnv", GraphPassBaseEnv},           {"Capture", GraphPassCapture},
        {"TexaOpaque", GraphPassTexaOpaque},     {"TexaDefault", GraphPassTexaDefault},
        {"RestoreOffset", GraphPassRestoreOffset}, {"RestoreFrame", GraphPassRestoreFrame},
        {"RestoreDepth", GraphPassRestoreDepth}, {"ClearDepth", GraphClearDepth},
        {"WorkClearBlack", GraphPassWorkClearBlack}, {"TransBlend", GraphPassTransBlend},
        {"BeginOpaque", GraphPassBeginOpaque},   {"EndOpaque", GraphPassEndOpaque},
        {"ResetDrawEnv", GraphResetDrawEnv},
    };
    for (const auto& [name, pass] : passes) {
      // The write index counts units of 16 bytes. Read before the call, it tells where the pass
      // will begin.
      const int before = gGraphPassBuffer.writeIndex[Half()];
      pass(30);
      // The writes themselves are the key, so two passes with identical writes would share one
      // entry and the later name would win.
      names_[Writes(GraphArenaPassHalf(Half()) + 16 * before)] = name;
    }
    // Takes back the passes just made for learning, and with them anything linked earlier. The spy
    // must therefore exist before the first draw of a test.
    GraphResetPasses();
    GraphResetOtLists();
  }

  std::map<int, std::vector<std::string>> Read() const {
    std::map<uint32_t, std::string> known;
    for (int list = 0; list < MDL_OT_LIST_COUNT; ++list) {
      // A list is recognised by its top slot alone, so it shows up once in the result however many
      // levels it has.
      known[GraphAddress(MdlOtSlot(static_cast<MdlOtList>(list), MdlOtTopLevel(static_cast<MdlOtList>(list))))] =
          std::string("ot:") + kListNames[list];
    }
    const uint8_t* passes = GraphArenaPassHalf(Half());
    // Steps through the pass buffer from pass to pass. If the low 16 bits of the first word are 5,
    // the pass has four writes in bytes 32 to 95, and the next pass begins 7 units, or 112 bytes,
    // further on.
    for (int index = 0; index < gGraphPassBuffer.writeIndex[Half()];) {
      const uint8_t* first = passes + 16 * index;
      const auto found = names_.find(Writes(first));
      // A pass with unknown writes is still reported, so an unexpected one makes the comparison
      // fail.
      known[GraphAddress(first)] = found != names_.end() ? found->second : "pass?";
      index += static_cast<int>(ReadU32LE(first) & 0xFFFF) + 2;
    }
    std::map<uint32_t, int> buckets;
    for (int b = 0; b < GRAPH_BUCKET_COUNT; ++b) buckets[GraphBucketTag(b)] = b;
    std::map<int, std::vector<std::string>> out;
    // Names met before the first bucket tag would be filed under -1 and show up as a difference.
    int bucket = -1;
    // A bucket tag sets the current bucket and a known address is filed under it. A bucket in
    // which nothing known runs does not appear in the result.
    for (const uint32_t address : VisitTags(GraphBucketChainAddress())) {
      if (const auto b = buckets.find(address); b != buckets.end()) bucket = b->second;
      if (const auto k = known.find(address); k != known.end()) out[bucket].push_back(k->second);
    }
    return out;
  }

 private:
  static int Half() { return gGraphEnv.bufferIndex & 1; }
  // The register writes of a pass: (register, value) after its two tags.
  static std::vector<std::pair<uint64_t, uint64_t>> Writes(const uint8_t* first) {
    std::vector<std::pair<uint64_t, uint64_t>> writes;
    // The count in the tag includes the second tag, hence one less. It must be at least 1, or the
    // subtraction would wrap round.
    const uint32_t count = (ReadU32LE(first) & 0xFFFF) - 1;
    // The value lies in the first eight bytes of a write and the register number in the next
    // eight; the pair puts the register first.
    for (uint32_t i = 0; i < count; ++i) writes.emplace_back(ReadU64LE(first + 40 + 16 * i), ReadU64LE(first + 32 + 16 * i));
    return writes;
  }
  // Indexed by MdlOtList, so the names must stay in the order of that enumeration.
  static constexpr const char* kListNames[MDL_OT_LIST_COUNT] = {"Far",  "Stg",   "Obj",    "StxA",    "StxB", "PostStx",
                                                                "Semi", "Mode64", "Trans", "Mode128", "Front"};
  std::map<std::vector<std::pair<uint64_t, uint64_t>>, std::string> names_;
};

// The application's frame draw in its normal state, as far as the model buckets and the passes
// around them go.
void ApplicationFrameDraw() {
  // Calls that name the same bucket run in call order, so their order here matters: in bucket 21
  // the depth is cleared before the front models are drawn. The lists of GraphFlushOtList have no
  // names in BucketSpy and do not appear in its result.
  GraphPassBaseEnv(0);
  MdlOtFlushFar(1);
  MdlOtFlushStg(2);
  GraphPassBeginOpaque(4);
  GraphFlushOtList(0);
  GraphPassEndOpaque(4);
  MdlOtFlushObj(7);
  MdlOtFlushStx(8);
  MdlOtFlushPostStx(9);
  MdlOtFlushSemi(11);
  GraphFlushOtList(1);
  GraphPassRestoreFrame(14);
  GraphPassRestoreDepth(15);
  GraphFlushOtList(2);
  GraphPassRestoreDepth(15);
  GraphPassRestoreFrame(15);
  MdlOtFlushMode64(16);
  MdlOtFlushTrans(17);
  GraphPassRestoreDepth(19);
  GraphFlushOtList(3);
  GraphPassRestoreDepth(19);
  MdlOtFlushMode128(20);
  GraphClearDepth(21);
  MdlOtFlushFront(21);
  GraphResetDrawEnv(22);
  GraphFlushOtList(4);
  GraphPassRestoreDepth(25);
  GraphFlushOtList(5);
  GraphPassRestoreDepth(25);
}

TEST_F(MdlOtTest, TheFrameDrawFlushesEveryBucketWithItsPassesAndTheDrawsReachTheirLayers) {
  // Built before the models are drawn, since its constructor resets the lists they are added to.
  const BucketSpy spy;
  rigs::TestView view;
  using Setup = void (*)(CModel&);
  struct Case {
    Setup setup;
    // The layer number is not the bucket number: object models are flushed into bucket 7 but draw
    // in layer 10.
    int layer;
  };
  const Case cases[] = {
      {[](CModel& m) { m.SetOtLvFar(0); }, 1},
      {[](CModel& m) { m.SetOtLvStg(); }, 2},
      {[](CModel&) {}, 10},
      {[](CModel& m) { m.BeginStx(1); }, 9},
      {[](CModel& m) { m.BeginStx(0); }, 11},
      {[](CModel& m) { m.SetOtLvPostStx(); }, 12},
      {[](CModel& m) { m.SetOtLvSemi(); }, 13},
      {[](CModel& m) { m.SetOtMode64(); }, 17},
      {[](CModel& m) { m.SetOtTrans(); }, 18},
      {[](CModel& m) { m.SetOtMode128(); }, 20},
      {[](CModel& m) { m.SetOtFront(); }, 21},
  };
  FMATRIX identity;
  Vu0UnitMatrix(&identity);
  for (const Case& c : cases) {
    CModel& m = NewModel();
    c.setup(m);
    m.mStxParam[0] = 1.0f;  // a screen-texture model with both parameters 0 draws nothing
    m.Draw(&identity);
    // Stops the test here on failure, because the next line reads through this pointer.
    ASSERT_NE(Gs_GetLayerCommands(c.layer), nullptr) << "layer " << c.layer;
    EXPECT_EQ(Gs_GetLayerCommands(c.layer)->desc.sortKey, static_cast<uint32_t>(m.GetOtLevel())) << "layer " << c.layer;
  }

  // Has to come after the draws: a flush links what its list holds at that moment.
  ApplicationFrameDraw();
  using Names = std::vector<std::string>;
  // No call in the frame draw names bucket 6, so the Capture there is placed by one of the
  // flushes. The two screen-texture lists share bucket 8, where a second Capture between them lets
  // list B see what list A drew.
  const std::map<int, Names> expected = {
      {0, {"BaseEnv"}},
      {1, {"ot:Far"}},
      {2, {"ot:Stg"}},
      {4, {"BeginOpaque", "EndOpaque"}},
      {6, {"Capture"}},
      {7, {"ot:Obj"}},
      {8, {"TexaOpaque", "RestoreOffset", "ot:StxA", "RestoreOffset", "TexaDefault", "Capture", "TexaOpaque", "RestoreOffset",
           "ot:StxB", "RestoreOffset", "TexaDefault"}},
      {9, {"ot:PostStx"}},
      {11, {"ot:Semi"}},
      {14, {"RestoreFrame"}},
      {15, {"RestoreDepth", "RestoreDepth", "RestoreFrame"}},
      {16, {"ot:Mode64"}},
      {17, {"WorkClearBlack", "ot:Trans", "TransBlend"}},
      {19, {"RestoreDepth", "RestoreDepth"}},
      {20, {"ot:Mode128"}},
      {21, {"ClearDepth", "ot:Front"}},
      {22, {"ResetDrawEnv"}},
      {25, {"RestoreDepth", "RestoreDepth"}},
  };
  EXPECT_EQ(spy.Read(), expected);
  // There are eleven cases, one for each list, and each model has one part in one packet.
  EXPECT_EQ(gGraphEnv.statistics[0], 11) << "models";
  EXPECT_EQ(gGraphEnv.statistics[1], 11) << "packets";
  EXPECT_EQ(gGraphEnv.statistics[2], 11) << "parts";
  // The models come from the same spec, so the work size of the first one stands for all eleven.
  EXPECT_EQ(gGraphEnv.statistics[3], 11 * models[0]->model.mWorkUsed) << "work bytes";
}

}  // namespace
