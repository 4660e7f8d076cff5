#pragma once
// The map page of the status menu (tab 3). The map list names the maps of the mission that the
// player has entered, with the title picture of the one under the cursor; the room view draws
// the chosen map as one piece per explored room under a marker model of its doors, lists the
// explored rooms with a picture of the one under the cursor, pulses that room and the player's
// room, zooms on a room and pans with the left stick. Everything it knows comes from the
// mission's map record in the menu's working copy.
#include <cstdint>

#include "game/event/CMapData.h"
#include "game/ui/CUIDLayout.h"
#include "game/ui/CUIDMenuScreen.h"

struct SFileDesc;
struct SLoadOne;
class CCustomizeData;

class CUIDStatusMap : public CUIDMenuScreen {
 public:
  static constexpr int kMapSlots = MAP_MENU_COLUMNS;
  static constexpr int kRooms = MAP_ROOM_LIST;
  static constexpr int kRows = 6;

  // Mode bits.
  enum : uint8_t { MODE_ENTERED = 0x02, MODE_LIST = 0x04, MODE_ROOMS = 0x10 };
  // Steps.
  enum : uint8_t {
    STEP_SETUP,
    STEP_LOADING,
    STEP_WAIT_SHOWN,
    STEP_MAP_LIST,
    STEP_ROOM_VIEW,
    STEP_CLOSING = 6,
    STEP_DONE = 7,
  };

  // One room piece, or the map model (base and marker together).
  struct SSlot {
    uint8_t shown = 0;
    uint8_t state = 0;
    uint8_t wait = 0;
    uint8_t alpha = 0;
  };
  // A picture loaded on request and faded in and out (the title and the room picture).
  struct SPicture {
    int16_t wanted = -1;
    int16_t loaded = -1;
    int16_t pending = -1;  // the value being loaded
    uint8_t state = 0;
    uint8_t alpha = 0;
    uint8_t request = 0;
    uint8_t shown = 0;
    uint8_t wait = 0;
    SLoadOne* file = nullptr;
    CUIDLayout layout;
  };

  // The map layout file and the menu's working copy (its map record). Null when there is no
  // memory.
  static CUIDStatusMap* Create(SLoadOne* file, CCustomizeData* custom);
  // True once the page has built its first view (step 2); the first true call also lets it draw.
  bool IsReady();
  // 0 until the page has finished (step 7), then 2 back, 3 previous tab, 4 next tab; a page whose
  // set-up or loads failed finishes with 2, undrawn.
  int32_t GetResult() const { return mStep[0] == STEP_DONE ? mResult : 0; }

  // The name message and the map file of a map (-1 outside the maps or for a map without file).
  // Map files 2200 and 2222 stand for alternatives, which MapFileEntry resolves.
  static int NameMessage(int map);
  static int MapFile(int map);
  // The file entry the room view loads for a map: that of its map file's number, or for the two
  // alternatives the disc file the mission's state picks (3003 + the map variant for 2200,
  // 3005 + the area variant for 2222). Null when the map has no file.
  static const SFileDesc* MapFileEntry(int map);
  // The name index of a map room after the rooms that share a name (-1 none), and its message.
  static int RoomNameIndex(int key);
  // The colour of a room piece: `pulse` is the pulse level 96..160.
  static uint32_t RoomColour(bool playersRoom, bool underCursor, int pulse);

  CUIDStatusMap(SLoadOne* file, CCustomizeData* custom);
  void Move() override;
  void OnExit() override;
  void Draw() override;

  CUIDLayout& GetPiece(int k) { return mPiece[k]; }
  CUIDLayout& GetBase() { return mBase; }
  CUIDLayout& GetMarker() { return mMarker; }
  const SSlot& GetSlot(int k) const { return mSlot[k]; }
  const SSlot& GetModelSlot() const { return mModelSlot; }
  const SPicture& GetTitle() const { return mTitle; }
  const SPicture& GetRoomPicture() const { return mRoomPicture; }

  // Readable state.
  int32_t mResult = 2;
  uint8_t mShown = 0;
  uint8_t mMode = 0;
  uint8_t mPhase = 0;
  uint8_t mFailed = 0;
  int16_t mMapCursor = 0;
  int16_t mRoomCursor = 0;
  int16_t mRow = 0;
  int16_t mCurrentRoom = -1;
  uint8_t mCurrentMap = 0;
  uint8_t mSelectedMap = 0;
  int16_t mRoomUnderCursor = -1;
  uint8_t mZoom = 0;
  SMapView mView{};
  int8_t mMapList[kMapSlots] = {};
  int16_t mRoomList[kRooms] = {};
  int16_t mPieceList[kRooms] = {};
  uint8_t mViewState = 0;
  uint8_t mMapLoaded = 0;
  uint8_t mStartSignal = 0;
  uint8_t mRoomsShown = 0;

 private:
  bool SetUp();
  void BuildRooms(int map);
  void MoveMapList();
  void MoveRoomView();
  void RoomInput();
  bool StepDown();
  bool StepUp();
  void Pan();
  bool MoveViewMachine();
  bool MoveRoomSlot(int k);
  bool MoveModelSlot();
  bool MoveTitle();
  bool MoveRoomPicture();
  bool AreRoomsShown() const;
  void DrawTexts();
  void Fail(int line);
  bool DirectTabIs3() const;

  SLoadOne* mpFile;
  SLoadOne* mpMapFile = nullptr;
  CCustomizeData* mpCustom;
  const CMapData* mpMap = nullptr;
  CUIDLayout mBack;
  CUIDLayout mPiece[kRooms];
  CUIDLayout mBase;
  CUIDLayout mMarker;
  CTransform mMapTransform;
  SPicture mTitle;
  SPicture mRoomPicture;
  SSlot mSlot[kRooms];
  SSlot mModelSlot;
};
