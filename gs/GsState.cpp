/*
 * Collects matrices, draw states and lights in blocks of frame memory and later writes those
 * blocks to the device. Matrix setters share one block under construction until it is taken; state
 * blocks are handed out zeroed for the caller to fill; light blocks come back complete. The apply
 * functions remember the last block by its address and skip it when it comes again, so a block
 * changed after being applied would not reach the device. The listeners drop these remembered
 * addresses at the frame's end and set known device states when a scene begins.
 */
#include "gs/GsState.h"

#include "gs/GsDevice.h"
#include "gs/GsLayer.h"
#include "gs/GsReport.h"
#include "high/work/CView.h"
#include "win32/WinDebugLog.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace {

// Null until a matrix setter needs a block, and null again once the block is taken or the frame
// ends.
GsMatrixBlock* gBuilding = nullptr;
const GsMatrixBlock* gLastMatrices = nullptr;
// Read again by the next apply, part by part, so the block it points to must still be intact then.
const GsStateBlock* gLastStates = nullptr;
// The light block applied last (null: lighting off); the sentinel stands for "not known".
const GsLightBlock* const LIGHTS_UNKNOWN = reinterpret_cast<const GsLightBlock*>(uintptr_t{1});
const GsLightBlock* gLastLights = LIGHTS_UNKNOWN;
// Mirrors the device's lighting switch, so that going from one light block to another does not set
// it again.
bool gLightsOn = false;
// Both point light values are copied into a block when it is built; changing them leaves blocks
// built earlier as they are.
float gPointAttenuation = 1.0f / 65536.0f;
float gPointScale = 1.0f;

const float IDENTITY[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

host::GfxDevice* Device() { return Gs_GetDevice(); }

// Stage 0 colour (or alpha): texture x diffuse x 2 when textured, else diffuse + diffuse; the
// doubling maps the console's half intensity 0x80 to full.
void SetStage0(host::GfxDevice* d, bool alpha, bool textured) {
  const host::GfxStageState op = alpha ? host::GFX_TSS_ALPHA_OP : host::GFX_TSS_COLOR_OP;
  const host::GfxStageState arg1 = alpha ? host::GFX_TSS_ALPHA_ARG1 : host::GFX_TSS_COLOR_ARG1;
  const host::GfxStageState arg2 = alpha ? host::GFX_TSS_ALPHA_ARG2 : host::GFX_TSS_COLOR_ARG2;
  d->SetTextureStageState(0, op, textured ? host::GFX_TOP_MODULATE2X : host::GFX_TOP_ADD);
  d->SetTextureStageState(0, arg1, textured ? host::GFX_TA_TEXTURE : host::GFX_TA_DIFFUSE);
  d->SetTextureStageState(0, arg2, host::GFX_TA_DIFFUSE);
}

// Operation and both factors are written together, so no blend code inherits a factor from the one
// before it.
void SetBlend(host::GfxDevice* d, uint32_t op, uint32_t source, uint32_t destination) {
  d->SetRenderState(host::GFX_RS_BLEND_OP, op);
  d->SetRenderState(host::GFX_RS_SRC_BLEND, source);
  d->SetRenderState(host::GFX_RS_DEST_BLEND, destination);
}

// The code is a character. With 'D' and a source alpha of 0.25 the result is a quarter source and
// three quarters destination; 'H' adds the weighted source to the whole destination, and 'A' or
// 'B' subtract it from the destination. An unknown code is reported and then drawn opaque like
// '*'.
void ApplyBlend(host::GfxDevice* d, uint32_t code) {
  switch (code) {
    case '*': SetBlend(d, host::GFX_BLENDOP_ADD, host::GFX_BLEND_ONE, host::GFX_BLEND_ZERO); break;
    case 'A':
    case 'B': SetBlend(d, host::GFX_BLENDOP_REV_SUBTRACT, host::GFX_BLEND_SRC_ALPHA, host::GFX_BLEND_ONE); break;
    case 'D': SetBlend(d, host::GFX_BLENDOP_ADD, host::GFX_BLEND_SRC_ALPHA, host::GFX_BLEND_INV_SRC_ALPHA); break;
    case 'H': SetBlend(d, host::GFX_BLENDOP_ADD, host::GFX_BLEND_SRC_ALPHA, host::GFX_BLEND_ONE); break;
    default:
      Gs_Assert(0, "gs_env; unknown alpha operation is recognized.");
      SetBlend(d, host::GFX_BLENDOP_ADD, host::GFX_BLEND_ONE, host::GFX_BLEND_ZERO);
      break;
  }
}

// Console depth functions, with the depth axis reversed (larger console depth is nearer).
uint32_t DepthFunction(uint32_t word) {
  // The function sits in bits 17 and 18, just above the enable bit 16: the word 0x50000 has the
  // test on and function 2, which gives LESS_EQUAL.
  switch ((word >> 17) & 3) {
    case 0: return host::GFX_CMP_NEVER;
    case 1: return host::GFX_CMP_ALWAYS;
    case 2: return host::GFX_CMP_LESS_EQUAL;
    default: return host::GFX_CMP_LESS;
  }
}

// Zeroing clears the three set flags, which is how the apply tells a matrix never given from one
// given. Null when frame memory has run out, so each setter checks for it.
GsMatrixBlock* Building() {
  if (gBuilding == nullptr) {
    gBuilding = static_cast<GsMatrixBlock*>(Gs_FrameAlloc(sizeof(GsMatrixBlock)));
    if (gBuilding != nullptr) std::memset(gBuilding, 0, sizeof(GsMatrixBlock));
  }
  return gBuilding;
}

}  // namespace

