#pragma once
// Inside host/ only: what stands behind a graphics device, shared by the files that build it:
//   GraphicsDevice.cpp      the adapter, the device and its frame (targets, clears, presentation)
//   GraphicsResources.cpp   textures, surfaces, vertex buffers and pixel shaders
//   GraphicsStateCache.cpp  the caller's states, and what GL was last given
//   GraphicsPrograms.cpp    the programs that stand in for the fixed-function stages
//   GraphicsDrawing.cpp     vertex streams and draws
#include "host/GraphicsDevice.h"
#include "host/GraphicsGl.h"
#include "host/GraphicsPrograms.h"

#include <SDL.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace host {

struct FormatInfo {
  GLenum internal, layout, type;
  uint32_t bytes;
  bool colour;
};
bool DescribeFormat(GfxFormat format, FormatInfo* info);

// Largest texture side this device offers; bigger requests are refused before any memory is taken.
constexpr uint32_t MAX_TEXTURE_SIDE = 4096;

enum class Loss { None, Lost, NeedsReset };

// One linked program and where its uniforms are. The generations say which values it holds:
// a group is uploaded again only when the device's generation of it has moved on.
struct GfxProgram {
  GLuint name = 0;
  GLint worldViewProjection = -1, world = -1, normal = -1, viewport = -1, shading = -1, material = -1;
  GLint ambient = -1, alphaTest = -1;
  GLint lightCount = -1, lightType = -1, lightDiffuse = -1, lightAmbient = -1, lightPosition = -1, lightDirection = -1,
        lightAttenuation = -1;
  GLint stageColour = -1, stageAlpha = -1, stageTexcoord = -1;
  int stages = 0;  // texture units it reads
  uint32_t transformGeneration = 0, viewportGeneration = 0, constantGeneration = 0, lightGeneration = 0,
           stageGeneration = 0;
  int32_t shadingValues[4] = {-1, -1, -1, -1};
  int32_t materialValues[4] = {-1, -1, -1, -1};
};

// The fixed GL states as the caller's render states ask for them (and as GL was last given).
struct FixedStates {
  GfxViewport viewport;
  bool depthOn, depthWrite, blendOn;
  GLenum depthFunc, blendOp, blendSource, blendDestination, cull, fill;
};

// Vertices drawn from caller memory are streamed through one buffer: each draw takes the next
// range, written without waiting for earlier draws; when the buffer is full its storage is
// orphaned and filling starts again at the front.
struct VertexRing {
  GLuint buffer = 0;
  uint32_t capacity = 0;
  uint32_t used = 0;
};

struct GfxDeviceState {
  SDL_Window* sdl = nullptr;
  SDL_GLContext context = nullptr;
  GfxPresentParameters params{};

  GfxSurface* backBuffer = nullptr;
  GLuint backColour = 0;
  GLuint depth = 0;
  uint32_t depthGeneration = 1;

  // The caller's states.
  uint32_t rs[GFX_RS_COUNT] = {};
  uint32_t tss[GFX_STAGE_COUNT][GFX_TSS_COUNT] = {};
  uint32_t samp[GFX_STAGE_COUNT][GFX_SAMP_COUNT] = {};
  float world[16] = {}, view[16] = {}, projection[16] = {};
  GfxLight lights[GFX_LIGHT_COUNT] = {};
  bool lightEnabled[GFX_LIGHT_COUNT] = {};
  GfxTexture* textures[GFX_STAGE_COUNT] = {};
  GfxSurface* renderTarget = nullptr;
  GfxViewport viewport{};
  uint32_t vertexFormat = 0;
  GfxVertexBuffer* stream = nullptr;
  uint32_t streamOffset = 0, streamStride = 0;
  GfxPixelShader* pixelShader = nullptr;

