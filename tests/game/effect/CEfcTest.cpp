// The effect works' entry points, the gun-side effects, cartridges, the colour table, footsteps and
// surface hits.
#include "game/effect/CEfc.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/effect/EfcWorld.h"
#include "game/effect/CEfcCartridge.h"
#include "game/effect/CEfcPub.h"
#include "game/world/IBossState.h"
#include "high/collision/CCollision.h"
#include "high/model/CLightMgr.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/SplitPlayer.h"
#include "formats/CollisionWriter.h"
#include "rigs/TestActor.h"

namespace {

// Drives the effect entry points directly and checks what they leave behind: effects counted by
// data number, works found by class, fields of the light or matrix passed in. SetUp adds three
// effects to the world of the base fixture, and a test registers the further numbers it expects to
// see. Frames are stepped only where a work has to act, and Floor is called only by the cartridge
// tests, before the cartridge is created.
class CEfcTest : public test::EfcWorld {
 protected:
  void SetUp() override {
    EfcWorld::SetUp();
    Register(EFFECT_KIND_EFFECT, {63, 64, 745});
  }
  // A wide floor at height 0 around the room's middle.
  void Floor(uint16_t attribute = 0) {
    formats::GridSpec spec;
    spec.min[0] = spec.min[2] = -3000.0f;
    spec.min[1] = -500.0f;
    // Four cells of 1500 from -3000 reach +3000, so the quad of ±2900 lies inside the grid with
    // 100 to spare on each side.
    spec.cellSize[0] = spec.cellSize[2] = 1500;
    spec.count[0] = spec.count[2] = 4;
    spec.polygons = formats::FloorQuad(-2900, -2900, 2900, 2900, 0.0f, 0, attribute);
    ASSERT_TRUE(room->SetScenery(formats::WriteCollisionGrid(spec)));
  }
};

TEST_F(CEfcTest, RefusedAndUnknownNumbersMakeNothing) {
  AssertRecorder asserts;
  for (int number : {71, 128, 143, 150, 180}) {
    EXPECT_EQ(EfcCreateEx(number, &parent, nullptr, Player()), nullptr) << number;
  }
  // Each of the five refused numbers asserts once. The count is taken before number 12 is tried,
  // because a missing row is reported through the log.
  EXPECT_EQ(asserts.Count(), 5u);
  // Without a row: nothing, logged once for the number.
  EXPECT_EQ(EfcCreate(12, &parent, Player()), nullptr);
  EXPECT_EQ(EfcCreate(12, &parent, Player()), nullptr);
  const std::string& log = WinDebugLogText();
  EXPECT_NE(log.find("number 12 has no row"), std::string::npos);
  // The first and last match being at the same place proves a single entry. The search text would
  // also match "number 128", so a log line in that wording for a refused number would break this
  // too.
  EXPECT_EQ(log.find("number 12"), log.rfind("number 12"));
  EXPECT_TRUE(Works<CEfc>().empty());
}

TEST_F(CEfcTest, AGunSideEffectPlacesItsFlashThrowsACartridgeAndLightsTheMuzzle) {
  Register(EFFECT_KIND_VALUE, {34, 297});
  // The parent stands at x = 100, yet the flash's own matrix is expected at -31.3: it holds the
  // offset alone, and the gun's place comes in through the start parent.
  parent.m[3][0] = 100.0f;
  CLightSource light;
  CEfc* cartridge = EfcCreateEx(0, &parent, &light, Player());
  ASSERT_NE(cartridge, nullptr);
  EXPECT_EQ(static_cast<CEfcCartridge*>(cartridge)->mKind, 0);
  // The flash is placed once at (-31.3, 0, 10) turned a quarter about Y, from the gun's matrix.
  ASSERT_EQ(CountData(EFFECT_LIST_VALUE, 34), 1);
  auto* flash = static_cast<CEffectBase*>(gWorkMove.GetHead(EFFECT_LIST_VALUE));
  EXPECT_EQ(flash->mpStartParentMatrix, &parent);
  EXPECT_EQ(flash->mpParentMatrix, nullptr);
  EXPECT_NEAR(flash->mMatrix.m[3][0], -31.3f, 1e-4f);
  EXPECT_EQ(light.mParam.type, 1);
  EXPECT_EQ(light.mParam.duration, 10.0f);
  // 765 is 3 * 255, so the light's colour fields must hold more than a byte.
  EXPECT_EQ(light.mParam.startColor[0], 765);
  EXPECT_EQ(light.mParam.endColor[0], 0);
  EXPECT_EQ(light.mParam.startPosition[0], -20.0f);
  EXPECT_EQ(light.mParam.startAttenuation, Vu0InvSquare(500.0f));

  // The split player throws no cartridge; the other side lights from the right.
  test::SplitPlayer split;
  ASSERT_NE(split.get(), nullptr);
  CLightSource right;
  // A null result here means only that there is no cartridge to return; the light is still set,
  // with its x mirrored from -20 to 20.
  EXPECT_EQ(EfcCreateEx(4, &parent, &right, split.get()), nullptr);
  EXPECT_EQ(right.mParam.startPosition[0], 20.0f);
  EXPECT_EQ(CountData(EFFECT_LIST_VALUE, 297), 1);
}

TEST_F(CEfcTest, GroundDustFollowsTheGroundUnderTheGun) {
  Register(EFFECT_KIND_VALUE, {297, 348, 349});
  live.Bone(1).m[3][1] = 80.0f;
  // With the floor at 5, a player at 30 is 25 above it and gets dust, while at 60 he is 55 above
  // and gets none. No frame runs in this test, so dust already placed stays in the counts.
  Player()->mFloorHeight = 5.0f;
  Player()->mPos.y = 30.0f;
  Player()->mGroundAttr = 11;
  EfcCreate(1, &parent, Player());
  EXPECT_EQ(CountData(EFFECT_LIST_VALUE, 349), 1);
  Player()->mGroundAttr = 3;
  EfcCreate(1, &parent, Player());
  EXPECT_EQ(CountData(EFFECT_LIST_VALUE, 348), 1);
  // 50 or more above the ground: none.
  Player()->mPos.y = 60.0f;
  EfcCreate(1, &parent, Player());
  EXPECT_EQ(CountData(EFFECT_LIST_VALUE, 348), 1);
}

TEST_F(CEfcTest, ACartridgeInAQuietRoomNeverBouncesAndGoesAfterSixtyFrames) {
  Floor();
  SetRoom(216);
  parent.m[3][1] = 5.0f;
  auto* cartridge = CEfcCartridge::Create(0, &parent);
  ASSERT_NE(cartridge, nullptr);
  env->Frames(61);
  EXPECT_EQ(cartridge->mNoBounce, 1);
  // The counter starts at 3 and runs down, so 3 means that no bounce was taken. The removal
  // request comes on the 62nd frame, not before.
  EXPECT_EQ(cartridge->mBounces, 3);
  EXPECT_EQ(cartridge->GetLifeState(), WORK_STATE_RUNNING);
  env->Frame();
  EXPECT_EQ(cartridge->GetLifeState(), WORK_STATE_KILL_REQUESTED);
}

TEST_F(CEfcTest, ACartridgeIsRemovedAtItsThirdBounce) {
  Floor();
  parent.m[3][1] = 40.0f;
  auto* cartridge = CEfcCartridge::Create(2, &parent);
  ASSERT_NE(cartridge, nullptr);
  int frames = 0;
  int lastBounces = 3;
  bool orderly = true;
  // A new work is still in the created state until its first frame, so both states keep the loop
  // going. It stops on the frame of the kill request, while the work can still be read.
  while (cartridge->GetLifeState() == WORK_STATE_CREATED || cartridge->GetLifeState() == WORK_STATE_RUNNING) {
    env->Frame();
    if (cartridge->mBounces > lastBounces) orderly = false;
    lastBounces = cartridge->mBounces;
    // The limit makes a cartridge that never ends fail the test instead of hanging it.
    ASSERT_LT(++frames, 240);
  }
  EXPECT_TRUE(orderly);
  EXPECT_EQ(cartridge->mBounces, 0);
  EXPECT_GE(cartridge->mPosition.y, -0.01f);  // it never fell through the floor
}

TEST_F(CEfcTest, TheColourTableAnswersItsSixTypes) {
  struct Case {
    int type;
    uint8_t r, g, b;
  };
  const Case cases[] = {{0, 128, 0, 0},     {1, 96, 128, 144}, {2, 160, 64, 16},
                        {3, 112, 64, 160},  {4, 128, 128, 128}, {14, 32, 64, 128}};
  for (const Case& c : cases) {
    uint8_t r = 0, g = 0, b = 0;
    EfcGetColor(c.type, &r, &g, &b);
    EXPECT_EQ(r, c.r) << c.type;
    EXPECT_EQ(g, c.g) << c.type;
    EXPECT_EQ(b, c.b) << c.type;
  }
  AssertRecorder asserts;
  uint8_t r = 7, g = 7, b = 7;
  EfcGetColor(5, &r, &g, &b);
  EXPECT_TRUE(asserts.Saw("false"));
  // An unknown type must leave the caller's values alone: 7 + 7 + 7 = 21.
  EXPECT_EQ(r + g + b, 21);
}

TEST_F(CEfcTest, TheSplashRunsWhileThePlayerWadesInTheFloodedRooms) {
  Register(EFFECT_KIND_GENERATOR, {568});
  SetRoom(411);
  EfcFootStep(Player(), nullptr, 11);
  // The second step in the water must find the splash running and not add another.
  EfcFootStep(Player(), nullptr, 11);
  ASSERT_EQ(Works<CEfcPub>().size(), 1u);
  CEfcPub* splash = Works<CEfcPub>()[0];
  EXPECT_EQ(splash->mNumber, 86);
  env->Frame();
  // Out of the water: the splash is asked to finish, and ends softly.
  EfcFootStep(Player(), nullptr, 0);
  EXPECT_TRUE(gEfcPubStop.IsRaised(86));
  env->Frame();
  EXPECT_EQ(splash->GetLifeState(), WORK_STATE_KILL_REQUESTED);
  // These frames let the ended splash leave its list, so that the emptiness check below sees only
  // works made after it.
  env->Frames(2);
  // Elsewhere, and while the player is in the air, no splash.
  SetRoom(1);
  EfcFootStep(Player(), nullptr, 11);
  // Room 444 does splash, as the last step of this test shows, so here the jump alone holds it
  // back.
  SetRoom(444);
  Player()->SetAction(eActJumpRise);
  EfcFootStep(Player(), nullptr, 11);
  EXPECT_TRUE(Works<CEfcPub>().empty());
  // Back on his feet in the water, it splashes again.
  Player()->SetAction(eActNeutral);
  EfcFootStep(Player(), nullptr, 11);
  EXPECT_EQ(Works<CEfcPub>().size(), 1u);
}

// A stand-alone enemy whose answer to CanSplash a test can switch. The matrix it hands out is its
// own member, so the pointer is good only as long as the boss lives.
class SplashingBoss : public rigs::TestActor, public IBossState {
 public:
  SplashingBoss() : TestActor(ACTOR_KIND_ENEMY, 59) { Vu0UnitMatrix(&splash); }
  bool CanSplash() override { return allowed; }
  const FMATRIX* GetSplashMatrix() override { return &splash; }
  bool allowed = true;
  FMATRIX splash;
};

TEST_F(CEfcTest, TheRivalSplashesOnceOnItsWaterAndStopsWhenItCannot) {
  Register(EFFECT_KIND_GENERATOR, {568});
  SetRoom(444);
  SplashingBoss boss;
  EfcFootStep(&boss, nullptr, 111);
  EfcFootStep(&boss, nullptr, 111);
  ASSERT_EQ(Works<CEfcPub>().size(), 1u);
  EXPECT_EQ(Works<CEfcPub>()[0]->mNumber, 87);
  EXPECT_EQ(boss.mHasSplash, 1);
  boss.allowed = false;
  // Losing permission clears the boss's mark and raises the stop bit of 87. The bit can still be
  // seen because no frame has run to serve it.
  EfcFootStep(&boss, nullptr, 111);
  EXPECT_EQ(boss.mHasSplash, 0);
  EXPECT_TRUE(gEfcPubStop.IsRaised(87));
}

TEST_F(CEfcTest, ASurfaceHitSparkStandsOnThePolygonFiveUnitsOff) {
  Register(EFFECT_KIND_VALUE, {235});
  rigs::TestActor shot(ACTOR_KIND_PLAYER_SHELL);
  shot.mPos = FVECTOR{10.0f, 20.0f, 30.0f, 1.0f};
  SCollisionPoly wall{};
  wall.normal[0] = 1.0f;
  CEffectBase* spark = EfcSurfaceHit(&shot, &wall);
  ASSERT_NE(spark, nullptr);
  // The shot's x of 10 plus 5 along the normal (1, 0, 0) gives 15; z stays 30 because the normal
  // has no part along it.
  EXPECT_NEAR(spark->mMatrix.m[3][0], 15.0f, 1e-5f);
  EXPECT_NEAR(spark->mMatrix.m[3][2], 30.0f, 1e-5f);
  // Its Y axis is the normal.
  EXPECT_NEAR(spark->mMatrix.m[1][0], 1.0f, 1e-5f);
}

}  // namespace
