#include "game/CAppli.h"

#include "low/Kernel.h"
#include "low/KernelStep.h"

CAppli gAppli;  // not built yet

void CAppli::Init() { KernelStep("CAppli::Init"); }  // not built yet

// not built yet
void CAppli::Update() {
  KernelStep("CAppli::Update");
  KernelUpdateMiddleware();
}
