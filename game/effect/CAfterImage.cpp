/*
 * Draws the trail behind a moving matrix, either as a ribbon swept by two edge points or as a row
 * of model copies. CreateEx picks a parameter record and allocates the sample store for its kind;
 * from then on, whichever of mpRibbon and mpHistory is set decides the path taken. Move runs Setup
 * once and Run on later calls, where samples age, the alpha rises or falls and a draw is
 * requested. Draw refreshes the newest sample and builds the geometry from the stored ones. A
 * trail is dark after Setup and shows once Restart has reset its age.
 */
#include "game/effect/CAfterImage.h"

#include <cstring>
#include <new>

#include "game/core/CAppli.h"
#include "game/core/GameMemory.h"
#include "high/screen/CDrawPrim.h"
#include "high/effect/CEffectMgr.h"
#include "high/model/CModel.h"
#include "high/effect/CTextureMgr.h"
#include "high/work/CWorkTrans.h"
#include "low/GraphPacket.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "game/CAfterImage";
// Ribbons go to the primitive builder in batches of whole triangles it can take at once.
constexpr int kBatchTriangles = DRAW_PRIM_POLYGON_VERTICES_MAX / 3;

// Fields not set here stay zero from the initialiser, among them the growth and the texture
// offsets, so a plain ribbon uses none of them.
constexpr SAfterImageParam Ribbon(int interval, int life, int maxAlpha, int step, int endAlpha, int r, int g, int b,
                                  int segments, int subdivisions, float ax, float ay, float az, float bx, float by,
                                  float bz, int blend = 2) {
  SAfterImageParam p{};
  p.kind = AFTERIMAGE_RIBBON;
  p.interval = interval;
  p.life = life;
  p.maxAlpha = static_cast<uint8_t>(maxAlpha);
  p.alphaStep = static_cast<uint8_t>(step);
  p.endAlpha = static_cast<uint8_t>(endAlpha);
  p.rgb[0] = static_cast<uint8_t>(r);
  p.rgb[1] = static_cast<uint8_t>(g);
  p.rgb[2] = static_cast<uint8_t>(b);
  p.blend = static_cast<uint8_t>(blend);
  p.segments = segments;
  p.subdivisions = subdivisions;
  p.edgeA[0] = ax;
  p.edgeA[1] = ay;
  p.edgeA[2] = az;
  p.edgeB[0] = bx;
  p.edgeB[1] = by;
  p.edgeB[2] = bz;
  p.scale[0] = p.scale[1] = p.scale[2] = 1.0f;
  return p;
}

// Builds on Ribbon with no edges or segments, since a model trail keeps a history of fixed length,
// and uses a single level for all three colours.
constexpr SAfterImageParam Model(int kind, int life, int maxAlpha, int step, int endAlpha, int rgb, int model,
                                 int blend = 2) {
  SAfterImageParam p = Ribbon(0, life, maxAlpha, step, endAlpha, rgb, rgb, rgb, 0, 0, 0, 0, 0, 0, 0, 0, blend);
  p.kind = kind;
  p.modelId = model;
  // The model trails' screen-texture values (used by kind 3 only).
  p.stxFlags[0] = 1;
  p.stxValues[0] = 30.0f;
  p.stxValues[1] = 10.0f;
  p.stxSteps[0] = 0.5f;
  p.stxSteps[1] = 1.0f;
  return p;
}

// Modifies a finished Model record, so the colour given there is replaced: a record built with 128
// and passed 128, 128, 0 here ends up yellow.
constexpr SAfterImageParam Stx(SAfterImageParam p, int r, int g, int b, int flag0, bool grow, float value0,
                               float value1, float step) {
  p.rgb[0] = static_cast<uint8_t>(r);
  p.rgb[1] = static_cast<uint8_t>(g);
  p.rgb[2] = static_cast<uint8_t>(b);
  p.stxFlags[0] = static_cast<uint8_t>(flag0);
  p.stxFlags[1] = 0;
  p.grow = grow ? 1 : 0;
  p.stxValues[0] = value0;
  p.stxValues[1] = value1;
  p.stxSteps[0] = p.stxSteps[1] = step;
  return p;
}

