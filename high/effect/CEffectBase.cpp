#include "high/effect/CEffectBase.h"

#include <bit>

#include "game/core/GameMemory.h"
#include "game/core/GameServices.h"
#include "game/effect/CPtcl.h"
#include "high/effect/CEffect.h"
#include "high/effect/CGenerator.h"
#include "high/work/CMtRandom.h"
#include "high/effect/CParticle.h"
#include "high/effect/CValue.h"
#include "high/work/CWorkMove.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "high/CEffectBase";

// The bytes of a block of the requested size at the heap's alignment.
int AlignedBlock(int bytes) {
  const int align = 1 << EFFECT_HEAP_ALIGN_SHIFT;
  return (bytes + align - 1) & ~(align - 1);
}

CEffectBase* CreateKind(int kind, int no, const FMATRIX* matrix) {
  switch (kind & 0xFF) {
    case EFFECT_KIND_PARTICLE: return CParticle::Create(matrix, nullptr, no, nullptr);
    case EFFECT_KIND_EFFECT: return CEffect::Create(matrix, nullptr, no, nullptr);
    case EFFECT_KIND_GENERATOR: return CGenerator::Create(matrix, nullptr, no, nullptr);
    case EFFECT_KIND_VALUE: return CValue::Create(matrix, nullptr, no, nullptr);
    default: return nullptr;
  }
}

bool KnownKind(int kind) { return (kind & 0xFF) <= EFFECT_KIND_VALUE; }

// A work that never ends by itself: effects and generators that loop have the loop length, while
// a particle's length is its parameter's life, which marks an endless one by a value below -10000.
bool Endless(int list, CEffectBase* effect) {
  const float length = effect->GetLength();
  if (list == EFFECT_LIST_PARTICLE || list == EFFECT_LIST_FAKE_PARTICLE) return length < PTCL_LIFE_ENDLESS;
  return length >= EFFECT_LOOP_LENGTH;
}

// Detaches the effect works that follow a matrix in [begin, begin + bytes); with endLoops those
// that loop are asked to end as well. The number detached.
int LetGo(const void* begin, size_t bytes, bool endLoops) {
  // Nothing follows anything while the heap is down.
  const CHeapMgr& heap = CEffectBase::GetHeap();
  if (heap.size == 0 || begin == nullptr) return 0;
  const auto first = reinterpret_cast<uintptr_t>(begin);
  const auto inside = [first, bytes](const FMATRIX* matrix) {
    return reinterpret_cast<uintptr_t>(matrix) - first < bytes;
  };
  int detached = 0;
  for (const int list : {EFFECT_LIST_GENERATOR, EFFECT_LIST_VALUE, EFFECT_LIST_PARTICLE, EFFECT_LIST_FAKE_PARTICLE,
                         EFFECT_LIST_EFFECT}) {
    for (CWork* work = gWorkMove.GetHead(list); work != nullptr; work = work->GetNext()) {
      // Every effect work lives in the effect heap; the game's own effect works beside them in
      // list 14 do not.
      if (work->GetHeapFrame().GetHeap() != &heap) continue;
      auto* effect = static_cast<CEffectBase*>(work);
      const bool start = inside(effect->mpStartParentMatrix);
      const bool parent = inside(effect->mpParentMatrix);
      if (!start && !parent) continue;
      // The start parent goes under the own matrix first, as the next update would have put it.
      if (start) effect->ApplyStartParent();
      if (parent) effect->DetachParent();
      // A loop would go on for good where its owner was last: it ends instead.
      if (endLoops && !effect->IsGone() && Endless(list, effect)) effect->RequestKill();
      ++detached;
    }
  }
  return detached;
}

}  // namespace

uint32_t EffectRandomBelow(int32_t n) {
  const uint32_t m = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  return m != 0 ? gMtRandom.GetU32() % m : 0;
}

namespace {

// The directions of the last headings and elevations asked for, by their bits in a small table:
// an effect asks for its own each frame, and effects of one kind share theirs.
struct SDirectionMemo {
  uint32_t heading;
  uint32_t elevation;
  FVECTOR direction;
  bool kept;
};
constexpr int kDirectionMemos = 16;
SDirectionMemo sDirectionMemo[kDirectionMemos];

FVECTOR BuildDirection(float heading, float elevation) {
  const FVECTOR angles{0.0f, EffectWrapDegrees(heading) * EFFECT_RAD_PER_DEGREE,
                       EffectWrapDegrees(elevation) * EFFECT_RAD_PER_DEGREE, 0.0f};
  FMATRIX m;
  Vu0UnitMatrix(&m);
  Vu0RotMatrix(&m, &m, &angles);
  return FVECTOR{m.m[0][0], m.m[0][1], m.m[0][2], 0.0f};
}

}  // namespace

