/*
 * Runs CCharTblMgr on small character tables built in memory and checks the motions, keys, volumes
 * and sounds they cause. A test describes a table as command programs plus motion sets, binds it
 * with Init, starts an entry with SetTable and then calls Update once per frame. Starting an entry
 * already runs its first commands, so some results are checked before an Update. Later tests add a
 * collision manager, captured sounds and finally a loaded player in a room, since some commands
 * and keys reach into those systems.
 */
#include "game/world/CCharTblMgr.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "rigs/FakeRoom.h"
#include "game/core/CLoadCtrl.h"
#include "game/player/CPlayer.h"
#include "game/world/CCollisionGame.h"
#include "game/world/CCollisionMgr.h"
#include "high/motion/CBone.h"
#include "mw/MSE/MseGrm.h"
#include "tests/game/chara/newkesrin/CPlNewKesrinFixture.h"
#include "tests/support/AssertRecorder.h"
#include "formats/CharTableWriter.h"
#include "tests/support/CollisionActor.h"
#include "formats/CollisionWriter.h"
#include "formats/ModelWriter.h"
#include "formats/MotionWriter.h"
#include "formats/PackageWriter.h"
#include "rigs/DrawRig.h"
#include "rigs/EnemyRig.h"
#include "rigs/GameHeaps.h"
#include "rigs/ScriptedPad.h"
#include "rigs/SoundCapture.h"
#include "rigs/TempInstall.h"
#include "tests/support/GamePack.h"
#include "tests/support/PlayerLoad.h"

namespace {

using formats::CharProgram;
using formats::CharTableSpec;
using formats::MotionSet;

// As the threshold of an end record this means the motion's own last frame: motion 0 then runs to
// frame 10, while a threshold of 5 stops it at 5.
constexpr int16_t OWN = 0x7FFF;

// Motions of the rig's bank: 0 frames 0-10, 1 the same looping, 2 frames 0-4.
std::vector<std::vector<uint8_t>> Motions() {
  return {formats::RootMotion(10.0f, 10.0f), formats::RootMotion(10.0f, 10.0f, true), formats::RootMotion(4.0f, 4.0f)};
}

// Motion sets of group 0: set i plays motion i on layer 0 (flag: loop 0 / 1 / 0).
std::vector<std::vector<MotionSet>> Sets(std::vector<formats::CharKey> keysOfSet1 = {}) {
  // A motion row starts with layer and loop flag and ends with the motion number. In a key row the
  // first byte is the kind, the second the layer and the fifth the frame on which it fires.
  return {{MotionSet{{{0, 0, 1, 0}}, {}}, MotionSet{{{0, 1, 1, 1}}, std::move(keysOfSet1)},
           MotionSet{{{0, 0, 1, 2}}, {}}}};
}

// Holds one drawable rig, the table bytes and the manager under test. Init is handed the addresses
// of the table bytes, the model list and the step, so these live in the fixture beside the
// manager.
class CCharTblMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(heaps);
  }

  // Binds the table of one group of entries for the layer.
  bool Bind(const CharTableSpec& spec, int layer = 0, CCollisionMgr* collision = nullptr) {
    // Binding starts no entry; a test still has to call SetTable. A second Bind replaces the bytes
    // of the first, so nothing may rely on the earlier table afterwards.
    table = formats::WriteCharTable(spec);
    return manager.Init(table.data(), static_cast<uint32_t>(table.size()), layer, spec.mode, &rig.motionBank, 1,
                        &rig.draw, models, 1, &step, collision);
  }
  // Updates n times and counts the frames in which key flag k fired.
  int Run(int n, int k = 0) {
    int fired = 0;
    for (int i = 0; i < n; ++i) {
      manager.Update();
      // A key flag is read after each Update, so a key that fires in two loops counts twice.
      fired += manager.GetKeyFlag(k) ? 1 : 0;
    }
    return fired;
  }

  // Members are built in declaration order. This one stays first so that the game heaps exist
  // before the rig and its model are made.
  bool heaps = rigs::StartGameHeaps();
  rigs::DrawRig rig{Motions()};
  CModel* models[1] = {rig.draw.GetModel()};
  float step = 1.0f;
  std::vector<uint8_t> table;
  CCharTblMgr manager;
};

