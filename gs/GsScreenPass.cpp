/*
 * Queues full-screen effects as layer callbacks and draws them when the layers run. A Gs_Add
 * function converts its arguments, copies them into frame memory and registers a pass; the pass
 * later fetches the scene device, sets its states and draws rectangles over the current target.
 * The on/off flags are tested when a pass is added. The mist noise settings and colour are the
 * exception to copying: they stay in shared variables that the mist pass reads as it draws. Bloom
 * goes to layer 3, the other passes to layer 17.
 */
#include "gs/GsScreenPass.h"

#include "gs/GsDevice.h"
#include "gs/GsLayer.h"
#include "gs/GsReport.h"
#include "gs/GsShader.h"
#include "gs/GsState.h"
#include "gs/GsSurface.h"
#include "gs/GsTexture.h"

#include <algorithm>

namespace {

uint8_t gBloomOn = 1;
uint8_t gMistOn = 1;
uint8_t gColorCorrectionOn = 1;
int gMistOctaves = 0;
float gMistUFrequency = 0, gMistVFrequency = 0, gMistUScroll = 0, gMistVScroll = 0;
uint32_t gMistColour = 0;
// False when the noise settings have changed since the mist picture was drawn; the next mist pass
// then redraws it.
bool gMistBuilt = false;
int gMistBuilds = 0;
// Made when first needed and kept for later rebuilds.
GsSurface* gMistPicture = nullptr;
uint32_t gCorrectionColour = 0;
int gCorrectionMode = 0;
float gFogStart = 0, gFogEnd = 0;
uint32_t gFogColour = 0;

float W() { return Gs_GetRenderWidth(); }
float H() { return Gs_GetRenderHeight(); }

// 0xAABBGGRR from the effects to 0xAARRGGBB.
uint32_t SwapRedBlue(uint32_t c) { return (c & 0xFF00FF00u) | ((c & 0xFF) << 16) | ((c >> 16) & 0xFF); }

host::GfxDevice* Device() { return Gs_GetSceneDevice(); }

void Blend(host::GfxDevice* d, uint32_t op, uint32_t source, uint32_t destination) {
  d->SetRenderState(host::GFX_RS_BLEND_OP, op);
  d->SetRenderState(host::GFX_RS_SRC_BLEND, source);
  d->SetRenderState(host::GFX_RS_DEST_BLEND, destination);
}

// Leaves the second alpha argument alone: a caller whose alpha operation takes two arguments must
// set it too, as ColorCorrectionPass does.
void Stage(host::GfxDevice* d, uint32_t stage, uint32_t colourOp, uint32_t colourArg1, uint32_t colourArg2,
           uint32_t alphaOp, uint32_t alphaArg1) {
  d->SetTextureStageState(stage, host::GFX_TSS_COLOR_OP, colourOp);
  d->SetTextureStageState(stage, host::GFX_TSS_COLOR_ARG1, colourArg1);
  d->SetTextureStageState(stage, host::GFX_TSS_COLOR_ARG2, colourArg2);
  d->SetTextureStageState(stage, host::GFX_TSS_ALPHA_OP, alphaOp);
  d->SetTextureStageState(stage, host::GFX_TSS_ALPHA_ARG1, alphaArg1);
}

void DisableStage(host::GfxDevice* d, uint32_t stage) {
  d->SetTextureStageState(stage, host::GFX_TSS_COLOR_OP, host::GFX_TOP_DISABLE);
  d->SetTextureStageState(stage, host::GFX_TSS_ALPHA_OP, host::GFX_TOP_DISABLE);
}

// Passes that use this call it before their own blend, stage and shader settings, which go on top
// of it.
void PassStates(host::GfxDevice*, int textured) {
  Gs_SetScreenPassStates(textured);
  Gs_ApplyLightBlock(nullptr);
}

// A rectangle over the current target with texture coordinates 0 to 1 plus the half texel.
GsScreenRect TargetRect(float z, uint32_t colour, uint32_t specular) {
  GsScreenRect r{};
  // Read from the target bound at this moment, so a pass that switches targets must build its
  // rectangle after the switch.
  Gs_GetScreenRect(&r.left, &r.top, &r.right, &r.bottom);
  r.z = z;
  r.diffuse = colour;
  r.specular = specular;
  r.u0 = r.v0 = 0.0f;
  r.u1 = r.v1 = 1.0f;
  Gs_AddHalfTexel(&r.u0, &r.v0, &r.u1, &r.v1);
  return r;
}

// Each of red, green and blue raised by 255 - the largest of them; alpha 255.
uint32_t Raised(uint32_t c) {
  const uint32_t r = (c >> 16) & 0xFF;
  const uint32_t g = (c >> 8) & 0xFF;
  const uint32_t b = c & 0xFF;
  // Measured from the largest channel, so no sum passes 255 and carries into its neighbour. For
  // 0x204060 the lift is 255 - 96 = 159, and the result is 0xFFBFDFFF.
  const uint32_t lift = 255 - std::max({r, g, b});
  return 0xFF000000u | ((r + lift) << 16) | ((g + lift) << 8) | (b + lift);
}

// The pass runs after the caller's arguments are gone, so it needs this copy in frame memory. Null
// when there is no room, and the callers then queue nothing. T must be plain data, since no
// destructor is run on the copy.
template <typename T>
T* Copy(const T& values) {
  auto* p = static_cast<T*>(Gs_FrameAlloc(sizeof(T)));
  if (p != nullptr) *p = values;
  return p;
}

struct BloomValues {
  int passes;
  uint32_t colour;
};

// The layout BloomPass draws with vertex format 0x4C4: 16 bytes of position, 8 of colours and 32
// of texture coordinates. Structure and format must change together.
struct ScreenVertexFourTex {
  float x, y, z, rhw;
  uint32_t diffuse, specular;
  float uv[4][2];
};
static_assert(sizeof(ScreenVertexFourTex) == 56);

// The layout Dg_EdgeDetectSub draws with vertex format 0x404: 16 bytes of position and 32 of
// texture coordinates, without colours.
struct EdgeVertex {
  float x, y, z, rhw;
  float uv[4][2];
};
static_assert(sizeof(EdgeVertex) == 48);

// Three steps: the frame goes through the luminance shader into the half-size target, is spread
// there once for each of the passes, and is added back over the frame. With 0 passes the loop is
// skipped and the unspread picture is added.
void BloomPass(void* argument) {
  host::GfxDevice* d = Device();
  const auto* values = static_cast<const BloomValues*>(argument);
  if (d == nullptr || values == nullptr) return;
  const uint32_t colour = Raised(values->colour);
  Gs_FlipRenderTarget(1);
  PassStates(d, 1);
  // One and zero replace what the target held, so nothing of an earlier frame shows through.
  Blend(d, host::GFX_BLENDOP_ADD, host::GFX_BLEND_ONE, host::GFX_BLEND_ZERO);
  Gs_SetExtractLuminanceShader();
  GsScreenRect r = TargetRect(0.0f, colour, 0xFF404040u);
  Gs_DrawStaticVertexRect(&r);
  Gs_SetPixelShaderOff();
  for (uint32_t s = 1; s <= 3; ++s) DisableStage(d, s);
  Gs_SwapHalfSurface(0);

  // The maximum keeps the brighter of the spread picture and what the target already holds.
  Blend(d, host::GFX_BLENDOP_MAX, host::GFX_BLEND_ONE, host::GFX_BLEND_ONE);
  Stage(d, 0, host::GFX_TOP_SELECT_ARG1, host::GFX_TA_TEXTURE, host::GFX_TA_CURRENT, host::GFX_TOP_SELECT_ARG1,
        host::GFX_TA_TEXTURE);
  // Stages 0 to 3 add up four samples and stage 4 scales the sum by the specular colour 0x404040,
  // about a quarter. Four samples of 40 add up to 160, and 160 * 64 / 255 is again about 40.
  for (uint32_t s = 1; s <= 3; ++s) {
    Stage(d, s, host::GFX_TOP_ADD, host::GFX_TA_TEXTURE, host::GFX_TA_CURRENT, host::GFX_TOP_SELECT_ARG1,
          host::GFX_TA_CURRENT);
  }
  Stage(d, 4, host::GFX_TOP_MODULATE, host::GFX_TA_SPECULAR, host::GFX_TA_CURRENT, host::GFX_TOP_SELECT_ARG1,
        host::GFX_TA_CURRENT);
  // One and a half texels of the half-size picture: at a render width of 640, 1.5 / 320 = 0.0047.
  // The four samples lie to the left, right, below and above.
  const float du = 1.5f / (W() / 2);
  const float dv = 1.5f / (H() / 2);
  const float offsets[4][2] = {{-du, 0}, {du, 0}, {0, dv}, {0, -dv}};
  for (int pass = 0; pass < values->passes; ++pass) {
    // Swapped on every round, so that each round reads what the one before drew.
    Gs_SwapHalfSurface(1);
    Gs_BindHalfSurface(4);
    const GsScreenRect q = TargetRect(0.0f, 0xFF000000u, 0x404040u);
    ScreenVertexFourTex v[4];
    const float xs[4] = {q.left, q.right, q.left, q.right};
    const float ys[4] = {q.top, q.top, q.bottom, q.bottom};
    const float us[4] = {q.u0, q.u1, q.u0, q.u1};
    const float vs[4] = {q.v0, q.v0, q.v1, q.v1};
    for (int i = 0; i < 4; ++i) {
      v[i] = ScreenVertexFourTex{xs[i], ys[i], 0.0f, 1.0f, q.diffuse, q.specular, {}};
      for (int t = 0; t < 4; ++t) {
        v[i].uv[t][0] = us[i] + offsets[t][0];
        v[i].uv[t][1] = vs[i] + offsets[t][1];
      }
    }
    Gs_ResetVertexBinding();
    d->SetVertexFormat(0x4C4);
    d->DrawPrimitiveUP(host::GFX_TRIANGLE_STRIP, 2, v, sizeof(ScreenVertexFourTex));
  }
  // Left on, these stages would also act on the final rectangle and on later draws.
  for (uint32_t s = 1; s <= 4; ++s) DisableStage(d, s);
  Gs_FlipRenderTarget(1);
  Blend(d, host::GFX_BLENDOP_ADD, host::GFX_BLEND_ONE, host::GFX_BLEND_ONE);
  // Texture times colour times four: where the raised colour's channel is 255, a value of 30 adds
  // 120 to the frame.
  Stage(d, 0, host::GFX_TOP_MODULATE4X, host::GFX_TA_TEXTURE, host::GFX_TA_DIFFUSE, host::GFX_TOP_SELECT_ARG1,
        host::GFX_TA_DIFFUSE);
  GsScreenRect full = TargetRect(0.0f, colour, 0);
  Gs_DrawStaticVertexRect(&full);
}

void BuildMistPicture(host::GfxDevice* d) {
  if (gMistPicture == nullptr) gMistPicture = Gs_NewSurface(256, 256);
  // Leaves gMistBuilt false, so the next mist pass tries again.
  if (gMistPicture == nullptr) return;
  PassStates(d, 1);
  Blend(d, host::GFX_BLENDOP_ADD, host::GFX_BLEND_ONE, host::GFX_BLEND_ZERO);
  Gs_BindTexture(Gs_NoiseTexture());
  Gs_SetSurfaceRenderTarget(gMistPicture);
  // The first octave overwrites the picture; the later ones are added, weighted by their alpha.
  for (int i = 1; i <= gMistOctaves; ++i) {
    if (i >= 2) Blend(d, host::GFX_BLENDOP_ADD, host::GFX_BLEND_SRC_ALPHA, host::GFX_BLEND_ONE);
    // Halves with each octave: 64, 32, 16 and so on, down to 0 from the eighth. The test keeps the
    // shift below 32, as a shift by the full width is undefined.
    const uint32_t alpha = i < 32 ? (128u >> i) : 0u;
    const float fi = static_cast<float>(i);
    GsScreenRect r{0.0f, 256.0f, 0.0f, 256.0f, 0.0f, (alpha << 24) | 0x808080u, 0, fi * gMistUScroll, 0, fi * gMistVScroll, 0};
    // Offset and span both grow with the octave: with a scroll of 0.1 and a frequency of 4, octave
    // 2 runs from 0.2 to 8.2.
    r.u1 = r.u0 + fi * gMistUFrequency;
    r.v1 = r.v0 + fi * gMistVFrequency;
    Gs_DrawStaticVertexRect(&r);
  }
  gMistBuilt = true;
  ++gMistBuilds;
  // The picture must stop being the render target before MistPass binds it as a texture.
  Gs_RestoreRenderTarget();
}

void MistPass(void* argument) {
  host::GfxDevice* d = Device();
  if (d == nullptr || argument == nullptr) return;
  // Only the record's first byte is used: non-zero mixes the mist with the frame, zero adds it.
  const uint8_t blendByte = *static_cast<const uint8_t*>(argument);
  if (!gMistBuilt) BuildMistPicture(d);
  if (gMistPicture == nullptr) return;
  Gs_SetSurfaceTexture(0, gMistPicture);
  PassStates(d, 1);
  Gs_SetGrayToAlphaShader();
  // At depth 0 with a strict less-than, the mist covers pixels whose stored depth is above 0.
  d->SetRenderState(host::GFX_RS_DEPTH_ENABLE, 1);
  d->SetRenderState(host::GFX_RS_DEPTH_FUNC, host::GFX_CMP_LESS);
  // Off while the mist is drawn, so that faint alpha is not rejected; put back on below.
  d->SetRenderState(host::GFX_RS_ALPHA_TEST_ENABLE, 0);
  Blend(d, host::GFX_BLENDOP_ADD, host::GFX_BLEND_SRC_ALPHA,
        blendByte != 0 ? host::GFX_BLEND_INV_SRC_ALPHA : host::GFX_BLEND_ONE);
  GsScreenRect r{0.0f, W(), 0.0f, H(), 0.0f, gMistColour, 0, 0.0f, 1.0f, 0.0f, 1.0f};
  Gs_DrawStaticVertexRect(&r);
  // The second draw deepens the mist: mixed at alpha 0.5, two layers cover 1 - 0.5 * 0.5 = 0.75 of
  // the frame.
  Gs_DrawStaticVertexRect(&r);
  d->SetRenderState(host::GFX_RS_ALPHA_TEST_ENABLE, 1);
  Gs_SetPixelShaderOff();
}

struct NoiseValues {
  float uExtent, vExtent;
  int subtract;
  uint32_t colour;
};

void NoisePass(void* argument) {
  host::GfxDevice* d = Device();
  const auto* v = static_cast<const NoiseValues*>(argument);
  if (d == nullptr || v == nullptr) return;
  Gs_BindTexture(Gs_NoiseTexture());
  PassStates(d, 1);
  // Subtracts the noise, scaled by its alpha, from the frame. Otherwise the blend in force after
  // PassStates is kept.
  if (v->subtract != 0) Blend(d, host::GFX_BLENDOP_REV_SUBTRACT, host::GFX_BLEND_SRC_ALPHA, host::GFX_BLEND_ONE);
  GsScreenRect r{0.0f, W(), 0.0f, H(), 0.0f, v->colour, 0, 0.0f, v->uExtent, 0.0f, v->vExtent};
  Gs_DrawStaticVertexRect(&r);
}

void DepthOfFieldBegin(void*) { Gs_CopyFrameToHalf(); }

struct DepthValues {
  float z0, z1;
  uint32_t colour;
};

// Calls neither PassStates nor Blend, so it draws with the blend and texture stages in force when
// it runs.
void DepthStep(void* argument) {
  host::GfxDevice* d = Device();
  const auto* v = static_cast<const DepthValues*>(argument);
  if (d == nullptr || v == nullptr) return;
  d->SetRenderState(host::GFX_RS_DEPTH_ENABLE, 1);
  // The rectangle is drawn only where its depth is at or in front of the stored one, so pixels
  // nearer than the step's depth keep their picture.
  d->SetRenderState(host::GFX_RS_DEPTH_FUNC, host::GFX_CMP_LESS_EQUAL);
  Gs_FlipRenderTarget(1);
  GsScreenRect half = TargetRect(v->z0, v->colour, 0);
  Gs_DrawStaticVertexRect(&half);
  // The second flip undoes the first: z0 belongs to the half-size draw and z1 to the full-size
  // one.
  Gs_FlipRenderTarget(1);
  GsScreenRect full = TargetRect(v->z1, v->colour, 0);
  // Moved one pixel right and down after the texture coordinates were set, so the picture shifts
  // against the frame and softens it.
  full.left += 1;
  full.top += 1;
  full.right += 1;
  full.bottom += 1;
  Gs_DrawStaticVertexRect(&full);
}

struct AntiFlickerValues {
  float u0, v0, u1, v1;
  uint32_t colour;
};

void AntiFlickerPass(void* argument) {
  host::GfxDevice* d = Device();
  const auto* v = static_cast<const AntiFlickerValues*>(argument);
  if (d == nullptr || v == nullptr) return;
  Gs_BindPreviousFrame();
  PassStates(d, 1);
  // The rectangle takes both u values before the v values, unlike the order in AntiFlickerValues.
  GsScreenRect r{0.0f, W(), 0.0f, H(), 0.0f, v->colour, 0, v->u0, v->u1, v->v0, v->v1};
  Gs_AddHalfTexel(&r.u0, &r.v0, &r.u1, &r.v1);
  Gs_DrawStaticVertexRect(&r);
}

struct HeatHazeValues {
  uint32_t handle, count;
};

void HeatHazePass(void* argument) {
  host::GfxDevice* d = Device();
  const auto* v = static_cast<const HeatHazeValues*>(argument);
  if (d == nullptr || v == nullptr) return;
  // Copied first, so the haze polygons can sample the frame as it was before they are drawn over
  // it.
  Gs_CopyFrameToHalf();
  PassStates(d, 1);
  Gs_SetPrimKind(4);
  Gs_DrawPrimitive(v->handle, v->count, 0);
}

struct CorrectionValues {
  uint32_t colour;
  int mode;
};

void ColorCorrectionPass(void* argument) {
  host::GfxDevice* d = Device();
  const auto* v = static_cast<const CorrectionValues*>(argument);
  if (d == nullptr || v == nullptr) return;
  PassStates(d, 0);
  // Adds the diffuse colour to itself, alpha included: 0x40 counts as 0x80, and 0x80 or more
  // saturates.
  Stage(d, 0, host::GFX_TOP_ADD, host::GFX_TA_DIFFUSE, host::GFX_TA_DIFFUSE, host::GFX_TOP_ADD, host::GFX_TA_DIFFUSE);
  d->SetTextureStageState(0, host::GFX_TSS_ALPHA_ARG2, host::GFX_TA_DIFFUSE);
  // Mode 0 mixes the colour into the frame by its alpha, 1 adds it and 2 subtracts it; another
  // mode draws nothing.
  switch (v->mode) {
    case 0: Blend(d, host::GFX_BLENDOP_ADD, host::GFX_BLEND_SRC_ALPHA, host::GFX_BLEND_INV_SRC_ALPHA); break;
    case 1: Blend(d, host::GFX_BLENDOP_ADD, host::GFX_BLEND_SRC_ALPHA, host::GFX_BLEND_ONE); break;
    case 2: Blend(d, host::GFX_BLENDOP_REV_SUBTRACT, host::GFX_BLEND_SRC_ALPHA, host::GFX_BLEND_ONE); break;
    default: return;
  }
  GsScreenRect r = TargetRect(0.0f, v->colour, 0);
  Gs_DrawStaticVertexRect(&r);
}

void EdgeDetectPass(void*) {
  host::GfxDevice* d = Device();
  if (d == nullptr) return;
  Gs_CopyFrameToHalf();
  PassStates(d, 1);
  // The samples reach half a texel past the screen edge, where wrapping would bring in the
  // opposite side. Wrapping is put back after the draw.
  d->SetSamplerState(0, host::GFX_SAMP_ADDRESS_U, host::GFX_ADDRESS_CLAMP);
  d->SetSamplerState(0, host::GFX_SAMP_ADDRESS_V, host::GFX_ADDRESS_CLAMP);
  Gs_SetEdgeDetectShader();
  Dg_EdgeDetectSub(0.5f, 0.5f);
  d->SetSamplerState(0, host::GFX_SAMP_ADDRESS_U, host::GFX_ADDRESS_WRAP);
  d->SetSamplerState(0, host::GFX_SAMP_ADDRESS_V, host::GFX_ADDRESS_WRAP);
  Gs_SetPixelShaderOff();
}

}  // namespace

