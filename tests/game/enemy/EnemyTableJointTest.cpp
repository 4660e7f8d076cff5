// The enemies whose collision lists name their body joints bind the character table that drives
// their volumes to those joints (no model list): a table volume on a joint other than the root is
// taken and hangs on that joint's world matrix. One row per enemy, each built through its own
// package writer and set up as the game does.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "game/core/CDifficult.h"
#include "game/core/CSystemData.h"
#include "game/enemy/em000/CEm000.h"
#include "game/enemy/em000/CEm004.h"
#include "game/enemy/em005/CEm005.h"
#include "game/enemy/em005/CEm005Shl00.h"
#include "game/enemy/em006/CEm006.h"
#include "game/enemy/em008/CEm008.h"
#include "game/enemy/em010/CEm010.h"
#include "game/enemy/em013/CEm013.h"
#include "game/enemy/em014/CEm014.h"
#include "game/enemy/em016/CEm016.h"
#include "game/enemy/em017/CEm017.h"
#include "game/enemy/em023/CEm023.h"
#include "game/enemy/em026/CEm026.h"
#include "game/enemy/em028/CEm028.h"
#include "game/enemy/em029/CEm029.h"
#include "game/enemy/em030/CEm030.h"
#include "game/world/CCharTblMgr.h"
#include "game/world/CCollisionMgr.h"
#include "high/collision/CCollision.h"
#include "high/model/CModel.h"
#include "rigs/FakeRoom.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/ArcherPackage.h"
#include "rigs/BodyEnemyPackage.h"
#include "formats/CharTableWriter.h"
#include "formats/CollisionWriter.h"
#include "rigs/EffectEnv.h"
#include "rigs/Em010Package.h"
#include "rigs/Em023Package.h"
#include "rigs/Em028Package.h"
#include "rigs/Em029Package.h"
#include "rigs/Em030Package.h"
#include "rigs/EnemyRig.h"
#include "rigs/FakePlayer.h"
#include "rigs/GroupEnemyPackage.h"
#include "rigs/RoutineEnemyPackage.h"
#include "rigs/SimpleEnemyPackage.h"
#include "rigs/TwinBladePackage.h"

namespace {

using formats::CharProgram;
using formats::CharTableSpec;
using formats::ItemBytes;
using rigs::ItemOverrides;
using formats::MotionSet;

// Joint 0 is the root. The carried part below has four joints, so 3 is the highest number that
// still fits it.
constexpr uint8_t kJoint = 3;

// Every entry of every group plays motion set (0, 0) and then switches collision list entry
// `number` on for `layer` until it is released.
ItemBytes VolumeTable(uint8_t layer, uint8_t number = 0) {
  // Setup or the first move may start an entry of the enemy's own choice. With the same program in
  // all 110 entries of all three groups, any entry within them switches on the same volume, and
  // the test need not know which was picked.
  CharTableSpec table;
  const CharProgram entry =
      CharProgram().Motion(0, 0).Volumes(layer, -1, {number}).End(CHARTBL_FRAME_OWN, CHARTBL_END_STOP);
  table.groups.assign(3, std::vector<CharProgram>(110, entry));
  // The programs name motion set (0, 0), so the table must carry at least that one.
  table.motionSets = {{MotionSet{{{0, 0, 1, 0}, {1, 0, 1, 0}}, {}}}};
  return formats::WriteCharTable(table);
}

// One defence sphere on joint kJoint.
ItemBytes JointList() { return ItemBytes{COLLISION_ENTRY_DEFENCE, kJoint, 0, 0}; }
ItemBytes Sphere() { return formats::ShapeRecord(COLLISION_KIND_SPHERE, {0.0f, 0.0f, 0.0f, 1.0f, 80.0f}); }

// Table, list and shapes at these item numbers.
ItemOverrides Volumes(int table, int list, int shapes, uint8_t layer) {
  // The layer goes into the table's program alone, and callers pass the index of the table that
  // holds the collision manager: 1 for enemies checked through their second table, 0 for the rest.
  // The entry number stays 0 because the joint list has a single entry.
  return {{table, VolumeTable(layer)}, {list, JointList()}, {shapes, Sphere()}};
}

// The overrides as a writer's hook on its item list.
std::function<void(std::vector<std::optional<formats::PackageBytes>>&)> Overriding(ItemOverrides overrides) {
  // The overrides are captured by value because the package writer calls the hook later, when the
  // argument is gone.
  return [overrides](std::vector<std::optional<formats::PackageBytes>>& items) {
    rigs::ApplyItemOverrides(items, overrides);
  };
}

// Plain pointers into a work that the work lists own, valid until Clear() ends it. A null enemy
// means that it could not be made, and the test stops there.
struct Made {
  CActor* enemy = nullptr;
  CCharTblMgr* table = nullptr;  // the table that holds the collision manager
  CCollisionMgr* collision = nullptr;
};

// Builds the world that an enemy needs for its setup and keeps the package data alive behind it.
// The packages sit in deques because appending at the end leaves earlier elements where they are,
// so pointers into them stay good from row to row. Members are destroyed in reverse order,
// packages before the room and the world, so TearDown() has to end the works first.
struct TableJoint : ::testing::Test {
  rigs::EnemyWorld world;
  rigs::Room room;
  CDifficult difficult;
  std::deque<std::unique_ptr<rigs::LoadedEnemyFile>> loaded;
  std::deque<std::vector<uint8_t>> files;

