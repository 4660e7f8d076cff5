/*
 * Draws the screen effects: each frame Render sorts the active ones into six groups, orders each
 * group by priority and links one DMA chain per group in use to its draw bucket. An effect's
 * commands are built once into a packet for each value of Half(), and the chain merely calls that
 * packet until a checksum shows that the parameters changed. BeginPacket points mChain at a shared
 * build area and EndPacket points it back, so the two must come in pairs and cannot nest. Running
 * out of space only sets a flag while writing; EndPacket and CloseChain act on it. End merely
 * marks an effect, so Render must keep running for its packets to be freed.
 */
#include "high/screen/CScrEfcMgr.h"

#include <cstring>
#include <utility>

#include "game/core/GameMemory.h"
#include "gs/GsScreenPass.h"
#include "high/screen/CScrEfcMgrShared.h"
#include "low/GraphArena.h"
#include "low/GraphCVram.h"
#include "low/GraphPacket.h"
#include "low/KernelAssert.h"
#include "low/KernelStep.h"
#include "low/LittleEndian.h"
#include "win32/WinDebugLog.h"

constinit CScrEfcMgr gScrEfcMgr;

using namespace screfc;

namespace {

// The draw bucket of each group.
constexpr int GROUP_BUCKETS[SCREFC_GROUP_COUNT] = {18, 5, 10, 12, 23, 27};

// The VIF code DIRECT, which hands the number of quadwords in its low 16 bits on to the GIF.
constexpr uint32_t VIF_DIRECT = 0x50000000;

// A turn by 0 is handled apart, because shifting a 32-bit value by 32 is undefined.
uint32_t RotateRight(uint32_t v, unsigned n) { return n == 0 ? v : (v >> n) | (v << (32 - n)); }

// Each word is turned by its index before it is added, so that the order counts: words 1, 2 give 1
// + 1 = 2, while 2, 1 give 2 + 0x80000000.
uint32_t Checksum(const SScrEfc& effect) {
  uint32_t words[SCREFC_PARAM_WORDS];
  std::memcpy(words, &effect.param, sizeof(words));
  const int count = effect.words < SCREFC_PARAM_WORDS ? effect.words : SCREFC_PARAM_WORDS;
  uint32_t sum = 0;
  for (int i = 0; i < count; ++i) {
    sum += RotateRight(words[i], static_cast<unsigned>(i % 32));
  }
  return sum;
}

// A packet found to have nothing to draw counts as present through its bit in emptyMask. Without
// that, such an effect would be built again every frame and never be ready.
bool HasPacket(const SScrEfcPacket* record, int b) {
  return record != nullptr && (record->data[b] != nullptr || (record->emptyMask & (1u << b)) != 0);
}

void ForgetPackets(SScrEfcPacket& record) {
  for (CHeapFrame& frame : record.frame) {
    MemFree(&frame);
  }
  record.data[0] = record.data[1] = nullptr;
  record.buildBase = nullptr;
  record.size[0] = record.size[1] = 0;
  record.patchCount = 0;
  record.emptyMask = 0;
  record.owned = false;
}

}  // namespace

// ---- Records ----

void CScrEfcMgr::Init() {
  for (SScrEfcPacket& record : mPacket) {
    ForgetPackets(record);
  }
  for (SScrEfcPacket& record : mSource) {
    ForgetPackets(record);
  }
  // The effects vanish at once, without the usual ending, so a pointer obtained from Create before
  // this must not be used afterwards.
  for (SScrEfc& effect : mEffect) {
    effect = SScrEfc{};
  }
  mChain = ChainState{};
  mSaved = ChainState{};
  mCurrent = nullptr;
  mPatchRead = 0;
  std::memset(mSourceCalled, 0, sizeof(mSourceCalled));
  mRefused = false;
  mClutBlocks = 8;
  mScissorTop = 0;
  // The bottom is the last line itself, whereas mScissorRight is one past the last column;
  // WriteGroupTrailer subtracts 1 from the right only.
  mScissorBottom = static_cast<int16_t>(gGraphEnv.displayHeight - 1);
  mScissorLeft = 0;
  mScissorRight = gGraphEnv.width;
  mClutAddress = static_cast<uint32_t>(gVram.areaEnd());
  mFrameWidth = gGraphEnv.width;
  mFrameHeight = gGraphEnv.height;
  mHeapChoice = 0;
}

