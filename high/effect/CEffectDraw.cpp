// The effect's drawing: its texture, its rectangle and the three primitive types through the
// primitive drawer.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "game/world/CDraw.h"
#include "high/screen/CDrawPrim.h"
#include "high/effect/CEffect.h"
#include "high/effect/CTextureMgr.h"
#include "high/work/CView.h"
#include "low/GraphCVram.h"
#include "low/GraphPacket.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "high/CEffect";
// Screen sprites lie at this depth.
constexpr int32_t kScreenSpriteDepth = -7168;
// The centre of the drawing area.
constexpr float kScreenCentreX = 256.0f;
constexpr float kScreenCentreY = 112.0f;

// The length of one of the matrix's three axis rows, which is the scale the matrix applies along
// that axis; the fourth component is set to 0.
float RowLength(const FMATRIX& m, int row) {
  const FVECTOR axis{m.m[row][0], m.m[row][1], m.m[row][2], 0.0f};
  return Vu0Length(&axis);
}

// Alpha is the top byte of a packed colour, as Colour() builds it.
uint32_t AlphaOf(uint32_t rgba) { return rgba >> 24; }
// Only the low 8 bits of the new alpha are kept, so 256 would become 0.
uint32_t WithAlpha(uint32_t rgba, uint32_t alpha) { return (rgba & 0x00FFFFFFu) | (alpha & 0xFF) << 24; }

// The rotation of the last angles (radians, x, y, z) a quad asked for. Quads seldom turn, and
// most of a frame's quads ask for the angles the one before did: those take the matrix as it was
// built, without its sines and products.
struct SQuadRotation {
  // Compared byte by byte over all four components, so a caller has to give w the same value each
  // time for the stored matrix to be found.
  FVECTOR angles;
  FMATRIX rotation;
  // False until the first build. Without it, a first request for zero angles would match the
  // zeroed struct and return a matrix of zeros.
  bool built;
};
SQuadRotation sQuadRotation{};

// The reference points at the one shared matrix, which the next call with other angles overwrites;
// QuadMatrix takes a copy for that reason.
const FMATRIX& QuadRotation(const FVECTOR& angles) {
  SQuadRotation& last = sQuadRotation;
  if (!last.built || std::memcmp(&last.angles, &angles, sizeof angles) != 0) {
    Vu0UnitMatrix(&last.rotation);
    Vu0RotMatrix(&last.rotation, &last.rotation, &angles);
    last.angles = angles;
    last.built = true;
  }
  return last.rotation;
}

// Normalizes into a separate vector, so the result may be assigned back to the argument.
FVECTOR Unit(const FVECTOR& v) {
  FVECTOR u;
  Vu0Normalize(&u, &v);
  return u;
}

// An edge of the texture rectangle moved by the scroll's whole texels: past the texture's far
// side it comes back by whole sizes (into 1..size; a size of 0 does not wrap), and it stays
// within 16 bits.
int ScrolledEdge(int edge, float scroll, int size) {
  // The sum is taken in 64 bits so that a large scroll cannot overflow before the wrap and the
  // clamp.
  int64_t at = int64_t{edge} + Vu0FloatToInt(scroll);
  // With edge 64, scroll 200 and size 128 the sum is 264, and (264 - 1) % 128 + 1 gives 8. An edge
  // exactly at the size stays there instead of becoming 0, and negative sums are not wrapped.
  if (size > 0 && at > size) at = (at - 1) % size + 1;
  return static_cast<int>(std::clamp<int64_t>(at, INT16_MIN, INT16_MAX));
}

}  // namespace

// The caller passes the line number to be reported when there is no current view or the view has
// no camera. The result can still be null after the report, so each caller tests it or falls back.
const CCamera* CEffect::Camera(int line) const {
  const CView* view = CView::GetCurrent();
  const CCamera* camera = view != nullptr ? view->GetCamera() : nullptr;
  KernelAssert(camera != nullptr, "pCam != NULL", kSource, line);
  return camera;
}

// Packs the four bytes of colour i with the first byte lowest and alpha highest, then lets
// OverrideColour have the last word on the value.
uint32_t CEffect::Colour(int i) const {
  const uint8_t* c = mColorSeq.mColor[i];
  const uint32_t rgba = static_cast<uint32_t>(c[0]) | static_cast<uint32_t>(c[1]) << 8 |
                        static_cast<uint32_t>(c[2]) << 16 | static_cast<uint32_t>(c[3]) << 24;
  return OverrideColour(rgba, kSource, 890);
}

