/*
 * Requests go through the load control into the read queue, and the tests check the record's state
 * and the heap's use count after each step. A file takes two queue entries, the read and a marker
 * behind it: the marker moves the record from requested to read, and the control's own update then
 * makes it loaded and runs the callback. A record given up while its read is pending is only
 * marked cancelled and keeps its memory until the queue has passed it. The queue, the control and
 * the heaps are globals, so each test builds its pack first and the teardown empties them in a
 * fixed order.
 */
#include "game/core/CLoadCtrl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "game/core/GameMemory.h"
#include "high/work/CLoad.h"
#include "high/model/MdlFile.h"
#include "low/KernelPoison.h"
#include "tests/support/AssertRecorder.h"
#include "formats/PackageWriter.h"
#include "formats/ModelWriter.h"
#include "formats/PackWriter.h"
#include "formats/SoundWriter.h"
#include "rigs/GameHeaps.h"
#include "rigs/TempInstall.h"
#include "win32/WinAfs.h"
#include "win32/WinDebugLog.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A package whose tag is "PNST" (a nested container).
Bytes Container(const std::vector<Bytes>& items) {
  // Only the four tag bytes change. The item count at byte 4 and the offset table from byte 8 stay
  // as written, so the container is read like any other package.
  Bytes bytes = formats::WritePackage(items);
  std::memcpy(bytes.data(), "PNST", 4);
  return bytes;
}

Bytes Model(const char* tag) {
  formats::MdlSpec spec;
  spec.tag = tag;
  return formats::WriteModel(spec).bytes;
}

// Offsets start at byte 8, four bytes each, and count from the package's own start: item 2's is
// read from bytes 16 to 19. The index must be below the item count, as nothing is checked here.
uint32_t Item(const Bytes& package, int index) {
  uint32_t offset = 0;
  std::memcpy(&offset, package.data() + 8 + 4 * index, 4);
  return offset;
}

class CLoadCtrlTest : public ::testing::Test {
 protected:
  // Data files 0 to 199: the given ones, every other a 100-byte pattern.
  void StartFiles(const std::map<int, Bytes>& files) {
    WinAfsReset();
    formats::PackWriter pack;
    // An entry's position in the pack is its file number, so the gaps between the given files have
    // to be filled too. Numbers from 200 up have no entry.
    for (int i = 0; i < 200; ++i) {
      auto at = files.find(i);
      if (at != files.end()) {
        pack.AddEntry(at->second);
      } else {
        pack.AddEntry(100);
      }
    }
    install_.WriteFile("data/GData.pak", pack.Build());
    AfsInit();
    ASSERT_TRUE(rigs::StartGameHeaps());
    gLoadCtrl.Init();
  }
  void SetUp() override { WinDebugLogClear(); }
  void TearDown() override {
    // A test that stops at a failed assertion can leave the hold on, so it is lifted here whatever
    // the test did.
    WinAfsHoldReads(false);
    // The queue emptied first, so that records whose reads were queued or cancelled are freed too:
    // nothing stays held for the next test.
    gLoad.Init();
    // Records can own blocks inside the player heap, so they are released before the heap itself
    // goes. Tests that never set up a player heap come through here as well.
    gLoadCtrl.ReleaseAll();
    gLoadCtrl.ReleasePlayerHeap();
    WinAfsReset();
    rigs::ResetGameMemory();
  }
  // Frames of the load queue and the load control.
  static void Frames(int count) {
    // The queue runs before the control, so a record whose marker is passed in this frame becomes
    // loaded in the same frame. With an empty queue two frames load a file: one for the read, one
    // for the marker.
    for (int i = 0; i < count; ++i) {
      AfsUpdate();
      gLoadCtrl.Update();
    }
  }
  // Each general record holds one block of this heap from its request on, and the player heap is
  // one block of it too. The count therefore shows whether memory was really given back, which the
  // state alone does not.
  static int HeapUses() { return GameHeap(0).useCount; }
  // Files 10 loaded, 11 being read (the read held) and 12 queued behind it.
  struct Records {
    SLoadOne* loaded;
    SLoadOne* reading;
    SLoadOne* queued;
  };
  // The ASSERT macros return from the function they stand in and need it to return void, so the
  // records come back through the pointer. A caller has to check HasFatalFailure before it uses
  // them.
  static void LoadOneThenHoldTwo(Records* records) {
    const SFileDesc first{0, 10};
    const SFileDesc second{0, 11};
    const SFileDesc third{0, 12};
    records->loaded = gLoadCtrl.LoadGeneral(&first, LOAD_QUEUE_MAIN, nullptr);
    Frames(2);
    ASSERT_EQ(records->loaded->state, LD_STATE_LOADED);
    const int uses = HeapUses();
    // The hold starts only once the first file is loaded; set earlier, it would stop that read as
    // well.
    WinAfsHoldReads(true);
    records->reading = gLoadCtrl.LoadGeneral(&second, LOAD_QUEUE_MAIN, nullptr);
    records->queued = gLoadCtrl.LoadGeneral(&third, LOAD_QUEUE_MAIN, nullptr);
    AfsUpdate();  // the read of the second file is in progress
    EXPECT_EQ(HeapUses(), uses + 2);
  }

