#include "gs/GsModelBound.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "gs/GsDevice.h"
#include "gs/GsLayer.h"
#include "gs/GsModel.h"
#include "gs/GsState.h"
#include "high/model/CModel.h"
#include "high/model/MdlJointBound.h"
#include "low/GraphPacket.h"
#include "low/GraphEnv.h"
#include "rigs/GraphTestEnv.h"
#include "tests/support/GsTestDevice.h"
#include "rigs/ModelFixture.h"
#include "rigs/TestView.h"

namespace {

using rigs::BuiltModel;
using formats::MdlMaterialSpec;
using formats::MdlSpec;

class GsModelBoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rigs::StartGraphics();
    gGraphEnv.bufferIndex = 0;
  }
  void TearDown() override { Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr); }

  // The lit vertices a draw of the model placed by `world` queues.
  static uint32_t DrawnVertices(CModel& model, const FMATRIX& world) {
    const uint32_t before = Gs_NextVertexHandle(GS_VERTEX_LIT);
    model.Draw(&world);
    return (Gs_NextVertexHandle(GS_VERTEX_LIT) - before) >> 2;
  }

  // The camera at (0, 0, -100) looks at the origin.
  rigs::TestView view;
};

// A one-joint model of one strip of four vertices, all weighted by `word`.
using Positions = std::array<std::array<float, 3>, 4>;
MdlSpec Strip(const Positions& positions, uint16_t word) {
  MdlSpec spec = formats::ChainSpec(1);
  MdlMaterialSpec& mat = spec.parts[0].materials[0];
  mat.vertices = 4;
  for (const auto& p : positions) mat.positionList.push_back(p);
  mat.normalList.assign(4, {0.0f, 0.0f, -1.0f});
  mat.skinList.assign(4, std::array<uint8_t, 4>{0, 0, 0, 0});
  const auto open = static_cast<uint16_t>(0x8000 | word);
  mat.flagList = {open, open, word, word};
  return spec;
}

FMATRIX Place(float scale, float x, float y, float z) {
  FMATRIX m;
  Vu0UnitMatrix(&m);
  for (int i = 0; i < 3; ++i) m.m[i][i] = scale;
  m.m[3][0] = x;
  m.m[3][1] = y;
  m.m[3][2] = z;
  return m;
}

const Positions kSmall = {{{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}}};
const FMATRIX kHere = Place(1.0f, 0.0f, 0.0f, 0.0f);

