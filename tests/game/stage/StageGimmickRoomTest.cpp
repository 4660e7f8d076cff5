// A room holding a block of each room gimmick and damaged blocks beside them, run for 600 frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "game/stage/CStageSet.h"
#include "rigs/StageSetRig.h"
#include "tests/support/AssertRecorder.h"

namespace {

using rigs::StageSetRig;

std::vector<uint8_t> RoomModels() {
  rigs::SetModelEntry sway{3, rigs::SetModel(3), rigs::SetMotions({60.0f})};
  sway.items.emplace_back(3, formats::TextBytes("ClothNum 1 ClothNo 0 Gravity 0 -1 0 Bone 1 Y Bone 2 Y End"));
  return rigs::SetModelPackage({
      {0, rigs::SetModel(1, "SCM "), {}},
      {1, rigs::SetModel(14), {}},
      {2, rigs::SetModel(13), {}},
      sway,
      {4, rigs::SetModel(1), rigs::SetMotions({30.0f})},
      {5, rigs::SetModel(21), {}},
      {6, rigs::SetModel(2), {}},
      {7, rigs::SetModel(1), {}},
      {8, rigs::SetModel(16), {}},
      {9, rigs::SetModel(15), {}},
  });
}

// Sound blocks and bodiless blocks first, then the model gimmicks; numbers of 900 and above are
// the damaged blocks.
const char* const kRoom =
    "# GAME "
    "# SET 1 ORBREAK model 0 pos 0 0 0 "
    "# SET 2 SWITCH model 1 pos 300 100 0 "
    "# SET 3 COLLISION hit sphere 0 0 0 100 psh true atk true kind 2 interval 30 pos 0 0 500 "
    "# SET 4 SE move loop valid 3D settype random num 2 bank room room code 1 2 interval 20 width 10 "
    "# SET 5 LIGHT valid obj move loop1 life 20 bwait 5 await 5 sforce 100 srange 500 type 1 "
    "# SET 6 COLOR id 2 move loop1 valid linear time 0 srgb 1 2 3 ergb 4 5 6 "
    "# SET 7 YURE model 3 fparam0 1 fparam1 1 "
    "# SET 8 LIFT model 4 hit box 0 0 0 100 10 100 pos 0 0 -500 "
    "# SET 9 SLIDE model 0 dist 200 pos -500 0 0 "
    "# SET 10 CATAPULT model 0 hit box 0 0 0 100 20 100 pos -500 0 -500 "
    "# SET 11 GEAR_ARCH model 6 fix 3 interval 30 "
    "# SET 12 ROAD model 8 "
    "# SET 14 HANG model 9 pos 0 0 1000 time 200 "
    "# SET 15 HANG2 model 9 model2 9 pos 600 0 1000 pos2 900 0 1000 time 200 "
    "# SET 900 SWITCH model 2 "
    "# SET 901 COLLISION hit sphere 0 0 0 10 atk true kind 13 "
    "# SET 902 COLLISION hit sphere 0 0 0 10 atk true "
    "# SET 903 LIFT model 5 hit box 0 0 0 100 10 100 "
    "# SET 904 GEAR_ARCH model 7 "
    "# SET 905 ROAD model 6 "
    "# SET 906 SWITCH model 40 "
    "# SET 907 HANG model 6 "
    "# SET 908 HANG2 model 9 model2 7 "
    "# SET 13 SE num 9 bank room room room room code 1 2 3 4 move loop interval 7 "
    "#";

TEST(StageGimmickRoomTest, DamagedBlocksMakeNothingAndTheRoomRuns600Frames) {
  StageSetRig rig;
  AssertRecorder asserts;
  ASSERT_TRUE(rig.Read(kRoom, RoomModels()));
  // The first pendulum of the damaged pair, asked to end, is gone after two frames.
  rig.Frames(2);
  std::vector<int> numbers;
  for (const auto& [number, type] : StageSetRig::NumbersAndTypes()) numbers.push_back(number);
  std::sort(numbers.begin(), numbers.end());
  // The second pendulum of a pair goes by no number of its own.
  EXPECT_EQ(numbers, (std::vector<int>{-1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
  for (const char* said : {"switch model needs 14 joints.", "collision kind over.", "lift model over 20 bones.",
                           "gear model needs 2 joints.", "road model needs 16 joints.", "se num over!!",
                           "pendulum model needs 12 joints."}) {
    EXPECT_TRUE(asserts.Said(said)) << said;
  }
  asserts.Clear();
  // The pendulums come down within the run.
  for (int number : {14, 15}) {
    CStageSet* set = CStageSet::SearchStageSet(number, SSTYPE_ANY);
    ASSERT_NE(set, nullptr);
    set->SetFlagNo(50);
    set->SetFlagNo(51);
  }
  rig.room->event.SetFlag(50);
  rig.room->event.SetFlag(51);
  rig.room->player->mPos = FVECTOR{2386.0f, -182.0f, 2835.0f, 1.0f};
  rig.Frames(600);
  // No gimmick reported anything while the room ran (a read outside its data is the sanitizer's;
  // the effect system, without effect data here, reports the effects it cannot make).
  for (const AssertReport& r : asserts.reports) {
    if (r.file.rfind("high/", 0) != 0) ADD_FAILURE() << r.expr << " " << r.message << " " << r.file;
  }
  EXPECT_NE(CStageSet::SearchStageSet(12, SSTYPE_ROAD), nullptr);
}

}  // namespace
