// The objects made on a device: textures and their surfaces, vertex buffers, pixel shaders.
#include "host/GraphicsDeviceState.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace host {

// Gives the GL storage format, upload layout and type, bytes per pixel and colour flag for a
// caller's format. An unknown format returns false and leaves info as it was. The two depth
// formats carry zero for layout and type, because no pixels are uploaded in them: CreateTexture
// refuses whatever is not flagged as colour.
bool DescribeFormat(GfxFormat format, FormatInfo* info) {
  switch (format) {
    // BGRA with a reversed packed type reads each pixel as one 32-bit word with alpha in the top
    // byte, whatever the byte order of the machine. 0xFF102030 is alpha FF, red 10, green 20, blue
    // 30.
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

// Returns the count that remains. At zero the object deletes itself, so after a return of 0 the
// caller's pointer must not be used again.
uint32_t GfxObject::Release() {
  if (--references_ == 0) {
    delete this;
    return 0;
  }
  return references_;
}

namespace {

// Takes an object out of the device's list of children without touching its reference count. An
// object that was never listed, such as a buffer whose creation failed, is simply not found.
void Forget(GfxDeviceState* s, GfxObject* child) {
  if (s == nullptr) return;
  auto it = std::find(s->children.begin(), s->children.end(), child);
  if (it != s->children.end()) s->children.erase(it);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Textures and surfaces.

GfxTexture::~GfxTexture() {
  // The surface goes before the texture's GL name, so the framebuffer that may have the texture
  // attached is deleted first.
  if (level0_ != nullptr) {
    level0_->texture_ = nullptr;  // the surface object is owned here
    delete level0_;
  }
  // CreateTexture clears device_ on an object it gives up, so that neither GL nor the list of
  // children is touched here for it.
  if (device_ != nullptr) {
    GfxDeviceState* s = device_->state_;
    if (glName_ != 0) {
      gl.DeleteTextures(1, &glName_);
      s->ForgetTexture(glName_);
    }
    Forget(s, this);
  }
  std::free(memory_);
}

// The surface is made at the first request and kept, so later calls return the same pointer. Each
// call adds a reference to the texture, and GfxSurface::Release gives that reference back. Levels
// other than 0 have no surface.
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

// Hands out the texture's own memory, not a copy, and only for system-memory textures. Rows follow
// each other without padding: a 16-bit texture 3 pixels wide has a pitch of 6 bytes. A second lock
// before UnlockRect is refused.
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

// Nothing is uploaded here. The bytes stay in system memory, where UpdateTexture reads them.
GfxResult GfxTexture::UnlockRect(uint32_t level) {
  if (level != 0 || !locked_) return GFX_INVALID_CALL;
  locked_ = false;
  return GFX_OK;
}

// A texture's surface has no life of its own: its references are counted on the texture, which
// deletes it. A surface without a texture uses its own count.
void GfxSurface::AddRef() {
  if (texture_ != nullptr) texture_->AddRef();
  else GfxObject::AddRef();
}

uint32_t GfxSurface::Release() {
  return texture_ != nullptr ? texture_->Release() : GfxObject::Release();
}

// GL falls back to framebuffer 0 when the bound one is deleted, and may give the number out again.
// The record is therefore set to ~0u, which matches no real name, so that the next BindFramebuffer
// reaches GL.
GfxSurface::~GfxSurface() {
  if (device_ != nullptr && device_->state_ != nullptr && framebuffer_ != 0) {
    if (device_->state_->boundFramebuffer == framebuffer_) device_->state_->boundFramebuffer = ~0u;
    gl.DeleteFramebuffers(1, &framebuffer_);
  }
}

// Makes either a block of system memory or a GL texture, never both. The caller's pointer is null
// after a failure that gets past the null check. The device keeps a plain pointer in its children,
// which the destructor removes.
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
  // A system-memory texture has no GL object, so it can be neither drawn into nor given generated
  // levels.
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
    // The cast makes the pixel count a size_t product, and calloc checks the last multiplication
    // itself. The texture starts out as zeros.
    t->memory_ = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(width) * height, info.bytes));
    if (t->memory_ == nullptr) {
      t->device_ = nullptr;
      delete t;
      return GFX_OUT_OF_MEMORY;
    }
  } else {
    // Counts the levels of a full chain by halving the longer side down to 1. For 256 by 64 that
    // is 8 halvings and so 9 levels. A request for 0 levels, or for more than exist, gets the full
    // chain.
    uint32_t full = 1;
    for (uint32_t side = std::max(width, height); side > 1; side >>= 1) ++full;
    t->levels_ = (levels == 0 || levels > full) ? full : levels;
    gl.GenTextures(1, &t->glName_);
    s->BindTexture(0, t->glName_);
    // This only reserves storage. The contents are undefined until something is uploaded or drawn.
    gl.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(info.internal), static_cast<GLsizei>(width),
                  static_cast<GLsizei>(height), 0, info.layout, info.type, nullptr);
    // The swizzle acts when a shader samples the texture and leaves the stored alpha as it is.
    // That is why ReadPixels has to set the alpha byte itself.
    if (format == GFX_FORMAT_X8R8G8B8) gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    // Lower levels exist only where GL generates them. Without that flag the highest level is set
    // to 0, since GL's default expects a whole chain and would treat the texture as incomplete
    // under a mipmap filter. With 3 generated levels the highest is 2.
    const bool chain = (usage & GFX_USAGE_AUTOGEN_MIPMAP) != 0 && t->levels_ > 1;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, chain ? static_cast<GLint>(t->levels_ - 1) : 0);
    if (chain) gl.GenerateMipmap(GL_TEXTURE_2D);
    if (gl.GetError() != GL_NO_ERROR) {
      // With device_ cleared the destructor skips its GL part, so the name is deleted here. The
      // binding record has to forget it as well, or a later texture given the same number would
      // pass for one already bound.
      t->device_ = nullptr;
      gl.DeleteTextures(1, &t->glName_);
      s->ForgetTexture(t->glName_);
      t->glName_ = 0;
      delete t;
      return GFX_OUT_OF_VIDEO_MEMORY;
    }
  }
  s->children.push_back(t);
  *texture = t;
  return GFX_OK;
}

