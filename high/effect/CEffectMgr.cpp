/*
 * Keeps two global tables, one from data numbers to effect records and one from model numbers to
 * models with their texture packages. Both store the pointers they are given and copy nothing, so
 * the memory behind an entry has to last until the table is reset. Lookups scan the filled entries
 * in order, and the first registration of a number wins.
 */
#include "high/effect/CEffectMgr.h"

#include "high/effect/CEffect.h"
#include "low/KernelAssert.h"

constinit CEffectMgr gEffectMgr{};
constinit CEffectModelMgr gEffectModelMgr{};

namespace {
constexpr const char* kSource = "high/CEffectMgr";
constexpr float kLoopLength = 1000000.0f;
}  // namespace

bool CEffectMgr::Register(uint8_t* record, uint32_t size, int16_t no) {
  if (record == nullptr || size < EFFECT_DATA_BYTES) return KernelAssert(false, "size", kSource, __LINE__);
  return KernelAssert(mTable.Add(record, no, false) != EffectRegistryAdd::kFull, "false", kSource, 148);
}

float CEffectMgr::GetLength(int16_t no) const {
  uint8_t* record = Find(no);
  if (record == nullptr) return -1.0f;
  const CEffectData data(record);
  return data.Loop() ? kLoopLength : static_cast<float>(data.Life());
}

// Forgets the entries without freeing what they point to.
void CEffectModelMgr::Reset() {
  mCount = 0;
  for (Entry& entry : mEntries) entry = Entry{-1, nullptr, nullptr, 0};
}

const CEffectModelMgr::Entry* CEffectModelMgr::FindEntry(int16_t no) const {
  for (int i = 0; i < mCount; ++i) {
    if (mEntries[i].no == no) return &mEntries[i];
  }
  return nullptr;
}

void* CEffectModelMgr::FindModel(int16_t no) const {
  const Entry* entry = FindEntry(no);
  return entry != nullptr ? entry->model : nullptr;
}

const void* CEffectModelMgr::FindTexture(int16_t no, uint32_t* size) const {
  const Entry* entry = FindEntry(no);
  // The size is written even when the number is unknown, as 0.
  if (size != nullptr) *size = entry != nullptr ? entry->textureSize : 0;
  return entry != nullptr ? entry->texturePackage : nullptr;
}

bool CEffectModelMgr::Register(int16_t no, void* model, const void* texturePackage, uint32_t textureSize) {
  // Tested before the capacity, so a number already present succeeds in a full table too.
  if (FindEntry(no) != nullptr) return true;
  if (mCount >= EFFECT_MODEL_MGR_SIZE) return false;
  mEntries[mCount] = Entry{no, model, texturePackage, textureSize};
  ++mCount;
  return true;
}
