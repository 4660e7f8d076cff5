#pragma once
// The 27 draw layers: callbacks and draw commands queued during the frame and replayed in
// layer order inside the frame's scene, and the vertex stores the commands draw from.
#include <cstdint>

#include "gs/GsTexture.h"
#include "host/GraphicsDevice.h"

struct GsStateBlock;
struct GsMatrixBlock;
struct GsLightBlock;

constexpr int GS_LAYER_COUNT = 27;
constexpr int GS_LAYER_LAST = 26;
constexpr int GS_LAYER_NONE = 27;

// Vertex formats, one store and one device buffer each.
enum : int {
  GS_VERTEX_LIT = 1,     // 56 bytes: position, normal, diffuse, specular, three (u, v)
  GS_VERTEX_SCREEN = 2,  // 32 bytes: x, y, z, reciprocal w, diffuse, specular, (u, v)
  GS_VERTEX_WORLD = 3,   // 24 bytes: position, diffuse, (u, v)
};

struct GsVertexLit {
  float x, y, z;
  float nx, ny, nz;
  uint32_t diffuse, specular;
  float u0, v0, u1, v1, u2, v2;
};
static_assert(sizeof(GsVertexLit) == 56);

struct GsVertexScreen {
  float x, y, z, rhw;
  uint32_t diffuse, specular;
  float u, v;
};
static_assert(sizeof(GsVertexScreen) == 32);

struct GsVertexWorld {
  float x, y, z;
  uint32_t diffuse;
  float u, v;
};
static_assert(sizeof(GsVertexWorld) == 24);

struct GsDrawDesc {
  uint32_t sortKey;           // larger keys are drawn first in a sorted layer
  GsTextureKey textureKey;    // 0 keep, 1 movie texture, else a registered key
  GsStateBlock* stateBlock;
  GsMatrixBlock* matrixBlock;
  GsLightBlock* lightBlock;
  uint32_t shadowFlag;        // 0 or 1
};

struct GsVertexRun {
  GsVertexRun* next;
  uint32_t first;  // vertex handle
  uint32_t count;
};

struct GsDrawCommand {
  GsDrawCommand* next;
  GsVertexRun* runs;
  GsDrawDesc desc;
  uint8_t leadIn;
};

using GsLayerFunction = void (*)(void* argument);

struct GsLayerCallback {
  GsLayerCallback* next;
  GsLayerFunction function;
  void* argument;
};

GsLayerCallback* Gs_AddLayerCallback(int layer, GsLayerFunction function, void* argument);
void Gs_RunLayerCallbacks(int layer);
GsDrawCommand* Gs_AddCommand(int layer, const GsDrawDesc* desc, int sorted, int leadIn);
void Gs_AddVertexRun(int layer, uint32_t firstHandle, uint32_t count);
void Gs_FlushLayer(int layer);
// The layer's commands queued this frame, in replay order (for readers of the queue).
const GsDrawCommand* Gs_GetLayerCommands(int layer);
// Whether any draw command waits in a layer.
bool Gs_LayerHasCommands(int layer);
void Gs_SetFrameMode(int mode);
int Gs_GetFirstLayer();

void* Gs_NewVertex(int format);
// Up to `wanted` new vertices of a format side by side in the store (at least one); `*got` tells
// how many. Null (and 0) when the store cannot grow. Their handles follow one another from the
// one Gs_NextVertexHandle gave before the call.
void* Gs_NewVertices(int format, uint32_t wanted, uint32_t* got);
uint32_t Gs_NextVertexHandle(int format);
uint32_t Gs_LastVertexHandle(int format);
// The vertex a handle of this frame names, or null.
const void* Gs_GetVertex(uint32_t handle);
void Gs_SetPrimKind(uint32_t kind);
uint32_t Gs_GetPrimKind();
int32_t Gs_DrawPrimitive(uint32_t handle, uint32_t count, int leadIn);
void Gs_ResetVertexBinding();

// One dynamic device buffer per vertex format.
class VertexBuffer {
 public:
  explicit VertexBuffer(uint32_t vertexFormat) : fvf(vertexFormat) {}
  int32_t Reserve(uint32_t bytes);
  int32_t Lock(uint32_t bytes, void** data);
  int32_t Unlock();
  int32_t SetStreamSource(uint32_t stride);
  void Release();

  uint32_t fvf;
  uint32_t uploaded = 0;
  uint32_t locked = 0;
  uint32_t capacity = 0;
  host::GfxVertexBuffer* buffer = nullptr;
};

// Device listeners of this part.
void Gs_LayerCallbackListener(int event, host::GfxDevice* device);
void Gs_LayerCommandListener(int event, host::GfxDevice* device);
void Gs_VertexStoreListener(int event, host::GfxDevice* device);
