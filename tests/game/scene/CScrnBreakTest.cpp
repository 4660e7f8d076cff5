/*
 * Drives a game world's screen break frame by frame and checks what it does at each stage. Each
 * test loads a built package into the stay slot and then calls PrepareBreak, which makes the work
 * and leaves it waiting. StartBreak lets the frames carry it through cracking, holding and falling
 * to done. Timing, crack count, crack placement and sounds are read from the world's break control
 * and the recorded sounds. The random generator is seeded before a break is prepared wherever the
 * test repeats over seeds.
 */
#include "game/scene/CScrnBreak.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "game/core/CGameW.h"
#include "game/core/CLoadCtrl.h"
#include "high/work/CMtRandom.h"
#include "low/CriAdx.h"
#include "low/GraphCVram.h"
#include "low/GraphEnv.h"
#include "mw/MSE/MseGrm.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/LayoutRecord.h"
#include "rigs/ModelFixture.h"
#include "tests/support/ScreenEnv.h"

namespace {

using formats::Bytes;

// A game world whose stay slot 2 holds the package.
class ScrnBreakTest : public ::testing::Test {
 protected:
  // The slot keeps a pointer to the descriptor inside package_, while the memory itself moves into
  // the slot. package_ must therefore stay alive as long as the slot is in use, and a second Load
  // destroys the earlier descriptor.
  void Load(const std::vector<Bytes>& chunks) {
    package_ = std::make_unique<test::LayoutRecord>(chunks, 920);
    SLoadOne* slot = gLoadCtrl.GetLoadOne(LD_KIND_STAY, 2);
    slot->desc = &package_->desc;
    slot->data = package_->record.data;
    slot->memory.MoveFrom(package_->record.memory);
    slot->state = LD_STATE_LOADED;
  }
  // The break is removed first and given two frames to leave the work list. Only then is the
  // package its layers were made from released.
  void TearDown() override {
    gameW_.RemoveBreak();
    env_.Frames(2);
    gLoadCtrl.ReleaseLoadOne(gLoadCtrl.GetLoadOne(LD_KIND_STAY, 2));
  }
  // Frames until the break reaches the step (at most `limit`); the frames run.
  int RunUntil(uint8_t step, int limit = 400) {
    int frames = 0;
    // A break already at the step gives 0. One that never gets there gives the limit, so the
    // result serves both as a duration and as a timeout.
    while (gameW_.mBreakCtrl.step != step && frames < limit) {
      env_.Frame();
      ++frames;
    }
    return frames;
  }

  // Members are destroyed in reverse order, so the world goes before the package and the
  // environment goes last.
  test::ScreenEnv env_;
  std::unique_ptr<test::LayoutRecord> package_;
  CGameW gameW_;
};

TEST_F(ScrnBreakTest, CrackCountsComeFromTheTypeRowAndTheFirstCrackIsCentred) {
  Load(formats::ScreenBreakChunks());
  struct Case {
    int type;
    std::set<int> counts;  // base count plus each of the row's four added counts
  };
  const Case cases[] = {{0, {8, 7, 6, 1}}, {3, {18, 16, 14, 11}}};
  for (const Case& c : cases) {
    std::set<int> seen;
    for (uint32_t seed = 1; seed <= 48; ++seed) {
      gMtRandom.SetSeed(seed);
      ASSERT_TRUE(gameW_.PrepareBreak(c.type)) << c.type;
      gameW_.StartBreak();
      // Drops sounds left from the previous seed, so that the count of sound 30 below belongs to
      // this run alone.
      env_.TakeSounds();
      // The first crack: the crack layer at the centre, three times its base size.
      env_.Frame();
      for (int frame = 0; frame < 20 && gameW_.mBreakCtrl.crack == 0; ++frame) env_.Frame();
      ASSERT_EQ(gameW_.mBreakCtrl.crack, 1) << "seed " << seed;
      const FMATRIX& crack = gameW_.mBreakCtrl.work->GetCrackMatrix();
      EXPECT_FLOAT_EQ(crack.m[0][0], 1.23f * 3.0f) << "seed " << seed;
      EXPECT_FLOAT_EQ(crack.m[1][1], 1.42f * 3.0f) << "seed " << seed;
      EXPECT_FLOAT_EQ(crack.m[2][2], 1.0f) << "seed " << seed;
      EXPECT_FLOAT_EQ(crack.m[3][0], 0.0f) << "seed " << seed;
      EXPECT_FLOAT_EQ(crack.m[3][1], -35.0f) << "seed " << seed;
      RunUntil(SCRN_BREAK_HOLD);
      const int count = gameW_.mBreakCtrl.crackCount;
      EXPECT_TRUE(c.counts.count(count) == 1) << "type " << c.type << " seed " << seed << ": " << count << " cracks";
      const std::vector<int> sounds = env_.TakeSoundNumbers(SND_BANK_ENEMY);
      EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 30), count) << "a sound a crack";
      seen.insert(count);
    }
    // Equality works both ways: no count outside the row appeared, and the 48 seeds between them
    // reached each one.
    EXPECT_EQ(seen, c.counts) << "type " << c.type << ": every added count is reached";
  }
}