SScrEfc* CScrEfcMgr::Create(int kind) {
  // Kind 0 would look free and could be handed out twice; there are no kinds above 16.
  if (!KernelAssert(kind >= 1 && kind <= SCREFC_KIND_LAST, "false", SOURCE, __LINE__)) {
    return nullptr;
  }
  for (SScrEfc& effect : mEffect) {
    if (effect.kind == SCREFC_FREE) {
      // ClearRecord leaves the old parameters in place, so the whole record is wiped before the
      // new kind's defaults go in.
      effect = SScrEfc{};
      effect.kind = static_cast<uint8_t>(kind);
      effect.active = 1;
      SetDefaults(&effect);
      return &effect;
    }
  }
  return nullptr;
}

void CScrEfcMgr::End(SScrEfc* effect) {
  // A second call is ignored, or it would set dirty bits that Render has already cleared. An
  // inactive effect is left alone as well; Render does not visit those and could not finish the
  // ending.
  if (effect == nullptr || (effect->flags & SCREFC_ENDING) != 0 || effect->kind == SCREFC_FREE ||
      effect->active == 0) {
    return;
  }
  effect->dirty = 3;
  effect->flags |= SCREFC_ENDING;
}

void CScrEfcMgr::ReleaseAll() {
  KernelStep("CScrEfcMgr::ReleaseAll");
  for (SScrEfc& effect : mEffect) {
    if (effect.kind != SCREFC_FREE) {
      End(&effect);
    }
  }
}

void CScrEfcMgr::Pause(SScrEfc* effect) {
  if (effect != nullptr && (effect->flags & SCREFC_PAUSED) == 0) {
    // The packets are kept but not drawn. An effect that is ending still ends, since RenderEffect
    // tests for that first.
    effect->flags |= SCREFC_PAUSED;
  }
}

bool CScrEfcMgr::Resume(SScrEfc* effect) {
  if (effect == nullptr || (effect->flags & SCREFC_PAUSED) == 0) {
    return false;
  }
  // The mask lists the flags that survive. A new flag has to be added to it, or resuming an effect
  // would clear it.
  effect->flags &= SCREFC_NEEDS_DEPTH | SCREFC_ENDING | SCREFC_HIDDEN;
  return true;
}

bool CScrEfcMgr::IsPaused(const SScrEfc* effect) const {
  return effect != nullptr && (effect->flags & SCREFC_PAUSED) != 0;
}

bool CScrEfcMgr::IsReady(const SScrEfc* effect) const {
  // A missing or free effect counts as ready, so that IsAllReady does not wait for it. A live one
  // needs a packet for both halves, which takes a Render in each.
  if (effect == nullptr || effect->kind == SCREFC_FREE) {
    return true;
  }
  return HasPacket(effect->packet, 0) && HasPacket(effect->packet, 1);
}

bool CScrEfcMgr::IsAllReady() const {
  for (const SScrEfc& effect : mEffect) {
    if (!IsReady(&effect)) {
      return false;
    }
  }
  return true;
}

void CScrEfcMgr::ClearRecord(SScrEfc* effect) {
  // With both data pointers null and owned cleared, BeginPacket can hand the packet record to
  // another effect.
  if (SScrEfcPacket* record = effect->packet) {
    FreePacket(record, 0);
    FreePacket(record, 1);
    record->owned = false;
  }
  effect->kind = SCREFC_FREE;
  effect->group = 0;
  effect->priority = 0;
  effect->active = 0;
  effect->flags = 0;
  effect->checksum = 0;
  effect->dirty = 0;
  effect->packet = nullptr;
}

// ---- The frame ----

