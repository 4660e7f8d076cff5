/*
 * Runs CFactoryEnemy against a substitute class table whose creates only record what they were
 * asked for, then checks which class an id reaches and how the result is stamped, placed and
 * registered. A call goes from Create through the table into Take, which notes the request in
 * gMade and the new enemy in gPool. The creates capture nothing, so these records are globals
 * shared by all tests. SetUp empties them, and the loops over ids call it again before each case.
 */
#include "game/enemy/CFactoryEnemy.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "game/enemy/em026/CEm027.h"
#include "rigs/FakeRoom.h"
#include "rigs/EnemyRig.h"
#include "rigs/TestEnemy.h"

namespace {

// What the swapped class table made: each create makes an enemy work in the enemy list (a pair
// controller holds its parts as linked works), remembers its class code (or pair arguments) and
// the record's x, and places the enemy there.
struct Made {
  // The class code, or -1 for a part made through createPairPart.
  int code;
  float x;
  CEm027* controller;
  // The three numbers passed to createPairPart, in order; an ordinary create leaves them 0.
  int a, b, c;
};
std::vector<Made> gMade;
int gSetups = 0;

class Enemy : public rigs::TestEnemy {
 public:
  void Setup() override { ++gSetups; }
};
std::vector<Enemy*> gPool;  // the enemies made, in order

class PairController : public CEm027 {
 public:
  void Move() override {}
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override {}
};
// One instance serves every pair, so SetUp has to clear its member links and counters or a pair
// would start from the last one's.
PairController gController;
bool gControllerFails = false;

CNonPlayer* Take(const SEnemyCreateData* record, Made made) {
  // Read now and not later from the record: the factory moves the record's position between the
  // two parts of a pair and puts it back afterwards.
  made.x = record->Pos.x;
  gMade.push_back(made);
  Enemy* e = CWork::Create<Enemy>(ENEMY_WORK_LIST, 0);
  if (e == nullptr) return nullptr;
  gPool.push_back(e);
  e->mPos = record->Pos;
  return e;
}

// A create gets no class code as an argument, so the code is part of the function itself: entry 5
// holds CreateCode<5>, which records 5.
template <int Code>
CNonPlayer* CreateCode(SEnemyCreateData* record, void*) {
  return Take(record, Made{Code, 0.0f, nullptr, 0, 0, 0});
}

// The game's table with every class replaced by a recording create; codes without a class stay
// without.
template <int... Codes>
SEnemyClassTable TableOf(std::integer_sequence<int, Codes...>) {
  // The table in force can only be read here by swapping it out, so it goes straight back in on
  // the next line.
  const SEnemyClassTable* game = CFactoryEnemy::SetClassTable(nullptr);
  CFactoryEnemy::SetClassTable(game);
  SEnemyClassTable t{};
  ((t.create[Codes] = game->create[Codes] != nullptr ? &CreateCode<Codes> : nullptr), ...);
  t.createPairController = [](SEnemyCreateData*, void*, int) -> CEm027* {
    return gControllerFails ? nullptr : &gController;
  };
  t.createPairPart = [](SEnemyCreateData* record, void*, CEm027* controller, int a, int b, int c) {
    return Take(record, Made{-1, 0.0f, controller, a, b, c});
  };
  return t;
}

class CFactoryEnemyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gMade.clear();
    gSetups = 0;
    gControllerFails = false;
    gController.mMemberNum = gController.mLiveNum = 0;
    gController.mMember[0].Clear();
    gController.mMember[1].Clear();
    // Needed here as well as in TearDown, because a test that calls SetUp again still holds the
    // enemies of its previous case.
    Release();
  }
  void TearDown() override { Release(); }
  // The enemies made go, before the room that lists them.
  void Release() {
    for (Enemy* e : gPool) {
      // Leaves the room's list before the work is killed, so the list does not keep a pointer to
      // an ended enemy.
      room.enemySets.RemoveEnemy(e);
      e->Kill();
    }
    gPool.clear();
  }
  CNonPlayer* Create(int id, float x = 500.0f) {
    // Kept in the fixture so that a test can look at the record after the call.
    record = rigs::EnemyRecord(id, x, 0.0f, 0.0f);
    return CFactoryEnemy().Create(&record, nullptr);
  }

  rigs::EnemyWorld world;  // the work lists and the memory the enemies are made in
  rigs::Room room;
  // Must stay above scope, which is built from it; members are built in the order they are
  // declared.
  SEnemyClassTable table = TableOf(std::make_integer_sequence<int, ENEMY_CLASS_COUNT>{});
  rigs::EnemyClassScope scope{table};
  SEnemyCreateData record{};
};

