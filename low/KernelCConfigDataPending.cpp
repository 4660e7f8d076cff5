#include "low/KernelCConfigData.h"

#include <cstring>

CConfigData gConfigData;

// not built yet
void CConfigData::WriteBytes(uint8_t* out) const { std::memcpy(out, bytes_, CONFIG_DATA_BYTES); }

// not built yet
void CConfigData::ReadBytes(const uint8_t* in) { std::memcpy(bytes_, in, CONFIG_DATA_BYTES); }
