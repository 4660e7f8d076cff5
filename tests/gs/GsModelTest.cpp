#include "gs/GsModel.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "gs/GsDevice.h"
#include "gs/GsLayer.h"
#include "gs/GsState.h"
#include "gs/GsTexture.h"
#include "high/model/CLightMgr.h"
#include "high/model/CModel.h"
#include "high/model/MdlFile.h"
#include "low/GraphCVram.h"
#include "low/GraphEnv.h"
#include "rigs/GraphTestEnv.h"
#include "rigs/ModelFixture.h"
#include "rigs/TestView.h"
#include "formats/Tim2Writer.h"

namespace {

using rigs::BuiltModel;
using formats::MdlMaterialSpec;
using formats::MdlPartSpec;
using formats::MdlSpec;
using rigs::ModelBuild;

// The queued vertices of a command's runs, oldest run first.
template <class Vertex>
std::vector<const Vertex*> RunVertices(const GsVertexRun* run) {
  std::vector<const GsVertexRun*> runs;
  for (; run != nullptr; run = run->next) runs.insert(runs.begin(), run);
  std::vector<const Vertex*> out;
  for (const GsVertexRun* r : runs) {
    for (uint32_t i = 0; i < r->count; ++i) out.push_back(static_cast<const Vertex*>(Gs_GetVertex(r->first + 4 * i)));
  }
  return out;
}

int CommandCount(int layer) {
  int n = 0;
  for (const GsDrawCommand* c = Gs_GetLayerCommands(layer); c != nullptr; c = c->next) ++n;
  return n;
}

// A strip of three vertices: the first two open it.
const std::vector<uint16_t> kStripStart = {0x8000, 0x8000, 0};

uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// An indexed picture and a picture without a colour table.
std::vector<uint8_t> MixedPackage() {
  formats::Tim2Spec indexed;
  indexed.width = indexed.height = 16;
  indexed.imageType = 5;
  indexed.clutType = 3;
  indexed.clutColours = 256;
  indexed.image.assign(256, 7);
  indexed.clut = formats::SolidPixels32(16, 16, 0x80808080);
  formats::Tim2Spec direct;
  direct.width = direct.height = 16;
  direct.image = formats::SolidPixels32(16, 16, 0x80808080);
  formats::PtxSpec package;
  package.pictures = {formats::WriteTim2(indexed), formats::WriteTim2(direct)};
  return formats::WritePtx(package);
}

class GsModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rigs::StartGraphics();
    Gs_SetSwitch(3, 0);
  }
  void TearDown() override {
    Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
    Gs_TextureResetForTest();
  }
  rigs::TestView view;
};

TEST_F(GsModelTest, DrawKindsNameTheirLayers) {
  const int layers[17] = {10, 1, 2, 2, 10, 12, 13, 18, 17, 20, 21, 11, 7, 15, 21, 27, 27};
  for (int kind = 0; kind <= 16; ++kind) {
    Gs_SetModelDrawKind(kind);
    EXPECT_EQ(Gs_GetModelLayer(), layers[kind]) << "kind " << kind;
    EXPECT_EQ(Gs_IsModelScreenSpace(), kind == 10 || kind == 14) << "kind " << kind;
  }
  BuiltModel model(formats::ChainSpec(1));
  model.model.DrawNoUpdate();
  Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
  Gs_DrawModel(&model.model, 15, 0);
  for (int layer = 0; layer <= GS_LAYER_LAST; ++layer) EXPECT_EQ(Gs_GetLayerCommands(layer), nullptr) << "kind 15, layer " << layer;
}

TEST_F(GsModelTest, StripFlagsCutRunsAndWeightsSkinUpToThreeJoints) {
  MdlSpec spec = formats::ChainSpec(2);
  MdlMaterialSpec& mat = spec.parts[0].materials[0];
  mat.vertices = 5;
  // Joint bytes: joint 0 first, joint 1 second.
  mat.skinList.assign(5, std::array<uint8_t, 4>{0, 0, 4, 0});
  mat.flagList = {0x8000, 0x8000, 0, 15 | 16 << 5, 31 << 5};
  BuiltModel model(spec);
  CModel& m = model.model;
  FMATRIX identity;
  Vu0UnitMatrix(&identity);
  m.SetWorldMatrix(&identity);
  m.GetWorldMatrices()[1].m[3][0] += 10.0f;  // joint 1 moved by 10 along x from its bind pose
  gGraphEnv.bufferIndex = 0;
  m.DrawNoUpdate();
  const GsDrawCommand* command = Gs_GetLayerCommands(10);
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->leadIn, 1);
  ASSERT_NE(command->runs, nullptr);
  EXPECT_EQ(command->runs->next, nullptr) << "one run";
  EXPECT_EQ(command->runs->count, 3u);
  const auto* first = static_cast<const GsVertexLit*>(Gs_GetVertex(command->runs->first));
  ASSERT_NE(first, nullptr);
  const GsVertexLit* v = first - 2;  // the run's lead-in: the two flagged vertices before it
  struct Expected {
    float x, y, z;
  };
  const Expected positions[5] = {
      {0.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 3.0f},
      {2.0f, 4.0f, 6.0f},  // a flag word of 0: joint 0 alone
      {15.0f / 31.0f * 3.0f + 16.0f / 31.0f * 13.0f, 6.0f * 31.0f / 31.0f, 9.0f},
      {14.0f, 8.0f, 12.0f},
  };
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(v[i].x, positions[i].x, 1e-4) << i;
    EXPECT_NEAR(v[i].y, positions[i].y, 1e-4) << i;
    EXPECT_NEAR(v[i].z, positions[i].z, 1e-4) << i;
    EXPECT_NEAR(v[i].ny, 1.0f, 1e-5) << "unit normals";
  }
}

