// The model draw on the real rendering layer: scenes drawn headless and read back, compared with
// small reference pictures (a sample at the centre of each 40 x 40 cell of the 640 x 480 frame).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "gs/GsDevice.h"
#include "gs/GsLayer.h"
#include "gs/GsModel.h"
#include "gs/GsTexture.h"
#include "high/model/CLightMgr.h"
#include "high/model/CModel.h"
#include "high/model/CShadowModel.h"
#include "high/model/MdlFile.h"
#include "low/GraphEnv.h"
#include "low/GraphPacket.h"
#include "rigs/GraphTestEnv.h"
#include "tests/support/GsTestDevice.h"
#include "rigs/ModelFixture.h"
#include "rigs/TestView.h"

namespace {

using rigs::BuiltModel;
using formats::MdlSpec;
using rigs::ModelBuild;
using rigs::OwnTextures;
using rigs::StandingQuad;

constexpr int CELL = 40;
constexpr int COLUMNS = 640 / CELL;
constexpr int ROWS = 480 / CELL;

// The reference must match every cell it does not mark '*'.
void ExpectPicture(const std::vector<std::string>& actual, const std::vector<std::string>& reference) {
  ASSERT_EQ(actual.size(), reference.size());
  bool same = true;
  for (size_t r = 0; r < actual.size(); ++r) {
    for (size_t c = 0; c < reference[r].size(); ++c) same = same && (reference[r][c] == '*' || reference[r][c] == actual[r][c]);
  }
  std::string shown;
  for (size_t r = 0; r < actual.size(); ++r) shown += "  " + actual[r] + "    " + reference[r] + "\n";
  EXPECT_TRUE(same) << "drawn, then expected:\n" << shown;
}

// Grey 0x808080 once the untextured pass doubles it.
void FillGrey(void*) { GsTestFill(0.0f, 0.0f, 640.0f, 480.0f, 0xFF404040); }

class GsModelPixelTest : public GsDeviceTest {
 protected:
  void SetUp() override {
    GsDeviceTest::SetUp();
    rigs::StartGraphics();
    Gs_SetSwitch(3, 0);
    Gs_SetShadowHeight(0.0f);
    Gs_SetShadowColor(0xFF080808);
    Gs_SetLightAttenuation(1.0f / 65536.0f);
    Gs_SetLightScale(1.0f);
  }
  void TearDown() override {
    lights.mLights.RemoveAll();
    lights.mDynamicLights.RemoveAll();
    GsDeviceTest::TearDown();
  }
  // One frame: the draw environment's frame begin, the game's drawing, the rendering layer's frame.
  template <class Draw>
  std::vector<uint32_t> Frame(Draw draw) {
    GraphResetOtLists();
    Gs_BeginFrame();
    Gs_AddLayerCallback(0, FillGrey, nullptr);
    draw();
    Gs_RenderFrame();
    return ReadBackBuffer();
  }
  // A point light of type 5: seen by both model searches and by the shadow's.
  void AddLight(float x, float y, float z, uint16_t level) {
    light.type = 5;
    light.position[0] = x;
    light.position[1] = y;
    light.position[2] = z;
    light.color[0] = light.color[1] = light.color[2] = level;
    lightNode.mpData = &light;
    lights.mLights.AddTail(&lightNode);
  }

  // The sampled picture as text, one character per cell by the legend ('?' for any other colour).
  static std::vector<std::string> Sample(const std::vector<uint32_t>& pixels, const std::map<char, uint32_t>& legend, int tolerance) {
    std::vector<std::string> rows;
    for (int r = 0; r < ROWS; ++r) {
      std::string row;
      for (int c = 0; c < COLUMNS; ++c) {
        const uint32_t pixel = pixels[static_cast<size_t>(r * CELL + CELL / 2) * 640 + c * CELL + CELL / 2] & 0xFFFFFF;
        char found = '?';
        for (const auto& [symbol, colour] : legend) {
          if (Near(pixel, colour, tolerance)) found = symbol;
        }
        row += found;
      }
      rows.push_back(row);
    }
    return rows;
  }

