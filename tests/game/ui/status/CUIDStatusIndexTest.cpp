/*
 * Checks the five-entry index page of CUIDStatusIndex: highlight, wrapping cursor, refused
 * entries, results and the behaviour after a failed set-up. Entries count from 1, and the same
 * number selects an entry's model part, label bone, icon bone and bit in mEnabled. Open runs the
 * first frame and drops its sounds; the tests then press buttons and read the cursor, the result
 * and the sounds. System data that shapes the page has to be set before Open, and TearDown resets
 * it.
 */
#include "game/ui/status/CUIDStatusIndex.h"

#include <gtest/gtest.h>

#include "game/core/CSystemData.h"
#include "game/ui/UIDCommon.h"
#include "high/model/CModel.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/LayoutRecord.h"
#include "tests/support/MenuPad.h"
#include "rigs/ModelFixture.h"
#include "tests/support/ScreenEnv.h"

namespace {

using Pad = test::MenuPad;
using Bytes = std::vector<uint8_t>;

// Five layouts: model chunk 2i, textures chunk 2i + 1; the labels with 7 joints and the icons with
// 8, six parts each.
std::vector<Bytes> IndexChunks(int labelJoints = 7) {
  std::vector<Bytes> chunks;
  for (int i = 0; i < 5; ++i) {
    // Only the label layout takes the parameter, so a test can make that one layout unfit while
    // the other four stay as they are.
    const int joints = i == 1 ? labelJoints : i == 4 ? 8 : 1;
    chunks.push_back(formats::LayoutModel(joints, i == 1 || i == 4 ? 6 : 1));
    chunks.push_back(formats::SolidTexturePackage(1, 0x80808080));
  }
  return chunks;
}

class CUIDStatusIndexTest : public ::testing::Test {
 protected:
  void TearDown() override { gSystemData = CSystemData(); }

  CUIDStatusIndex* Open(int cursor) {
    CUIDStatusIndex* index = CUIDStatusIndex::Create(file_.get(), nullptr, cursor);
    EXPECT_NE(index, nullptr);
    pad.Frame();
    env.TakeSounds();
    return index;
  }
  static uint32_t Colour(CUIDStatusIndex* index, int part) {
    const int32_t* c = index->GetLayout(1).GetModel()->GetPart(part)->color;
    // Packs the first channel into the low byte, so 0x404080 means 128, 64, 64 in array order.
    return static_cast<uint32_t>(c[0] | c[1] << 8 | c[2] << 16);
  }
  static std::pair<float, float> Scale(CBone* bone) {
    return {bone->CurveValue(BONE_CURVE_SX), bone->CurveValue(BONE_CURVE_SY)};
  }

  test::ScreenEnv env;
  Pad pad{env};
  test::LayoutRecord file_{IndexChunks()};
};

TEST_F(CUIDStatusIndexTest, TheEntryUnderTheCursorIsLitAndEnlargedOnTheFirstDrawnFrame) {
  CUIDStatusIndex* index = Open(4);
  EXPECT_TRUE(test::ScreenEnv::Drawn(index));
  // Bits 1 to 5 are set, one for each entry; bit 0 belongs to none.
  EXPECT_EQ(index->mEnabled, 0x3E);
  for (int entry = 1; entry <= 5; ++entry) {
    const bool lit = entry == 4;
    EXPECT_EQ(Colour(index, entry), lit ? 0xC0C0C0u : 0x404040u) << entry;
    const std::pair<float, float> scale = lit ? std::pair{1.2f, 1.5f} : std::pair{1.0f, 1.0f};
    EXPECT_EQ(Scale(index->GetLabelBone(entry)), scale) << entry;
    EXPECT_EQ(Scale(index->GetIconBone(entry)), scale) << entry;
  }
  EXPECT_FALSE(index->GetLayout(4).GetModel()->IsPartVisible(0));
  EXPECT_EQ(index->GetResult(), 0);
}

TEST_F(CUIDStatusIndexTest, TheCursorWrapsBothWaysWithTheShoulderButtonsToo) {
  CUIDStatusIndex* index = Open(5);
  // DOWN and R2 step forward and L2 and UP step back, so the cursor crosses the 5 to 1 boundary
  // twice each way.
  pad.Press(Pad::DOWN);
  EXPECT_EQ(index->GetCursor(), 1);
  pad.Press(Pad::L2);
  EXPECT_EQ(index->GetCursor(), 5);
  pad.Press(Pad::R2);
  EXPECT_EQ(index->GetCursor(), 1);
  pad.Press(Pad::UP);
  EXPECT_EQ(index->GetCursor(), 5);
  EXPECT_EQ(env.TakeSoundNumbers(), (std::vector<int>{2, 2, 2, 2}));
  pad.Press(Pad::DECIDE);
  EXPECT_EQ(index->GetResult(), 1) << "entry 5 leaves the menu";
  EXPECT_EQ(index->GetCursor(), 5);
  EXPECT_EQ(env.TakeSoundNumbers(), std::vector<int>{4});
}

TEST_F(CUIDStatusIndexTest, InTheMission21ModeItemsAndMapAreRefused) {
  gSystemData.SetU8(SYSTEM_DATA_PALACE_MODE, 1);
  CUIDStatusIndex* index = Open(1);
  // 0x34 is 0x3E without bits 1 and 3, so entries 2, 4 and 5 remain.
  EXPECT_EQ(index->mEnabled, 0x34);
  // A disabled entry keeps more of its first channel than of the other two: 64, 32, 32 when unlit
  // and twice that when lit.
  EXPECT_EQ(Colour(index, 1), 0x404080u) << "lit and disabled";
  EXPECT_EQ(Colour(index, 3), 0x202040u) << "disabled";
  // The cursor may rest on a disabled entry. DECIDE on 1 is refused with sound 19, two moves lead
  // to 3, and DECIDE is refused there too, with the result still 0.
  pad.Press(Pad::DECIDE);
  pad.Press(Pad::DOWN);
  pad.Press(Pad::DOWN);
  pad.Press(Pad::DECIDE);
  EXPECT_EQ(index->GetCursor(), 3);
  EXPECT_EQ(index->GetResult(), 0);
  EXPECT_EQ(env.TakeSoundNumbers(), (std::vector<int>{19, 2, 2, 19}));
  pad.Press(Pad::CANCEL);
  EXPECT_EQ(index->GetResult(), 2);
  EXPECT_EQ(env.TakeSoundNumbers(), std::vector<int>{3});
}

TEST_F(CUIDStatusIndexTest, AFailedSetUpStaysUndrawnWithResultBackUntilRemoved) {
  test::LayoutRecord broken(IndexChunks(9));  // more label joints than bones
  CUIDStatusIndex* index = CUIDStatusIndex::Create(broken.get(), nullptr, 1);
  AssertRecorder asserts;
  pad.Frames(3);
  EXPECT_TRUE(asserts.From("game/CUIDStatusIndex"));
  EXPECT_EQ(index->GetResult(), 2);
  EXPECT_FALSE(test::ScreenEnv::Drawn(index));
  // The failed page does not remove itself. It stays in the work list with result 2 until its
  // owner asks for the kill, which the two frames below carry out.
  EXPECT_EQ(index->GetLifeState(), WORK_STATE_RUNNING);
  index->RequestKill();
  pad.Frames(2);
  EXPECT_EQ(test::ScreenEnv::Count(UID_WORK_LIST), 0);
}

}  // namespace
