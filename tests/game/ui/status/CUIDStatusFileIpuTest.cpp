/*
 * Checks the page that plays an entry's movie under a title strip and a name strip. The fixture
 * installs a small stream, a content file that is no stream, and the layout and page records that
 * the page borrows. Open hands over an entry record with the message in its second word and the
 * content file in its third, then waits for step 2, in which the movie plays. Step 4 is the ended
 * state, reached by decide or by content that cannot be played.
 */
#include "game/ui/status/CUIDStatusFileIpu.h"

#include <gtest/gtest.h>

#include "game/ui/UIDCommon.h"
#include "high/model/CModel.h"
#include "tests/game/scene/StatusFixture.h"
#include "tests/support/AssertRecorder.h"
#include "formats/IpuStreamWriter.h"
#include "win32/WinStill.h"

namespace {

using Pad = test::MenuPad;
using Bytes = std::vector<uint8_t>;

class CUIDStatusFileIpuTest : public test::StatusFixture {
 protected:
  void SetUp() override {
    const Bytes textures = formats::SolidTexturePackage(1, 0x80808080);
    InstallStatus({
        {881, 0, formats::PackageOfItems(test::StatusLayouts({{1, 1}, {1, 1}, {1, 1}}, {{5, {20300}}, {6, {20301}}}))},
        {879, 0, formats::PackageOfItems({formats::LayoutModel(1, 2), textures})},
        {5600, 0, formats::PackageOfItems({formats::IpuStreamBytes(16, 16, 4, 64), textures})},
        {5601, 0, formats::PackageOfItems({Bytes(32, 0x11), textures})},
    });
    layout_ = gLoadCtrl.LoadFileById(881, 0, LANGUAGE_CURRENT);
    page_ = gLoadCtrl.LoadFileById(879, 0, LANGUAGE_CURRENT);
    RunFrames(3);
  }
  void TearDown() override {
    // The works end first because the pages use both records; only then may the records be
    // released.
    test::ScreenEnv::EndAllWorks();
    gLoadCtrl.ReleaseLoadOne(layout_);
    gLoadCtrl.ReleaseLoadOne(page_);
    test::StatusFixture::TearDown();
  }
  CUIDStatusFileIpu* Open(int content, int title, uint8_t category) {
    const int32_t record[4] = {0x00000000, title, content, 0};
    CUIDStatusFileIpu* page = CUIDStatusFileIpu::Create(layout_, page_, record, 0, category, 0);
    EXPECT_NE(page, nullptr);
    // The wait also ends when the content is refused, since step 4 is past 2 as well, and 20
    // frames bound it in any case.
    for (int i = 0; i < 20 && page->mStep[0] < 2; ++i) RunFrames(1);
    env_.TakeSounds();
    return page;
  }

  SLoadOne* layout_ = nullptr;
  SLoadOne* page_ = nullptr;
};

TEST_F(CUIDStatusFileIpuTest, ThePagePlaysItsEntryUntilDecideAndStillUpdatesOnThatFrame) {
  CUIDStatusFileIpu* page = Open(5600, 20300, 2);
  ASSERT_EQ(page->mStep[0], 2);
  const SMdlPart* strip = page->GetTitleStrip().GetModel()->GetPart(1);
  ASSERT_GT(strip->materialCount, 0u);
  // The whole texture is 4096 high in these units, so an eighth is 512 and category 2 starts at 2
  // * 512 = 1024.
  EXPECT_EQ(strip->materials[0].v, 1024) << "category 2: two eighths of the texture down";
  EXPECT_EQ(page->GetNameStrip().GetModel()->GetPart(0)->materials[0].v, 0) << "name row 0";
  EXPECT_EQ(page->GetMovie().interval, 3);
  EXPECT_EQ(page->GetQuadMatrix().m[3][0], 92.0f);
  EXPECT_EQ(page->GetQuadMatrix().m[0][0], 0.696f);
  EXPECT_FALSE(test::ScreenEnv::Drawn(page)) << "nothing on the frame the movie opens";
  RunFrames(1);
  EXPECT_TRUE(test::ScreenEnv::Drawn(page));
  // With an interval of 3 the frame number need not change from one screen frame to the next, so
  // the countdown is compared along with it.
  const std::pair<int, int> movie{page->GetMovie().frame, page->GetMovie().countdown};
  menuPad_.Hold(Pad::DECIDE, true);
  RunFrames(1);
  menuPad_.Hold(Pad::DECIDE, false);
  EXPECT_NE((std::pair<int, int>{page->GetMovie().frame, page->GetMovie().countdown}), movie) << "the movie ran on";
  EXPECT_TRUE(test::ScreenEnv::Drawn(page)) << "the decide frame still draws";
  EXPECT_EQ(env_.TakeSoundNumbers(), std::vector<int>{3});
  RunFrames(2);
  EXPECT_EQ(page->GetResult(), 2);
  EXPECT_EQ(page->mStep[0], 4);
}

TEST_F(CUIDStatusFileIpuTest, AContentThatIsNoMovieClosesThePageQuietly) {
  struct Case {
    const char* name;
    int content;
  } cases[] = {{"no stream magic", 5601}, {"no content file", 5999}};
  for (const Case& c : cases) {
    AssertRecorder asserts;
    CUIDStatusFileIpu* page = Open(c.content, -1, 0);
    RunFrames(3);
    EXPECT_EQ(page->GetResult(), 2) << c.name;
    EXPECT_EQ(page->mStep[0], 4) << c.name;
    EXPECT_FALSE(test::ScreenEnv::Drawn(page)) << c.name;
    // Only asserts from this page count against the case; one raised elsewhere over the content
    // file would not.
    EXPECT_FALSE(asserts.From("game/CUIDStatusFileIpu")) << c.name;
    page->RequestKill();
    RunFrames(2);
  }
}

}  // namespace
