#include "host/GraphicsDevice.h"

#include "host/GraphicsGl.h"
#include "host/GraphicsPrograms.h"
#include "host/WindowSdl.h"

#include <SDL.h>

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace host {

uint32_t GfxObject::Release() {
  if (--references_ == 0) {
    delete this;
    return 0;
  }
  return references_;
}

uint32_t GfxVertexSize(uint32_t f) {
  uint32_t size = 0;
  if (f & GFX_VERTEX_SCREEN_POSITION) size += 16;
  else if (f & GFX_VERTEX_POSITION) size += 12;
  else return 0;
  if (f & GFX_VERTEX_NORMAL) size += 12;
  if (f & GFX_VERTEX_DIFFUSE) size += 4;
  if (f & GFX_VERTEX_SPECULAR) size += 4;
  const uint32_t texcoords = (f >> GFX_VERTEX_TEXTURE_COUNT_SHIFT) & 0xF;
  if (texcoords > GFX_PROGRAM_TEXCOORDS) return 0;
  return size + 8 * texcoords;
}

namespace {

struct FormatInfo {
  GLenum internal, layout, type;
  uint32_t bytes;
  bool colour;
};

bool DescribeFormat(GfxFormat format, FormatInfo* info) {
  switch (format) {
    case GFX_FORMAT_A8R8G8B8: *info = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4, true}; return true;
    // Stored with alpha (24-bit targets are slow to draw into); the alpha reads as one.
    case GFX_FORMAT_X8R8G8B8: *info = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4, true}; return true;
    case GFX_FORMAT_A4R4G4B4: *info = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2, true}; return true;
    case GFX_FORMAT_A1R5G5B5: *info = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, true}; return true;
    case GFX_FORMAT_R5G6B5: *info = {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, true}; return true;
    case GFX_FORMAT_D24X8: *info = {GL_DEPTH_COMPONENT24, 0, 0, 4, false}; return true;
    case GFX_FORMAT_D16: *info = {GL_DEPTH_COMPONENT16, 0, 0, 2, false}; return true;
    default: return false;
  }
}

// Largest texture side this device offers; bigger requests are refused before any memory is taken.
constexpr uint32_t MAX_TEXTURE_SIDE = 4096;

struct Program {
  GLuint name = 0;
  GLint worldViewProjection = -1, world = -1, viewport = -1, ambient = -1, alphaRef = -1;
  GLint lightType = -1, lightDiffuse = -1, lightAmbient = -1, lightPosition = -1, lightDirection = -1,
        lightAttenuation = -1;
  uint32_t transformGeneration = 0, lightGeneration = 0, viewportGeneration = 0, constantGeneration = 0;
};

enum class Loss { None, Lost, NeedsReset };

// The fixed GL states last given to GL.
struct AppliedState {
  GfxViewport viewport;
  bool depthOn, depthWrite, blendOn;
  GLenum depthFunc, blendOp, blendSource, blendDestination, cull, fill;
};

}  // namespace

struct GfxDeviceState {
  SDL_Window* sdl = nullptr;
  SDL_GLContext context = nullptr;
  GfxPresentParameters params{};

  GfxSurface* backBuffer = nullptr;
  GLuint backColour = 0;
  GLuint depth = 0;
  uint32_t depthGeneration = 1;

  uint32_t rs[GFX_RS_COUNT] = {};
  uint32_t tss[GFX_STAGE_COUNT][GFX_TSS_COUNT] = {};
  uint32_t samp[GFX_STAGE_COUNT][GFX_SAMP_COUNT] = {};
  bool samplerDirty[GFX_STAGE_COUNT] = {};
  float world[16] = {}, view[16] = {}, projection[16] = {};
  float worldViewProjection[16] = {};
  bool transformDirty = true;
  GfxLight lights[GFX_LIGHT_COUNT] = {};
  bool lightEnabled[GFX_LIGHT_COUNT] = {};
  GfxTexture* textures[GFX_STAGE_COUNT] = {};
  GfxSurface* renderTarget = nullptr;
  GfxViewport viewport{};
  uint32_t vertexFormat = 0;
  GfxVertexBuffer* stream = nullptr;
  uint32_t streamOffset = 0, streamStride = 0;
  GfxPixelShader* pixelShader = nullptr;
  std::vector<std::string> pixelShaderBodies;  // by shader id - 1

  uint32_t transformGeneration = 1, lightGeneration = 1, viewportGeneration = 1, constantGeneration = 1;
  bool keyDirty = true, fixedDirty = true;
  AppliedState applied{};
  bool appliedValid = false;
  GLuint usedProgram = 0;
  GfxProgramKey key{};
  Program* program = nullptr;
  std::unordered_map<GfxProgramKey, Program, GfxProgramKeyHash> programs;

  GLuint vao = 0, userBuffer = 0, samplers[GFX_STAGE_COUNT] = {};
  uint32_t userBufferCapacity = 0;
  GLuint boundFramebuffer = ~0u;
  GLuint boundTexture[GFX_STAGE_COUNT] = {};
  GLuint attribBuffer = ~0u;
  uintptr_t attribOffset = ~uintptr_t(0);
  uint32_t attribStride = 0, attribFormat = ~0u;

  std::vector<GfxObject*> children;  // textures, vertex buffers, shaders made on this device
  bool inScene = false;
  bool rasterising = true;
  Loss loss = Loss::None;
  bool heldLost = false;
  uint64_t stateChanges = 0, draws = 0;

  GLuint Framebuffer(GfxSurface* surface);
  void BindTarget();
  void ApplyFixed();
  Program* SelectProgram();
  void UploadUniforms(Program* program);
  void BindTextures();
  void SetupAttributes(GLuint buffer, uintptr_t offset, uint32_t stride, uint32_t format);
  GfxResult Draw(GfxPrimitive type, uint32_t primitives, GLuint buffer, uintptr_t offset, uint32_t stride,
                 uint32_t first, uint32_t available);
  bool MakeBackBuffer();
  void ReleaseBackBuffer();
  void ReleaseBindings();
  static GfxDeviceState* Of(GfxDevice* device) { return device != nullptr ? device->state_ : nullptr; }
};

// ---------------------------------------------------------------------------------------------
// Objects.

namespace {

void Forget(GfxDevice* device, GfxDeviceState* s, GfxObject* child) {
  if (s == nullptr) return;
  auto it = std::find(s->children.begin(), s->children.end(), child);
  if (it != s->children.end()) s->children.erase(it);
  (void)device;
}

}  // namespace

GfxTexture::~GfxTexture() {
  if (level0_ != nullptr) {
    level0_->texture_ = nullptr;  // the surface object is owned here
    delete level0_;
  }
  if (device_ != nullptr) {
    if (glName_ != 0) gl.DeleteTextures(1, &glName_);
    Forget(device_, device_->state_, this);
  }
  std::free(memory_);
}

GfxResult GfxTexture::GetSurfaceLevel(uint32_t level, GfxSurface** surface) {
  if (surface == nullptr || level != 0) return GFX_INVALID_CALL;
  if (level0_ == nullptr) {
    level0_ = new GfxSurface();
    level0_->device_ = device_;
    level0_->texture_ = this;
    level0_->width_ = width_;
    level0_->height_ = height_;
  }
  // A surface of a texture keeps the texture alive.
  AddRef();
  *surface = level0_;
  return GFX_OK;
}

GfxResult GfxTexture::LockRect(uint32_t level, void** bits, int32_t* pitch) {
  if (level != 0 || bits == nullptr || pitch == nullptr || pool_ != GFX_POOL_SYSTEM_MEMORY || locked_) {
    return GFX_INVALID_CALL;
  }
  FormatInfo info{};
  DescribeFormat(format_, &info);
  locked_ = true;
  *bits = memory_;
  *pitch = static_cast<int32_t>(width_ * info.bytes);
  return GFX_OK;
}

GfxResult GfxTexture::UnlockRect(uint32_t level) {
  if (level != 0 || !locked_) return GFX_INVALID_CALL;
  locked_ = false;
  return GFX_OK;
}

void GfxSurface::AddRef() {
  if (texture_ != nullptr) texture_->AddRef();
  else GfxObject::AddRef();
}

uint32_t GfxSurface::Release() {
  return texture_ != nullptr ? texture_->Release() : GfxObject::Release();
}

GfxSurface::~GfxSurface() {
  if (device_ != nullptr && device_->state_ != nullptr && framebuffer_ != 0) {
    if (device_->state_->boundFramebuffer == framebuffer_) device_->state_->boundFramebuffer = ~0u;
    gl.DeleteFramebuffers(1, &framebuffer_);
  }
}

