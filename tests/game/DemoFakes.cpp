/*
 * Hands out one shared byte vector as CDemo's light block; an empty vector gives a
 * value-initialized SDemoData.
 */
#include "DemoFakes.h"

#include "high/CDemo.h"

namespace fake {

std::vector<uint8_t>& DemoLightData() {
  static std::vector<uint8_t> data;
  return data;
}

}  // namespace fake

SDemoData CDemo::GetLightData() const {
  std::vector<uint8_t>& data = fake::DemoLightData();
  if (data.empty()) return {};
  return {data.data(), static_cast<uint32_t>(data.size())};
}
