#pragma once
// Flat primitives: tiles and sprites of the screens, full-screen fills, gradient rectangles,
// circles, rotated sprites, camera-facing 3D sprites, polygons in screen and in world space, and
// lines. Callers fill a parameter set through the setters, then call a draw operation. Each
// draw builds its primitive record in the packet buffer, hands that record to the Gs_ 2D
// operations (which queue it in the draw layer of its OT type) and, except sprites, links it
// into the packet OT list of its OT type.
//
// 2D positions are screen pixels of the drawing area (512 x 256, (0, 0) at the top left); the
// records keep them in 12.4 fixed point. Colours are RGBA with red in the low byte, 0x80 full.
// Every draw returns 0 when nothing was drawn.
#include <cstdint>

#include "low/Vu0.h"

struct SVramTex;
class CView;

// The parameter set. Pointers name the caller's data, which must stay valid until the draw
// returns.
struct SDrawPrimParam {
  const float* scale = nullptr;          // x and y scale of a 3D sprite
  const FMATRIX* matrix = nullptr;       // world matrix of 3D polygons (null: the view's alone)
  const void* xyz = nullptr;             // 2D: four 32-bit words a vertex (x, y, z, -); 3D: FVECTORs
  const int32_t* offset = nullptr;       // x, y, z added to every 2D vertex
  const int32_t* pivot = nullptr;        // x, y, z: rotation centre of a rotated sprite from its corner
  const float* size3D = nullptr;         // width, height, pivot x, pivot y of a 3D sprite (scaled)
  const uint32_t* rgbaArray = nullptr;   // one colour a vertex
  uint32_t rgba = 0;                     // colour of tiles, sprites and lines
  const int16_t* size = nullptr;         // width and height of a tile or rotated sprite, pixels
  // u0, v0, u1, v1: 1/16 texel for sprites, whole texels for rotated and 3D sprites; textured
  // polygons take one (u, v) pair in 1/16 texel a vertex.
  const int16_t* uvRect = nullptr;
  float rotate = 0.0f;                   // radians
  const SVramTex* texture = nullptr;
  int32_t otType = 0;                    // packet OT list 0-5; 2 also sorts 3D primitives by depth
  uint16_t otLevel = 0;
  uint16_t vertexNum = 0;                // vertices of a polygon, lines of a line list
  const FVECTOR* fogPos = nullptr;       // world position whose fog applies to 3D primitives
  uint8_t alphaMode = 0;                 // 0 no blending; else the alpha table index (low 4 bits)
  float alphaRate = 0.0f;                // factor of every vertex alpha of depth-sorted 3D polygons
  float zOffset = 0.0f;                  // view-space depth taken from a 3D sprite's centre
};

// A rectangle of DrawTileRect.
struct SDrawPrimRect {
  int32_t x;
  int32_t y;
  uint32_t depth;
  int32_t width;
  int32_t height;
  uint32_t colour;
};

constexpr int DRAW_PRIM_ICON_COUNT = 23;
// A polygon record counts its vertices in one byte.
constexpr int DRAW_PRIM_POLYGON_VERTICES_MAX = 255;

class CDrawPrim {
 public:
  constexpr CDrawPrim() = default;

  void SetScale(const float* scale) { mParam.scale = scale; }
  void SetMatrix(const FMATRIX* matrix) { mParam.matrix = matrix; }
  void SetXyz(const void* xyz) { mParam.xyz = xyz; }
  void SetOffset(const int32_t* offset) { mParam.offset = offset; }
  void SetPivot(const int32_t* pivot) { mParam.pivot = pivot; }
  void SetRgbaArray(const uint32_t* colours) { mParam.rgbaArray = colours; }
  void SetRgba(uint32_t rgba) { mParam.rgba = rgba; }
  void SetSize(const int16_t* size) { mParam.size = size; }
  void SetUvRect(const int16_t* uv) { mParam.uvRect = uv; }
  void SetRotate(float angle) { mParam.rotate = angle; }
  void SetTexture(const SVramTex* texture) { mParam.texture = texture; }
  void SetOtType(int32_t type) { mParam.otType = type; }
  void SetOtLevel(uint16_t level) { mParam.otLevel = level; }
  void SetVertexNum(uint16_t count) { mParam.vertexNum = count; }
  void SetFogPos(const FVECTOR* position) { mParam.fogPos = position; }
  void SetAlphaMode(uint8_t mode) { mParam.alphaMode = mode; }
  void SetAlphaRate(float rate) { mParam.alphaRate = rate; }
  void SetZOffset(float offset) { mParam.zOffset = offset; }

