// The animated kinds: heat haze (the picture wobbled through a scrolling grid) and random noise.
#include "gs/GsDevice.h"
#include "gs/GsLayer.h"
#include "gs/GsScreenPass.h"
#include "high/work/CMtRandom.h"
#include "high/screen/CScrEfcMgr.h"
#include "high/screen/CScrEfcMgrShared.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

using namespace screfc;

namespace {

// The haze noise field: values 68..193 averaging 128, changing smoothly along rows and columns,
// indexed [row mod 32][column mod 32]. Row 0 is given; rows 1 to 31 were made once by
// scripts/haze-noise.py from a fixed seed (periodic waves blended into row 0 and scaled into
// the range, the whole field averaging 128).
constexpr uint8_t HAZE_NOISE[32][32] = {
    {136, 134, 130, 109, 117, 101, 104, 107, 128, 143, 141, 159, 173, 150, 149, 151, 142, 151, 148, 165, 168, 150, 140, 141, 114, 106,  99, 109, 104, 123, 135, 132},
    {123, 119, 116,  99, 110,  99, 104, 109, 129, 142, 139, 155, 168, 147, 146, 147, 137, 143, 138, 151, 152, 136, 129, 134, 114, 111, 108, 118, 111, 125, 131, 123},
    {110, 106, 105,  95, 108, 102, 109, 113, 128, 137, 134, 146, 157, 141, 141, 142, 133, 135, 127, 134, 133, 120, 117, 126, 116, 119, 119, 128, 120, 127, 126, 114},
    {102,  98,  98,  95, 108, 108, 115, 119, 128, 132, 129, 136, 143, 134, 135, 136, 129, 128, 119, 120, 117, 108, 109, 119, 118, 126, 130, 137, 129, 128, 122, 108},
    {100,  96,  96,  98, 108, 113, 121, 125, 129, 131, 127, 129, 132, 128, 129, 129, 125, 122, 114, 112, 108, 103, 106, 115, 121, 130, 136, 141, 136, 131, 122, 109},
    {107, 100,  98, 100, 107, 114, 122, 128, 133, 134, 132, 130, 128, 124, 123, 121, 119, 117, 114, 111, 109, 107, 109, 115, 122, 130, 136, 141, 140, 135, 127, 116},
    {121, 111, 104, 101, 103, 109, 119, 129, 138, 142, 143, 139, 132, 125, 119, 115, 114, 114, 116, 118, 119, 119, 119, 119, 121, 125, 130, 135, 139, 140, 137, 130},
    {138, 125, 111, 101,  97, 102, 113, 129, 144, 154, 157, 152, 141, 127, 115, 108, 107, 112, 121, 130, 136, 137, 133, 127, 121, 118, 120, 127, 136, 144, 148, 146},
    {151, 135, 116,  99,  91,  92, 107, 127, 148, 164, 169, 162, 146, 125, 106,  97,  97, 107, 123, 139, 150, 152, 146, 133, 119, 109, 106, 114, 127, 144, 155, 157},
    {162, 146, 124, 103,  91,  92, 106, 129, 154, 173, 179, 171, 152, 127, 104,  91,  91, 103, 125, 148, 164, 168, 159, 143, 123, 107, 101, 107, 123, 143, 160, 167},
    {165, 152, 132, 111,  97,  96, 108, 130, 155, 175, 183, 175, 156, 130, 105,  89,  87, 101, 124, 149, 169, 177, 171, 154, 132, 112, 102, 104, 117, 138, 156, 167},
    {160, 153, 139, 121, 109, 104, 113, 130, 151, 169, 178, 175, 158, 135, 111,  94,  89,  98, 117, 142, 163, 176, 176, 164, 144, 124, 110, 106, 113, 128, 144, 157},
    {147, 149, 144, 134, 124, 118, 119, 128, 141, 156, 166, 168, 160, 143, 122, 104,  94,  95, 106, 127, 149, 166, 175, 172, 159, 142, 124, 113, 110, 115, 126, 138},
    {129, 141, 147, 146, 139, 130, 124, 124, 129, 138, 150, 158, 158, 151, 135, 116, 100,  93,  95, 108, 128, 150, 168, 176, 174, 161, 141, 122, 107, 102, 105, 116},
    {111, 130, 145, 153, 151, 140, 129, 119, 116, 122, 133, 146, 156, 157, 147, 130, 109,  91,  83,  88, 105, 130, 156, 176, 183, 176, 157, 132, 107,  91,  86,  94},
    { 96, 119, 140, 154, 155, 146, 130, 115, 107, 108, 119, 136, 151, 159, 155, 138, 115,  91,  75,  73,  85, 112, 142, 170, 185, 184, 167, 140, 110,  86,  75,  79},
    { 87, 109, 131, 147, 151, 144, 128, 112, 102, 101, 111, 128, 146, 156, 156, 142, 119,  93,  72,  68,  74,  97, 128, 158, 178, 182, 170, 143, 114,  88,  73,  73},
    { 84, 102, 120, 134, 140, 135, 124, 111, 101, 100, 108, 122, 139, 150, 151, 140, 120,  96,  77,  68,  71,  89, 115, 141, 163, 171, 164, 146, 120,  96,  81,  77},
    { 90,  99, 110, 119, 124, 123, 118, 110, 105, 105, 110, 120, 131, 140, 142, 135, 121, 104,  87,  76,  76,  86, 104, 124, 142, 152, 153, 143, 127, 110,  96,  90},
    {102,  99, 102, 105, 109, 110, 112, 111, 110, 111, 114, 118, 125, 131, 133, 130, 124, 113, 102,  92,  87,  88,  95, 107, 120, 131, 138, 139, 134, 126, 115, 107},
    {114, 105,  99,  98,  99, 103, 108, 112, 115, 116, 117, 118, 120, 123, 126, 129, 128, 124, 118, 109,  99,  92,  90,  93, 101, 112, 124, 134, 140, 139, 134, 125},
    {126, 114, 104,  98,  98, 102, 107, 113, 116, 117, 116, 115, 116, 119, 125, 131, 137, 138, 133, 124, 111,  97,  87,  84,  88,  99, 114, 130, 143, 149, 147, 139},
    {137, 125, 114, 108, 106, 107, 110, 112, 113, 112, 111, 111, 114, 120, 130, 140, 148, 151, 146, 134, 119, 102,  88,  81,  83,  94, 110, 128, 143, 152, 153, 147},
    {143, 136, 129, 124, 121, 119, 116, 112, 108, 104, 102, 105, 113, 124, 139, 151, 161, 161, 156, 141, 124, 105,  92,  85,  87,  96, 110, 125, 140, 149, 152, 149},
    {147, 147, 146, 145, 140, 133, 122, 112, 101,  94,  93, 100, 112, 130, 149, 163, 172, 171, 161, 146, 127, 110,  98,  93,  95, 103, 114, 125, 135, 141, 145, 146},
    {151, 158, 164, 166, 161, 151, 134, 116, 100,  90,  89,  99, 116, 138, 159, 175, 182, 179, 167, 151, 133, 119, 110, 107, 109, 115, 121, 127, 131, 135, 139, 144},
    {151, 164, 174, 178, 174, 161, 141, 119, 100,  88,  87,  97, 116, 139, 160, 176, 182, 179, 168, 153, 138, 126, 120, 118, 119, 121, 123, 124, 124, 126, 131, 139},
    {151, 166, 178, 182, 178, 164, 144, 121, 103,  92,  91, 101, 119, 139, 159, 173, 179, 177, 168, 157, 146, 136, 130, 128, 125, 124, 121, 120, 118, 120, 126, 137},
    {153, 167, 177, 176, 173, 157, 139, 120, 108, 102, 100, 112, 130, 141, 157, 169, 172, 174, 168, 164, 157, 147, 140, 137, 127, 121, 115, 114, 110, 117, 126, 137},
    {154, 165, 171, 163, 162, 143, 130, 117, 114, 115, 113, 128, 144, 145, 155, 164, 164, 170, 166, 171, 168, 156, 147, 143, 125, 116, 107, 108, 104, 116, 129, 139},
    {152, 158, 160, 144, 146, 126, 119, 112, 121, 128, 127, 143, 159, 148, 154, 160, 156, 164, 163, 175, 176, 161, 150, 146, 121, 110,  99, 104, 100, 118, 133, 140},
    {146, 148, 145, 125, 130, 111, 109, 108, 125, 138, 137, 155, 170, 150, 151, 155, 148, 158, 157, 173, 176, 159, 148, 146, 117, 106,  96, 104, 100, 120, 136, 138},
};

// The masks wrap both indices into 0 to 31, negative ones too: row -1 reads row 31. The grid
// relies on this, since it starts at row and column -1 and its scroll shift has no bound of its
// own.
int Noise(int row, int column) { return HAZE_NOISE[row & 31][column & 31]; }

// The screen passes double the vertex colour: 0x80 draws the frame copy as it is (white would
// draw it twice as bright).
constexpr uint32_t HAZE_DIFFUSE = 0x80808080u;

// Cells of 1 to 65,536 pixels.
constexpr int HAZE_DETAIL_MAX = 16;

// Turns a noise difference into a texture shift in sixteenths of a pixel. A difference of 12 at
// amplitude 32 gives 384 >> 4 = 24, or 1.5 pixels. The product is formed in 64 bits so that a
// large amplitude cannot overflow it, and the shift rounds negative results down.
int Shifted(int64_t difference, int amplitude) { return static_cast<int>((difference * amplitude) >> 4); }

// The random-noise tile in frame pixels; false when it is smaller than a pixel.
bool NoiseTile(const SScrEfcRandomNoise& p, int* width, int* height) {
  // Scales are percentages of a 64 by 32 tile: ScaleX 150 gives 96 pixels, while ScaleX 1 gives 64
  // / 100 = 0 and fails the test below. Sizes are capped at 65,536 before they are narrowed to
  // int.
  const int64_t w = static_cast<int64_t>(p.ScaleX) * 64 / 100;
  const int64_t h = static_cast<int64_t>(p.ScaleY) * 32 / 100;
  *width = static_cast<int>(w > 0x10000 ? 0x10000 : w);
  *height = static_cast<int>(h > 0x10000 ? 0x10000 : h);
  // Callers step their loops by these sizes, so a size of 0 would never reach the frame's edge.
  // Both outputs are written even when the result is false.
  return w >= 1 && h >= 1;
}

}  // namespace

