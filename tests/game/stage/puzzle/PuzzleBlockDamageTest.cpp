// Damaged blocks of the puzzle and arena sets: every block cut short, every number swapped for
// an odd one and every word dropped is read and run a few frames; nothing may crash or read
// outside the set text (the sanitizer build watches the reads).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/event/CEvent.h"
#include "game/stage/CStageSet.h"
#include "high/work/CView.h"
#include "rigs/StageSetRig.h"
#include "rigs/ArenaSetModels.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/DamagedBlocks.h"
#include "rigs/EnemyRig.h"
#include "rigs/SoundCapture.h"

namespace {

using rigs::StageSetRig;

constexpr int kShuffled = 40;  // a wider run (thousands) came back clean

struct SDamagedBlock {
  const char* name;
  std::string block;  // "# SET ..." up to, not with, the closing "#"
  std::vector<uint8_t> models;
};

std::vector<uint8_t> PlainModels(int count) {
  std::vector<rigs::SetModelEntry> entries;
  for (int g = 0; g < count; ++g) entries.push_back({g, rigs::SetModel(1, "SCM "), {}});
  return rigs::SetModelPackage(entries);
}

// Words thrown in at random: keys of the other sets, end marks and odd numbers.
const std::vector<std::string> kPool = {"#",     "SET",  "model", "pos",   "rot",  "uv",    "next00", "next01",
                                        "start", "end",  "relay", "cover", "no",   "rank",  "weapon", "item",
                                        "ex",    "type", "model2", "lightflg", "fence", "stream", "sss", "guitar",
                                        "-1",    "0",    "7",     "9",     "255",  "65536", "-32769", "4294967296"};

class PuzzleBlockDamageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    camera.Init();
    camera.mEye = FVECTOR{0.0f, 0.0f, -2000.0f, 1.0f};
    view.Init(0);
    view.SetCamera(&camera);
    CView::SetCurrent(&view);
  }
  void TearDown() override { CView::SetCurrent(nullptr); }

  // The sets the reader made (their works not ended).
  static size_t MadeSets() {
    size_t running = 0;
    for (CWork* w = gWorkMove.GetHead(STAGE_SET_WORK_LIST); w != nullptr; w = w->GetNext()) {
      running += StageSetOf(w) != nullptr && !w->IsGone() ? 1 : 0;
    }
    return running;
  }
  // Reads each damaged form and runs it a few frames.
  void Run(const SDamagedBlock& set) {
    test::ForEachDamagedBlock(set.name, set.block, kShuffled, kPool, [&](const std::string& text) {
      AssertRecorder asserts;
      rig.Reset();
      doors = std::make_unique<CEvent>();
      rig.room->mediator.mpDoorEvent = doors.get();
      rig.Read("# GAME " + text, set.models);
      test::ExpectMadeOrRefused(text, MadeSets(), 0, asserts.Count());
      for (CStageSet* s : StageSetRig::Sets()) {
        s->SetFlagNo(20);
        s->Start(0);
      }
      rig.Frames(3);
    });
    rig.Reset();
    rig.room->mediator.mpDoorEvent = nullptr;
  }

  rigs::SoundCapture sounds;
  rigs::EnemyWorld world;
  StageSetRig rig{100, false};
  std::unique_ptr<CEvent> doors;
  CCamera camera;
  CView view;
};

TEST_F(PuzzleBlockDamageTest, DamagedBlocksOfEverySetAreReadWithoutHarm) {
  const SDamagedBlock sets[] = {
      {"gate", "# SET 3 GATE model 0 1 2 3 pos 1000 0 0 rot 0 0 0 uv 0 0 16 0 next00 7 1 2 3 next01 8 4 5 6",
       PlainModels(4)},
      {"crystal", "# SET 4 CRYSTAL start 0 end 1 relay 2 cover 3 no 2 pos 0 0 0", PlainModels(4)},
      {"statue", "# SET 4 COMBO model 0 pos 100 0 200 rank b weapon sword rot 0 90 0 item 7 ex 3 1",
       rigs::SetModelPackage({rigs::StatueModel(0)})},
      {"board", "# SET 6 BINGO model 0 pos 0 0 0", PlainModels(1)},
      {"pillar", "# SET 1 VURAZED model 10 model2 11 type 1 pos 0 0 0 rot 0 90 0 lightflg 1",
       rigs::SetModelPackage(rigs::PillarArenaModels())},
      {"centre", "# SET 6 VURAZED model 12 type 6 pos 0 0 0 lightflg 1", rigs::SetModelPackage(rigs::PillarArenaModels())},
      {"fence", "# SET 2 FENCE fence 0 stream 1 uv 0 0 16 0", PlainModels(2)},
      {"mirror", "# SET 9 MIRROR any words here", {}},
  };
  for (const SDamagedBlock& set : sets) Run(set);
}

}  // namespace