// A flagged vertex cuts the strip wherever it falls: each run is the vertices between two flagged
// ones, across eights and batches of vertices and in the last few, on either skinning path.
// Draws the model's skinned material through one skinning path (the widest the processor has, or
// the four-lane one) and gives the handle of the first lit vertex it queued; the widest path is
// the default again afterwards.
uint32_t DrawOnPath(CModel& m, bool wide) {
  Gs_SetWideSkinningForTest(wide);
  const uint32_t first = Gs_NextVertexHandle(GS_VERTEX_LIT);
  m.DrawNoUpdate();
  Gs_SetWideSkinningForTest(true);
  return first;
}

TEST_F(GsModelTest, FlaggedVerticesCutTheRunsAnywhereInAMaterial) {
  constexpr uint16_t kVertices = 45;
  MdlSpec spec = formats::ChainSpec(1);
  MdlMaterialSpec& mat = spec.parts[0].materials[0];
  mat.vertices = kVertices;
  mat.flagList.assign(kVertices, 0);
  for (const int v : {0, 1, 6, 7, 8, 15, 16, 23, 31, 32, 40, 43}) mat.flagList[static_cast<size_t>(v)] = 0x8000;
  // Each run's first vertex and count.
  const std::vector<std::array<uint32_t, 2>> expected = {{2, 4}, {9, 6}, {17, 6}, {24, 7}, {33, 7}, {41, 2}, {44, 1}};
  BuiltModel model(spec);
  CModel& m = model.model;
  FMATRIX identity;
  Vu0UnitMatrix(&identity);
  m.SetWorldMatrix(&identity);
  gGraphEnv.bufferIndex = 0;
  for (const bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "widest path" : "four-lane path");
    const uint32_t first = DrawOnPath(m, wide);
    const GsDrawCommand* command = Gs_GetLayerCommands(10);
    ASSERT_NE(command, nullptr);
    std::vector<std::array<uint32_t, 2>> runs;
    for (const GsVertexRun* r = command->runs; r != nullptr; r = r->next) runs.insert(runs.begin(), {(r->first - first) / 4, r->count});
    EXPECT_EQ(runs, expected);
    Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
  }
}

// A skinned vertex against the plain float arithmetic: the sum, in joint order, of w / 31 of
// material vertex i through each weighed joint's skinning matrix, and its normal brought to unit
// length by four Newton steps from a fixed first guess.
void ExpectSkinnedToTheBit(const GsVertexLit& v, const FMATRIX* skin, const MdlMaterialSpec& mat, int i) {
  const auto at = static_cast<size_t>(i);
  const auto& p = mat.positionList[at];
  const auto& n = mat.normalList[at];
  const uint16_t word = mat.flagList[at];
  float position[3] = {0.0f, 0.0f, 0.0f};
  float normal[3] = {0.0f, 0.0f, 0.0f};
  const uint32_t weights = (word & 0x7FFF) != 0 ? word & 0x7FFFu : 31u;
  for (int k = 0; k < 3; ++k) {
    const uint32_t w = (weights >> (5 * k)) & 31;
    if (w == 0) continue;
    const float f = static_cast<float>(w) / 31.0f;
    const FMATRIX& s = skin[mat.skinList[at][static_cast<size_t>(k + 1)] / 4];
    for (int e = 0; e < 3; ++e) {
      position[e] += f * (p[0] * s.m[0][e] + p[1] * s.m[1][e] + p[2] * s.m[2][e] + s.m[3][e]);
      normal[e] += f * (n[0] * s.m[0][e] + n[1] * s.m[1][e] + n[2] * s.m[2][e]);
    }
  }
  const float h = normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2];
  float l = (h / 3.0f + 3.0f) / 2.0f;
  for (int step = 0; step < 4; ++step) l = (l + h / l) / 2.0f;
  const float unit = 1.0f / l;
  EXPECT_EQ(v.x, position[0]);
  EXPECT_EQ(v.y, position[1]);
  EXPECT_EQ(v.z, position[2]);
  EXPECT_EQ(v.nx, normal[0] * unit);
  EXPECT_EQ(v.ny, normal[1] * unit);
  EXPECT_EQ(v.nz, normal[2] * unit);
}

