/*
 * Turns draw parameters into primitive records in the packet buffer and hands tiles, sprites and
 * polygons to the Gs_ layer. 3D input is first projected with the current view and then takes the
 * same path as a 2D polygon through BuildPolygon. Fog and alpha rate travel beside the parameters
 * as one-shot flags in gGraphPacketOneShot, so they must be set right before the record that is to
 * take them. The convenience functions at the end fill a parameter block on the stack and draw
 * through gDrawPrim.
 */
#include "high/screen/CDrawPrim.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "gs/GsPrim.h"
#include "gs/GsReport.h"
#include "high/screen/CFog.h"
#include "high/text/CFont.h"
#include "high/work/CView.h"
#include "high/screen/LetterBox.h"
#include "low/GraphArena.h"
#include "low/GraphEnv.h"
#include "low/GraphPacket.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

// constinit makes the instance ready before any dynamic initialiser runs.
constinit CDrawPrim gDrawPrim{};

// The tile record is handed to the Gs_ layer as it lies in the packet buffer.
static_assert(sizeof(GsTileRecord) == 28 && offsetof(GsTileRecord, colour) == 12 && offsetof(GsTileRecord, x) == 16 &&
              offsetof(GsTileRecord, z) == 20 && offsetof(GsTileRecord, width) == 24);
// BuildPolygon writes vertices at byte offsets and then passes them on as these structs, so sizes
// and offsets have to agree.
static_assert(sizeof(GsPolyVertex) == 16 && sizeof(GsPolyTexVertex) == 20);

namespace {

constexpr const char* kSource = "high/CDrawPrim";

// Record sizes.
constexpr uint32_t kTileBytes = 28;
// Ends with the last field: BuildSprite writes its final two bytes at offset 42.
constexpr uint32_t kSpriteBytes = 44;
constexpr uint32_t kLineBytes = 36;
// The 12 bytes of WriteHead plus vertex address and count; the textured head adds a texture
// reference.
constexpr uint32_t kPolyHead = 20;
constexpr uint32_t kPolyTexHead = 24;

// Control word: attribute bits 0-6, alpha mode 8-11, fog table index 12-13, converter 14-19,
// quadwords 20-27.
enum : uint32_t {
  ATTR_GOURAUD = 0x01,
  ATTR_TEXTURED = 0x02,
  ATTR_FOG = 0x04,
  ATTR_ALPHA = 0x08,
  ATTR_UV = 0x20,
};

// The PRIM values handed to the Gs_ layer.
constexpr uint32_t kPrimTile = 0x44;
constexpr uint32_t kPrimSprite = 0x54;
constexpr uint32_t kPrimFan = 0x45;
constexpr uint32_t kPrimGouraud = 0x4C;
constexpr uint32_t kPrimTex = 0x54;
constexpr uint32_t kPrimTexGouraud = 0x5C;

// Texture rectangles of the font texture's icons (u0, v0, u1, v1 in texels).
constexpr uint8_t kIcons[DRAW_PRIM_ICON_COUNT][4] = {
    {0, 0, 20, 20},    {20, 0, 40, 20},   {40, 0, 60, 20},   {60, 0, 80, 20},  {0, 20, 20, 40},   {20, 20, 40, 40},
    {40, 20, 60, 40},  {0, 40, 20, 60},   {20, 40, 40, 60},  {40, 40, 60, 60}, {80, 20, 100, 40}, {60, 20, 80, 40},
    {60, 40, 80, 60},  {100, 20, 120, 40}, {0, 60, 40, 80},  {40, 60, 80, 80}, {0, 0, 20, 20},    {0, 0, 20, 20},
    {0, 0, 20, 20},    {80, 0, 100, 20},  {100, 0, 120, 20}, {0, 80, 20, 100}, {0, 100, 20, 120},
};

// Control(9, 3, 0) gives 0x324000: 9 << 14 is 0x24000 and 3 << 20 is 0x300000. The quadword count
// is cut to eight bits, but the converter is not masked and must stay below 64.
uint32_t Control(uint32_t converter, uint32_t quadwords, uint32_t attributes) {
  return attributes | converter << 14 | (quadwords & 0xFF) << 20;
}

// Mode 1 gives 0x108, the attribute bit plus the mode. Mode 0 sets neither, and only the low four
// bits of a mode are kept.
uint32_t AlphaBits(uint8_t mode) { return mode != 0 ? ATTR_ALPHA | (mode & 0xFu) << 8 : 0; }

// Writes the packet head; takes pending fog into records that carry it.
void WriteHead(uint8_t* record, uint32_t control, bool takesFog) {
  uint32_t fogColour = 0;
  GraphPacketOneShot& shot = gGraphPacketOneShot;
  // Fog goes to a single record: the flag is cleared once taken. A record that takes no fog leaves
  // it pending.
  if (takesFog && shot.fogPending) {
    control |= ATTR_FOG | (shot.fogIndex & 3) << 12;
    fogColour = shot.fogColor & 0xFFFFFF;
    shot.fogPending = false;
  }
  WriteU32LE(record, GRAPH_PACKET_PRIM << 28);
  WriteU32LE(record + 4, control);
  WriteU32LE(record + 8, fogColour);
}

void Link(const SDrawPrimParam& p, void* record) {
  // Type 5 has its own link call, which needs only the level.
  if (p.otType == 5) {
    GraphLinkOtFront(p.otLevel, record);
  } else {
    GraphLinkOt(p.otType, p.otLevel, record);
  }
}

GsPrimParams GsParams(const SDrawPrimParam& p) {
  // Carries just what the Gs_ calls need besides the geometry: ordering, alpha mode and texture
  // pointer.
  return GsPrimParams{p.otType, p.otLevel, p.alphaMode, p.texture};
}

// The 12.4 form of a pixel position.
int16_t Fixed(int32_t pixels) { return static_cast<int16_t>(pixels << 4); }

// Vertex i of a 2D position list, with the offset added.
void Position(const int32_t* xyz, const int32_t* offset, int i, int32_t out[3]) {
  // Positions lie four ints apart, of which the fourth is not read. The offset is three plain
  // ints.
  const int32_t* v = xyz + i * 4;
  out[0] = v[0] + (offset != nullptr ? offset[0] : 0);
  out[1] = v[1] + (offset != nullptr ? offset[1] : 0);
  out[2] = v[2] + (offset != nullptr ? offset[2] : 0);
}

// The four corners' (u, v) of a texel rectangle, in 1/16 texel: (u0, v0), (u0, v1), (u1, v0),
// (u1, v1).
void CornerUv(const int16_t* rect, int16_t uv[8]) {
  // The order matches the corner order of the four-vertex polygons built below, so each corner
  // meets its own texel. A rectangle of (0, 0, 20, 20) gives 0 and 320.
  const auto u0 = static_cast<int16_t>(rect[0] * 16), v0 = static_cast<int16_t>(rect[1] * 16);
  const auto u1 = static_cast<int16_t>(rect[2] * 16), v1 = static_cast<int16_t>(rect[3] * 16);
  const int16_t corners[8] = {u0, v0, u0, v1, u1, v0, u1, v1};
  std::memcpy(uv, corners, sizeof corners);
}

// The rotation about the view axis of the last angle a sprite asked for: most sprites do not
// turn, and take the matrix as it was built.
struct SSpriteRotation {
  float angle;
  FMATRIX rotation;
  bool built;
};
SSpriteRotation sSpriteRotation{};

const FMATRIX& SpriteRotation(float angle) {
  SSpriteRotation& last = sSpriteRotation;
  // Compares the bits of the angle, so a NaN matches itself and does not force a rebuild each
  // time.
  if (!last.built || std::memcmp(&last.angle, &angle, sizeof angle) != 0) {
    Vu0UnitMatrix(&last.rotation);
    Vu0RotMatrixZ(&last.rotation, &last.rotation, angle);
    last.angle = angle;
    last.built = true;
  }
  // The reference points into the one shared cache, so a caller that wants to alter the matrix has
  // to copy it first, as Sprite3D does.
  return last.rotation;
}

// Copies the bytes because the positions arrive as an untyped pointer: the 2D calls read ints from
// it, the 3D calls float vectors.
FVECTOR ReadVector(const void* vectors, int i) {
  FVECTOR v;
  std::memcpy(&v, static_cast<const uint8_t*>(vectors) + i * sizeof(FVECTOR), sizeof v);
  return v;
}

}  // namespace

