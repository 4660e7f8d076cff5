#pragma once
// The game-over scene (scene 9 of the root chain): plays the game-over movie of the language,
// which cannot be skipped, and returns to the opening.
#include <cstdint>

#include "high/work/CScene.h"

// The game-over movie of languages 2..5 (4..7); every other language plays this one.
constexpr int ENDING_MOVIE_DEFAULT = 3;

class CSceneEnding : public CScene {
 public:
  CSceneEnding() = default;
  ~CSceneEnding() override = default;

  void Init() override;
  void Term() override;
  int Update() override;
  void Draw() override {}

  // The game-over movie of a language index (reported above 10).
  static int GameOverMovie(int languageIndex);

  int32_t GetStep() const { return mStep; }
  int32_t GetMovie() const { return mMovie; }

 private:
  int32_t mStep = 0;
  int32_t mMovie = ENDING_MOVIE_DEFAULT;
};

CScene* CreateSceneEnding(CHeapFrame* frame);