// The source must be in system memory and the destination in GL, with equal format and size, so
// there is no conversion or scaling to do.
GfxResult GfxDevice::UpdateTexture(GfxTexture* source, GfxTexture* destination) {
  GfxDeviceState* s = state_;
  if (source == nullptr || destination == nullptr || source->pool_ != GFX_POOL_SYSTEM_MEMORY ||
      destination->pool_ != GFX_POOL_DEFAULT || source->format_ != destination->format_ ||
      source->width_ != destination->width_ || source->height_ != destination->height_ || destination->glName_ == 0) {
    return GFX_INVALID_CALL;
  }
  FormatInfo info{};
  DescribeFormat(source->format_, &info);
  s->BindTexture(0, destination->glName_);
  // Rows in memory are unpadded. Three 16-bit pixels take 6 bytes, and with an alignment of 4 GL
  // would look for the next row at byte 8.
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, info.bytes >= 4 ? 4 : 2);
  gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(source->width_), static_cast<GLsizei>(source->height_),
                   info.layout, info.type, source->memory_);
  if ((destination->usage_ & GFX_USAGE_AUTOGEN_MIPMAP) && destination->levels_ > 1) gl.GenerateMipmap(GL_TEXTURE_2D);
  return GFX_OK;
}

// Uploads the pixels to a temporary texture and blits that onto the surface, so the image may
// differ in size from the surface and is then scaled with linear filtering. The pixels are 32-bit
// words with alpha on top, in unpadded rows.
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
  s->BindTexture(0, source);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_BGRA,
                GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
  GLuint read = 0;
  gl.GenFramebuffers(1, &read);
  // Bound directly, because the BindFramebuffer helper sets reading and drawing to the same
  // framebuffer and here they must differ.
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, read);
  gl.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, source, 0);
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
  gl.BlitFramebuffer(0, 0, static_cast<GLint>(width), static_cast<GLint>(height), 0, 0,
                     static_cast<GLint>(surface->width_), static_cast<GLint>(surface->height_), GL_COLOR_BUFFER_BIT,
                     GL_LINEAR);
  gl.DeleteFramebuffers(1, &read);
  gl.DeleteTextures(1, &source);
  s->ForgetTexture(source);
  // The read and draw bindings have gone separate ways, which one recorded name can't describe.
  // The unknown value makes the next bind go to GL.
  s->boundFramebuffer = ~0u;
  return GFX_OK;
}

