/*
 * Drives the CEm014 flyer alone, mostly by setting its fields, calling one method and reading the
 * fields back. A create record goes to Spawn, which builds the enemy over a package's bytes and
 * runs the step-0 frame; from then on mStep[0] is 1 while it runs and 2 once it is dying, mStep[1]
 * holds the routine and mStep[2] the routine's sub step. Blows enter as an SAttackStatus through
 * Damage, which feeds the anger and recent-damage gauges and picks the next routine. Choices that
 * roll are fixed by seeding gMtRandom just before the call. The enemy reads the package in place,
 * so the bytes must outlive it and the size must be set before its first Move.
 */
#include "game/enemy/em014/CEm014.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "game/chara/shell/CPl000ShlBase.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/UtilityFunc.h"
#include "high/model/MdlFile.h"
#include "tests/support/AssertRecorder.h"
#include "formats/CharTableWriter.h"
#include "formats/DemoPackageWriter.h"
#include "rigs/DrawRig.h"
#include "tests/support/EnemyRoomFrame.h"
#include "formats/ModelWriter.h"
#include "formats/SoundWriter.h"
#include "formats/TexturePackageWriter.h"
#include "rigs/EnemyRig.h"
#include "rigs/RoutineEnemyPackage.h"
#include "rigs/SoundCapture.h"
#include "rigs/TestEnemy.h"
#include "rigs/FakeRoom.h"
#include "rigs/FakePlayer.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkMove.h"
#include "high/motion/CBone.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"