GfxVertexBuffer::~GfxVertexBuffer() {
  if (device_ != nullptr) {
    GfxDeviceState* s = device_->state_;
    if (glName_ != 0) {
      if (s->attribBuffer == glName_) s->attribBuffer = ~0u;
      gl.DeleteBuffers(1, &glName_);
    }
    Forget(device_, s, this);
  }
  std::free(shadow_);
}

GfxResult GfxVertexBuffer::Lock(uint32_t offset, uint32_t bytes, void** data, uint32_t flags) {
  if (data == nullptr || locked_ || offset > size_) return GFX_INVALID_CALL;
  if (bytes == 0) bytes = size_ - offset;
  if (bytes > size_ - offset) return GFX_INVALID_CALL;
  locked_ = true;
  lockOffset_ = offset;
  lockBytes_ = bytes;
  *data = shadow_ + offset;
  (void)flags;
  return GFX_OK;
}

GfxResult GfxVertexBuffer::Unlock() {
  if (!locked_) return GFX_INVALID_CALL;
  locked_ = false;
  if (device_ != nullptr && glName_ != 0 && lockBytes_ != 0) {
    gl.BindBuffer(GL_ARRAY_BUFFER, glName_);
    gl.BufferSubData(GL_ARRAY_BUFFER, lockOffset_, lockBytes_, shadow_ + lockOffset_);
  }
  return GFX_OK;
}

GfxShaderCode::~GfxShaderCode() { std::free(text_); }

GfxPixelShader::~GfxPixelShader() {
  if (device_ != nullptr) Forget(device_, device_->state_, this);
}

GfxResult GfxAssemblePixelShader(const char* text, uint32_t length, GfxShaderCode** code, GfxShaderCode** messages) {
  if (code == nullptr) return GFX_INVALID_ARGUMENT;
  *code = nullptr;
  if (messages != nullptr) *messages = nullptr;
  std::string body;
  std::string message;
  if (!GfxTranslatePixelShader(text, length, &body, &message)) {
    if (messages != nullptr) {
      auto* m = new GfxShaderCode();
      m->text_ = strdup(message.c_str());
      *messages = m;
    }
    return GFX_INVALID_CALL;
  }
  auto* c = new GfxShaderCode();
  c->text_ = strdup(body.c_str());
  *code = c;
  return GFX_OK;
}

// ---------------------------------------------------------------------------------------------
// Device helpers.

namespace {

void Identity(float m[16]) {
  std::memset(m, 0, 16 * sizeof(float));
  m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void Multiply(const float a[16], const float b[16], float out[16]) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a[r * 4 + k] * b[k * 4 + c];
      out[r * 4 + c] = sum;
    }
  }
}

void SetDefaultStates(GfxDeviceState* s) {
  uint32_t* rs = s->rs;
  rs[GFX_RS_DEPTH_ENABLE] = s->params.enableAutoDepthStencil ? 1 : 0;
  rs[GFX_RS_DEPTH_WRITE] = 1;
  rs[GFX_RS_DEPTH_FUNC] = GFX_CMP_LESS_EQUAL;
  rs[GFX_RS_FILL_MODE] = GFX_FILL_SOLID;
  rs[GFX_RS_SHADE_MODE] = GFX_SHADE_GOURAUD;
  rs[GFX_RS_CULL_MODE] = GFX_CULL_CCW;
  rs[GFX_RS_ALPHA_TEST_ENABLE] = 0;
  rs[GFX_RS_ALPHA_FUNC] = GFX_CMP_ALWAYS;
  rs[GFX_RS_ALPHA_REF] = 0;
  rs[GFX_RS_ALPHA_BLEND_ENABLE] = 0;
  rs[GFX_RS_BLEND_OP] = GFX_BLENDOP_ADD;
  rs[GFX_RS_SRC_BLEND] = GFX_BLEND_ONE;
  rs[GFX_RS_DEST_BLEND] = GFX_BLEND_ZERO;
  rs[GFX_RS_LIGHTING] = 1;
  rs[GFX_RS_AMBIENT] = 0;
  rs[GFX_RS_DIFFUSE_SOURCE] = GFX_COLOR1;
  rs[GFX_RS_AMBIENT_SOURCE] = GFX_MATERIAL;
  rs[GFX_RS_EMISSIVE_SOURCE] = GFX_MATERIAL;
  for (uint32_t i = 0; i < GFX_STAGE_COUNT; ++i) {
    uint32_t* t = s->tss[i];
    t[GFX_TSS_COLOR_OP] = i == 0 ? GFX_TOP_MODULATE : GFX_TOP_DISABLE;
    t[GFX_TSS_ALPHA_OP] = i == 0 ? GFX_TOP_SELECT_ARG1 : GFX_TOP_DISABLE;
    t[GFX_TSS_COLOR_ARG1] = t[GFX_TSS_ALPHA_ARG1] = GFX_TA_TEXTURE;
    t[GFX_TSS_COLOR_ARG2] = t[GFX_TSS_ALPHA_ARG2] = GFX_TA_CURRENT;
    t[GFX_TSS_TEXCOORD_INDEX] = i;
    uint32_t* m = s->samp[i];
    m[GFX_SAMP_ADDRESS_U] = m[GFX_SAMP_ADDRESS_V] = GFX_ADDRESS_WRAP;
    m[GFX_SAMP_MAG_FILTER] = m[GFX_SAMP_MIN_FILTER] = GFX_FILTER_POINT;
    m[GFX_SAMP_MIP_FILTER] = GFX_FILTER_NONE;
    s->samplerDirty[i] = true;
  }
  Identity(s->world);
  Identity(s->view);
  Identity(s->projection);
  s->transformDirty = true;
  std::memset(s->lights, 0, sizeof(s->lights));
  for (auto& light : s->lights) {
    light.type = GFX_LIGHT_DIRECTIONAL;
    light.diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    light.direction[2] = 1.0f;
  }
  std::memset(s->lightEnabled, 0, sizeof(s->lightEnabled));
  ++s->transformGeneration;
  ++s->lightGeneration;
  ++s->constantGeneration;
  s->keyDirty = s->fixedDirty = true;
}

GLenum CompareToGl(uint32_t f) {
  switch (f) {
    case GFX_CMP_NEVER: return GL_NEVER;
    case GFX_CMP_LESS: return GL_LESS;
    case GFX_CMP_EQUAL: return GL_EQUAL;
    case GFX_CMP_LESS_EQUAL: return GL_LEQUAL;
    case GFX_CMP_GREATER: return GL_GREATER;
    case GFX_CMP_NOT_EQUAL: return GL_NOTEQUAL;
    case GFX_CMP_GREATER_EQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
  }
}

GLenum BlendToGl(uint32_t b) {
  switch (b) {
    case GFX_BLEND_ZERO: return GL_ZERO;
    case GFX_BLEND_SRC_COLOR: return GL_SRC_COLOR;
    case GFX_BLEND_INV_SRC_COLOR: return GL_ONE_MINUS_SRC_COLOR;
    case GFX_BLEND_SRC_ALPHA: return GL_SRC_ALPHA;
    case GFX_BLEND_INV_SRC_ALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case GFX_BLEND_DEST_ALPHA: return GL_DST_ALPHA;
    case GFX_BLEND_INV_DEST_ALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case GFX_BLEND_DEST_COLOR: return GL_DST_COLOR;
    case GFX_BLEND_INV_DEST_COLOR: return GL_ONE_MINUS_DST_COLOR;
    default: return GL_ONE;
  }
}

GLenum BlendOpToGl(uint32_t op) {
  switch (op) {
    case GFX_BLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case GFX_BLENDOP_REV_SUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case GFX_BLENDOP_MIN: return GL_MIN;
    case GFX_BLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

GLint AddressToGl(uint32_t a) {
  switch (a) {
    case GFX_ADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case GFX_ADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    default: return GL_REPEAT;
  }
}

}  // namespace


// ---------------------------------------------------------------------------------------------
// Targets, states, programs and drawing.

GLuint GfxDeviceState::Framebuffer(GfxSurface* surface) {
  if (surface->framebuffer_ == 0) {
    gl.GenFramebuffers(1, &surface->framebuffer_);
    gl.BindFramebuffer(GL_FRAMEBUFFER, surface->framebuffer_);
    boundFramebuffer = surface->framebuffer_;
    if (surface->texture_ != nullptr) {
      gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface->texture_->glName_, 0);
    } else {
      gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, backColour);
    }
    surface->attachedDepth_ = 0;
  }
  // Every target shares the one depth buffer, as the automatic depth buffer of the device is
  // kept bound whatever colour target is set.
  if (surface->attachedDepth_ != depthGeneration) {
    if (boundFramebuffer != surface->framebuffer_) {
      gl.BindFramebuffer(GL_FRAMEBUFFER, surface->framebuffer_);
      boundFramebuffer = surface->framebuffer_;
    }
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    surface->attachedDepth_ = depthGeneration;
  }
  return surface->framebuffer_;
}

