#include "gs/GsLayer.h"

#include "gs/GsDevice.h"
#include "gs/GsReport.h"
#include "gs/GsSkinQueue.h"
#include "gs/GsState.h"
#include "gs/GsSurface.h"
#include "low/KernelStep.h"

#include <bit>
#include <cstdlib>
#include <cstring>

namespace {

// Sort keys below this are indexed (the model buckets' levels are).
constexpr uint32_t INDEXED_KEYS = 128;

struct Layer {
  GsLayerCallback* callbackHead;
  GsLayerCallback* callbackTail;
  GsDrawCommand* commands;
  GsDrawCommand* current;
  // While the layer holds only sorted commands of indexed keys, its commands stand in falling
  // key order, and the last command of each key present is known: a new command goes right after
  // the last one of the nearest greater key, without a walk. Set when the layer is emptied.
  bool unindexed;
  uint64_t keysPresent[2];
  GsDrawCommand* lastOfKey[INDEXED_KEYS];
};
Layer gLayers[GS_LAYER_COUNT];

int gFirstLayer = 0;
uint32_t gPrimKind = 6;

// Vertex stores: chains of blocks of 1,024 vertices, kept for the life of the process.
constexpr uint32_t STORE_BLOCK_VERTICES = 1024;
struct StoreBlock {
  StoreBlock* next;  // STORE_BLOCK_VERTICES x the vertex size follow
};
uint8_t* Vertices(StoreBlock* block) { return reinterpret_cast<uint8_t*>(block) + sizeof(StoreBlock); }
struct Store {
  uint32_t size;
  StoreBlock* first;
  StoreBlock* current;
  uint8_t* write;
  uint8_t* end;
  uint32_t count;
};
Store gStores[4] = {{0, nullptr, nullptr, nullptr, nullptr, 0},
                    {56, nullptr, nullptr, nullptr, nullptr, 0},
                    {32, nullptr, nullptr, nullptr, nullptr, 0},
                    {24, nullptr, nullptr, nullptr, nullptr, 0}};

VertexBuffer gBuffers[4] = {VertexBuffer(0), VertexBuffer(0x3D2), VertexBuffer(0x1C4), VertexBuffer(0x142)};
VertexBuffer* gBoundBuffer = nullptr;
int gBoundFormat = 0;

size_t BlockBytes(uint32_t size) { return sizeof(StoreBlock) + size_t{STORE_BLOCK_VERTICES} * size; }

const uint32_t LEAD_IN[7] = {0, 1, 1, 2, 2, 2, 0};

int32_t UploadAndBind(int format) {
  Gs_FinishSkinning();
  Store& store = gStores[format];
  VertexBuffer& vb = gBuffers[format];
  int32_t hr = host::GFX_OK;
  const uint32_t length = store.count * store.size;
  if (vb.uploaded < length) {
    void* data = nullptr;
    hr = vb.Lock(length, &data);
    if (hr < 0 || data == nullptr) {
      Gs_Assert(0, "VB lock");
      gBoundFormat = 0;
      return host::GFX_FAIL;
    }
    auto* out = static_cast<uint8_t*>(data);
    uint32_t left = store.count;
    for (StoreBlock* b = store.first; b != nullptr && left > 0; b = b->next) {
      const uint32_t n = left < STORE_BLOCK_VERTICES ? left : STORE_BLOCK_VERTICES;
      std::memcpy(out, Vertices(b), size_t{n} * store.size);
      out += size_t{n} * store.size;
      left -= n;
    }
    hr = vb.Unlock();
    Gs_CheckResult(hr, "VB updating");
  }
  if (hr >= 0 && gBoundBuffer != &vb) hr = vb.SetStreamSource(store.size);
  gBoundFormat = hr >= 0 ? format : 0;
  return hr;
}

}  // namespace

GsLayerCallback* Gs_AddLayerCallback(int layer, GsLayerFunction function, void* argument) {
  if (layer < 0 || layer > GS_LAYER_LAST) return nullptr;
  auto* node = static_cast<GsLayerCallback*>(Gs_FrameAlloc(sizeof(GsLayerCallback)));
  if (node == nullptr) return nullptr;
  node->next = nullptr;
  node->function = function;
  node->argument = argument;
  Layer& l = gLayers[layer];
  if (l.callbackTail != nullptr) l.callbackTail->next = node;
  else l.callbackHead = node;
  l.callbackTail = node;
  return node;
}