// Only the low byte is kept, so a flag of 256 turns bloom off. A pass already queued still runs.
void Gs_SetBloomOn(int flag) { gBloomOn = static_cast<uint8_t>(flag); }

void Gs_AddBloomPass(int passes, uint32_t colour) {
  if (gBloomOn == 0) return;
  BloomValues* v = Copy(BloomValues{passes, SwapRedBlue(colour)});
  if (v != nullptr) Gs_AddLayerCallback(3, BloomPass, v);
}

void Gs_SetMistOn(int flag) { gMistOn = static_cast<uint8_t>(flag); }

void Gs_SetMistNoise(int octaves, float uFrequency, float vFrequency, float uScroll, float vScroll) {
  gMistOctaves = octaves;
  gMistUFrequency = uFrequency;
  gMistVFrequency = vFrequency;
  gMistUScroll = uScroll;
  gMistVScroll = vScroll;
  // Set on every call, even with unchanged values, so calling this each frame redraws the picture
  // each frame.
  gMistBuilt = false;
}

// Applied when the picture is laid over the frame, so a new colour needs no rebuild, and the last
// one set before the pass runs is used.
void Gs_SetMistColor(uint32_t colour) { gMistColour = SwapRedBlue(colour); }

void Gs_AddMistPass(const void* mistRecord) {
  if (gMistOn == 0 || mistRecord == nullptr) return;
  uint8_t* v = Copy(*static_cast<const uint8_t*>(mistRecord));
  if (v != nullptr) Gs_AddLayerCallback(17, MistPass, v);
}

