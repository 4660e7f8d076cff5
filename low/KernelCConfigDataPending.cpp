#include "low/KernelCConfigData.h"

CConfigData gConfigData;  // not built yet

uint16_t CConfigData::GetDefaultKey(uint16_t) const { return 0; }  // not built yet
uint16_t ConfigGetDefaultKey(uint16_t button) { return gConfigData.GetDefaultKey(button); }  // not built yet