TEST_F(CCharTblMgrTest, EndFlagsZeroChainIntoTheNextBlockInBothTableModes) {
  // Ten updates bring motion 0 to its end at frame 10, and the eleventh starts the next block at
  // frame 0. Four more reach frame 4, and only the one after that ends the table. Reaching the
  // last frame is therefore not yet the end; the update that would pass it is.
  for (const int mode : {0, 1}) {
    CharTableSpec spec;
    spec.mode = mode;
    spec.groups = {{CharProgram().Motion(0, 0).End(OWN, 0).Motion(0, 2).End(OWN, 1)}};
    spec.motionSets = Sets();
    ASSERT_TRUE(Bind(spec)) << mode;
    EXPECT_TRUE(manager.IsEnd()) << "ended until an entry starts";
    ASSERT_TRUE(manager.SetTable(0, 0));
    Run(10);
    EXPECT_EQ(manager.GetFrame(), 10.0f) << mode;
    EXPECT_EQ(rig.draw.GetEndFrame(0), 10.0f);
    Run(1);
    EXPECT_EQ(rig.draw.GetEndFrame(0), 4.0f) << "past the end point the next block's motion starts";
    EXPECT_EQ(manager.GetFrame(), 0.0f);
    Run(4);
    EXPECT_FALSE(manager.IsEnd());
    Run(1);
    EXPECT_TRUE(manager.IsEnd()) << "bit 0 at the motion's end: advanced, then ended";
    EXPECT_EQ(manager.GetFrame(), 4.0f);
    Run(3);
    EXPECT_EQ(manager.GetFrame(), 4.0f) << "an ended table no longer moves its motion";
  }
}

TEST_F(CCharTblMgrTest, AJumpRepeatsABlock) {
  CharTableSpec spec;
  CharProgram program;
  // JumpTo takes a position in the program, here its start. A round lasts five updates: four to
  // reach frame 4 and one that ends the block, follows the jump and starts the motion over.
  program.Motion(0, 2).End(OWN, 0).JumpTo(0);
  spec.groups = {{program}};
  spec.motionSets = Sets();
  ASSERT_TRUE(Bind(spec));
  ASSERT_TRUE(manager.SetTable(0, 0));
  for (int round = 0; round < 3; ++round) {
    Run(4);
    EXPECT_EQ(manager.GetFrame(), 4.0f) << round;
    Run(1);
    EXPECT_EQ(manager.GetFrame(), 0.0f) << "the block starts its motion again, round " << round;
  }
  EXPECT_FALSE(manager.IsEnd());
}

TEST_F(CCharTblMgrTest, ALoopingMotionAtItsOwnEndNeverEndsCountsLoopsAndReArmsKeys) {
  CharTableSpec spec;
  // No block follows this end record. That is harmless because a looping motion wraps before it
  // can pass its own end, so the end condition is never met.
  spec.groups = {{CharProgram().Motion(0, 1, 1).End(OWN, 0)}};
  spec.motionSets = Sets({{'0', 255, 0, 0, 2, 0}});
  ASSERT_TRUE(Bind(spec));
  ASSERT_TRUE(manager.SetTable(0, 0));
  EXPECT_EQ(Run(10), 1) << "the key of frame 2";
  EXPECT_EQ(manager.GetLoopCount(), 0);
  manager.Update();
  EXPECT_TRUE(manager.IsLoop());
  EXPECT_EQ(manager.GetMotionStatus(), MOTION_STATE_END);
  EXPECT_EQ(manager.GetLoopCount(), 1);
  EXPECT_EQ(manager.GetFrame(), 0.0f);
  manager.Update();
  EXPECT_FALSE(manager.IsLoop()) << "only in the frame of the wrap";
  // Update 12 left the motion at frame 1. Updates 13 to 32 reach frame 2 at updates 13 and 24,
  // with the wrap at update 22 between them; the next wrap would come at update 33.
  EXPECT_EQ(Run(20), 2) << "the key fires again in each loop";
  EXPECT_EQ(manager.GetLoopCount(), 2) << "wraps at updates 11 and 22";
  EXPECT_FALSE(manager.IsEnd());
}

TEST_F(CCharTblMgrTest, EndFlagBitZeroWithAThresholdEndsBeforeTheMotionDoes) {
  CharTableSpec spec;
  spec.groups = {{CharProgram().Motion(0, 0).End(5, 1)}};
  spec.motionSets = Sets();
  ASSERT_TRUE(Bind(spec));
  ASSERT_TRUE(manager.SetTable(0, 0));
  Run(5);
  EXPECT_FALSE(manager.IsEnd());
  // The threshold is tested before the motion moves, so the sixth update ends the table and the
  // frame stays at 5.
  Run(1);
  EXPECT_TRUE(manager.IsEnd());
  EXPECT_EQ(manager.GetFrame(), 5.0f) << "the motion does not advance past the threshold";
}

