/*
 * Drives one enemy by hand in a small fake room and checks what it leaves in its fields, in the
 * captured sounds and in the assert reports. Make creates the enemy from a create record and
 * package bytes and sets it up; Running adds a first Move. Hold then parks the think, so that a
 * test can call UpdateAction, FollowRoute or Damage by itself and see that step alone. Tests that
 * depend on the room number write it into gSystemData before the enemy is made. TearDown kills the
 * made enemies while the room and the package still stand.
 */
#include "game/enemy/em012/CEm012.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/core/CSystemData.h"
#include "game/core/GameServices.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"
#include "rigs/FakeRoom.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/EnemyRig.h"
#include "rigs/FakeEnemyBody.h"
#include "rigs/FakePlayer.h"
#include "rigs/FlyerEnemyPackage.h"
#include "rigs/SoundCapture.h"

namespace {

using namespace rigs;
using namespace formats;

SEnemyCreateData Record(int32_t route = 0, uint16_t appear = 0) {
  SEnemyCreateData record = EnemyRecord(EM012_ENEMY_ID, 0.0f, 0.0f, 0.0f);
  record.AppearType = appear;
  record.Param[0] = route;
  return record;
}

SAttackStatus Hit(uint8_t hitType, float damage = 50.0f) {
  SAttackStatus s{};
  s.hitType = hitType;
  s.damage = damage;
  return s;
}

// An attacker that counts the notices it gets back.
struct NoticedAttacker : FakePlayer {
  void OnRepel(const SAttackStatus*, IActor*) override { ++repels; }
  int repels = 0;
};

struct Em012 : ::testing::Test {
  EnemyWorld world;
  rigs::Room room;
  ConstructEnemyPackage package;