// The depth format is read once and kept: format 0 gives 16 bits, 1 gives 24 and 2 gives 32. If
// the graphics environment is not ready, -1 is returned without being kept, so a later call asks
// again.
int CDrawPrim::GetDepthBits() {
  if (mDepthBits < 0) {
    if (!KernelAssert(gGraphEnv.initialised != 0 && gGraphEnv.depthFormat >= 0, "FALSE", kSource, 187)) return -1;
    mDepthBits = gGraphEnv.depthFormat * 8 + 16;
  }
  return mDepthBits;
}

void CDrawPrim::LookUpFog(const SDrawPrimParam& p) {
  GraphPacketOneShot& shot = gGraphPacketOneShot;
  // Cleared first, so that fog left over from a draw that built no record cannot reach this one.
  shot.fogPending = false;
  if (p.fogPos == nullptr) return;
  const FVECTOR at{p.fogPos->x, p.fogPos->y, p.fogPos->z, 1.0f};
  const int32_t fog = gFog.CalcFog(&at);
  mFog = static_cast<uint8_t>(fog);
  // At 255 nothing is made pending, and the record goes out without the fog attribute.
  if (fog != 255) {
    shot.fogPending = true;
    shot.fogIndex = 0;
    shot.fogColor = static_cast<uint32_t>(gFog.mColor & 0xFFFFFF);
  }
}