TEST_F(CCharTblMgrTest, KeysOfTheTablesLayerAndOfLayer255FireOthersAreSkippedButCounted) {
  CharTableSpec spec;
  spec.groups = {{CharProgram().Motion(0, 0).End(OWN, 1)}};
  // A layer-1 table: its motion set's entry for layer 1.
  spec.motionSets = {{MotionSet{{{0, 0, 1, 0}, {1, 0, 1, 0}},
                                {{'1', 0, 0, 0, 1, 0}, {'0', 255, 0, 0, 2, 0}, {'2', 1, 0, 0, 3, 0}, {'5', 1, 0, 0, 4, 0}}}}};
  ASSERT_TRUE(Bind(spec, 1));
  ASSERT_TRUE(manager.SetTable(0, 0));
  std::vector<std::vector<int>> fired;
  for (int i = 0; i < 4; ++i) {
    manager.Update();
    std::vector<int> flags;
    for (int k = 0; k < CHARTBL_KEY_FLAGS; ++k) {
      if (manager.GetKeyFlag(k)) flags.push_back(k);
    }
    fired.push_back(flags);
  }
  // The key of layer 0 on frame 1 raises nothing, yet it does not hold up the keys behind it.
  // Kinds '0' and '2' raise flags 0 and 2, while '5' raises flag 1, so a flag number is not always
  // the kind's digit.
  EXPECT_EQ(fired, (std::vector<std::vector<int>>{{}, {0}, {2}, {1}}));
  EXPECT_EQ(rig.draw.GetEndFrame(1), 10.0f) << "the motion plays on layer 1";
}

TEST_F(CCharTblMgrTest, VolumeCommandsOfAnotherLayerAreSkippedWhole) {
  rigs::Room room;
  const std::vector<uint8_t> list = {COLLISION_ENTRY_DEFENCE, 0, 0, 0};
  const std::vector<uint8_t> shape = formats::ShapeRecord(COLLISION_KIND_SPHERE, {0, 0, 0, 1, 10});
  CCollisionMgr collision;
  collision.Init(list.data(), 4, shape.data(), 80, 2, nullptr, 0, nullptr, nullptr);
  CharTableSpec spec;
  // The first argument of Volumes is its layer, and this table is bound to layer 1. The skipped
  // command carries three entry numbers that must be stepped over too, or the trigger command
  // behind it would be read from the wrong byte.
  spec.groups = {{CharProgram().Volumes(0, -1, {0, 0, 0}).Triggers(0, {1, 2, 3, 4, 5}).Motion(0, 0).End(OWN, 1),
                  CharProgram().Volumes(1, -1, {0}).End(OWN, 1)}};
  spec.motionSets = {{MotionSet{{{1, 0, 1, 0}}, {}}}};
  ASSERT_TRUE(Bind(spec, 1, &collision));
  ASSERT_TRUE(manager.SetTable(0, 0));
  EXPECT_EQ(collision.GetActiveCount(), 0);
  EXPECT_EQ(manager.GetTrigger(0, 0), 1) << "the next command was read after the skipped one";
  EXPECT_EQ(manager.GetTrigger(0, 4), 5);
  EXPECT_EQ(rig.draw.GetEndFrame(1), 10.0f);
  ASSERT_TRUE(manager.SetTable(0, 1));
  EXPECT_EQ(collision.GetActiveCount(), 1) << "the table's own layer";
  AssertRecorder asserts;
  // A trigger command holds five values, so index 5 is out of range: the answer is 0 and one
  // assert is raised.
  EXPECT_EQ(manager.GetTrigger(0, 5), 0);
  EXPECT_EQ(asserts.Count(), 1u);
}

// An actor of three joints, each with its own world matrix.
class JointedActor : public rigs::TestActor {
 public:
  // Each joint points at a matrix in this same object, so a test can tell by address which joint a
  // volume follows.
  JointedActor() {
    for (int j = 0; j < 3; ++j) {
      Vu0UnitMatrix(&worlds[j]);
      joints[j].mpWorld = &worlds[j];
    }
  }
  // Null for an index the actor lacks is what makes the entry on joint 5 refusable.
  CBone* GetJointWork(int index) override { return index >= 0 && index < 3 ? &joints[index] : nullptr; }
  CBone joints[3];
  FMATRIX worlds[3];
};

