/*
 * Runs whole collision frames over small hand-placed volumes and checks what they leave behind:
 * handler calls counted on the actors, result bits on the volumes and the distance each actor was
 * moved. A frame opens with BeginFrame, each manager's Update files its active volumes into the
 * lists, and EndFrame closes it, after which the results can be read. Volumes are activated and
 * placed before that cycle, since Update works from what it finds then. The push geometry is also
 * tested without a frame, by handing the solver volumes filled in by hand.
 */
#include "game/world/CCollisionGame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "rigs/FakeRoom.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/CollisionActor.h"
#include "rigs/CollisionShapes.h"

namespace {

using test::CollisionActor;
using test::Sphere;

constexpr uint8_t ATTACK = COLLISION_ENTRY_ATTACK;
constexpr uint8_t DEFENCE = COLLISION_ENTRY_DEFENCE;
constexpr uint8_t BODY = COLLISION_ENTRY_PUSH;

// The test framework builds a new fixture for each test, so pool, lists and attack numbers are not
// shared between tests.
class CCollisionGameTest : public ::testing::Test {
 protected:
  // Runs one complete frame. The order of the actors matters: volumes filed later stand nearer the
  // head of their list, so the last actor named is met first. An actor left out files nothing this
  // frame, even if its volumes are still active.
  void Frame(std::initializer_list<CollisionActor*> actors) {
    game.BeginFrame();
    for (CollisionActor* a : actors) a->manager.Update(0, 1.0f);
    game.EndFrame();
  }