int CScrEfcMgr::Render() {
  KernelStep("CScrEfcMgr::Render");
  // All groups of the frame share this one area and its capacity. Once it overflows the flag stays
  // set, so the groups still to be closed are not linked either.
  mChain = ChainState{GraphArenaScreenEffectChain(Half()), SCREFC_FIXED_QUADWORDS, 0, -1, 0, 0, 0, 0, -1, -1, false};

  SScrEfc* lists[SCREFC_GROUP_COUNT][SCREFC_EFFECT_COUNT];
  int counts[SCREFC_GROUP_COUNT] = {};
  for (SScrEfc& effect : mEffect) {
    if (effect.kind != SCREFC_FREE && effect.active != 0 && effect.group < SCREFC_GROUP_COUNT) {
      lists[effect.group][counts[effect.group]++] = &effect;
    }
  }
  for (int g = 0; g < SCREFC_GROUP_COUNT; ++g) {
    SScrEfc** list = lists[g];
    // Equal priorities are never swapped, which does not keep their order either.
    for (int i = 0; i < counts[g]; ++i) {
      for (int j = i + 1; j < counts[g]; ++j) {
        // Lower priorities come first in the chain. Three effects A, B, C with priorities 5, 5, 1
        // end up as C, B, A: A and C change places, which turns A and B round.
        if (list[j]->priority < list[i]->priority) {
          std::swap(list[i], list[j]);
        }
      }
    }
  }
  for (int g = 0; g < SCREFC_GROUP_COUNT; ++g) {
    if (counts[g] == 0) {
      continue;
    }
    // The header must follow at once: it opens a GIF tag, and CloseChain does nothing when none is
    // open.
    OpenChain();
    WriteGroupHeader();
    for (int i = 0; i < counts[g]; ++i) {
      RenderEffect(lists[g][i]);
    }
    WriteGroupTrailer();
    CloseChain(g);
  }
  std::memset(mSourceCalled, 0, sizeof(mSourceCalled));
  return static_cast<int>(mChain.cursor);
}

void CScrEfcMgr::RenderEffect(SScrEfc* effect) {
  const int b = Half();
  const uint16_t mask = static_cast<uint16_t>(1u << b);
  if ((effect->flags & SCREFC_ENDING) != 0) {
    if ((effect->dirty & mask) != 0) {
      FreePacket(effect->packet, b);
      effect->dirty &= static_cast<uint16_t>(~mask);
    }
    // Dirty starts at 3, becomes 2 after a frame in half 0 and 0 after one in half 1. Only then is
    // the record free for Create.
    if (effect->dirty == 0) {
      ClearRecord(effect);
    }
    return;
  }
  if ((effect->flags & SCREFC_PAUSED) != 0) {
    return;
  }
  // The depth source is called once per group and frame, ahead of the first drawn effect that
  // needs it.
  if ((effect->flags & SCREFC_NEEDS_DEPTH) != 0 && mSourceCalled[effect->group] == 0) {
    mSourceCalled[effect->group] = 1;
    CallGroupSource(effect->group, 0);
  }

  // Taken before the renderer and the step run, and stored at the end. If either of them alters a
  // summed word, the next frame sees a difference and rebuilds.
  const uint32_t checksum = Checksum(*effect);
  if (effect->packet != nullptr) {
    if (checksum != effect->checksum) {
      // Both halves are out of date, but only the current one is rebuilt now; the other bit waits
      // until that half's turn.
      effect->dirty = 3;
    }
    if ((effect->dirty & mask) != 0) {
      FreePacket(effect->packet, b);
      effect->dirty &= static_cast<uint16_t>(~mask);
    }
  }

  bool refused = false;
  if (!HasPacket(effect->packet, b)) {
    // On the first build the packet is null and BeginPacket looks for an unused record. It becomes
    // this effect's own only after EndPacket returns it, so a failed build leaves it unused.
    BeginPacket(effect->packet);
    RunRenderer(effect);
    WinDebugLog(KindText(effect->kind));
    SScrEfcPacket* record = EndPacket(false);
    refused = mRefused;
    if (effect->packet == nullptr && record != nullptr) {
      effect->packet = record;
      record->owned = true;
    }
  }

  // An effect whose packet does not fit is dropped whole, its hooks included.
  if (!refused) {
    // These passes are added on every frame that gets here, also when the packet is reused, empty
    // or hidden.
    switch (effect->kind) {
      case SCREFC_COLOR_CORRECTION:
        ColorCorrectionHook(effect);
        break;
      case SCREFC_BLOOM_GLARE:
      case SCREFC_BLOOM_GLOW:
        Gs_AddBloomPass(effect->param.bloom.Feedback, effect->param.bloom.Color);
        break;
      default:
        break;
    }
  }

  // The step alters the finished packet in place at the positions the renderer marked, so moving
  // parts need no rebuild.
  if (effect->packet != nullptr && effect->packet->data[b] != nullptr) {
    ReopenPacket(effect->packet);
    RunStep(effect);
    mCurrent = nullptr;
  }
  // A hidden effect is still built and stepped, and only the call is left out.
  if ((effect->flags & SCREFC_HIDDEN) == 0) {
    CallPacket(effect->packet);
  }
  effect->checksum = checksum;
}

