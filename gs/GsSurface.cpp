/*
 * Manages the off-screen surfaces a scene is drawn into and the screen-sized passes that copy
 * between them. Drawing goes to the current full-size surface, or to a half-size one while
 * gFlipped is set, with the other kind on texture stage 0 as the source. Device events drive it: a
 * restore sets the sizes, scene begin saves the back buffer, the cleared event queues the shadow
 * callbacks and a requested movie copy, and the end of the layers draws the last chosen target
 * onto the back buffer. Device objects are made at first use and dropped on release, while the
 * GsSurface records stay.
 */
#include "gs/GsSurface.h"

#include "gs/GsDevice.h"
#include "gs/GsLayer.h"
#include "gs/GsReport.h"
#include "gs/GsShader.h"
#include "gs/GsState.h"
#include "gs/GsTexture.h"
#include "low/KernelStep.h"
#include "win32/WinMovie.h"

#include <cstdlib>

namespace {

GsSurface* gSurfaces = nullptr;  // every surface ever made, newest first
// Indexed by gFullIndex, which toggles at each Gs_BeginFrameSurface, so the other entry still
// holds the frame before.
GsSurface* gFull[2] = {};
int gFullIndex = 0;
GsSurface* gHalf[2] = {};
int gHalfIndex = 0;
// True while a half-size surface is the target and a full-size one the source. Screen rectangles,
// texel offsets and the direction of the next flip follow from it.
bool gFlipped = false;
GsSurface* gShadow = nullptr;
// The shadow surface holds the opaque black of its fill and nothing else. Subtracting it then
// leaves the frame as it is, so while no shadow is queued neither the fill nor the subtraction
// is drawn (every state they set is still set).
bool gShadowClean = false;
constexpr int SHADOW_LAYER = 5;
GsSurface* gMovie = nullptr;
bool gMovieCopyRequest = false;
bool gMovieTextureOff = false;
bool gMovieFramePending = false;
bool gNegativePass = false;
// A counted reference taken at scene begin; it has to be released on each path that drops it.
host::GfxSurface* gSavedBackBuffer = nullptr;
host::GfxViewport gSavedViewport{};
// The surface last made the target in this scene, and so the one drawn onto the back buffer at the
// end.
GsSurface* gCurrentTarget = nullptr;
// Wider than the flag so that -1 can never match one: flag 0xFFFFFFFF is compared as 4294967295.
int64_t gLastShadowFlag = -1;  // -1: none applied

float W() { return Gs_GetRenderWidth(); }
float H() { return Gs_GetRenderHeight(); }

// Nulling both pointers is what makes MakeTexture and MakeSurface create the objects again at the
// next use, at whatever size the viewport then has.
void ReleaseObjects(GsSurface* s) {
  if (s->surface != nullptr) s->surface->Release();
  if (s->texture != nullptr) s->texture->Release();
  s->surface = nullptr;
  s->texture = nullptr;
}

// Creates the texture once, in the back buffer's format and at the viewport's size. On failure the
// pointer is still expected to be null, so a later call tries again.
bool MakeTexture(host::GfxDevice* d, GsSurface* s) {
  if (s->texture != nullptr) return true;
  const int32_t hr = d->CreateTexture(s->viewport.width, s->viewport.height, 1, host::GFX_USAGE_RENDER_TARGET,
                                      static_cast<host::GfxFormat>(Gs_GetBackBufferFormat()), host::GFX_POOL_DEFAULT,
                                      &s->texture);
  if (hr < 0) {
    Gs_Assert(0, "gs_surface; failed in creating texture.");
    return false;
  }
  return true;
}

// A render target needs the surface of level 0, which belongs to the texture, so the texture is
// made first.
bool MakeSurface(host::GfxDevice* d, GsSurface* s) {
  if (s->surface != nullptr) return true;
  if (!MakeTexture(d, s) || s->texture->GetSurfaceLevel(0, &s->surface) < 0) {
    Gs_Assert(0, "gs_surface; failed in retreiving surface.");
    return false;
  }
  return true;
}

// A full-screen copy of the texture on stage 0.
void Copy(float right, float bottom, float u0, float v0, bool lightingOff) {
  Gs_SetScreenPassStates(1);
  if (lightingOff) Gs_ApplyLightBlock(nullptr);
  // The fields run left, right, top, bottom, then u0, u1, v0, v1. Both texture edges shift by the
  // same half texel, so the span stays exactly 1.
  GsScreenRect r{0.0f, right, 0.0f, bottom, 0.0f, 0x80808080u, 0, u0, u0 + 1.0f, v0, v0 + 1.0f};
  Gs_DrawStaticVertexRect(&r);
}

// The offset is half a texel of the source, not of the target. At a render width of 640 this one
// reads the 320-wide half surface with 0.5/320, while CopyFullToHalf reads with 0.5/640.
void CopyHalfToFull() { Copy(W(), H(), 0.5f / (W() / 2), 0.5f / (H() / 2), true); }
void CopyFullToHalf() { Copy(W() / 2, H() / 2, 0.5f / W(), 0.5f / H(), true); }
void CopyHalfToHalf() { Copy(W() / 2, H() / 2, 0.5f / (W() / 2), 0.5f / (H() / 2), true); }
void CopyFullToFull() { Copy(W(), H(), 0.5f / W(), 0.5f / H(), false); }

// Runs ahead of the shadow layer's own commands: makes the shadow surface the target and fills it
// with opaque black, so that what the layer draws lands there until ShadowEnd.
void ShadowBegin(void*) {
  const bool shadows = Gs_LayerHasCommands(SHADOW_LAYER);
  if (!shadows && gShadowClean) return;  // the end of the pass sets what this would
  const bool target = Gs_SetSurfaceRenderTarget(gShadow);
  Gs_SetScreenPassStates(0);
  Gs_ApplyLightBlock(nullptr);
  GsScreenRect r{0.0f, W(), 0.0f, H(), 0.0f, 0xFF000000u, 0, 0.0f, 1.0f, 0.0f, 1.0f};
  Gs_DrawStaticVertexRect(&r);
  // Clean only if the target was really set, the fill could be drawn and no shadow follows it.
  // With shadows queued the surface is about to be drawn on, so the next frame must fill it again.
  gShadowClean = target && !shadows && Gs_GetSceneDevice() != nullptr;
}

// Goes back to the frame target before the shadow surface is bound as a texture, since a surface
// should not be read while it is being drawn to.
void ShadowEnd(void*) {
  Gs_RestoreRenderTarget();
  Gs_SetSurfaceTexture(0, gShadow);
  Gs_SetScreenPassStates(1);
  Gs_ApplyLightBlock(nullptr);
  if (host::GfxDevice* d = Gs_GetDevice()) {
    // The result is the frame minus the source times its alpha: a source of 50 at full alpha turns
    // 200 into 150, and black changes nothing. These states come after Gs_SetScreenPassStates so
    // that it cannot replace them.
    d->SetRenderState(host::GFX_RS_BLEND_OP, host::GFX_BLENDOP_REV_SUBTRACT);
    d->SetRenderState(host::GFX_RS_SRC_BLEND, host::GFX_BLEND_SRC_ALPHA);
    d->SetRenderState(host::GFX_RS_DEST_BLEND, host::GFX_BLEND_ONE);
  }
  GsScreenRect r{0.0f, W(), 0.0f, H(), 0.0f, 0xFFFFFFFFu, 0, 0.0f, 1.0f, 0.0f, 1.0f};
  if (!gShadowClean) Gs_DrawStaticVertexRect(&r);
}

void CopyFrameCallback(void*) { Gs_CopyFrameToHalf(); }

// Leaves the shader switched on for what is drawn next; ShaderOffCallback, queued on layer 20,
// ends it.
void CopyFrameNegaCallback(void*) {
  Gs_CopyFrameToHalf();
  Gs_SetNegaShader();
}

void ShaderOffCallback(void*) { Gs_SetPixelShaderOff(); }

// Needs no binding of its own: Gs_CopyFrameToHalf ends with the copy on stage 0 and the original
// surface as target, so the rectangle redraws the frame from its copy through the shader.
void NegativePassCallback(void*) {
  Gs_CopyFrameToHalf();
  Gs_SetNegaShader();
  GsScreenRect r{};
  Gs_GetScreenRect(&r.left, &r.top, &r.right, &r.bottom);
  r.diffuse = 0x80808080u;
  r.u0 = 0.0f;
  r.v0 = 0.0f;
  r.u1 = 1.0f;
  r.v1 = 1.0f;
  Gs_AddHalfTexel(&r.u0, &r.v0, &r.u1, &r.v1);
  Gs_DrawStaticVertexRect(&r);
  Gs_SetPixelShaderOff();
}

// Keeps surfaces of this scene from staying bound as textures when they become targets in the next
// one.
void UnbindStages(host::GfxDevice* d) {
  if (d == nullptr) return;
  for (uint32_t s = 0; s < 4; ++s) d->SetTexture(s, nullptr);
}

}  // namespace

