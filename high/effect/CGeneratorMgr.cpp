/*
 * Keeps the one table from data numbers to generator records, which stay in the caller's memory:
 * Register fills it, and GetLength turns a record into a play time.
 */
#include "high/effect/CGeneratorMgr.h"

#include "low/KernelAssert.h"

constinit CGeneratorMgr gGeneratorMgr{};

namespace {
constexpr const char* kSource = "high/CGeneratorMgr";
}

bool CGeneratorMgr::Register(uint8_t* record, uint32_t size, int16_t no) {
  if (record == nullptr || size < GENERATOR_DATA_BYTES) return KernelAssert(false, "size", kSource, __LINE__);
  // Add results other than a full table count as success.
  return KernelAssert(mTable.Add(record, no, false) != EffectRegistryAdd::kFull, "false", kSource, 148);
}

float CGeneratorMgr::GetLength(int16_t no) const {
  const uint8_t* record = Find(no);
  if (record == nullptr) return -1.0f;
  const CGeneratorData data(record);
  return data.Loop() ? 1000000.0f : static_cast<float>(data.Life());
}
