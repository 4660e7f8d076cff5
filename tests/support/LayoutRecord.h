#pragma once
// A loaded container file as a load record: the bytes copied into game memory (heap 0), bound,
// as the load control leaves it.
#include <cstdint>
#include <vector>

#include "formats/LayoutFile.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/SFileDesc.h"

namespace test {

class LayoutRecord {
 public:
  explicit LayoutRecord(const std::vector<formats::Bytes>& chunks, int16_t fileNo = 1);
  ~LayoutRecord();
  LayoutRecord(const LayoutRecord&) = delete;
  LayoutRecord& operator=(const LayoutRecord&) = delete;

  SLoadOne* get() { return &record; }

  SFileDesc desc{};
  SLoadOne record;
};

}  // namespace test