  rigs::TempInstall install_;
};

// The player heap holds what it is given back a while, as the game heaps do: the next allocation
// takes other blocks, and a late read through a kept pointer fails.
TEST_F(CLoadCtrlTest, ThePlayerHeapHoldsReleasedBlocksBackFromTheNextAllocation) {
  if (!KERNEL_POISONS) GTEST_SKIP() << "only sanitizer builds hold released blocks back";
  StartFiles({});
  gLoadCtrl.InitPlayerHeap();
  CHeapMgr& heap = gLoadCtrl.GetPlayerHeap();
  CHeapFrame first;
  CHeapFrame second;
  void* released = first.Alloc(&heap, 100);
  ASSERT_NE(released, nullptr);
  first.Release();
  // The size is the same as the released block's, which would fit exactly. A different address
  // therefore means that the old block was kept back, not that it was too small.
  ASSERT_NE(second.Alloc(&heap, 100), nullptr);
  EXPECT_NE(second.GetAddress(), released);
  EXPECT_TRUE(KernelIsPoisoned(released, 1));
  second.Release();
}

TEST_F(CLoadCtrlTest, RecordsAreAddressedByKindAndTypeAndTheCountItselfIsRefused) {
  StartFiles({});
  // Records of all kinds lie in one array, kind after kind, so each first index is the sum of the
  // counts before it: 4 + 136 = 140, 140 + 60 = 200, and so on up to 357 + 6 = 363 records in all.
  const struct Case {
    int kind;
    int count;
    int first;
  } kinds[] = {{0, 4, 0}, {1, 136, 4}, {2, 60, 140}, {3, 28, 200}, {4, 1, 228}, {5, 128, 229}, {6, 6, 357}};
  SLoadOne* base = gLoadCtrl.GetLoadOne(0, 0);
  for (const Case& c : kinds) {
    SLoadOne* first = gLoadCtrl.GetLoadOne(c.kind, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first - base, c.first) << "kind " << c.kind;
    EXPECT_EQ(first->kind, c.kind);
    EXPECT_EQ(gLoadCtrl.GetLoadOne(c.kind, c.count - 1) - base, c.first + c.count - 1);
    // A recorder of its own for each pass keeps the count at one. The last valid type is the count
    // less one: for kind 6 that is type 5, record 362, and type 6 must give null.
    AssertRecorder asserts;
    EXPECT_EQ(gLoadCtrl.GetLoadOne(c.kind, c.count), nullptr) << "kind " << c.kind;
    ASSERT_EQ(asserts.Count(), 1u);
    EXPECT_EQ(asserts.reports[0].expr, "Type <= LoadMaxTbl[LoadKind]");
  }
  AssertRecorder asserts;
  EXPECT_EQ(gLoadCtrl.GetLoadOne(LD_KIND_MAX, 0), nullptr);
  EXPECT_EQ(asserts.reports.at(0).expr, "LoadKind < LD_KIND_MAX");
  EXPECT_TRUE(gLoadCtrl.IsAllIdle());
}

