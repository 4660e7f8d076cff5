/*
 * Runs the young swarm, the volley shots and the strand tip by hand in a small faked room and
 * checks their states, positions and effects. The fixture makes a parent enemy from a built
 * package and hangs the shells on it; a shell's first Move is its set-up and later ones are its
 * frames. Where contacts matter, the moves stand between the room's BeginFrame and EndFrame. Many
 * tests write a state, timer or hit points straight into a shell to start in the middle of its
 * life. The last test feeds damaged packages to the enemy and its swarm.
 */
#include "game/enemy/em010/CEm010Baby.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "game/enemy/em010/CEm010.h"
#include "game/enemy/em010/CEm010Shl00.h"
#include "game/enemy/em010/CEm010Shl01.h"
#include "game/core/CDifficult.h"
#include "game/core/CLoadCtrl.h"
#include "high/work/CMtRandom.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/player/PlayerDefs.h"
#include "win32/WinPad.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/work/CWorkMove.h"
#include "high/work/CWorkRef.h"
#include "rigs/FakeRoom.h"
#include "tests/game/LivePlayer.h"
#include "tests/support/PlayerPad.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/CollisionActor.h"
#include "formats/CollisionWriter.h"
#include "rigs/Em010Package.h"
#include "rigs/EnemyRig.h"
#include "rigs/SoundCapture.h"

namespace {

using rigs::Em010Package;
using rigs::Em010PackageSpec;

// The helpers record what they make in works, so a test can return early from an ASSERT and
// TearDown still ends its works.
struct Em010Swarm : ::testing::Test {
  rigs::SoundCapture sounds;  // before the world: it resets the game memory
  rigs::EnemyWorld world;
  rigs::Room room;