// A table bound without a model list belongs to an actor whose collision entries name its joints:
// a volume follows the collision owner's joint that its entry's bone byte names; an entry naming
// a joint the owner lacks is refused and takes no slot.
TEST_F(CCharTblMgrTest, WithoutAModelListVolumesFollowTheOwnersJoints) {
  rigs::Room room;
  JointedActor owner;
  // Entries: defence on joint 2, body on joint 0, defence on joint 5.
  const std::vector<uint8_t> list = {COLLISION_ENTRY_DEFENCE, 2, 0, 0, COLLISION_ENTRY_PUSH, 0, 0, 0,
                                     COLLISION_ENTRY_DEFENCE, 5, 0, 0};
  const std::vector<uint8_t> shape = formats::ShapeRecord(COLLISION_KIND_SPHERE, {0, 0, 0, 1, 10});
  CCollisionMgr collision;
  collision.Init(list.data(), 12, shape.data(), 80, 2, nullptr, 0, &owner, nullptr);
  CharTableSpec spec;
  spec.groups = {{CharProgram().Motion(0, 0).Volumes(0, -1, {0, 1}).End(OWN, 1),
                  CharProgram().Volumes(0, -1, {2}).End(OWN, 1)}};
  spec.motionSets = Sets();
  table = formats::WriteCharTable(spec);
  // No models are passed, so the joints have to come from the owner given to the collision manager
  // above.
  ASSERT_TRUE(manager.Init(table.data(), static_cast<uint32_t>(table.size()), 0, spec.mode, &rig.motionBank, 1,
                           &rig.draw, nullptr, 0, &step, &collision));

  ASSERT_TRUE(manager.SetTable(0, 0));
  ASSERT_NE(collision.GetVolume(0), nullptr) << "joint 2 of three";
  ASSERT_NE(collision.GetVolume(1), nullptr);
  EXPECT_EQ(collision.GetVolume(0)->mpParentMatrix, &owner.worlds[2]);
  EXPECT_EQ(collision.GetVolume(1)->mpParentMatrix, &owner.worlds[0]);
  AssertRecorder asserts;
  ASSERT_TRUE(manager.SetTable(0, 1));
  EXPECT_EQ(asserts.Count(), 1u) << "joint 5 lies past the owner's";
  // Entry 1 has no motion command, so the two volumes of entry 0 are still active. A count of 2
  // therefore shows that the refused volume took no place.
  EXPECT_EQ(collision.GetActiveCount(), 2);
}

