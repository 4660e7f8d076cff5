/*
 * Turns 2D records, glyph quads and particles into vertices and commands in the draw layers. For
 * tiles, sprites and polygons, Begin2D picks the layer from the OT type and adds a command with
 * its state block; then the vertices are written, and EndRun adds a run over those written since
 * the handle noted beforehand. That order matters, since a run joins the layer's current command.
 * Glyphs and particles use fixed layers and open their runs after a lead-in of vertices instead.
 * Particle positions arrive through one shared slot, which the next particle draw empties.
 */
#include "gs/GsPrim.h"

#include "gs/GsDevice.h"
#include "gs/GsLayer.h"
#include "gs/GsState.h"
#include "low/GraphCVram.h"

#include <cstddef>

namespace {

const float* gParticleSlot = nullptr;

// Pixels of the 512 x 224 screen the records are laid out for to pixels of the render size.
float MapX(float pixels, float width) { return pixels * width / 512.0f; }
float MapY(float pixels, float height) { return pixels * height / 224.0f; }
float MapX(float pixels) { return MapX(pixels, Gs_GetRenderWidth()); }
float MapY(float pixels) { return MapY(pixels, Gs_GetRenderHeight()); }
// 12.4 fixed point to float: 40 becomes 2.5.
float Fixed(int16_t v) { return static_cast<float>(v) / 16.0f; }
// The console's larger depth is nearer.
float Depth(uint32_t z) { return static_cast<float>(0x7FFFFF - (z & 0x7FFFFF)) * 1.1920930e-7f; }

// RGBA with red in the low byte to 0xAARRGGBB.
uint32_t Argb(uint32_t rgba) {
  // Alpha and green stay in place while red and blue change places: 0x80112233 becomes 0x80332211.
  return (rgba & 0xFF000000u) | ((rgba & 0xFF) << 16) | (rgba & 0xFF00) | ((rgba >> 16) & 0xFF);
}

uint32_t ArgbHalved(uint32_t rgba) {
  const uint32_t c = Argb(rgba);
  // The mask drops the bit that the shift carries from one channel into the next; alpha is not
  // halved. Example: 0xFFFF4080 becomes 0xFF7F2040.
  return (c & 0xFF000000u) | ((c >> 1) & 0x007F7F7Fu);
}

// The size is a divisor for texel coordinates, so a missing texture or a width of 0 counts as 1.
float TextureWidth(const SVramTex* t) { return t != nullptr && t->width > 0 ? static_cast<float>(t->width) : 1.0f; }
float TextureHeight(const SVramTex* t) { return t != nullptr && t->height > 0 ? static_cast<float>(t->height) : 1.0f; }

// The state block of the 2D operations, by OT type and alpha mode.
GsStateBlock* Make2DState(const GsPrimParams* params, uint32_t primitive) {
  GsStateBlock* b = Gs_NewStateBlock();
  if (b == nullptr) return nullptr;
  // Type 1 keeps these values: of the types 0 to 5 it is the only one that leaves depthWrite at 0.
  b->depthWritePart = 1;
  b->depthWrite = 0;
  b->depthTestPart = 1;
  b->depthTest = (1u << 16) | (3u << 17);
  b->primitivePart = 1;
  b->primitive = primitive;
  switch (params->otType) {
    case 0: b->depthTest = (1u << 16) | (2u << 17); b->depthWrite = 1; break;
    case 2: b->depthWrite = 1; break;
    case 3: b->depthWrite = 1; b->primitive |= 0x10; break;
    case 4:
    case 5: b->depthWrite = 1; b->depthTest = 0; break;
    default: break;
  }
  // Bit 0x40 of the primitive follows the alpha mode, whatever the caller passed in: cleared for
  // mode 0, set for the others.
  switch (params->alphaMode) {
    // No blending: drawn opaque. Leaving the blend of the command before would draw such a
    // primitive subtractively after the shadow pass, which leaves its blend behind.
    case 0: b->blendPart = 1; b->blend = '*'; b->primitive &= ~0x40u; break;
    case 2: b->blendPart = 1; b->blend = 'H'; b->primitive |= 0x40; break;
    case 3: b->blendPart = 1; b->blend = 'B'; b->primitive |= 0x40; break;
    default: b->blendPart = 1; b->blend = 'D'; b->primitive |= 0x40; break;
  }
  return b;
}

bool Begin2D(const GsPrimParams* params, uint32_t primitive, GsTextureKey texture, int* layer) {
  if (params == nullptr) return false;
  *layer = Gs_LayerOfOtType(params->otType);
  // A type without a layer gives GS_LAYER_NONE, which lies above the last layer, so nothing is
  // queued for it.
  if (*layer > GS_LAYER_LAST) return false;
  GsDrawDesc desc{};
  desc.sortKey = params->otLevel;
  desc.textureKey = texture;
  desc.stateBlock = Make2DState(params, primitive);
  // The last argument is 0 here, and the runs of these commands start at their first vertex and
  // count all of them. Glyphs and particles pass 1 and start their runs past the lead-in.
  return Gs_AddCommand(*layer, &desc, 0, 0) != nullptr;
}

// A screen vertex: w 1, no second colour.
GsVertexScreen ScreenVertex(float x, float y, float z, uint32_t colour, float u, float v) {
  return GsVertexScreen{x, y, z, 1.0f, colour, 0, u, v};
}

bool PutScreen(float x, float y, float z, uint32_t colour, float u, float v) {
  auto* p = static_cast<GsVertexScreen*>(Gs_NewVertex(GS_VERTEX_SCREEN));
  if (p == nullptr) return false;
  *p = ScreenVertex(x, y, z, colour, u, v);
  return true;
}

// Screen vertices written side by side, taken from the store a span at a time for a primitive of
// a known count (a vertex each Put, never more than were asked for).
class ScreenSpan {
 public:
  explicit ScreenSpan(uint32_t wanted) : mLeft(wanted) {}
  bool Put(float x, float y, float z, uint32_t colour, float u, float v) {
    // The store may give fewer vertices than asked for; when that span is used up, the next Put
    // asks for the rest. Callers must stop at the first false, because mAt is then null while mEnd
    // may still hold the end of an earlier span.
    if (mAt == mEnd) {
      uint32_t got = 0;
      mAt = mLeft != 0 ? static_cast<GsVertexScreen*>(Gs_NewVertices(GS_VERTEX_SCREEN, mLeft, &got)) : nullptr;
      if (mAt == nullptr) return false;
      mEnd = mAt + got;
    }
    *mAt++ = ScreenVertex(x, y, z, colour, u, v);
    --mLeft;
    return true;
  }