  rigs::Room room;
  // Declared after room because its initialiser reads room; members are built in the order they
  // are declared.
  CCollisionGame& game = room.collisionGame;
};

TEST_F(CCollisionGameTest, ThePoolHoldsAHundredVolumes) {
  // Nothing is given back in this loop, so it drains the pool and the next request has to fail.
  for (int i = 0; i < COLLISION_POOL_SIZE; ++i) ASSERT_NE(game.GetCollision(), nullptr) << i;
  AssertRecorder asserts;
  EXPECT_EQ(game.GetCollision(), nullptr);
  EXPECT_TRUE(asserts.Said("CCollision Get Err"));
}

TEST_F(CCollisionGameTest, AnAttackReportsItsHitAndNeverHitsItsOwnVolumes) {
  CollisionActor player(0, {{ATTACK, Sphere(5)}}, ACTOR_KIND_PLAYER);
  CollisionActor enemy(2, {{DEFENCE, Sphere(5)}});
  // An actor whose attack may meet every group, its own included.
  CollisionActor self(4, {{ATTACK, Sphere(5)}, {DEFENCE, Sphere(5)}}, ACTOR_KIND_STAGE);
  // The low 18 bits are all set, so the mask lets this attack meet group 4, to which its own
  // defence belongs. The zero count below can then come from the shared owner alone, not from the
  // mask.
  self.manager.mHitMask = 0x3FFFF;
  CCollision* attack = player.Activate(0);
  CCollision* defence = enemy.Activate(0);
  self.Activate(0);
  self.Activate(1);
  // Moved 500 away so that spheres of radius 5 cannot reach the other pair and disturb its counts.
  self.Place(0, 500.0f, 0.0f, 0.0f);
  self.Place(1, 500.0f, 0.0f, 0.0f);
  Frame({&player, &enemy, &self});
  EXPECT_EQ(enemy.actor.Count("Damage"), 1);
  EXPECT_EQ(player.actor.Count("AttackHit"), 1);
  // Each side records the group of the other: the attack sets the bit for the enemy's group 2,
  // counted from COLLISION_BIT_ATTACK, and the defence sets bit 0 for the player's group 0.
  EXPECT_EQ(attack->mResult, 1u << (COLLISION_BIT_ATTACK + 2));
  EXPECT_EQ(defence->mResult, 1u << 0);
  EXPECT_EQ(self.actor.Count("Damage"), 0) << "an actor's attack never hits its own defence";
  // The spheres still overlap and the attack is still active, but it carries the same attack
  // number as in the first frame. A target already hit by that number takes no second hit, so a
  // lasting attack does not deal damage every frame.
  Frame({&player, &enemy});
  EXPECT_EQ(enemy.actor.Count("Damage"), 1) << "one attack number";
}

TEST_F(CCollisionGameTest, DuringAnInGameSceneAttacksAreNotResolvedButBodiesPushAndCarry) {
  room.event.mSceneActive = 1;
  CollisionActor player(0, {{ATTACK, Sphere(5)}, {BODY, Sphere(5)}}, ACTOR_KIND_PLAYER);
  CollisionActor enemy(2, {{DEFENCE, Sphere(5)}, {BODY, Sphere(5)}});
  player.Activate(0);
  player.Activate(1);
  enemy.Activate(0);
  enemy.Activate(1);
  // Centres at -2 and 2 are 4 apart while the radii add up to 10, an overlap of 6. Equal weights
  // take 3 each, which leaves the centres at -5 and 5, exactly touching.
  player.Place(1, -2.0f, 0.0f, 0.0f);
  enemy.Place(1, 2.0f, 0.0f, 0.0f);
  Frame({&player, &enemy});
  EXPECT_EQ(enemy.actor.Count("Damage"), 0);
  EXPECT_FLOAT_EQ(player.Moved().x, -3.0f) << "apart by half of 10 - 4 each";
  EXPECT_FLOAT_EQ(enemy.Moved().x, 3.0f);
  // The same volumes hit once the scene ends, so the frames spent in the scene did not use up the
  // attack number.
  room.event.mSceneActive = 0;
  Frame({&player, &enemy});
  EXPECT_EQ(enemy.actor.Count("Damage"), 1);
}

TEST_F(CCollisionGameTest, ASingleTargetAttackReportsTheLastVolumeItTested) {
  CollisionActor player(0, {{ATTACK, Sphere(30)}}, ACTOR_KIND_PLAYER);
  // All three enemies are in reach: the radii add up to 35 and the farthest centre is 10 away.
  // Each tested volume replaces the candidate before it, and the last one left gets the hit.
  player.manager.mSingleTarget = 1;
  player.Activate(0);
  CollisionActor a(2, {{DEFENCE, Sphere(5)}}), b(2, {{DEFENCE, Sphere(5)}}), c(2, {{DEFENCE, Sphere(5)}});
  for (CollisionActor* e : {&a, &b, &c}) e->Activate(0);
  b.Place(0, 10.0f, 0.0f, 0.0f);
  c.Place(0, -10.0f, 0.0f, 0.0f);
  // Filing in the order a, b, c puts a at the tail of the list, so it is tested last. Reordering
  // this call would change which enemy is damaged.
  Frame({&player, &a, &b, &c});
  // The lists are newest first: c, b, a.
  EXPECT_EQ(a.actor.Count("Damage"), 1);
  EXPECT_EQ(b.actor.Count("Damage") + c.actor.Count("Damage"), 0);
  EXPECT_EQ(player.actor.Count("AttackHit"), 1);
}

TEST_F(CCollisionGameTest, APlatformCarriesWhatStandsOnItsCentreOrAbove) {
  // The last three numbers are half sizes, so the box spans -50 to 50 in x and z and -10 to 10 in
  // y.
  CollisionActor platform(4, {{BODY, formats::ShapeRecord(COLLISION_KIND_BOX, {0, 0, 0, 0, 0, 0, 50, 10, 50})}},
                          ACTOR_KIND_STAGE);
  platform.manager.mBody = 1;
  platform.Activate(0);
  struct Rider {
    const char* name;
    float x, y;
    float carried;
  };
  // Each rider overlaps the box by 1: 10 + 5 - 14 above and below, 50 + 5 - 54 at the side.
  // Contact is therefore given in all three rows, and the height of the rider against the box's
  // centre decides whether it is carried.
  const Rider riders[] = {{"on top", 0.0f, 14.0f, 3.0f}, {"level with its centre", 54.0f, 0.0f, 3.0f},
                          {"below", 0.0f, -14.0f, 0.0f}};
  for (const Rider& r : riders) {
    CollisionActor rider(0, {{BODY, Sphere(5)}}, ACTOR_KIND_PLAYER);
    // Weight 0 takes no share of a push, so any movement measured below comes from being carried
    // and not from the overlap of 1.
    rider.manager.mPushWeight = 0;
    rider.Activate(0);
    rider.Place(0, r.x, r.y, 0.0f);
    platform.Place(0, 0.0f, 0.0f, 0.0f);
    Frame({&platform, &rider});
    // Carrying passes on the platform's movement between two frames, so the first frame sets the
    // starting point and this step of 3 is what the rider should receive.
    platform.Place(0, 3.0f, 0.0f, 0.0f);
    Frame({&platform, &rider});
    EXPECT_FLOAT_EQ(rider.Moved().x, r.carried) << r.name;
    // The rider is destroyed at the end of this pass, so its volumes are given back first, and the
    // platform then runs a frame with nobody on it before the next rider arrives.
    rider.manager.ReleaseAll();
    Frame({&platform});
  }
}

TEST_F(CCollisionGameTest, TheLighterBodyTakesThePushAndGimmicksLetTheGroupsTheyIgnorePass) {
  struct Case {
    const char* name;
    uint8_t weightP, weightQ;
    float shareP, shareQ;
  };
  // A push of 9 is divided in each row. From 9 upwards the heavier body stands still and the
  // lighter takes it all, as 9 against 8 shows, while two of 13 or two of 14 do not move at all.
  // Below that the shares run opposite to the weights: 3 against 6 gives 9 * 6 / (3 + 6) = 6 to
  // the lighter and 3 to the heavier.
  const Case cases[] = {{"weight 0", 0, 5, 0, 0},  {"14 and 14", 14, 14, 0, 0}, {"14 against 5", 14, 5, 0, 9},
                        {"5 against 14", 5, 14, 9, 0}, {"13 and 13", 13, 13, 0, 0}, {"13 against 5", 13, 5, 0, 9},
                        {"9 against 8", 9, 8, 0, 9},   {"8 against 9", 8, 9, 9, 0},  {"equal", 5, 5, 4.5f, 4.5f},
                        {"3 against 6", 3, 6, 6, 3}};
  for (const Case& c : cases) {
    // Starts at a value that no row expects, so a share the split failed to write would show up.
    float p = -1.0f, q = -1.0f;
    CCollisionPush::Split(c.weightP, c.weightQ, 9.0f, &p, &q);
    EXPECT_FLOAT_EQ(p, c.shareP) << c.name;
    EXPECT_FLOAT_EQ(q, c.shareQ) << c.name;
  }

  CollisionActor gimmick(4, {{BODY, Sphere(5)}}, ACTOR_KIND_STAGE);
  CollisionActor player(0, {{BODY, Sphere(5)}}, ACTOR_KIND_PLAYER);
  // The ignore bits are looked up by the group to be let through, here the player's group 0.
  // Without them the spheres, 2 apart with radii adding up to 10, would overlap by 8 and be
  // pushed.
  gimmick.Activate(0)->mIgnoreBits = kCollisionIgnoreBits[0];
  player.Activate(0);
  player.Place(0, 2.0f, 0.0f, 0.0f);
  Frame({&gimmick, &player});
  EXPECT_FLOAT_EQ(player.Moved().x, 0.0f) << "the gimmick ignores the player's group";
}

// The push of a sphere against a shape in its own world form.
struct Pushed {
  bool contact;
  // Points from the sphere into the shape, so the sphere leaves by moving amount against it.
  FVECTOR n;
  float amount;
};
// Fills a sphere volume without a manager, so its world form, centre and bounding radius have to
// be kept in agreement here. Passing the centre again as previous describes a sphere at rest; a
// different point gives the solver the path travelled within the frame.
Pushed Solve(const FVECTOR& centre, const FVECTOR& previous, float r, const CCollision& q) {
  CCollision sphere;
  sphere.mWorldKind = COLLISION_KIND_SPHERE;
  sphere.mWorld.sphere = SSphere{centre, r};
  sphere.mCentre = centre;
  sphere.mPrevCentre = previous;
  sphere.mBoundRadius = r;
  Pushed out{};
  out.contact = CCollisionPush().Solve(&sphere, &q, &out.n, &out.amount);
  return out;
}

TEST_F(CCollisionGameTest, ASphereLeavesABoxByItsEntryFaceEdgeOrCorner) {
  CCollision box;
  box.mWorldKind = COLLISION_KIND_BOX;
  box.mWorld.box = rigs::AxisBox(0, 0, 0, 50, 50, 50);
  box.mCentre = rigs::P(0, 0, 0);
  // Has to enclose the whole box: the half diagonal is 50 * sqrt(3), about 86.6.
  box.mBoundRadius = 87.0f;
  const float r = 10.0f;
  struct Case {
    const char* name;
    FVECTOR centre, previous;
    bool contact;
    FVECTOR at;  // where the sphere's centre ends when it takes the whole push
  };
  // From an edge the sphere is pushed along the diagonal until it is one radius away, so each of
  // the two axes gets 10 / sqrt(2), about 7.07 beyond 50. From a corner three axes share the
  // radius, about 5.77 each.
  const float edge = 10.0f / std::sqrt(2.0f) + 50.0f;
  const float corner = 10.0f / std::sqrt(3.0f) + 50.0f;
  // The first and third rows differ by their path. At x 30 the centre is 20 behind the +x face,
  // more than its radius, but the previous point at 80 shows which face it came through. At the
  // middle with no movement nothing tells the faces apart, so no push is given.
  const Case cases[] = {
      {"entered through +x within a frame: back to one radius before it", rigs::P(30, 0, 0), rigs::P(80, 0, 0), true,
       rigs::P(60, 0, 0)},
      {"inside, near +x alone: out through it", rigs::P(45, 0, 0), rigs::P(45, 0, 0), true, rigs::P(60, 0, 0)},
      {"deeper than a radius behind all six: none", rigs::P(0, 0, 0), rigs::P(0, 0, 0), false, rigs::P(0, 0, 0)},
      {"touching +x", rigs::P(55, 10, 0), rigs::P(55, 10, 0), true, rigs::P(60, 10, 0)},
      {"touching the +x +z edge", rigs::P(55, 0, 55), rigs::P(55, 0, 55), true, rigs::P(edge, 0, edge)},
      {"touching the +x +y +z corner", rigs::P(55, 55, 55), rigs::P(55, 55, 55), true,
       rigs::P(corner, corner, corner)},
  };
  for (const Case& c : cases) {
    const Pushed p = Solve(c.centre, c.previous, r, box);
    ASSERT_EQ(p.contact, c.contact) << c.name;
    if (!c.contact) continue;
    // The direction points into the box; the sphere moves against it.
    const FVECTOR end{c.centre.x - p.n.x * p.amount, c.centre.y - p.n.y * p.amount, c.centre.z - p.n.z * p.amount, 1.0f};
    EXPECT_NEAR(end.x, c.at.x, 1e-3f) << c.name;
    EXPECT_NEAR(end.y, c.at.y, 1e-3f) << c.name;
    EXPECT_NEAR(end.z, c.at.z, 1e-3f) << c.name;
  }
}

TEST_F(CCollisionGameTest, SpheresAreLiftedOffTrianglesAndOutOfCylinders) {
  CCollision triangle;
  triangle.mWorldKind = COLLISION_KIND_TRIANGLE;
  // The order of the corners sets the facing: the cross product of the edges from the first corner
  // is (0, 40000, 0), so the normal is +y.
  triangle.mWorld.triangle = rigs::Triangle(rigs::P(-100, 0, -100), rigs::P(-100, 0, 100), rigs::P(100, 0, 0));
  const Pushed t = Solve(rigs::P(0, 3, 0), rigs::P(0, 3, 0), 10.0f, triangle);
  ASSERT_TRUE(t.contact);
  EXPECT_FLOAT_EQ(t.amount, 7.0f) << "the radius less the distance to the plane";
  EXPECT_FLOAT_EQ(t.n.y, -1.0f) << "out along the normal";

  CCollision cylinder;
  cylinder.mWorldKind = COLLISION_KIND_CYLINDER;
  // The 20 is the height of the top above the given point and the 30 is the radius, as the pushes
  // below show.
  cylinder.mWorld.cylinder = SCylinder{rigs::P(0, 0, 0), 20.0f, 30.0f};
  // The top is at 20, so a sphere of radius 10 centred at 25 is 20 + 10 - 25 = 5 too low and ends
  // at 30.
  const Pushed top = Solve(rigs::P(0, 25, 0), rigs::P(0, 25, 0), 10.0f, cylinder);
  ASSERT_TRUE(top.contact);
  EXPECT_FLOAT_EQ(top.amount, 5.0f) << "onto its top";
  EXPECT_FLOAT_EQ(top.n.y, -1.0f);
  // Across the axis the reach is 30 + 10 = 40: at 35 the overlap is 5, and at 45 in the last check
  // there is no contact.
  const Pushed side = Solve(rigs::P(35, 10, 0), rigs::P(35, 10, 0), 10.0f, cylinder);
  ASSERT_TRUE(side.contact);
  EXPECT_FLOAT_EQ(side.amount, 5.0f) << "sideways by the horizontal overlap";
  EXPECT_FLOAT_EQ(side.n.x, -1.0f);
  EXPECT_FALSE(Solve(rigs::P(45, 10, 0), rigs::P(45, 10, 0), 10.0f, cylinder).contact);
}

TEST_F(CCollisionGameTest, AHandlerCannotReleaseVolumesWhileTheFrameResolves) {
  // Tries to give back the volume that is being hit from inside the hit callback, while the frame
  // is still walking the lists that hold it.
  struct Releasing : ICollisionHandle {
    void OnHitDefense(CCollision*, CCollision*) override { manager->Release(0); }
    void OnHitAttack(CCollision*, CCollision*) override {}
    CCollisionMgr* manager = nullptr;
  } handle;
  CollisionActor player(0, {{ATTACK, Sphere(5)}}, ACTOR_KIND_PLAYER);
  CollisionActor enemy(2, {{DEFENCE, Sphere(5)}}, ACTOR_KIND_ENEMY, &handle);
  // The actor takes the handler in its constructor, so the handler can learn the manager's address
  // only afterwards, and it must do so before the frame calls it.
  handle.manager = &enemy.manager;
  player.Activate(0);
  CCollision* defence = enemy.Activate(0);
  AssertRecorder asserts;
  Frame({&player, &enemy});
  EXPECT_TRUE(asserts.Said("Illegal Collision Release !!"));
  EXPECT_EQ(enemy.manager.GetVolume(0), defence) << "the volume stays";
  // The flag has to drop when the frame ends, or releases made between frames would be refused as
  // well.
  EXPECT_FALSE(game.IsResolving());
}


TEST_F(CCollisionGameTest, OnlyVolumesFiledAsAttacksAloneSweepWhenTheyMoveFast) {
  // One actor's spheres of radius 5 moving 100 a frame: an attack, a defence, a body and an attack
  // that is a defence too.
  CollisionActor mover(2, {{ATTACK, Sphere(5)}, {DEFENCE, Sphere(5)}, {BODY, Sphere(5)}, {ATTACK | DEFENCE, Sphere(5)}});
  CCollision* volumes[4];
  for (int n = 0; n < 4; ++n) volumes[n] = mover.Activate(n);
  // The spheres stand at 0, 100 and 200 in turn. A sweep needs a previous position, so the first
  // frame only supplies one; each later move of 100 is twenty times the radius.
  for (int frame = 0; frame < 3; ++frame) {
    for (int n = 0; n < 4; ++n) mover.Place(n, 100.0f * static_cast<float>(frame), 0.0f, 0.0f);
    Frame({&mover});
  }
  EXPECT_EQ(volumes[0]->mWorldKind, COLLISION_KIND_CAPSULE) << "a fast attack sweeps from where it was";
  EXPECT_EQ(volumes[1]->mWorldKind, COLLISION_KIND_SPHERE) << "defence";
  EXPECT_EQ(volumes[2]->mWorldKind, COLLISION_KIND_SPHERE) << "body";
  EXPECT_EQ(volumes[3]->mWorldKind, COLLISION_KIND_SPHERE) << "attack and defence";
  // Starts at 1 because the world form of volume 0 is now a capsule, so its sphere member does not
  // apply.
  for (int n = 1; n < 4; ++n) EXPECT_EQ(volumes[n]->mWorld.sphere.radius, 5.0f) << n;
}

}  // namespace