// Three joints, each turned and moved its own way from its bind pose, under a turned and moved
// model.
void PoseThreeJoints(CModel& m) {
  FMATRIX place;
  Vu0UnitMatrix(&place);
  Vu0RotMatrixY(&place, &place, 0.7f);
  place.m[3][0] = 12.5f;
  m.SetWorldMatrix(&place);
  for (int j = 0; j < 3; ++j) {
    FMATRIX& world = m.GetWorldMatrices()[j];
    Vu0RotMatrixX(&world, &world, 0.3f * static_cast<float>(j + 1));
    world.m[3][2] += 3.0f * static_cast<float>(j);
  }
}

// Skinning is the sum the weights make, in joint order, of the vertex through each joint's
// skinning matrix, and the normal's unit length comes from four Newton steps: every vertex is that
// arithmetic in floats, to the bit, whatever the matrices. So on the four-lane path every processor
// has and on the widest one this one has, for eight vertices that share their joints (a joint a
// vertex does not weigh may differ), eight that do not, and a few more.
TEST_F(GsModelTest, SkinnedVerticesAreTheWeightedSumsToTheBit) {
  struct Case {
    const char* name;
    uint16_t word;
    std::array<uint8_t, 3> joints;
  };
  const Case cases[] = {
      {"shared: a word of 0, the first joint", 0x8000, {2, 0, 1}},
      {"shared: one joint", 31, {2, 0, 1}},
      {"shared: two joints", 15 | 16 << 5, {2, 0, 1}},
      {"shared: three joints", 10 | 10 << 5 | 11 << 10, {2, 0, 1}},
      {"shared: a joint skipped", 7 | 24 << 10, {2, 2, 1}},
      {"shared: the first joint skipped", 5 << 5 | 26 << 10, {0, 0, 1}},
      {"shared: a word of 0 inside the strip", 0, {2, 1, 2}},
      {"shared: the third joint alone", 31 << 10, {1, 1, 1}},
      {"one joint", 31, {2, 0, 0}},
      {"two joints", 15 | 16 << 5, {0, 2, 0}},
      {"three joints", 10 | 10 << 5 | 11 << 10, {2, 0, 1}},
      {"a joint skipped", 7 | 24 << 10, {1, 0, 2}},
      {"a word of 0", 0, {1, 0, 0}},
      {"two joints, the second first", 20 | 11 << 5, {1, 2, 0}},
      {"the second joint skipped", 3 | 28 << 10, {0, 1, 2}},
      {"the second joint alone", 31 << 5, {0, 1, 0}},
      {"last few: two joints", 12 | 19 << 5, {2, 1, 0}},
      {"last few: a word of 0", 0, {0, 0, 0}},
      {"last few: three joints", 9 | 9 << 5 | 13 << 10, {1, 2, 0}},
  };
  const int count = static_cast<int>(std::size(cases));
  MdlSpec spec = formats::ChainSpec(3);
  MdlMaterialSpec& mat = spec.parts[0].materials[0];
  mat.vertices = static_cast<uint16_t>(count);
  for (int i = 0; i < count; ++i) {
    const float f = static_cast<float>(i);
    mat.positionList.push_back({1.5f + f, -2.25f * f, 0.7f});
    mat.normalList.push_back({0.3f, 1.0f - 0.1f * f, -0.45f});
    mat.skinList.push_back({0, static_cast<uint8_t>(4 * cases[i].joints[0]), static_cast<uint8_t>(4 * cases[i].joints[1]),
                            static_cast<uint8_t>(4 * cases[i].joints[2])});
    mat.flagList.push_back(cases[i].word);
    mat.uvList.push_back({static_cast<int16_t>(300 * i - 2000), static_cast<int16_t>(-77 * i)});
  }
  BuiltModel model(spec);
  CModel& m = model.model;
  PoseThreeJoints(m);
  gGraphEnv.bufferIndex = 0;
  for (const bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "widest path" : "four-lane path");
    DrawOnPath(m, wide);
    const FMATRIX* skin = m.GetSkinMatrices(0);
    const GsDrawCommand* command = Gs_GetLayerCommands(10);
    ASSERT_NE(command, nullptr);
    ASSERT_NE(command->runs, nullptr);
    const auto* first = static_cast<const GsVertexLit*>(Gs_GetVertex(command->runs->first)) - 2;
    for (int i = 0; i < count; ++i) {
      const Case& c = cases[i];
      SCOPED_TRACE(c.name);
      const GsVertexLit& v = first[i];
      ExpectSkinnedToTheBit(v, skin, mat, i);
      // The stream's coordinates in texture widths; no second ones.
      const auto& uv = mat.uvList[static_cast<size_t>(i)];
      EXPECT_EQ(v.u0, static_cast<float>(uv[0]) / 4096.0f) << c.name;
      EXPECT_EQ(v.v0, static_cast<float>(uv[1]) / 4096.0f) << c.name;
      EXPECT_EQ(v.u1, 0.0f) << c.name;
      EXPECT_EQ(v.v1, 0.0f) << c.name;
      EXPECT_EQ(v.u2, 0.0f) << c.name;
      EXPECT_EQ(v.v2, 0.0f) << c.name;
    }
    Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
  }
}