// Changes the kind and adds the texture but keeps the ribbon's shape; the last game record is the
// one before it with a texture added.
constexpr SAfterImageParam Textured(SAfterImageParam p, int texture, int u, int v, int w, int h) {
  p.kind = AFTERIMAGE_RIBBON_TEXTURED;
  p.textureId = texture;
  p.texRect[0] = u;
  p.texRect[1] = v;
  p.texRect[2] = w;
  p.texRect[3] = h;
  return p;
}

}  // namespace

// Callers choose a record by its position here, so inserting or reordering rows changes which
// trail a given number creates.
const SAfterImageParam AfterImageGameTable[AFTERIMAGE_GAME_RECORDS] = {
    Stx(Model(AFTERIMAGE_MODEL_STX, 3, 128, 16, 0, 255, 34, 1), 255, 255, 255, 1, true, 5.0f, 5.0f, 0.3f),
    Model(AFTERIMAGE_MODEL, 5, 128, 24, 8, 128, 30),
    Model(AFTERIMAGE_MODEL, 5, 128, 24, 8, 128, 31),
    Ribbon(0, 5, 24, 4, 8, 112, 80, 255, 5, 5, 0, 0, 0, -24, 0, 85),
    Ribbon(0, 3, 48, 8, 8, 80, 128, 144, 2, 3, 0, 0, 40, 0, 0, -60),
    Ribbon(0, 4, 64, 16, 0, 128, 128, 112, 12, 3, -15, 0, 0, 30, 0, 0),
    Ribbon(0, 4, 64, 16, 4, 128, 128, 112, 12, 3, 15, 0, 0, -30, 0, 0),
    Ribbon(0, 4, 64, 16, 0, 128, 128, 112, 12, 2, 0, -10, 0, 0, -60, 0),
    Ribbon(0, 4, 64, 16, 0, 128, 128, 112, 12, 2, 0, -10, 0, 0, -60, 0),
    Ribbon(6, 5, 48, 8, 0, 112, 128, 144, 3, 2, 0, -8, 0, 0, 8, 0),
    Ribbon(6, 5, 48, 8, 0, 112, 128, 144, 3, 2, 0, -4, 0, 0, 4, 0),
    Ribbon(3, 6, 48, 8, 0, 128, 128, 128, 3, 1, 0, -2, 0, 0, 2, 0),
    Ribbon(1, 3, 24, 8, 8, 112, 80, 255, 7, 3, -56, -124, 0, -145, -76, 0),
    Ribbon(1, 3, 24, 8, 8, 96, 32, 0, 6, 3, 0, 0, 50, 30, 0, 170),
    Ribbon(1, 3, 24, 8, 8, 0, 32, 112, 6, 3, 0, 0, 50, 30, 0, 170),
    Model(AFTERIMAGE_MODEL, 5, 128, 24, 8, 128, 252),
    Model(AFTERIMAGE_MODEL, 5, 128, 24, 8, 128, 253),
    Ribbon(0, 3, 64, 8, 8, 64, 80, 128, 12, 3, -11, -4, 40, -11, -4, 400),
    Ribbon(0, 3, 32, 8, 8, 0, 80, 128, 8, 4, 0, 0, 10, 0, 0, 115),
    Ribbon(0, 6, 48, 8, 0, 128, 128, 128, 15, 0, 0, -2, 0, 0, 4, 0),
    Ribbon(0, 5, 48, 8, 0, 255, 0, 0, 15, 0, 0, 0, 0, 0, 0, 400),
    Ribbon(0, 8, 64, 8, 0, 128, 0, 0, 5, 3, 0, 0, 0, 0, 200, 0),
    Ribbon(0, 5, 128, 1, 0, 0, 128, 255, 7, 5, -3, 5, 17, -3, -5, 17),
    Stx(Model(AFTERIMAGE_MODEL_STX, 3, 128, 16, 0, 128, 290, 3), 128, 128, 0, 1, true, 5.0f, 5.0f, 0.3f),
    Model(AFTERIMAGE_MODEL, 5, 128, 24, 8, 128, 363, 1),
    Ribbon(2, 5, 128, 8, 16, 128, 128, 128, 10, 5, 0, 0, 0, 0, 0, 130),
    Textured(Ribbon(2, 5, 128, 8, 16, 128, 128, 128, 10, 5, 0, 0, 0, 0, 0, 130), 32, 0, 64, 64, 64),
};

