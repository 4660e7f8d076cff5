#pragma once
// The tutorial window: a translucent panel fades in, the tutorial's message runs in the message
// window, and after a minimum time the player may close it (the owner reads the button and asks
// it to close); the panel then fades out and the window ends.
#include <cstdint>

#include "game/ui/CUIDLayout.h"
#include "high/work/CWork.h"

struct SLoadOne;

constexpr int UID_TUTORIAL_COUNT = 32;

class CUIDTutorial : public CWork {
 public:
  // The tutorial's layout file (chunk 0 textures, chunk 1 the panel) and the tutorial number
  // 0..31. Null when there is no memory.
  [[nodiscard]] static CUIDTutorial* Create(SLoadOne* file, int tutorial);
  // The message of a tutorial: the second row for the rival character (type 3); -1 for a number
  // outside 0..31.
  static int GetMessageNo(int tutorial, int characterType);

  // The message has run its minimum time and the window still shows it (or the message is missing
  // from the installation's texts).
  bool IsReadyToClose() const;
  void RequestClose() { mCloseRequest = 1; }
  // 1 once the panel has faded out, or when the set-up failed.
  uint8_t IsEnd() const { return mEnded; }

  CUIDTutorial(SLoadOne* file, int tutorial) : mpFile(file), mTutorial(tutorial) {}
  void Move() override;
  void OnExit() override { mLayout.Release(); }
  void Draw() override { mLayout.Draw(); }
  void OnKillRequest() override {}

 private:
  SLoadOne* mpFile;
  CUIDLayout mLayout;
  int mTutorial;
  uint8_t mAlpha = 0;
  float mTimer = 0.0f;
  uint8_t mCloseRequest = 0;
  uint8_t mEnded = 0;
  uint8_t mMessageMissing = 0;  // the tutorial's message did not start
};
