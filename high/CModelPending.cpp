#include "high/CModel.h"

void CModel::SetPartDisplayPairScm(int, const FVECTOR*) {}  // not built yet
