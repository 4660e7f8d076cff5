#include "game/CSceneFactoryApp.h"

// Each scene's creator moves to its scene's file with the scene.
CScene* CreateSceneBoot(CHeapFrame*) { return nullptr; }       // not built yet
CScene* CreateSceneOpening(CHeapFrame*) { return nullptr; }    // not built yet
CScene* CreateSceneStartMenu(CHeapFrame*) { return nullptr; }  // not built yet
CScene* CreateSceneMisSelect(CHeapFrame*) { return nullptr; }  // not built yet
CScene* CreateSceneMisStart(CHeapFrame*) { return nullptr; }   // not built yet
CScene* CreateSceneResult(CHeapFrame*) { return nullptr; }     // not built yet
CScene* CreateSceneEnding(CHeapFrame*) { return nullptr; }     // not built yet
