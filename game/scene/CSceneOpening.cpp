/*
 * Plays a list of movies one after another, then fades to black and returns 1. Each movie passes
 * through opening, playing and moving on, and the step returns to opening until the next list
 * entry is the end mark. Steps without a case of their own just count up, so the gaps between the
 * step numbers are delays in frames.
 */
#include "game/scene/CSceneOpening.h"

#include "game/core/CAppli.h"
#include "game/core/GameSound.h"
#include "game/core/MovieTable.h"
#include "high/screen/CFadeControl.h"
#include "low/CPad.h"
#include "low/CriSofdec.h"
#include "mw/MSE/MseGrm.h"
#include "win32/WinPad.h"

uint8_t gOpeningListIndex = 0;

namespace {

constexpr int32_t kListEnd = -1;
constexpr int32_t kLists[2][4] = {{8, 18, 0, kListEnd}, {8, 17, kListEnd, kListEnd}};
constexpr uint32_t kBlack = 0x80000000u;

enum : int32_t {
  STEP_OPEN = 0,
  STEP_PLAY = 10,
  STEP_NEXT = 20,
  STEP_SKIPPED = 21,
  STEP_FADE_OUT = 30,
  STEP_FADE_WAIT = 31,
  STEP_LEAVE = 32,
};

}  // namespace

CScene* CreateSceneOpening(CHeapFrame* frame) { return NewScene<CSceneOpening>(frame); }

void CSceneOpening::Init() {
  mQuitFlag = 0;
  mStep = STEP_OPEN;
  // The index is masked to pick a list and then flipped, so the next visit gets the other one.
  mpList = kLists[gOpeningListIndex & 1];
  mPosition = 0;
  gOpeningListIndex ^= 1;
  gFadeControl.FadeIn(0, 1);
  gMseGrm.ClearSeBanks();
  gAppli.mSceneKind = SCENE_KIND_OPENING;
}

void CSceneOpening::Term() {
  gAppli.mSceneKind = SCENE_KIND_NORMAL;
  gCriSofdec.Close();
}

void CSceneOpening::CloseMovie() {
  gCriSofdec.Stop();
  gCriSofdec.Close();
}

int CSceneOpening::Update() {
  // Tested only below step 20, so a second press cannot restart the skip during the fade.
  if (mStep < STEP_NEXT && (CPad::GetTrg(0) & PAD_START) != 0) {
    mQuitFlag = OPENING_SKIPPED;
    PlayMenuSe(1);
    CloseMovie();
    mStep = STEP_SKIPPED;
  }
  const int32_t movie = mpList[mPosition];
  switch (mStep) {
    case STEP_OPEN:
      // A movie without its file cannot open; the player then reports its end at once.
      StartGameMovie(movie);
      ++mStep;
      break;
    case STEP_PLAY:
      PlaceGameMovie(movie);
      if (gCriSofdec.IsEnd()) {
        CloseMovie();
        ++mStep;
      }
      break;
    case STEP_NEXT:
      if (mpList[mPosition + 1] != kListEnd) {
        ++mPosition;
        mStep = STEP_OPEN;
      } else {
        ++mStep;
      }
      break;
    case STEP_FADE_OUT:
      gFadeControl.FadeOut(kBlack, 5);
      ++mStep;
      break;
    case STEP_FADE_WAIT:
      if (gFadeControl.IsEnd()) ++mStep;
      break;
    default:
      // Steps 1 to 9 and 21 to 29 each last one frame, which puts nine frames before the first end
      // check and nine before the fade.
      ++mStep;
      break;
  }
  return mStep > STEP_FADE_WAIT ? 1 : 0;
}