void Gs_RunLayerCallbacks(int layer) {
  if (layer < 0 || layer > GS_LAYER_LAST) return;
  Layer& l = gLayers[layer];
  GsLayerCallback* node = l.callbackHead;
  l.callbackHead = l.callbackTail = nullptr;
  for (; node != nullptr; node = node->next) {
    if (node->function != nullptr) node->function(node->argument);
  }
}

namespace {

// The smallest key above `key` that some command of the layer has; -1 when none.
int NextKeyAbove(const Layer& l, uint32_t key) {
  for (uint32_t k = key + 1, word = k / 64; word < 2; ++word, k = 64 * word) {
    const uint64_t bits = l.keysPresent[word] & (~uint64_t{0} << (k % 64));
    if (bits != 0) return static_cast<int>(64 * word + static_cast<uint32_t>(std::countr_zero(bits)));
  }
  return -1;
}

// The command after which a sorted command of the key goes (null: the head): past every command
// of a greater key.
GsDrawCommand* SortedPlace(Layer& l, uint32_t key) {
  if (!l.unindexed && key < INDEXED_KEYS) {
    const int above = NextKeyAbove(l, key);
    return above >= 0 ? l.lastOfKey[above] : nullptr;
  }
  l.unindexed = true;
  GsDrawCommand* passed = nullptr;
  for (GsDrawCommand* node = l.commands; node != nullptr && key < node->desc.sortKey; node = node->next) passed = node;
  return passed;
}

void ClearCommands(Layer& l) {
  l.commands = l.current = nullptr;
  l.unindexed = false;
  l.keysPresent[0] = l.keysPresent[1] = 0;
}

}  // namespace

GsDrawCommand* Gs_AddCommand(int layer, const GsDrawDesc* desc, int sorted, int leadIn) {
  if (layer < 0 || layer > GS_LAYER_LAST || desc == nullptr || desc->shadowFlag > 1) return nullptr;
  Layer& l = gLayers[layer];
  auto* command = static_cast<GsDrawCommand*>(Gs_FrameAlloc(sizeof(GsDrawCommand)));
  if (command == nullptr) {
    l.current = nullptr;
    return nullptr;
  }
  // Field by field, each a single load (volatile keeps the compiler from pairing them into wide
  // moves): the callers build the record on their stack a field at a time, and a wide load that
  // spans two of those stores waits for them to land before it can read them back.
  static_assert(sizeof(GsDrawDesc) == 48, "every field of the description is copied below");
  const volatile GsDrawDesc& in = *desc;
  command->desc.sortKey = in.sortKey;
  command->desc.textureKey = in.textureKey;
  command->desc.stateBlock = in.stateBlock;
  command->desc.matrixBlock = in.matrixBlock;
  command->desc.lightBlock = in.lightBlock;
  command->desc.shadowFlag = in.shadowFlag;
  command->runs = nullptr;
  command->leadIn = static_cast<uint8_t>(leadIn != 0);
  if (sorted == 0) {
    command->next = l.commands;
    l.commands = command;
    l.unindexed = true;
  } else {
    // Descending keys; among equal keys the newest comes first.
    const uint32_t key = desc->sortKey;
    GsDrawCommand* passed = SortedPlace(l, key);
    if (passed == nullptr) {
      command->next = l.commands;
      l.commands = command;
    } else {
      command->next = passed->next;
      passed->next = command;
    }
    if (!l.unindexed && (l.keysPresent[key / 64] >> (key % 64) & 1) == 0) {
      // The first command of its key is the last of it from now on: the later ones go before it.
      l.keysPresent[key / 64] |= uint64_t{1} << (key % 64);
      l.lastOfKey[key] = command;
    }
  }
  l.current = command;
  return command;
}

void Gs_AddVertexRun(int layer, uint32_t firstHandle, uint32_t count) {
  if (layer < 0 || layer > GS_LAYER_LAST || firstHandle == 0 || count == 0) return;
  GsDrawCommand* command = gLayers[layer].current;
  if (command == nullptr) return;
  auto* run = static_cast<GsVertexRun*>(Gs_FrameAlloc(sizeof(GsVertexRun)));
  if (run == nullptr) return;
  run->first = firstHandle;
  run->count = count;
  run->next = command->runs;
  command->runs = run;
}

