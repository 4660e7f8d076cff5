/*
 * Builds small sceneries from lists of polygons and sends the scenery's queries through them:
 * ground below a point, lines, spheres and segments pushed out, and the camera's line. Each query
 * tells whether it met something and leaves the resolved position in its argument. Surfaces work
 * from one side, so the corner order used by the helpers decides which way a wall stops things,
 * and polygon order decides what a later push sees. Ground probes also meet bodies filed in the
 * collision frame, which ties the scenery to that frame and makes the order of their destruction
 * matter.
 */
#include "game/world/CCollisionScr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "rigs/FakeRoom.h"
#include "game/world/CCollisionGame.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/CollisionActor.h"
#include "rigs/CollisionShapes.h"
#include "formats/CollisionWriter.h"
#include "rigs/GameHeaps.h"

namespace {

using rigs::P;
using formats::PolySpec;

// A wall facing +x at x over y 0..200 and z0..z1.
std::vector<PolySpec> WallPlusX(float x, float z0, float z1, uint16_t flags = 0) {
  // Both triangles are wound so that the cross product of their edges points to +x, which holds as
  // long as z0 is less than z1. Swapping the two would turn the wall round.
  return {PolySpec{{x, 0, z0}, {x, 200, z0}, {x, 0, z1}, flags}, PolySpec{{x, 200, z0}, {x, 200, z1}, {x, 0, z1}, flags}};
}
// A wall at z facing +z (facing = 1) or -z over x0..x1, y 0..200.
std::vector<PolySpec> WallZ(float z, float x0, float x1, bool plusZ) {
  // The same quad in both branches, with opposite winding: the cross product of the first
  // triangle's edges has z = 200 * (x1 - x0) here and the negative of that below.
  if (plusZ) return {PolySpec{{x0, 0, z}, {x1, 0, z}, {x0, 200, z}}, PolySpec{{x1, 0, z}, {x1, 200, z}, {x0, 200, z}}};
  return {PolySpec{{x0, 0, z}, {x0, 200, z}, {x1, 0, z}}, PolySpec{{x1, 0, z}, {x0, 200, z}, {x1, 200, z}}};
}

formats::GridSpec RoomGrid(std::initializer_list<std::vector<PolySpec>> groups) {
  formats::GridSpec spec;
  // The grid starts below everything in it: y -1100 is under both the low floor at -900 and the
  // -1000 at which ground probes end.
  spec.min[0] = spec.min[2] = -500.0f;
  spec.min[1] = -1100.0f;
  spec.count[1] = 3;
  // Groups are appended in the order given, so a polygon's number follows from the argument order.
  // The push-out tests depend on this to have one surface tested before another.
  for (const auto& g : groups) spec.polygons.insert(spec.polygons.end(), g.begin(), g.end());
  return spec;
}

class CCollisionScrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The heaps must be running before the room is built. A fatal failure here also keeps the test
    // body from running without a scenery.
    ASSERT_TRUE(rigs::StartGameHeaps());
    room = std::make_unique<rigs::Room>();
    // A floor at 0 (x -400..0), a low floor at -900 (x 100..400), a wall facing +x at x -200
    // (plain for z below 0, passed by the camera above), walls at z 300 facing either way.
    ASSERT_TRUE(room->SetScenery(formats::WriteCollisionGrid(RoomGrid({
        formats::FloorQuad(-400, -400, 0, 400, 0, 0, 7),
        formats::FloorQuad(100, -400, 400, 400, -900),
        WallPlusX(-200, -400, 0),
        WallPlusX(-200, 0, 400, COLLISION_POLY_CAMERA_PASS),
        WallZ(300, 100, 200, true),
        WallZ(300, 250, 350, false),
    }))));
  }
  void TearDown() override { room.reset(); }

  CCollisionScr& Scenery() { return *room->stage.GetCollisionScr(); }

  // Held by pointer so that it can be built in SetUp after the heaps, instead of together with the
  // fixture.
  std::unique_ptr<rigs::Room> room;
};