void GfxDeviceState::BindTarget() {
  GfxSurface* target = renderTarget != nullptr ? renderTarget : backBuffer;
  const GLuint fb = Framebuffer(target);
  if (boundFramebuffer != fb) {
    gl.BindFramebuffer(GL_FRAMEBUFFER, fb);
    boundFramebuffer = fb;
  }
}

void GfxDeviceState::ApplyFixed() {
  if (!fixedDirty) return;
  fixedDirty = false;
  // Only what differs from the GL state reaches GL: a software rasteriser pays for every
  // state change with a flush of its queued work.
  AppliedState want{};
  want.viewport = viewport;
  want.depthOn = rs[GFX_RS_DEPTH_ENABLE] != 0 && depth != 0;
  want.depthFunc = want.depthOn ? CompareToGl(rs[GFX_RS_DEPTH_FUNC]) : 0;
  want.depthWrite = rs[GFX_RS_DEPTH_WRITE] != 0;
  want.blendOn = rs[GFX_RS_ALPHA_BLEND_ENABLE] != 0;
  want.blendOp = want.blendOn ? BlendOpToGl(rs[GFX_RS_BLEND_OP]) : 0;
  want.blendSource = want.blendOn ? BlendToGl(rs[GFX_RS_SRC_BLEND]) : 0;
  want.blendDestination = want.blendOn ? BlendToGl(rs[GFX_RS_DEST_BLEND]) : 0;
  // Rows are stored top first, which mirrors the winding: clockwise on the screen is
  // counter-clockwise here.
  want.cull = rs[GFX_RS_CULL_MODE] == GFX_CULL_CW ? GL_FRONT : rs[GFX_RS_CULL_MODE] == GFX_CULL_CCW ? GL_BACK : 0;
  want.fill = rs[GFX_RS_FILL_MODE] == GFX_FILL_WIREFRAME ? GL_LINE : rs[GFX_RS_FILL_MODE] == GFX_FILL_POINT ? GL_POINT
                                                                                                          : GL_FILL;
  AppliedState& have = applied;
  const bool all = !appliedValid;
  appliedValid = true;
  const GfxViewport& v = want.viewport;
  if (all || std::memcmp(&v, &have.viewport, sizeof(v)) != 0) {
    gl.Viewport(static_cast<GLint>(v.x), static_cast<GLint>(v.y), static_cast<GLsizei>(v.width),
               static_cast<GLsizei>(v.height));
    gl.DepthRange(v.minZ, v.maxZ);
  }
  if (all || want.depthOn != have.depthOn) {
    if (want.depthOn) gl.Enable(GL_DEPTH_TEST);
    else gl.Disable(GL_DEPTH_TEST);
  }
  if (want.depthOn && (all || want.depthFunc != have.depthFunc)) gl.DepthFunc(want.depthFunc);
  if (all || want.depthWrite != have.depthWrite) gl.DepthMask(want.depthWrite ? GL_TRUE : GL_FALSE);
  if (all || want.blendOn != have.blendOn) {
    if (want.blendOn) gl.Enable(GL_BLEND);
    else gl.Disable(GL_BLEND);
  }
  if (want.blendOn && (all || want.blendOp != have.blendOp)) gl.BlendEquation(want.blendOp);
  if (want.blendOn && (all || want.blendSource != have.blendSource || want.blendDestination != have.blendDestination)) {
    gl.BlendFunc(want.blendSource, want.blendDestination);
  }
  if (all || want.cull != have.cull) {
    if (want.cull == 0) {
      gl.Disable(GL_CULL_FACE);
    } else {
      gl.Enable(GL_CULL_FACE);
      gl.CullFace(want.cull);
    }
  }
  if (all || want.fill != have.fill) gl.PolygonMode(GL_FRONT_AND_BACK, want.fill);
  // Keep the values of switched-off states so that switching them on again applies them.
  if (!want.depthOn) want.depthFunc = have.depthFunc;
  if (!want.blendOn) {
    want.blendOp = have.blendOp;
    want.blendSource = have.blendSource;
    want.blendDestination = have.blendDestination;
  }
  have = want;
}

Program* GfxDeviceState::SelectProgram() {
  if (keyDirty) {
    keyDirty = false;
    GfxProgramKey k{};
    k.vertexFormat = vertexFormat;
    const bool lit = rs[GFX_RS_LIGHTING] != 0 && (vertexFormat & GFX_VERTEX_SCREEN_POSITION) == 0;
    k.lighting = lit ? 1 : 0;
    if (lit) {
      k.diffuseSource = static_cast<uint8_t>(rs[GFX_RS_DIFFUSE_SOURCE]);
      k.ambientSource = static_cast<uint8_t>(rs[GFX_RS_AMBIENT_SOURCE]);
      k.emissiveSource = static_cast<uint8_t>(rs[GFX_RS_EMISSIVE_SOURCE]);
    }
    if (rs[GFX_RS_ALPHA_TEST_ENABLE] != 0 && rs[GFX_RS_ALPHA_FUNC] != GFX_CMP_ALWAYS) {
      k.alphaFunc = static_cast<uint8_t>(rs[GFX_RS_ALPHA_FUNC]);
    }
    k.pixelShader = pixelShader != nullptr ? pixelShader->id_ : 0;
    if (k.pixelShader == 0) {
      for (int i = 0; i < GFX_STAGE_COUNT; ++i) {
        const uint32_t* t = tss[i];
        if (t[GFX_TSS_COLOR_OP] == GFX_TOP_DISABLE) break;
        GfxStageKey& st = k.stages[i];
        st.colorOp = static_cast<uint8_t>(t[GFX_TSS_COLOR_OP]);
        st.colorArg1 = static_cast<uint8_t>(t[GFX_TSS_COLOR_ARG1]);
        st.colorArg2 = static_cast<uint8_t>(t[GFX_TSS_COLOR_ARG2]);
        st.alphaOp = static_cast<uint8_t>(t[GFX_TSS_ALPHA_OP]);
        st.alphaArg1 = static_cast<uint8_t>(t[GFX_TSS_ALPHA_ARG1]);
        st.alphaArg2 = static_cast<uint8_t>(t[GFX_TSS_ALPHA_ARG2]);
        st.texcoordIndex = static_cast<uint8_t>(std::min<uint32_t>(t[GFX_TSS_TEXCOORD_INDEX], 7));
        st.hasTexture = textures[i] != nullptr ? 1 : 0;
      }
    }
    key = k;
    auto found = programs.find(key);
    program = found != programs.end() ? &found->second : nullptr;
  }
  if (program != nullptr) return program->name != 0 ? program : nullptr;

  // First use of this combination: generate and keep it (a failure is kept too).
  Program& made = programs[key];
  program = &made;
  std::string body;
  if (key.pixelShader != 0) {
    if (key.pixelShader > pixelShaderBodies.size()) return nullptr;
    body = pixelShaderBodies[key.pixelShader - 1];
  }
  const std::string vs = GfxVertexProgramText(key);
  const std::string fs = GfxFragmentProgramText(key, body);
  auto compile = [](GLenum kind, const std::string& text) -> GLuint {
    GLuint shader = gl.CreateShader(kind);
    const char* source = text.c_str();
    gl.ShaderSource(shader, 1, &source, nullptr);
    gl.CompileShader(shader);
    GLint ok = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
      gl.DeleteShader(shader);
      return 0;
    }
    return shader;
  };
  const GLuint v = compile(GL_VERTEX_SHADER, vs);
  const GLuint f = compile(GL_FRAGMENT_SHADER, fs);
  if (v == 0 || f == 0) {
    if (v != 0) gl.DeleteShader(v);
    if (f != 0) gl.DeleteShader(f);
    return nullptr;
  }
  GLuint name = gl.CreateProgram();
  gl.AttachShader(name, v);
  gl.AttachShader(name, f);
  gl.LinkProgram(name);
  gl.DeleteShader(v);
  gl.DeleteShader(f);
  GLint linked = 0;
  gl.GetProgramiv(name, GL_LINK_STATUS, &linked);
  if (linked == 0) {
    gl.DeleteProgram(name);
    return nullptr;
  }
  made.name = name;
  made.worldViewProjection = gl.GetUniformLocation(name, "uWorldViewProjection");
  made.world = gl.GetUniformLocation(name, "uWorld");
  made.viewport = gl.GetUniformLocation(name, "uViewport");
  made.ambient = gl.GetUniformLocation(name, "uAmbient");
  made.alphaRef = gl.GetUniformLocation(name, "uAlphaRef");
  made.lightType = gl.GetUniformLocation(name, "uLightType");
  made.lightDiffuse = gl.GetUniformLocation(name, "uLightDiffuse");
  made.lightAmbient = gl.GetUniformLocation(name, "uLightAmbient");
  made.lightPosition = gl.GetUniformLocation(name, "uLightPosition");
  made.lightDirection = gl.GetUniformLocation(name, "uLightDirection");
  made.lightAttenuation = gl.GetUniformLocation(name, "uLightAttenuation");
  gl.UseProgram(name);
  usedProgram = name;
  for (int i = 0; i < GFX_STAGE_COUNT; ++i) {
    const std::string sampler = "uTex" + std::to_string(i);
    const GLint at = gl.GetUniformLocation(name, sampler.c_str());
    if (at >= 0) gl.Uniform1i(at, i);
  }
  return &made;
}

