/*
 * Turns the player's position into room changes, messages, shop visits, fog and rewards. Init
 * fills the doors from a text and the areas from a binary table; Update then tests the position
 * against their boxes, doors first and areas second. The outcome goes mostly to mpEventMission,
 * which has to be set before Init. The two halves share mAreaFired: the areas set it, and the
 * doors read it on the next update. Bit masks remember which areas the player is in and which are
 * switched off.
 */
#include "game/event/CEvent.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "game/core/CAppli.h"
#include "game/event/CEventMission.h"
#include "game/core/CGameMediator.h"
#include "game/core/CGameW.h"
#include "game/item/CItem.h"
#include "game/event/CMapData.h"
#include "game/player/CPlayer.h"
#include "game/scene/CSceneGameMain.h"
#include "game/stage/passage/CStageSetSeal.h"
#include "game/core/CSystemData.h"
#include "game/core/GameContext.h"
#include "high/screen/CFog.h"
#include "high/text/CMessage.h"
#include "high/work/CTextScan.h"
#include "high/work/CWorkRate.h"
#include "high/work/CWork.h"
#include "low/KernelAssert.h"
#include "low/KernelStep.h"
#include "low/LittleEndian.h"

namespace {

constexpr const char* kSource = "game/CEvent";
constexpr float kDegToRad = 0.017453292f;

CSceneGameMain* Scene() {
  CGameMediator* mediator = GetGameContext();
  return mediator != nullptr ? mediator->mpScene : nullptr;
}

// Null while no mission data exists, so callers must check before marking rooms as visited.
CMapData* MapData() {
  CGameW* gameW = GameGetMissionData();
  return gameW != nullptr ? gameW->mpMapData : nullptr;
}

// Form 0: centre, half width, height, half depth and angle; form 1: four x, z corners, the base
// height and the height. False for another form.
bool ReadBox(CTextScan* scan, int form, SQuadPrism* box) {
  if (form == 0) {
    float v[7];
    for (float& f : v) f = scan->GetFloat();
    // The signs go round the box, so the corners come out in ring order. With centre (10, 20),
    // half width 100, half depth 50 and no turn, the x, z corners are (110, 70), (110, -30), (-90,
    // -30) and (-90, 70).
    static constexpr float kSigns[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
    FMATRIX turn;
    Vu0UnitMatrix(&turn);
    Vu0RotMatrixY(&turn, &turn, v[6] * kDegToRad);
    for (int i = 0; i < 4; ++i) {
      const FVECTOR corner{kSigns[i][0] * v[3], 0.0f, kSigns[i][1] * v[5], 1.0f};
      FVECTOR turned;
      Vu0ApplyMatrix(&turned, &turn, &corner);
      box->corner[i] = FVECTOR{turned.x + v[0], v[1], turned.z + v[2], 1.0f};
    }
    box->height = v[4];
    return true;
  }
  if (form == 1) {
    float xz[8];
    for (float& f : xz) f = scan->GetFloat();
    // The base height follows the eight corner values and is shared by all four corners; the box
    // height comes last.
    const float y = scan->GetFloat();
    for (int i = 0; i < 4; ++i) box->corner[i] = FVECTOR{xz[2 * i], y, xz[2 * i + 1], 1.0f};
    box->height = scan->GetFloat();
    return true;
  }
  return false;
}

// The box scaled about the centre of its corners in x and z.
SQuadPrism ScaledBox(const SQuadPrism& box, float scale) {
  float cx = 0.0f, cz = 0.0f;
  // The centre is the mean of the corners. Corners at x 0 and 10 have centre 5, and a scale of 3
  // moves them to -10 and 20. The base and the height stay as they were.
  for (const FVECTOR& c : box.corner) cx += c.x * 0.25f, cz += c.z * 0.25f;
  SQuadPrism out = box;
  for (FVECTOR& c : out.corner) {
    c.x = cx + (c.x - cx) * scale;
    c.z = cz + (c.z - cz) * scale;
  }
  return out;
}

bool Inside(const FVECTOR& position, const SQuadPrism& box) { return gCollisionCalc.IsPointInQuadPrism(&position, &box); }

}  // namespace

// ---- Doors ----
void CEventDoor::EnableDoor(int door) {
  // A number outside the doors in use is ignored without an assert, unlike in the seal and
  // destination methods.
  if (door >= 0 && door < mDoorEventNum) mDoor[door].active = 1;
}

void CEventDoor::DisableDoor(int door) {
  if (door >= 0 && door < mDoorEventNum) mDoor[door].active = 0;
}

// The position of the walk is a member, so only one walk can run at a time; starting a second one
// resets the first.
const SDoorEvent* CEventDoor::BeginDoorIterate() {
  mDoorIterator = 0;
  return NextDoor();
}

const SDoorEvent* CEventDoor::NextDoor() {
  while (mDoorIterator < mDoorEventNum) {
    const SDoorEvent& door = mDoor[mDoorIterator++];
    if (door.active != 0) return &door;
  }
  return nullptr;
}

// Reads the door text word by word with a small state machine: 0 looks for a hash sign, 1 expects
// DOOR or END after it, and 2 reads the keys of the open door. END counts only in state 1. All
// doors are cleared first, so a null text leaves none.
void CEvent::ParseDoorEvent(const char* text, uint32_t size) {
  for (SDoorEvent& door : mDoor) door = SDoorEvent{};
  mDoorEventNum = 0;
  if (text == nullptr) return;
  // The item has no terminator of its own: the scanner reads a bounded copy.
  const std::string copy(text, strnlen(text, size));
  CTextScan scan;
  scan.SetText(copy.c_str());
  char word[TEXT_SCAN_WORD_MAX];
  int state = 0;
  SDoorEvent* door = nullptr;
  const int mission = GetMissionNo();
  while (scan.GetToken(word) != nullptr) {
    if (state == 0) {
      if (std::strcmp(word, "#") == 0) state = 1;
      continue;
    }
    if (state == 1) {
      if (std::strcmp(word, "END") == 0) return;
      if (std::strcmp(word, "DOOR") != 0) continue;
      const int number = scan.GetInt();
      door = nullptr;
      state = 0;  // a refused block is skipped up to the next "#"
      if (!KernelAssertMsg(number >= 0 && number < DOOR_EVENT_MAX, "DoorNo < DOOR_EVENT_MAX", "DoorNo is out of range.",
                           kSource, __LINE__) ||
          !KernelAssertMsg(mDoorEventNum < DOOR_EVENT_MAX, "mDoorEventNum < DOOR_EVENT_MAX", "DoorEventNumOver.", kSource,
                           __LINE__) ||
          !KernelAssertMsg(mDoor[number].active == 0, "mDoor[DoorNo].active == 0", "DoorNo is duplicated.", kSource,
                           __LINE__)) {
        continue;
      }
      // The door is stored under its own number, while the loops run up to mDoorEventNum. The
      // numbers must therefore run from 0 without gaps: with only 0 and 2 the count is 2, and slot
      // 2 is not visited.
      door = &mDoor[number];
      *door = SDoorEvent{};
      door->no = static_cast<uint8_t>(number);
      door->active = 1;
      ++mDoorEventNum;
      state = 2;
      continue;
    }
    // State 2: the keys of the door.
    if (std::strcmp(word, "#") == 0) {
      state = 1;
    } else if (std::strcmp(word, "BoxIn") == 0) {
      // The form number is read as an argument, before ReadBox takes the values that follow it.
      if (!ReadBox(&scan, scan.GetInt(), &door->boxIn)) KernelAssertMsg(false, "false", "[DOOR EVENT]syntax error.", kSource, __LINE__);
    } else if (std::strcmp(word, "BoxLoad") == 0) {
      const int form = scan.GetInt();
      if (form == -1) {
        scan.GetInt();  // read and not used
        // Form -1 builds the load box from the entry box at three times its width and depth, so
        // BoxIn has to come before BoxLoad in the text.
        door->boxLoad = ScaledBox(door->boxIn, 3.0f);
      } else if (!ReadBox(&scan, form, &door->boxLoad)) {
        KernelAssertMsg(false, "false", "[DOOR EVENT]syntax error.", kSource, __LINE__);
      }
    } else if (std::strcmp(word, "NextRoom") == 0) {
      door->nextRoom = static_cast<int16_t>(scan.GetInt());
    } else if (std::strcmp(word, "NextPosId") == 0) {
      door->nextPos = static_cast<uint8_t>(scan.GetInt());
    } else if (std::strcmp(word, "Mission") == 0) {
      scan.GetToken(word);
      const bool atLeast = std::strcmp(word, ">=") == 0;
      if (!atLeast && std::strcmp(word, "<=") != 0) {
        KernelAssertMsg(false, "false", "[DOOR EVENT]syntax error (Mission).", kSource, __LINE__);
        continue;
      }
      const int number = scan.GetInt();
      // The limits are inclusive, and the key can only switch a door off, so several Mission keys
      // must all hold: >= 3 with <= 7 keeps the door for missions 3 to 7.
      if (atLeast ? mission < number : mission > number) door->active = 0;
    } else if (std::strcmp(word, "Type") == 0) {
      scan.GetToken(word);
      // BtnOn doors need the interact button; BtnOff doors open as soon as the player is in the
      // entry box.
      if (std::strcmp(word, "BtnOn") == 0) {
        door->btnType = 0;
      } else if (std::strcmp(word, "BtnOff") == 0) {
        door->btnType = 1;
      } else {
        KernelAssertMsg(false, "false", "[DOOR EVENT]syntax error (Type).", kSource, __LINE__);
      }
    } else if (std::strcmp(word, "FadeType") == 0) {
      door->fadeType = static_cast<uint8_t>(scan.GetInt());
    } else if (std::strcmp(word, "MapModel") == 0) {
      door->mapModel[0] = static_cast<uint8_t>(scan.GetInt());
      door->mapModel[1] = static_cast<uint8_t>(scan.GetInt());
    } else if (std::strcmp(word, "MapLink") == 0) {
      door->mapLink[0] = static_cast<uint8_t>(scan.GetInt());
      door->mapLink[1] = static_cast<uint8_t>(scan.GetInt());
    } else {
      KernelAssertMsg(false, "false", "[DOOR EVENT]syntax error.", kSource, __LINE__);
    }
  }
}

void CEvent::Init(const char* doorText, uint32_t doorTextSize, const uint8_t* areaTable, uint32_t areaSize, int) {
  KernelStep("CEvent::Init");
  KernelAssert(GetGameContext() != nullptr, "GMED", kSource, __LINE__);
  KernelAssert(mpEventMission != nullptr, "mpEventMission", kSource, __LINE__);
  ParseDoorEvent(doorText, doorTextSize);
  mpAreaTable = nullptr;
  mAreaNum = 0;
  if (areaTable != nullptr && areaSize >= EVENT_AREA_HEADER) {
    const int count = ReadI16LE(areaTable + 6);
    const int fits = static_cast<int>((areaSize - EVENT_AREA_HEADER) / EVENT_AREA_RECORD);
    KernelAssert(count <= EVENT_DATA_MAX && count <= fits, "DataNum <= EVENT_DATA_MAX", kSource, __LINE__);
    // The count is held to what the table's size can contain and to the array size. A table that
    // states 40 areas but has room for 12 gives 12, and a negative count gives 0.
    mAreaNum = std::max(0, std::min({count, fits, EVENT_DATA_MAX}));
    // Only the pointer is kept, and UpdateAreas reads the records through it on each update, so
    // the table must stay in memory as long as this object uses it. Just the boxes are copied.
    mpAreaTable = areaTable;
    for (int i = 0; i < mAreaNum; ++i) {
      // The box begins 32 bytes into the record: four corners of 16 bytes each, then the height.
      const uint8_t* prism = areaTable + EVENT_AREA_HEADER + EVENT_AREA_RECORD * i + 32;
      SQuadPrism& box = mAreaBox[i];
      for (int c = 0; c < 4; ++c) {
        box.corner[c] = FVECTOR{ReadF32LE(prism + 16 * c), ReadF32LE(prism + 16 * c + 4), ReadF32LE(prism + 16 * c + 8),
                                ReadF32LE(prism + 16 * c + 12)};
      }
      box.height = ReadF32LE(prism + 64);
    }
  }
  // With no area marked as entered, a player who starts inside one gets its entry actions on the
  // first update.
  mInside = 0;
  mDisabled = 0;
  mAreaFired = 0;
  mStayTimer = 0.0f;
}

void CEvent::Update() {
  FVECTOR position;
  if (GameGetPlayerPosition(&position)) UpdateAt(position);
}

void CEvent::UpdateAt(const FVECTOR& position) {
  if (mpEventMission == nullptr) return;
  // The doors run before UpdateAreas clears mAreaFired, so they see the result of the previous
  // update.
  UpdateDoors(position);
  UpdateAreas(position);
}

void CEvent::UpdateDoors(const FVECTOR& position) {
  CPlayer* player = GameGetPlayer();
  for (int i = 0; i < mDoorEventNum; ++i) {
    SDoorEvent& door = mDoor[i];
    // A door is closed by its own sealed state or by its mission flag, so a flag set elsewhere
    // also blocks it. Skipped doors keep their last inLoad value.
    if (door.active == 0 || door.sealed != 0 || (door.sealFlag >= 0 && mpEventMission->IsFlag(door.sealFlag))) continue;
    // A door does not open while an area flag was set on the last update. The null check matters
    // only for button doors, which is why the player can be used directly below.
    if (mAreaFired == 0 && (door.btnType == 1 || (player != nullptr && player->IsInteractPressed())) &&
        Inside(position, door.boxIn)) {
      if (door.btnType == 0) player->UseInteract();
      mpEventMission->SetNext(door.demo != 0 ? NEXT_SCENE_DEMO : NEXT_SCENE_ROOM, door.nextRoom, door.nextPos);
      mpEventMission->RequestLeave(door.no, door.mapModel[0], door.mapModel[1], door.fadeType);
      if (CMapData* map = MapData()) {
        if (door.mapModel[0] != 0) map->SetVisited(door.mapModel[0], door.mapModel[1]);
        if (door.mapLink[0] != 0) map->SetVisited(door.mapLink[0], door.mapLink[1]);
      }
      // At most one door is taken per update; the doors after it are not tested.
      return;
    }
    const bool inLoad = Inside(position, door.boxLoad);
    // The destination is announced once, on entering the load box, and again only after the player
    // has left it.
    if (inLoad && door.inLoad == 0) {
      if (door.demo != 0) {
        const bool thirdType = gSystemData.GetU8(SYSTEM_DATA_CHARACTER) == 3;
        // For character value 3, a demo door announces its demo only when the number is 220 or
        // 329.
        if (!thirdType || door.nextRoom == 220 || door.nextRoom == 329) mpEventMission->GoDemo(door.nextRoom);
      } else if (gSystemData.GetU8(SYSTEM_DATA_PALACE_MODE) != 0) {
        mpEventMission->ChoosePalaceSet();
      } else {
        mpEventMission->GoRoom(door.nextRoom, door.nextPos);
      }
    }
    door.inLoad = inLoad ? 1 : 0;
  }
}

void CEvent::UpdateAreas(const FVECTOR& position) {
  // Area flags are rebuilt on each update, so one holds only while the player stands in its area.
  mpEventMission->ClearAreaFlags();
  mAreaFired = 0;
  CPlayer* player = GameGetPlayer();
  const auto pressed = [player] { return player != nullptr && player->IsInteractPressed(); };
  for (int i = 0; i < mAreaNum; ++i) {
    // Each area has one bit in mInside and mDisabled, which are handled as 32-bit masks; this is
    // why the number of areas is capped.
    const uint32_t bit = 1u << i;
    if ((mDisabled & bit) != 0) continue;
    const uint8_t* record = mpAreaTable + EVENT_AREA_HEADER + EVENT_AREA_RECORD * i;
    const uint8_t kind = record[4];
    const int32_t value = ReadI32LE(record);
    // Leaving is noticed by the bit still set from an earlier update. Only fog has something to
    // undo.
    if (!Inside(position, mAreaBox[i])) {
      if (kind == EVENT_AREA_FOG && (mInside & bit) != 0) gFog.mEnabled = 0;
      mInside &= ~bit;
      continue;
    }
    // These actions run once on entry, since the bit is set only at the end of the loop body. The
    // switch below runs on every update spent inside.
    if ((mInside & bit) == 0) {
      if (kind == EVENT_AREA_SCREEN_EFFECT) {
        if (CSceneGameMain* scene = Scene()) scene->SetEffectSet(record[8]);
      } else if (kind == EVENT_AREA_FOG) {
        gFog.Set(ReadF32LE(record + 16), ReadF32LE(record + 12), ReadF32LE(record + 20), ReadF32LE(record + 24), record[28],
                 record[29], record[30]);
        gFog.mEnabled = 1;
      } else if (kind == EVENT_AREA_REWARD) {
        // One timer serves all reward areas, so entering any of them starts the wait again.
        mStayTimer = 0.0f;
      }
    }
    switch (kind) {
      case EVENT_AREA_FLAG:
        // A value outside the 32 area flags sets nothing.
        if (KernelAssert(0 <= value && value < EVENT_DATA_MAX, "0 <= b && b < EVENT_DATA_MAX", kSource, __LINE__)) {
          mpEventMission->SetAreaFlag(value);
          mAreaFired = 1;
        }
        break;
      case EVENT_AREA_MESSAGE:
        if (pressed()) {
          // Dropped: a missing text leaves the window idle, and the message state returns to play at once.
          (void)gMessage.Start(value);
          if (CSceneGameMain* scene = Scene()) scene->RequestMessage();
          // The pressed check already proved that the player exists.
          player->UseInteract();
        }
        break;
      case EVENT_AREA_SHOP:
        if (pressed()) {
          if (CSceneGameMain* scene = Scene()) scene->RequestCustomize(0);
          player->UseInteract();
        }
        break;
      case EVENT_AREA_PLAYER_INDEX:
        // The player receives the area's index in the table, not the value from its record.
        if (player != nullptr) player->SetEventAreaNo(i);
        break;
      case EVENT_AREA_SECRET_MISSION:
        if (pressed()) {
          mpEventMission->GoSecretMission(value);
          player->UseInteract();
        }
        break;
      case EVENT_AREA_REWARD:
        // The wait counts at the frame-rate compensated rate and needs an unbroken stay, because a
        // new entry resets it.
        mStayTimer += gWorkRate.GetRate(WORK_RATE_MASK_DEFAULT);
        if (mStayTimer >= EVENT_AREA_REWARD_FRAMES) {
          const int index = GetStageIndex(mpEventMission->GetRoomNo());
          // A stage without an index, or one already visited, pays nothing, and the area is
          // switched off. After a payment the area stays on until a later update finds the spot
          // visited.
          if (index < 0 || mpEventMission->IsSpotVisited(index)) {
            mDisabled |= bit;
          } else {
            PayReward(record);
            mpEventMission->AddSpot(index);
          }
        }
        break;
      default:
        break;
    }
    mInside |= bit;
  }
}

void CEvent::PayReward(const uint8_t* record) {
  FVECTOR at;
  if (!GameGetPlayerPosition(&at)) return;
  // The reward appears 400 units above the player's position.
  at.y += 400.0f;
  const int kind = record[9];
  const int amount = ReadU16LE(record + 10);
  // The kind decides what the amount means: for 0 it is a quantity of orbs, for 10 to 15 the
  // number of items scattered one by one, and for 5 to 9 and 16 to 19 a value passed on to a
  // single item. Only the low byte is used there, so 300 would become 44. Other kinds pay nothing.
  if (kind == 0) {
    ItemDropOrbsEx(amount, &at, 100.0f, true);
  } else if ((kind >= 5 && kind <= 9) || (kind >= 16 && kind <= 19)) {
    ItemCreateOnce(kind, amount & 0xFF, &at, true);
  } else if (kind >= 10 && kind <= 15) {
    for (int i = 0; i < amount; ++i) ItemDropScatterRange(kind, &at, 100.0f, 25.0f);
  }
}

// ---- Seals, destinations, added doors, area switches ----
void CEvent::BindSeal(int door, CStageSetSeal* seal, int flag, int sealType) {
  // The door must already exist, so the text is parsed or AddDoor called before this.
  if (!KernelAssert(door >= 0 && door < mDoorEventNum, "DoorNo < mDoorEventNum", kSource, __LINE__)) return;
  SDoorEvent& d = mDoor[door];
  d.seal = seal;
  d.sealFlag = flag;
  d.sealType = static_cast<uint8_t>(sealType);
  // A flag that is already set means the door was sealed earlier, so the seal is put back at once.
  // A negative flag means the state is not recorded.
  if (flag >= 0 && mpEventMission != nullptr && mpEventMission->IsFlag(flag)) {
    d.sealed = 1;
    if (seal != nullptr) seal->SealOn(0, sealType);
  }
}

void CEvent::SealDoor(int door, int arg) {
  if (!KernelAssert(door >= 0 && door < mDoorEventNum, "DoorNo < mDoorEventNum", kSource, __LINE__)) return;
  SDoorEvent& d = mDoor[door];
  // Only an active, open door can be sealed, so a repeated call does not start the seal again.
  if (d.active == 0 || d.sealed != 0) return;
  d.sealed = 1;
  if (d.sealFlag >= 0 && mpEventMission != nullptr) mpEventMission->SetFlag(d.sealFlag);
  if (d.seal != nullptr) d.seal->SealOn(arg, d.sealType);
}

void CEvent::UnsealDoor(int door, int arg) {
  if (!KernelAssert(door >= 0 && door < mDoorEventNum, "DoorNo < mDoorEventNum", kSource, __LINE__)) return;
  SDoorEvent& d = mDoor[door];
  if (d.active == 0 || d.sealed == 0) return;
  d.sealed = 0;
  // The flag has to be cleared along with the sealed state, because UpdateDoors tests both and
  // would keep the door closed.
  if (d.sealFlag >= 0 && mpEventMission != nullptr) mpEventMission->ClearFlag(d.sealFlag);
  if (d.seal != nullptr) d.seal->SealOff(arg);
}

// With demo set, nextRoom is used as a demo number instead of a room. The values are narrowed to 8
// and 16 bits when stored.
void CEvent::SetDoorDest(int door, int demo, int nextRoom, int nextPos) {
  if (!KernelAssert(door >= 0 && door < mDoorEventNum, "DoorNo < mDoorEventNum", kSource, __LINE__)) return;
  mDoor[door].demo = static_cast<uint8_t>(demo);
  mDoor[door].nextRoom = static_cast<int16_t>(nextRoom);
  mDoor[door].nextPos = static_cast<uint8_t>(nextPos);
}

// Adds a door behind those from the text, opening without a button. It has to come after Init,
// whose parsing clears all doors. Both boxes are copied and must not be null; false means the
// table is full.
bool CEvent::AddDoor(const SQuadPrism* boxIn, const SQuadPrism* boxLoad, int nextRoom, int nextPos, int mapA, int mapB) {
  if (!KernelAssert(mDoorEventNum < DOOR_EVENT_MAX, "mDoorEventNum < DOOR_EVENT_MAX", kSource, __LINE__)) return false;
  SDoorEvent& d = mDoor[mDoorEventNum];
  d = SDoorEvent{};
  d.no = static_cast<uint8_t>(mDoorEventNum);
  d.active = 1;
  d.btnType = 1;
  d.boxIn = *boxIn;
  d.boxLoad = *boxLoad;
  d.nextRoom = static_cast<int16_t>(nextRoom);
  d.nextPos = static_cast<uint8_t>(nextPos);
  d.mapModel[0] = static_cast<uint8_t>(mapA);
  d.mapModel[1] = static_cast<uint8_t>(mapB);
  ++mDoorEventNum;
  return true;
}

void CEvent::SetAreaEnable(int area, bool on) {
  if (!KernelAssert(area >= 0 && area < EVENT_DATA_MAX, "BoxNo < EVENT_DATA_MAX", kSource, __LINE__)) return;
  if (on) {
    mDisabled &= ~(1u << area);
  } else {
    mDisabled |= 1u << area;
    // Forgetting that the player is inside makes a later enable count as a new entry, so the entry
    // actions run again even if the player never moved.
    mInside &= ~(1u << area);
  }
}
