/*
 * Checks how draw state reaches the device. State blocks are applied and read back as render
 * states, light and matrix blocks are built and inspected field by field, and whole frames are
 * rendered so that the colour of a pixel shows whether lighting worked. The frame tests share one
 * path: a light block and a rectangle are queued in a layer, Gs_RenderFrame replays the layers,
 * and the back buffer is read. The tests lean on state kept between calls, such as the last block
 * applied, the light scale and the debug log, so the order of calls matters.
 */
#include "gs/GsState.h"

#include "gs/GsLayer.h"
#include "tests/support/GsTestDevice.h"
#include "win32/WinDebugLog.h"

#include <gtest/gtest.h>

namespace {

// Marks all four parts as present, so applying the block sets depth write, depth test, primitive
// and blend together. A block with fewer parts leaves the other states alone.
GsStateBlock* Block(uint32_t depthWrite, uint32_t depthTest, uint32_t primitive, uint32_t blend) {
  GsStateBlock* b = Gs_NewStateBlock();
  b->depthWritePart = b->depthTestPart = b->primitivePart = b->blendPart = 1;
  b->depthWrite = depthWrite;
  b->depthTest = depthTest;
  b->primitive = primitive;
  b->blend = blend;
  return b;
}

uint32_t State(host::GfxRenderState state) {
  uint32_t value = 0;
  Gs_GetDevice()->GetRenderState(state, &value);
  return value;
}

TEST_F(GsDeviceTest, EqualStateBlocksChangeNothing) {
  host::GfxDevice* d = Gs_GetDevice();
  GsStateBlock* a = Block(0, (1u << 16) | (3u << 17), 0x14, 'D');
  GsStateBlock* b = Block(0, (1u << 16) | (3u << 17), 0x14, 'D');
  Gs_ApplyStateBlock(a);
  EXPECT_EQ(State(host::GFX_RS_DEPTH_FUNC), host::GFX_CMP_LESS);
  EXPECT_EQ(State(host::GFX_RS_DEST_BLEND), host::GFX_BLEND_INV_SRC_ALPHA);
  // The kind is 4 for a primitive word of 0x14, so the 0x10 bit is not part of it.
  EXPECT_EQ(Gs_GetPrimKind(), 4u);
  // Counted after the first block is in place. The second block is a separate object with equal
  // contents, so an unchanged count means that blocks are compared by value and not by address.
  const uint64_t before = d->StateChangeCount();
  Gs_ApplyStateBlock(b);
  Gs_ApplyStateBlock(b);
  EXPECT_EQ(d->StateChangeCount(), before);

  // Only the blend part: the depth states stay as the block before left them.
  GsStateBlock* blendOnly = Gs_NewStateBlock();
  blendOnly->blendPart = 1;
  blendOnly->blend = 'H';
  Gs_ApplyStateBlock(blendOnly);
  EXPECT_EQ(State(host::GFX_RS_DEPTH_FUNC), host::GFX_CMP_LESS);
  EXPECT_EQ(State(host::GFX_RS_DEPTH_ENABLE), 1u);
  EXPECT_EQ(State(host::GFX_RS_DEST_BLEND), host::GFX_BLEND_ONE);
  Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
}

TEST_F(GsDeviceTest, StateBlocksMapTheConsoleEncoding) {
  struct Case {
    const char* name;
    uint32_t depthTest;
    uint32_t blend;
    uint32_t enable, func, op, source, destination;
  };
  // In depthTest, bit 16 turns the test on and the bits from 17 up choose the comparison. The
  // direction is reversed on the device: 2, greater-or-equal, becomes LESS_EQUAL, and 3 in the
  // test above becomes LESS.
  const Case cases[] = {
      {"never, opaque", (1u << 16) | (0u << 17), '*', 1, host::GFX_CMP_NEVER, host::GFX_BLENDOP_ADD,
       host::GFX_BLEND_ONE, host::GFX_BLEND_ZERO},
      {"always, subtractive A", (1u << 16) | (1u << 17), 'A', 1, host::GFX_CMP_ALWAYS,
       host::GFX_BLENDOP_REV_SUBTRACT, host::GFX_BLEND_SRC_ALPHA, host::GFX_BLEND_ONE},
      {"greater-or-equal, subtractive B", (1u << 16) | (2u << 17), 'B', 1, host::GFX_CMP_LESS_EQUAL,
       host::GFX_BLENDOP_REV_SUBTRACT, host::GFX_BLEND_SRC_ALPHA, host::GFX_BLEND_ONE},
      {"test off, additive", 0, 'H', 0, host::GFX_CMP_NEVER, host::GFX_BLENDOP_ADD, host::GFX_BLEND_SRC_ALPHA,
       host::GFX_BLEND_ONE},
  };
  for (const Case& c : cases) {
    // Without this, parts equal to those of the case before would be skipped, and a case could
    // pass on states it had not set itself.
    Gs_ForgetStateBlock();
    Gs_ApplyStateBlock(Block(1, c.depthTest, 3, c.blend));
    EXPECT_EQ(State(host::GFX_RS_DEPTH_ENABLE), c.enable) << c.name;
    // With the test off the comparison has no effect, so the func given in the last row is a
    // filler and is not checked.
    if (c.enable != 0) {
      EXPECT_EQ(State(host::GFX_RS_DEPTH_FUNC), c.func) << c.name;
    }
    // A depthWrite of 1 turns writing off: the field masks the write rather than enabling it.
    EXPECT_EQ(State(host::GFX_RS_DEPTH_WRITE), 0u) << c.name;
    EXPECT_EQ(State(host::GFX_RS_BLEND_OP), c.op) << c.name;
    EXPECT_EQ(State(host::GFX_RS_SRC_BLEND), c.source) << c.name;
    EXPECT_EQ(State(host::GFX_RS_DEST_BLEND), c.destination) << c.name;
  }
  WinDebugLogClear();
  Gs_ForgetStateBlock();
  // An unknown blend letter is reported in the log and the block is still applied, with a
  // destination factor of zero.
  Gs_ApplyStateBlock(Block(0, 0, 3, 'Z'));
  EXPECT_EQ(WinDebugLogText(), "Assertion Failed:\r\ngs_env; unknown alpha operation is recognized.");
  EXPECT_EQ(State(host::GFX_RS_DEST_BLEND), host::GFX_BLEND_ZERO);
  Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
}

TEST(GsLights, DirectionalLightColourIsScaledByW) {
  const float colours[3][4] = {{128, 64, 0, 2}, {128, 128, 128, 0}, {1, 1, 1, 1}};
  // Rows are axes and columns are lights, and the stored direction is the negated column. Light 0
  // is column 0, (0, -1, 0), stored as (0, 1, 0); light 1 is (1, 0, 0), stored as (-1, 0, 0). The
  // colours above are laid out the other way, one row for each light.
  const float directions[3][4] = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 0, 0}};  // light 2 has none
  GsLightBlock* block = Gs_NewDirectionalLights(colours, directions);
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(block->count, 2u);
  // The colour is divided by 128 and then by w: 128 / 128 / 2 = 0.5 and 64 / 128 / 2 = 0.25. Light
  // 1 has w = 0 and is not divided by it, so its 128 gives 1.0.
  EXPECT_FLOAT_EQ(block->lights[0].diffuse.r, 0.5f);
  EXPECT_FLOAT_EQ(block->lights[0].diffuse.g, 0.25f);
  EXPECT_FLOAT_EQ(block->lights[0].diffuse.b, 0.0f);
  EXPECT_FLOAT_EQ(block->lights[0].direction[1], 1.0f);
  EXPECT_FLOAT_EQ(block->lights[1].direction[0], -1.0f);
  EXPECT_FLOAT_EQ(block->lights[1].direction[1], 0.0f);
  EXPECT_FLOAT_EQ(block->lights[1].diffuse.r, 1.0f);
  const float none[3][4] = {};
  // With no direction in any column there is no light to store, and the result is null instead of
  // an empty block.
  EXPECT_EQ(Gs_NewDirectionalLights(colours, none), nullptr);

  Gs_SetLightScale(8.0f);
  Gs_SetLightAttenuation(0.0f);
  const float pointColours[4][4] = {{1, 2, 3, 0}};
  // Again one row for each axis, so light 0 stands at (1, 2, 3). The translation (10, 20, 30) in
  // the last row of the matrix moves it to (11, 22, 33).
  const float positions[3][4] = {{1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}};
  const float move[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
  GsLightBlock* points = Gs_NewPointLights(pointColours, positions, move);
  ASSERT_NE(points, nullptr);
  // Black lights count too: three of the four have no colour here.
  EXPECT_EQ(points->count, 4u);
  EXPECT_FLOAT_EQ(points->lights[0].position[0], 11.0f);
  EXPECT_FLOAT_EQ(points->lights[0].position[2], 33.0f);
  // Point colours are multiplied by the light scale and not divided by 128: 3 x 8 = 24.
  EXPECT_FLOAT_EQ(points->lights[0].diffuse.b, 24.0f);
  EXPECT_FLOAT_EQ(points->lights[0].attenuation0, 1.0f);
  EXPECT_FLOAT_EQ(points->lights[0].attenuation2, 0.0f);
  // The scale and attenuation are set for all later light blocks, not for one, so they must not
  // stay at this test's values.
  Gs_SetLightScale(1.0f);
  Gs_SetLightAttenuation(1.0f / 65536.0f);
  Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
}