 private:
  uint32_t mLeft;
  GsVertexScreen* mAt = nullptr;
  GsVertexScreen* mEnd = nullptr;
};

// Adds one run of the screen vertices written since first.
void EndRun(int layer, uint32_t first) {
  // The count comes from the handles, not from what the caller wanted, so a store that ran out
  // gives a shorter run. Handles advance by 4 a vertex: four corners move the handle by 16, and 16
  // >> 2 is 4. With nothing written no run is added.
  const uint32_t next = Gs_NextVertexHandle(GS_VERTEX_SCREEN);
  if (next > first) Gs_AddVertexRun(layer, first, (next - first) >> 2);
}

}  // namespace

int Gs_LayerOfOtType(int32_t otType) {
  // Glyph quads go to layer 23, between types 4 and 5, and particles to layer 15, between types 1
  // and 2.
  static const int LAYERS[6] = {8, 14, 16, 19, 22, 24};
  return otType >= 0 && otType < 6 ? LAYERS[otType] : GS_LAYER_NONE;
}

void Gs_DrawTile(const GsTileRecord* tile, const GsPrimParams* params, uint32_t primitive) {
  int layer;
  if (tile == nullptr || !Begin2D(params, primitive, 0, &layer)) return;
  const float x0 = MapX(Fixed(tile->x));
  const float y0 = MapY(Fixed(tile->y));
  // The size is in whole pixels, unlike the 12.4 position. At a render width of 1024, x = 160 is
  // pixel 10 and maps to 20; a width of 32 maps to 64, so the right edge is 84.
  const float x1 = x0 + MapX(tile->width);
  const float y1 = y0 + MapY(tile->height);
  const float z = Depth(tile->z);
  const uint32_t c = Argb(tile->colour);
  const uint32_t first = Gs_NextVertexHandle(GS_VERTEX_SCREEN);
  PutScreen(x0, y0, z, c, 0, 0);
  PutScreen(x0, y1, z, c, 0, 0);
  PutScreen(x1, y0, z, c, 0, 0);
  PutScreen(x1, y1, z, c, 0, 0);
  EndRun(layer, first);
}