TEST_F(CLoadCtrlTest, AGeneralFileGoesRequestedReadLoadedAndItsItemsAreFetchedByIndex) {
  const Bytes package = formats::WritePackage({Bytes(40, 1), Bytes{}, Bytes(24, 3)});
  Bytes withAbsent = package;
  // Item 1's offset stands at 8 + 4 * 1 = 12. An offset of zero means that the item does not
  // exist, which is not the same as an item of no bytes.
  std::memset(withAbsent.data() + 8 + 4, 0, 4);  // item 1 absent
  StartFiles({{50, withAbsent}, {51, Bytes(300, 9)}});
  const SFileDesc packageDesc{0, 50};
  const SFileDesc singleDesc{1, 51};
  // A lambda without captures can still reach a static. It is set to zero separately because the
  // initialiser runs only once, even if the test is repeated in one process.
  static int calls = 0;
  calls = 0;
  SLoadOne* record = gLoadCtrl.LoadGeneral(&packageDesc, LOAD_QUEUE_MAIN, [](SLoadOne*) { ++calls; });
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->state, LD_STATE_REQUESTED);
  EXPECT_EQ(record->type, 0);
  EXPECT_FALSE(gLoadCtrl.IsAllIdle());
  AfsUpdate();  // the read
  EXPECT_EQ(record->state, LD_STATE_REQUESTED);
  AfsUpdate();  // the marker behind it
  EXPECT_EQ(record->state, LD_STATE_READ);
  EXPECT_EQ(calls, 0);
  // Only the control's update runs the callback, not the queue. Code that waits for a callback has
  // to keep calling both updates.
  gLoadCtrl.Update();
  EXPECT_EQ(record->state, LD_STATE_LOADED);
  EXPECT_EQ(calls, 1);
  gLoadCtrl.Update();
  EXPECT_EQ(calls, 1) << "the callback runs once";
  // Records of a kind are neighbours, so the distance from the kind's first record is the type
  // that the lookups take.
  const int type = static_cast<int>(record - gLoadCtrl.GetLoadOne(LD_KIND_GENERAL, 0));
  auto* data = static_cast<uint8_t*>(gLoadCtrl.GetData(LD_KIND_GENERAL, type));
  EXPECT_EQ(gLoadCtrl.GetDataChunk(LD_KIND_GENERAL, type, 0), data + Item(package, 0));
  EXPECT_EQ(gLoadCtrl.GetDataChunk(LD_KIND_GENERAL, type, 1), nullptr) << "an absent item";
  EXPECT_EQ(gLoadCtrl.GetDataChunk(LD_KIND_GENERAL, type, 2), data + Item(package, 2));
  EXPECT_EQ(gLoadCtrl.GetDataChunk(LD_KIND_GENERAL, type, 3), nullptr) << "the index equal to the count";
  EXPECT_EQ(gLoadCtrl.GetDataChunk(LD_KIND_GENERAL, type, -1), nullptr);
  uint32_t size = 0;
  PackageItem(data, record->GetDataSize(), 0, &size);
  // The absent item 1 is skipped when the end is looked for: item 0 ends where item 2 starts, so
  // its size can include padding beyond its 40 bytes.
  EXPECT_EQ(size, Item(package, 2) - Item(package, 0)) << "an item runs to the next one";

  SLoadOne* single = gLoadCtrl.LoadGeneral(&singleDesc, LOAD_QUEUE_MAIN, nullptr);
  ASSERT_NE(single, nullptr);
  Frames(2);
  const int singleType = static_cast<int>(single - gLoadCtrl.GetLoadOne(LD_KIND_GENERAL, 0));
  EXPECT_EQ(single->GetDataSize(), 2048u) << "whole blocks";
  // This descriptor's first field is 1, for a file that is not a package. The index is then
  // ignored and each lookup gives the start of the data.
  for (int index : {0, 5, 300}) {
    EXPECT_EQ(gLoadCtrl.GetDataChunk(LD_KIND_GENERAL, singleType, index), single->data) << index;
  }
  EXPECT_EQ(static_cast<uint8_t*>(single->data)[299], 9);
  EXPECT_EQ(static_cast<uint8_t*>(single->data)[300], 0) << "past the file reads as zeros";
  EXPECT_TRUE(gLoadCtrl.IsAllIdle());
}