namespace {

// Vertices per primitive of the list kinds (points, lines, triangles); 0 for the others, whose
// runs cannot be joined.
uint32_t ListStep(uint32_t kind) {
  switch (kind) {
    case 0: return 1;
    case 1: return 2;
    case 3: return 3;
    default: return 0;
  }
}

// A run waiting to be drawn, lead-in already applied; consecutive runs that continue it in the
// same vertex store are drawn with it as one primitive list.
struct PendingRun {
  uint32_t handle = 0;  // 0: none
  uint32_t count = 0;

  void Draw() {
    if (handle != 0) Gs_DrawPrimitive(handle, count, 0);
    handle = 0;
  }

  void Add(uint32_t first, uint32_t runCount, int leadIn) {
    const uint32_t kind = gPrimKind;
    if (leadIn != 0 && kind < 7) {
      const uint32_t earlier = LEAD_IN[kind];
      if ((first >> 2) < earlier) return;  // nothing drawn, as Gs_DrawPrimitive would
      first -= earlier * 4;
      runCount += earlier;
    }
    const uint32_t step = ListStep(kind);
    if (handle != 0 && step != 0 && count % step == 0 && (first & 3) == (handle & 3) &&
        (first >> 2) == (handle >> 2) + count) {
      count += runCount;
      return;
    }
    Draw();
    handle = first;
    count = runCount;
  }
};

bool SameDrawStates(const GsDrawCommand& a, const GsDrawCommand& b) {
  return a.desc.textureKey == b.desc.textureKey && a.desc.stateBlock == b.desc.stateBlock &&
         a.desc.matrixBlock == b.desc.matrixBlock && a.desc.lightBlock == b.desc.lightBlock &&
         a.desc.shadowFlag == b.desc.shadowFlag;
}

}  // namespace

void Gs_FlushLayer(int layer) {
  if (layer < 0 || layer > GS_LAYER_LAST) return;
  Layer& l = gLayers[layer];
  // Runs are drawn in order; a run that continues the one drawn before it (same states, next
  // vertices of a list) joins its draw. Applying equal blocks again would change nothing.
  PendingRun pending;
  const GsDrawCommand* applied = nullptr;
  for (GsDrawCommand* c = l.commands; c != nullptr; c = c->next) {
    if (c->runs == nullptr) continue;
    if (applied == nullptr || !SameDrawStates(*applied, *c)) {
      pending.Draw();
      applied = nullptr;
      if (!Gs_BindTexture(c->desc.textureKey)) continue;
      GsStateBlock* state = c->desc.stateBlock;
      // Additive drawing never writes depth.
      if (state != nullptr && state->blend == 'H') state->depthWrite |= 1;
      Gs_ApplyLightBlock(c->desc.lightBlock);
      Gs_ApplyMatrixBlock(c->desc.matrixBlock);
      Gs_ApplyStateBlock(state);
      Gs_ApplyShadowFlag(c->desc.shadowFlag);
      applied = c;
    }
    for (GsVertexRun* r = c->runs; r != nullptr; r = r->next) pending.Add(r->first, r->count, c->leadIn);
  }
  pending.Draw();
  ClearCommands(l);
}

const GsDrawCommand* Gs_GetLayerCommands(int layer) {
  return layer < 0 || layer > GS_LAYER_LAST ? nullptr : gLayers[layer].commands;
}

void Gs_SetFrameMode(int mode) {
  KernelStepArg("Gs_SetFrameMode", mode);
  switch (mode) {
    case 1: gFirstLayer = 0; break;
    case 2: gFirstLayer = 21; break;
    case 3:
      gFirstLayer = 21;
      Gs_AddLayerCallback(21, [](void*) { Gs_BindPreviousFrame(); }, nullptr);
      break;
    default:
      // Any other value is taken as the first layer itself; out of range draws no layer.
      gFirstLayer = mode;
      break;
  }
}

bool Gs_LayerHasCommands(int layer) {
  return layer >= 0 && layer <= GS_LAYER_LAST && gLayers[layer].commands != nullptr;
}