GfxResult GfxDevice::ReadPixels(GfxSurface* surface, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                                uint32_t* pixels) {
  GfxDeviceState* s = state_;
  // The size is compared with what remains after the offset, since x + width could wrap around. On
  // a surface 640 wide, x = 600 leaves room for 40.
  if (surface == nullptr || pixels == nullptr || width == 0 || height == 0 || x > surface->width_ ||
      y > surface->height_ || width > surface->width_ - x || height > surface->height_ - y) {
    return GFX_INVALID_CALL;
  }
  s->BindFramebuffer(s->Framebuffer(surface));
  gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
  gl.ReadPixels(static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(width), static_cast<GLsizei>(height),
                GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
  // A surface without a texture takes its format from the back buffer.
  const GfxFormat format = surface->texture_ != nullptr ? surface->texture_->format_ : s->params.backBufferFormat;
  if (format == GFX_FORMAT_X8R8G8B8) {
    // The unused byte may hold anything, so it is made opaque: 0x00102030 becomes 0xFF102030.
    for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) pixels[i] |= 0xFF000000u;
  }
  return gl.GetError() == GL_NO_ERROR ? GFX_OK : GFX_FAIL;
}

// ---------------------------------------------------------------------------------------------
// Vertex buffers.

GfxVertexBuffer::~GfxVertexBuffer() {
  // ForgetBuffer follows the deletion because GL may reuse the number, and a stale record would
  // make a new buffer look bound.
  if (device_ != nullptr) {
    GfxDeviceState* s = device_->state_;
    if (glName_ != 0) {
      // Deleting a buffer also ends its mapping.
      gl.DeleteBuffers(1, &glName_);
      s->ForgetBuffer(glName_);
    }
    Forget(s, this);
  }
}

// Maps part of the buffer for the caller until Unlock. A byte count of 0 means up to the end:
// offset 200 in a buffer of 1000 gives 800. An offset equal to the size passes the first check but
// leaves nothing to map, and the next one refuses it.
GfxResult GfxVertexBuffer::Lock(uint32_t offset, uint32_t bytes, void** data, uint32_t flags) {
  if (data == nullptr || locked_ || offset > size_ || device_ == nullptr || glName_ == 0) return GFX_INVALID_CALL;
  if (bytes == 0) bytes = size_ - offset;
  if (bytes == 0 || bytes > size_ - offset) return GFX_INVALID_CALL;
  GLbitfield access = GL_MAP_WRITE_BIT;
  // Discarding drops the contents of the whole buffer, not just the range, so that GL need not
  // wait for draws still using them. GL rejects read access together with invalidation, hence the
  // else.
  if (flags & GFX_LOCK_DISCARD) access |= GL_MAP_INVALIDATE_BUFFER_BIT;
  else if ((usage_ & GFX_USAGE_WRITE_ONLY) == 0) access |= GL_MAP_READ_BIT;
  device_->state_->BindArrayBuffer(glName_);
  void* mapped = gl.MapBufferRange(GL_ARRAY_BUFFER, offset, bytes, access);
  if (mapped == nullptr) return GFX_INVALID_CALL;
  locked_ = true;
  *data = mapped;
  return GFX_OK;
}