  void SetUp() override {
    room.mediator.mNoShadow = 1;
    room.mediator.mpPlayer[PL_MAIN] = room.player.get();
    // The player stands well away from the enemies, which the rows place within a few hundred
    // units of the origin.
    room.player->mPos = FVECTOR{0.0f, 0.0f, 5000.0f, 1.0f};
    gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, 100);
    MissionRankRecord rank{};
    difficult.Set(&rank);
    room.world.mpDifficult = &difficult;
    // The carried state belongs to the class, not to one boss, so it is reset before and after to
    // keep tests independent.
    CEm029::ResetCarry();
  }
  void TearDown() override {
    // Works are ended while the difficulty is still set; the room's pointer to this fixture's
    // member is dropped only afterwards.
    Clear();
    room.world.mpDifficult = nullptr;
    CEm029::ResetCarry();
  }
  // Every enemy unlisted and every work ended.
  void Clear() {
    // The enemies are collected first because removing one during the walk would change the list
    // that IterateNext() is stepping through. They leave the set before their works end, so the
    // set is not left pointing at ended enemies.
    std::vector<CNonPlayer*> listed;
    for (CNonPlayer* e = room.enemySets.IterateStart(); e != nullptr; e = room.enemySets.IterateNext()) {
      listed.push_back(e);
    }
    for (CNonPlayer* e : listed) room.enemySets.RemoveEnemy(e);
    rigs::EffectEnv::EndAllWorks();
  }

  // The items arrive by value, so the overrides change this call's copy alone. The fixture owns
  // the loaded file, and the returned pointer is good for as long as the fixture lives.
  SLoadOne* Load(std::vector<ItemBytes> items, const ItemOverrides& overrides) {
    rigs::ApplyItemOverrides(items, overrides);
    loaded.push_back(std::make_unique<rigs::LoadedEnemyFile>(formats::PackageOfItems(items), 0));
    return loaded.back()->get();
  }
  // The simple enemies and the three-model family: created from the loaded package, then set up.
  template <class T>
  Made SetUpBody(CNonPlayer* made) {
    auto* e = static_cast<T*>(made);
    // A failed creation is passed on as an empty Made, which the test reports under the row's
    // name.
    if (e == nullptr) return {};
    e->Setup();
    return {e, &e->mTable[1], &e->mCollision};
  }
  // The rest set themselves up in their first move (those that keep their package's size, told it).
  template <class T>
  static T* Moved(T* e) {
    // Joints, tables and collision are ready only after this move, so callers take their addresses
    // from the returned enemy.
    if (e != nullptr) e->Move();
    return e;
  }
  template <class T>
  static T* Moved(T* e, uint32_t size) {
    // The size has to be in place before the first move, since that move is the one that reads the
    // package.
    if (e != nullptr) e->mPackageSize = size;
    return Moved(e);
  }
};

// The boss's own packages: created, then set up by its first frame (the cart by its own, in the
// same pass).
CEm029* Em029Boss(TableJoint& t, const ItemOverrides& overrides);

// The defaults fit the one-entry joint list; a row that uses the enemy's own list has to give both
// values itself.
struct Case {
  const char* name;
  std::function<Made(TableJoint&)> make;
  int joint = kJoint;  // the joint the volume's list entry names
  uint8_t number = 0;  // that entry
};

