#include "gs/GsLayer.h"

#include "gs/GsState.h"
#include "tests/support/GsTestDevice.h"
#include "win32/WinDebugLog.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Commands are told apart by their textures: each decodes once, at its first bind, so the
// order of the decodes is the order of the replay.
std::vector<uintptr_t> gDecoded;
void RecordDecode(uint32_t* destination, const void* picture, const GsTexture* entry) {
  gDecoded.push_back(reinterpret_cast<uintptr_t>(picture));
  for (uint32_t i = 0; i < entry->width * entry->height; ++i) destination[i] = 0xFFFFFFFFu;
}

uint32_t AddScreenVertices(int count, float x = 0, float y = 0) {
  const uint32_t first = Gs_NextVertexHandle(GS_VERTEX_SCREEN);
  for (int i = 0; i < count; ++i) {
    auto* v = static_cast<GsVertexScreen*>(Gs_NewVertex(GS_VERTEX_SCREEN));
    *v = GsVertexScreen{x + i, y, 0, 1, 0x80808080u, 0, 0, 0};
  }
  return first;
}

class GsLayerTest : public GsDeviceTest {
 protected:
  void SetUp() override {
    GsDeviceTest::SetUp();
    gDecoded.clear();
    const GsTextureDesc desc{1, 2, 2};
    for (uintptr_t key = 1001; key <= 1004; ++key) {
      Gs_LoadTexture(key, RecordDecode, reinterpret_cast<const void*>(key), &desc);
    }
  }
  void TearDown() override {
    for (uintptr_t key = 1001; key <= 1004; ++key) Gs_UnloadTexture(key);
    GsDeviceTest::TearDown();
  }
  void Add(int layer, uint32_t key, uintptr_t texture, int sorted) {
    GsDrawDesc desc{};
    desc.sortKey = key;
    desc.textureKey = texture;
    ASSERT_NE(Gs_AddCommand(layer, &desc, sorted, 0), nullptr);
    Gs_AddVertexRun(layer, AddScreenVertices(3), 3);
  }
};

TEST_F(GsLayerTest, SortedLayersReplayLargerKeysFirstAndEqualKeysNewestFirst) {
  Gs_BeginFrame();
  Add(10, 5, 1001, 1);
  Add(10, 9, 1002, 1);
  Add(10, 5, 1003, 1);
  Gs_RenderFrame();
  EXPECT_EQ(gDecoded, (std::vector<uintptr_t>{1002, 1003, 1001}));
}

// Whatever the keys (small, as the model buckets' levels, or large) and whatever unsorted commands
// came between: a sorted command goes before the first command from the head whose key is not
// above its own, an unsorted one at the head.
TEST_F(GsLayerTest, SortedCommandsGoBeforeTheFirstCommandOfANotGreaterKey) {
  struct Command {
    uint32_t key;
    int sorted;
  };
  struct Case {
    const char* name;
    std::vector<Command> commands;  // added in this order, told apart by their place
    std::vector<uintptr_t> replay;  // the places in replay order
  };
  const Case cases[] = {
      {"small keys", {{5, 1}, {9, 1}, {5, 1}, {0, 1}, {9, 1}, {127, 1}, {0, 1}}, {5, 4, 1, 2, 0, 6, 3}},
      {"falling keys", {{100, 1}, {90, 1}, {90, 1}, {80, 1}, {3, 1}}, {0, 2, 1, 3, 4}},
      {"an unsorted one between", {{5, 1}, {0, 0}, {9, 1}, {5, 1}, {7, 0}, {6, 1}}, {4, 2, 5, 3, 1, 0}},
      {"large keys", {{200, 1}, {5, 1}, {300, 1}, {200, 1}, {128, 1}, {127, 1}}, {2, 3, 0, 4, 5, 1}},
  };
  for (const Case& c : cases) {
    for (size_t i = 0; i < c.commands.size(); ++i) {
      GsDrawDesc desc{};
      desc.sortKey = c.commands[i].key;
      desc.textureKey = i;
      ASSERT_NE(Gs_AddCommand(10, &desc, c.commands[i].sorted, 0), nullptr);
    }
    std::vector<uintptr_t> replay;
    for (const GsDrawCommand* command = Gs_GetLayerCommands(10); command != nullptr; command = command->next) {
      replay.push_back(command->desc.textureKey);
    }
    EXPECT_EQ(replay, c.replay) << c.name;
    Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
  }
}

