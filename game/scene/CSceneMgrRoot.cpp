/*
 * Decides which scene follows when one ends. Each manager takes the finished scene's id and result
 * and either places a request for the next scene or, inside a mission, returns the code the
 * mission ends with. Neither keeps any state between calls. A result without an entry makes no
 * request and gives 0.
 */
#include "game/scene/CSceneMgrRoot.h"

#include "game/scene/CSceneFactoryApp.h"

int CSceneMgrRoot::Transition(int sceneId, int result) {
  if (result == SCENE_RESULT_END) return result;
  int next = SCENE_REQUEST_NONE;
  switch (sceneId) {
    case SCENE_BOOT:
      if (result != 0) next = SCENE_OPENING;
      break;
    case SCENE_OPENING:
      if (result != 0) next = SCENE_STARTMENU;
      break;
    case SCENE_STARTMENU:
      if (result == 1) next = SCENE_GAME;
      if (result == 2 || result == 4) next = SCENE_MENUSELECT;
      if (result == 3) next = SCENE_OPENING;
      break;
    case SCENE_MENUSELECT:
      if (result == 1) next = SCENE_GAME;
      if (result == 2) next = SCENE_STARTMENU;
      if (result == 3) next = SCENE_MENUSELECT;
      break;
    case SCENE_GAME:
      if (result == 1 || result == 6) next = SCENE_GAME;
      if (result == 2) next = SCENE_MENUSELECT;
      if (result == 3) next = SCENE_OPENING;
      if (result == 4) next = SCENE_STARTMENU;
      if (result == 5) next = SCENE_ENDING;
      break;
    case SCENE_ENDING:
      if (result != 0) next = SCENE_OPENING;
      break;
    default:
      break;
  }
  // Only a found successor is requested, so an unknown scene or result leaves the current request
  // untouched.
  if (next != SCENE_REQUEST_NONE) SetRequest(next);
  return 0;
}

int CSceneMgrGame::Transition(int sceneId, int result) {
  if (result == SCENE_RESULT_END) return result;
  // Cutscene and mission start: results 1 to 4 switch to game main, cutscene, mission start, result.
  constexpr int kSwitchTo[5] = {SCENE_REQUEST_NONE, SCENE_GAMEMAIN, SCENE_DEMO, SCENE_MISSTART, SCENE_RESULT};
  switch (sceneId) {
    case SCENE_GAMEMAIN:
      switch (result) {
        // The returned codes end the mission, while the other listed results stay within it by a
        // request.
        case 1: return 1;
        case 2: SetRequest(SCENE_GAMEMAIN); break;
        case 3: SetRequest(SCENE_DEMO); break;
        case 4: SetRequest(SCENE_MISSTART); break;
        case 5: SetRequest(SCENE_RESULT); break;
        case 6: return 4;
        case 7: return 5;
        case 8: return 3;
        default: break;
      }
      break;
    case SCENE_DEMO:
      // Only the cutscene has a result 5; its other results share the mission start's table.
      if (result == 5) return 3;
      [[fallthrough]];
    case SCENE_MISSTART:
      // The range test guards the five-element table: result 3 requests SCENE_MISSTART, and 5 or
      // more requests nothing.
      if (result >= 1 && result <= 4) SetRequest(kSwitchTo[result]);
      break;
    case SCENE_RESULT:
      if (result == 1) return 2;
      if (result == 2) return 3;
      if (result == 3) return 1;
      break;
    default:
      break;
  }
  return 0;
}
