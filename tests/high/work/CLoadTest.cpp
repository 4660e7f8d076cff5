#include "high/work/CLoad.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "formats/PackWriter.h"
#include "rigs/TempInstall.h"
#include "win32/WinAfs.h"

namespace {

std::string gCalls;

void Record(int32_t a) { gCalls += std::to_string(a) + ";"; }
void Record4(int32_t a, int32_t b, int32_t c, int32_t d) {
  gCalls += std::to_string(a + b + c + d) + ";";
}

class CLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gCalls.clear();
    WinAfsReset();
    formats::PackWriter pack;
    for (int i = 0; i < 4; ++i) {
      pack.AddEntry(100 + i);
    }
    install_.WriteFile("data/GData.pak", pack.Build());
    AfsInit();
  }
  void TearDown() override {
    gLoad.Init();
    WinAfsReset();
  }

  rigs::TempInstall install_;
  std::vector<uint8_t> buffers_[4] = {std::vector<uint8_t>(2048), std::vector<uint8_t>(2048),
                                      std::vector<uint8_t>(2048), std::vector<uint8_t>(2048)};
};

TEST_F(CLoadTest, ServesReadsAndCallsInOrderOnePerFrame) {
  int result = 5;
  ASSERT_TRUE(gLoad.EntryRead(0, 2, buffers_[0].data(), LOAD_QUEUE_MAIN, &result));
  EXPECT_EQ(result, LOAD_RESULT_WAITING);
  ASSERT_TRUE(gLoad.EntryFunc(Record, LOAD_QUEUE_MAIN, 7));
  ASSERT_TRUE(gLoad.EntryFunc(Record4, LOAD_QUEUE_MAIN, 1, 2, 3, 4));
  EXPECT_TRUE(gLoad.IsBusy());
  AfsUpdate();  // the read completes within its frame
  EXPECT_EQ(result, LOAD_RESULT_DONE);
  EXPECT_EQ(buffers_[0][0], formats::PackWriter::PatternByte(2, 0));
  EXPECT_EQ(buffers_[0][101], formats::PackWriter::PatternByte(2, 101));
  EXPECT_EQ(gCalls, "");  // the call after it waits for the next frame
  AfsUpdate();
  EXPECT_EQ(gCalls, "7;");
  AfsUpdate();
  EXPECT_EQ(gCalls, "7;10;");
  EXPECT_FALSE(gLoad.IsBusy());
  AfsUpdate();  // idle: nothing happens
  EXPECT_EQ(gLoad.GetFileSize(0, 1), 2048);
  EXPECT_EQ(gLoad.GetFileSize(0, 9), 0);
}

TEST_F(CLoadTest, AFullRingRefusesTheNextRequest) {
  for (int i = 0; i < LOAD_MAIN_CAPACITY; ++i) {
    ASSERT_TRUE(gLoad.EntryFunc(Record, LOAD_QUEUE_MAIN, i)) << i;
  }
  EXPECT_FALSE(gLoad.EntryFunc(Record, LOAD_QUEUE_MAIN, 256));
  EXPECT_FALSE(gLoad.EntryRead(0, 1, buffers_[0].data(), LOAD_QUEUE_MAIN));
  for (int i = 0; i < LOAD_PRIORITY_CAPACITY; ++i) {
    ASSERT_TRUE(gLoad.EntryFunc(Record, LOAD_QUEUE_PRIORITY, i));
  }
  EXPECT_FALSE(gLoad.EntryFunc(Record, LOAD_QUEUE_PRIORITY, 16));
  EXPECT_FALSE(gLoad.EntryFunc(Record, 2, 0));
  EXPECT_FALSE(gLoad.EntryRead(0, 1, nullptr, LOAD_QUEUE_MAIN));
}

TEST_F(CLoadTest, APriorityRequestWaitsForTheRunningRead) {
  WinAfsHoldReads(true);
  ASSERT_TRUE(gLoad.EntryRead(0, 1, buffers_[0].data(), LOAD_QUEUE_MAIN));
  ASSERT_TRUE(gLoad.EntryFunc(Record, LOAD_QUEUE_MAIN, 2));
  AfsUpdate();  // the read starts and stays running
  ASSERT_TRUE(gLoad.EntryFunc(Record, LOAD_QUEUE_PRIORITY, 1));
  AfsUpdate();
  AfsUpdate();
  EXPECT_EQ(gCalls, "");
  WinAfsReleaseHeldReads();
  AfsUpdate();  // the read finishes
  EXPECT_EQ(gCalls, "");
  AfsUpdate();  // the priority call goes before the next main request
  EXPECT_EQ(gCalls, "1;");
  AfsUpdate();
  EXPECT_EQ(gCalls, "1;2;");
}

