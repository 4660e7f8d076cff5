#pragma once
// The room's data blocks that the game-main scene reads in place, and the room tables it keeps.
//
// Block header shared by the items of a room's config package (little-endian):
//   +0  4 bytes  not read
//   +4  u8       version
//   +6  u16      record count
//   +8  8 bytes  not read
//   +16 the records
//
// Start positions (config item 5, version 2): records of 20 bytes:
//   +0 u8 kind, +1 3 bytes not read, +4 f32 x, +8 f32 y, +12 f32 z, +16 f32 yaw in degrees.
//
// Light block (config item 1), 2,336 bytes:
//   +0  "LIG2"
//   +4  u16 x 3  ambient colour of search type 1; +10 u16 not read
//   +12 u16 x 3  ambient colour of search type 2; +18 u16 not read
//   +20 i32      default count; +24 f32 strength threshold; +28 4 bytes not read
//   +32 48 light records of 48 bytes (SLightBlock); record byte 3 is the light's enable byte.
#include <cstdint>

#include "high/model/CLightMgr.h"
#include "mw/MSE/MseGrm.h"

class GameTablesLine;

constexpr uint32_t ROOM_BLOCK_HEADER_BYTES = 16;

// A block's records as its header gives them, checked against the block's size.
struct SRoomBlock {
  const uint8_t* records = nullptr;
  uint32_t count = 0;
  uint8_t version = 0;
};
// False (and an empty view) for a null block, one shorter than its header, or a count whose records
// do not fit the size.
[[nodiscard]] bool ReadRoomBlock(const void* data, uint32_t size, uint32_t recordSize, SRoomBlock* out);

constexpr uint8_t STARTPOS_DATA_VERSION = 2;
constexpr uint32_t STARTPOS_RECORD_BYTES = 20;

struct SStartPos {
  uint8_t kind;
  FVECTOR position;  // w 1
  float yawDegrees;
};

// The room's start positions.
class CStartPosData {
 public:
  // Binds config item 5; false (nothing bound) when the header, version or count is bad.
  bool Bind(const void* data, uint32_t size);
  void Clear() { mBlock = SRoomBlock{}; }
  int Count() const { return static_cast<int>(mBlock.count); }
  // Entry n; false when there is none.
  bool Get(int n, SStartPos* out) const;

 private:
  SRoomBlock mBlock;
};

constexpr uint32_t LIGHT_DATA_BYTES = 2336;
constexpr int LIGHT_DATA_NUM = 48;
constexpr uint32_t LIGHT_DATA_HEADER_BYTES = 32;
constexpr uint32_t LIGHT_DATA_RECORD_BYTES = 48;
constexpr int LIGHT_ENABLE_BYTE = 3;
static_assert(LIGHT_DATA_HEADER_BYTES + LIGHT_DATA_NUM * LIGHT_DATA_RECORD_BYTES == LIGHT_DATA_BYTES);
static_assert(sizeof(SLightBlock) == LIGHT_DATA_RECORD_BYTES);

// One 48-byte light record of a light block.
SLightBlock ReadLightRecord(const uint8_t* record);

// The room's static lights: the light block and a light node bound to each of its records.
class CStaticLightSet {
 public:
  // Takes the light block; false (no static lights) unless it is 2,336 bytes headed "LIG2".
  [[nodiscard]] bool Load(const void* data, uint32_t size);
  void Clear() { mLoaded = false; }
  bool IsLoaded() const { return mLoaded; }
  // Empties the manager's own light chain and adds the enabled lights; the manager takes the
  // block's two ambient colours (w 0), default count and threshold. Nothing but the emptying
  // without a loaded block.
  void Apply(CLightMgr* manager);
  // The enable byte of light i (0..47), and the chain rebuilt to match.
  void SetEnable(int light, uint8_t value, CLightMgr* manager);
  const SLightBlock& GetLight(int i) const { return mBlock[i]; }

 private:
  void Link(CLightMgr* manager);

  bool mLoaded = false;
  uint16_t mAmbient[2][3] = {};
  int32_t mDefaultCount = 0;
  float mThreshold = 0.0f;
  SLightBlock mBlock[LIGHT_DATA_NUM] = {};
  CLight mLight[LIGHT_DATA_NUM];
};

// The sound memory map a room uses; -1 keeps the current one. `enemySounds`: the room's config
// package holds its enemy sound data (item 9).
int ChooseSoundMap(int room, bool enemySounds);

// The room's sound effect setting: the [room-effects] record of the game tables, else the default
// setting (logged once).
MseEffectMode GetRoomEffectMode(int room);
// The default setting, also restored when a room ends.
constexpr MseEffectMode ROOM_EFFECT_DEFAULT = {0, 0, 0};
// [room-effects]: "room core mode depth" (room 0..999, core 0..1, mode 0..9, depth 0..32767).
bool RoomEffectParseLine(const GameTablesLine& line);
void RoomEffectReset();
