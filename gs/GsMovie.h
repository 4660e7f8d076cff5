#pragma once
// What the movie presenter asks of the device for each presented movie frame.
#include <cstdint>

namespace host {
class GfxDevice;
class GfxSurface;
}  // namespace host

// A vertex of the presenter's quads: position x, y, z in clip space (identity transforms),
// diffuse colour 0xAARRGGBB, texture u, v. 24 bytes, the layout the presenter's vertex buffer has.
struct GsMovieVertex {
  float x, y, z;
  uint32_t color;
  float u, v;
};
static_assert(sizeof(GsMovieVertex) == 24);

// One subtitle glyph: a two-triangle strip textured with one of the three glyph pages.
struct GsMovieGlyph {
  uint32_t page;
  GsMovieVertex quad[4];
};

constexpr int GS_MOVIE_GLYPH_PAGES = 3;

// One presented movie frame.
struct GsMovieScene {
  // The video texture image: textureWidth x textureHeight X8R8G8B8 pixels, rows top to bottom,
  // the picture in its top-left corner.
  const uint32_t* picture;
  uint32_t textureWidth;
  uint32_t textureHeight;
  // The video quad, strip order top-left, bottom-left, top-right, bottom-right.
  GsMovieVertex quad[4];
  // Glyph pages written since they were last handed over (256 x 256, 4 bytes per pixel: blue,
  // green, red, alpha), or null when unchanged; the device keeps each page's texture.
  const uint8_t* pages[GS_MOVIE_GLYPH_PAGES];
  uint32_t pageSize;
  // Subtitle glyphs in drawing order, over the video.
  const GsMovieGlyph* glyphs;
  uint32_t glyphCount;
};

// Clears the back buffer to opaque black, draws the video quad and then the glyphs, and presents.
// Returns the device's result (the lost-device codes included).
int32_t Gs_PresentMovieScene(host::GfxDevice* device, const GsMovieScene* scene);
// Loads 32-bit X8R8G8B8 pixels (pitch width x 4) into a surface with a linear filter.
int32_t Gs_LoadSurfaceFromMemory(host::GfxSurface* surface, const uint32_t* pixels, uint32_t width,
                                 uint32_t height);
