#include "low/GraphTim2.h"

bool GraphCheckPicture(const void*, uint32_t) { return true; }  // not built yet
