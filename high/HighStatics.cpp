#include "high/HighStatics.h"

#include "high/CDrawPrim.h"
#include "high/CFadeControl.h"
#include "high/CFog.h"
#include "high/CFont.h"
#include "high/CMessage.h"
#include "high/CMtRandom.h"
#include "high/CView.h"
#include "high/CWorkMove.h"
#include "high/CWorkRate.h"
#include "high/LetterBox.h"

void HighInitStatics() {
  gMtRandom.SetSeed(CMtRandom::DEFAULT_SEED);
  gViewScreen = VIEW_SCREEN_STARTUP;
  gWorkRate = CWorkRate();
  gWorkMove = CWorkMove();
  CView::SetCurrent(nullptr);
  gFog = CFog{};
  gDrawPrim = CDrawPrim{};
  gFadeControl = CFadeControl{};
  gLetterBox = LetterBox{};
  gFont.Init();
  gMessage = CMessage{};
  CMessage::SetSpeedUp(0);
}