TEST_F(CCollisionScrTest, TheGroundIsFoundFromAnyHeightAboveMinus1000) {
  struct Case {
    const char* name;
    FVECTOR point;
    bool found;
    float y;
  };
  // A miss writes the probe's own height into the result, hence -10, -1050 and 10. At x -50 no
  // other floor lies below the one at 0, x 50 falls in the gap between the floors at 0 and 100,
  // and a probe from -1050 already starts below its lower limit.
  const Case cases[] = {{"high above", P(-50, 5000, 0), true, 0.0f},     {"just above", P(-50, 0.5f, 0), true, 0.0f},
                        {"below the floor", P(-50, -10, 0), false, -10.0f}, {"above -1000", P(200, -800, 0), true, -900.0f},
                        {"below -1000", P(200, -1050, 0), false, -1050.0f}, {"outside the floors", P(50, 10, 0), false, 10.0f}};
  for (const Case& c : cases) {
    FVECTOR ground{};
    SCollisionPoly poly{};
    EXPECT_EQ(Scenery().CheckGround(&c.point, &ground, &poly, 0), c.found) << c.name;
    EXPECT_NEAR(ground.y, c.y, 1e-3f) << c.name;
    if (c.found && c.y == 0.0f) {
      EXPECT_EQ(poly.attribute, 7) << "the floor's record";
    }
  }
  // A mask that names the floor's flags lets it pass.
  FVECTOR ground{};
  const FVECTOR at = P(-50, 50, 0);
  // Replaces the fixture's scenery with one floor flagged 0x40. Mask 0x40 shares that bit and
  // skips the floor; 0x10 shares none and finds it.
  ASSERT_TRUE(room->SetScenery(formats::WriteCollisionGrid(RoomGrid({formats::FloorQuad(-400, -400, 0, 400, 0, 0x40)}))));
  EXPECT_FALSE(Scenery().CheckGround(&at, &ground, nullptr, 0x40));
  EXPECT_TRUE(Scenery().CheckGround(&at, &ground, nullptr, 0x10));
}

TEST_F(CCollisionScrTest, ALiftAboveTheFloorIsTheGround) {
  test::CollisionActor lift(4, {{COLLISION_ENTRY_PUSH, formats::ShapeRecord(COLLISION_KIND_BOX, {0, 0, 0, 0, 0, 0, 50, 10, 50})}},
                            ACTOR_KIND_STAGE);
  // The word is split in two: the low half, 9, comes back as the polygon's attribute and the high
  // half, 3, as its flags.
  lift.Activate(0)->mAttribute = 0x00030009;
  lift.Place(0, -100.0f, 50.0f, 0.0f);
  // A full frame is needed because the probe finds the lift through the frame's lists, which stay
  // readable after EndFrame.
  room->collisionGame.BeginFrame();
  lift.manager.Update(0, 1.0f);
  room->collisionGame.EndFrame();
  FVECTOR ground{};
  SCollisionPoly poly{};
  const FVECTOR above = P(-100, 200, 0);
  ASSERT_TRUE(Scenery().CheckGround(&above, &ground, &poly, 0));
  EXPECT_NEAR(ground.y, 60.0f, 1e-3f) << "the lift's top wins over the floor";
  EXPECT_EQ(poly.attribute, 9) << "the body's attribute word";
  EXPECT_EQ(poly.flags, 3);
  EXPECT_FLOAT_EQ(poly.normal[1], 1.0f);
  // The lift spans y 40 to 60, so a probe from 30 starts beneath it and, looking downwards, meets
  // the floor at 0.
  const FVECTOR under = P(-100, 30, 0);
  ASSERT_TRUE(Scenery().CheckGround(&under, &ground, &poly, 0));
  EXPECT_NEAR(ground.y, 0.0f, 1e-3f) << "below the lift the floor";
}

