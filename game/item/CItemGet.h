#pragma once
// The item-get sequencer of the game-main scene: requests queue up during play (an item taken, a
// carry-limit notice, a help text, a new style level, an event's announcement); in the scene's
// item-get state the popups are shown one after the other, each loading its file through the
// load control and creating its screen, and control goes back to the room when all are released.
// Consecutive item and help popups share one common background.
#include <cstdint>

struct SLoadOne;
class CGameW;
class CUIDComnBg;
class CUIDItemGet;
class CUIDSmorkBg;
class CUIDStyleLvup;
class CUIDTutorial;

// What a queued entry shows.
enum : int32_t {
  ITEM_GET_ITEM = 1,          // an item taken
  ITEM_GET_LIMIT = 2,         // the item popup in its carry-limit form
  ITEM_GET_HELP = 3,          // a help text
  ITEM_GET_STYLE_LEVEL = 4,   // a style level-up with its help text
  ITEM_GET_ANNOUNCEMENT = 5,  // an event's announcement, ids 0 and 1
};

constexpr int ITEM_GET_QUEUE_NUM = 4;
constexpr int ITEM_GET_HELP_NUM = 32;

// Help-text file numbers by help id: row 1 while the game's character type is 3, else row 0.
extern const int16_t TutorialFileTable[2][ITEM_GET_HELP_NUM];

class CItemGet {
 public:
  struct SEntry {
    uint16_t item = 0;
    int32_t kind = 0;
  };

  CItemGet() = default;
  virtual ~CItemGet() = default;
  CItemGet(const CItemGet&) = delete;
  CItemGet& operator=(const CItemGet&) = delete;

  // Queues an entry; false in the staff-roll room and when four entries wait already.
  bool Request(int item, int kind);
  // The game-main scene enters its item-get state.
  void Init();
  // One step per frame; true once everything queued has been shown and released.
  bool Update();
  // Entries waiting for the item-get state.
  bool IsPending() const { return mQueueNum != mReadIndex; }

  int GetQueueNum() const { return mQueueNum; }
  const SEntry& GetQueued(int index) const { return mQueue[index]; }
  int32_t GetState() const { return mState; }

 private:
  void TakeFragments();
  void RunItemPopup();
  void RunHelpText();
  void RunStyleLevelUp();
  void RunAnnouncement();
  // The entry is done: the next state.
  void Finish();
  // The entry after the one shown keeps the common background open.
  bool NextSharesBackground() const;
  // Creates the common background unless it stands; false (reported) when it cannot be made.
  bool OpenBackground();
  // The background has opened, or ended without opening (its set-up failed).
  bool BackgroundSettled() const;
  bool Pressed() const;
  SLoadOne* Load(int file);
  void RemoveScreens();
  void RemoveBackground();

  int32_t mState = 0;
  int32_t mSubState = 0;
  SEntry mQueue[ITEM_GET_QUEUE_NUM];
  uint8_t mQueueNum = 0;
  uint8_t mReadIndex = 0;
  SEntry mEntry;
  CGameW* mpGameW = nullptr;
  SLoadOne* mpLoad[3] = {};
  CUIDComnBg* mpBackground = nullptr;
  CUIDItemGet* mpItemPopup = nullptr;
  CUIDTutorial* mpHelpText = nullptr;
  CUIDStyleLvup* mpStylePopup = nullptr;
  CUIDSmorkBg* mpSmoke = nullptr;
  uint8_t mJingle = 0;         // the announcement's jingle plays over the saved music
  uint8_t mBadHelpLogged = 0;  // a help id without a help text was logged
};
