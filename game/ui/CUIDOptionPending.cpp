#include "game/ui/CUIDOption.h"

CUIDOption* CUIDOption::Create(SLoadOne*) { return nullptr; }  // not built yet
CUIDGameOptions* CUIDGameOptions::Create(SLoadOne*) { return nullptr; }  // not built yet
CUIDLanguage* CUIDLanguage::Create(SLoadOne*) { return nullptr; }  // not built yet
CUIDBright* CUIDBright::Create(SLoadOne*) { return nullptr; }  // not built yet
CUIDKeybord* CUIDKeybord::Create(SLoadOne*) { return nullptr; }  // not built yet
CUIDControl* CUIDControl::Create(SLoadOne*) { return nullptr; }  // not built yet