TEST_F(CCollisionScrTest, ALineStopsAtTheFirstSurfaceFacingIt) {
  FVECTOR hit{};
  SCollisionPoly poly{};
  // At x 150 stands the wall facing +z, the direction in which the line runs. It is passed from
  // behind, and the hit point is then the end of the line.
  const FVECTOR from = P(150, 100, 0);
  const FVECTOR to = P(150, 100, 400);
  EXPECT_FALSE(Scenery().CheckLine(&from, &to, &hit, &poly, 0)) << "the wall facing along the line lets it pass";
  EXPECT_EQ(hit.z, 400.0f);
  // At x 300 the wall faces -z, against the line, so it stops it.
  const FVECTOR from2 = P(300, 100, 0);
  const FVECTOR to2 = P(300, 100, 400);
  ASSERT_TRUE(Scenery().CheckLine(&from2, &to2, &hit, &poly, 0));
  EXPECT_NEAR(hit.z, 300.0f, 1e-3f);
  EXPECT_FLOAT_EQ(poly.normal[2], -1.0f);
}

TEST_F(CCollisionScrTest, ProbesOnTheSharedEdgeOfTwoTrianglesFindTheSurface) {
  // A quad rising 4 in 3 along +x (normal (-0.8, 0.6, 0)) around (cx, cy, 0), half size h, cut
  // along one diagonal or the other. A probe down through a point of the diagonal, and a line
  // along +x meeting it, find the surface there: the two triangles leave no crack between them,
  // whether the quad is small or large, near the origin or far from it.
  for (const float cx : {1.5f, 15.0f, 150.0f, 1500.0f, 15000.0f}) {
    int misses = 0;
    for (int size = 1; size <= 64; size += 3) {
      // Half sizes run from cx / 256 to cx / 4, so rounding is tried both with quads tiny against
      // their distance from the origin and with large ones.
      const float h = cx * static_cast<float>(size) / 256.0f;
      const float rise = h * 4.0f / 3.0f;
      for (int level = -4; level <= 4; ++level) {
        const float cy = static_cast<float>(level) * h;
        if (cy - rise < -900.0f) continue;  // the ground probe reaches down to -1000
        const formats::Corner n0{cx - h, cy - rise, -h}, n1{cx - h, cy - rise, h};
        const formats::Corner f0{cx + h, cy + rise, -h}, f1{cx + h, cy + rise, h};
        formats::GridSpec spec;
        spec.min[0] = cx - 2 * h;
        spec.min[1] = -1100.0f;
        spec.min[2] = -2 * h;
        // One cell holds the whole quad and the probes' upper ends, so a miss points to the
        // triangle test and not to the choice of cell. Rounding up keeps the size at 1 or more
        // even for the smallest quads.
        spec.cellSize[0] = spec.cellSize[2] = static_cast<int32_t>(std::ceil(4 * h));
        spec.cellSize[1] = static_cast<int32_t>(std::ceil(1200 + cy + 4 * h));
        spec.count[0] = spec.count[1] = spec.count[2] = 1;
        for (const bool rising : {true, false}) {
          // The diagonal runs from (cx - h, -h) to (cx + h, h), or from (cx - h, h) to (cx + h, -h).
          spec.polygons = rising ? std::vector<PolySpec>{{n0, n1, f1}, {n0, f1, f0}}
                                 : std::vector<PolySpec>{{n0, n1, f0}, {f0, n1, f1}};
          ASSERT_TRUE(room->SetScenery(formats::WriteCollisionGrid(spec)));
          // Steps of h / 8 up to 6 / 8 keep the probes on the diagonal but away from its ends,
          // where the outer border of the quad would come into play.
          for (int step = -6; step <= 6; ++step) {
            const float u = h * static_cast<float>(step) / 8.0f;  // x and z below are exact
            const float x = cx + u, z = rising ? u : -u;
            const float y = cy + u * 4.0f / 3.0f;
            // The tolerance grows with the quad, so large quads far out are not failed for
            // ordinary rounding.
            const float near = 1e-3f * h;
            const FVECTOR above = P(x, cy + 2 * h, z), below = P(x, -1000.0f, z);
            FVECTOR at{};
            // A probe counts as missed when it finds nothing and also when it finds the wrong
            // height, as it would after slipping through to another surface.
            if (!Scenery().CheckGround(&above, &at, nullptr, 0) || std::fabs(at.y - y) > near) ++misses;
            if (!Scenery().CheckLine(&above, &below, &at, nullptr, 0) || std::fabs(at.y - y) > near) ++misses;
            // Keeps the height and crosses the slope sideways, running along +x against the
            // normal's -0.8, so the surface faces the line.
            const FVECTOR left = P(x - 2 * h, y, z), right = P(x + 2 * h, y, z);
            if (!Scenery().CheckLine(&left, &right, &at, nullptr, 0) || std::fabs(at.x - x) > near) ++misses;
          }
        }
      }
    }
    EXPECT_EQ(misses, 0) << "probes missing the quads around x " << cx;
  }
}