// Scales an alpha by the distance from the camera's eye to p, in one of two opposite ways chosen
// by the record. With mode 0, or when there is no camera, the alpha comes back unchanged.
uint32_t CEffect::FadeAlpha(uint32_t alpha, const FVECTOR* p) const {
  const CEffectData data(mpData);
  const int mode = data.FadeMode();
  if (mode == 0) return alpha;
  if (mode != 1 && mode != 2) {
    KernelAssert(false, "false", kSource, 911);
    return alpha;
  }
  const CCamera* camera = Camera(mode == 1 ? 784 : 848);
  if (camera == nullptr) return alpha;
  const float d = Vu0Distance(&camera->mEye, p);
  const float far = data.FadeDistance();
  if (mode == 1) {
    // Mode 1 makes near things faint: with alpha 128 and a fade distance of 1000, a point 250 away
    // gets 128 * 250 / 1000 = 32. Beyond the distance the full alpha holds, and the test for far >
    // 0 also keeps the division from dividing by zero.
    if (far > 0.0f && d <= far) return static_cast<uint32_t>(Vu0FloatToInt(static_cast<float>(alpha) * d / far));
    return alpha;
  }
  // Mode 2 makes distant things faint and reaches 0 at 200 units before the fade distance. With
  // alpha 128 and a distance of 1000 the reach is 800, so a point 400 away gets 64. A fade
  // distance of 200 or less gives 0 everywhere.
  const float reach = far - 200.0f;
  if (reach <= 0.0f || d > reach) return 0;
  return static_cast<uint32_t>(Vu0FloatToInt(static_cast<float>(alpha) * (1.0f - d / reach)));
}

// Works on a copy of the point, so out and p may be the same vector, as they are in both callers.
// The result has w = 1 in every mode, including when the camera is missing and the point stays
// where it was.
void CEffect::CameraOffset(FVECTOR* out, const FVECTOR* p) const {
  const CEffectData data(mpData);
  FVECTOR r = *p;
  switch (data.CameraOffsetMode()) {
    case 0:
      break;
    case 1:
    case 2: {
      const CCamera* camera = Camera(823);
      if (camera == nullptr) break;
      const float distance = data.CameraOffset();
      if (data.CameraOffsetMode() == 1) {
        // Mode 1 pulls the point along the line to the eye by the record's distance; a negative
        // distance pushes it away.
        const FVECTOR toward = Unit(FVECTOR{camera->mEye.x - r.x, camera->mEye.y - r.y, camera->mEye.z - r.z, 0.0f});
        r = FVECTOR{r.x + toward.x * distance, r.y + toward.y * distance, r.z + toward.z * distance, 1.0f};
      } else {
        const FVECTOR& eye = camera->mEye;
        // Mode 2 drops the point given and puts the effect on the camera's line of sight, the
        // record's distance ahead of the eye.
        const FVECTOR ahead = Unit(FVECTOR{camera->mTarget.x - eye.x, camera->mTarget.y - eye.y,
                                           camera->mTarget.z - eye.z, 0.0f});
        r = FVECTOR{eye.x + ahead.x * distance, eye.y + ahead.y * distance, eye.z + ahead.z * distance, 1.0f};
      }
      break;
    }
    default:
      KernelAssert(false, "false", kSource, 823);
      break;
  }
  r.w = 1.0f;
  *out = r;
}