void CScrEfcMgr::ColorCorrectionHook(const SScrEfc* effect) {
  const SScrEfcColorCorrection& p = effect->param.colorCorrection;
  Gs_SetColorCorrection(EvalCurveColor(31, p.color.value, p.color.key, p.color.count, p.alpha.value, p.alpha.key,
                                       p.alpha.count),
                        p.Type);
  Gs_AddColorCorrectionPass();
}

void CScrEfcMgr::RunRenderer(SScrEfc* effect) {
  switch (effect->kind) {
    case SCREFC_ANTI_FLICKER: RenderAntiFlicker(effect); break;
    case SCREFC_DEPTH_FIELD: RenderDepthField(effect); break;
    case SCREFC_FOCUS: RenderFocus(effect); break;
    case SCREFC_GRADATION_FOG: RenderGradationFog(effect); break;
    case SCREFC_COLOR_CORRECTION: RenderColorCorrection(effect); break;
    case SCREFC_LIGHT_GLARE: RenderLightGlare(effect); break;
    case SCREFC_STAR_GLARE: RenderStarGlare(effect); break;
    case SCREFC_BLOOM_GLARE: RenderBloomGlare(effect); break;
    case SCREFC_BLOOM_GLOW: RenderBloomGlow(effect); break;
    case SCREFC_DIRECTIONAL_GLOW: RenderDirectionalGlow(effect); break;
    case SCREFC_HEAT_HAZE: RenderHeatHaze(effect); break;
    case SCREFC_RANDOM_NOISE: RenderRandomNoise(effect); break;
    case SCREFC_PROCEDURAL_MIST: RenderProceduralMist(effect); break;
    case SCREFC_EDGE_DETECT: RenderEdgeDetect(effect); break;
    case SCREFC_EDGE_ANTIALIASE: RenderEdgeAntialias(effect); break;
    // Nothing is written, so EndPacket marks the packet as empty.
    default: break;  // LightScattering draws nothing
  }
}

void CScrEfcMgr::RunStep(SScrEfc* effect) {
  // A step must take its patches in the same order and sizes in which the kind's renderer marked
  // them.
  switch (effect->kind) {
    case SCREFC_FOCUS: UpdateFocus(effect); break;
    case SCREFC_LIGHT_GLARE: UpdateLightGlare(effect); break;
    case SCREFC_DIRECTIONAL_GLOW: UpdateDirectionalGlow(effect); break;
    case SCREFC_HEAT_HAZE: UpdateHeatHaze(effect); break;
    case SCREFC_RANDOM_NOISE: UpdateRandomNoise(effect); break;
    case SCREFC_PROCEDURAL_MIST: UpdateProceduralMist(effect); break;
    default: break;
  }
}

uint32_t CScrEfcMgr::EvalCurveColor(int position, const uint32_t* colours, const uint8_t* keys, int count,
                                    const uint8_t* alphas, const uint8_t* alphaKeys, int alphaCount) {
  if (alphaCount < 2 || count < 2) {
    return 0;
  }
  // Colour and alpha have separate keys, so each is looked up by itself. Without a matching step
  // the colour is 0x80 in every channel and the alpha 0.
  const CurveStep c = FindStep(keys, count, position);
  const uint32_t rgb = c.i < 0 ? 0x808080u : LerpColour(colours[c.j], colours[c.i], c.t);
  const CurveStep a = FindStep(alphaKeys, alphaCount, position);
  const uint32_t alpha = a.i < 0 ? 0u : static_cast<uint32_t>(Lerp(alphas[a.j], alphas[a.i], a.t));
  // Alpha goes into the top byte: 0x808080 with alpha 0x40 gives 0x40808080.
  return rgb | alpha << 24;
}

// ---- Chains, packets and GIF tags ----

uint8_t* CScrEfcMgr::Quadword(uint32_t index) {
  return mChain.area != nullptr && index < mChain.capacity ? mChain.area + static_cast<size_t>(index) * 16 : nullptr;
}

uint8_t* CScrEfcMgr::NextQuadword() {
  uint8_t* q = Quadword(mChain.cursor);
  // The cursor stays put on overflow and the flag remembers it, so writers can carry on without
  // reporting the failure themselves.
  if (q == nullptr) {
    mChain.overflow = true;
    return nullptr;
  }
  ++mChain.cursor;
  return q;
}