// Without a parameter block the instance's own mParam is used, as in the other draw calls that
// take one. Returns 1 for a tile built, 0 when a position or size is missing or the packet buffer
// is full.
int CDrawPrim::DrawTile(const SDrawPrimParam* param) {
  const SDrawPrimParam& p = param != nullptr ? *param : mParam;
  if (p.xyz == nullptr || p.size == nullptr) return 0;
  auto* record = static_cast<uint8_t*>(GraphAllocPacket(kTileBytes));
  if (record == nullptr) return 0;
  int32_t at[3];
  Position(static_cast<const int32_t*>(p.xyz), p.offset, 0, at);
  WriteHead(record, Control(9, 3, AlphaBits(p.alphaMode)), false);
  WriteU32LE(record + 12, p.rgba);
  // Fixed keeps 16 bits, so pixel positions from -2048 to 2047 survive; 512 becomes 8192. Depth is
  // written whole.
  WriteU16LE(record + 16, static_cast<uint16_t>(Fixed(at[0])));
  WriteU16LE(record + 18, static_cast<uint16_t>(Fixed(at[1])));
  WriteU32LE(record + 20, static_cast<uint32_t>(at[2]));
  WriteU16LE(record + 24, static_cast<uint16_t>(p.size[0]));
  WriteU16LE(record + 26, static_cast<uint16_t>(p.size[1]));
  const GsPrimParams gs = GsParams(p);
  // The record itself serves as the GsTileRecord, which is why its layout is asserted at the top.
  Gs_DrawTile(reinterpret_cast<const GsTileRecord*>(record), &gs, kPrimTile);
  Link(p, record);
  return 1;
}

// corners: x0, y0, z0, x1, y1, z1 after the offset.
int CDrawPrim::BuildSprite(const SDrawPrimParam& p, const int32_t* c) {
  // The sprite record always carries texture coordinates, so a missing rectangle ends the call
  // before any packet memory is taken.
  if (p.uvRect == nullptr) return 0;
  auto* record = static_cast<uint8_t*>(GraphAllocPacket(kSpriteBytes));
  if (record == nullptr) return 0;
  WriteHead(record, Control(24, 5, ATTR_TEXTURED | ATTR_UV | AlphaBits(p.alphaMode)), false);
  WriteU32LE(record + 12, GraphPacketPutRef(p.texture));
  WriteU32LE(record + 16, p.rgba);
  WriteU16LE(record + 20, static_cast<uint16_t>(Fixed(c[0])));
  WriteU16LE(record + 22, static_cast<uint16_t>(Fixed(c[1])));
  WriteU32LE(record + 24, static_cast<uint32_t>(c[2]));
  // Copied as given: a sprite's rectangle is already in 1/16 texel, whereas DrawRotSprite and
  // DrawSprite3D take whole texels and scale them in CornerUv.
  WriteU16LE(record + 28, static_cast<uint16_t>(p.uvRect[0]));
  WriteU16LE(record + 30, static_cast<uint16_t>(p.uvRect[1]));
  WriteU16LE(record + 32, static_cast<uint16_t>(Fixed(c[3])));
  WriteU16LE(record + 34, static_cast<uint16_t>(Fixed(c[4])));
  WriteU32LE(record + 36, static_cast<uint32_t>(c[5]));
  WriteU16LE(record + 40, static_cast<uint16_t>(p.uvRect[2]));
  WriteU16LE(record + 42, static_cast<uint16_t>(p.uvRect[3]));

  // A second copy is needed because the packet holds a 32-bit texture reference, while the Gs_
  // layer gets the pointer. Both have to be kept in step when a field changes.
  GsSpriteRecord sprite{};
  std::memcpy(&sprite.head, record, sizeof sprite.head);
  sprite.texture = p.texture;
  sprite.colour = p.rgba;
  sprite.x0 = Fixed(c[0]);
  sprite.y0 = Fixed(c[1]);
  sprite.z0 = static_cast<uint32_t>(c[2]);
  sprite.u0 = p.uvRect[0];
  sprite.v0 = p.uvRect[1];
  sprite.x1 = Fixed(c[3]);
  sprite.y1 = Fixed(c[4]);
  sprite.z1 = static_cast<uint32_t>(c[5]);
  sprite.u1 = p.uvRect[2];
  sprite.v1 = p.uvRect[3];
  const GsPrimParams gs = GsParams(p);
  Gs_DrawSprite(&sprite, &gs, kPrimSprite);
  return 1;
}

int CDrawPrim::DrawSprite(const SDrawPrimParam* param) {
  const SDrawPrimParam& p = param != nullptr ? *param : mParam;
  if (p.xyz == nullptr) return 0;
  int32_t corners[6];
  const auto* xyz = static_cast<const int32_t*>(p.xyz);
  // Entries 0 and 1 of the position list are opposite corners, and the offset moves both.
  Position(xyz, p.offset, 0, corners);
  Position(xyz, p.offset, 1, corners + 3);
  return BuildSprite(p, corners);
}