int Gs_GetFirstLayer() { return gFirstLayer < 0 ? GS_LAYER_COUNT : gFirstLayer; }

namespace {

// The store's write position inside a block: the next block (kept, or made) once the current one
// is full. False when no block can be had.
bool StoreRoom(Store& s) {
  if (s.write != nullptr && s.write < s.end) return true;
  StoreBlock* next = s.current != nullptr ? s.current->next : s.first;
  if (next == nullptr) {
    next = static_cast<StoreBlock*>(std::malloc(BlockBytes(s.size)));
    if (next == nullptr) return false;
    next->next = nullptr;
    if (s.current != nullptr) {
      s.current->next = next;
    } else {
      s.first = next;
    }
  }
  s.current = next;
  s.write = Vertices(next);
  s.end = s.write + size_t{STORE_BLOCK_VERTICES} * s.size;
  return true;
}

}  // namespace

void* Gs_NewVertex(int format) {
  if (format < 1 || format > 3) return nullptr;
  Store& s = gStores[format];
  if (!StoreRoom(s)) return nullptr;
  void* vertex = s.write;
  s.write += s.size;
  ++s.count;
  gBuffers[format].uploaded = 0;
  return vertex;
}

void* Gs_NewVertices(int format, uint32_t wanted, uint32_t* got) {
  *got = 0;
  if (format < 1 || format > 3 || wanted == 0) return nullptr;
  Store& s = gStores[format];
  if (!StoreRoom(s)) return nullptr;
  const auto room = static_cast<uint32_t>((s.end - s.write) / s.size);
  *got = wanted < room ? wanted : room;
  void* vertices = s.write;
  s.write += size_t{*got} * s.size;
  s.count += *got;
  gBuffers[format].uploaded = 0;
  return vertices;
}

uint32_t Gs_NextVertexHandle(int format) {
  if (format < 1 || format > 3) return 0;
  return gStores[format].count * 4 + static_cast<uint32_t>(format);
}

uint32_t Gs_LastVertexHandle(int format) {
  if (format < 1 || format > 3 || gStores[format].count == 0) return 0;
  return (gStores[format].count - 1) * 4 + static_cast<uint32_t>(format);
}

const void* Gs_GetVertex(uint32_t handle) {
  Gs_FinishSkinning();
  const int format = static_cast<int>(handle & 3);
  uint32_t index = handle >> 2;
  if (format == 0 || index >= gStores[format].count) return nullptr;
  StoreBlock* block = gStores[format].first;
  for (; index >= STORE_BLOCK_VERTICES; index -= STORE_BLOCK_VERTICES) block = block->next;
  return Vertices(block) + size_t{index} * gStores[format].size;
}

void Gs_SetPrimKind(uint32_t kind) { gPrimKind = kind; }
uint32_t Gs_GetPrimKind() { return gPrimKind; }

void Gs_ResetVertexBinding() {
  gBoundBuffer = nullptr;
  gBoundFormat = 0;
}

int32_t Gs_DrawPrimitive(uint32_t handle, uint32_t count, int leadIn) {
  const int format = static_cast<int>(handle & 3);
  if (format == 0) return host::GFX_INVALID_ARGUMENT;
  // Vertices added since the last upload are uploaded too, whatever was drawn in between.
  if (format != gBoundFormat || gBuffers[format].uploaded < gStores[format].count * gStores[format].size) {
    const int32_t hr = UploadAndBind(format);
    if (hr < 0) return hr;
  }
  host::GfxDevice* d = Gs_GetSceneDevice();
  if (d == nullptr) return host::GFX_OK;
  uint32_t start = handle >> 2;
  const uint32_t kind = gPrimKind;
  if (leadIn != 0 && kind < 7) {
    if (start < LEAD_IN[kind]) return host::GFX_OK;
    start -= LEAD_IN[kind];
    count += LEAD_IN[kind];
  }
  int32_t hr;
  switch (kind) {
    case 0: hr = d->DrawPrimitive(host::GFX_POINT_LIST, start, count); break;
    case 1: hr = d->DrawPrimitive(host::GFX_LINE_LIST, start, count / 2); break;
    case 2: hr = d->DrawPrimitive(host::GFX_LINE_STRIP, start, count - 1); break;
    case 3: hr = d->DrawPrimitive(host::GFX_TRIANGLE_LIST, start, count / 3); break;
    case 4: hr = d->DrawPrimitive(host::GFX_TRIANGLE_STRIP, start, count - 2); break;
    case 5: hr = d->DrawPrimitive(host::GFX_TRIANGLE_FAN, start, count - 2); break;
    default: hr = host::GFX_INVALID_ARGUMENT; break;  // sprites have no device primitive
  }
  Gs_CheckResult(hr, "Gs_DrawPrimitive::DrawPrimitive");
  return hr;
}