// The flag is cleared before the unmap, so the buffer can be locked again even when the unmap
// reports lost contents.
GfxResult GfxVertexBuffer::Unlock() {
  if (!locked_) return GFX_INVALID_CALL;
  locked_ = false;
  if (device_ == nullptr || glName_ == 0) return GFX_OK;
  device_->state_->BindArrayBuffer(glName_);
  // A mapping can be lost (the storage was taken away meanwhile): the bytes are undefined.
  return gl.UnmapBuffer(GL_ARRAY_BUFFER) == GL_TRUE ? GFX_OK : GFX_FAIL;
}

GfxResult GfxDevice::CreateVertexBuffer(uint32_t bytes, uint32_t usage, uint32_t vertexFormat, GfxPool pool,
                                        GfxVertexBuffer** buffer) {
  GfxDeviceState* s = state_;
  if (buffer == nullptr) return GFX_INVALID_CALL;
  *buffer = nullptr;
  // The limit is 256 MiB, that is 268435456 bytes.
  if (bytes == 0 || bytes > (256u << 20) || pool != GFX_POOL_DEFAULT) return GFX_INVALID_CALL;
  (void)vertexFormat;
  auto* b = new GfxVertexBuffer();
  b->device_ = this;
  b->size_ = bytes;
  b->usage_ = usage;
  gl.GenBuffers(1, &b->glName_);
  s->BindArrayBuffer(b->glName_);
  gl.BufferData(GL_ARRAY_BUFFER, bytes, nullptr, (usage & GFX_USAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
  if (gl.GetError() != GL_NO_ERROR) {
    // Unlike in CreateTexture, device_ stays set, so the destructor deletes the GL name and clears
    // the records. The buffer is not in the list yet, which Forget tolerates.
    delete b;
    return GFX_OUT_OF_VIDEO_MEMORY;
  }
  s->children.push_back(b);
  *buffer = b;
  return GFX_OK;
}

// ---------------------------------------------------------------------------------------------
// Pixel shaders.

GfxShaderCode::~GfxShaderCode() { std::free(text_); }

// Only the list entry goes. The programs made for the shader are not deleted here.
GfxPixelShader::~GfxPixelShader() {
  if (device_ != nullptr) Forget(device_->state_, this);
}

// The resulting code object holds GLSL statements, not machine code, and CreatePixelShader builds
// programs from them. A message object is made only on failure and only if the caller passed a
// place for it. The caller owns what it receives.
GfxResult GfxAssemblePixelShader(const char* text, uint32_t length, GfxShaderCode** code, GfxShaderCode** messages) {
  if (code == nullptr) return GFX_INVALID_ARGUMENT;
  *code = nullptr;
  if (messages != nullptr) *messages = nullptr;
  std::string body;
  std::string message;
  if (!GfxTranslatePixelShader(text, length, &body, &message)) {
    if (messages != nullptr) {
      auto* m = new GfxShaderCode();
      // strdup allocates with malloc, which matches the free in the destructor of GfxShaderCode.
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

GfxResult GfxDevice::CreatePixelShader(const GfxShaderCode* code, GfxPixelShader** shader) {
  GfxDeviceState* s = state_;
  if (code == nullptr || shader == nullptr || code->Text() == nullptr) return GFX_INVALID_CALL;
  *shader = nullptr;
  // Its programs are made now, so that no draw waits for them.
  if (!s->CreatePixelShaderPrograms(code->Text())) return GFX_INVALID_CALL;
  auto* p = new GfxPixelShader();
  p->device_ = this;
  // The id is the size of the program list after the call above has succeeded, so the order of
  // these steps matters.
  p->id_ = static_cast<uint32_t>(s->pixelShaderPrograms.size());
  s->children.push_back(p);
  *shader = p;
  return GFX_OK;
}

}  // namespace host
