#pragma once
// The extra information popup (a work of list 44): one picture from its file and, below it, up to
// twelve text lines that the owner adds one by one, each fading in over a shaded band. The owner
// drives it through request bytes: close (the screen fades the display out and ends), hide the
// picture (it fades out to make room for the lines), and scroll (the lines move up 12 and the new
// line fades in). The screen fades the whole display in and out itself.
#include <cstdint>

#include "game/ui/CUIDLayout.h"
#include "high/work/CWork.h"

struct SLoadOne;

constexpr int UID_EXTRA_INFO_SLOTS = 12;
// The screen's step once it has ended (also after a set-up that failed).
constexpr int32_t UID_EXTRA_INFO_CLOSED = 10;

class CUIDExtraInfo : public CWork {
 public:
  // The picture's file (layout k: chunk 2k the model, 2k + 1 its textures; its messages
  // registered by the owner), which the owner keeps. Null when there is no memory.
  [[nodiscard]] static CUIDExtraInfo* Create(SLoadOne* file);

  explicit CUIDExtraInfo(SLoadOne* file) : mpFile(file) {}
  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override {}

  // Draws the lines from the base height down; true while one of them is still fading in.
  bool DrawLines();
  // The shaded band behind a line: 12 high from y, the grey level in the middle three fifths.
  static void DrawBand(int y, int level);

  int32_t GetBase() const { return mBase; }
  int32_t GetLineAlpha(int slot) const { return mLineAlpha[slot]; }
  // The y of each line drawn in the last frame (in slot order, empty slots taking no space).
  const int32_t* GetLineY() const { return mLineY; }
  CUIDLayout& GetLayout(int index) { return mLayout[index]; }
  const SLoadOne* GetFile() const { return mpFile; }

  // The owner's view: the step (UID_EXTRA_INFO_CLOSED once ended).
  int32_t mPhase = 0;
  uint8_t mCloseRequest = 0;  // 1: fade out and end
  uint8_t mKeepOpen = 0;      // the hide-picture request: 1 fades the picture out
  uint8_t mMessageReady = 0;  // the picture-hidden flag: the lines may come
  uint8_t mNewMessage = 0;    // the scroll request, raised with a new line; cleared once scrolled
  uint8_t mBusy = 0;          // 1 while a line is still fading in
  int32_t mMessage[UID_EXTRA_INFO_SLOTS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};  // -1 empty

 private:
  void Step();

  SLoadOne* mpFile;
  CUIDLayout mLayout[2];
  CTransform mRoot;
  int32_t mLineAlpha[UID_EXTRA_INFO_SLOTS] = {};
  int32_t mLineY[UID_EXTRA_INFO_SLOTS] = {};
  int32_t mPictureAlpha = 0;
  int32_t mBase = 0;
  int32_t mScroll = 0;
  uint8_t mFailed = 0;
};
