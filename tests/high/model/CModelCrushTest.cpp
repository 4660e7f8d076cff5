/*
 * Checks how a model part breaks apart into pieces, one for each triangle that is kept. The work
 * size is asked for first, then SetupCrush builds the pieces in memory owned by the caller.
 * StartCrush sets the options and parameters, and each UpdateCrush moves the pieces on and returns
 * how many still count, or -1 for a part that is not prepared. The Crushed helper does the first
 * two steps and owns the work memory. Lives and delays come from a shared random generator, which
 * the fixture seeds so that the values can be predicted.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gs/GsDevice.h"
#include "high/model/CModel.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkRate.h"
#include "rigs/GraphTestEnv.h"
#include "rigs/ModelFixture.h"
#include "rigs/TestView.h"

namespace {

using rigs::BuiltModel;
using formats::MdlMaterialSpec;
using formats::MdlSpec;

// One part of one strip material of `vertices` vertices, (v, 2v, 3v) each.
MdlSpec Strip(uint16_t vertices, const char* tag = "MOD ") {
  MdlSpec spec = formats::ChainSpec(1, tag);
  spec.parts[0].materials[0].vertices = vertices;
  return spec;
}

class Crushed {
 public:
  explicit Crushed(const MdlSpec& spec, uint32_t flags = 0) : model_(spec) {
    CModel& m = model_.model;
    // The size has to be asked for before the setup, since a prepared part answers -1.
    size = m.CalcCrushWorkSize(0, flags);
    // The size is in bytes and an FVECTOR takes 16, so the extra element covers the remainder. It
    // also keeps the vector from being empty when the size is 0 or -1.
    work_.resize(static_cast<size_t>(size > 0 ? size : 0) / 16 + 1);
    m.SetupCrush(work_.data(), 0, flags);
  }
  CModel& model() { return model_.model; }
  SMdlPart& part() { return *model_.model.GetPart(0); }
  SMdlCrushMaterial& material() { return *part().materials[0].crush; }
  SMdlCrushPiece& piece(int k) { return material().pieces[k]; }
  std::vector<uint16_t> Lasts() {
    std::vector<uint16_t> lasts;
    for (uint32_t k = 0; k < material().pieceCount; ++k) lasts.push_back(piece(static_cast<int>(k)).lastVertex);
    return lasts;
  }
  void* work() { return work_.data(); }

  int32_t size = 0;

 private:
  BuiltModel model_;
  std::vector<FVECTOR> work_;
};

class CModelCrushTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rigs::StartGraphics();
    // The group test relies on this seed: it runs a second generator from 99 to know the draws in
    // advance.
    gMtRandom.SetSeed(99);
    gWorkRate.Reset();
  }
  void TearDown() override { Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr); }
};

TEST_F(CModelCrushTest, TheSelectionFlagsKeepEverySecondFourthOrEighthTriangle) {
  struct Case {
    uint32_t flags;
    std::vector<uint16_t> lasts;
  };
  // A strip of 18 vertices holds 16 triangles, each named by its last vertex, 2 to 17. Of every 2,
  // 4 or 8 triangles the last is kept, so 0x20000000 leaves those that end at 5, 9, 13 and 17.
  const Case cases[] = {
      {0, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
      {0x10000000, {3, 5, 7, 9, 11, 13, 15, 17}},
      {0x20000000, {5, 9, 13, 17}},
      {0x30000000, {9, 17}},
  };
  for (const Case& c : cases) {
    Crushed crushed(Strip(18), c.flags);
    const uint32_t n = static_cast<uint32_t>(c.lasts.size());
    // For 16 triangles this makes 48 + 3072 + 2 x 2480 = 8080 bytes, for two 48 + 384 + 2 x 464 =
    // 1360.
    EXPECT_EQ(crushed.size, static_cast<int32_t>(48 + 192 * n + 2 * (176 + 144 * n))) << std::hex << c.flags;
    EXPECT_EQ(crushed.Lasts(), c.lasts) << std::hex << c.flags;
    EXPECT_EQ(crushed.part().crushUsed, crushed.size);
    EXPECT_EQ(crushed.part().crushFlags, c.flags);
    // The part's use is taken off the number passed in, and the result may be negative: 1000 -
    // 8080 = -7080.
    EXPECT_EQ(crushed.model().GetCrushWorkUsed(0, 1000), 1000 - crushed.size);
  }
  MdlSpec flagged = Strip(6);
  flagged.parts[0].materials[0].flagWord = 0x8000;
  Crushed none(flagged);
  EXPECT_EQ(none.material().pieceCount, 0u) << "every vertex starts a strip: no triangle";
  // Strip starts close the triangle count: vertices 3 and 4 start a new strip.
  MdlSpec restarted = Strip(7);
  // A vertex marked 0x8000 completes no triangle. Vertices 0, 1, 3 and 4 are marked, which leaves
  // the triangles that end at 2, 5 and 6.
  restarted.parts[0].materials[0].flagList = {0x8000, 0x8000, 0, 0x8000, 0x8000, 0, 0};
  Crushed two(restarted);
  EXPECT_EQ(two.Lasts(), (std::vector<uint16_t>{2, 5, 6}));
}

TEST_F(CModelCrushTest, APreparedPartIsNotPreparedAgainAndOtherKindsHaveNoPieces) {
  Crushed crushed(Strip(5));
  CModel& m = crushed.model();
  EXPECT_EQ(m.CalcCrushWorkSize(0, 0), -1) << "prepared";
  EXPECT_EQ(m.CalcCrushWorkSize(1, 0), -1) << "no part 1";
  SMdlCrushMaterial* before = crushed.part().materials[0].crush;
  // A second setup must leave the pieces alone: its selection flags would otherwise ask for a
  // different set in the same memory.
  m.SetupCrush(crushed.work(), 0, 0x30000000);
  EXPECT_EQ(crushed.part().materials[0].crush, before);
  EXPECT_EQ(crushed.part().crushFlags, 0u);
  EXPECT_EQ(m.UpdateCrush(1), -1);
  m.ClearCrush(0);
  EXPECT_EQ(crushed.part().crushUsed, 0);
  EXPECT_EQ(crushed.part().materials[0].crush, nullptr) << "nothing points into the given-back work";
  EXPECT_EQ(crushed.part().crushOrigin.w, 1.0f);
  EXPECT_EQ(m.UpdateCrush(0), -1) << "not prepared";

  BuiltModel stage(Strip(5, "SCM "));
  // A stage part gives 0, as there is nothing to break apart, where a missing or prepared part
  // gives -1.
  EXPECT_EQ(stage.model.CalcCrushWorkSize(0, 0), 0);
  EXPECT_EQ(stage.model.UpdateCrush(0), 0);
}

TEST_F(CModelCrushTest, WithoutMovementTheFirstUpdateEndsTheBreakApart) {
  Crushed crushed(Strip(5));
  CModel& m = crushed.model();
  m.StartCrushParam(0, nullptr);
  const SMdlCrushParam& p = crushed.part().crushParams;
  EXPECT_EQ(p.delayMin, 0.0f);
  EXPECT_EQ(p.delayMax, 45.0f);
  EXPECT_EQ(p.lifeMin, 60.0f);
  EXPECT_EQ(p.lifeMax, 90.0f);
  EXPECT_EQ(p.groupSize, 16);
  EXPECT_EQ(crushed.part().crushFlags & MDL_CRUSH_OPTION_MASK, MDL_CRUSH_MOVE) << "the default block moves the pieces";

  // Without MDL_CRUSH_MOVE no piece has a life to run down, so the first update places the pieces
  // and goes straight to the done state.
  m.StartCrush(0, 0, MDL_CRUSH_GRAVITY, nullptr);
  EXPECT_EQ(m.UpdateCrush(0), 0);
  EXPECT_EQ(crushed.part().crushFlags & MDL_CRUSH_STATE_MASK, MDL_CRUSH_DONE);
  EXPECT_TRUE(crushed.part().flags & MDL_PART_CRUSH) << "the part keeps drawing its pieces";
  EXPECT_EQ(crushed.piece(0).current.m[3][0], 1.0f) << "centred on its triangle: (0 + 1 + 2) / 3";
  EXPECT_EQ(m.UpdateCrush(0), 0);
  // The reset makes the part draw whole again and puts its pieces back to the start state, ready
  // for another StartCrush.
  m.ResetCrush(0);
  EXPECT_FALSE(crushed.part().flags & MDL_PART_CRUSH);
  EXPECT_EQ(crushed.piece(2).state, MDL_PIECE_START);
}

TEST_F(CModelCrushTest, GroupsShareTheValuesOfTheirLastPieceAndEarlierPiecesUseZeroes) {
  Crushed crushed(Strip(11));  // nine pieces
  CModel& m = crushed.model();
  SMdlCrushParam param = kMdlCrushDefaultParam;
  param.groupSize = 3;
  m.StartCrush(0, 0, MDL_CRUSH_MOVE | MDL_CRUSH_GROUPS | MDL_CRUSH_DELAY, &param);
  // Runs alongside the shared generator. Each group draws twice, the life and then the delay, so
  // the expectations below must draw in that order.
  CMtRandom expected;
  expected.SetSeed(99);
  EXPECT_EQ(m.UpdateCrush(0), 9);
  float lives[9];
  float delays[9];
  for (int k = 0; k < 9; ++k) {
    lives[k] = crushed.piece(k).life;
    delays[k] = crushed.piece(k).countdown;
  }
  for (int k : {2, 5, 8}) {
    EXPECT_EQ(lives[k], 60.0f + expected.GetFloat() * 30.0f) << "piece " << k;
    EXPECT_EQ(delays[k], 0.0f + expected.GetFloat() * 45.0f) << "piece " << k;
    // Values are drawn when the last piece of a group is reached and are kept for the pieces after
    // it. Pieces 3 and 4 thus carry those of piece 2, and piece 5 draws anew. The index stays at 8
    // for the last piece.
    EXPECT_EQ(lives[k + 1 > 8 ? k : k + 1], lives[k]);
  }
  EXPECT_EQ(lives[0], 0.0f);
  EXPECT_EQ(lives[1], 0.0f);
  EXPECT_EQ(delays[1], 0.0f);
  EXPECT_EQ(lives[3], lives[2]);
  EXPECT_EQ(lives[4], lives[2]);
  // The group flies away from the start joint along its last piece's position: piece 2 is
  // centred on (3, 6, 9), pieces 0 and 1 on the group position before any draw (the origin).
  EXPECT_FLOAT_EQ(crushed.piece(3).velocity.y, 6.0f * 0.1f);
  EXPECT_EQ(crushed.piece(1).velocity.y, 0.0f);
  EXPECT_EQ(crushed.piece(0).state, MDL_PIECE_WAITING) << "a delay of 0";
  EXPECT_EQ(m.UpdateCrush(0), 9);
  EXPECT_EQ(crushed.piece(0).state, MDL_PIECE_MOVING);
  EXPECT_EQ(m.UpdateCrush(0), 9);
  EXPECT_EQ(crushed.piece(0).state, MDL_PIECE_DEAD | MDL_PIECE_HIDDEN) << "a life of 0 ends at the first move";
  // Pieces 0 and 1 died in the update before, which still counted them, so the drop from 9 to 7
  // shows one update later.
  EXPECT_EQ(m.UpdateCrush(0), 7) << "dead pieces do not count";
}

TEST_F(CModelCrushTest, MovingPiecesFallSpinBlinkAndDie) {
  Crushed crushed(Strip(3));  // one piece centred on (1, 2, 3)
  CModel& m = crushed.model();
  SMdlCrushParam param = kMdlCrushDefaultParam;
  // Equal limits take the chance out of the life. The first update sets the velocity, the next
  // three run the life from 3 down to 0, and the fifth finds no piece left.
  param.lifeMin = param.lifeMax = 3.0f;
  param.blinkStart = 2.0f;
  param.blinkPeriod = 1.0f;
  param.gravity = -0.5f;
  param.scaleXz = 0.5f;
  param.scaleY = 1.0f;
  // The origin lies straight below the centre of the piece, so the push has no x or z part and
  // only scaleY affects the speeds checked here.
  const FVECTOR origin{1.0f, 0.0f, 3.0f, 1.0f};
  m.StartCrushAt(0, &origin, MDL_CRUSH_MOVE | MDL_CRUSH_GRAVITY | MDL_CRUSH_DAMPING | MDL_CRUSH_BLINK | MDL_CRUSH_SPIN, &param);
  // A start from a point uses no joint, which -1 records.
  EXPECT_EQ(crushed.part().crushJoint, -1);
  EXPECT_TRUE(crushed.part().crushFlags & MDL_CRUSH_FROM_ORIGIN);
  SMdlCrushPiece& piece = crushed.piece(0);
  EXPECT_EQ(m.UpdateCrush(0), 1);
  EXPECT_FLOAT_EQ(piece.velocity.y, 0.2f) << "(2 - 0) x speed x 0.1";
  EXPECT_EQ(m.UpdateCrush(0), 1);
  EXPECT_FLOAT_EQ(piece.current.m[3][1], 2.2f);
  EXPECT_FLOAT_EQ(piece.velocity.y, 0.2f - 0.5f) << "damped by 1.0, then gravity";
  EXPECT_TRUE(piece.state & MDL_PIECE_HIDDEN) << "life 2: blinking starts, its countdown ran from 0";
  EXPECT_EQ(m.UpdateCrush(0), 1);
  EXPECT_FALSE(piece.state & MDL_PIECE_HIDDEN) << "one frame later";
  EXPECT_EQ(m.UpdateCrush(0), 1);
  EXPECT_EQ(piece.state, MDL_PIECE_DEAD | MDL_PIECE_HIDDEN);
  EXPECT_EQ(m.UpdateCrush(0), 0) << "all dead: done";
  EXPECT_EQ(crushed.part().crushFlags & MDL_CRUSH_STATE_MASK, MDL_CRUSH_DONE);
}

TEST_F(CModelCrushTest, BadParametersAreTakenSafely) {
  struct Case {
    int32_t group;
    float life;
  };
  // Group sizes below 1 could not divide the pieces into groups, and lives of 0 or less are over
  // at once; each row still has to come to an end.
  const Case cases[] = {{0, 10.0f}, {-4, 10.0f}, {3, -50.0f}, {1, 0.0f}};
  for (const Case& c : cases) {
    Crushed crushed(Strip(8));
    SMdlCrushParam param = kMdlCrushDefaultParam;
    param.groupSize = c.group;
    param.lifeMin = param.lifeMax = c.life;
    crushed.model().StartCrush(0, 0, MDL_CRUSH_MOVE | MDL_CRUSH_GROUPS | MDL_CRUSH_SPIN | MDL_CRUSH_BLINK, &param);
    int alive = crushed.model().UpdateCrush(0);
    // In a larger group piece 0 would have a life of 0, as no draw has been made yet. Here it is
    // the last of its own group and gets the value of the row.
    if (c.group < 1) {
      EXPECT_EQ(crushed.piece(0).life, c.life) << "a group of one: every piece draws its values";
    }
    // The limit of 20 updates turns a break-apart that never ends into a failed check instead of a
    // hang; a life of 10 fits well within it.
    for (int i = 0; i < 20 && alive > 0; ++i) alive = crushed.model().UpdateCrush(0);
    EXPECT_EQ(alive, 0) << c.group << " " << c.life;
  }
  Crushed crushed(Strip(5));
  // ChainSpec(1) gives the model a single joint, so joint 7 does not exist.
  crushed.model().StartCrush(0, 7, MDL_CRUSH_MOVE, nullptr);
  EXPECT_EQ(crushed.part().crushFlags & MDL_CRUSH_OPTION_MASK, 0u) << "a joint the model lacks starts nothing";
}

}  // namespace