void Gs_DrawSprite(const GsSpriteRecord* sprite, const GsPrimParams* params, uint32_t primitive) {
  int layer;
  // The null test must come first, as the texture is read from the record in the same condition.
  // The texture's address serves as its key.
  if (sprite == nullptr || !Begin2D(params, primitive, reinterpret_cast<GsTextureKey>(sprite->texture), &layer)) return;
  const float tw = TextureWidth(sprite->texture);
  const float th = TextureHeight(sprite->texture);
  const float x0 = MapX(Fixed(sprite->x0));
  const float y0 = MapY(Fixed(sprite->y0));
  const float x1 = MapX(Fixed(sprite->x1));
  const float y1 = MapY(Fixed(sprite->y1));
  // Texel coordinates become fractions of the texture: u0 = 512 is texel 32, which is 0.5 on a
  // texture 64 wide.
  const float u0 = Fixed(sprite->u0) / tw;
  const float v0 = Fixed(sprite->v0) / th;
  const float u1 = Fixed(sprite->u1) / tw;
  const float v1 = Fixed(sprite->v1) / th;
  // The first corner's depth is used for all four vertices; z1 is not read.
  const float z = Depth(sprite->z0);
  const uint32_t c = Argb(sprite->colour);
  const uint32_t first = Gs_NextVertexHandle(GS_VERTEX_SCREEN);
  PutScreen(x0, y0, z, c, u0, v0);
  PutScreen(x0, y1, z, c, u0, v1);
  PutScreen(x1, y0, z, c, u1, v0);
  PutScreen(x1, y1, z, c, u1, v1);
  EndRun(layer, first);
}

void Gs_DrawPolygonTex(const GsPolyTexVertex* vertices, uint32_t count, const GsPrimParams* params,
                       uint32_t primitive) {
  int layer;
  // params is tested here as well as in Begin2D because its texture is read to make the call.
  if (vertices == nullptr || count == 0 || params == nullptr ||
      !Begin2D(params, primitive, reinterpret_cast<GsTextureKey>(params->texture), &layer)) {
    return;
  }
  const float tw = TextureWidth(params->texture);
  const float th = TextureHeight(params->texture);
  const float width = Gs_GetRenderWidth();
  const float height = Gs_GetRenderHeight();
  // Noted before the span takes any vertices. The span asks only for as many as are still to be
  // written, so the handles EndRun compares match the vertices filled in.
  const uint32_t first = Gs_NextVertexHandle(GS_VERTEX_SCREEN);
  ScreenSpan span(count);
  for (uint32_t i = 0; i < count; ++i) {
    const GsPolyTexVertex& v = vertices[i];
    if (!span.Put(MapX(Fixed(v.x), width), MapY(Fixed(v.y), height), Depth(v.z), Argb(v.colour), Fixed(v.u) / tw,
                  Fixed(v.v) / th)) {
      break;
    }
  }
  EndRun(layer, first);
}

void Gs_DrawPolygon(const GsPolygonRecord* polygon, uint32_t count, const GsPrimParams* params, uint32_t primitive) {
  int layer;
  if (polygon == nullptr || polygon->vertices == nullptr || count == 0 || !Begin2D(params, primitive, 0, &layer)) return;
  // Never more vertices than the record holds.
  if (count > polygon->count) count = polygon->count;
  const float width = Gs_GetRenderWidth();
  const float height = Gs_GetRenderHeight();
  const uint32_t first = Gs_NextVertexHandle(GS_VERTEX_SCREEN);
  ScreenSpan span(count);
  for (uint32_t i = 0; i < count; ++i) {
    const GsPolyVertex& v = polygon->vertices[i];
    const float x = Fixed(v.x);
    const float y = Fixed(v.y);
    // OT type 3 samples the frame copy at the polygon's own screen place.
    const uint32_t colour = params->otType == 3 ? 0x80808080u : Argb(v.colour);
    // The texture coordinates are the position as a fraction of the 512 x 224 screen, so they do
    // not depend on the render size: x = 256 gives u = 0.5.
    if (!span.Put(MapX(x, width), MapY(y, height), Depth(v.z), colour, x / 512.0f, y / 224.0f)) break;
  }
  EndRun(layer, first);
}

