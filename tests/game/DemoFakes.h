#pragma once
// The cutscene player's light block as a test sets it: this file's CDemo::GetLightData replaces
// the placeholder in this test program and answers with these bytes (empty: no block).
#include <cstdint>
#include <vector>

namespace fake {

std::vector<uint8_t>& DemoLightData();

}  // namespace fake