void GfxDeviceState::UploadUniforms(Program* p) {
  if (p->transformGeneration != transformGeneration) {
    p->transformGeneration = transformGeneration;
    if (transformDirty) {
      float worldView[16];
      Multiply(world, view, worldView);
      Multiply(worldView, projection, worldViewProjection);
      transformDirty = false;
    }
    if (p->worldViewProjection >= 0) gl.UniformMatrix4fv(p->worldViewProjection, 1, GL_FALSE, worldViewProjection);
    if (p->world >= 0) gl.UniformMatrix4fv(p->world, 1, GL_FALSE, world);
  }
  if (p->viewportGeneration != viewportGeneration) {
    p->viewportGeneration = viewportGeneration;
    if (p->viewport >= 0) {
      gl.Uniform4f(p->viewport, static_cast<float>(viewport.x), static_cast<float>(viewport.y),
                  static_cast<float>(std::max<uint32_t>(viewport.width, 1)),
                  static_cast<float>(std::max<uint32_t>(viewport.height, 1)));
    }
  }
  if (p->constantGeneration != constantGeneration) {
    p->constantGeneration = constantGeneration;
    if (p->alphaRef >= 0) gl.Uniform1f(p->alphaRef, static_cast<float>(rs[GFX_RS_ALPHA_REF] & 0xFF));
    if (p->ambient >= 0) {
      const uint32_t a = rs[GFX_RS_AMBIENT];
      gl.Uniform4f(p->ambient, ((a >> 16) & 0xFF) / 255.0f, ((a >> 8) & 0xFF) / 255.0f, (a & 0xFF) / 255.0f,
                  (a >> 24) / 255.0f);
    }
  }
  if (p->lightGeneration != lightGeneration && p->lightType >= 0) {
    p->lightGeneration = lightGeneration;
    GLint types[GFX_LIGHT_COUNT];
    float diffuse[GFX_LIGHT_COUNT * 4], ambient[GFX_LIGHT_COUNT * 4], position[GFX_LIGHT_COUNT * 4],
        direction[GFX_LIGHT_COUNT * 4], attenuation[GFX_LIGHT_COUNT * 4];
    for (int i = 0; i < GFX_LIGHT_COUNT; ++i) {
      const GfxLight& l = lights[i];
      types[i] = lightEnabled[i] ? static_cast<GLint>(l.type) : 0;
      const float d[4] = {l.diffuse.r, l.diffuse.g, l.diffuse.b, l.diffuse.a};
      const float a[4] = {l.ambient.r, l.ambient.g, l.ambient.b, l.ambient.a};
      const float p4[4] = {l.position[0], l.position[1], l.position[2], 1.0f};
      const float r4[4] = {l.direction[0], l.direction[1], l.direction[2], 0.0f};
      const float t4[4] = {l.attenuation0, l.attenuation1, l.attenuation2, l.range};
      std::memcpy(diffuse + i * 4, d, sizeof(d));
      std::memcpy(ambient + i * 4, a, sizeof(a));
      std::memcpy(position + i * 4, p4, sizeof(p4));
      std::memcpy(direction + i * 4, r4, sizeof(r4));
      std::memcpy(attenuation + i * 4, t4, sizeof(t4));
    }
    gl.Uniform4iv(p->lightType, 2, types);
    gl.Uniform4fv(p->lightDiffuse, GFX_LIGHT_COUNT, diffuse);
    if (p->lightAmbient >= 0) gl.Uniform4fv(p->lightAmbient, GFX_LIGHT_COUNT, ambient);
    if (p->lightPosition >= 0) gl.Uniform4fv(p->lightPosition, GFX_LIGHT_COUNT, position);
    if (p->lightDirection >= 0) gl.Uniform4fv(p->lightDirection, GFX_LIGHT_COUNT, direction);
    if (p->lightAttenuation >= 0) gl.Uniform4fv(p->lightAttenuation, GFX_LIGHT_COUNT, attenuation);
  }
}

void GfxDeviceState::BindTextures() {
  for (int i = 0; i < GFX_STAGE_COUNT; ++i) {
    const GLuint name = textures[i] != nullptr ? textures[i]->glName_ : 0;
    if (boundTexture[i] != name) {
      gl.ActiveTexture(GL_TEXTURE0 + i);
      gl.BindTexture(GL_TEXTURE_2D, name);
      boundTexture[i] = name;
    }
    if (samplerDirty[i]) {
      samplerDirty[i] = false;
      const uint32_t* m = samp[i];
      const GLuint sm = samplers[i];
      gl.SamplerParameteri(sm, GL_TEXTURE_WRAP_S, AddressToGl(m[GFX_SAMP_ADDRESS_U]));
      gl.SamplerParameteri(sm, GL_TEXTURE_WRAP_T, AddressToGl(m[GFX_SAMP_ADDRESS_V]));
      gl.SamplerParameteri(sm, GL_TEXTURE_MAG_FILTER, m[GFX_SAMP_MAG_FILTER] == GFX_FILTER_LINEAR ? GL_LINEAR : GL_NEAREST);
      const bool linear = m[GFX_SAMP_MIN_FILTER] == GFX_FILTER_LINEAR;
      GLint min = linear ? GL_LINEAR : GL_NEAREST;
      if (m[GFX_SAMP_MIP_FILTER] == GFX_FILTER_POINT) min = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
      if (m[GFX_SAMP_MIP_FILTER] == GFX_FILTER_LINEAR) min = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
      gl.SamplerParameteri(sm, GL_TEXTURE_MIN_FILTER, min);
    }
  }
}

void GfxDeviceState::SetupAttributes(GLuint buffer, uintptr_t offset, uint32_t stride, uint32_t format) {
  if (attribBuffer == buffer && attribOffset == offset && attribStride == stride && attribFormat == format) return;
  attribBuffer = buffer;
  attribOffset = offset;
  attribStride = stride;
  attribFormat = format;
  gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
  uintptr_t at = offset;
  auto pointer = [&](GLuint location, GLint size, GLenum type, GLboolean normalise, uint32_t bytes) {
    gl.EnableVertexAttribArray(location);
    gl.VertexAttribPointer(location, size, type, normalise, static_cast<GLsizei>(stride), reinterpret_cast<void*>(at));
    at += bytes;
  };
  if (format & GFX_VERTEX_SCREEN_POSITION) pointer(0, 4, GL_FLOAT, GL_FALSE, 16);
  else pointer(0, 3, GL_FLOAT, GL_FALSE, 12);
  if (format & GFX_VERTEX_NORMAL) pointer(1, 3, GL_FLOAT, GL_FALSE, 12);
  else gl.DisableVertexAttribArray(1);
  // Colours are 0xAARRGGBB words: blue, green, red, alpha in memory; the vertex program puts
  // them in order (a reordering attribute format would make some drivers copy every buffer).
  if (format & GFX_VERTEX_DIFFUSE) pointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, 4);
  else gl.DisableVertexAttribArray(2);
  if (format & GFX_VERTEX_SPECULAR) pointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, 4);
  else gl.DisableVertexAttribArray(3);
  const uint32_t texcoords = (format >> GFX_VERTEX_TEXTURE_COUNT_SHIFT) & 0xF;
  for (uint32_t i = 0; i < GFX_PROGRAM_TEXCOORDS; ++i) {
    if (i < texcoords) pointer(4 + i, 2, GL_FLOAT, GL_FALSE, 8);
    else gl.DisableVertexAttribArray(4 + i);
  }
}

