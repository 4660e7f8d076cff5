#pragma once
// The graphics device: one adapter, one device on the main window, and the objects drawn with
// it (textures, render surfaces, vertex buffers, pixel shaders).
//
// The rendering layer above was written for a device with fixed-function texture stages,
// pre-transformed screen vertices, pixel centres on whole coordinates and a clip depth of 0..1;
// this device keeps those conventions at its interface and converts them inside. Every call
// returns a result code in the usual 32-bit form: negative means failure.
#include "host/Window.h"

#include <cstdint>

namespace host {

using GfxResult = int32_t;
constexpr GfxResult GFX_OK = 0;
constexpr GfxResult GFX_FAIL = static_cast<int32_t>(0x80004005);
constexpr GfxResult GFX_INVALID_ARGUMENT = static_cast<int32_t>(0x80070057);
constexpr GfxResult GFX_OUT_OF_MEMORY = static_cast<int32_t>(0x8007000E);
constexpr GfxResult GFX_NOT_FOUND = static_cast<int32_t>(0x88760866);
constexpr GfxResult GFX_DEVICE_LOST = static_cast<int32_t>(0x88760868);
constexpr GfxResult GFX_DEVICE_NOT_RESET = static_cast<int32_t>(0x88760869);
constexpr GfxResult GFX_NOT_AVAILABLE = static_cast<int32_t>(0x8876086A);
constexpr GfxResult GFX_INVALID_CALL = static_cast<int32_t>(0x8876086C);
constexpr GfxResult GFX_OUT_OF_VIDEO_MEMORY = static_cast<int32_t>(0x8876017C);

// Pixel formats (colour channels named from the most significant bit down).
enum GfxFormat : uint32_t {
  GFX_FORMAT_UNKNOWN = 0,
  GFX_FORMAT_A8R8G8B8,
  GFX_FORMAT_X8R8G8B8,
  GFX_FORMAT_A4R4G4B4,
  GFX_FORMAT_A1R5G5B5,
  GFX_FORMAT_R5G6B5,
  GFX_FORMAT_D32,
  GFX_FORMAT_D24X8,
  GFX_FORMAT_D16,
};

// Usage bits of resources.
enum : uint32_t {
  GFX_USAGE_RENDER_TARGET = 0x0001,
  GFX_USAGE_DEPTH_STENCIL = 0x0002,
  GFX_USAGE_WRITE_ONLY = 0x0008,
  GFX_USAGE_DYNAMIC = 0x0200,
  GFX_USAGE_AUTOGEN_MIPMAP = 0x0400,
};

enum GfxPool : uint32_t { GFX_POOL_DEFAULT = 0, GFX_POOL_SYSTEM_MEMORY = 2 };
enum GfxResourceKind : uint32_t { GFX_RESOURCE_SURFACE = 1, GFX_RESOURCE_TEXTURE = 3 };

// Vertex format word: which fields a vertex has, in this order in memory.
enum : uint32_t {
  GFX_VERTEX_POSITION = 0x002,         // x, y, z
  GFX_VERTEX_SCREEN_POSITION = 0x004,  // x, y in target pixels, z in 0..1, reciprocal w
  GFX_VERTEX_NORMAL = 0x010,
  GFX_VERTEX_DIFFUSE = 0x040,          // 32-bit colour 0xAARRGGBB
  GFX_VERTEX_SPECULAR = 0x080,
  GFX_VERTEX_TEXTURE_COUNT_SHIFT = 8,  // bits 8-11: number of (u, v) pairs
};
// Bytes of one vertex of a format word; 0 for a word this device does not draw.
uint32_t GfxVertexSize(uint32_t vertexFormat);

enum GfxPrimitive : uint32_t {
  GFX_POINT_LIST = 1,
  GFX_LINE_LIST = 2,
  GFX_LINE_STRIP = 3,
  GFX_TRIANGLE_LIST = 4,
  GFX_TRIANGLE_STRIP = 5,
  GFX_TRIANGLE_FAN = 6,
};

enum GfxRenderState : uint32_t {
  GFX_RS_DEPTH_ENABLE,
  GFX_RS_DEPTH_WRITE,
  GFX_RS_DEPTH_FUNC,         // GfxCompare
  GFX_RS_FILL_MODE,          // GfxFill
  GFX_RS_SHADE_MODE,         // GfxShade
  GFX_RS_CULL_MODE,          // GfxCull
  GFX_RS_ALPHA_TEST_ENABLE,
  GFX_RS_ALPHA_FUNC,         // GfxCompare
  GFX_RS_ALPHA_REF,          // 0..255
  GFX_RS_ALPHA_BLEND_ENABLE,
  GFX_RS_BLEND_OP,           // GfxBlendOp
  GFX_RS_SRC_BLEND,          // GfxBlend
  GFX_RS_DEST_BLEND,         // GfxBlend
  GFX_RS_LIGHTING,
  GFX_RS_AMBIENT,            // 0xAARRGGBB
  GFX_RS_DIFFUSE_SOURCE,     // GfxMaterialSource
  GFX_RS_AMBIENT_SOURCE,
  GFX_RS_EMISSIVE_SOURCE,
  GFX_RS_COUNT
};

enum GfxCompare : uint32_t {
  GFX_CMP_NEVER = 1, GFX_CMP_LESS, GFX_CMP_EQUAL, GFX_CMP_LESS_EQUAL,
  GFX_CMP_GREATER, GFX_CMP_NOT_EQUAL, GFX_CMP_GREATER_EQUAL, GFX_CMP_ALWAYS,
};
enum GfxFill : uint32_t { GFX_FILL_POINT = 1, GFX_FILL_WIREFRAME, GFX_FILL_SOLID };
enum GfxShade : uint32_t { GFX_SHADE_FLAT = 1, GFX_SHADE_GOURAUD };
enum GfxCull : uint32_t { GFX_CULL_NONE = 1, GFX_CULL_CW, GFX_CULL_CCW };
enum GfxBlendOp : uint32_t {
  GFX_BLENDOP_ADD = 1, GFX_BLENDOP_SUBTRACT, GFX_BLENDOP_REV_SUBTRACT, GFX_BLENDOP_MIN, GFX_BLENDOP_MAX,
};
enum GfxBlend : uint32_t {
  GFX_BLEND_ZERO = 1, GFX_BLEND_ONE, GFX_BLEND_SRC_COLOR, GFX_BLEND_INV_SRC_COLOR,
  GFX_BLEND_SRC_ALPHA, GFX_BLEND_INV_SRC_ALPHA, GFX_BLEND_DEST_ALPHA, GFX_BLEND_INV_DEST_ALPHA,
  GFX_BLEND_DEST_COLOR, GFX_BLEND_INV_DEST_COLOR,
};
enum GfxMaterialSource : uint32_t { GFX_MATERIAL = 0, GFX_COLOR1 = 1, GFX_COLOR2 = 2 };

// Texture stages combine colours one after the other; the first stage whose colour operation
// is "disable" ends the chain.
enum GfxStageState : uint32_t {
  GFX_TSS_COLOR_OP, GFX_TSS_COLOR_ARG1, GFX_TSS_COLOR_ARG2,
  GFX_TSS_ALPHA_OP, GFX_TSS_ALPHA_ARG1, GFX_TSS_ALPHA_ARG2,
  GFX_TSS_TEXCOORD_INDEX,
  GFX_TSS_COUNT
};
enum GfxStageOp : uint32_t {
  GFX_TOP_DISABLE = 1, GFX_TOP_SELECT_ARG1, GFX_TOP_SELECT_ARG2,
  GFX_TOP_MODULATE, GFX_TOP_MODULATE2X, GFX_TOP_MODULATE4X, GFX_TOP_ADD,
  GFX_TOP_ADD_SIGNED, GFX_TOP_SUBTRACT,
};
enum GfxStageArg : uint32_t {
  GFX_TA_DIFFUSE = 0, GFX_TA_CURRENT = 1, GFX_TA_TEXTURE = 2, GFX_TA_SPECULAR = 4,
};

enum GfxSamplerState : uint32_t {
  GFX_SAMP_ADDRESS_U, GFX_SAMP_ADDRESS_V, GFX_SAMP_MAG_FILTER, GFX_SAMP_MIN_FILTER, GFX_SAMP_MIP_FILTER,
  GFX_SAMP_COUNT
};
enum GfxAddress : uint32_t { GFX_ADDRESS_WRAP = 1, GFX_ADDRESS_MIRROR, GFX_ADDRESS_CLAMP };
enum GfxFilter : uint32_t { GFX_FILTER_NONE = 0, GFX_FILTER_POINT, GFX_FILTER_LINEAR };

enum GfxTransform : uint32_t { GFX_TRANSFORM_WORLD, GFX_TRANSFORM_VIEW, GFX_TRANSFORM_PROJECTION };

enum : uint32_t { GFX_CLEAR_TARGET = 1, GFX_CLEAR_DEPTH = 2, GFX_CLEAR_STENCIL = 4 };
enum : uint32_t { GFX_LOCK_DISCARD = 0x2000 };

constexpr int GFX_STAGE_COUNT = 8;
constexpr int GFX_LIGHT_COUNT = 8;

struct GfxColorValue {
  float r, g, b, a;
};

enum GfxLightType : uint32_t { GFX_LIGHT_POINT = 1, GFX_LIGHT_SPOT, GFX_LIGHT_DIRECTIONAL };

struct GfxLight {
  GfxLightType type;
  GfxColorValue diffuse;
  GfxColorValue specular;
  GfxColorValue ambient;
  float position[3];
  float direction[3];
  float range;
  float falloff;
  float attenuation0;
  float attenuation1;
  float attenuation2;
  float theta;
  float phi;
};

struct GfxViewport {
  uint32_t x, y, width, height;
  float minZ, maxZ;
};

struct GfxDisplayMode {
  uint32_t width, height, refreshRate;
  GfxFormat format;
};

enum : uint32_t { GFX_SWAP_DISCARD = 1 };
enum : uint32_t { GFX_PRESENT_INTERVAL_IMMEDIATE = 0x80000000u };

// The fourteen presentation settings of a device.
struct GfxPresentParameters {
  uint32_t backBufferWidth;
  uint32_t backBufferHeight;
  GfxFormat backBufferFormat;
  uint32_t backBufferCount;
  uint32_t multiSampleType;
  uint32_t multiSampleQuality;
  uint32_t swapEffect;
  WindowHandle deviceWindow;
  int32_t windowed;
  int32_t enableAutoDepthStencil;
  GfxFormat autoDepthStencilFormat;
  uint32_t flags;
  uint32_t fullScreenRefreshRate;
  uint32_t presentationInterval;
};

// Every object is reference counted; Release drops one reference.
class GfxObject {
 public:
  void AddRef() { ++references_; }
  uint32_t Release();