// Gives the texture rectangle as left, top, right and bottom edges in texels, together with the
// pivot that goes with it. The source is the current animation frame when one is set, otherwise
// the record's fixed rectangle. It reads the size of mpTexture, so Draw settles the texture first.
void CEffect::BuildRect(int16_t rect[4], float pivot[3], bool flips) const {
  const CEffectData data(mpData);
  const int texW = mpTexture != nullptr ? mpTexture->width : 0;
  const int texH = mpTexture != nullptr ? mpTexture->height : 0;
  int u, v, w, h;
  for (int i = 0; i < 3; ++i) pivot[i] = mPivot[i];
  if (data.AnimeOn() && mTexAnime.IsSet()) {
    int16_t frame[8];
    mTexAnime.GetFrameRect(frame, data.FixedRandomFrame() ? static_cast<int>(mPickedFrame) : mTexAnime.GetFrame());
    u = frame[TEXANIME_U];
    v = frame[TEXANIME_V];
    w = frame[TEXANIME_W];
    h = frame[TEXANIME_H];
    if (frame[TEXANIME_OFFSET_X] != 0 && texW > 0) {
      // The frame's offset is in texels and is turned into a share of the effect's size: an offset
      // of 16 on a texture 128 wide with a size of 40 moves the pivot by 5. A width of 0 skips
      // this, which avoids the division.
      pivot[0] += static_cast<float>(frame[TEXANIME_OFFSET_X]) / static_cast<float>(texW) * mSize[0];
    }
    if (frame[TEXANIME_OFFSET_Y] != 0 && texH > 0) {
      pivot[1] += static_cast<float>(frame[TEXANIME_OFFSET_Y]) / static_cast<float>(texH) * mSize[1];
    }
  } else {
    u = data.Rect(0);
    v = data.Rect(1);
    w = data.Rect(2);
    h = data.Rect(3);
  }
  // Only the near edges are scrolled and wrapped. The far edges are computed from them below, so
  // the rectangle keeps its width and height and may reach past the texture's far side.
  if (data.ScrollOn(0)) u = ScrolledEdge(u, mScroll[0], texW);
  if (data.ScrollOn(1)) v = ScrolledEdge(v, mScroll[1], texH);
  rect[0] = static_cast<int16_t>(u);
  rect[1] = static_cast<int16_t>(v);
  rect[2] = static_cast<int16_t>(u + w);
  rect[3] = static_cast<int16_t>(v + h);
  // A flip swaps the two edges, so the far edge comes first and u + w > u no longer holds for the
  // result.
  if (flips && data.FlipU()) std::swap(rect[0], rect[2]);
  if (flips && data.FlipV()) std::swap(rect[1], rect[3]);
}

// A record without a texture (number -1) is drawn in its colours alone: a textured draw would
// sample whatever texture the draw before it left bound.
void CEffect::Draw() {
  const CEffectData data(mpData);
  const int type = data.DrawType();
  if (type != 5 && data.TextureNo() != -1) {
    SVramTex* texture = mpTexture;
    // The lookup works on a local pointer, so a result not handled here leaves mpTexture as it
    // was.
    switch (gEffectTextureMgr.GetTexture(&texture, data.TextureNo())) {
      case EFFECT_TEXTURE_RESIDENT:
      case EFFECT_TEXTURE_IN_SCENE:
        KernelAssert(texture != nullptr, "mpVram", kSource, 1857);
        mpTexture = texture;
        break;
      case EFFECT_TEXTURE_TRANSFERRED:
        mpTexture = texture;
        // Only a texture reported as transferred needs its call packet added before the primitive
        // that samples it; the other two results use the texture as it is.
        KernelAssert(GraphAddCallPacket(texture, 2) != 0, "false", kSource, 540);
        break;
      default:
        break;
    }
  }
  FMATRIX world;
  GetWorldMatrix(&world);
  int16_t rect[4];
  float pivot[3];
  switch (type) {
    case 0:
      // Screen sprites ignore the record's flip flags.
      BuildRect(rect, pivot, false);
      DrawScreenSprite(world, rect, pivot);
      break;
    case 1:
      BuildRect(rect, pivot, true);
      DrawFacingSprite(world, rect, pivot);
      break;
    case 2:
      BuildRect(rect, pivot, true);
      DrawWorldQuad(world, rect, pivot);
      break;
    case 5:
      DrawModel(world);
      break;
    // These two types are accepted and draw nothing, while an unknown type is reported.
    case 3:
    case 4:
      break;
    default:
      KernelAssert(false, "false", kSource, 569);
      break;
  }
}