// Every 5-bit weight counts w / 31 as the division rounds it, on each of the three joints: 36
// vertices that share their joints (so skinned eight at a time where the processor can, and four
// more after them), vertex i weighing them by i, i + 11 and i + 22 (modulo 32), so that each joint
// meets every weight.
TEST_F(GsModelTest, EveryWeightCountsItsQuotientOnEachJoint) {
  constexpr int kVertices = 36;
  MdlSpec spec = formats::ChainSpec(3);
  MdlMaterialSpec& mat = spec.parts[0].materials[0];
  mat.vertices = kVertices;
  for (int i = 0; i < kVertices; ++i) {
    const float f = static_cast<float>(i);
    mat.positionList.push_back({0.5f - f, 1.25f * f, -3.0f + 0.1f * f});
    mat.normalList.push_back({0.2f * f, -0.6f, 0.9f});
    mat.skinList.push_back({0, 4 * 2, 4 * 0, 4 * 1});
    mat.flagList.push_back(static_cast<uint16_t>(i % 32 | (i + 11) % 32 << 5 | (i + 22) % 32 << 10));
  }
  BuiltModel model(spec);
  CModel& m = model.model;
  PoseThreeJoints(m);
  gGraphEnv.bufferIndex = 0;
  for (const bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "widest path" : "four-lane path");
    DrawOnPath(m, wide);
    const GsDrawCommand* command = Gs_GetLayerCommands(10);
    ASSERT_NE(command, nullptr);
    ASSERT_NE(command->runs, nullptr);
    // The material's first two vertices open its one run.
    const auto* first = static_cast<const GsVertexLit*>(Gs_GetVertex(command->runs->first)) - 2;
    for (int i = 0; i < kVertices; ++i) {
      SCOPED_TRACE(i);
      ExpectSkinnedToTheBit(first[i], m.GetSkinMatrices(0), mat, i);
    }
    Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
  }
}

// A normal of any length comes out at the unit length the plain steps make, to the bit: none (a
// zero length), far below one, and so long that twice its squared length would be no number;
// eight vertices skinned together, in one case one of them alone that long.
// Three eights of vertices sharing their joints: the first two are brought to unit length side
// by side, the third alone; one long normal among them takes its own eight, and only it, off the
// doubled steps.
TEST_F(GsModelTest, NormalsOfAnyLengthComeOutAsThePlainStepsMakeThem) {
  struct Case {
    const char* name;
    float length;      // of vertex `at`'s normal
    float restLength;  // of the others'
    int at;
  };
  const Case cases[] = {
      {"zero", 0.0f, 0.0f, 0},
      {"far below one", 1e-21f, 1e-21f, 0},
      {"about one", 1.0f, 1.0f, 0},
      {"its square just below 2^126", 9.2e18f, 9.2e18f, 0},
      {"its square above 2^126", 1e19f, 1e19f, 0},
      {"twice its square above the largest float", 1.5e19f, 1.5e19f, 0},
      {"one of the first eight that long", 1.5e19f, 1.0f, 0},
      {"one of the second eight that long", 1.5e19f, 1.0f, 13},
      {"one of the third eight that long", 1.5e19f, 1.0f, 23},
  };
  constexpr int kVertices = 24;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MdlSpec spec = formats::ChainSpec(3);
    MdlMaterialSpec& mat = spec.parts[0].materials[0];
    mat.vertices = kVertices;
    for (int i = 0; i < kVertices; ++i) {
      const float f = static_cast<float>(i);
      const float length = i == c.at ? c.length : c.restLength;
      mat.positionList.push_back({1.0f + f, -0.5f * f, 2.0f});
      mat.normalList.push_back({0.36f * length, (0.48f + 0.01f * f) * length, -0.8f * length});
      mat.skinList.push_back({0, 4 * 0, 4 * 1, 4 * 2});
      mat.flagList.push_back(static_cast<uint16_t>(9 | 12 << 5 | 10 << 10));
    }
    BuiltModel model(spec);
    CModel& m = model.model;
    PoseThreeJoints(m);
    gGraphEnv.bufferIndex = 0;
    for (const bool wide : {false, true}) {
      SCOPED_TRACE(wide ? "widest path" : "four-lane path");
      const uint32_t first = DrawOnPath(m, wide);
      for (int i = 0; i < kVertices; ++i) {
        SCOPED_TRACE(i);
        const auto* vertex = static_cast<const GsVertexLit*>(Gs_GetVertex(first + 4 * static_cast<uint32_t>(i)));
        ASSERT_NE(vertex, nullptr);
        ExpectSkinnedToTheBit(*vertex, m.GetSkinMatrices(0), mat, i);
      }
      Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
    }
  }
}