namespace {

using namespace test;
using namespace rigs;
using namespace formats;

// The flyer starts at the origin, so in the room tests the player's coordinates double as the
// distance and direction from it.
SEnemyCreateData Record(int32_t variant = 0) {
  SEnemyCreateData record = rigs::EnemyRecord(EM014_ENEMY_ID, 0.0f, 0.0f, 0.0f);
  record.Param[0] = variant;
  return record;
}

// Created and set up (one step-0 frame); null when the set-up refused it.
CEm014* Spawn(SEnemyCreateData record, rigs::RoutineEnemyPackage& package) {
  // Create gets the bytes without their length, so the size is stored before Move, whose step-0
  // frame does the set-up. The null test covers Create itself; a package refused in the set-up
  // shows as IsGone on the returned enemy.
  auto* enemy = static_cast<CEm014*>(CEm014::Create(&record, package.bytes.data()));
  if (enemy == nullptr) return nullptr;
  enemy->mPackageSize = package.Size();
  enemy->Move();
  return enemy;
}

struct Flyer : ::testing::Test {
  rigs::EnemyWorld world;
  rigs::RoutineEnemyPackage package;
  // Runs before the members are destroyed, so the enemies end while the world and the shared
  // package still stand. A test that sees its enemy through to its own end has to take it out of
  // made first.
  void TearDown() override {
    for (CEm014* e : made) e->Kill();
  }
  CEm014* Make(SEnemyCreateData record) {
    CEm014* e = Spawn(record, package);
    if (e != nullptr) made.push_back(e);
    return e;
  }
  std::vector<CEm014*> made;
};

TEST_F(Flyer, SetUpByVariantAndSplitRecord) {
  struct Case {
    const char* name;
    // The last row repeats variant 0 with the split marker set: the marker wins over the variant,
    // giving routine 9 instead of 1, and the vitality comes from the record instead of the
    // variant's 330.
    int32_t variant;
    bool split;
    int routine;
    float scale;
    float hp;
  } cases[] = {
      {"variant 0", 0, false, 1, 0.8f, 330.0f},
      {"variant 1", 1, false, 0, 0.8f, 330.0f},
      {"variant 2 big", 2, false, 1, 1.5f, 600.0f},
      {"variant 7", 7, false, 0, 0.8f, 600.0f},
      {"split copy", 0, true, 9, 0.8f, 1.0f},
  };
  for (const Case& c : cases) {
    SEnemyCreateData record = Record(c.variant);
    if (c.split) {
      // The split fields are reached by byte offset: 34 is the low byte of the 16-bit split marker
      // and 48 the splits left. The split record test reads the same offsets back, so the two must
      // change together.
      auto* raw = reinterpret_cast<uint8_t*>(&record);
      raw[34] = 1;
      raw[48] = 3;
    }
    CEm014* e = Make(record);
    ASSERT_NE(e, nullptr) << c.name;
    EXPECT_EQ(e->CWork::mStep[0], 1) << c.name;
    EXPECT_EQ(e->Routine(), c.routine) << c.name;
    EXPECT_FLOAT_EQ(e->mScale, c.scale) << c.name;
    EXPECT_FLOAT_EQ(e->Hp(), c.hp) << c.name;
    EXPECT_EQ(e->mSplitLeft, c.split ? 3 : 5) << c.name;
    EXPECT_EQ(e->mId, EM014_ENEMY_ID);
  }
}

TEST_F(Flyer, SplitMaxFromRecordIsCappedAtSix) {
  SEnemyCreateData record = Record(1);
  // The record's own limit is taken up to 6, and 0 stands for the default: 9 gives 6, 0 gives 5, 4
  // stays 4.
  record.Param[1] = 9;
  EXPECT_EQ(Make(record)->mSplitMax, 6);
  record.Param[1] = 0;
  EXPECT_EQ(Make(record)->mSplitMax, 5);
  record.Param[1] = 4;
  EXPECT_EQ(Make(record)->mSplitMax, 4);
}

TEST(Em014Level, FirstThresholdAboveTheDifficulty) {
  // A value equal to a threshold has already passed it: 349 is level 0 and 350 is level 1. The
  // second argument picks the thresholds, which is why 9999 reaches level 2 with 0 but stops at 1
  // with 1.
  EXPECT_EQ(Em014LevelFor(349.0f, 0), 0);
  EXPECT_EQ(Em014LevelFor(350.0f, 0), 1);
  EXPECT_EQ(Em014LevelFor(700.0f, 0), 2);
  EXPECT_EQ(Em014LevelFor(9999.0f, 1), 1);
}

TEST_F(Flyer, DamagedPackagesAreRefused) {
  AssertRecorder asserts;
  // One bone more than the flyer has. Neither enemy here goes into made, since the refusal itself
  // ends the work.
  rigs::RoutineEnemyPackage tooMany(22);
  SEnemyCreateData record = Record(1);
  auto* e = static_cast<CEm014*>(CEm014::Create(&record, tooMany.bytes.data()));
  ASSERT_NE(e, nullptr);
  e->mPackageSize = tooMany.Size();
  e->Move();
  EXPECT_TRUE(e->IsGone());
  EXPECT_GE(asserts.Count(), 1u);
  // The bone count is right this time, but the item table is left out of the package.
  rigs::RoutineEnemyPackage holed(EM014_BONES, EM014_ITEM_TABLE);
  e = static_cast<CEm014*>(CEm014::Create(&record, holed.bytes.data()));
  ASSERT_NE(e, nullptr);
  e->mPackageSize = holed.Size();
  e->Move();
  EXPECT_TRUE(e->IsGone());
}

TEST_F(Flyer, QueriesTargetGrabAndBones) {
  CEm014* e = Make(Record(1));
  // Recognisable values, so that the refused index 1 can be seen to leave both outputs untouched.
  FVECTOR point{7, 7, 7, 7};
  float radius = 3.0f;
  EXPECT_FALSE(e->GetTargetPos(1, &point, &radius));
  EXPECT_FLOAT_EQ(point.x, 7.0f);
  EXPECT_FLOAT_EQ(radius, 3.0f);
  ASSERT_TRUE(e->GetTargetPos(0, &point, &radius));
  EXPECT_FLOAT_EQ(point.y, 150.0f);
  EXPECT_FLOAT_EQ(radius, 150.0f);

  // The thrown weapons' carry test asks the same.
  EXPECT_FALSE(e->IsGrabbable());
  EXPECT_FALSE(CPl000ShlBase::CanCarry(e));
  // Being grabbed takes both the second-form flag and the running step: the flag alone turns the
  // answer to true, and moving mStep[0] to 2 turns it back to false with the flag still set.
  e->mFlags |= EM014_FLAG_FORM2;
  EXPECT_TRUE(e->IsGrabbable());
  EXPECT_TRUE(CPl000ShlBase::CanCarry(e));
  e->CWork::mStep[0] = 2;
  EXPECT_FALSE(e->IsGrabbable());
  EXPECT_FALSE(CPl000ShlBase::CanCarry(e));
  e->CWork::mStep[0] = 1;

  AssertRecorder asserts;
  // Bone 20 is the last one. Index 21 is one past the end and must give null with exactly one
  // report, not a pointer beyond the array.
  EXPECT_NE(e->GetBone(20), nullptr);
  EXPECT_EQ(e->GetBone(21), nullptr);
  EXPECT_EQ(asserts.Count(), 1u);
}

// Its textures get palettes of their own (the model's custom palettes).
TEST_F(Flyer, TheModelKeepsPalettesOfItsOwn) {
  rigs::RoutineEnemyPackage textured(EM014_BONES, -1, EM014_ITEMS, 10.0f, 32, false,
                                     {{EM014_ITEM_TEXTURES, SolidTexturePackage(2, 0x80808080)}});
  CEm014* e = Spawn(Record(1), textured);
  ASSERT_NE(e, nullptr);
  // The enemy goes before the package it reads.
  struct EndFirst {
    CEm014* e;
    // Locals are destroyed in reverse order, so this runs ahead of the package's destructor, also
    // when an ASSERT leaves the test early. TearDown would come too late for a package local to
    // the test, which is why the enemy is not made through Make.
    ~EndFirst() { e->Kill(); }
  } endFirst{e};
  ASSERT_EQ(e->CWork::mStep[0], 1);
  const CModel* model = e->mDraw.GetModel();
  ASSERT_NE(model, nullptr);
  ASSERT_EQ(model->mTextureNum, 2);
  EXPECT_NE(model->mpCluts, nullptr);
}

// The parameters cross over the field names: damageClass goes into hitType, and hitType goes into
// enemyReaction. The fields not given are zero, so there is no hit stop and no sound word unless a
// test adds one.
SAttackStatus Hit(uint8_t damageClass, uint8_t hitType, float damage) {
  SAttackStatus s{};
  s.hitType = damageClass;
  s.enemyReaction = hitType;
  s.damage = damage;
  return s;
}

TEST_F(Flyer, TheCarryTurnsTheYawByItsRotationOnly) {
  CEm014* e = Make(Record(1));
  FMATRIX quarter{};
  // Forward is +z at yaw 0 and this matrix sends it to +x, which is yaw 0x4000; PostMove therefore
  // has to add exactly that much.
  quarter.m[0][2] = -1.0f;  // x goes to -z
  quarter.m[1][1] = 1.0f;
  quarter.m[2][0] = 1.0f;   // z goes to +x
  quarter.m[3][3] = 1.0f;
  for (const uint16_t yaw : {uint16_t{256}, uint16_t{1792}, uint16_t{0x4100}, uint16_t{0xC0FF}}) {
    e->SetYaw16(yaw);
    // With the unit matrix PostMove must give back the same yaw to the last bit, so the second
    // PostMove also starts from it. The expected sum wraps in 16 bits: 0xC0FF plus 0x4000 is
    // 0x00FF.
    Vu0UnitMatrix(&e->mCollision.mCorrection[0]);
    e->PostMove();
    EXPECT_EQ(GetEnemyYaw(e), yaw) << "no rotation, yaw " << yaw;
    e->mCollision.mCorrection[0] = quarter;
    e->PostMove();
    EXPECT_EQ(GetEnemyYaw(e), static_cast<uint16_t>(yaw + 0x4000)) << "quarter turn, yaw " << yaw;
  }
}

TEST_F(Flyer, AngerReachesTheFormThresholdOnlyAboveIt) {
  CEm014* e = Make(Record(1));
  e->mLevel = 2;
  e->mAngerGauge = 140.0f;
  const SAttackStatus thirty = Hit(1, 0, 30.0f);
  e->Damage(&thirty, nullptr, nullptr);
  // Anger grows by twice the damage: 140 + 60 is exactly the level-2 threshold of 200, and
  // reaching it without passing it changes nothing.
  EXPECT_FLOAT_EQ(e->mAngerGauge, 200.0f);
  EXPECT_EQ(e->Routine(), 0);
  // Drops the first blow's 30. Otherwise the two would add up to 60 recent damage, and the
  // stagger's extra 120 anger could blur the test. Now 141 + 60 = 201 passes the threshold by
  // itself.
  e->mRecentDamage = 0.0f;
  e->mAngerGauge = 141.0f;
  e->Damage(&thirty, nullptr, nullptr);
  EXPECT_EQ(e->Routine(), 15);
}

TEST_F(Flyer, SecondFormHitTypes) {
  struct Case {
    uint8_t hitType;
    int routine;
  } cases[] = {{0, 17}, {3, 19}, {4, 21}, {7, 21}, {1, 17}};
  for (const Case& c : cases) {
    CEm014* e = Make(Record(1));
    e->mFlags |= EM014_FLAG_FORM2;
    // With no splits left, a class-0 blow cannot turn into a split, which depends on a roll, so
    // the routine follows from the hit type alone.
    e->mSplitLeft = 0;
    e->CWork::mStep[1] = 17;
    const SAttackStatus s = Hit(0, c.hitType, 5.0f);
    e->Damage(&s, nullptr, nullptr);
    EXPECT_EQ(e->Routine(), c.routine) << int(c.hitType);
  }
  CEm014* e = Make(Record(1));
  e->mSplitLeft = 0;
  AssertRecorder asserts;
  const SAttackStatus bad = Hit(0, 8, 5.0f);
  e->Damage(&bad, nullptr, nullptr);
  int reported = 0;
  // Matches the file and number of one particular report, so other reports do not disturb the
  // count. The hit type 8 lies outside the handled range and must leave the routine as it was.
  for (const AssertReport& r : asserts.reports) reported += r.file == "game/CEm014" && r.line == 1005;
  EXPECT_EQ(reported, 1);
  EXPECT_EQ(e->Routine(), 0);
}

TEST_F(Flyer, SplitRecordCarriesTheVitalityAndSplitsLeft) {
  SEnemyClassTable table{};
  // Static because the lambda below becomes a plain function pointer and so cannot capture a
  // local; a static needs no capture.
  static SEnemyCreateData captured;
  table.create[EM014_CLASS_CODE] = [](SEnemyCreateData* record, void*) -> CNonPlayer* {
    // Copies the record while the call is running and returns null, so the request can be examined
    // without a second flyer being made.
    captured = *record;
    return nullptr;
  };
  rigs::EnemyClassScope scope(table);
  CEm014* e = Make(Record(2));
  e->mDamageResult.hp = 123.9f;
  e->SpawnSplit();
  const auto* raw = reinterpret_cast<const uint8_t*>(&captured);
  uint16_t marker = 0;
  uint32_t hp = 0;
  // The fields are copied out with memcpy because reading them through a cast pointer would break
  // the aliasing rules and might be misaligned.
  std::memcpy(&marker, raw + 34, 2);
  std::memcpy(&hp, raw + 52, 4);
  EXPECT_EQ(captured.EnemyID, 32);
  EXPECT_EQ(marker, 1);
  EXPECT_EQ(captured.Param[0], 1);
  EXPECT_EQ(captured.Param[1], 0);
  // One less than the parent's 5. The copy is asked for as variant 1 although the parent is
  // variant 2, and the vitality of 123.9 is cut to a whole 123.
  EXPECT_EQ(raw[48], 4);
  EXPECT_EQ(hp, 123u);
}


TEST_F(Flyer, SplitMovesOnlyWhileItsMotionIsPastFrame11AndBefore40) {
  SEnemyClassTable table{};  // the copy is asked for and not made
  table.create[EM014_CLASS_CODE] = [](SEnemyCreateData*, void*) -> CNonPlayer* { return nullptr; };
  rigs::EnemyClassScope scope(table);
  // The sideways movement stops at frame 40, so the motion has to run past that for both ends of
  // the window to be seen.
  rigs::RoutineEnemyPackage longMotion(EM014_BONES, -1, EM014_ITEMS, 60.0f, 32, true);
  struct Case {
    float rate;
    // Both limits are exclusive. At rate 1 that leaves 39 - 12 + 1 = 28 frames; at rate 0.5 it
    // leaves (39.5 - 11.5) / 0.5 + 1 = 57.
    int moves;  // frames 12..39 at rate 1; 11.5..39.5 at rate 0.5
  } cases[] = {{1.0f, 28}, {0.5f, 57}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rate " << c.rate);
    rigs::EnemyWorld::SetRate(c.rate);
    CEm014* e = Spawn(Record(1), longMotion);
    ASSERT_NE(e, nullptr);
    made.push_back(e);
    e->ChangeRoutine(8);
    int moved = 0;
    // Below any motion frame, so the first pass through the loop is let in.
    float previous = -1.0f;
    // One pass of the split's motion (the think may split again at its end).
    for (int frame = 0; frame < 130 && e->Routine() == 8 && e->mMotionFrame >= previous; ++frame) {
      previous = e->mMotionFrame;
      const FVECTOR before = e->mPos;
      world.Frames(1);
      const float dx = e->mPos.x - before.x;
      const float dz = e->mPos.z - before.z;
      // Compares the squared distance, so a shift of less than 0.001 counts as standing still.
      const bool step = dx * dx + dz * dz > 1e-6f;
      const float f = e->mMotionFrame;
      // A motion frame that went backwards means the motion has started again; that frame belongs
      // to the next pass and must not be counted.
      if (f < previous) break;
      EXPECT_EQ(step, f > 11.0f && f < 40.0f) << "motion frame " << f;
      if (step) {
        ++moved;
        EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 10.0f * c.rate, 1e-3f) << "10 a frame sideways";
      }
    }
    EXPECT_EQ(moved, c.moves);
  }
  rigs::EnemyWorld::SetRate(1.0f);
}