// A model wholly outside one plane of the view is not skinned: its command keeps one run of a
// triangle of no area (three vertices at one point), so that what it binds stays bound as before.
// A model that reaches into the view submits every vertex, as do those whose skinned vertices may
// come into the view where the joints' bind-pose spheres alone would not: weights under full pull
// a vertex toward the origin, and a joint's matrix may scale its vertices up.
TEST_F(GsModelBoundTest, OnlyModelsWhollyOutsideTheViewAreNotSkinned) {
  const Positions wide = {{{-5000.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {-5000.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}};
  // Bind-pose vertices far to the right, weighted 1 / 31: they are skinned to about x = 20.
  const Positions far = {{{620.0f, 0.0f, 0.0f}, {621.0f, 0.0f, 0.0f}, {620.0f, 1.0f, 0.0f}, {621.0f, 1.0f, 0.0f}}};
  // A joint around x = 50 of radius 50: scaled ten times and moved by -1000 its vertices reach
  // x = 0, while its sphere moved alone would stand at x = -550 .. -450.
  const Positions along = {{{0.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {100.0f, 1.0f, 0.0f}}};
  struct Case {
    const char* name;
    const Positions& positions;
    uint16_t word;
    FMATRIX world;
    bool outside;
  };
  const Case cases[] = {
      {"in the view", kSmall, 0, Place(1.0f, 0.0f, 0.0f, 0.0f), false},
      {"far to the right", kSmall, 0, Place(1.0f, 5000.0f, 0.0f, 0.0f), true},
      {"far to the left", kSmall, 31, Place(1.0f, -5000.0f, 0.0f, 0.0f), true},
      {"far above", kSmall, 0, Place(1.0f, 0.0f, 5000.0f, 0.0f), true},
      {"behind the eye", kSmall, 0, Place(1.0f, 0.0f, 0.0f, -1000.0f), true},
      {"beyond the far plane", kSmall, 0, Place(1.0f, 0.0f, 0.0f, 1.0e7f), true},
      {"reaching into the view from the left", wide, 0, Place(1.0f, 0.0f, 0.0f, 0.0f), false},
      {"weights under full toward the origin in the view", far, 1, Place(1.0f, 0.0f, 0.0f, 0.0f), false},
      {"the same weighted full", far, 31, Place(1.0f, 0.0f, 0.0f, 0.0f), true},
      {"a joint scaled up into the view", along, 0, Place(10.0f, -1000.0f, 0.0f, 0.0f), false},
      {"the same not scaled", along, 0, Place(1.0f, -1000.0f, 0.0f, 0.0f), true},
  };
  for (const Case& c : cases) {
    BuiltModel model(Strip(c.positions, c.word));
    ASSERT_TRUE(model.built) << c.name;
    const uint32_t first = Gs_NextVertexHandle(GS_VERTEX_LIT);
    const uint64_t skinned = Gs_GetSkinnedVertexCount();
    model.model.Draw(&c.world);
    EXPECT_EQ((Gs_NextVertexHandle(GS_VERTEX_LIT) - first) >> 2, c.outside ? 3u : 4u) << c.name;
    // The throughput figures count only the vertices skinned.
    EXPECT_EQ(Gs_GetSkinnedVertexCount() - skinned, c.outside ? 0u : 4u) << c.name;
    FVECTOR point;
    EXPECT_EQ(Gs_IsModelOutsideView(model.model, 0, &point), c.outside) << c.name;
    const GsDrawCommand* command = Gs_GetLayerCommands(10);
    ASSERT_NE(command, nullptr) << c.name;
    ASSERT_NE(command->runs, nullptr) << c.name;
    if (c.outside) {
      EXPECT_EQ(command->runs->first, first + 8) << c.name;
      EXPECT_EQ(command->runs->count, 1u) << c.name;
      const auto* v = static_cast<const GsVertexLit*>(Gs_GetVertex(first));
      for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(v[i].x, v[0].x) << c.name;
        EXPECT_EQ(v[i].y, v[0].y) << c.name;
        EXPECT_EQ(v[i].z, v[0].z) << c.name;
      }
    }
    Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
  }
}

// A chain of six joints, part p's strip weighted full to joint `joints[p]`, far to the right of
// the view except part `near`'s (none for -1), which stands at the view's centre.
MdlSpec SixJoints(const std::array<uint8_t, 6>& joints, int near) {
  MdlSpec spec = formats::ChainSkeleton(6, 6);
  for (int p = 0; p < 6; ++p) {
    MdlMaterialSpec& mat = spec.parts[static_cast<size_t>(p)].materials[0];
    const float x = p == near ? 0.0f : 5000.0f + 10.0f * static_cast<float>(p);
    mat.vertices = 4;
    for (const auto& q : kSmall) mat.positionList.push_back({q[0] + x, q[1], q[2]});
    mat.normalList.assign(4, {0.0f, 0.0f, -1.0f});
    mat.skinList.assign(4, std::array<uint8_t, 4>{0, static_cast<uint8_t>(4 * joints[static_cast<size_t>(p)]), 0, 0});
    mat.flagList = {0x8000, 0x8000, 0, 0};
  }
  return spec;
}

// Every joint's sphere counts, wherever it stands among the joints, and a joint that weighs no
// vertex counts for nothing. A model outside the view draws all its commands with one triangle
// of no area, at a point outside the view.
TEST_F(GsModelBoundTest, EveryJointWithVerticesKeepsTheModelInTheView) {
  const std::array<uint8_t, 6> own = {0, 1, 2, 3, 4, 5};
  // Joint 1 weighs no vertex: its sphere, at the view's centre when moved, is not one.
  const std::array<uint8_t, 6> noneOnOne = {0, 2, 2, 3, 4, 5};
  struct Case {
    const char* name;
    const std::array<uint8_t, 6>& joints;
    int near;
    bool outside;
  };
  const Case cases[] = {
      {"every joint far to the right", own, -1, true},
      {"a joint weighing no vertex", noneOnOne, -1, true},
      {"the first joint in the view", own, 0, false},
      {"the third joint in the view", own, 2, false},
      {"the fourth joint in the view", own, 3, false},
      {"the fifth joint in the view", own, 4, false},
      {"the last joint in the view", own, 5, false},
  };
  for (const Case& c : cases) {
    BuiltModel model(SixJoints(c.joints, c.near));
    ASSERT_TRUE(model.built) << c.name;
    const uint32_t first = Gs_NextVertexHandle(GS_VERTEX_LIT);
    model.model.Draw(&kHere);
    EXPECT_EQ((Gs_NextVertexHandle(GS_VERTEX_LIT) - first) >> 2, c.outside ? 3u : 24u) << c.name;
    FVECTOR point;
    EXPECT_EQ(Gs_IsModelOutsideView(model.model, 0, &point), c.outside) << c.name;
    if (c.outside) {
      EXPECT_GT(point.x, 4000.0f) << c.name;
      int commands = 0;
      for (const GsDrawCommand* command = Gs_GetLayerCommands(10); command != nullptr; command = command->next, ++commands) {
        ASSERT_NE(command->runs, nullptr) << c.name;
        EXPECT_EQ(command->runs->first, first + 8) << c.name;
        EXPECT_EQ(command->runs->count, 1u) << c.name;
      }
      EXPECT_EQ(commands, 6) << c.name;
      const auto* v = static_cast<const GsVertexLit*>(Gs_GetVertex(first));
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(v[i].x, point.x) << c.name;
        EXPECT_EQ(v[i].y, point.y) << c.name;
        EXPECT_EQ(v[i].z, point.z) << c.name;
      }
    }
    Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
  }
}

// The four-joint test gives what the one-joint test gives, to the bit of the point: nine joints
// (two full fours and a lone one) whose vertices stand 600 from the origin, joint 7 weighing no
// vertex (a sphere that counted would stand at the origin), under sheared, scaled and moved worlds
// inside, across and outside the view.
TEST_F(GsModelBoundTest, FourJointsAtATimeTellWhatOneAtATimeTells) {
  MdlSpec spec = formats::ChainSkeleton(9, 9);
  for (int p = 0; p < 9; ++p) {
    MdlMaterialSpec& mat = spec.parts[static_cast<size_t>(p)].materials[0];
    const auto joint = static_cast<uint8_t>(p == 7 ? 6 : p);
    mat.vertices = 4;
    for (const auto& q : kSmall) mat.positionList.push_back({q[0] + 600.0f + 40.0f * static_cast<float>(p), q[1] * 20.0f, q[2]});
    mat.normalList.assign(4, {0.0f, 0.0f, -1.0f});
    mat.skinList.assign(4, std::array<uint8_t, 4>{0, static_cast<uint8_t>(4 * joint), 0, 0});
    mat.flagList = {0x8000, 0x8000, 0, 0};
  }
  BuiltModel model(spec);
  ASSERT_TRUE(model.built);
  std::mt19937 random(7);
  std::uniform_real_distribution<float> axis(-2.0f, 2.0f);
  std::uniform_real_distribution<float> place(-3000.0f, 3000.0f);
  int outside = 0;
  int inside = 0;
  for (int round = 0; round < 300; ++round) {
    FMATRIX world;
    Vu0UnitMatrix(&world);
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) world.m[r][c] = axis(random);
      world.m[3][r] = round % 3 == 0 ? place(random) * 0.05f : place(random);
    }
    model.model.Draw(&world);
    FVECTOR wide{}, single{};
    Gs_SetWideBoundForTest(true);
    const bool wideOutside = Gs_IsModelOutsideView(model.model, 0, &wide);
    Gs_SetWideBoundForTest(false);
    const bool singleOutside = Gs_IsModelOutsideView(model.model, 0, &single);
    Gs_SetWideBoundForTest(true);
    ASSERT_EQ(wideOutside, singleOutside) << round;
    if (singleOutside) {
      EXPECT_EQ(std::memcmp(&wide, &single, sizeof wide), 0) << round;
      ++outside;
    } else {
      ++inside;
    }
    Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
  }
  EXPECT_GT(outside, 30);
  EXPECT_GT(inside, 30);
}