TEST_F(CFactoryEnemyTest, IdsReachTheirClassStampedRegisteredAndPlaced) {
  const struct {
    int id, code;
    // True where Setup has already run when Create returns, false where the factory leaves it
    // uncalled.
    bool setupAtOnce;
  } cases[] = {{0, 0, true},    {5, 1, true},    {10, 2, true},   {15, 3, true},  {16, 4, true},
               {20, 5, true},   {23, 5, true},   {24, 6, true},   {26, 8, true},  {28, 10, false},
               {29, 11, true},  {31, 13, false}, {35, 17, false}, {38, 20, false}, {40, 22, false},
               {57, 39, false}, {58, 40, false}, {59, 0, true},   {61, 0, true},  {62, 44, false}};
  for (const auto& c : cases) {
    SetUp();
    const int liveBefore = room.enemySets.GetLiveCount();
    CNonPlayer* enemy = Create(c.id);
    ASSERT_NE(enemy, nullptr) << c.id;
    ASSERT_EQ(gMade.size(), 1u);
    EXPECT_EQ(gMade[0].code, c.code) << c.id;
    EXPECT_EQ(enemy->mId, c.id);
    EXPECT_EQ(enemy->mClass, c.code);
    EXPECT_EQ(enemy->mKind, ACTOR_KIND_ENEMY);
    EXPECT_EQ(enemy->mOwner, 255);
    EXPECT_EQ(room.enemySets.GetLiveCount(), liveBefore + 1) << c.id;
    room.enemySets.RemoveEnemy(enemy);
    EXPECT_EQ(gSetups, c.setupAtOnce ? 1 : 0) << c.id;
    EXPECT_EQ(enemy->mPos.x, 500.0f);
  }
}

TEST_F(CFactoryEnemyTest, IdsWithoutClassAndOutsideTheTableMakeNothing) {
  // Id 44 makes nothing when asked for directly, although 46 to 48 are stamped 44. Id 63 still has
  // a load group, while 64 is the first past the end.
  for (const int id : {27, 33, 42, 44, 56, 63, -1, -128, 64, 127}) {
    EXPECT_EQ(Create(id), nullptr) << id;
  }
  EXPECT_TRUE(gMade.empty());
  EXPECT_EQ(room.enemySets.GetLiveCount(), 0) << "nothing registered";
}

TEST_F(CFactoryEnemyTest, SingleCEm026VariantsReadAsId44) {
  for (const int id : {46, 47, 48}) {
    SetUp();
    CNonPlayer* enemy = Create(id);
    ASSERT_NE(enemy, nullptr) << id;
    EXPECT_EQ(enemy->mId, 44);
    EXPECT_EQ(enemy->mClass, 26);
    ASSERT_EQ(gMade.size(), 1u);
    EXPECT_EQ(gMade[0].controller, nullptr);
    EXPECT_EQ(gMade[0].a, 16);
    EXPECT_EQ(gMade[0].b, 2);
    // Id 46 gives variant 0, 47 gives 1 and 48 gives 2.
    EXPECT_EQ(gMade[0].c, id - 46) << "variant";
  }
}

TEST_F(CFactoryEnemyTest, APairIsAControllerAndTwoRegisteredParts) {
  CNonPlayer* last = Create(45, 500.0f);
  ASSERT_EQ(gMade.size(), 2u);
  EXPECT_EQ(gMade[0].x, 350.0f) << "part 0 150 to the negative side";
  EXPECT_EQ(gMade[1].x, 500.0f) << "part 1 where the record stood";
  EXPECT_EQ(record.Pos.x, 500.0f) << "the record ends as it came";
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(gMade[i].controller, &gController);
    EXPECT_EQ(gMade[i].a, i);
    EXPECT_EQ(gMade[i].b, i);
    EXPECT_EQ(gMade[i].c, i + 1);
    ASSERT_EQ(gPool.size(), 2u);
    EXPECT_EQ(gController.mMember[i].GetLinked(), gPool[i]);
    EXPECT_EQ(gPool[i]->mId, 44);
    EXPECT_EQ(gPool[i]->mClass, 26);
  }
  EXPECT_EQ(gController.mId, 45);
  EXPECT_EQ(gController.mClass, 27);
  EXPECT_EQ(gController.mMemberNum, 2);
  EXPECT_EQ(gController.mLiveNum, 2);
  // Create returns the second part, neither the first nor the controller.
  EXPECT_EQ(last, gPool[1]);
  EXPECT_EQ(room.enemySets.GetLiveCount(), 2) << "the parts, not the controller";

  SetUp();
  // Set after SetUp, which puts the flag back to false.
  gControllerFails = true;
  EXPECT_EQ(Create(45), nullptr);
  EXPECT_TRUE(gMade.empty()) << "no controller: no parts";
}

TEST(CFactoryEnemyTable, LoadGroupsById) {
  const struct {
    // Groups do not follow the id order: 35, 38 and 56 share group 12, and 57 goes back to the 20
    // of id 50. Ids outside 0 to 63 give -1.
    int id, group;
  } cases[] = {{0, 0},   {23, 0},  {24, 1},  {35, 12}, {38, 12}, {39, 13}, {40, 13}, {41, 14}, {46, 18},
               {49, 19}, {50, 20}, {55, 25}, {56, 12}, {57, 20}, {58, 26}, {59, 0},  {62, 27}, {63, 0},
               {-1, -1}, {64, -1}};
  for (const auto& c : cases) EXPECT_EQ(CFactoryEnemy::GetLoadGroup(c.id), c.group) << c.id;
}

}  // namespace