// classKind chooses the class and the item layout, and id goes into the creation record; the two
// differ, as in kind 4 with id 16.
Made SimpleEnemy(TableJoint& t, int classKind, int id) {
  SEnemyCreateData r = rigs::EnemyRecord(id, 100.0f, 0.0f, 50.0f);
  SLoadOne* load = t.Load(formats::SimpleEnemyItems(classKind), Volumes(38, 39, 40, 1));
  return t.SetUpBody<CEm000>(CEm000::CreateFrom(classKind, &r, load));
}

// The flyer and the grabber share their package's layout.
static_assert(static_cast<int>(EM014_ITEM_TABLE) == static_cast<int>(EM016_ITEM_TABLE) &&
              static_cast<int>(EM014_ITEM_COLLISION) == static_cast<int>(EM016_ITEM_COLLISION) &&
              static_cast<int>(EM014_ITEM_SHAPES) == static_cast<int>(EM016_ITEM_SHAPES));
// Covers both enemies that share the layout asserted above. The joint count and the item count
// differ between them, so the callers pass these in.
template <class T>
Made Routine(TableJoint& t, int id, int joints, int items) {
  SEnemyCreateData r = rigs::EnemyRecord(id, 0.0f, 0.0f, 500.0f);
  const ItemOverrides volumes = Volumes(EM014_ITEM_TABLE, EM014_ITEM_COLLISION, EM014_ITEM_SHAPES, 0);
  // The bytes are stored in the fixture before the enemy is created from them, so that they
  // outlast it.
  auto& p = t.files.emplace_back(rigs::RoutineEnemyPackage(joints, -1, items, 10.0f, 32, false, volumes).bytes);
  auto* e = TableJoint::Moved(static_cast<T*>(T::Create(&r, p.data())), static_cast<uint32_t>(p.size()));
  return e != nullptr ? Made{e, &e->mCharTbl, &e->mCollision} : Made{};
}