// Vertices taken a span at a time lie side by side under handles that follow one another, as
// many as the store has side by side and at least one.
TEST_F(GsLayerTest, VertexSpansFollowTheHandles) {
  uint32_t taken = 0;
  while (taken < 3000) {
    const uint32_t first = Gs_NextVertexHandle(GS_VERTEX_LIT);
    uint32_t got = 0;
    auto* span = static_cast<GsVertexLit*>(Gs_NewVertices(GS_VERTEX_LIT, 3000 - taken, &got));
    ASSERT_NE(span, nullptr);
    ASSERT_GE(got, 1u);
    ASSERT_LE(got, 3000 - taken);
    for (uint32_t i = 0; i < got; ++i) EXPECT_EQ(Gs_GetVertex(first + 4 * i), span + i);
    taken += got;
    EXPECT_EQ(Gs_NextVertexHandle(GS_VERTEX_LIT), first + 4 * got);
  }
  uint32_t none = 7;
  EXPECT_EQ(Gs_NewVertices(GS_VERTEX_LIT, 0, &none), nullptr);
  EXPECT_EQ(none, 0u);
  EXPECT_EQ(Gs_NewVertices(0, 1, &none), nullptr);
  Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
}

TEST_F(GsLayerTest, UnsortedCommandsAndLayersReplayNewestFirstInLayerOrder) {
  Gs_BeginFrame();
  Add(12, 0, 1004, 0);
  Add(10, 0, 1001, 0);
  Add(10, 0, 1002, 0);
  GsDrawDesc unknown{};
  unknown.textureKey = 777;  // not registered: skipped without disturbing the next command
  Gs_AddCommand(10, &unknown, 0, 0);
  Gs_AddVertexRun(10, AddScreenVertices(3), 3);
  Add(10, 0, 1003, 0);
  Gs_RenderFrame();
  EXPECT_EQ(gDecoded, (std::vector<uintptr_t>{1003, 1002, 1001, 1004}));
}

TEST_F(GsLayerTest, RefusedCommandsAndRuns) {
  GsDrawDesc desc{};
  desc.shadowFlag = 2;
  EXPECT_EQ(Gs_AddCommand(10, &desc, 0, 0), nullptr);
  desc.shadowFlag = 1;
  EXPECT_EQ(Gs_AddCommand(GS_LAYER_NONE, &desc, 0, 0), nullptr);
  EXPECT_NE(Gs_AddCommand(GS_LAYER_LAST, &desc, 0, 0), nullptr);
  EXPECT_EQ(Gs_AddLayerCallback(GS_LAYER_NONE, [](void*) {}, nullptr), nullptr);
  Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
}

