/*
 * Runs the map page as several small state machines stepped once per frame from Move. Input in the
 * map list or room view changes cursors, mode bits and picture requests. The view machine answers
 * the mode bits by loading the chosen map's file and signalling the room slots and the model slot,
 * which build, fade and release their own layouts. The title and room pictures go through one
 * shared load-and-fade routine. The menu must call IsReady until it returns true before input
 * starts, and a failed load or build ends the page with result 2.
 */
#include "game/ui/status/CUIDStatusMap.h"

#include <array>
#include <cmath>

#include "game/core/CGameW.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/GameFileId.h"
#include "game/core/GameServices.h"
#include "game/core/CEventMissionLight.h"
#include "game/player/CCustomizeData.h"
#include "game/ui/UIDCommon.h"
#include "high/model/CModel.h"
#include "high/screen/CDrawPrim.h"
#include "high/text/CMessage.h"
#include "high/work/CWorkTrans.h"
#include "low/CPad.h"
#include "low/GraphEnv.h"
#include "low/KernelAssert.h"

namespace {

constexpr char kSource[] = "game/CUIDStatusMap";

// Indexed by map number, in step with kMapFile below. Names repeat: maps 0, 1, 2 and 11 share
// message 21000.
constexpr int kNameMessage[MAP_NUM] = {21000, 21000, 21000, 21001, 21002, 21003, 21004, 21005, 21012,
                                       21013, 21014, 21000, 21001, 21002, 21006, 21007, 21008, 21009,
                                       21010, 21011, 21005, 21012, 21013, 21014, 21015, 21016};
// Map 22 has -1, so MapFileEntry gives null for it and the view machine reports a failure if it is
// chosen.
constexpr int kMapFile[MAP_NUM] = {2000, 2000, 2000, 2100, 2110, 2120, 2134, 2142, 2200, 2228, 2232, 2007, 2238,
                                   2222, 2106, 2116, 2128, 2151, 2129, 2140, 2143, 2225, -1,   2237, 2300, 2400};
// Two map files stand for alternatives chosen by the mission's state: disc files named directly,
// not logical numbers. The map variant is 0 or 1, the area variant a byte.
constexpr int kMapFileByVariant = 2200;
constexpr int kMapFileByArea = 2222;
constexpr int kVariantFiles = 3003;
constexpr int kAreaFiles = 3005;
template <int First, int Count>
constexpr std::array<SFileDesc, Count> DiscFiles() {
  std::array<SFileDesc, Count> entries{};
  for (int i = 0; i < Count; ++i) entries[i] = SFileDesc{0, static_cast<int16_t>(First + i)};
  return entries;
}
// A load record keeps a pointer to its entry: these outlive every load.
constexpr std::array<SFileDesc, 2> kVariantEntries = DiscFiles<kVariantFiles, 2>();
// One entry for each value of a byte, so the masked area variant always indexes inside the table:
// disc files 3005 to 3260.
constexpr std::array<SFileDesc, 256> kAreaEntries = DiscFiles<kAreaFiles, 256>();

// Name indices 600..611 are shared names.
constexpr int kSharedNameFirst = 600;
// Looked up once, by index minus 600: 601 becomes 113, 611 becomes 402. The results are all below
// 600, so no second lookup is needed.
constexpr int kSharedName[12] = {5, 113, 127, 300, 209, 206, 212, 230, 233, 146, 140, 402};

constexpr int kTitleFileBase = 1901;
constexpr int kRoomPictureBase = 1000;
constexpr int kRoomNameBase = 30000;
constexpr int kMoreRoomsMessage = 21020;
constexpr int kGuideMapList = 12550;
constexpr int kGuideRoomView = 12556;

constexpr int kLayoutJoints = 64;
constexpr int kFullAlpha = 64;
constexpr int kPanStep = 4;
constexpr int kStickDeadPower = 64;
constexpr float kPanRadius = 256.0f;
constexpr float kPanRadiusZoomed = 320.0f;
constexpr float kTurn = 6.28318530718f;
constexpr float kDegree = kTurn / 360.0f;

constexpr uint16_t kPadL2 = 0x0001;
constexpr uint16_t kPadR2 = 0x0002;
constexpr uint16_t kUpDown = UID_PAD_UP | UID_PAD_DOWN;

constexpr uint32_t kTitleDim = 0x80404040;
constexpr uint32_t kTitleLit = 0x80808080;
constexpr uint32_t kTextLit = 0xC0C0C0;
constexpr uint32_t kTextDim = 0x303030;
constexpr uint32_t kMapNameColour = 0x40C0C0;
constexpr uint32_t kLineColour = 0x80008080;

// Marker bits in the order they apply: a later one overrides the colour.
constexpr struct {
  int bit;
  bool show;
  uint32_t colour;
} kMarkerBits[] = {
    {0x01, true, 0x80306060}, {0x02, false, 0x8040E040}, {0x04, false, 0x80E04040},
    {0x08, false, 0x804040E0}, {0x10, true, 0x804088A0},
};

// A record counts as settled when there is none, when it is free, or when its file is loaded.
// STEP_CLOSING waits on this so that the page does not report itself finished with a read under
// way.
bool IsSettled(const SLoadOne* record) {
  return record == nullptr || record->state == LD_STATE_FREE || record->state == LD_STATE_LOADED;
}

// Clears the caller's pointer as well, so a second call on the same pointer does nothing. OnExit
// relies on this, since the state machines may already have given the record back.
void Release(SLoadOne** record) {
  if (*record != nullptr) gLoadCtrl.ReleaseLoadOne(*record);
  *record = nullptr;
}

// Requests a logical file: false when it has no file (a failure); a record that cannot be had now
// (none free) leaves `record` null to be asked for again.
bool Request(int number, SLoadOne** record) {
  const SFileDesc* entry = GetFileIdDesc(number, LANGUAGE_CURRENT);
  if (entry == nullptr) return false;
  *record = gLoadCtrl.LoadFileByEntry(entry, 0);
  return true;
}

// A rule between the page's lines of text, at text row y.
void DrawLine(int x0, int x1, int y) {
  const SDrawPrimRect line{x0, y, UID_DEPTH_TEXT, x1 - x0, 1, kLineColour};
  CDrawPrim::DrawTileRect(&line);
}

// For these maps MoveModelSlot hides every part of the base model; the room pieces and markers are
// built as usual.
bool IsHiddenBaseMap(int map) { return map == 0 || map == 1 || map == 24 || map == 25; }

}  // namespace

