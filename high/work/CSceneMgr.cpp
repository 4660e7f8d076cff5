/*
 * Update serves the pending request, then runs the scene and passes its result through Transition.
 * A finish request only sets the scene's mRequest flag; a scene id ends the old scene and has the
 * factory build the new one in mFrame. The scene must be ended before the manager is destroyed, as
 * the destructor asserts.
 */
#include "high/work/CSceneMgr.h"

#include "low/KernelAssert.h"
#include "low/KernelStep.h"

CSceneMgr::~CSceneMgr() { KernelAssert(mpScene == nullptr, "mpScene == NULL", "high/CSceneMgr", 22); }

int CSceneMgr::Transition(int sceneId, int result) { return result; }

bool CSceneMgr::EndScene() {
  // Term and the destructor must run before the memory the scene lives in is released.
  if (mpScene != nullptr) {
    mpScene->Term();
    mpScene->~CScene();
    mpScene = nullptr;
  }
  return mFrame.Release();
}

int CSceneMgr::Update() {
  KernelStep("CSceneMgr::Update");
  if (mRequest == SCENE_REQUEST_FINISH) {
    if (mpScene != nullptr) mpScene->mRequest = 1;
    mRequest = SCENE_REQUEST_NONE;
  } else if (mRequest != SCENE_REQUEST_NONE) {
    const int32_t id = mRequest;
    // Cleared before Create and Init, so a request they make is kept for the next Update.
    mRequest = SCENE_REQUEST_NONE;
    EndScene();
    if (KernelAssert(mpFactory != nullptr, "mpFactory != NULL", "high/CSceneMgr", 0)) {
      mpScene = mpFactory->Create(&mFrame, id);
    }
    if (mpScene != nullptr) {
      mpScene->mSceneId = id;
      mpScene->Init();
    }
  }
  if (mpScene == nullptr) return 0;
  const int result = mpScene->Update();
  return Transition(mpScene->mSceneId, result);
}

void CSceneMgr::Draw() {
  KernelStep("CSceneMgr::Draw");
  if (mpScene != nullptr) mpScene->Draw();
}

bool CSceneMgr::Release() {
  KernelAssert(mpScene != nullptr, "mpScene != NULL", "high/CSceneMgr", 0);
  return EndScene();
}
