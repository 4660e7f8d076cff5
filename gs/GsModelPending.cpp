#include "gs/GsModel.h"

void Gs_SetColorScale(float) {}        // not built yet
void Gs_SetShadowHeight(float) {}      // not built yet
void Gs_SetShadowColor(uint32_t) {}    // not built yet
