#include "gs/GsDevice.h"

#include "gs/GsLayer.h"
#include "gs/GsModel.h"
#include "gs/GsPrim.h"
#include "gs/GsScreenPass.h"
#include "gs/GsState.h"
#include "gs/GsSurface.h"
#include "gs/GsTexture.h"
#include "high/screen/CDrawPrim.h"
#include "high/effect/CEffectBase.h"
#include "high/effect/CEffectMgr.h"
#include "high/text/CFont.h"
#include "high/model/CLightMgr.h"
#include "high/work/CLoad.h"
#include "high/effect/CPtclMgr.h"
#include "high/screen/CScrEfcMgr.h"
#include "high/effect/CTextureMgr.h"
#include "high/work/HighStatics.h"
#include "low/GraphPacket.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/EffectEnv.h"
#include "formats/FontWriter.h"
#include "rigs/FontInstall.h"
#include "rigs/GameHeaps.h"
#include "rigs/GraphTestEnv.h"
#include "tests/support/GsTestDevice.h"
#include "rigs/ModelFixture.h"
#include "rigs/ScreenEffectEnv.h"
#include "rigs/TempInstall.h"
#include "rigs/TestParticles.h"
#include "rigs/TestView.h"
#include "win32/WinAfs.h"
#include "win32/WinDebugLog.h"
#include "win32/WinGlyph.h"

#include <gtest/gtest.h>

#include <deque>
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