const SAfterImageParam AfterImageDemoTable[AFTERIMAGE_CUTSCENE_RECORDS] = {
    Stx(Model(AFTERIMAGE_MODEL_STX, 5, 64, 8, 8, 128, 48, 1), 128, 128, 128, 0, true, 30.0f, 10.0f, 0.1f),
    Stx(Model(AFTERIMAGE_MODEL_STX, 5, 64, 8, 8, 128, 48, 1), 128, 128, 128, 0, true, 30.0f, 10.0f, 0.1f),
    Ribbon(4, 5, 32, 8, 8, 128, 0, 0, 5, 3, 0, 37, -81, 0, 33, -78),
    Ribbon(0, 3, 12, 8, 8, 0, 144, 144, 5, 3, 0, 0, 15, 0, 0, -19, 1),
    Stx(Model(AFTERIMAGE_MODEL_STX, 5, 32, 8, 8, 128, 48, 1), 0, 128, 32, 0, true, 30.0f, 10.0f, 0.1f),
    Stx(Model(AFTERIMAGE_MODEL_STX, 5, 32, 8, 8, 128, 48, 1), 0, 128, 32, 0, true, 30.0f, 10.0f, 0.1f),
    Ribbon(4, 5, 12, 4, 0, 128, 128, 128, 5, 3, 0, 0, 0, 3, 5, -2),
    Model(AFTERIMAGE_MODEL, 5, 128, 16, 8, 255, 278),
    Model(AFTERIMAGE_MODEL, 5, 128, 16, 8, 255, 279),
};

CAfterImage* CAfterImage::Create(int record, const FMATRIX* matrix) { return CreateEx(record, matrix, 0); }

CAfterImage* CAfterImage::CreateEx(int record, const FMATRIX* matrix, uint8_t oneShot) {
  // The scene kind is read once. The trail keeps the chosen table, so a later change of scene kind
  // does not switch its parameters, but the same record number means different trails in the two
  // tables.
  const bool game = gAppli.mSceneKind == SCENE_KIND_NORMAL;
  const SAfterImageParam* table = game ? AfterImageGameTable : AfterImageDemoTable;
  const int count = game ? AFTERIMAGE_GAME_RECORDS : AFTERIMAGE_CUTSCENE_RECORDS;
  if (!KernelAssert(record >= 0 && record < count && matrix != nullptr, "false", kSource, __LINE__)) return nullptr;
  CAfterImage* trail = CWork::Create<CAfterImage>(AFTERIMAGE_WORK_LIST, -1, record, matrix, table, oneShot);
  if (trail == nullptr) return nullptr;
  const int kind = trail->mKind;
  bool ok = true;
  if (kind == AFTERIMAGE_RIBBON || kind == AFTERIMAGE_RIBBON_TEXTURED) {
    // The block belongs to mMemory; mpRibbon and mpHistory only point into it and must not outlive
    // it.
    void* memory = MemAlloc(&trail->mMemory, sizeof(SAfterImageRibbon), 1);
    if (memory != nullptr) {
      std::memset(memory, 0, sizeof(SAfterImageRibbon));
      trail->mpRibbon = static_cast<SAfterImageRibbon*>(memory);
    }
    ok = memory != nullptr;
  } else if (kind == AFTERIMAGE_MODEL || kind == AFTERIMAGE_MODEL_STX) {
    void* memory = MemAlloc(&trail->mMemory, sizeof(FMATRIX) * AFTERIMAGE_HISTORY, 1);
    if (memory != nullptr) {
      std::memset(memory, 0, sizeof(FMATRIX) * AFTERIMAGE_HISTORY);
      trail->mpHistory = static_cast<FMATRIX*>(memory);
    }
    ok = memory != nullptr;
  }
  if (!ok) {
    // The work already exists at this point, so it is asked to end itself and the caller gets null
    // instead of a trail without a store.
    trail->RequestKill();
    return nullptr;
  }
  trail->mRateMask |= AFTERIMAGE_RATE_BIT;
  return trail;
}