void CScrEfcMgr::Refuse() { mChain.overflow = true; }

// Fills a quadword by index rather than at the cursor, because a tag's count is known only after
// its data has been written. Five quadwords with id 1 give a first word of 0x10000005 and a last
// word of 0x50000005.
void CScrEfcMgr::WriteTag(uint32_t index, uint32_t id, uint32_t quadwords, uint32_t address) {
  uint8_t* q = Quadword(index);
  if (q == nullptr) {
    mChain.overflow = true;
    return;
  }
  WriteU32LE(q, (quadwords & 0xFFFF) | id << 28);
  WriteU32LE(q + 4, address & 0x7FFFFFFF);
  WriteU32LE(q + 8, 0);  // VIF NOP
  // A DIRECT count of 0 would stand for 65,536 quadwords, so a tag without data carries a NOP
  // instead.
  WriteU32LE(q + 12, quadwords != 0 ? VIF_DIRECT | (quadwords & 0xFFFF) : 0);
}

void CScrEfcMgr::Ad(uint8_t reg, uint64_t value) {
  // Does nothing while a matching tag is open, so consecutive register writes share one tag.
  OpenGifTag(SCREFC_GIF_PACKED, 1, GS_GIF_REG_AD, 0);
  if (uint8_t* q = NextQuadword()) {
    WriteU64LE(q, value);
    WriteU64LE(q + 8, reg);
  }
}

void CScrEfcMgr::AddPatch() {
  if (mCurrent == nullptr) {
    return;
  }
  if (mCurrent->patchCount >= SCREFC_PATCH_MAX) {
    Refuse();
    return;
  }
  // Marks the quadword about to be written, so this must be called before writing it. The index
  // counts from the packet's start and stays right after EndPacket has copied the packet.
  mCurrent->patch[mCurrent->patchCount++] = static_cast<uint16_t>(mChain.cursor);
}

uint8_t* CScrEfcMgr::NextPatch(uint32_t quadwords) {
  SScrEfcPacket* record = mCurrent;
  if (record == nullptr || mPatchRead >= record->patchCount) {
    return nullptr;
  }
  const int b = Half();
  // The position is used up even when null is returned. Patch index 3 lies 48 bytes into the
  // packet.
  const uint32_t at = record->patch[mPatchRead++];
  if (record->data[b] == nullptr || at + quadwords > record->size[b]) {
    return nullptr;
  }
  return record->data[b] + static_cast<size_t>(at) * 16;
}

void CScrEfcMgr::OpenGifTag(uint32_t format, uint32_t regCount, uint32_t regsLow, uint32_t regsHigh) {
  ChainState& c = mChain;
  if (c.gifTag >= 0 && c.gifFormat == format && c.gifRegCount == regCount && c.gifRegsLow == regsLow &&
      c.gifRegsHigh == regsHigh) {
    return;
  }
  CloseGifTag(false);
  // One quadword is set aside for the tag; CloseGifTag fills it in once the amount of data is
  // known.
  const int32_t at = static_cast<int32_t>(c.cursor);
  if (NextQuadword() == nullptr) {
    return;
  }
  c.gifTag = at;
  c.gifFormat = format;
  c.gifRegCount = regCount;
  c.gifRegsLow = regsLow;
  c.gifRegsHigh = regsHigh;
}

void CScrEfcMgr::CloseGifTag(bool endOfPacket) {
  ChainState& c = mChain;
  if (c.gifTag < 0) {
    return;
  }
  // The tag's own quadword is not data, hence the 1.
  const uint32_t written = c.cursor - static_cast<uint32_t>(c.gifTag) - 1;
  // The tag's register count has four bits, in which 0 stands for 16.
  const uint32_t regs = c.gifRegCount == 0 ? 16 : c.gifRegCount;
  uint32_t loops = written;
  if (c.gifFormat == SCREFC_GIF_REGLIST) {
    // REGLIST holds two registers to a quadword: 6 quadwords with 3 registers make 4 loops. PACKED
    // uses a quadword per register, so the same 4 loops take 12. Other formats count plain
    // quadwords.
    loops = written * 2 / regs;
  } else if (c.gifFormat == SCREFC_GIF_PACKED) {
    loops = written / regs;
  }
  if (uint8_t* q = Quadword(static_cast<uint32_t>(c.gifTag))) {
    WriteU64LE(q, GsGifTagLow(loops, endOfPacket, c.gifRegCount) | static_cast<uint64_t>(c.gifFormat & 3) << 58);
    WriteU64LE(q + 8, c.gifRegsLow | static_cast<uint64_t>(c.gifRegsHigh) << 32);
  }
  c.gifTag = -1;
}