// The bound is the file's: vertices moved in place are bounded again once their mover forgets it.
TEST_F(GsModelBoundTest, AFileWhoseVerticesMoveInPlaceIsBoundedAgainOnceForgotten) {
  BuiltModel model(Strip(kSmall, 0));
  ASSERT_TRUE(model.built);
  const FMATRIX world = Place(1.0f, 5000.0f, 0.0f, 0.0f);
  EXPECT_EQ(DrawnVertices(model.model, world), 3u) << "not skinned";
  SMdlMaterial& mat = model.model.GetPart(0)->materials[0];
  auto* positions = const_cast<uint8_t*>(mat.filePositions);
  for (uint32_t v = 0; v < mat.vertexCount; ++v) {
    float x;
    std::memcpy(&x, positions + 12 * v, sizeof x);
    x -= 5000.0f;
    std::memcpy(positions + 12 * v, &x, sizeof x);
  }
  MdlForgetJointBound(model.model.GetFile());
  EXPECT_EQ(DrawnVertices(model.model, world), 4u) << "skinned";
}

// Screen-space kinds place their vertices by the screen, not by the view: never culled.
TEST_F(GsModelBoundTest, ScreenSpaceKindsAreNotCulled) {
  BuiltModel model(Strip(kSmall, 0));
  ASSERT_TRUE(model.built);
  const FMATRIX world = Place(1.0f, 5000.0f, 0.0f, 0.0f);
  model.model.SetWorldMatrix(&world);
  model.model.DrawNoUpdate();
  Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
  const uint32_t before = Gs_NextVertexHandle(GS_VERTEX_SCREEN);
  Gs_DrawModel(&model.model, 10, 0);
  EXPECT_EQ((Gs_NextVertexHandle(GS_VERTEX_SCREEN) - before) >> 2, 4u);
}