TEST_F(CCollisionScrTest, SpheresStopAtWallsAndRestOneRadiusAboveALevelFloor) {
  // The step from x -150 to -300 crosses the wall at -200 and ends far behind it, out of reach of
  // a test at the final position alone.
  SSphere fast{P(-300, 50, -200), 10.0f};
  const FVECTOR previous = P(-150, 50, -200);
  EXPECT_TRUE(Scenery().MoveSphere(&fast, &previous, 0));
  EXPECT_NEAR(fast.centre.x, -190.0f, 1e-3f) << "stopped at the wall, then pushed one radius out";

  SSphere sinking{P(-50, 5, 0), 10.0f};
  // Giving the sphere's own centre as the previous point means no movement, so this checks the
  // push alone: 5 above the floor with radius 10 is lifted by 5.
  EXPECT_TRUE(Scenery().MoveSphere(&sinking, &sinking.centre, 0));
  EXPECT_NEAR(sinking.centre.y, 10.0f, 1e-4f);
  // The centre is already 3 below the floor, and the path from 20 shows that it came from above.
  SSphere through{P(-50, -3, 0), 10.0f};
  const FVECTOR fell = P(-50, 20, 0);
  EXPECT_TRUE(Scenery().MoveSphere(&through, &fell, 0));
  EXPECT_NEAR(through.centre.y, 10.0f, 1e-4f) << "fallen through within a frame";
  // Exactly one radius away is not contact. A pushed sphere is therefore at rest on the next test,
  // as the HitSphere check after the push also shows.
  SSphere resting{P(-50, 10, 0), 10.0f};
  EXPECT_FALSE(Scenery().MoveSphere(&resting, &resting.centre, 0));

  SSphere camera{P(-300, 50, -200), 10.0f};
  EXPECT_TRUE(Scenery().SlideSphere(&camera, &previous));
  EXPECT_NEAR(camera.centre.x, -190.0f, 1e-3f);
  SSphere pushed{P(-195, 50, -200), 10.0f};
  EXPECT_TRUE(Scenery().PushSphere(&pushed));
  EXPECT_NEAR(pushed.centre.x, -190.0f, 1e-3f);
  EXPECT_FALSE(Scenery().HitSphere(&pushed, 0)) << "one radius out";
  SSphere touching{P(-195, 50, -200), 10.0f};
  EXPECT_TRUE(Scenery().HitSphere(&touching, 0));
}

TEST_F(CCollisionScrTest, APushOutTestsLaterPolygonsWhereTheSphereHasBeenPushedTo) {
  // A floor at 0, then a low ceiling at 19 that only the lifted sphere reaches.
  auto ceiling = formats::FloorQuad(-400, -400, 0, 400, 19);
  // Swapping two corners reverses the winding and turns the upward floor into a ceiling facing
  // down.
  for (PolySpec& poly : ceiling) std::swap(poly.b, poly.c);
  // The ceiling has to come second, so that it is tested after the floor has lifted the sphere.
  ASSERT_TRUE(room->SetScenery(formats::WriteCollisionGrid(RoomGrid({formats::FloorQuad(-400, -400, 0, 400, 0), ceiling}))));
  struct Case {
    const char* name;
    bool (*push)(CCollisionScr&, SSphere*);
  };
  const Case cases[] = {
      {"push", [](CCollisionScr& s, SSphere* sphere) { return s.PushSphere(sphere); }},
      {"slide", [](CCollisionScr& s, SSphere* sphere) {
         // A copy, since the call moves the sphere's centre while the previous point should stay
         // put.
         const FVECTOR still = sphere->centre;
         return s.SlideSphere(sphere, &still);
       }},
  };
  for (const Case& c : cases) {
    // At its starting height of 5 the sphere is 14 from the ceiling and would miss it. Lifted to
    // 10 it is 9 away and is pushed down by 1. The floor is not tested again, so the sphere ends 1
    // deep in it.
    SSphere sphere{P(-50, 5, 0), 10.0f};
    EXPECT_TRUE(c.push(Scenery(), &sphere)) << c.name;
    EXPECT_NEAR(sphere.centre.y, 9.0f, 1e-4f) << c.name << ": up 5 off the floor, then down 1 off the ceiling";
  }
}

