#include "gs/GsModel.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "gs/GsDevice.h"
#include "gs/GsLayer.h"
#include "gs/GsModelBound.h"
#include "gs/GsSkinKernels.h"
#include "gs/GsSkinQueue.h"
#include "gs/GsState.h"
#include "high/model/CModel.h"
#include "high/model/CShadowModel.h"
#include "high/work/CView.h"
#include "high/model/MdlFile.h"
#include "low/GraphCVram.h"
#include "low/GraphEnv.h"
#include "low/KernelProbe.h"
#include "low/LittleEndian.h"
#include "low/Prefetch.h"

using namespace gsskin;

namespace {

// Draw kind -> draw layer; 27 draws nothing.
constexpr int kKindLayers[16] = {10, 1, 2, 2, 10, 12, 13, 18, 17, 20, 21, 11, 7, 15, 21, GS_LAYER_NONE};
constexpr int LAYER_SCREEN_TEXTURE = 11;
constexpr int LAYER_SCREEN_TEXTURE_FIRST = 9;  // the first screen-texture list
constexpr int LAYER_FRONT = 21;
constexpr int LAYER_SHADOW = 5;
constexpr uint32_t PRIMITIVE_TRIANGLES = 3;
constexpr uint32_t DEPTH_TEST_ON = 1u << 16;
constexpr uint32_t SHADOW_PRIMITIVE = 0x14B;   // triangles
constexpr uint32_t SHADOW_DEPTH_TEST = DEPTH_TEST_ON | 2u << 17;  // greater-or-equal
constexpr float SHADOW_LIFT = 2.0f;

int gModelLayer = GS_LAYER_NONE;
bool gScreenSpace = false;
float gColorScale = 2.0f;
float gShadowHeight = 0.0f;
uint32_t gShadowColor = 0xFF080808;

struct StaticNode {
  StaticNode* next;
  CModel* model;
  int kind;
  uint32_t sortKey;
};
StaticNode* gStaticHead = nullptr;
StaticNode* gStaticTail = nullptr;

int Buffer() { return gGraphEnv.bufferIndex & 1; }

uint32_t Clamp255(int32_t v) { return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// The blend code of a blend register word: four 2-bit selectors (A - B) x C + D.
uint32_t BlendCode(uint64_t word) {
  const uint32_t a = word & 3, b = (word >> 2) & 3, d = (word >> 6) & 3;
  if (d != 1) return '*';
  if (a == 0 && b == 1) return 'D';
  if (a == 0 && b == 2) return 'H';
  if (a == 2 && b == 0) return 'B';
  return '*';
}

// The state block of a part from its register words of the buffer.
GsStateBlock* PartState(const SMdlPart& part, int b, int layer, bool pieces) {
  GsStateBlock* s = Gs_NewStateBlock();
  if (s == nullptr) return nullptr;
  const uint64_t* regs = part.buffer[b].regs;
  s->depthWritePart = s->depthTestPart = s->primitivePart = s->blendPart = 1;
  s->depthWrite = static_cast<uint32_t>(regs[0] >> 32) & 1;
  s->depthTest = static_cast<uint32_t>(regs[1]);
  s->primitive = static_cast<uint32_t>(regs[3]);
  s->blend = BlendCode(regs[2]);
  // Semi-transparent parts write depth only when they test above 16.
  if (part.curFlags & MDL_FILE_BLEND_MASK) s->depthWrite = (part.curFlags & MDL_FILE_ALPHA_TEST16) ? 0 : 1;
  if (layer == LAYER_FRONT) {
    s->depthWrite = 1;
    s->depthTest &= ~DEPTH_TEST_ON;
  }
  if (pieces) s->primitive = (s->primitive & ~7u) | PRIMITIVE_TRIANGLES;
  return s;
}

// The texture a material samples: none in the screen-texture layer (it samples the frame copy),
// the movie texture for a picture without a colour table.
GsTextureKey MaterialTexture(const CModel& model, const SMdlMaterial& mat, int kindLayer) {
  if (mat.textureKey >= static_cast<uint32_t>(model.mTextureNum) || kindLayer == LAYER_SCREEN_TEXTURE) return 0;
  const SVramTex* record = model.mpTexRegs[mat.textureKey].texture;
  if (record == nullptr) return 0;
  return record->clutFormat >= 0 ? reinterpret_cast<GsTextureKey>(record) : 1;
}

// Runs of a strip: a flagged vertex starts a new strip, and the lead-in of the command adds the two
// vertices before each run. A material's strip starts afresh: its first two vertices only open it,
// so that no lead-in reaches back into the vertices of whatever was drawn before.
class RunBuilder {
 public:
  explicit RunBuilder(int layer) : layer_(layer) {}
  ~RunBuilder() { Close(); }
  // Vertex `index` of the material, queued under `handle`.
  void Add(uint32_t index, uint32_t handle, bool flagged) {
    if (flagged || index < 2) {
      Close();
    } else {
      Extend(handle);
    }
  }
  // Vertices index.. index + n - 1 of the material (n at most 32), queued under the handles from
  // `handle` on; bit k of `flags` set when vertex index + k is flagged. The vertices between two
  // that close runs extend the open run together.
  void AddSpan(uint32_t index, uint32_t handle, uint32_t flags, uint32_t n) {
    const uint64_t all = (uint64_t{1} << n) - 1;
    uint64_t closing = flags & all;
    if (index < 2) closing |= ((uint64_t{1} << (2 - index)) - 1) & all;  // a material's first two
    uint32_t first = first_;
    uint32_t count = count_;
    for (uint32_t k = 0; k < n;) {
      const uint64_t ahead = closing >> k;
      const uint32_t next = ahead == 0 ? n : k + static_cast<uint32_t>(__builtin_ctzll(ahead));
      if (next > k) {
        if (count == 0) first = handle + 4 * k;
        count += next - k;
      }
      if (next == n) break;
      if (count > 0) Gs_AddVertexRun(layer_, first, count);
      count = 0;
      k = next + 1;
    }
    first_ = first;
    count_ = count;
  }

 private:
  void Extend(uint32_t handle) {
    if (count_ == 0) first_ = handle;
    ++count_;
  }
  void Close() {
    if (count_ > 0) Gs_AddVertexRun(layer_, first_, count_);
    count_ = 0;
  }

  int layer_;
  uint32_t first_ = 0;
  uint32_t count_ = 0;
};

// Lit vertices as WriteLitSpan writes them, their handles from `handle` on added to the runs.
void WritePlainSpan(uint8_t* out, const SkinnedBatch& batch, uint32_t i, uint32_t span, uint32_t first, const TexCoordStream& coords,
                    uint32_t diffuse, uint32_t specular, uint32_t handle, RunBuilder& runs) {
  WriteLitSpan(out, batch, i, span, first, coords, diffuse, specular);
  runs.AddSpan(first + i, handle, batch.strips >> i, span);
}

// A skinned common batch of `count` vertices from vertex i on: into `out`, a span of `span` vertices
// already taken at `handle`, then into fresh spans (a batch straddling the end of a store block).
// False once the store is full.
bool WritePlainRest(const SkinnedBatch& batch, uint32_t i, uint32_t count, uint8_t* out, uint32_t span, uint32_t handle,
                    uint32_t first, const TexCoordStream& coords, uint32_t diffuse, uint32_t specular, RunBuilder& runs) {
  for (;;) {
    WritePlainSpan(out, batch, i, span, first, coords, diffuse, specular, handle, runs);
    i += span;
    if (i >= count) return true;
    handle = Gs_NextVertexHandle(GS_VERTEX_LIT);
    out = static_cast<uint8_t*>(Gs_NewVertices(GS_VERTEX_LIT, count - i, &span));
    if (out == nullptr) return false;
  }
}

// The records of every material of a model as the draw of buffer b reads them (the counts and the
// buffer's streams, 80 bytes in a row), the last part's first as the draw takes them. The parts'
// first lines, which hold where their materials are, the draw step has just touched. Asked for
// before the view test, whose work hides the wait: a model outside the view reads little else,
// one material after the other. Always inlined, as PrefetchBytes is: a call that only asks for
// lines is dropped.
[[gnu::always_inline]] inline void PrefetchMaterials(const CModel& model, int b) {
  static_assert(offsetof(SMdlMaterial, vertexCount) == sizeof(SMdlMaterialBuffer) &&
                offsetof(SMdlMaterial, buffer1) == offsetof(SMdlMaterial, vertexCount) + 16);
  const size_t from = b == 0 ? 0 : offsetof(SMdlMaterial, vertexCount);
  const auto* parts = static_cast<const SMdlPart*>(model.mpParts);
  for (int i = model.mPartNum - 1; i >= 0; --i) {
    const SMdlPart& part = parts[i];
    for (int m = 0; m < part.materialCount; ++m) {
      PrefetchBytes(reinterpret_cast<const uint8_t*>(&part.materials[m]) + from, sizeof(SMdlMaterialBuffer) + 16);
    }
  }
}

// The parts of a model are drawn from the last to the first, each from memory no draw has touched
// this frame. While part i is drawn, what the next ones read is asked into the cache a stage a
// part, each stage reading only what the one before asked for: the records of part i - 2 and the
// first vertices of part i - 1's materials (whose records PrefetchMaterials asked for).
void PrefetchParts(const CModel& model, int i, int b, bool flagsOnly) {
  const auto* parts = static_cast<const SMdlPart*>(model.mpParts);
  if (i >= 2) PrefetchBytes(&parts[i - 2], sizeof(SMdlPart));
  if (i >= 1) {
    const SMdlPart& part = parts[i - 1];
    for (int m = 0; m < part.materialCount; ++m) {
      const SMdlMaterial& mat = part.materials[m];
      const SMdlMaterialBuffer& in = mat.Buffer(b);
      if (in.positions == nullptr || in.skin == nullptr || in.flags == nullptr) continue;
      PrefetchBatch(GsSkinStreams{nullptr, in.positions, in.normals, in.skin, in.flags}, in.uvs, 0, mat.vertexCount, flagsOnly);
    }
  }
}

uint64_t gSkinnedVertices = 0;  // since the start, for the frame's throughput figures

#if defined(__x86_64__)
// Vertices a job is given at most: jobs go to the workers in packets of about a thousand, and a
// longer job would keep a packet from closing on time.
constexpr uint32_t kJobVertices = 8 * BATCH;

// The common material's vertices from `first` on, with workers: each span of the store takes all
// the vertices it has room for at once, and they are handed to the workers, while the strip flags
// (which skinning only passes on) are read here. Every vertex is skinned on its own, so a batch
// that a store block's end splits is skinned in two jobs, each part in the span that holds it.
// A full store ends the material.
void QueuePlainMaterial(const GsSkinStreams& streams, const TexCoordStream& coords, uint32_t first, uint32_t vertexCount,
                        uint32_t diffuse, uint32_t specular, RunBuilder& runs) {
  while (first < vertexCount) {
    uint32_t handle = Gs_NextVertexHandle(GS_VERTEX_LIT);
    uint32_t span = 0;
    auto* out = static_cast<uint8_t*>(Gs_NewVertices(GS_VERTEX_LIT, vertexCount - first, &span));
    if (out == nullptr) return;
    gSkinnedVertices += span;
    for (uint32_t done = 0; done < span;) {
      const uint32_t count = std::min(kJobVertices, span - done);
      Gs_QueueSkinning(GsSkinJob{streams, coords.stream, coords.u, coords.v, out, first, count, diffuse, specular}, RunSkinJob);
      for (uint32_t k = 0; k < count; k += BATCH) {
        const uint32_t n = std::min(BATCH, count - k);
        runs.AddSpan(first + k, handle + 4 * k, StripBits(streams.flags, first + k, n), n);
      }
      first += count;
      done += count;
      handle += 4 * count;
      out += sizeof(GsVertexLit) * count;
    }
  }
}
#endif

// The screen-texture projection: texture coordinates where the vertex lies on the screen, moved
// along its normal's facing by the two parameters.
struct StxProjection {
  FMATRIX worldView;
  FMATRIX worldScreen;
  float width, height;
  float param[2];

  void Apply(const float p[3], const float n[3], float* u, float* v) const {
    const FVECTOR position{p[0], p[1], p[2], 1.0f};
    FVECTOR eye;
    Vu0ApplyMatrix(&eye, &worldView, &position);
    eye = FVECTOR{-eye.x, -eye.y, -eye.z, 0.0f};
    Vu0UnitVector(&eye, &eye);
    FVECTOR screen;
    Vu0ApplyMatrix(&screen, &worldScreen, &position);
    const float sx = screen.x / screen.w;
    const float sy = screen.y / screen.w;
    const FVECTOR normal{n[0], n[1], n[2], 0.0f};
    FVECTOR turned;
    Vu0ApplyRotMatrix(&turned, &worldView, &normal);
    turned.w = 0.0f;
    Vu0UnitVector(&turned, &turned);
    const float t = Vu0InnerProduct(&turned, &eye);
    *u = (width / 2.0f + (sx + t * param[0] - 2048.0f)) / width;
    *v = (height / 2.0f + (sy + t * param[1] - 2048.0f)) / height;
  }
};

// How much of the console's screen space the frame shows: the view maps its screen width and
// height (x and y scales of its screen projection over its clip projection) onto the frame.
void ScreenSpan(float* scaleX, float* scaleY) {
  *scaleX = 4.0f;
  *scaleY = 8.0f;
  const CView* view = CView::GetCurrent();
  if (view == nullptr) return;
  const FMATRIX& screen = *view->GetViewScreen();
  const FMATRIX& clip = *view->GetScreenClip();
  if (screen.m[0][0] != 0.0f && screen.m[1][1] != 0.0f) {
    *scaleX = 2048.0f * clip.m[0][0] / screen.m[0][0];
    *scaleY = 2048.0f * clip.m[1][1] / screen.m[1][1];
  }
}

// The directional light blocks of a model's parts: parts lit alike (mostly all of them, by the
// model's lights) share one block, as the same lights need no second block nor a second setting.
// Parts that hold the same copy of the model's lights are known alike without comparing them.
class PartLights {
 public:
  GsLightBlock* For(const SMdlPartBuffer& buffer) {
    if (mMade && buffer.modelLights != 0 && buffer.modelLights == mModelLights) return mBlock;
    if (mMade && std::memcmp(&mColours, &buffer.lightColors, sizeof mColours) == 0 &&
        std::memcmp(&mDirections, &buffer.lightDirections, sizeof mDirections) == 0) {
      return mBlock;
    }
    mBlock = Gs_NewDirectionalLights(reinterpret_cast<const float(*)[4]>(buffer.lightColors.m),
                                     reinterpret_cast<const float(*)[4]>(buffer.lightDirections.m));
    // A block that could not be had is asked for again by the next part.
    mMade = mBlock != nullptr;
    mColours = buffer.lightColors;
    mDirections = buffer.lightDirections;
    mModelLights = buffer.modelLights;
    return mBlock;
  }

 private:
  bool mMade = false;
  uint32_t mModelLights = 0;
  // Read only once a block is made, which sets them: left uncleared, as most models make one.
  FMATRIX mColours;
  FMATRIX mDirections;
  GsLightBlock* mBlock = nullptr;
};

// The pieces of a part breaking apart, as screen triangles.
void DrawPieces(const CModel& model, const SMdlPart& part, int b, int layer, int kindLayer, uint32_t sortKey) {
  const float width = Gs_GetRenderWidth();
  const float height = Gs_GetRenderHeight();
  float scaleX, scaleY;
  ScreenSpan(&scaleX, &scaleY);
  for (int m = 0; m < part.materialCount; ++m) {
    const SMdlMaterial& mat = part.materials[m];
    const SMdlCrushMaterial* crush = mat.crush;
    if (crush == nullptr) continue;
    GsDrawDesc desc{};
    desc.sortKey = sortKey;
    desc.textureKey = MaterialTexture(model, mat, kindLayer);
    desc.stateBlock = PartState(part, b, layer, true);
    if (desc.stateBlock == nullptr || Gs_AddCommand(layer, &desc, 1, 0) == nullptr) continue;
    const uint32_t first = Gs_NextVertexHandle(GS_VERTEX_SCREEN);
    uint32_t count = 0;
    for (uint32_t k = 0; k < crush->pieceCount; ++k) {
      const SMdlCrushVertex* packet = crush->pieces[k].packet[b];
      if (packet[0].flags & MDL_CRUSH_HIDDEN) continue;
      GsVertexScreen* out[3];
      int made = 0;
      for (; made < 3; ++made) {
        out[made] = static_cast<GsVertexScreen*>(Gs_NewVertex(GS_VERTEX_SCREEN));
        if (out[made] == nullptr) break;
      }
      if (made < 3) break;
      for (int v = 0; v < 3; ++v) {
        const SMdlCrushVertex& in = packet[v];
        const float x = static_cast<float>(in.x >> 4);
        const float y = static_cast<float>(in.y >> 4);
        const uint32_t color = Argb(static_cast<uint32_t>(in.rgba[3]) >> 1 & 0xFF, static_cast<uint32_t>(in.rgba[0]) >> 1 & 0xFF,
                                    static_cast<uint32_t>(in.rgba[1]) >> 1 & 0xFF, static_cast<uint32_t>(in.rgba[2]) >> 1 & 0xFF);
        *out[v] = GsVertexScreen{((x / 4096.0f - 0.5f) * scaleX + 0.5f) * width, ((y / 4096.0f - 0.5f) * scaleY + 0.5f) * height,
                                 0.0f, 1.0f, color, 0, in.s, in.t};
      }
      count += 3;
    }
    if (count > 0) Gs_AddVertexRun(layer, first, count);
  }
}

}  // namespace

void Gs_SetModelDrawKind(int kind) {
  gModelLayer = kind >= 0 && kind < 16 ? kKindLayers[kind] : GS_LAYER_NONE;
  gScreenSpace = kind == 10 || kind == 14;
}

int Gs_GetModelLayer() { return gModelLayer; }
bool Gs_IsModelScreenSpace() { return gScreenSpace; }

uint64_t Gs_GetSkinnedVertexCount() { return gSkinnedVertices; }

void Gs_SetColorScale(float scale) { gColorScale = scale; }
void Gs_SetShadowHeight(float height) { gShadowHeight = height; }
void Gs_SetShadowColor(uint32_t color) { gShadowColor = color; }

void Gs_DrawModel(CModel* model, int kind, uint32_t sortKey) {
  const KernelProbeScope probe(KERNEL_PROBE_MODEL);
  if (!Gs_IsDrawEnabled() || model == nullptr || model->mpParts == nullptr) return;
  const uint32_t modelKind = model->GetKind();
  if (modelKind != MDL_KIND_MOD && modelKind != MDL_KIND_EFM) return;
  Gs_SetModelDrawKind(kind);
  const int kindLayer = gModelLayer;
  const bool screenSpace = gScreenSpace;
  if (kindLayer == GS_LAYER_NONE) return;
  const bool stx = kindLayer == LAYER_SCREEN_TEXTURE;
  if (stx && model->mStxParam[0] == 0.0f && model->mStxParam[1] == 0.0f) return;
  const int layer = (model->mFlags & MDL_FLAG_STX_LIST) ? LAYER_SCREEN_TEXTURE_FIRST : kindLayer;
  const int b = Buffer();
  const bool efm = modelKind == MDL_KIND_EFM;
  const FMATRIX* skin = model->mpSkinMatrices[b];
  const float width = Gs_GetRenderWidth();
  const float height = Gs_GetRenderHeight();

  // Set and read only for the screen texture: left uncleared for the rest (a cleared one, or an
  // empty optional, costs a clearing of its bytes at every draw).
  StxProjection projection;
  if (stx) {
    const CView* view = CView::GetCurrent();
    if (view == nullptr) return;
    projection = StxProjection{*view->GetWorldView(), *view->GetWorldScreen(), static_cast<float>(gGraphEnv.width),
                               static_cast<float>(gGraphEnv.height), {model->mStxParam[0], model->mStxParam[1]}};
  }
  PrefetchMaterials(*model, b);
  Gs_SetCamera();
  GsMatrixBlock* matrices = Gs_TakeMatrixBlock();
  // A model wholly outside the view is not skinned: its commands keep one empty run each.
  FVECTOR outsidePoint;
  const bool outside = !stx && !screenSpace && Gs_IsModelOutsideView(*model, b, &outsidePoint);
  uint32_t outsideTriangle = 0;  // the model's commands share one triangle
  PartLights partLights;
  const SkinBatchFunction skinBatch = ChosenSkinBatch();
  const SkinWritePlainFunction skinWritePlain = ChosenSkinWritePlain();
#if defined(__x86_64__)
  // With workers, the batches the plain kernel would skin here are handed to them.
  const bool queued = skinWritePlain != nullptr && Gs_IsSkinningQueued();
#else
  const bool queued = false;
#endif
  // Jobs of this draw may read the skinning matrices until the queue's round ends.
  if (queued && !outside) model->mSkinRound = Gs_GetSkinningRound();
  // The first parts' records, before the parts ask for those after them.
  for (int i = model->mPartNum - 1; i >= 0 && i >= model->mPartNum - 3; --i) {
    PrefetchBytes(static_cast<const uint8_t*>(model->mpParts) + sizeof(SMdlPart) * static_cast<size_t>(i), sizeof(SMdlPart));
  }

  for (int i = model->mPartNum - 1; i >= 0; --i) {
    const SMdlPart& part = *model->GetPart(i);
    if (part.flags & MDL_PART_CRUSH) {
      DrawPieces(*model, part, b, layer, kindLayer, sortKey);
      continue;
    }
    if (!(part.flags & MDL_PART_VISIBLE)) continue;
    GsStateBlock* state = PartState(part, b, layer, false);
    if (state == nullptr) continue;
    const SMdlPartBuffer& buffer = part.buffer[b];
    if (outside) {
      // Neither screen space nor the screen texture: the part's lights, and no colour, as nothing
      // is skinned.
      GsLightBlock* lights = partLights.For(buffer);
      for (int m = 0; m < part.materialCount; ++m) {
        const SMdlMaterial& mat = part.materials[m];
        const SMdlMaterialBuffer& in = mat.Buffer(b);
        if (in.positions == nullptr || in.skin == nullptr || in.flags == nullptr) continue;
        const GsDrawDesc desc{sortKey, MaterialTexture(*model, mat, kindLayer), state, matrices, lights, 0};
        if (Gs_AddCommand(layer, &desc, 1, 1) == nullptr) continue;
        outsideTriangle = Gs_AddOutsideRun(layer, outsidePoint, outsideTriangle);
      }
      continue;
    }

    // The part's colour, scaled by its own light colour when it has one.
    uint32_t rgb[3];
    for (int c = 0; c < 3; ++c) {
      int32_t channel = buffer.color[c];
      if (part.curFlags & MDL_FILE_LIGHT_COLOR) channel = Vu0FloatToInt(static_cast<float>(channel) * buffer.lightColor[c]) >> 7;
      rgb[c] = Clamp255(channel);
    }
    const uint32_t alpha = static_cast<uint32_t>(buffer.alpha) & 0xFF;
    const uint32_t lightColor = Argb(alpha, rgb[0], rgb[1], rgb[2]);
    GsLightBlock* lights = nullptr;
    if (!stx) {
      lights = partLights.For(buffer);
      const float* ambient = buffer.lightColors.m[3];
      if (ambient[3] == 0.0f) {
        for (int c = 0; c < 3; ++c) {
          const uint32_t doubled = Clamp255(Vu0FloatToInt(2.0f * ambient[c]));
          rgb[c] = std::min<uint32_t>(255, (rgb[c] * doubled) >> 7);
        }
      }
    }

    PrefetchParts(*model, i, b, queued);
    for (int m = 0; m < part.materialCount; ++m) {
      const SMdlMaterial& mat = part.materials[m];
      const SMdlMaterialBuffer& in = mat.Buffer(b);
      if (in.positions == nullptr || in.skin == nullptr || in.flags == nullptr) continue;
      GsDrawDesc desc{sortKey, MaterialTexture(*model, mat, kindLayer), state, matrices, lights, 0};
      if (Gs_AddCommand(layer, &desc, 1, 1) == nullptr) continue;
      const bool movie = desc.textureKey == 1;
      const uint8_t* colors = efm ? in.colors : nullptr;
      const int format = screenSpace ? GS_VERTEX_SCREEN : GS_VERTEX_LIT;
      const uint32_t vertexBytes = screenSpace ? sizeof(GsVertexScreen) : sizeof(GsVertexLit);
      // The common material: lit, its colours the part's alone, its coordinates from its stream.
      const bool plain = !screenSpace && !stx && colors == nullptr && !movie;
      const uint32_t plainDiffuse = Argb(alpha, rgb[0] >> 1, rgb[1] >> 1, rgb[2] >> 1);
      const uint32_t plainSpecular = (lightColor & 0xFFFFFF) | alpha << 24;
      const TexCoordStream coords(in);
      const GsSkinStreams streams{skin, in.positions, in.normals, in.skin, in.flags};
      RunBuilder runs(layer);
      SkinnedBatch batch;
      bool full = false;
      // Every other material: screen space, the screen texture, vertex colours or the movie.
      const auto convert = [&](uint8_t* out, const SkinnedBatch& skinned, uint32_t i, uint32_t v) {
        const Lanes& position = skinned.positions[i];
        const Lanes& normal = skinned.normals[i];
        float u, t;
        if (stx) {
          const float at[3] = {position[0], position[1], position[2]};
          const float facing[3] = {normal[0], normal[1], normal[2]};
          projection.Apply(at, facing, &u, &t);
        } else {
          coords.At(v, &u, &t);
          if (movie) {
            u = (u - 0.5f) * 1.25f * 1.0126582f + 0.5f + 0.5f / width;
            t = ((t - 0.4405f) * 1.441989f + 0.5f) * 1.0084034f + 0.5f / height;
          }
        }
        uint32_t r = rgb[0], g = rgb[1], bl = rgb[2], a = alpha;
        if (colors != nullptr) {
          const uint8_t* c = colors + MDL_COLOR_BYTES * v;
          a = std::min<uint32_t>(255, (c[3] * alpha) >> 7);
          r = (c[0] * r) >> 8;
          g = (c[1] * g) >> 8;
          bl = (c[2] * bl) >> 8;
        }
        if (screenSpace) {
          *reinterpret_cast<GsVertexScreen*>(out) = GsVertexScreen{(position[0] / 512.0f + 0.5f) * width,
                                                              (0.5f - position[1] * 0.0026138392f) * height,
                                                              0.5f - position[2] / 256.0f, 1.0f, Argb(a, r, g, bl), 0, u, t};
        } else {
          const uint32_t diffuse = stx ? Argb(a, r, g, bl) : Argb(a, r >> 1, g >> 1, bl >> 1);
          WriteLitVertex(out, position, normal, diffuse, (lightColor & 0xFFFFFF) | a << 24, u, t);
        }
      };
#if defined(__x86_64__)
      if (queued && plain) {
        QueuePlainMaterial(streams, coords, 0, mat.vertexCount, plainDiffuse, plainSpecular, runs);
        continue;
      }
#endif
      for (uint32_t first = 0; first < mat.vertexCount && !full; first += BATCH) {
        const uint32_t count = std::min(BATCH, mat.vertexCount - first);
        PrefetchBatch(streams, coords.stream, first + BATCH, mat.vertexCount);
        gSkinnedVertices += count;
        if (plain && skinWritePlain != nullptr) {
          // Skinned straight into the store where it has room for the whole batch in one span.
          const uint32_t handle = Gs_NextVertexHandle(format);
          uint32_t span = 0;
          auto* out = static_cast<uint8_t*>(Gs_NewVertices(format, count, &span));
          full = out == nullptr;
          if (full) break;
          if (span == count) {
            runs.AddSpan(first, handle, skinWritePlain(streams, coords, first, count, out, plainDiffuse, plainSpecular, &batch), count);
            continue;
          }
          skinBatch(streams, first, count, &batch);
          full = !WritePlainRest(batch, 0, count, out, span, handle, first, coords, plainDiffuse, plainSpecular, runs);
          continue;
        }
        skinBatch(streams, first, count, &batch);
        // The batch's vertices go to the store a span at a time; their handles follow one another.
        for (uint32_t i = 0; i < count;) {
          const uint32_t handle = Gs_NextVertexHandle(format);
          uint32_t span = 0;
          auto* out = static_cast<uint8_t*>(Gs_NewVertices(format, count - i, &span));
          full = out == nullptr;
          if (full) break;
          if (plain) {
            WritePlainSpan(out, batch, i, span, first, coords, plainDiffuse, plainSpecular, handle, runs);
          } else {
            for (uint32_t k = 0; k < span; ++k, out += vertexBytes) convert(out, batch, i + k, first + i + k);
            runs.AddSpan(first + i, handle, batch.strips >> i, span);
          }
          i += span;
        }
      }
    }
  }
}

void Gs_QueueStaticModel(CModel* model, int kind, uint32_t sortKey) {
  auto* node = static_cast<StaticNode*>(Gs_FrameAlloc(sizeof(StaticNode)));
  if (node == nullptr) return;
  *node = StaticNode{nullptr, model, kind, sortKey};
  if (gStaticTail != nullptr) {
    gStaticTail->next = node;
  } else {
    gStaticHead = node;
  }
  gStaticTail = node;
}

void Gs_DrawStaticModel(CModel* model, int kind, uint32_t sortKey) {
  const KernelProbeScope probe(KERNEL_PROBE_STATIC_MODEL);
  if (!Gs_IsDrawEnabled() || model == nullptr || model->mpParts == nullptr || model->GetKind() != MDL_KIND_SCM) return;
  Gs_SetModelDrawKind(kind);
  const int layer = gModelLayer;
  if (layer == GS_LAYER_NONE) return;
  const int b = Buffer();
  const bool pointLights = Gs_GetSwitch(3) == 0;
  for (int i = 0; i < model->mPartNum; ++i) {
    const auto& part = static_cast<const SMdlPartScm&>(*model->GetPart(i));
    if (!(part.flags & MDL_PART_VISIBLE)) continue;
    GsStateBlock* state = PartState(part, b, layer, false);
    if (state == nullptr) continue;
    const SMdlPartBuffer& buffer = part.buffer[b];
    const FMATRIX& world = model->mpWorldMatrices[part.joint];
    GsLightBlock* lights = nullptr;
    if (pointLights && part.packet[b] != nullptr) {
      lights = Gs_NewPointLights(reinterpret_cast<const float(*)[4]>(part.packet[b]->lightColors.m),
                                 reinterpret_cast<const float(*)[4]>(part.packet[b]->lightPositions.m), &world.m[0][0]);
    }
    uint32_t color[4] = {0x80, 0x80, 0x80, 0x80};
    if (part.curFlags & MDL_FILE_BLEND_MASK) color[3] = static_cast<uint32_t>(buffer.alpha) & 0xFF;
    uint32_t light[3];
    for (int c = 0; c < 3; ++c) {
      if (part.curFlags & MDL_FILE_LIGHT_COLOR) color[c] = Clamp255(Vu0FloatToInt(buffer.lightColor[c] * gColorScale));
      light[c] = Clamp255(Vu0FloatToInt(buffer.lightColor[c]));
    }
    Gs_SetCamera();
    Gs_SetWorldMatrix(&world.m[0][0]);
    GsMatrixBlock* matrices = Gs_TakeMatrixBlock();
    const uint32_t diffuseAlpha = std::min<uint32_t>(255, (128 * color[3]) >> 7);

    for (int m = 0; m < part.materialCount; ++m) {
      const SMdlMaterial& mat = part.materials[m];
      const SMdlMaterialBuffer& in = mat.Buffer(b);
      if (in.positions == nullptr || in.colors == nullptr) continue;
      GsDrawDesc desc{sortKey, MaterialTexture(*model, mat, layer), state, matrices, lights, 0};
      if (Gs_AddCommand(layer, &desc, 1, 1) == nullptr) continue;
      RunBuilder runs(layer);
      for (uint32_t v = 0; v < mat.vertexCount; ++v) {
        const uint32_t handle = Gs_NextVertexHandle(GS_VERTEX_LIT);
        auto* out = static_cast<GsVertexLit*>(Gs_NewVertex(GS_VERTEX_LIT));
        if (out == nullptr) break;
        float p[3], n[3], u, t;
        ReadVector(in.positions, v, p);
        ReadVector(in.normals, v, n);
        TexCoordStream(in).At(v, &u, &t);
        const uint8_t* vc = in.colors + MDL_COLOR_BYTES * v;
        uint32_t specular[3], diffuse[3];
        for (int c = 0; c < 3; ++c) {
          specular[c] = (vc[c] * color[c]) >> 8;
          diffuse[c] = std::min<uint32_t>(255, (light[c] * specular[c]) >> 7);
        }
        *out = GsVertexLit{p[0], p[1], p[2], n[0], n[1], n[2], Argb(diffuseAlpha, diffuse[0], diffuse[1], diffuse[2]),
                           Argb(color[3], specular[0], specular[1], specular[2]), u, t, 0.0f, 0.0f, 0.0f, 0.0f};
        // The colour stream's fourth byte is the strip flag.
        runs.Add(v, handle, vc[3] != 0);
      }
    }
  }
}

void Gs_DrawShadowModel(CShadowModel* shadow) {
  const KernelProbeScope probe(KERNEL_PROBE_SHADOW);
  if (!Gs_IsDrawEnabled() || shadow == nullptr || shadow->mpModel == nullptr || shadow->mpParts == nullptr) return;
  const FMATRIX* skin = shadow->mpModel->mpSkinMatrices[Buffer()];
  if (skin == nullptr) return;
  FVECTOR direction{shadow->mLightPoint.x - shadow->mShadowPoint.x, shadow->mLightPoint.y - shadow->mShadowPoint.y,
                    shadow->mLightPoint.z - shadow->mShadowPoint.z, 0.0f};
  Vu0UnitVector(&direction, &direction);
  if (direction.y != 0.0f) {
    const float y = direction.y;
    direction.x /= y;
    direction.y /= y;
    direction.z /= y;
  }

  Gs_SetCamera();
  GsStateBlock* state = Gs_NewStateBlock();
  if (state == nullptr) return;
  state->depthWritePart = state->depthTestPart = state->primitivePart = state->blendPart = 1;
  state->depthWrite = 0;
  state->depthTest = SHADOW_DEPTH_TEST;
  state->primitive = SHADOW_PRIMITIVE;
  state->blend = 'D';
  const GsDrawDesc desc{0, 0, state, Gs_TakeMatrixBlock(), nullptr, 0};
  if (Gs_AddCommand(LAYER_SHADOW, &desc, 0, 0) == nullptr) return;

  const uint32_t first = Gs_NextVertexHandle(GS_VERTEX_LIT);
  uint32_t count = 0;
  bool full = false;
  for (int i = 0; i < shadow->mPartNum && !full; ++i) {
    const SShwPart& part = shadow->mpParts[i];
    for (uint32_t t = 0; t < part.triangleCount && !full; ++t) {
      GsVertexLit* out[3];
      for (int k = 0; k < 3 && !full; ++k) {
        out[k] = static_cast<GsVertexLit*>(Gs_NewVertex(GS_VERTEX_LIT));
        full = out[k] == nullptr;
      }
      if (full) break;
      for (int k = 0; k < 3; ++k) {
        const uint32_t index = ReadU32LE(part.triangles + MDL_SHW_TRIANGLE_BYTES * t + 4 * k);
        const uint8_t* p = part.positions + MDL_SHW_POSITION_BYTES * index;
        const FVECTOR local{ReadF32LE(p), ReadF32LE(p + 4), ReadF32LE(p + 8), 1.0f};
        FVECTOR world;
        Vu0ApplyMatrix(&world, &skin[part.joints[index]], &local);
        // Along the light direction down (or up) to the shadow plane, just above it.
        const float f = gShadowHeight - world.y;
        world.x += f * direction.x;
        world.y += f * direction.y;
        world.y += SHADOW_LIFT;
        world.z += f * direction.z;
        *out[k] = GsVertexLit{world.x, world.y, world.z, 0.0f, 1.0f, 0.0f, gShadowColor, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
      }
      count += 3;
    }
  }
  if (count > 0) Gs_AddVertexRun(LAYER_SHADOW, first, count);
}

void Gs_StaticModelListener(int event, host::GfxDevice*) {
  if (event == GS_EVENT_SCENE_BEGIN) {
    // Drawing may queue no more: take the queue first.
    StaticNode* node = gStaticHead;
    gStaticHead = gStaticTail = nullptr;
    for (; node != nullptr; node = node->next) Gs_DrawStaticModel(node->model, node->kind, node->sortKey);
  } else if (event == GS_EVENT_FRAME_END) {
    gStaticHead = gStaticTail = nullptr;
  }
}