FVECTOR EffectDirection(float heading, float elevation) {
  const uint32_t h = std::bit_cast<uint32_t>(heading);
  const uint32_t e = std::bit_cast<uint32_t>(elevation);
  SDirectionMemo& memo = sDirectionMemo[((h * 0x9E3779B1u) ^ (e * 0x85EBCA6Bu)) >> 28];
  if (memo.kept && memo.heading == h && memo.elevation == e) return memo.direction;
  memo = SDirectionMemo{h, e, BuildDirection(heading, elevation), true};
  return memo.direction;
}

CHeapMgr CEffectBase::sHeap;
uint8_t CEffectBase::sPurge[4] = {};
CHeapFrame CEffectBase::sHeapFrame;

CEffectBase::CEffectBase() { Vu0UnitMatrix(&mMatrix); }

CEffectBase::~CEffectBase() = default;

void CEffectBase::PostMove() {}

void CEffectBase::PreMove() {}

// ---- the effect heap ----

bool CEffectBase::InitHeap(int blockSize) { return InitHeapForScene(blockSize, IsDemoPlaying()); }

bool CEffectBase::InitHeapForScene(int blockSize, bool cutscene) {
  return InitHeapBlocks(blockSize, cutscene ? EFFECT_HEAP_BYTES_CUTSCENE : EFFECT_HEAP_BYTES);
}

bool CEffectBase::InitHeapBlocks(int blockSize, uint32_t bytes) {
  const uint32_t align = 1u << EFFECT_HEAP_ALIGN_SHIFT;
  const int block = AlignedBlock(blockSize > 0 ? blockSize : 1);
  const uint32_t blocks = bytes > align ? (bytes - align) / (static_cast<uint32_t>(block) + 1) : 0;
  // The same block count over the grown blocks (and their map bytes).
  const int grown = blockSize + EFFECT_HEAP_BLOCK_GROWTH;
  const uint64_t area = uint64_t{blocks} * (static_cast<uint64_t>(AlignedBlock(grown)) + 1) + align;
  if (area > 0x7FFFFFFF) return KernelAssert(false, "false", kSource, 170);
  return TakeHeapArea(grown, static_cast<uint32_t>(area));
}

bool CEffectBase::TakeHeapArea(int blockSize, uint32_t bytes) {
  TermHeap();
  void* area = MemAlloc(&sHeapFrame, bytes, -1);
  if (!KernelAssert(area != nullptr, "false", kSource, 170)) return false;
  if (!KernelAssert(sHeap.Init(area, blockSize, static_cast<int>(bytes), EFFECT_HEAP_ALIGN_SHIFT), "false", kSource,
                    176)) {
    MemFree(&sHeapFrame);
    sHeap = CHeapMgr{};
    return false;
  }
  // Sanitizer builds: an ended effect's blocks stay poisoned a while before they serve again.
  sHeap.HoldReleased(EFFECT_HEAP_HELD_RUNS, sHeap.blockCount / EFFECT_HEAP_HELD_SHARE);
  // Whatever memory goes, the effects that follow a matrix in it let go first.
  CHeapFrame::SetReleaseWatch(&OnMemoryReleased);
  return true;
}

void CEffectBase::TermHeap() {
  MemFree(&sHeapFrame);
  sHeap = CHeapMgr{};
}

CHeapMgr& CEffectBase::GetHeap() { return sHeap; }

// ---- spawning ----

CEffectBase* CEffectBase::Create(int kind, int no, const FMATRIX* matrix, uint32_t rateBits) {
  if (!KnownKind(kind)) {
    KernelAssert(false, "false", kSource, 499);
    return nullptr;
  }
  FMATRIX copy;
  if (matrix != nullptr) {
    copy = *matrix;
  } else {
    Vu0UnitMatrix(&copy);
  }
  CEffectBase* work = CreateKind(kind, no, &copy);
  if (work != nullptr) work->mRateMask |= rateBits;
  return work;
}

CEffectBase* CEffectBase::CreateStd(int kind, int no, const FMATRIX* matrix) {
  return Create(kind, no, matrix, EFFECT_RATE_STD);
}

