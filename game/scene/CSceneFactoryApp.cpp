/*
 * Turns a scene number into a constructed scene through one table of names and creators. Create
 * keeps the allocation retry on only around that work and remembers which numbers have failed.
 */
#include "game/scene/CSceneFactoryApp.h"

#include <cstdio>

#include "game/core/GameServices.h"
#include "win32/WinDebugLog.h"

namespace {

using SceneCreator = CScene* (*)(CHeapFrame* frame);

struct SceneEntry {
  const char* name;
  SceneCreator create;
};

// The scene number is the index, so the rows must keep the order of the SCENE_ values: SCENE_DEMO,
// 6, picks the seventh.
constexpr SceneEntry kScenes[SCENE_ID_COUNT] = {
    {"SCENE_BOOT", CreateSceneBoot},         {"SCENE_OPENING", CreateSceneOpening},
    {"SCENE_STARTMENU", CreateSceneStartMenu}, {"SCENE_MENUSELECT", CreateSceneMisSelect},
    {"SCENE_GAME", CreateSceneGame},         {"SCENE_GAMEMAIN", CreateSceneGameMain},
    {"SCENE_DEMO", CreateSceneDemo},         {"SCENE_MISSTART", CreateSceneMisStart},
    {"SCENE_RESULT", CreateSceneResult},     {"SCENE_ENDING", CreateSceneEnding},
};

bool gReported[SCENE_ID_COUNT] = {};

}  // namespace

const char* GetSceneName(int sceneId) {
  return sceneId >= 0 && sceneId < SCENE_ID_COUNT ? kScenes[sceneId].name : nullptr;
}

CScene* CSceneFactoryApp::Create(CHeapFrame* frame, int sceneId) {
  SetMemAllocRetry(true);
  CScene* scene = nullptr;
  if (sceneId >= 0 && sceneId < SCENE_ID_COUNT) {
    DebugLog(kScenes[sceneId].name);
    scene = kScenes[sceneId].create(frame);
    if (scene == nullptr && !gReported[sceneId]) {
      gReported[sceneId] = true;
      char line[96];
      std::snprintf(line, sizeof line, "scene %d (%s) cannot be made; the game waits", sceneId, kScenes[sceneId].name);
      WinReportProblem(line);
    }
  }
  // An id out of range comes through here too, so the retry setting does not outlast the call.
  SetMemAllocRetry(false);
  return scene;
}
