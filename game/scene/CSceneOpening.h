#pragma once
// The opening (scene 1): plays the attract movies of one of two lists, the lists alternating from
// visit to visit; START skips the rest. Ends with result 1 (to the start menu).
#include <cstdint>

#include "high/work/CScene.h"

// Quit flag of the opening: skipped by START.
constexpr int32_t OPENING_SKIPPED = 2;

// The list the next opening plays (0 or 1); every opening advances it.
extern uint8_t gOpeningListIndex;

class CSceneOpening : public CScene {
 public:
  void Init() override;
  void Term() override;
  int Update() override;

  int32_t GetQuitFlag() const { return mQuitFlag; }
  int32_t GetStep() const { return mStep; }

 private:
  void CloseMovie();

  int32_t mQuitFlag = 0;
  int32_t mStep = 0;
  const int32_t* mpList = nullptr;  // movie numbers ended by -1
  int32_t mPosition = 0;
};

CScene* CreateSceneOpening(CHeapFrame* frame);