// ---- Heat haze ----

void CScrEfcMgr::HeatHazeGrid(SScrEfc* effect, bool building) {
  // Builds the grid's packet when building is true, and otherwise rewrites the vertices of the
  // cached one. Both ways run the same loops, so the rows meet their patches in the order in which
  // they were added. Each call also advances the scroll and emits a second set of vertices for the
  // Gs layer, so calling it twice in a frame would double the speed.
  SScrEfcHeatHaze& p = effect->param.heatHaze;
  const int frameWidth = mFrameWidth;
  const int frameHeight = mFrameHeight;
  const int cellWidth = 1 << p.DetailH;
  const int cellHeight = 1 << p.DetailV;
  // Speeds are sixteenths of a pixel per call: 16 moves one pixel. The sum is made unsigned so
  // that a long-running scroll wraps round instead of overflowing a signed integer.
  p.scrollH = static_cast<int32_t>(static_cast<uint32_t>(p.scrollH) + static_cast<uint32_t>(p.SpeedH));
  p.scrollV = static_cast<int32_t>(static_cast<uint32_t>(p.scrollV) + static_cast<uint32_t>(p.SpeedV));
  // The scroll is split into a pixel offset within one cell and a count of whole cells. With
  // DetailH 4, a scrollH of 400 is 25 pixels: px is 9 and shiftColumns is 1, and 16 + 9 makes 25
  // again. When px falls back to 0 the noise index moves on by one column, so the pattern glides
  // without a jump.
  const int px = (p.scrollH >> 4) & (cellWidth - 1);
  const int py = (p.scrollV >> 4) & (cellHeight - 1);
  const int shiftColumns = p.scrollH >> (p.DetailH + 4);
  const int shiftRows = p.scrollV >> (p.DetailV + 4);

  // The store's depth range is 0 (near) to 1 (far), like the depth-of-field steps'.
  const float z = 1.0f - static_cast<float>(DepthOfDistance(p.StartZ)) / 16777215.0f;
  // The whole grid lies at the depth of StartZ. The packet takes this integer as it is, whereas
  // the Gs vertices take the flipped fraction above: 0 becomes 1.0 and 16777215 becomes 0.0.
  const uint32_t depth = DepthOfDistance(p.StartZ);
  const float backWidth = Gs_GetRenderWidth();
  const float backHeight = Gs_GetRenderHeight();
  // Texture positions reach the lambda in sixteenths of a pixel. On a frame 512 wide, u = 8192
  // becomes 1.0.
  const float uScale = 1.0f / static_cast<float>(frameWidth * 16);
  const float vScale = 1.0f / static_cast<float>(frameHeight * 16);
  // Taken before the first vertex is made, because the pass at the end is described by this handle
  // and a count.
  const uint32_t first = Gs_NextVertexHandle(GS_VERTEX_SCREEN);
  uint32_t count = 0;
  uint8_t* row = nullptr;  // the row's quadwords in the cached packet (per-frame step)
  const auto vertex = [&](int x, int y, int u, int v) {
    // A vertex that cannot be had is left out of the count, while its packet quadword is still
    // written below.
    if (auto* out = static_cast<GsVertexScreen*>(Gs_NewVertex(GS_VERTEX_SCREEN))) {
      *out = GsVertexScreen{static_cast<float>(x) * backWidth / 512.0f,
                            static_cast<float>(y) * backHeight * (0.002232143f * 2.0f),
                            z,
                            1.0f,
                            HAZE_DIFFUSE,
                            0x20808080u,
                            static_cast<float>(u) * uScale + 0.5f / backWidth,
                            static_cast<float>(v) * vScale * 1.171f + 0.5f / backHeight};
      ++count;
    }
    uint8_t* q = building ? NextQuadword() : row;
    if (q != nullptr) {
      // One vertex fills one quadword, texture position first and screen position second, which is
      // the register order of the tag opened in RenderHeatHaze.
      WriteU64LE(q, St(static_cast<float>(u) * uScale, static_cast<float>(v) * vScale));
      WriteU64LE(q + 8, GsXyz2(static_cast<uint32_t>((gGraphEnv.drawOriginX + x) * 16),
                               static_cast<uint32_t>((gGraphEnv.drawOriginY + y) * 16), depth));
      if (!building) {
        row += 16;
      }
    }
  };

  // The two extra columns cover the strips that the scroll offset opens at the sides. A width of
  // 512 with cells of 16 gives 34 columns, c running from -1 to 32, so x runs from px - 16 to px +
  // 512.
  const int columns = frameWidth / cellWidth + 2;  // c = -1, 0, ... while c x b <= width
  const int rows = frameHeight / cellHeight + 2;
  for (int r = -1; r < rows - 1 && !BuildFailed(); ++r) {
    if (building) {
      AddPatch();
    } else {
      // The size must equal what the row writes below: two vertices per column and two joining
      // ones, so 34 columns take 70 quadwords. If the patch is null, the row's packet writes are
      // skipped.
      row = NextPatch(static_cast<uint32_t>(columns * 2 + 2));
    }
    const int y = r * cellHeight + py;
    const int n = r - shiftRows;
    for (int c = -1; c < columns - 1; ++c) {
      const int x = c * cellWidth + px;
      const int k = c - shiftColumns;
      const int top = Noise(n, k);
      const int below = Noise(n + 1, k);
      // A vertex is shifted by the slope of the noise: sideways by the step to the next column,
      // vertically by the step to the next row. From 136 to 134 at amplitude 32 is -2 * 32 >> 4 =
      // -4, a quarter pixel to the left. The added 8 is half a pixel.
      vertex(x, y, 16 * x + Shifted(Noise(n, k + 1) - top, p.AmplitudeH) + 8,
             16 * y + Shifted(below - top, p.AmplitudeV) + 8);
      // This uses the same noise point as the top vertex of the next row, so neighbouring rows
      // agree along their shared edge to within a sixteenth of a pixel.
      vertex(x, y + cellHeight, 16 * x + Shifted(Noise(n + 1, k + 1) - below, p.AmplitudeH) + 8,
             16 * (y + cellHeight) + Shifted(Noise(n + 2, k) - below, p.AmplitudeV) + 9);
    }
    // Two vertices join the rows into one strip.
    vertex(frameWidth + px, y + cellHeight, 0, 0);
    // This is where the next row starts. When the cell width divides the frame width, the vertex
    // before it repeats the row's last one, so the joining triangles have no area and their
    // texture position of 0 never shows.
    vertex(px - cellWidth, y + cellHeight, 0, 0);
  }
  // After a failed build no pass is added, though the scroll has already moved on.
  if (!BuildFailed()) {
    Gs_AddHeatHazePass(first, count);
  }
}