// A lit rectangle (two triangles) facing +z at depth 0.1, between columns x0 and x1 of clip
// space, material white (the specular vertex colour), emissive black, drawn with `world`.
void AddLitRectangle(int layer, GsLightBlock* lights, float x0, float x1, const float* world = nullptr) {
  GsDrawDesc desc{};
  desc.lightBlock = lights;
  desc.stateBlock = Gs_NewStateBlock();
  desc.stateBlock->depthWritePart = desc.stateBlock->depthTestPart = desc.stateBlock->primitivePart =
      desc.stateBlock->blendPart = 1;
  desc.stateBlock->depthWrite = 1;
  desc.stateBlock->primitive = 3;
  desc.stateBlock->blend = '*';
  Gs_SetViewMatrix(nullptr);
  if (world != nullptr) Gs_SetWorldMatrix(world);
  desc.matrixBlock = Gs_TakeMatrixBlock();
  // The vertex run added below belongs to this command, so the command comes first. A failed
  // assertion leaves just this helper; the calling test goes on.
  ASSERT_NE(Gs_AddCommand(layer, &desc, 0, 0), nullptr);
  // Taken before any vertex is made, since it names the handle the next one will get and so where
  // the run starts.
  const uint32_t first = Gs_NextVertexHandle(GS_VERTEX_LIT);
  const float corners[6][2] = {{x0, -1}, {x1, -1}, {x0, 1}, {x1, -1}, {x1, 1}, {x0, 1}};
  for (const auto& c : corners) {
    auto* v = static_cast<GsVertexLit*>(Gs_NewVertex(GS_VERTEX_LIT));
    *v = GsVertexLit{c[0], c[1], 0.1f, 0, 0, 1, 0xFF000000u, 0xFFFFFFFFu, 0, 0, 0, 0, 0, 0};
  }
  Gs_AddVertexRun(layer, first, 6);
}