void Gs_AddNoisePass(float uExtent, float vExtent, int subtract, uint32_t colour) {
  NoiseValues* v = Copy(NoiseValues{uExtent, vExtent, subtract, SwapRedBlue(colour)});
  if (v != nullptr) Gs_AddLayerCallback(17, NoisePass, v);
}

// The steps do not copy the frame themselves, so this has to run before them.
void Gs_AddDepthOfFieldBegin() { Gs_AddLayerCallback(17, DepthOfFieldBegin, nullptr); }

void Gs_AddDepthOfFieldStep(uint32_t depth0, uint32_t depth1, uint32_t colour) {
  // Turns a 24-bit depth round, larger being nearer: 16777215 gives 0, 0 gives 1 and 8388608 about
  // 0.5.
  const float z0 = 1.0f - static_cast<float>(depth0) / 16777215.0f;
  const float z1 = 1.0f - static_cast<float>(depth1) / 16777215.0f;
  // 0xBBGGRR becomes 0x80RRGGBB.
  const uint32_t c = 0x80000000u | (SwapRedBlue(colour) & 0xFFFFFF);
  DepthValues* v = Copy(DepthValues{z0, z1, c});
  if (v != nullptr) Gs_AddLayerCallback(17, DepthStep, v);
}

void Gs_AddAntiFlickerPass(float u0, float v0, float u1, float v1, uint32_t colour) {
  AntiFlickerValues* v = Copy(AntiFlickerValues{u0, v0, u1, v1, SwapRedBlue(colour)});
  if (v != nullptr) Gs_AddLayerCallback(17, AntiFlickerPass, v);
}