// The zeroed record has no device objects yet. Linking it into gSurfaces is what lets the release
// event find them once they exist.
GsSurface* Gs_NewSurface(uint32_t width, uint32_t height) {
  auto* s = static_cast<GsSurface*>(std::calloc(1, sizeof(GsSurface)));
  if (s == nullptr) return nullptr;
  s->viewport = {0, 0, width, height, 0.0f, 1.0f};
  s->next = gSurfaces;
  gSurfaces = s;
  return s;
}

// Reuses the record, so pointers to it stay valid and the list gains no second entry. The contents
// are lost, even when the size is unchanged.
GsSurface* Gs_ResetSurface(GsSurface* surface, uint32_t width, uint32_t height) {
  if (surface == nullptr) return Gs_NewSurface(width, height);
  ReleaseObjects(surface);
  surface->viewport = {0, 0, width, height, 0.0f, 1.0f};
  return surface;
}

bool Gs_SetSurfaceTexture(uint32_t stage, GsSurface* surface) {
  host::GfxDevice* d = Gs_GetSceneDevice();
  if (d == nullptr) {
    Gs_Assert(0, "gs_surface; device not found");
    return false;
  }
  if (surface == nullptr || !MakeTexture(d, surface)) return false;
  const int32_t hr = d->SetTexture(stage, surface->texture);
  Gs_CheckResult(hr, "Gs_SetSurfaceTexture; SetTexture");
  // The stage no longer holds what GsTexture::Bind remembers; without this it could skip a
  // SetTexture that is needed. The shadow flag is forgotten too, because stages 1 and 2 may have
  // been overwritten.
  Gs_ForgetTextureCache();
  gLastShadowFlag = -1;
  return hr >= 0;
}