// Light colour (128, 64, 0) with w = 2 along +z: diffuse (0.5, 0.25, 0), doubled by the stage.
GsLightBlock* OrangeLight() {
  const float colours[3][4] = {{128, 64, 0, 2}};
  // Column 0 holds (0, 0, 1), the direction of light 0; the other two columns are zero and give no
  // light.
  const float directions[3][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}};
  return Gs_NewDirectionalLights(colours, directions);
}

// Queued while the layers are replayed, from a callback of layer 9: a lit rectangle over the
// whole frame in layer 10.
void LitCallback(void* argument) { AddLitRectangle(10, static_cast<GsLightBlock*>(argument), -1.0f, 1.0f); }

// Layer 10 is empty when Gs_RenderFrame starts. The rectangle is added during layer 9 and must
// still be drawn, and lit, when the replay gets to layer 10. Twice (0.5, 0.25, 0) is (1, 0.5, 0),
// or 0xFF8000.
TEST_F(GsDeviceTest, DirectionalLightLightsTheFrame) {
  Gs_BeginFrame();
  GsLightBlock* lights = OrangeLight();
  ASSERT_NE(lights, nullptr);
  Gs_AddLayerCallback(9, LitCallback, lights);
  Gs_RenderFrame();
  const uint32_t pixel = At(ReadBackBuffer(), 320, 240);
  EXPECT_TRUE(Near(pixel, 0xFF8000, 3)) << std::hex << pixel;
}

