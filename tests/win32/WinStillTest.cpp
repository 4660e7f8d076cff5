/*
 * Checks the loading and drawing of still pictures. A number is looked up in a text table, the
 * name found there leads to a bitmap under mov/ipu, and its pixels end in one shared image that
 * WinStillGetState exposes. The first fixture tests the loading without a graphics device: which
 * files are copied, which are ignored and which are reported. The second one draws with a real
 * device and reads the screen back. WinStillInit must come before a changed table is used, because
 * it makes the table be read anew.
 */
#include "win32/WinStill.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gs/GsDevice.h"
#include "gs/GsTexture.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/GsTestDevice.h"
#include "tests/support/BmpWriter.h"
#include "rigs/TempInstall.h"
#include "win32/WinDebugLog.h"

namespace {

class WinStillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The table is written after this call and the tests' loads still find it, so it is read when
    // first needed and not here.
    WinStillInit();
    WinDebugLogClear();
    install_.WriteText("data2/stilltable.txt", "# still pictures\n3275 id5500.mpg\n3498 id6927.mpg\n");
  }
  void TearDown() override { WinStillRelease(); }

  // The table lists names ending in .mpg, while the file that is opened has the same stem with
  // .bin.
  void WritePicture(const std::string& stem, const test::BmpSpec& spec) {
    install_.WriteFile("mov/ipu/" + stem + ".bin", test::WriteBmp(spec));
  }
  // The still as it is after a 4 x 2 grey picture was loaded.
  void LoadGrey() {
    test::BmpSpec grey;
    grey.width = 4;
    grey.height = 2;
    grey.pixels = test::SolidBgr(8, 0x404040);
    WritePicture("id5500", grey);
    WinStillLoad(3275);
    // A failed ASSERT in a helper leaves only the helper; the calling test goes on.
    ASSERT_EQ(WinStillGetState().width, 4);
  }

  rigs::TempInstall install_;
};

TEST_F(WinStillTest, TwentyFourBitPixelsAreCopiedAsStoredWithAnOpaqueAlpha) {
  test::BmpSpec spec;
  spec.width = 3;
  spec.height = 2;
  // Rows back to back, bottom row first, blue, green, red: no row padding is skipped.
  spec.pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  WritePicture("id6927", spec);
  WinStillLoad(3498);
  const WinStillState s = WinStillGetState();
  EXPECT_EQ(s.width, 3);
  EXPECT_EQ(s.height, 2);
  EXPECT_TRUE(s.reload);
  EXPECT_FALSE(s.shown);
  EXPECT_EQ((std::vector<uint8_t>(s.image, s.image + 8)), (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));
  // Pixel 5 is the last of the six and byte 2 is its red, so the final stored byte 18 must arrive
  // there.
  EXPECT_EQ(s.image[5 * 4 + 2], 18);
}

TEST_F(WinStillTest, OtherBitmapsUpdateTheSizeWithoutPixelsAndOtherFilesChangeNothing) {
  LoadGrey();
  test::BmpSpec wide;
  wide.width = 2;
  wide.height = 1;
  wide.bitsPerPixel = 32;
  wide.pixels = std::vector<uint8_t>(8, 0xEE);
  WritePicture("id5500", wide);
  WinStillLoad(3275);
  // The size and the pixels now disagree on purpose: the width comes from the new file, while the
  // image still holds the grey one.
  EXPECT_EQ(WinStillGetState().width, 2);
  EXPECT_EQ(WinStillGetState().image[0], 0x40) << "a 32-bit picture copies no pixels";

  struct Case {
    const char* name;
    test::BmpSpec spec;
  };
  test::BmpSpec compressed = wide;
  compressed.compression = 1;
  test::BmpSpec otherHeader = wide;
  otherHeader.infoSize = 108;
  for (const Case& c : {Case{"compressed", compressed}, Case{"another information header", otherHeader}}) {
    test::BmpSpec spec = c.spec;
    // The width of 9 differs from the current 2, so a header that was accepted by mistake would
    // show in the state.
    spec.width = 9;
    WritePicture("id5500", spec);
    WinStillLoad(3275);
    EXPECT_EQ(WinStillGetState().width, 2) << c.name;
  }
  install_.WriteText("mov/ipu/id5500.bin", "BM");
  WinStillLoad(3275);
  EXPECT_EQ(WinStillGetState().width, 2) << "shorter than the headers";
}