// Keeps the matrix by pointer and reads it again at each sample, so the trail follows its owner
// and the matrix must stay valid as long as the trail does. The record number is used as an index
// unchecked; CreateEx has tested it before.
CAfterImage::CAfterImage(int record, const FMATRIX* matrix, const SAfterImageParam* table, uint8_t oneShot)
    : mKind(table[record].kind),
      mRecord(static_cast<int16_t>(record)),
      mpMatrix(matrix),
      mpTable(table),
      mOneShot(oneShot) {}

CAfterImage::~CAfterImage() { mMemory.Release(); }

void CAfterImage::OnExit() {
  if (mKind == AFTERIMAGE_MODEL || mKind == AFTERIMAGE_MODEL_STX) mDraw.Release();
  // Clearing both pointers before the release makes Sample, Reinit and Draw do nothing from here
  // on.
  mpRibbon = nullptr;
  mpHistory = nullptr;
  mMemory.Release();
}

// ---- sampling ----

void CAfterImage::Sample(bool shift) {
  // With shift, every sample moves one place older and the newest is written at index 0; without
  // it only index 0 is overwritten, so the head follows the matrix while the rest stays put.
  if (mpRibbon != nullptr) {
    SAfterImageRibbon& r = *mpRibbon;
    if (shift) {
      // Runs from the oldest sample down, so each one is copied before it is overwritten. Samples
      // 0 to segments + 1 are kept, one more than BuildRibbon reads.
      for (int i = r.segments + 1; i > 0; --i) {
        r.samples[i][0] = r.samples[i - 1][0];
        r.samples[i][1] = r.samples[i - 1][1];
      }
    }
    const SAfterImageParam& p = Param();
    const FVECTOR a{p.edgeA[0], p.edgeA[1], p.edgeA[2], 1.0f};
    const FVECTOR b{p.edgeB[0], p.edgeB[1], p.edgeB[2], 1.0f};
    Vu0TransformPoint(&r.samples[0][0], mpMatrix, &a);
    Vu0TransformPoint(&r.samples[0][1], mpMatrix, &b);
    // BuildRibbon copies sample 0 whole as the first curve point, so its w has to be 1 here.
    r.samples[0][0].w = r.samples[0][1].w = 1.0f;
  } else if (mpHistory != nullptr) {
    if (shift) {
      for (int i = AFTERIMAGE_HISTORY - 1; i > 0; --i) mpHistory[i] = mpHistory[i - 1];
    }
    mpHistory[0] = *mpMatrix;
  }
}

// Folds the trail onto the current matrix. Without this, a trail that starts again would stretch
// from the place where it last stopped.
void CAfterImage::Reinit() {
  Sample(false);
  if (mpRibbon != nullptr) {
    SAfterImageRibbon& r = *mpRibbon;
    for (int i = 1; i <= r.segments + 1; ++i) {
      r.samples[i][0] = r.samples[0][0];
      r.samples[i][1] = r.samples[0][1];
    }
  } else if (mpHistory != nullptr) {
    for (int i = 1; i < AFTERIMAGE_HISTORY; ++i) mpHistory[i] = mpHistory[0];
  }
}

void CAfterImage::Restart() {
  // A call before Setup has finished is ignored and not remembered, so the caller has to repeat
  // it.
  if (mStarted == 0) return;
  mAge = 0.0f;
  // On a trail still alive, resetting the age only prolongs it and the samples stay. One that is
  // fading or dark is folded onto the matrix first; its alpha is left alone and climbs from its
  // present value.
  if (mAlive == 1) return;
  mAlive = 1;
  Reinit();
  const SAfterImageParam& p = Param();
  if (mKind == AFTERIMAGE_MODEL_STX) {
    mDraw.BeginStx(static_cast<uint32_t>(p.stxFlags[0] + p.stxFlags[1] * 2));
    mDraw.SetUvPair(p.stxValues[0], p.stxValues[1]);
  }
  mGrowth = 0.0f;
}

// ---- the work ----