TEST_F(CLoadCtrlTest, FixUpBindsEveryModelOnceAndStopsAtBadContainers) {
  const Bytes mod = Model("MOD ");
  const Bytes scm = Model("SCM ");
  const Bytes nested = Container({scm, Model("EFM ")});
  // The 32 bytes of sevens are neither a model nor a container, and the fix-up has to pass over
  // them. Item 3's offset, at 8 + 12 = 20, is replaced by item 0's below.
  Bytes package = formats::WritePackage({mod, nested, Bytes(32, 7), mod});
  // Item 3 points at item 0's bytes: the same model reached twice.
  std::memcpy(package.data() + 8 + 12, package.data() + 8, 4);
  StartFiles({{60, package}});
  const SFileDesc desc{0, 60};
  AssertRecorder asserts;
  SLoadOne* record = gLoadCtrl.LoadGeneral(&desc, LOAD_QUEUE_MAIN, nullptr);
  ASSERT_NE(record, nullptr);
  Frames(2);
  ASSERT_EQ(record->state, LD_STATE_LOADED);
  auto* data = static_cast<uint8_t*>(record->data);
  EXPECT_NE(MdlBoundSize(data + Item(package, 0)), 0u);
  // Offsets in a nested container count from the container's start, not from the outer package's.
  // No fix-up is called here: the models were bound on the way to the loaded state.
  uint8_t* container = data + Item(package, 1);
  EXPECT_NE(MdlBoundSize(container + Item(nested, 0)), 0u) << "the nested SCM";
  EXPECT_NE(MdlBoundSize(container + Item(nested, 1)), 0u) << "the nested EFM";
  EXPECT_EQ(asserts.Count(), 0u) << "nothing was bound twice";

  // Containers nested deeper than the limit are left alone; a table that runs past the file
  // gives no item.
  Bytes deep = Model("MOD ");
  // Each pass wraps the model once more, which takes it three levels past the limit. The single
  // assert below shows that the descent stops at the first level too deep.
  for (int level = 0; level < LD_PACKAGE_DEPTH_MAX + 3; ++level) deep = Container({deep});
  Bytes outer = formats::WritePackage({deep});
  asserts.Clear();
  PackageFixUp(outer.data(), static_cast<uint32_t>(outer.size()));
  ASSERT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(asserts.reports[0].expr, "depth <= LD_PACKAGE_DEPTH_MAX");
  // Four bytes for each of 0x40000000 items make 0x100000000, which is 0 in 32 bits, so a table
  // size worked out in 32 bits would seem to fit. Item 0's entry does lie in the file and is still
  // found; item 5000's would stand at 8 + 20000 = 20008, far past the end.
  const uint32_t huge = 0x40000000;
  Bytes broken = formats::WritePackage({Bytes(16, 2)});
  std::memcpy(broken.data() + 4, &huge, 4);
  PackageFixUp(broken.data(), static_cast<uint32_t>(broken.size()));
  EXPECT_NE(PackageItem(broken.data(), static_cast<uint32_t>(broken.size()), 0), nullptr);
  EXPECT_EQ(PackageItem(broken.data(), static_cast<uint32_t>(broken.size()), 5000), nullptr);
}

TEST_F(CLoadCtrlTest, RandomPackagesNeverReadOutsideThemselves) {
  // The fixed seed gives the same 400 packages on every run, so a failing round can be repeated.
  std::mt19937 random(77);
  const Bytes good = formats::WritePackage({Model("MOD "), Container({Model("SHW "), Bytes(20, 5)}), Bytes(8, 1)});
  for (int round = 0; round < 400; ++round) {
    Bytes bytes = good;
    // Between 1 and 16 bytes are overwritten, anywhere in the package, header and offsets
    // included. About a quarter of the rounds also cut it short, possibly down to nothing.
    for (int i = 0, n = 1 + static_cast<int>(random() % 16); i < n; ++i) {
      bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
    }
    if (random() % 4 == 0) bytes.resize(random() % bytes.size());
    // An exact-size heap copy, so that the sanitizer sees any read past the end.
    std::vector<uint8_t> copy(bytes);
    // Broken packages may raise asserts, which are expected here and only recorded. What counts is
    // that no item ends past the copy. Indexes 3 to 5 lie beyond the three items of the good
    // package.
    AssertRecorder quiet;
    PackageFixUp(copy.data(), static_cast<uint32_t>(copy.size()));
    for (uint32_t index = 0; index < 6; ++index) {
      uint32_t size = 0;
      if (uint8_t* item = PackageItem(copy.data(), static_cast<uint32_t>(copy.size()), index, &size)) {
        ASSERT_LE(item + size, copy.data() + copy.size());
      }
    }
  }
}