// No enemy is built here. Each lambda runs inside the test loop, when the fixture's world and room
// are ready, and each row names the table and collision members of its own class.
const Case kCases[] = {
    {"CEm000", [](TableJoint& t) { return SimpleEnemy(t, 0, 0); }},
    {"CEm004", [](TableJoint& t) { return SimpleEnemy(t, 4, 16); }},
    // The spawner's carried part, on its own four joints.
    {"CEm005Shl00",
     [](TableJoint& t) {
       SEnemyCreateData r = rigs::EnemyRecord(20, 0.0f, 0.0f, 300.0f);
       SLoadOne* load = t.Load(rigs::BodyEnemyItems(5), Volumes(38, 39, 40, 0));
       auto* spawner = static_cast<CEm005*>(CEm005::CreateFrom(&r, load));
       if (spawner == nullptr) return Made{};
       // The carried part is asked for after the spawner's setup. The row then returns the part in
       // place of the spawner, so the joints and volumes checked are the part's own.
       spawner->Setup();
       CEm005Shl00* part = spawner->Carried();
       return part != nullptr ? Made{part, &part->mTable, &part->mCollision} : Made{};
     }},
    {"CEm006",
     [](TableJoint& t) {
       SEnemyCreateData r = rigs::EnemyRecord(24, 100.0f, 0.0f, 50.0f);
       SLoadOne* load = t.Load(rigs::BodyEnemyItems(6), Volumes(38, 39, 40, 1));
       return t.SetUpBody<CEm006>(CEm006::CreateFrom(&r, load));
     }},
    {"CEm008",
     [](TableJoint& t) {
       SEnemyCreateData r = rigs::EnemyRecord(26, 0.0f, 0.0f, 400.0f);
       SLoadOne* load = t.Load(rigs::BossItems(), Volumes(21, 22, 23, 1));
       return t.SetUpBody<CEm008>(CEm008::CreateFrom(&r, load));
     }},
    {"CEm010",
     [](TableJoint& t) {
       SEnemyCreateData r = rigs::EnemyRecord(EM010_ENEMY_ID);
       rigs::Em010PackageSpec spec;
       spec.mutate = Overriding(Volumes(EM010_ITEM_TABLE, EM010_ITEM_COLLISION, EM010_ITEM_SHAPES, 0));
       auto& p = t.files.emplace_back(rigs::Em010Package(spec).bytes);
       // This creator is told the size directly, so the plain Moved() is enough.
       auto* made = static_cast<CEm010*>(CEm010::CreateSized(&r, p.data(), static_cast<uint32_t>(p.size())));
       auto* e = TableJoint::Moved(made);
       return e != nullptr ? Made{e, &e->mTblA, &e->mCollision} : Made{};
     }},
    {"CEm013",
     [](TableJoint& t) {
       SEnemyCreateData r = rigs::EnemyRecord(EM013_ENEMY_ID);
       test::ArcherPackageSpec spec;
       spec.overrides = Volumes(EM013_ITEM_TABLE, EM013_ITEM_COLLISION, EM013_ITEM_SHAPES, 1);
       auto& p = t.files.emplace_back(test::ArcherPackage(spec).bytes);
       auto* e = TableJoint::Moved(static_cast<CEm013*>(CEm013::Create(&r, p.data())), static_cast<uint32_t>(p.size()));
       return e != nullptr ? Made{e, &e->mTbl[1], &e->mCollision} : Made{};
     }},
    {"CEm014", [](TableJoint& t) { return Routine<CEm014>(t, EM014_ENEMY_ID, EM014_BONES, 9); }},
    {"CEm016", [](TableJoint& t) { return Routine<CEm016>(t, EM016_ENEMY_ID, EM016_BONES, EM016_ITEMS); }},
    {"CEm017",
     [](TableJoint& t) {
       SEnemyCreateData r = rigs::EnemyRecord(35, 0.0f, 0.0f, 500.0f);
       rigs::GroupEnemySpec spec;
       // Four blocks of five items start at 2, 7, 12 and 17, and each holds its table, list and
       // shapes at +2, +3 and +4: items 4, 5, 6, then 9, 10, 11 and so on. All four get the
       // volume, and as no item number repeats, merge() drops nothing.
       for (int base = 2; base < 22; base += 5) spec.overrides.merge(Volumes(base + 2, base + 3, base + 4, 0));
       auto& p = t.files.emplace_back(rigs::GroupEnemyFile(spec));
       auto* e = static_cast<CEm017*>(CEm017::Create(&r, p.data()));
       if (e == nullptr) return Made{};
       // Id, class, position and the place in the enemy set are filled in by hand, before the
       // first move that sets the enemy up. Clear() takes it out of the set again.
       e->mId = 35;
       e->mClass = 35 - 18;
       e->mPos = r.Pos;
       t.room.enemySets.AddEnemy(e);
       TableJoint::Moved(e, static_cast<uint32_t>(p.size()));
       return Made{e, &e->mCharTbl, &e->mCollision};
     }},
    // The head's list is its own (both spheres on the root): its table's push sphere, entry 1.
    {"CEm023",
     [](TableJoint& t) {
       rigs::Em023PackageSpec spec;
       // Only the table is replaced, and it switches on entry 1 of the enemy's own list. The row
       // therefore ends with joint 0 and number 1 in place of the defaults.
       spec.overrides = {{EM023_ITEM_TABLE, VolumeTable(0, 1)}};
       auto& p = t.files.emplace_back(rigs::Em023Package(spec).bytes);
       SEnemyCreateData r = rigs::EnemyRecord(EM023_ENEMY_ID);
       auto* e = TableJoint::Moved(CEm023::CreateSized(&r, p.data(), static_cast<uint32_t>(p.size())));
       return e != nullptr ? Made{e, &e->mCharTbl, &e->mCollision2} : Made{};
     },
     0, 1},
    {"CEm026",
     [](TableJoint& t) {
       SEnemyCreateData r = rigs::EnemyRecord(46, 0.0f, 0.0f, 0.0f);
       ItemOverrides volumes = Volumes(12, 14, 15, 0);
       // Item 13 gets the same table as item 12, so both tables name an entry that the replaced
       // list really has.
       volumes[13] = volumes[12];
       SLoadOne* load = t.Load(rigs::TwinBladeItems({}), volumes);
       auto* e = TableJoint::Moved(static_cast<CEm026*>(CEm026::CreateFrom(&r, load, nullptr, 16, 2, 0)));
       return e != nullptr ? Made{e, &e->mCharTbl[0], &e->mCollision} : Made{};
     }},
    {"CEm028",
     [](TableJoint& t) {
       SEnemyCreateData r = rigs::EnemyRecord(EM028_ENEMY_ID);
       auto& p = t.files.emplace_back(
           rigs::Em028Package({24, 24, 15, 12}, 10.0f, {}, true, {},
                              Volumes(EM028_ITEM_TABLE, EM028_ITEM_COLLISION, EM028_ITEM_SHAPES, 0))
               .bytes);
       auto* made = static_cast<CEm028*>(CEm028::CreateSized(&r, p.data(), static_cast<uint32_t>(p.size())));
       auto* e = TableJoint::Moved(made);
       return e != nullptr ? Made{e, &e->mTable[0], &e->mCollision} : Made{};
     }},
    {"CEm030",
     [](TableJoint& t) {
       SEnemyCreateData r = rigs::EnemyRecord(EM030_ENEMY_ID);
       rigs::Em030PackageSpec spec;
       spec.mutate = Overriding(Volumes(EM030_ITEM_BODY_TABLE, EM030_ITEM_COLLISION, EM030_ITEM_SHAPES, 0));
       auto& p = t.files.emplace_back(rigs::Em030Package(spec).bytes);
       auto* e = TableJoint::Moved(static_cast<CEm030*>(CEm030::Create(&r, p.data())), static_cast<uint32_t>(p.size()));
       return e != nullptr ? Made{e, &e->mBodyTable[0], &e->mCollision} : Made{};
     }},
    {"CEm029",
     [](TableJoint& t) {
       CEm029* e = Em029Boss(t, Volumes(EM029_ITEM_TABLE, EM029_ITEM_COLLISION, EM029_ITEM_SHAPES, 0));
       return e != nullptr ? Made{e, &e->mCharTbl[0], &e->mCollision} : Made{};
     }},
    {"CEm029Cart",
     [](TableJoint& t) {
       CEm029* boss =
           Em029Boss(t, Volumes(EM029_ITEM_CART_TABLE, EM029_ITEM_CART_COLLISION, EM029_ITEM_CART_SHAPES, 0));
       if (boss == nullptr || boss->Cart() == nullptr) return Made{};
       // The cart is an actor with joints of its own, so the boss serves only to reach it, and the
       // overrides go to the cart's items.
       CEm029Cart* cart = boss->Cart();
       return Made{cart, &cart->mCharTbl[0], &cart->mCollision};
     }},
};

