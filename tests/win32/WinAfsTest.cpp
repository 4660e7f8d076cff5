/*
 * Takes the pack reader through start-up, request, read and close, using packs and loose files
 * written into a temporary install. AfsInit or WinPackOpen fills a pack's record, WinPackRequest
 * hands out an open record for one entry, WinRequestRead copies its bytes a sector at a time, and
 * WinRequestClose frees the record. The request state goes from 1 (nothing read) through 2 (part
 * read) to 3 (finished). The later tests feed in bad indexes, false counts and random bytes, and
 * expect a refusal wherever an entry does not lie inside the file.
 */
#include "win32/WinAfs.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "high/work/CLoad.h"
#include "formats/PackWriter.h"
#include "rigs/TempInstall.h"
#include "win32/WinFileTable.h"

namespace {

class WinAfsTest : public ::testing::Test {
 protected:
  // The pack and request tables outlive a test, so they are reset on both sides of it; install_ is
  // a member and still exists when TearDown runs.
  void SetUp() override { WinAfsReset(); }
  void TearDown() override { WinAfsReset(); }

  // A GData pack with entries of sizes 0, 2048, 3000 and 10.
  void WriteGData() {
    formats::PackWriter pack;
    pack.AddEntry(0);
    pack.AddEntry(2048);
    pack.AddEntry(3000);
    pack.AddEntry(10);
    install_.WriteFile("data/GData.pak", pack.Build());
  }

  // A failed ASSERT here leaves only this helper, so the calling test goes on. The vector must
  // hold at least count bytes.
  static void ExpectPattern(const std::vector<uint8_t>& bytes, int entry, uint32_t from, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
      ASSERT_EQ(bytes[i], formats::PackWriter::PatternByte(entry, from + i)) << "byte " << i;
    }
  }

  rigs::TempInstall install_;
};

TEST_F(WinAfsTest, StartUpAnnouncesItselfAndRegistersThePacks) {
  WriteGData();
  testing::internal::CaptureStdout();
  AfsInit();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Setup HOST file system.\n");
  const SPackRecord* gdata = WinPackGetRecord(0);
  EXPECT_STREQ(gdata->name, "GData.pak");
  EXPECT_EQ(gdata->entryCount, 4);
  EXPECT_EQ(gdata->entryCount16, 4);
  // Four index entries of 8 bytes make 32, and the 8-byte header before them puts the first data
  // at 40.
  EXPECT_EQ(gdata->indexSize, 32);
  EXPECT_EQ(gdata->firstDataOffset, 40u);
  const SPackRecord* sdata = WinPackGetRecord(1);  // missing: the name stays, the count is 0
  EXPECT_STREQ(sdata->name, "SData.pak");
  EXPECT_EQ(sdata->entryCount, 0);
  EXPECT_EQ(WinPackOpen(1, "SData.afs", 0, nullptr), -1);
  EXPECT_STREQ(WinPackFolder(), (install_.Path() + "data").c_str());
}