// All polygon kinds, 2D and projected, are built here. Returns the number of vertices drawn, which
// may be smaller than asked for, or 0 when nothing was built.
int CDrawPrim::BuildPolygon(const SDrawPrimParam& p, int count, const PolySource& s, PolyKind kind) {
  if (s.xyz == nullptr || count < 3) return 0;
  const bool textured = kind == POLY_TEX || kind == POLY_TEX_GOURAUD;
  if (textured && s.uv == nullptr) return 0;
  if (count > DRAW_PRIM_POLYGON_VERTICES_MAX) count = DRAW_PRIM_POLYGON_VERTICES_MAX;
  const uint32_t head = textured ? kPolyTexHead : kPolyHead;
  const uint32_t per = textured ? sizeof(GsPolyTexVertex) : sizeof(GsPolyVertex);
  void* memory = nullptr;
  // Asks for the whole record first. A null memory means it did not fit, and the return value is
  // then taken as the bytes left.
  const int left = GraphAllocPacketRest(&memory, head + per * static_cast<uint32_t>(count));
  if (memory == nullptr) {
    // Cut to what fits, when three vertices do.
    if (left < static_cast<int>(head + per * 3)) return 0;
    // With 100 bytes left, a textured polygon gets (100 - 24) / 20 = 3 vertices and asks again for
    // 84 bytes. The trailing vertices are the ones dropped.
    count = (left - static_cast<int>(head)) / static_cast<int>(per);
    GraphAllocPacketRest(&memory, head + per * static_cast<uint32_t>(count));
    if (memory == nullptr) return 0;
  }
  auto* record = static_cast<uint8_t*>(memory);
  uint8_t* vertices = record + head;
  const auto n = static_cast<uint32_t>(count);

  uint32_t control = AlphaBits(p.alphaMode);
  switch (kind) {
    // The quadword count depends on the kind: four vertices give 7 without texture and (12 + 9) /
    // 2 = 10 with one, rounded down.
    case POLY_GOURAUD: control |= Control(18, n + 3, ATTR_GOURAUD); break;
    case POLY_FAN: control |= Control(20, n + 3, 0); break;
    case POLY_TEX: control |= Control(17, (3 * n + 9) / 2, ATTR_TEXTURED | ATTR_UV); break;
    case POLY_TEX_GOURAUD: control |= Control(19, (3 * n + 9) / 2, ATTR_GOURAUD | ATTR_TEXTURED | ATTR_UV); break;
  }
  WriteHead(record, control, true);
  // The two heads differ in order as well as size: with a texture the count comes before the
  // vertex address, without one the address comes first.
  if (textured) {
    WriteU32LE(record + 12, GraphPacketPutRef(p.texture));
    WriteU32LE(record + 16, n);
    WriteU32LE(record + 20, GraphAddress(vertices));
  } else {
    WriteU32LE(record + 12, GraphAddress(vertices));
    WriteU32LE(record + 16, n);
  }

  GraphPacketOneShot& shot = gGraphPacketOneShot;
  // Read and cleared together, so the rate applies to this polygon alone.
  const bool rated = shot.alphaRatePending;
  shot.alphaRatePending = false;
  // A rate of 0.5 becomes 128, and an alpha of 0x80 then turns into 128 * 128 >> 8 = 0x40. At 1.0
  // the factor is 256 and alpha is unchanged.
  const uint32_t rate = static_cast<uint32_t>(static_cast<int32_t>(p.alphaRate * 256.0f));
  for (int i = 0; i < count; ++i) {
    uint8_t* v = vertices + static_cast<uint32_t>(i) * per;
    int32_t at[3];
    Position(s.xyz, s.offset, i, at);
    // An array of colours takes precedence; without one all vertices share the single colour.
    uint32_t colour = s.colours != nullptr ? s.colours[i] : s.colour;
    if (rated) colour = (colour & 0xFFFFFF) | ((rate * (colour >> 24) >> 8) & 0xFF) << 24;
    WriteU16LE(v, static_cast<uint16_t>(Fixed(at[0])));
    WriteU16LE(v + 2, static_cast<uint16_t>(Fixed(at[1])));
    WriteU32LE(v + 4, static_cast<uint32_t>(at[2]));
    // The same fog value goes to each vertex. It is whatever the last lookup stored, since a draw
    // without a fog position leaves mFog alone.
    WriteU32LE(v + 8, mFog);
    WriteU32LE(v + 12, colour);
    if (textured) {
      WriteU16LE(v + 16, static_cast<uint16_t>(s.uv[i * 2]));
      WriteU16LE(v + 18, static_cast<uint16_t>(s.uv[i * 2 + 1]));
    }
  }

  const GsPrimParams gs = GsParams(p);
  switch (kind) {
    case POLY_TEX:
    case POLY_TEX_GOURAUD:
      Gs_DrawPolygonTex(reinterpret_cast<const GsPolyTexVertex*>(vertices), n, &gs,
                        kind == POLY_TEX ? kPrimTex : kPrimTexGouraud);
      break;
    default: {
      GsPolygonRecord polygon{};
      // The head is copied from the packet after WriteHead, so that it includes any fog just
      // taken.
      std::memcpy(&polygon.head, record, sizeof polygon.head);
      polygon.vertices = reinterpret_cast<const GsPolyVertex*>(vertices);
      polygon.count = static_cast<uint8_t>(n);
      Gs_DrawPolygon(&polygon, n, &gs, kind == POLY_FAN ? kPrimFan : kPrimGouraud);
      break;
    }
  }
  Link(p, record);
  return count;
}

