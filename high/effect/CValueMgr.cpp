/*
 * Checks value records before they enter the registry and works out a group's nominal length from
 * its start frames.
 */
#include "high/effect/CValueMgr.h"

#include "low/KernelAssert.h"

constinit CValueMgr gValueMgr{};

namespace {
constexpr const char* kSource = "high/CValueMgr";
}

float CValueData::Length() const {
  const int count = Count();
  if (count <= 0) return 11.0f;
  int latest = 1;
  for (int i = 0; i < count; ++i) {
    // Starts of 0, 30 and 12 give 30 + 10 = 40.
    if (StartFrame(i) > latest) latest = StartFrame(i);
  }
  return static_cast<float>(latest + 10);
}

bool CValueMgr::Register(uint8_t* record, uint32_t size, int16_t no) {
  if (record == nullptr || size < VALUE_HEADER_BYTES) return KernelAssert(false, "size", kSource, __LINE__);
  const int count = CValueData(record).Count();
  // Three entries need 4 + 3 * 44 = 136 bytes. A count above eight can pass here;
  // CValue::CreateData refuses it.
  if (count < 0 || size < VALUE_HEADER_BYTES + VALUE_ENTRY_BYTES * static_cast<uint32_t>(count)) {
    return KernelAssert(false, "size", kSource, __LINE__);
  }
  return KernelAssert(mTable.Add(record, no, false) != EffectRegistryAdd::kFull, "false", kSource, 149);
}

float CValueMgr::GetLength(int16_t no) const {
  const uint8_t* record = Find(no);
  return record != nullptr ? CValueData(record).Length() : -1.0f;
}