  CLightMgr lights;
  SLightBlock light{};
  CLight lightNode;
};

TEST_F(GsModelPixelTest, ASkinnedModelLitByAPointLightCastsItsShadowOnThePlane) {
  rigs::TestView view(FVECTOR{0.0f, 70.0f, -90.0f, 1.0f}, FVECTOR{0.0f, 10.0f, 0.0f, 1.0f});
  BuiltModel model(StandingQuad(), OwnTextures(0x80808080));
  CModel& m = model.model;
  formats::ShwSpec spec;
  spec.parts = {formats::ShwPartSpec{{{0, 1, 2}, {1, 2, 3}},
                                  {0, 0, 0, 0},
                                  {{-15.0f, 20.0f, -15.0f}, {15.0f, 20.0f, -15.0f}, {-15.0f, 20.0f, 15.0f}, {15.0f, 20.0f, 15.0f}}}};
  rigs::BuiltShadow built(m, spec);
  ASSERT_TRUE(built.bound);
  ASSERT_TRUE(built.built);
  CShadowModel& shadow = built.shadow;
  m.EnableShadow();
  AddLight(150.0f, 100.0f, -30.0f, 255);
  lights.mAmbient[1] = FVECTOR{32.0f, 32.0f, 32.0f, 0.0f};

  const std::vector<uint32_t> pixels = Frame([&] {
    FMATRIX identity;
    Vu0UnitMatrix(&identity);
    m.SetWorldMatrix(&identity);
    m.GetWorldMatrices()[1].m[3][1] += 10.0f;  // the top edge raised by the skeleton
    m.SearchLights(&lights, 2);
    m.DrawNoUpdate();
    shadow.UpdateLight(&lights);
    shadow.Draw();
  });
  // Lit: emissive 128 x min(255, 2 x 32) >> 7 halved, plus N.L x 255/128 x 128/255 for the light
  // toward (150, 100, -30), then the texel 0x80 doubled. The shadow: the frame less twice the
  // doubled shadow colour.
  const float facing = 30.0f / std::sqrt(150.0f * 150.0f + 100.0f * 100.0f + 30.0f * 30.0f);
  const float lit = (32.0f / 255.0f + facing * (255.0f / 128.0f) * (128.0f / 255.0f)) * (128.0f / 255.0f) * 2.0f;
  const uint32_t level = static_cast<uint32_t>(lit * 255.0f + 0.5f);
  const std::map<char, uint32_t> legend = {{'.', 0x808080}, {'M', level * 0x010101}, {'s', 0x606060}};
  ExpectPicture(Sample(pixels, legend, 3), {
                                               "................",
                                               "................",
                                               "................",
                                               ".......MM.......",
                                               ".......MM.......",
                                               ".......MM.......",
                                               ".........*ss*...",
                                               "................",
                                               "................",
                                               "................",
                                               "................",
                                               "................",
                                           });
}

TEST_F(GsModelPixelTest, AStageModelIsDrawnAtTheSceneBeginWithPointLights) {
  rigs::TestView view(FVECTOR{0.0f, 70.0f, -90.0f, 1.0f}, FVECTOR{0.0f, 10.0f, 0.0f, 1.0f});
  BuiltModel model(StandingQuad("SCM "), OwnTextures(0x80808080));
  CModel& m = model.model;
  AddLight(0.0f, 20.0f, -50.0f, 255);
  const auto draw = [&] {
    FMATRIX identity;
    Vu0UnitMatrix(&identity);
    m.SetWorldMatrix(&identity);
    m.SearchLightsScm(&lights, 2, true);
    m.DrawScmNoUpdate();
  };
  const std::vector<uint32_t> lit = Frame(draw);
  Gs_SetSwitch(3, 1);
  const std::vector<uint32_t> unlit = Frame(draw);
  Gs_SetSwitch(3, 0);
  // Each corner 10, 10 and 50 from the light: N.L = 50 / sqrt(2700), attenuation 1 / (1 + 2700 /
  // 65536); the light's colour 255 / 255 on the material colour (0x80 x 0x80) >> 8, then the
  // texel doubled. Without point lights only the vertex colour, 0, remains.
  const float corner = std::sqrt(2700.0f);
  const float value = 50.0f / corner / (1.0f + 2700.0f / 65536.0f) * (64.0f / 255.0f) * (128.0f / 255.0f) * 2.0f;
  const uint32_t level = static_cast<uint32_t>(value * 255.0f + 0.5f);
  const std::map<char, uint32_t> legend = {{'.', 0x808080}, {'L', level * 0x010101}, {'K', 0}};
  const std::vector<std::string> stage = {
      "................", "................", "................", "................", ".......LL.......", ".......LL.......",
      "................", "................", "................", "................", "................", "................",
  };
  ExpectPicture(Sample(lit, legend, 3), stage);
  std::vector<std::string> dark = stage;
  for (std::string& row : dark) {
    for (char& c : row) c = c == 'L' ? 'K' : c;
  }
  ExpectPicture(Sample(unlit, legend, 3), dark);
}

// A 16 x 16 picture red on its left half and blue on its right half.
std::vector<uint8_t> HalvesPackage() {
  formats::Tim2Spec picture;
  picture.width = picture.height = 16;
  picture.imageType = 5;
  picture.clutType = 3;
  picture.clutColours = 256;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) picture.image.push_back(x < 8 ? 0 : 1);
  }
  picture.clut.assign(256 * 4, 0);
  const uint8_t red[4] = {0xFF, 0, 0, 0x80};
  const uint8_t blue[4] = {0, 0, 0xFF, 0x80};
  std::copy(red, red + 4, picture.clut.begin());
  std::copy(blue, blue + 4, picture.clut.begin() + 4);
  formats::PtxSpec package;
  package.pictures = {formats::WriteTim2(picture)};
  return formats::WritePtx(package);
}

