#include "game/CAppli.h"

#include "low/Kernel.h"

CAppli gAppli;  // not built yet

void CAppli::Init() {}  // not built yet

// not built yet
void CAppli::Update() { KernelUpdateMiddleware(); }