bool CAfterImage::SetupModel() {
  const SAfterImageParam& p = Param();
  const auto id = static_cast<int16_t>(p.modelId);
  void* model = gEffectModelMgr.FindModel(id);
  if (!KernelAssert(model != nullptr, "false", kSource, 336)) return false;
  uint32_t textureSize = 0;
  const void* textures = gEffectModelMgr.FindTexture(id, &textureSize);
  if (!KernelAssert(textures != nullptr, "false", kSource, 342)) return false;
  if (!mDraw.SetModel(model, textures, textureSize)) return false;
  // Too many parts are reported but do not stop the setup, as DrawModel limits the number of
  // placements itself.
  KernelAssert(mDraw.GetModel()->GetPartNum() <= AFTERIMAGE_PLACEMENTS, "false", kSource, 360);
  mDraw.SetDrawBones(1);
  mDraw.SetLightLock(1);
  if (mKind == AFTERIMAGE_MODEL_STX) {
    // The two flags are packed into bits 0 and 1: 1 and 0 give 1, both set give 3.
    mDraw.BeginStx(static_cast<uint32_t>(p.stxFlags[0] + p.stxFlags[1] * 2));
    mDraw.SetUvPair(p.stxValues[0], p.stxValues[1]);
  } else {
    mDraw.EndStx();
  }
  if (p.uvOffset != 0) {
    mDraw.SetPartUvOffset(p.uvPart, static_cast<int>(static_cast<float>(p.uvStart[0]) * mSpeed),
                          static_cast<int>(static_cast<float>(p.uvStart[1]) * mSpeed));
  }
  mDraw.SetAlpha(mAlpha, p.blend);
  mDraw.SetPartsColor(static_cast<uint32_t>(p.rgb[0]) | static_cast<uint32_t>(p.rgb[1]) << 8 |
                      static_cast<uint32_t>(p.rgb[2]) << 16);
  // Fills the whole history so that the first draw does not blend towards the zeroed matrices left
  // by CreateEx.
  for (int i = 0; i < AFTERIMAGE_HISTORY; ++i) mpHistory[i] = *mpMatrix;
  return true;
}

void CAfterImage::Setup() {
  mAlpha = 0;
  const SAfterImageParam& p = Param();
  if (mpRibbon != nullptr) {
    SAfterImageRibbon& r = *mpRibbon;
    // The limits protect the fixed arrays of samples, weights and curve points. At the minimum of
    // one segment there is a single curve point and no triangle.
    r.segments = p.segments < 1 ? 1 : (p.segments > AFTERIMAGE_SEGMENT_MAX ? AFTERIMAGE_SEGMENT_MAX : p.segments);
    r.subdivisions = p.subdivisions < 0 ? 0
                     : p.subdivisions > AFTERIMAGE_SUBDIVISION_MAX ? AFTERIMAGE_SUBDIVISION_MAX
                                                                    : p.subdivisions;
    // Each of the segments - 1 spans gives subdivisions + 1 points, plus one for the head. Five
    // segments and three subdivisions make 4 x 4 + 1 = 17 points and 32 triangles.
    r.curvePoints = (r.subdivisions + 1) * (r.segments - 1) + 1;
    r.triangles = 2 * r.curvePoints - 2;
    for (int i = 0; i <= r.subdivisions; ++i) {
      // t stays below 1 because the end of one span is the start of the next; reaching it would
      // double the point. The three weights add up to 1 for each t.
      const float t = static_cast<float>(i) / static_cast<float>(r.subdivisions + 1);
      r.weights[i][0] = (1.0f - t) * (1.0f - t);
      r.weights[i][1] = 2.0f * t * (1.0f - t);
      r.weights[i][2] = t * t;
    }
    Reinit();
  } else if (mpHistory != nullptr) {
    if (!SetupModel()) {
      RequestKill();
      return;
    }
  }
  mStarted = 1;
  // The age starts past the life, so the trail counts as expired until Restart sets it to 0. A
  // one-shot trail whose age is not reset before the first Run is ended there, since its alpha is
  // still 0.
  mAge = static_cast<float>(p.life + 10);
  mStep[0] = 1;
}