  Em012() { world.RegisterEffects({{3, 264}, {3, 718}, {3, 220}, {3, 233}, {3, 794}, {3, 518}}); }
  void TearDown() override {
    for (CWork* w : made) w->Kill();
  }
  // The package size goes in between Create and Setup because Create is handed just a pointer. A
  // null from means the fixture's own package. An enemy whose set-up refused its package is still
  // returned and still filed in made, so a test asks IsGone about it; null comes back when Create
  // itself gives null.
  CEm012* Make(SEnemyCreateData record, ConstructEnemyPackage* from = nullptr) {
    ConstructEnemyPackage& p = from != nullptr ? *from : package;
    auto* e = static_cast<CEm012*>(CEm012::Create(&record, p.bytes.data()));
    if (e == nullptr) return nullptr;
    e->mPackageSize = p.Size();
    e->Setup();
    made.push_back(e);
    return e;
  }
  CEm012* Running(SEnemyCreateData record = Record()) {
    CEm012* e = Make(record);
    e->Move();
    return e;
  }
  // Holds the think where it is (the state's action already started) and idles the action.
  static void Hold(CEm012* e) {
    // Think state 24 doubles as the tests' marker: as long as mThink still reads 24, nothing has
    // asked for another state. The dash and watch tests rely on this to tell a request from none.
    e->SetAction(24);
    e->mThinkStep[0] = 1;
    e->ChangeAction(EM012_ACT_IDLE);
  }
  // Starts the spin dash and runs it to its dash stage (stage 2, reached within 40 frames).
  static void DashToItsRun(CEm012* e) {
    e->ChangeAction(EM012_ACT_SPIN_DASH);
    for (int f = 0; f < 40 && e->Rno(1) != 2; ++f) e->UpdateAction();
  }
  void PlacePlayer(float x, float y, float z) { room.player->mPos = FVECTOR{x, y, z, 1.0f}; }
  void TakePermits() {
    CPermitAttack& permit = room.enemySets.mPermitAttack;
    while (permit.IsFree()) permit.Take(100000.0f);
  }
  std::vector<CWork*> made;
};

// Index 27 is the last bone, and one past it answers null. Packages without item 0, 1, 3 or 4 are
// refused, which shows as IsGone right after set-up. Items 2, 5, 6, 10, 13 and 14 may be missing:
// the enemy stays and must get through five frames without them.
TEST_F(Em012, BonesHpAndRefusedModels) {
  CEm012* e = Running();
  ASSERT_FALSE(e->IsGone());
  EXPECT_NE(e->GetBone(27), nullptr);
  EXPECT_EQ(e->GetBone(27), e->mpBones[27]);
  EXPECT_EQ(e->GetBone(28), nullptr);
  float hp = 0.0f;
  e->GetHpMax(&hp);
  EXPECT_FLOAT_EQ(hp, 300.0f);
  AssertRecorder asserts;
  for (int missing : {0, 1, 3, 4}) {
    ConstructEnemyPackageSpec spec;
    spec.missing = missing;
    ConstructEnemyPackage holed(spec);
    EXPECT_TRUE(Make(Record(), &holed)->IsGone()) << missing;
  }
  for (int missing : {2, 5, 6, 10, 13, 14}) {
    ConstructEnemyPackageSpec spec;
    spec.missing = missing;
    ConstructEnemyPackage holed(spec);
    CEm012* h = Make(Record(), &holed);
    EXPECT_FALSE(h->IsGone()) << missing;
    for (int f = 0; f < 5; ++f) h->Move();
  }
}

// Odd create words: the enemy is made and runs in the room whatever they hold; an appearance it
// does not know (types other than 0 and 2, and 1 outside room 205) is reported and it simply
// stands there.
TEST_F(Em012, OddCreateWordsMakeARunningEnemyAndAnUnknownAppearanceIsReported) {
  const uint32_t words[] = {0u, 1u, 2u, 3u, 0x80u, 0xFFFFu, 0x80000000u, 0xFFFFFFFFu};
  for (uint32_t w : words) {
    SCOPED_TRACE(w);
    AssertRecorder asserts;
    // One word feeds three fields, and the appearance keeps its low 16 bits: 0x80000000 gives
    // appearance 0 with a negative route word, while 0xFFFFFFFF gives appearance 0xFFFF, which is
    // unknown.
    SEnemyCreateData record = Record(static_cast<int32_t>(w), static_cast<uint16_t>(w));
    record.Param[1] = static_cast<int32_t>(w);
    CEm012* e = Make(record);
    ASSERT_NE(e, nullptr);
    for (int f = 0; f < 20; ++f) e->Move();
    // Appearance 2 sets it down at the fourth point of its route, outside this small room, which it
    // leaves.
    EXPECT_EQ(e->IsGone(), static_cast<uint16_t>(w) == 2);
    EXPECT_TRUE(std::isfinite(e->mPos.x) && std::isfinite(e->mPos.y) && std::isfinite(e->mPos.z));
    const uint16_t appear = static_cast<uint16_t>(w);
    const bool unknown = appear == 1 ? GetRoomNo() != 205 : appear != 0 && appear != 2;
    EXPECT_EQ(asserts.Saw("CEm011::ComActionAppearance") || asserts.Saw("CEm012::ComActionAppearanceFirst"), unknown);
  }
}

TEST_F(Em012, ClothSectionsIntoThreeChainsStiffRelaxing) {
  // The text holds four sections in each case; the ClothNum put in front of it says how many are
  // to be read. With 4, three chains are built and the section too many is reported once.
  const char* stiff = "ClothNo 0 Stiffness 0.9 End ClothNo 1 Stiffness 0.95 End ClothNo 2 Stiffness 0.5 End "
                      "ClothNo 3 Stiffness 0.5 End";
  struct Case {
    int sections;
    int chains;
    size_t reports;
  } cases[] = {{0, 0, 0}, {3, 3, 0}, {4, 3, 1}};
  for (const Case& c : cases) {
    ConstructEnemyPackageSpec spec;
    spec.cloth = "ClothNum " + std::to_string(c.sections) + " " + stiff;
    ConstructEnemyPackage cloth(spec);
    AssertRecorder asserts;
    CEm012* e = Make(Record(), &cloth);
    EXPECT_EQ(e->mClothCount, c.chains);
    EXPECT_EQ(asserts.Count(), c.reports) << c.sections;
    if (c.chains == 0) continue;
    // A chain starts fully stiff and loses 0.01 a frame down to its text value. After 5 frames
    // both chains are at 0.95, where chain 1 stops because its text says 0.95. Chain 0 goes on: 15
    // frames would take it to 0.85, but it stops at 0.9.
    EXPECT_FLOAT_EQ(e->mCloth[0].mStiffness, 1.0f);
    EXPECT_FLOAT_EQ(e->mClothStiffness[0], 0.9f);
    for (int f = 0; f < 5; ++f) e->Move();
    EXPECT_NEAR(e->mCloth[0].mStiffness, 0.95f, 1e-5f);
    EXPECT_NEAR(e->mCloth[1].mStiffness, 0.95f, 1e-5f) << "not below its text value";
    for (int f = 0; f < 10; ++f) e->Move();
    EXPECT_FLOAT_EQ(e->mCloth[0].mStiffness, 0.9f);
  }
}

TEST_F(Em012, MeleeFromAheadIsGuardedFromBehindItHurtsGunNever) {
  CEm012* e = Running();
  Hold(e);
  e->SetYaw16(0);
  e->Move();
  NoticedAttacker attacker;
  const float full = e->mDamageResult.hp;
  // The side is taken from where the room's player stands, not from the attacker object, which is
  // the same unmoved one in all three hits. Yaw 0 faces +z, so z 800 is ahead and z -800 is
  // behind.
  PlacePlayer(0.0f, 0.0f, 800.0f);
  const SAttackStatus melee = Hit(0, 50.0f);
  e->Damage(&melee, &attacker, nullptr);
  EXPECT_FLOAT_EQ(e->mDamageResult.hp, full);
  EXPECT_EQ(attacker.repels, 1);
  const SAttackStatus gun = Hit(1, 50.0f);
  PlacePlayer(0.0f, 0.0f, -800.0f);
  e->Damage(&gun, &attacker, nullptr);
  EXPECT_FLOAT_EQ(e->mDamageResult.hp, full);
  e->Damage(&melee, &attacker, nullptr);
  EXPECT_LT(e->mDamageResult.hp, full);
  EXPECT_EQ(attacker.repels, 1);
}

struct SoundFirst {
  SoundCapture sounds;
};
// Base classes are built in the order they are listed, so the capture exists before the fixture's
// world and outlives it.
struct Em012Sounds : SoundFirst, Em012 {
  // Finds which entry an enemy sound number is played as by playing it and reading the capture.
  // The capture is emptied again so that this probe is not counted among the enemy's own sounds.
  int EnemySoundEntry(int number) {
    const FVECTOR at{0.0f, 0.0f, 0.0f, 1.0f};
    UtilPlayEnemySe(static_cast<uint32_t>(number), &at, EM012_ENEMY_ID, 0, 0);
    const int entry = sounds.played.empty() ? -2 : sounds.played.back().entry;
    sounds.played.clear();
    return entry;
  }
};

TEST_F(Em012Sounds, GuardedSoundsAndHumming) {
  CEm012* e = Running();
  Hold(e);
  e->Move();
  PlacePlayer(0.0f, 0.0f, 800.0f);
  sounds.played.clear();
  const SAttackStatus melee = Hit(0, 50.0f);
  e->Damage(&melee, room.player.get(), nullptr);
  ASSERT_FALSE(sounds.played.empty());
  EXPECT_EQ(sounds.played.back().entry, 8);
  sounds.played.clear();
  const SAttackStatus gun = Hit(1, 50.0f);
  e->Damage(&gun, room.player.get(), nullptr);
  ASSERT_FALSE(sounds.played.empty());
  EXPECT_EQ(sounds.played.back().entry, 6);

  for (float spin : {1.0f, 1.1f}) {
    const int hum = EnemySoundEntry(spin > 1.0f ? 21 : 20);
    std::vector<int> frames;
    e->mSoundTimer = 0.0f;
    for (int f = 1; f <= 30; ++f) {
      sounds.played.clear();
      // Written again before each Move, so that the rate holds whatever the frame does to it. At
      // 1.0 sound 20 repeats every 11 frames, so 30 frames can hold two gaps to measure; at 1.1
      // sound 21 repeats every 6.
      e->mSpinRate = spin;
      e->Move();
      for (const PlayedSound& p : sounds.played) {
        if (p.entry == hum) frames.push_back(f);
      }
    }
    ASSERT_GE(frames.size(), 3u) << spin;
    const int every = spin > 1.0f ? 6 : 11;
    for (size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(frames[i] - frames[i - 1], every) << spin;
  }
}

TEST_F(Em012Sounds, AHitFromBehindPlaysBothHalvesOfTheAttacksSound) {
  CEm012* e = Running();
  Hold(e);
  e->SetYaw16(0);
  e->Move();
  PlacePlayer(0.0f, 0.0f, -800.0f);
  SAttackStatus melee = Hit(0, 50.0f);
  melee.hitSound = 0x00050003;  // enemy sound 3, with system sound 5 in the high half
  const float full = e->mDamageResult.hp;
  sounds.played.clear();
  e->Damage(&melee, room.player.get(), nullptr);
  ASSERT_LT(e->mDamageResult.hp, full);
  bool second = false;
  for (const PlayedSound& p : sounds.played) second = second || (p.bank == 0 && p.entry == 5);
  EXPECT_TRUE(second) << "system sound 5";
}

// Room 227 is tried with three route words: word 1 starts table B at entry 0, word 2 at entry 8,
// and word 3 gives no table and one report. Room 100 gets table A from entry 0, where room 205
// starts the same table at entry 4.
TEST_F(Em012, RoutesByRoom) {
  struct Case {
    int room;
    int32_t word;
    const SEm012RoutePoint* table;
    int first;
  } cases[] = {{131, 1, kEm012RouteC, 4}, {205, 1, kEm012RouteA, 4}, {224, 1, kEm012RouteC, 0},
               {227, 1, kEm012RouteB, 0}, {227, 2, kEm012RouteB, 8}, {100, 1, kEm012RouteA, 0}};
  for (const Case& c : cases) {
    const SEm012Route route = Em012RouteFor(c.room, c.word);
    EXPECT_EQ(route.table, c.table) << c.room;
    EXPECT_EQ(route.first, c.first) << c.room;
  }
  AssertRecorder asserts;
  EXPECT_EQ(Em012RouteFor(227, 3).table, nullptr);
  ASSERT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(asserts.reports[0].line, 1744);
}

TEST_F(Em012, PatrolInRoom205StartsAtEntry4AndGoesOnAt7) {
  gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, 205);
  CEm012* e = Running(Record(1));
  Hold(e);
  std::vector<int> visited;
  for (int f = 0; f < 3000 && visited.size() < 10; ++f) {
    e->FollowRoute();
    // In route step 2 a target is chosen and the enemy walks to it. Putting it on the target at
    // once makes it arrive without the walk, so the test sees just the order of the points.
    // Entries 4 to 6 come once; after 10 the route returns to 7 and circles through 7 to 10.
    if (e->mRouteStep == 2) {
      const int index = static_cast<int>(e->mpRoutePoint - kEm012RouteA);
      if (visited.empty() || visited.back() != index) visited.push_back(index);
      e->mPos.x = e->mRouteTarget.x;
      e->mPos.z = e->mRouteTarget.z;
    }
  }
  EXPECT_EQ(visited, (std::vector<int>{4, 5, 6, 7, 8, 9, 10, 7, 8, 9}));
}

TEST_F(Em012, PatrollerWaitsOnlyForAPushFromAhead) {
  gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, 205);
  CEm012* e = Running(Record(1));
  Hold(e);
  e->mPos = FVECTOR{2200.0f, 100.0f, 1000.0f, 1.0f};  // entry 4 lies straight ahead along +z
  e->SetYaw16(0);
  for (int f = 0; f < 50 && e->mRouteStep != 2; ++f) e->FollowRoute();
  ASSERT_EQ(e->mRouteStep, 2);
  // A reference into the enemy's own collision data, so a write counts at the next FollowRoute and
  // stays until it is overwritten. Row 3 holds the offset: the walk goes along +z, hence +5 is a
  // push from behind and -5 one from ahead.
  FMATRIX& push = e->mCollision.mCorrection[0];
  Vu0UnitMatrix(&push);
  push.m[3][2] = 5.0f;  // from behind: it goes on
  float z = e->mPos.z;
  e->FollowRoute();
  EXPECT_NEAR(e->mPos.z - z, 3.0f, 1e-3f);
  push.m[3][2] = -5.0f;  // from ahead: 60 frames of wait
  e->FollowRoute();
  Vu0UnitMatrix(&push);
  z = e->mPos.z;
  int waited = 0;
  while (std::abs(e->mPos.z - z) < 1e-4f && waited < 100) {
    e->FollowRoute();
    ++waited;
  }
  EXPECT_EQ(waited, 60) << "the blocked frame and 59 more stand still; the 60th after it moves";
}