TEST_F(CLoadCtrlTest, CancelAllFreesTheRecordsOnlyWhenTheQueueHasPassedThem) {
  StartFiles({});
  Records records;
  LoadOneThenHoldTwo(&records);
  if (HasFatalFailure()) return;
  const auto [loaded, reading, queued] = records;
  // Three records hold memory at this point, so this is 1: the count to return to once both
  // pending records are free and only the loaded one remains.
  const int uses = HeapUses() - 2;
  gLoadCtrl.CancelAll();
  EXPECT_EQ(reading->state, LD_STATE_CANCELLED);
  EXPECT_EQ(queued->state, LD_STATE_CANCELLED);
  EXPECT_EQ(loaded->state, LD_STATE_LOADED) << "loaded records are untouched";
  Frames(3);
  EXPECT_EQ(reading->state, LD_STATE_CANCELLED) << "the running read still targets its memory";
  EXPECT_EQ(HeapUses(), uses + 2);
  // The read can now finish, and lifting the hold lets the queue move on. Passing the cancelled
  // entries is what frees both records; nothing calls a release for them.
  WinAfsReleaseHeldReads();
  WinAfsHoldReads(false);
  Frames(3);
  EXPECT_EQ(reading->state, LD_STATE_FREE);
  EXPECT_EQ(queued->state, LD_STATE_FREE);
  EXPECT_EQ(HeapUses(), uses);
  EXPECT_TRUE(gLoadCtrl.IsAllIdle());
}

TEST_F(CLoadCtrlTest, ReleasingAfterTheQueueWasEmptiedFreesEveryRecordWhateverItsReadWasDoing) {
  StartFiles({});
  gLoadCtrl.InitPlayerHeap();
  Records records;
  LoadOneThenHoldTwo(&records);
  if (HasFatalFailure()) return;
  const auto [loaded, reading, queued] = records;
  const SFileDesc fourth{0, 13};
  SLoadOne* cancelled = gLoadCtrl.LoadGeneral(&fourth, LOAD_QUEUE_MAIN, nullptr);
  // The release reports success although the memory is still held: the record is only cancelled.
  // With it, the four records cover loaded, being read, queued and cancelled.
  ASSERT_TRUE(gLoadCtrl.ReleaseLoadOne(cancelled));
  ASSERT_EQ(cancelled->state, LD_STATE_CANCELLED);
  ASSERT_EQ(HeapUses(), 5) << "four records and the player heap";

  // The game's end: the queue emptied, then everything released. Records cancelled or queued
  // before the queue was emptied are freed too; nothing would ever free them later.
  gLoad.Init();
  gLoadCtrl.ReleaseAll();
  gLoadCtrl.ReleasePlayerHeap();
  for (const SLoadOne* record : {loaded, reading, queued, cancelled}) {
    EXPECT_EQ(record->state, LD_STATE_FREE);
    EXPECT_EQ(record->data, nullptr);
    EXPECT_EQ(record->memory.GetHeap(), nullptr);
  }
  EXPECT_EQ(HeapUses(), 0);
  EXPECT_FALSE(gLoadCtrl.HasPlayerHeap());
  EXPECT_TRUE(gLoadCtrl.IsAllIdle());
  EXPECT_FALSE(gLoad.IsBusy()) << "the queue is empty";

  // The held read comes to nothing; the queue takes new reads.
  WinAfsReleaseHeldReads();
  WinAfsHoldReads(false);
  Frames(3);
  EXPECT_EQ(HeapUses(), 0);
  const SFileDesc second{0, 11};
  // File 11 is the one whose read was held, so its abandoned read must not get in the way of a new
  // request for it.
  SLoadOne* again = gLoadCtrl.LoadGeneral(&second, LOAD_QUEUE_MAIN, nullptr);
  Frames(2);
  EXPECT_EQ(again->state, LD_STATE_LOADED);
}