// The sound engine comes before the world: it takes the game memory first.
struct FlyerSoundFirst {
  rigs::SoundCapture sounds;
};
// Bases are built from left to right, so the capture exists before Flyer's world and is destroyed
// after it. As a member of this struct it would be built last.
struct FlyerHeard : FlyerSoundFirst, Flyer {
  std::vector<std::pair<int, int>> Heard() const {
    std::vector<std::pair<int, int>> heard;
    for (const rigs::PlayedSound& p : sounds.played) heard.emplace_back(p.bank, p.entry);
    return heard;
  }
};

// A hit's sound word: enemy-bank sound 3 with system sound 5 in its high half. The first form plays
// the low half alone; the armoured form plays its own sound ten further on together with the high
// half, as every sound-flagged enemy hit does.
TEST_F(FlyerHeard, TheArmouredFormAlsoPlaysTheHighHalfOfTheHitSound) {
  CEm014* e = Make(Record(1));
  ASSERT_NE(e, nullptr);
  SAttackStatus shot = Hit(1, 0, 10.0f);
  shot.hitSound = 0x00050003;
  // Drops whatever the set-up may have played, so the list holds the sounds of the next blow
  // alone.
  sounds.played.clear();
  e->Damage(&shot, nullptr, nullptr);
  EXPECT_EQ(Heard(), (std::vector<std::pair<int, int>>{{7, 3}}));

  // Enough anger for the second form: the drop routine takes it on its first frame.
  const SAttackStatus heavy = Hit(1, 0, 100.0f);
  // At two anger per point, 10 and 100 damage give 220, and the 110 recent damage adds the
  // stagger's 120, for 340 in all. That is well past the form threshold, so the drop, 15, replaces
  // the stagger.
  e->Damage(&heavy, nullptr, nullptr);
  ASSERT_EQ(e->Routine(), 15);
  e->Move();
  gWorkMove.ClearDrawRequest(ENEMY_WORK_LIST);
  ASSERT_NE(e->mFlags & EM014_FLAG_FORM2, 0u);

  // Both damage classes must give the same pair: 3 + 10 = 13 in the enemy bank, then 5 from the
  // high half in bank 0.
  for (const uint8_t damageClass : {1, 0}) {
    sounds.played.clear();
    shot.hitType = damageClass;
    e->Damage(&shot, nullptr, nullptr);
    EXPECT_EQ(Heard(), (std::vector<std::pair<int, int>>{{7, 13}, {0, 5}})) << int(damageClass);
  }
}

