// A drawing object on the real rendering layer: a skinned quad bent by its motion and lit by the
// light manager's light, drawn headless and compared with a small reference picture (a sample at
// the centre of each 40 x 40 cell of the 640 x 480 frame).
#include <gtest/gtest.h>

#include <vector>

#include "game/core/CAppli.h"
#include "game/world/CDraw.h"
#include "gs/GsLayer.h"
#include "gs/GsModel.h"
#include "high/model/CLightMgr.h"
#include "high/work/HighStatics.h"
#include "high/model/MdlFile.h"
#include "low/GraphPacket.h"
#include "rigs/GameHeaps.h"
#include "rigs/GraphTestEnv.h"
#include "tests/support/GsTestDevice.h"
#include "rigs/ModelFixture.h"
#include "formats/PackageWriter.h"
#include "formats/MotionWriter.h"
#include "tests/support/ReferencePicture.h"
#include "formats/SoundWriter.h"
#include "rigs/TestView.h"

namespace {

// Grey 0x808080 once the untextured pass doubles it.
void FillGrey(void*) { GsTestFill(0.0f, 0.0f, 640.0f, 480.0f, 0xFF404040); }

// A quad in the z = 0 plane facing -z, x -10..10, y 10..30: the bottom edge on joint 0, the top
// edge on joint 1.
formats::MdlSpec StandingQuad() {
  formats::MdlSpec spec = formats::ChainSpec(2);
  formats::MdlMaterialSpec& mat = spec.parts[0].materials[0];
  mat.vertices = 4;
  mat.positionList = {{-10.0f, 10.0f, 0.0f}, {10.0f, 10.0f, 0.0f}, {-10.0f, 30.0f, 0.0f}, {10.0f, 30.0f, 0.0f}};
  mat.normalList.assign(4, {0.0f, 0.0f, -1.0f});
  mat.uvList = {{0, 0}, {4095, 0}, {0, 4095}, {4095, 4095}};
  mat.skinList = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 4, 0, 0}, {0, 4, 0, 0}};
  mat.flagList = {0x8000, 0x8000, 0, 0};
  return spec;
}

class CDrawPixelTest : public GsDeviceTest {
 protected:
  void SetUp() override {
    GsDeviceTest::SetUp();
    HighInitStatics();
    rigs::StartGraphics();
    Gs_RenderFrame();  // draws queued by earlier tests without a device go with one frame
    ASSERT_TRUE(rigs::EnsureGameHeaps());
    Gs_SetSwitch(3, 0);
    Gs_SetLightAttenuation(1.0f / 65536.0f);
    Gs_SetLightScale(1.0f);
  }
  void TearDown() override {
    gAppli.mpLightMgr = nullptr;
    lights.mLights.RemoveAll();
    HighInitStatics();
    GsDeviceTest::TearDown();
  }

  CLightMgr lights;
  SLightBlock light{};
  CLight lightNode;
};

TEST_F(CDrawPixelTest, AQuadBentByItsMotionAndLitFromTheSide) {
  rigs::TestView view(FVECTOR{0.0f, 70.0f, -90.0f, 1.0f}, FVECTOR{0.0f, 10.0f, 0.0f, 1.0f});
  formats::MdlBytes file = formats::WriteModel(StandingQuad());
  ASSERT_TRUE(MdlRelocMod(file.bytes.data(), static_cast<uint32_t>(file.bytes.size())));
  const std::vector<uint8_t> textures = formats::SolidTexturePackage(1, 0x80808080);
  CDraw draw;
  ASSERT_TRUE(draw.SetModel(file.bytes.data(), textures.data(), static_cast<uint32_t>(textures.size())));
  // The motion raises joint 1 by 10 and leans it 8 to the right.
  formats::MotionSpec motion;
  motion.boneFlags = {0, 0x40 | 0x80};
  motion.channels = {formats::FloatChannel({{0, 8.0f}}), formats::FloatChannel({{0, 11.0f}})};
  const std::vector<uint8_t> bank = formats::WritePackage({formats::WriteMotion(motion)});
  const SMotionBank motions{bank.data(), static_cast<uint32_t>(bank.size())};
  CBone bones[2];
  CBone* pointers[2] = {&bones[0], &bones[1]};
  draw.AttachMotion(&motions, pointers);
  draw.SetMotionIndex(0, 0, 0, nullptr);

  light.type = 5;
  light.position[0] = 150.0f;
  light.position[1] = 100.0f;
  light.position[2] = -30.0f;
  light.color[0] = light.color[1] = light.color[2] = 255;
  lightNode.mpData = &light;
  lights.mLights.AddTail(&lightNode);
  lights.mAmbient[1] = FVECTOR{32.0f, 32.0f, 32.0f, 0.0f};
  gAppli.mpLightMgr = &lights;

  GraphResetOtLists();
  Gs_BeginFrame();
  Gs_AddLayerCallback(0, FillGrey, nullptr);
  FMATRIX root;
  Vu0UnitMatrix(&root);
  draw.CalcMatrix(&root);
  EXPECT_EQ(draw.Draw(&root), 1);
  Gs_RenderFrame();
  const std::vector<uint32_t> pixels = ReadBackBuffer();
  EXPECT_TRUE(test::MatchesReference("cdraw-bent-lit-quad", test::Sample(pixels, 640, 0, 0, 640, 480, 40), 16, 12, 3));
  draw.Release();
}

}  // namespace