// Draws in screen coordinates: the size is the texture rectangle times the scale, without mSize,
// and the world matrix gives only its translation, used as an offset from the screen centre.
void CEffect::DrawScreenSprite(const FMATRIX& world, const int16_t rect[4], const float pivot[3]) {
  const CEffectData data(mpData);
  const float w = static_cast<float>(rect[2] - rect[0]) * mScale[0];
  const float h = static_cast<float>(rect[3] - rect[1]) * mScale[1];
  // Centres the sprite and cuts to a whole pixel before the pivot is added. A rectangle 64 wide at
  // scale 1, with no offset or translation, starts at 256 - 32 = 224.
  const float left = static_cast<float>(Vu0FloatToInt(mOffset.x + kScreenCentreX - w * 0.5f + world.m[3][0]));
  const float top = static_cast<float>(Vu0FloatToInt(mOffset.y + kScreenCentreY - h * 0.5f + world.m[3][1]));
  const int32_t x0 = Vu0FloatToInt(left + pivot[0]);
  const int32_t y0 = Vu0FloatToInt(top + pivot[1]);
  const int32_t corners[2][4] = {
      {x0, y0, kScreenSpriteDepth, 0},
      {Vu0FloatToInt(static_cast<float>(x0) + w), Vu0FloatToInt(static_cast<float>(y0) + h), kScreenSpriteDepth, 0},
  };
  // Texture coordinates go to the drawer in 1/16 texel, so texel 64 becomes 1024; values up to
  // 2047 texels fit in 16 bits.
  const int16_t uv[4] = {static_cast<int16_t>(rect[0] * 16), static_cast<int16_t>(rect[1] * 16),
                         static_cast<int16_t>(rect[2] * 16), static_cast<int16_t>(rect[3] * 16)};
  SDrawPrimParam p{};
  p.xyz = corners;
  p.uvRect = uv;
  p.rgba = Colour(0);
  p.texture = mpTexture;
  p.otType = 4;
  p.otLevel = 0;
  p.alphaMode = data.AlphaMode();
  if (data.TextureNo() == -1) {
    // A tile takes a width and height instead of a second corner. They come from the corners
    // already cut to whole pixels, so the tile covers the same area as the sprite would.
    const int16_t size[2] = {static_cast<int16_t>(corners[1][0] - x0), static_cast<int16_t>(corners[1][1] - y0)};
    p.size = size;
    gDrawPrim.DrawTile(&p);
    return;
  }
  gDrawPrim.DrawSprite(&p);
}

// The drawer gets a single world position and turns the sprite itself, so of the effect's rotation
// only the z angle is used.
void CEffect::DrawFacingSprite(const FMATRIX& world, const int16_t rect[4], const float pivot[3]) {
  const CEffectData data(mpData);
  FVECTOR position;
  Vu0ApplyMatrix(&position, &world, &mOffset);
  CameraOffset(&position, &position);
  const float size[4] = {mSize[0], mSize[1], pivot[0], pivot[1]};
  // Only a position is taken from the world matrix, so its scale would be lost; the lengths of its
  // first two rows bring it back.
  const float scale[2] = {mScale[0] * RowLength(world, 0), mScale[1] * RowLength(world, 1)};
  SDrawPrimParam p{};
  p.xyz = &position;
  p.size3D = size;
  p.scale = scale;
  p.zOffset = 0.0f;
  p.rotate = EffectWrapDegrees(mRotation[2]) * EFFECT_RAD_PER_DEGREE;
  // Passed in whole texels here, unlike the screen sprite and the quad, which multiply by 16
  // first.
  p.uvRect = rect;
  p.rgba = Colour(0);
  p.texture = mpTexture;
  p.otType = data.NoDepthSort() ? 0 : 2;
  p.otLevel = 0;
  p.fogPos = data.Fog() ? &position : nullptr;
  p.alphaMode = data.AlphaMode();
  if (data.TextureNo() == -1) {
    gDrawPrim.DrawSprite3DNoTex(&p);
  } else {
    gDrawPrim.DrawSprite3D(&p);
  }
}