// In a zeroed block every part counts as not set, and applying it would leave the device's states
// alone; the caller marks each part it fills.
GsStateBlock* Gs_NewStateBlock() {
  auto* block = static_cast<GsStateBlock*>(Gs_FrameAlloc(sizeof(GsStateBlock)));
  if (block != nullptr) std::memset(block, 0, sizeof(GsStateBlock));
  return block;
}

void Gs_ForgetStateBlock() { gLastStates = nullptr; }

// Each part the block sets is compared with the last block and only differences go to the device.
// The last block is always the one just before: if A sets blend, B does not and C does, C writes
// its blend in full even when it equals A's, because B holds nothing to compare with.
void Gs_ApplyStateBlock(const GsStateBlock* block) {
  host::GfxDevice* d = Device();
  if (block == nullptr || block == gLastStates || d == nullptr) return;
  const GsStateBlock* last = gLastStates;
  // A part is compared with the last block's part only when that block set it too.
  if (block->depthWritePart != 0) {
    const bool all = last == nullptr || last->depthWritePart == 0;
    if (all || ((block->depthWrite ^ last->depthWrite) & 1) != 0) {
      // Bit 0 set means depth writes are off, so the bit is inverted for the device.
      d->SetRenderState(host::GFX_RS_DEPTH_WRITE, (block->depthWrite & 1) == 0 ? 1 : 0);
    }
  }
  if (block->depthTestPart != 0) {
    const bool all = last == nullptr || last->depthTestPart == 0;
    // All ones stands for everything changed, so that each mask test below passes when there is
    // nothing to compare with.
    const uint32_t changed = all ? ~0u : block->depthTest ^ last->depthTest;
    if (changed & (1u << 16)) d->SetRenderState(host::GFX_RS_DEPTH_ENABLE, (block->depthTest >> 16) & 1);
    if (changed & (3u << 17)) d->SetRenderState(host::GFX_RS_DEPTH_FUNC, DepthFunction(block->depthTest));
  }
  if (block->primitivePart != 0) {
    const bool all = last == nullptr || last->primitivePart == 0;
    const uint32_t changed = all ? ~0u : block->primitive ^ last->primitive;
    if (changed & 7) Gs_SetPrimKind(block->primitive & 7);
    // Bit 4 tells textured from untextured, and colour and alpha of stage 0 switch together.
    if (changed & 0x10) {
      const bool textured = (block->primitive & 0x10) != 0;
      SetStage0(d, false, textured);
      SetStage0(d, true, textured);
    }
  }
  if (block->blendPart != 0) {
    const bool all = last == nullptr || last->blendPart == 0;
    if (all || block->blend != last->blend) ApplyBlend(d, block->blend);
  }
  gLastStates = block;
}

// Sets the device directly, past the state blocks. The last block no longer describes the device
// after that, so it is forgotten and the next block writes every part it sets.
void Gs_SetScreenPassStates(int textured) {
  host::GfxDevice* d = Device();
  gLastStates = nullptr;
  if (d == nullptr) return;
  SetStage0(d, false, textured != 0);
  SetStage0(d, true, false);  // the texture's alpha is not used
  d->SetRenderState(host::GFX_RS_DEPTH_WRITE, 0);
  d->SetRenderState(host::GFX_RS_DEPTH_ENABLE, 0);
  SetBlend(d, host::GFX_BLENDOP_ADD, host::GFX_BLEND_SRC_ALPHA, host::GFX_BLEND_INV_SRC_ALPHA);
}

