#pragma once
// The menu between missions: the mission-select screen and the pages it opens (palace mode, room
// choice, total ranking, gallery, save, load). The mission-select scene runs it as a whole menu;
// the game-main scene's save state and the result scene run single pages of it. Each page loads
// its file, registers its messages, shows one screen with fades and records its outcome in the
// system data or in its own result.
#include <cstdint>

struct SLoadOne;
class CUIDDemoDigest;
class CUIDGallery;
class CUIDMemoryCard;
class CUIDMisSelect;
class CUIDTotalRanking;

// Pages.
enum : int32_t {
  MIS_SELECT_PAGE_SCREEN = 0,   // the mission-select screen
  MIS_SELECT_PAGE_PALACE = 1,   // switches the palace mode
  MIS_SELECT_PAGE_ROOM = 2,     // room choice
  MIS_SELECT_PAGE_RANKING = 3,  // total ranking
  MIS_SELECT_PAGE_GALLERY = 4,
  MIS_SELECT_PAGE_SAVE = 5,
  MIS_SELECT_PAGE_LOAD = 6,
  MIS_SELECT_PAGE_OUTSIDE = 7,  // waits while the owner plays what the gallery chose
  MIS_SELECT_PAGE_COUNT = 8,
};
constexpr int32_t MIS_SELECT_FINISHED = 9;

// The rows of the mission-select screen: rows 0..5 are the screen's own items (page 0), rows
// 6..11 open pages 1..6, rows 12 and 13 open nothing.
struct SMisSelectRow {
  int8_t page;  // -1 none
};
constexpr int MIS_SELECT_ROW_COUNT = 14;
extern const SMisSelectRow MisSelectRowTable[MIS_SELECT_ROW_COUNT];
// The page of a row; -1 for a row outside the table.
int MisSelectRowPage(int row);

class CMisSelect {
 public:
  CMisSelect() = default;
  virtual ~CMisSelect() = default;
  CMisSelect(const CMisSelect&) = delete;
  CMisSelect& operator=(const CMisSelect&) = delete;

  // State 0 on a page (0 the whole menu), with the page's parameter (the memory-card mode, 8 for
  // the ranking of the result scene), a value (below 0 marks the mission-select screen) and a
  // flag for the screen.
  void Start(int page, int parameter, int value, int flag);
  // One step per frame.
  void Update();
  // The last page's result once the menu has ended (1 chosen, 2 cancelled), else 0.
  int32_t GetResult() const;

  // Page 7: set while the owner plays the movie the gallery chose; the owner clears it.
  bool IsOutside() const { return mOutside != 0; }
  void ClearOutside() { mOutside = 0; }
  // The movie the gallery chose (-1 none).
  int32_t GetGalleryMovie() const { return mGallerySecond; }

  int32_t GetState() const { return mState; }
  int32_t GetCurrentPage() const { return mCurrentPage; }
  int32_t GetCursorRow() const { return mCursorRow; }

 private:
  void RunPage();
  void RunPalacePage();
  void RunOutsidePage();
  // The file of the current page is loaded (true), or cannot be (the page fails).
  bool OpenPage();
  void Poll();
  void StartClosing();
  void ClosePage();
  void EndPage();
  void RemoveScreens();

  int32_t mState = MIS_SELECT_FINISHED;
  int32_t mSubState = 0;
  int32_t mParameter = 0;
  uint8_t mStartedBelowZero = 0;
  uint8_t mSecondFlag = 0;
  int32_t mSinglePage = 0;
  int32_t mCurrentPage = 0;
  int32_t mChosenPage = 0;
  int32_t mPageResult = 0;
  uint8_t mOutside = 0;
  int32_t mCursorRow = 0;
  SLoadOne* mpLoad[3] = {};  // the mission-select screen's file, the other pages', the memory card's
  CUIDMisSelect* mpMisSelect = nullptr;
  CUIDTotalRanking* mpRanking = nullptr;
  CUIDGallery* mpGallery = nullptr;
  CUIDMemoryCard* mpMemoryCard = nullptr;
  CUIDDemoDigest* mpDemoDigest = nullptr;
  int32_t mGalleryChoice = 0;    // high 16 bits and low 16 bits
  int32_t mGallerySecond = -1;   // -1 none
  int32_t mRoomFirst = 0;
  uint8_t mRoomFlag = 0;
};
