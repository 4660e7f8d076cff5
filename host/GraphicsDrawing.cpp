// Vertex streams and draws.
#include "host/GraphicsDeviceState.h"

#include <algorithm>
#include <cstring>

namespace host {

// Adds up the bytes of one vertex in the order SetupAttributes lays them out, so the two must
// change together. Position, normal and one texture coordinate pair give 12 + 12 + 8 = 32. Zero
// means the format cannot be drawn: it has no position, or more coordinate pairs than the programs
// take. If both position bits are set, the 16-byte screen position wins.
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

// Both callers bound the primitive count before calling, which keeps these products and sums
// inside 32 bits. A strip or fan of 5 triangles needs 7 vertices, a list of 5 needs 15.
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

// The ring starts at this size and doubles when one draw needs more.
constexpr uint32_t RING_START_BYTES = 256u << 10;

}  // namespace

GfxResult GfxDevice::SetStreamSource(uint32_t stream, GfxVertexBuffer* buffer, uint32_t offset, uint32_t stride) {
  GfxDeviceState* s = state_;
  if (stream != 0) return GFX_INVALID_CALL;
  // The new reference is taken before the old one is dropped, so setting the buffer that is
  // already current cannot release its last reference in between.
  if (buffer != nullptr) buffer->AddRef();
  if (s->stream != nullptr) s->stream->Release();
  s->stream = buffer;
  s->streamOffset = offset;
  s->streamStride = stride;
  return GFX_OK;
}

GfxResult GfxDevice::SetVertexFormat(uint32_t vertexFormat) {
  // Refusing unusable formats here leaves the previous format in force.
  if (GfxVertexSize(vertexFormat) == 0) return GFX_INVALID_CALL;
  state_->vertexFormat = vertexFormat;
  return GFX_OK;
}

GfxResult GfxDevice::DrawPrimitive(GfxPrimitive type, uint32_t startVertex, uint32_t primitiveCount) {
  GfxDeviceState* s = state_;
  GfxVertexBuffer* b = s->stream;
  // A locked buffer cannot be drawn from.
  if (b == nullptr || b->glName_ == 0 || b->locked_ || s->streamStride == 0 || s->streamOffset > b->size_) {
    return GFX_INVALID_CALL;
  }
  // Counts whole strides only: 1000 bytes from offset 100 with stride 24 leave 900 / 24 = 37
  // vertices. The offset was checked against the size above, so the subtraction cannot wrap.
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
  // Drawing from caller memory forgets the stream source, as the caller expects.
  if (s->stream != nullptr) s->stream->Release();
  s->stream = nullptr;
  if (!s->inScene) return GFX_INVALID_CALL;
  uint32_t first = 0;
  // The limits above keep this product in range: at most 65536 * 3 vertices of 1024 bytes, about
  // 201 million bytes.
  if (!s->StreamUserVertices(vertices, count * stride, stride, &first)) return GFX_OUT_OF_VIDEO_MEMORY;
  // The buffer offset stays 0 and the position in the ring travels as the first vertex, so
  // consecutive draws of one stride and format need no new attribute setup.
  return s->Draw(type, primitiveCount, s->ring.buffer, 0, stride, first, first + count);
}

// Copies the vertices into the ring and returns the index of the first one. With 100 bytes used
// and a stride of 24, the start rounds up to 120 and the index is 5.
bool GfxDeviceState::StreamUserVertices(const void* vertices, uint32_t bytes, uint32_t stride, uint32_t* first) {
  VertexRing& r = ring;
  BindArrayBuffer(r.buffer);
  // Each draw starts on a whole vertex of its stride, so that the attributes keep their
  // description and the draw starts at a vertex index.
  uint32_t start = (r.used + stride - 1) / stride * stride;
  // Skipping synchronisation is sound because the range lies past everything handed to earlier
  // draws from this storage.
  GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
  if (bytes > r.capacity) {
    // The ring has no storage until the first draw gets here. A draw of 600000 bytes doubles
    // 262144 twice, to 1048576.
    uint32_t capacity = std::max(r.capacity, RING_START_BYTES);
    while (capacity < bytes) capacity *= 2;
    gl.BufferData(GL_ARRAY_BUFFER, capacity, nullptr, GL_STREAM_DRAW);
    r.capacity = capacity;
    start = 0;
  } else if (start > r.capacity - bytes) {
    // Full: new storage; draws still queued keep the old one.
    access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT;
    start = 0;
  }
  void* to = gl.MapBufferRange(GL_ARRAY_BUFFER, start, bytes, access);
  if (to == nullptr) return false;
  std::memcpy(to, vertices, bytes);
  // A false result means the buffer's contents were lost while mapped. The used mark has not moved
  // yet, so a failed copy takes no space in the ring.
  if (gl.UnmapBuffer(GL_ARRAY_BUFFER) == GL_FALSE) return false;
  r.used = start + bytes;
  *first = start / stride;
  return true;
}