void Gs_SetDefaultStates(host::GfxDevice* d) {
  if (d == nullptr) return;
  d->SetRenderState(host::GFX_RS_CULL_MODE, host::GFX_CULL_NONE);
  d->SetSamplerState(0, host::GFX_SAMP_ADDRESS_U, host::GFX_ADDRESS_WRAP);
  d->SetSamplerState(0, host::GFX_SAMP_ADDRESS_V, host::GFX_ADDRESS_WRAP);
  d->SetSamplerState(0, host::GFX_SAMP_MIN_FILTER, host::GFX_FILTER_LINEAR);
  d->SetSamplerState(0, host::GFX_SAMP_MAG_FILTER, host::GFX_FILTER_LINEAR);
  d->SetRenderState(host::GFX_RS_ALPHA_BLEND_ENABLE, 1);
  d->SetRenderState(host::GFX_RS_SHADE_MODE, host::GFX_SHADE_GOURAUD);
  d->SetRenderState(host::GFX_RS_ALPHA_TEST_ENABLE, 1);
  // With the reference of 8 below, pixels whose alpha is under 8 of 255 are dropped, and so write
  // no depth either.
  d->SetRenderState(host::GFX_RS_ALPHA_FUNC, host::GFX_CMP_GREATER_EQUAL);
  d->SetRenderState(host::GFX_RS_ALPHA_REF, 8);
  for (uint32_t s = 1; s <= 3; ++s) {
    d->SetSamplerState(s, host::GFX_SAMP_ADDRESS_U, host::GFX_ADDRESS_CLAMP);
    d->SetSamplerState(s, host::GFX_SAMP_ADDRESS_V, host::GFX_ADDRESS_CLAMP);
    d->SetSamplerState(s, host::GFX_SAMP_MIN_FILTER, host::GFX_FILTER_LINEAR);
    d->SetSamplerState(s, host::GFX_SAMP_MAG_FILTER, host::GFX_FILTER_LINEAR);
  }
}

// Announces the stage combinations to the device ahead of the draws. The first three mirror what
// SetStage0 produces, so a change there or in Gs_SetScreenPassStates has to be made here too.
void Gs_PrepareStages(host::GfxDevice* d) {
  if (d == nullptr) return;
  using namespace host;
  // The chains of texture stages the layer draws with: state blocks textured and not (those of
  // every command: models, particles, effects, primitives, glyphs), screen passes, the bloom
  // pass's spreading and adding back, and the movie picture.
  const GfxStageSetup textured = {GFX_TOP_MODULATE2X, GFX_TA_TEXTURE, GFX_TA_DIFFUSE,
                                  GFX_TOP_MODULATE2X, GFX_TA_TEXTURE, GFX_TA_DIFFUSE};
  const GfxStageSetup untextured = {GFX_TOP_ADD, GFX_TA_DIFFUSE, GFX_TA_DIFFUSE,
                                    GFX_TOP_ADD, GFX_TA_DIFFUSE, GFX_TA_DIFFUSE};
  const GfxStageSetup screenPass = {GFX_TOP_MODULATE2X, GFX_TA_TEXTURE, GFX_TA_DIFFUSE,
                                    GFX_TOP_ADD, GFX_TA_DIFFUSE, GFX_TA_DIFFUSE};
  const GfxStageSetup bloomAddBack = {GFX_TOP_MODULATE4X, GFX_TA_TEXTURE, GFX_TA_DIFFUSE,
                                      GFX_TOP_SELECT_ARG1, GFX_TA_DIFFUSE, GFX_TA_DIFFUSE};
  const GfxStageSetup moviePicture = {GFX_TOP_SELECT_ARG1, GFX_TA_TEXTURE, GFX_TA_DIFFUSE,
                                      GFX_TOP_MODULATE, GFX_TA_TEXTURE, GFX_TA_DIFFUSE};
  const GfxStageSetup spreadAdd = {GFX_TOP_ADD, GFX_TA_TEXTURE, GFX_TA_CURRENT,
                                   GFX_TOP_SELECT_ARG1, GFX_TA_CURRENT, GFX_TA_CURRENT};
  // One chain of five stages: the first takes its texture, the next three add theirs to the
  // running colour, and the last multiplies the sum by the specular colour. Alpha comes from the
  // first texture and is passed along unchanged.
  const GfxStageSetup bloomSpread[5] = {
      {GFX_TOP_SELECT_ARG1, GFX_TA_TEXTURE, GFX_TA_CURRENT, GFX_TOP_SELECT_ARG1, GFX_TA_TEXTURE, GFX_TA_CURRENT},
      spreadAdd, spreadAdd, spreadAdd,
      {GFX_TOP_MODULATE, GFX_TA_SPECULAR, GFX_TA_CURRENT, GFX_TOP_SELECT_ARG1, GFX_TA_CURRENT, GFX_TA_CURRENT},
  };
  for (const GfxStageSetup* one : {&textured, &untextured, &screenPass, &bloomAddBack, &moviePicture}) {
    Gs_CheckResult(d->PrepareStages(one, 1), "Gs_PrepareStages");
  }
  Gs_CheckResult(d->PrepareStages(bloomSpread, 5), "Gs_PrepareStages");
}

