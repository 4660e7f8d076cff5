#include "high/HighStatics.h"

#include "high/CFog.h"
#include "high/CMtRandom.h"
#include "high/CView.h"
#include "high/CWorkMove.h"
#include "high/CWorkRate.h"

void HighInitStatics() {
  gMtRandom.SetSeed(CMtRandom::DEFAULT_SEED);
  gViewScreen = VIEW_SCREEN_STARTUP;
  gWorkRate = CWorkRate();
  gWorkMove = CWorkMove();
  CView::SetCurrent(nullptr);
  gFog = CFog{};
}