TEST_F(Em012, RoomWord3In227HasNoRouteAndBobsInPlace) {
  gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, 227);
  AssertRecorder asserts;
  CEm012* e = Running(Record(3));
  Hold(e);
  const FVECTOR at = e->mPos;
  for (int f = 0; f < 30; ++f) e->FollowRoute();
  EXPECT_EQ(e->mpRoutePoint, nullptr);
  EXPECT_FLOAT_EQ(e->mPos.x, at.x);
  EXPECT_FLOAT_EQ(e->mPos.z, at.z);
  EXPECT_NE(e->mPos.y, at.y) << "it bobs";
  ASSERT_GE(asserts.Count(), 1u);
  EXPECT_EQ(asserts.reports[0].line, 1744);
}

TEST_F(Em012, RingsBySpinRate) {
  EXPECT_FLOAT_EQ(Em012RingStep(180.0f, 0.0f), 0.0f);
  // At rate 1 a turn takes 180 frames, at rate 2 it takes 90. One step is then 65536 / 90 = 728.18
  // angle units, of which 728 are added to the 16-bit angle, so 90 frames reach 65520 and stay
  // just short of wrapping to 0.
  EXPECT_NEAR(Em012RingStep(180.0f, 2.0f) * 90.0f, 65536.0f, 0.1f);
  CEm012* e = Running();
  Hold(e);
  e->mRingAngle[0] = 0;
  for (int f = 0; f < 90; ++f) {
    e->mSpinRate = 2.0f;
    e->UpdateAction();
  }
  // A full turn, short of the fractions each frame's truncation drops.
  EXPECT_GE(e->mRingAngle[0], 65536 - 90);
  e->mSpinRate = 0.0f;
  const uint16_t still = e->mRingAngle[0];
  e->UpdateAction();
  EXPECT_EQ(e->mRingAngle[0], still);
}