TEST_F(CCharTblMgrTest, ABodySetAgainInTheFrameOfItsReleaseGoesOnFromTheReleasedOne) {
  rigs::Room room;
  CCollisionGame& frame = room.collisionGame;
  // Another actor's sphere of radius 10 holds the first pool object for a while.
  test::CollisionActor other(2, {{COLLISION_ENTRY_PUSH, test::Sphere(10)}});
  // The table's body: a carrying box with half extents 30, 40, 120 (bound radius 130), following
  // the model's matrix; both table entries start it until released.
  const std::vector<uint8_t> list = {COLLISION_ENTRY_PUSH, 0, 0, 0};
  // The bound radius is the length of the half extents: 900 + 1600 + 14400 = 16900, whose root is
  // 130. The sphere's 10 is far enough away to show which shape a reused pool object was set up
  // for.
  const std::vector<uint8_t> box = formats::ShapeRecord(COLLISION_KIND_BOX, {0, 0, 0, 0, 0, 0, 30, 40, 120});
  CCollisionMgr collision;
  collision.Init(list.data(), 4, box.data(), 80, 4, nullptr, 0, nullptr, nullptr);
  collision.mBody = 1;
  CharTableSpec spec;
  spec.groups = {{CharProgram().Motion(0, 0).Volumes(0, -1, {0}).End(OWN, 1),
                  CharProgram().Motion(0, 2).Volumes(0, -1, {0}).End(OWN, 1)}};
  spec.motionSets = Sets();
  ASSERT_TRUE(Bind(spec, 0, &collision));
  // A rider standing on the box's top.
  test::CollisionActor rider(0, {{COLLISION_ENTRY_PUSH, test::Sphere(5)}}, ACTOR_KIND_PLAYER);
  rider.manager.mPushWeight = 0;
  // The box top lies at height 40 and the rider's sphere of radius 5 is centred at 44. It reaches
  // down to 39 and so overlaps the box by 1.
  rider.Place(0, 100.0f, 44.0f, 0.0f);
  // One game frame: the volumes are updated, the frame is closed and the next one opened. Each
  // call therefore returns with a frame open, ready for volumes to be set or released.
  const auto run = [&](bool withOther) {
    if (withOther) other.manager.Update(0, 1.0f);
    collision.Update(0, 1.0f);
    rider.manager.Update(0, 1.0f);
    frame.EndFrame();
    frame.BeginFrame();
  };

  frame.BeginFrame();
  // The other actor must take object 0 first, so that the box lands in object 1 and later has a
  // different object to move into.
  ASSERT_EQ(other.Activate(0), frame.GetPoolObject(0));
  run(true);
  ASSERT_TRUE(manager.SetTable(0, 0));
  ASSERT_EQ(collision.GetVolume(0), frame.GetPoolObject(1));
  FMATRIX& modelMatrix = models[0]->GetWorldMatrices()[0];
  // The box was set while the matrix still had its old position, so the following frame carries it
  // to x = 100. From then on the matrix is left alone and the box stands still.
  modelMatrix.m[3][0] = 100.0f;
  run(true);
  EXPECT_FLOAT_EQ(frame.GetPoolObject(1)->mBoundRadius, 130.0f);
  other.manager.ReleaseAll();

  // A new motion releases the box and sets it again: it lands in the pool object the sphere left.
  ASSERT_TRUE(manager.SetTable(0, 1));
  CCollision* again = collision.GetVolume(0);
  ASSERT_EQ(again, frame.GetPoolObject(0));
  EXPECT_FLOAT_EQ(again->mBoundRadius, 130.0f) << "the box's own bound radius, not the sphere's";
  // The state has to come from the released box in object 1, not from what the sphere left in
  // object 0. With any other previous position the standing box would seem to have moved, and the
  // rider would be carried along.
  EXPECT_FLOAT_EQ(again->mPrevMatrix.m[3][0], 100.0f) << "where the released box was";
  EXPECT_FLOAT_EQ(again->mPrevCentre.x, 100.0f);
  rider.Activate(0);
  run(false);
  EXPECT_FLOAT_EQ(again->mBoundRadius, 130.0f);
  EXPECT_FLOAT_EQ(rider.Moved().x, 0.0f) << "a box that stood still carries nothing";
}

TEST_F(CCharTblMgrTest, OverridesServeTheFirstMotionOnly) {
  CharTableSpec spec;
  spec.groups = {{CharProgram().Motion(0, 0, 0, OWN, 0, 0).End(OWN, 0).Motion(0, 2, 0, OWN, 0, 0).End(OWN, 1)}};
  spec.motionSets = Sets();
  ASSERT_TRUE(Bind(spec));
  // The third argument starts the motion at frame 6 and the last one blends it over 5 frames. Four
  // updates reach frame 10 and the fifth chains on, where neither override applies any more.
  ASSERT_TRUE(manager.SetTableEx(0, 0, 6, 1, 255, 5));
  const CMotion& motion = *rig.draw.GetMotionPlayer();
  EXPECT_EQ(manager.GetFrame(), 6.0f) << "start frame override";
  EXPECT_LT(motion.mBlendWeight[0], 1.0f) << "interpolation over the overridden 5 frames";
  Run(5);
  EXPECT_EQ(rig.draw.GetEndFrame(0), 4.0f);
  EXPECT_EQ(manager.GetFrame(), 0.0f) << "the chained motion takes its own start";
  EXPECT_EQ(motion.mBlendWeight[0], 1.0f) << "and the table's interpolation (off)";
}

TEST_F(CCharTblMgrTest, ALoopFlagOutsideZeroToTwoIsReported) {
  CharTableSpec spec;
  spec.groups = {{CharProgram().Motion(0, 0).End(OWN, 1)}};
  spec.motionSets = {{MotionSet{{{0, 3, 1, 0}}, {}}}};
  ASSERT_TRUE(Bind(spec));
  AssertRecorder asserts;
  // The bad flag 3 is reported by an assert, but the entry still starts and SetTable returns true.
  ASSERT_TRUE(manager.SetTable(0, 0));
  EXPECT_TRUE(asserts.Said("pMT_SET->flag err"));
  EXPECT_TRUE(asserts.From("game/CCharTblMgr"));
}