int CUIDStatusMap::NameMessage(int map) { return map >= 0 && map < MAP_NUM ? kNameMessage[map] : -1; }

int CUIDStatusMap::MapFile(int map) { return map >= 0 && map < MAP_NUM ? kMapFile[map] : -1; }

const SFileDesc* CUIDStatusMap::MapFileEntry(int map) {
  const int file = MapFile(map);
  if (file != kMapFileByVariant && file != kMapFileByArea) return file < 0 ? nullptr : GetFileIdDesc(file, LANGUAGE_CURRENT);
  const CEventMissionLight* event = MissionEvent();
  const int mission = GetMissionNo();
  // Variant 1 picks disc file 3004; another value, or no mission event, picks 3003.
  if (file == kMapFileByVariant) return &kVariantEntries[event != nullptr && event->GetMapVariant(mission) == 1 ? 1 : 0];
  return &kAreaEntries[event != nullptr ? event->GetAreaVariant(mission) & 0xFF : 0];
}

// Folds some room keys together before the name lookup, then resolves shared names. Keys 122 to
// 130 are looked up as 115, for example. A negative index passes through unchanged, and callers
// treat it as no name.
int CUIDStatusMap::RoomNameIndex(int key) {
  if (key >= 122 && key <= 130) key = 115;
  if (key == 144) key = 23;
  if (key == 145) key = 76;
  if (key == 146) key = 41;
  const int index = CMapData::GetRoomNameIndex(key);
  if (index >= kSharedNameFirst && index < kSharedNameFirst + 12) return kSharedName[index - kSharedNameFirst];
  return index;
}

// The mask keeps the pulse inside one colour byte. With pulse 160 (0xA0), another room under the
// cursor gets 0x80A0A0A0, and the player's room gets 0x8040A0C0, which is also its steady colour
// when the cursor is elsewhere.
uint32_t CUIDStatusMap::RoomColour(bool playersRoom, bool underCursor, int pulse) {
  const uint32_t v = static_cast<uint32_t>(pulse) & 0xFF;
  if (playersRoom) return underCursor ? 0x804000C0u | v << 8 : 0x8040A0C0u;
  return underCursor ? 0x80000000u | v << 16 | v << 8 | v : 0x80606060u;
}

CUIDStatusMap* CUIDStatusMap::Create(SLoadOne* file, CCustomizeData* custom) {
  return CWork::Create<CUIDStatusMap>(UID_WORK_LIST, 0, file, custom);
}

// The lists are filled with -1 because 0 is a valid map number and the loops take a negative entry
// as the end. A null working copy leaves mpMap null, which SetUp turns into a failure.
CUIDStatusMap::CUIDStatusMap(SLoadOne* file, CCustomizeData* custom)
    : mpFile(file), mpCustom(custom), mpMap(custom != nullptr ? custom->mpMapData : nullptr) {
  for (int8_t& map : mMapList) map = -1;
  for (int16_t& room : mRoomList) room = -1;
  for (int16_t& piece : mPieceList) piece = -1;
  mTitle.loaded = 255;
}

// Has a side effect: setting mShown both enables Draw and lets the next Move leave
// STEP_WAIT_SHOWN. After that it returns false again, so the caller must act on the first true.
bool CUIDStatusMap::IsReady() {
  if (mStep[0] != STEP_WAIT_SHOWN) return false;
  mShown = 1;
  return true;
}

// When this holds, both views ignore L2 and R2, so results 3 and 4 cannot occur.
bool CUIDStatusMap::DirectTabIs3() const { return mpCustom != nullptr && mpCustom->mDirectTab == 3; }

// mFailed makes Move and Draw return at once, which freezes the state machines wherever they are.
// Files and layouts still held are given back in OnExit.
void CUIDStatusMap::Fail(int line) {
  // Stopped and undrawn with "back": the menu reads it and removes the page.
  KernelAssert(false, "false", kSource, line);
  mResult = 2;
  mFailed = 1;
  mStep[0] = STEP_DONE;
}