TEST_F(WinStillTest, PicturesTooLargeEmptyOrPastTheFileAreRefusedAndReported) {
  LoadGrey();
  struct Case {
    const char* name;
    int32_t width;
    int32_t height;
    size_t pixelBytes;
  };
  // 65537 is one more than 256 x 256. For the huge height a 32-bit byte count would wrap:
  // 0x7FFFFFFF x 4 becomes -4. The negative height comes with all 24 bytes of a 4 x 2 picture, so
  // only its sign can refuse it, and the truncated one has 23 of those 24.
  const Case cases[] = {
      {"65,537 pixels", 65537, 1, 65537 * 3},
      {"a huge height", 1, 0x7FFFFFFF, 3},
      {"no width", 0, 4, 0},
      {"a negative height", 4, -2, 24},
      {"a truncated picture", 4, 2, 23},
  };
  for (const Case& c : cases) {
    test::BmpSpec spec;
    spec.width = c.width;
    spec.height = c.height;
    spec.pixels = std::vector<uint8_t>(c.pixelBytes, 0x77);
    WritePicture("id5500", spec);
    // Made anew for each case, so the expected count of 1 belongs to this load alone.
    AssertRecorder reports;
    WinStillLoad(3275);
    EXPECT_EQ(reports.Count(), 1u) << c.name;
    const WinStillState s = WinStillGetState();
    EXPECT_EQ(s.width, 4) << c.name << ": the still stays as it was";
    EXPECT_EQ(s.image[0], 0x40) << c.name;
  }
  test::BmpSpec pastTheFile;
  pastTheFile.pixels = test::SolidBgr(16, 0);
  // Headers of 14 + 40 bytes end at 54. An offset of 60 moves the start 6 bytes on, so a check of
  // the pixel size alone would not notice the overrun.
  pastTheFile.pixelOffset = 60;
  WritePicture("id5500", pastTheFile);
  AssertRecorder reports;
  WinStillLoad(3275);
  EXPECT_EQ(reports.Count(), 1u) << "pixels that start late run past the file";
}

TEST_F(WinStillTest, TheTableAcceptsOnlyItsNumbersAndNames) {
  install_.WriteText("data2/stilltable.txt",
                     "3275 id5500.mpg\n"
                     "  # a comment\n"
                     "3274 id5500.mpg\n"     // number below the table
                     "3499 id5500.mpg\n"     // above it
                     "3300 id5499.mpg\n"     // name below the range
                     "3300 id6928.mpg\n"     // above it
                     "3300 ../x.mpg\n"       // not a name of the table
                     "3300 id5600.mpg extra\n"
                     "3300 id56x0.mpg\n"
                     "3301 id5600.mpg\r\n");
  // Two lines are accepted, 3275 and the 3301 line with its CRLF ending. The comment counts
  // neither as accepted nor as refused, which leaves seven.
  WinStillInit();
  EXPECT_EQ(WinStillTableCount(), 2);
  EXPECT_EQ(WinStillTableRefusedCount(), 7);
}

TEST_F(WinStillTest, WithoutTheTableNothingLoadsAndThatIsLoggedOnce) {
  LoadGrey();
  install_.WriteText("data2/stilltable.txt", "");
  std::remove((install_.Path() + "data2/stilltable.txt").c_str());
  // Drops both the table and the grey still, which is why the width below is 0 and not 4.
  WinStillInit();
  WinStillLoad(3275);
  WinStillLoad(3275);
  EXPECT_EQ(WinStillGetState().width, 0);
  EXPECT_EQ(WinDebugLogText(), "WinStillLoad: data2/stilltable.txt is missing; no still picture is shown");
  WinStillLoad(1234);  // not a still number either
}

class WinStillPixelTest : public GsDeviceTest {
 protected:
  void SetUp() override {
    GsDeviceTest::SetUp();
    WinStillInit();
    Gs_RenderFrame();  // draws queued by earlier tests without a device go with one frame
    install_.WriteText("data2/stilltable.txt", "3275 id5500.mpg\n");
  }
  void TearDown() override {
    // The still's texture belongs to the device, so it is released while the device still exists.
    WinStillRelease();
    GsDeviceTest::TearDown();
  }
  rigs::TempInstall install_;
};

TEST_F(WinStillPixelTest, AShownStillFillsTheRightPartOfTheScreenUpright) {
  test::BmpSpec spec;
  spec.width = 8;
  spec.height = 8;
  // 32 pixels are four rows of eight: red for the lower half, green for the upper.
  spec.pixels = test::SolidBgr(32, 0xFF0000);  // the bottom rows, stored first
  const std::vector<uint8_t> top = test::SolidBgr(32, 0x00FF00);
  spec.pixels.insert(spec.pixels.end(), top.begin(), top.end());
  install_.WriteFile("mov/ipu/id5500.bin", test::WriteBmp(spec));
  WinStillLoad(3275);
  Gs_BeginFrame();
  WinStillDraw();
  Gs_RenderFrame();
  EXPECT_EQ(At(ReadBackBuffer(), 430, 280), 0u) << "not shown yet";

  WinStillShow();
  Gs_BeginFrame();
  WinStillDraw();
  Gs_RenderFrame();
  // From the centre to x 548 and from y 172 to 384.
  const std::vector<uint32_t> pixels = ReadBackBuffer();
  // The picture's middle lies at y 278. Without the flip from bottom-first rows, the red and green
  // points would change places.
  EXPECT_TRUE(Near(At(pixels, 430, 360), 0xFF0000, 3)) << std::hex << At(pixels, 430, 360);
  EXPECT_TRUE(Near(At(pixels, 430, 195), 0x00FF00, 3)) << std::hex << At(pixels, 430, 195);
  // These four points lie just outside the left, right, top and bottom edges.
  EXPECT_EQ(At(pixels, 310, 280), 0u);
  EXPECT_EQ(At(pixels, 560, 280), 0u);
  EXPECT_EQ(At(pixels, 430, 165), 0u);
  EXPECT_EQ(At(pixels, 430, 392), 0u);

  WinStillRelease();
  // The texture is found by the address of the image, so release has to remove it under that same
  // key.
  EXPECT_EQ(Gs_FindTexture(reinterpret_cast<GsTextureKey>(WinStillGetState().image)), nullptr);
  EXPECT_FALSE(WinStillGetState().shown);
}

}  // namespace
