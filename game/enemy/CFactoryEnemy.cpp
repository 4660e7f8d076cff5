// The enemy factory: the enemy table (class code and load group by enemy id) and the create of
// the class of a code, with the identity stamp, the registration and the placing.
#include "game/enemy/CFactoryEnemy.h"

#include "game/core/CGameMediator.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CNonPlayer.h"
#include "game/enemy/em000/CEm000.h"
#include "game/enemy/em000/CEm001.h"
#include "game/enemy/em000/CEm002.h"
#include "game/enemy/em000/CEm003.h"
#include "game/enemy/em000/CEm004.h"
#include "game/enemy/em005/CEm005.h"
#include "game/enemy/em006/CEm006.h"
#include "game/enemy/em007/CEm007.h"
#include "game/enemy/em008/CEm008.h"
#include "game/enemy/em010/CEm010.h"
#include "game/enemy/em011/CEm011.h"
#include "game/enemy/em012/CEm012.h"
#include "game/enemy/em013/CEm013.h"
#include "game/enemy/em014/CEm014.h"
#include "game/enemy/em016/CEm016.h"
#include "game/enemy/em017/CEm017.h"
#include "game/enemy/em017/CEm021.h"
#include "game/enemy/em023/CEm023.h"
#include "game/enemy/em025/CEm025.h"
#include "game/enemy/em026/CEm026.h"
#include "game/enemy/em026/CEm027.h"
#include "game/enemy/em028/CEm028.h"
#include "game/enemy/em029/CEm029.h"
#include "game/enemy/em030/CEm030.h"
#include "game/enemy/em031/CEm031.h"
#include "game/enemy/em032/CEm032.h"
#include "game/enemy/em033/CEm033.h"
#include "game/enemy/em034/CEm034.h"
#include "game/enemy/em035/CEm035.h"
#include "game/enemy/em037/CEm037.h"

namespace {

struct SEnemyTableEntry {
  int8_t classCode;
  uint8_t loadGroup;
};

// Up to id 23 four consecutive ids share one class, so id 22 gives code 5 with group 0. From id 24
// the code is the id less 18: id 45 gives 27 and id 58 gives 40. Ids 59 to 61 fall back to code 0,
// and id 63 gets code 45, for which the game's class table has no create function.
constexpr SEnemyTableEntry MakeEntry(int id) {
  // Ids 24 to 58 each have a group of their own or share one.
  constexpr uint8_t kGroupFrom24[35] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 12, 12, 12, 13, 13, 14,
                                        15, 16, 17, 18, 18, 18, 18, 19, 20, 21, 22, 23, 24, 25, 12, 20, 26};
  if (id <= 23) return {static_cast<int8_t>(id / 4), 0};
  if (id <= 58) return {static_cast<int8_t>(id - 18), kGroupFrom24[id - 24]};
  if (id <= 61) return {0, 0};
  if (id == 62) return {44, 27};
  return {45, 0};
}

// Filled at compile time with one entry per id, so the lookups below only need the id to be in
// range.
constexpr auto kEnemyTable = [] {
  struct {
    SEnemyTableEntry entry[ENEMY_ID_COUNT];
  } table{};
  for (int id = 0; id < ENEMY_ID_COUNT; ++id) table.entry[id] = MakeEntry(id);
  return table;
}();

// The value initialisation leaves each code not assigned here null, and Create answers null for
// it. Codes 27 to 30 are null in create too, but the two pair functions serve them. A class whose
// create takes an extra argument is wrapped to fit the common signature, as for code 39.
constexpr SEnemyClassTable MakeGameClasses() {
  SEnemyClassTable t{};
  t.create[0] = CEm000::Create;
  t.create[1] = CEm001::Create;
  t.create[2] = CEm002::Create;
  t.create[3] = CEm003::Create;
  t.create[4] = CEm004::Create;
  t.create[5] = CEm005::Create;
  t.create[6] = CEm006::Create;
  t.create[7] = CEm007::Create;
  t.create[8] = CEm008::Create;
  t.create[10] = CEm010::Create;
  t.create[11] = CEm011::Create;
  t.create[12] = CEm012::Create;
  t.create[13] = CEm013::Create;
  t.create[14] = CEm014::Create;
  t.create[16] = CEm016::Create;
  for (int code = 17; code <= 20; ++code) t.create[code] = CEm017::Create;
  t.create[21] = t.create[22] = CEm021::Create;
  t.create[23] = CEm023::Create;
  t.create[25] = CEm025::Create;
  t.create[31] = CEm028::Create;
  t.create[32] = CEm029::Create;
  t.create[33] = CEm030::Create;
  t.create[34] = CEm031::Create;
  t.create[35] = CEm032::Create;
  t.create[36] = CEm033::Create;
  t.create[37] = CEm034::Create;
  t.create[39] = [](SEnemyCreateData* r, void* p) { return CEm029Cart::Create(r, p, 0); };
  t.create[40] = CEm035::Create;
  t.create[44] = CEm037::Create;
  t.createPairController = CEm027::Create;
  t.createPairPart = CEm026::Create;
  return t;
}