// The last few vertices of a material (fewer than eight after its eights), however many and
// whichever streams it has, and the eights from the first whose vertices name different joints
// on, come out of the widest path as out of the four-lane one, byte for byte, in the same runs.
TEST_F(GsModelTest, TheLastFewVerticesComeOutTheSameOnEitherPath) {
  struct Case {
    const char* name;
    uint16_t vertices;
    bool normals;
    bool uvs;
    int otherJoints = -1;  // the vertex, if any, whose joints differ from the others'
  };
  const Case cases[] = {
      {"one", 1, true, true},
      {"three", 3, true, true},
      {"seven", 7, true, true},
      {"an eight and five", 13, true, true},
      {"a batch and two", 34, true, true},
      {"no normals", 5, false, true},
      {"no coordinates", 6, true, false},
      {"the first of two eights on other joints", 16, true, true, 3},
      {"the second of two eights on other joints", 16, true, true, 12},
      {"the third eight on other joints", 34, true, true, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MdlSpec spec = formats::ChainSpec(3);
    MdlMaterialSpec& mat = spec.parts[0].materials[0];
    mat.vertices = c.vertices;
    mat.normals = c.normals;
    mat.uvs = c.uvs;
    for (int i = 0; i < c.vertices; ++i) {
      const float f = static_cast<float>(i);
      mat.positionList.push_back({2.0f - 0.75f * f, 0.5f * f, 1.0f + f});
      mat.normalList.push_back({0.4f, -0.3f * f, 1.0f});
      mat.uvList.push_back({static_cast<int16_t>(123 * i - 900), static_cast<int16_t>(55 * i)});
      if (i == c.otherJoints) {
        mat.skinList.push_back({0, 4 * 2, 4 * 0, 4 * 1});
      } else {
        mat.skinList.push_back({0, 4 * 1, 4 * 2, 4 * 0});
      }
      // Weights of every kind, vertex 4 starting a strip.
      mat.flagList.push_back(static_cast<uint16_t>((i == 4 ? 0x8000 : 0) | (3 * i + 5) % 32 | (7 * i + 1) % 32 << 5 | (11 * i) % 32 << 10));
    }
    BuiltModel model(spec);
    CModel& m = model.model;
    PoseThreeJoints(m);
    gGraphEnv.bufferIndex = 0;
    std::vector<std::array<uint8_t, sizeof(GsVertexLit)>> vertices[2];
    std::vector<std::array<uint32_t, 2>> runs[2];
    for (const bool wide : {false, true}) {
      const uint32_t first = DrawOnPath(m, wide);
      const GsDrawCommand* command = Gs_GetLayerCommands(10);
      ASSERT_NE(command, nullptr);
      for (uint32_t k = 0; k < c.vertices; ++k) {
        const void* vertex = Gs_GetVertex(first + 4 * k);
        ASSERT_NE(vertex, nullptr);
        std::array<uint8_t, sizeof(GsVertexLit)> bytes;
        std::memcpy(bytes.data(), vertex, bytes.size());
        vertices[wide].push_back(bytes);
      }
      for (const GsVertexRun* r = command->runs; r != nullptr; r = r->next) runs[wide].push_back({(r->first - first) / 4, r->count});
      Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
    }
    EXPECT_EQ(vertices[1], vertices[0]);
    EXPECT_EQ(runs[1], runs[0]);
  }
}

// A strip opens afresh in every material and every model: a material whose first vertices carry
// no start flag still has them open its strip, and no triangle reaches back to the vertices queued
// before it (a line from the last model drawn across the screen).
TEST_F(GsModelTest, AStripNeverLeadsInFromTheVerticesOfTheMaterialOrModelBefore) {
  MdlSpec spec = formats::ChainSpec(1);
  spec.parts[0].materials = {MdlMaterialSpec{}, MdlMaterialSpec{}};
  MdlMaterialSpec& far = spec.parts[0].materials[0];
  far.vertices = 3;
  far.flagList = kStripStart;
  far.positionList = {{900.0f, 0.0f, 0.0f}, {900.0f, 10.0f, 0.0f}, {910.0f, 0.0f, 0.0f}};
  MdlMaterialSpec& unflagged = spec.parts[0].materials[1];
  unflagged.vertices = 4;
  unflagged.flagList = {0, 0, 0, 0};
  unflagged.positionList = {{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}};
  BuiltModel first(spec);
  spec.parts[0].materials = {unflagged};
  BuiltModel second(spec);
  FMATRIX identity;
  Vu0UnitMatrix(&identity);
  gGraphEnv.bufferIndex = 0;
  for (BuiltModel* model : {&first, &second}) {
    model->model.SetWorldMatrix(&identity);
    model->model.DrawNoUpdate();
  }
  // Newest first: the second model's material, then the first model's two.
  const GsDrawCommand* c = Gs_GetLayerCommands(10);
  ASSERT_EQ(CommandCount(10), 3);
  for (int i = 0; i < 3; ++i, c = c->next) {
    ASSERT_EQ(c->leadIn, 1);
    for (const GsVertexRun* run = c->runs; run != nullptr; run = run->next) {
      const auto* v = static_cast<const GsVertexLit*>(Gs_GetVertex(run->first));
      ASSERT_NE(v, nullptr);
      const bool farMaterial = i == 2;
      // Every vertex the strip draws with, the two of its lead-in too, is its material's own.
      for (const GsVertexLit* p = v - 2; p != v + run->count; ++p) {
        EXPECT_EQ(p->x >= 900.0f, farMaterial) << "command " << i << " x " << p->x;
      }
    }
  }
  // The unflagged four-vertex strip draws its two triangles and no more.
  const auto own = RunVertices<GsVertexLit>(Gs_GetLayerCommands(10)->runs);
  ASSERT_EQ(own.size(), 2u);
  EXPECT_FLOAT_EQ(own[0]->x, 1.0f);
  EXPECT_FLOAT_EQ(own[0]->y, 0.0f);
}

TEST_F(GsModelTest, MaterialsSampleTheirTextureOrTheMovieWithItsCoordinates) {
  MdlSpec spec = formats::ChainSpec(1);
  spec.parts[0].materials = {MdlMaterialSpec{}, MdlMaterialSpec{}, MdlMaterialSpec{}};
  spec.parts[0].materials[1].texture = 1;
  spec.parts[0].materials[2].texture = 2;  // beyond the two textures
  for (MdlMaterialSpec& mat : spec.parts[0].materials) mat.flagList = kStripStart;
  ModelBuild build;
  build.textures = MixedPackage();
  build.textureFlags = MDL_TEX_OWN;
  BuiltModel model(spec, build);
  CModel& m = model.model;
  m.SetUvOffset(0, 0, 1024, 0);
  gGraphEnv.bufferIndex = 0;
  m.DrawNoUpdate();
  // Commands of one part: the newest (its last material) first.
  const GsDrawCommand* c = Gs_GetLayerCommands(10);
  ASSERT_EQ(CommandCount(10), 3);
  EXPECT_EQ(c->desc.textureKey, 0u) << "no such texture: the bound one is kept";
  c = c->next;
  EXPECT_EQ(c->desc.textureKey, 1u) << "no colour table: the movie texture";
  const float w = Gs_GetRenderWidth();
  const float h = Gs_GetRenderHeight();
  const auto movie = RunVertices<GsVertexLit>(c->runs);
  ASSERT_EQ(movie.size(), 1u);
  EXPECT_FLOAT_EQ(movie[0]->u0, (512.0f / 4096.0f - 0.5f) * 1.25f * 1.0126582f + 0.5f + 0.5f / w) << "vertex 2: u 512";
  EXPECT_FLOAT_EQ(movie[0]->v0, ((0.0f - 0.4405f) * 1.441989f + 0.5f) * 1.0084034f + 0.5f / h);
  c = c->next;
  EXPECT_EQ(c->desc.textureKey, reinterpret_cast<GsTextureKey>(&m.mpTextures[0]));
  const auto plain = RunVertices<GsVertexLit>(c->runs);
  EXPECT_FLOAT_EQ(plain[0]->u0, (512.0f + 1024.0f) / 4096.0f) << "the stream's u and the material's offset";
}

TEST_F(GsModelTest, APartsColourLightsAndStatesComeFromItsBuffer) {
  MdlSpec spec = formats::ChainSpec(1);
  spec.parts.resize(4);
  spec.parts[1].flags = 2;                  // additive
  spec.parts[2].flags = 1 | 0x100000;       // alpha blend that writes depth
  spec.parts[3].flags = 0x20000;            // its own light colour
  BuiltModel model(spec);
  CModel& m = model.model;
  gGraphEnv.bufferIndex = 0;
  m.SetPartColor(0, 0x402010);
  SLightEntry entries[4] = {};
  entries[0] = SLightEntry{{0.0f, 0.0f, -3.0f, 0.0f}, {64.0f, 128.0f, 32.0f, 1.0f}, 1.0f};
  m.SetLightBlock(entries);
  const FVECTOR ambient{48.0f, 200.0f, 0.0f, 0.0f};
  m.SetLightAmbient(&ambient);
  m.SetPartLightColor(3, 0x402010);
  m.DrawNoUpdate();
  // Parts are submitted from the last to the first; each pushes its command at the head.
  const GsDrawCommand* c = Gs_GetLayerCommands(10);
  const GsDrawCommand* parts[4];
  for (int i = 0; i < 4; ++i, c = c->next) parts[i] = c;

  const GsStateBlock* opaque = parts[0]->desc.stateBlock;
  EXPECT_EQ(opaque->depthWrite, 0u);
  EXPECT_EQ(opaque->depthTest, 0x5080Bu);
  EXPECT_EQ(opaque->primitive, 0x3Cu);
  EXPECT_EQ(opaque->blend, static_cast<uint32_t>('*'));
  EXPECT_EQ(parts[1]->desc.stateBlock->blend, static_cast<uint32_t>('H'));
  EXPECT_EQ(parts[1]->desc.stateBlock->depthWrite, 1u) << "semi-transparent without bit 20";
  EXPECT_EQ(parts[2]->desc.stateBlock->blend, static_cast<uint32_t>('D'));
  EXPECT_EQ(parts[2]->desc.stateBlock->depthWrite, 0u);

  const GsLightBlock* lights = parts[0]->desc.lightBlock;
  ASSERT_NE(lights, nullptr);
  EXPECT_EQ(lights->count, 1u);
  EXPECT_FLOAT_EQ(lights->lights[0].direction[2], 1.0f) << "toward the light, negated";
  EXPECT_FLOAT_EQ(lights->lights[0].diffuse.g, 1.0f) << "128 / 128";
  EXPECT_EQ(parts[1]->desc.lightBlock, lights) << "parts lit alike share one block";
  EXPECT_EQ(parts[2]->desc.lightBlock, lights);
  const auto* v = RunVertices<GsVertexLit>(parts[0]->runs).front();
  // Colour (0x10, 0x20, 0x40) by min(255, 2 x ambient) >> 7, then halved; the light colour as it was.
  const uint32_t r = (0x10 * 96) >> 7, g = (0x20 * 255) >> 7, bl = 0;
  EXPECT_EQ(v->diffuse, Argb(128, r >> 1, g >> 1, bl >> 1));
  EXPECT_EQ(v->specular, Argb(128, 0x10, 0x20, 0x40));
  const auto* own = RunVertices<GsVertexLit>(parts[3]->runs).front();
  EXPECT_EQ(own->specular, Argb(128, (128 * 0x10) >> 7, (128 * 0x20) >> 7, (128 * 0x40) >> 7))
      << "the part colour by its light colour";
  EXPECT_EQ(parts[3]->desc.lightBlock, nullptr) << "lit flat: no light directions";
}

TEST_F(GsModelTest, ScreenSpaceAndFrontModels) {
  MdlSpec spec = formats::ChainSpec(1, "EFM ");
  MdlMaterialSpec& mat = spec.parts[0].materials[0];
  mat.colorList = {{0x40, 0x80, 0xFF, 0xFF}, {0, 0, 0, 0}, {0, 0, 0, 0}};
  mat.flagList = kStripStart;
  BuiltModel model(spec);
  CModel& m = model.model;
  gGraphEnv.bufferIndex = 0;
  m.SetOtFront();
  m.SetPartsColor(0x808080);
  const FVECTOR ambient{64.0f, 64.0f, 64.0f, 1.0f};  // w 1: the colour stays
  m.SetAmbientLight(&ambient);
  m.DrawNoUpdate();
  const GsDrawCommand* c = Gs_GetLayerCommands(21);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->desc.stateBlock->depthWrite, 1u) << "the front layer writes no depth";
  EXPECT_EQ(c->desc.stateBlock->depthTest & (1u << 16), 0u) << "and tests none";
  const auto* v = RunVertices<GsVertexScreen>(c->runs).front();
  // Vertex 0 at the origin: the centre of the screen; EFM colours (0x40 x 0x80) >> 8 and alpha
  // (0xFF x 0x80) >> 7 capped at 255.
  const GsVertexScreen* first = v - 2;
  EXPECT_FLOAT_EQ(first->x, 0.5f * Gs_GetRenderWidth());
  EXPECT_FLOAT_EQ(first->y, 0.5f * Gs_GetRenderHeight());
  EXPECT_FLOAT_EQ(first->z, 0.5f);
  EXPECT_EQ(first->diffuse, Argb(255, 0x20, 0x40, 0x7F));
  EXPECT_FLOAT_EQ(v->x, (2.0f / 512.0f + 0.5f) * Gs_GetRenderWidth()) << "vertex 2 at (2, 4, 6)";
  EXPECT_FLOAT_EQ(v->y, (0.5f - 4.0f * 0.0026138392f) * Gs_GetRenderHeight());
}

