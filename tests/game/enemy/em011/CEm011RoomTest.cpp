// A room whose enemy-set script spawns the shielded flyer (id 29) and the spinning construct
// (id 30) through the real factory and their real creates.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "game/core/CSystemData.h"
#include "game/enemy/em011/CEm011.h"
#include "game/enemy/em012/CEm012.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CFactoryEnemy.h"
#include "rigs/FakeRoom.h"
#include "game/enemy/em011/CEm011Shl00.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/CollisionActor.h"
#include "rigs/EnemyRig.h"
#include "formats/EnemySetWriter.h"
#include "rigs/FakePlayer.h"
#include "rigs/FlyerEnemyPackage.h"

namespace {

using namespace test;
using namespace rigs;
using namespace formats;

FlyerEnemyPackage* gFlyerPackage = nullptr;
ConstructEnemyPackage* gConstructPackage = nullptr;

// The packages by the enemy id's load group, as the loader would hold them.
class RoomSource : public CEnemySource {
 public:
  void* FindPackage(CGameLoader*, int group) override {
    if (group == CFactoryEnemy::GetLoadGroup(EM011_ENEMY_ID)) return gFlyerPackage->bytes.data();
    if (group == CFactoryEnemy::GetLoadGroup(EM012_ENEMY_ID)) return gConstructPackage->bytes.data();
    return nullptr;
  }
};

// The real creates; only the package size, which the game's loader reports, is filled in here.
CNonPlayer* CreateFlyer(SEnemyCreateData* record, void* package) {
  auto* e = static_cast<CEm011*>(CEm011::Create(record, package));
  if (e != nullptr) e->mPackageSize = gFlyerPackage->Size();
  return e;
}
CNonPlayer* CreateConstruct(SEnemyCreateData* record, void* package) {
  auto* e = static_cast<CEm012*>(CEm012::Create(record, package));
  if (e != nullptr) e->mPackageSize = gConstructPackage->Size();
  return e;
}

// Every entry of the flyer's table starts its motion (which drops the volumes) and sets list
// entries 0 to 2 (defence and body on joints 4, 2 and 20) until released.
FlyerEnemyPackageSpec ArmouredFlyer() {
  FlyerEnemyPackageSpec spec;
  const CharProgram entry =
      CharProgram().Motion(0, 0).Volumes(0, -1, {0, 1, 2}).End(CHARTBL_FRAME_OWN, CHARTBL_END_STOP);
  spec.groups.assign(4, std::vector<CharProgram>(8, entry));
  return spec;
}

using Volumes = std::vector<std::pair<int, const FMATRIX*>>;

ConstructEnemyPackageSpec DyingConstruct() {
  ConstructEnemyPackageSpec spec;
  // Its entries set the body and the defence volume on joint 2 (list entries 0 and 1).
  std::vector<CharProgram> plain(
      8, CharProgram().Motion(0, 0).Volumes(0, -1, {0, 1}).End(CHARTBL_FRAME_OWN, CHARTBL_END_STOP));
  spec.groups = {plain, plain, plain, plain};
  spec.groups[2][1] = TriggerProgram(0, 0, 0, {1, 0, 0, 0, 0}, 2);
  spec.motionFrames = 30.0f;
  return spec;
}

class Em011Room : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(CFactoryEnemy::GetLoadGroup(EM011_ENEMY_ID), CFactoryEnemy::GetLoadGroup(EM012_ENEMY_ID));
    gFlyerPackage = &flyerPackage;
    gConstructPackage = &constructPackage;
    classes.create[EM011_CLASS_CODE] = &CreateFlyer;
    classes.create[EM012_CLASS_CODE] = &CreateConstruct;
    world.RegisterEffects({{3, 250}, {3, 253}, {3, 717}, {3, 831}, {3, 264}, {3, 718}, {3, 794}, {3, 518}});
    room.enemySets.mpSource = &source;
    EnemySetWriter writer;
    writer.Add({SetSpawn(EM011_ENEMY_ID, 0, 0, 400, 0, 2), SetSpawn(EM012_ENEMY_ID, 300, 0, 0, 0, 0),
                SetWaitCount(0, 0), SetEnd()});
    block = writer.Build();
    room.enemySets.SetData(block.data(), static_cast<uint32_t>(block.size()));
  }
  void TearDown() override {
    gFlyerPackage = nullptr;
    gConstructPackage = nullptr;
  }
  template <class T>
  T* Find() {
    for (CNonPlayer* e = room.enemySets.IterateStart(); e != nullptr; e = room.enemySets.IterateNext()) {
      if (auto* t = dynamic_cast<T*>(e)) return t;
    }
    return nullptr;
  }

  EnemyWorld world;
  rigs::Room room;
  FlyerEnemyPackage flyerPackage{ArmouredFlyer()};
  ConstructEnemyPackage constructPackage{DyingConstruct()};
  SEnemyClassTable classes{};
  EnemyClassScope scope{classes};
  RoomSource source;
  std::vector<uint8_t> block;
  // The player's body volume.
  CollisionActor player{0, {{COLLISION_ENTRY_DEFENCE, Sphere(50.0f)}}, ACTOR_KIND_PLAYER};
  // The player's blow.
  CollisionActor blade{0, {{COLLISION_ENTRY_ATTACK, Sphere(30.0f)}}, ACTOR_KIND_PLAYER};

  // The blade's record: a melee blow (hit type 0) of that damage and gauge damages.
  void Arm(float damage, float gauge1 = 0.0f, float gauge2 = 0.0f) {
    blade.status.damage = damage;
    blade.status.gauge1Damage = gauge1;
    blade.status.gauge2Damage = gauge2;
    blade.status.hitType = 0;
  }
  // Runs frames with the blade on the enemy's volume of list entry `entry`, a new swing in the
  // first; false when the enemy holds no such volume.
  // The set starts: its enemies are made in the first frame and run from the second.
  void Start() {
    ASSERT_TRUE(room.enemySets.StartSet(0, 0));
    Frame();
    Frame();
  }
  // The numbers of the enemy's active volumes with the matrices they follow, by number.
  template <class T>
  static Volumes TableVolumes(T* enemy) {
    Volumes volumes;
    for (int s = 0; s < COLLISION_MGR_SLOTS; ++s) {
      if (const CCollision* v = enemy->mCollision.GetVolume(s)) {
        volumes.emplace_back(enemy->mCollision.GetNumber(s), v->mpParentMatrix);
      }
    }
    std::sort(volumes.begin(), volumes.end());
    return volumes;
  }
  template <class T>
  bool Swing(T* enemy, int frames, int entry = 0) {
    const FMATRIX* joint = nullptr;
    for (int s = 0; s < COLLISION_MGR_SLOTS; ++s) {
      if (enemy->mCollision.GetVolume(s) != nullptr && enemy->mCollision.GetNumber(s) == entry) {
        joint = enemy->mCollision.GetVolume(s)->mpParentMatrix;
      }
    }
    if (joint == nullptr) return false;
    // A volume keeps the attack number it was set with: a new swing sets it again.
    blade.manager.ReleaseAll();
    blade.manager.NewAttackNo();
    blade.Activate(0);
    for (int f = 0; f < frames; ++f) {
      blade.Place(0, joint->m[3][0], joint->m[3][1], joint->m[3][2]);
      Frame();
    }
    return true;
  }
  // Heavy swings on the guard until it breaks and the flyer opens.
  void BreakGuard(CEm011* flyer) {
    Arm(80.0f, 100.0f, 100.0f);
    for (int n = 0; n < 60 && flyer->mForm != EM011_FORM_OPEN; ++n) ASSERT_TRUE(Swing(flyer, 5));
    ASSERT_EQ(flyer->mForm, EM011_FORM_OPEN);
  }
  void Frame() {
    room.enemySets.Move();
    room.collisionGame.BeginFrame();
    player.manager.Update(0, 1.0f);
    blade.manager.Update(0, 1.0f);
    world.Frames(1);
    room.collisionGame.EndFrame();
  }
};

