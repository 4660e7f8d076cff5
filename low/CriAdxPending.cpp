#include "low/CriAdx.h"

CCriAdx gCriAdx;  // not built yet

void CCriAdx::Init() {}  // not built yet
void CCriAdx::Update() {}  // not built yet