TEST_F(CLoadTest, CancelAllKeepsTheRunningRead) {
  WinAfsHoldReads(true);
  int results[3] = {};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(gLoad.EntryRead(0, i, buffers_[i].data(), LOAD_QUEUE_MAIN, &results[i]));
  }
  AfsUpdate();
  gLoad.CancelAll();
  EXPECT_EQ(results[1], LOAD_RESULT_CANCELLED);
  EXPECT_EQ(results[2], LOAD_RESULT_CANCELLED);
  EXPECT_TRUE(gLoad.IsBusy());
  WinAfsReleaseHeldReads();
  AfsUpdate();
  EXPECT_EQ(results[0], LOAD_RESULT_DONE);
  EXPECT_FALSE(gLoad.IsBusy());
  // Without a running read everything goes, the ring is reusable from where it stopped.
  ASSERT_TRUE(gLoad.EntryFunc(Record, LOAD_QUEUE_MAIN, 1));
  ASSERT_TRUE(gLoad.EntryFunc(Record, LOAD_QUEUE_MAIN, 2));
  gLoad.CancelAll();
  EXPECT_FALSE(gLoad.IsBusy());
  ASSERT_TRUE(gLoad.EntryFunc(Record, LOAD_QUEUE_MAIN, 3));
  AfsUpdate();
  EXPECT_EQ(gCalls, "3;");
}

TEST_F(CLoadTest, OnlyTheLastReadNotYetStartedIsTakenBack) {
  // Fifteen calls served leave both indices on the priority ring's last slot: the read below
  // takes that slot and the write index wraps to 0.
  for (int i = 0; i < LOAD_PRIORITY_CAPACITY - 1; ++i) {
    ASSERT_TRUE(gLoad.EntryFunc(Record, LOAD_QUEUE_PRIORITY, i));
    AfsUpdate();
  }
  gCalls.clear();
  int result = 5;
  ASSERT_TRUE(gLoad.EntryRead(0, 1, buffers_[0].data(), LOAD_QUEUE_PRIORITY, &result));
  EXPECT_FALSE(gLoad.TakeBackLastRead(LOAD_QUEUE_PRIORITY, buffers_[1].data())) << "another buffer";
  EXPECT_FALSE(gLoad.TakeBackLastRead(LOAD_QUEUE_MAIN, buffers_[0].data())) << "another queue";
  EXPECT_TRUE(gLoad.TakeBackLastRead(LOAD_QUEUE_PRIORITY, buffers_[0].data()));
  EXPECT_EQ(result, LOAD_RESULT_CANCELLED);
  EXPECT_FALSE(gLoad.IsPriorityBusy());
  // The whole ring is free again, from the slot the read had.
  for (int i = 0; i < LOAD_PRIORITY_CAPACITY; ++i) {
    ASSERT_TRUE(gLoad.EntryFunc(Record, LOAD_QUEUE_PRIORITY, i)) << i;
  }
  EXPECT_FALSE(gLoad.EntryFunc(Record, LOAD_QUEUE_PRIORITY, 16));
  for (int i = 0; i < LOAD_PRIORITY_CAPACITY + 1; ++i) AfsUpdate();
  EXPECT_EQ(gCalls, "0;1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;");
  EXPECT_EQ(buffers_[0][0], 0) << "the read never ran";
  EXPECT_FALSE(gLoad.IsPriorityBusy());

  // A read already running, or one with a call queued behind it, stays.
  WinAfsHoldReads(true);
  ASSERT_TRUE(gLoad.EntryRead(0, 1, buffers_[0].data(), LOAD_QUEUE_MAIN, &result));
  AfsUpdate();  // the read starts and is held
  EXPECT_FALSE(gLoad.TakeBackLastRead(LOAD_QUEUE_MAIN, buffers_[0].data())) << "running";
  ASSERT_TRUE(gLoad.EntryFunc(Record, LOAD_QUEUE_MAIN, 20));
  EXPECT_FALSE(gLoad.TakeBackLastRead(LOAD_QUEUE_MAIN, buffers_[0].data())) << "a call behind it";
  ASSERT_TRUE(gLoad.EntryRead(0, 2, buffers_[1].data(), LOAD_QUEUE_MAIN));
  EXPECT_TRUE(gLoad.TakeBackLastRead(LOAD_QUEUE_MAIN, buffers_[1].data()));
  EXPECT_TRUE(gLoad.IsBusy()) << "the read and the call remain";
  WinAfsReleaseHeldReads();
  AfsUpdate();
  EXPECT_EQ(result, LOAD_RESULT_DONE);
  AfsUpdate();
  AfsUpdate();
  EXPECT_EQ(gCalls, "0;1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;20;");
  EXPECT_EQ(buffers_[1][0], 0);
  EXPECT_FALSE(gLoad.IsBusy());
}