// The room is built after Flyer's world and package and destroyed before them, but TearDown runs
// earlier still, so the enemies are killed while the room is there.
struct FlyerInRoom : Flyer {
  rigs::Room room;
  void PlacePlayer(float x, float z) { room.player->mPos = FVECTOR{x, 0.0f, z, 1.0f}; }
  // A seed whose first roll (x 100) lies in [low, high).
  static uint32_t SeedRolling(float low, float high) {
    // Searches for a seed by trying them on a generator of its own, so gMtRandom is not disturbed.
    // It fixes the first roll alone: the caller must seed gMtRandom right before the call under
    // test, with no other roll in between. Zero means that no seed was found.
    for (uint32_t seed = 1; seed < 100000; ++seed) {
      CMtRandom peek;
      peek.SetSeed(seed);
      const float roll = peek.GetFloat() * 100.0f;
      if (roll >= low && roll < high) return seed;
    }
    return 0;
  }
};

TEST_F(FlyerInRoom, ThinkWalksTheRowsOfTheNearBand) {
  struct Case {
    const char* name;
    float low, high;  // the roll
    int current;
    int routine;
  } cases[] = {
      // Level 0, player 300 away: 11 below 10, 2 up to 35, 3 up to 60, 5 up to 85, then 0.
      {"roll 10 skips the attack row", 10.0f, 10.5f, 0, 2},
      {"drift right", 40.0f, 45.0f, 0, 3},
      {"back off", 70.0f, 75.0f, 0, 5},
      {"past the weights: hover", 90.0f, 95.0f, 5, 0},
      {"the current routine stays", 40.0f, 45.0f, 3, 3},
  };
  PlacePlayer(0.0f, 300.0f);
  for (const Case& c : cases) {
    CEm014* e = Make(Record(1));
    e->mLevel = 0;
    e->CWork::mStep[1] = static_cast<uint8_t>(c.current);
    // Set to a value other than 0, so that the reset to sub step 0 on a change of routine can be
    // seen.
    e->CWork::mStep[2] = 1;
    const uint32_t seed = SeedRolling(c.low, c.high);
    ASSERT_NE(seed, 0u) << c.name;
    gMtRandom.SetSeed(seed);
    e->Think();
    EXPECT_EQ(e->Routine(), c.routine) << c.name;
    if (c.routine != c.current) {
      EXPECT_EQ(e->SubStep(), 0) << c.name;
    }
  }
}

TEST_F(FlyerInRoom, AttackNeedsAFreePermitAndFewAttackers) {
  PlacePlayer(0.0f, 300.0f);
  CEm014* e = Make(Record(1));
  e->mLevel = 2;  // no on-screen rule
  e->CWork::mStep[1] = 0;
  const uint32_t seed = SeedRolling(0.0f, 10.0f);
  // Other enemy ids than the flyer's: attackers are counted by their status flag, whatever their
  // kind.
  rigs::TestEnemy a(1), b(2);
  a.mStatusFlags = b.mStatusFlags = EM014_STATUS_ATTACK;
  room.enemySets.AddEnemy(&a);
  room.enemySets.AddEnemy(&b);
  gMtRandom.SetSeed(seed);
  e->Think();
  EXPECT_NE(e->Routine(), 11) << "two attackers already";
  room.enemySets.RemoveEnemy(&a);
  room.enemySets.RemoveEnemy(&b);
  // The refused attack sent the flyer into another routine, so it is put back. The same seed then
  // repeats the same roll, and the two missing attackers are the one difference.
  e->CWork::mStep[1] = 0;
  gMtRandom.SetSeed(seed);
  e->Think();
  EXPECT_EQ(e->Routine(), 11);
  EXPECT_TRUE(room.enemySets.mPermitAttack.IsBusy(0)) << "a slot taken for the attack";
}