// Fills the room list without gaps, so the first -1 marks its end, and puts the cursor on the
// player's room if this is the player's map. With that room at list index 8 the row is capped at
// 5, so the six visible rows start at index 3. An empty list leaves mRoomUnderCursor at -1.
void CUIDStatusMap::BuildRooms(int map) {
  int n = 0;
  for (int j = 0; j < kRooms; ++j) {
    const int room = mpMap->GetRoomOnMap(map, j);
    if (room >= 0) mRoomList[n++] = static_cast<int16_t>(room);
  }
  for (int j = n; j < kRooms; ++j) mRoomList[j] = -1;
  // The piece list runs parallel to the room list: slot k draws the piece of room k, or nothing
  // when either number is negative.
  for (int j = 0; j < kRooms; ++j) {
    mPieceList[j] = static_cast<int16_t>(mRoomList[j] >= 0 ? mpMap->FindRoomPiece(map, mRoomList[j]) : -1);
  }
  mRoomCursor = 0;
  mRow = 0;
  mView = CMapData::GetMapView(map);
  if (map == mCurrentMap) {
    for (int j = 0; j < kRooms; ++j) {
      if (mRoomList[j] >= 0 && mRoomList[j] == mCurrentRoom) {
        mRoomCursor = static_cast<int16_t>(j);
        mRow = static_cast<int16_t>(j < kRows - 1 ? j : kRows - 1);
      }
    }
  }
  mRoomUnderCursor = mRoomList[mRoomCursor];
}

bool CUIDStatusMap::SetUp() {
  mBack.ResetRoot();
  mBack.CalcRoot();
  mBack.mDraw.SetTexMode(DRAW_TEX_PACKAGE);
  if (!mBack.SetModel(mpFile, 0, 1, kLayoutJoints)) return false;
  mBack.SetFrontLevel(0);
  if (mpMap == nullptr) return false;
  mCurrentRoom = mpMap->GetCurrentRoom();
  mCurrentMap = static_cast<uint8_t>(mpMap->GetCurrentMap());
  int n = 0;
  for (int i = 0; i < kMapSlots; ++i) {
    const int entry = mpMap->GetMapMenu(i);
    // Entries outside the map range are dropped and the rest packed together, because DrawTexts
    // stops at the first negative one.
    if (entry >= 0 && entry < MAP_NUM) mMapList[n++] = static_cast<int8_t>(entry);
  }
  mMapCursor = 0;
  for (int i = 0; i < n; ++i) {
    // If the player's map is not in the list the cursor stays on entry 0, while mSelectedMap is
    // still the player's map.
    if (mMapList[i] == mCurrentMap) mMapCursor = static_cast<int16_t>(i);
  }
  mSelectedMap = mCurrentMap;
  mTitle.wanted = static_cast<int16_t>(CMapData::GetMapPicture(mCurrentMap));
  BuildRooms(mCurrentMap);
  // MODE_ROOMS without MODE_LIST makes the page open on the room view of the player's map, and it
  // is what lets the view machine start loading.
  mMode |= MODE_ENTERED | MODE_ROOMS;
  mTitle.request = 1;
  mRoomPicture.request = 1;
  return true;
}