int CDrawPrim::DrawPolygonTex(const SDrawPrimParam* param) {
  const SDrawPrimParam& p = param != nullptr ? *param : mParam;
  // For polygons uvRect is not a rectangle but a list with one (u, v) pair per vertex, written to
  // the packet unscaled.
  const PolySource s{static_cast<const int32_t*>(p.xyz), p.offset, p.rgbaArray, p.rgba, p.uvRect};
  return BuildPolygon(p, p.vertexNum, s, POLY_TEX);
}

int CDrawPrim::DrawPolygonTexGouraud(const SDrawPrimParam* param) {
  const SDrawPrimParam& p = param != nullptr ? *param : mParam;
  const PolySource s{static_cast<const int32_t*>(p.xyz), p.offset, p.rgbaArray, p.rgba, p.uvRect};
  return BuildPolygon(p, p.vertexNum, s, POLY_TEX_GOURAUD);
}

int CDrawPrim::DrawPolygon(const SDrawPrimParam* param) {
  const SDrawPrimParam& p = param != nullptr ? *param : mParam;
  // Passes no texture coordinates; the untextured kinds do not look at them.
  const PolySource s{static_cast<const int32_t*>(p.xyz), p.offset, p.rgbaArray, p.rgba, nullptr};
  return BuildPolygon(p, p.vertexNum, s, POLY_GOURAUD);
}

int CDrawPrim::DrawFan(const SDrawPrimParam* param) {
  const SDrawPrimParam& p = param != nullptr ? *param : mParam;
  const PolySource s{static_cast<const int32_t*>(p.xyz), p.offset, p.rgbaArray, p.rgba, nullptr};
  // Differs from DrawPolygon only in the kind, which selects another converter and PRIM value for
  // the same vertex layout.
  return BuildPolygon(p, p.vertexNum, s, POLY_FAN);
}

int CDrawPrim::DrawLines(const SDrawPrimParam* param) {
  const SDrawPrimParam& p = param != nullptr ? *param : mParam;
  if (p.xyz == nullptr) return 0;
  const auto* xyz = static_cast<const int32_t*>(p.xyz);
  int built = 0;
  // Here vertexNum counts lines, not vertices: line i uses positions 2i and 2i + 1. When the
  // packet buffer runs out, the loop stops and the lines built so far are returned.
  for (; built < p.vertexNum; ++built) {
    auto* record = static_cast<uint8_t*>(GraphAllocPacket(kLineBytes));
    if (record == nullptr) break;
    int32_t a[3];
    int32_t b[3];
    Position(xyz, p.offset, built * 2, a);
    Position(xyz, p.offset, built * 2 + 1, b);
    WriteHead(record, Control(10, 3, AlphaBits(p.alphaMode)), true);
    WriteU32LE(record + 12, p.rgba);
    WriteU16LE(record + 16, static_cast<uint16_t>(Fixed(a[0])));
    WriteU16LE(record + 18, static_cast<uint16_t>(Fixed(a[1])));
    WriteU32LE(record + 20, static_cast<uint32_t>(a[2]));
    WriteU16LE(record + 24, static_cast<uint16_t>(Fixed(b[0])));
    WriteU16LE(record + 26, static_cast<uint16_t>(Fixed(b[1])));
    WriteU32LE(record + 28, static_cast<uint32_t>(b[2]));
    WriteU32LE(record + 32, mFog);
    Link(p, record);
    Gs_Assert(0, "CDrawPrim; not implemented");
  }
  return built;
}

int CDrawPrim::DrawRotSprite(const SDrawPrimParam* param) {
  const SDrawPrimParam& p = param != nullptr ? *param : mParam;
  if (p.xyz == nullptr || p.size == nullptr || p.pivot == nullptr || p.uvRect == nullptr) return 0;
  // Ratio that makes up for pixels that are not square; a zero pixel aspect falls back to 1, a
  // plain rotation.
  const float r = gGraphEnv.pixelAspect != 0.0f ? gGraphEnv.displayAspect / gGraphEnv.pixelAspect : 1.0f;
  const float c = std::cos(p.rotate);
  const float s = std::sin(p.rotate);
  // The pivot is measured from the sprite's top left corner, so negating it puts the turning point
  // at the origin.
  const float left = static_cast<float>(-p.pivot[0]);
  const float top = static_cast<float>(-p.pivot[1]);
  const float right = left + p.size[0];
  const float bottom = top + p.size[1];
  const float corners[4][2] = {{left, top}, {left, bottom}, {right, top}, {right, bottom}};
  int32_t at[3];
  Position(static_cast<const int32_t*>(p.xyz), p.offset, 0, at);
  int32_t xyz[4][4];
  for (int i = 0; i < 4; ++i) {
    const float x = corners[i][0];
    const float y = corners[i][1];
    // The aspect enters x and y inversely, so a turned sprite keeps its shape on screen and an
    // angle of 0 changes nothing. With r = 2 and a quarter turn, a corner at (10, 0) goes to (0,
    // 20) and one at (0, 20) to (-10, 0).
    xyz[i][0] = static_cast<int32_t>(x * c - y * s / r) + at[0];
    xyz[i][1] = static_cast<int32_t>(x * r * s + y * c) + at[1];
    xyz[i][2] = p.pivot[2] + at[2];
    xyz[i][3] = 0;
  }
  int16_t uv[8];
  CornerUv(p.uvRect, uv);
  // The offset is already in the corners, so passing it again would add it twice.
  const PolySource source{&xyz[0][0], nullptr, nullptr, p.rgba, uv};
  return BuildPolygon(p, 4, source, POLY_TEX) > 0 ? 1 : 0;
}

