#pragma once
// The mission-select scene (scene 3 of the root chain): runs the mission-select menu with the
// mission texts registered, plays the movie the gallery chose and comes back to the menu, and
// leaves to the game, the start menu or to itself by the menu's outcome.
#include <cstdint>

#include "game/scene/CMisSelect.h"
#include "high/work/CScene.h"

struct SLoadOne;

// One row of the entry table, chosen by the mission-select return code.
struct SMisSelectEntry {
  int32_t resultChosen;     // the scene's result when the menu ends with 1
  int32_t resultCancelled;  // ... with 2 (-1: none, the scene stays)
  int32_t flag;             // handed to the menu
  int32_t mode;             // the menu's page (0 the whole menu)
  int32_t codeAfter;        // the return code from now on
};
// The row of a return code (codes 0..4; any other code gets the last row, which is reported).
const SMisSelectEntry& GetMisSelectEntry(int32_t code);

class CSceneMisSelect : public CScene {
 public:
  CSceneMisSelect() = default;
  ~CSceneMisSelect() override = default;

  void Init() override;
  void Term() override;
  int Update() override;
  void Draw() override {}

  int32_t GetStep() const { return mStep; }
  int32_t GetMovieStep() const { return mMovieStep; }
  const CMisSelect& GetMisSelect() const { return mMisSelect; }

 private:
  int Step();
  void RunMovie();
  void RegisterMessages();

  int32_t mStep = 0;
  int32_t mMovieStep = 0;
  int32_t mResultChosen = 1;
  int32_t mResultCancelled = -1;
  int32_t mFlag = 0;
  int32_t mMode = 0;
  int32_t mMovie = -1;
  SLoadOne* mpMessage = nullptr;
  CMisSelect mMisSelect;
  int32_t mOutcome = 0;
};

CScene* CreateSceneMisSelect(CHeapFrame* frame);
