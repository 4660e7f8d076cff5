#include "gs/GsSkinQueue.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "gs/GsDevice.h"
#include "gs/GsLayer.h"
#include "gs/GsModel.h"
#include "high/model/CModel.h"
#include "low/GraphEnv.h"
#include "low/KernelCHeapFrame.h"
#include "low/KernelCHeapMgr.h"
#include "low/KernelCMemFrame.h"
#include "low/KernelCMemMgr.h"
#include "rigs/GraphTestEnv.h"
#include "rigs/ModelFixture.h"
#include "rigs/TestView.h"

namespace {

using formats::MdlMaterialSpec;
using formats::MdlPartSpec;
using formats::MdlSpec;
using rigs::BuiltModel;

using VertexBytes = std::array<uint8_t, sizeof(GsVertexLit)>;

// Three parts of two materials of 700 vertices each: 4,200 vertices, enough for several packets
// of the workers and for batches that straddle the vertex store's blocks of 1,024.
MdlSpec BusyModelSpec() {
  MdlSpec spec = formats::ChainSpec(3);
  spec.parts.assign(3, MdlPartSpec{});
  int seed = 0;
  for (MdlPartSpec& part : spec.parts) {
    part.materials.assign(2, MdlMaterialSpec{});
    for (MdlMaterialSpec& mat : part.materials) {
      mat.vertices = 700;
      for (int i = 0; i < mat.vertices; ++i, ++seed) {
        const float f = static_cast<float>(seed % 97);
        mat.positionList.push_back({2.0f - 0.05f * f, 0.03f * f, 1.0f + 0.02f * f});
        mat.normalList.push_back({0.4f, -0.01f * f, 1.0f});
        mat.uvList.push_back({static_cast<int16_t>(13 * (seed % 300) - 900), static_cast<int16_t>(5 * (seed % 400))});
        mat.skinList.push_back({0, static_cast<uint8_t>(4 * (seed % 3)), static_cast<uint8_t>(4 * ((seed + 1) % 3)), 0});
        mat.flagList.push_back(static_cast<uint16_t>((seed % 11 == 0 ? 0x8000 : 0) | (3 * seed + 5) % 32 | (7 * seed + 1) % 32 << 5));
      }
    }
  }
  return spec;
}

void Pose(CModel& m, float turn) {
  FMATRIX place;
  Vu0UnitMatrix(&place);
  Vu0RotMatrixY(&place, &place, turn);
  m.SetWorldMatrix(&place);
  for (int j = 0; j < 3; ++j) {
    FMATRIX& world = m.GetWorldMatrices()[j];
    Vu0UnitMatrix(&world);
    Vu0RotMatrixX(&world, &world, turn * static_cast<float>(j + 1));
    world.m[3][2] = 3.0f * static_cast<float>(j);
  }
}

// The lit vertices from `first` to the store's last, read after the queue has finished.
std::vector<VertexBytes> LitVertices(uint32_t first) {
  std::vector<VertexBytes> out;
  for (uint32_t handle = first; handle <= Gs_LastVertexHandle(GS_VERTEX_LIT); handle += 4) {
    VertexBytes bytes;
    std::memcpy(bytes.data(), Gs_GetVertex(handle), bytes.size());
    out.push_back(bytes);
  }
  return out;
}

// The runs of the skinned layer's commands, as handle offsets from `first`.
std::vector<std::array<uint32_t, 2>> Runs(uint32_t first) {
  std::vector<std::array<uint32_t, 2>> out;
  for (const GsDrawCommand* c = Gs_GetLayerCommands(10); c != nullptr; c = c->next) {
    for (const GsVertexRun* r = c->runs; r != nullptr; r = r->next) out.push_back({(r->first - first) / 4, r->count});
  }
  return out;
}

// The vertices the runs draw, in order: one per vertex, however the runs are split.
std::vector<uint32_t> Drawn(const std::vector<std::array<uint32_t, 2>>& runs) {
  std::vector<uint32_t> out;
  for (const auto& [first, count] : runs) {
    for (uint32_t k = 0; k < count; ++k) out.push_back(first + k);
  }
  return out;
}

class GsSkinQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rigs::StartGraphics();
    Gs_SetSwitch(3, 0);
    gGraphEnv.bufferIndex = 0;
  }
  void TearDown() override {
    Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
    Gs_SetSkinningWorkers(defaultWorkers_);
  }
  // Draws the model in the given pose as the game does and gives the first lit vertex's handle.
  uint32_t Draw(float turn) {
    const uint32_t first = Gs_NextVertexHandle(GS_VERTEX_LIT);
    Pose(model_.model, turn);
    model_.model.DrawNoUpdate();
    return first;
  }
  // The frame's vertices and runs of one draw, skinned in place (no workers).
  void InPlace(float turn, std::vector<VertexBytes>* vertices, std::vector<std::array<uint32_t, 2>>* runs) {
    Gs_SetSkinningWorkers(0);
    const uint32_t first = Draw(turn);
    *vertices = LitVertices(first);
    *runs = Runs(first);
    Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
  }

  const int defaultWorkers_ = Gs_GetSkinningWorkers();
  rigs::TestView view_;
  BuiltModel model_{BusyModelSpec()};
};