// Builds the local-to-world matrix shared by quads and models. It returns false, leaving out
// unwritten, only for an orientation outside 0 to 3, and the callers then draw nothing.
bool CEffect::QuadMatrix(const FMATRIX& world, FMATRIX* out) const {
  const CEffectData data(mpData);
  FVECTOR angles{0.0f, 0.0f, 0.0f, 0.0f};
  // w stays 0 from the initializer, which the byte comparison in QuadRotation relies on to
  // recognise repeated angles.
  for (int i = 0; i < 3; ++i) angles[i] = EffectWrapDegrees(mRotation[i]) * EFFECT_RAD_PER_DEGREE;
  const FMATRIX rotation = QuadRotation(angles);
  const FVECTOR scale{mScale[0], mScale[1], mScale[2], 1.0f};
  FMATRIX m;
  const int orientation = data.Orientation();
  // Orientation 0 does not look at the camera: offset, rotation and scale are combined and placed
  // in the world.
  if (orientation == 0) {
    FMATRIX local = rotation;
    local.m[3][0] = mOffset.x;
    local.m[3][1] = mOffset.y;
    local.m[3][2] = mOffset.z;
    Vu0ScaleMatrix(&local, &local, &scale);
    Vu0MulMatrix(&m, &world, &local);
  } else if (orientation >= 1 && orientation <= 3) {
    FMATRIX scaling;
    Vu0UnitMatrix(&scaling);
    Vu0ScaleMatrix(&scaling, &scaling, &scale);
    FMATRIX a;
    Vu0MulMatrix(&a, &world, &rotation);
    Vu0MulMatrix(&a, &a, &scaling);
    FVECTOR point;
    // The offset's place in the world is needed first, since the facing axes depend on the
    // direction from the eye to that point.
    Vu0ApplyMatrix(&point, &a, &mOffset);
    const CCamera* camera = Camera(2585);
    // Without a camera the world origin serves as the eye.
    const FVECTOR eye = camera != nullptr ? camera->mEye : FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
    const FVECTOR fromEye{point.x - eye.x, point.y - eye.y, point.z - eye.z, 0.0f};
    FVECTOR rows[3];
    // Orientations 1 to 3 hold one axis fixed (x, y or z) and take the second one perpendicular to
    // both it and the view direction. The quad can so swing about the fixed axis only. For
    // orientation 3 the z axis fills the second row, the one the quad's height runs along.
    if (orientation == 1) {
      rows[0] = FVECTOR{1.0f, 0.0f, 0.0f, 0.0f};
      Vu0OuterProduct(&rows[1], &fromEye, &rows[0]);
      rows[1] = Unit(rows[1]);
    } else {
      rows[1] = orientation == 2 ? FVECTOR{0.0f, 1.0f, 0.0f, 0.0f} : FVECTOR{0.0f, 0.0f, 1.0f, 0.0f};
      Vu0OuterProduct(&rows[0], &rows[1], &fromEye);
      rows[0] = Unit(rows[0]);
    }
    // The cross product of the first two rows completes the set of axes.
    Vu0OuterProduct(&rows[2], &rows[0], &rows[1]);
    FMATRIX facing;
    for (int r = 0; r < 3; ++r) {
      for (int j = 0; j < 3; ++j) facing.m[r][j] = rows[r][j];
      facing.m[r][3] = 0.0f;
    }
    facing.m[3][0] = mOffset.x;
    facing.m[3][1] = mOffset.y;
    facing.m[3][2] = mOffset.z;
    facing.m[3][3] = 1.0f;
    // The facing axes are applied inside a, so the world matrix, the effect's rotation and its
    // scale still act on them.
    Vu0MulMatrix(&m, &a, &facing);
  } else {
    KernelAssert(false, "false", kSource, 2585);
    return false;
  }
  // The world point, moved by the camera offset, becomes the matrix's translation.
  FVECTOR point{m.m[3][0], m.m[3][1], m.m[3][2], 1.0f};
  CameraOffset(&point, &point);
  m.m[3][0] = point.x;
  m.m[3][1] = point.y;
  m.m[3][2] = point.z;
  *out = m;
  return true;
}