namespace {

bool PrimitiveToGl(GfxPrimitive type, uint32_t primitives, GLenum* mode, uint32_t* vertices) {
  switch (type) {
    case GFX_POINT_LIST: *mode = GL_POINTS; *vertices = primitives; return true;
    case GFX_LINE_LIST: *mode = GL_LINES; *vertices = primitives * 2; return true;
    case GFX_LINE_STRIP: *mode = GL_LINE_STRIP; *vertices = primitives + 1; return true;
    case GFX_TRIANGLE_LIST: *mode = GL_TRIANGLES; *vertices = primitives * 3; return true;
    case GFX_TRIANGLE_STRIP: *mode = GL_TRIANGLE_STRIP; *vertices = primitives + 2; return true;
    case GFX_TRIANGLE_FAN: *mode = GL_TRIANGLE_FAN; *vertices = primitives + 2; return true;
    default: return false;
  }
}

}  // namespace

GfxResult GfxDeviceState::Draw(GfxPrimitive type, uint32_t primitives, GLuint buffer, uintptr_t offset,
                               uint32_t stride, uint32_t first, uint32_t available) {
  GLenum mode;
  uint32_t vertices;
  if (!inScene || primitives == 0 || primitives > 0x1000000 || !PrimitiveToGl(type, primitives, &mode, &vertices)) {
    return GFX_INVALID_CALL;
  }
  const uint32_t size = GfxVertexSize(vertexFormat);
  if (size == 0 || stride < size || first > available || vertices > available - first) return GFX_INVALID_CALL;
  BindTarget();
  ApplyFixed();
  Program* p = SelectProgram();
  if (p == nullptr) return GFX_FAIL;
  if (usedProgram != p->name) {
    gl.UseProgram(p->name);
    usedProgram = p->name;
  }
  UploadUniforms(p);
  BindTextures();
  SetupAttributes(buffer, offset, stride, vertexFormat);
  if (rasterising) gl.DrawArrays(mode, static_cast<GLint>(first), static_cast<GLsizei>(vertices));
  ++draws;
  return GFX_OK;
}

bool GfxDeviceState::MakeBackBuffer() {
  FormatInfo info{};
  if (!DescribeFormat(params.backBufferFormat, &info) || !info.colour) return false;
  gl.GenRenderbuffers(1, &backColour);
  gl.BindRenderbuffer(GL_RENDERBUFFER, backColour);
  gl.RenderbufferStorage(GL_RENDERBUFFER, info.internal, static_cast<GLsizei>(params.backBufferWidth),
                        static_cast<GLsizei>(params.backBufferHeight));
  ++depthGeneration;
  if (params.enableAutoDepthStencil != 0) {
    FormatInfo d{};
    if (!DescribeFormat(params.autoDepthStencilFormat, &d) || d.colour) return false;
    gl.GenRenderbuffers(1, &depth);
    gl.BindRenderbuffer(GL_RENDERBUFFER, depth);
    gl.RenderbufferStorage(GL_RENDERBUFFER, d.internal, static_cast<GLsizei>(params.backBufferWidth),
                          static_cast<GLsizei>(params.backBufferHeight));
  }
  backBuffer = new GfxSurface();
  backBuffer->width_ = params.backBufferWidth;
  backBuffer->height_ = params.backBufferHeight;
  Framebuffer(backBuffer);
  // The device stores a reference of its own; the back buffer's owner pointer is set by the caller.
  return gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void GfxDeviceState::ReleaseBackBuffer() {
  if (backBuffer != nullptr) {
    if (backBuffer->framebuffer_ != 0) {
      gl.DeleteFramebuffers(1, &backBuffer->framebuffer_);
      backBuffer->framebuffer_ = 0;
    }
    backBuffer->device_ = nullptr;
    backBuffer->Release();
    backBuffer = nullptr;
  }
  boundFramebuffer = ~0u;
  if (backColour != 0) gl.DeleteRenderbuffers(1, &backColour);
  if (depth != 0) gl.DeleteRenderbuffers(1, &depth);
  backColour = depth = 0;
}

void GfxDeviceState::ReleaseBindings() {
  for (auto& texture : textures) {
    if (texture != nullptr) texture->Release();
    texture = nullptr;
  }
  if (renderTarget != nullptr) renderTarget->Release();
  renderTarget = nullptr;
  if (stream != nullptr) stream->Release();
  stream = nullptr;
  if (pixelShader != nullptr) pixelShader->Release();
  pixelShader = nullptr;
  attribBuffer = ~0u;
  attribFormat = ~0u;
}

// ---------------------------------------------------------------------------------------------
// The device.

GfxDevice::~GfxDevice() {
  GfxDeviceState* s = state_;
  SDL_GL_MakeCurrent(s->sdl, s->context);
  s->ReleaseBindings();
  s->ReleaseBackBuffer();
  // Objects still held elsewhere lose their device: their names go with the context.
  for (GfxObject* child : s->children) {
    if (auto* t = dynamic_cast<GfxTexture*>(child)) {
      if (t->level0_ != nullptr && t->level0_->framebuffer_ != 0) {
        gl.DeleteFramebuffers(1, &t->level0_->framebuffer_);
        t->level0_->framebuffer_ = 0;
      }
      if (t->level0_ != nullptr) t->level0_->device_ = nullptr;
      if (t->glName_ != 0) gl.DeleteTextures(1, &t->glName_);
      t->glName_ = 0;
      t->device_ = nullptr;
    } else if (auto* b = dynamic_cast<GfxVertexBuffer*>(child)) {
      if (b->glName_ != 0) gl.DeleteBuffers(1, &b->glName_);
      b->glName_ = 0;
      b->device_ = nullptr;
    } else if (auto* p = dynamic_cast<GfxPixelShader*>(child)) {
      p->device_ = nullptr;
    }
  }
  for (auto& entry : s->programs) {
    if (entry.second.name != 0) gl.DeleteProgram(entry.second.name);
  }
  for (GLuint sampler : s->samplers) {
    if (sampler != 0) gl.DeleteSamplers(1, &sampler);
  }
  if (s->userBuffer != 0) gl.DeleteBuffers(1, &s->userBuffer);
  if (s->vao != 0) gl.DeleteVertexArrays(1, &s->vao);
  SDL_GL_MakeCurrent(s->sdl, nullptr);
  SDL_GL_DeleteContext(s->context);
  delete s;
}

GfxResult GfxDevice::TestCooperativeLevel() {
  GfxDeviceState* s = state_;
  const bool minimised = (SDL_GetWindowFlags(s->sdl) & SDL_WINDOW_MINIMIZED) != 0;
  if (s->params.windowed == 0 && minimised && s->loss == Loss::None) s->loss = Loss::Lost;
  if (s->loss == Loss::Lost && !s->heldLost && !(s->params.windowed == 0 && minimised)) s->loss = Loss::NeedsReset;
  switch (s->loss) {
    case Loss::Lost: return GFX_DEVICE_LOST;
    case Loss::NeedsReset: return GFX_DEVICE_NOT_RESET;
    default: return GFX_OK;
  }
}

void GfxDevice::MarkLost() {
  state_->loss = Loss::Lost;
  state_->heldLost = true;
}

void GfxDevice::MarkScreenRegained() { state_->heldLost = false; }
uint64_t GfxDevice::StateChangeCount() const { return state_->stateChanges; }
uint64_t GfxDevice::DrawCount() const { return state_->draws; }
void GfxDevice::SetRasterising(bool on) { state_->rasterising = on; }

namespace {

bool ValidParameters(const GfxPresentParameters& p) {
  return p.backBufferWidth > 0 && p.backBufferHeight > 0 && p.backBufferWidth <= 8192 && p.backBufferHeight <= 8192;
}

}  // namespace

GfxResult GfxDevice::Reset(GfxPresentParameters* parameters) {
  GfxDeviceState* s = state_;
  if (parameters == nullptr) return GFX_INVALID_CALL;
  if (TestCooperativeLevel() == GFX_DEVICE_LOST) return GFX_DEVICE_LOST;
  GfxPresentParameters p = *parameters;
  if (p.backBufferWidth == 0 || p.backBufferHeight == 0) {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(s->sdl, &w, &h);
    if (p.backBufferWidth == 0) p.backBufferWidth = static_cast<uint32_t>(w);
    if (p.backBufferHeight == 0) p.backBufferHeight = static_cast<uint32_t>(h);
  }
  if (!ValidParameters(p)) return GFX_INVALID_CALL;
  s->inScene = false;
  s->ReleaseBindings();
  s->ReleaseBackBuffer();
  s->params = p;
  if (!s->MakeBackBuffer()) {
    s->loss = Loss::NeedsReset;
    return GFX_FAIL;
  }
  s->backBuffer->device_ = this;
  if (IsFullScreen(p.deviceWindow) != (p.windowed == 0)) SetFullScreen(p.deviceWindow, p.windowed == 0);
  SetDefaultStates(s);
  s->viewport = {0, 0, p.backBufferWidth, p.backBufferHeight, 0.0f, 1.0f};
  ++s->viewportGeneration;
  s->loss = Loss::None;
  *parameters = p;
  return GFX_OK;
}

GfxResult GfxDevice::BeginScene() {
  if (state_->inScene) return GFX_INVALID_CALL;
  state_->inScene = true;
  return GFX_OK;
}

GfxResult GfxDevice::EndScene() {
  if (!state_->inScene) return GFX_INVALID_CALL;
  state_->inScene = false;
  return GFX_OK;
}

GfxResult GfxDevice::Present() {
  GfxDeviceState* s = state_;
  if (s->inScene) return GFX_INVALID_CALL;
  if (TestCooperativeLevel() != GFX_OK) return GFX_DEVICE_LOST;
  int w = 0;
  int h = 0;
  SDL_GL_GetDrawableSize(s->sdl, &w, &h);
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, s->Framebuffer(s->backBuffer));
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // Stored top row first; the window shows row 0 at the top.
  gl.BlitFramebuffer(0, 0, static_cast<GLint>(s->params.backBufferWidth), static_cast<GLint>(s->params.backBufferHeight),
                    0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  s->boundFramebuffer = ~0u;
  SDL_GL_SwapWindow(s->sdl);
  return GFX_OK;
}

GfxResult GfxDevice::Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) {
  GfxDeviceState* s = state_;
  (void)stencil;
  s->BindTarget();
  GLbitfield mask = 0;
  if (flags & GFX_CLEAR_TARGET) {
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.ClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
                 (color >> 24) / 255.0f);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if ((flags & GFX_CLEAR_DEPTH) && s->depth != 0) {
    gl.DepthMask(GL_TRUE);
    s->applied.depthWrite = true;
    gl.ClearDepth(z);
    mask |= GL_DEPTH_BUFFER_BIT;
    s->fixedDirty = true;  // the depth mask is the caller's again at the next draw
  }
  // Only the viewport's rectangle is cleared.
  gl.Enable(GL_SCISSOR_TEST);
  gl.Scissor(static_cast<GLint>(s->viewport.x), static_cast<GLint>(s->viewport.y),
            static_cast<GLsizei>(s->viewport.width), static_cast<GLsizei>(s->viewport.height));
  gl.Clear(mask);
  gl.Disable(GL_SCISSOR_TEST);
  return GFX_OK;
}