  void TearDown() override {
    // Nothing here runs the work lists' passes, so every work made is still held.
    for (CWork* w : works) {
      // Works already idle or dead are passed over, so one that has ended is not killed a second
      // time.
      if (w->GetLifeState() != WORK_STATE_IDLE && w->GetLifeState() != WORK_STATE_DEAD) w->Kill();
    }
  }
  // Makes the enemy at the origin and runs the one Move that sets it up, so its bones and strand
  // root can be read at once. Returns null when the package is refused. It is not listed in
  // room.enemySets; a test that needs it there adds it.
  CEm010* Parent(Em010Package& package) {
    SEnemyCreateData record = rigs::EnemyRecord(EM010_ENEMY_ID, 0.0f, 0.0f, 0.0f);
    auto* e = static_cast<CEm010*>(CEm010::CreateSized(&record, package.bytes.data(), package.Size()));
    if (e == nullptr) return nullptr;
    e->Move();
    works.push_back(e);
    return e;
  }
  // The parent may be null, which still makes a swarm. Mode 1 leaves the young held by the parent,
  // mode 2 drops them to crawl on the second Move.
  CEm010Baby* Swarm(CEm010* parent, int mode) {
    CEm010Baby* swarm = CEm010Baby::Create(parent, mode);
    if (swarm != nullptr) works.push_back(swarm);
    return swarm;
  }
  // Lays a level floor from -1000 to 1000 in x and z. The ASSERT returns from this helper alone,
  // so after a failure the calling test still goes on without its floor. Heights passed must stay
  // above the grid's lower corner at -1000.
  void Floor(float y) {
    formats::GridSpec spec;
    spec.min[0] = spec.min[2] = -1000.0f;
    spec.min[1] = -1000.0f;
    spec.cellSize[0] = spec.cellSize[1] = spec.cellSize[2] = 1000;
    spec.polygons = formats::FloorQuad(-1000, -1000, 1000, 1000, y);
    ASSERT_TRUE(room.SetScenery(formats::WriteCollisionGrid(spec)));
  }
  // Plain pointers that own nothing. A test that lets a work list free one of them must erase it
  // here first, or TearDown reads freed memory.
  std::vector<CWork*> works;
};

TEST_F(Em010Swarm, AOneJointSwarmRemovesItselfOnItsFirstRunFrame) {
  Em010PackageSpec spec;
  // Joint 0 carries no young, which is why the loops over joints start at 1; a single joint
  // therefore means a swarm with nobody in it.
  spec.babyJoints = 1;
  Em010Package package(spec);
  CEm010* parent = Parent(package);
  ASSERT_NE(parent, nullptr);
  CEm010Baby* swarm = Swarm(parent, 2);
  ASSERT_NE(swarm, nullptr);
  EXPECT_EQ(swarm->mId, EM010_BABY_ID);
  // The count is already 1 before any Move, so making the swarm is what enters it.
  EXPECT_EQ(room.enemySets.GetLive27Count(), 1);
  swarm->Move();
  EXPECT_FALSE(swarm->IsGone()) << "set-up succeeds";
  swarm->Move();
  EXPECT_TRUE(swarm->IsGone());
}

TEST_F(Em010Swarm, MoreThan31YoungAreRefusedWithAReport) {
  Em010PackageSpec spec;
  // The refusal goes by the joint count, joint 0 included, and comes in the set-up Move rather
  // than in Create.
  spec.babyJoints = 32;
  Em010Package package(spec);
  CEm010* parent = Parent(package);
  CEm010Baby* swarm = Swarm(parent, 2);
  // Has to exist before the Move whose report it is to catch.
  AssertRecorder asserts;
  swarm->Move();
  EXPECT_TRUE(swarm->IsGone());
  EXPECT_TRUE(asserts.From("game/CEm010Baby"));
}

TEST_F(Em010Swarm, NoParentNoSwarm) {
  Em010Package package;
  // Create does not refuse a null parent; the swarm finds out in its first Move and removes itself
  // there.
  CEm010Baby* swarm = Swarm(nullptr, 1);
  ASSERT_NE(swarm, nullptr);
  swarm->Move();
  EXPECT_TRUE(swarm->IsGone());
}

TEST_F(Em010Swarm, HeldYoungKeepTheParentsLastRootOnceItIsGone) {
  Em010Package package;
  CEm010* parent = Parent(package);
  CEm010Baby* swarm = Swarm(parent, 1);
  swarm->Move();
  // Step 1 means set-up is done, so the next Move is a running frame with the young in the
  // parent's hold.
  ASSERT_EQ(swarm->CWork::mStep[0], 1);
  // A copy, because the matrix belongs to the parent, which is about to end.
  const FMATRIX root = *parent->StrandRoot();
  // The parent is asked to end but not freed, as no work list runs here. The swarm has to let go
  // of it on the request alone.
  parent->RequestKill();
  swarm->Move();
  EXPECT_TRUE(swarm->mParent.IsEmpty());
  for (int i = 1; i < swarm->mJointNum; ++i) {
    EXPECT_EQ(swarm->mState[i], BABY_HELD);
    EXPECT_FLOAT_EQ(swarm->Joint(i)->m[3][1], root.m[3][1]) << i;
  }
}

TEST_F(Em010Swarm, CrawlingYoungDropToLowerGroundAtOnceAndDieWithoutGround) {
  Em010Package package;
  CEm010* parent = Parent(package);
  CEm010Baby* swarm = Swarm(parent, 2);
  // The parent stands at height 0, so this floor lies 500 below it, well past the drop of 100 that
  // a crawling young takes in one frame instead of easing down.
  Floor(-500.0f);
  swarm->Move();
  swarm->Move();  // dropped beside the parent
  ASSERT_EQ(swarm->mState[1], BABY_CRAWL);
  swarm->Move();  // the first crawl
  EXPECT_EQ(swarm->Joint(1)->m[3][1], -500.0f) << "a drop of more than 100 is taken at once; ground "
                                               << swarm->mGroundY[1];

  rigs::Room bare;  // no scenery: no ground
  // Made after the bare room, so its three frames (set-up, drop, first crawl) find no ground, and
  // the crawl is what takes the hit points away.
  CEm010Baby* lost = Swarm(parent, 2);
  lost->Move();
  lost->Move();
  lost->Move();
  for (int i = 1; i < lost->mJointNum; ++i) EXPECT_LE(lost->mHp[i], 0.0f) << i;
  EXPECT_TRUE(rigs::EnemyWorld::Effects().empty() ||
              std::none_of(rigs::EnemyWorld::Effects().begin(), rigs::EnemyWorld::Effects().end(),
                           [](const rigs::MadeEffect& e) { return e.no == 549; }))
      << "no death effect for a fall";
}

TEST_F(Em010Swarm, AHitKillsItsYoungWithEffectItemAndSound) {
  // The pair is kind 3, number 549, the same one searched for after the hit.
  world.RegisterEffects({{3, 549}});
  Em010Package package;
  CEm010* parent = Parent(package);
  CEm010Baby* swarm = Swarm(parent, 2);
  swarm->Move();
  // The last argument is the joint hit: young 2 dies while its neighbour, young 3, keeps its hit
  // points.
  swarm->DamagePart(nullptr, nullptr, nullptr, 2);
  EXPECT_LE(swarm->mHp[2], 0.0f);
  EXPECT_GT(swarm->mHp[3], 0.0f);
  bool effect = false;
  // Folding with |= lets one match anywhere in the list be enough, whatever other effects were
  // made.
  for (const rigs::MadeEffect& e : rigs::EnemyWorld::Effects()) effect |= e.kind == 3 && e.no == 549;
  EXPECT_TRUE(effect);
  // Without a joint number the damage goes to the whole swarm, young 2 that is already dead
  // included.
  swarm->ApplyDamage(nullptr, nullptr);
  for (int i = 1; i < swarm->mJointNum; ++i) EXPECT_LE(swarm->mHp[i], 0.0f);
}

TEST_F(Em010Swarm, AClingingYoungExplodesAt300UnlessItsGripGoes) {
  Em010Package package;
  CEm010* parent = Parent(package);
  CEm010Baby* swarm = Swarm(parent, 2);
  swarm->Move();
  room.player->mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  for (int i = 1; i < swarm->mJointNum; ++i) {
    swarm->mState[i] = BABY_CLING;
    // The timer loses 1 a frame and the young explodes once it is below 0: after 300 frames it
    // stands at 0, and frame 301 takes it to -1.
    swarm->mTimer[i] = 300.0f;
    swarm->mGrip[i] = 30;
    // The state is written by hand, so no catch has filled the attachment; the unit matrix gives
    // the ride a valid one.
    Vu0UnitMatrix(&swarm->mAttach[i]);
  }
  // Young 2 to 5 are put back to crawling, which leaves young 2 free for the second half, where it
  // clings with a different grip.
  swarm->mState[2] = BABY_CRAWL;
  swarm->mState[3] = BABY_CRAWL;
  swarm->mState[4] = BABY_CRAWL;
  swarm->mState[5] = BABY_CRAWL;
  int frames = 0;
  // The limit of 400 ends the loop if the young never explodes; the count then fails the check
  // instead of the test hanging.
  while (swarm->mHp[1] > 0.0f && frames < 400) {
    swarm->Move();
    ++frames;
  }
  EXPECT_EQ(frames, 301) << "300 frames, then below 0";

  // Hit points are given back because a crawling young dies where there is no ground, and this
  // room has no scenery.
  swarm->mHp[2] = 1.0f;
  swarm->mState[2] = BABY_CLING;
  swarm->mTimer[2] = 300.0f;
  // With no grip left, the two points of a single press are enough to shake it off, long before
  // its fresh timer of 300 runs out.
  swarm->mGrip[2] = 0;
  test::PlayerPad().Press(*room.player, PAD_CROSS);  // two mash points
  swarm->Move();
  EXPECT_EQ(swarm->mState[2], BABY_CRAWL) << "shaken off";
}

TEST_F(Em010Swarm, AYoungThatCatchesThePlayerRidesOnHisBone) {
  test::LivePlayer live;
  live.Attach(room.player.get());
  Em010Package package;
  CEm010* parent = Parent(package);
  CEm010Baby* swarm = Swarm(parent, 2);
  swarm->Move();
  // He stands at the origin, his bone 2 a quarter turned about y, 100 up; a body of his group
  // there touches the young.
  FMATRIX& bone = live.Bone(2);
  Vu0UnitMatrix(&bone);
  // The quarter turn makes bone space differ from world space. The young hangs 40 along x in the
  // world, which is along z for the bone; an attachment stored without undoing the turn would put
  // it on the wrong side.
  Vu0RotMatrixY(&bone, &bone, VU0_PI / 2.0f);
  bone.m[3][1] = 100.0f;
  room.player->mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  test::CollisionActor body{0, {{COLLISION_ENTRY_PUSH, test::Sphere(100.0f)}}, ACTOR_KIND_PLAYER};
  body.Place(0, 0.0f, 100.0f, 0.0f);
  body.Activate(0);
  // Young 1 falls beside him; the others are gone.
  for (int i = 2; i < swarm->mJointNum; ++i) swarm->mHp[i] = -10.0f;
  swarm->mHp[1] = 1.0f;
  swarm->mState[1] = BABY_AIR;
  swarm->mVertSpeed[1] = 0.0f;
  swarm->mBabySpeed[1] = 0.0f;
  Vu0UnitMatrix(swarm->Joint(1));
  // 40 beside the bone at the same height, inside the body's sphere of 100, so they touch from the
  // first frame.
  swarm->Joint(1)->m[3][0] = 40.0f;
  swarm->Joint(1)->m[3][1] = 100.0f;
  // Up to eight frames are allowed for the catch, and the loop stops as soon as the young clings
  // so the pose copied below is that of the catch.
  for (int n = 0; n < 8 && swarm->mState[1] != BABY_CLING; ++n) {
    room.collisionGame.BeginFrame();
    body.manager.Update(0, 1.0f);
    swarm->Move();
    room.collisionGame.EndFrame();
    // The body carries a push volume, so a shove by the young would show as movement in x.
    EXPECT_EQ(body.Moved().x, 0.0f) << "a touch, not a shove";
  }
  ASSERT_EQ(swarm->mState[1], BABY_CLING) << "caught";
  const FMATRIX caught = *swarm->Joint(1);
  // From here the joint is rebuilt from the bone and the stored attachment; with the bone at rest
  // it must come out where the catch left it.
  swarm->Move();
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(swarm->Joint(1)->m[3][k], caught.m[3][k], 1e-3f) << "where it caught him";

  // He steps 30 along x: the young goes with his bone.
  room.player->mPos.x += 30.0f;
  // His own frame is not run here, so the bone has to be moved by hand along with his position.
  bone.m[3][0] += 30.0f;
  swarm->Move();
  ASSERT_EQ(swarm->mState[1], BABY_CLING);
  EXPECT_NEAR(swarm->Joint(1)->m[3][0], caught.m[3][0] + 30.0f, 1e-3f);
  EXPECT_NEAR(swarm->Joint(1)->m[3][1], caught.m[3][1], 1e-3f);
  EXPECT_NEAR(swarm->Joint(1)->m[3][2], caught.m[3][2], 1e-3f);
}

TEST_F(Em010Swarm, AtDifficulty100YoungOnlyWander) {
  Em010Package package;
  CEm010* parent = Parent(package);
  CEm010Baby* swarm = Swarm(parent, 2);
  Floor(0.0f);
  CDifficult difficult;
  difficult.Reset();  // value 100
  room.world.mpDifficult = &difficult;
  // Clears the world's pointer when the test ends, also by a failed ASSERT. It is declared after
  // difficult, so it runs before that object goes away and the world never holds a dangling
  // pointer.
  struct Unset {
    CGameW& world;
    ~Unset() { world.mpDifficult = nullptr; }
  } unset{room.world};
  // 100 away is well within a leap of 500, so distance is no reason for the young to stay on the
  // ground.
  room.player->mPos = FVECTOR{0.0f, 0.0f, 100.0f, 1.0f};
  swarm->Move();
  // Their choices are rolled, so one quiet frame proves little; 300 frames give a leap many
  // chances to appear.
  for (int f = 0; f < 300; ++f) {
    swarm->Move();
    for (int i = 1; i < swarm->mJointNum; ++i) ASSERT_NE(swarm->mState[i], BABY_AIR) << "frame " << f;
  }
}

TEST_F(Em010Swarm, YoungAreLockOnTargetsOnlyOnceNoOtherEnemyLives) {
  Em010Package package;
  CEm010* parent = Parent(package);
  CEm010Baby* swarm = Swarm(parent, 2);
  Floor(0.0f);
  room.player->mPos = FVECTOR{0.0f, 0.0f, 400.0f, 1.0f};
  // The enemy set is what the young consult, and the fixture does not list the parent, so it is
  // added here.
  room.enemySets.AddEnemy(parent);
  swarm->Move();
  swarm->Move();  // dropped beside the parent
  // A registration writes the target's distance to the player; -1 marks one not registered.
  auto registered = [&] {
    // A distance is 0 or more, so -1 cannot be mistaken for a registration made in this frame.
    for (int i = 1; i < swarm->mJointNum; ++i) swarm->mLockOn[i].mDistance = -1.0f;
    swarm->Move();
    int n = 0;
    for (int i = 1; i < swarm->mJointNum; ++i) {
      // The state is checked too, so a count of 0 cannot come from young that have stopped
      // crawling.
      EXPECT_EQ(swarm->mState[i], BABY_CRAWL) << i;
      n += swarm->mLockOn[i].mDistance >= 0.0f ? 1 : 0;
    }
    return n;
  };
  EXPECT_EQ(registered(), 0) << "the parent lives";
  // Taking the parent off the list is enough: its work still exists and the swarm still hangs on
  // it.
  room.enemySets.RemoveEnemy(parent);
  EXPECT_EQ(registered(), swarm->mJointNum - 1) << "only swarms are left";
  CEm010* other = Parent(package);
  room.enemySets.AddEnemy(other);
  EXPECT_EQ(registered(), 0) << "another enemy lives";
  // Unlisted before TearDown kills it, so the set keeps no pointer to it.
  room.enemySets.RemoveEnemy(other);
}

TEST_F(Em010Swarm, AboveDifficulty100YoungSteer004TowardsThePlayerWhateverTheRoll) {
  Em010Package package;
  CEm010* parent = Parent(package);
  CEm010Baby* swarm = Swarm(parent, 2);
  Floor(0.0f);
  CDifficult difficult;
  MissionRankRecord rank{};
  // A start of 150 below the maximum of 200 is taken as it stands, which puts the value above 100.
  rank.start = 150.0f;
  rank.maximum = 200.0f;
  difficult.Set(&rank);
  ASSERT_EQ(difficult.Get(), 150.0f);
  room.world.mpDifficult = &difficult;
  struct Unset {
    CGameW& world;
    ~Unset() { world.mpDifficult = nullptr; }
  } unset{room.world};
  // The distance is the root of 700 squared plus 900 squared, about 1140.
  room.player->mPos = FVECTOR{700.0f, 0.0f, 900.0f, 1.0f};  // beyond a leap (500)
  swarm->Move();
  swarm->Move();  // dropped
  int left = 0;
  int right = 0;
  // Several seeds, since the steering must come out the same whatever the generator rolls.
  for (uint32_t seed : {1u, 7u, 99u}) {
    rigs::EnemyWorld::Seed(seed);
    struct Before {
      FVECTOR x, z;
      float expected;
    };
    // Sized by the joint count so that the index is the joint number; entry 0 stays unused.
    std::vector<Before> before(static_cast<size_t>(swarm->mJointNum));
    for (int i = 1; i < swarm->mJointNum; ++i) {
      ASSERT_EQ(swarm->mState[i], BABY_CRAWL) << i;
      const FMATRIX& m = *swarm->Joint(i);
      // The rows of the joint's matrix are its axes: row 0 is x, row 2 is the way it faces, row 3
      // its position.
      const FVECTOR x{m.m[0][0], m.m[0][1], m.m[0][2], 0.0f};
      const FVECTOR z{m.m[2][0], m.m[2][1], m.m[2][2], 0.0f};
      const FVECTOR to{room.player->mPos.x - m.m[3][0], room.player->mPos.y - m.m[3][1],
                       room.player->mPos.z - m.m[3][2], 0.0f};
      // The projection of the way to the player on the young's x axis: negative means he is on its
      // -x side, and the turn expected is then -0.04 instead of 0.04.
      const float side = to.x * x.x + to.y * x.y + to.z * x.z;
      before[static_cast<size_t>(i)] = {x, z, side < 0.0f ? -0.04f : 0.04f};
      (side < 0.0f ? left : right) += 1;
      swarm->mTurn[i] = 0.0f;      // no wander on top
      swarm->mTimer[i] = 1000.0f;  // and none drawn this frame
    }
    swarm->Move();
    for (int i = 1; i < swarm->mJointNum; ++i) {
      const Before& b = before[static_cast<size_t>(i)];
      const FMATRIX& m = *swarm->Joint(i);
      const FVECTOR z{m.m[2][0], m.m[2][1], m.m[2][2], 0.0f};
      // The new facing is measured in the old axes. Dividing across by along cancels its length,
      // so scaling does not matter. Adding 0.04 of x gives 0.04, and turning by an angle of 0.04
      // gives 0.04002, which the tolerance also admits.
      const float along = z.x * b.z.x + z.y * b.z.y + z.z * b.z.z;
      const float across = z.x * b.x.x + z.y * b.x.y + z.z * b.x.z;
      EXPECT_NEAR(across / along, b.expected, 1e-4f) << "young " << i << " seed " << seed;
    }
  }
  // With no young the loops above would check nothing and pass, so at least one must have been
  // measured.
  EXPECT_GT(left + right, 0);
}

// ---- Grab shots ----

struct Em010Shots : Em010Swarm {
  // The index is the shot's place in a volley of count shots. Its aim and speed are set in the
  // first Move, so the player has to be placed before that.
  CEm010Shl00* Shot(CEm010* parent, int index, int count = 4) {
    CEm010Shl00* shot = CEm010Shl00::Create(parent, index, count);
    if (shot != nullptr) works.push_back(shot);
    return shot;
  }
};

TEST_F(Em010Shots, AVolleyLandsOnARingAroundThePlayer) {
  Em010Package package;
  CEm010* parent = Parent(package);
  room.player->mPos = FVECTOR{500.0f, -300.0f, 200.0f, 1.0f};
  for (int i = 0; i < 4; ++i) {
    CEm010Shl00* shot = Shot(parent, i);
    shot->Move();
    // A quarter turn for each shot: around (500, 200) with radius 150 they aim at (650, 200),
    // (500, 350), (350, 200) and (500, 50).
    const float a = static_cast<float>(i) * 1.5707964f;
    EXPECT_NEAR(shot->mTarget.x, 500.0f + std::cos(a) * 150.0f, 1e-3f) << i;
    EXPECT_NEAR(shot->mTarget.z, 200.0f + std::sin(a) * 150.0f, 1e-3f) << i;
    const float drop = shot->mStart.y - shot->mTarget.y;
    // Equal to the root of 2 * drop / 0.8, the frames of a fall from rest at 0.8 a frame squared.
    // A drop of 300 takes about 27.4 frames, and the level speed spreads the distance over them.
    const float t = std::sqrt(drop * 1.6f) * 1.25f;
    EXPECT_NEAR(shot->mVelocity.x, (shot->mTarget.x - shot->mStart.x) / t, 1e-3f);
    EXPECT_EQ(shot->mVelocity.y, 0.0f);
  }
}

TEST_F(Em010Shots, AHigherOrLevelPlayerTakes20FramesAndFarShotsAreCapped) {
  Em010Package package;
  CEm010* parent = Parent(package);
  const float rootY = parent->StrandRoot()->m[3][1];
  // A drop of 0 would divide by a time of 0, and a player 200 higher would put a negative number
  // under the root; both take the fixed 20 frames.
  for (float y : {rootY, rootY + 200.0f}) {
    room.player->mPos = FVECTOR{300.0f, y, 0.0f, 1.0f};
    CEm010Shl00* shot = Shot(parent, 0);
    shot->Move();
    EXPECT_TRUE(std::isfinite(shot->mVelocity.x));
    EXPECT_NEAR(shot->mVelocity.x, (shot->mTarget.x - shot->mStart.x) / 20.0f, 1e-3f) << y;
  }
  // A drop of 10000 takes about 158 frames, and in that time the shot may cover 800, not the 5000
  // to the player.
  room.player->mPos = FVECTOR{5000.0f, -10000.0f, 0.0f, 1.0f};
  CEm010Shl00* far = Shot(parent, 0);
  far->Move();
  const float t = std::sqrt((far->mStart.y - far->mTarget.y) * 1.6f) * 1.25f;
  EXPECT_NEAR(far->mVelocity.x * t, 800.0f, 1.0f);
}

TEST_F(Em010Shots, AHeldPlayerNeedsMoreThan35PointsInOneStruggle) {
  Em010Package package;
  CEm010* parent = Parent(package);
  room.player->mDamageResult.hp = 100.0f;
  CEm010Shl00* shot = Shot(parent, 0);
  shot->Move();
  // A ticket of 0 would mean the player was not taken. The fields below then put the shot straight
  // into its hold without a flight.
  shot->mTicket = static_cast<uint8_t>(room.player->BeginCaught(0, nullptr));
  ASSERT_NE(shot->mTicket, 0);
  shot->CWork::mStep[0] = CEm010Shl00::STEP_HOLD;
  shot->mMashCount = EM010_SHOT_MASH[0];
  shot->mHoldState = 1;
  // Longer than the 28 frames run below, so the hold cannot end by itself.
  shot->mTimer = 300.0f;
  // The four face buttons (8 points) mashed every other frame.
  test::PlayerPad pad;
  auto frames = [&](int n, bool mash) {
    for (int i = 0; i < n; ++i) {
      // The odd frames release the buttons, which makes the next even frame a new press.
      pad.Frame(*room.player, mash && i % 2 == 0 ? (PAD_CROSS | PAD_CIRCLE | PAD_SQUARE | PAD_TRIANGLE) : 0);
      shot->Move();
    }
  };
  // Presses fall on frames 0, 2, 4 and 6: 4 * 8 = 32 of the 35 points, leaving 3.
  frames(8, true);
  EXPECT_EQ(shot->mMashCount, 3) << "four presses";
  frames(11, false);
  EXPECT_EQ(shot->mMashCount, 35) << "ten idle frames start the struggle over";
  EXPECT_EQ(shot->CWork::mStep[0], CEm010Shl00::STEP_HOLD);
  // Nine frames hold five presses. Four leave 3 again, and the fifth, on the last frame, goes past
  // 0 and frees him.
  frames(9, true);
  EXPECT_EQ(shot->CWork::mStep[0], CEm010Shl00::STEP_RELEASE) << "broken free";
  EXPECT_TRUE(parent->mShotHold != 0);
}

// The trail of a shot in flight and the effect on a seized player follow their matrix and hand
// their end on to what they spawn (their follow byte is 1).
TEST_F(Em010Shots, ATouchedPlayerIsSeizedAndTheShotsEffectsHandOnTheirEnd) {
  world.RegisterEffects({{3, 670}, {3, 776}});
  test::LivePlayer live;
  live.Attach(room.player.get());
  Em010Package package;
  CEm010* parent = Parent(package);
  room.player->mDamageResult.hp = 100.0f;
  room.player->mPos = FVECTOR{0.0f, 0.0f, 300.0f, 1.0f};
  CEm010Shl00* shot = Shot(parent, 0);
  shot->Move();
  auto made = [](int no) -> const rigs::MadeEffect* {
    // Static so that the returned pointer outlives the call. The next call refills the vector, so
    // an earlier result must not be used after it.
    static std::vector<rigs::MadeEffect> effects;
    effects = rigs::EnemyWorld::Effects();
    for (const rigs::MadeEffect& e : effects) {
      if (e.kind == 3 && e.no == no) return &e;
    }
    return nullptr;
  };
  const rigs::MadeEffect* trail = made(670);
  ASSERT_NE(trail, nullptr);
  EXPECT_EQ(trail->follows, &shot->mMatrix);
  EXPECT_EQ(trail->followMode, EFFECT_LINK_WHOLE);
  EXPECT_EQ(trail->work->mEndFlag, 1);

  // The player's body where the shot flies.
  test::CollisionActor body(0, {{COLLISION_ENTRY_DEFENCE, test::Sphere(100.0f)}}, ACTOR_KIND_PLAYER);
  // The body is put where the shot is, not where the player stands, so they meet without waiting
  // for the flight.
  body.Place(0, shot->mPos.x, shot->mPos.y, shot->mPos.z);
  ASSERT_NE(body.Activate(0), nullptr);
  // At most two frames, since a contact found at the end of one frame can only be answered by the
  // shot's next Move.
  for (int f = 0; f < 2 && shot->CWork::mStep[0] == CEm010Shl00::STEP_FLIGHT; ++f) {
    room.collisionGame.BeginFrame();
    body.manager.Update(0, 1.0f);
    shot->Move();
    room.collisionGame.EndFrame();
  }
  ASSERT_EQ(shot->CWork::mStep[0], CEm010Shl00::STEP_SEIZE);
  EXPECT_EQ(room.player->mAction, eActCaught);
  const rigs::MadeEffect* hold = made(776);
  ASSERT_NE(hold, nullptr);
  EXPECT_EQ(hold->follows, &live.Bone(3));
  EXPECT_EQ(hold->work->mEndFlag, 1);
}

TEST_F(Em010Shots, AGuardRemovesTheShot) {
  Em010Package package;
  CEm010* parent = Parent(package);
  CEm010Shl00* shot = Shot(parent, 0);
  shot->Move();
  // The guard is merely noted here; the shot goes in the Move that follows.
  shot->OnAttackGuarded(0, nullptr, nullptr);
  shot->Move();
  EXPECT_TRUE(shot->IsGone());
}

TEST_F(Em010Shots, AShotLandingOnTheSceneryBurstsWithSound59) {
  world.RegisterEffects({{3, 674}});
  Em010Package package;
  CEm010* parent = Parent(package);
  Floor(-300.0f);
  room.player->mPos = FVECTOR{400.0f, -300.0f, 0.0f, 1.0f};
  CEm010Shl00* shot = Shot(parent, 1);  // lands 150 to the player's side: it misses him
  shot->Move();
  // Drops the sounds of the launch, so what is left belongs to the flight and the landing.
  sounds.played.clear();
  int frames = 0;
  while (!shot->IsGone() && frames < 200) {
    room.collisionGame.BeginFrame();
    shot->Move();
    room.collisionGame.EndFrame();
    ++frames;
  }
  ASSERT_TRUE(shot->IsGone()) << "burst on landing";
  EXPECT_LT(frames, 100) << "long before its age runs out";
  bool burst = false;
  for (const rigs::MadeEffect& e : rigs::EnemyWorld::Effects()) burst |= e.kind == 3 && e.no == 674;
  EXPECT_TRUE(burst);
  // Enemy sounds are numbered within the enemy's own hundred of the enemy bank.
  std::vector<int> entries;
  for (const rigs::PlayedSound& p : sounds.played) entries.push_back(p.entry % 100);
  // Compared as a whole list, so a second sound or the same one twice fails too.
  EXPECT_EQ(entries, std::vector<int>{59});
}

TEST_F(Em010Shots, AGuardedStrandTipEndsWithoutAHit) {
  Em010Package package;
  CEm010* parent = Parent(package);
  // State 1 is the grab in flight, the state in which the tip has a strand to ride.
  parent->mGrabState = 1;
  CEm010Shl01* tip = CEm010Shl01::Create(parent);
  ASSERT_NE(tip, nullptr);
  works.push_back(tip);
  tip->Move();
  for (int f = 0; f < 3; ++f) tip->Move();
  ASSERT_FALSE(tip->IsGone()) << "it rides the strand while the grab flies";
  tip->OnAttackGuarded(0, nullptr, nullptr);
  tip->Move();
  EXPECT_TRUE(tip->IsGone());
  // A hit would be handed to the parent through this flag, which is what turns the flight into a
  // seizure.
  EXPECT_EQ(parent->mStrandHit, 0) << "a guard is no hit";
}

// The parent ends and its list frees it before its shells run again (they are in another list):
// their next frames never read it. The young keep its last root, a shot in flight flies on, the
// strand tip ends with nothing to ride on.
TEST_F(Em010Shots, AParentFreedBeforeItsShellsRunAgainIsNotReadByThem) {
  Em010Package package;
  CEm010* parent = Parent(package);
  ASSERT_NE(parent, nullptr);
  // The player is 300 lower, so the fall lasts over 20 frames and the shot is still flying after
  // the few run here.
  room.player->mPos = FVECTOR{500.0f, -300.0f, 200.0f, 1.0f};
  CEm010Baby* swarm = Swarm(parent, 1);
  CEm010Shl00* shot = Shot(parent, 0);
  CEm010Shl01* tip = CEm010Shl01::Create(parent);
  ASSERT_NE(swarm, nullptr);
  ASSERT_NE(shot, nullptr);
  ASSERT_NE(tip, nullptr);
  works.push_back(tip);
  swarm->Move();
  shot->Move();
  tip->Move();
  ASSERT_EQ(swarm->CWork::mStep[0], 1);
  ASSERT_EQ(shot->CWork::mStep[0], CEm010Shl00::STEP_FLIGHT);
  ASSERT_FALSE(tip->IsGone());
  const FMATRIX root = *parent->StrandRoot();

  const int list = parent->GetListIndex();
  // Running the parent's list must free the parent without running the shots.
  ASSERT_NE(list, EM010_SHOT_WORK_LIST);
  // Taken while the parent lives; its link turns null once the work is freed, which can be asked
  // without touching the work.
  const CWorkRef ref = CWorkRef::Of(parent);
  // Erased before the list frees it, because TearDown asks every recorded work for its state.
  works.erase(std::find(works.begin(), works.end(), parent));
  parent->RequestKill();
  // Freeing may take more than one pass, so up to three are run.
  for (int f = 0; f < 3 && ref.GetLinked() != nullptr; ++f) gWorkMove.MoveList(list);
  ASSERT_EQ(ref.GetLinked(), nullptr) << "the parent's work is freed";

  for (int f = 0; f < 3; ++f) {
    swarm->Move();
    shot->PreMove();
    shot->Move();
    tip->Move();
  }
  EXPECT_TRUE(swarm->mParent.IsEmpty());
  for (int i = 1; i < swarm->mJointNum; ++i) {
    EXPECT_EQ(swarm->mState[i], BABY_HELD) << i;
    EXPECT_FLOAT_EQ(swarm->Joint(i)->m[3][1], root.m[3][1]) << i;
  }
  EXPECT_TRUE(shot->mParent.IsEmpty());
  EXPECT_EQ(shot->CWork::mStep[0], CEm010Shl00::STEP_FLIGHT) << "it flies on";
  EXPECT_FALSE(shot->IsGone());
  EXPECT_TRUE(tip->IsGone()) << "no strand to ride on";
}

}  // namespace