TEST_F(FlyerInRoom, NoSplitWithSplitMaxAlive) {
  PlacePlayer(0.0f, 300.0f);
  CEm014* e = Make(Record(1));
  std::vector<std::unique_ptr<rigs::TestEnemy>> others;
  // Four others and the flyer make five alive, which is the default split limit.
  for (int i = 0; i < 4; ++i) others.push_back(std::make_unique<rigs::TestEnemy>(EM014_ENEMY_ID));
  for (auto& o : others) room.enemySets.AddEnemy(o.get());
  room.enemySets.AddEnemy(e);
  // CanSplit also rolls, so one refusal could be mere bad luck; the refusal has to hold for 39
  // seeds. The timer is cleared before the call so that it cannot be the reason.
  for (uint32_t seed = 1; seed < 40; ++seed) {
    gMtRandom.SetSeed(seed);
    e->mSplitTimer = 0.0f;
    EXPECT_FALSE(e->CanSplit());
  }
  room.enemySets.RemoveEnemy(others[0].get());
  bool split = false;
  // With one flyer fewer, a single success is enough to show that the number alive was what held
  // the split back.
  for (uint32_t seed = 1; seed < 40 && !split; ++seed) {
    gMtRandom.SetSeed(seed);
    e->mSplitTimer = 0.0f;
    split = e->CanSplit();
  }
  EXPECT_TRUE(split) << "four alive under a limit of five";
  for (auto& o : others) room.enemySets.RemoveEnemy(o.get());
  room.enemySets.RemoveEnemy(e);
}

TEST_F(FlyerInRoom, ApproachSpeedByDistance) {
  struct Case {
    float z;
    float speed;
  } cases[] = {{2500.0f, 6.0f}, {2501.0f, 12.0f}, {1000.0f, 3.0f}, {1001.0f, 6.0f}};
  // A distance on the limit belongs to the slower band: 1000 gives 3 and 1001 gives 6, 2500 gives
  // 6 and 2501 gives 12. Sub step 0 makes RunRoutine pass through the entry, which sets the speed.
  for (const Case& c : cases) {
    PlacePlayer(0.0f, c.z);
    CEm014* e = Make(Record(1));
    e->CWork::mStep[1] = 4;
    e->CWork::mStep[2] = 0;
    e->RunRoutine();
    EXPECT_FLOAT_EQ(e->Velocity().z, c.speed) << c.z;
  }
}

TEST_F(FlyerInRoom, KnockedUpRisesThenFalls) {
  PlacePlayer(0.0f, 300.0f);
  CEm014* e = Make(Record(1));
  e->mPos.y = 100.0f;
  e->ChangeRoutine(19);
  float y = e->mPos.y;
  e->RunRoutine();
  // Raised by 10 on entry, then 23.1 less 0.7 a frame while rising.
  EXPECT_NEAR(e->mPos.y - y, 10.0f + 22.4f, 1e-3f);
  y = e->mPos.y;
  e->RunRoutine();
  EXPECT_NEAR(e->mPos.y - y, 21.7f, 1e-3f);
  // Puts the flyer just past the top instead of running the rise, which would take some 33 frames
  // (23.1 / 0.7). From -0.5 the fall's 1.0 gives -1.5, where the rise's 0.7 would give -1.2.
  e->Velocity().y = -0.5f;
  y = e->mPos.y;
  e->RunRoutine();
  EXPECT_NEAR(e->mPos.y - y, -1.5f, 1e-3f) << "falling: 1.0 a frame";
}

TEST_F(FlyerInRoom, RecoverTintsTowardRed) {
  CEm014* e = Make(Record(1));
  e->mFlags |= EM014_FLAG_FORM2;
  e->ChangeRoutine(18);
  for (int i = 0; i < 70; ++i) e->RunRoutine();
  // Bytes 192, 96, 96 (and 128) from the first: the model draws its parts with the first three.
  EXPECT_EQ(PartColour(e->mDraw), 0x6060C0u);
}

TEST_F(FlyerInRoom, StaggerAfterSixtyRecentDamage) {
  PlacePlayer(0.0f, 300.0f);
  CEm014* e = Make(Record(1));
  e->mLevel = 2;  // form threshold 200
  e->mAngerGauge = -200.0f;  // keeps the gauge under the threshold: only the stagger shows
  const SAttackStatus a = Hit(1, 0, 35.0f);
  const SAttackStatus b = Hit(1, 0, 30.0f);
  e->Damage(&a, nullptr, nullptr);
  EXPECT_EQ(e->Routine(), 0);
  e->Damage(&b, nullptr, nullptr);
  EXPECT_EQ(e->Routine(), 7);
  // That is -200 + 130 + 120 = 50. The stagger adds its 120 once, when recent damage reaches 65,
  // and then empties the recent damage.
  EXPECT_FLOAT_EQ(e->mAngerGauge, -200.0f + 2.0f * 65.0f + 120.0f);
  EXPECT_FLOAT_EQ(e->mRecentDamage, 0.0f);
  EXPECT_EQ(e->Yaw16(), 0) << "turned full to the player ahead";

  // From zero the same two hits also pass the level-0 form threshold: the form change comes last.
  CEm014* f = Make(Record(1));
  f->mLevel = 0;
  f->Damage(&a, nullptr, nullptr);
  f->Damage(&b, nullptr, nullptr);
  EXPECT_FLOAT_EQ(f->mAngerGauge, 2.0f * 65.0f + 120.0f);
  EXPECT_EQ(f->Routine(), 15);
}

