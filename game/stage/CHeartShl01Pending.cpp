#include "game/stage/CHeartShl01.h"

bool CHeartShl01::CreateVolley(CStageSetHeart* heart, const FMATRIX*, int) { return heart != nullptr; }  // not built yet
