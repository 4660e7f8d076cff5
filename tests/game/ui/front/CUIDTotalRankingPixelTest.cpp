// The total ranking drawn by the real rendering layer, headless, and read back: each rank letter
// shows the cell of its rank from the letters' picture.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/core/CSystemData.h"
#include "game/ui/front/CUIDTotalRanking.h"
#include "gs/GsDevice.h"
#include "gs/GsLayer.h"
#include "low/EngineDma.h"
#include "low/GraphEnv.h"
#include "tests/support/GsTestDevice.h"
#include "tests/support/LayoutRecord.h"
#include "rigs/ModelFixture.h"
#include "formats/ResultScreenFiles.h"
#include "tests/support/ScreenEnv.h"
#include "formats/Tim2Writer.h"

namespace {

constexpr int WIDTH = 640;
// The letters of row 1: twenty 20-unit quads, 24 apart, from x = -228, on the centre line.
constexpr float kLetterX0 = -228.0f;
constexpr float kLetterSpacing = 24.0f;

int ScreenX(float x) { return static_cast<int>((256.0f + x) * 640.0f / 512.0f); }

// A 16 x 16 picture (4-bit, sixteen colours) in six regions: columns 10 to 15 are red 0x60 and
// the others red 0x10; rows 10 to 12 are green 0x38, rows 13 to 15 green 0x60 and the others green
// 0x10. A letter's centre samples the picture at 0.5 + its texture window: column 8 or 11, row 8,
// 11 or 14.
constexpr int kRed[2] = {0x10, 0x60};
constexpr int kGreen[3] = {0x10, 0x38, 0x60};
int Region(int column, int row) { return (column >= 10 ? 1 : 0) + 2 * (row >= 13 ? 2 : row >= 10 ? 1 : 0); }

formats::Bytes CellPicture() {
  formats::Tim2Spec picture;
  picture.imageType = 4;
  picture.clutType = 3;
  picture.clutColours = 16;
  picture.width = 16;
  picture.height = 16;
  for (int r = 0; r < 16; ++r) {
    for (int c = 0; c < 16; c += 2) {
      picture.image.push_back(static_cast<uint8_t>(Region(c, r) | Region(c + 1, r) << 4));
    }
  }
  for (int i = 0; i < 16; ++i) {
    const int red = i < 6 ? kRed[i % 2] : 0;
    const int green = i < 6 ? kGreen[i / 2] : 0;
    picture.clut.insert(picture.clut.end(), {static_cast<uint8_t>(red), static_cast<uint8_t>(green), 0, 0x80});
  }
  formats::PtxSpec package;
  package.pictures.push_back(formats::WriteTim2(picture));
  return formats::WritePtx(package);
}

class CUIDTotalRankingPixelTest : public GsDeviceTest {
 protected:
  void SetUp() override {
    GsDeviceTest::SetUp();
    env = std::make_unique<test::ScreenEnv>();
    Gs_RenderFrame();
  }
  void TearDown() override {
    env.reset();
    GsDeviceTest::TearDown();
  }
  std::vector<uint32_t> Frame() {
    Gs_BeginFrame();
    env->Frame();
    DmaUpdate();
    Gs_RenderFrame();
    return ReadBackBuffer();
  }
  std::unique_ptr<test::ScreenEnv> env;
};

TEST_F(CUIDTotalRankingPixelTest, EachLetterShowsItsRanksCell) {
  for (int row = 0; row < 6; ++row) {
    for (int mission = 1; mission <= 20; ++mission) gSystemData.SetU8(SYSTEM_DATA_RESULTS + 21 * row + mission, 0xff);
  }
  // Row 1 (always shown), missions 1 to 6 at ranks 0 to 5.
  for (int rank = 0; rank <= 5; ++rank) gSystemData.SetU8(SYSTEM_DATA_RESULTS + 21 + rank + 1, static_cast<uint8_t>(rank));
  std::vector<formats::Bytes> chunks = formats::RankingChunks();
  // Everything but the letters away from their row, below the centre line.
  const formats::Bytes elsewhere = formats::WriteModel(formats::LayoutModelSpec(1, 20, 8.0f, -200.0f, -150.0f, 20.0f)).bytes;
  for (int model : {1, 3, 5, 7, 8, 9, 11, 12, 14, 16, 18, 19, 20, 21}) chunks[static_cast<size_t>(model)] = elsewhere;
  chunks[17] = formats::WriteModel(formats::LayoutModelSpec(1, 20, 20.0f, kLetterX0, 0.0f, kLetterSpacing)).bytes;
  chunks[15] = CellPicture();
  test::LayoutRecord file(chunks);
  CUIDTotalRanking* screen = CUIDTotalRanking::Create(file.get(), 0);
  ASSERT_NE(screen, nullptr);
  std::vector<uint32_t> pixels = Frame();
  pixels = Frame();
  // The letter cells (u, v in 4096ths) of ranks 0 to 5: 768 moves the sample three texels on,
  // 1536 six. The texels are drawn at twice their level (the neutral part colour).
  const int cell[6][2] = {{0, 1536}, {768, 768}, {0, 768}, {768, 0}, {0, 0}, {768, 1536}};
  for (int rank = 0; rank <= 5; ++rank) {
    const int x = ScreenX(kLetterX0 + kLetterSpacing * static_cast<float>(rank));
    const uint32_t pixel = At(pixels, x, 240, WIDTH);
    const int column = 8 + 16 * cell[rank][0] / 4096;
    const int row = 8 + 16 * cell[rank][1] / 4096;
    const int region = Region(column, row);
    EXPECT_NEAR(static_cast<int>(pixel >> 16 & 0xFF), 2 * kRed[region % 2], 8) << "rank " << rank << std::hex << " " << pixel;
    EXPECT_NEAR(static_cast<int>(pixel >> 8 & 0xFF), 2 * kGreen[region / 2], 8) << "rank " << rank << std::hex << " " << pixel;
  }
  // Missions 7 to 20 have no rank: their letters are not drawn.
  EXPECT_EQ(At(pixels, ScreenX(kLetterX0 + kLetterSpacing * 10.0f), 240, WIDTH) & 0xFFFFFF, 0u);
  test::ScreenEnv::EndAllWorks();
}

}  // namespace