// Workers write every vertex as skinning in place does, to the bit, and the runs do not change:
// with one worker, with three, when a batch straddles two blocks of the store (the model drawn
// after 1,000 other vertices) and when the first block ends between two batches (after 960).
// Where the blocks end does not change a vertex either.
TEST_F(GsSkinQueueTest, WorkersWriteWhatSkinningInPlaceWrites) {
  ASSERT_TRUE(model_.built);
  std::vector<VertexBytes> unsplit;
  std::vector<uint32_t> unsplitDrawn;
  for (const int lead : {0, 960, 1000}) {
    SCOPED_TRACE(lead);
    uint32_t got = 0;
    if (lead > 0) {
      ASSERT_NE(Gs_NewVertices(GS_VERTEX_LIT, lead, &got), nullptr);
    }
    std::vector<VertexBytes> expected;
    std::vector<std::array<uint32_t, 2>> expectedRuns;
    Gs_SetSkinningWorkers(0);
    const uint32_t placeFirst = Draw(0.7f);
    expected = LitVertices(placeFirst);
    expectedRuns = Runs(placeFirst);
    Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
    ASSERT_EQ(expected.size(), 4200u);
    if (lead == 0) {
      unsplit = expected;
      unsplitDrawn = Drawn(expectedRuns);
    } else {
      EXPECT_EQ(expected, unsplit);
      EXPECT_EQ(Drawn(expectedRuns), unsplitDrawn);
    }
    for (const int workers : {1, 3}) {
      SCOPED_TRACE(workers);
      Gs_SetSkinningWorkers(workers);
      if (lead > 0) {
        ASSERT_NE(Gs_NewVertices(GS_VERTEX_LIT, lead, &got), nullptr);
      }
      const uint32_t round = Gs_GetSkinningRound();
      const uint32_t first = Draw(0.7f);
      EXPECT_EQ(Runs(first), expectedRuns);
      EXPECT_EQ(LitVertices(first), expected);
      EXPECT_NE(Gs_GetSkinningRound(), round) << "the draw's jobs went through the queue";
      Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
    }
  }
}

// The packet still open, sent to the workers before the frame's end (as the draw pass does once
// the world is drawn), is waited for like the others; sending again with none open does nothing.
TEST_F(GsSkinQueueTest, APacketSentEarlyIsWaitedForLikeTheOthers) {
  ASSERT_TRUE(model_.built);
  std::vector<VertexBytes> expected;
  std::vector<std::array<uint32_t, 2>> expectedRuns;
  InPlace(0.7f, &expected, &expectedRuns);
  Gs_SetSkinningWorkers(2);
  const uint32_t round = Gs_GetSkinningRound();
  const uint32_t first = Draw(0.7f);
  Gs_SendSkinning();
  Gs_SendSkinning();
  EXPECT_EQ(Runs(first), expectedRuns);
  EXPECT_EQ(LitVertices(first), expected);
  EXPECT_NE(Gs_GetSkinningRound(), round);
}

// A model drawn twice in a frame: the second draw rewrites the skinning matrices the first draw's
// jobs read, so it waits for them; each draw's vertices are its own pose's.
TEST_F(GsSkinQueueTest, ADrawAgainInTheSameFrameWaitsForTheJobsOfTheFirst) {
  ASSERT_TRUE(model_.built);
  std::vector<VertexBytes> first[2];
  std::vector<std::array<uint32_t, 2>> runs;
  InPlace(0.7f, &first[0], &runs);
  InPlace(-1.1f, &first[1], &runs);
  ASSERT_NE(first[0], first[1]);
  Gs_SetSkinningWorkers(2);
  const uint32_t a = Draw(0.7f);
  const uint32_t b = Draw(-1.1f);
  const std::vector<VertexBytes> both = LitVertices(a);
  ASSERT_EQ(both.size(), 2 * first[0].size());
  EXPECT_TRUE(std::equal(first[0].begin(), first[0].end(), both.begin()));
  EXPECT_TRUE(std::equal(first[1].begin(), first[1].end(), both.begin() + static_cast<long>((b - a) / 4)));
}

// Memory given back by either of the game's allocators may be what a queued job reads: each
// finishes the queue before it lets the memory go.
TEST_F(GsSkinQueueTest, GivingMemoryBackFinishesTheQueueFirst) {
  ASSERT_TRUE(model_.built);
  std::vector<VertexBytes> expected;
  std::vector<std::array<uint32_t, 2>> runs;
  InPlace(0.7f, &expected, &runs);
  alignas(64) static uint8_t heapArea[64 * 1024];
  alignas(64) static uint8_t memoryArea[64 * 1024];
  static CHeapMgr heap;
  static CMemMgr memory;
  ASSERT_TRUE(heap.Init(heapArea, 64, sizeof heapArea, 6));
  memory.Init(memoryArea, sizeof memoryArea, 4);
  struct Case {
    const char* name;
    void (*giveBack)();
  };
  const Case cases[] = {
      {"a heap frame's release",
       [] {
         CHeapFrame frame;
         ASSERT_NE(frame.Alloc(&heap, 256), nullptr);
         frame.Release();
       }},
      {"a memory frame's close",
       [] {
         CMemFrame frame;
         ASSERT_TRUE(frame.Open(&memory));
         ASSERT_NE(frame.Alloc(256), nullptr);
         frame.Close();
       }},
  };
  Gs_SetSkinningWorkers(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t first = Draw(0.7f);
    const uint32_t round = Gs_GetSkinningRound();
    c.giveBack();
    EXPECT_NE(Gs_GetSkinningRound(), round);
    EXPECT_EQ(LitVertices(first), expected);
    Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
  }
}

}  // namespace