TEST_F(Em012, Level5SpinDashFrom29ToNoMoreThanPoint4) {
  CEm012* e = Running();
  Hold(e);
  e->mLevel = 5;
  DashToItsRun(e);
  ASSERT_EQ(e->Rno(1), 2);
  EXPECT_FLOAT_EQ(e->mDashSpeed, 29.0f);
  float last = e->mDashSpeed;
  // last keeps the speed with which the final frame began. The dash ends on the first frame that
  // starts at 0.4 or less, and one frame takes off at most 0.47, so that speed lies between -0.07
  // and 0.4.
  while (e->mComAction == EM012_ACT_SPIN_DASH) {
    last = e->mDashSpeed;
    e->UpdateAction();
  }
  EXPECT_LE(last, 0.4f);
  EXPECT_GT(last, 0.4f - 0.47f);
}

TEST_F(Em012, WallHitInTheDashStuns) {
  CEm012* e = Running();
  Hold(e);
  e->SetYaw16(0);
  DashToItsRun(e);
  // The dash reads slot 1 of the corrections, where the patrol read slot 0. An offset along the
  // dash stops the movement but leaves the think at 24; an offset against it is a wall and asks
  // for state 26.
  FMATRIX& contact = e->mCollision.mCorrection[1];
  Vu0UnitMatrix(&contact);
  contact.m[3][2] = 3.0f;  // along the dash: it holds still
  const FVECTOR at = e->mPos;
  e->UpdateAction();
  EXPECT_FLOAT_EQ(e->mPos.z, at.z);
  EXPECT_EQ(e->mThink, 24);
  contact.m[3][2] = -3.0f;  // head-on
  e->UpdateAction();
  EXPECT_EQ(e->mThink, 26);
}