  // Values derived from them, and the generations that tell programs what changed.
  float worldViewProjection[16] = {};
  float normalMatrix[9] = {};
  bool transformDirty = true;
  GfxProgramKey stageKey{};               // the chain of texture stages in force
  GfxProgram* preparedProgram = nullptr;  // its own program, when it was prepared
  GfxProgram* generalProgram = nullptr;   // the general program that can draw it
  GfxStageUniforms stageUniforms{};       // the chain as that program's uniforms
  bool stagesDirty = true, fixedDirty = true;
  uint32_t transformGeneration = 1, lightGeneration = 1, viewportGeneration = 1, constantGeneration = 1,
           stageGeneration = 1;

  // What GL was last given (see GraphicsStateCache.cpp).
  FixedStates applied{};
  bool appliedValid = false;
  uint32_t appliedSampler[GFX_STAGE_COUNT][GFX_SAMP_COUNT] = {};
  bool samplerDirty[GFX_STAGE_COUNT] = {};
  GLuint usedProgram = 0;
  GLuint boundFramebuffer = ~0u;
  GLuint boundArrayBuffer = ~0u;
  GLuint boundTexture[GFX_STAGE_COUNT] = {};
  uint32_t activeUnit = ~0u;
  uint32_t enabledAttributes = 0;  // bit per attribute location
  GLuint attribBuffer = ~0u;
  uintptr_t attribOffset = ~uintptr_t(0);
  uint32_t attribStride = 0, attribFormat = ~0u;
  uint32_t clearColour = 0;
  float clearDepth = 1.0f;

  // The program family (GraphicsPrograms.h), all compiled before it can be needed.
  GLuint vertexShader = 0;
  std::unordered_map<GfxProgramKey, GfxProgram, GfxProgramKeyHash> stagePrograms;  // prepared chains
  GfxProgram generalPrograms[GFX_GENERAL_PROGRAMS];
  std::vector<GfxProgram> pixelShaderPrograms;  // by shader id - 1
  GLuint whiteTexture = 0;                      // what a stage without a texture reads

  GLuint vao = 0, samplers[GFX_STAGE_COUNT] = {};
  VertexRing ring;

  std::vector<GfxObject*> children;  // textures, vertex buffers, shaders made on this device
  bool inScene = false;
  bool rasterising = true;
  Loss loss = Loss::None;
  bool heldLost = false;
  uint64_t stateChanges = 0, draws = 0, generalDraws = 0, presents = 0;

  // Device and frame.
  GLuint Framebuffer(GfxSurface* surface);
  void BindTarget();
  bool MakeBackBuffer();
  void ReleaseBackBuffer();
  void ReleaseBindings();

  // The state cache: the caller's states, and GL calls made only for a change.
  void SetDefaultStates();
  void ApplyFixed();
  void UseProgram(GLuint name);
  void BindArrayBuffer(GLuint name);
  void BindTexture(uint32_t unit, GLuint name);
  void BindFramebuffer(GLuint name);
  void SetDepthWrite(bool on);
  void ForgetTexture(GLuint name);
  void ForgetBuffer(GLuint name);
  void BindStageTextures(const GfxProgram& program);

  // Programs.
  bool CreatePrograms();
  bool PrepareStages(const GfxProgramKey& key);
  bool CreatePixelShaderPrograms(const std::string& body);
  void DeletePrograms();
  GfxProgram* SelectProgram();
  void UploadUniforms(GfxProgram* program);

  // Drawing.
  bool StreamUserVertices(const void* vertices, uint32_t bytes, uint32_t stride, uint32_t* first);
  void SetupAttributes(GLuint buffer, uintptr_t offset, uint32_t stride, uint32_t format);
  GfxResult Draw(GfxPrimitive type, uint32_t primitives, GLuint buffer, uintptr_t offset, uint32_t stride,
                 uint32_t first, uint32_t available);

  static GfxDeviceState* Of(GfxDevice* device) { return device != nullptr ? device->state_ : nullptr; }
};

}  // namespace host
