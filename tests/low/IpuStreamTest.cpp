/*
 * Plays IPU streams built in memory, from choosing one in a file to decoding and release.
 * IpuStreamSelect finds a stream by index in a file with a table, while IpuStreamInit takes a lone
 * stream; on success the player holds an output frame and a command frame until IpuStreamRelease.
 * Updates count down an interval and then issue a decode, feeding the data through a DMA chain
 * built in the command frame. That chain stores emulated addresses, so the decoding test loads its
 * stream into a heap block first.
 */
#include "low/IpuStream.h"

#include <gtest/gtest.h>

#include <cstring>

#include "game/core/GameMemory.h"
#include "low/EngineDma.h"
#include "low/EngineMemory.h"
#include "formats/IpuStreamWriter.h"
#include "rigs/GameHeaps.h"

namespace {

// Empty heaps at the start of each test.
void EnsureHeaps() { ASSERT_TRUE(rigs::StartGameHeaps()); }

// Copies bytes into a heap block, so that they have emulated addresses as loaded files do.
struct LoadedFile {
  explicit LoadedFile(const std::vector<uint8_t>& bytes) : size(static_cast<uint32_t>(bytes.size())) {
    data = static_cast<uint8_t*>(MemAlloc(&frame, size, 0));
    std::memcpy(data, bytes.data(), bytes.size());
  }
  ~LoadedFile() { MemFree(&frame); }
  // Owns the block behind data, so a player's pointers into it are good only while this object
  // lives.
  CHeapFrame frame;
  uint8_t* data;
  uint32_t size;
};

TEST(IpuStream, SelectFindsTheStreamAndInitKeepsItsShape) {
  EnsureHeaps();
  LoadedFile file(formats::IpuFileBytes({formats::IpuStreamBytes(32, 32, 2, 40), formats::IpuStreamBytes(64, 48, 3, 100)}));
  IpuStreamPlayer player;
  ASSERT_TRUE(IpuStreamSelect(&player, file.data, file.size, 1));
  // The table fills the first 2048 bytes. Stream 0 has a 16-byte header and 40 data bytes, and its
  // 56 bytes take up 64.
  EXPECT_EQ(player.header, file.data + 2048 + 64);
  EXPECT_EQ(player.dataSize, 100u);
  EXPECT_EQ(player.width, 64);
  EXPECT_EQ(player.height, 48);
  EXPECT_EQ(player.frameCount, 3);
  EXPECT_EQ(player.macroblockColumns, 4);
  EXPECT_EQ(player.macroblockRows, 3);
  EXPECT_EQ(player.outputFrame.GetSize(), 6 * 2048) << "64 x 48 x 4 bytes in heap 0 blocks";
  EXPECT_EQ(player.commandFrame.GetSize(), 512) << "64 bytes from heap 1";
  IpuStreamRelease(&player);
  EXPECT_EQ(player.outputFrame.GetHeap(), nullptr);
  EXPECT_EQ(player.commandFrame.GetHeap(), nullptr);
}

TEST(IpuStream, BadFilesAreRefused) {
  EnsureHeaps();
  const std::vector<uint8_t> good = formats::IpuStreamBytes(32, 32, 1, 64);
  // Copies the good stream with a single byte changed.
  auto with = [&](size_t at, uint8_t value) {
    std::vector<uint8_t> s = good;
    s[at] = value;
    return s;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    int index;
  };
  std::vector<uint8_t> hugeCount = formats::IpuFileBytes({good});
  formats::PutLe32(hugeCount, 0, 0x10000000);
  std::vector<uint8_t> hugeSize = formats::IpuFileBytes({good, good});
  // The word after the count is the size of stream 0, which has to be stepped over to reach stream
  // 1.
  formats::PutLe32(hugeSize, 4, 0x0FFFFFFF);
  std::vector<uint8_t> truncated = formats::IpuFileBytes({good});
  // Keeps the 16-byte stream header but only 24 of its 64 data bytes.
  truncated.resize(2048 + 40);
  // The byte offsets follow the stream header: tag at 0, size at 4, width at 8, height at 10,
  // frame count at 12. Setting byte 11 to 0x80 sets the sign bit of the 16-bit height.
  const Case cases[] = {
      {"index past the count", formats::IpuFileBytes({good}), 1},
      {"negative index", formats::IpuFileBytes({good}), -1},
      {"count larger than the table", hugeCount, 0},
      {"earlier stream size runs past the file", hugeSize, 1},
      {"wrong tag", formats::IpuFileBytes({with(0, 'x')}), 0},
      {"data size past the stream", truncated, 0},
      {"size below the header part", formats::IpuFileBytes({with(4, 2)}), 0},
      {"zero width", formats::IpuFileBytes({with(8, 0)}), 0},
      {"negative height", formats::IpuFileBytes({with(11, 0x80)}), 0},
      {"no frames", formats::IpuFileBytes({with(12, 0)}), 0},
      {"width not whole macroblocks", formats::IpuFileBytes({with(8, 24)}), 0},
      {"height not whole macroblocks", formats::IpuFileBytes({with(10, 8)}), 0},
      {"shorter than the table", std::vector<uint8_t>(100, 0), 0},
  };
  for (const Case& c : cases) {
    IpuStreamPlayer player;
    EXPECT_FALSE(IpuStreamSelect(&player, c.file.data(), static_cast<uint32_t>(c.file.size()), c.index))
        << c.name;
    // A refusal must come without an output frame left allocated.
    EXPECT_EQ(player.outputFrame.GetHeap(), nullptr) << c.name;
  }
}

TEST(IpuStream, UpdateIssuesDecodesOnTheIntervalAndWraps) {
  EnsureHeaps();
  cpDmaInit();
  // Slightly more data than one DMA tag can carry, so the chain needs two tags.
  LoadedFile file(formats::IpuStreamBytes(32, 16, 2, 0x100000 + 32));
  IpuStreamPlayer player;
  ASSERT_TRUE(IpuStreamInit(&player, file.data, file.size));
  IpuStreamSetInterval(&player, 2);
  EXPECT_FALSE(IpuStreamUpdate(&player)) << "interval still running";
  EXPECT_TRUE(IpuStreamUpdate(&player));
  // Frame 0: reset, header command, then the decode of 2 x 1 macroblocks.
  EXPECT_NE(player.regs.control & (1u << 30), 0u);
  EXPECT_EQ(player.regs.commandCount, 2u);
  EXPECT_EQ(player.regs.command, 0x10000000u | 128u);
  EXPECT_EQ(player.frame, 1);
  // The chain: a ref tag of 0xFFFF0 bytes, then a refe tag over the rest.
  const uint32_t data = EngineAddressOf(file.data + 16);
  // A tag counts at most 0xFFFF quadwords, or 0xFFFF0 bytes. The remaining 0x100020 - 0xFFFF0 =
  // 0x30 bytes are the 3 quadwords of the second tag, whose id 0 ends the transfer.
  EXPECT_EQ(player.commands[0], 0x30000000u | 0xFFFFu);
  EXPECT_EQ(player.commands[1], data);
  EXPECT_EQ(player.commands[4], 0x00000000u | 0x3u);
  EXPECT_EQ(player.commands[5], data + 0xFFFF0u);
  // Channel 4 is the one that feeds the IPU.
  EXPECT_EQ(DmaGetChannelRegs(4)->tagAddress, EngineAddressOf(player.commands));

  EXPECT_FALSE(IpuStreamUpdate(&player));
  // The interval of 2 starts again after each decode, so calls two and four issue one.
  EXPECT_TRUE(IpuStreamUpdate(&player));
  EXPECT_EQ(player.regs.commandCount, 3u) << "later frames decode only";
  EXPECT_EQ(player.frame, 0) << "wrapped at the frame count";
  IpuStreamRelease(&player);
  EXPECT_FALSE(IpuStreamUpdate(&player)) << "released";
}

TEST(IpuStream, StreamNeedingMoreChainTagsThanTheCommandBufferHoldsIsRefused) {
  EnsureHeaps();
  // The command buffer's 64 bytes hold four 16-byte tags of up to 0xFFFF0 bytes each; one byte
  // more would need a fifth.
  LoadedFile file(formats::IpuStreamBytes(16, 16, 1, 4 * 0xFFFF0 + 1));
  IpuStreamPlayer player;
  EXPECT_FALSE(IpuStreamInit(&player, file.data, file.size));
  EXPECT_EQ(player.outputFrame.GetHeap(), nullptr);
}

}  // namespace