TEST_F(GsModelTest, ScreenTextureModelsNeedTheirParametersAndTheFirstListGoesToLayerNine) {
  BuiltModel model(formats::ChainSpec(1));
  CModel& m = model.model;
  gGraphEnv.bufferIndex = 0;
  m.BeginStx(0);
  m.DrawNoUpdate();
  EXPECT_EQ(Gs_GetLayerCommands(11), nullptr) << "both parameters 0";
  m.mStxParam[1] = 8.0f;
  m.DrawNoUpdate();
  ASSERT_NE(Gs_GetLayerCommands(11), nullptr);
  EXPECT_EQ(Gs_GetLayerCommands(11)->desc.lightBlock, nullptr);
  EXPECT_EQ(Gs_GetLayerCommands(11)->desc.textureKey, 0u) << "the frame copy bound by the layer";
  m.EndStx();
  m.BeginStx(1);
  m.mStxParam[0] = 8.0f;
  m.DrawNoUpdate();
  EXPECT_NE(Gs_GetLayerCommands(9), nullptr);
}

TEST_F(GsModelTest, StaticModelsTakeVertexColoursPointLightsAndTheirStripByte) {
  MdlSpec spec = formats::ChainSpec(1, "SCM ");
  spec.parts.resize(2);
  spec.parts[1].flags = 0x20000 | 2;  // own light colour; additive
  spec.parts[1].alpha = 90;
  for (MdlPartSpec& part : spec.parts) {
    part.materials[0].vertices = 4;
    part.materials[0].colorList = {{0x40, 0x80, 0xFF, 1}, {0x40, 0x80, 0xFF, 0}, {0x40, 0x80, 0xFF, 0}, {0x40, 0x80, 0xFF, 0}};
  }
  BuiltModel model(spec);
  CModel& m = model.model;
  gGraphEnv.bufferIndex = 0;
  m.SetPartLightColorScm(1, 0x804020);
  m.SetAlphaScm(200, 0);
  m.DrawScmNoUpdate();  // refreshes the buffer and queues the model
  Gs_SetColorScale(2.0f);
  Gs_DrawStaticModel(&m, 2, 7);
  const GsDrawCommand* c = Gs_GetLayerCommands(2);
  ASSERT_EQ(CommandCount(2), 2);
  const GsDrawCommand* lit = c->next;  // part 0, added first
  EXPECT_EQ(lit->desc.sortKey, 7u);
  ASSERT_NE(lit->desc.lightBlock, nullptr);
  EXPECT_EQ(lit->desc.lightBlock->count, 4u) << "point lights";
  const auto v = RunVertices<GsVertexLit>(lit->runs);
  ASSERT_EQ(v.size(), 2u) << "the first two vertices open the strip";
  // Part colour 0x80 (an opaque part keeps its alpha under a mode-0 override): specular = vertex
  // x 0x80 >> 8; no light colour.
  EXPECT_EQ(v[0]->specular, Argb(0x80, 0x20, 0x40, 0x7F));
  EXPECT_EQ(v[0]->diffuse, Argb(0x80, 0, 0, 0));
  const auto own = RunVertices<GsVertexLit>(c->runs);
  // Light colour (0x20, 0x40, 0x80): part colour min(255, light x 2), diffuse light x specular >> 7.
  const uint32_t spec0 = (0x40 * 0x40) >> 8, spec1 = (0x80 * 0x80) >> 8, spec2 = (0xFF * 0xFF) >> 8;
  EXPECT_EQ(own[0]->specular, Argb(200, spec0, spec1, spec2));
  EXPECT_EQ(own[0]->diffuse, Argb(200, (0x20 * spec0) >> 7, (0x40 * spec1) >> 7, std::min(255u, (0x80 * spec2) >> 7)));
  EXPECT_EQ(c->desc.stateBlock->blend, static_cast<uint32_t>('H'));

  Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
  Gs_SetSwitch(3, 1);
  Gs_DrawStaticModel(&m, 2, 7);
  EXPECT_EQ(Gs_GetLayerCommands(2)->desc.lightBlock, nullptr) << "render switch 3: no point lights";
  Gs_SetSwitch(3, 0);
}

}  // namespace
