#include "game/ui/CUIDGallery.h"

CUIDGallery* CUIDGallery::Create(SLoadOne*, int32_t) { return nullptr; }  // not built yet
