#include "gs/GsDevice.h"

#include "gs/GsLayer.h"
#include "gs/GsScreenPass.h"
#include "gs/GsState.h"
#include "gs/GsSurface.h"
#include "gs/GsTexture.h"
#include "support/GsTestDevice.h"
#include "win32/WinDebugLog.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> gEvents;
void Record(int event, host::GfxDevice*) { gEvents.push_back(event); }

// Listeners cannot be removed; one recorder serves every test of this program.
void UseRecorder() {
  static bool added = false;
  if (!added) {
    Gs_AddDeviceListener(Record);
    added = true;
  }
  gEvents.clear();
}

TEST_F(GsDeviceTest, StartupMakesADeviceForTheRenderSize) {
  host::GfxSurface* back = nullptr;
  ASSERT_EQ(Gs_GetDevice()->GetBackBuffer(&back), 0);
  EXPECT_EQ(back->Width(), 640u);
  EXPECT_EQ(back->Height(), 480u);
  back->Release();
  EXPECT_EQ(Gs_GetDeviceState(), GS_DEVICE_RESTORED);
  EXPECT_EQ(Gs_GetAlphaTextureFormat(), host::GFX_FORMAT_A8R8G8B8);
  EXPECT_EQ(Gs_GetAlphaTextureUsage(), host::GFX_USAGE_AUTOGEN_MIPMAP);
  EXPECT_EQ(Gs_GetBackBufferFormat(), host::GFX_FORMAT_X8R8G8B8);
  EXPECT_EQ(Gs_GetSceneDevice(), nullptr);
}

TEST_F(GsDeviceTest, LostDeviceIsResetAndRestoredBeforeTheNextScene) {
  UseRecorder();
  Gs_BeginFrame();
  Gs_RenderFrame();
  // The restore that creation already sent comes again at the first drawn frame.
  EXPECT_EQ(gEvents, (std::vector<int>{GS_EVENT_RESTORE, GS_EVENT_SCENE_BEGIN, GS_EVENT_CLEARED,
                                       GS_EVENT_LAYERS_DONE, GS_EVENT_FRAME_END}));
  EXPECT_EQ(Gs_GetDeviceState(), GS_DEVICE_RUNNING);

  Gs_GetDevice()->MarkLost();
  gEvents.clear();
  EXPECT_EQ(Gs_CheckDevice(), host::GFX_DEVICE_LOST);
  EXPECT_EQ(Gs_GetDeviceState(), GS_DEVICE_LOST);
  Gs_RenderFrame();
  EXPECT_EQ(gEvents, (std::vector<int>{GS_EVENT_FRAME_END}));

  Gs_GetDevice()->MarkScreenRegained();
  gEvents.clear();
  Gs_BeginFrame();
  EXPECT_EQ(gEvents, (std::vector<int>{GS_EVENT_RELEASE}));
  EXPECT_EQ(Gs_GetDeviceState(), GS_DEVICE_RESTORED);
  gEvents.clear();
  Gs_RenderFrame();
  ASSERT_GE(gEvents.size(), 2u);
  EXPECT_EQ(gEvents[0], GS_EVENT_RESTORE);
  EXPECT_EQ(gEvents[1], GS_EVENT_SCENE_BEGIN);
  EXPECT_EQ(Gs_GetDeviceState(), GS_DEVICE_RUNNING);
}

TEST_F(GsDeviceTest, ResetAndRecreationSendReleaseRestoreAndDestroy) {
  UseRecorder();
  GsDeviceConfig config{0, 640, 480, 1, window};
  EXPECT_EQ(Gs_ResetDevice(&config), 0);
  EXPECT_EQ(gEvents, (std::vector<int>{GS_EVENT_RELEASE}));
  gEvents.clear();
  Gs_DestroyDevice();
  EXPECT_EQ(gEvents, (std::vector<int>{GS_EVENT_DESTROY}));
  EXPECT_EQ(Gs_GetDevice(), nullptr);
  EXPECT_EQ(Gs_GetDeviceState(), GS_DEVICE_NONE);
  gEvents.clear();
  EXPECT_EQ(Gs_CreateDevice(&config), 0);
  EXPECT_EQ(gEvents, (std::vector<int>{GS_EVENT_RESTORE}));
  EXPECT_EQ(Gs_CheckDevice(), 0);
}

TEST_F(GsDeviceTest, UndrawnFrameStillEndsTheFrame) {
  UseRecorder();
  Gs_SetDrawEnable(0);
  const uint64_t draws = Gs_GetDevice()->DrawCount();
  Gs_RenderFrame();
  EXPECT_EQ(gEvents, (std::vector<int>{GS_EVENT_FRAME_END}));
  EXPECT_EQ(Gs_GetDevice()->DrawCount(), draws);
  Gs_SetDrawEnable(1);
  gEvents.clear();
  Gs_RenderFrame();
  EXPECT_EQ(gEvents.size(), 5u);  // the lock was left by the undrawn frame
}