TEST_F(CLoadTest, AMissingFileIsGivenUpAfterBoundedTries) {
  int result = 0;
  ASSERT_TRUE(gLoad.EntryRead(0, 40, buffers_[0].data(), LOAD_QUEUE_MAIN, &result));
  ASSERT_TRUE(gLoad.EntryFunc(Record, LOAD_QUEUE_MAIN, 9));
  for (int frame = 1; frame < LOAD_READ_TRY_MAX; ++frame) {
    AfsUpdate();
  }
  EXPECT_EQ(result, LOAD_RESULT_WAITING);
  EXPECT_TRUE(gLoad.IsBusy());
  AfsUpdate();
  EXPECT_EQ(result, LOAD_RESULT_FAILED);
  EXPECT_EQ(gLoad.GetFailedCount(), 1);
  AfsUpdate();
  EXPECT_EQ(gCalls, "9;");  // the queue goes on behind it
}

// A caller sizes the destination by the file as it is when the read is queued. A loose file
// can change on disk before the read's turn: one that has become longer is given up unread
// (the bytes past the destination stay as they were), one that has become shorter is read.
TEST_F(CLoadTest, AFileLongerAtItsReadThanWhenQueuedIsNotRead) {
  constexpr int kId = 40;  // not in the pack: only the loose file names it
  install_.WriteText("data2/filetable.txt", std::to_string(kId) + " loose.pac\n");
  const std::string loose = install_.Path() + "data2/loose.pac";
  struct Case {
    const char* name;
    int queuedBytes;  // 0: there is no file when the read is queued
    int readBytes;
    int result;
  };
  const Case cases[] = {
      {"grown past its sectors", 100, 3000, LOAD_RESULT_FAILED},
      {"grown by a byte", 100, 101, LOAD_RESULT_FAILED},
      {"appeared after queueing", 0, 100, LOAD_RESULT_FAILED},
      {"shrunk", 100, 60, LOAD_RESULT_DONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(loose.c_str());
    if (c.queuedBytes > 0) install_.WriteFile("data2/loose.pac", std::vector<uint8_t>(c.queuedBytes, 1));
    ASSERT_EQ(gLoad.GetFileBytes(0, kId), c.queuedBytes);
    // The destination holds the file's bytes as queued; what follows it must stay untouched.
    std::vector<uint8_t> memory(4 * PACK_SECTOR_SIZE, 0xEE);
    int result = LOAD_RESULT_WAITING;
    ASSERT_TRUE(gLoad.EntryRead(0, kId, memory.data(), LOAD_QUEUE_MAIN, &result));
    install_.WriteFile("data2/loose.pac", std::vector<uint8_t>(c.readBytes, 2));
    const int failedBefore = gLoad.GetFailedCount();
    AfsUpdate();
    EXPECT_EQ(result, c.result);
    EXPECT_FALSE(gLoad.IsBusy());
    const int written = c.result == LOAD_RESULT_DONE ? c.readBytes : 0;
    EXPECT_EQ(gLoad.GetFailedCount(), failedBefore + (c.result == LOAD_RESULT_FAILED ? 1 : 0));
    for (int i = 0; i < static_cast<int>(memory.size()); ++i) {
      ASSERT_EQ(memory[i], i < written ? 2 : 0xEE) << "byte " << i;
    }
  }
}

}  // namespace
