/*
 * Tests single collision volumes and the polygon queries of CCollision with hand-made shape
 * records and expected values that can be worked out on paper. A helper ties a volume to its own
 * record, list entry, parent matrix and owner, then plays frames: move the parent, update,
 * remember the centre. The update turns the local shape into a world shape with a centre and a
 * bounding radius, and may turn a fast sphere into a capsule. Corrections gather in the owner and
 * reach the volume in a separate step. The polygon queries need no volume and work on a bare
 * record.
 */
#include "high/collision/CCollision.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/AssertRecorder.h"
#include "rigs/CollisionShapes.h"
#include "formats/CollisionWriter.h"
#include "tests/support/TestBones.h"
#include "tests/support/VectorChecks.h"

namespace {

using test::ExpectPoint;
using rigs::P;
using formats::ShapeRecord;

// A volume following `parent`, owned by `owner`, built from `shape` under a list entry.
struct Volume {
  // The volume points at its neighbours in this struct and into the record's storage, so a Volume
  // must stay where it was built: a copy's pointers would still lead to the first object. Changing
  // bytes of shape in place is fine, but resizing it could leave mpShape dangling.
  Volume(std::vector<uint8_t> record, uint8_t entryFlags = COLLISION_ENTRY_ATTACK)
      : shape(std::move(record)), entry{entryFlags, 0, 0, 0} {
    Vu0UnitMatrix(&parent);
    // The corrections start as identity matrices, so their translation row holds just the moves
    // added later.
    for (FMATRIX& m : owner.mCorrection) Vu0UnitMatrix(&m);
    // The pointers are set after the reset, so nothing it clears can undo them.
    volume.Reset();
    volume.mpShape = shape.data();
    volume.mpEntry = entry;
    volume.mpParentMatrix = &parent;
    volume.mpOwner = &owner;
  }
  // Moves the parent and updates, then remembers the centre as the owner does at the frame's end.
  void Frame(float x, float y, float z) {
    // Row 3 of the matrix holds the translation. The other rows are left alone, so a test can turn
    // the parent before calling Frame.
    parent.m[3][0] = x;
    parent.m[3][1] = y;
    parent.m[3][2] = z;
    volume.Update();
    // The centre is stored after the update, so the next update still sees where the volume was
    // one frame earlier. The sweep is measured from that place.
    volume.mPrevCentre = volume.mCentre;
    volume.mPrevMatrix = volume.mMatrix;
  }

