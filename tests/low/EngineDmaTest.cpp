/*
 * Drives the emulated DMA layer the way a frame loop would. cpDmaAddQueue puts addresses into the
 * half that gGraphEnv.bufferIndex selects, cpDmaStartQueue sends the opposite half once the index
 * has been toggled, and DmaUpdate completes transfers and calls channel handlers. Progress is read
 * from counts, channel registers and a status word inside each record. Further tests check the tag
 * and image packet builders word by word and the scratchpad pool. This state is global, so the
 * fixture resets it before each test.
 */
#include "low/EngineDma.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "low/EngineMemory.h"
#include "low/GraphEnv.h"
#include "tests/support/AssertRecorder.h"

namespace {

int gHandlerCalls = 0;
int CountingHandler(int) {
  ++gHandlerCalls;
  return 0;
}

class EngineDmaTest : public testing::Test {
 protected:
  void SetUp() override {
    gGraphEnv = GraphEnv{};
    cpDmaInit();
    cpSprReset();
    gHandlerCalls = 0;
  }
};

// A packet record in emulated memory with the given chain word; returns its typed address.
uint32_t MakeRecord(size_t offset, uint32_t chain) {
  uint8_t* record = EngineMemoryTop() + offset;
  std::memset(record, 0, 64);
  std::memcpy(record + DMA_RECORD_CHAIN_OFFSET, &chain, 4);
  // The type goes into the bits from 28 up, which EngineResolve ignores, so the result can be
  // queued and also resolved back to the record.
  return (DMA_ADDRESS_TYPE_RECORD << 28) | EngineAddressOf(record);
}

// Bits seen in these tests: 1 once queued, 2 once started, 4 once done, and 0x1000 on a record
// that cpDmaStartQueue itself set going.
uint32_t RecordStatus(uint32_t address) {
  uint32_t status = 0;
  std::memcpy(&status, EngineResolve(address, 64) + DMA_RECORD_STATUS_OFFSET, 4);
  return status;
}

TEST_F(EngineDmaTest, AddHandlerSlots) {
  struct Case {
    int slot;
    int expected;
  };
  // Zero asks for the first slot and -1 for the last; a positive slot counts from one, so 5 gives
  // index 4. Cases 1 and 32 ask again for indexes already handed out and are still accepted, while
  // 33 and -2 are out of range.
  const Case cases[] = {{0, 0}, {-1, 31}, {1, 0}, {5, 4}, {32, 31}, {33, -1}, {-2, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(DmaAddHandler(1, CountingHandler, c.slot), c.expected) << "slot " << c.slot;
  }
  EXPECT_EQ(DmaAddHandler(10, CountingHandler, 0), -1);
}

TEST_F(EngineDmaTest, UpdateRunsTheArmedHandlersOfEnabledChannels) {
  DmaReset();
  DmaAddHandler(3, CountingHandler, 2);
  DmaAddHandler(3, CountingHandler, -1);
  DmaUpdate();
  EXPECT_EQ(gHandlerCalls, 0) << "channel not enabled";
  EXPECT_TRUE(DmaEnableHandler(3));
  EXPECT_FALSE(DmaEnableHandler(3));
  DmaUpdate();
  EXPECT_EQ(gHandlerCalls, 2);
}

TEST_F(EngineDmaTest, ChannelsStartIdle) {
  for (int channel = 0; channel < DMA_CHANNEL_COUNT; ++channel) {
    ASSERT_NE(DmaGetChannelRegs(channel), nullptr);
    EXPECT_EQ(DmaGetChannelRegs(channel)->control, 0x80000084u) << channel;
  }
  EXPECT_EQ(DmaGetChannelRegs(-1), nullptr);
  EXPECT_EQ(DmaGetChannelRegs(10), nullptr);
  // The high half 0x7FFF must become 0x8000. Of the low bits 0x1FF, initialising clears 0x100,
  // 0x40 and 8, which leaves 0xB7.
  DmaGetChannelRegs(2)->control = 0x7FFF01FFu;
  DmaInitChannels(1);
  EXPECT_EQ(DmaGetChannelRegs(2)->control, 0x800000B7u) << "other low bits kept";
}

TEST_F(EngineDmaTest, QueueRefusals) {
  AssertRecorder asserts;
  EXPECT_FALSE(cpDmaAddQueue(0, 1));
  EXPECT_FALSE(cpDmaAddQueue(0x20000000, 1)) << "low 28 bits zero";
  EXPECT_EQ(asserts.Count(), 0u);
  EXPECT_FALSE(cpDmaAddQueue(ENGINE_MEMORY_BASE, 2)) << "a channel without a list";
  const uint32_t plain = EngineAddressOf(EngineMemoryTop() + 4096);
  for (int i = 0; i < DMA_QUEUE_CAPACITY; ++i) ASSERT_TRUE(cpDmaAddQueue(plain, 1)) << i;
  // Cleared so that the count below belongs to the overflow alone; the zero addresses above were
  // refused without a report.
  asserts.Clear();
  EXPECT_FALSE(cpDmaAddQueue(plain, 1)) << "the 97th address";
  EXPECT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(cpDmaQueuedCount(0, 1), DMA_QUEUE_CAPACITY);
  // The other half is untouched.
  gGraphEnv.bufferIndex = 1;
  EXPECT_TRUE(cpDmaAddQueue(plain, 1));
  EXPECT_EQ(cpDmaQueuedCount(1, 1), 1);
}

TEST_F(EngineDmaTest, AddressOutsideEmulatedMemoryIsReportedButQueued) {
  AssertRecorder asserts;
  EXPECT_TRUE(cpDmaAddQueue(ENGINE_MEMORY_END, 1));
  EXPECT_EQ(asserts.Count(), 1u);
  EXPECT_TRUE(cpDmaAddQueue((DMA_ADDRESS_TYPE_RECORD << 28) | 0x0FFFFFF0, 1))
      << "a record outside memory is queued without touching it";
}

TEST_F(EngineDmaTest, QueueRunsFromStartToCompletion) {
  const uint32_t first = MakeRecord(8192, 0x1234);
  const uint32_t unchained = MakeRecord(8192 + 64, 0);
  const uint32_t last = MakeRecord(8192 + 128, 0x5678);
  ASSERT_TRUE(cpDmaAddQueue(first, 1));
  ASSERT_TRUE(cpDmaAddQueue(unchained, 1));
  ASSERT_TRUE(cpDmaAddQueue(last, 1));
  EXPECT_EQ(RecordStatus(first), 1u) << "queued records get bit 0";
  EXPECT_TRUE(cpDmaIsIdle(false));

  // The flip toggles the half, then starts the one just built.
  gGraphEnv.bufferIndex = 1;
  // With the index now 1, half 0 is started: its three entries move from the queued to the pending
  // count, and the first record gains 2 and 0x1000 on top of its queued bit.
  cpDmaStartQueue(1);
  EXPECT_EQ(cpDmaQueuedCount(0, 1), 0);
  EXPECT_EQ(cpDmaPendingCount(0, 1), 3);
  EXPECT_EQ(RecordStatus(first), 0x1003u);
  EXPECT_EQ(DmaGetChannelRegs(1)->control & 0xC0u, 0xC0u);
  EXPECT_FALSE(cpDmaIsIdle(false));

  // The transfers are empty: one update sends the whole half. The first is done, the unchained
  // record skipped, the last started and done.
  DmaUpdate();
  EXPECT_EQ(RecordStatus(first), 0x1007u);
  // A zero chain word makes the sender pass over the record, so it keeps the queued bit alone. The
  // last record is started from within the update and ends at 7, without 0x1000.
  EXPECT_EQ(RecordStatus(unchained), 1u);
  EXPECT_EQ(RecordStatus(last), 7u);
  EXPECT_EQ(cpDmaPendingCount(0, 1), 0);
  EXPECT_TRUE(cpDmaIsIdle(false));
  DmaUpdate();
  EXPECT_EQ(cpDmaPendingCount(0, 1), 0) << "nothing more to complete";
}

// Frame after frame, each half queued (the frame's environment and a burst of uploads) and started
// at the flip is sent before the half is queued again: no backlog, every record done.
TEST_F(EngineDmaTest, EveryFramesQueueIsSentBeforeItsHalfIsQueuedAgain) {
  std::vector<uint32_t> records;
  for (int frame = 0; frame < 6; ++frame) {
    gGraphEnv.bufferIndex = static_cast<uint8_t>(frame & 1);
    const int burst = frame == 1 ? 5 : 1;
    for (int i = 0; i < burst; ++i) {
      records.push_back(MakeRecord(8192 + 64 * records.size(), 0x1234));
      ASSERT_TRUE(cpDmaAddQueue(records.back(), 1));
    }
    // Finishes the half started at the previous flip; without it the idle check after the toggle
    // would fail from frame 1 on.
    DmaUpdate();
    gGraphEnv.bufferIndex ^= 1;
    ASSERT_TRUE(cpDmaIsIdle(false)) << "frame " << frame;
    cpDmaStartQueue(1);
  }
  DmaUpdate();
  for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(RecordStatus(records[i]) & 4u, 4u) << "record " << i;
}

// A record dropped (its entry freed) is neither started nor marked done, whether it waits to be
// started or is being sent; the others go on.
TEST_F(EngineDmaTest, ADroppedRecordIsNeverMarkedAgain) {
  const uint32_t kept = MakeRecord(8192, 0x1234);
  const uint32_t queued = MakeRecord(8192 + 64, 0x1234);
  ASSERT_TRUE(cpDmaAddQueue(kept, 1));
  ASSERT_TRUE(cpDmaAddQueue(queued, 1));
  cpDmaDropAddress(queued);
  EXPECT_EQ(cpDmaQueuedCount(0, 1), 1);
  gGraphEnv.bufferIndex = 1;
  const uint32_t sending = MakeRecord(8192 + 128, 0x1234);
  ASSERT_TRUE(cpDmaAddQueue(sending, 1));
  gGraphEnv.bufferIndex = 0;
  cpDmaStartQueue(1);  // the half of index 1
  cpDmaDropAddress(sending);
  // The zeroed memory stands for an entry put to new use: a late write to either status word would
  // show as nonzero.
  std::memset(EngineResolve(sending, 64), 0, 64);
  std::memset(EngineResolve(queued, 64), 0, 64);
  gGraphEnv.bufferIndex = 1;
  cpDmaStartQueue(1);  // the half of index 0
  DmaUpdate();
  EXPECT_EQ(RecordStatus(kept), 0x1007u);
  EXPECT_EQ(RecordStatus(queued), 0u);
  EXPECT_EQ(RecordStatus(sending), 0u);
  EXPECT_TRUE(cpDmaIsIdle(false));
}

TEST_F(EngineDmaTest, IdleTimeoutAfter179VerticalBlanks) {
  ASSERT_TRUE(cpDmaAddQueue(EngineAddressOf(EngineMemoryTop() + 256), 1));
  gGraphEnv.bufferIndex = 1;
  cpDmaStartQueue(1);
  DmaGetChannelRegs(1)->control |= 0x100;  // still running
  // The count was 0 at the start, so 179 blanks are still a wait and 180 times out. The query with
  // false at the end shows that timing out reports idle without ending the transfer.
  gGraphEnv.verticalBlanks = 179;
  EXPECT_FALSE(cpDmaIsIdle(true));
  gGraphEnv.verticalBlanks = 180;
  EXPECT_TRUE(cpDmaIsIdle(true));
  EXPECT_FALSE(cpDmaIsIdle(false));
}

TEST_F(EngineDmaTest, TagWriters) {
  uint32_t q[4] = {0, 0, 0xAAAA, 0xBBBB};
  struct Case {
    const char* name;
    uint32_t* (*write)(uint32_t*, unsigned, uint32_t, int, int);
    uint32_t tag;
    uint32_t address;
  };
  const Case cases[] = {
      {"next", cpDmaTagNext, 0x20000005u, 0x00123450u},
      {"ref", cpDmaTagRef, 0x30000005u, 0x00123450u},
      {"refe", cpDmaTagRefe, 0x00000005u, 0x00123450u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.write(q, 5, 0x80123450u, 0, 0), q + 4) << c.name;
    EXPECT_EQ(q[0], c.tag) << c.name;
    EXPECT_EQ(q[1], c.address) << c.name << ": bit 31 cleared";
  }
  cpDmaTagCnt(q, 2, 1, 1);
  // 5 << 26 is the cnt kind, 1 << 28, plus bit 26; with bit 31 and the count 2 the word is
  // 0x94000002.
  EXPECT_EQ(q[0], 0x80000002u | (5u << 26));
  cpDmaTagEnd(q, 0, 0, 0);
  EXPECT_EQ(q[0], 0x70000000u);
  EXPECT_EQ(q[2], 0xAAAAu) << "the VIF words are left alone";
  cpDmaSetVifDirectHl(q, 6);
  EXPECT_EQ(q[2], 0u);
  EXPECT_EQ(q[3], 0x51000006u);
  cpDmaSetVifFlushDirectHl(q, 7);
  EXPECT_EQ(q[2], 0x11000000u);
  EXPECT_EQ(q[3], 0x51000007u);
}

TEST_F(EngineDmaTest, ImageTransferPacket) {
  struct Case {
    const char* name;
    int psm;
    int mode;
    uint32_t next;
    uint32_t imageQwords;
    uint32_t lastTag;
  };
  // The images take 512, 256, 128 and 64 quadwords. The closing tag depends on next and mode: a
  // nonzero next gives a next tag, while a zero next gives an end tag in mode 0 and a zero word in
  // mode 2.
  const Case cases[] = {
      {"32-bit, end tag", 0, 0, 0, 64 * 32 * 4 / 16, 0x70000000u},
      {"16-bit, next tag", 2, 0, 0x00200000u, 64 * 32 * 2 / 16, 0x20000000u},
      {"8-bit, open end", 19, 2, 0, 64 * 32 / 16, 0},
      {"4-bit, next tag", 20, 2, 0x00200000u, 64 * 32 / 32, 0x20000000u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t packet[40];
    std::memset(packet, 0xEE, sizeof packet);
    ASSERT_TRUE(cpDmaMakeImageTrans(packet, c.next, 0x00300000u, 0x2000, 1, c.psm, 3, 4, 64, 32, c.mode));
    // The packet is ten quadwords: the cnt tag, the six it covers, the ref tag at word 28, the
    // closing tag at word 32, and one more that starts with 0.
    EXPECT_EQ(packet[0], 0x10000006u) << "cnt over 6 quadwords";
    EXPECT_EQ(packet[3], 0x51000006u);
    EXPECT_EQ(packet[9], 0x2000u | 1u << 16 | static_cast<uint32_t>(c.psm) << 24);
    EXPECT_EQ(packet[13], 3u | 4u << 16);
    EXPECT_EQ(packet[16], 64u);
    EXPECT_EQ(packet[17], 32u);
    EXPECT_EQ(packet[24], c.imageQwords | 0x8000u);
    EXPECT_EQ(packet[28], 0x30000000u | c.imageQwords) << "ref tag to the pixels";
    EXPECT_EQ(packet[29], 0x00300000u);
    EXPECT_EQ(packet[32], c.lastTag);
    EXPECT_EQ(packet[33], c.next);
    EXPECT_EQ(packet[36], 0u);
  }
  EXPECT_EQ(cpSprFreeCount(), SPR_POOL_QWORDS) << "scratch given back";
  uint32_t packet[40] = {};
  ASSERT_TRUE(cpDmaMakeImageTrans(packet, 0, 0x00300000u, 0, 1, 0, 0, 0, 8, 8, 1));
  EXPECT_EQ(packet[28], 0u) << "other modes leave the tags zero";
  EXPECT_EQ(packet[32], 0u);
}

TEST_F(EngineDmaTest, ImageTransferNeedsScratchRoom) {
  // Leaves 9 quadwords, one less than the ten of a packet, so the builder gives up before writing
  // to the caller's buffer.
  ASSERT_NE(cpSprAlloc(SPR_POOL_QWORDS - 9), nullptr);
  uint32_t packet[40] = {};
  AssertRecorder asserts;
  EXPECT_FALSE(cpDmaMakeImageTrans(packet, 0, 0x00300000u, 0, 1, 0, 0, 0, 8, 8, 0));
  EXPECT_EQ(packet[0], 0u);
  EXPECT_EQ(asserts.Count(), 1u);
}

TEST_F(EngineDmaTest, ScratchpadPool) {
  uint8_t* pool = cpSprArea() + SPR_POOL_OFFSET;
  EXPECT_EQ(cpSprAlloc(1009), nullptr);
  EXPECT_EQ(cpSprAlloc(8), pool);
  // Blocks are handed out in order: 8 quadwords are 128 bytes, and 1008 - 8 - 2 leaves 998.
  // Freeing takes a count, not a pointer, so blocks go back in reverse order.
  EXPECT_EQ(cpSprAlloc(2), pool + 128);
  EXPECT_EQ(cpSprFreeCount(), 998);
  cpSprFree(2);
  cpSprFree(8);
  EXPECT_EQ(cpSprFreeCount(), SPR_POOL_QWORDS);
  EXPECT_EQ(cpSprAlloc(1008), pool) << "the whole pool";
  EXPECT_EQ(cpSprAlloc(1), nullptr);
  cpSprReset();
  EXPECT_EQ(cpSprAlloc(1), pool);
}

TEST_F(EngineDmaTest, ScratchpadOverFreeStopsAtThePool) {
  cpSprAlloc(4);
  AssertRecorder asserts;
  // Five go back when four are out; the excess is reported and the pool stops at its start.
  cpSprFree(5);
  EXPECT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(cpSprFreeCount(), SPR_POOL_QWORDS);
  EXPECT_EQ(cpSprAlloc(1), cpSprArea() + SPR_POOL_OFFSET);
}

}  // namespace
