/*
 * Puts the shared global objects of this layer back to their starting state in one call: some are
 * overwritten with a default-constructed value, the others go through their own Init, Reset or
 * Clear.
 */
#include "high/HighStatics.h"

#include "high/CCurve.h"
#include "high/CDrawPrim.h"
#include "high/CEffectMgr.h"
#include "high/CFadeControl.h"
#include "high/CFog.h"
#include "high/CFont.h"
#include "high/CGeneratorMgr.h"
#include "high/CMessage.h"
#include "high/CMtRandom.h"
#include "high/CParticle.h"
#include "high/CPtclMgr.h"
#include "high/CTexAnime.h"
#include "high/CTextureMgr.h"
#include "high/CValueMgr.h"
#include "high/CView.h"
#include "high/CWorkMove.h"
#include "high/CWorkRate.h"
#include "high/LetterBox.h"

void HighInitStatics() {
  gMtRandom.SetSeed(CMtRandom::DEFAULT_SEED);
  gViewScreen = VIEW_SCREEN_STARTUP;
  gWorkRate = CWorkRate();
  // Heads, tails, pause bits and the iterator are cleared by plain assignment; works still linked
  // are neither unlinked nor killed.
  gWorkMove = CWorkMove();
  CView::SetCurrent(nullptr);
  gFog = CFog{};
  gDrawPrim = CDrawPrim{};
  gFadeControl = CFadeControl{};
  gLetterBox = LetterBox{};
  gFont.Init();
  gMessage = CMessage{};
  CMessage::SetSpeedUp(0);
  gEffectMgr.Reset();
  gEffectModelMgr.Reset();
  gGeneratorMgr.Reset();
  gValueMgr.Reset();
  gTexAnimeMgr.Reset();
  gCurveMgr.Reset();
  gPtclMgr.Reset();
  gEffectTextureMgr.Clear();
  gStageTextureMgr.Clear();
  for (int kind = 0; kind < PTCL_KIND_COUNT; ++kind) CParticle::SetCreator(kind, nullptr);
  CParticle::ResetLiveCount();
  // The loop variable is a reference, so the array itself is zeroed.
  for (uint8_t& counter : CEffectBase::sPurge) counter = 0;
}