TEST_F(Em011Room, SpawnedThroughTheFactoryHitsBreakTheGuardAndTheConstructScatters) {
  room.player->mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  Start();
  CEm011* flyer = Find<CEm011>();
  CEm012* construct = Find<CEm012>();
  ASSERT_NE(flyer, nullptr);
  ASSERT_NE(construct, nullptr);
  EXPECT_EQ(flyer->mId, EM011_ENEMY_ID);
  EXPECT_EQ(construct->mId, EM012_ENEMY_ID);
  EXPECT_FLOAT_EQ(flyer->mPos.z, 400.0f);

  // The player's heavy melee hits on the closed, guarding flyer: the gauge empties, the guard breaks.
  SAttackStatus blow{};
  blow.damage = 80.0f;
  blow.gauge1Damage = 100.0f;
  blow.gauge2Damage = 100.0f;
  int frames = 0;
  while (flyer->mForm != EM011_FORM_OPEN && frames < 300) {
    if (CEm011::IsGuardOn(flyer)) flyer->Damage(&blow, room.player.get(), nullptr);
    Frame();
    ++frames;
  }
  EXPECT_EQ(flyer->mForm, EM011_FORM_OPEN);
  EXPECT_FALSE(CEm011::IsGuardOn(flyer));
  float hp = 0.0f;
  flyer->GetHp(&hp);
  EXPECT_FLOAT_EQ(hp, 1300.0f) << "guarded hits do no damage";

  // From behind the construct's vitality goes; it dies and its body bones scatter.
  room.player->mPos = FVECTOR{300.0f, 0.0f, -800.0f, 1.0f};
  construct->SetYaw16(0);
  SAttackStatus kill{};
  kill.damage = 100000.0f;
  construct->Damage(&kill, room.player.get(), nullptr);
  frames = 0;
  while (construct->mSpread.GetEntryNum() == 0 && frames < 200) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(construct->mComAction, EM012_ACT_DEATH);
  EXPECT_EQ(construct->mBodyActive, 0);
  EXPECT_GT(construct->mSpread.GetEntryNum(), 0);
  for (int f = 0; f < 200 && Find<CEm012>() != nullptr; ++f) Frame();
  EXPECT_EQ(Find<CEm012>(), nullptr) << "removed after the scatter";
}

