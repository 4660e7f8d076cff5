#pragma once
// The customize shop logic: its pages of items, skills, guns, weapons and styles. The whole shop
// runs the index and the pages it chooses; a single page runs alone. Each page's files are read
// into one of two buffers, so the next page can be preloaded into the other while one runs; at
// the end the player's data is reloaded when the equipment changed. The screens edit only the
// embedded customize data, which is copied in from and out to the mission record.
#include <cstdint>

#include "game/core/CLoadSE.h"
#include "game/player/CCustomizeData.h"

struct SLoadOne;
struct SVramTex;
class CUIDCockpit00;
class CUIDSmorkBg;
class CUIDCustomPage;
class GameTablesLine;

// Pages.
enum : int32_t {
  CUSTOMIZE_INDEX = 0,
  CUSTOMIZE_STYLE = 1,
  CUSTOMIZE_WEAPON = 2,
  CUSTOMIZE_ITEM = 3,
  CUSTOMIZE_SKILL = 4,
  CUSTOMIZE_GUN = 5,
  CUSTOMIZE_LEAVE = 6,  // the index's choice that leaves the shop
};
constexpr int32_t CUSTOMIZE_END = 16;

class CCustomize {
 public:
  CCustomize() = default;
  virtual ~CCustomize() = default;
  CCustomize(const CCustomize&) = delete;
  CCustomize& operator=(const CCustomize&) = delete;

  // Opens on a page (0 the whole shop); with preload the page's files are loaded at once.
  void Start(int page, uint8_t preload);
  // One step per frame.
  void Update();
  // The shop has closed.
  bool IsEnd() const { return mState == CUSTOMIZE_END; }

  // The page a screen's result leads to from the requested page.
  int32_t NextPage(int32_t result) const;
  // Releases the page's records in the current or the other buffer and, unless only releasing,
  // loads the page's files into them; false when a load cannot be started.
  bool LoadPageFiles(int32_t page, bool releaseOnly, bool otherBuffer);
  // Reloads the player's data for a changed equipment; true when anything was requested.
  bool ApplyEquipment();

  int32_t GetState() const { return mState; }
  int32_t GetRequestedPage() const { return mRequestedPage; }
  int32_t GetShownPage() const { return mShownPage; }
  int32_t GetBuffer() const { return mBuffer; }
  SLoadOne* GetPageRecord(int buffer, int which) const { return mpPage[buffer][which]; }
  CCustomizeData& GetData() { return mData; }
  // The page's screen while one is open (null between pages).
  CUIDCustomPage* GetScreen() const { return mpScreen; }
  const CLoadSE& GetLoadSE() const { return mLoadSE; }

 private:
  bool LoadTexture();
  void RunPage();
  void RunStylePage();
  bool OpenPage();
  void ClosePage();
  bool PageRecordsSettled(int buffer) const;
  void RemoveScreens();

  int32_t mState = CUSTOMIZE_END;
  int32_t mSubState = 0;
  int32_t mCounter = 12;
  int32_t mStartPage = 0;
  int32_t mRequestedPage = 0;
  int32_t mShownPage = 0;
  int32_t mCursorPage = 1;
  int32_t mPreload = 0;
  CLoadSE mLoadSE;
  SLoadOne* mpPage[2][2] = {};  // by buffer: the page file, the index's smoke background file
  int32_t mBuffer = 0;
  SLoadOne* mpPictureFile = nullptr;
  SVramTex* mpPicture = nullptr;
  CCustomizeData mData;
  CUIDCockpit00* mpCockpit = nullptr;
  CUIDSmorkBg* mpSmoke = nullptr;
  CUIDCustomPage* mpScreen = nullptr;  // the page's screen, whichever it is
  uint8_t mStyleVariant = 0;
};

// The [customize] section of the game's tables: "picture flag:file", the shop's picture file.
bool CustomizeTableParseLine(const GameTablesLine& line);
void CustomizeTableReset();