// A model without textures of its own (texture key 0) draws with the texture bound before it. A
// textured model outside the view, drawn just before it, still binds its texture for it: the
// untextured quad shows the other's red, on the real device.
class GsModelBoundPixelTest : public GsDeviceTest {
 protected:
  void SetUp() override {
    GsDeviceTest::SetUp();
    rigs::StartGraphics();
    Gs_SetSwitch(3, 0);
  }
};

TEST_F(GsModelBoundPixelTest, AModelOutsideTheViewStillBindsItsTextureForTheModelAfterIt) {
  rigs::TestView view(FVECTOR{0.0f, 20.0f, -60.0f, 1.0f}, FVECTOR{0.0f, 20.0f, 0.0f, 1.0f});
  BuiltModel textured(rigs::StandingQuad(), rigs::OwnTextures(0x800000FF));
  BuiltModel plain(rigs::StandingQuad());
  ASSERT_TRUE(textured.built && plain.built);
  // Higher levels are drawn first: the textured model, then the plain one.
  textured.model.SetOtLevel(20);
  plain.model.SetOtLevel(10);
  const FVECTOR ambient{128.0f, 128.0f, 128.0f, 1.0f};
  const FMATRIX away = Place(1.0f, 5000.0f, 0.0f, 0.0f);
  const FMATRIX here = Place(1.0f, 0.0f, 0.0f, 0.0f);
  GraphResetOtLists();
  Gs_BeginFrame();
  for (BuiltModel* model : {&textured, &plain}) model->model.SetAmbientLight(&ambient);
  textured.model.Draw(&away);
  plain.model.Draw(&here);
  FVECTOR point;
  EXPECT_TRUE(Gs_IsModelOutsideView(textured.model, gGraphEnv.bufferIndex, &point));
  Gs_RenderFrame();
  const std::vector<uint32_t> pixels = ReadBackBuffer();
  // The quad's centre (x 0, y 20) at the frame's centre: the part colour 128 halved, on the red
  // texel doubled.
  EXPECT_TRUE(Near(At(pixels, 320, 240), 0x800000, 3)) << std::hex << At(pixels, 320, 240);
}

}  // namespace