TEST_F(CCollisionScrTest, SegmentsAndTheCameraLine) {
  // A hit moves the start of the segment to the crossing point, here from 20 down to 0.
  SSegment down{P(-50, 20, 0), P(-50, -20, 0)};
  EXPECT_TRUE(Scenery().HitSegment(&down, 0));
  EXPECT_NEAR(down.start.y, 0.0f, 1e-3f);
  // Runs the other way: the start is under the floor and the end above it, and the start is pushed
  // out onto the surface.
  SSegment up{P(-50, -5, 0), P(-50, 5, 0)};
  EXPECT_TRUE(Scenery().PushSegment(&up, 0));
  EXPECT_NEAR(up.start.y, 0.0f, 1e-3f);
  EXPECT_EQ(up.end.y, 5.0f) << "the second point restored";

  const FVECTOR source = P(-100, 100, -200);
  // The wall at -200 lies between source and camera. The camera is pulled in to -150, a distance
  // of 50 before it.
  FVECTOR camera = P(-380, 100, -200);
  Scenery().CheckCameraLine(&camera, &source, CAMERA_LINE_RADIUS);
  EXPECT_NEAR(camera.x, -150.0f, 1e-3f) << "the radius in front of the wall";
  // The same geometry at z 200, where the wall carries the camera flag and leaves the position
  // untouched.
  const FVECTOR source2 = P(-100, 100, 200);
  FVECTOR passing = P(-380, 100, 200);
  Scenery().CheckCameraLine(&passing, &source2, CAMERA_LINE_RADIUS);
  EXPECT_EQ(passing.x, -380.0f) << "a wall flagged for the camera";
}

TEST_F(CCollisionScrTest, APushedSegmentStartMeetsLaterPolygonsWhereItWasPushedTo) {
  // A slope facing (0.6, 0.8, 0) through the origin, then a small floor at -1 off to +x that only
  // the start pushed up the slope's normal reaches.
  ASSERT_TRUE(room->SetScenery(formats::WriteCollisionGrid(RoomGrid({
      {PolySpec{{-40, 30, -40}, {-40, 30, 40}, {40, -30, 0}}},
      {PolySpec{{1.5f, -1, -1}, {1.5f, -1, 1}, {3.5f, -1, 0}}},
  }))));
  // The start is 5 * 0.8 = 4 behind the slope, so it moves by 4 * (0.6, 0.8) to (2.4, -1.8). That
  // lies under the small floor, which begins at x 1.5, and is lifted 0.8 to -1. From the original
  // x of 0 the floor would be missed.
  SSegment up{P(0, -5, 0), P(0, 5, 0)};
  EXPECT_TRUE(Scenery().PushSegment(&up, 0));
  EXPECT_NEAR(up.start.x, 2.4f, 1e-3f) << "4 along the slope's normal";
  EXPECT_NEAR(up.start.y, -1.0f, 1e-3f) << "then 0.8 up onto the floor";
  EXPECT_EQ(up.end.y, 5.0f);
}

TEST_F(CCollisionScrTest, OnlyAGridWithDataCanBeSelected) {
  EXPECT_TRUE(Scenery().SetGrid(0));
  // A refused selection leaves grid 0 in use.
  EXPECT_FALSE(Scenery().SetGrid(1));
  EXPECT_EQ(Scenery().GetGrid(), 0);
}