TEST_F(CCharTblMgrTest, BadTablesAndEntriesFailClearly) {
  struct Case {
    const char* name;
    CharProgram program;
  };
  CharProgram selfJump;
  // The jump itself sits at position 0, so following it would never reach another command. The
  // manager has to notice this and stop.
  selfJump.JumpTo(0);
  CharProgram jumpBefore;
  jumpBefore.Put({2, 0}).Put16(500);
  CharProgram unknown;
  // A valid end record follows the unknown code. The assert therefore comes from the code itself
  // and not from a run that finds no end.
  unknown.Put({9, 0}).End(OWN, 1);
  CharProgram cutShort;
  cutShort.Put({1, 0, 0});
  CharProgram noEnd;
  noEnd.Triggers(0, {1, 1, 1, 1, 1});
  const Case cases[] = {{"a jump to itself", selfJump},
                        {"a jump before the table", jumpBefore},
                        {"an unknown code", unknown},
                        {"a command cut off by the table's end", cutShort},
                        {"a run without an end record", noEnd}};
  for (const Case& c : cases) {
    // Without motion sets the program is the table's last bytes: nothing lies after it.
    CharTableSpec spec;
    spec.groups = {{c.program}};
    ASSERT_TRUE(Bind(spec)) << c.name;
    AssertRecorder asserts;
    manager.SetTable(0, 0);
    EXPECT_TRUE(manager.IsEnd()) << c.name;
    EXPECT_GE(asserts.Count(), 1u) << c.name;
    // The table has already ended, so this update has to return without reading on from the broken
    // command.
    manager.Update();
  }

  // Entries outside the table are refused.
  CharTableSpec spec;
  spec.groups = {{CharProgram().Motion(0, 0).End(OWN, 1)}};
  spec.motionSets = Sets();
  ASSERT_TRUE(Bind(spec));
  AssertRecorder asserts;
  EXPECT_FALSE(manager.SetTable(1, 0)) << "one group";
  EXPECT_FALSE(manager.SetTable(0, 400)) << "an entry beyond the table";
  EXPECT_FALSE(manager.SetTable(-1, 0));
  // Each of the three refusals raises one assert of its own.
  EXPECT_EQ(asserts.Count(), 3u);

  // A table that does not hold its header or its group table is refused at Init, and so is mode 2.
  const std::vector<uint8_t> whole = table;
  for (const size_t size : {size_t{4}, size_t{8}}) {
    std::vector<uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
    asserts.Clear();
    EXPECT_FALSE(manager.Init(bytes.data(), static_cast<uint32_t>(bytes.size()), 0, 1, &rig.motionBank, 1, &rig.draw,
                              models, 1, &step, nullptr))
        << size;
    // Entry 0 of group 0 was valid in the table bound before. Refusing it now shows that a failed
    // Init does not leave the earlier table in use.
    EXPECT_FALSE(manager.SetTable(0, 0));
    EXPECT_GE(asserts.Count(), 1u);
  }
  // The table is complete here, so the mode is the one thing wrong.
  EXPECT_FALSE(manager.Init(whole.data(), static_cast<uint32_t>(whole.size()), 0, 2, &rig.motionBank, 1, &rig.draw,
                            models, 1, &step, nullptr));
}

