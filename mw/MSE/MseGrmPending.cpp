#include "mw/MSE/MseGrm.h"

MseGrm gMseGrm;  // not built yet

void MseGrm::Init() {}  // not built yet
void MseGrm::Update() {}  // not built yet