 protected:
  GfxObject() = default;
  virtual ~GfxObject() = default;

 private:
  uint32_t references_ = 1;
};

struct GfxDeviceState;
class GfxDevice;
class GfxSurface;

class GfxTexture : public GfxObject {
 public:
  uint32_t Width() const { return width_; }
  uint32_t Height() const { return height_; }
  GfxFormat Format() const { return format_; }
  // Level 0 of the texture, with a reference for the caller.
  GfxResult GetSurfaceLevel(uint32_t level, GfxSurface** surface);
  // System-memory textures only: the pixels of level 0 and the bytes from one row to the next.
  GfxResult LockRect(uint32_t level, void** bits, int32_t* pitch);
  GfxResult UnlockRect(uint32_t level);

 private:
  friend class GfxDevice;
  friend struct GfxDeviceState;
  friend class GfxSurface;
  GfxTexture() = default;
  ~GfxTexture() override;
  GfxDevice* device_ = nullptr;
  uint32_t width_ = 0, height_ = 0, levels_ = 1, usage_ = 0;
  GfxFormat format_ = GFX_FORMAT_UNKNOWN;
  GfxPool pool_ = GFX_POOL_DEFAULT;
  uint32_t glName_ = 0;
  uint8_t* memory_ = nullptr;  // system-memory pixels
  bool locked_ = false;
  GfxSurface* level0_ = nullptr;  // owned: made on first request
};

class GfxSurface : public GfxObject {
 public:
  // A level of a texture counts its references on the texture.
  void AddRef();
  uint32_t Release();
  uint32_t Width() const { return width_; }
  uint32_t Height() const { return height_; }