TEST_F(FlyerInRoom, WallMarkAtMostEveryThirtyFrames) {
  PlacePlayer(0.0f, 300.0f);
  CEm014* e = Make(Record(1));
  e->mSplitLeft = 0;
  const SAttackStatus s = Hit(0, 0, 1.0f);
  e->Damage(&s, nullptr, nullptr);
  EXPECT_FLOAT_EQ(e->mWallHitTimer, 30.0f);
  // A value between 0 and 30 shows whether the second blow restarts the timer: it must stay at 5
  // while it is still running.
  e->mWallHitTimer = 5.0f;
  e->Damage(&s, nullptr, nullptr);
  EXPECT_FLOAT_EQ(e->mWallHitTimer, 5.0f);
  e->Move();  // a running frame counts it down by the work speed
  EXPECT_FLOAT_EQ(e->mWallHitTimer, 4.0f);
}

TEST_F(FlyerInRoom, HitStopHoldsTheRoutineOnly) {
  PlacePlayer(0.0f, 3000.0f);
  CEm014* e = Make(Record(1));
  e->CWork::mStep[1] = 4;
  e->CWork::mStep[2] = 0;
  // Sub step 0 turns to 1 as soon as the routine runs, so it tells whether the hit stop held the
  // routine back while Move counted 3 down to 2.
  e->mHitStop = 3.0f;
  e->Move();
  EXPECT_EQ(e->SubStep(), 0) << "no routine during the hit stop";
  EXPECT_TRUE(e->IsDrawRequested()) << "still drawn";
  EXPECT_FLOAT_EQ(e->mHitStop, 2.0f);
  gWorkMove.ClearDrawRequest(ENEMY_WORK_LIST);
  e->mHitStop = 0.0f;
  e->Move();
  EXPECT_EQ(e->SubStep(), 1);
  EXPECT_FLOAT_EQ(e->Velocity().z, 12.0f);
  gWorkMove.ClearDrawRequest(ENEMY_WORK_LIST);
}

TEST_F(FlyerInRoom, TheHitStopCountsGameFramesWhateverItsOwnSpeed) {
  PlacePlayer(0.0f, 3000.0f);
  rigs::EnemyWorld::SetRate(0.5f);
  CEm014* e = Make(Record(1));
  SAttackStatus status{};
  status.hitStop = 3.0f;
  e->OnReaction(&status, nullptr);
  // A frame of the enemy list, which runs its works at the enemies' rate.
  world.Frames(1);
  // One game frame takes off a full 1. Counted at the enemies' half rate, the timer would stand at
  // 2.5.
  EXPECT_FLOAT_EQ(e->mHitStop, 2.0f);
}

TEST_F(FlyerInRoom, DeathEndsTheWorkAfterItsEffects) {
  world.RegisterEffects({{3, 491}, {3, 492}});
  CEm014* e = Make(Record(1));
  e->SetAction(5);
  EXPECT_EQ(e->CWork::mStep[0], 1) << "actions below 20 do nothing";
  e->SetAction(COM_ACT_DEATH_GROUND);
  EXPECT_EQ(e->CWork::mStep[0], 2);
  EXPECT_FLOAT_EQ(e->Hp(), 0.0f);
  EXPECT_FALSE(e->IsGrabbable());
  // Dying takes two frames: this one makes the effects and sets the status, and the work still
  // exists after it; the next one ends it.
  e->Move();
  EXPECT_EQ(e->mStatusFlags, EM014_STATUS_DYING);
  int burst = 0;
  for (const MadeEffect& m : EnemyWorld::Effects()) burst += m.kind == 3 && (m.no == 491 || m.no == 492);
  EXPECT_EQ(burst, 2);
  EXPECT_FALSE(e->IsGone());
  e->Move();
  EXPECT_TRUE(e->IsGone());
  // The work has already ended itself, so it is taken out of the list before TearDown would kill
  // it a second time.
  made.erase(std::find(made.begin(), made.end(), e));
}

TEST_F(FlyerInRoom, PowerUpAuraOnce) {
  world.RegisterEffects({{3, 720}, {3, 220}, {3, 233}});
  CEm014* e = Make(Record(1));
  const auto count = [](int no) {
    int n = 0;
    for (const MadeEffect& m : EnemyWorld::Effects()) n += m.kind == 3 && m.no == no;
    return n;
  };
  e->BeginPowerUp();
  // A repeated call while the aura is there must not make a second set of effects.
  e->BeginPowerUp();
  EXPECT_EQ(count(720), 1);
  EXPECT_EQ(count(220), 1);
  ASSERT_NE(e->mAura.Get(), nullptr);
  EXPECT_EQ(static_cast<CEffectBase*>(e->mAura.Get())->mpParentMatrix, e->mpBoneMatrix[1]);
  e->EndPowerUp();
  EXPECT_TRUE(e->mAura.IsEmpty());
  EXPECT_EQ(count(233), 1);
  // With the aura handle empty there is nothing left to end, so the closing effect 233 is not made
  // again.
  e->EndPowerUp();
  EXPECT_EQ(count(233), 1);
}

TEST_F(FlyerInRoom, HoverWaitsThenThinks) {
  // Without a player the think changes nothing, so the routine falls back to its entry.
  CPlayer* const player = room.mediator.mpPlayer[PL_MAIN];
  room.mediator.mpPlayer[PL_MAIN] = nullptr;
  struct Case {
    const char* name;
    float low, high;
    int subStep;
  } cases[] = {{"roll below 70: its own motion", 0.0f, 69.0f, 1}, {"roll 70: motion table 28", 70.0f, 70.5f, 2}};
  for (const Case& c : cases) {
    CEm014* e = Make(Record(1));
    e->mLevel = 2;
    e->CWork::mStep[1] = 0;
    e->CWork::mStep[2] = 0;
    gMtRandom.SetSeed(SeedRolling(c.low, c.high));
    e->RunRoutine();
    EXPECT_EQ(e->SubStep(), c.subStep) << c.name;
    if (c.subStep == 2) {
      EXPECT_EQ(e->mMotionNo, 28) << c.name;
      continue;
    }
    EXPECT_GE(e->mTimer, 50.0f);
    EXPECT_LT(e->mTimer, 70.0f);
    int frames = 0;
    // The timer, between 50 and 70, loses 1 a frame; when it runs out, the routine goes back to
    // sub step 0, which ends the loop. The limit of 100 keeps a routine that stays in its wait
    // from hanging the test.
    while (e->SubStep() == 1 && frames < 100) {
      e->RunRoutine();
      ++frames;
    }
    EXPECT_GE(frames, 50) << c.name;
    EXPECT_LE(frames, 70) << c.name;
  }
  room.mediator.mpPlayer[PL_MAIN] = player;
}