void Gs_AddHeatHazePass(uint32_t firstHandle, uint32_t count) {
  // Only the handle and the count are copied; the vertices must stay in the store until the pass
  // runs.
  HeatHazeValues* v = Copy(HeatHazeValues{firstHandle, count});
  if (v != nullptr) Gs_AddLayerCallback(17, HeatHazePass, v);
}

void Gs_SetColorCorrectionOn(int flag) { gColorCorrectionOn = static_cast<uint8_t>(flag); }

void Gs_SetColorCorrection(uint32_t colour, int mode) {
  gCorrectionColour = SwapRedBlue(colour);
  gCorrectionMode = mode;
}

void Gs_AddColorCorrectionPass() {
  if (gColorCorrectionOn == 0) return;
  // Copied now, so a later Gs_SetColorCorrection changes only passes added after it.
  CorrectionValues* v = Copy(CorrectionValues{gCorrectionColour, gCorrectionMode});
  if (v != nullptr) Gs_AddLayerCallback(17, ColorCorrectionPass, v);
}

void Gs_QueueScreenPass() { Gs_AddLayerCallback(17, EdgeDetectPass, nullptr); }

void Gs_SetFog(float start, float end, uint32_t colour) {
  gFogStart = start;
  gFogEnd = end;
  gFogColour = colour;
}

