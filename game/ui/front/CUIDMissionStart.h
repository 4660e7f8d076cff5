#pragma once
// The mission-start card: the card, the animated mission name, in the mission-21 mode the best
// floor reached so far, and a pulsing prompt with one choice (start) or two (start or the shop).
// The mission-start scene makes it from two loaded files, hands it the prompt's file once that is
// loaded, waits until it has opened and reads the choice: 1 start, 2 the second way.
#include <cstdint>

#include "game/ui/CUIDLayout.h"
#include "game/ui/CUIDMenuScreen.h"
#include "high/work/CWorkPull.h"

struct SLoadOne;

class CUIDMissionStart : public CUIDMenuScreen {
 public:
  static constexpr int kLayouts = 5;
  static constexpr int kNameBones = 3;

  // The card file, the mission-name file and the mission-21 flag; null when there is no memory.
  static CUIDMissionStart* Create(SLoadOne* title, SLoadOne* second, uint8_t palace);
  // The prompt's file, with two choices when `noEntry` is set. A prompt that cannot be set counts
  // as one choice and is not drawn.
  void TakePage(SLoadOne* third, uint8_t noEntry);
  // The level 96..255 of the pulse at an angle in degrees.
  static int PulseLevel(float angle);

  CUIDMissionStart(SLoadOne* card, SLoadOne* name, uint8_t palace) : mpCard(card), mpName(name), mPalace(palace) {}
  void Move() override;
  void OnExit() override;
  void Draw() override;

  CUIDLayout& GetLayout(int i) { return mLayout[i]; }
  const SLoadOne* GetCardFile() const { return mpCard; }
  const SLoadOne* GetNameFile() const { return mpName; }
  uint8_t IsPalace() const { return mPalace; }

  uint8_t mTwoChoices = 0;      // two choices offered (the prompt could be set)
  uint8_t mPromptAttached = 0;
  uint8_t mPromptDrawn = 0;     // 0 when the prompt could not be set
  int32_t mChoice = 1;
  float mPulseAngle = 0.0f;

 private:
  bool SetUp();
  void WriteRecord(int record);
  void Prompt();

  CWorkPullBones<kNameBones> mBoneFrames;
  SLoadOne* mpCard;
  SLoadOne* mpName;
  uint8_t mPalace;
  CUIDLayout mLayout[kLayouts];
  CBone* mBones[kNameBones] = {};
};