// Both classes set themselves up inside the factory, before it would list them. One whose model
// cannot be set up removes itself there: the set spawns nothing of it, so the live list neither
// holds nor counts it, and the set's wait for the room to be cleared is not held open by it.
TEST_F(Em011Room, AnEnemyWhoseModelFailsIsNeitherListedNorCounted) {
  struct Case {
    int flyerMissing, constructMissing;
    bool flyerLives, constructLives;
  } cases[] = {{1, -1, false, true}, {-1, 0, true, false}, {0, 3, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flyer item " << c.flyerMissing << ", construct item " << c.constructMissing);
    FlyerEnemyPackageSpec flyerSpec = ArmouredFlyer();
    flyerSpec.missing = c.flyerMissing;
    FlyerEnemyPackage flyer{flyerSpec};
    ConstructEnemyPackageSpec constructSpec = DyingConstruct();
    constructSpec.missing = c.constructMissing;
    ConstructEnemyPackage construct{constructSpec};
    gFlyerPackage = &flyer;
    gConstructPackage = &construct;
    room.player->mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
    AssertRecorder asserts;
    Start();
    const int lives = (c.flyerLives ? 1 : 0) + (c.constructLives ? 1 : 0);
    ASSERT_EQ(room.enemySets.GetLiveCount(), lives);
    EXPECT_EQ(Find<CEm011>() != nullptr, c.flyerLives);
    EXPECT_EQ(Find<CEm012>() != nullptr, c.constructLives);
    EXPECT_FLOAT_EQ(room.enemySets.GetPopulation(), static_cast<float>(lives));
    room.enemySets.KillAllEnemy();
    for (int f = 0; f < 4; ++f) Frame();
    EXPECT_EQ(room.enemySets.GetLiveCount(), 0);
    room.enemySets.StopSet();
  }
}

// The flyer's shot flies through the player's body volume and hurts it with its flight hit; only
// scenery or a gimmick stops it.
TEST_F(Em011Room, AShotHurtsThePlayersBodyOnItsWayWithoutStopping) {
  room.player->mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  Start();
  CEm011* flyer = Find<CEm011>();
  ASSERT_NE(flyer, nullptr);

  player.Place(0, 0.0f, 100.0f, -600.0f);
  player.Activate(0);
  const FVECTOR from{0.0f, 100.0f, 0.0f, 1.0f};
  const FVECTOR aim{0.0f, 100.0f, -1000.0f, 1.0f};
  CEm011Shl00* shot = CEm011Shl00::Create(&from, &aim);
  ASSERT_NE(shot, nullptr);
  for (int f = 0; f < 20; ++f) Frame();
  EXPECT_EQ(shot->Step(), EM011_SHOT_FLY) << "the body does not stop it";
  EXPECT_LT(shot->mPos.z, -800.0f) << "past the body";
  std::vector<const SAttackStatus*> hits;
  for (const ActorCall& call : player.actor.calls) {
    if (call.name == "Damage") hits.push_back(call.status);
  }
  ASSERT_EQ(hits.size(), 1u) << "one flight hit for its one attack number";
  EXPECT_FLOAT_EQ(hits[0]->damage, 300.0f) << "the flight hit's record (3)";
}

// The body volumes come from the flyer's character table and sit on its joints: a real blow
// meets them. While the guard is up it is guarded: the gauge drops by gauge2 x 0.2 + gauge1 x 0.8
// once for the swing, the vitality stays.
TEST_F(Em011Room, ABlowOnTheClosedFlyersBodyIsGuarded) {
  room.player->mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  Start();
  CEm011* flyer = Find<CEm011>();
  ASSERT_NE(flyer, nullptr);
  EXPECT_EQ(TableVolumes(flyer),
            (Volumes{{0, flyer->BoneMatrix(4)}, {1, flyer->BoneMatrix(2)}, {2, flyer->BoneMatrix(20)}}))
      << "the table's volumes on the joints their entries name";

  ASSERT_TRUE(CEm011::IsGuardOn(flyer));
  ASSERT_GT(flyer->mGuardMax, 20.0f);
  ASSERT_FLOAT_EQ(flyer->mGuard, flyer->mGuardMax);
  Arm(60.0f, 20.0f, 10.0f);
  ASSERT_TRUE(Swing(flyer, 3));
  EXPECT_FLOAT_EQ(flyer->mGuard, flyer->mGuardMax - 18.0f) << "one guarded hit of the swing";
  float hp = 0.0f;
  flyer->GetHp(&hp);
  EXPECT_FLOAT_EQ(hp, 1300.0f);
}

// Once the guard is broken the same volumes take the blow's damage.
TEST_F(Em011Room, ABlowOnTheOpenedFlyersBodyDamagesIt) {
  room.player->mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  Start();
  CEm011* flyer = Find<CEm011>();
  ASSERT_NE(flyer, nullptr);
  ASSERT_NO_FATAL_FAILURE(BreakGuard(flyer));
  ASSERT_FALSE(CEm011::IsGuardOn(flyer));
  float hp = 0.0f;
  flyer->GetHp(&hp);
  ASSERT_FLOAT_EQ(hp, 1300.0f) << "guarded until now";

  ASSERT_TRUE(Swing(flyer, 3)) << "the opened flyer keeps its body volumes";
  flyer->GetHp(&hp);
  EXPECT_LT(hp, 1300.0f);
  EXPECT_GT(hp, 0.0f);
}

// The flyer's damage block is also the rate table of its hit marks. A slash (attack type 0) of
// attack kind 6, which the block takes at 120, leaves kind 6's material marks (value 537, generator
// 450); kind 1, taken at 100 (not above it), and kind 4, at 80, leave none of theirs.
TEST_F(Em011Room, ABlowOfAKindTheFlyerTakesAbove100LeavesItsMaterialMarks) {
  world.RegisterEffects({{3, 387}, {3, 28}, {3, 537}, {2, 450}, {3, 535}, {2, 426}, {3, 536}, {2, 425}});
  room.player->mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  Start();
  CEm011* flyer = Find<CEm011>();
  ASSERT_NE(flyer, nullptr);
  // The guard broken first: a guarded blow leaves only the guard mark.
  ASSERT_NO_FATAL_FAILURE(BreakGuard(flyer));

  const auto made = [](int kind, int no) {
    int n = 0;
    for (const MadeEffect& e : EnemyWorld::Effects()) n += e.kind == kind && e.no == no ? 1 : 0;
    return n;
  };
  struct Case {
    uint8_t attackKind;
    bool marks;
    std::pair<int, int> first, second;
  } cases[] = {{6, true, {3, 537}, {2, 450}}, {1, false, {3, 535}, {2, 426}}, {4, false, {3, 536}, {2, 425}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "attack kind " << int{c.attackKind});
    const int firstBefore = made(c.first.first, c.first.second);
    const int secondBefore = made(c.second.first, c.second.second);
    const int tableBefore = made(3, 387);
    Arm(20.0f);
    blade.status.attackClass = c.attackKind;
    blade.status.sparkDirection = 0;
    float before = 0.0f;
    flyer->GetHp(&before);
    ASSERT_TRUE(Swing(flyer, 1));
    float after = 0.0f;
    flyer->GetHp(&after);
    ASSERT_LT(after, before) << "the blow landed";
    EXPECT_EQ(made(3, 387) - tableBefore, 1) << "the flyer's own mark of the slash";
    EXPECT_EQ(made(c.first.first, c.first.second) - firstBefore, c.marks ? 1 : 0);
    EXPECT_EQ(made(c.second.first, c.second.second) - secondBefore, c.marks ? 1 : 0);
  }
}

// The construct's body volumes come from its body table too, on its body joint 2: a real blow from
// behind hurts it, one from ahead is guarded.
TEST_F(Em011Room, TheConstructsTableVolumesTakeABlowFromBehindAndGuardOneFromAhead) {
  room.player->mPos = FVECTOR{300.0f, 0.0f, 800.0f, 1.0f};
  Start();
  CEm012* construct = Find<CEm012>();
  ASSERT_NE(construct, nullptr);
  EXPECT_EQ(TableVolumes(construct), (Volumes{{0, construct->BoneMatrix(2)}, {1, construct->BoneMatrix(2)}}));

  Arm(60.0f);
  const float full = construct->mDamageResult.hp;
  construct->SetYaw16(0);
  ASSERT_TRUE(Swing(construct, 1, 1));
  EXPECT_FLOAT_EQ(construct->mDamageResult.hp, full) << "from ahead";
  room.player->mPos = FVECTOR{300.0f, 0.0f, -800.0f, 1.0f};
  construct->SetYaw16(0);
  ASSERT_TRUE(Swing(construct, 1, 1));
  EXPECT_LT(construct->mDamageResult.hp, full) << "from behind";
}

}  // namespace