TEST_F(CLoadCtrlTest, ReleasingARecordWhoseReadIsQueuedWaitsForTheQueue) {
  StartFiles({});
  const SFileDesc desc{0, 20};
  SLoadOne* record = gLoadCtrl.LoadGeneral(&desc, LOAD_QUEUE_MAIN, nullptr);
  const int uses = HeapUses();
  EXPECT_TRUE(gLoadCtrl.ReleaseLoadOne(record));
  EXPECT_EQ(record->state, LD_STATE_CANCELLED);
  EXPECT_EQ(HeapUses(), uses);
  Frames(3);
  EXPECT_EQ(record->state, LD_STATE_FREE);
  EXPECT_EQ(HeapUses(), uses - 1);
  // A record that holds no memory keeps its state.
  record->state = LD_STATE_LOADED;
  // The memory already went back when the queue passed the record, and the loaded state was only
  // set by hand. The result is therefore false, and the state has to be put back by hand as well.
  EXPECT_FALSE(gLoadCtrl.ReleaseLoadOne(record));
  EXPECT_EQ(record->state, LD_STATE_LOADED);
  record->state = LD_STATE_FREE;
}

TEST_F(CLoadCtrlTest, TheHundredAndTwentyNinthGeneralFileIsRefused) {
  StartFiles({});
  const SFileDesc desc{1, 5};
  // General files are not shared: 128 requests for the same file take 128 records. No frame runs
  // in between, so the main queue must have room for all their reads and markers, or the requests
  // would fail before the records run out.
  for (int i = 0; i < LoadMaxTbl[LD_KIND_GENERAL]; ++i) {
    ASSERT_NE(gLoadCtrl.LoadGeneral(&desc, LOAD_QUEUE_MAIN, nullptr), nullptr) << i;
  }
  AssertRecorder asserts;
  EXPECT_EQ(gLoadCtrl.LoadGeneral(&desc, LOAD_QUEUE_MAIN, nullptr), nullptr);
  EXPECT_EQ(asserts.Count(), 1u);
  EXPECT_NE(WinDebugLogText().find("CLoadCtrl::GetFreeLoadOne overflow."), std::string::npos);
}

TEST_F(CLoadCtrlTest, AFileThatCannotBeHadLeavesItsRecordFree) {
  StartFiles({});
  // The pack ends at file 199. The refusal comes at the request itself, so there is no record left
  // to wait for or to release.
  const SFileDesc missing{0, 700};
  AssertRecorder quiet;
  EXPECT_EQ(gLoadCtrl.LoadGeneral(&missing, LOAD_QUEUE_MAIN, nullptr), nullptr);
  EXPECT_EQ(gLoadCtrl.GetLoadOne(LD_KIND_GENERAL, 0)->state, LD_STATE_FREE);
  EXPECT_EQ(gLoadCtrl.LoadFileById(99, LOAD_QUEUE_MAIN, 0), nullptr) << "a number without a file";
}

TEST_F(CLoadCtrlTest, ARequestTheQueueCannotTakeGivesItsMemoryBack) {
  StartFiles({});
  const int uses = HeapUses();
  // The entries do nothing and no frame runs, so the queue is full when the request arrives.
  for (int i = 0; i < LOAD_MAIN_CAPACITY; ++i) ASSERT_TRUE(gLoad.EntryFunc([] {}, LOAD_QUEUE_MAIN));
  const SFileDesc desc{0, 30};
  AssertRecorder quiet;
  EXPECT_EQ(gLoadCtrl.LoadGeneral(&desc, LOAD_QUEUE_MAIN, nullptr), nullptr);
  EXPECT_EQ(gLoadCtrl.GetLoadOne(LD_KIND_GENERAL, 0)->state, LD_STATE_FREE);
  EXPECT_EQ(HeapUses(), uses);
}