// The dive steers its yaw toward the player by at most its timer in degrees a frame (19, 18, 17
// ... as the timer of 20 counts down) and stops once the player lies within the window of 2731
// units, half of it either side: 7.5 degrees. From 30 degrees off the first step of 19 leaves 11
// degrees, inside 15 but not inside 7.5, so it steers once more.
TEST_F(FlyerInRoom, DiveSteersAtMostItsTimerInDegreesUntilThePlayerIsWithinSevenAndAHalf) {
  // Yaw of the direction from the flyer to the player, less the flyer's yaw.
  const auto off = [this](const CEm014* e) {
    // The cast to 16 bits gives the short way round: 0x0100 less 0xFF00 becomes +0x0200 and not
    // -0xFE00.
    return static_cast<int16_t>(UtilCalcRotYToTarget(&room.player->mPos, &e->mPos) - e->Yaw16());
  };
  constexpr int kDegree = 182;  // 16-bit units, 65536 / 360
  constexpr int kHalfWindow = 2731 / 2;
  struct Case {
    float degrees;
    // The steps add up as 19 + 18 + 17 and so on. From 60 degrees two steps leave 23 and the third
    // leaves 6, inside 7.5; from 130 seven steps leave 18 and the eighth leaves 6.
    int frames;  // steering frames until the player is inside the window
  } cases[] = {{10.0f, 1}, {30.0f, 2}, {60.0f, 3}, {130.0f, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.degrees << " degrees off");
    const float rad = c.degrees * 3.14159265f / 180.0f;
    // So far away that the flyer's own flight during the dive hardly changes the direction to the
    // player.
    PlacePlayer(20000.0f * std::sin(rad), 20000.0f * std::cos(rad));
    CEm014* e = Make(Record(1));
    e->SetYaw16(0);
    e->ChangeRoutine(14);
    // The first limit is the full timer of 20 degrees, plus one unit for rounding.
    int previousStep = 20 * kDegree + 1;
    int frames = 0;
    // The timer is looked at only after the routine has run once, since its entry is what starts
    // it.
    while (e->mTimer2 > 0.0f || frames == 0) {
      const int16_t before = e->Yaw16();
      const int16_t offBefore = off(e);
      e->RunRoutine();
      ++frames;
      const int step = std::abs(static_cast<int>(static_cast<int16_t>(e->Yaw16() - before)));
      EXPECT_LE(step, previousStep) << "frame " << frames << ": the steering narrows with its timer";
      EXPECT_LE(step, 20 * kDegree + 1) << "frame " << frames;
      EXPECT_LT(std::abs(static_cast<int>(off(e))), std::abs(static_cast<int>(offBefore)) + 1) << "toward the player";
      const bool within = std::abs(static_cast<int>(off(e))) <= kHalfWindow;
      EXPECT_EQ(e->mTimer2 == 0.0f, within) << "frame " << frames << ": stops once within 7.5 degrees";
      previousStep = step;
      ASSERT_LT(frames, 20);
    }
    EXPECT_LE(std::abs(static_cast<int>(off(e))), kHalfWindow);
    // Then the yaw stays, while the dive goes on.
    const int16_t held = e->Yaw16();
    for (int i = 0; i < 3 && e->Routine() == 14; ++i) e->RunRoutine();
    EXPECT_EQ(e->Yaw16(), held);
    EXPECT_EQ(frames, c.frames);
  }
}

// The flyer's body: a sphere of 40 on its root that every (looping) motion switches on until
// released.
rigs::ItemOverrides BodyItems() {
  CharTableSpec table;
  std::vector<CharProgram> entries;
  // The same program fills 32 entries, so the sphere is switched on whichever of them a routine
  // asks for, and a change of routine does not lose the body.
  for (int n = 0; n < 32; ++n) entries.push_back(CharProgram().Motion(0, 0).Volumes(0, -1, {0}).End(CHARTBL_FRAME_OWN, 0));
  table.groups = {entries};
  table.motionSets = {{MotionSet{{{0, 1, 1, 0}}, {}}}};
  // Three package items are replaced together: the push entry, the sphere it uses, and the table
  // whose programs switch volume 0 on.
  return {{4, {COLLISION_ENTRY_PUSH, 0, 0, 0}},
          {5, Sphere(40.0f)},
          {6, WriteCharTable(table)}};
}

TEST_F(FlyerInRoom, ADiveThatTouchesThePlayersBodyBurstsAndOneThatTouchesTheSceneryTurnsBack) {
  rigs::RoutineEnemyPackage bodied(21, -1, 9, 10.0f, 32, false, BodyItems());
  struct Case {
    const char* name;
    bool floor;  // a floor at the flyer's height, else the player's body ahead
    int routine;
  };
  // The scenery row stands last because its floor is not taken away again and would also meet the
  // flyer in the other case.
  const Case cases[] = {{"the player's body", false, 10}, {"the scenery", true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.floor) {
      ASSERT_TRUE(test::SetArenaFloor(room, -3000, 3000));
    }
    PlacePlayer(0.0f, 150.0f);
    // The spheres of 60 and 40 touch at 100 between centres, so from 150 away the dive has 50
    // units to cover. In the scenery case this body is not activated, which leaves the floor as
    // the contact.
    test::CollisionActor body(0, {{COLLISION_ENTRY_PUSH, Sphere(60.0f)}}, ACTOR_KIND_PLAYER);
    body.Place(0, 0.0f, 0.0f, 150.0f);
    if (!c.floor) {
      ASSERT_NE(body.Activate(0), nullptr);
    }
    CEm014* e = Spawn(Record(1), bodied);
    ASSERT_NE(e, nullptr);
    e->SetYaw16(0);
    e->ChangeRoutine(14);
    int frames = 0;
    while (e->Routine() == 14 && frames < 30) {
      test::EnemyRoomFrame(room, world, body);
      ++frames;
    }
    EXPECT_EQ(e->Routine(), c.routine);
    EXPECT_LE(frames, 10) << "on the contact, before the dive's time runs out";
    EXPECT_EQ((e->mFlags & EM014_FLAG_NODRAW) != 0, c.routine == 10) << "the burst hides the body";
    // The flyer leaves through the room's own frames while its local package still exists; it was
    // not put into made.
    e->RequestKill();
    for (int i = 0; i < 3; ++i) test::EnemyRoomFrame(room, world, body);
  }
}