TEST_F(CCollisionScrTest, PolygonsBeyondTheCacheAreTestedAndAFullSurfaceClassKeepsItsFirst) {
  // 6400 small walls in one cell around (300, 100, 300), then a floor: polygon 6400.
  formats::GridSpec spec = RoomGrid({});
  // Identical walls facing +x fill numbers 0 to 6399, which is all the cache has room for, so the
  // floor added next is the first polygon past it.
  for (int i = 0; i < 6400; ++i) spec.polygons.push_back(PolySpec{{300, 90, 295}, {300, 110, 295}, {300, 90, 305}});
  const auto floor = formats::FloorQuad(-400, -400, 0, 400, 0);
  spec.polygons.insert(spec.polygons.end(), floor.begin(), floor.end());
  ASSERT_TRUE(room->SetScenery(formats::WriteCollisionGrid(spec)));
  AssertRecorder asserts;
  FVECTOR ground{};
  const FVECTOR at = P(-50, 50, 0);
  ASSERT_TRUE(Scenery().CheckGround(&at, &ground, nullptr, 0));
  EXPECT_NEAR(ground.y, 0.0f, 1e-3f);
  // The second probe meets the uncached floor again, yet the count below stays at 1.
  ASSERT_TRUE(Scenery().CheckGround(&at, &ground, nullptr, 0));
  EXPECT_EQ(asserts.Count(), 1u) << "reported once";
  EXPECT_TRUE(asserts.Said("BitCache Err"));

  asserts.Clear();
  // Stands 5 in front of the walls and touches all of them at once. They share one plane, so the
  // 256 that are kept give the same push of 5 as the full set would.
  SSphere among{P(305, 100, 300), 10.0f};
  EXPECT_TRUE(Scenery().MoveSphere(&among, &among.centre, 0));
  EXPECT_EQ(asserts.Count(), 1u) << "the 257th wall is reported, once";
  EXPECT_NEAR(among.centre.x, 310.0f, 1e-3f) << "pushed out by the walls it kept";
}

TEST_F(CCollisionScrTest, TheSceneryAndTheCollisionFrameLetGoOfEachOtherWhicheverGoesFirst) {
  // The frame outlives the stages: each stage's scenery registers with it and takes itself back.
  CCollisionGame& frame = room->collisionGame;
  test::CollisionActor body(0, {{COLLISION_ENTRY_PUSH, test::Sphere(10)}}, ACTOR_KIND_PLAYER);
  body.Activate(0);
  body.Place(0, -50, 5, 0);
  // Runs one frame and returns how far it raised the body. With radius 10 at height 5 over the
  // floor at 0, the scenery should lift it by 5; without a registered scenery nothing does.
  const auto lifted = [&]() {
    frame.BeginFrame();
    body.manager.Update(0, 1.0f);
    frame.EndFrame();
    return body.Moved().y;
  };
  auto stage = std::make_unique<CCollisionScr>();
  // Init registers this scenery with the frame in place of the room's own, so the frame's pushes
  // now go through it.
  stage->Init(room->stage.GetGrid(), nullptr);
  EXPECT_EQ(frame.GetScenery(), stage.get());
  EXPECT_NEAR(lifted(), 5.0f, 1e-4f) << "one radius above the floor";
  // Destruction has to clear the frame's pointer, or the next frame would test bodies against
  // freed memory.
  stage.reset();
  EXPECT_EQ(frame.GetScenery(), nullptr);
  EXPECT_EQ(lifted(), 0.0f) << "no scenery to test";

  // A frame that goes first: its scenery's probes no longer reach it.
  auto ownFrame = std::make_unique<CCollisionGame>();
  // Redirected just for Init, which looks the frame up through the mediator; the scenery stays
  // tied to the frame it found after the pointer is put back.
  room->mediator.mpCollisionGame = ownFrame.get();
  CCollisionScr scenery;
  scenery.Init(room->stage.GetGrid(), nullptr);
  room->mediator.mpCollisionGame = &frame;
  EXPECT_EQ(ownFrame->GetScenery(), &scenery);
  // The frame now goes while its scenery lives on. Ground probes also look at the frame's bodies,
  // so the link has to be cut here or the probe below would read a destroyed object.
  ownFrame.reset();
  const FVECTOR above = P(-50, 100, 0);
  FVECTOR ground;
  ASSERT_TRUE(scenery.CheckGround(&above, &ground, nullptr, 0));
  EXPECT_FLOAT_EQ(ground.y, 0.0f);
}

}  // namespace