bool Gs_SetSurfaceRenderTarget(GsSurface* surface) {
  host::GfxDevice* d = Gs_GetDevice();
  if (d == nullptr) {
    Gs_Assert(0, "gs_surface; device not found");
    return false;
  }
  if (surface == nullptr || !MakeSurface(d, surface)) return false;
  int32_t hr = d->SetRenderTarget(0, surface->surface);
  Gs_CheckResult(hr, "Gs_SetSurfaceRenderTarget; SetRenderTarget");
  // The viewport goes with the target: a half-size surface must not be drawn with the full-size
  // viewport, nor the other way round.
  const int32_t vr = d->SetViewport(surface->viewport);
  Gs_CheckResult(vr, "Gs_SetSurfaceRenderTarget; SetViewport");
  gCurrentTarget = surface;
  return hr >= 0 && vr >= 0;
}

// Creates the surface if needed and adds no reference for the caller, so the caller must not
// release it.
host::GfxSurface* Gs_GetSurface(GsSurface* surface) {
  host::GfxDevice* d = Gs_GetDevice();
  if (d == nullptr || surface == nullptr || !MakeSurface(d, surface)) return nullptr;
  return surface->surface;
}

void Gs_DrawStaticVertexRect(const GsScreenRect* rect) {
  host::GfxDevice* d = Gs_GetSceneDevice();
  if (d == nullptr || rect == nullptr) return;
  // Strip order: top left, top right, bottom left, bottom right. The first three corners make one
  // triangle and the last three the other.
  const GsVertexScreen v[4] = {
      {rect->left, rect->top, rect->z, 1.0f, rect->diffuse, rect->specular, rect->u0, rect->v0},
      {rect->right, rect->top, rect->z, 1.0f, rect->diffuse, rect->specular, rect->u1, rect->v0},
      {rect->left, rect->bottom, rect->z, 1.0f, rect->diffuse, rect->specular, rect->u0, rect->v1},
      {rect->right, rect->bottom, rect->z, 1.0f, rect->diffuse, rect->specular, rect->u1, rect->v1},
  };
  Gs_ResetVertexBinding();
  Gs_CheckResult(d->SetVertexFormat(0x1C4), "Gs_DrawStaticVertexRect::SetFVF");
  Gs_CheckResult(d->DrawPrimitiveUP(host::GFX_TRIANGLE_STRIP, 2, v, sizeof(GsVertexScreen)),
                 "Gs_DrawStaticVertexRect::DrawPrimitiveUP");
}