int CDrawPrim::DrawSprite3D(const SDrawPrimParam* param) {
  const SDrawPrimParam& p = param != nullptr ? *param : mParam;
  const CView* view = CView::GetCurrent();
  // There is nothing to project with when no view is current, so the sprite is dropped.
  if (view == nullptr || p.xyz == nullptr || p.size3D == nullptr || p.uvRect == nullptr) return 0;
  return Sprite3D(p, *view, true);
}

int CDrawPrim::DrawSprite3DNoTex(const SDrawPrimParam* param) {
  const SDrawPrimParam& p = param != nullptr ? *param : mParam;
  const CView* view = CView::GetCurrent();
  if (view == nullptr || p.xyz == nullptr || p.size3D == nullptr) return 0;
  return Sprite3D(p, *view, false);
}

int CDrawPrim::Sprite3D(const SDrawPrimParam& p, const CView& view, bool textured) {
  const float sx = p.scale != nullptr ? p.scale[0] : 1.0f;
  const float sy = p.scale != nullptr ? p.scale[1] : 1.0f;
  // size3D holds width, height and the pivot's x and y, all scaled alike so that the pivot stays
  // at the same spot of the picture.
  const float w = p.size3D[0] * sx;
  const float h = p.size3D[1] * sy;
  const float left = -p.size3D[2] * sx;
  const float top = -p.size3D[3] * sy;

  // Rotation about the view axis, placed at the position in view space.
  const FVECTOR position = ReadVector(p.xyz, 0);
  FVECTOR centre;
  // Only the centre goes through the world-to-view matrix. The corners are laid out around it in
  // view space, so the sprite faces the viewer however the camera turns.
  Vu0ApplyMatrix(&centre, view.GetWorldView(), &position);
  // A copy, because the translation written next must not end up in the cached rotation.
  FMATRIX local = SpriteRotation(p.rotate);
  local.m[3][0] = centre.x;
  local.m[3][1] = centre.y;
  local.m[3][2] = centre.z;
  local.m[3][3] = 1.0f;
  FMATRIX toScreen;
  Vu0MulMatrix(&toScreen, view.GetViewScreen(), &local);

  const FVECTOR points[5] = {
      {left, top, 0.0f, 1.0f},     {left, top + h, 0.0f, 1.0f}, {left + w, top, 0.0f, 1.0f},
      {left + w, top + h, 0.0f, 1.0f}, {0.0f, 0.0f, -p.zOffset, 1.0f},
  };
  IVECTOR screen[5];
  // Any nonzero result drops the whole sprite; it is not clipped.
  if (ProjectPoints(screen, &toScreen, points, 5) != 0) return 0;
  int leftOf = 0, rightOf = 0, above = 0, below = 0;
  for (int i = 0; i < 4; ++i) {
    leftOf += screen[i].x < 0;
    rightOf += screen[i].x > gGraphEnv.width;
    above += screen[i].y < 0;
    below += screen[i].y > gGraphEnv.height;
  }
  // Dropped only when all four corners lie beyond the same edge. A sprite larger than the screen
  // has corners on different sides and stays.
  if (leftOf == 4 || rightOf == 4 || above == 4 || below == 4) return 0;

  int32_t xyz[4][4];
  for (int i = 0; i < 4; ++i) {
    xyz[i][0] = screen[i].x;
    xyz[i][1] = screen[i].y;
    // All corners take the depth of the fifth point, the centre shifted by zOffset, so the sprite
    // is flat in depth and the shift does not alter its size or place on screen.
    xyz[i][2] = screen[4].z;
    xyz[i][3] = 0;
  }
  // The level and the fog lookup work on a copy, as the caller's block is const and may be reused.
  SDrawPrimParam q = p;
  if (p.otType == 2) {
    const int bits = GetDepthBits();
    // Scales the depth down to 13 bits: with 24 bits, 0x800000 >> 11 gives level 4096. Level 1 is
    // the lowest used, also when the depth format is unknown and bits is -1.
    const int32_t level = bits >= 13 ? screen[4].z >> (bits - 13) : 1;
    q.otLevel = static_cast<uint16_t>(level < 1 ? 1 : level);
  }
  int16_t uv[8] = {};
  if (textured) CornerUv(p.uvRect, uv);
  // Comes after the early returns and right before BuildPolygon, which takes the pending fog.
  LookUpFog(q);
  const PolySource source{&xyz[0][0], nullptr, nullptr, p.rgba, textured ? uv : nullptr};
  return BuildPolygon(q, 4, source, textured ? POLY_TEX : POLY_GOURAUD) > 0 ? 1 : 0;
}