void Gs_DrawGlyphQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                      GsTextureKey texture, uint32_t colour) {
  const float w = Gs_GetRenderWidth();
  const float h = Gs_GetRenderHeight();
  // Positions run from -1 to 1 across the screen: at a width of 640, x0 = -0.5 becomes 0.5 * 640 /
  // 2 = 160. The colour is used as passed, with no swap of red and blue.
  const float sx0 = (x0 + 1.0f) * w / 2.0f;
  const float sx1 = (x1 + 1.0f) * w / 2.0f;
  const float sy0 = (y0 + 1.0f) * h / 2.0f;
  const float sy1 = (y1 + 1.0f) * h / 2.0f;
  GsStateBlock* b = Gs_NewStateBlock();
  if (b == nullptr) return;
  b->depthWritePart = b->depthTestPart = b->primitivePart = b->blendPart = 1;
  b->depthWrite = 1;
  b->depthTest = 0;
  b->primitive = 0x54;
  b->blend = 'D';
  GsDrawDesc desc{};
  desc.textureKey = texture;
  desc.stateBlock = b;
  if (Gs_AddCommand(23, &desc, 0, 1) == nullptr) return;
  PutScreen(sx0, sy0, 0, colour, u0, v0);
  PutScreen(sx1, sy0, 0, colour, u1, v0);
  // Must be read between the second and third vertex: the run starts at the third and counts only
  // the two after the lead-in.
  const uint32_t third = Gs_NextVertexHandle(GS_VERTEX_SCREEN);
  PutScreen(sx0, sy1, 0, colour, u0, v1);
  PutScreen(sx1, sy1, 0, colour, u1, v1);
  // The lead-in of two adds the first two vertices: one quad.
  Gs_AddVertexRun(23, third, 2);
}

// Keeps the pointer, not a copy, so the array must stay valid until the next Gs_DrawParticles. It
// holds three floats a vertex, primitive after primitive.
void Gs_SetParticleVertices(const float* positions) { gParticleSlot = positions; }

void Gs_DrawParticles(const GsParticleDesc* desc) {
  const float* positions = gParticleSlot;
  // Emptied before any check, so one set of positions is used by one call at most, even when that
  // call draws nothing.
  gParticleSlot = nullptr;
  if (positions == nullptr || desc == nullptr) return;
  const uint32_t per = desc->verticesPerPrimitive;
  if (per < 2 || per > 4) return;
  // The world matrix and the camera are set before the matrix block is taken for the command.
  Gs_SetWorldMatrix(desc->matrix);
  Gs_SetCamera();
  GsMatrixBlock* matrices = Gs_TakeMatrixBlock();
  GsStateBlock* b = Gs_NewStateBlock();
  if (b == nullptr) return;
  b->depthWritePart = b->depthTestPart = b->primitivePart = b->blendPart = 1;
  b->depthWrite = 1;
  b->depthTest = (1u << 16) | (2u << 17);
  const uint32_t kind = per == 2 ? 1 : per == 3 ? 3 : 4;
  // The vertex count decides the low three bits and the rest is kept: 0x53 with four vertices
  // becomes 0x54.
  b->primitive = (desc->primitive & ~7u) | kind;
  b->blend = desc->blend;
  GsDrawDesc d{};
  d.textureKey = desc->texture;
  d.stateBlock = b;
  d.matrixBlock = matrices;
  if (Gs_AddCommand(15, &d, 0, 1) == nullptr) return;
  // The vertices that come before the run's first handle: one for lines, two for triangles and
  // quads.
  const uint32_t leadIn = per == 2 ? 1 : 2;
  uint32_t runFirst = 0;
  uint32_t written = 0;
  for (uint32_t p = 0; p < desc->primitiveCount; ++p) {
    for (uint32_t i = 0; i < per; ++i) {
      auto* v = static_cast<GsVertexWorld*>(Gs_NewVertex(GS_VERTEX_WORLD));
      if (v == nullptr) continue;  // a vertex that cannot be had is skipped
      // Three floats a vertex: for quads, corner 1 of primitive 2 starts at float (2 * 4 + 1) * 3
      // = 27. Colours and texture coordinates go by corner alone, so the primitives share them.
      const float* at = positions + (size_t{p} * per + i) * 3;
      *v = GsVertexWorld{at[0], at[1], at[2], ArgbHalved(desc->colours[i]), desc->u[i], desc->v[i]};
      ++written;
      // Each quad gets its own run from its third vertex, which keeps neighbouring quads from
      // joining into one strip.
      if (per == 4 && i == 2) runFirst = Gs_LastVertexHandle(GS_VERTEX_WORLD);
      // Lines and triangles share one run, opened at the last vertex of the first primitive.
      if (per != 4 && p == 0 && i == per - 1) runFirst = Gs_LastVertexHandle(GS_VERTEX_WORLD);
    }
    if (per == 4 && runFirst != 0) {
      Gs_AddVertexRun(15, runFirst, 2);
      // 0 stands for no handle, so a quad whose third vertex could not be had does not reuse the
      // run of the quad before.
      runFirst = 0;
    }
  }
  // Ten triangles write 30 vertices; less the lead-in of two, the run counts 28.
  if (per != 4 && written > leadIn) Gs_AddVertexRun(15, runFirst, written - leadIn);
}