GfxResult GfxDevice::SetRenderState(GfxRenderState state, uint32_t value) {
  GfxDeviceState* s = state_;
  if (state >= GFX_RS_COUNT) return GFX_INVALID_CALL;
  ++s->stateChanges;
  if (s->rs[state] == value) return GFX_OK;
  s->rs[state] = value;
  switch (state) {
    case GFX_RS_LIGHTING: case GFX_RS_DIFFUSE_SOURCE: case GFX_RS_AMBIENT_SOURCE: case GFX_RS_EMISSIVE_SOURCE:
    case GFX_RS_ALPHA_TEST_ENABLE: case GFX_RS_ALPHA_FUNC:
      s->keyDirty = true;
      break;
    case GFX_RS_ALPHA_REF: case GFX_RS_AMBIENT:
      ++s->constantGeneration;
      break;
    default:
      s->fixedDirty = true;
      break;
  }
  return GFX_OK;
}

GfxResult GfxDevice::GetRenderState(GfxRenderState state, uint32_t* value) {
  if (state >= GFX_RS_COUNT || value == nullptr) return GFX_INVALID_CALL;
  *value = state_->rs[state];
  return GFX_OK;
}

GfxResult GfxDevice::SetTextureStageState(uint32_t stage, GfxStageState state, uint32_t value) {
  GfxDeviceState* s = state_;
  if (stage >= GFX_STAGE_COUNT || state >= GFX_TSS_COUNT) return GFX_INVALID_CALL;
  ++s->stateChanges;
  if (s->tss[stage][state] != value) {
    s->tss[stage][state] = value;
    s->keyDirty = true;
  }
  return GFX_OK;
}

GfxResult GfxDevice::SetSamplerState(uint32_t sampler, GfxSamplerState state, uint32_t value) {
  GfxDeviceState* s = state_;
  if (sampler >= GFX_STAGE_COUNT || state >= GFX_SAMP_COUNT) return GFX_INVALID_CALL;
  ++s->stateChanges;
  if (s->samp[sampler][state] != value) {
    s->samp[sampler][state] = value;
    s->samplerDirty[sampler] = true;
  }
  return GFX_OK;
}

GfxResult GfxDevice::SetTransform(GfxTransform which, const float matrix[16]) {
  GfxDeviceState* s = state_;
  if (matrix == nullptr) return GFX_INVALID_CALL;
  float* target = which == GFX_TRANSFORM_WORLD ? s->world : which == GFX_TRANSFORM_VIEW ? s->view
                : which == GFX_TRANSFORM_PROJECTION ? s->projection : nullptr;
  if (target == nullptr) return GFX_INVALID_CALL;
  ++s->stateChanges;
  std::memcpy(target, matrix, 16 * sizeof(float));
  s->transformDirty = true;
  ++s->transformGeneration;
  return GFX_OK;
}

GfxResult GfxDevice::SetLight(uint32_t index, const GfxLight& light) {
  GfxDeviceState* s = state_;
  if (index >= GFX_LIGHT_COUNT) return GFX_INVALID_CALL;
  ++s->stateChanges;
  s->lights[index] = light;
  ++s->lightGeneration;
  return GFX_OK;
}

GfxResult GfxDevice::LightEnable(uint32_t index, bool enable) {
  GfxDeviceState* s = state_;
  if (index >= GFX_LIGHT_COUNT) return GFX_INVALID_CALL;
  ++s->stateChanges;
  s->lightEnabled[index] = enable;
  ++s->lightGeneration;
  return GFX_OK;
}

GfxResult GfxDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, GfxFormat format,
                                   GfxPool pool, GfxTexture** texture) {
  GfxDeviceState* s = state_;
  if (texture == nullptr) return GFX_INVALID_CALL;
  *texture = nullptr;
  FormatInfo info{};
  if (width == 0 || height == 0 || width > MAX_TEXTURE_SIDE || height > MAX_TEXTURE_SIDE ||
      !DescribeFormat(format, &info) || !info.colour) {
    return GFX_INVALID_CALL;
  }
  if (pool == GFX_POOL_SYSTEM_MEMORY && (usage & (GFX_USAGE_RENDER_TARGET | GFX_USAGE_AUTOGEN_MIPMAP))) {
    return GFX_INVALID_CALL;
  }
  auto* t = new GfxTexture();
  t->device_ = this;
  t->width_ = width;
  t->height_ = height;
  t->usage_ = usage;
  t->format_ = format;
  t->pool_ = pool;
  if (pool == GFX_POOL_SYSTEM_MEMORY) {
    t->memory_ = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(width) * height, info.bytes));
    if (t->memory_ == nullptr) {
      t->device_ = nullptr;
      delete t;
      return GFX_OUT_OF_MEMORY;
    }
  } else {
    uint32_t full = 1;
    for (uint32_t side = std::max(width, height); side > 1; side >>= 1) ++full;
    t->levels_ = (levels == 0 || levels > full) ? full : levels;
    gl.GenTextures(1, &t->glName_);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, t->glName_);
    s->boundTexture[0] = t->glName_;
    gl.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(info.internal), static_cast<GLsizei>(width),
                 static_cast<GLsizei>(height), 0, info.layout, info.type, nullptr);
    if (format == GFX_FORMAT_X8R8G8B8) gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    const bool chain = (usage & GFX_USAGE_AUTOGEN_MIPMAP) != 0 && t->levels_ > 1;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, chain ? static_cast<GLint>(t->levels_ - 1) : 0);
    if (chain) gl.GenerateMipmap(GL_TEXTURE_2D);
    if (gl.GetError() != GL_NO_ERROR) {
      gl.DeleteTextures(1, &t->glName_);
      s->boundTexture[0] = 0;
      t->glName_ = 0;
      t->device_ = nullptr;
      delete t;
      return GFX_OUT_OF_VIDEO_MEMORY;
    }
  }
  s->children.push_back(t);
  *texture = t;
  return GFX_OK;
}

