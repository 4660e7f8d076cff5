#pragma once
// 2D primitives, glyph quads and particles queued into the draw layers.
#include <cstdint>

#include "gs/GsTexture.h"

struct SVramTex;

// The primitive records built by the 2D primitives: a packet head, then the primitive. Screen
// positions are 12.4 fixed point; colours are RGBA with red in the low byte.
struct GsPrimHead {
  uint32_t tag;
  uint32_t control;
  uint32_t fogColour;
};

struct GsTileRecord {
  GsPrimHead head;
  uint32_t colour;
  int16_t x, y;
  uint32_t z;
  int16_t width, height;  // pixels
};

struct GsSpriteRecord {
  GsPrimHead head;
  const SVramTex* texture;
  uint32_t colour;
  int16_t x0, y0;
  uint32_t z0;
  int16_t u0, v0;  // 1/16 texel
  int16_t x1, y1;
  uint32_t z1;
  int16_t u1, v1;
};

struct GsPolyVertex {
  int16_t x, y;
  uint32_t z;
  uint8_t fog;
  uint8_t pad[3];
  uint32_t colour;
};
static_assert(sizeof(GsPolyVertex) == 16);

struct GsPolyTexVertex {
  int16_t x, y;
  uint32_t z;
  uint8_t fog;
  uint8_t pad[3];
  uint32_t colour;
  int16_t u, v;  // 1/16 texel
};
static_assert(sizeof(GsPolyTexVertex) == 20);

struct GsPolygonRecord {
  GsPrimHead head;
  const GsPolyVertex* vertices;
  uint8_t count;
};

// What the 2D operations read of the primitives' parameter set.
struct GsPrimParams {
  int32_t otType;      // 0-5 choose the layer; 6 and above draw nothing
  uint16_t otLevel;    // the command's sort key
  uint8_t alphaMode;   // 0 no blending, 2 additive, 3 subtractive, else normal
  const SVramTex* texture;
};

struct GsParticleDesc {
  uint32_t blend;
  uint32_t primitive;
  const float* matrix;  // world matrix, 16 floats
  GsTextureKey texture;
  uint32_t primitiveCount;
  uint32_t verticesPerPrimitive;  // 2 lines, 3 triangles, 4 quads
  uint32_t colours[4];
  float u[4];
  float v[4];
};

void Gs_DrawTile(const GsTileRecord* tile, const GsPrimParams* params, uint32_t primitive);
void Gs_DrawSprite(const GsSpriteRecord* sprite, const GsPrimParams* params, uint32_t primitive);
void Gs_DrawPolygon(const GsPolygonRecord* polygon, uint32_t count, const GsPrimParams* params, uint32_t primitive);
void Gs_DrawPolygonTex(const GsPolyTexVertex* vertices, uint32_t count, const GsPrimParams* params, uint32_t primitive);
void Gs_DrawGlyphQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                      GsTextureKey texture, uint32_t colour);
void Gs_SetParticleVertices(const float* positions);
void Gs_DrawParticles(const GsParticleDesc* desc);

// The draw layer of a 2D OT type (27: none).
int Gs_LayerOfOtType(int32_t otType);