TEST_F(ScrnBreakTest, CracksComeAtTheRowsIntervalsAndLandInTheirQuarterAtTheRowsScale) {
  Load(formats::ScreenBreakChunks());
  struct Case {
    int type;
    int firstInterval, laterInterval;  // frames, while the current crack is at most half the count / after
    float oddScale;
  };
  const Case cases[] = {{0, 6, 5, 2.0f}, {1, 5, 4, 2.0f}, {2, 5, 4, 2.5f}, {3, 4, 3, 2.5f}};
  // Each crack's offset: base + (random AND mask) - mask / 2, by crack number mod 4.
  struct Offset {
    int xBase, xMask, yBase, yMask;
  };
  const Offset offsets[4] = {{-128, 245, -64, 115}, {128, 245, -64, 115}, {-128, 245, 64, 115}, {128, 245, 64, 115}};
  for (const Case& c : cases) {
    for (uint32_t seed = 1; seed <= 4; ++seed) {
      gMtRandom.SetSeed(seed);
      ASSERT_TRUE(gameW_.PrepareBreak(c.type));
      gameW_.StartBreak();
      env_.Frame();  // the start is seen: the count is chosen
      ASSERT_EQ(gameW_.mBreakCtrl.step, SCRN_BREAK_CRACK);
      const int count = gameW_.mBreakCtrl.crackCount;
      for (int crack = 0; crack < count; ++crack) {
        // The timer runs one a frame and the crack comes when it exceeds the interval.
        const int interval = crack <= count / 2 ? c.firstInterval : c.laterInterval;
        // The step is not HOLD until the last crack, so the limit ends the run for the earlier
        // ones. For type 0 with 8 cracks, cracks 0 to 4 have interval 6 and take 7 frames each,
        // and cracks 5 to 7 have interval 5 and take 6.
        const int frames = RunUntil(SCRN_BREAK_HOLD, interval + 1);
        ASSERT_EQ(gameW_.mBreakCtrl.crack, crack + 1) << "type " << c.type << " crack " << crack;
        EXPECT_EQ(frames, interval + 1) << "type " << c.type << " crack " << crack;
        const FMATRIX& matrix = gameW_.mBreakCtrl.work->GetCrackMatrix();
        const float scale = crack % 2 == 0 ? 3.0f : c.oddScale;
        EXPECT_FLOAT_EQ(matrix.m[0][0], 1.23f * scale) << "type " << c.type << " crack " << crack;
        EXPECT_FLOAT_EQ(matrix.m[1][1], 1.42f * scale) << "type " << c.type << " crack " << crack;
        // The first crack is centred and has no random offset to check.
        if (crack == 0) continue;
        const Offset& o = offsets[crack % 4];
        // Undoes the offset formula to recover the masked random value. For crack 1 the base is
        // 128 and half the mask is 122, so x runs from 6 to 251; 6 gives back 0 and 251 gives back
        // 245. The y line first adds 35 to cancel the layer's own vertical shift.
        const int x = static_cast<int>(matrix.m[3][0]) - o.xBase + o.xMask / 2;
        const int y = static_cast<int>(matrix.m[3][1] + 35.0f) - o.yBase + o.yMask / 2;
        // A bit outside the mask means the value could not have come from it. An x of 252 would
        // give 246, whose bit 1 is clear in 245, and a negative value fails through its high bits.
        EXPECT_EQ(x & ~o.xMask, 0) << "type " << c.type << " crack " << crack << ": x " << matrix.m[3][0];
        EXPECT_EQ(y & ~o.yMask, 0) << "type " << c.type << " crack " << crack << ": y " << matrix.m[3][1];
      }
      EXPECT_EQ(gameW_.mBreakCtrl.step, SCRN_BREAK_HOLD) << "type " << c.type;
    }
  }
}

