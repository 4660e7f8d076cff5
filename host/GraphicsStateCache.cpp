// The caller's states and what GL was last given. Setting a state only records it; the draw
// turns what changed into GL calls, and every GL binding goes through one of the helpers here,
// which call GL only for a real change. A driver pays for each call, and a software rasteriser
// pays for some state changes with a flush of its queued work.
#include "host/GraphicsDeviceState.h"

#include <cstring>

namespace host {

namespace {

void Identity(float m[16]) {
  std::memset(m, 0, 16 * sizeof(float));
  m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// The setters store values unchecked, so a value that isn't listed ends up as GL_ALWAYS, the same
// as the caller's own "always". The other conversions have a default in the same way.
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

// GFX_BLEND_ONE has no case of its own and is served by the default.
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

// GL has one setting for what the caller sets as two. The first word of the GL name is the filter
// within a level, the second the choice between levels: linear with a point mip filter is
// GL_LINEAR_MIPMAP_NEAREST. Without a mip filter only the base level is read.
GLint MinFilterToGl(const uint32_t m[GFX_SAMP_COUNT]) {
  const bool linear = m[GFX_SAMP_MIN_FILTER] == GFX_FILTER_LINEAR;
  if (m[GFX_SAMP_MIP_FILTER] == GFX_FILTER_POINT) return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  if (m[GFX_SAMP_MIP_FILTER] == GFX_FILTER_LINEAR) return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  return linear ? GL_LINEAR : GL_NEAREST;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The caller's states.

void GfxDeviceState::SetDefaultStates() {
  // Depth testing starts on only when the device was asked to make a depth buffer of its own.
  rs[GFX_RS_DEPTH_ENABLE] = params.enableAutoDepthStencil ? 1 : 0;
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
  // Only stage 0 is active at first: it multiplies the texture's colour with the incoming one and
  // takes alpha from the texture. Each stage reads the coordinate set with its own number.
  for (uint32_t i = 0; i < GFX_STAGE_COUNT; ++i) {
    uint32_t* t = tss[i];
    t[GFX_TSS_COLOR_OP] = i == 0 ? GFX_TOP_MODULATE : GFX_TOP_DISABLE;
    t[GFX_TSS_ALPHA_OP] = i == 0 ? GFX_TOP_SELECT_ARG1 : GFX_TOP_DISABLE;
    t[GFX_TSS_COLOR_ARG1] = t[GFX_TSS_ALPHA_ARG1] = GFX_TA_TEXTURE;
    t[GFX_TSS_COLOR_ARG2] = t[GFX_TSS_ALPHA_ARG2] = GFX_TA_CURRENT;
    t[GFX_TSS_TEXCOORD_INDEX] = i;
    uint32_t* m = samp[i];
    m[GFX_SAMP_ADDRESS_U] = m[GFX_SAMP_ADDRESS_V] = GFX_ADDRESS_WRAP;
    m[GFX_SAMP_MAG_FILTER] = m[GFX_SAMP_MIN_FILTER] = GFX_FILTER_POINT;
    m[GFX_SAMP_MIP_FILTER] = GFX_FILTER_NONE;
    // The values above were written without going through SetSamplerState, so each sampler has to
    // be marked by hand.
    samplerDirty[i] = true;
  }
  Identity(world);
  Identity(view);
  Identity(projection);
  transformDirty = true;
  // The lights become white and directional, pointing along positive z, and are all switched off.
  std::memset(lights, 0, sizeof(lights));
  for (auto& light : lights) {
    light.type = GFX_LIGHT_DIRECTIONAL;
    light.diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    light.direction[2] = 1.0f;
  }
  std::memset(lightEnabled, 0, sizeof(lightEnabled));
  // The states were written directly, past the setters that would have noted a change. The
  // generations and flags are therefore moved on here, or work derived from the old values would
  // be kept.
  ++transformGeneration;
  ++lightGeneration;
  ++constantGeneration;
  stagesDirty = fixedDirty = true;
}

// Records the value and marks the work that depends on it. Values are not checked, only the
// state's index.
GfxResult GfxDevice::SetRenderState(GfxRenderState state, uint32_t value) {
  GfxDeviceState* s = state_;
  if (state >= GFX_RS_COUNT) return GFX_INVALID_CALL;
  // Valid calls are counted even when they change nothing. The other setters do the same.
  ++s->stateChanges;
  // Leaving early on an equal value keeps repeated settings from causing work at the next draw.
  if (s->rs[state] == value) return GFX_OK;
  s->rs[state] = value;
  switch (state) {
    case GFX_RS_LIGHTING: case GFX_RS_DIFFUSE_SOURCE: case GFX_RS_AMBIENT_SOURCE: case GFX_RS_EMISSIVE_SOURCE:
    case GFX_RS_SHADE_MODE:
      break;  // read when the draw feeds its program
    // The alpha test and the ambient colour are tracked by the constants' generation instead of
    // the fixed GL states.
    case GFX_RS_ALPHA_TEST_ENABLE: case GFX_RS_ALPHA_FUNC: case GFX_RS_ALPHA_REF: case GFX_RS_AMBIENT:
      ++s->constantGeneration;
      break;
    // What remains, such as depth, blending, culling and fill mode, is read by ApplyFixed.
    default:
      s->fixedDirty = true;
      break;
  }
  return GFX_OK;
}

// Answers from the recorded states and does not ask GL, so a value is visible at once, before a
// draw has applied it.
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
    // One flag covers all the stages, while samplers have a flag each.
    s->stagesDirty = true;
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

// Copies the matrix, so the caller's array need not outlive the call. An unknown transform is
// refused before anything is counted.
GfxResult GfxDevice::SetTransform(GfxTransform which, const float matrix[16]) {
  GfxDeviceState* s = state_;
  if (matrix == nullptr) return GFX_INVALID_CALL;
  float* target = which == GFX_TRANSFORM_WORLD ? s->world : which == GFX_TRANSFORM_VIEW ? s->view
                : which == GFX_TRANSFORM_PROJECTION ? s->projection : nullptr;
  if (target == nullptr) return GFX_INVALID_CALL;
  ++s->stateChanges;
  // Compared byte by byte. 0.0 and -0.0 count as different, which costs no more than an unneeded
  // update.
  if (std::memcmp(target, matrix, 16 * sizeof(float)) == 0) return GFX_OK;
  std::memcpy(target, matrix, 16 * sizeof(float));
  s->transformDirty = true;
  ++s->transformGeneration;
  return GFX_OK;
}

GfxResult GfxDevice::SetLight(uint32_t index, const GfxLight& light) {
  GfxDeviceState* s = state_;
  if (index >= GFX_LIGHT_COUNT) return GFX_INVALID_CALL;
  ++s->stateChanges;
  if (std::memcmp(&s->lights[index], &light, sizeof(GfxLight)) == 0) return GFX_OK;
  s->lights[index] = light;
  ++s->lightGeneration;
  return GFX_OK;
}

// A light can be enabled before SetLight has been called for it, and then has the values from
// SetDefaultStates.
GfxResult GfxDevice::LightEnable(uint32_t index, bool enable) {
  GfxDeviceState* s = state_;
  if (index >= GFX_LIGHT_COUNT) return GFX_INVALID_CALL;
  ++s->stateChanges;
  if (s->lightEnabled[index] == enable) return GFX_OK;
  s->lightEnabled[index] = enable;
  ++s->lightGeneration;
  return GFX_OK;
}

// Records the texture and holds a reference for as long as it is set on the stage. GL is not
// called to bind it: BindStageTextures does that. Null empties the stage.
GfxResult GfxDevice::SetTexture(uint32_t stage, GfxTexture* texture) {
  GfxDeviceState* s = state_;
  if (stage >= GFX_STAGE_COUNT) return GFX_INVALID_CALL;
  // A system-memory texture has no GL name to bind.
  if (texture != nullptr && texture->pool_ != GFX_POOL_DEFAULT) return GFX_INVALID_CALL;
  ++s->stateChanges;
  if (s->textures[stage] == texture) return GFX_OK;
  // The new reference is taken before the old one is dropped. Dropping it may delete the old
  // texture, if the caller has already released its own reference.
  if (texture != nullptr) texture->AddRef();
  if (s->textures[stage] != nullptr) s->textures[stage]->Release();
  s->textures[stage] = texture;
  return GFX_OK;
}

// Counts references as SetTexture does. Null goes back to the texture stages, which
// BindStageTextures recognises by the missing shader.
GfxResult GfxDevice::SetPixelShader(GfxPixelShader* shader) {
  GfxDeviceState* s = state_;
  ++s->stateChanges;
  if (s->pixelShader == shader) return GFX_OK;
  if (shader != nullptr) shader->AddRef();
  if (s->pixelShader != nullptr) s->pixelShader->Release();
  s->pixelShader = shader;
  return GFX_OK;
}

// ---------------------------------------------------------------------------------------------
// What GL was last given.

void GfxDeviceState::ApplyFixed() {
  // Nothing is worked out unless a setter, or SetDepthWrite, has raised the flag since the last
  // time.
  if (!fixedDirty) return;
  fixedDirty = false;
  FixedStates want{};
  want.viewport = viewport;
  // Testing is wanted only when there is a depth buffer as well, whatever the caller's state says.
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
  FixedStates& have = applied;
  // While appliedValid is false the record says nothing about GL, so the comparisons below are
  // overridden and the viewport, the depth mask, the fill mode and the on-off switches are sent
  // regardless.
  const bool all = !appliedValid;
  appliedValid = true;
  const GfxViewport& v = want.viewport;
  const GfxViewport& h = have.viewport;
  if (all || v.x != h.x || v.y != h.y || v.width != h.width || v.height != h.height) {
    gl.Viewport(static_cast<GLint>(v.x), static_cast<GLint>(v.y), static_cast<GLsizei>(v.width),
                static_cast<GLsizei>(v.height));
  }
  if (all || v.minZ != h.minZ || v.maxZ != h.maxZ) gl.DepthRange(v.minZ, v.maxZ);
  if (all || want.depthOn != have.depthOn) {
    if (want.depthOn) gl.Enable(GL_DEPTH_TEST);
    else gl.Disable(GL_DEPTH_TEST);
  }
  // The comparison function has no effect while the test is off, so it is sent only while the test
  // is on.
  if (want.depthOn && (all || want.depthFunc != have.depthFunc)) gl.DepthFunc(want.depthFunc);
  // Sent even while the test is off, because clearing the depth buffer obeys this mask too.
  if (all || want.depthWrite != have.depthWrite) gl.DepthMask(want.depthWrite ? GL_TRUE : GL_FALSE);
  if (all || want.blendOn != have.blendOn) {
    if (want.blendOn) gl.Enable(GL_BLEND);
    else gl.Disable(GL_BLEND);
  }
  if (want.blendOn && (all || want.blendOp != have.blendOp)) gl.BlendEquation(want.blendOp);
  // GL takes both factors in one call, so a change in either sends the pair.
  if (want.blendOn && (all || want.blendSource != have.blendSource || want.blendDestination != have.blendDestination)) {
    gl.BlendFunc(want.blendSource, want.blendDestination);
  }
  if (all || (want.cull == 0) != (have.cull == 0)) {
    if (want.cull == 0) gl.Disable(GL_CULL_FACE);
    else gl.Enable(GL_CULL_FACE);
  }
  if (want.cull != 0 && (all || want.cull != have.cull)) gl.CullFace(want.cull);
  if (all || want.fill != have.fill) gl.PolygonMode(GL_FRONT_AND_BACK, want.fill);
  // Keep the values of switched-off states so that switching them on again applies them.
  if (!want.depthOn) want.depthFunc = all ? 0 : have.depthFunc;
  if (!want.blendOn) {
    want.blendOp = all ? 0 : have.blendOp;
    want.blendSource = all ? 0 : have.blendSource;
    want.blendDestination = all ? 0 : have.blendDestination;
  }
  if (want.cull == 0) want.cull = all ? 0 : have.cull;
  have = want;
}

// This and the bind helpers below trust their record. Code that changes one of these bindings
// directly must correct the record afterwards, as LoadSurfaceFromMemory does, or a needed call
// would be skipped.
void GfxDeviceState::UseProgram(GLuint name) {
  if (usedProgram == name) return;
  gl.UseProgram(name);
  usedProgram = name;
}

void GfxDeviceState::BindArrayBuffer(GLuint name) {
  if (boundArrayBuffer == name) return;
  gl.BindBuffer(GL_ARRAY_BUFFER, name);
  boundArrayBuffer = name;
}

// The record is kept for each unit, so a texture already bound on unit 0 still needs a bind on
// unit 1.
void GfxDeviceState::BindTexture(uint32_t unit, GLuint name) {
  if (boundTexture[unit] == name) return;
  if (activeUnit != unit) {
    gl.ActiveTexture(GL_TEXTURE0 + unit);
    activeUnit = unit;
  }
  gl.BindTexture(GL_TEXTURE_2D, name);
  boundTexture[unit] = name;
}

// Sets the framebuffer for reading and drawing together, which is why one recorded name is enough.
void GfxDeviceState::BindFramebuffer(GLuint name) {
  if (boundFramebuffer == name) return;
  gl.BindFramebuffer(GL_FRAMEBUFFER, name);
  boundFramebuffer = name;
}

// Sets the mask at once, apart from the caller's recorded state, which is not altered.
void GfxDeviceState::SetDepthWrite(bool on) {
  if (appliedValid && applied.depthWrite == on) return;
  gl.DepthMask(on ? GL_TRUE : GL_FALSE);
  // Without a valid record there is nothing to correct, since ApplyFixed will then send the mask
  // anyway.
  if (appliedValid) applied.depthWrite = on;
  fixedDirty = true;  // the caller's mask again at the next draw
}

// Has to be called whenever a texture is deleted. GL may give the number to a new texture, and
// BindTexture would then skip the bind because the number looks familiar.
void GfxDeviceState::ForgetTexture(GLuint name) {
  // GL unbinds a deleted texture from every unit.
  for (GLuint& bound : boundTexture) {
    if (bound == name) bound = 0;
  }
}

// GL resets its array binding to 0 when the bound buffer is deleted, and the record follows.
// attribBuffer gets ~0u instead, so that a new buffer with the reused number doesn't match it.
void GfxDeviceState::ForgetBuffer(GLuint name) {
  if (boundArrayBuffer == name) boundArrayBuffer = 0;
  if (attribBuffer == name) attribBuffer = ~0u;
}

// Gives each unit the program reads its texture and brings its sampler settings up to date. Units
// beyond that count are left alone, and their dirty flags stay set until a draw uses them.
void GfxDeviceState::BindStageTextures(const GfxProgram& program) {
  // Texture stages read a stage without a texture as opaque white; pixel shaders read what is bound.
  const bool stages = pixelShader == nullptr;
  const int units = stages ? program.stages : GFX_PROGRAM_TEXCOORDS;
  for (int i = 0; i < units; ++i) {
    GLuint name = textures[i] != nullptr ? textures[i]->glName_ : 0;
    // The program may have more stages than the current key uses. With 2 stages in the program and
    // a count of 1, unit 1 gets the white texture even if the caller has set another there.
    if (stages && (name == 0 || i >= static_cast<int>(stageKey.count))) name = whiteTexture;
    BindTexture(static_cast<uint32_t>(i), name);
    // Checked after the bind, because a new texture can arrive without any change to the sampler.
    if (!samplerDirty[i]) continue;
    samplerDirty[i] = false;
    const uint32_t* m = samp[i];
    uint32_t* have = appliedSampler[i];
    // Wrapping and filtering are set on sampler objects and not on textures, so one texture can be
    // read differently on two units.
    const GLuint sm = samplers[i];
    // The flag says only that something was set. A value changed and then set back before the draw
    // equals the applied one and costs no GL call.
    if (have[GFX_SAMP_ADDRESS_U] != m[GFX_SAMP_ADDRESS_U]) {
      gl.SamplerParameteri(sm, GL_TEXTURE_WRAP_S, AddressToGl(m[GFX_SAMP_ADDRESS_U]));
    }
    if (have[GFX_SAMP_ADDRESS_V] != m[GFX_SAMP_ADDRESS_V]) {
      gl.SamplerParameteri(sm, GL_TEXTURE_WRAP_T, AddressToGl(m[GFX_SAMP_ADDRESS_V]));
    }
    if (have[GFX_SAMP_MAG_FILTER] != m[GFX_SAMP_MAG_FILTER]) {
      gl.SamplerParameteri(sm, GL_TEXTURE_MAG_FILTER, m[GFX_SAMP_MAG_FILTER] == GFX_FILTER_LINEAR ? GL_LINEAR : GL_NEAREST);
    }
    // Both filters feed the same GL parameter, so a change in either one works it out again.
    if (have[GFX_SAMP_MIN_FILTER] != m[GFX_SAMP_MIN_FILTER] || have[GFX_SAMP_MIP_FILTER] != m[GFX_SAMP_MIP_FILTER]) {
      gl.SamplerParameteri(sm, GL_TEXTURE_MIN_FILTER, MinFilterToGl(m));
    }
    // The size is taken from the array itself, because have is a pointer and its size would be
    // that of an address.
    std::memcpy(have, m, sizeof(appliedSampler[i]));
  }
}

}  // namespace host