 private:
  friend class GfxDevice;
  friend struct GfxDeviceState;
  friend class GfxTexture;
  friend class GfxSystem;
  GfxSurface() = default;
  ~GfxSurface() override;
  GfxDevice* device_ = nullptr;
  GfxTexture* texture_ = nullptr;  // null for the back buffer
  uint32_t width_ = 0, height_ = 0;
  uint32_t framebuffer_ = 0;
  uint32_t attachedDepth_ = 0;  // generation of the depth buffer attached
};

class GfxVertexBuffer : public GfxObject {
 public:
  // The bytes are the buffer's own storage until Unlock. With GFX_LOCK_DISCARD the whole
  // buffer's former contents are dropped (draws still queued keep them) and nothing waits;
  // without it the contents are kept and the lock waits for draws that read them.
  GfxResult Lock(uint32_t offset, uint32_t bytes, void** data, uint32_t flags);
  GfxResult Unlock();
  uint32_t Size() const { return size_; }

 private:
  friend class GfxDevice;
  friend struct GfxDeviceState;
  GfxVertexBuffer() = default;
  ~GfxVertexBuffer() override;
  GfxDevice* device_ = nullptr;
  uint32_t size_ = 0;
  uint32_t usage_ = 0;
  uint32_t glName_ = 0;
  bool locked_ = false;
};

// Assembled pixel-shader code (the translated program text).
class GfxShaderCode : public GfxObject {
 public:
  const char* Text() const { return text_; }