// Copies the frame, stores the haze strength in the copy's alpha, then draws the copy back through
// the distorted grid, blended by that alpha. The copy is needed because the grid reads displaced
// pixels while the frame is being overwritten.
void CScrEfcMgr::RenderHeatHaze(SScrEfc* effect) {
  const SScrEfcHeatHaze& p = effect->param.heatHaze;
  // The details become shift counts in HeatHazeGrid, up to DetailH + 4, so they have to be checked
  // before anything is built; 16 gives a shift of 20, within the 32 bits.
  if (!KernelAssert(p.DetailH >= 0 && p.DetailH <= HAZE_DETAIL_MAX && p.DetailV >= 0 && p.DetailV <= HAZE_DETAIL_MAX,
                    "false", SOURCE, __LINE__)) {
    Refuse();
    return;
  }
  const int w = mFrameWidth;
  const int h = mFrameHeight;
  const uint32_t copy = WorkArea();
  int cw = w;
  int ch = h;
  // Reduction 0 keeps a full-size copy; 1 to 3 halve both sides and hand the value on to
  // ScalePass. The grid's texture positions are fractions of the picture, so they fit either size.
  if (p.Reduction == 0) {
    CopyFrame(copy, DrawFrame(), w, h);
  } else if (p.Reduction >= 1 && p.Reduction <= 3) {
    cw = w / 2;
    ch = h / 2;
    ScalePass(copy, DrawFrame(), cw, ch, w, h, p.Reduction, AreaAfter(copy, cw, ch));
  }

  // The haze's strength by depth, into the copy's alpha through the depth index.
  uint32_t table[SCREFC_CLUT_ENTRIES];
  // Each table index stands for a depth, which is turned into a distance, then a place between
  // StartZ and EndZ, then a level on the depth curve. The level goes into the top byte as alpha:
  // 128 becomes 0x80000000.
  for (int i = 0; i < SCREFC_CLUT_ENTRIES; ++i) {
    const int position = DistancePosition(ViewDistance(IndexDepth(i)), p.StartZ, p.EndZ);
    table[i] = static_cast<uint32_t>(LevelAt(p.depth, position, 128) & 0xFF) << 24;
  }
  UploadClut(mClutAddress, table, false);
  Ad(GS_TEST_1, TEST_ALWAYS);
  AlphaThroughClut(copy, cw, ch, DisplayFrame(), w, h);

  // The grid from the copy onto the frame.
  Ad(GS_FRAME_1, FrameRegister(DrawFrame(), w, gGraphEnv.framePsm));
  Ad(GS_TEX0_1, TextureRegister(copy, cw, ch, PSM_32));
  Ad(GS_TEX1_1, TEX1_LINEAR);
  Ad(GS_RGBAQ, GsRgbaq(p.Color));
  Ad(GS_ALPHA_1, ALPHA_BLEND);
  Ad(GS_PRIM, GS_PRIM_TRISTRIP | PRIM_TEXTURED | PRIM_BLENDED);
  // From here the packet carries bare pairs of texture and screen position, so all other registers
  // must be set before this tag. The position comes second because writing it is what emits the
  // vertex.
  OpenGifTag(SCREFC_GIF_REGLIST, 2, GS_ST | GS_XYZ2 << 4, 0);
  HeatHazeGrid(effect, true);
  Ad(GS_TEXFLUSH, 0);
}