TEST_F(Em012, ASpinDashHeldFromBehindEndsAfter180Frames) {
  CEm012* e = Running();
  Hold(e);
  e->SetYaw16(0);
  DashToItsRun(e);
  ASSERT_EQ(e->Rno(1), 2);
  // Something pressing on its back along the dash, frame after frame: it holds still.
  FMATRIX& contact = e->mCollision.mCorrection[1];
  Vu0UnitMatrix(&contact);
  contact.m[3][2] = 3.0f;
  int frames = 0;
  for (; frames < 400 && e->mComAction == EM012_ACT_SPIN_DASH; ++frames) e->UpdateAction();
  EXPECT_EQ(e->mComAction, EM012_ACT_IDLE);
  EXPECT_EQ(frames, 181) << "its 180 frames, then below 0";
}

TEST_F(Em012, TheCoreFadesWhole) {
  CEm012* e = Running();
  CModel* core = e->mCoreDraw.GetModel();
  ASSERT_NE(core, nullptr);
  ASSERT_GT(core->GetPartNum(), 1);
  // Half faded (at most half of the camera's fade value): every part takes part 0's alpha.
  e->mFade[1] = 0.5f;
  e->Draw();
  ASSERT_LE(core->GetPart(0)->alpha, 64);
  for (int part = 1; part < core->GetPartNum(); ++part) {
    EXPECT_EQ(core->GetPart(part)->alpha, core->GetPart(0)->alpha) << part;
  }
}

