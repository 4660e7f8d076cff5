/*
 * Builds room blocks with the formats writers and hands the bytes to the game's own readers, so a
 * pass means both sides agree on the layout. Start positions go through CStartPosData and lights
 * through CStaticLightSet, first as single blocks and then as items of a whole config package. The
 * damaged cases check that a refused block leaves its reader empty and raises a report.
 */
#include "formats/RoomFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/core/CLoadCtrl.h"
#include "game/event/RoomData.h"
#include "tests/support/AssertRecorder.h"

namespace {

using formats::StartPosition;

TEST(RoomFiles, StartPositionsReadBackAsWritten) {
  const std::vector<std::vector<StartPosition>> cases = {
      {{0, 0.0f, 0.0f, 0.0f, 0.0f}},
      {{1, 100.0f, -5.0f, 7.0f, 90.0f}, {4, -250.5f, 30.0f, 1e4f, -180.0f}, {255, 0.25f, 0.0f, -0.5f, 359.0f}},
  };
  for (const std::vector<StartPosition>& entries : cases) {
    const std::vector<uint8_t> block = formats::StartPositionBlock(entries);
    CStartPosData data;
    ASSERT_TRUE(data.Bind(block.data(), static_cast<uint32_t>(block.size())));
    ASSERT_EQ(data.Count(), static_cast<int>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
      SStartPos read{};
      ASSERT_TRUE(data.Get(static_cast<int>(i), &read));
      // The floats are compared exactly: the block has to carry them through unchanged, with no
      // rounding or change of unit.
      EXPECT_EQ(read.kind, entries[i].kind) << i;
      EXPECT_EQ(read.position.x, entries[i].x) << i;
      EXPECT_EQ(read.position.y, entries[i].y) << i;
      EXPECT_EQ(read.position.z, entries[i].z) << i;
      // StartPosition has no w, so the 1.0 is not something the caller wrote.
      EXPECT_EQ(read.position.w, 1.0f) << i;
      EXPECT_EQ(read.yawDegrees, entries[i].yawDegrees) << i;
    }
  }
}

TEST(RoomFiles, LightBlockEnablesTheListedLightsAlone) {
  const std::vector<int> enabled = {0, 5, 47};
  const std::vector<uint8_t> block = formats::LightBlock(enabled);
  CStaticLightSet lights;
  ASSERT_TRUE(lights.Load(block.data(), static_cast<uint32_t>(block.size())));
  for (int i = 0; i < 48; ++i) {
    // Lights 0 and 47 are the two ends of the 48 checked here and 5 lies between, so an index off
    // by one shows at either end.
    const bool on = i == 0 || i == 5 || i == 47;
    EXPECT_EQ(lights.GetLight(i).unused0, on ? 1 : 0) << "light " << i;
  }
}

TEST(RoomFiles, ADamagedBlockIsRefusedWithAReport) {
  const std::vector<uint8_t> starts = formats::StartPositionBlock({{1, 1.0f, 2.0f, 3.0f, 4.0f}});
  const std::vector<uint8_t> lights = formats::LightBlock({1});
  std::vector<uint8_t> untagged = lights;
  // One byte differs from a block of the right size, so this refusal cannot come from the length.
  untagged[3] = '3';
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool startPositions;  // else a light block
  } cases[] = {
      {"start positions missing their last byte", std::vector<uint8_t>(starts.begin(), starts.end() - 1), true},
      {"start positions of version 1", formats::StartPositionBlock({{1, 1.0f, 2.0f, 3.0f, 4.0f}}, 1), true},
      {"a light block missing its last byte", std::vector<uint8_t>(lights.begin(), lights.end() - 1), false},
      {"a light block with another tag", untagged, false},
  };
  for (const Case& c : cases) {
    // A new recorder for each case, so a report from the case before cannot satisfy the check at
    // the end.
    AssertRecorder asserts;
    bool taken;
    if (c.startPositions) {
      CStartPosData data;
      taken = data.Bind(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
      EXPECT_EQ(data.Count(), 0) << c.name;
    } else {
      CStaticLightSet set;
      taken = set.Load(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
      EXPECT_FALSE(set.IsLoaded()) << c.name;
    }
    EXPECT_FALSE(taken) << c.name;
    EXPECT_FALSE(asserts.reports.empty()) << c.name;
  }
}

TEST(RoomFiles, ConfigPackageHoldsEachBlockAtItsItemNumber) {
  formats::RoomFiles room;
  room.doorText = "# END";
  room.lights = formats::LightBlock({2});
  room.startPositions = formats::StartPositionBlock({{3, 10.0f, 20.0f, 30.0f, 45.0f}});
  std::vector<uint8_t> package = formats::ConfigPackage(room);
  // The size an item reports runs to the next item or the package's end, so it can include padding
  // zeros after the block. The readers below must accept that size as it is.
  const auto item = [&package](uint32_t index, uint32_t* size) {
    return PackageItem(package.data(), static_cast<uint32_t>(package.size()), index, size);
  };
  uint32_t size = 0;
  const uint8_t* lights = item(1, &size);
  ASSERT_NE(lights, nullptr);
  CStaticLightSet set;
  ASSERT_TRUE(set.Load(lights, size));
  EXPECT_EQ(set.GetLight(2).unused0, 1);
  const uint8_t* starts = item(5, &size);
  ASSERT_NE(starts, nullptr);
  CStartPosData data;
  ASSERT_TRUE(data.Bind(starts, size));
  SStartPos read{};
  ASSERT_TRUE(data.Get(0, &read));
  EXPECT_EQ(read.kind, 3);
  EXPECT_EQ(read.yawDegrees, 45.0f);
}

}  // namespace