// The rectangle covers the current target, so at 640 x 448 it is 320 x 224 while flipped. Null
// outputs are skipped.
void Gs_GetScreenRect(float* left, float* top, float* right, float* bottom) {
  const float scale = gFlipped ? 0.5f : 1.0f;
  if (left != nullptr) *left = 0.0f;
  if (top != nullptr) *top = 0.0f;
  if (right != nullptr) *right = W() * scale;
  if (bottom != nullptr) *bottom = H() * scale;
}

// Moves all four edges by half a texel of the current target's size: at a width of 640, u0 = 0 and
// u1 = 1 become 0.5/640 and 1 + 0.5/640.
void Gs_AddHalfTexel(float* u0, float* v0, float* u1, float* v1) {
  const float w = gFlipped ? W() / 2 : W();
  const float h = gFlipped ? H() / 2 : H();
  *u0 += 0.5f / w;
  *u1 += 0.5f / w;
  *v0 += 0.5f / h;
  *v1 += 0.5f / h;
}

// Swaps the roles of the full and half surfaces. The target changes before the texture is bound,
// so that the old target is free to be read; a nonzero noCopy changes only the bindings and leaves
// the new target's pixels alone.
bool Gs_FlipRenderTarget(int noCopy) {
  if (!gFlipped) {
    Gs_SetSurfaceRenderTarget(gHalf[gHalfIndex]);
    Gs_SetSurfaceTexture(0, gFull[gFullIndex]);
    gFlipped = true;
    if (noCopy == 0) CopyFullToHalf();
  } else {
    Gs_SetSurfaceRenderTarget(gFull[gFullIndex]);
    Gs_SetSurfaceTexture(0, gHalf[gHalfIndex]);
    gFlipped = false;
    if (noCopy == 0) CopyHalfToFull();
  }
  return true;
}

// While flipped, the half surface just drawn becomes the source and the other one the target, so a
// pass can be repeated on its own result. Otherwise only the texture on stage 0 changes.
void Gs_SwapHalfSurface(int noCopy) {
  gHalfIndex ^= 1;
  if (gFlipped) {
    Gs_SetSurfaceRenderTarget(gHalf[gHalfIndex]);
    Gs_SetSurfaceTexture(0, gHalf[gHalfIndex ^ 1]);
    if (noCopy == 0) CopyHalfToHalf();
  } else {
    Gs_SetSurfaceTexture(0, gHalf[gHalfIndex]);
  }
}

// Sets target and source again from gFlipped and the two indices, after a pass has pointed the
// device at another surface. Nothing is drawn.
void Gs_RestoreRenderTarget() {
  if (gFlipped) {
    Gs_SetSurfaceRenderTarget(gHalf[gHalfIndex]);
    Gs_SetSurfaceTexture(0, gFull[gFullIndex]);
  } else {
    Gs_SetSurfaceRenderTarget(gFull[gFullIndex]);
    Gs_SetSurfaceTexture(0, gHalf[gHalfIndex]);
  }
}

// The first flip copies and the second only switches back. Called while flipped, it copies the
// other way, from half to full, and again ends on the target it began with.
void Gs_CopyFrameToHalf() {
  Gs_FlipRenderTarget(0);
  Gs_FlipRenderTarget(1);
}