// Each pass handles input first, then steps the pictures, view and slots, and last checks whether
// loading or closing is complete. Input therefore takes effect in the machines in the same frame.
void CUIDStatusMap::Move() {
  if (mFailed != 0) return;
  switch (mStep[0]) {
    case STEP_SETUP:
      if (!SetUp()) {
        Fail(__LINE__);
        return;
      }
      mStep[0] = STEP_LOADING;
      break;
    case STEP_LOADING:
    case STEP_WAIT_SHOWN:
    case STEP_CLOSING:
    case STEP_DONE:
      break;
    case STEP_MAP_LIST:
      MoveMapList();
      break;
    case STEP_ROOM_VIEW:
      MoveRoomView();
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  // The view machine must run before the slots below. It raises mStartSignal in one pass and
  // clears it at the start of the next, so slots stepped ahead of it would miss the signal.
  if (!MoveTitle() || !MoveViewMachine() || !MoveRoomPicture()) {
    Fail(__LINE__);
    return;
  }
  for (int k = 0; k < kRooms; ++k) {
    if (!MoveRoomSlot(k)) {
      Fail(__LINE__);
      return;
    }
  }
  if (!MoveModelSlot()) {
    Fail(__LINE__);
    return;
  }
  switch (mStep[0]) {
    case STEP_LOADING: {
      // The title has to be on display, but the room picture need only be idle, since a room may
      // have no picture.
      const bool title = mTitle.state == 0 && mTitle.request == 0 && mTitle.shown != 0;
      const bool room = mRoomPicture.state == 0 && mRoomPicture.request == 0;
      if (title && room && AreRoomsShown()) mStep[0] = STEP_WAIT_SHOWN;
      break;
    }
    case STEP_WAIT_SHOWN:
      if (mShown != 0) {
        mStep[0] = STEP_ROOM_VIEW;
        mPhase = 0;
      }
      break;
    case STEP_CLOSING:
      if (IsSettled(mpMapFile) && IsSettled(mTitle.file) && IsSettled(mRoomPicture.file)) mStep[0] = STEP_DONE;
      break;
    default:
      break;
  }
  if (mStep[0] >= STEP_MAP_LIST) DrawTexts();
  CWorkTrans::RequestDraw(this);
}

void CUIDStatusMap::MoveMapList() {
  switch (mPhase) {
    case 0:
      mMode |= MODE_LIST;
      mPhase = 1;
      [[fallthrough]];
    case 1: {
      // The stick counts as a direction pad in this list. RoomInput reads the pad without it,
      // because there the stick pans the map.
      const uint16_t held = CPad::GetOnWithStick(0);
      const uint16_t pressed = CPad::GetTrgWithStick(0);
      const uint16_t moved = static_cast<uint16_t>(CPad::GetRepWithStick(0) | pressed);
      // The title is requested once up and down are released, so running through the list does not
      // load a picture for each entry passed.
      if ((held & kUpDown) == 0 && mTitle.wanted != mTitle.loaded && mTitle.request == 0) mTitle.request = 1;
      const int before = mMapCursor;
      if (UidIsDecide(pressed)) {
        UidPlaySe(UID_SE_DECIDE);
        mPhase = 2;
        return;
      }
      if (UidIsCancel(pressed)) {
        UidPlaySe(UID_SE_CANCEL);
        mResult = 2;
        mStep[0] = STEP_CLOSING;
        return;
      }
      if (moved & (UID_PAD_DOWN | UID_PAD_UP)) {
        // Past the empty entries, once round at most: with none filled the cursor stays.
        const int step = (moved & UID_PAD_DOWN) != 0 ? 1 : kMapSlots - 1;
        int cursor = mMapCursor;
        for (int i = 0; i < kMapSlots; ++i) {
          cursor = (cursor + step) % kMapSlots;
          if (mMapList[cursor] >= 0) {
            mMapCursor = static_cast<int16_t>(cursor);
            break;
          }
        }
      } else if (!DirectTabIs3() && (pressed & (kPadL2 | kPadR2)) != 0) {
        mResult = (pressed & kPadL2) != 0 ? 3 : 4;
        UidPlaySe(UID_SE_CANCEL);
        mStep[0] = STEP_CLOSING;
        return;
      }
      if (mMapCursor != before) {
        mSelectedMap = static_cast<uint8_t>(mMapList[mMapCursor]);
        mTitle.wanted = static_cast<int16_t>(CMapData::GetMapPicture(mSelectedMap));
        UidPlaySe(UID_SE_CURSOR);
      }
      return;
    }
    case 2:
      // A request still running is waited out, because MovePicture clears the flag when it ends
      // and a second request made meanwhile would be lost. If the cursor moved on during that
      // load, the title now wanted is requested on the way into the room view.
      if (mTitle.wanted != mTitle.loaded && mTitle.request != 0) return;
      if (mTitle.wanted != mTitle.loaded) mTitle.request = 1;
      mMode = static_cast<uint8_t>((mMode & ~MODE_LIST) | MODE_ENTERED);
      mStep[0] = STEP_ROOM_VIEW;
      mPhase = 0;
      return;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      return;
  }
}

// Phase 0 builds the lists, phase 1 takes input, phase 3 switches the room view off and phase 4
// waits until it has gone before handing over to the map list.
void CUIDStatusMap::MoveRoomView() {
  switch (mPhase) {
    case 0:
      mMode |= MODE_ROOMS;
      mZoom = 0;
      // On the first entry after opening, this repeats the build SetUp made for the same map.
      // Coming from the map list, it sets up the newly chosen one before the slots are started.
      BuildRooms(mSelectedMap);
      mPhase = 1;
      return;
    case 1:
      RoomInput();
      return;
    case 3:
      mMode = static_cast<uint8_t>(mMode & ~(MODE_ROOMS | MODE_ENTERED));
      mPhase = 4;
      return;
    case 4:
      // View state 1 with MODE_ROOMS cleared means the slots have been emptied and the machine is
      // idle. Waiting for it keeps the next BuildRooms from changing the lists under pieces still
      // fading out.
      if (mViewState == 1 && mRoomPicture.state == 0 && mRoomPicture.shown == 0) {
        mStep[0] = STEP_MAP_LIST;
        mPhase = 0;
      }
      return;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      return;
  }
}

// The row follows the cursor down to the last row, after which the list scrolls instead. From
// cursor 5 on row 5, a step gives cursor 6 still on row 5, and the first visible entry becomes 1.
// Returns false at the end of the list, which also stops the page jumps in RoomInput.
bool CUIDStatusMap::StepDown() {
  if (mRoomCursor + 1 >= kRooms || mRoomList[mRoomCursor + 1] < 0) return false;
  ++mRoomCursor;
  if (mRow < kRows - 1) ++mRow;
  return true;
}

bool CUIDStatusMap::StepUp() {
  if (mRoomCursor - 1 < 0 || mRoomList[mRoomCursor - 1] < 0) return false;
  --mRoomCursor;
  if (mRow > 0) --mRow;
  return true;
}

// One action is taken per frame, in the order of the tests: cancel, down, up, right, left, decide,
// then the tab buttons. Panning runs alongside the cursor and zoom actions.
void CUIDStatusMap::RoomInput() {
  const uint16_t held = CPad::GetOn(0);
  const uint16_t pressed = CPad::GetTrg(0);
  const uint16_t moved = static_cast<uint16_t>(CPad::GetRep(0) | pressed);
  if ((held & kUpDown) == 0 && mRoomUnderCursor != mRoomPicture.loaded && mRoomPicture.request == 0) {
    mRoomPicture.request = 1;
  }
  const int before = mRoomCursor;
  const bool shown = AreRoomsShown();
  if (UidIsCancel(pressed)) {
    UidPlaySe(UID_SE_CANCEL);
    mPhase = 3;
    return;
  }
  if (moved & UID_PAD_DOWN) {
    StepDown();
  } else if (moved & UID_PAD_UP) {
    StepUp();
  } else if (moved & UID_PAD_RIGHT) {
    // Right goes to the last visible row, or five entries on when already there. From row 2 it
    // takes 3 steps; from row 5 it takes 5, which brings the old cursor entry to the top row.
    const int n = mRow == kRows - 1 ? kRows - 1 : kRows - 1 - mRow;
    for (int i = 0; i < n && StepDown(); ++i) {
    }
  } else if (moved & UID_PAD_LEFT) {
    // Left goes to the top row, or six entries back when already there, so a full set of new rows
    // comes into view if the list has that many.
    const int n = mRow == 0 ? kRows : mRow;
    for (int i = 0; i < n && StepUp(); ++i) {
    }
  } else if (UidIsDecide(pressed) && shown) {
    UidPlaySe(UID_SE_CANCEL);
    // Decide toggles between the whole map's view and a view of the room under the cursor. Both
    // overwrite mView, so any panning is dropped.
    if (mZoom != 0) {
      mView = CMapData::GetMapView(mSelectedMap);
      mZoom = 0;
    } else {
      mZoom = 1;
      mpMap->GetRoomView(mSelectedMap, mRoomUnderCursor, &mView);
    }
  } else if (!DirectTabIs3() && (pressed & (kPadL2 | kPadR2)) != 0) {
    mResult = (pressed & kPadL2) != 0 ? 3 : 4;
    UidPlaySe(UID_SE_CANCEL);
    mStep[0] = STEP_CLOSING;
    return;
  }
  // Panning comes before the cursor check: when zoomed, a cursor move replaces the view with that
  // of the new room, including the pan just made.
  if (shown) Pan();
  if (mRoomCursor != before) {
    mRoomUnderCursor = mRoomList[mRoomCursor];
    UidPlaySe(UID_SE_CURSOR);
    if (mZoom != 0) mpMap->GetRoomView(mSelectedMap, mRoomUnderCursor, &mView);
  }
}

// Moves the view at a fixed 4 units a frame in the stick's direction; the stick's power serves
// just as a threshold. The angle is in 65536ths of a turn, so 16384 moves x by +4 and 0 moves y by
// -4.
void CUIDStatusMap::Pan() {
  if (CPad::GetStickPower(0, PAD_STICK_LEFT) <= kStickDeadPower) return;
  const float angle = static_cast<float>(CPad::GetStickAngle(0, PAD_STICK_LEFT)) * kTurn / 65536.0f;
  mView.x += kPanStep * std::sin(angle);
  mView.y -= kPanStep * std::cos(angle);
  const SMapView home = CMapData::GetMapView(mSelectedMap);
  const float dx = mView.x - home.x;
  const float dy = mView.y - home.y;
  const float distance = std::sqrt(dx * dx + dy * dy);
  const float radius = mZoom != 0 ? kPanRadiusZoomed : kPanRadius;
  // Pulls the view back onto a circle around the whole map's view, even when zoomed on a room.
  // With dx 300, dy 0 and radius 256, x ends at home.x + 256. The division is reached only with a
  // distance above the radius, so it cannot be by zero.
  if (distance > radius) {
    mView.x = home.x + dx * radius / distance;
    mView.y = home.y + dy * radius / distance;
  }
}

// A slot in state 0 has no room to show and does not count as pending. Shown means built and
// drawable, not fully faded in, so this turns true at alpha 0.
bool CUIDStatusMap::AreRoomsShown() const {
  for (const SSlot& slot : mSlot) {
    if (slot.shown == 0 && slot.state != 0) return false;
  }
  return mModelSlot.shown != 0;
}

// Takes one map through its life: state 0 resets, 1 waits for MODE_ROOMS and requests the file, 2
// waits for the read, 3 starts the slots, 4 and 5 show the map, 6 waits for the slots to empty and
// 7 gives the file back. Returns false when the map has no file or its read failed.
bool CUIDStatusMap::MoveViewMachine() {
  switch (mViewState) {
    case 0:
      mMapTransform.Reset();
      mView = CMapData::GetMapView(mSelectedMap);
      mMapLoaded = 0;
      mStartSignal = 0;
      mRoomsShown = 0;
      mViewState = 1;
      return true;
    case 1: {
      if ((mMode & MODE_ROOMS) == 0) return true;
      Release(&mpMapFile);
      const SFileDesc* entry = MapFileEntry(mSelectedMap);
      if (entry == nullptr) return false;
      mpMapFile = gLoadCtrl.LoadFileByEntry(entry, 0);  // none free: asked again next frame
      if (mpMapFile != nullptr) mViewState = 2;
      return true;
    }
    case 2:
      if (mpMapFile->state != LD_STATE_LOADED) {
        // A read that failed leaves the record free: the map cannot be shown.
        return mpMapFile->state != LD_STATE_FREE;
      }
      mMapLoaded = 1;
      mViewState = 3;
      return true;
    case 3:
      // The slots must be empty and the title finished before the start signal, since a slot still
      // busy would not see it.
      for (const SSlot& slot : mSlot) {
        if (slot.state != 0) return true;
      }
      if (mModelSlot.state != 0 || mTitle.shown == 0 || mTitle.state != 0 || mTitle.request != 0) return true;
      mStartSignal = 1;
      mRoomsShown = 1;
      mViewState = 4;
      return true;
    case 4:
      mStartSignal = 0;
      mViewState = 5;
      [[fallthrough]];
    case 5:
      // Rebuilt from mView on each pass, which is how zooming and panning reach the pieces.
      mMapTransform.SetRot(0.0f, 0.0f, 0.0f);
      mMapTransform.SetTrans(mView.x, mView.y, 0.0f);
      mMapTransform.SetScale(mView.scale, mView.scale, 0.0f);
      mMapTransform.CalcMatrix(0);
      if ((mMode & MODE_ROOMS) == 0) {
        mRoomsShown = 0;
        mViewState = 6;
      }
      return true;
    case 6:
      // The file is released after every slot has let go of its layout, because the layouts were
      // set from this file's chunks.
      for (const SSlot& slot : mSlot) {
        if (slot.state != 0) return true;
      }
      if (mModelSlot.state != 0) return true;
      mViewState = 7;
      return true;
    case 7:
      Release(&mpMapFile);
      mMapLoaded = 0;
      mViewState = 0;
      return true;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      return true;
  }
}

// Builds, fades and releases the piece of one room. It starts on mStartSignal and leaves when
// mRoomsShown drops to 0. Returns false when the model cannot be set.
bool CUIDStatusMap::MoveRoomSlot(int k) {
  SSlot& slot = mSlot[k];
  CUIDLayout& piece = mPiece[k];
  switch (slot.state) {
    case 0:
      if (mStartSignal == 0 || mRoomsShown == 0) return true;
      slot.state = 1;
      [[fallthrough]];
    case 1: {
      const int p = mRoomList[k] >= 0 ? mPieceList[k] : -1;
      if (p < 0) {
        slot.state = 0;
        return true;
      }
      piece.ResetRoot();
      piece.mDraw.SetTexMode(DRAW_TEX_OWN);
      // Each piece takes a pair of chunks, the model and then its textures: piece 4 uses chunks 8
      // and 9.
      if (!piece.SetModel(mpMapFile, 2 * p, 2 * p + 1, kLayoutJoints)) return false;
      piece.SetFrontLevel(3);
      slot.alpha = 0;
      piece.mDraw.SetAlpha(0, 1);
      slot.shown = 1;
      slot.state = 3;
      return true;
    }
    case 3:
      if (piece.FadeInStep(&slot.alpha, 2, kFullAlpha)) slot.state = 4;
      [[fallthrough]];
    case 4: {
      const bool players = mSelectedMap == mCurrentMap && mRoomList[k] == mCurrentRoom;
      // The phase advances 8 degrees a frame, so the pulse repeats every 45 frames and swings
      // between 96 and 160 around 128.
      const int pulse =
          static_cast<int>(128.0f + 32.0f * std::sin(static_cast<float>((gGraphEnv.frameCounter * 8) % 360) * kDegree));
      piece.GetModel()->SetPartsColor(RoomColour(players, k == mRoomCursor, pulse));
      // Fading out starts from state 4 alone, so a piece still fading in completes that first.
      if (slot.state == 4 && mRoomsShown == 0) {
        slot.alpha = kFullAlpha;
        slot.state = 5;
      }
      return true;
    }
    case 5:
      if (piece.FadeOutStep(&slot.alpha, 2)) {
        slot.shown = 0;
        slot.wait = 2;
        slot.state = 6;
      }
      return true;
    case 6:
      // With wait at 2, the first pass leaves 1 and returns and the second reaches 0 and releases,
      // so the layout is kept briefly after it stops being drawn.
      if (slot.wait > 0 && --slot.wait > 0) return true;
      piece.Release();
      slot.state = 0;
      return true;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      return true;
  }
}

// The base and marker models share one slot, so they appear, fade and go together. It follows the
// same two signals as the room slots.
bool CUIDStatusMap::MoveModelSlot() {
  SSlot& slot = mModelSlot;
  switch (slot.state) {
    case 0: {
      if (mStartSignal == 0 || mRoomsShown == 0) return true;
      mBase.ResetRoot();
      mBase.mDraw.SetTexMode(DRAW_TEX_OWN);
      if (!mBase.SetModel(mpMapFile, 0, 1, kLayoutJoints)) return false;
      mBase.SetFrontLevel(3);
      mMarker.ResetRoot();
      mMarker.mDraw.SetTexMode(DRAW_TEX_OWN);
      if (!mMarker.SetModel(mpMapFile, 2, 3, kLayoutJoints)) return false;
      mMarker.SetFrontLevel(2);
      CModel* base = mBase.GetModel();
      CModel* marker = mMarker.GetModel();
      if (IsHiddenBaseMap(mSelectedMap)) {
        for (int i = 0; i < base->GetPartNum(); ++i) base->HidePart(i);
      }
      const int parts = marker->GetPartNum();
      // All parts are hidden before any is shown. Marker i may map to a different part h, so
      // hiding inside the next loop could undo an earlier marker.
      for (int i = 0; i < parts; ++i) marker->HidePart(i);
      for (int i = 0; i < parts; ++i) {
        const int flags = mpMap->GetMarkerFlags(i, mSelectedMap);
        const int h = CMapData::GetMarkerPart(i, mSelectedMap);
        if (flags == 0 || h < 0 || h >= parts) continue;
        // Flags 0x05 show the part and leave it in the colour of bit 0x04, which is applied last.
        // Flags 0x04 alone set the colour but leave the part hidden, as that bit does not show it.
        for (const auto& bit : kMarkerBits) {
          if ((flags & bit.bit) == 0) continue;
          if (bit.show) marker->ShowPart(h);
          marker->SetPartColor(h, bit.colour);
        }
      }
      slot.alpha = 0;
      mBase.mDraw.SetAlpha(0, 1);
      mMarker.mDraw.SetAlpha(0, 1);
      slot.shown = 1;
      slot.state = 1;
      return true;
    }
    case 1:
      // Steps of 2 up to 64 take 32 passes. At full the override is reset, so the models are drawn
      // without a forced alpha.
      slot.alpha = static_cast<uint8_t>(slot.alpha + 2);
      if (slot.alpha >= kFullAlpha) {
        mBase.mDraw.ResetAlpha();
        mMarker.mDraw.ResetAlpha();
        slot.state = 2;
      } else {
        mBase.mDraw.SetAlpha(slot.alpha, 1);
        mMarker.mDraw.SetAlpha(slot.alpha, 1);
      }
      [[fallthrough]];
    case 2:
      if (slot.state == 2 && mRoomsShown == 0) {
        slot.alpha = kFullAlpha;
        slot.state = 3;
      }
      return true;
    case 3:
      // Stops at 0 instead of wrapping the unsigned byte.
      slot.alpha = static_cast<uint8_t>(slot.alpha > 2 ? slot.alpha - 2 : 0);
      if (slot.alpha == 0) {
        mBase.mDraw.ResetAlpha();
        mMarker.mDraw.ResetAlpha();
        slot.shown = 0;
        slot.wait = 2;
        slot.state = 4;
      } else {
        mBase.mDraw.SetAlpha(slot.alpha, 1);
        mMarker.mDraw.SetAlpha(slot.alpha, 1);
      }
      return true;
    case 4:
      if (slot.wait > 0 && --slot.wait > 0) return true;
      mBase.Release();
      mMarker.Release();
      slot.state = 0;
      return true;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      return true;
  }
}

namespace {

// One fading picture: `fileOf` gives the file of the wanted value (-1: nothing to show).
template <class FileOf>
bool MovePicture(CUIDStatusMap::SPicture& picture, bool keep, int step, int frontLevel, FileOf fileOf) {
  // State 0 is idle, 1 fades out, 2 waits and releases, 5 requests the file, 6 waits for it and
  // builds the layout, 7 fades in. Keep is tested in state 0 alone, so a load or fade under way
  // finishes before the picture is made to leave.
  switch (picture.state) {
    case 0:
      if (!keep && picture.shown != 0) {
        // Leaving: fade out and forget it.
        picture.alpha = kFullAlpha;
        picture.state = 1;
        // Dropping the request makes state 2 return to idle instead of going on to load another
        // picture.
        picture.request = 0;
        break;
      }
      if (picture.request == 0) break;
      if (picture.wanted == picture.loaded) {
        picture.request = 0;
      } else if (picture.shown != 0) {
        picture.alpha = kFullAlpha;
        picture.state = 1;
      } else {
        picture.state = 5;
      }
      break;
    case 1:
      picture.alpha = static_cast<uint8_t>(picture.alpha > step ? picture.alpha - step : 0);
      if (picture.alpha == 0) {
        picture.layout.mDraw.ResetAlpha();
        picture.shown = 0;
        picture.wait = 2;
        picture.state = 2;
      } else {
        picture.layout.mDraw.SetAlpha(picture.alpha, 1);
      }
      break;
    case 2:
      if (picture.wait > 0 && --picture.wait > 0) break;
      picture.layout.Release();
      Release(&picture.file);
      picture.loaded = -1;
      picture.state = picture.request != 0 ? 5 : 0;
      break;
    case 5: {
      // The value is fixed for the length of the load. If wanted changes meanwhile, loaded ends up
      // different from it, which the input code notices and answers with a new request.
      picture.pending = picture.wanted;
      const int number = fileOf(picture.pending);
      if (number < 0) {
        // Nothing to show for it.
        picture.loaded = picture.wanted;
        picture.request = 0;
        picture.state = 0;
        break;
      }
      if (!Request(number, &picture.file)) return false;
      if (picture.file != nullptr) picture.state = 6;  // else asked again next frame
      break;
    }
    case 6:
      if (picture.file->state != LD_STATE_LOADED) {
        if (picture.file->state == LD_STATE_FREE) return false;
        break;
      }
      picture.layout.ResetRoot();
      picture.layout.mDraw.SetTexMode(DRAW_TEX_OWN);
      if (!picture.layout.SetModel(picture.file, 0, 1, kLayoutJoints)) return false;
      picture.layout.SetFrontLevel(frontLevel);
      picture.loaded = picture.pending;
      picture.shown = 1;
      picture.alpha = 0;
      picture.layout.mDraw.SetAlpha(0, 1);
      picture.state = 7;
      break;
    case 7:
      picture.alpha = static_cast<uint8_t>(picture.alpha + step);
      if (picture.alpha >= kFullAlpha) {
        picture.layout.mDraw.ResetAlpha();
        // The request is cleared when the fade-in ends, not when the file arrives, so a zero
        // request tells the other steps that the picture is complete.
        picture.request = 0;
        picture.state = 0;
      } else {
        picture.layout.mDraw.SetAlpha(picture.alpha, 1);
      }
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  return true;
}

}  // namespace

// The title is kept in both views and just dimmed while the rooms are on display; it fades out
// when another title replaces it.
bool CUIDStatusMap::MoveTitle() {
  if (mTitle.shown != 0 && mTitle.layout.IsSet()) {
    mTitle.layout.GetModel()->SetPartsColor((mMode & MODE_ROOMS) != 0 ? kTitleDim : kTitleLit);
  }
  return MovePicture(mTitle, true, 4, 1, [](int index) { return index >= 0 ? kTitleFileBase + index : -1; });
}

bool CUIDStatusMap::MoveRoomPicture() {
  const bool active = (mMode & MODE_ROOMS) != 0;
  // The cursor's room is taken over while the picture is idle, so moving on during a load does not
  // disturb it.
  if (active && mRoomPicture.request != 0 && mRoomPicture.state == 0) mRoomPicture.wanted = mRoomUnderCursor;
  return MovePicture(mRoomPicture, active, 16, 4, [](int room) {
    const int index = room >= 0 ? RoomNameIndex(room) : -1;
    return index >= 0 ? kRoomPictureBase + index : -1;
  });
}

void CUIDStatusMap::DrawTexts() {
  if ((mMode & MODE_LIST) != 0) {
    for (int i = 0; i < kMapSlots && mMapList[i] >= 0; ++i) {
      gMessage.DrawMessage(NameMessage(mMapList[i]), 256, 24 + 12 * i, i == mMapCursor ? kTextLit : kTextDim, 0,
                           UID_DEPTH_TEXT, false);
    }
  }
  if (mStep[0] == STEP_ROOM_VIEW && AreRoomsShown()) {
    gMessage.DrawMessage(NameMessage(mSelectedMap), 32, 32, kMapNameColour, 0, UID_DEPTH_TEXT, true);
    DrawLine(32, 192, 44);
    // The list index of the top row. With the cursor at 8 on row 5 the rows show entries 3 to 8,
    // and entry 9 decides between the message for more rooms and the closing line.
    const int first = mRoomCursor - mRow;
    for (int r = 0; r < kRows; ++r) {
      const int entry = first + r;
      if (entry < 0 || entry >= kRooms || mRoomList[entry] < 0) continue;
      const int index = RoomNameIndex(mRoomList[entry]);
      if (index < 0) continue;
      gMessage.DrawMessage(kRoomNameBase + index, 32, 48 + 12 * r, r == mRow ? kTextLit : kTextDim, 16, UID_DEPTH_TEXT,
                           true);
    }
    const int below = first + kRows;
    if (below < kRooms && mRoomList[below] >= 0) {
      gMessage.DrawMessage(kMoreRoomsMessage, 102, 120, kLineColour & 0xFFFFFF, 0, UID_DEPTH_TEXT, false);
    } else {
      DrawLine(32, 192, 120);
    }
  }
  UidDrawFooter(mStep[0] == STEP_MAP_LIST ? kGuideMapList : kGuideRoomView);
}

// The title and room picture hang from the background's root matrix, while the pieces, base and
// markers use the map transform, so zooming and panning leave the page's frame still.
void CUIDStatusMap::Draw() {
  if (mShown == 0 || mFailed != 0) return;
  const FMATRIX* root = &mBack.mRoot.mMatrix;
  mBack.Draw();
  if (mTitle.shown != 0) mTitle.layout.Draw(root);
  if (mRoomPicture.shown != 0) mRoomPicture.layout.Draw(root);
  const FMATRIX* map = mMapTransform.GetMatrix();
  for (int k = 0; k < kRooms; ++k) {
    if (mSlot[k].shown != 0) mPiece[k].Draw(map);
  }
  if (mModelSlot.shown != 0) {
    mBase.Draw(map);
    mMarker.Draw(map);
  }
}

// Can run at any stage, including after a failure: null records are skipped, and room pieces that
// were never started are left alone.
void CUIDStatusMap::OnExit() {
  Release(&mpMapFile);
  Release(&mTitle.file);
  Release(&mRoomPicture.file);
  mBack.Release();
  mTitle.layout.Release();
  mRoomPicture.layout.Release();
  for (int k = 0; k < kRooms; ++k) {
    if (mSlot[k].shown != 0 || mSlot[k].state != 0) mPiece[k].Release();
  }
  mBase.Release();
  mMarker.Release();
}