TEST_F(ScrnBreakTest, TheCrackedPictureFallsAwayThenTheResultMusicStartsAndTheBreakIsDone) {
  Load(formats::ScreenBreakChunks());
  EXPECT_TRUE(gameW_.IsBreakDone()) << "no break runs";
  ASSERT_TRUE(gameW_.PrepareBreak(2));
  EXPECT_EQ(test::ScreenEnv::Count(CScrnBreak::LIST), 1);
  env_.Frames(3);
  EXPECT_EQ(gameW_.mBreakCtrl.step, SCRN_BREAK_WAIT) << "waits for the start";
  EXPECT_FALSE(gameW_.IsBreakDone());
  gameW_.StartBreak();
  RunUntil(SCRN_BREAK_HOLD);
  env_.TakeSounds();
  // The cracked picture stands 60 frames.
  EXPECT_EQ(RunUntil(SCRN_BREAK_FALL), 61);
  // The sounds were emptied when the hold began, so this must be the only enemy-bank sound up to
  // the start of the fall.
  EXPECT_EQ(env_.TakeSoundNumbers(SND_BANK_ENEMY), std::vector<int>{34});
  EXPECT_EQ(gCriAdx.GetStream(0).GetStreamNo(), 103);
  // Type 2 plays motion 2 (8 frames) on both layers.
  EXPECT_FALSE(gameW_.IsBreakDone());
  const int fall = RunUntil(SCRN_BREAK_DONE);
  EXPECT_GE(fall, 8);
  EXPECT_LE(fall, 9);
  EXPECT_TRUE(gameW_.IsBreakDone());
  EXPECT_EQ(gameW_.mBreakCtrl.start, 0);
  env_.Frame();
  EXPECT_FALSE(test::ScreenEnv::Drawn(gameW_.mBreakCtrl.work)) << "no draw once done";

  // The next use starts from the beginning with the same work.
  CScrnBreak* work = gameW_.mBreakCtrl.work;
  // Preparing again reuses the existing work and makes the break count as not done at once, before
  // it is started.
  ASSERT_TRUE(gameW_.PrepareBreak(0));
  EXPECT_EQ(gameW_.mBreakCtrl.work, work);
  EXPECT_FALSE(gameW_.IsBreakDone());
  gameW_.StartBreak();
  // RunUntil returns 400 on a timeout, so a smaller result proves that the break finished.
  EXPECT_LT(RunUntil(SCRN_BREAK_DONE), 400);

  gameW_.RemoveBreak();
  EXPECT_TRUE(gameW_.IsBreakDone());
  env_.Frames(2);
  EXPECT_EQ(test::ScreenEnv::Count(CScrnBreak::LIST), 0);
}

TEST_F(ScrnBreakTest, EveryLayerShowsTheDisplayedFrame) {
  Load(formats::ScreenBreakChunks());
  ASSERT_TRUE(gameW_.PrepareBreak(0));
  CScrnBreak* work = gameW_.mBreakCtrl.work;
  for (int layer = 0; layer < CScrnBreak::LAYER_NUM; ++layer) {
    const CModel* model = work->GetLayer(layer).GetModel();
    // Guards the read of the first texture entry below.
    ASSERT_GT(model->mTextureNum, 0) << layer;
    // A 32-bit picture without a colour table at the shown buffer: the device draws such a
    // texture from the captured last picture.
    const SVramTex* texture = model->mpTexRegs[0].texture;
    ASSERT_NE(texture, nullptr) << layer;
    EXPECT_EQ(texture->clutFormat, -1) << layer;
    EXPECT_EQ(texture->base, GraphGetDisplayBase(1)) << layer;
    EXPECT_EQ(texture->width, gGraphEnv.width) << layer;
  }
}

TEST_F(ScrnBreakTest, APackageThatCannotMakeItsLayersMakesNoBreak) {
  struct Case {
    const char* name;
    std::vector<Bytes> chunks;
    int line;
  };
  std::vector<Bytes> noCrackModel = formats::ScreenBreakChunks();
  noCrackModel[1] = Bytes{};
  std::vector<Bytes> noPicture = formats::ScreenBreakChunks();
  noPicture[7] = Bytes{};
  const Case cases[] = {
      {"no crack model", noCrackModel, 193},
      {"41 crack parts", formats::ScreenBreakChunks(41), 200},
      {"no picture model", noPicture, 248},
  };
  for (const Case& c : cases) {
    Load(c.chunks);
    // The previous round released its package, so the world's data pointer is cleared rather than
    // carried into this one.
    gameW_.mpBreakData = nullptr;
    AssertRecorder asserts;
    EXPECT_FALSE(gameW_.PrepareBreak(1)) << c.name;
    EXPECT_TRUE(asserts.Saw("false")) << c.name;
    bool line = false;
    // Other assertions may be recorded as well, so it is enough that one report carries the
    // expected line.
    for (const auto& report : asserts.reports) line = line || report.line == c.line;
    EXPECT_TRUE(line) << c.name;
    EXPECT_EQ(test::ScreenEnv::Count(CScrnBreak::LIST), 0) << c.name;
    EXPECT_TRUE(gameW_.IsBreakDone()) << c.name << ": nothing to wait for";
    // Starting with no break made must pass without harm.
    gameW_.StartBreak();
    // Empties the slot before the next Load replaces the descriptor it points to.
    gLoadCtrl.ReleaseLoadOne(gLoadCtrl.GetLoadOne(LD_KIND_STAY, 2));
  }
}

}  // namespace
