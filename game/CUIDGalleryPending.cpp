#include "game/CUIDGallery.h"

CUIDGallery* CUIDGallery::Create(SLoadOne*, int32_t) { return nullptr; }  // not built yet