// Without a device the game still runs its frames: each frame's queue goes at its end, as with one.
TEST(GsFrameEnd, WithoutADeviceTheFrameStillEndsAndDropsWhatItQueued) {
  ASSERT_EQ(Gs_GetDevice(), nullptr);
  UseRecorder();
  static int runs = 0;
  runs = 0;
  void* firstOfFrame = nullptr;
  for (int frame = 0; frame < 2; ++frame) {
    Gs_BeginFrame();
    void* memory = Gs_FrameAlloc(16);
    ASSERT_NE(memory, nullptr);
    if (frame == 0) firstOfFrame = memory;
    EXPECT_EQ(memory, firstOfFrame) << "frame " << frame << ": the frame's memory starts afresh";
    EXPECT_EQ(Gs_NextVertexHandle(GS_VERTEX_SCREEN), uint32_t{GS_VERTEX_SCREEN}) << "frame " << frame;
    GsTileRecord tile{};
    tile.width = tile.height = 8;
    tile.colour = 0x80808080u;
    const GsPrimParams params{0, 0, 1, nullptr};
    Gs_DrawTile(&tile, &params, 0x44);
    Gs_AddLayerCallback(9, [](void*) { ++runs; }, nullptr);
    ASSERT_NE(Gs_GetLayerCommands(8), nullptr);
    Gs_RenderFrame();
    EXPECT_EQ(Gs_GetLayerCommands(8), nullptr) << "frame " << frame;
  }
  Gs_RunLayerCallbacks(9);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(gEvents, (std::vector<int>{GS_EVENT_FRAME_END, GS_EVENT_FRAME_END}));
  gEvents.clear();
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

// When no new block can be had the frame's records stay where they are: later requests get
// nothing until a block can be had again, never memory the frame still holds.
TEST(GsFrameAlloc, ARefusedBlockNeverHandsOutMemoryTheFrameStillHolds) {
  Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
  gs_frame_detail::SetBlockAllocatorForTest([](size_t) -> void* { return nullptr; });
  std::vector<void*> held;  // every block the chain already has, one whole record each
  for (void* p = Gs_FrameAlloc(4092); p != nullptr; p = Gs_FrameAlloc(4092)) held.push_back(p);
  for (uint32_t size : {16u, 4092u, 8u}) EXPECT_EQ(Gs_FrameAlloc(size), nullptr) << size;
  gs_frame_detail::SetBlockAllocatorForTest(nullptr);
  void* fresh = Gs_FrameAlloc(16);
  ASSERT_NE(fresh, nullptr);
  for (void* p : held) {
    EXPECT_FALSE(fresh >= static_cast<char*>(p) && fresh < static_cast<char*>(p) + 4092) << "inside a held block";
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

int gFramesRendered = 0;

// Renders frames of the layer, each with what `queue` adds to it.
template <class Queue>
void RenderFrames(int count, Queue queue) {
  for (int i = 0; i < count; ++i) {
    Gs_BeginFrame();
    queue();
    Gs_RenderFrame();
    ++gFramesRendered;
  }
}

// Skinned, effect and stage models at every draw kind (with an indexed texture, the movie
// texture and none), a model's shadow and a model broken into pieces.
void ModelFrames() {
  rigs::StartGraphics();
  rigs::TestView view(FVECTOR{0.0f, 20.0f, -60.0f, 1.0f}, FVECTOR{0.0f, 20.0f, 0.0f, 1.0f});
  rigs::BuiltModel skinned(rigs::StandingQuad(), rigs::OwnTextures(0x80808080u));
  rigs::BuiltModel effect(rigs::StandingQuad("EFM "), rigs::OwnTextures(0x80808080u, true));
  rigs::BuiltModel plain(rigs::StandingQuad());
  rigs::BuiltModel stage(rigs::StandingQuad("SCM "), rigs::OwnTextures(0x80808080u));
  rigs::BuiltModel pieces(rigs::StandingQuad(), rigs::OwnTextures(0x80808080u));
  // The screen-texture kind draws a model only with a parameter.
  skinned.model.mStxParam[0] = effect.model.mStxParam[0] = plain.model.mStxParam[0] = 8.0f;
  formats::ShwSpec spec;
  spec.parts = {formats::ShwPartSpec{{{0, 1, 2}}, {0, 0, 0}, {{-15.0f, 20.0f, -15.0f}, {15.0f, 20.0f, -15.0f}, {0.0f, 20.0f, 15.0f}}}};
  rigs::BuiltShadow shadow(skinned.model, spec);
  ASSERT_TRUE(shadow.built);
  ASSERT_EQ(skinned.model.EnableShadow(), &shadow.shadow);
  std::vector<FVECTOR> crushWork(static_cast<size_t>(pieces.model.CalcCrushWorkSize(0, 0)) / 16 + 1);
  pieces.model.SetupCrush(crushWork.data(), 0, 0);
  pieces.model.StartCrush(0, 0, 0, nullptr);
  pieces.model.UpdateCrush(0);
  CLightMgr lights;
  FMATRIX identity;
  Vu0UnitMatrix(&identity);
  RenderFrames(2, [&] {
    GraphResetOtLists();
    stage.model.DrawScm(&identity);  // queued for the scene begin
    for (rigs::BuiltModel* m : {&skinned, &effect, &plain, &pieces}) m->model.Draw(&identity);
    for (int kind = 0; kind < 16; ++kind) {
      for (rigs::BuiltModel* m : {&skinned, &effect, &plain}) Gs_DrawModel(&m->model, kind, 0);
      Gs_DrawStaticModel(&stage.model, kind, 0);
    }
    shadow.shadow.UpdateLight(&lights);
    shadow.shadow.Draw();
  });
}

constexpr int kParticleKind = 3;
constexpr int16_t kEffectTexture = 1;

// The effect engine's surroundings with a current view and one 16 x 16 effect texture.
struct EffectScene {
  EffectScene() : picture(rigs::SolidPicture(16, 16, 0x80808080u)) {
    EXPECT_TRUE(gEffectTextureMgr.Register(picture.data(), static_cast<uint32_t>(picture.size()), kEffectTexture, 0, 0));
    CView::SetCurrent(&view.view);
  }
  void Frames(int count) {
    RenderFrames(count, [this] { env.Frame(&view.view); });
  }

  std::vector<uint8_t> picture;  // outlives the texture manager's entry
  std::deque<std::vector<uint8_t>> files;  // parameter files the managers keep pointers into
  rigs::EffectEnv env;
  rigs::EffectView view;
};

// Emitters of lines, triangles and textured quads (each with a child), of several blends.
void ParticleFrames() {
  EffectScene scene;
  rigs::InstallTestParticles(kParticleKind);
  struct Kind {
    uint8_t sprite;
    char blend;
    int16_t texture;
  };
  const Kind kinds[] = {{PTCL_SPRITE_LINES, '*', -1}, {PTCL_SPRITE_TRIANGLES, 'H', -1},
                        {PTCL_SPRITE_STRIP, 'D', kEffectTexture}, {PTCL_SPRITE_STRIP, 'B', -1}};
  int16_t id = 0;
  for (const Kind& k : kinds) {
    rigs::TestParticleSpec spec;
    spec.kind = kParticleKind;
    spec.spriteType = k.sprite;
    spec.flags = k.blend << 8 | 1;
    spec.texture = k.texture;
    spec.children = {{10.0f, 0.0f, 0.0f}};
    std::vector<uint8_t>& file = scene.files.emplace_back(rigs::WriteTestParticle(spec));
    ASSERT_TRUE(gPtclMgr.Entry(file.data(), static_cast<uint32_t>(file.size()), ++id));
    ASSERT_NE(CEffectBase::CreateStd(EFFECT_KIND_PARTICLE, id, nullptr), nullptr);
  }
  scene.Frames(3);
}

// Effects of the three drawn types (screen sprite, camera-facing sprite, world quad), textured
// and not.
void EffectFrames() {
  EffectScene scene;
  int no = 10;
  for (int type = 0; type <= 2; ++type) {
    for (const int16_t texture : {kEffectTexture, int16_t{-1}}) {
      formats::EffectRecord record;
      record.DrawType(type).Texture(texture, 0, 0, 16, 16).Size(40.0f, 40.0f, 0.0f, 20.0f, 20.0f).Loop(true).AlphaMode(1);
      std::vector<uint8_t>& bytes = scene.files.emplace_back(record.bytes);
      ASSERT_TRUE(gEffectMgr.Register(bytes.data(), 532, ++no));
      ASSERT_NE(CEffectBase::CreateStd(EFFECT_KIND_EFFECT, no, nullptr), nullptr);
    }
  }
  scene.Frames(2);
}

// Every 2D and 3D primitive of CDrawPrim on each OT type (3 samples the frame copy), textured
// where it can be, under each alpha mode.
void PrimitiveFrames() {
  EffectScene scene;
  SVramTex* texture = nullptr;
  gEffectTextureMgr.GetTexture(&texture, kEffectTexture);
  ASSERT_NE(texture, nullptr);
  ASSERT_NE(Gs_FindTexture(reinterpret_cast<GsTextureKey>(texture)), nullptr);
  using Draw = int (CDrawPrim::*)(const SDrawPrimParam*);
  const Draw flat[] = {&CDrawPrim::DrawTile,    &CDrawPrim::DrawSprite,        &CDrawPrim::DrawPolygon,
                       &CDrawPrim::DrawFan,     &CDrawPrim::DrawPolygonTex,    &CDrawPrim::DrawPolygonTexGouraud,
                       &CDrawPrim::DrawRotSprite};
  const Draw spatial[] = {&CDrawPrim::DrawSprite3D, &CDrawPrim::DrawPolygon3D, &CDrawPrim::DrawPolygon3DNoTex};
  const int32_t corners[4][4] = {{100, 60, 1000, 0}, {160, 60, 1000, 0}, {100, 120, 1000, 0}, {160, 120, 1000, 0}};
  const FVECTOR points[4] = {{-20, -20, 0, 1}, {20, -20, 0, 1}, {-20, 20, 0, 1}, {20, 20, 0, 1}};
  const uint32_t colours[4] = {0x80808080u, 0x80800000u, 0x80008000u, 0x80000080u};
  const int16_t size[2] = {40, 40};
  const int32_t pivot[3] = {20, 20, 0};
  const int16_t uv[8] = {0, 0, 256, 0, 0, 256, 256, 256};
  const float size3D[4] = {16.0f, 16.0f, 8.0f, 8.0f};
  const float scale[2] = {1.0f, 1.0f};
  RenderFrames(2, [&] {
    GraphResetOtLists();
    for (int32_t otType = 0; otType < 6; ++otType) {
      SDrawPrimParam p{};
      p.xyz = corners;
      p.rgbaArray = colours;
      p.rgba = 0x80808080u;
      p.size = size;
      p.pivot = pivot;
      p.uvRect = uv;
      p.texture = texture;
      p.otType = otType;
      p.vertexNum = 4;
      p.alphaMode = static_cast<uint8_t>(otType % 4);
      p.alphaRate = 1.0f;
      p.size3D = size3D;
      p.scale = scale;
      for (const Draw draw : flat) (gDrawPrim.*draw)(&p);
      p.xyz = points;
      for (const Draw draw : spatial) (gDrawPrim.*draw)(&p);
    }
  });
}

// A string of the system font: its glyphs.
void FontFrames() {
  rigs::TempInstall install;
  struct Surroundings {
    Surroundings() {
      HighInitStatics();
      rigs::StartGraphics();
      EXPECT_TRUE(rigs::EnsureGameHeaps());
      WinGlyphResetForTest();
    }
    ~Surroundings() {
      gLoad.Init();
      WinAfsReset();
      WinGlyphResetForTest();
      HighInitStatics();
      rigs::ResetGameMemory();
    }
  } surroundings;
  ASSERT_TRUE(rigs::LoadSolidSystemFont(install));
  RenderFrames(2, [] {
    gFont.SetPos(40, 40);
    gFont.DrawString("AB");
    gFont.Flush();
    WinGlyphFlush();
  });
}

// A screen effect through its hooks into the layer's screen passes (the frames that build its
// packets feed them all).
template <int Kind>
void ScreenEffectFrames() {
  rigs::ScreenEffectEnv env;
  ASSERT_NE(gScrEfcMgr.Create(Kind), nullptr);
  RenderFrames(2, [&env] { env.Frame(); });
}

TEST_F(GsDeviceTest, EveryDrawPathOfTheGameDrawsWithPreparedPrograms) {
  // Each path's frames draw more than empty frames do, and none of their draws needs the
  // general program: every chain of stages they set up was prepared with the device.
  host::GfxDevice* d = Gs_GetDevice();
  Gs_RenderFrame();  // draws queued by earlier tests without a device go with one frame
  const uint64_t before = d->DrawCount();
  RenderFrames(1, [] {});
  const uint64_t emptyFrame = d->DrawCount() - before;
  struct Path {
    const char* name;
    void (*frames)();
  };
  const Path paths[] = {
      {"models", ModelFrames},
      {"particles", ParticleFrames},
      {"effects", EffectFrames},
      {"2D and 3D primitives", PrimitiveFrames},
      {"font glyphs", FontFrames},
      {"colour correction", ScreenEffectFrames<SCREFC_COLOR_CORRECTION>},
      {"bloom glare", ScreenEffectFrames<SCREFC_BLOOM_GLARE>},
      {"bloom glow", ScreenEffectFrames<SCREFC_BLOOM_GLOW>},
      {"depth of field", ScreenEffectFrames<SCREFC_DEPTH_FIELD>},
      {"anti-flicker", ScreenEffectFrames<SCREFC_ANTI_FLICKER>},
      {"heat haze", ScreenEffectFrames<SCREFC_HEAT_HAZE>},
      {"random noise", ScreenEffectFrames<SCREFC_RANDOM_NOISE>},
      {"procedural mist", ScreenEffectFrames<SCREFC_PROCEDURAL_MIST>},
  };
  for (const Path& path : paths) {
    const uint64_t draws = d->DrawCount();
    const uint64_t general = d->GeneralProgramDrawCount();
    gFramesRendered = 0;
    AssertRecorder asserts;
    path.frames();
    EXPECT_GT(d->DrawCount() - draws, gFramesRendered * emptyFrame) << path.name;
    EXPECT_EQ(d->GeneralProgramDrawCount() - general, 0u) << path.name;
    EXPECT_EQ(asserts.Count(), 0u) << path.name << ": " << (asserts.Count() > 0 ? asserts.reports[0].file : "");
  }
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