int32_t VertexBuffer::Reserve(uint32_t bytes) {
  if (locked != 0) return host::GFX_INVALID_ARGUMENT;
  if (capacity < bytes) {
    Release();
    uint32_t size = 1;
    while (size < bytes && size < 0x80000000u) size <<= 1;
    host::GfxDevice* d = Gs_GetDevice();
    if (d == nullptr) return host::GFX_INVALID_CALL;
    const int32_t hr = d->CreateVertexBuffer(size, host::GFX_USAGE_DYNAMIC | host::GFX_USAGE_WRITE_ONLY, fvf,
                                             host::GFX_POOL_DEFAULT, &buffer);
    if (hr < 0) return hr;
    capacity = size;
  }
  uploaded = 0;
  return host::GFX_OK;
}

int32_t VertexBuffer::Lock(uint32_t bytes, void** data) {
  if (gBoundBuffer == this) gBoundBuffer = nullptr;
  if (locked != 0) return host::GFX_INVALID_ARGUMENT;
  if (bytes == 0) {
    uploaded = 0;
    return host::GFX_OK;
  }
  int32_t hr = Reserve(bytes);
  if (hr < 0) return hr;
  hr = buffer->Lock(0, bytes, data, host::GFX_LOCK_DISCARD);
  if (hr < 0) return hr;
  locked = bytes;
  uploaded = 0;
  return hr;
}

int32_t VertexBuffer::Unlock() {
  int32_t hr = host::GFX_OK;
  if (locked != 0 && buffer != nullptr) hr = buffer->Unlock();
  uploaded = locked;
  locked = 0;
  return hr;
}

int32_t VertexBuffer::SetStreamSource(uint32_t stride) {
  if (gBoundBuffer == this) return host::GFX_OK;
  if (uploaded == 0 || buffer == nullptr) return host::GFX_INVALID_ARGUMENT;
  host::GfxDevice* d = Gs_GetDevice();
  if (d == nullptr) return host::GFX_INVALID_CALL;
  int32_t hr = d->SetStreamSource(0, buffer, 0, stride);
  Gs_CheckResult(hr, "VertexBuffer::SetStreamSource");
  if (hr < 0) return hr;
  hr = d->SetVertexFormat(fvf);
  Gs_CheckResult(hr, "VertexBuffer::SetFVF");
  if (hr < 0) return hr;
  gBoundBuffer = this;
  return hr;
}

void VertexBuffer::Release() {
  if (gBoundBuffer == this) gBoundBuffer = nullptr;
  if (buffer != nullptr) buffer->Release();
  buffer = nullptr;
  capacity = 0;
  uploaded = 0;
  locked = 0;
}

void Gs_LayerCallbackListener(int event, host::GfxDevice*) {
  if (event != GS_EVENT_FRAME_END) return;
  for (Layer& l : gLayers) l.callbackHead = l.callbackTail = nullptr;
}

void Gs_LayerCommandListener(int event, host::GfxDevice*) {
  if (event != GS_EVENT_FRAME_END) return;
  for (Layer& l : gLayers) ClearCommands(l);
}

void Gs_VertexStoreListener(int event, host::GfxDevice*) {
  if (event == GS_EVENT_FRAME_END) {
    Gs_FinishSkinning();
    for (Store& s : gStores) {
      s.current = nullptr;
      s.write = s.end = nullptr;
      s.count = 0;
    }
    for (VertexBuffer& b : gBuffers) b.uploaded = 0;
    Gs_ResetVertexBinding();
    gPrimKind = 6;
  } else if (event == GS_EVENT_RELEASE || event == GS_EVENT_DESTROY) {
    for (VertexBuffer& b : gBuffers) b.Release();
    Gs_ResetVertexBinding();
  }
}
