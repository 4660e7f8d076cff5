#pragma once
// The in-game status menu: five tabs (0 index, 1 items, 2 weapons, 3 map, 4 file), each shown by
// its own screen, with fades to black between them. It draws nothing itself: the game-main scene
// starts it on entering its status state, runs one update a frame and leaves once it has ended.
// The screens work on a copy of the player's state taken when the menu opens and written back
// when it closes.
#include <cstdint>

#include "game/player/CCustomizeData.h"

struct SLoadOne;
class CUIDCockpit00;
class CUIDSmorkBg;
class CUIDStatusIndex;
class CUIDStatusItem;
class CUIDStatusWeapon;
class CUIDKesrinWeapon;
class CUIDStatusMap;
class CUIDStatusFile;
class CUIDStatusFileSec;
class CUIDStatusFileIpu;
class CUIDTutorial;

// Tabs, with 5 the value of "leave" after the index.
enum : int32_t {
  STATUS_TAB_INDEX = 0,
  STATUS_TAB_ITEM = 1,
  STATUS_TAB_WEAPON = 2,
  STATUS_TAB_MAP = 3,
  STATUS_TAB_FILE = 4,
  STATUS_TAB_LEAVE = 5,
};

// The results of the status pages: 0 while running, then these.
enum : int32_t {
  STATUS_RESULT_RUNNING = 0,
  STATUS_RESULT_DECIDE = 1,
  STATUS_RESULT_BACK = 2,
  STATUS_RESULT_PREVIOUS = 3,
  STATUS_RESULT_NEXT = 4,
  STATUS_RESULT_TUTORIAL = 5,  // the record pages ask for the tutorial their entry lists
  STATUS_RESULT_PICTURE = 6,   // the record pages ask for the picture page of their entry
};

constexpr int32_t STATUS_STATE_END = 11;

class CStatus {
 public:
  CStatus() = default;
  virtual ~CStatus() = default;
  CStatus(const CStatus&) = delete;
  CStatus& operator=(const CStatus&) = delete;

  // Opens on a tab: 0 from the pause menu, 1 to 4 directly (with the status sound).
  void Start(int32_t tab);
  // One frame of the menu; the owner then moves the screens' work list.
  void Update();
  bool IsEnd() const { return mState == STATUS_STATE_END; }
  // The menu closed because an item sent the player back to play.
  uint8_t IsExitToGame() const { return mExitToGame; }

  // The tab that follows the current one for a page result.
  int32_t GetNextTab(int32_t result) const;

  // Readable state.
  int32_t GetState() const { return mState; }
  int32_t GetCurrentTab() const { return mCurrentTab; }
  int32_t GetTabStep() const { return mTabStep; }
  int32_t GetFileStep() const { return mFileStep; }
  int32_t GetIndexCursor() const { return mIndexCursor; }
  CCustomizeData& GetData() { return mData; }
  CUIDStatusIndex* GetIndex() const { return mpIndex; }
  CUIDStatusItem* GetItemPage() const { return mpItem; }
  CUIDStatusFile* GetFilePage() const { return mpFile; }
  CUIDStatusWeapon* GetWeaponPage() const { return mpWeapon; }
  CUIDStatusMap* GetMapPage() const { return mpMap; }
  CUIDStatusFileSec* GetRecordPages() const { return mpFileSec; }
  CUIDStatusFileIpu* GetPicturePage() const { return mpFileIpu; }
  CUIDKesrinWeapon* GetKesrinWeaponPage() const { return mpKesrinWeapon; }
  CUIDTutorial* GetTutorial() const { return mpTutorial; }
  CUIDCockpit00* GetCockpit() const { return mpCockpit; }
  CUIDSmorkBg* GetSmoke() const { return mpSmoke; }

  // The tutorial file of a tutorial number for a character type; -1 outside 0..31.
  static int TutorialFile(int tutorial, int characterType);
  // The record page file of a file-index entry for a character type; -1 outside 0..5.
  static int PageFile(int entry, int characterType);

 private:
  bool LoadTabData(int32_t tab, bool release);
  void ReleaseTabData() { LoadTabData(mCurrentTab, true); }
  void Release(SLoadOne*& record, int line);
  bool Request(SLoadOne*& record, int file);
  // A file page's two files: the page file and the cursor's entry file, with the page file's
  // two message chunks registered once both (and the shared record C) are ready.
  bool LoadPageFiles(int pageFile, const int (&messages)[2]);
  void ReleasePageFiles();
  bool FilePageMade(const void* page, int line);
  void OpenFilePage(int fadeFrames);
  void EndTab(int lastMessage);
  void LeaveFileTab(int line);
  void RemoveScreens();

  void UpdateIndex();
  void UpdateItem();
  void UpdateWeapon();
  void UpdateMap();
  void UpdateFile();
  void UpdateFileIndex();
  void UpdateFilePages();
  void UpdateTutorial();
  void UpdatePicture();

  int32_t mState = 0;
  int32_t mTabStep = 0;
  int32_t mFileStep = 0;
  int32_t mStartTab = 0;
  int32_t mCurrentTab = 0;
  int32_t mNextTab = 0;
  SLoadOne* mpData[3] = {};  // records A, B, C
  CCustomizeData mData;
  int32_t mLastResult = 0;
  CUIDCockpit00* mpCockpit = nullptr;
  CUIDSmorkBg* mpSmoke = nullptr;
  CUIDStatusIndex* mpIndex = nullptr;
  int32_t mIndexCursor = 0;
  CUIDStatusItem* mpItem = nullptr;
  uint8_t mExitToGame = 0;
  CUIDStatusWeapon* mpWeapon = nullptr;
  CUIDKesrinWeapon* mpKesrinWeapon = nullptr;
  CUIDStatusMap* mpMap = nullptr;
  CUIDStatusFile* mpFile = nullptr;
  CUIDStatusFileSec* mpFileSec = nullptr;
  CUIDStatusFileIpu* mpFileIpu = nullptr;
  CUIDTutorial* mpTutorial = nullptr;
  int32_t mPageRecord[4] = {};
  uint8_t mFileCursor = 0;
  uint8_t mFilePosition[2] = {};
  int32_t mFilePositionWord = 0;
  int32_t mTutorialNo = 0;
};