// Only places and draws the quad: shader, states and texture must already be set, as
// EdgeDetectPass does.
void Dg_EdgeDetectSub(float a, float b) {
  host::GfxDevice* d = Device();
  if (d == nullptr) return;
  const float w = W();
  const float h = H();
  // a and b count texels of the half-size picture: with a = 0.5 and a width of 640, du is 0.5 /
  // 320 = 0.0016.
  const float du = a / (w / 2);
  const float dv = b / (h / 2);
  const float corners[4][4] = {{0, 0, 0, 0}, {w, 0, 1, 0}, {0, h, 0, 1}, {w, h, 1, 1}};
  // One diagonal neighbour for each texture coordinate pair, so the shader gets four samples
  // around every pixel.
  const float offsets[4][2] = {{-du, -dv}, {du, -dv}, {-du, dv}, {du, dv}};
  EdgeVertex v[4];
  for (int i = 0; i < 4; ++i) {
    v[i] = EdgeVertex{corners[i][0], corners[i][1], 0.0f, 1.0f, {}};
    for (int t = 0; t < 4; ++t) {
      v[i].uv[t][0] = corners[i][2] + offsets[t][0];
      v[i].uv[t][1] = corners[i][3] + offsets[t][1];
    }
  }
  Gs_ResetVertexBinding();
  Gs_CheckResult(d->SetVertexFormat(0x404), "Dg_EdgeDetectSub::SetFVF");
  Gs_CheckResult(d->DrawPrimitiveUP(host::GFX_TRIANGLE_STRIP, 2, v, sizeof(EdgeVertex)),
                 "Dg_EdgeDetectSub::DrawPrimitiveUP");
}

// Counts finished builds only; an attempt without a surface is left out.
int Gs_GetMistBuildCount() { return gMistBuilds; }
