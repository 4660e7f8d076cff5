/*
 * Decodes room data from raw little-endian bytes and answers which sound map and effect setting a
 * room uses. Start positions are read in place: CStartPosData keeps a pointer into the buffer
 * given to Bind, which must outlive it. Static lights are copied instead: Load fills the set,
 * Apply hands it to a light manager, and SetEnable changes one light and rebuilds the manager's
 * list. Effect settings come from the game tables through RoomEffectParseLine and stay in
 * gRoomEffects until RoomEffectReset.
 */
#include "game/event/RoomData.h"

#include <cstdio>
#include <cstring>

#include "game/core/GameTables.h"
#include "low/KernelAssert.h"
#include "low/KernelStep.h"
#include "low/LittleEndian.h"
#include "win32/WinDebugLog.h"

namespace {

constexpr const char* kSource = "game/RoomData";

// ---- Sound maps ----
constexpr int16_t kMap2Rooms[] = {105, 109, 113, 135, 146, 202, 205, 207, 212,
                                  224, 227, 303, 307, 308, 311, 404, 405, 603};
constexpr int16_t kMap3Rooms[] = {302, 419, 440};
constexpr int16_t kMap4Rooms[] = {421, 446};
constexpr int16_t kKeepMapRooms[] = {216, 608};

template <size_t N>
bool Contains(const int16_t (&rooms)[N], int room) {
  for (int16_t r : rooms) {
    if (r == room) return true;
  }
  return false;
}

// ---- Room effect settings: rooms 0..999 by area and room within it ----
constexpr int kEffectAreas = 10;
struct RoomEffects {
  MseEffectMode mode[kEffectAreas][100] = {};
  // Tells a record whose values are all zero from a room without a record.
  bool given[kEffectAreas][100] = {};
  bool noted = false;
};
RoomEffects gRoomEffects;

}  // namespace

// Reads up to byte 47, so the caller must have checked the size. The colour words lie at 36, 38
// and 40, and the three words at 42, 44 and 46 are carried along.
SLightBlock ReadLightRecord(const uint8_t* p) {
  SLightBlock light{};
  light.type = p[0];
  light.negative = p[1];
  light.directional = p[2];
  light.unused0 = p[LIGHT_ENABLE_BYTE];
  std::memcpy(light.unused1, p + 4, sizeof light.unused1);
  for (int i = 0; i < 3; ++i) light.position[i] = ReadF32LE(p + 16 + 4 * i);
  light.attenuation = ReadF32LE(p + 28);
  light.selection = ReadF32LE(p + 32);
  for (int i = 0; i < 3; ++i) {
    light.color[i] = ReadU16LE(p + 36 + 2 * i);
    light.unused2[i] = ReadU16LE(p + 42 + 2 * i);
  }
  return light;
}

bool ReadRoomBlock(const void* data, uint32_t size, uint32_t recordSize, SRoomBlock* out) {
  *out = SRoomBlock{};
  if (data == nullptr || size < ROOM_BLOCK_HEADER_BYTES) return false;
  const auto* bytes = static_cast<const uint8_t*>(data);
  const uint32_t count = ReadU16LE(bytes + 6);
  // The product is formed in 64 bits because a large record size times up to 65535 records could
  // wrap in 32. A count of 0 passes here; CStartPosData::Bind refuses it.
  if (static_cast<uint64_t>(recordSize) * count > size - ROOM_BLOCK_HEADER_BYTES) return false;
  out->records = bytes + ROOM_BLOCK_HEADER_BYTES;
  out->count = count;
  out->version = bytes[4];
  return true;
}

// ---- Start positions ----
bool CStartPosData::Bind(const void* data, uint32_t size) {
  SRoomBlock block;
  const bool read = ReadRoomBlock(data, size, STARTPOS_RECORD_BYTES, &block);
  const bool valid = read && block.version == STARTPOS_DATA_VERSION && block.count > 0;
  // Skipped when the header could not be read, so a short buffer is not reported as a wrong
  // version; the second assert reports every failure.
  KernelAssert(!read || block.version == STARTPOS_DATA_VERSION, "mpPosHeader->Version == STARTPOS_DATA_VERSION",
               kSource, __LINE__);
  KernelAssert(valid, "mpPosHeader->DataNum > 0", kSource, __LINE__);
  // A failed Bind also drops the block bound before, so old positions are not served for new data.
  mBlock = valid ? block : SRoomBlock{};
  return valid;
}

bool CStartPosData::Get(int n, SStartPos* out) const {
  if (n < 0 || n >= Count()) return false;
  const uint8_t* p = mBlock.records + STARTPOS_RECORD_BYTES * static_cast<uint32_t>(n);
  out->kind = p[0];
  out->position = FVECTOR{ReadF32LE(p + 4), ReadF32LE(p + 8), ReadF32LE(p + 12), 1.0f};
  out->yawDegrees = ReadF32LE(p + 16);
  return true;
}