// Describes the vertex layout to GL, and returns at once when buffer, offset, stride and format
// all match the last call.
void GfxDeviceState::SetupAttributes(GLuint buffer, uintptr_t offset, uint32_t stride, uint32_t format) {
  if (attribBuffer == buffer && attribOffset == offset && attribStride == stride && attribFormat == format) return;
  attribBuffer = buffer;
  attribOffset = offset;
  attribStride = stride;
  attribFormat = format;
  BindArrayBuffer(buffer);
  uint32_t enabled = 0;
  uintptr_t at = offset;
  // Each call describes one field at the running offset and then steps over it, so the calls below
  // must follow the field order of the vertex in memory.
  auto pointer = [&](GLuint location, GLint size, GLenum type, GLboolean normalise, uint32_t bytes) {
    enabled |= 1u << location;
    gl.VertexAttribPointer(location, size, type, normalise, static_cast<GLsizei>(stride), reinterpret_cast<void*>(at));
    at += bytes;
  };
  if (format & GFX_VERTEX_SCREEN_POSITION) pointer(0, 4, GL_FLOAT, GL_FALSE, 16);
  else pointer(0, 3, GL_FLOAT, GL_FALSE, 12);
  if (format & GFX_VERTEX_NORMAL) pointer(1, 3, GL_FLOAT, GL_FALSE, 12);
  // Colours are 0xAARRGGBB words: blue, green, red, alpha in memory; the vertex program puts
  // them in order (a reordering attribute format would make some drivers copy every buffer).
  if (format & GFX_VERTEX_DIFFUSE) pointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, 4);
  if (format & GFX_VERTEX_SPECULAR) pointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, 4);
  const uint32_t texcoords = (format >> GFX_VERTEX_TEXTURE_COUNT_SHIFT) & 0xF;
  for (uint32_t i = 0; i < texcoords && i < GFX_PROGRAM_TEXCOORDS; ++i) pointer(4 + i, 2, GL_FLOAT, GL_FALSE, 8);
  // Attributes the format lacks read their generic values (set when the device was made).
  for (uint32_t changed = enabled ^ enabledAttributes, location = 0; changed != 0; changed >>= 1, ++location) {
    // Only locations whose bit differs are switched. Going from position and normal (binary 00011)
    // to position, diffuse and one coordinate pair (10101) gives 10110: location 1 goes off, 2 and
    // 4 go on.
    if ((changed & 1) == 0) continue;
    if (enabled & (1u << location)) gl.EnableVertexAttribArray(location);
    else gl.DisableVertexAttribArray(location);
  }
  enabledAttributes = enabled;
}

GfxResult GfxDeviceState::Draw(GfxPrimitive type, uint32_t primitives, GLuint buffer, uintptr_t offset,
                               uint32_t stride, uint32_t first, uint32_t available) {
  GLenum mode;
  uint32_t vertices;
  if (!inScene || primitives == 0 || primitives > 0x1000000 || !PrimitiveToGl(type, primitives, &mode, &vertices)) {
    return GFX_INVALID_CALL;
  }
  const uint32_t size = GfxVertexSize(vertexFormat);
  // Testing first against available before subtracting keeps the difference from wrapping. With
  // 100 vertices available and first at 98, a single triangle is refused because only 2 remain.
  if (size == 0 || stride < size || first > available || vertices > available - first) return GFX_INVALID_CALL;
  BindTarget();
  ApplyFixed();
  GfxProgram* p = SelectProgram();
  if (p == nullptr) return GFX_FAIL;
  // The program has to be current before its uniforms are uploaded, since the glUniform calls
  // write to the program in use.
  UseProgram(p->name);
  UploadUniforms(p);
  BindStageTextures(*p);
  SetupAttributes(buffer, offset, stride, vertexFormat);
  // With rasterising off, the state work above still happens and the draw is still counted; only
  // the GL draw itself is left out.
  if (rasterising) gl.DrawArrays(mode, static_cast<GLint>(first), static_cast<GLsizei>(vertices));
  ++draws;
  return GFX_OK;
}

}  // namespace host