TEST_F(GsDeviceTest, ModelsAfterTheShadowPassAreLitAsBeforeIt) {
  // One light block in layer 2 and again in layer 10; the shadow pass (layers 5 and 6) draws
  // unlit in between.
  Gs_BeginFrame();
  GsLightBlock* lights = OrangeLight();
  ASSERT_NE(lights, nullptr);
  AddLitRectangle(2, lights, -1.0f, -0.1f);
  AddLitRectangle(10, lights, 0.1f, 1.0f);
  Gs_RenderFrame();
  const std::vector<uint32_t> pixels = ReadBackBuffer();
  // Column 160 is x = -0.5 in clip space and column 480 is x = 0.5, each well inside its
  // rectangle. Both commands share one light block, so lighting that stayed off after the unlit
  // pass because the block had not changed would show on the right.
  const uint32_t left = At(pixels, 160, 240);
  const uint32_t right = At(pixels, 480, 240);
  EXPECT_TRUE(Near(left, 0xFF8000, 3)) << std::hex << left;
  EXPECT_TRUE(Near(right, 0xFF8000, 3)) << std::hex << right;
}

TEST_F(GsDeviceTest, ScaledWorldMatricesLightAsTheFixedPipelineDoes) {
  // Normals go through the inverse transpose of the world matrix and keep the length that
  // gives: a normal (0, 0, 1) under a world scaled by s along z has length 1 / s.
  struct Case {
    const char* name;
    float scaleZ;
    uint32_t expected;  // 2 x (0.5, 0.25, 0) / s, each channel at most 1
  };
  // For s = 4, 2 x (0.5, 0.25, 0) / 4 = (0.25, 0.125, 0), or 0x402000. For s = 0.5 it is (2, 1,
  // 0), and red is held at 1: 0xFFFF00. The scale also moves the depth of 0.1 to 0.4 or 0.05,
  // which is still within 0 to 1.
  const Case cases[] = {
      {"stretched four times along z", 4.0f, 0x402000},
      {"halved along z", 0.5f, 0xFFFF00},
  };
  for (const Case& c : cases) {
    Gs_BeginFrame();
    const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, c.scaleZ, 0, 0, 0, 0, 1};
    AddLitRectangle(10, OrangeLight(), -1.0f, 1.0f, world);
    Gs_RenderFrame();
    const uint32_t pixel = At(ReadBackBuffer(), 320, 240);
    EXPECT_TRUE(Near(pixel, c.expected, 3)) << c.name << ": " << std::hex << pixel;
  }
}

TEST(GsCamera, MissingViewIsReported) {
  WinDebugLogClear();
  Gs_SetCamera();
  EXPECT_EQ(WinDebugLogText(), "Null Camera is set.");
  const float camera[16] = {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 1, 0, 0, 4, 0};
  Gs_SetProjectionMatrix(camera);
  GsMatrixBlock* block = Gs_TakeMatrixBlock();
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->projectionSet, 1);
  EXPECT_EQ(block->viewSet, 0);
  // The y scale changes sign on its way into the block (2 becomes -2), while the z scale stays 3.
  EXPECT_FLOAT_EQ(block->projection[5], -2.0f);
  EXPECT_FLOAT_EQ(block->projection[10], 3.0f);
  // Taking the block hands it over, so a second take with no matrix set in between gives null.
  EXPECT_EQ(Gs_TakeMatrixBlock(), nullptr);
  Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
}

}  // namespace