TEST_F(Em012, WatchingTheFacedPlayerFillsTheDesireAtOnce) {
  CEm012* e = Running();
  Hold(e);
  e->SetYaw16(0);
  PlacePlayer(0.0f, 0.0f, 1000.0f);
  ScriptRandom({1u, FloatWord(0.5)});  // the coin goes on; the choice rolls 49.5
  e->ChangeAction(EM012_ACT_WATCH);
  e->UpdateAction();
  EXPECT_EQ(e->mThink, 29) << "300 at once passes the threshold: the request";
  EXPECT_FLOAT_EQ(e->mAttackDesire, 0.0f);

  // With its back to the player the desire grows by just 0.35 in a frame, so no request is made
  // and the think stays at 24. One scripted random word is enough, since no attack is chosen.
  CEm012* f = Running();
  Hold(f);
  f->SetYaw16(0x8000);
  ScriptRandom({1u});
  f->ChangeAction(EM012_ACT_WATCH);
  f->UpdateAction();
  EXPECT_EQ(f->mThink, 24);
  EXPECT_NEAR(f->mAttackDesire, 0.35f, 1e-6f);
}

TEST_F(Em012, OnlyThinkStates29And32AreChosen) {
  CEm012* e = Running();
  PlacePlayer(0.0f, 0.0f, 100.0f);
  struct Case {
    float level;
    double roll;
    int32_t think;
  } cases[] = {{0.0f, 0.999, 29}, {1000.0f, 0.79, 29}, {1000.0f, 0.81, 32}, {1000.0f, 0.9999, 32}};
  for (const Case& c : cases) {
    e->mBaseLevel = c.level;
    e->SetAction(24);
    ScriptRandom({FloatWord(c.roll)});
    e->RequestAttack(3.0f);
    EXPECT_EQ(e->mThink, c.think) << c.level << " " << c.roll;
    room.enemySets.mPermitAttack.SetAttackNum(room.enemySets.mPermitAttack.GetAttackNum());
  }
}