int CDrawPrim::DrawPolygon3D(const SDrawPrimParam* param) {
  const SDrawPrimParam& p = param != nullptr ? *param : mParam;
  const CView* view = CView::GetCurrent();
  // Checked here and not left to BuildPolygon, because Draw3D reads the positions and the first
  // projected point before it gets there.
  if (view == nullptr || p.xyz == nullptr || p.uvRect == nullptr || p.vertexNum < 3) return 0;
  return Draw3D(p, *view, true);
}

int CDrawPrim::DrawPolygon3DNoTex(const SDrawPrimParam* param) {
  const SDrawPrimParam& p = param != nullptr ? *param : mParam;
  const CView* view = CView::GetCurrent();
  if (view == nullptr || p.xyz == nullptr || p.vertexNum < 3) return 0;
  return Draw3D(p, *view, false);
}

int CDrawPrim::Draw3D(const SDrawPrimParam& p, const CView& view, bool textured) {
  FMATRIX toScreen;
  // The optional matrix takes the points to world space before the view projects them; without it
  // they count as world positions.
  if (p.matrix != nullptr) {
    Vu0MulMatrix(&toScreen, view.GetWorldScreen(), p.matrix);
  } else {
    Vu0CopyMatrix(&toScreen, view.GetWorldScreen());
  }
  // Has to be cut before the loops, as the arrays below hold no more than this many points.
  const int count = p.vertexNum > DRAW_PRIM_POLYGON_VERTICES_MAX ? DRAW_PRIM_POLYGON_VERTICES_MAX : p.vertexNum;
  FVECTOR points[DRAW_PRIM_POLYGON_VERTICES_MAX];
  for (int i = 0; i < count; ++i) points[i] = ReadVector(p.xyz, i);
  IVECTOR screen[DRAW_PRIM_POLYGON_VERTICES_MAX];
  if (ProjectPointsDepth(screen, &toScreen, points, count) != 0) return 0;
  SDrawPrimParam q = p;
  if (p.otType == 2) {
    // The first vertex alone decides the ordering level of the whole polygon, with 1 as the
    // lowest.
    q.otLevel = static_cast<uint16_t>(screen[0].w < 1 ? 1 : screen[0].w);
    // BuildPolygon takes this flag, so for a 3D polygon alphaRate has an effect only with ordering
    // type 2.
    gGraphPacketOneShot.alphaRatePending = true;
  }
  LookUpFog(q);
  int32_t xyz[DRAW_PRIM_POLYGON_VERTICES_MAX][4];
  for (int i = 0; i < count; ++i) {
    xyz[i][0] = screen[i].x;
    xyz[i][1] = screen[i].y;
    xyz[i][2] = screen[i].z;
    xyz[i][3] = 0;
  }
  // The screen positions are complete, so p.offset is not applied to 3D polygons.
  const PolySource source{&xyz[0][0], nullptr, p.rgbaArray, p.rgba, p.uvRect};
  const int drawn = BuildPolygon(q, count, source, textured ? POLY_TEX_GOURAUD : POLY_GOURAUD);
  return drawn;
}

// ---- convenience operations of the global instance ----

int CDrawPrim::FillScreen(uint32_t colour, uint32_t depth) {
  const int32_t at[4] = {0, 0, static_cast<int32_t>(depth), 0};
  const int16_t size[2] = {512, 256};
  SDrawPrimParam p{};
  p.xyz = at;
  p.size = size;
  // Colour 0 stands for a default, black with an alpha of 0x20. A fully transparent black
  // therefore cannot be asked for.
  p.rgba = colour != 0 ? colour : 0x20000000u;
  p.otType = 4;
  p.otLevel = 0;
  p.alphaMode = 1;
  return gDrawPrim.DrawTile(&p);
}

int CDrawPrim::DrawBoxSprite(int x, int y, uint32_t depth, int width, int height, uint32_t colour,
                             const SVramTex* texture) {
  if (texture == nullptr) return 0;
  const auto z = static_cast<int32_t>(depth);
  // The picture reaches beyond the given box. For x = 100, y = 100, width 230 and height 64, the
  // corners are (62, 88) and (377, 178).
  const int32_t corners[6] = {x - (width + 10) / 24 - 28, y - height / 16 - 8, z,
                              x + width + (width + 10) / 48 + 42, y + height + height / 32 + 12, z};
  // A texture area of 256 by 128 texels in 1/16 texel.
  const int16_t uv[4] = {0, 0, 4096, 2048};
  SDrawPrimParam p{};
  p.uvRect = uv;
  p.rgba = colour;
  p.texture = texture;
  p.otType = 4;
  p.otLevel = 0;
  p.alphaMode = 1;
  // Goes straight to BuildSprite because the corners are final. The pointers into this function's
  // stack are fine, since the values are copied before it returns.
  return gDrawPrim.BuildSprite(p, corners);
}