TEST_F(WinAfsTest, ReadsEntriesInSectors) {
  WriteGData();
  AfsInit();
  // The expected sector counts follow size / 2048 + 1: 0 gives 1, 2048 gives 2 and 3000 gives 2.
  // An exact multiple therefore has a last sector that adds no bytes, and an empty entry still
  // takes one read to reach state 3.
  struct Case {
    const char* name;
    int id;
    int sectors;
    int readSectors;
    uint32_t copied;
    int state;
  } cases[] = {
      {"empty entry", 0, 1, 1, 0, 3},
      {"one whole sector", 1, 2, 2, 2048, 3},
      {"partial read", 2, 2, 1, 2048, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SOpenRecord* record = WinPackRequest(0, c.id);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->looseFile, 0);
    EXPECT_EQ(WinRequestSectors(record), c.sectors);
    EXPECT_EQ(WinRequestState(record), 1);
    // The 16 spare bytes keep buffer[c.copied] in bounds when a read fills its sectors completely;
    // 0xEE there shows that nothing was written past the entry's data.
    std::vector<uint8_t> buffer(c.readSectors * PACK_SECTOR_SIZE + 16, 0xEE);
    ASSERT_EQ(WinRequestRead(record, c.readSectors, buffer.data()), 0);
    ExpectPattern(buffer, c.id, 0, c.copied);
    EXPECT_EQ(buffer[c.copied], 0xEE);
    EXPECT_EQ(WinRequestState(record), c.state);
    WinRequestClose(record);
    EXPECT_EQ(record->inUse, 0);
  }
  // The 3000-byte entry read one sector at a time: 2048 bytes, then the last 952.
  SOpenRecord* record = WinPackRequest(0, 2);
  std::vector<uint8_t> buffer(PACK_SECTOR_SIZE, 0xEE);
  ASSERT_EQ(WinRequestRead(record, 1, buffer.data()), 0);
  EXPECT_EQ(WinRequestState(record), 2);
  std::fill(buffer.begin(), buffer.end(), 0xEE);
  ASSERT_EQ(WinRequestRead(record, 1, buffer.data()), 0);
  EXPECT_EQ(WinRequestState(record), 3);
  ExpectPattern(buffer, 2, 2048, 952);
  EXPECT_EQ(buffer[952], 0xEE);
  EXPECT_EQ(record->sectorsRead, 2);
  WinRequestClose(record);
}

TEST_F(WinAfsTest, SixteenRequestsAtOnceAtMost) {
  WriteGData();
  AfsInit();
  std::vector<SOpenRecord*> open;
  // Ids repeat every four requests, so the limit is on open records and not on distinct entries.
  for (int i = 0; i < PACK_OPEN_RECORD_COUNT; ++i) {
    open.push_back(WinPackRequest(0, i % 4));
    ASSERT_NE(open.back(), nullptr);
  }
  EXPECT_EQ(WinPackRequest(0, 3), nullptr);
  WinRequestClose(open[5]);
  EXPECT_NE(WinPackRequest(0, 3), nullptr);
}

TEST_F(WinAfsTest, ALooseFileWinsOverThePack) {
  WriteGData();
  install_.WriteText("data2/filetable.txt", "3 loose.pac\n");
  install_.WriteFile("data2/LOOSE.PAC", {9, 8, 7});
  AfsInit();
  // Removed only after AfsInit has read it, so the request below can succeed only through the
  // loose file.
  std::remove((install_.Path() + "data/GData.pak").c_str());  // the pack is not needed
  SOpenRecord* record = WinPackRequest(0, 3);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->looseFile, 1);
  EXPECT_STREQ(record->name, "loose.pac");
  EXPECT_EQ(record->size, 3);
  EXPECT_EQ(record->entryOffset, 0u);
  std::vector<uint8_t> buffer(PACK_SECTOR_SIZE);
  ASSERT_EQ(WinRequestRead(record, 1, buffer.data()), 0);
  EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 3), (std::vector<uint8_t>{9, 8, 7}));
  EXPECT_EQ(WinRequestState(record), 3);
  WinRequestClose(record);
  EXPECT_EQ(WinPackRequest(0, 1), nullptr);  // not loose, and the pack is gone

  // A loose file that disappears between the request and the read fails the read.
  record = WinPackRequest(0, 3);
  ASSERT_NE(record, nullptr);
  std::remove((install_.Path() + "data2/LOOSE.PAC").c_str());
  EXPECT_EQ(WinRequestRead(record, 1, buffer.data()), -1);
  // The failed read leaves the state at 1, as if no read had been tried.
  EXPECT_EQ(WinRequestState(record), 1);
}