  std::vector<uint8_t> shape;
  uint8_t entry[4];
  FMATRIX parent;
  SCollisionOwner owner;
  CCollision volume;
};

TEST(CCollisionTest, InitRestoresTheFreeForm) {
  Volume v(ShapeRecord(COLLISION_KIND_SPHERE, {0, 0, 0, 1, 5}));
  CCollision& c = v.volume;
  CCollision other;
  // The fields get values that differ from those Init leaves, such as a push weight of 9 against 5
  // and a scale of 3 against 1, so a field it forgets shows up.
  c.mPushWeight = 9;
  c.mScale = 3.0f;
  c.mAttackNo = 42;
  c.mMatrix.m[3][0] = 7.0f;
  c.mpHitPartner = &other;
  c.mIgnoreBits = 4;
  c.mpNext[COLLISION_LIST_PUSH] = &other;
  c.Update();
  c.Init();
  EXPECT_EQ(c.mUpdated, 0);
  EXPECT_EQ(c.mPushWeight, 5);
  EXPECT_EQ(c.mScale, 1.0f);
  EXPECT_EQ(c.mMatrix.m[3][0], 0.0f);
  EXPECT_EQ(c.mMatrix.m[0][0], 1.0f);
  EXPECT_EQ(c.mPrevMatrix.m[1][1], 1.0f);
  EXPECT_EQ(c.mpHitPartner, nullptr);
  EXPECT_EQ(c.mpShape, nullptr);
  EXPECT_EQ(c.mpOwner, nullptr);
  EXPECT_EQ(c.mIgnoreBits, 0);
  EXPECT_EQ(c.mAttackNo, 42) << "kept";
  EXPECT_EQ(c.mpNext[COLLISION_LIST_PUSH], &other) << "Init keeps the links";
  // Reset goes further than Init and also clears the list links. A volume still filed in a list
  // may therefore be given to Init, while Reset would cut the chain at it.
  c.Reset();
  EXPECT_EQ(c.mpNext[COLLISION_LIST_PUSH], nullptr);
}

TEST(CCollisionTest, FastAttackSpheresSweep) {
  Volume v(ShapeRecord(COLLISION_KIND_SPHERE, {0, 0, 0, 1, 10}));
  CCollision& c = v.volume;
  c.mSweep = 1;
  v.Frame(0, 0, 0);
  EXPECT_EQ(c.mWorldKind, COLLISION_KIND_SPHERE);
  // The step must be more than twice the radius to sweep. With radius 10 a step of 20 stays a
  // sphere, and the next one, from 20 to 40.01, becomes a capsule.
  v.Frame(20, 0, 0);
  EXPECT_EQ(c.mWorldKind, COLLISION_KIND_SPHERE) << "exactly twice the radius";
  ExpectPoint(c.mWorld.sphere.centre, 20, 0, 0, "sphere centre");
  EXPECT_EQ(c.mWorld.sphere.radius, 10.0f);
  v.Frame(40.01f, 0, 0);
  ASSERT_EQ(c.mWorldKind, COLLISION_KIND_CAPSULE) << "a hair more";
  ExpectPoint(c.mWorld.capsule.start, 20, 0, 0, "from where it was");
  ExpectPoint(c.mWorld.capsule.end, 40.01f, 0, 0, "to where it is");

  // The swept bound radius is the sweep's length plus the scaled radius, from the first swept
  // frame on; the sweep goes on from the last swept end.
  Volume scaled(ShapeRecord(COLLISION_KIND_SPHERE, {0, 0, 0, 1, 10}));
  CCollision& s = scaled.volume;
  s.mSweep = 1;
  // The scale doubles the radius to 20 but does not raise the speed needed: the step of 30 below
  // sweeps, although it is less than twice the scaled radius, 40. The limit comes from the
  // record's radius of 10.
  s.mScale = 2.0f;
  scaled.Frame(0, 0, 0);
  EXPECT_EQ(s.mBoundRadius, 20.0f);
  scaled.Frame(30, 0, 0);
  ASSERT_EQ(s.mWorldKind, COLLISION_KIND_CAPSULE);
  EXPECT_FLOAT_EQ(s.mBoundRadius, 30.0f + 20.0f);
  EXPECT_EQ(s.mWorld.capsule.radius, 20.0f);
  // A restored centre behind the last swept end. Not reachable in the game: only re-created body
  // volumes, which never sweep, restore a centre, and the frame's end keeps the previous centre on
  // the last swept end; the row stays so the sweep goes on from its own end, not a stale centre.
  s.ContinueFrom(P(0, 0, 0), s.mPrevMatrix);
  scaled.Frame(60, 0, 0);
  ExpectPoint(s.mWorld.capsule.start, 30, 0, 0, "continues from the last swept end");
  // The length is measured from the last swept end, 60 - 30 = 30. From the restored centre at 0 it
  // would be 60 and the bound 80.
  EXPECT_FLOAT_EQ(s.mBoundRadius, 30.0f + 20.0f);
  // A step of 1 is far below the limit of 20, so the volume goes back to a plain sphere.
  scaled.Frame(61, 0, 0);
  EXPECT_EQ(s.mWorldKind, COLLISION_KIND_SPHERE) << "slow again";

  // Without the sweep flag a fast sphere stays a sphere (the collision frame sets the flag for
  // volumes filed as attacks alone).
  Volume defence(ShapeRecord(COLLISION_KIND_SPHERE, {0, 0, 0, 1, 10}), COLLISION_ENTRY_DEFENCE);
  defence.Frame(0, 0, 0);
  defence.Frame(500, 0, 0);
  EXPECT_EQ(defence.volume.mWorldKind, COLLISION_KIND_SPHERE);
}

TEST(CCollisionTest, UpdateBuildsEachKindInWorldSpace) {
  {
    // A point's w decides whether it takes the translation.
    Volume moved(ShapeRecord(COLLISION_KIND_POINT, {1, 2, 3, 1}));
    Volume turned(ShapeRecord(COLLISION_KIND_POINT, {1, 2, 3, 0}));
    moved.Frame(10, 0, 0);
    turned.Frame(10, 0, 0);
    ExpectPoint(moved.volume.mWorld.point, 11, 2, 3, "point w 1");
    ExpectPoint(turned.volume.mWorld.point, 1, 2, 3, "point w 0");
  }
  {
    Volume line(ShapeRecord(COLLISION_KIND_LINE, {0, 0, 0, 1, 6, 8, 0, 1}));
    line.Frame(0, 0, 0);
    EXPECT_EQ(line.volume.mWorldKind, COLLISION_KIND_LINE);
    ExpectPoint(line.volume.mCentre, 3, 4, 0, "line centre");
    // The line from (0, 0, 0) to (6, 8, 0) is 10 long. The bound is that full length and not the
    // half that would suffice around the midpoint.
    EXPECT_FLOAT_EQ(line.volume.mBoundRadius, 10.0f);
  }
  {
    // Half extents (1, 2, 3) turned 90 degrees about Y, centred at (1, 2, 3), then moved by 10 in x.
    Volume box(ShapeRecord(COLLISION_KIND_BOX, {1, 2, 3, 0, 90, 0, 1, 2, 3}));
    box.Frame(10, 0, 0);
    const CCollision& c = box.volume;
    EXPECT_EQ(c.mWorldKind, COLLISION_KIND_BOX);
    ExpectPoint(c.mCentre, 11, 2, 3, "box centre");
    EXPECT_FLOAT_EQ(c.mBoundRadius, std::sqrt(14.0f));
    ExpectPoint(c.mWorld.box.corner[0], 14, 4, 2, "corner (1, 1, 1)");
    ExpectPoint(c.mWorld.box.corner[6], 8, 0, 4, "corner (-1, -1, -1)");
    ExpectPoint(c.mWorld.box.normal[0], 0, 1, 0, "+Y");
    ExpectPoint(c.mWorld.box.normal[1], 1, 0, 0, "+Z turned");
    ExpectPoint(c.mWorld.box.normal[2], 0, 0, -1, "+X turned");
  }
  {
    Volume capsule(ShapeRecord(COLLISION_KIND_CAPSULE, {0, 0, 0, 1, 0, 10, 0, 1, 1}));
    // The scale applies to the radius alone. The ends stay 10 apart, so the bound is half of that,
    // 5, plus the scaled radius of 2.
    capsule.volume.mScale = 2.0f;
    capsule.Frame(0, 0, 0);
    const CCollision& c = capsule.volume;
    EXPECT_EQ(c.mWorldKind, COLLISION_KIND_CAPSULE);
    ExpectPoint(c.mCentre, 0, 5, 0, "capsule centre");
    EXPECT_EQ(c.mWorld.capsule.radius, 2.0f);
    EXPECT_FLOAT_EQ(c.mBoundRadius, 5.0f + 2.0f);
  }
  {
    // The triangle's normal turns with the matrix; its centre and bound are its corners' centroid
    // and farthest corner.
    Volume triangle(ShapeRecord(COLLISION_KIND_TRIANGLE, {0, 0, 0, 1, 0, 0, 6, 1, 6, 0, 0, 1, 0, 1, 0, 0}));
    // The quarter turn about Z takes +Y to -X and +X to +Y. The corners become (0, 0, 0), (0, 0,
    // 6) and (0, 6, 0), with the centroid at (0, 2, 2); the farthest corner is off by 4 and 2,
    // hence sqrt(20).
    Vu0RotMatrixZ(&triangle.parent, &triangle.parent, 1.5707964f);
    triangle.Frame(0, 0, 0);
    const CCollision& c = triangle.volume;
    EXPECT_EQ(c.mWorldKind, COLLISION_KIND_TRIANGLE);
    ExpectPoint(c.mWorld.triangle.normal, -1, 0, 0, "normal turned");
    ExpectPoint(c.mWorld.triangle.corner[2], 0, 6, 0, "corner turned");
    ExpectPoint(c.mCentre, 0, 2, 2, "centroid");
    EXPECT_FLOAT_EQ(c.mBoundRadius, std::sqrt(20.0f));
  }
  {
    Volume cylinder(ShapeRecord(COLLISION_KIND_CYLINDER, {1, 0, 0, 1, 5, 2}));
    // The scale takes the radius from 2 to 3 and leaves the height at 5. The bound follows the
    // radius only, so it does not take in the height.
    cylinder.volume.mScale = 1.5f;
    cylinder.Frame(0, 3, 0);
    const CCollision& c = cylinder.volume;
    EXPECT_EQ(c.mWorldKind, COLLISION_KIND_CYLINDER);
    ExpectPoint(c.mWorld.cylinder.base, 1, 3, 0, "base");
    EXPECT_EQ(c.mWorld.cylinder.height, 5.0f) << "unscaled";
    EXPECT_EQ(c.mWorld.cylinder.radius, 3.0f);
    EXPECT_EQ(c.mBoundRadius, 3.0f);
  }
  {
    // Without a parent the matrix is the identity; an unknown kind builds nothing.
    Volume unknown(ShapeRecord(COLLISION_KIND_CAPSULE, {0, 0, 0, 1, 0, 10, 0, 1, 1}));
    unknown.volume.mpParentMatrix = nullptr;
    // Update is called directly, since Frame would only move a parent matrix that the volume no
    // longer uses.
    unknown.volume.Update();
    ExpectPoint(unknown.volume.mWorld.capsule.end, 0, 10, 0, "identity");
    // The first byte of the record is its kind, and 7 is none that Update knows. It has to report
    // this and leave the world shape of the previous update untouched.
    unknown.shape[0] = 7;
    AssertRecorder asserts;
    unknown.volume.Update();
    EXPECT_TRUE(asserts.From("high/CCollision"));
    EXPECT_EQ(unknown.volume.mWorldKind, COLLISION_KIND_CAPSULE);
    ExpectPoint(unknown.volume.mWorld.capsule.end, 0, 10, 0, "kept");
  }
}

TEST(CCollisionTest, CorrectionsMoveTheMovingKinds) {
  Volume sphere(ShapeRecord(COLLISION_KIND_SPHERE, {0, 0, 0, 1, 1}));
  Volume swept(ShapeRecord(COLLISION_KIND_SPHERE, {0, 0, 0, 1, 1}));
  Volume capsule(ShapeRecord(COLLISION_KIND_CAPSULE, {0, 0, 0, 1, 0, 10, 0, 1, 1}));
  Volume box(ShapeRecord(COLLISION_KIND_BOX, {0, 0, 0, 0, 0, 0, 1, 1, 1}));
  Volume cylinder(ShapeRecord(COLLISION_KIND_CYLINDER, {0, 0, 0, 1, 5, 2}));
  swept.volume.mSweep = 1;
  // The swept sphere needs a first frame at the origin. The step of 10 in the loop is then more
  // than twice its radius of 1, so it is a capsule when the correction arrives.
  swept.Frame(0, 0, 0);
  for (Volume* v : {&sphere, &swept, &capsule, &box, &cylinder}) {
    v->Frame(10, 0, 0);
    const FVECTOR move{1, 2, 0, 0};
    // Two moves of (1, 2, 0) add up to (2, 4, 0) in slot 0 of the owner, and ApplyCorrection then
    // shifts the volume from x 10 to (12, 4, 0). Every Volume has its own owner, so the five do
    // not add to each other's sums.
    v->volume.MoveMatrix(&move, 0);
    v->volume.MoveMatrix(&move, 0);
    v->volume.ApplyCorrection();
  }
  EXPECT_EQ(sphere.owner.mCorrection[0].m[3][1], 4.0f) << "moves add up";
  EXPECT_EQ(sphere.owner.mCorrection[0].m[3][3], 1.0f);
  EXPECT_EQ(sphere.owner.mCorrection[1].m[3][0], 0.0f);
  ExpectPoint(sphere.volume.mCentre, 12, 4, 0, "sphere");
  ExpectPoint(sphere.volume.mWorld.sphere.centre, 12, 4, 0, "sphere slot");
  ASSERT_EQ(swept.volume.mWorldKind, COLLISION_KIND_CAPSULE);
  // The start is where the sphere was in the frame before, which a correction of the present frame
  // does not change.
  ExpectPoint(swept.volume.mWorld.capsule.start, 0, 0, 0, "a sweep's start stays");
  ExpectPoint(swept.volume.mWorld.capsule.end, 12, 4, 0, "a sweep's end moves");
  ExpectPoint(capsule.volume.mWorld.capsule.start, 12, 4, 0, "capsule");
  ExpectPoint(capsule.volume.mWorld.capsule.end, 12, 14, 0, "capsule");
  ExpectPoint(capsule.volume.mCentre, 12, 9, 0, "capsule centre");
  ExpectPoint(box.volume.mWorld.box.corner[0], 13, 5, 1, "box corner");
  ExpectPoint(box.volume.mCentre, 12, 4, 0, "box centre");
  // The cylinder's owner received the same moves as the others, but ApplyCorrection leaves this
  // kind where the update put it.
  ExpectPoint(cylinder.volume.mWorld.cylinder.base, 10, 0, 0, "a cylinder stays");

  AssertRecorder asserts;
  const FVECTOR move{1, 0, 0, 0};
  // Slot number 2 is refused with one report, and the neighbouring slot 1 stays untouched.
  sphere.volume.MoveMatrix(&move, 2);
  EXPECT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(sphere.owner.mCorrection[1].m[3][0], 0.0f);
}

TEST(CCollisionTest, HitMaskByGroupAndFlags) {
  // Per group: the attack, defence and push masks.
  const uint32_t expected[6][3] = {{0xF00, 0x3F, 0x3D000}, {0xF00, 0x3F, 0x3C000}, {0xCC0, 0x3F, 0x37000},
                                   {0xCC0, 0x3F, 0x33000}, {0xBC0, 0x3F, 0x2F000}, {0x7C0, 0x3F, 0x1F000}};
  Volume v(ShapeRecord(COLLISION_KIND_SPHERE, {0, 0, 0, 1, 1}));
  for (uint8_t group = 0; group < 6; ++group) {
    v.owner.mGroup = group;
    for (uint8_t flags = 0; flags < 8; ++flags) {
      v.entry[0] = flags;
      uint32_t mask = 0;
      // Flag bits 0, 1 and 2 stand for attack, defence and push, in the order of the table's
      // columns. The shift binds tighter than the &, so this tests one bit at a time.
      for (int bit = 0; bit < 3; ++bit) mask |= (flags >> bit & 1) ? expected[group][bit] : 0;
      EXPECT_EQ(v.volume.CalcHitMask(), mask) << "group " << int(group) << " flags " << int(flags);
      EXPECT_EQ(v.volume.mHitMask, mask);
    }
  }
  AssertRecorder asserts;
  // Groups run from 0 to 5. For 6 each of the three flags fails its own lookup, so there are three
  // reports and the mask stays empty.
  v.owner.mGroup = 6;
  v.entry[0] = 7;
  EXPECT_EQ(v.volume.CalcHitMask(), 0u);
  EXPECT_EQ(asserts.Count(), 3u) << "one report per flag bit";
}

TEST(CCollisionTest, SurfaceTypes) {
  // The size of y decides and its sign does not: type 0 below 0.5, type 1 from 0.5, type 2 from
  // 0.7071, the cosines of 60 and 45 degrees. Both limits belong to the higher type.
  const struct {
    float y;
    int type;
  } cases[] = {{0.5f, 1},  {-0.5f, 1},  {0.49f, 0},  {-0.3f, 0}, {0.0f, 0}, {0.7f, 1},
               {0.70710677f, 2}, {-0.70710677f, 2}, {1.0f, 2}, {-1.0f, 2}};
  for (const auto& c : cases) {
    // Only y is set, so most of these normals are not of unit length. The function has to take y
    // as it is; after normalising, 0.49 would become 1 and give type 2.
    const FVECTOR normal{0, c.y, 0, 0};
    EXPECT_EQ(CCollision::GetSurfaceType(&normal), c.type) << c.y;
  }
}

// The floor polygon under (0..10, 0, 0..10), facing +Y.
const std::vector<uint8_t> kFloorPoly = formats::PolyRecord({{0, 0, 0}, {0, 0, 10}, {10, 0, 0}});

TEST(CCollisionTest, SegmentPolygonQuery) {
  struct Case {
    const char* name;
    FVECTOR start, end;
    bool hit;
    float outY;
  };
  // Only segments that start behind the plane or on it count as hits; a start 0.0005 in front
  // still passes as on it. In the first row the result, 3, is the depth of the start below the
  // floor. The point (8, 8) misses because the triangle's long side is x + z = 10.
  const Case cases[] = {
      {"from behind through the polygon: back onto the plane", P(2, -3, 2), P(2, 3, 2), true, 3},
      {"starting on the plane inside", P(2, 0.0005f, 2), P(2, -3, 2), true, 0},
      {"starting in front, ending behind", P(2, 3, 2), P(2, -3, 2), false, 0},
      {"starting in front, ending on the plane", P(2, 3, 2), P(2, 0, 2), false, 0},
      {"from behind beside the polygon", P(8, -3, 8), P(8, 3, 8), false, 0},
  };
  for (const Case& c : cases) {
    const SSegment segment{c.start, c.end};
    // The output starts at 9 so that the rows without a hit also prove that it is cleared to 0.
    FVECTOR out{9, 9, 9, 9};
    ASSERT_EQ(CCollision::CheckSegmentPoly(&segment, kFloorPoly.data(), &out), c.hit) << c.name;
    ExpectPoint(out, 0, c.outY, 0, c.name);
  }
}

TEST(CCollisionTest, SpherePolygonQueries) {
  // Two slopes through the origin: normal y 0.8 (steeper than 60 degrees from flat counts as a
  // wall) and 0.9.
  const std::vector<uint8_t> steep = formats::PolyRecord({{-40, 30, -50}, {-40, 30, 50}, {40, -30, 0}});
  // With y 0.9, this x makes the normal a unit vector: 0.19 + 0.81 = 1. The corners below are
  // chosen so that the slope runs at right angles to it.
  const float nx = std::sqrt(1.0f - 0.81f);
  const std::vector<uint8_t> gentle =
      formats::PolyRecord({{-45, 50 * nx, -50}, {-45, 50 * nx, 50}, {45, -50 * nx, 0}});
  FVECTOR out;
  // The centre 2 in front of the plane, radius 5: pushed by |5 - 2|.
  const SSphere onSteep{P(1.2f, 1.6f, 0), 5};
  ASSERT_TRUE(CCollision::PushSpherePoly(&onSteep, steep.data(), &out));
  // Against a wall the upward part of the push is dropped and the rest is not stretched to make up
  // for it: 0.6 * 3 = 1.8 sideways, while w still holds the full depth of 3.
  ExpectPoint(out, 0.6f * 3, 0, 0, "horizontal, not renormalised");
  EXPECT_NEAR(out.w, 3.0f, 1e-4f);
  const SSphere onGentle{P(2 * nx, 1.8f, 0), 5};
  ASSERT_TRUE(CCollision::PushSpherePoly(&onGentle, gentle.data(), &out));
  ExpectPoint(out, nx * 3, 0.9f * 3, 0, "along the normal");
  // The centre is 1 below the floor, and the sphere is pushed up through it until it rests on the
  // front side: radius 2 plus depth 1 makes 3.
  const SSphere behind{P(0, -1, 5), 2};
  ASSERT_TRUE(CCollision::PushSpherePoly(&behind, kFloorPoly.data(), &out));
  ExpectPoint(out, 0, 3, 0, "from behind: radius plus depth");

  const SSphere away{P(50, 50, 50), 5};
  out = FVECTOR{9, 9, 9, 9};
  EXPECT_FALSE(CCollision::PushSpherePoly(&away, steep.data(), &out));
  ExpectPoint(out, 0, 0, 0, "a miss clears the push");
  EXPECT_EQ(out.w, 0.0f);

  float depth = 0.0f;
  // The centre is 0.5 above the floor with a radius of 2, so the sphere sinks in by 2 - 0.5 = 1.5.
  const SSphere resting{P(3, 0.5f, 3), 2};
  EXPECT_TRUE(CCollision::IsSphereHitPoly(&resting, kFloorPoly.data()));
  EXPECT_TRUE(CCollision::CheckSpherePoly(&resting, kFloorPoly.data(), &depth));
  EXPECT_FLOAT_EQ(depth, 1.5f);
  EXPECT_FALSE(CCollision::IsSphereHitPoly(&away, kFloorPoly.data()));
}

}  // namespace
