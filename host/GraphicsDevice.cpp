// The adapter, the device and its frame: creation, reset and loss, targets and viewport,
// clears and presentation.
#include "host/GraphicsDeviceState.h"
#include "host/WindowSdl.h"

#include <malloc.h>

#include <cstring>

namespace host {

// ---------------------------------------------------------------------------------------------
// Targets.

GLuint GfxDeviceState::Framebuffer(GfxSurface* surface) {
  // The framebuffer object is made on first use and kept with the surface. A surface without a
  // texture is taken for the back buffer, so it gets the backColour renderbuffer as its colour
  // image.
  if (surface->framebuffer_ == 0) {
    gl.GenFramebuffers(1, &surface->framebuffer_);
    BindFramebuffer(surface->framebuffer_);
    if (surface->texture_ != nullptr) {
      gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface->texture_->glName_, 0);
    } else {
      gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, backColour);
    }
    // Forgetting the depth generation makes the comparison below differ, so a new framebuffer gets
    // its depth attachment in the same call.
    surface->attachedDepth_ = 0;
  }
  // Every target shares the one depth buffer, as the automatic depth buffer of the device is
  // kept bound whatever colour target is set.
  if (surface->attachedDepth_ != depthGeneration) {
    // The attachment call acts on whatever framebuffer is bound, and a surface that already had
    // one skipped the bind above.
    BindFramebuffer(surface->framebuffer_);
    // With no automatic depth buffer, depth is 0, and attaching renderbuffer 0 detaches whatever
    // was there.
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    surface->attachedDepth_ = depthGeneration;
  }
  return surface->framebuffer_;
}

void GfxDeviceState::BindTarget() {
  // A null renderTarget stands for the back buffer; SetRenderTarget stores it that way and holds
  // no reference for it.
  BindFramebuffer(Framebuffer(renderTarget != nullptr ? renderTarget : backBuffer));
}

bool GfxDeviceState::MakeBackBuffer() {
  FormatInfo info{};
  if (!DescribeFormat(params.backBufferFormat, &info) || !info.colour) return false;
  gl.GenRenderbuffers(1, &backColour);
  gl.BindRenderbuffer(GL_RENDERBUFFER, backColour);
  gl.RenderbufferStorage(GL_RENDERBUFFER, info.internal, static_cast<GLsizei>(params.backBufferWidth),
                        static_cast<GLsizei>(params.backBufferHeight));
  // Counted up even when no depth buffer follows. A texture surface may outlive a reset with its
  // framebuffer: if it was attached at generation 1 and this makes 2, the next Framebuffer call
  // sees the difference and replaces the deleted depth buffer.
  ++depthGeneration;
  if (params.enableAutoDepthStencil != 0) {
    FormatInfo d{};
    // A failure from here on leaves the renderbuffers made so far in place; ReleaseBackBuffer
    // frees them, as it tests each name separately.
    if (!DescribeFormat(params.autoDepthStencilFormat, &d) || d.colour) return false;
    gl.GenRenderbuffers(1, &depth);
    gl.BindRenderbuffer(GL_RENDERBUFFER, depth);
    gl.RenderbufferStorage(GL_RENDERBUFFER, d.internal, static_cast<GLsizei>(params.backBufferWidth),
                          static_cast<GLsizei>(params.backBufferHeight));
  }
  backBuffer = new GfxSurface();
  backBuffer->width_ = params.backBufferWidth;
  backBuffer->height_ = params.backBufferHeight;
  // Called for its side effect: it builds the framebuffer and leaves it bound, and the status
  // query below examines the bound one.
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
    // GetBackBuffer hands out references, so a caller may keep this surface after the device has
    // dropped it; it must not point at the device any longer.
    backBuffer->device_ = nullptr;
    backBuffer->Release();
    backBuffer = nullptr;
  }
  // Deleting a bound framebuffer puts OpenGL back to framebuffer 0, and the deleted name may be
  // given out again. ~0 marks the recorded binding as unknown.
  boundFramebuffer = ~0u;
  if (backColour != 0) gl.DeleteRenderbuffers(1, &backColour);
  if (depth != 0) gl.DeleteRenderbuffers(1, &depth);
  // Zeroed names let this run again, or after a MakeBackBuffer that stopped halfway, without
  // deleting anything twice.
  backColour = depth = 0;
}