TEST_F(FlyerInRoom, FactoryMadeFlyerSplitsIntoALiveCopy) {
  PlacePlayer(0.0f, 600.0f);
  SEnemyCreateData record = Record(1);
  CFactoryEnemy factory;
  auto* e = static_cast<CEm014*>(factory.Create(&record, package.bytes.data()));
  ASSERT_NE(e, nullptr);
  made.push_back(e);
  e->mPackageSize = package.Size();
  world.Frames(2);
  ASSERT_EQ(e->CWork::mStep[0], 1);
  EXPECT_EQ(room.enemySets.CountEnemyId(EM014_ENEMY_ID), 1);
  // The copy takes the whole part: 200.5 becomes 200. The split costs both sides, leaving parent
  // and copy with 4 splits each.
  e->mDamageResult.hp = 200.5f;
  CNonPlayer* copy = e->SpawnSplit();
  ASSERT_NE(copy, nullptr);
  auto* twin = static_cast<CEm014*>(copy);
  made.push_back(twin);
  EXPECT_EQ(room.enemySets.CountEnemyId(EM014_ENEMY_ID), 2);
  EXPECT_EQ(twin->mAppearMode, 1);
  world.Frames(1);
  EXPECT_EQ(twin->CWork::mStep[0], 1);
  EXPECT_EQ(twin->Routine(), 9);
  EXPECT_FLOAT_EQ(twin->Hp(), 200.0f);
  EXPECT_EQ(twin->mSplitLeft, 4);
  EXPECT_EQ(e->mSplitLeft, 4);
  // Both leave the room's list here, before TearDown kills them, so the list does not keep
  // pointers to ended enemies.
  room.enemySets.RemoveEnemy(e);
  room.enemySets.RemoveEnemy(twin);
}

TEST_F(Flyer, ClassOneHitShakesTheBodyBonesOrTheArmour) {
  CEm014* e = Make(Record(1));
  // Shakes 0 to 3 belong to the body and 4 to the armour: bone 7 hangs on one of the first group,
  // bone 0 on the last. A class-1 blow starts one group or the other according to the form.
  EXPECT_EQ(e->GetBone(7)->mpConstraint, &e->mShake[1]);
  EXPECT_EQ(e->GetBone(0)->mpConstraint, &e->mShake[4]);
  for (const CCnsRandom& shake : e->mShake) EXPECT_EQ(shake.mEnable, 0);
  const SAttackStatus s = Hit(1, 0, 1.0f);
  e->Damage(&s, nullptr, nullptr);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(e->mShake[i].mEnable, 1) << i;
    EXPECT_FLOAT_EQ(e->mShake[i].mDuration, 5.0f) << i;
  }
  EXPECT_EQ(e->mShake[4].mEnable, 0);
  CEm014* armoured = Make(Record(1));
  armoured->mFlags |= EM014_FLAG_FORM2;
  // Far below the form threshold, so that anger cannot bring in a change of routine beside the
  // shake.
  armoured->mAngerGauge = -1000.0f;
  armoured->Damage(&s, nullptr, nullptr);
  EXPECT_EQ(armoured->mShake[4].mEnable, 1);
  EXPECT_EQ(armoured->mShake[0].mEnable, 0);
}

TEST_F(Flyer, FuzzedCreateRecordsAndItemTablesAreRefusedOrBuiltInsideThePackage) {
  // Refused packages are expected to report, so the recorder is in place before the first one is
  // tried.
  AssertRecorder asserts;
  int built = 0;
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    rigs::FuzzedCreate fuzz = rigs::FuzzCreate(EM014_BONES, EM014_ITEMS, EM014_ENEMY_ID, seed);
    auto* e = static_cast<CEm014*>(CEm014::Create(&fuzz.record, fuzz.bytes.data()));
    ASSERT_NE(e, nullptr) << seed;
    e->mPackageSize = static_cast<uint32_t>(fuzz.bytes.size());
    for (int frame = 0; frame < 3 && !e->IsGone(); ++frame) {
      e->Move();
      gWorkMove.ClearDrawRequest(ENEMY_WORK_LIST);
    }
    if (!e->IsGone()) {
      ++built;
      const uint8_t* begin = fuzz.bytes.data();
      for (int n = 0; n < EM014_ITEMS; ++n) {
        const auto* item = static_cast<const uint8_t*>(e->mpItem[n]);
        ASSERT_NE(item, nullptr) << seed << " item " << n;
        EXPECT_GE(item, begin) << seed << " item " << n;
        // Equality is allowed: an item may end exactly where the package does.
        EXPECT_LE(item + e->mItemSize[n], begin + fuzz.bytes.size()) << seed << " item " << n;
      }
    }
    e->Kill();
    // Runs the work list once after the kill, while the fuzzed bytes still exist; they are freed
    // at the end of this pass.
    gWorkMove.Move();
  }
  // The two limits keep the test from passing emptily, with no package built or none refused.
  EXPECT_GT(built, 0) << "some mutations leave a usable package";
  EXPECT_LT(built, 200) << "and some are refused";
}

}  // namespace