namespace {

// Damaged packages: flipped bytes in the models, the tables and the young's model, and cut
// packages. Each is made and runs, or is refused with its report; the sanitizers catch any read
// outside.
TEST_F(Em010Swarm, DamagedPackagesAreMadeOrRefusedWithTheirReport) {
  AssertRecorder asserts;
  CMtRandom noise;
  // A fixed seed makes the same damage in each run, so a failing round can be repeated.
  noise.SetSeed(54);
  int made = 0;
  int refused = 0;
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE(round);
    Em010PackageSpec spec;
    // The damaged item goes by round % 4 and the cut by round % 3, so the 24 rounds meet each of
    // the 12 pairings twice.
    const int item = std::array<int, 4>{1, 2, 5, 16}[round % 4];
    spec.mutate = [&](std::vector<std::optional<formats::PackageBytes>>& items) {
      formats::PackageBytes& data = *items[static_cast<size_t>(item)];
      for (int k = 0; k < 8 && !data.empty(); ++k) {
        // Flips one bit of one byte. The empty check in the loop condition keeps the modulo from
        // dividing by zero.
        data[noise.GetU32() % data.size()] ^= static_cast<uint8_t>(1u << (noise.GetU32() % 8));
      }
    };
    Em010Package package(spec);
    // Leaves between 0 bytes and one less than the full size, so the package always gets shorter.
    if (round % 3 == 2) package.bytes.resize(noise.GetU32() % package.bytes.size());
    const size_t reports = asserts.Count();
    SEnemyCreateData record = rigs::EnemyRecord(EM010_ENEMY_ID, 0.0f, 0.0f, 0.0f);
    auto* e = static_cast<CEm010*>(CEm010::CreateSized(&record, package.bytes.data(), package.Size()));
    if (e != nullptr) {
      works.push_back(e);
      // Damage may pass creation and come to light in set-up or a later frame, so a refusal is
      // either a null enemy or one that has removed itself.
      for (int f = 0; f < 4 && !e->IsGone(); ++f) e->Move();
    }
    if (e == nullptr || e->IsGone()) {
      ++refused;
      EXPECT_GT(asserts.Count(), reports) << "refused with its report";
      continue;
    }
    ++made;
    EXPECT_TRUE(std::isfinite(e->mPos.x) && std::isfinite(e->mPos.y) && std::isfinite(e->mPos.z));
    // The young's model may be the damaged item, so a swarm that is not made or removes itself is
    // accepted.
    CEm010Baby* swarm = Swarm(e, 2);
    for (int f = 0; f < 4 && swarm != nullptr && !swarm->IsGone(); ++f) swarm->Move();
  }
  // Both outcomes must occur, or the damage would be too heavy or too light to try both ways.
  EXPECT_GT(made, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