void CAfterImage::Run() {
  const SAfterImageParam& p = Param();
  const float s = mSpeed;
  const int step = static_cast<int>(static_cast<float>(p.alphaStep) * s);
  mAge += s;
  // With life 4, step 16, maximum 64 and end alpha 0 at speed 1, a restart from dark gives 16, 32,
  // 48, 64, then 48, 32, 16, and ends at 0 on the eighth run.
  if (mAge > static_cast<float>(p.life)) {
    mAlive = 0;
    mAlpha = static_cast<uint8_t>(mAlpha > step ? mAlpha - step : 0);
    // Both ways out return before the draw request, so a faded trail is not drawn. A reusable one
    // is folded onto the matrix each run and stays ready for Restart.
    if (mAlpha <= p.endAlpha) {
      if (mOneShot != 0) {
        RequestKill();
      } else {
        Reinit();
      }
      return;
    }
  } else {
    const int raised = mAlpha + step;
    mAlpha = static_cast<uint8_t>(raised < p.maxAlpha ? raised : p.maxAlpha);
  }
  mSampleTimer += s;
  // The comparison is strict: at speed 1 an interval of 0 shifts on every run and an interval of 2
  // on every third. Between shifts only the head moves.
  const bool shift = mSampleTimer > static_cast<float>(p.interval);
  if (shift) mSampleTimer = 0.0f;
  Sample(shift);
  if (mpHistory != nullptr) {
    mDraw.GetModel()->mTimeRate = s;
    if (mKind == AFTERIMAGE_MODEL_STX) mDraw.AddUvPair(p.stxSteps[0] * s, p.stxSteps[1] * s);
    if (p.uvOffset != 0) {
      mDraw.ScrollPartUv(p.uvPart, static_cast<int>(static_cast<float>(p.uvStep[0]) * s),
                         static_cast<int>(static_cast<float>(p.uvStep[1]) * s));
    }
    if (p.grow != 0) mGrowth += 0.02f * s;
  }
  CWorkTrans::RequestDraw(this);
}

// The first successful call only sets the trail up; sampling, fading and draw requests begin with
// the next one.
void CAfterImage::Move() {
  UpdateSpeed();
  switch (mStep[0]) {
    case 0:
      Setup();
      break;
    case 1:
      Run();
      break;
    default:
      KernelAssert(false, "false", kSource, 204);
      break;
  }
}

// ---- drawing ----

void CAfterImage::BuildRibbon() {
  SAfterImageRibbon& r = *mpRibbon;
  const SAfterImageParam& p = Param();
  // The curve points of each edge: a quadratic B-spline through the samples, from the current one.
  FVECTOR curve[2][AFTERIMAGE_CURVE_MAX];
  for (int e = 0; e < 2; ++e) {
    int c = 0;
    // The curve proper starts halfway between samples 0 and 1, so the head sample is put in front
    // to join the ribbon to the moving edge.
    curve[e][c++] = r.samples[0][e];
    for (int k = 0; k <= r.segments - 2; ++k) {
      const FVECTOR& p0 = r.samples[k][e];
      const FVECTOR& p1 = r.samples[k + 1][e];
      const FVECTOR& p2 = r.samples[k + 2][e];
      for (int l = 0; l <= r.subdivisions; ++l) {
        const float* w = r.weights[l];
        FVECTOR& out = curve[e][c++];
        for (int j = 0; j < 3; ++j) {
          // For samples 0, 10 and 40 this starts at 5, the middle of the first two, passes 12.5 at
          // t = 0.5 and heads for 25, the middle of the last two. That is where the next span
          // starts, so the spans join smoothly.
          out[j] = 0.5f * (p2[j] + p1[j]) * w[2] + 0.5f * (p1[j] + p0[j]) * w[0] + p1[j] * w[1];
        }
        out.w = 1.0f;
      }
    }
  }
  // Two triangles for each pair of consecutive curve points, fading from head to tail.
  const float count = static_cast<float>(r.curvePoints);
  auto colour = [&](int c) {
    // The last point keeps a trace of alpha, as c only reaches count - 1: with 17 points and an
    // alpha of 64 the head has 64 and the tail 3.
    const auto alpha = static_cast<uint32_t>((1.0f - static_cast<float>(c) / count) * static_cast<float>(mAlpha));
    return static_cast<uint32_t>(p.rgb[0]) | static_cast<uint32_t>(p.rgb[1]) << 8 |
           static_cast<uint32_t>(p.rgb[2]) << 16 | (alpha & 0xFF) << 24;
  };
  auto u = [&](int c) {
    // Runs from the far side of the texture rectangle at the head towards its near side at the
    // tail. The cast drops the fraction before the multiplication by 16.
    return static_cast<int16_t>(
        static_cast<int>((1.0f - static_cast<float>(c) / count) * static_cast<float>(p.texRect[2]) +
                         static_cast<float>(p.texRect[0])) *
        16);
  };
  const auto vA = static_cast<int16_t>(p.texRect[1] * 16);
  const auto vB = static_cast<int16_t>((p.texRect[3] + p.texRect[1]) * 16);
  int v = 0;
  auto put = [&](int e, int c) {
    r.positions[v] = curve[e][c];
    r.colours[v] = colour(c);
    r.uv[v][0] = u(c);
    r.uv[v][1] = e == 0 ? vA : vB;
    ++v;
  };
  // The primitive builder joins its vertices into a strip: in the order a, b, c, b, c, d the
  // triangles that bridge two pairs have no area, so every triangle of the list is drawn once.
  for (int c = 0; c + 1 < r.curvePoints; ++c) {
    // Six vertices for each step along the curve come to exactly triangles x 3, the number
    // DrawRibbon hands on.
    put(0, c);
    put(1, c);
    put(0, c + 1);
    put(1, c);
    put(0, c + 1);
    put(1, c + 1);
  }
}

