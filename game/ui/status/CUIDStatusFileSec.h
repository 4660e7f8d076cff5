#pragma once
// The secret-mission and record pages of the status menu's file tab: an archive of entries in
// categories, shown as three category tabs, a list of names (five rows) and a grid of pictures
// (three by three). Entries whose unlock condition is not met are locked. A decided entry opens
// in the pages' own detail view, or is handed back to the menu for its tutorial (result 5) or its
// picture page (result 6), after which the pages reopen where they were left.
//
// The entry records: those the program carries, completed from the [file-entries] section of
// the game tables ("page group category entry nameChunk nameRow thumbChunk thumbCell message
// content condition"); a record that is neither is missing.
#include <cstdint>

#include "game/ui/CUIDLayout.h"
#include "game/ui/CUIDMenuScreen.h"
#include "high/work/CWorkPull.h"

struct SLoadOne;
class CCustomizeData;
class GameTablesLine;

constexpr int STATUS_FILE_PAGES = 6;
constexpr int STATUS_FILE_CATEGORIES = 6;
constexpr int STATUS_FILE_ENTRIES = 25;
// Bytes 0 and 2 of word 0 of an evaluated record: the entry does not exist, or is locked.
constexpr uint8_t STATUS_FILE_MISSING = 254;
constexpr uint8_t STATUS_FILE_LOCKED = 255;

// An entry record: the name and thumbnail pictures, the title message, the content file and the
// unlock condition.
struct SStatusFileEntry {
  uint8_t nameChunk;
  uint8_t nameRow;
  uint8_t thumbChunk;
  uint8_t thumbCell;
  int32_t message;
  int32_t content;
  int32_t condition;
};

class CUIDStatusFileSec : public CUIDMenuScreen {
 public:
  static constexpr int kBones = 8;
  static constexpr int kRows = 6;    // five shown, one spare
  static constexpr int kCells = 12;  // nine shown, three spare
  static constexpr int kTabs = 3;

  // The character group of the played character: 1 for the rival (type 3).
  static int Group();
  static int CategoryCount(int page, int group);
  static int EntryCount(int page, int group, int category);
  static int TitleMessage(int page, int category) { return 20000 + 10 * page + category; }
  static int NameFile(int page, int group, int category);
  static int ThumbnailFile(int page, int group, int category);
  // The record of an entry as tabled (no replacement, no unlock test); false when it is missing.
  static bool GetTableEntry(int page, int group, int category, int entry, SStatusFileEntry* out);
  // The record after the replacement and unlock tests, as four words (word 0: name chunk, name row,
  // thumbnail chunk, thumbnail cell from the low byte up); bytes 0 and 2 of word 0 are 254 for
  // a missing entry (the other words 0) and 255 for a locked one.
  static void Evaluate(const CCustomizeData* custom, int page, int group, int category, int entry, int32_t out[4]);
  // The unlock test of a condition word for an entry of a category.
  static bool IsUnlocked(const CCustomizeData* custom, int32_t condition, int category, int entry);
  // The file-flag test: one of the entry's flags in the mission's 64 file flags (the enemy ids
  // met) is set.
  static bool FileFlagTest(int category, int entry);
  // One more than the last category whose entry 0 exists and is unlocked; at least 1.
  static int VisibleCategories(const CCustomizeData* custom, int page, int group);
  static bool IsOpen(const int32_t record[4]) {
    const uint8_t name = static_cast<uint8_t>(record[0] & 0xFF);
    return name != STATUS_FILE_MISSING && name != STATUS_FILE_LOCKED;
  }

  // The pages' layout file (file 880), the page file of the file-index entry, the working copy,
  // the position word (tab slot << 24 | list row << 16 | grid cell), the page and the category
  // and entry the pages were left at. Null when there is no memory.
  static CUIDStatusFileSec* Create(SLoadOne* layout, SLoadOne* page, CCustomizeData* custom, int32_t positionWord,
                                   int pageNo, uint8_t category, uint8_t entry);

  // mResult stays 0 until the pages have finished (step 11): then 2 back, 3 or 4 previous or next
  // tab, 5 the tutorial of the current entry, 6 its picture page. A failed set-up finishes with 2.
  uint8_t GetCategory() const { return mCategory; }
  uint8_t GetEntry() const { return mEntry; }
  int32_t GetCursorState() const { return mTabSlot << 24 | mRow << 16 | mCell; }
  void GetEntryRecord(int32_t out[4]) const;

  CUIDStatusFileSec(SLoadOne* layout, SLoadOne* page, CCustomizeData* custom, int32_t positionWord, int pageNo,
                    uint8_t category, uint8_t entry);
  void Move() override;
  void OnExit() override;
  void Draw() override;

  // A list row or grid cell.
  struct SCard {
    CUIDLayout layout;
    FMATRIX matrix{};
    int32_t record[4] = {};
    uint8_t state = 1;  // 1 hidden, 3 shown
  };
  const SCard& GetRow(int position) const { return mRowCard[position]; }
  const SCard& GetCell(int position) const { return mCellCard[position]; }
  CUIDLayout& GetTab(int i) { return mTab[i]; }
  CBone* GetPanelBone() { return mBones[1]; }

  int32_t mPageResult = 2;
  uint8_t mPage;
  uint8_t mCategory;
  uint8_t mEntry;
  uint8_t mTabSlot = 0;
  uint8_t mRow = 0;
  uint8_t mCell = 0;
  uint8_t mMoveFlags = 0;
  uint8_t mArrowFlags = 0;
  uint8_t mArrowTimer = 0;
  uint8_t mError = 0;
  int32_t mVisible[STATUS_FILE_PAGES] = {};
  int32_t mTitle = -1;
  int32_t mPhase = 0;
  int32_t mCounter = 0;
  uint8_t mDetailShown = 0;

 private:
  bool SetUp();
  bool BuildTabs();
  void LoadCategoryFiles();
  bool BuildRows();
  bool BuildCells();
  bool BuildCard(SCard& card, bool row, int position);
  void ColourCards();
  void SetCardsAlpha(SCard* cards, int count, int alpha);
  void ResetCardsAlpha(SCard* cards, int count);
  void ShowCards(SCard* cards, int count, bool shown);
  void MoveInput();
  void MoveOne();
  void MoveJump();
  void MoveCategory();
  void MoveDetail();
  void DrawTexts();
  void Fail(int line);
  int Count() const { return EntryCount(mPage, mGroup, mCategory); }
  int CategoryTitle() const;

  CWorkPullBones<kBones> mBoneFrames;
  SLoadOne* mpLayout;
  SLoadOne* mpPage;
  SLoadOne* mpNameFile = nullptr;
  SLoadOne* mpThumbFile = nullptr;
  SLoadOne* mpDetailFile = nullptr;
  CCustomizeData* mpCustom;
  int mGroup = 0;
  CUIDLayout mFrame[3];
  CUIDLayout mPageLayout;
  CUIDLayout mTab[kTabs];
  FMATRIX mTabMatrix[kTabs]{};
  uint8_t mTabsReady = 0;
  CUIDLayout mDetail;
  FMATRIX mDetailMatrix{};
  SCard mRowCard[kRows];
  SCard mCellCard[kCells];
  CBone* mBones[kBones] = {};
};

// The [file-entries] section of the game tables.
bool StatusFileEntryParseLine(const GameTablesLine& line);
void StatusFileEntryReset();
