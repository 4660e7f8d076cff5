/*
 * Checks the alpha a staff roll picture draws with, frame by frame, from fade-in through hold to
 * fade-out. Run records one number per frame, and the tests compare that list with one built from
 * FadeIn, full-alpha hold frames and FadeOut. The holds of 0 or more tested here end by
 * themselves, while a hold of -1 lasts until RequestClose. The last test covers a picture that
 * ends in its first frame because its model cannot be set.
 */
#include "game/ui/front/CUIDStaffRoll.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/AssertRecorder.h"
#include "tests/support/LayoutRecord.h"
#include "rigs/ModelFixture.h"
#include "formats/ResultScreenFiles.h"
#include "tests/support/ScreenEnv.h"

namespace {

class CUIDStaffRollTest : public ::testing::Test {
 protected:
  void TearDown() override { test::ScreenEnv::EndAllWorks(); }
  // The alpha the layout draws with each frame (-1 full, without the override) until the end.
  std::vector<int> Run(CUIDStaffRoll* picture, int limit, int closeAt = -1) {
    std::vector<int> alphas;
    for (int frame = 0; frame < limit && !picture->IsEnd(); ++frame) {
      // The request is made before the frame runs, so closeAt 0 already acts on the first recorded
      // frame. The default of -1 matches no frame.
      if (frame == closeAt) picture->RequestClose();
      env.Frame();
      const SMdlPart* part = picture->GetLayout().GetModel()->GetPart(0);
      // -2 marks the frame on which the picture ended. It is tested first, so the part's flags and
      // alpha do not count on that frame.
      alphas.push_back(picture->IsEnd() ? -2 : (part->flags & MDL_PART_SEMI) != 0 ? part->alpha : -1);
    }
    return alphas;
  }
  // 8, 12 ... 60 on the first fourteen frames, then full.
  static std::vector<int> FadeIn() {
    std::vector<int> alphas;
    for (int a = 8; a <= 60; a += 4) alphas.push_back(a);
    alphas.push_back(-1);
    return alphas;
  }
  // 64 on the frame the hold ends, then 60 ... 4, then the end.
  static std::vector<int> FadeOut() {
    std::vector<int> alphas;
    for (int a = 64; a >= 4; a -= 4) alphas.push_back(a);
    alphas.push_back(-2);
    return alphas;
  }

  test::ScreenEnv env;
  test::LayoutRecord file_{formats::SingleLayoutChunks()};
};

TEST_F(CUIDStaffRollTest, FadesInHoldsItsFramesAndFadesOut) {
  // The fraction of a hold is dropped: 2.5 gives 15 fade-in entries, 2 held ones and 17 for the
  // fade-out, 34 in all.
  struct Case {
    float hold;
    int holdFrames;  // full frames between the fades
  } const cases[] = {{0.0f, 0}, {2.5f, 2}, {10.0f, 10}};
  for (const Case& c : cases) {
    test::LayoutRecord file(formats::SingleLayoutChunks());
    CUIDStaffRoll* picture = CUIDStaffRoll::Create(file.get(), c.hold, 7);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetTag(), 7);
    std::vector<int> expected = FadeIn();
    expected.insert(expected.end(), static_cast<size_t>(c.holdFrames), -1);
    const std::vector<int> out = FadeOut();
    expected.insert(expected.end(), out.begin(), out.end());
    EXPECT_EQ(Run(picture, 200), expected) << c.hold;
    EXPECT_FALSE(test::ScreenEnv::Drawn(picture)) << "the ended picture draws nothing";
    picture->RequestKill();
    env.Frames(2);
    EXPECT_EQ(file.get()->state, LD_STATE_FREE) << c.hold << ": the picture released its file";
  }
}

TEST_F(CUIDStaffRollTest, AnOpenHoldLastsUntilTheCloseRequest) {
  CUIDStaffRoll* picture = CUIDStaffRoll::Create(file_.get(), -1.0f, 1);
  std::vector<int> alphas = Run(picture, 100);
  EXPECT_EQ(alphas.size(), 100u);
  EXPECT_EQ(alphas.back(), -1) << "held";
  // Run counts from 0 again, so the request comes before the first frame of this second call.
  alphas = Run(picture, 100, 0);
  // Hold 1 after the request: one full frame at 0, then the fade-out.
  std::vector<int> expected{-1};
  const std::vector<int> out = FadeOut();
  expected.insert(expected.end(), out.begin(), out.end());
  EXPECT_EQ(alphas, expected);

  // Closed during the fade-in: full alpha, one frame held, then out.
  test::LayoutRecord file(formats::SingleLayoutChunks());
  CUIDStaffRoll* early = CUIDStaffRoll::Create(file.get(), -1.0f, 1);
  // Frames 0 to 2 record 8, 12 and 16 before the request. The fade-in still runs on to full alpha
  // instead of turning back.
  alphas = Run(early, 200, 3);
  expected = FadeIn();
  expected.push_back(-1);
  expected.insert(expected.end(), out.begin(), out.end());
  EXPECT_EQ(alphas, expected);
  test::ScreenEnv::EndAllWorks();
}

TEST_F(CUIDStaffRollTest, APictureWhoseModelCannotBeSetEndsAtOnceUndrawn) {
  test::LayoutRecord file({formats::Bytes(8, 0), formats::ScreenTexture()});
  CUIDStaffRoll* picture = CUIDStaffRoll::Create(file.get(), 10.0f, 0);
  AssertRecorder asserts;
  env.Frame();
  EXPECT_TRUE(asserts.Saw("false"));
  EXPECT_TRUE(picture->IsEnd());
  EXPECT_FALSE(test::ScreenEnv::Drawn(picture));
  test::ScreenEnv::EndAllWorks();
}

}  // namespace