// Moves the grid only. The strength table is made in RenderHeatHaze, so a change to StartZ, EndZ
// or the depth curve shows in it only after a new build.
void CScrEfcMgr::UpdateHeatHaze(SScrEfc* effect) {
  const SScrEfcHeatHaze& p = effect->param.heatHaze;
  // A packet exists only for cell sizes that the renderer accepted.
  if (p.DetailH >= 0 && p.DetailH <= HAZE_DETAIL_MAX && p.DetailV >= 0 && p.DetailV <= HAZE_DETAIL_MAX) {
    HeatHazeGrid(effect, false);
  }
}

// ---- Random noise ----

void CScrEfcMgr::RenderRandomNoise(SScrEfc* effect) {
  // Builds the packet with one patch of four quadwords per tile. UpdateRandomNoise later fills in
  // the texture offsets, so both must walk the tiles in the same order.
  SScrEfcRandomNoise& p = effect->param.randomNoise;
  if (p.Shuffle == 0) {
    p.Shuffle = 4;
  }
  int tileWidth, tileHeight;
  if (!KernelAssert(NoiseTile(p, &tileWidth, &tileHeight), "false", SOURCE, __LINE__)) {
    Refuse();
    return;
  }
  // Above 1 the grain is read as 8-bit indices into this colour table; at 0 and 1 it is read
  // directly as 32-bit pixels. The texture register below has to follow the same split.
  if (p.Blend > 1) {
    uint32_t colours[SCREFC_CLUT_ENTRIES] = {};
    BuildColorClut(colours, p.color.value, p.color.key, p.color.count);
    UploadClut(mClutAddress, colours, false);
  }

  // A 64 x 32 grain tile into the work area, from the effect's seed.
  gMtRandom.SetSeed(p.seed);
  UploadNoiseTile(WorkArea());

  // The tiles over the frame, column by column; their texture offsets are rolled every frame.
  const int w = mFrameWidth;
  const int h = mFrameHeight;
  Ad(GS_FRAME_1, FrameRegister(DrawFrame(), w, gGraphEnv.framePsm));
  Ad(GS_TEX0_1, TextureRegister(WorkArea(), 64, 32, p.Blend > 1 ? PSM_8 : PSM_32, p.Blend > 1 ? mClutAddress : 0));
  Ad(GS_TEX1_1, TEX1_NEAREST);
  Ad(GS_RGBAQ, GsRgbaq(p.Modulate));
  Ad(GS_ALPHA_1, p.Blend == 1 ? ALPHA_SUBTRACT : ALPHA_BLEND);
  Ad(GS_PRIM, PRIM_COPY | PRIM_BLENDED);
  const int ox = gGraphEnv.drawOriginX * 16;
  const int oy = gGraphEnv.drawOriginY * 16;
  // Default tiles of 64 by 32 on a 512 by 448 frame make 8 columns of 14, so 112 patches.
  for (int x = 0; x < w && !BuildFailed(); x += tileWidth) {
    for (int y = 0; y < h && !BuildFailed(); y += tileHeight) {
      AddPatch();
      // These offsets hold until the first update. In sixteenths of a texel they run from 8, half
      // a texel, to 1033 and 521, which spans the 64 by 32 tile plus one sixteenth.
      Ad(GS_UV, GsUv(8, 8));
      Ad(GS_XYZ2, GsXyz2(static_cast<uint32_t>(ox + x * 16), static_cast<uint32_t>(oy + y * 16), 0));
      Ad(GS_UV, GsUv(1033, 521));
      Ad(GS_XYZ2, GsXyz2(static_cast<uint32_t>(ox + (x + tileWidth) * 16), static_cast<uint32_t>(oy + (y + tileHeight) * 16), 0));
    }
  }
  Ad(GS_TEXFLUSH, 0);
}