// With one slot left the read would fit but its completion marker would not: the request is
// refused whole, as when the read itself finds no room, and the queue stays as it was.
TEST_F(CLoadCtrlTest, ARequestWhoseMarkerFindsNoRoomIsRefusedAndTheQueueStaysWhole) {
  StartFiles({});
  static int calls = 0;
  static int loadedCalls = 0;
  const SFileDesc desc{0, 30};
  for (const int queue : {LOAD_QUEUE_MAIN, LOAD_QUEUE_PRIORITY}) {
    SCOPED_TRACE(queue);
    calls = 0;
    loadedCalls = 0;
    const int capacity = queue == LOAD_QUEUE_MAIN ? LOAD_MAIN_CAPACITY : LOAD_PRIORITY_CAPACITY;
    const int uses = HeapUses();
    // One slot stays free while a request needs two. The counting entries also show later that the
    // refused request neither dropped nor replaced what was queued before it.
    for (int i = 0; i < capacity - 1; ++i) ASSERT_TRUE(gLoad.EntryFunc([] { ++calls; }, queue));
    {
      AssertRecorder quiet;
      EXPECT_EQ(gLoadCtrl.LoadGeneral(&desc, queue, [](SLoadOne*) { ++loadedCalls; }), nullptr);
    }
    EXPECT_EQ(gLoadCtrl.GetLoadOne(LD_KIND_GENERAL, 0)->state, LD_STATE_FREE);
    EXPECT_EQ(HeapUses(), uses) << "the memory went back";
    EXPECT_TRUE(gLoadCtrl.IsAllIdle());
    // The read is gone from the ring: its one free slot takes the next request, and no more.
    ASSERT_TRUE(gLoad.EntryFunc([] { ++calls; }, queue));
    {
      AssertRecorder quiet;
      EXPECT_FALSE(gLoad.EntryFunc([] { ++calls; }, queue));
    }
    // One frame for each slot is enough to drain the ring. The calls must equal the capacity: the
    // entries queued before the refusal and the one that took the last slot.
    Frames(capacity);
    EXPECT_EQ(calls, capacity);
    EXPECT_FALSE(gLoad.IsBusy());
    EXPECT_FALSE(gLoad.IsPriorityBusy());
    // The emptied ring serves a request again, through to its callback.
    SLoadOne* record = gLoadCtrl.LoadGeneral(&desc, queue, [](SLoadOne*) { ++loadedCalls; });
    ASSERT_NE(record, nullptr);
    Frames(2);
    EXPECT_EQ(record->state, LD_STATE_LOADED);
    EXPECT_EQ(loadedCalls, 1);
    EXPECT_NE(record->data, nullptr);
    EXPECT_TRUE(gLoadCtrl.ReleaseLoadOne(record));
    EXPECT_EQ(HeapUses(), uses);
  }
}

TEST_F(CLoadCtrlTest, AReadTheQueueGivesUpOnEndsLoadedWithoutData) {
  StartFiles({});
  const SFileDesc desc{0, 40};
  static int calls = 0;
  calls = 0;
  SLoadOne* record = gLoadCtrl.LoadGeneral(&desc, LOAD_QUEUE_MAIN, [](SLoadOne*) { ++calls; });
  ASSERT_NE(record, nullptr);
  // The pack is removed after the request was accepted but before the first frame, so the request
  // succeeds and its read fails.
  std::filesystem::remove(install_.Path() + "data/GData.pak");
  AssertRecorder quiet;
  Frames(LOAD_READ_TRY_MAX + 2);
  // A failed read also ends in the loaded state, so code that waits for it does not wait forever.
  // The null data is what tells the failure, and the callback has to expect it, since it runs here
  // too.
  EXPECT_EQ(record->state, LD_STATE_LOADED) << "the waiting ends";
  EXPECT_EQ(record->data, nullptr);
  EXPECT_EQ(calls, 1);
  const int type = static_cast<int>(record - gLoadCtrl.GetLoadOne(LD_KIND_GENERAL, 0));
  EXPECT_EQ(gLoadCtrl.GetDataChunk(LD_KIND_GENERAL, type, 0), nullptr);
  EXPECT_NE(WinDebugLogText().find("file 40 could not be read"), std::string::npos);
  EXPECT_TRUE(gLoadCtrl.IsAllIdle());
  // Its holder lets it go like any other: the record is free for the next file.
  EXPECT_TRUE(gLoadCtrl.ReleaseLoadOne(record));
  EXPECT_EQ(record->state, LD_STATE_FREE);
  EXPECT_EQ(gLoadCtrl.GetFreeLoadOne(LD_KIND_GENERAL), record);
}