TEST(CCharTblMgrSoundTest, KeysPlayThroughTheSoundEngineAndFootstepsNeedTheGround) {
  // The capture sets up fresh game memory, so it has to come before the rig, which is built in
  // that memory.
  rigs::SoundCapture sounds;  // fresh game memory with the engine's buffers
  ASSERT_TRUE(rigs::EnsureGameHeaps());
  rigs::DrawRig rig({formats::RootMotion(10.0f, 10.0f)});
  CModel* models[1] = {rig.draw.GetModel()};
  const float step = 1.0f;
  CharTableSpec spec;
  spec.groups = {{CharProgram().Motion(0, 0).End(OWN, 1)}};
  spec.motionSets = {{MotionSet{{{0, 0, 1, 0}}, {{'0', 255, 0, 3, 1, 0}, {'2', 255, 0, 5, 2, 0}, {'3', 255, 1, 0, 3, 0}}}}};
  const std::vector<uint8_t> table = formats::WriteCharTable(spec);
  CCharTblMgr manager;
  ASSERT_TRUE(manager.Init(table.data(), static_cast<uint32_t>(table.size()), 0, 1, &rig.motionBank, 1, &rig.draw,
                           models, 1, &step, nullptr));
  ASSERT_TRUE(manager.SetTable(0, 0));
  // Returns the bank and entry of the sounds played since the last call and empties the list, so
  // each check sees one step of the test.
  const auto played = [&] {
    std::vector<std::pair<int, int>> out;
    for (const rigs::PlayedSound& p : sounds.played) out.emplace_back(p.bank, p.entry);
    sounds.played.clear();
    return out;
  };
  manager.Update();
  EXPECT_EQ(played(), (std::vector<std::pair<int, int>>{{0, 3}})) << "'0': bank 0, number 3";
  manager.Update();
  EXPECT_EQ(played(), (std::vector<std::pair<int, int>>{{7, 5}})) << "'2': the enemy bank";
  manager.Update();
  EXPECT_TRUE(played().empty()) << "no footstep without ground";
  EXPECT_FALSE(manager.GetKeyFlag(3));

  const uint8_t stone[56] = {4};
  const FVECTOR at{}, ground{};
  manager.SetGroundInfo(&at, &ground, stone);
  // Starting the entry again puts the motion back to frame 0, so the footstep key on frame 3 is
  // reached a second time, now with ground information set. The sounds of the keys on frames 1 and
  // 2 are thrown away before it.
  ASSERT_TRUE(manager.SetTable(0, 0));
  manager.Update();
  manager.Update();
  played();
  manager.Update();
  const auto step3 = played();
  ASSERT_EQ(step3.size(), 1u);
  EXPECT_EQ(step3[0].first, 8) << "footsteps of type 1: the room bank's 2 or 3";
  // The entry varies between two neighbours, so either is accepted. Type 1 gives 2 or 3, and type
  // 2 in the last test gives 4 or 5.
  EXPECT_TRUE(step3[0].second == 2 || step3[0].second == 3) << step3[0].second;
  // Without ground the same key left flag 3 down, so the flag reports a footstep that was played
  // and not just a key that was passed.
  EXPECT_TRUE(manager.GetKeyFlag(3));
}

// Footstep keys of a table in the players' mode while the current player is character type 3,
// made by the player factory from a mounted main package and entering its room transformed.
class CCharTblMgrFormStepTest : public ::testing::Test {
 protected:
  static constexpr int kMainFile = 8;  // the first main file of character type 3
  static constexpr float kFloor = 100.0f;

  // The main package: a base model, one motion bank, the character table and the data entries.
  static std::vector<uint8_t> MainPackage() {
    formats::MdlSpec model;
    model.joints.assign(24, formats::MdlJointSpec{});
    model.parts.assign(11, formats::MdlPartSpec{});
    // Items not assigned below stay empty but keep their place, since the entries are found by
    // index.
    std::vector<std::optional<formats::PackageBytes>> items(12);
    items[1] = formats::WriteModel(model).bytes;
    // The motions are made for 24 joints to match the model above.
    items[2] = formats::WritePackage({formats::EnemyMotion(24, 10.0f), formats::EnemyMotion(24, 10.0f, 0.0f, true),
                                      formats::EnemyMotion(24, 4.0f)});
    items[5] = formats::WriteCharTable(fake::PlayerTables::Spec(34, 56));
    items[9] = fake::KesrinOffsetFloats(CPlNewKesrin::kEntry9Size);
    items[10] = fake::KesrinOffsetFloats(0x40);
    items[11] = fake::KesrinOffsetFloats(CPlNewKesrin::kEntry11Size);
    return formats::WriteDataPackage(items);
  }

  void SetUp() override {
    // The order matters: the package is mounted before loading starts, and character 3 must be
    // loaded before the factory can make it. The room with its floor is ready by then, and the
    // player is entered in the room's mediator before Setup runs.
    test::MountGamePack(install_, {{kMainFile, MainPackage()}});
    test::StartPlayerLoad();
    room_ = std::make_unique<rigs::Room>();
    ASSERT_TRUE(room_->SetScenery(fake::FloorGrid(kFloor)));
    ASSERT_TRUE(gLoadCtrl.PlayerReq(3, false, 0));
    ASSERT_TRUE(test::LoadUntil(LD_KIND_PLAYER, 3));
    player_ = CPlayer::Create(3, 0, 0);
    ASSERT_NE(player_, nullptr);
    room_->mediator.mpPlayer[PL_MAIN] = player_;
    SPlayerStatus status{};
    status.gunSlot = 2;
    status.hp = status.hpMax = 1000.0f;
    player_->Setup(&status);
  }
  void TearDown() override {
    // The works end while the room still exists, then the room goes, and the player load is closed
    // last.
    rigs::EffectEnv::EndAllWorks();
    room_.reset();
    test::EndPlayerLoad();
  }
  // The player enters the room with the given start kind and runs until it stands.
  void Enter(int startKind) {
    const FVECTOR start{500.0f, kFloor + 20.0f, 200.0f, 1.0f};
    player_->SetStartPosition(&start, 0.0f, startKind);
    // The first two frames run whatever the action is, because it may read as neutral before the
    // entrance has begun. After that the loop stops at the neutral action or after 30 frames.
    for (int i = 0; i < 30 && (i < 2 || player_->mAction != eActNeutral); ++i) {
      pad_.Frame();
      world_.RoomFrame(room_->collisionGame);
    }
  }

