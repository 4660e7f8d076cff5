/*
 * Builds binary room blocks in memory, byte by byte, and checks that the room data readers accept
 * well-formed ones and refuse damaged ones with a report. The start-position and light builders
 * produce blocks that the tests then vary in version, count, size or tag. Lights take two steps:
 * Load reads the block, then Apply hands the enabled lights and colours to a CLightMgr. The last
 * two tests cover the choice of sound map by room and the room effects read from the game tables.
 */
#include "game/event/RoomData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/core/GameTables.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/TempInstall.h"
#include "win32/WinDebugLog.h"

namespace {

// Copies the value in the machine's own byte order. The offset is not checked, so the block must
// already be large enough.
void PutU16(std::vector<uint8_t>* b, size_t at, uint16_t v) { std::memcpy(b->data() + at, &v, 2); }
void PutF32(std::vector<uint8_t>* b, size_t at, float v) { std::memcpy(b->data() + at, &v, 4); }

// A start-position block: version, count, and the records that are really there.
std::vector<uint8_t> StartBlock(uint8_t version, uint16_t count, int records) {
  // A 16-byte header followed by 20-byte records. The size follows records while the header stores
  // count, so a test can make the two disagree.
  std::vector<uint8_t> block(16 + 20 * static_cast<size_t>(records), 0);
  block[4] = version;
  PutU16(&block, 6, count);
  for (int i = 0; i < records; ++i) {
    const size_t at = 16 + 20 * static_cast<size_t>(i);
    // Kind and x grow with the index, which lets a test tell records apart: record 1 has kind 2
    // and x 200.
    block[at] = static_cast<uint8_t>(i + 1);
    PutF32(&block, at + 4, 100.0f * static_cast<float>(i + 1));
    PutF32(&block, at + 8, -5.0f);
    PutF32(&block, at + 12, 7.0f);
    PutF32(&block, at + 16, 90.0f);
  }
  return block;
}

TEST(RoomData, StartPositionsNeedVersionTwoAndEntriesInsideTheBlock) {
  struct Case {
    const char* name;
    uint8_t version;
    uint16_t count;
    int records;
    int expected;  // entries bound, 0 refused
  } cases[] = {
      {"two entries", 2, 2, 2, 2},
      {"another version", 1, 2, 2, 0},
      {"no entry", 2, 0, 0, 0},
      {"count beyond the block", 2, 3, 2, 0},
  };
  for (const Case& c : cases) {
    // A new recorder for each case keeps one case's reports from counting in the next.
    AssertRecorder asserts;
    // In the last case the block has 16 + 2 * 20 = 56 bytes, but three entries need 76. The whole
    // block is refused, not cut down to the two entries that fit.
    const std::vector<uint8_t> block = StartBlock(c.version, c.count, c.records);
    CStartPosData data;
    EXPECT_EQ(data.Bind(block.data(), static_cast<uint32_t>(block.size())), c.expected > 0) << c.name;
    EXPECT_EQ(data.Count(), c.expected) << c.name;
    EXPECT_EQ(asserts.reports.empty(), c.expected > 0) << c.name;
  }
  const std::vector<uint8_t> block = StartBlock(2, 2, 2);
  CStartPosData data;
  ASSERT_TRUE(data.Bind(block.data(), static_cast<uint32_t>(block.size())));
  SStartPos entry{};
  ASSERT_TRUE(data.Get(1, &entry));
  EXPECT_EQ(entry.kind, 2);
  EXPECT_FLOAT_EQ(entry.position.x, 200.0f);
  EXPECT_FLOAT_EQ(entry.position.y, -5.0f);
  EXPECT_FLOAT_EQ(entry.position.z, 7.0f);
  // The record stores only x, y, z and the yaw, so the w of 1 is supplied by Get.
  EXPECT_FLOAT_EQ(entry.position.w, 1.0f);
  EXPECT_FLOAT_EQ(entry.yawDegrees, 90.0f);
  EXPECT_FALSE(data.Get(2, &entry));
  EXPECT_FALSE(data.Get(-1, &entry));
  // A block shorter than its header holds nothing.
  SRoomBlock view;
  // The header takes 16 bytes, so 15 is the largest size that must fail.
  EXPECT_FALSE(ReadRoomBlock(block.data(), 15, 20, &view));
  EXPECT_EQ(view.records, nullptr);
}

// A light block: "LIG2", the two ambient colours, default count 3, threshold 0.25, lights 0 and 47
// enabled.
std::vector<uint8_t> LightBlock() {
  // The size is 32 + 48 * 48 = 2336: a 32-byte header and 48 lights of 48 bytes each, so index 47
  // is the last.
  std::vector<uint8_t> block(2336, 0);
  std::memcpy(block.data(), "LIG2", 4);
  const uint16_t colours[2][3] = {{10, 20, 30}, {40, 50, 60}};
  for (int c = 0; c < 2; ++c) {
    // Each colour takes 8 bytes although only three 16-bit values are written, so the second
    // colour starts at 12.
    for (int i = 0; i < 3; ++i) PutU16(&block, 4 + 8 * static_cast<size_t>(c) + 2 * static_cast<size_t>(i), colours[c][i]);
  }
  const int32_t count = 3;
  std::memcpy(block.data() + 20, &count, 4);
  PutF32(&block, 24, 0.25f);
  for (int light : {0, 47}) {
    const size_t at = 32 + 48 * static_cast<size_t>(light);
    block[at + 3] = 1;
    // The light's own index is stored as its x position, so a linked light can be recognised
    // later.
    PutF32(&block, at + 16, static_cast<float>(light));
    PutU16(&block, at + 36, 200);
  }
  return block;
}

int ChainLength(const CChain& chain) {
  int n = 0;
  for (const CChainNode* node = chain.GetHead(); node != nullptr; node = node->GetNext()) ++n;
  return n;
}

TEST(RoomData, LightBlockGivesTheEnabledLightsAndTheColoursAsFloats) {
  const std::vector<uint8_t> block = LightBlock();
  CStaticLightSet lights;
  CLightMgr manager;
  ASSERT_TRUE(lights.Load(block.data(), static_cast<uint32_t>(block.size())));
  lights.Apply(&manager);
  // Only the two enabled lights out of 48 are linked.
  EXPECT_EQ(ChainLength(manager.mLights), 2);
  const FVECTOR expected[2] = {{10.0f, 20.0f, 30.0f, 0.0f}, {40.0f, 50.0f, 60.0f, 0.0f}};
  for (int c = 0; c < 2; ++c) {
    EXPECT_FLOAT_EQ(manager.mAmbient[c].x, expected[c].x) << c;
    EXPECT_FLOAT_EQ(manager.mAmbient[c].y, expected[c].y) << c;
    EXPECT_FLOAT_EQ(manager.mAmbient[c].z, expected[c].z) << c;
    EXPECT_FLOAT_EQ(manager.mAmbient[c].w, 0.0f) << c;
  }
  EXPECT_EQ(manager.mDefaultCount, 3);
  EXPECT_FLOAT_EQ(manager.mThreshold, 0.25f);
  const auto* last = static_cast<const CLight*>(manager.mLights.GetTail());
  EXPECT_FLOAT_EQ(last->mpData->position[0], 47.0f);
  EXPECT_EQ(last->mpData->color[0], 200);
  // Switching lights on and off relinks the chain in index order.
  lights.SetEnable(5, 1, &manager);
  lights.SetEnable(0, 0, &manager);
  EXPECT_EQ(ChainLength(manager.mLights), 2);
  // The node refers to the record held by the set itself, not to a copy, so the set must outlive
  // any use of the chain.
  EXPECT_EQ(static_cast<const CLight*>(manager.mLights.GetHead())->mpData, &lights.GetLight(5));
  AssertRecorder asserts;
  lights.SetEnable(48, 1, &manager);
  EXPECT_TRUE(asserts.Saw("no < LIGHT_DATA_NUM"));
}

TEST(RoomData, ABadLightBlockGivesNoStaticLights) {
  struct Case {
    const char* name;
    size_t size;
    const char* tag;
  } cases[] = {{"short", 2335, "LIG2"}, {"wrong header", 2336, "LIG1"}};
  for (const Case& c : cases) {
    std::vector<uint8_t> block = LightBlock();
    std::memcpy(block.data(), c.tag, 4);
    AssertRecorder asserts;
    CStaticLightSet lights;
    CLightMgr manager;
    CLight stale;
    manager.mLights.AddTail(&stale);
    // The vector keeps its full length and only the size passed in is short, so the size check is
    // tested without reading past the memory.
    EXPECT_FALSE(lights.Load(block.data(), static_cast<uint32_t>(c.size))) << c.name;
    // Apply has to drop the stale light even though Load failed. Otherwise lights linked earlier
    // would remain in the chain.
    lights.Apply(&manager);
    EXPECT_EQ(manager.mLights.GetHead(), nullptr) << c.name;
    EXPECT_FALSE(asserts.reports.empty()) << c.name;
  }
}

TEST(RoomData, SoundMapsByRoom) {
  const int map2[] = {105, 109, 113, 135, 146, 202, 205, 207, 212, 224, 227, 303, 307, 308, 311, 404, 405, 603};
  for (int room : map2) EXPECT_EQ(ChooseSoundMap(room, true), 2) << room;
  // The special rooms here and above keep their own map even with the second argument true, unlike
  // room 100 below.
  for (int room : {302, 419, 440}) EXPECT_EQ(ChooseSoundMap(room, true), 3) << room;
  for (int room : {421, 446}) EXPECT_EQ(ChooseSoundMap(room, false), 4) << room;
  for (int room : {216, 608}) EXPECT_EQ(ChooseSoundMap(room, false), -1) << room;
  EXPECT_EQ(ChooseSoundMap(100, false), 1);
  EXPECT_EQ(ChooseSoundMap(100, true), -1) << "enemy sound data keeps the map";
}

TEST(RoomData, RoomEffectsComeFromTheGameTablesElseTheDefaultLoggedOnce) {
  rigs::TempInstall install;
  // The columns are room, core, mode and depth. Room 999 is still accepted, while the row for 106
  // is refused for its core of 2.
  install.WriteText("data2/gametables.txt", "[room-effects]\n105 1 3 1200\n999 0 2 7\n106 2 0 0\n");
  GameTablesReset();
  // The log is emptied first so that the search at the end sees only messages from this test.
  WinDebugLogClear();
  const MseEffectMode given = GetRoomEffectMode(105);
  EXPECT_EQ(given.core, 1);
  EXPECT_EQ(given.mode, 3);
  EXPECT_EQ(given.depth, 1200);
  EXPECT_EQ(GetRoomEffectMode(999).mode, 2);
  EXPECT_EQ(GameTablesRefusedCount(), 1) << "core 2";
  // Four ways to reach the default: a refused row, no row at all, and room numbers below and above
  // the range.
  for (int room : {106, 107, -1, 1000}) {
    const MseEffectMode fallback = GetRoomEffectMode(room);
    EXPECT_EQ(fallback.core, ROOM_EFFECT_DEFAULT.core) << room;
    EXPECT_EQ(fallback.mode, ROOM_EFFECT_DEFAULT.mode) << room;
  }
  const std::string& log = WinDebugLogText();
  const size_t first = log.find("[room-effects]");
  EXPECT_NE(first, std::string::npos);
  // Four fallbacks may leave only one message. The check on first is needed as well, because with
  // no message at all this search would also find nothing.
  EXPECT_EQ(log.find("[room-effects]", first + 1), std::string::npos);
  GameTablesReset();
}

}  // namespace