GfxResult GfxDevice::UpdateTexture(GfxTexture* source, GfxTexture* destination) {
  GfxDeviceState* s = state_;
  if (source == nullptr || destination == nullptr || source->pool_ != GFX_POOL_SYSTEM_MEMORY ||
      destination->pool_ != GFX_POOL_DEFAULT || source->format_ != destination->format_ ||
      source->width_ != destination->width_ || source->height_ != destination->height_ || destination->glName_ == 0) {
    return GFX_INVALID_CALL;
  }
  FormatInfo info{};
  DescribeFormat(source->format_, &info);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, destination->glName_);
  s->boundTexture[0] = destination->glName_;
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, info.bytes >= 4 ? 4 : 2);
  gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(source->width_), static_cast<GLsizei>(source->height_),
                  info.layout, info.type, source->memory_);
  if ((destination->usage_ & GFX_USAGE_AUTOGEN_MIPMAP) && destination->levels_ > 1) gl.GenerateMipmap(GL_TEXTURE_2D);
  return GFX_OK;
}

GfxResult GfxDevice::SetTexture(uint32_t stage, GfxTexture* texture) {
  GfxDeviceState* s = state_;
  if (stage >= GFX_STAGE_COUNT) return GFX_INVALID_CALL;
  if (texture != nullptr && texture->pool_ != GFX_POOL_DEFAULT) return GFX_INVALID_CALL;
  ++s->stateChanges;
  if (s->textures[stage] == texture) return GFX_OK;
  if ((s->textures[stage] == nullptr) != (texture == nullptr)) s->keyDirty = true;
  if (texture != nullptr) texture->AddRef();
  if (s->textures[stage] != nullptr) s->textures[stage]->Release();
  s->textures[stage] = texture;
  return GFX_OK;
}

GfxResult GfxDevice::SetRenderTarget(uint32_t index, GfxSurface* surface) {
  GfxDeviceState* s = state_;
  if (index != 0 || surface == nullptr) return GFX_INVALID_CALL;
  if (surface->texture_ != nullptr && (surface->texture_->usage_ & GFX_USAGE_RENDER_TARGET) == 0) return GFX_INVALID_CALL;
  if (surface == s->backBuffer) {
    if (s->renderTarget != nullptr) s->renderTarget->Release();
    s->renderTarget = nullptr;
  } else {
    surface->AddRef();
    if (s->renderTarget != nullptr) s->renderTarget->Release();
    s->renderTarget = surface;
  }
  // Setting a target resets the viewport to the whole of it.
  s->viewport = {0, 0, surface->width_, surface->height_, 0.0f, 1.0f};
  ++s->viewportGeneration;
  s->fixedDirty = true;
  return GFX_OK;
}

GfxResult GfxDevice::GetRenderTarget(uint32_t index, GfxSurface** surface) {
  if (index != 0 || surface == nullptr) return GFX_INVALID_CALL;
  GfxSurface* target = state_->renderTarget != nullptr ? state_->renderTarget : state_->backBuffer;
  target->AddRef();
  *surface = target;
  return GFX_OK;
}

GfxResult GfxDevice::GetBackBuffer(GfxSurface** surface) {
  if (surface == nullptr) return GFX_INVALID_CALL;
  state_->backBuffer->AddRef();
  *surface = state_->backBuffer;
  return GFX_OK;
}

GfxResult GfxDevice::SetViewport(const GfxViewport& viewport) {
  GfxDeviceState* s = state_;
  GfxSurface* target = s->renderTarget != nullptr ? s->renderTarget : s->backBuffer;
  if (viewport.width == 0 || viewport.height == 0 || viewport.x + viewport.width > target->width_ ||
      viewport.y + viewport.height > target->height_ || !(viewport.minZ >= 0.0f) || !(viewport.maxZ <= 1.0f)) {
    return GFX_INVALID_CALL;
  }
  s->viewport = viewport;
  ++s->viewportGeneration;
  s->fixedDirty = true;
  return GFX_OK;
}

GfxResult GfxDevice::GetViewport(GfxViewport* viewport) {
  if (viewport == nullptr) return GFX_INVALID_CALL;
  *viewport = state_->viewport;
  return GFX_OK;
}

GfxResult GfxDevice::LoadSurfaceFromMemory(GfxSurface* surface, const uint32_t* pixels, uint32_t width,
                                           uint32_t height) {
  GfxDeviceState* s = state_;
  if (surface == nullptr || pixels == nullptr || width == 0 || height == 0 || width > MAX_TEXTURE_SIDE ||
      height > MAX_TEXTURE_SIDE) {
    return GFX_INVALID_CALL;
  }
  // The target's framebuffer first: making it for the first time binds it for reading too.
  const GLuint target = s->Framebuffer(surface);
  GLuint source = 0;
  gl.GenTextures(1, &source);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, source);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_BGRA,
               GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
  GLuint read = 0;
  gl.GenFramebuffers(1, &read);
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, read);
  gl.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, source, 0);
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
  gl.BlitFramebuffer(0, 0, static_cast<GLint>(width), static_cast<GLint>(height), 0, 0,
                    static_cast<GLint>(surface->width_), static_cast<GLint>(surface->height_), GL_COLOR_BUFFER_BIT,
                    GL_LINEAR);
  gl.DeleteFramebuffers(1, &read);
  gl.DeleteTextures(1, &source);
  s->boundFramebuffer = ~0u;
  s->boundTexture[0] = 0;
  return GFX_OK;
}

