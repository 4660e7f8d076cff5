/*
 * Drives the sound driver without playing anything: a callback records the voices it would start.
 * The fixture resets the driver for each test; a test then registers a sequence table, requests
 * one of its entries and steps frames with MseDrvUpdate, which also advances repeats and empties
 * the command queue. The remaining tests cover transfer status, the layout of bank areas and the
 * refusal of data that does not fit.
 */
#include "mw/MSE/MseDrv.h"

#include <gtest/gtest.h>

#include <vector>

#include "low/LittleEndian.h"
#include "formats/SoundWriter.h"

namespace {

// Filled in step with gEntries, one element per voice. They are globals because the callback is a
// plain function with no pointer to the fixture.
std::vector<int> gVolumes;
std::vector<int> gEntries;
void Capture(MseVoiceRequest* r, const uint8_t* entry) {
  gVolumes.push_back(r->volume);
  gEntries.push_back(entry[7]);   // each test entry carries its own number as the note
}

class MseDrvTest : public testing::Test {
 protected:
  void SetUp() override {
    MseDrvInit(0);
    MseDrvSetVoiceCallback(Capture);
    gVolumes.clear();
    gEntries.clear();
    MseBuildParams(params_, nullptr, 0);
  }
  // The table is kept in a member so that its bytes outlive this call; a later Register replaces
  // them. A failed ASSERT leaves only this helper, not the calling test.
  void Register(int bank, const std::vector<formats::sound::Entry>& entries) {
    table_ = formats::sound::SequenceTable(entries);
    ASSERT_EQ(MseDrvSetTsb(bank, table_.data(), table_.size()), 0);
  }
  int params_[MSE_PARAM_COUNT];
  std::vector<uint8_t> table_;
};

// A next of -1 ends the chain. The number is stored as the note, in one byte, so that Capture can
// tell the entries apart.
formats::sound::Entry KeyOn(int number, int next) {
  formats::sound::Entry e;
  e.note = static_cast<uint8_t>(number);
  e.next = static_cast<int16_t>(next);
  return e;
}

TEST_F(MseDrvTest, ParamsAddMultiplyAndSet) {
  const MseParamPair pairs[] = {{10, 50}, {10, 50}, {11, 3}, {11, 5}, {0, 2}, {0, 3}, {5, -7}, {12, 9}, {-1, 4}};
  int p[MSE_PARAM_COUNT];
  // The percentage starts at 100 and is halved twice, giving 25. Of the two results of 5, one is
  // the sum 2 + 3 and the other is the later of 3 and 5 replacing the earlier.
  MseBuildParams(p, pairs, 9);
  EXPECT_EQ(p[MSE_P_PERCENT], 25);
  EXPECT_EQ(p[MSE_P_FLAGS], 5);
  EXPECT_EQ(p[MSE_P_PROGRAM], 5);
  EXPECT_EQ(p[MSE_P_VOLUME], -7);
  EXPECT_EQ(p[MSE_P_PAN], 0);
}

TEST_F(MseDrvTest, ChainsEndAtMinusOneAtThemselvesAndAtTheTableSize) {
  Register(3, {KeyOn(0, 1), KeyOn(1, 1), KeyOn(2, 3), KeyOn(3, 2)});
  EXPECT_EQ(MsePlayRequest(3, 0, params_), 0);
  EXPECT_EQ(gEntries, (std::vector<int>{0, 1}));   // entry 1 links to itself
  gEntries.clear();
  EXPECT_EQ(MsePlayRequest(3, 2, params_), 0);     // 2 -> 3 -> 2 ... cut after 4 steps
  EXPECT_EQ(gEntries, (std::vector<int>{2, 3, 2, 3}));
  // Refused in turn: an entry just past the table's four, a bank without a table, and a bank
  // number out of range.
  EXPECT_EQ(MsePlayRequest(3, 4, params_), -1);
  EXPECT_EQ(MsePlayRequest(5, 0, params_), -1);
  EXPECT_EQ(MsePlayRequest(16, 0, params_), -1);
}

TEST_F(MseDrvTest, RepeatFadesOutOverItsCount) {
  formats::sound::Entry repeat = KeyOn(0, -1);
  repeat.kind = 6;
  repeat.byte10 = 0x13;   // slot 3
  repeat.word24 = 2;      // every 2 frames
  repeat.word26 = 20;
  repeat.word28 = 40;
  repeat.word30 = 4;
  Register(4, {repeat});
  // The request only sets the repeat up; the voices start in the updates. word26 is the first drop
  // in volume and word28 each later one: 100, 80, 40, 0. Four voices at 2 frames each fit well
  // within 20 frames.
  EXPECT_EQ(MsePlayRequest(4, 0, params_), 0);
  EXPECT_TRUE(gVolumes.empty());
  for (int frame = 0; frame < 20; ++frame) {
    MseDrvUpdate();
  }
  EXPECT_EQ(gVolumes, (std::vector<int>{100, 80, 40, 0}));   // offsets 0, -20, -60, -100

  // Kind 7 on the same slot stops it.
  formats::sound::Entry stop = KeyOn(1, -1);
  stop.kind = 7;
  stop.byte10 = 3;
  Register(4, {repeat, stop});
  gVolumes.clear();
  MsePlayRequest(4, 0, params_);
  MseDrvUpdate();
  MsePlayRequest(4, 1, params_);
  for (int frame = 0; frame < 20; ++frame) {
    MseDrvUpdate();
  }
  // The one voice is from the update before the stop; the 20 frames after it add none.
  EXPECT_EQ(gVolumes.size(), 1u);
}

TEST_F(MseDrvTest, ARepeatEndsOnceItsVolumeOffsetLeavesTheVolumeRange) {
  // The step is subtracted, so a negative one raises the volume. With -20 the offset reaches +120,
  // and the next, +140, ends the repeat; the largest steps leave the range after the first voice.
  const struct Case {
    const char* name;
    int16_t step;
    std::vector<int> volumes;  // entry volume 100 plus the offset
  } cases[] = {
      {"rising by the largest step", -32768, {100}},
      {"falling by the largest step", 32767, {100}},
      {"rising by 20 up to +120", -20, {100, 120, 140, 160, 180, 200, 220}},
  };
  for (const Case& c : cases) {
    formats::sound::Entry repeat = KeyOn(0, -1);
    repeat.kind = 6;
    repeat.byte10 = 5;      // slot 5
    repeat.word24 = 1;      // every frame
    repeat.word26 = c.step;
    repeat.word28 = c.step;
    repeat.word30 = 32767;  // repeats
    Register(4, {repeat});
    gVolumes.clear();
    MsePlayRequest(4, 0, params_);
    for (int frame = 0; frame < 1000; ++frame) {
      MseDrvUpdate();
    }
    EXPECT_EQ(gVolumes, c.volumes) << c.name;
  }
}

TEST_F(MseDrvTest, QueueHoldsThirtyTwoCommandsAndDrainsEachFrame) {
  uint8_t command[8] = {};
  for (int i = 1; i <= MSE_QUEUE_MAX; ++i) {
    // The return value is the new number of queued commands, or -1 once the queue is full.
    ASSERT_EQ(mlRpcQueueSetData(1, command, sizeof command), i);
  }
  EXPECT_EQ(mlRpcQueueSetData(1, command, sizeof command), -1);
  EXPECT_EQ(MseDrvQueueCount(), MSE_QUEUE_MAX);
  const uint32_t frame = MseDrvFrameCount();
  MseDrvUpdate();
  EXPECT_EQ(MseDrvQueueCount(), 0);
  EXPECT_EQ(MseDrvFrameCount(), frame + 1);
}

TEST_F(MseDrvTest, TransferStatusUntilTheNextDrain) {
  EXPECT_EQ(mseCheckVtransStatus(1), 0);
  EXPECT_EQ(mseCheckVtransStatus(0), 0);
  const uint8_t data[16] = {};
  MseDrvTransfer(data, 0x5020, sizeof data);
  EXPECT_EQ(static_cast<unsigned>(mseCheckVtransStatus(1)), 0x80000001u);
  EXPECT_EQ(static_cast<unsigned>(mseCheckVtransStatus(0)), 0x80000001u);
  EXPECT_EQ(mseCheckVtransStatus(7), 1);
  MseDrvUpdate();
  EXPECT_EQ(mseCheckVtransStatus(1), 0);
}

TEST_F(MseDrvTest, StatusQueryAndStopRequestsAreValidated) {
  MseVoiceRequest r{};
  r.flags = 40;   // bit 5 with bit 3
  EXPECT_EQ(MseDrvQueryStatus(&r), -1);   // the absent I/O side leaves 0xFF bytes: -1
  r.flags = 0x20;   // bit 5 without bits 1 to 3
  EXPECT_EQ(MseDrvQueryStatus(&r), -1);
  // Queues one command, which the count after the refused entry below must still show.
  MseDrvStopBank(7);
  EXPECT_EQ(MseDrvQueueCount(), 1);
  formats::sound::Entry refused = KeyOn(0, -1);
  refused.kind = 3;
  refused.flags = 0x40;
  Register(2, {refused});
  MsePlayRequest(2, 0, params_);
  EXPECT_EQ(MseDrvQueueCount(), 1);
}

TEST_F(MseDrvTest, MapLaysBankAreasOutAndRefusesOverflow) {
  const std::vector<uint8_t> map = formats::sound::MemoryMap({
      {0x1000, 0x2000, 0, 0x800},
      {0x100000, 0x100000, 0x100},
  });
  EXPECT_EQ(MseDrvSetMap("SPUMAPXX........", 16), -1);
  ASSERT_EQ(MseDrvSetMap(map.data(), map.size()), 0);
  // Areas follow one another from 0x5020: 0x1000 further is bank 1 and 0x2000 further is 0x8020.
  // Bank 2 has size 0, so bank 3 starts there too.
  EXPECT_EQ(MseDrvGetBankAddr(0), 0x5020);
  EXPECT_EQ(MseDrvGetBankAddr(1), 0x6020);
  EXPECT_EQ(MseDrvGetBankSize(1), 0x2000);
  EXPECT_EQ(MseDrvGetBankAddr(3), 0x8020);
  EXPECT_EQ(MseDrvGetBankAddr(4), 0x8820);
  EXPECT_EQ(MseDrvGetBankAddr(16), 0);
  // Map 1 ends past 2 MiB at bank 1: bank 0 keeps its new area.
  EXPECT_EQ(MseDrvSelectMap(1), -1);
  // 0x5020 + 0x100000 + 0x100000 is 0x205020, past 0x200000. A failed selection is not rolled
  // back, so areas of both maps are now mixed.
  EXPECT_EQ(MseDrvGetBankSize(0), 0x100000);
  EXPECT_EQ(MseDrvGetBankSize(1), 0x2000);
  EXPECT_EQ(MseDrvSelectMap(2), -1);
  // A count beyond the bytes given is refused.
  std::vector<uint8_t> lying = map;
  WriteU32LE(&lying[8], 40);
  EXPECT_EQ(MseDrvSetMap(lying.data(), lying.size()), -1);
}

TEST_F(MseDrvTest, RegistrationRefusesTablesAndHeadersThatDoNotFit) {
  std::vector<uint8_t> table = formats::sound::SequenceTable({KeyOn(0, -1), KeyOn(1, -1)});
  EXPECT_EQ(MseDrvSetTsb(1, table.data(), table.size()), 0);
  EXPECT_NE(MseDrvGetEntry(1, 1), nullptr);
  EXPECT_EQ(MseDrvGetEntry(1, 2), nullptr);
  EXPECT_EQ(MseDrvSetTsb(1, table.data(), table.size() - 1), -1);
  // A refused registration also drops the table the bank had before.
  EXPECT_EQ(MseDrvGetEntry(1, 0), nullptr);
  EXPECT_EQ(MseDrvSetTsb(16, table.data(), table.size()), -1);

  const formats::sound::SimpleBank bank = formats::sound::MakeSimpleBank({std::vector<uint8_t>(32, 0)}, 8000);
  std::vector<uint8_t> header = bank.header;
  EXPECT_EQ(MseDrvSetPhd(1, header.data(), header.size()), 0);
  // The driver hands back the caller's own pointer, so the header must stay alive while it is
  // registered.
  EXPECT_EQ(MseDrvGetPhd(1), header.data());
  EXPECT_EQ(MseDrvSetPhd(1, header.data(), header.size() - 16), -1);
  EXPECT_EQ(MseDrvGetPhd(1), nullptr);
  EXPECT_EQ(MseDrvGetPhd(16), nullptr);
}

}  // namespace
