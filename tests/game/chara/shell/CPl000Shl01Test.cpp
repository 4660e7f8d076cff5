/*
 * Checks of the blast, a shell that sends out a bundle of line segments and, for some types, two
 * cone spheres. Create takes the end point by pointer and moves it to 2000 from the muzzle, so the
 * tests need a fresh, writable end for each blast and may use it afterwards as the centre of the
 * pellet ring. After one frame the volumes can be read; after the next the blast is gone and its
 * sparks stand. The level sets the number of pellets, and the type sets the ring, the cones, the
 * attack rows and the style key.
 */
#include "game/chara/shell/CPl000Shl01.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "tests/game/chara/shell/ShellFixture.h"
#include "tests/support/AssertRecorder.h"
#include "formats/CollisionWriter.h"
#include "high/effect/CEffectBase.h"

namespace {

using test::ShellTest;

const FVECTOR kStart{500, 100, 100, 1};

float Distance(const FVECTOR& a, const FVECTOR& b) {
  const float x = a.x - b.x;
  const float y = a.y - b.y;
  const float z = a.z - b.z;
  return std::sqrt(x * x + y * y + z * z);
}

// The new end is already there when Create returns, with no frame run. The direction (0.6, 0.8, 0)
// times 2000 gives the offsets 1200 and 1600 from the start.
TEST_F(ShellTest, TheBlastWritesBackTheEndPoint2000Along) {
  FVECTOR end{530, 140, 100, 1};  // 50 away along (0.6, 0.8, 0)
  CPl000Shl01::Create(owner.get(), &kStart, &end, 0, 0);
  EXPECT_NEAR(end.x, 500.0f + 1200.0f, 1e-2f);
  EXPECT_NEAR(end.y, 100.0f + 1600.0f, 1e-2f);
  EXPECT_NEAR(end.z, 100.0f, 1e-2f);
}

// 6, 8 or 10 segments by level, each with its own attack number; two cone spheres sharing one.
TEST_F(ShellTest, TheBlastHasASegmentPerPelletAndTwoConesSharingOneAttack) {
  struct Case {
    int32_t level;
    int pellets;
    bool reported;
  };
  // Level 3 is out of range: it is reported but still fires, with the 10 pellets of level 2.
  for (const Case& c : {Case{0, 6, false}, Case{1, 8, false}, Case{2, 10, false}, Case{3, 10, true}}) {
    SCOPED_TRACE(c.level);
    AssertRecorder asserts;
    FVECTOR end{500, 100, 900, 1};
    CPl000Shl01* blast = CPl000Shl01::Create(owner.get(), &kStart, &end, c.level, 0);
    EXPECT_EQ(asserts.Saw("(ShotLevel>=0)&&(ShotLevel<=2)"), c.reported);
    Frame();
    // Sets drop duplicates, so a set as large as the pellet count proves that no two pellets share
    // an attack number, and a set of one proves that the cones do.
    std::set<int16_t> pelletNumbers;
    std::set<int16_t> coneNumbers;
    int segments = 0;
    for (CCollision* volume : Volumes(blast)) {
      if (volume->mpShape[0] == COLLISION_KIND_LINE) {
        ++segments;
        pelletNumbers.insert(volume->mAttackNo);
        EXPECT_EQ(volume->mpAttackStatus, &rows[10]);
        EXPECT_EQ(volume->mHitMask, 0x30500u);
        EXPECT_EQ(volume->mSingleTarget, 1);
      } else {
        coneNumbers.insert(volume->mAttackNo);
        EXPECT_EQ(volume->mpAttackStatus, &rows[15]);
      }
    }
    EXPECT_EQ(segments, c.pellets);
    EXPECT_EQ(pelletNumbers.size(), static_cast<size_t>(c.pellets));
    EXPECT_EQ(coneNumbers.size(), 1u);
    // The total also rules out any volume besides the pellets and the two cones.
    EXPECT_EQ(Volumes(blast).size(), static_cast<size_t>(c.pellets + 2));
    rigs::EffectEnv::EndAllWorks();
  }
}

// Pellets end on a ring about the point 2000 ahead: radius 250..500, type 2 500..1000 without cones.
TEST_F(ShellTest, TheRingIsWideAndConelessForTypeTwo) {
  struct Case {
    uint8_t type;
    float radius;
    size_t cones;
  };
  for (const Case& c : {Case{0, 250.0f, 2}, Case{2, 500.0f, 0}}) {
    SCOPED_TRACE(int(c.type));
    FVECTOR end{500, 100, 900, 1};
    CPl000Shl01* blast = CPl000Shl01::Create(owner.get(), &kStart, &end, 2, c.type);
    Frame();
    size_t cones = 0;
    int pellets = 0;
    for (CCollision* volume : Volumes(blast)) {
      if (volume->mpShape[0] != COLLISION_KIND_LINE) {
        ++cones;
        continue;
      }
      // By now end is the point 2000 ahead, at z 2100. As with the single shot, a segment's first
      // point is its far end, so this is the pellet's distance from the centre of the ring.
      const float r = Distance(volume->mWorld.line.start, end);
      if (r < 1.0f) continue;  // the centre line
      ++pellets;
      EXPECT_NEAR(volume->mWorld.line.start.z, end.z, 1e-2f) << "on the ring across the line";
      EXPECT_GE(r, c.radius - 1e-2f);
      // The upper bound is exclusive: type 0 scatters from 250 up to but not including 500, type 2
      // from 500 up to 1000.
      EXPECT_LT(r, 2.0f * c.radius);
      EXPECT_FLOAT_EQ(volume->mWorld.line.end.z, kStart.z) << "every pellet starts at the muzzle";
    }
    // Level 2 fires 10 pellets, and one of them is the centre line skipped above.
    EXPECT_EQ(pellets, 9);
    EXPECT_EQ(cones, c.cones);
    rigs::EffectEnv::EndAllWorks();
  }
}

// Every pellet has its own attack: all six damage a body over the whole ring.
TEST_F(ShellTest, EveryPelletOfABlastCanHitTheSameBody) {
  // The body is centred on the ring's centre, z 100 + 2000, and its size of 1100 reaches past the
  // widest pellet at 1000.
  test::EnemyBody big(500, 100, 2100, 1100);
  bodies = {&big};
  FVECTOR end{500, 100, 900, 1};
  CPl000Shl01::Create(owner.get(), &kStart, &end, 0, 2);
  Frames(3);
  // Type 2 has no cones and level 0 has six pellets, so the six hits can come from pellets alone.
  EXPECT_EQ(big.Hits(), 6);
  bodies.clear();
}

TEST_F(ShellTest, TheStrongBlastHasLargerCones) {
  FVECTOR end{500, 100, 900, 1};
  CPl000Shl01* blast = CPl000Shl01::Create(owner.get(), &kStart, &end, 0, 3);
  Frame();
  // Sorting the pairs by distance makes the checks independent of the order in which the blast
  // lists its volumes. The blast runs along +z, so the z difference is the whole distance.
  std::vector<std::pair<float, float>> cones;  // (distance from the muzzle, radius)
  for (CCollision* volume : Volumes(blast)) {
    if (volume->mpShape[0] != COLLISION_KIND_SPHERE) continue;
    cones.emplace_back(volume->mWorld.sphere.centre.z - kStart.z, volume->mWorld.sphere.radius);
    EXPECT_EQ(volume->mpAttackStatus, &rows[17]);
  }
  ASSERT_EQ(cones.size(), 2u);
  std::sort(cones.begin(), cones.end());
  EXPECT_FLOAT_EQ(cones[0].first, 90.0f);
  EXPECT_FLOAT_EQ(cones[0].second, 90.0f);
  EXPECT_FLOAT_EQ(cones[1].first, 250.0f);
  EXPECT_FLOAT_EQ(cones[1].second, 135.0f);
}

TEST_F(ShellTest, ABlastLivesOnePassThenSparksWhereItsSegmentsMetSolidBodies) {
  FVECTOR end{500, 100, 900, 1};
  CPl000Shl01* blast = CPl000Shl01::Create(owner.get(), &kStart, &end, 0, 4);
  Frame();
  // Three of the six pellets get a contact. Only the flags 0x10000 and 0x20000 count as solid, so
  // two sparks are due, and the pellets without a contact leave none.
  Inject(blast, 0, 0x10000);
  Inject(blast, 3, 0x20000);
  Inject(blast, 4, 0x100);  // an enemy: no spark
  Frame();
  EXPECT_FALSE(Running(blast));
  EXPECT_EQ(Effects(50), 2) << "type 4 sparks big";
}

TEST_F(ShellTest, ABlastOfNoKnownTypeIsReportedAndNeverSetUp) {
  AssertRecorder asserts;
  FVECTOR end{500, 100, 900, 1};
  CPl000Shl01* blast = CPl000Shl01::Create(owner.get(), &kStart, &end, 0, 9);
  Frame();
  EXPECT_TRUE(asserts.Said("CPl000Shl01 mShellType Err"));
  EXPECT_FALSE(Running(blast));
  EXPECT_TRUE(Volumes(blast).empty());
}

// Limits +0x300 (blasts) and +0x304 (spin blasts) of the owner's parameters.
TEST_F(ShellTest, ABlastsHitEarnsItsStyleKeyWhileTheShotgunCountersAllow) {
  owner->params = {{0x300, 4.0f}, {0x304, 2.0f}};
  auto style = [](int8_t shots, int8_t spins, uint8_t stale) {
    SPl000ShellStyle s;
    s.shotGunShotCount = shots;
    s.shotGunSpinCount = spins;
    s.shotGunStale = stale;
    return s;
  };
  struct Case {
    const char* name;
    uint8_t type;
    SPl000ShellStyle style;
    uint64_t key;
    bool forwarded;
  };
  // Type 2 looks only at the spin count: 2 at the limit of 2 earns 602 although the blast count is
  // 9 and the stale flag is set. Type 3 is the reverse, ignoring counts of 40 but refused when
  // stale. Booked keys are 600 plus the type.
  const Case cases[] = {
      {"type 0 at the limit", 0, style(4, 0, 0), 600, false}, {"type 6 over", 6, style(5, 0, 0), 0, false},
      {"type 5 stale", 5, style(0, 0, 1), 0, false},          {"type 2 spins", 2, style(9, 2, 1), 602, false},
      {"type 2 over", 2, style(0, 3, 0), 0, false},           {"type 3 fresh", 3, style(40, 40, 0), 603, false},
      {"type 3 stale", 3, style(0, 0, 1), 0, false},          {"type 8 fresh", 8, style(40, 0, 0), 608, false},
      {"type 7 forwards", 7, style(0, 0, 0), 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    owner->mStylishCount.Reset();
    owner->passed.clear();
    owner->style = c.style;
    FVECTOR end{500, 100, 900, 1};
    CPl000Shl01* blast = CPl000Shl01::Create(owner.get(), &kStart, &end, 0, c.type);
    blast->HitFeedback(&rows[12], 20.0f, 1.0f, 1.0f, 0);
    const std::vector<uint64_t> keys = owner->BookedKeys();
    if (c.key != 0) {
      ASSERT_EQ(keys.size(), 1u);
      EXPECT_EQ(keys[0], c.key);
    } else {
      EXPECT_TRUE(keys.empty());
    }
    EXPECT_EQ(owner->passed.size(), c.forwarded ? 1u : 0u);
    rigs::EffectEnv::EndAllWorks();
  }
}

// A blast at a wall: each pellet is cut where it first meets the scenery, so every spark stands
// on the wall or the floor, on the path of one pellet (which runs from the muzzle to a ring point
// 2000 ahead, 500 to 1000 off the centre line), and never beyond the wall.
TEST_F(ShellTest, ABlastAtAWallSparksWhereEachPelletMetTheScenery) {
  formats::GridSpec spec;
  // The wall reaches down to y -400, so the grid has to begin below that to take it in.
  spec.min[1] = -500.0f;
  spec.count[1] = 4;
  spec.polygons = formats::FloorQuad(0.0f, 0.0f, 1000.0f, 1000.0f, 0.0f);
  // Two triangles sharing a diagonal make up the wall at z 600, spanning x 0 to 1000.
  spec.polygons.push_back(formats::PolySpec{{0, -400, 600}, {0, 1400, 600}, {1000, -400, 600}, 0, 0});
  spec.polygons.push_back(formats::PolySpec{{0, 1400, 600}, {1000, 1400, 600}, {1000, -400, 600}, 0, 0});
  ASSERT_TRUE(room->SetScenery(formats::WriteCollisionGrid(spec)));
  FVECTOR end{500, 100, 900, 1};
  CPl000Shl01::Create(owner.get(), &kStart, &end, 0, 2);
  Frames(2);
  ASSERT_EQ(Effects(10), 6);
  for (const CEffectBase* spark : EffectsOf(10)) {
    const FVECTOR at{spark->mMatrix[3][0], spark->mMatrix[3][1], spark->mMatrix[3][2], 1};
    SCOPED_TRACE(testing::Message() << at.x << ", " << at.y << ", " << at.z);
    EXPECT_TRUE(std::fabs(at.z - 600.0f) < 0.1f || std::fabs(at.y) < 0.1f) << "on the wall or the floor";
    // This must stop the test before the division below, which needs a spark clearly ahead of the
    // muzzle.
    ASSERT_GT(at.z - kStart.z, 1.0f);
    // Stretches the spark's path out to the ring's distance. On the wall the factor is 2000 / 500
    // = 4, so a spark 150 off the centre line belongs to a pellet aimed 600 off it. A spark on the
    // floor is nearer and gets a larger factor.
    const float t = 2000.0f / (at.z - kStart.z);
    const float off = std::hypot((at.x - kStart.x) * t, (at.y - kStart.y) * t);
    EXPECT_TRUE(off < 0.1f || (off > 499.0f && off < 1001.0f)) << "on a pellet's path: " << off;
  }
}

}  // namespace
