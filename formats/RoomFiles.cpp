/*
 * Turns room descriptions into package bytes and joins them, with extra files, into one pack. The
 * block builders make single items, which a caller stores in a RoomFiles; the two package
 * functions then set such items at fixed positions, because an item is found by its index.
 * GamePackBytes builds the packages of each room, files them by number and hands them to a
 * PackWriter in number order.
 */
#include "formats/PackageWriter.h"
#include "formats/RoomFiles.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

#include "game/core/GameFileId.h"
#include "game/event/RoomData.h"
#include "low/LittleEndian.h"
#include "formats/CameraAreaWriter.h"
#include "formats/DemoPackageWriter.h"
#include "formats/PackWriter.h"
#include "formats/SoundWriter.h"

namespace formats {

namespace {

// A block with the shared header (version at 4, count at 6) and no record.
std::vector<uint8_t> EmptyBlock() { return std::vector<uint8_t>(ROOM_BLOCK_HEADER_BYTES, 0); }

// Camera-area data of version 1.0 without areas.
std::vector<uint8_t> CameraAreas() {
  std::vector<uint8_t> block = EmptyBlock();
  block[4] = 1;
  return block;
}

}  // namespace

std::vector<uint8_t> StartPositionBlock(const std::vector<StartPosition>& entries, uint8_t version) {
  std::vector<uint8_t> block(ROOM_BLOCK_HEADER_BYTES + STARTPOS_RECORD_BYTES * entries.size(), 0);
  block[4] = version;
  WriteU16LE(&block[6], static_cast<uint16_t>(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    // Bytes 1 to 3 of a record stay zero; the floats start at 4.
    uint8_t* p = &block[ROOM_BLOCK_HEADER_BYTES + STARTPOS_RECORD_BYTES * i];
    p[0] = entries[i].kind;
    WriteF32LE(p + 4, entries[i].x);
    WriteF32LE(p + 8, entries[i].y);
    WriteF32LE(p + 12, entries[i].z);
    WriteF32LE(p + 16, entries[i].yawDegrees);
  }
  return block;
}

std::vector<uint8_t> MiniDemoBlock(const std::array<float, 3>& from, const std::array<float, 3>& to, int frames) {
  MiniDemoFlight flight;
  flight.eye = {from, to};
  // The target and the fov are equal at both ends, so only the eye moves.
  flight.target = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
  flight.fov = {0.8f, 0.8f};
  flight.frames = frames;
  return WriteMiniDemo({flight});
}

std::vector<uint8_t> LightBlock(const std::vector<int>& enabled) {
  std::vector<uint8_t> block(LIGHT_DATA_BYTES, 0);
  std::memcpy(block.data(), "LIG2", 4);
  for (int light : enabled) {
    // The offset isn't checked, so a light number must lie within the block's records; naming a
    // light twice just sets the same byte again.
    block[LIGHT_DATA_HEADER_BYTES + LIGHT_DATA_RECORD_BYTES * static_cast<size_t>(light) + LIGHT_ENABLE_BYTE] = 1;
  }
  return block;
}

// The order of the list is the item numbering. Lights, screen effects and start positions go in as
// they are, so an empty one becomes a present item of size 0, while the other empty blocks are
// replaced by a bare header.
std::vector<uint8_t> ConfigPackage(const RoomFiles& room) {
  std::vector<std::vector<uint8_t>> items = {
      std::vector<uint8_t>(room.doorText.begin(), room.doorText.end()),
      room.lights,
      room.screenEffects,
      room.cameraAreas.empty() ? CameraAreas() : room.cameraAreas,
      room.eventAreas.empty() ? EmptyBlock() : room.eventAreas,
      room.startPositions,
      room.itemSet.empty() ? EmptyBlock() : room.itemSet,
      EmptyBlock(),  // stage effects
      room.miniDemo.empty() ? EmptyBlock() : room.miniDemo,
  };
  // Written enemy sets win over the flag. With neither, the package ends at item 8 and its count
  // is 9 instead of 10.
  if (!room.enemySetBlock.empty()) {
    items.push_back(room.enemySetBlock);
  } else if (room.enemySets) {
    items.push_back(EmptyBlock());
  }
  return WritePackage(items);
}

std::vector<uint8_t> StagePackage(const RoomFiles& room) {
  const auto item = [](const std::vector<uint8_t>& bytes) -> std::optional<std::vector<uint8_t>> {
    if (bytes.empty()) return std::nullopt;
    return bytes;
  };
  // The set text and the player data bypass the lambda and are present even when empty: an empty
  // text is still its NUL.
  return WriteDataPackage({std::vector<uint8_t>(16, 0), item(room.stageTextures), item(room.stageModel),
                           item(room.stageGrid), TextBytes(room.setText), item(room.setModels),
                           item(room.secondGrid), room.stagePlayerData});
}

std::vector<uint8_t> GamePackBytes(const std::vector<RoomFiles>& rooms,
                                   const std::vector<std::pair<int, std::vector<uint8_t>>>& files) {
  // The first of two extra files with one number is kept, but a room's package replaces an extra
  // file at its number.
  std::map<int, std::vector<uint8_t>> entries(files.begin(), files.end());
  std::vector<int> missing;
  for (const RoomFiles& room : rooms) {
    // The descriptor is dereferenced unchecked, so each room number must have one for all three
    // files.
    const int config = GetRoomFileDesc(room.room, ROOM_FILE_CONFIG)->fileNo;
    entries[config] = ConfigPackage(room);
    const int stage = GetRoomFileDesc(room.room, ROOM_FILE_STAGE)->fileNo;
    const int third = GetRoomFileDesc(room.room, ROOM_FILE_THIRD)->fileNo;
    entries[stage] = StagePackage(room);
    entries[third] = room.thirdPackage.empty() ? WritePackage({{0}, {0}}) : room.thirdPackage;
    // The package stays in the map even when it is to be unreadable, so that the pack has an index
    // entry to override.
    if (!room.withConfig) missing.push_back(config);
    if (!room.withStage) missing.push_back(stage);
    if (!room.withThird) missing.push_back(third);
  }
  const int last = entries.empty() ? 0 : entries.rbegin()->first;
  PackWriter pack;
  // Entries are numbered by the order they are added, so gaps must be filled: with files 2 and 5
  // alone, six entries are added and 0, 1, 3 and 4 are empty.
  for (int number = 0; number <= last; ++number) {
    const auto it = entries.find(number);
    pack.AddEntry(it != entries.end() ? it->second : std::vector<uint8_t>{});
  }
  // A missing file's index entry points past the pack's end: its read fails.
  for (int number : missing) pack.OverrideIndex(number, 0x7fffff00u, 16);
  return pack.Build();
}


}  // namespace formats