void CScrEfcMgr::BeginPacket(SScrEfcPacket* record) {
  if (record == nullptr) {
    for (SScrEfcPacket& candidate : mPacket) {
      if (!candidate.owned && candidate.data[0] == nullptr && candidate.data[1] == nullptr) {
        record = &candidate;
        break;
      }
    }
  }
  // May be null when every record is in use. The renderer then still writes to the build area, and
  // EndPacket throws the result away.
  mCurrent = record;
  if (record != nullptr) {
    record->buildBase = mBuild;
    // There is one patch list for both halves, and each build replaces it.
    record->patchCount = 0;
  }
  mSaved = mChain;
  // Quadword 0 is kept for the packet's DMA tag.
  mChain = ChainState{mBuild, SCREFC_BUILD_QUADWORDS, 1, -1, 0, 0, 0, 0, -1, -1, false};
}

SScrEfcPacket* CScrEfcMgr::EndPacket(bool fixed) {
  SScrEfcPacket* record = mCurrent;
  const int b = Half();
  mCurrent = nullptr;
  mRefused = false;
  if (record == nullptr) {
    mChain = mSaved;
    return nullptr;
  }
  // An open GIF tag is the sign that something was written, so a renderer must not close its last
  // tag itself.
  if (!mChain.overflow && mChain.gifTag < 0) {
    // Nothing to draw: kept as such, so that the effect counts as built.
    mChain = mSaved;
    record->emptyMask |= static_cast<uint8_t>(1u << b);
    if (fixed) {
      record->data[b] = nullptr;
    }
    return record;
  }
  CloseGifTag(true);
  // With the cursor at 9, the CNT tag covers 8 quadwords, the RET tag goes to index 9 and the
  // packet is 10 long. RET leads back to the chain that called the packet.
  WriteTag(0, GRAPH_DMA_CNT, mChain.cursor - 1, 0);
  const uint32_t ret = mChain.cursor;
  if (NextQuadword() != nullptr) {
    WriteTag(ret, GRAPH_DMA_RET, 0, 0);
  }
  const uint32_t size = mChain.cursor;
  const bool fits = !mChain.overflow && size <= (fixed ? SCREFC_FIXED_QUADWORDS : SCREFC_BUILD_QUADWORDS);
  // Restored before any of the returns below, so the group's chain goes on where it stopped.
  mChain = mSaved;
  if (!KernelAssert(fits, "packet fits", SOURCE, __LINE__)) {
    mRefused = true;
    if (fixed) {
      record->data[b] = nullptr;
    }
    return nullptr;
  }
  uint8_t* destination = fixed ? record->data[b]
                               : static_cast<uint8_t*>(MemAlloc(&record->frame[b], size * 16, mHeapChoice != 0 ? 2 : 1));
  // A failed allocation is not a refusal: mRefused stays false, the effect's hooks still run, and
  // the build is tried again when this half next comes up.
  if (destination == nullptr) {
    return nullptr;
  }
  std::memcpy(destination, mBuild, static_cast<size_t>(size) * 16);
  record->data[b] = destination;
  record->size[b] = static_cast<uint16_t>(size);
  record->emptyMask &= static_cast<uint8_t>(~(1u << b));
  return record;
}

void CScrEfcMgr::CallPacket(SScrEfcPacket* record) {
  const int b = Half();
  if (record == nullptr || record->data[b] == nullptr) {
    return;
  }
  // The call tag has to stand between two blocks, so the open block is finished first; -1 keeps
  // the group itself open.
  CloseChain(-1);
  const uint32_t at = mChain.cursor;
  if (NextQuadword() != nullptr) {
    WriteTag(at, GRAPH_DMA_CALL, 0, GraphAddress(record->data[b]));
  }
  OpenChain();
  // Opened even if nothing follows, since CloseChain would otherwise return before ending the
  // group.
  OpenGifTag(SCREFC_GIF_PACKED, 1, GS_GIF_REG_AD, 0);
}

