/*
 * Checks the simulation of a strip of points joined by links, from its creation through its
 * movement to its parameter text. Create lays the points along x and pins both ends; Update then
 * moves the free points by gravity, springs, floor and collision, while the pinned ones follow the
 * matrix. Positions are kept in two buffers, so tests that place a point by hand write both. The
 * points come from the game heap, which must be started before Create and must outlive Release.
 * The expected numbers are simple sums, because most movement tests turn springs and damping off
 * first.
 */
#include "high/motion/CClothSim1D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "game/core/GameMemory.h"
#include "tests/support/AssertRecorder.h"
#include "formats/CollisionWriter.h"
#include "rigs/GameHeaps.h"
#include "tests/support/TestBones.h"
#include "tests/support/VectorChecks.h"

namespace {

using test::ExpectPoint;
using test::Identity;

class CClothSim1DTest : public ::testing::Test {
 protected:
  // The strip's points are allocated from these heaps, so the tests cannot begin without them.
  void SetUp() override { ASSERT_TRUE(rigs::StartGameHeaps()); }
  void TearDown() override {
    // Released by hand, because the member is destroyed only after TearDown, when the heap behind
    // its points has already been reset.
    cloth.Release();
    rigs::ResetGameMemory();
  }

  // A free fall: no springs, no damping.
  void Quiet() {
    cloth.mSpringForce = 0.0f;
    // Damping is a factor on the velocity, so 1 means that none is lost.
    cloth.mDamping = 1.0f;
    // Far above the speeds in these tests, so the limit has no effect unless a case lowers it.
    cloth.mMaxSpeed = 1000.0f;
    cloth.mGravity[0] = cloth.mGravity[2] = 0.0f;
    cloth.mGravity[1] = -1.0f;
  }