// ---- Static lights ----
bool CStaticLightSet::Load(const void* data, uint32_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  mLoaded = false;
  if (!KernelAssert(bytes != nullptr && size >= LIGHT_DATA_BYTES, "size >= sizeof(mData)", kSource, __LINE__)) {
    return false;
  }
  if (!KernelAssert(std::memcmp(bytes, "LIG2", 4) == 0, "strncmp((char*)&mData.Header[0], \"LIG2\", 4) == 0",
                    kSource, __LINE__)) {
    return false;
  }
  // The two ambient colours start 8 bytes apart but use 6 each: bytes 4..9 and 12..17.
  for (int c = 0; c < 2; ++c) {
    for (int i = 0; i < 3; ++i) mAmbient[c][i] = ReadU16LE(bytes + 4 + 8 * c + 2 * i);
  }
  mDefaultCount = ReadI32LE(bytes + 20);
  mThreshold = ReadF32LE(bytes + 24);
  for (int i = 0; i < LIGHT_DATA_NUM; ++i) {
    mBlock[i] = ReadLightRecord(bytes + LIGHT_DATA_HEADER_BYTES + LIGHT_DATA_RECORD_BYTES * i);
    // The light refers to this set's own block, so a later SetEnable shows through it, and a
    // memberwise copy of the set would still point at the source's blocks.
    mLight[i].mpData = &mBlock[i];
  }
  mLoaded = true;
  return true;
}

void CStaticLightSet::Link(CLightMgr* manager) {
  // Emptied before the mLoaded test, so a set whose Load failed leaves the manager without lights.
  // Apply then keeps the manager's former ambient colours, default count and threshold.
  manager->mLights.RemoveAll();
  if (!mLoaded) return;
  for (int i = 0; i < LIGHT_DATA_NUM; ++i) {
    if (mBlock[i].unused0 != 0) manager->mLights.AddTail(&mLight[i]);
  }
}

void CStaticLightSet::Apply(CLightMgr* manager) {
  KernelStep("CStaticLightSet::Apply");
  Link(manager);
  if (!mLoaded) return;
  for (int c = 0; c < 2; ++c) {
    manager->mAmbient[c] = FVECTOR{static_cast<float>(mAmbient[c][0]), static_cast<float>(mAmbient[c][1]),
                                   static_cast<float>(mAmbient[c][2]), 0.0f};
  }
  manager->mDefaultCount = mDefaultCount;
  manager->mThreshold = mThreshold;
}

void CStaticLightSet::SetEnable(int light, uint8_t value, CLightMgr* manager) {
  if (!KernelAssert(light >= 0 && light < LIGHT_DATA_NUM, "no < LIGHT_DATA_NUM", kSource, __LINE__)) return;
  mBlock[light].unused0 = value;
  // Rebuilding the whole list keeps the lights in index order, whichever one was switched.
  Link(manager);
}

// ---- Room tables ----
int ChooseSoundMap(int room, bool enemySounds) {
  // The room lists come before enemySounds: room 105 gives 2 either way, while room 106, which is
  // in no list, gives 1 without enemy sounds and -1 with them.
  if (Contains(kMap2Rooms, room)) return 2;
  if (Contains(kMap3Rooms, room)) return 3;
  if (Contains(kMap4Rooms, room)) return 4;
  if (Contains(kKeepMapRooms, room) || enemySounds) return -1;
  return 1;
}

MseEffectMode GetRoomEffectMode(int room) {
  GameTablesRead();
  const int area = room / 100;
  // Room 419 is area 4, entry 19. The room >= 0 test is needed because -5 / 100 is 0, which would
  // pass the area test and then index with -5.
  if (room >= 0 && area < kEffectAreas && gRoomEffects.given[area][room % 100]) {
    return gRoomEffects.mode[area][room % 100];
  }
  // Just the first room found without a record is logged; later ones get the default silently
  // until a reset.
  if (!gRoomEffects.noted) {
    gRoomEffects.noted = true;
    char line[128];
    std::snprintf(line, sizeof line, "room %d has no [room-effects] record in %s: the default sound setting is used",
                  room, GAME_TABLES_FILE);
    WinDebugLog(line);
  }
  return ROOM_EFFECT_DEFAULT;
}

bool RoomEffectParseLine(const GameTablesLine& line) {
  int32_t room = 0;
  int32_t core = 0;
  int32_t mode = 0;
  int32_t depth = 0;
  if (line.Count() != 4 || !line.Int(0, 0, kEffectAreas * 100 - 1, &room) || !line.Int(1, 0, 1, &core) ||
      !line.Int(2, 0, 255, &mode) || !line.Int(3, 0, INT16_MAX, &depth)) {
    return false;
  }
  // Reached only when all four fields are in range, so a bad line changes nothing. A second line
  // for the same room replaces the first.
  gRoomEffects.mode[room / 100][room % 100] = MseEffectMode{core, mode, depth};
  gRoomEffects.given[room / 100][room % 100] = true;
  return true;
}

void RoomEffectReset() { gRoomEffects = RoomEffects{}; }
