/*
 * Shows one movie picked by language index and then leaves. Update advances a step counter: step 0
 * starts the movie, nine calls go by, step 10 places it each frame until it ends, and a second
 * wait leads to the leaving code.
 */
#include "game/scene/CSceneEnding.h"

#include "game/core/CAppli.h"
#include "game/core/MovieTable.h"
#include "high/screen/CFadeControl.h"
#include "low/KernelAssert.h"
#include "low/KernelCConfigData.h"

namespace {

constexpr const char* kSource = "game/CSceneEnding";
constexpr int kLanguageMax = 10;
// Steps: 0 start the movie, 1..9 wait, 10 play, 11..21 wait, then the opening.
constexpr int32_t kStepPlay = 10;
// Step 21 is still counted up, so the code is returned from step 22 on, and again on each later
// call.
constexpr int32_t kStepLast = 21;
constexpr int kToOpening = 1;

}  // namespace

CScene* CreateSceneEnding(CHeapFrame* frame) { return NewScene<CSceneEnding>(frame); }

// Index 3 gives movie 5. A negative index takes the default unreported, unlike one above 10.
int CSceneEnding::GameOverMovie(int languageIndex) {
  if (languageIndex >= 2 && languageIndex <= 5) return languageIndex + 2;
  KernelAssertMsg(languageIndex <= kLanguageMax, "false", "CSceneEnding::GameOver", kSource, 128);
  return ENDING_MOVIE_DEFAULT;
}

void CSceneEnding::Init() {
  gFadeControl.SetColor(0, 0);
  gAppli.mSceneKind = SCENE_KIND_ENDING;
}

void CSceneEnding::Term() {
  gCriSofdec.Close();
  gAppli.mSceneKind = SCENE_KIND_NORMAL;
}

// No button is read: the movie plays to its end.
int CSceneEnding::Update() {
  if (mStep == 0) {
    mMovie = GameOverMovie(gConfigData.languageIndex);
    StartGameMovie(mMovie);
    mStep = 1;
  } else if (mStep == kStepPlay) {
    if (gCriSofdec.IsEnd()) {
      gCriSofdec.Stop();
      mStep = kStepPlay + 1;
    } else {
      PlaceGameMovie(mMovie);
    }
  } else if (mStep <= kStepLast) {
    ++mStep;
  } else {
    return kToOpening;
  }
  return 0;
}
