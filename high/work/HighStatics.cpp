/*
 * Gives the global random source, view, work, screen, text and effect objects a known starting
 * state, either by assigning a fresh value or by calling the object's own init or reset method.
 */
#include "high/work/HighStatics.h"

#include "high/motion/CCurve.h"
#include "high/screen/CDrawPrim.h"
#include "high/effect/CEffectMgr.h"
#include "high/screen/CFadeControl.h"
#include "high/screen/CFog.h"
#include "high/text/CFont.h"
#include "high/effect/CGeneratorMgr.h"
#include "high/text/CMessage.h"
#include "high/work/CMtRandom.h"
#include "high/effect/CParticle.h"
#include "high/effect/CPtclMgr.h"
#include "high/effect/CTexAnime.h"
#include "high/effect/CTextureMgr.h"
#include "high/effect/CValueMgr.h"
#include "high/work/CView.h"
#include "high/work/CWorkMove.h"
#include "high/work/CWorkRate.h"
#include "high/screen/LetterBox.h"

void HighInitStatics() {
  gMtRandom.SetSeed(CMtRandom::DEFAULT_SEED);
  gViewScreen = VIEW_SCREEN_STARTUP;
  gWorkRate = CWorkRate();
  gWorkMove = CWorkMove();
  // No view is current until one is set.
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
  // Leaves each particle kind without a creator until SetCreator is called for it again.
  for (int kind = 0; kind < PTCL_KIND_COUNT; ++kind) CParticle::SetCreator(kind, nullptr);
  CParticle::ResetLiveCount();
  // The reference matters: iterating over copies would leave the purge counters as they were.
  for (uint8_t& counter : CEffectBase::sPurge) counter = 0;
}