  CClothSim1D cloth;
  const FMATRIX identity = Identity();
};

TEST(CClothSim1DState, ANewSimulatorHasNoPointsNoFloorAndTheStockTuning) {
  const CClothSim1D fresh;
  EXPECT_EQ(fresh.GetPoints(), nullptr);
  EXPECT_EQ(fresh.GetPointNum(), 0);
  EXPECT_EQ(fresh.mCurrent, 0);
  EXPECT_EQ(fresh.mSpringForce, 0.3f);
  EXPECT_EQ(fresh.mDamping, 0.98f);
  EXPECT_EQ(fresh.mFloorFriction, 0.95f);
  EXPECT_EQ(fresh.mMaxSpeed, 50.0f);
  EXPECT_EQ(fresh.mGravity[0], 0.0f);
  EXPECT_EQ(fresh.mGravity[1], -0.1f);
  EXPECT_EQ(fresh.mGravity[2], 0.0f);
  EXPECT_EQ(fresh.mMode, 0);
  // So low that it acts as no floor at all.
  EXPECT_EQ(fresh.mFloorLevel, -999999.0f);
  EXPECT_EQ(fresh.mStep, 1.0f);
  EXPECT_EQ(fresh.mppCollisionBones, nullptr);
  EXPECT_EQ(fresh.mCollisionCount, 0);
}

TEST(CClothSim1DState, SetPosMovesAllThreePositionsAndKeepsTheVelocity) {
  SClothPoint point{};
  point.velocity = FVECTOR{1.0f, 2.0f, 3.0f, 0.0f};
  point.SetPos(4.0f, 5.0f, 6.0f);
  // Both buffers and the rest position move together, otherwise the next update could start from
  // the old place.
  for (const FVECTOR& v : {point.position[0], point.position[1], point.rest}) {
    EXPECT_EQ(v.x, 4.0f);
    EXPECT_EQ(v.y, 5.0f);
    EXPECT_EQ(v.z, 6.0f);
    EXPECT_EQ(v.w, 1.0f);
  }
  EXPECT_EQ(point.velocity.x, 1.0f);
  EXPECT_EQ(point.velocity.z, 3.0f);
}

TEST_F(CClothSim1DTest, CreateLaysAStraightPinnedStrip) {
  const int before = GameHeap(1).useCount;
  ASSERT_TRUE(cloth.Create(5, 10));
  // The points of the strip take a single heap block.
  EXPECT_EQ(GameHeap(1).useCount, before + 1);
  ASSERT_EQ(cloth.GetPointNum(), 5);
  EXPECT_EQ(cloth.mSpacing, 10.0f);
  const SClothPoint* p = cloth.GetPoints();
  for (int i = 0; i < 5; ++i) {
    ExpectPoint(cloth.GetPos(i), 10.0f * i, 0, 0, "laid along x");
    EXPECT_EQ(p[i].rest.w, 1.0f);
    EXPECT_EQ(p[i].mass, 1.0f);
    EXPECT_EQ(p[i].anchor, -1);
    // The two ends are pinned and the points between them are free.
    EXPECT_EQ(p[i].pinned, i == 0 || i == 4 ? 1 : 0);
  }
  // An end has one neighbour. An inner point links to the previous point first and to the next one
  // second, and a slot without a link holds CLOTH_NO_LINK.
  ASSERT_EQ(p[0].linkCount, 1);
  EXPECT_EQ(p[0].linkTarget[0], 1);
  ASSERT_EQ(p[2].linkCount, 2);
  EXPECT_EQ(p[2].linkTarget[0], 1);
  EXPECT_EQ(p[2].linkTarget[1], 3);
  EXPECT_EQ(p[2].linkRest[1], 10.0f);
  EXPECT_EQ(p[2].linkEnabled[1], 1);
  EXPECT_EQ(p[2].linkTarget[2], CLOTH_NO_LINK);

  // Every point to rest x matrix in both buffers; the buffers flip, fixed length goes off.
  FMATRIX moved = identity;
  // Row 3 of the matrix is the translation, so the strip moves by 7 along z.
  moved.m[3][2] = 7.0f;
  cloth.mFixedLength = 1;
  const int current = cloth.mCurrent;
  cloth.ResetPos(&moved);
  EXPECT_EQ(cloth.mCurrent, current ^ 1);
  EXPECT_EQ(cloth.mFixedLength, 0);
  ExpectPoint(p[3].position[0], 30, 0, 7, "reset");
  ExpectPoint(p[3].position[1], 30, 0, 7, "reset");
  ExpectPoint(p[3].rest, 30, 0, 0, "the rest position stays");

  AssertRecorder asserts;
  // One case on each side of the allowed range of 1 to CLOTH_POINT_MAX.
  EXPECT_FALSE(cloth.Create(0, 10));
  EXPECT_FALSE(cloth.Create(CLOTH_POINT_MAX + 1, 10));
  EXPECT_EQ(asserts.Count(), 2u);
  EXPECT_EQ(cloth.GetPointNum(), 5) << "a refused Create keeps the strip";
  EXPECT_TRUE(cloth.Release());
  EXPECT_EQ(GameHeap(1).useCount, before);
  EXPECT_EQ(cloth.GetPoints(), nullptr);
}

TEST_F(CClothSim1DTest, FreePointsFallAndTheEndsFollowTheMatrix) {
  struct Case {
    const char* name;
    float maxSpeed;
    float y[4];
  };
  // Gravity is added to the velocity before the point moves, so the steps are 1, 2, 3 and 4 and
  // the sums -1, -3, -6 and -10. With a limit of 2.5 the steps are 1, 2, 2.5 and 2.5.
  const Case cases[] = {{"falls 1, 2, 3 a frame", 1000.0f, {-1, -3, -6, -10}},
                        {"never faster than max speed", 2.5f, {-1, -3, -5.5f, -8}}};
  for (const Case& c : cases) {
    // Creating the strip again puts the points back and clears the speed gained in the previous
    // case.
    ASSERT_TRUE(cloth.Create(3, 10));
    Quiet();
    cloth.mMaxSpeed = c.maxSpeed;
    for (const float y : c.y) {
      cloth.Update(&identity);
      EXPECT_FLOAT_EQ(cloth.GetPos(1).y, y) << c.name;
    }
  }
  FMATRIX moved = identity;
  moved.m[3][1] = 5.0f;
  cloth.Update(&moved);
  // A pinned point is its rest position times the matrix, whatever gravity does to the others.
  ExpectPoint(cloth.GetPos(0), 0, 5, 0, "pinned");
  ExpectPoint(cloth.GetPos(2), 20, 5, 0, "pinned");
}

TEST_F(CClothSim1DTest, TheFloorStopsAndBounces) {
  ASSERT_TRUE(cloth.Create(3, 10));
  Quiet();
  cloth.mFloorLevel = -1.5f;
  cloth.mFloorFriction = 0.5f;
  cloth.GetPoints()[1].velocity.x = 4.0f;
  cloth.Update(&identity);
  EXPECT_FLOAT_EQ(cloth.GetPos(1).y, -1.0f);
  cloth.Update(&identity);  // would reach -3
  EXPECT_FLOAT_EQ(cloth.GetPos(1).y, -1.5f);
  // The velocity of -2 is turned round and halved by the bounce, then multiplied by the friction
  // of 0.5, which gives 0.5. The sideways 4 is multiplied by the friction alone and becomes 2.
  EXPECT_FLOAT_EQ(cloth.GetPoints()[1].velocity.y, -2.0f * -0.5f * 0.5f);
  EXPECT_FLOAT_EQ(cloth.GetPoints()[1].velocity.x, 2.0f);
  cloth.Update(&identity);
  // The bounce of 0.5 is less than the gravity of 1, so the point moves down again and is held at
  // the floor.
  EXPECT_FLOAT_EQ(cloth.GetPos(1).y, -1.5f) << "stays on the floor";
}

TEST_F(CClothSim1DTest, LinksOnlyPull) {
  ASSERT_TRUE(cloth.Create(3, 10));
  Quiet();
  cloth.mGravity[1] = 0.0f;
  cloth.mSpringForce = 0.1f;
  SClothPoint& middle = cloth.GetPoints()[1];
  // 5 from point 0 (shorter than its rest length: no push), 15 from point 2 (pulled by 5).
  middle.position[0] = middle.position[1] = FVECTOR{5, 0, 0, 1};
  cloth.Update(&identity);
  // The link to point 2 is 15 long and rests at 10, so its stretch of 5 times the spring force
  // gives 0.5. The link to point 0 is 5 too short and adds nothing.
  EXPECT_FLOAT_EQ(middle.velocity.x, 5.0f * 0.1f);
  EXPECT_FLOAT_EQ(cloth.GetPos(1).x, 5.5f);

  // Fixed length makes every link rest at the spacing whatever it was made with.
  middle.linkRest[0] = middle.linkRest[1] = 0.0f;
  middle.velocity = FVECTOR{0, 0, 0, 0};
  middle.position[0] = middle.position[1] = FVECTOR{5, 0, 0, 1};
  cloth.mFixedLength = 1;
  cloth.Update(&identity);
  // With the rest lengths of 0 both links would pull, 15 against 5, and the speed would be 1. The
  // result of 0.5 shows that the spacing of 10 was used.
  EXPECT_FLOAT_EQ(middle.velocity.x, 5.0f * 0.1f);
}

TEST_F(CClothSim1DTest, AnAnchoredPointStaysNearItsAnchor) {
  ASSERT_TRUE(cloth.Create(4, 10));
  Quiet();
  cloth.mGravity[1] = -50.0f;
  SClothPoint* p = cloth.GetPoints();
  // The anchor itself is pinned at (10, 0), so the distance is measured from a point that does not
  // fall.
  p[1].pinned = 1;
  p[2].anchor = 1;
  cloth.Update(&identity);
  // Falling to (20, -50): pulled back to 1.1 x its link length from (10, 0).
  const float k = 10.0f / std::sqrt(2600.0f) * 1.1f;
  // The fall ends about 51 from the anchor, and the allowed distance is 11. Along the same
  // direction that gives about (12.16, -10.79).
  ExpectPoint(cloth.GetPos(2), 10 + 10 * k, -50 * k, 0, "anchored");
  ExpectPoint(p[2].rest, 10 + 10 * k, -50 * k, 0, "rest moves too");
  ExpectPoint(p[2].position[0], 10 + 10 * k, -50 * k, 0, "both buffers");
}

TEST_F(CClothSim1DTest, StraightLineMode) {
  ASSERT_TRUE(cloth.Create(5, 10));
  cloth.mMode = 1;
  SClothPoint& last = cloth.GetPoints()[4];
  // The last point is pinned, but in this mode it stays where it is put instead of returning to
  // its rest position.
  last.position[0] = last.position[1] = FVECTOR{100, 50, 0, 1};
  cloth.Update(&identity);
  // By the point count: 1/5, 2/5, 3/5 of the way.
  ExpectPoint(cloth.GetPos(1), 20, 10, 0, "1/5");
  ExpectPoint(cloth.GetPos(2), 40, 20, 0, "2/5");
  // The fractions divide by the five points and not by the four gaps, so the last gap, from 60 to
  // 100, is twice as long as the others.
  ExpectPoint(cloth.GetPos(3), 60, 30, 0, "3/5");
  ExpectPoint(cloth.GetPos(4), 100, 50, 0, "the end as it was");
}

TEST_F(CClothSim1DTest, BoneCapsulesPushPointsOut) {
  test::TestBones<2> bones;
  bones.worlds[1].m[3][0] = 12.0f;  // a capsule along y at x = 12, radius 5
  const std::vector<uint8_t> shapes = formats::ShapeRecord(4, {0, -100, 0, 1, 0, 100, 0, 1, 5});
  struct Case {
    const char* name;
    // Four bytes an entry: the flags, the bone index and the shape index come first.
    std::vector<uint8_t> entries;
    float x;
  };
  // The point starts at x = 10 inside a capsule around x = 12 with radius 5, so a push moves it to
  // the near side at 7. Flag 0x08 makes an entry active and 0x01 does not. Flags of 0 end the
  // list, so the active entry behind them is not reached.
  const Case cases[] = {{"active entry", {0x08, 1, 0, 0}, 7},
                        {"an inactive entry is skipped, the next tested", {0x01, 1, 0, 0, 0x08, 1, 0, 0}, 7},
                        {"a first flag byte of 0 tests nothing", {0x00, 1, 0, 0, 0x08, 1, 0, 0}, 10},
                        {"a bone outside the table is never tested", {0x08, 2, 0, 0}, 10},
                        {"a shape outside the table is never tested", {0x08, 1, 1, 0}, 10}};
  for (const Case& c : cases) {
    ASSERT_TRUE(cloth.Create(3, 10));
    Quiet();
    cloth.mGravity[1] = 0.0f;
    // A movement along z tells the two outcomes apart: a push stops it at 0, while a free point
    // reaches 3.
    cloth.GetPoints()[1].velocity = FVECTOR{0, 0, 3, 0};
    AssertRecorder asserts;
    // The table has two bones and one shape, so bone 2 and shape 1 in the cases are each one past
    // the end.
    cloth.SetBoneCollision(bones.pointers.data(), 2, c.entries.data(), shapes.data(), 1,
                           static_cast<int>(c.entries.size() / 4));
    cloth.Update(&identity);
    EXPECT_FLOAT_EQ(cloth.GetPos(1).x, c.x) << c.name;
    EXPECT_FLOAT_EQ(cloth.GetPos(1).z, c.x == 7 ? 0.0f : 3.0f) << c.name << ": a push stops x and z";
  }
}

TEST_F(CClothSim1DTest, ParameterText) {
  // A line beginning with a semicolon is a comment, and an unknown word is passed over with its
  // numbers. Reading stops at End, so the MaxSpeed of 99 behind it is not taken.
  const char text[] =
      "; a scarf\n"
      "ClothSim1D 10 2.5\n"
      "Gravity 0.5 -2 0.25\nSpringForce 0.3\nDamping 0.8\nMaxSpeed 12\nFloorLevel -40\n"
      "Unknown 1 2\nCut 3 4\nEnd\nMaxSpeed 99\n";
  EXPECT_EQ(cloth.LoadParam(text), 0);
  EXPECT_EQ(cloth.mTextPointNum, 10);
  ASSERT_EQ(cloth.GetPointNum(), 10);
  // The spacing loses its fraction: 2.5 becomes 2, which puts the last of ten points at 18.
  EXPECT_EQ(cloth.mSpacing, 2.0f) << "whole units";
  ExpectPoint(cloth.GetPos(9), 18, 0, 0, "ten points 2 apart");
  EXPECT_EQ(cloth.mGravity[0], 0.5f);
  EXPECT_EQ(cloth.mGravity[1], -2.0f);
  EXPECT_EQ(cloth.mGravity[2], 0.25f);
  EXPECT_EQ(cloth.mSpringForce, 0.3f);
  EXPECT_EQ(cloth.mDamping, 0.8f);
  EXPECT_EQ(cloth.mMaxSpeed, 12.0f);
  EXPECT_EQ(cloth.mFloorLevel, -40.0f);
  const SClothPoint* p = cloth.GetPoints();
  // A cut switches the link off at both points, since each holds its own entry for it. The entries
  // stay in place, and the links to the other neighbours remain on.
  EXPECT_EQ(p[3].linkEnabled[1], 0) << "3 -> 4";
  EXPECT_EQ(p[4].linkEnabled[0], 0) << "4 -> 3";
  EXPECT_EQ(p[3].linkEnabled[0], 1);
  EXPECT_EQ(p[4].linkEnabled[1], 1);
  // The result tells whether End was found. This text has no ClothSim1D, so the strip made above
  // stays and its points can still be read.
  EXPECT_EQ(cloth.LoadParam("Damping 0.5"), 1) << "no End";

  // A missing link is added, switched as asked, with rest length 0.
  cloth.SetLink(0, 5, true);
  // Point 0 is an end and had one link, so the new one is its second. Point 5 had two neighbours,
  // so there the new link takes slot 2.
  EXPECT_EQ(p[0].linkCount, 2);
  EXPECT_EQ(p[5].linkTarget[2], 0);
  EXPECT_EQ(p[5].linkRest[2], 0.0f);
  EXPECT_EQ(p[5].linkEnabled[2], 1);
}

// The gap between the points on either side of a cut link once the strip has settled.
float SettledGap(const char* text) {
  // A separate simulator for each text. It needs the heaps of the fixture, so this function can be
  // called from a fixture test only.
  CClothSim1D cloth;
  EXPECT_EQ(cloth.LoadParam(text), 0);
  FMATRIX identity;
  Vu0UnitMatrix(&identity);
  for (int frame = 0; frame < 300; ++frame) cloth.Update(&identity);
  // Measured before Release, which gives the points back.
  const float gap = Vu0Distance(&cloth.GetPos(3), &cloth.GetPos(4));
  cloth.Release();
  return gap;
}

TEST_F(CClothSim1DTest, ACutStripHangsInTwoPieces) {
  const char whole[] = "ClothSim1D 8 10 Gravity 0 -1 0 SpringForce 0.5 Damping 0.9 MaxSpeed 30 End";
  const char cut[] = "ClothSim1D 8 10 Gravity 0 -1 0 SpringForce 0.5 Damping 0.9 MaxSpeed 30 Cut 3 4 End";
  // The pinned ends are 70 apart. The whole strip sags with its links a little stretched. Cut
  // between 3 and 4, it becomes two pieces of four points that hang straight down below their own
  // ends, so the gap comes close to those 70.
  EXPECT_LT(SettledGap(whole), 20.0f);
  EXPECT_GT(SettledGap(cut), 50.0f);
}

TEST_F(CClothSim1DTest, BadTextsNeverWriteOutside) {
  AssertRecorder asserts;
  // No points: nothing to pin or cut.
  EXPECT_EQ(cloth.LoadParam("ClothSim1D 0 10 Cut 0 1 End"), 0);
  EXPECT_EQ(cloth.GetPointNum(), 0);
  EXPECT_EQ(cloth.LoadParam("ClothSim1D 300 1 End"), 0);
  EXPECT_EQ(cloth.GetPointNum(), 0);
  // The valid points are 0 to 3, so 4 is one past the end and -1 one before the start. Both cuts
  // are ignored and the strip stays.
  EXPECT_EQ(cloth.LoadParam("ClothSim1D 4 10 Cut 3 4 Cut -1 2 End"), 0);
  EXPECT_EQ(cloth.GetPointNum(), 4);
  EXPECT_TRUE(cloth.Update(&identity));

  // Random texts of the keywords and numbers, and random bytes.
  static const char* const kWords[] = {"ClothSim1D", "Gravity", "SpringForce", "Damping", "MaxSpeed", "FloorLevel",
                                       "Cut",        "End",     "7",           "-3",      "255",      "1e39",
                                       "nan",        "0",       "2.5",         "x"};
  // A fixed seed gives the same texts on every run, so a failure can be repeated.
  std::mt19937 random(1717);
  for (int round = 0; round < 400; ++round) {
    std::string text;
    if (round % 4 == 3) {
      // Bytes from 1 to 127: without a zero among them the text is not cut short when it is passed
      // as a C string.
      for (int i = 0, n = static_cast<int>(random() % 64); i < n; ++i) text += static_cast<char>(1 + random() % 127);
    } else {
      for (int i = 0, n = static_cast<int>(random() % 24); i < n; ++i) {
        // Keywords and numbers in random order give missing arguments, repeated strips and values
        // such as 1e39, which is too large for a float.
        text += kWords[random() % std::size(kWords)];
        text += ' ';
      }
    }
    CClothSim1D fuzzed;
    fuzzed.LoadParam(text.c_str());
    // A few updates after loading, so that bad values that were accepted also pass through the
    // simulation. Nothing is compared: the rounds are there to run without a crash.
    for (int frame = 0; frame < 3; ++frame) fuzzed.Update(&identity);
    fuzzed.Release();
  }
}

}  // namespace