TEST_F(CLoadCtrlTest, WeaponRequestsPickTheirFilesAndHeaps) {
  StartFiles({});
  gLoadCtrl.InitPlayerHeap();
  ASSERT_TRUE(gLoadCtrl.HasPlayerHeap());
  // Most rows give file 97 plus the weapon number; the first four take files 15 to 18 past 97,
  // chosen by player and mode. The last two rows differ only in the mode, which moves the same
  // file from the general heaps to the player heap.
  const struct Case {
    int player;
    int weapon;
    int mode;
    int file;
    bool playerHeap;
  } cases[] = {
      {0, 2, 4, 97 + 18, true},  {1, 0, 1, 97 + 15, true}, {1, 0, 2, 97 + 16, true},  {2, 4, 3, 97 + 17, true},
      {3, 4, 1, 97 + 4, true},   {0, 14, 1, 97 + 14, false}, {0, 14, 0, 97 + 14, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.player) + "/" + std::to_string(c.weapon) + "/" + std::to_string(c.mode));
    ASSERT_TRUE(gLoadCtrl.WeaponReq(c.player, c.weapon, c.mode));
    // Each player has 15 weapon records: player 2 with weapon 4 is record 2 * 15 + 4 = 34. The
    // last two rows share record 14, so each case is released before the next.
    SLoadOne* record = gLoadCtrl.GetLoadOne(LD_KIND_WEAPON, c.player * 15 + c.weapon);
    EXPECT_EQ(record->desc->fileNo, c.file);
    EXPECT_EQ(record->memory.GetHeap() == &gLoadCtrl.GetPlayerHeap(), c.playerHeap);
    Frames(2);
    EXPECT_TRUE(gLoadCtrl.WeaponRelease(c.player, c.weapon));
  }
  EXPECT_TRUE(gLoadCtrl.WeaponReq(0, -1, 0)) << "no weapon";
  EXPECT_FALSE(gLoad.IsBusy());
}

TEST_F(CLoadCtrlTest, FixedFilesAreRequestedOnceWhetherLoadedOrOnTheirWay) {
  StartFiles({});
  gLoadCtrl.InitPlayerHeap();
  ASSERT_TRUE(gLoadCtrl.PlayerReq(3, false, 2));
  EXPECT_EQ(gLoadCtrl.GetLoadOne(LD_KIND_PLAYER, 3)->desc->fileNo, 10);
  // The use count is taken while the read is still pending. A second request must succeed without
  // a second block.
  const int uses = gLoadCtrl.GetPlayerHeap().useCount;
  EXPECT_TRUE(gLoadCtrl.PlayerReq(3, false, 2)) << "on its way";
  EXPECT_EQ(gLoadCtrl.GetPlayerHeap().useCount, uses) << "no second block under the pending read";
  Frames(2);
  ASSERT_TRUE(gLoadCtrl.CheckDataExist(LD_KIND_PLAYER, 3));
  EXPECT_TRUE(gLoadCtrl.PlayerReq(3, false, 2));
  EXPECT_FALSE(gLoad.IsBusy()) << "a loaded file is not queued again";
  // File numbers do not follow record numbers. Records step by 34 for each player, so player 1's
  // file 0 is record 34 but number 52, and player 3's file 9, number 93, comes before player 2's
  // file 2, number 96.
  const struct Motion {
    int player;
    int file;
    int number;
  } motions[] = {{0, 31, 51}, {1, 0, 52}, {2, 2, 96}, {3, 9, 93}};
  for (const Motion& m : motions) {
    ASSERT_TRUE(gLoadCtrl.PlayerMotionReq(m.player, m.file, true));
    EXPECT_EQ(gLoadCtrl.GetLoadOne(LD_KIND_MOTION, m.player * 34 + m.file)->desc->fileNo, m.number);
  }
  AssertRecorder asserts;
  // Player 2 has 34 motion records like the others, so this limit comes from the number of files
  // the type has, not from the records.
  EXPECT_FALSE(gLoadCtrl.PlayerMotionReq(2, 3, true)) << "type 2 has three motion files";
  EXPECT_TRUE(gLoadCtrl.PlayerFormReq(1, -1, true)) << "nothing to do";
  EXPECT_TRUE(gLoadCtrl.PlayerFormReq(1, 3, true));
  // Forms take 7 records for each player, so player 1's form 3 is record 10.
  EXPECT_EQ(gLoadCtrl.GetLoadOne(LD_KIND_FORM, 7 + 3)->desc->fileNo, 18);
  EXPECT_FALSE(gLoadCtrl.PlayerFormReq(3, 4, true)) << "type 3 has three forms";
  EXPECT_TRUE(gLoadCtrl.LoadCommon());
  EXPECT_EQ(gLoadCtrl.GetLoadOne(LD_KIND_COMMON, 0)->desc->fileNo, LD_COMMON_FILE);
}

}  // namespace
