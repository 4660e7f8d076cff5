#pragma once
// Render-state, matrix and light blocks carried by draw commands, and the fixed states of a
// scene and of full-screen passes.
#include <cstdint>

#include "host/GraphicsDevice.h"

struct FMATRIX;

// Render-state block (frame memory, zeroed when made). A part is applied only when its flag is set.
struct GsStateBlock {
  uint8_t depthWritePart;
  uint8_t depthTestPart;
  uint8_t primitivePart;
  uint8_t blendPart;
  uint32_t depthWrite;  // bit 0: do not write depth
  uint32_t depthTest;   // bit 16 test on; bits 17-18 function: 0 never, 1 always, 2 greater-or-equal, 3 greater
  uint32_t primitive;   // bits 0-2 primitive kind, bit 4 textured
  uint32_t blend;       // '*', 'A', 'B', 'D' or 'H'
};
static_assert(sizeof(GsStateBlock) == 20);

struct GsMatrixBlock {
  float world[16];
  float view[16];
  float projection[16];
  uint8_t worldSet, viewSet, projectionSet;
};

struct GsLightBlock {
  host::GfxLight lights[4];
  uint32_t count;
};

GsStateBlock* Gs_NewStateBlock();
void Gs_ApplyStateBlock(const GsStateBlock* block);
void Gs_ForgetStateBlock();
void Gs_SetScreenPassStates(int textured);
void Gs_SetDefaultStates(host::GfxDevice* device);
// Has the device make ready the programs of the texture-stage chains this layer draws with
// (at device creation; a chain not prepared still draws, more slowly).
void Gs_PrepareStages(host::GfxDevice* device);

void Gs_SetWorldMatrix(const float matrix[16]);
void Gs_SetViewMatrix(const float matrix[16]);
void Gs_SetProjectionMatrix(const float cameraMatrix[16]);
void Gs_SetCamera();
GsMatrixBlock* Gs_TakeMatrixBlock();
void Gs_ApplyMatrixBlock(const GsMatrixBlock* block);

// colours: up to three lights of four floats (r, g, b, w); directions: three rows (x, y, z) of
// three lights.
GsLightBlock* Gs_NewDirectionalLights(const float colours[3][4], const float directions[3][4]);
// colours: four lights of four floats; positions: three rows (x, y, z) of four lights.
GsLightBlock* Gs_NewPointLights(const float colours[4][4], const float positions[3][4], const float matrix[16]);
// Null switches lighting off: every pass that draws unlit goes through here, so that the next
// light block is applied again.
void Gs_ApplyLightBlock(const GsLightBlock* block);
void Gs_SetLightAttenuation(float value);
void Gs_SetLightScale(float value);

// Device listeners of this part.
void Gs_MatrixBlockListener(int event, host::GfxDevice* device);
void Gs_RenderStateListener(int event, host::GfxDevice* device);
void Gs_LightingListener(int event, host::GfxDevice* device);