 private:
  friend struct GfxDeviceState;
  friend GfxResult GfxAssemblePixelShader(const char*, uint32_t, GfxShaderCode**, GfxShaderCode**);
  GfxShaderCode() = default;
  ~GfxShaderCode() override;
  char* text_ = nullptr;
};

// Translates pixel-shader assembly text into code; on failure the messages object (when asked
// for) holds the reason. Needs no device.
GfxResult GfxAssemblePixelShader(const char* text, uint32_t length, GfxShaderCode** code,
                                 GfxShaderCode** messages);

class GfxPixelShader : public GfxObject {
 private:
  friend class GfxDevice;
  friend struct GfxDeviceState;
  GfxPixelShader() = default;
  ~GfxPixelShader() override;
  GfxDevice* device_ = nullptr;
  uint32_t id_ = 0;
};

// One stage of a chain of texture stages: the values of its colour and alpha states.
struct GfxStageSetup {
  uint32_t colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
};

class GfxDevice : public GfxObject {
 public:
  GfxResult TestCooperativeLevel();
  GfxResult Reset(GfxPresentParameters* parameters);
  GfxResult BeginScene();
  GfxResult EndScene();
  GfxResult Present();
  GfxResult Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil);

  GfxResult SetRenderState(GfxRenderState state, uint32_t value);
  GfxResult GetRenderState(GfxRenderState state, uint32_t* value);
  GfxResult SetTextureStageState(uint32_t stage, GfxStageState state, uint32_t value);
  GfxResult SetSamplerState(uint32_t sampler, GfxSamplerState state, uint32_t value);
  GfxResult SetTransform(GfxTransform which, const float matrix[16]);
  GfxResult SetLight(uint32_t index, const GfxLight& light);
  GfxResult LightEnable(uint32_t index, bool enable);

  GfxResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                          GfxFormat format, GfxPool pool, GfxTexture** texture);
  GfxResult UpdateTexture(GfxTexture* source, GfxTexture* destination);
  GfxResult SetTexture(uint32_t stage, GfxTexture* texture);

  GfxResult SetRenderTarget(uint32_t index, GfxSurface* surface);
  GfxResult GetRenderTarget(uint32_t index, GfxSurface** surface);
  GfxResult GetBackBuffer(GfxSurface** surface);
  GfxResult SetViewport(const GfxViewport& viewport);
  GfxResult GetViewport(GfxViewport* viewport);
  // Copies 32-bit 0xAARRGGBB source pixels into a surface, scaled to fit it.
  GfxResult LoadSurfaceFromMemory(GfxSurface* surface, const uint32_t* pixels, uint32_t width,
                                  uint32_t height);

  GfxResult CreateVertexBuffer(uint32_t bytes, uint32_t usage, uint32_t vertexFormat, GfxPool pool,
                               GfxVertexBuffer** buffer);
  GfxResult SetStreamSource(uint32_t stream, GfxVertexBuffer* buffer, uint32_t offset, uint32_t stride);
  GfxResult SetVertexFormat(uint32_t vertexFormat);
  GfxResult DrawPrimitive(GfxPrimitive type, uint32_t startVertex, uint32_t primitiveCount);
  GfxResult DrawPrimitiveUP(GfxPrimitive type, uint32_t primitiveCount, const void* vertices,
                            uint32_t stride);

  GfxResult CreatePixelShader(const GfxShaderCode* code, GfxPixelShader** shader);
  GfxResult SetPixelShader(GfxPixelShader* shader);
  // Makes the program of a chain of texture stages (stage i reading texture coordinate set i)
  // ready now, so that no draw waits for it. A chain that was not prepared draws the same
  // picture through a general program that costs more per pixel.
  GfxResult PrepareStages(const GfxStageSetup* stages, uint32_t count);

  // Reads a rectangle of a surface as 0xAARRGGBB pixels, row 0 at the top.
  GfxResult ReadPixels(GfxSurface* surface, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                       uint32_t* pixels);

  // What a full-screen device does when its window loses the screen: the device is lost until
  // the window is back, then waits for a reset. Also the test seam for the lost device.
  void MarkLost();
  // Tests: the window is back (a lost device now reports that it needs a reset).
  void MarkScreenRegained();
  // Tests: how many state-setting calls reached the device (render, stage and sampler states,
  // transforms, lights, textures, shaders).
  uint64_t StateChangeCount() const;
  // Tests and diagnostics: how many draw calls reached the device, and how many of them went
  // through the general program (their chain of texture stages was not prepared).
  uint64_t DrawCount() const;
  uint64_t GeneralProgramDrawCount() const;
  // Tests and diagnostics: how many frames the device presented to its window.
  uint64_t PresentCount() const;
  // Measurements: with rasterising off, draws do all their work up to handing the vertices to
  // the rasteriser, and stop there.
  void SetRasterising(bool on);

 private:
  friend class GfxSystem;
  friend struct GfxDeviceState;
  friend class GfxTexture;
  friend class GfxSurface;
  friend class GfxVertexBuffer;
  friend class GfxPixelShader;
  GfxDevice() = default;
  ~GfxDevice() override;
  GfxDeviceState* state_ = nullptr;
};

// The adapter: display mode, format support and device creation.
class GfxSystem : public GfxObject {
 public:
  GfxResult GetDisplayMode(GfxDisplayMode* mode);
  GfxResult CheckDeviceType(GfxFormat displayFormat, GfxFormat backBufferFormat, bool windowed);
  GfxResult CheckDeviceFormat(GfxFormat adapterFormat, uint32_t usage, GfxResourceKind kind,
                              GfxFormat format);
  GfxResult CheckDepthStencilMatch(GfxFormat adapterFormat, GfxFormat renderTargetFormat,
                                   GfxFormat depthFormat);
  GfxResult CreateDevice(WindowHandle window, GfxPresentParameters* parameters, GfxDevice** device);

 private:
  friend GfxSystem* GfxCreateSystem();
  GfxSystem() = default;
  ~GfxSystem() override = default;
};

// Null when the video system cannot be started.
GfxSystem* GfxCreateSystem();

// Kinds of call the device makes to the driver below it.
enum GfxCallKind : uint32_t {
  GFX_CALL_DRAW,    // primitives drawn
  GFX_CALL_STATE,   // pipeline state set between draws (bindings, modes, uniforms)
  GFX_CALL_DATA,    // vertex and pixel data handed over
  GFX_CALL_PIXELS,  // clears, copies and read-backs of targets
  GFX_CALL_OBJECT,  // objects made, deleted or queried
  GFX_CALL_KINDS
};

struct GfxCallCounts {
  uint64_t byKind[GFX_CALL_KINDS];
  uint64_t Total() const;
};

// Tests and measurements: with counting on, every driver call of every device is counted by
// kind (one increment a call). Switching either way sets the counts back to zero.
void GfxCountDriverCalls(bool on);
GfxCallCounts GfxDriverCallCounts();

}  // namespace host