  rigs::SoundCapture sounds_;
  rigs::EnemyWorld world_;
  rigs::TempInstall install_;
  rigs::ScriptedPad pad_;
  std::unique_ptr<rigs::Room> room_;
  CPlayer* player_ = nullptr;
};

TEST_F(CCharTblMgrFormStepTest, OnlyAModelZeroFootstepAddsTheTransformedStep) {
  gMseGrm.SetSlots(13, -1, -1, -1);
  Enter(1);
  ASSERT_NE(player_->GetCurrentForm(), 0) << "a transformed start enters in a transformed form";
  ASSERT_EQ(player_->GetTransformedFlag(), 1);
  // The reference: what sounds 32 and 33 of sound set 13 play as.
  std::vector<std::pair<int, int>> formSteps;
  // The two sounds are played directly once to learn their bank and entry, so the expected values
  // come from the sound data and are not written into the test.
  for (const int number : {32, 33}) {
    sounds_.played.clear();
    gMseGrm.PlaySlotSe3d(number, FVECTOR{0.0f, 0.0f, 0.0f, 1.0f}, 13);
    ASSERT_EQ(sounds_.played.size(), 1u);
    formSteps.emplace_back(sounds_.played[0].bank, sounds_.played[0].entry);
  }

  rigs::DrawRig rig({formats::RootMotion(10.0f, 10.0f)});
  CModel* models[1] = {rig.draw.GetModel()};
  const float step = 1.0f;
  CharTableSpec spec;
  // The mode is set here for the writer and passed again to Init below; the two must agree.
  spec.mode = 0;
  spec.groups = {{CharProgram().Motion(0, 0).End(OWN, 1)}};
  // Footstep type 2 from model 0 on frame 1; the same type from model 0 by the long form on frame 3.
  spec.motionSets = {{MotionSet{{{0, 0, 1, 0}}, {{'3', 255, 2, 0, 1, 0}, {'7', 255, 0, 2, 3, 0}}}}};
  const std::vector<uint8_t> table = formats::WriteCharTable(spec);
  CCharTblMgr manager;
  ASSERT_TRUE(manager.Init(table.data(), static_cast<uint32_t>(table.size()), 0, 0, &rig.motionBank, 1, &rig.draw,
                           models, 1, &step, nullptr));
  const uint8_t stone[56] = {4};
  const FVECTOR at{}, ground{};
  manager.SetGroundInfo(&at, &ground, stone);
  ASSERT_TRUE(manager.SetTable(0, 0));
  const auto frame = [&] {
    sounds_.played.clear();
    manager.Update();
    std::vector<std::pair<int, int>> out;
    for (const rigs::PlayedSound& p : sounds_.played) out.emplace_back(p.bank, p.entry);
    return out;
  };
  // A plain footstep of type 2 comes from bank 8 with entry 4 or 5.
  const auto isStep = [](const std::pair<int, int>& s) { return s.first == 8 && (s.second == 4 || s.second == 5); };

  const auto key3 = frame();
  ASSERT_EQ(key3.size(), 2u) << "'3': the footstep and the transformed step";
  EXPECT_TRUE(isStep(key3[0])) << key3[0].first << " " << key3[0].second;
  EXPECT_TRUE(key3[1] == formSteps[0] || key3[1] == formSteps[1]) << "type 2: set 13's sound 32 plus a random bit";
  // The keys sit on frames 1 and 3, so the second update must play nothing.
  EXPECT_TRUE(frame().empty());
  const auto key7 = frame();
  // This key also names model 0 and type 2, so the missing second sound is down to its kind, '7'
  // instead of '3'.
  ASSERT_EQ(key7.size(), 1u) << "'7': the footstep alone";
  EXPECT_TRUE(isStep(key7[0])) << key7[0].first << " " << key7[0].second;
}

}  // namespace