CEffectBase* CEffectBase::CreateLink(int kind, int no, const FMATRIX* matrix, int linkMode, uint32_t rateBits) {
  FMATRIX spawn;
  FMATRIX given;
  if (matrix != nullptr) {
    given = *matrix;
  } else {
    Vu0UnitMatrix(&given);
  }
  if (!LinkMatrix(&spawn, &given, linkMode)) KernelAssert(false, "false", kSource, 602);
  if (!KnownKind(kind)) {
    KernelAssert(false, "false", kSource, 620);
    return nullptr;
  }
  CEffectBase* work = CreateKind(kind, no, &spawn);
  if (work != nullptr) work->mRateMask |= rateBits;
  return work;
}

CEffectBase* CEffectBase::CreateLinkStd(int kind, int no, const FMATRIX* matrix, int linkMode) {
  return CreateLink(kind, no, matrix, linkMode, EFFECT_RATE_STD);
}

CEffectBase* CEffectBase::CreateChild(int kind, const FMATRIX* matrix, CEffectBase* parentWork, int no,
                                      const FMATRIX* parentMatrix, int linkMode, float hiddenTime, uint8_t endFlag) {
  switch (kind) {
    case EFFECT_KIND_PARTICLE:
      return CParticle::CreateEx(matrix, parentWork, no, parentMatrix, linkMode, hiddenTime, endFlag);
    case EFFECT_KIND_EFFECT:
      return CEffect::CreateEx(matrix, parentWork, no, parentMatrix, linkMode, hiddenTime, endFlag);
    case EFFECT_KIND_GENERATOR:
      return CGenerator::CreateEx(matrix, parentWork, no, parentMatrix, linkMode, hiddenTime, endFlag);
    case EFFECT_KIND_VALUE:
      return CValue::CreateEx(matrix, parentWork, no, parentMatrix, linkMode, hiddenTime, endFlag);
    default:
      return nullptr;
  }
}

// ---- parents ----

void CEffectBase::SetParent(const FMATRIX* matrix, const FMATRIX* parentMatrix, int linkMode) {
  if (matrix != nullptr) {
    mMatrix = *matrix;
  } else {
    Vu0UnitMatrix(&mMatrix);
  }
  mpParentMatrix = parentMatrix;
  mLinkMode = linkMode;
}

void CEffectBase::SetParentWork(CEffectBase* parentWork, uint8_t endFlag) {
  mpParentWork = parentWork;
  mParentEndFlag = parentWork != nullptr ? parentWork->mEndFlag : 0;
  mEndState = EFFECT_RUNNING;
  mEndFlag = endFlag;
}

void CEffectBase::Place(const FMATRIX* matrix, CEffectBase* parentWork, const FMATRIX* parentMatrix, int linkMode,
                        float hiddenTime, uint8_t endFlag) {
  SetParent(matrix, parentMatrix, linkMode);
  SetParentWork(parentWork, endFlag);
  mHiddenTime = hiddenTime;
}

bool CEffectBase::LinkMatrix(FMATRIX* out, const FMATRIX* parent, int linkMode) {
  Vu0UnitMatrix(out);
  switch (linkMode) {
    case EFFECT_LINK_WHOLE:
      *out = *parent;
      return true;
    case EFFECT_LINK_POSITION:
      for (int j = 0; j < 3; ++j) out->m[3][j] = parent->m[3][j];
      return true;
    case EFFECT_LINK_ROTATION:
      *out = *parent;
      for (int j = 0; j < 3; ++j) out->m[3][j] = 0.0f;
      return true;
    case EFFECT_LINK_UNSCALED:
      *out = *parent;
      for (int row = 0; row < 3; ++row) {
        const FVECTOR axis{parent->m[row][0], parent->m[row][1], parent->m[row][2], 0.0f};
        FVECTOR unit;
        Vu0Normalize(&unit, &axis);
        for (int j = 0; j < 3; ++j) out->m[row][j] = unit[j];
      }
      return true;
    default:
      return false;
  }
}

bool CEffectBase::GetParentMatrix(FMATRIX* out) const {
  if (mpParentMatrix == nullptr) return false;
  if (!LinkMatrix(out, mpParentMatrix, mLinkMode)) KernelAssert(false, "false", kSource, 296);
  return true;
}

bool CEffectBase::GetStartParentMatrix(FMATRIX* out) const {
  if (mpStartParentMatrix == nullptr) return false;
  if (!LinkMatrix(out, mpStartParentMatrix, mStartLinkMode)) KernelAssert(false, "false", kSource, 377);
  return true;
}