TEST_F(GsLayerTest, CallbacksRunInTheOrderAdded) {
  static std::vector<int> order;
  order.clear();
  Gs_BeginFrame();
  Gs_AddLayerCallback(4, [](void* a) { order.push_back(static_cast<int>(reinterpret_cast<intptr_t>(a))); },
                      reinterpret_cast<void*>(1));
  Gs_AddLayerCallback(4, [](void* a) { order.push_back(static_cast<int>(reinterpret_cast<intptr_t>(a))); },
                      reinterpret_cast<void*>(2));
  Gs_AddLayerCallback(2, [](void*) { order.push_back(0); }, nullptr);
  Gs_RenderFrame();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

// A strip drawn with the lead-in: vertices 3 to 7 make three triangles over columns 0 to 20.
void StripCallback(void* argument) {
  const uint32_t* handles = static_cast<const uint32_t*>(argument);
  Gs_SetScreenPassStates(0);
  Gs_SetPrimKind(4);
  EXPECT_EQ(Gs_DrawPrimitive(handles[0], 3, 1), 0);
  EXPECT_EQ(Gs_DrawPrimitive(handles[1], 3, 1), 0);  // index 1: nothing drawn
}

TEST_F(GsLayerTest, LeadInAddsTheVerticesThatOpenTheStrip) {
  Gs_BeginFrame();
  const float xs[8] = {0, 0, 0, 0, 0, 10, 10, 20};
  const float ys[8] = {0, 0, 0, 0, 10, 0, 10, 0};
  const uint32_t first = Gs_NextVertexHandle(GS_VERTEX_SCREEN);
  for (int i = 0; i < 8; ++i) {
    auto* v = static_cast<GsVertexScreen*>(Gs_NewVertex(GS_VERTEX_SCREEN));
    *v = GsVertexScreen{xs[i] + 100, ys[i] + 100, 0, 1, 0x80808080u, 0, 0, 0};
  }
  static uint32_t handles[2];
  handles[0] = first + 5 * 4;
  handles[1] = first + 1 * 4;
  Gs_AddLayerCallback(10, StripCallback, handles);
  Gs_RenderFrame();
  const std::vector<uint32_t> pixels = ReadBackBuffer();
  EXPECT_TRUE(Near(At(pixels, 101, 108), 0xFFFFFF, 3));  // in the first triangle (v3, v4, v5)
  EXPECT_TRUE(Near(At(pixels, 108, 108), 0xFFFFFF, 3));  // in the second (v4, v5, v6)
  EXPECT_TRUE(Near(At(pixels, 112, 101), 0xFFFFFF, 3));  // in the third (v5, v6, v7)
  EXPECT_EQ(At(pixels, 118, 108), 0u);
}

void SpriteKindCallback(void* argument) {
  Gs_SetScreenPassStates(0);
  Gs_SetPrimKind(6);
  WinDebugLogClear();
  EXPECT_EQ(Gs_DrawPrimitive(*static_cast<const uint32_t*>(argument), 4, 0), host::GFX_INVALID_ARGUMENT);
}

TEST_F(GsLayerTest, SpriteKindHasNoDevicePrimitive) {
  Gs_BeginFrame();
  static uint32_t handle;
  handle = AddScreenVertices(4);
  Gs_AddLayerCallback(10, SpriteKindCallback, &handle);
  Gs_RenderFrame();
  EXPECT_EQ(WinDebugLogText(), "Gs_DrawPrimitive::DrawPrimitive\r\nE_INVALIDARG");
  EXPECT_EQ(Gs_GetPrimKind(), 6u);
}

struct GrowingStore {
  bool otherFormatBetween;
  uint32_t first;
  float x;  // where the second strip goes
};

// Draws a strip, adds four screen vertices and draws them: with or without a draw of another
// vertex format in between.
void GrowingStoreCallback(void* argument) {
  const auto* store = static_cast<const GrowingStore*>(argument);
  Gs_SetScreenPassStates(0);
  Gs_SetPrimKind(4);
  EXPECT_EQ(Gs_DrawPrimitive(store->first, 4, 0), 0);
  const uint32_t second = Gs_NextVertexHandle(GS_VERTEX_SCREEN);
  const float x = store->x;
  const float corners[4][2] = {{x, 300}, {x + 10, 300}, {x, 310}, {x + 10, 310}};
  for (const auto& c : corners) {
    *static_cast<GsVertexScreen*>(Gs_NewVertex(GS_VERTEX_SCREEN)) = GsVertexScreen{c[0], c[1], 0, 1, 0x80808080u, 0, 0, 0};
  }
  if (store->otherFormatBetween) {
    // Three 24-byte world vertices.
    Gs_SetPrimKind(3);
    EXPECT_EQ(Gs_DrawPrimitive(Gs_LastVertexHandle(GS_VERTEX_WORLD) - 2 * 4, 3, 0), 0);
    Gs_SetPrimKind(4);
  }
  EXPECT_EQ(Gs_DrawPrimitive(second, 4, 0), 0);
}

TEST_F(GsLayerTest, VerticesAddedAfterADrawAreUploadedBeforeTheNextDraw) {
  // Each case draws its second strip elsewhere, so that what an earlier frame left in the
  // device buffer cannot stand in for it.
  const GrowingStore cases[] = {{false, 0, 300}, {true, 0, 400}};
  for (const GrowingStore& c : cases) {
    WinDebugLogClear();
    Gs_BeginFrame();
    for (int i = 0; i < 3; ++i) *static_cast<GsVertexWorld*>(Gs_NewVertex(GS_VERTEX_WORLD)) = GsVertexWorld{};
    static GrowingStore store;
    store = c;
    store.first = AddScreenVertices(4, 200, 200);
    Gs_AddLayerCallback(10, GrowingStoreCallback, &store);
    Gs_RenderFrame();
    EXPECT_EQ(WinDebugLogText(), "") << c.otherFormatBetween;
    EXPECT_TRUE(Near(At(ReadBackBuffer(), static_cast<int>(c.x) + 5, 305), 0xFFFFFF, 3)) << c.otherFormatBetween;
  }
}

TEST_F(GsLayerTest, AdditiveCommandsNeverWriteDepth) {
  Gs_BeginFrame();
  GsStateBlock* additive = Gs_NewStateBlock();
  additive->depthWritePart = additive->blendPart = 1;
  additive->depthWrite = 0;  // asks for depth writes
  additive->blend = 'H';
  GsDrawDesc desc{};
  desc.stateBlock = additive;
  ASSERT_NE(Gs_AddCommand(10, &desc, 0, 0), nullptr);
  Gs_AddVertexRun(10, AddScreenVertices(4), 4);
  Gs_AddLayerCallback(11, [](void*) {
    uint32_t write = 1;
    Gs_GetDevice()->GetRenderState(host::GFX_RS_DEPTH_WRITE, &write);
    EXPECT_EQ(write, 0u);
  }, nullptr);
  Gs_RenderFrame();
  EXPECT_EQ(additive->depthWrite & 1, 1u);
}

// Commands of a sorted layer added with falling keys are drawn in the order added.
void AddSortedRun(uint32_t key, GsStateBlock* state, float x) {
  GsDrawDesc desc{};
  desc.sortKey = key;
  desc.stateBlock = state;
  ASSERT_NE(Gs_AddCommand(15, &desc, 1, 0), nullptr);
  const uint32_t first = Gs_NextVertexHandle(GS_VERTEX_SCREEN);
  const float corners[3][2] = {{x, 100}, {x + 20, 100}, {x, 120}};
  for (const auto& c : corners) {
    *static_cast<GsVertexScreen*>(Gs_NewVertex(GS_VERTEX_SCREEN)) = GsVertexScreen{c[0], c[1], 0, 1, 0x80808080u, 0, 0, 0};
  }
  Gs_AddVertexRun(15, first, 3);
}

GsStateBlock* OpaqueBlock(uint32_t primitive) {
  GsStateBlock* b = Gs_NewStateBlock();
  b->primitivePart = b->blendPart = 1;
  b->primitive = primitive;
  b->blend = '*';
  return b;
}

TEST_F(GsLayerTest, RunsThatContinueEachOtherDrawAsOneList) {
  struct Case {
    const char* name;
    uint32_t primitive;
    bool oneBlock;
    uint64_t draws;
  };
  const Case cases[] = {
      {"triangle lists, one state block", 3, true, 1},
      {"triangle lists, equal but separate blocks", 3, false, 3},
      {"strips are never joined", 4, true, 3},
  };
  for (const Case& c : cases) {
    Gs_BeginFrame();
    GsStateBlock* shared = OpaqueBlock(c.primitive);
    for (int i = 0; i < 3; ++i) {
      AddSortedRun(30 - 10 * i, c.oneBlock ? shared : OpaqueBlock(c.primitive), 100.0f + 40.0f * i);
    }
    // The draws of layer 15 alone: counted from a callback of layer 14 to one of layer 16.
    static uint64_t layerDraws;
    Gs_AddLayerCallback(14, [](void*) { layerDraws = Gs_GetDevice()->DrawCount(); }, nullptr);
    Gs_AddLayerCallback(16, [](void*) { layerDraws = Gs_GetDevice()->DrawCount() - layerDraws; }, nullptr);
    Gs_RenderFrame();
    EXPECT_EQ(layerDraws, c.draws) << c.name;
    const std::vector<uint32_t> pixels = ReadBackBuffer();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Near(At(pixels, 104 + 40 * i, 104), 0xFFFFFF, 3)) << c.name << " " << i;
  }
}

}  // namespace