// Drops the references the device holds on what is bound to it. Reset and the destructor both do
// this before the back buffer goes; after a reset the caller has to bind its textures, target,
// stream and shader again.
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

GfxResult GfxDevice::SetRenderTarget(uint32_t index, GfxSurface* surface) {
  GfxDeviceState* s = state_;
  if (index != 0 || surface == nullptr) return GFX_INVALID_CALL;
  // A level of a texture qualifies only if the texture was created with the render target usage;
  // the back buffer has no texture and passes.
  if (surface->texture_ != nullptr && (surface->texture_->usage_ & GFX_USAGE_RENDER_TARGET) == 0) return GFX_INVALID_CALL;
  if (surface == s->backBuffer) {
    if (s->renderTarget != nullptr) s->renderTarget->Release();
    s->renderTarget = nullptr;
  } else {
    // The new reference is taken before the old one is dropped. Setting the current target again
    // would otherwise release its last reference and then store a dead surface.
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
  // The caller receives its own reference and has to release it, for the back buffer too.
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
  // The rectangle must lie inside the current target: on one 640 wide, x 600 with width 40 passes
  // and width 41 is refused. The depth limits are written as negated comparisons so that a NaN is
  // refused as well.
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

// ---------------------------------------------------------------------------------------------
// The device.

GfxDevice::~GfxDevice() {
  GfxDeviceState* s = state_;
  // The gl deletions below act on the current context, so this device's context has to be made
  // current first.
  SDL_GL_MakeCurrent(s->sdl, s->context);
  s->ReleaseBindings();
  s->ReleaseBackBuffer();
  // Objects still held elsewhere lose their device: their names go with the context.
  for (GfxObject* child : s->children) {
    // The child itself is not deleted, because somebody still holds a reference. Its OpenGL names
    // are deleted while the context exists, then zeroed, and its device pointer is cleared so that
    // its later destruction finds neither.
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
  s->DeletePrograms();
  gl.DeleteSamplers(GFX_STAGE_COUNT, s->samplers);
  if (s->whiteTexture != 0) gl.DeleteTextures(1, &s->whiteTexture);
  if (s->ring.buffer != 0) gl.DeleteBuffers(1, &s->ring.buffer);
  if (s->vao != 0) gl.DeleteVertexArrays(1, &s->vao);
  // The context is detached from the window before it is deleted, and the state goes last because
  // it holds the window and context used here.
  SDL_GL_MakeCurrent(s->sdl, nullptr);
  SDL_GL_DeleteContext(s->context);
  delete s;
}

GfxResult GfxDevice::TestCooperativeLevel() {
  GfxDeviceState* s = state_;
  // Asking also moves the state on. A full-screen device becomes Lost when its window is
  // minimised; Lost becomes NeedsReset once the window is back and MarkLost no longer holds it.
  // Both steps can be checked in one call, and only a successful Reset leads from NeedsReset back
  // to None. Minimising a windowed device changes nothing.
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
  // Without this hold, the next TestCooperativeLevel would turn Lost into NeedsReset at once for a
  // window that is not minimised.
  state_->heldLost = true;
}

// Only lifts the hold; the loss state itself changes at the next TestCooperativeLevel.
void GfxDevice::MarkScreenRegained() { state_->heldLost = false; }
uint64_t GfxDevice::StateChangeCount() const { return state_->stateChanges; }
uint64_t GfxDevice::DrawCount() const { return state_->draws; }
uint64_t GfxDevice::PresentCount() const { return state_->presents; }
void GfxDevice::SetRasterising(bool on) { state_->rasterising = on; }

namespace {

bool ValidParameters(const GfxPresentParameters& p) {
  return p.backBufferWidth > 0 && p.backBufferHeight > 0 && p.backBufferWidth <= 8192 && p.backBufferHeight <= 8192;
}

}  // namespace

GfxResult GfxDevice::Reset(GfxPresentParameters* parameters) {
  GfxDeviceState* s = state_;
  if (parameters == nullptr) return GFX_INVALID_CALL;
  // Only a device that is still lost is turned away; one that waits for a reset or works normally
  // goes on.
  if (TestCooperativeLevel() == GFX_DEVICE_LOST) return GFX_DEVICE_LOST;
  // The work is done on a copy, written back only on success, so a failed call leaves the caller's
  // settings as they were.
  GfxPresentParameters p = *parameters;
  // Each zero dimension is filled from the window by itself: 800 by 0 in a 1024 by 768 window
  // becomes 800 by 768.
  if (p.backBufferWidth == 0 || p.backBufferHeight == 0) {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(s->sdl, &w, &h);
    if (p.backBufferWidth == 0) p.backBufferWidth = static_cast<uint32_t>(w);
    if (p.backBufferHeight == 0) p.backBufferHeight = static_cast<uint32_t>(h);
  }
  // Checked before anything is released, so refused settings leave the device usable as it was.
  if (!ValidParameters(p)) return GFX_INVALID_CALL;
  // An open scene is abandoned; with the flag left set, the next BeginScene and Present would be
  // refused.
  s->inScene = false;
  s->ReleaseBindings();
  s->ReleaseBackBuffer();
  s->params = p;
  if (!s->MakeBackBuffer()) {
    // The old back buffer is already gone, so the device keeps asking for a reset and the caller
    // can try again with other settings.
    s->loss = Loss::NeedsReset;
    return GFX_FAIL;
  }
  s->backBuffer->device_ = this;
  if (IsFullScreen(p.deviceWindow) != (p.windowed == 0)) SetFullScreen(p.deviceWindow, p.windowed == 0);
  s->SetDefaultStates();
  // ReleaseBindings left the back buffer as the target, so the viewport covers all of it.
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
  // Lost and NeedsReset both come back as GFX_DEVICE_LOST here; the caller asks
  // TestCooperativeLevel to tell them apart.
  if (TestCooperativeLevel() != GFX_OK) return GFX_DEVICE_LOST;
  int w = 0;
  int h = 0;
  // The drawable size is in pixels and may differ from both the window size and the back buffer;
  // the blit scales to it.
  SDL_GL_GetDrawableSize(s->sdl, &w, &h);
  // Framebuffer may bind to GL_FRAMEBUFFER, which sets the read and the draw side together, so it
  // has to run before the window is bound for drawing.
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, s->Framebuffer(s->backBuffer));
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // Stored top row first; the window shows row 0 at the top.
  gl.BlitFramebuffer(0, 0, static_cast<GLint>(s->params.backBufferWidth), static_cast<GLint>(s->params.backBufferHeight),
                    0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  // The two binds above bypassed BindFramebuffer, so its record of the bound framebuffer no longer
  // holds.
  s->boundFramebuffer = ~0u;
  SDL_GL_SwapWindow(s->sdl);
  ++s->presents;
  return GFX_OK;
}

GfxResult GfxDevice::Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) {
  GfxDeviceState* s = state_;
  (void)stencil;
  s->BindTarget();
  GLbitfield mask = 0;
  if (flags & GFX_CLEAR_TARGET) {
    if (s->clearColour != color) {
      // Unpacks 0xAARRGGBB: 0x80FF4000 gives red 1.0, green 64/255, blue 0 and alpha 128/255.
      gl.ClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
                    (color >> 24) / 255.0f);
      s->clearColour = color;
    }
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if ((flags & GFX_CLEAR_DEPTH) && s->depth != 0) {
    // OpenGL's clear obeys the depth write mask, so with depth writes off the depth buffer would
    // keep its old contents.
    s->SetDepthWrite(true);
    if (s->clearDepth != z) {
      gl.ClearDepth(z);
      s->clearDepth = z;
    }
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  // Reached with an empty mask when only stencil was asked for, or depth on a device without a
  // depth buffer; that counts as success.
  if (mask == 0) return GFX_OK;
  // Only the viewport's rectangle is cleared.
  const GfxSurface* target = s->renderTarget != nullptr ? s->renderTarget : s->backBuffer;
  const GfxViewport& v = s->viewport;
  const bool whole = v.x == 0 && v.y == 0 && v.width == target->width_ && v.height == target->height_;
  if (!whole) {
    gl.Enable(GL_SCISSOR_TEST);
    // OpenGL counts scissor rows from the first stored row. Targets are stored top row first, so
    // the viewport's y goes in without being flipped.
    gl.Scissor(static_cast<GLint>(v.x), static_cast<GLint>(v.y), static_cast<GLsizei>(v.width),
               static_cast<GLsizei>(v.height));
  }
  gl.Clear(mask);
  // The scissor test would also cut later draws and the blit in Present.
  if (!whole) gl.Disable(GL_SCISSOR_TEST);
  return GFX_OK;
}


// ---------------------------------------------------------------------------------------------
// The adapter.

GfxSystem* GfxCreateSystem() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  // A software rasteriser takes and returns blocks of several hundred kilobytes at every state
  // change; served from fresh mappings each time, their page faults cost more than the drawing.
  // Keep such blocks in the heap instead.
  static const bool tuned = [] {
    // Blocks below 32 MiB now come from the heap. The trim threshold goes with it: otherwise free
    // memory at the top of the heap would be handed back to the system and faulted in again. Both
    // settings hold for the whole process, and the static initialiser applies them once.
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
  // Depth formats are offered only as surfaces and colour formats only as textures, so a depth
  // request is settled here before the colour rules.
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
  // These attributes take effect when the context is created, so they have to come before it.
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
  // A core profile context draws nothing without a bound vertex array object; this one is bound
  // here for the device's use.
  gl.BindVertexArray(s->vao);
  gl.GenBuffers(1, &s->ring.buffer);
  gl.GenSamplers(GFX_STAGE_COUNT, s->samplers);
  // A bound sampler object overrides the texture's own filter and wrap settings, so these belong
  // to the stage and not to the texture.
  for (GLuint i = 0; i < GFX_STAGE_COUNT; ++i) gl.BindSampler(i, s->samplers[i]);
  // All bits set matches no value of the sampler enums, so no entry passes for a setting already
  // applied.
  std::memset(s->appliedSampler, 0xFF, sizeof(s->appliedSampler));
  // What a vertex reads for a field its format lacks: white diffuse, no specular, no normal,
  // texture coordinates (0, 0).
  gl.VertexAttrib4f(1, 0.0f, 0.0f, 0.0f, 0.0f);
  gl.VertexAttrib4f(2, 1.0f, 1.0f, 1.0f, 1.0f);
  gl.VertexAttrib4f(3, 0.0f, 0.0f, 0.0f, 0.0f);
  for (GLuint i = 0; i < GFX_PROGRAM_TEXCOORDS; ++i) gl.VertexAttrib4f(4 + i, 0.0f, 0.0f, 0.0f, 1.0f);
  const uint32_t white = 0xFFFFFFFFu;
  gl.GenTextures(1, &s->whiteTexture);
  s->BindTexture(0, s->whiteTexture);
  // Limits the texture to its single level; OpenGL would otherwise expect a mipmap chain under the
  // default filter.
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &white);
  s->SetDefaultStates();
  // The new device holds one reference, so Release destroys it along with the context and whatever
  // was built so far. The caller's device pointer stays null and its settings unchanged.
  if (!s->CreatePrograms() || !s->MakeBackBuffer()) {
    d->Release();
    return GFX_NOT_AVAILABLE;
  }
  s->backBuffer->device_ = d;
  // The window is switched only when its mode differs from the one asked for.
  if (IsFullScreen(window) != (p.windowed == 0)) SetFullScreen(window, p.windowed == 0);
  s->viewport = {0, 0, p.backBufferWidth, p.backBufferHeight, 0.0f, 1.0f};
  *parameters = p;
  *device = d;
  return GFX_OK;
}

}  // namespace host