int CDrawPrim::DrawTileRect(const SDrawPrimRect* rect) {
  if (rect == nullptr) return 0;
  const int32_t at[4] = {rect->x, rect->y, static_cast<int32_t>(rect->depth), 0};
  // Sizes are narrowed to 16 bits, and the tile record holds no more than that.
  const int16_t size[2] = {static_cast<int16_t>(rect->width), static_cast<int16_t>(rect->height)};
  SDrawPrimParam p{};
  p.xyz = at;
  p.size = size;
  p.rgba = rect->colour;
  p.otType = 4;
  p.otLevel = 15;
  p.alphaMode = 1;
  return gDrawPrim.DrawTile(&p);
}

int CDrawPrim::DrawGradientRect(int x, int y, uint32_t depth, int width, int height, const uint32_t colours[4],
                                int otType) {
  return DrawRect640(x, y, depth, width, height, colours, otType, 1);
}

int CDrawPrim::DrawBox(int x, int y, uint32_t depth, int width, int height, const uint32_t colours[4], int alphaMode) {
  return DrawRect640(x, y, depth, width, height, colours, 4, alphaMode);
}

int CDrawPrim::DrawRect640(int x, int y, uint32_t depth, int width, int height, const uint32_t colours[4], int otType,
                           int alphaMode) {
  const int drawWidth = gGraphEnv.width;
  // Only x is scaled from a 640-wide layout; y and height are taken as they are. With a draw width
  // of 512, x = 320 and width = 160 give 256 and 384.
  const int32_t left = x * drawWidth / 640;
  // Scaled from the sum, not from the width alone, so that adjoining boxes round to the same edge
  // and leave no gap.
  const int32_t right = (x + width) * drawWidth / 640;
  const auto z = static_cast<int32_t>(depth);
  // The colours are matched to this order: left top, left bottom, right top, right bottom.
  const int32_t xyz[4][4] = {{left, y, z, 0}, {left, y + height, z, 0}, {right, y, z, 0}, {right, y + height, z, 0}};
  SDrawPrimParam p{};
  p.xyz = xyz;
  p.rgbaArray = colours;
  p.vertexNum = 4;
  p.otType = otType;
  p.otLevel = 0;
  p.alphaMode = static_cast<uint8_t>(alphaMode);
  return gDrawPrim.DrawPolygon(&p);
}

int CDrawPrim::DrawCircle(int x, int y, uint32_t depth, int radius, uint32_t colour, int alphaMode) {
  // One centre and 33 rim points. 32 steps of 11.25 degrees make 360, so the last rim point
  // repeats the first and closes the circle.
  constexpr int kPoints = 34;
  constexpr float kStep = 11.25f * 3.14159265358979f / 180.0f;
  // The radius is meant for 448 lines; with a height of 224 it covers half as many lines
  // vertically.
  const float yScale = static_cast<float>(gGraphEnv.height) / 448.0f;
  // Zeroed so that vertex 0 is the centre and every z is 0; the offset then supplies position and
  // depth.
  int32_t xyz[kPoints][4] = {};
  uint32_t colours[kPoints];
  colours[0] = colour;
  for (int i = 1; i < kPoints; ++i) {
    const float a = static_cast<float>(i - 1) * kStep;
    xyz[i][0] = static_cast<int32_t>(static_cast<float>(radius) * std::cos(a));
    xyz[i][1] = static_cast<int32_t>(static_cast<float>(radius) * std::sin(a) * yScale);
    colours[i] = colour;
  }
  const int32_t offset[3] = {x, y, static_cast<int32_t>(depth)};
  SDrawPrimParam p{};
  p.xyz = xyz;
  p.offset = offset;
  p.rgbaArray = colours;
  p.vertexNum = kPoints;
  p.otType = 3;
  p.otLevel = 15;
  p.alphaMode = static_cast<uint8_t>(alphaMode);
  return gDrawPrim.DrawFan(&p);
}

int CDrawPrim::DrawFontIcon(int x, int y, int width, int height, int alpha, const SVramTex* texture, int icon,
                            uint32_t depth) {
  // An unknown icon draws nothing and has a width of 0.
  if (icon < 0 || icon >= DRAW_PRIM_ICON_COUNT) return 0;
  const uint8_t* r = kIcons[icon];
  // Drawing depends on the font's state but the width is returned either way, so text can be
  // measured without output.
  if (gFont.IsDrawing()) {
    const auto z = static_cast<int32_t>(depth);
    // The height is halved while the width is used in full.
    const int32_t corners[6] = {x, y, z, x + width, y + height / 2, z};
    const int16_t uv[4] = {static_cast<int16_t>(r[0] * 16), static_cast<int16_t>(r[1] * 16),
                           static_cast<int16_t>(r[2] * 16), static_cast<int16_t>(r[3] * 16)};
    SDrawPrimParam p{};
    p.uvRect = uv;
    // Neutral grey with the caller's alpha, of which the low eight bits count: 128 gives
    // 0x80808080.
    p.rgba = 0x808080u | static_cast<uint32_t>(alpha & 0xFF) << 24;
    p.texture = texture;
    p.otType = 4;
    p.otLevel = 15;
    p.alphaMode = 1;
    gDrawPrim.BuildSprite(p, corners);
  }
  // The width comes from the table in texels, not from the width argument: icon 14 gives 40
  // whatever size it is drawn at.
  return r[2] - r[0];
}