GfxResult GfxDevice::CreateVertexBuffer(uint32_t bytes, uint32_t usage, uint32_t vertexFormat, GfxPool pool,
                                        GfxVertexBuffer** buffer) {
  GfxDeviceState* s = state_;
  if (buffer == nullptr) return GFX_INVALID_CALL;
  *buffer = nullptr;
  if (bytes == 0 || bytes > (256u << 20) || pool != GFX_POOL_DEFAULT) return GFX_INVALID_CALL;
  auto* b = new GfxVertexBuffer();
  b->shadow_ = static_cast<uint8_t*>(std::calloc(bytes, 1));
  if (b->shadow_ == nullptr) {
    delete b;
    return GFX_OUT_OF_MEMORY;
  }
  b->device_ = this;
  b->size_ = bytes;
  gl.GenBuffers(1, &b->glName_);
  gl.BindBuffer(GL_ARRAY_BUFFER, b->glName_);
  gl.BufferData(GL_ARRAY_BUFFER, bytes, nullptr, (usage & GFX_USAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
  s->attribBuffer = ~0u;
  (void)vertexFormat;
  s->children.push_back(b);
  *buffer = b;
  return GFX_OK;
}

GfxResult GfxDevice::SetStreamSource(uint32_t stream, GfxVertexBuffer* buffer, uint32_t offset, uint32_t stride) {
  GfxDeviceState* s = state_;
  if (stream != 0) return GFX_INVALID_CALL;
  if (buffer != nullptr) buffer->AddRef();
  if (s->stream != nullptr) s->stream->Release();
  s->stream = buffer;
  s->streamOffset = offset;
  s->streamStride = stride;
  return GFX_OK;
}

GfxResult GfxDevice::SetVertexFormat(uint32_t vertexFormat) {
  GfxDeviceState* s = state_;
  if (GfxVertexSize(vertexFormat) == 0) return GFX_INVALID_CALL;
  if (s->vertexFormat != vertexFormat) {
    s->vertexFormat = vertexFormat;
    s->keyDirty = true;
  }
  return GFX_OK;
}

GfxResult GfxDevice::DrawPrimitive(GfxPrimitive type, uint32_t startVertex, uint32_t primitiveCount) {
  GfxDeviceState* s = state_;
  GfxVertexBuffer* b = s->stream;
  if (b == nullptr || b->glName_ == 0 || s->streamStride == 0 || s->streamOffset > b->size_) return GFX_INVALID_CALL;
  const uint32_t available = (b->size_ - s->streamOffset) / s->streamStride;
  return s->Draw(type, primitiveCount, b->glName_, s->streamOffset, s->streamStride, startVertex, available);
}

GfxResult GfxDevice::DrawPrimitiveUP(GfxPrimitive type, uint32_t primitiveCount, const void* vertices, uint32_t stride) {
  GfxDeviceState* s = state_;
  GLenum mode;
  uint32_t count;
  if (vertices == nullptr || stride == 0 || stride > 1024 || primitiveCount > 65536 ||
      !PrimitiveToGl(type, primitiveCount, &mode, &count)) {
    return GFX_INVALID_CALL;
  }
  const uint32_t bytes = count * stride;
  gl.BindBuffer(GL_ARRAY_BUFFER, s->userBuffer);
  if (bytes > s->userBufferCapacity) {
    s->userBufferCapacity = std::max(bytes, 4096u);
    gl.BufferData(GL_ARRAY_BUFFER, s->userBufferCapacity, nullptr, GL_STREAM_DRAW);
  }
  gl.BufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices);
  s->attribBuffer = ~0u;  // the same buffer holds new bytes: describe it again
  // Drawing from caller memory forgets the stream source, as the caller expects.
  if (s->stream != nullptr) s->stream->Release();
  s->stream = nullptr;
  return s->Draw(type, primitiveCount, s->userBuffer, 0, stride, 0, count);
}

GfxResult GfxDevice::CreatePixelShader(const GfxShaderCode* code, GfxPixelShader** shader) {
  GfxDeviceState* s = state_;
  if (code == nullptr || shader == nullptr || code->Text() == nullptr) return GFX_INVALID_CALL;
  *shader = nullptr;
  // Check that the code compiles here before handing out the shader.
  GfxProgramKey probe{};
  probe.pixelShader = 1;
  const std::string text = GfxFragmentProgramText(probe, code->Text());
  GLuint f = gl.CreateShader(GL_FRAGMENT_SHADER);
  const char* source = text.c_str();
  gl.ShaderSource(f, 1, &source, nullptr);
  gl.CompileShader(f);
  GLint ok = 0;
  gl.GetShaderiv(f, GL_COMPILE_STATUS, &ok);
  gl.DeleteShader(f);
  if (ok == 0) return GFX_INVALID_CALL;
  s->pixelShaderBodies.push_back(code->Text());
  auto* p = new GfxPixelShader();
  p->device_ = this;
  p->id_ = static_cast<uint32_t>(s->pixelShaderBodies.size());
  s->children.push_back(p);
  *shader = p;
  return GFX_OK;
}

GfxResult GfxDevice::SetPixelShader(GfxPixelShader* shader) {
  GfxDeviceState* s = state_;
  ++s->stateChanges;
  if (s->pixelShader == shader) return GFX_OK;
  if (shader != nullptr) shader->AddRef();
  if (s->pixelShader != nullptr) s->pixelShader->Release();
  s->pixelShader = shader;
  s->keyDirty = true;
  return GFX_OK;
}

GfxResult GfxDevice::ReadPixels(GfxSurface* surface, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                                uint32_t* pixels) {
  GfxDeviceState* s = state_;
  if (surface == nullptr || pixels == nullptr || width == 0 || height == 0 || x > surface->width_ ||
      y > surface->height_ || width > surface->width_ - x || height > surface->height_ - y) {
    return GFX_INVALID_CALL;
  }
  gl.BindFramebuffer(GL_FRAMEBUFFER, s->Framebuffer(surface));
  s->boundFramebuffer = surface->framebuffer_;
  gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
  gl.ReadPixels(static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(width), static_cast<GLsizei>(height),
               GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
  const GfxFormat format = surface->texture_ != nullptr ? surface->texture_->format_ : s->params.backBufferFormat;
  if (format == GFX_FORMAT_X8R8G8B8) {
    for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) pixels[i] |= 0xFF000000u;
  }
  return gl.GetError() == GL_NO_ERROR ? GFX_OK : GFX_FAIL;
}

// ---------------------------------------------------------------------------------------------
// The adapter.

GfxSystem* GfxCreateSystem() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  // A software rasteriser takes and returns blocks of several hundred kilobytes at every state
  // change; served from fresh mappings each time, their page faults cost more than the drawing.
  // Keep such blocks in the heap instead.
  static const bool tuned = [] {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    return true;
  }();
  (void)tuned;
  return new GfxSystem();
}

GfxResult GfxSystem::GetDisplayMode(GfxDisplayMode* mode) {
  if (mode == nullptr) return GFX_INVALID_CALL;
  DisplayMode desktop{};
  if (!GetDesktopDisplayMode(&desktop)) return GFX_NOT_AVAILABLE;
  *mode = {desktop.width, desktop.height, desktop.refreshRate, GFX_FORMAT_X8R8G8B8};
  return GFX_OK;
}

GfxResult GfxSystem::CheckDeviceType(GfxFormat displayFormat, GfxFormat backBufferFormat, bool windowed) {
  (void)windowed;
  if (displayFormat != GFX_FORMAT_X8R8G8B8) return GFX_NOT_AVAILABLE;
  if (backBufferFormat != GFX_FORMAT_X8R8G8B8 && backBufferFormat != GFX_FORMAT_A8R8G8B8) return GFX_NOT_AVAILABLE;
  return GFX_OK;
}

GfxResult GfxSystem::CheckDeviceFormat(GfxFormat adapterFormat, uint32_t usage, GfxResourceKind kind, GfxFormat format) {
  if (adapterFormat != GFX_FORMAT_X8R8G8B8) return GFX_NOT_AVAILABLE;
  FormatInfo info{};
  if (!DescribeFormat(format, &info)) return GFX_NOT_AVAILABLE;
  if (usage & GFX_USAGE_DEPTH_STENCIL) {
    return kind == GFX_RESOURCE_SURFACE && !info.colour ? GFX_OK : GFX_NOT_AVAILABLE;
  }
  if (!info.colour || kind != GFX_RESOURCE_TEXTURE) return GFX_NOT_AVAILABLE;
  // 16-bit formats are offered for textures but not as render targets.
  if ((usage & GFX_USAGE_RENDER_TARGET) && info.bytes != 4) return GFX_NOT_AVAILABLE;
  return GFX_OK;
}

GfxResult GfxSystem::CheckDepthStencilMatch(GfxFormat adapterFormat, GfxFormat renderTargetFormat, GfxFormat depthFormat) {
  FormatInfo colour{};
  FormatInfo depth{};
  if (adapterFormat != GFX_FORMAT_X8R8G8B8 || !DescribeFormat(renderTargetFormat, &colour) || !colour.colour ||
      !DescribeFormat(depthFormat, &depth) || depth.colour) {
    return GFX_NOT_AVAILABLE;
  }
  return GFX_OK;
}

GfxResult GfxSystem::CreateDevice(WindowHandle window, GfxPresentParameters* parameters, GfxDevice** device) {
  if (device == nullptr || parameters == nullptr) return GFX_INVALID_CALL;
  *device = nullptr;
  SDL_Window* sdl = SdlWindowOf(window);
  if (sdl == nullptr) return GFX_INVALID_CALL;
  GfxPresentParameters p = *parameters;
  if (p.backBufferWidth == 0 || p.backBufferHeight == 0) {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(sdl, &w, &h);
    if (p.backBufferWidth == 0) p.backBufferWidth = static_cast<uint32_t>(w);
    if (p.backBufferHeight == 0) p.backBufferHeight = static_cast<uint32_t>(h);
  }
  if (!ValidParameters(p)) return GFX_INVALID_CALL;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GLContext context = SDL_GL_CreateContext(sdl);
  if (context == nullptr) return GFX_NOT_AVAILABLE;
  SDL_GL_MakeCurrent(sdl, context);
  // Presentation does not wait for the vertical blank; the frame loop paces the game.
  SDL_GL_SetSwapInterval(0);

  auto* d = new GfxDevice();
  auto* s = new GfxDeviceState();
  d->state_ = s;
  s->sdl = sdl;
  s->context = context;
  s->params = p;
  gl.GenVertexArrays(1, &s->vao);
  gl.BindVertexArray(s->vao);
  gl.GenBuffers(1, &s->userBuffer);
  gl.GenSamplers(GFX_STAGE_COUNT, s->samplers);
  for (GLuint i = 0; i < GFX_STAGE_COUNT; ++i) gl.BindSampler(i, s->samplers[i]);
  gl.VertexAttrib4f(2, 1.0f, 1.0f, 1.0f, 1.0f);
  if (!s->MakeBackBuffer()) {
    d->Release();
    return GFX_NOT_AVAILABLE;
  }
  s->backBuffer->device_ = d;
  if (IsFullScreen(window) != (p.windowed == 0)) SetFullScreen(window, p.windowed == 0);
  SetDefaultStates(s);
  s->viewport = {0, 0, p.backBufferWidth, p.backBufferHeight, 0.0f, 1.0f};
  *parameters = p;
  *device = d;
  return GFX_OK;
}

}  // namespace host
