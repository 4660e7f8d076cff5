#pragma once
// The room event object: the room's doors (read from the door text of the room's config
// package) and its event areas (a table of 128-byte records). Each main-state frame it tests
// the player against both: doors lead to the next room or cutscene and preload it; areas set
// the script's area flags, switch fog and screen effects, show messages, open the shop, start
// secret missions and pay one-time rewards.
//
// Area table, little-endian: +6 i16 area count (at most 32, and no more records than the
// bytes hold), +16 + 128 x i the records:
//   +0 i32 value (kind 0: area flag 0..31; kind 3: message; kind 7: secret mission)
//   +4 u8 kind 0..7; +8 u8 kind 1: screen-effect set; +9 u8 kind 4: reward kind;
//   +10 u16 kind 4: reward amount; +12 f32 fog maximum, +16 minimum, +20 near, +24 far,
//   +28 u8 x 3 fog colour (kind 2); +32 the area prism: four corners (x, y, z, w floats)
//   around the base, then the height (float).
#include <cstdint>

#include "high/collision/CCollisionCalc.h"

class CEventMission;
class CStageSetSeal;

constexpr int DOOR_EVENT_MAX = 12;
constexpr uint32_t EVENT_AREA_HEADER = 16;
constexpr uint32_t EVENT_AREA_RECORD = 128;

enum : uint8_t {
  EVENT_AREA_FLAG = 0,
  EVENT_AREA_SCREEN_EFFECT = 1,
  EVENT_AREA_FOG = 2,
  EVENT_AREA_MESSAGE = 3,
  EVENT_AREA_REWARD = 4,
  EVENT_AREA_SHOP = 5,
  EVENT_AREA_PLAYER_INDEX = 6,
  EVENT_AREA_SECRET_MISSION = 7,
};

// Frames a player stands in a reward area before it pays.
constexpr float EVENT_AREA_REWARD_FRAMES = 30.0f;

struct SDoorEvent {
  uint8_t no = 0;
  uint8_t active = 0;
  uint8_t mapModel[2] = {};
  uint8_t mapLink[2] = {};
  uint8_t btnType = 0;   // 0 BtnOn: the interact button inside the entry area; 1 BtnOff
  uint8_t fadeType = 1;
  SQuadPrism boxIn{};
  SQuadPrism boxLoad{};
  uint8_t demo = 0;      // the door leads to a cutscene
  int16_t nextRoom = 0;  // room or cutscene
  uint8_t nextPos = 0;
  uint8_t inLoad = 0;    // inside the load area last frame
  CStageSetSeal* seal = nullptr;
  uint8_t sealType = 0;
  uint8_t sealed = 0;
  int32_t sealFlag = -1;
};

class CEventDoor {
 public:
  void EnableDoor(int door);
  void DisableDoor(int door);
  int GetDoorNum() const { return mDoorEventNum; }
  const SDoorEvent* GetDoor(int door) const { return door >= 0 && door < mDoorEventNum ? &mDoor[door] : nullptr; }
  // The active doors in order; null at the end.
  const SDoorEvent* BeginDoorIterate();
  const SDoorEvent* NextDoor();

 protected:
  int16_t mDoorEventNum = 0;
  int16_t mDoorIterator = 0;
  SDoorEvent mDoor[DOOR_EVENT_MAX];
};

class CEvent : public CEventDoor {
 public:
  // The door text (size bytes, no terminator needed), the area table (size bytes; null: none).
  void Init(const char* doorText, uint32_t doorTextSize, const uint8_t* areaTable, uint32_t areaSize, int currentDoor);
  void Update();
  // The frame with the player at the position.
  void UpdateAt(const FVECTOR& position);
  void ParseDoorEvent(const char* text, uint32_t size);

  void BindSeal(int door, CStageSetSeal* seal, int flag, int sealType);
  void SealDoor(int door, int arg);
  void UnsealDoor(int door, int arg);
  void SetDoorDest(int door, int demo, int nextRoom, int nextPos);
  // Appends a door (button type BtnOff, fade 1) numbered by the count; false when full.
  bool AddDoor(const SQuadPrism* boxIn, const SQuadPrism* boxLoad, int nextRoom, int nextPos, int mapA, int mapB);
  void SetAreaEnable(int area, bool on);

  int GetAreaNum() const { return mAreaNum; }
  uint32_t GetInsideBits() const { return mInside; }
  uint32_t GetDisabledBits() const { return mDisabled; }
  uint8_t IsAreaFired() const { return mAreaFired; }

  CEventMission* mpEventMission = nullptr;

 private:
  void UpdateDoors(const FVECTOR& position);
  void UpdateAreas(const FVECTOR& position);
  void PayReward(const uint8_t* record);

  const uint8_t* mpAreaTable = nullptr;
  int mAreaNum = 0;
  SQuadPrism mAreaBox[32]{};
  uint32_t mInside = 0;
  uint32_t mDisabled = 0;
  uint8_t mAreaFired = 0;
  float mStayTimer = 0.0f;
};
