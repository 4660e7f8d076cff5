#include "game/stage/CHeartShl00.h"

CHeartShl00* CHeartShl00::Create(CStageSetHeart*, const FMATRIX*, int) { return nullptr; }  // not built yet
