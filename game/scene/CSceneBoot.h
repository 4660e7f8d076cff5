#pragma once
// The boot scene (scene 0, the first of the root chain): reads the saved game from the memory
// card (which may change the settings), applies the restored settings, plays the logo movie and
// ends with result 1 (to the opening). It runs once per program run.
#include <cstdint>

#include "high/work/CScene.h"

struct SLoadOne;

class CSceneBoot : public CScene {
 public:
  int Update() override;

  int32_t GetStep() const { return mStep; }
  // The boot message file's load record (null before it is asked for, or when it cannot be).
  const SLoadOne* GetMessageRecord() const { return mpMessage; }

 private:
  void CardAndSettings();
  void Logo();
  // Every step starts at sub-step 0 with its counter cleared.
  void NextStep(int32_t step);

  int32_t mStep = 0;
  int32_t mSubStep = 0;
  int32_t mCounter = 0;  // cleared at each step
  SLoadOne* mpMessage = nullptr;
};

CScene* CreateSceneBoot(CHeapFrame* frame);