const SEnemyClassTable kGameClasses = MakeGameClasses();
const SEnemyClassTable* gpClasses = &kGameClasses;

// Create calls this before Register, so the control is handed an enemy that already carries its id
// and class.
void Stamp(CNonPlayer* enemy, int id, int code) {
  enemy->mOwner = 255;
  enemy->mKind = ACTOR_KIND_ENEMY;
  enemy->mId = static_cast<uint8_t>(id);
  enemy->mClass = static_cast<uint8_t>(code);
}

// Without a mediator or a control the enemy is still made and returned; it is just not listed.
void Register(CNonPlayer* enemy) {
  CGameMediator* context = GetGameMediator();
  if (context != nullptr && context->mpEnemySetCtrl != nullptr) context->mpEnemySetCtrl->AddEnemy(enemy);
}

}  // namespace

int CFactoryEnemy::GetLoadGroup(int enemyId) {
  if (enemyId < 0 || enemyId >= ENEMY_ID_COUNT) return -1;
  return kEnemyTable.entry[enemyId].loadGroup;
}

int CFactoryEnemy::GetClassCode(int enemyId) {
  if (enemyId < 0 || enemyId >= ENEMY_ID_COUNT) return -1;
  return kEnemyTable.entry[enemyId].classCode;
}

// Keeps the pointer, not a copy, so the table must outlive its use. Null is swapped for the game's
// table, which lets Create use gpClasses without a test. Passing the answer back restores the
// earlier table.
const SEnemyClassTable* CFactoryEnemy::SetClassTable(const SEnemyClassTable* table) {
  const SEnemyClassTable* before = gpClasses;
  gpClasses = table != nullptr ? table : &kGameClasses;
  return before;
}

CNonPlayer* CFactoryEnemy::Create(SEnemyCreateData* record, void* package) {
  if (record == nullptr) return nullptr;
  // An id outside the table names no class: nothing is made or registered.
  const int id = record->EnemyID;
  const int code = GetClassCode(id);
  if (code < 0 || code >= ENEMY_CLASS_COUNT) return nullptr;
  const SEnemyClassTable& classes = *gpClasses;

  if (code == ENEMY_CLASS_PAIR) {
    if (classes.createPairController == nullptr) return nullptr;
    CEm027* controller = classes.createPairController(record, package, 0);
    if (controller == nullptr) return nullptr;
    Stamp(controller, id, code);
    controller->mMemberNum = controller->mLiveNum = 2;
    CNonPlayer* last = controller;
    for (int i = 0; i < 2; ++i) {
      // Part 0 150 to the negative x side, part 1 where the record stood: the record ends as it came.
      record->Pos.x += i == 0 ? -150.0f : 150.0f;
      CNonPlayer* part =
          classes.createPairPart != nullptr ? classes.createPairPart(record, package, controller, i, i, i + 1) : nullptr;
      if (part == nullptr) continue;
      Stamp(part, ENEMY_ID_PAIR_PART, ENEMY_CLASS_PAIR_PART);
      Register(part);
      controller->mMember[i] = part;
      last = part;
    }
    // Places and returns the last part made, or the controller when there was none. Only the parts
    // are registered here, not the controller.
    last->SetPos(&record->Pos);
    return last;
  }

  CNonPlayer* enemy = nullptr;
  int stampId = id;
  int stampCode = code;
  // A part standing alone: code 29 passes a null controller and variant 1. It is stamped as the
  // common pair part, not with the id and code of the record.
  if (code >= 28 && code <= 30) {
    if (classes.createPairPart != nullptr) enemy = classes.createPairPart(record, package, nullptr, 16, 2, code - 28);
    stampId = ENEMY_ID_PAIR_PART;
    stampCode = ENEMY_CLASS_PAIR_PART;
  } else if (classes.create[code] != nullptr) {
    enemy = classes.create[code](record, package);
  }
  if (enemy == nullptr) return nullptr;
  if (code == 11 || code == 12) {
    enemy->Setup();
    // A set-up that could not build the enemy has already asked for its removal (its kill request
    // found it unlisted): listing it now would leave the list holding it after it is gone.
    if (enemy->IsGone()) return nullptr;
  }
  Stamp(enemy, stampId, stampCode);
  Register(enemy);
  // Codes 0 to 8 are set up only once stamped and listed, unlike 11 and 12 above. The placing
  // comes after either set-up, so the record's position is the one that stands.
  if (code <= 8) enemy->Setup();
  enemy->SetPos(&record->Pos);
  return enemy;
}
