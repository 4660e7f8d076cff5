#include "high/CModel.h"

void CModel::DrawBuffer(int) {}     // not built yet
void CModel::DrawScmBuffer(int) {}  // not built yet
