/*
 * Checks scene changes and scene creation. Two table tests feed finished scenes and their results
 * to the root and in-mission managers, comparing the return value and the requested scene through
 * one shared template. The factory test builds scenes in a heap frame, then fills the heaps to see
 * creation fail, and reads the debug log for what was reported. Its steps share the heaps and the
 * log, so each must release its memory before the next one fills a heap.
 */
#include "game/scene/CSceneMgrRoot.h"

#include <gtest/gtest.h>

#include <string>

#include "game/core/CAppli.h"
#include "game/scene/CSceneFactoryApp.h"
#include "game/core/GameMemory.h"
#include "rigs/GameHeaps.h"
#include "win32/WinDebugLog.h"

namespace {

// In both tables a row that requests a scene returns 0, and a row with a nonzero return requests
// none. A row with SCENE_REQUEST_NONE and 0 is a result the manager does not act on.
struct Transition {
  int scene;
  int result;
  int next;      // the requested scene, or SCENE_REQUEST_NONE
  int returned;  // what the manager's owner gets
};

template <class Manager>
void Check(const Transition& t) {
  // A new manager for each row keeps a request made by one row from showing up in the next.
  Manager manager;
  EXPECT_EQ(manager.Transition(t.scene, t.result), t.returned) << t.scene << " -> " << t.result;
  EXPECT_EQ(manager.GetRequest(), t.next) << t.scene << " -> " << t.result;
}

TEST(CSceneMgrRoot, TheFrontEndAndMissionContainerTable) {
  constexpr int N = SCENE_REQUEST_NONE;
  const Transition table[] = {
      {SCENE_BOOT, 1, SCENE_OPENING, 0},        {SCENE_BOOT, 7, SCENE_OPENING, 0},
      {SCENE_BOOT, 0, N, 0},                    {SCENE_OPENING, 2, SCENE_STARTMENU, 0},
      {SCENE_STARTMENU, 1, SCENE_GAME, 0},      {SCENE_STARTMENU, 2, SCENE_MENUSELECT, 0},
      {SCENE_STARTMENU, 4, SCENE_MENUSELECT, 0}, {SCENE_STARTMENU, 3, SCENE_OPENING, 0},
      {SCENE_STARTMENU, 5, N, 0},               {SCENE_MENUSELECT, 1, SCENE_GAME, 0},
      {SCENE_MENUSELECT, 2, SCENE_STARTMENU, 0}, {SCENE_MENUSELECT, 3, SCENE_MENUSELECT, 0},
      {SCENE_MENUSELECT, 4, N, 0},              {SCENE_GAME, 1, SCENE_GAME, 0},
      {SCENE_GAME, 6, SCENE_GAME, 0},           {SCENE_GAME, 2, SCENE_MENUSELECT, 0},
      {SCENE_GAME, 3, SCENE_OPENING, 0},        {SCENE_GAME, 4, SCENE_STARTMENU, 0},
      {SCENE_GAME, 5, SCENE_ENDING, 0},         {SCENE_GAME, 7, N, 0},
      {SCENE_ENDING, 9, SCENE_OPENING, 0},      {SCENE_GAMEMAIN, 1, N, 0},
      {SCENE_OPENING, -1, N, -1},               {SCENE_GAME, -1, N, -1},
  };
  for (const Transition& t : table) Check<CSceneMgrRoot>(t);
}

TEST(CSceneMgrGame, TheInMissionTable) {
  constexpr int N = SCENE_REQUEST_NONE;
  // For example, SCENE_GAMEMAIN with result 6 hands 4 to the owner and requests nothing, while
  // result 5 returns 0 and requests SCENE_RESULT.
  const Transition table[] = {
      {SCENE_GAMEMAIN, 1, N, 1},             {SCENE_GAMEMAIN, 2, SCENE_GAMEMAIN, 0}, {SCENE_GAMEMAIN, 3, SCENE_DEMO, 0},
      {SCENE_GAMEMAIN, 4, SCENE_MISSTART, 0}, {SCENE_GAMEMAIN, 5, SCENE_RESULT, 0},  {SCENE_GAMEMAIN, 6, N, 4},
      {SCENE_GAMEMAIN, 7, N, 5},             {SCENE_GAMEMAIN, 8, N, 3},             {SCENE_GAMEMAIN, 9, N, 0},
      {SCENE_DEMO, 1, SCENE_GAMEMAIN, 0},    {SCENE_DEMO, 2, SCENE_DEMO, 0},        {SCENE_DEMO, 3, SCENE_MISSTART, 0},
      {SCENE_DEMO, 4, SCENE_RESULT, 0},      {SCENE_DEMO, 5, N, 3},                 {SCENE_DEMO, 6, N, 0},
      {SCENE_MISSTART, 1, SCENE_GAMEMAIN, 0}, {SCENE_MISSTART, 4, SCENE_RESULT, 0}, {SCENE_MISSTART, 5, N, 0},
      {SCENE_RESULT, 1, N, 2},               {SCENE_RESULT, 2, N, 3},               {SCENE_RESULT, 3, N, 1},
      {SCENE_RESULT, 4, N, 0},               {SCENE_RESULT, 0, N, 0},               {SCENE_GAMEMAIN, -1, N, -1},
      {SCENE_BOOT, 1, N, 0},
  };
  for (const Transition& t : table) Check<CSceneMgrGame>(t);
}

TEST(CSceneFactoryApp, LogsTheSceneNameAndGivesNothingForUnknownIdsWithTheRetryOff) {
  ASSERT_TRUE(rigs::StartGameHeaps());
  // The searches below must see only what this test logs.
  WinDebugLogClear();
  CHeapFrame frame;
  // The mission scenes are made in the frame; a scene without room for it gives nothing.
  for (int id : {SCENE_GAME, SCENE_GAMEMAIN, SCENE_DEMO}) {
    CScene* scene = gAppli.Create(&frame, id);
    ASSERT_NE(scene, nullptr) << id;
    EXPECT_GT(frame.GetSize(), 512) << id;
    // The scene lives in the frame's memory, so its destructor is called directly, and before
    // Release gives that memory back.
    scene->~CScene();
    frame.Release();
  }
  {
    CHeapFrame full[2];
    for (int heap = 0; heap < 2; ++heap) {
      // One request for blockCount * blockSize bytes takes the whole heap, so it needs the scenes
      // above to be released already.
      ASSERT_NE(MemAlloc(&full[heap], static_cast<unsigned>(GameHeap(heap).blockCount * GameHeap(heap).blockSize), heap),
                nullptr);
    }
    EXPECT_EQ(gAppli.Create(&frame, SCENE_DEMO), nullptr);
    // The same failure again, to show below that the report is not repeated.
    EXPECT_EQ(gAppli.Create(&frame, SCENE_DEMO), nullptr);
    for (CHeapFrame& f : full) MemFree(&f);
  }
  const std::string& log = WinDebugLogText();
  EXPECT_NE(log.find("SCENE_GAMEMAIN"), std::string::npos);
  const std::string report = "scene 6 (SCENE_DEMO) cannot be made";
  const size_t first = log.find(report);
  EXPECT_NE(first, std::string::npos);
  // Searching from first + 1 skips the first match. Had there been none, npos + 1 wraps to 0 and
  // this check would pass, so the one above is needed too.
  EXPECT_EQ(log.find(report, first + 1), std::string::npos) << "reported once";
  EXPECT_EQ(gAppli.Create(&frame, SCENE_ID_COUNT), nullptr);
  EXPECT_EQ(gAppli.Create(&frame, -1), nullptr);
  // The retry switch is off again: with heap 0 full a 600-byte request finds nothing.
  CHeapFrame all;
  // Only heap 0 is filled this time, unlike the block above that fills both.
  ASSERT_NE(MemAlloc(&all, static_cast<unsigned>(GameHeap(0).blockCount * GameHeap(0).blockSize), 0), nullptr);
  CHeapFrame small;
  EXPECT_EQ(MemAlloc(&small, 600, -1), nullptr);
  MemFree(&all);
  const char* names[SCENE_ID_COUNT] = {"SCENE_BOOT",     "SCENE_OPENING", "SCENE_STARTMENU", "SCENE_MENUSELECT",
                                       "SCENE_GAME",     "SCENE_GAMEMAIN", "SCENE_DEMO",     "SCENE_MISSTART",
                                       "SCENE_RESULT",   "SCENE_ENDING"};
  for (int id = 0; id < SCENE_ID_COUNT; ++id) EXPECT_STREQ(GetSceneName(id), names[id]);
  // The names cover ids 0 to 9, so 10 is the first id past them.
  EXPECT_EQ(GetSceneName(10), nullptr);
  rigs::ResetGameMemory();
}

}  // namespace