void Gs_BindPreviousFrame() { Gs_SetSurfaceTexture(0, gFull[gFullIndex ^ 1]); }

void Gs_BindHalfSurface(int stages) {
  // While flipped the current half surface is the target, so the other one is bound.
  GsSurface* s = gFlipped ? gHalf[gHalfIndex ^ 1] : gHalf[gHalfIndex];
  for (int i = 0; i < stages && i < 8; ++i) Gs_SetSurfaceTexture(static_cast<uint32_t>(i), s);
}

void Gs_CloseLayers() {
  if (host::GfxDevice* d = Gs_GetDevice()) d->SetRenderState(host::GFX_RS_FILL_MODE, host::GFX_FILL_SOLID);
  if (gFlipped) {
    Gs_Assert(0, "The render target is still flipped.");
    // Flipping back with a copy brings what was drawn at half size onto the full surface, which
    // also becomes the target shown at the end.
    Gs_FlipRenderTarget(0);
  }
}

void Gs_AddFrameCallbacks() {
  KernelStep("Gs_AddFrameCallbacks");
  Gs_AddLayerCallback(11, CopyFrameCallback, nullptr);
  Gs_AddLayerCallback(9, CopyFrameCallback, nullptr);
  Gs_AddLayerCallback(19, CopyFrameNegaCallback, nullptr);
  Gs_AddLayerCallback(20, ShaderOffCallback, nullptr);
  if (gNegativePass) Gs_AddLayerCallback(9, NegativePassCallback, nullptr);
}

void Gs_SetScreenCopyOn(int flag) { gNegativePass = flag != 0; }

// Puts the movie surface on stage 0, first fetching a frame if one was marked. A mark set while
// the movie texture is off is kept until it is on again.
void Gs_BindMovieTexture() {
  if (gMovieTextureOff) {
    if (host::GfxDevice* d = Gs_GetSceneDevice()) d->SetTexture(0, nullptr);
    Gs_ForgetTextureCache();
    return;
  }
  if (gMovieFramePending) {
    if (host::GfxSurface* s = Gs_GetSurface(gMovie)) MovieCopyLastFrame(s);
    gMovieFramePending = false;
  }
  Gs_SetSurfaceTexture(0, gMovie);
}

void Gs_RequestMovieCopy() {
  KernelStep("Gs_RequestMovieCopy");
  gMovieCopyRequest = true;
}
void Gs_DisableMovieTexture(int flag) { gMovieTextureOff = flag != 0; }
void Gs_MarkMovieFrame() {
  KernelStep("Gs_MarkMovieFrame");
  gMovieFramePending = true;
}
void Gs_MovieResetForTest() {
  gMovieCopyRequest = false;
  gMovieTextureOff = false;
  gMovieFramePending = false;
}

void Gs_ApplyShadowFlag(uint32_t flag) {
  if (static_cast<int64_t>(flag) == gLastShadowFlag) return;
  gLastShadowFlag = flag;
  host::GfxDevice* d = Gs_GetSceneDevice();
  if (d == nullptr) return;
  // No shadow maps are registered: both stages are switched off whatever the flag.
  for (uint32_t s = 1; s <= 2; ++s) {
    d->SetTextureStageState(s, host::GFX_TSS_COLOR_OP, host::GFX_TOP_DISABLE);
    d->SetTexture(s, nullptr);
  }
}

void Gs_ForgetShadowFlag() { gLastShadowFlag = -1; }

// After the toggle the surface drawn last is the one Gs_BindPreviousFrame binds.
void Gs_BeginFrameSurface() {
  gFullIndex ^= 1;
  Gs_SetSurfaceRenderTarget(gFull[gFullIndex]);
}

GsSurface* Gs_GetFrameSurface(int previous) { return gFull[gFullIndex ^ (previous != 0 ? 1 : 0)]; }
GsSurface* Gs_GetHalfSurface(int other) { return gHalf[gHalfIndex ^ (other != 0 ? 1 : 0)]; }
GsSurface* Gs_GetShadowSurface() { return gShadow; }
GsSurface* Gs_GetMovieSurface() { return gMovie; }
bool Gs_IsFlipped() { return gFlipped; }