void CAfterImage::DrawRibbon() {
  SAfterImageRibbon& r = *mpRibbon;
  const SAfterImageParam& p = Param();
  SVramTex* texture = nullptr;
  if (mKind == AFTERIMAGE_RIBBON_TEXTURED) {
    // Drawn textured only once the texture is in video memory this frame.
    const int state = gEffectTextureMgr.GetTexture(&texture, static_cast<int16_t>(p.textureId));
    // A failed texture leaves the ribbon out for this draw rather than drawing it untextured.
    if (state == EFFECT_TEXTURE_FAILED) return;
    if (state > EFFECT_TEXTURE_FAILED) {
      KernelAssert(false, "false", kSource, 882);
      return;
    }
    if (!KernelAssert(texture != nullptr, "mpPrim->mpVram", kSource, 877)) return;
    if (state == EFFECT_TEXTURE_TRANSFERRED && GraphAddCallPacket(texture, 2) != 1) return;
  }
  BuildRibbon();
  FMATRIX identity;
  // The samples were put through the trail's matrix when they were taken, so a further transform
  // here would move them twice.
  Vu0UnitMatrix(&identity);
  CDrawPrim& prim = gDrawPrim;
  // The builder is shared, so its parameters are reset first; settings of an earlier user would
  // otherwise carry over.
  prim.mParam = SDrawPrimParam{};
  prim.SetMatrix(&identity);
  prim.SetAlphaRate(1.0f);
  prim.SetOtType(2);
  prim.SetOtLevel(0);
  prim.SetAlphaMode(p.blend);
  prim.SetFogPos(nullptr);
  if (texture != nullptr) prim.SetTexture(texture);
  // Each triangle is stored with its own three vertices, so the list can be cut between any two of
  // them and the arrays are entered at first x 3.
  for (int first = 0; first < r.triangles; first += kBatchTriangles) {
    const int triangles = r.triangles - first < kBatchTriangles ? r.triangles - first : kBatchTriangles;
    prim.SetXyz(&r.positions[first * 3]);
    prim.SetRgbaArray(&r.colours[first * 3]);
    prim.SetVertexNum(static_cast<uint16_t>(triangles * 3));
    if (texture != nullptr) {
      prim.SetUvRect(&r.uv[first * 3][0]);
      prim.DrawPolygon3D();
    } else {
      prim.DrawPolygon3DNoTex();
    }
  }
}