void CScrEfcMgr::ReopenPacket(SScrEfcPacket* record) {
  mCurrent = record;
  mPatchRead = 0;
  if (record != nullptr) {
    record->buildBase = record->data[Half()];
  }
}

void CScrEfcMgr::FreePacket(SScrEfcPacket* record, int index) {
  if (record == nullptr) {
    return;
  }
  index &= 1;
  MemFree(&record->frame[index]);
  record->data[index] = nullptr;
  // With the empty mark gone too, HasPacket is false and the next visit builds this half again.
  record->emptyMask &= static_cast<uint8_t>(~(1u << index));
}

void CScrEfcMgr::OpenChain() {
  const int32_t at = static_cast<int32_t>(mChain.cursor);
  if (NextQuadword() == nullptr) {
    return;
  }
  mChain.block = at;
  // A group has several blocks when it calls packets; only the first is where the bucket's link
  // must lead.
  if (mChain.groupStart < 0) {
    mChain.groupStart = at;
  }
}

void CScrEfcMgr::CloseChain(int group) {
  if (mChain.groupStart < 0 || mChain.gifTag < 0) {
    return;
  }
  CloseGifTag(true);
  if (mChain.block >= 0) {
    // A block tag at 4 with the cursor at 10 covers 10 - 4 - 1 = 5 quadwords.
    WriteTag(static_cast<uint32_t>(mChain.block), GRAPH_DMA_CNT, mChain.cursor - static_cast<uint32_t>(mChain.block) - 1, 0);
  }
  if (group >= 0) {
    const uint32_t end = mChain.cursor;
    if (NextQuadword() != nullptr) {
      WriteTag(end, GRAPH_DMA_END, 0, 0);
    }
    // After an overflow the chain may lack tags or data, so it is left out of the bucket and the
    // group is not drawn.
    if (!mChain.overflow && group < SCREFC_GROUP_COUNT) {
      GraphLinkToBucket(GraphAddress(Quadword(static_cast<uint32_t>(mChain.groupStart))), GraphAddress(Quadword(end)),
                        GROUP_BUCKETS[group]);
    }
    mChain.groupStart = -1;
  }
  mChain.block = -1;
  mChain.gifTag = -1;
}

void CScrEfcMgr::WriteGroupHeader() {
  Ad(GS_TEXFLUSH, 0);
  // The register counts in sixteenths of a pixel, so an origin of 100 is written as 1600.
  Ad(GS_XYOFFSET_1, GsXyOffset(static_cast<uint32_t>((gGraphEnv.drawOriginX + gGraphEnv.offsetX) * 16), 0));
}

void CScrEfcMgr::WriteGroupTrailer() {
  const GraphEnv& e = gGraphEnv;
  // Sets the drawing state afresh, whatever the group's packets left in these registers.
  Ad(GS_TEXA, 0x8080);
  Ad(GS_TEST_1, 0x7158B);
  Ad(GS_TEX1_1, TEX1_LINEAR);
  Ad(GS_SCISSOR_1, GsScissor(static_cast<uint32_t>(mScissorLeft), static_cast<uint32_t>(mScissorRight - 1),
                             static_cast<uint32_t>(mScissorTop), static_cast<uint32_t>(mScissorBottom)));
  Ad(GS_ZBUF_1, GsZbuf(DepthBuffer(), e.depthPsm & 0xF));
  Ad(GS_FRAME_1, FrameRegister(DrawFrame(), e.width, e.framePsm));
  Ad(GS_XYOFFSET_1, GsXyOffset(static_cast<uint32_t>((e.drawOriginX + e.offsetX) * 16), 0));
}

void CScrEfcMgr::CallGroupSource(int group, int) {
  if (group < 0 || group >= SCREFC_GROUP_COUNT) {
    return;
  }
  SScrEfcPacket* source = &mSource[group];
  const int b = Half();
  // Built once for each half and then kept until Init; there is no checksum, as the packet does
  // not depend on an effect's parameters.
  if (source->data[b] == nullptr) {
    BeginPacket(source);
    WriteDepthToAlpha();
    // Must be set before EndPacket, which copies a fixed packet to this address and sets it back
    // to null if the packet is empty or does not fit.
    source->data[b] = GraphArenaScreenEffectSource(group, b);
    EndPacket(true);
  }
  CallPacket(source);
}