void Gs_FrameSurfaceListener(int event, host::GfxDevice*) {
  if (event != GS_EVENT_RESTORE) return;
  const auto w = static_cast<uint32_t>(W());
  // Integer halves: a height of 225 gives half surfaces 112 high.
  const auto h = static_cast<uint32_t>(H());
  for (int i = 0; i < 2; ++i) {
    gFull[i] = Gs_ResetSurface(gFull[i], w, h);
    gHalf[i] = Gs_ResetSurface(gHalf[i], w / 2, h / 2);
  }
}

void Gs_ShadowSurfaceListener(int event, host::GfxDevice*) {
  if (event == GS_EVENT_RESTORE) {
    gShadow = Gs_ResetSurface(gShadow, static_cast<uint32_t>(W()), static_cast<uint32_t>(H()));
    // The new surface has no defined contents, so the next ShadowBegin must fill it.
    gShadowClean = false;
  } else if (event == GS_EVENT_CLEARED) {
    Gs_AddLayerCallback(5, ShadowBegin, nullptr);
    Gs_AddLayerCallback(6, ShadowEnd, nullptr);
  }
}

// Saves the back buffer and its viewport at scene begin, which has to come before
// Gs_BeginFrameSurface changes the target, then draws the finished frame there once the layers are
// done.
void Gs_BackBufferListener(int event, host::GfxDevice* device) {
  switch (event) {
    case GS_EVENT_SCENE_BEGIN:
      gCurrentTarget = nullptr;
      if (gSavedBackBuffer != nullptr) gSavedBackBuffer->Release();
      gSavedBackBuffer = nullptr;
      if (device != nullptr) {
        device->GetRenderTarget(0, &gSavedBackBuffer);
        device->GetViewport(&gSavedViewport);
      }
      break;
    case GS_EVENT_LAYERS_DONE:
      if (gSavedBackBuffer != nullptr) {
        if (gCurrentTarget != nullptr && device != nullptr) {
          GsSurface* frame = gCurrentTarget;
          // Set directly on the device, and before the frame is bound below, so that the frame is
          // no longer the target when it is read.
          device->SetRenderTarget(0, gSavedBackBuffer);
          device->SetViewport(gSavedViewport);
          Gs_SetSurfaceTexture(0, frame);
          Gs_SetScreenPassStates(1);
          GsScreenRect r{0.0f, W(), 0.0f, H(), 0.0f, 0x80808080u, 0, 0.5f / W(), 0.5f / W() + 1.0f, 0.5f / H(),
                         0.5f / H() + 1.0f};
          Gs_DrawStaticVertexRect(&r);
        }
        gSavedBackBuffer->Release();
        gSavedBackBuffer = nullptr;
      }
      UnbindStages(device);
      Gs_ForgetTextureCache();
      gLastShadowFlag = -1;
      break;
    case GS_EVENT_RELEASE:
    case GS_EVENT_DESTROY:
      if (gSavedBackBuffer != nullptr) gSavedBackBuffer->Release();
      gSavedBackBuffer = nullptr;
      gCurrentTarget = nullptr;
      // Only the device objects go. The records keep their sizes, and a later use creates the
      // objects again.
      for (GsSurface* s = gSurfaces; s != nullptr; s = s->next) ReleaseObjects(s);
      gShadowClean = false;
      break;
    default:
      break;
  }
}

void Gs_MovieSurfaceListener(int event, host::GfxDevice*) {
  if (event == GS_EVENT_RESTORE) {
    gMovie = Gs_ResetSurface(gMovie, static_cast<uint32_t>(W()), static_cast<uint32_t>(H()));
  } else if (event == GS_EVENT_CLEARED && gMovieCopyRequest) {
    // Copies the previous frame once per request. The frame index must already have been toggled
    // for this scene, or the surface bound here would be the current one.
    Gs_BindPreviousFrame();
    Gs_SetSurfaceRenderTarget(gMovie);
    CopyFullToFull();
    // Makes the frame surface the target again; otherwise the scene would be drawn into the movie
    // surface.
    Gs_RestoreRenderTarget();
    gMovieCopyRequest = false;
  }
}