TEST_F(GsModelPixelTest, AScrolledTextureMovesBetweenFrames) {
  rigs::TestView view(FVECTOR{0.0f, 20.0f, -60.0f, 1.0f}, FVECTOR{0.0f, 20.0f, 0.0f, 1.0f});
  MdlSpec spec = StandingQuad();
  spec.scrollEntries = 1;
  spec.parts[0].flags = 1u << 24;  // follows entry 0
  ModelBuild build;
  build.textures = HalvesPackage();
  build.textureFlags = MDL_TEX_OWN;
  BuiltModel model(spec, build);
  CModel& m = model.model;
  const char* text = ".TSC # RELATIVE <Start ScrlNo 0 ScrlType 0 DirUV left stay RateUV 0.5 0 End> <Finish>";
  m.SetScrollText(text);
  std::vector<FVECTOR> work(static_cast<size_t>(m.CalcScrollWorkSize()) / 16);
  m.SetupScroll(work.data());
  const FVECTOR ambient{128.0f, 128.0f, 128.0f, 1.0f};
  const auto draw = [&] {
    FMATRIX identity;
    Vu0UnitMatrix(&identity);
    m.SetAmbientLight(&ambient);
    m.Draw(&identity);
  };
  const std::vector<uint32_t> before = Frame(draw);
  m.UpdateScroll();  // half a texture width
  const std::vector<uint32_t> after = Frame(draw);
  // The part colour 128 halved, on the texel doubled: 0x80 of each half's colour.
  const std::map<char, uint32_t> legend = {{'.', 0x808080}, {'r', 0x800000}, {'b', 0x000080}};
  const std::vector<std::string> first = Sample(before, legend, 3);
  std::vector<std::string> swapped = first;
  for (std::string& row : swapped) {
    for (char& c : row) c = c == 'r' ? 'b' : (c == 'b' ? 'r' : c);
  }
  ExpectPicture(Sample(after, legend, 3), swapped);
  int halves = 0;
  for (const std::string& row : first) halves += row.find('r') != std::string::npos && row.find('b') != std::string::npos;
  EXPECT_GE(halves, 3) << "both halves are seen side by side";
}

TEST_F(GsModelPixelTest, BreakApartPiecesAreDrawnWhereThePartWas) {
  rigs::TestView view(FVECTOR{0.0f, 20.0f, -60.0f, 1.0f}, FVECTOR{0.0f, 20.0f, 0.0f, 1.0f});
  BuiltModel model(StandingQuad(), OwnTextures(0xFFFFFFFF));
  CModel& m = model.model;
  std::vector<FVECTOR> work(static_cast<size_t>(m.CalcCrushWorkSize(0, 0)) / 16 + 1);
  m.SetupCrush(work.data(), 0, 0);
  const FVECTOR ambient{255.0f, 255.0f, 255.0f, 0.0f};  // bright: well apart from the grey
  const auto draw = [&] {
    FMATRIX identity;
    Vu0UnitMatrix(&identity);
    m.SetAmbientLight(&ambient);
    m.Draw(&identity);
  };
  const std::vector<uint32_t> whole = Frame(draw);
  m.StartCrush(0, 0, 0, nullptr);  // the pieces stay where they are
  m.UpdateCrush(0);
  const std::vector<uint32_t> pieces = Frame(draw);
  const std::map<char, uint32_t> legend = {{'.', 0x808080}};
  std::vector<std::string> covered = Sample(whole, legend, 3);
  const std::vector<std::string> reference = covered;
  int cells = 0;
  for (const std::string& row : reference) cells += static_cast<int>(std::count(row.begin(), row.end(), '?'));
  EXPECT_GE(cells, 12) << "the part covers a good part of the frame";
  ExpectPicture(Sample(pieces, legend, 3), reference);
}

}  // namespace