CEm029* Em029Boss(TableJoint& t, const ItemOverrides& overrides) {
  SEnemyCreateData r = rigs::EnemyRecord(EM029_ENEMY_ID, 100.0f, 20.0f, 300.0f);
  rigs::Em029PackageSpec spec;
  spec.overrides = overrides;
  auto& p = t.files.emplace_back(rigs::Em029Package(spec).bytes);
  auto* boss = static_cast<CEm029*>(CEm029::Create(&r, p.data()));
  if (boss == nullptr) return nullptr;
  // Written before the frame below, in which the boss sets itself up. A whole frame is run in
  // place of a single Move() so that the cart gets its first pass too.
  boss->mPackageSize = static_cast<uint32_t>(p.size());
  t.world.Frames(1);
  // A boss that ended itself during setup counts as not made.
  return boss->IsGone() ? nullptr : boss;
}

TEST_F(TableJoint, ATableVolumeOnAJointOtherThanTheRootIsTakenAndHangsOnThatJoint) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Made made = c.make(*this);
    ASSERT_NE(made.enemy, nullptr);
    ASSERT_FALSE(made.enemy->IsGone()) << "set up";
    // The joint is looked up after setup, when the model's bones exist, and its matrix pointer is
    // what the volume has to share.
    const CBone* joint = made.enemy->GetJointWork(c.joint);
    ASSERT_TRUE(joint != nullptr && joint->mpWorld != nullptr);

    // Recording starts after the setup, so just the reports raised by starting the table and
    // placing its volume are judged.
    AssertRecorder asserts;
    ASSERT_TRUE(made.table->SetTable(0, 0));
    const CCollision* volume = nullptr;
    // The slot a volume lands in is not fixed, so all slots are searched for the one made from the
    // row's list entry.
    for (int s = 0; s < COLLISION_MGR_SLOTS; ++s) {
      if (made.collision->GetVolume(s) != nullptr && made.collision->GetNumber(s) == c.number) {
        volume = made.collision->GetVolume(s);
      }
    }
    EXPECT_NE(volume, nullptr) << "the table's volume is taken";
    if (volume != nullptr) {
      // Addresses are compared, not matrix values: two joints could happen to stand in the same
      // place, but a volume follows its joint only if it points at that joint's matrix.
      EXPECT_EQ(volume->mpParentMatrix, joint->mpWorld) << "on the joint its entry names";
    }
    EXPECT_FALSE(asserts.From("game/CCollisionMgr") || asserts.From("game/CCharTblMgr")) << "nothing refused";
    // Ends this row's works so that the next enemy starts in an empty world. When an ASSERT leaves
    // the loop early, TearDown() does the same.
    Clear();
  }
}

}  // namespace