TEST_F(GsDeviceTest, ClearedFrameIsPresented) {
  // Paint the back buffer first, so that the frame's copy is seen replacing it.
  host::GfxDevice* d = Gs_GetDevice();
  d->Clear(host::GFX_CLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
  Gs_BeginFrame();
  Gs_RenderFrame();
  const std::vector<uint32_t> pixels = ReadBackBuffer();
  EXPECT_EQ(At(pixels, 0, 0), 0u);
  EXPECT_EQ(At(pixels, 639, 479), 0u);
  EXPECT_EQ(At(pixels, 320, 240), 0u);
}

TEST(GsFrameAlloc, BlocksHold4092BytesAndRewindAtFrameEnd) {
  Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
  EXPECT_EQ(Gs_FrameAlloc(4096), nullptr);
  void* big = Gs_FrameAlloc(4092);
  ASSERT_NE(big, nullptr);
  std::vector<void*> first;
  for (uint32_t size : {16u, 20u, 3u, 100u}) first.push_back(Gs_FrameAlloc(size));
  for (void* p : first) {
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
  }
  EXPECT_LT(static_cast<char*>(first[1]), static_cast<char*>(first[0]));  // blocks fill top down
  Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
  EXPECT_EQ(Gs_FrameAlloc(4092), big);
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(Gs_FrameAlloc(i == 0 ? 16 : i == 1 ? 20 : i == 2 ? 3 : 100), first[i]);
  }
  Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
}

// A frame with every screen pass of the layer and a textured and an untextured command.
void FrameOfEveryPass() {
  Gs_BeginFrame();
  Gs_AddFrameCallbacks();
  Gs_AddBloomPass(2, 0x00FFFFFFu);
  Gs_AddMistPass("\1");
  Gs_AddNoisePass(1.0f, 1.0f, 1, 0x80808080u);
  Gs_AddDepthOfFieldBegin();
  Gs_AddDepthOfFieldStep(0, 0xFFFFFF, 0x404040);
  Gs_AddAntiFlickerPass(0, 0, 1, 1, 0x40808080u);
  Gs_AddColorCorrectionPass();
  Gs_QueueScreenPass();
  for (const bool textured : {true, false}) {
    GsDrawDesc desc{};
    desc.textureKey = textured ? Gs_NoiseTexture() : 0;
    desc.stateBlock = Gs_NewStateBlock();
    desc.stateBlock->primitivePart = desc.stateBlock->blendPart = 1;
    desc.stateBlock->primitive = textured ? 0x14 : 0x04;
    desc.stateBlock->blend = 'D';
    ASSERT_NE(Gs_AddCommand(10, &desc, 0, 0), nullptr);
    const uint32_t first = Gs_NextVertexHandle(GS_VERTEX_SCREEN);
    for (int i = 0; i < 4; ++i) {
      *static_cast<GsVertexScreen*>(Gs_NewVertex(GS_VERTEX_SCREEN)) =
          GsVertexScreen{100.0f + 50 * (i & 1), 100.0f + 50 * (i >> 1), 0, 1, 0x80808080u, 0, i & 1 ? 1.0f : 0, 0};
    }
    Gs_AddVertexRun(10, first, 4);
  }
  Gs_RenderFrame();
}

TEST_F(GsDeviceTest, FramesDrawWithProgramsMadeWithTheDevice) {
  // The first frames make the surfaces (the half-size pair alternates), the noise texture and
  // the mist picture; a later frame makes no driver object at all (no program is compiled in a
  // frame), and no draw of any needs the general program: every chain of stages the layer uses
  // was prepared.
  Gs_SetMistNoise(2, 1.0f, 1.0f, 0.1f, 0.1f);
  Gs_SetScreenCopyOn(1);
  FrameOfEveryPass();
  FrameOfEveryPass();
  host::GfxCountDriverCalls(true);
  FrameOfEveryPass();
  const host::GfxCallCounts calls = host::GfxDriverCallCounts();
  host::GfxCountDriverCalls(false);
  Gs_SetScreenCopyOn(0);
  EXPECT_EQ(calls.byKind[host::GFX_CALL_OBJECT], 0u);
  EXPECT_GT(calls.byKind[host::GFX_CALL_DRAW], 20u);
  EXPECT_EQ(Gs_GetDevice()->GeneralProgramDrawCount(), 0u);
  EXPECT_EQ(WinDebugLogText().find("Assertion"), std::string::npos) << WinDebugLogText();
}

TEST(GsSwitch, StoresElevenSwitches) {
  Gs_SetSwitch(3, 1);
  EXPECT_EQ(Gs_GetSwitch(3), 1);
  Gs_SetSwitch(11, 5);
  Gs_SetSwitch(-1, 5);
  EXPECT_EQ(Gs_GetSwitch(11), 0);
  EXPECT_EQ(Gs_GetSwitch(-1), 0);
  Gs_SetSwitch(3, 0);
  EXPECT_EQ(Gs_GetSwitch(3), 0);
}

}  // namespace
