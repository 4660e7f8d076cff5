// The organ room run headless: the heart with its nine companions, the crawler on its route and a
// needle trap, started by the event script's command 55 and fought with scripted hits to the
// heart's death.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/core/CSystemData.h"
#include "game/item/CItem.h"
#include "game/stage/CStageSetHeart.h"
#include "game/stage/CStageSetNausika.h"
#include "game/stage/CStageSetNeedle.h"
#include "high/work/CWorkMove.h"
#include "tests/game/stage/StageSetRig.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/EventScriptWriter.h"
#include "tests/support/FixedDifficult.h"
#include "tests/support/TestActor.h"

namespace {

using test::StageSetRig;

constexpr int kRoom = 302;

std::vector<uint8_t> OrganModels() {
  return test::SetModelPackage({
      {0, test::SetModel(9), test::SetMotions({10.0f, 80.0f, 10.0f, 10.0f, 80.0f, 10.0f})},
      {1, test::SetModel(NAUSIKA_BONE_NUM), test::SetMotions({20.0f, 100.0f, 20.0f, 20.0f, 400.0f, 60.0f}, 16)},
      {2, test::SetModel(1, "SCM "), {}},
  });
}

const char kOrganRoom[] =
    "# GAME "
    "# SET 1000 HEART model 0 pos 0 0 3000 "
    "# SET 1200 NAUSIKA model 1 num 4 root -2000 0 0 -2000 0 800 -2000 0 1600 -2000 0 2400 "
    "# SET 1300 NEEDLE model 2 type 0 "
    "#";

template <class T>
T* Find(int number) {
  return dynamic_cast<T*>(CStageSet::SearchStageSet(number, SSTYPE_ANY));
}

SAttackStatus Blow(float damage) {
  SAttackStatus s{};
  s.damage = damage;
  s.hitType = 0;
  return s;
}

class OrganRoomTest : public ::testing::Test {
 protected:
  OrganRoomTest() : rig(kRoom) {
    rig.room->world.mpDifficult = &difficult;
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 1);
    gSystemData.SetU8(SYSTEM_DATA_ONE_HIT, 0);
    gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, kRoom);
    rig.room->player->mPos = FVECTOR{5000.0f, 0.0f, 0.0f, 1.0f};
  }
  ~OrganRoomTest() override {
    companions.clear();
    rig.room->world.mpDifficult = nullptr;
  }
  // Event command 55: Start (value) of every set of the number.
  void Start(int number, int value) {
    test::EventScriptWriter line;
    line.Line(55, {number, value});
    std::vector<uint8_t> bytes = line.Bytes();
    rig.room->event.ExecCommand(bytes.data());
  }
  bool Called(int number, std::pair<int, int> call) const {
    const auto& calls = companions[static_cast<size_t>(number - 1100)]->calls;
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  }

  StageSetRig rig;
  test::FixedDifficult difficult;
  std::vector<std::unique_ptr<test::RecordingSet>> companions;
};

TEST_F(OrganRoomTest, TheHeartAndTheCrawlerAreFoughtToTheirDeaths) {
  AssertRecorder asserts;
  ASSERT_TRUE(rig.Read(kOrganRoom, OrganModels()));
  for (int n = 1100; n <= 1108; ++n) companions.push_back(std::make_unique<test::RecordingSet>(n));
  auto* heart = Find<CStageSetHeart>(HEART_SET_NO);
  auto* crawler = Find<CStageSetNausika>(1200);
  auto* needles = Find<CStageSetNeedle>(1300);
  ASSERT_NE(heart, nullptr);
  ASSERT_NE(crawler, nullptr);
  ASSERT_NE(needles, nullptr);

  Start(HEART_SET_NO, 1);
  rig.Frame();
  EXPECT_TRUE(heart->IsStarted());
  EXPECT_TRUE(Called(1104, {1, 0}));
  Start(HEART_SET_NO, 2);
  Start(1200, 0);
  rig.Frame();
  EXPECT_TRUE(heart->IsFighting());
  EXPECT_EQ(rig.room->enemySets.GetLiveCount(), 2);
  EXPECT_EQ(crawler->mKind, ACTOR_KIND_ENEMY);

  // What the lungs would do: open the heart; strike it each time it is weak.
  test::TestActor player(ACTOR_KIND_PLAYER);
  const SAttackStatus blow = Blow(1000.0f);
  const FVECTOR at{0.0f, 0.0f, 3000.0f, 1.0f};
  int frames = 0;
  for (; frames < 1500 && heart->GetMode() != HEART_MODE_DEATH; ++frames) {
    if (heart->GetMode() == HEART_MODE_REST) heart->mExposureRequest = 1;
    if (heart->IsWeak() && frames % 10 == 0) heart->Damage(&blow, &player, &at);
    if (frames == 60) {
      for (int i = 0; i < 4; ++i) crawler->Damage(&blow, &player, &at);
    }
    rig.Frame();
  }
  ASSERT_EQ(heart->GetMode(), HEART_MODE_DEATH);
  EXPECT_TRUE(Called(1108, {1, 0}));  // exposure shown
  EXPECT_EQ(crawler->GetMode(), NAUSIKA_MODE_DEATH);
  rig.Frames(30);
  EXPECT_EQ(rig.room->enemySets.GetLiveCount(), 0);
  // Room 302 pays the heart's orbs through the event; the crawler's fall where it died.
  EXPECT_EQ(rig.room->event.mRewardOrb, static_cast<int32_t>(heart->ScaleOrbAmount(6500)));
  EXPECT_NE(gWorkMove.GetHead(ITEM_WORK_LIST), nullptr);
  EXPECT_TRUE(Called(1104, {2, 0}));  // the body sets stop once the death has played
  EXPECT_TRUE(crawler->GetRouteIndex() >= 1);
  // The needle trap kept running beside them.
  EXPECT_TRUE(needles->IsGroupBusy(0) || needles->IsGroupBusy(2));
  // (The rig has no effect data: the effects' own reports are not the room's.)
  for (const char* source : {"game/CStageSetHeart", "game/CStageSetNausika", "game/CStageSetNeedle",
                             "game/CHeartShl00"}) {
    EXPECT_FALSE(asserts.From(source)) << source;
  }
}

}  // namespace