// State blocks are frame memory as well, so an address kept past the frame's end could match a new
// block with other contents, which would then be skipped.
void Gs_RenderStateListener(int event, host::GfxDevice* device) {
  if (event == GS_EVENT_SCENE_BEGIN) Gs_SetDefaultStates(device);
  if (event == GS_EVENT_FRAME_END) gLastStates = nullptr;
}

void Gs_LightingListener(int event, host::GfxDevice* device) {
  // Light blocks live in frame memory: the next frame's may have this one's address.
  if (event == GS_EVENT_FRAME_END) gLastLights = LIGHTS_UNKNOWN;
  if (event != GS_EVENT_SCENE_BEGIN || device == nullptr) return;
  device->SetRenderState(host::GFX_RS_LIGHTING, 0);
  gLightsOn = false;
  // Null rather than unknown: lighting has just been switched off, so applying no lights needs no
  // work.
  gLastLights = nullptr;
  device->SetRenderState(host::GFX_RS_EMISSIVE_SOURCE, host::GFX_COLOR1);
  device->SetRenderState(host::GFX_RS_DIFFUSE_SOURCE, host::GFX_COLOR2);
}

void Gs_MatrixBlockListener(int event, host::GfxDevice*) {
  if (event == GS_EVENT_FRAME_END) {
    gLastMatrices = nullptr;
    gBuilding = nullptr;
  }
}

void Gs_SetWorldMatrix(const float matrix[16]) {
  GsMatrixBlock* b = Building();
  if (b == nullptr || matrix == nullptr) return;
  std::memcpy(b->world, matrix, sizeof(b->world));
  b->worldSet = 1;
}

void Gs_SetViewMatrix(const float matrix[16]) {
  GsMatrixBlock* b = Building();
  if (b == nullptr || matrix == nullptr) return;
  std::memcpy(b->view, matrix, sizeof(b->view));
  b->viewSet = 1;
}

// Elements 4 to 7 are negated while copying, which flips the vertical axis of the clip space; the
// caller's matrix stays untouched.
void Gs_SetProjectionMatrix(const float camera[16]) {
  GsMatrixBlock* b = Building();
  if (b == nullptr || camera == nullptr) return;
  // scaling(1, -1, 1) x camera: the camera's second row changes sign.
  for (int i = 0; i < 16; ++i) b->projection[i] = (i >= 4 && i < 8) ? -camera[i] : camera[i];
  b->projectionSet = 1;
}

void Gs_SetCamera() {
  const CView* view = CView::GetCurrent();
  if (view == nullptr) {
    WinDebugLog("Null Camera is set.");
    return;
  }
  Gs_SetViewMatrix(&view->GetWorldView()->m[0][0]);
  Gs_SetProjectionMatrix(&view->GetScreenClip()->m[0][0]);
}

// Gives up the block under construction, or null when no matrix was set since the last take. The
// next setter starts a zeroed block, so matrices do not carry over: one not set again is applied
// as identity.
GsMatrixBlock* Gs_TakeMatrixBlock() {
  GsMatrixBlock* b = gBuilding;
  gBuilding = nullptr;
  return b;
}