void CAfterImage::DrawModel() {
  const SAfterImageParam& p = Param();
  CModel* model = mDraw.GetModel();
  FMATRIX* parts = model->GetWorldMatrices();
  if (parts == nullptr) return;
  // One placement a part, the first at the current matrix: never more than the model has parts.
  int count = model->GetPartNum() < model->GetJointNum() ? model->GetPartNum() : model->GetJointNum();
  if (count > AFTERIMAGE_PLACEMENTS) count = AFTERIMAGE_PLACEMENTS;
  static constexpr float kRotation[4][2] = {{1.0f, 0.0f}, {0.75f, 0.25f}, {0.5f, 0.5f}, {0.25f, 0.75f}};
  static constexpr float kPosition[4][3] = {
      {1.0f, 0.0f, 0.0f}, {0.5625f, 0.375f, 0.0625f}, {0.25f, 0.5f, 0.25f}, {0.0625f, 0.375f, 0.5625f}};
  // The growth stretches only the z axis: ten runs at speed 1 add 0.2, which makes a scale of 1.0
  // into 1.2.
  const FVECTOR scale{p.scale[0], p.scale[1], p.scale[2] + mGrowth, 1.0f};
  const FMATRIX* m = mpHistory;
  for (int n = 0; n < count; ++n) {
    // Four copies share each gap between samples. Copy 6 has a = 1 and i = 2, so its rotation lies
    // halfway between matrices 1 and 2 and its position draws on 1, 2 and 3. The history must
    // therefore reach index a + 2 for the last copy; raising the placement limit can require a
    // longer history.
    const int a = n / 4;
    const int i = n % 4;
    FMATRIX placement;
    if (n == 0) {
      // The first copy takes the current matrix unblended; the curve would put it halfway back to
      // the previous sample.
      placement = m[0];
    } else {
      Vu0BlendMatrix(&placement, &m[a], &m[a + 1], kRotation[i][0], kRotation[i][1]);
      const float* c = kPosition[i];
      for (int j = 0; j < 3; ++j) {
        // Replaces the blended position with the same curve the ribbon uses; the rows of kPosition
        // are its weights at t = 0, 0.25, 0.5 and 0.75.
        placement.m[3][j] = 0.5f * (m[a + 2].m[3][j] + m[a + 1].m[3][j]) * c[2] +
                            0.5f * (m[a + 1].m[3][j] + m[a].m[3][j]) * c[0] + m[a + 1].m[3][j] * c[1];
      }
      placement.m[3][3] = 1.0f;
    }
    // Writes straight into the model's own part matrices, each already holding a full placement,
    // which is why the draw below is given the identity.
    Vu0ScaleMatrix(&parts[n], &placement, &scale);
  }
  if (p.blend < 1 || p.blend > 3) {
    KernelAssert(false, "false", kSource, 989);
  } else {
    mDraw.SetAlpha(mAlpha, p.blend);
  }
  // The trail's light block: the colour block (128, 128, 128, 1.0), 0, 0 and the direction block
  // in the block's own layout, rows (1, 0, 1, 0), 0, 0, (0, 0, 0, 1): the x, y and z components of
  // the three lights, light 0 (and the unlit light 2) along x.
  const FVECTOR directions[3] = {{1.0f, 0.0f, 0.0f, 0.0f}, {}, {1.0f, 0.0f, 0.0f, 0.0f}};
  FMATRIX colours{};
  colours.m[0][0] = colours.m[0][1] = colours.m[0][2] = 128.0f;
  colours.m[0][3] = 1.0f;
  mDraw.SetLightData(directions, &colours);
  const FVECTOR ambient{80.0f, 80.0f, 80.0f, 0.0f};
  mDraw.SetAmbient(&ambient);
  FMATRIX identity;
  Vu0UnitMatrix(&identity);
  mDraw.Draw(&identity);
}

void CAfterImage::Draw() {
  // Takes the matrix as it stands at drawing time, which may have moved since Run. No shift is
  // made, so drawing does not age the trail.
  Sample(false);
  if (mpRibbon != nullptr) {
    DrawRibbon();
  } else if (mpHistory != nullptr) {
    DrawModel();
  }
}