// Draws the quad as two separate triangles of three vertices each, with colour and fade set per
// vertex.
void CEffect::DrawWorldQuad(const FMATRIX& world, const int16_t rect[4], const float pivot[3]) {
  const CEffectData data(mpData);
  FMATRIX m;
  if (!QuadMatrix(world, &m)) return;
  const FVECTOR point{m.m[3][0], m.m[3][1], m.m[3][2], 1.0f};

  // The pivot is the point of the quad that lands on the matrix's translation. With a width of 40
  // and a pivot of 20, x runs from -20 to 20.
  const float x0 = -pivot[0], y0 = -pivot[1], z0 = -pivot[2];
  const float x1 = mSize[0] - pivot[0], y1 = mSize[1] - pivot[1], z1 = mSize[2] - pivot[2];
  // Depth changes together with x, so a size with a z part slants the quad along its width. The uv
  // array and the colour table below follow this vertex order and must change with it.
  const FVECTOR vertices[6] = {
      {x0, y0, z0, 1.0f}, {x1, y0, z1, 1.0f}, {x0, y1, z0, 1.0f},
      {x1, y0, z1, 1.0f}, {x0, y1, z0, 1.0f}, {x1, y1, z1, 1.0f},
  };
  // (u0, v0) at the low corner of both axes; 1/16 texel.
  const int16_t u0 = static_cast<int16_t>(rect[0] * 16), v0 = static_cast<int16_t>(rect[1] * 16);
  const int16_t u1 = static_cast<int16_t>(rect[2] * 16), v1 = static_cast<int16_t>(rect[3] * 16);
  const int16_t uv[12] = {u0, v0, u1, v0, u0, v1, u1, v0, u0, v1, u1, v1};

  // By reference mode: one colour for the whole quad, one for each triangle, or one for each
  // corner. In the last row the vertices shared by both triangles repeat colours 1 and 2, which
  // keeps the shading continuous across the diagonal.
  static constexpr int kColourOf[3][6] = {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 1, 1}, {0, 1, 2, 1, 2, 3}};
  const int ref = data.RefVertex();
  // Checked before the value is used as an index into the colour table.
  if (ref < 0 || ref > 2) {
    KernelAssert(false, "false", kSource, 2878);
    return;
  }
  uint32_t colours[6];
  for (int i = 0; i < 6; ++i) {
    const uint32_t c = Colour(kColourOf[ref][i]);
    // Every vertex fades by the distance of the quad's one point, so the quad fades evenly even
    // when its corners have different alphas.
    colours[i] = WithAlpha(c, FadeAlpha(AlphaOf(c), &point));
  }

  SDrawPrimParam p{};
  p.matrix = &m;
  p.xyz = vertices;
  p.rgbaArray = colours;
  p.uvRect = uv;
  p.alphaRate = 1.0f;
  p.vertexNum = 6;
  p.texture = mpTexture;
  p.otType = data.NoDepthSort() ? 0 : 2;
  p.otLevel = 0;
  p.alphaMode = data.AlphaMode();
  p.fogPos = data.Fog() ? &point : nullptr;
  if (data.TextureNo() == -1) {
    gDrawPrim.DrawPolygon3DNoTex(&p);
  } else {
    gDrawPrim.DrawPolygon3D(&p);
  }
}

// Draw type 5: the model at the quad's matrix, with fixed lights, the colour sequence's colour
// and alpha by the record's colour and alpha modes.
void CEffect::DrawModel(const FMATRIX& world) {
  // An effect without a model draws nothing, and nothing is reported.
  if (mpDraw == nullptr) return;
  CDraw& draw = *mpDraw;
  const CEffectData data(mpData);
  FMATRIX m;
  if (!QuadMatrix(world, &m)) return;
  const FVECTOR point{m.m[3][0], m.m[3][1], m.m[3][2], 1.0f};
  static const FVECTOR kLightDirections[3] = {{0.0f, 0.0f, -1.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}};
  // The second and third rows are black, so the lights paired with the second and third directions
  // add nothing.
  static const FMATRIX kLightColors = {{{128.0f, 128.0f, 128.0f, 0.0f},
                                        {0.0f, 0.0f, 0.0f, 0.0f},
                                        {0.0f, 0.0f, 0.0f, 0.0f},
                                        {80.0f, 80.0f, 80.0f, 0.0f}}};
  draw.SetLightData(kLightDirections, &kLightColors);
  uint32_t alpha = 255;
  switch (data.ColorMode()) {
    // Mode 0 leaves the model's own colours and takes only the distance fade, starting from 255.
    // Mode 1 colours all parts and mode 2 the one part the record names, both with the sequence's
    // alpha.
    case 0:
      alpha = FadeAlpha(255, &point);
      break;
    case 1:
    case 2: {
      const uint32_t colour = Colour(0);
      alpha = FadeAlpha(AlphaOf(colour), &point);
      if (data.ColorMode() == 1) {
        draw.SetPartsColor(colour & 0xFFFFFFu);
      } else {
        draw.SetPartColor(data.ColorPart(), colour & 0xFFFFFFu);
      }
      break;
    }
    default:
      KernelAssert(false, "false", kSource, 3183);
      break;
  }
  const int blend = ModelBlend(data);
  switch (data.ModelAlphaMode()) {
    case 0:
      // Here the model's alpha is touched only once it falls below 128; mode 4 sets it whatever
      // its value.
      if (alpha < 128) draw.SetAlpha(static_cast<int>(alpha), blend);
      break;
    case 1:
    // These modes leave the alpha computed above unused.
    case 2:
    case 3:
      break;
    case 4:
      draw.SetAlpha(static_cast<int>(alpha), blend);
      break;
    case 5:
      draw.SetPartAlpha(data.AlphaPart(), static_cast<int>(alpha), blend);
      break;
    default:
      KernelAssert(false, "false", kSource, 3241);
      break;
  }
  draw.Draw(&m);
}