void Gs_ApplyMatrixBlock(const GsMatrixBlock* block) {
  host::GfxDevice* d = Device();
  if (block == nullptr || block == gLastMatrices || d == nullptr) return;
  d->SetTransform(host::GFX_TRANSFORM_WORLD, block->worldSet ? block->world : IDENTITY);
  d->SetTransform(host::GFX_TRANSFORM_VIEW, block->viewSet ? block->view : IDENTITY);
  d->SetTransform(host::GFX_TRANSFORM_PROJECTION, block->projectionSet ? block->projection : IDENTITY);
  gLastMatrices = block;
}

// Light i has its colour in row i of the colours but its direction in column i of the directions,
// one component a row.
GsLightBlock* Gs_NewDirectionalLights(const float colours[3][4], const float directions[3][4]) {
  if (colours == nullptr || directions == nullptr) return nullptr;
  const auto lit = [directions](int i) {
    return directions[0][i] != 0.0f || directions[1][i] != 0.0f || directions[2][i] != 0.0f;
  };
  // A light of no direction is left out; without any, there is no block.
  if (!lit(0) && !lit(1) && !lit(2)) return nullptr;
  auto* block = static_cast<GsLightBlock*>(Gs_FrameAlloc(sizeof(GsLightBlock)));
  if (block == nullptr) return nullptr;
  std::memset(block, 0, sizeof(GsLightBlock));
  for (int i = 0; i < 3; ++i) {
    if (!lit(i)) continue;
    // Lights are packed without gaps: if only columns 0 and 2 have a direction, they become lights
    // 0 and 1, with the colours of rows 0 and 2.
    host::GfxLight& l = block->lights[block->count++];
    l.type = host::GFX_LIGHT_DIRECTIONAL;
    l.direction[0] = -directions[0][i];
    l.direction[1] = -directions[1][i];
    l.direction[2] = -directions[2][i];
    // A colour of 128 becomes 1.0. A nonzero fourth component divides further: 64 gives 0.5 when
    // it is zero and 0.25 when it is 2. Testing for zero avoids the division by it.
    float s = 1.0f / 128.0f;
    if (colours[i][3] != 0.0f) s = s / colours[i][3];
    l.diffuse = {colours[i][0] * s, colours[i][1] * s, colours[i][2] * s, 0.0f};
  }
  return block;
}

GsLightBlock* Gs_NewPointLights(const float colours[4][4], const float positions[3][4], const float m[16]) {
  if (colours == nullptr || positions == nullptr || m == nullptr) return nullptr;
  auto* out = static_cast<GsLightBlock*>(Gs_FrameAlloc(sizeof(GsLightBlock)));
  if (out == nullptr) return nullptr;
  std::memset(out, 0, sizeof(GsLightBlock));
  for (int i = 0; i < 4; ++i) {
    const float p[3] = {positions[0][i], positions[1][i], positions[2][i]};
    host::GfxLight& l = out->lights[i];
    l.type = host::GFX_LIGHT_POINT;
    // The position is a row vector with an implied fourth component of 1, so elements 12 to 14 of
    // the matrix are the translation.
    for (int c = 0; c < 3; ++c) l.position[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c];
    l.diffuse = {colours[i][0] * gPointScale, colours[i][1] * gPointScale, colours[i][2] * gPointScale, 0.0f};
    // The largest range whose square still fits a float, so that in effect only the attenuation
    // limits the light.
    l.range = std::sqrt(FLT_MAX);
    l.attenuation0 = 1.0f;
    l.attenuation1 = 0.0f;
    // Brightness falls as 1 / (1 + a x distance squared): with the initial 1/65536 a light is at
    // half strength at a distance of 256.
    l.attenuation2 = gPointAttenuation;
  }
  out->count = 4;
  return out;
}

// Null means no lights. The block is remembered only once a device is there, so a call made
// without one does not cause the same block to be skipped later.
void Gs_ApplyLightBlock(const GsLightBlock* block) {
  host::GfxDevice* d = Device();
  if (d == nullptr || block == gLastLights) return;
  gLastLights = block;
  if (block != nullptr) {
    for (uint32_t i = 0; i < block->count && i < 4; ++i) {
      d->LightEnable(i, true);
      d->SetLight(i, block->lights[i]);
    }
    if (!gLightsOn) {
      gLightsOn = true;
      d->SetRenderState(host::GFX_RS_LIGHTING, 1);
    }
  } else if (gLightsOn) {
    gLightsOn = false;
    d->SetRenderState(host::GFX_RS_LIGHTING, 0);
  }
}

void Gs_SetLightAttenuation(float value) { gPointAttenuation = value; }
void Gs_SetLightScale(float value) { gPointScale = value; }