void CEffectBase::ApplyStartParent() {
  if (mpStartParentMatrix == nullptr) return;
  FMATRIX start;
  Vu0UnitMatrix(&start);
  GetStartParentMatrix(&start);
  Vu0MulMatrix(&mMatrix, &start, &mMatrix);
  mpStartParentMatrix = nullptr;
}

void CEffectBase::DetachParent() {
  if (mpParentMatrix == nullptr) return;
  FMATRIX parent;
  GetParentMatrix(&parent);
  Vu0MulMatrix(&mMatrix, &parent, &mMatrix);
  mpParentMatrix = nullptr;
  mLinkMode = EFFECT_LINK_WHOLE;
}

int CEffectBase::DetachFollowers(const void* begin, size_t bytes) { return LetGo(begin, bytes, false); }

void CEffectBase::OnMemoryReleased(const void* begin, size_t bytes) {
  // An effect's own memory (a spawner's matrix) leaves its children to the parent's end rule.
  const auto at = reinterpret_cast<uintptr_t>(begin);
  const auto heap = reinterpret_cast<uintptr_t>(sHeap.map);
  const bool effectMemory = sHeap.size != 0 && at - heap < static_cast<uintptr_t>(sHeap.size);
  LetGo(begin, bytes, !effectMemory);
}

bool CEffectBase::IsParentEnd() {
  if (mpParentWork.IsEmpty()) return false;
  const CEffectBase* parent = mpParentWork.GetLinked();
  if (parent == nullptr) {
    // Destroyed before this work saw its end (say its own list was paused): only a kill
    // destroys a parent, and the kill left state 3 with the end flag, 2 without. Take that case.
    mpParentWork.Clear();
    return mParentEndFlag != 0;
  }
  mParentEndFlag = parent->mEndFlag;
  switch (parent->mEndState) {
    case EFFECT_RUNNING:
      return false;
    case EFFECT_FINISHED:
      return true;
    case EFFECT_KILLED:
      mpParentWork.Clear();
      return false;
    case EFFECT_KILLED_ENDING:
      mpParentWork.Clear();
      return true;
    default:
      KernelAssert(false, "false", kSource, 214);
      return false;
  }
}

bool CEffectBase::IsEnd() const {
  if (mEndState == EFFECT_KILLED || mEndState == EFFECT_KILLED_ENDING) return true;
  if (mEndState > EFFECT_KILLED_ENDING) KernelAssert(false, "false", kSource, 652);
  return false;
}

void CEffectBase::GetWorldMatrix(FMATRIX* out) const {
  FMATRIX parent;
  if (GetParentMatrix(&parent)) {
    Vu0MulMatrix(out, &parent, &mMatrix);
  } else {
    *out = mMatrix;
  }
}

uint32_t CEffectBase::OverrideColour(uint32_t rgba, const char* source, int line) const {
  const uint32_t over = static_cast<uint32_t>(mOverrideColour[0]) | static_cast<uint32_t>(mOverrideColour[1]) << 8 |
                        static_cast<uint32_t>(mOverrideColour[2]) << 16 |
                        static_cast<uint32_t>(mOverrideColour[3]) << 24;
  switch (mOverrideMode) {
    case 0: return rgba;
    case 1: return over;
    case 2: return (rgba & 0xFF000000u) | (over & 0x00FFFFFFu);
    case 3: return (rgba & 0x00FFFFFFu) | (over & 0xFF000000u);
    default:
      KernelAssert(false, "false", source, line);
      return rgba;
  }
}

void CEffectBase::HandDown(CEffectBase* child, bool hide, const char* source, int line) const {
  child->mOwnRate = mOwnRate;
  child->mRateMask |= mRateMask;
  if (hide && mHide != 0) child->mHide = mHide;
  switch (mOverrideMode) {
    case 0: break;
    case 1:
    case 2:
    case 3:
      child->mOverrideMode = mOverrideMode;
      for (int i = 0; i < 4; ++i) child->mOverrideColour[i] = mOverrideColour[i];
      break;
    default: KernelAssert(false, "false", source, line); break;
  }
}

// ---- the update frame ----

bool CEffectBase::BeginFrame() {
  UpdateSpeed();
  ApplyStartParent();
  if (sPurge[mKind & 3] > 0 || IsParentEnd()) {
    RequestKill();
    return false;
  }
  return mHold == 0;
}

void CEffectBase::WaitParent() {
  UpdateSpeed();
  if (IsParentEnd()) RequestKill();
}

void CEffectBase::EndOfLife() {
  if (mLinger != 0) {
    mStep[0] = 2;
  } else {
    RequestKill();
  }
}