  // Each takes another parameter set in place of the instance's own (null: the instance's).
  int DrawTile(const SDrawPrimParam* param = nullptr);
  int DrawSprite(const SDrawPrimParam* param = nullptr);
  // Vertex-count vertices; return how many were drawn (a polygon that does not fit the packet
  // buffer is cut to what fits, when at least three vertices do).
  int DrawPolygonTex(const SDrawPrimParam* param = nullptr);
  int DrawPolygonTexGouraud(const SDrawPrimParam* param = nullptr);
  int DrawPolygon(const SDrawPrimParam* param = nullptr);
  int DrawFan(const SDrawPrimParam* param = nullptr);
  // Builds and links one line record a vertex pair; nothing is drawn on this platform (each line
  // is reported). Returns the lines built.
  int DrawLines(const SDrawPrimParam* param = nullptr);
  int DrawRotSprite(const SDrawPrimParam* param = nullptr);
  int DrawSprite3D(const SDrawPrimParam* param = nullptr);
  // The same quad in its colour alone, no texture bound (the uv rectangle is not read).
  int DrawSprite3DNoTex(const SDrawPrimParam* param = nullptr);
  int DrawPolygon3D(const SDrawPrimParam* param = nullptr);
  int DrawPolygon3DNoTex(const SDrawPrimParam* param = nullptr);

  // Convenience operations drawn by the global instance.
  static int FillScreen(uint32_t colour, uint32_t depth);
  static int DrawBoxSprite(int x, int y, uint32_t depth, int width, int height, uint32_t colour,
                           const SVramTex* texture);
  static int DrawTileRect(const SDrawPrimRect* rect);
  // x and width are in a 640-pixel-wide layout; the colours go to the corners (x, y), (x, y + h),
  // (x + w, y), (x + w, y + h).
  static int DrawGradientRect(int x, int y, uint32_t depth, int width, int height, const uint32_t colours[4],
                              int otType);
  // The same flat box, drawn with the alpha mode in the screens' OT type.
  static int DrawBox(int x, int y, uint32_t depth, int width, int height, const uint32_t colours[4], int alphaMode);
  static int DrawCircle(int x, int y, uint32_t depth, int radius, uint32_t colour, int alphaMode);
  // An icon of the font texture; returns the icon's width in texels (also when not drawn), 0 for
  // an index outside 0..22.
  static int DrawFontIcon(int x, int y, int width, int height, int alpha, const SVramTex* texture, int icon,
                          uint32_t depth);

  // The depth-buffer precision of the draw environment (16, 24 or 32), read once; -1 (reported)
  // while the environment has no display mode.
  int GetDepthBits();

  SDrawPrimParam mParam;

 private:
  // Where a polygon's vertices come from.
  struct PolySource {
    const int32_t* xyz;        // four words a vertex
    const int32_t* offset;     // or null
    const uint32_t* colours;   // one a vertex, or null for `colour`
    uint32_t colour;
    const int16_t* uv;         // one (u, v) pair a vertex, textured polygons only
  };
  enum PolyKind { POLY_GOURAUD, POLY_FAN, POLY_TEX, POLY_TEX_GOURAUD };

  int BuildPolygon(const SDrawPrimParam& p, int count, const PolySource& source, PolyKind kind);
  // A box whose x and width are in a 640-pixel-wide layout, corners (x, y), (x, y + h), (x + w, y),
  // (x + w, y + h).
  static int DrawRect640(int x, int y, uint32_t depth, int width, int height, const uint32_t colours[4], int otType,
                         int alphaMode);
  int BuildSprite(const SDrawPrimParam& p, const int32_t* corners);
  int Draw3D(const SDrawPrimParam& p, const CView& view, bool textured);
  int Sprite3D(const SDrawPrimParam& p, const CView& view, bool textured);
  // Looks the fog position up and makes fog pending (or not) for the next primitive.
  void LookUpFog(const SDrawPrimParam& p);

  int32_t mDepthBits = -1;
  uint8_t mFog = 0;  // the fog byte of the last look-up
};

extern CDrawPrim gDrawPrim;
