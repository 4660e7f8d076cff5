#pragma once
// Render surfaces: the two frame surfaces the game draws into (alternating each frame), the two
// half-size surfaces of the screen passes, the shadow and movie surfaces, and the switching of
// render targets between them.
#include <cstdint>

#include "host/GraphicsDevice.h"

struct GsSurface {
  GsSurface* next;
  host::GfxSurface* surface;  // level 0 of the texture; null until needed
  host::GfxTexture* texture;  // null until needed
  host::GfxViewport viewport;
};

// A screen rectangle for Gs_DrawStaticVertexRect.
struct GsScreenRect {
  float left, right, top, bottom, z;
  uint32_t diffuse, specular;
  float u0, u1, v0, v1;
};

GsSurface* Gs_NewSurface(uint32_t width, uint32_t height);
GsSurface* Gs_ResetSurface(GsSurface* surface, uint32_t width, uint32_t height);
bool Gs_SetSurfaceTexture(uint32_t stage, GsSurface* surface);
bool Gs_SetSurfaceRenderTarget(GsSurface* surface);
host::GfxSurface* Gs_GetSurface(GsSurface* surface);
void Gs_DrawStaticVertexRect(const GsScreenRect* rect);
void Gs_GetScreenRect(float* left, float* top, float* right, float* bottom);
void Gs_AddHalfTexel(float* u0, float* v0, float* u1, float* v1);
bool Gs_FlipRenderTarget(int noCopy);
void Gs_SwapHalfSurface(int noCopy);
void Gs_RestoreRenderTarget();
void Gs_CopyFrameToHalf();
void Gs_BindPreviousFrame();
void Gs_BindHalfSurface(int stages);
void Gs_CloseLayers();
void Gs_AddFrameCallbacks();
void Gs_SetScreenCopyOn(int flag);
void Gs_BindMovieTexture();
void Gs_RequestMovieCopy();
void Gs_DisableMovieTexture(int flag);
void Gs_MarkMovieFrame();
// No copy requested, no frame marked, the movie texture on: as at start.
void Gs_MovieResetForTest();
void Gs_ApplyShadowFlag(uint32_t flag);
void Gs_ForgetShadowFlag();

// Scene begin: toggles the frame-surface index and draws into the new current frame surface.
void Gs_BeginFrameSurface();
// Inspection: the frame surfaces and the flipped flag.
GsSurface* Gs_GetFrameSurface(int previous);
GsSurface* Gs_GetHalfSurface(int other);
GsSurface* Gs_GetShadowSurface();
GsSurface* Gs_GetMovieSurface();
bool Gs_IsFlipped();

// Device listeners of this part.
void Gs_FrameSurfaceListener(int event, host::GfxDevice* device);
void Gs_ShadowSurfaceListener(int event, host::GfxDevice* device);
void Gs_BackBufferListener(int event, host::GfxDevice* device);
void Gs_MovieSurfaceListener(int event, host::GfxDevice* device);
