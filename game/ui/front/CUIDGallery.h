#pragma once
// The picture gallery of the extras: ten categories, four picture sets whose pictures open one by
// one through progress flags (a viewer loads each picture on demand with a fade and can show it
// at full size) and six movies, which the screen only selects for its owner to play. It runs the
// screen fade itself for its changes of view. The owner reads the result (1 a movie was chosen,
// 2 back), the position (category and list row) and the movie number.
#include <cstdint>

#include "game/ui/CUIDLayout.h"
#include "game/ui/CUIDMenuScreen.h"

struct SLoadOne;

class CUIDGallery : public CUIDMenuScreen {
 public:
  static constexpr int kLayouts = 3;
  static constexpr int kListRows = 5;
  static constexpr int kCategories = 10;

  // The screen's file and its previous position (category << 16 | list row); null when there is
  // no memory.
  static CUIDGallery* Create(SLoadOne* file, int32_t previousChoice);

  // Whether a category can be opened, the picture count and the file of a set's picture (7196
  // for a picture not yet open); -1 outside.
  static bool IsCategoryOpen(int category);
  static int PictureCount(int category);
  static int PictureFile(int category, int picture);

  CUIDGallery(SLoadOne* file, int32_t position);
  void Move() override;
  void OnExit() override;
  void Draw() override;

  CUIDLayout& GetLayout(int i) { return mLayout[i]; }
  const SLoadOne* GetFile() const { return mpFile; }
  int32_t GetStartPosition() const { return mStartPosition; }
  CUIDLayout& GetRow(int i) { return mRows[i]; }
  // The marks beside the counter: an earlier and a later picture exist.
  bool ShowsPreviousMark() const { return mPictureCursor > 0; }
  bool ShowsNextMark() const { return mPictureCursor < PictureCount(mChoice[0]) - 1; }

  int16_t mChoice[2] = {0, 0};  // the category cursor and the list row
  int32_t mMovie = -1;
  int32_t mDownFlash = 0;
  int32_t mUpFlash = 0;
  int32_t mPictureCursor = 0;
  int32_t mGuide = -1;
  uint8_t mShowName = 0;
  uint8_t mZoom = 0;
  uint8_t mPictureState = 0;
  int16_t mPictureAlpha = 0;
  int32_t mLoadedPicture = -1;
  uint8_t mPictureShown = 0;
  uint8_t mPictureWanted = 0;
  uint8_t mSuspended = 0;
  float mScale = 0.5f;
  SLoadOne* mpPictureFile = nullptr;

 private:
  bool SetUp();
  void List();
  void Viewer();
  void ZoomView();
  void MoveList();
  void MoveViewer();
  void Header(bool list);
  void Rows(bool list);
  void Counter();
  bool RunPicture();
  void Fail(int line);

  SLoadOne* mpFile;
  int32_t mStartPosition;
  int32_t mAnswer = 0;
  uint8_t mFailed = 0;
  CUIDLayout mLayout[kLayouts];
  CUIDLayout mRows[kListRows];
  CUIDLayout mPicture;
};