TEST_F(Em012, DeathScattersTheBonesAndRemoves) {
  ConstructEnemyPackageSpec spec;
  std::vector<CharProgram> plain(8, CharProgram().Motion(0, 0).End(CHARTBL_FRAME_OWN, CHARTBL_END_STOP));
  spec.groups = {plain, plain, plain, plain};
  spec.groups[2][1] = TriggerProgram(0, 0, 0, {1, 0, 0, 0, 0}, 2);
  spec.motionFrames = 30.0f;
  ConstructEnemyPackage dying(spec);
  CEm012* e = Make(Record(), &dying);
  e->Move();
  e->OnDeath(nullptr, nullptr);
  int frames = 0;
  while (e->mBodyActive == 1 && frames < 50) {
    e->Move();
    ++frames;
  }
  ASSERT_EQ(e->mBodyActive, 0);
  EXPECT_EQ(e->mSpread.GetEntryNum(), 0);
  // The bones are not scattered at once when the body goes inactive; 61 frames later they are all
  // there: 8 + 2 + 11 + 3 + 3 = 27 entries.
  for (int f = 0; f < 61; ++f) e->Move();
  EXPECT_EQ(e->mSpread.GetEntryNum(), 27) << "bones 1 to 8, 9 and 27, 10 to 20, 21 to 23, 24 to 26";
  // Copied by value because mpWorld points at the live matrix, which the next frames overwrite.
  const FVECTOR before{e->mpBones[5]->mpWorld->m[3][0], e->mpBones[5]->mpWorld->m[3][1],
                       e->mpBones[5]->mpWorld->m[3][2], 1.0f};
  for (int f = 0; f < 10; ++f) e->Move();
  const FMATRIX* after = e->mpBones[5]->mpWorld;
  EXPECT_TRUE(after->m[3][0] != before.x || after->m[3][1] != before.y || after->m[3][2] != before.z);
  for (int f = 0; f < 100 && !e->IsGone(); ++f) e->Move();
  EXPECT_TRUE(e->IsGone());
}

}  // namespace

namespace {

TEST_F(Em012, UnusedThinkStatesAndActionsAreReported) {
  CEm012* e = Running();
  AssertRecorder asserts;
  for (int32_t think : {27, 36}) {
    e->SetAction(think);
    e->Think();
  }
  EXPECT_EQ(asserts.Count(), 2u);
  // The two unused think states have reported once each. Action 12 reports twice, once when it is
  // set and once when it is run, which makes four.
  e->ChangeAction(12);
  e->UpdateAction();
  EXPECT_EQ(asserts.Count(), 4u);
  ASSERT_EQ(asserts.reports.size(), 4u);
  EXPECT_EQ(asserts.reports[0].line, 1337);
  EXPECT_EQ(asserts.reports[2].line, 1528);
  EXPECT_EQ(asserts.reports[3].line, 1575);
}

// A flinch ends in one of two ways: an enemy with a route word goes to think state 22, one without
// to 28. The second Think must come after the flinch has ended, hence the loop, which gives it at
// most 30 frames.
TEST_F(Em012, HitsFlinchThenTurnBackOrFollowTheRoute) {
  for (int32_t route : {0, 1}) {
    CEm012* e = Running(Record(route));
    Hold(e);
    e->SetAction(COM_ACT_HIT_FRONT);
    e->Think();
    EXPECT_EQ(e->mComAction, EM012_ACT_FLINCH);
    for (int f = 0; f < 30 && e->mComAction == EM012_ACT_FLINCH; ++f) e->UpdateAction();
    e->Think();
    EXPECT_EQ(e->mThink, route != 0 ? 22 : 28) << route;
  }
}

}  // namespace