TEST_F(WinAfsTest, RefusesEntriesOutsideTheIndexOrTheFile) {
  formats::PackWriter pack;
  pack.AddEntry(100);
  pack.AddEntry(100);
  pack.AddEntry(100);
  // In 32 bits 0xFFFFFF00 + 0x200 wraps to 0x100, a small offset that could pass for one inside
  // the file. Entry 2 likewise ends at 0x80000027, which is negative as a signed 32-bit number.
  pack.OverrideIndex(1, 0xFFFFFF00u, 0x200);  // starts past the end
  pack.OverrideIndex(2, 40, 0x7FFFFFFF);      // runs past the end
  install_.WriteFile("data/GData.pak", pack.Build());
  AfsInit();
  EXPECT_NE(WinPackRequest(0, 0), nullptr);
  EXPECT_EQ(WinPackRequest(0, 1), nullptr);
  EXPECT_EQ(WinPackRequest(0, 2), nullptr);
  EXPECT_EQ(WinPackRequest(0, 3), nullptr);  // beyond the count
  EXPECT_EQ(WinPackRequest(0, -1), nullptr);
  EXPECT_EQ(WinPackRequest(7, 0), nullptr);

  formats::PackWriter lying;  // a count larger than the index the file holds
  lying.AddEntry(8);
  lying.OverrideCount(500);
  install_.WriteFile("data/GData.pak", lying.Build());
  // The caller's .afs name reaches the .pak file on disk. Opening accepts the count of 500 as it
  // stands; the request is what fails, since index entry 499 would start at byte 8 + 499 * 8 =
  // 4000.
  ASSERT_EQ(WinPackOpen(0, "GData.afs", 0, nullptr), 0);
  EXPECT_EQ(WinPackGetRecord(0)->entryCount, 500);
  EXPECT_NE(WinPackRequest(0, 0), nullptr);
  EXPECT_EQ(WinPackRequest(0, 499), nullptr);

  install_.WriteFile("data/GData.pak", {1, 2, 3, 4, 5});  // shorter than its header
  EXPECT_EQ(WinPackOpen(0, "GData.afs", 0, nullptr), -1);
  // The failed open also clears the 500 left by the previous pack, so no stale count remains to be
  // used.
  EXPECT_EQ(WinPackGetRecord(0)->entryCount, 0);
  EXPECT_EQ(WinPackOpen(0, "../x.afs", 0, nullptr), -1);
}

TEST_F(WinAfsTest, DamagedPacksFailWithoutCrashing) {
  formats::PackWriter pack;
  for (uint32_t size : {0u, 1u, 2047u, 2048u, 2049u, 5000u}) {
    pack.AddEntry(size);
  }
  const std::vector<uint8_t> good = pack.Build();
  // A fixed seed gives the same damaged files on every run, so a failure can be repeated.
  std::mt19937 random(1234);
  std::vector<std::vector<uint8_t>> damaged;
  for (size_t length = 0; length < good.size(); length += 97) {
    damaged.emplace_back(good.begin(), good.begin() + length);  // truncated
  }
  for (int i = 0; i < 40; ++i) {
    std::vector<uint8_t> bytes(random() % 600);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    if (i % 2 == 0 && bytes.size() >= 8) {
      bytes[4] = static_cast<uint8_t>(random() % 8);  // a small count reaches the index checks
      bytes[5] = bytes[6] = bytes[7] = 0;
    }
    damaged.push_back(bytes);
  }
  for (const std::vector<uint8_t>& bytes : damaged) {
    install_.WriteFile("data/GData.pak", bytes);
    // The result is ignored because some damaged packs may still open; the checks below apply to
    // whatever requests are granted.
    WinPackOpen(0, "GData.afs", 0, nullptr);
    for (int id : {0, 1, 2, 3, 4, 5, 6, 7, 100, 65535}) {
      SOpenRecord* record = WinPackRequest(0, id);
      if (record == nullptr) {
        continue;
      }
      // A granted entry must end within the file. The sum is made in 64 bits so that it cannot
      // wrap and hide an overrun.
      ASSERT_LE(int64_t{record->entryOffset} + record->size, static_cast<int64_t>(bytes.size()));
      std::vector<uint8_t> buffer(static_cast<size_t>(record->sectorCount) * PACK_SECTOR_SIZE);
      EXPECT_EQ(WinRequestRead(record, record->sectorCount, buffer.data()), 0);
      EXPECT_EQ(WinRequestState(record), 3);
      // Without this the open records would run out, later requests would return null, and the
      // loop would skip its checks unnoticed.
      WinRequestClose(record);
    }
  }
}

}  // namespace