// Rolls a new texture offset for each tile of the cached packet and submits the noise pass, which
// RenderRandomNoise does not do itself.
void CScrEfcMgr::UpdateRandomNoise(SScrEfc* effect) {
  SScrEfcRandomNoise& p = effect->param.randomNoise;
  // Wait is the number of calls between seeds: 3 changes the grain on every third call, and 0
  // keeps the present seed for good.
  if (p.Wait != 0) {
    ++p.frame;
    if (static_cast<int32_t>(p.frame) == p.Wait) {
      p.frame = 0;
      p.seed = gMtRandom.GetU32();
    }
  }
  // The same grain every frame until the seed changes; every other user of the generator sees
  // the reset sequence.
  gMtRandom.SetSeed(p.seed);
  int tileWidth, tileHeight;
  // The scales must be ones that RenderRandomNoise accepted, since a step of 0 would keep the
  // loops below from ending.
  NoiseTile(p, &tileWidth, &tileHeight);
  const int w = mFrameWidth;
  const int h = mFrameHeight;
  for (int x = 0; x < w; x += tileWidth) {
    for (int y = 0; y < h; y += tileHeight) {
      // Both numbers are drawn even when no patch is left, so the generator advances equally
      // either way. The masks keep the offset inside the 64 by 32 tile.
      const uint32_t u = gMtRandom.GetU32() & 63;
      const uint32_t v = gMtRandom.GetU32() & 31;
      if (uint8_t* q = NextPatch(4)) {
        // Only the first and third quadwords change; the corner positions between them stay as
        // built. A u of 10 gives 168 and 1193, the same span as before, moved by ten texels.
        PutAd(q, GS_UV, GsUv(u * 16 + 8, v * 16 + 8));
        PutAd(q + 32, GS_UV, GsUv(u * 16 + 1033, v * 16 + 521));
      }
      p.lastU = static_cast<uint8_t>(u);
      p.lastV = static_cast<uint8_t>(v);
    }
  }
  // The first two arguments are the tile counts across and down: 512 / 64 = 8 and 448 / 32 = 14 at
  // scale 100. They come from the unrounded scales, so they can be fractions. Blend & 1 passes 1
  // for the subtracting mode and 0 for modes 0 and 2.
  Gs_AddNoisePass(static_cast<float>(w) / (static_cast<float>(p.ScaleX) * 0.64f),
                  static_cast<float>(h) / (static_cast<float>(p.ScaleY) * 0.32f), p.Blend & 1, p.Modulate);
}
