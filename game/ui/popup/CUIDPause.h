#pragma once
// The pause menu of a mission: six items in one layout, two of them behind a yes/no
// confirmation. The game-main scene creates it on entering its pause state, polls the result
// every frame (-1 while the menu runs), then raises the kill flag; the menu removes itself on its
// next move.
#include <cstdint>

#include "game/ui/CUIDLayout.h"
#include "high/work/CWork.h"
#include "high/work/CWorkPull.h"

struct SLoadOne;

// Results (the chosen item): what the game-main scene does next.
enum : int32_t {
  UID_PAUSE_NONE = -1,
  UID_PAUSE_STATUS = 0,
  UID_PAUSE_SAVE = 1,
  UID_PAUSE_QUIT = 2,     // behind confirmation 1
  UID_PAUSE_RETRY = 3,    // behind confirmation 2
  UID_PAUSE_OPTIONS = 4,
  UID_PAUSE_RESUME = 5,
};

class CUIDPause : public CWork {
 public:
  static constexpr int kBones = 3;

  // The resident pause layout (load kind 6, type 5: chunk 0 textures, chunk 1 the menu model with
  // at most three joints, chunk 2 its motion package) and the item under the cursor at the start.
  // Null when there is no memory.
  [[nodiscard]] static CUIDPause* Create(SLoadOne* file, int cursor);

  // -1 while the menu runs, then the chosen item (5 when the set-up failed).
  int32_t GetResult() const { return mResult; }
  // The owner raises the kill flag once it has read the result: the next move removes the menu.
  void SetKillFlag() { mKillFlag = 1; }

  CUIDPause(SLoadOne* file, int cursor) : mCursor(cursor), mpFile(file) {}
  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override {}

  CUIDLayout& GetLayout() { return mLayout; }

  uint8_t mKillFlag = 0;
  int32_t mCursor;
  int32_t mConfirmCursor = 0;  // 0 yes, 1 no
  int32_t mResult = UID_PAUSE_NONE;
  uint8_t mEnabled = 0;        // bit i: item i can be chosen

 private:
  bool SetUp();
  void MoveMenu();
  void MoveList(uint16_t pressed, uint16_t moved);
  void MoveConfirm(uint16_t pressed, uint16_t moved);
  void StartClose(bool restartMotion);
  void SetItemsAlpha(bool withConfirmParts);
  bool IsEnabled(int item) const { return (mEnabled >> item & 1) != 0; }

  CWorkPullBones<kBones> mBoneFrames;
  SLoadOne* mpFile;
  CUIDLayout mLayout;
  CBone* mBones[kBones] = {};
  uint8_t mAlpha = 0;
};

// The pulse colour of a lit entry: a grey swinging between 0xA0 and 0xE0 over 128 display frames.
uint32_t UidPulseColour();
