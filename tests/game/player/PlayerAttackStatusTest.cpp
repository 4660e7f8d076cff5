// The characters' attack-status rows: the [player-attack] lines of the game tables read or refused,
// and in a room without them each of the four character types, made by the player factory from a
// mounted main package, starting the first attack of its own table from the pad: the blow takes
// vitality from a simple enemy by the standard rows, and so does one of the last character's
// summoned swords.
#include "game/player/PlayerAttackStatus.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/chara/kesrin/CPlKesrin.h"
#include "game/chara/newkesrin/CPl021Shl01.h"
#include "game/chara/newkesrin/CPlNewKesrin.h"
#include "game/chara/tavre/CPlTavre.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/CSystemData.h"
#include "game/core/GameTables.h"
#include "game/enemy/em000/CEm000.h"
#include "game/player/CLockOnTarget.h"
#include "high/work/CLoad.h"
#include "high/work/CWorkMove.h"
#include "high/work/CWorkRate.h"
#include "low/KernelCConfigData.h"
#include "low/LittleEndian.h"
#include "low/Vu0.h"
#include "rigs/FakeRoom.h"
#include "tests/game/player/PlayerFixture.h"
#include "formats/PackageWriter.h"
#include "formats/CollisionWriter.h"
#include "formats/DemoPackageWriter.h"
#include "rigs/EffectEnv.h"
#include "rigs/EnemyRig.h"
#include "tests/support/GamePack.h"
#include "formats/ModelWriter.h"
#include "formats/MotionWriter.h"
#include "formats/PackWriter.h"
#include "tests/support/PlayerLoad.h"
#include "rigs/ScriptedPad.h"
#include "rigs/SimpleEnemyPackage.h"
#include "rigs/TempInstall.h"
#include "win32/WinAfs.h"

namespace {

// ---- The section's lines ----

class PlayerAttackTablesTest : public ::testing::Test {
 protected:
  void Use(const std::string& text) {
    install_.WriteText("data2/gametables.txt", text);
    GameTablesReset();
  }
  void TearDown() override { GameTablesReset(); }

  rigs::TempInstall install_;
};

// The fields after type, bank and row: a record dealing `damage`.
std::string Fields(int damage) {
  return " 1 2 1 " + std::to_string(damage) + " 5 3 45 4 2 7 6 11 12 2 1 65539 8 1 6 3";
}

TEST_F(PlayerAttackTablesTest, ALineGivesEveryFieldOfItsRowInRecordOrder) {
  Use("[player-attack]\n2 -1 9" + Fields(40) + "\n");
  const SAttackStatus& r = PlayerAttackStatus(2, 0)[9];
  EXPECT_EQ(r.enemyReaction, 1);
  EXPECT_EQ(r.attackClass, 2);
  EXPECT_EQ(r.hitType, 1);
  EXPECT_EQ(r.damage, 40.0f);
  EXPECT_EQ(r.critical, 5.0f);
  EXPECT_EQ(r.gauge1Damage, 3.0f);
  EXPECT_EQ(r.launchAngle, 45.0f);
  EXPECT_EQ(r.gauge2Damage, 4.0f);
  EXPECT_EQ(r.playerReaction, 2);
  EXPECT_EQ(r.gaugeValue, 7.0f);
  EXPECT_EQ(r.sparkDirection, 6);
  EXPECT_EQ(r.stylePoints, 11.0f);
  EXPECT_EQ(r.styleTime, 12.0f);
  EXPECT_EQ(r.hitStop, 2.0f);
  EXPECT_EQ(r.nonLethal, 1);
  EXPECT_EQ(r.hitSound, 65539u);
  EXPECT_EQ(r.launchSpeed, 8.0f);
  EXPECT_EQ(r.hitYaw, 1);
  EXPECT_EQ(r.element, 6);
  EXPECT_EQ(r.guardKind, 3);
  // Without a line a row deals the standard blow; outside the types and banks there is no table.
  EXPECT_EQ(PlayerAttackStatus(2, 0)[8].damage, PLAYER_STANDARD_BLOW.damage);
  EXPECT_EQ(PlayerAttackStatus(1, 0)[9].damage, PLAYER_STANDARD_BLOW.damage);
  EXPECT_EQ(PlayerAttackStatus(4, 0), nullptr);
  EXPECT_EQ(PlayerAttackStatus(0, 34), nullptr);
  EXPECT_EQ(PlayerAttackStatus(0, -1), nullptr);
}

TEST_F(PlayerAttackTablesTest, LinesOutsideTheTablesOrGivenTwiceAreRefused) {
  struct Case {
    const char* name;
    std::string line;
  };
  const Case cases[] = {
      {"type 4", "4 -1 0" + Fields(40)},
      {"bank 34", "0 34 0" + Fields(40)},
      {"bank -2", "0 -2 0" + Fields(40)},
      {"row 64", "0 -1 64" + Fields(40)},
      {"a field short", "0 -1 0 1 2 1 40 5 3 45 4 2 7 6 11 12 2 1 65539 8 1 6"},
      {"spark 8", "0 -1 0 1 2 1 40 5 3 45 4 2 7 8 11 12 2 1 65539 8 1 6 3"},
      {"a byte of 256", "0 -1 0 256 2 1 40 5 3 45 4 2 7 6 11 12 2 1 65539 8 1 6 3"},
      {"a damage that is no number", "0 -1 0 1 2 1 inf 5 3 45 4 2 7 6 11 12 2 1 65539 8 1 6 3"},
      {"the row given twice", "0 -1 0" + Fields(40) + "\n0 -1 0" + Fields(41)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Use("[player-attack]\n" + c.line + "\n");
    EXPECT_EQ(PlayerAttackStatus(0, 0)[0].damage, c.name == std::string("the row given twice") ? 40.0f : 50.0f);
    EXPECT_EQ(GameTablesRefusedCount(), 1);
  }
}

// ---- The four characters in a room ----

enum : int { BTN_SQUARE = 0, BTN_TRIANGLE = 1, BTN_R1 = 5 };
constexpr float kFloor = 100.0f;
constexpr uint32_t kEntry9Bytes = 210 * 4;  // status parameters 0..209
constexpr float kGunTurn = 30.0f;           // status parameter 48 (entry 9 +0xC0)

struct Character {
  const char* name;
  int type;
  int mainFile;
  uint32_t entry10;
  uint32_t entry11;
  int parts;
  int attackBank;  // the bank of attack 1's motion
};
constexpr Character kCharacters[] = {
    {"type 0", 0, 0, CPlTavre::kEntry10Size, CPlTavre::kEntry11Size, 7, 3},
    {"type 1", 1, 6, 16, CPlKesrin::kEntry11Size, 13, 31},
    {"type 2", 2, 7, CPlTavre::kEntry10Size, CPlTavre::kEntry11Size, 7, 3},
    {"type 3", 3, 8, 16, CPlNewKesrin::kEntry11Size, 11, 3},
};

std::vector<uint8_t> Motion(float end, bool loop) { return formats::EnemyMotion(24, end, 0.0f, loop); }

std::vector<uint8_t> JointModel(int joints, int parts) {
  formats::MdlSpec model;
  model.joints.assign(static_cast<size_t>(joints), formats::MdlJointSpec{});
  for (size_t i = 1; i < model.joints.size(); ++i) model.joints[i].translation[1] = 2.0f;
  model.parts.assign(static_cast<size_t>(parts), formats::MdlPartSpec{});
  return formats::WriteModel(model).bytes;
}

// A character's main package: the base model, motion bank 0, the character table (entry n of
// every bank plays rig motion n % 3; attack 1's motion strikes with attack-status row 0 for 8
// frames), the collision list with its one attack sphere (150 round a point 60 ahead, 50 up, on
// the model), the three data entries (zero, but for the gun-stance turn of entry 9 and the flight
// of the summoned swords in entry 11) and the shells' models.
std::vector<uint8_t> MainPackage(const Character& c) {
  std::vector<std::optional<formats::PackageBytes>> items(26);
  items[1] = JointModel(24, c.parts);
  items[2] = formats::WritePackage({Motion(10.0f, false), Motion(10.0f, true), Motion(4.0f, false)});
  formats::CharTableSpec table = fake::PlayerTables::Spec(34, 56);
  table.groups[static_cast<size_t>(c.attackBank)][3] =
      formats::CharProgram().Motion(0, 0).AttackStatus(0).Volumes(1, 8, {0}).End(fake::OWN, 1);
  items[5] = formats::WriteCharTable(table);
  items[6] = std::vector<uint8_t>{COLLISION_ENTRY_ATTACK, 0, 0, 0};
  items[7] = formats::ShapeRecord(COLLISION_KIND_SPHERE, {0.0f, 50.0f, 60.0f, 1.0f, 150.0f});
  std::vector<uint8_t> entry9(kEntry9Bytes, 0);
  WriteF32LE(&entry9[48 * 4], kGunTurn);
  items[9] = entry9;
  items[10] = std::vector<uint8_t>(c.entry10, 0);
  std::vector<uint8_t> entry11(c.entry11, 0);
  if (c.type == 3) {
    // A summoned sword pulls back by 20 over 10 frames, then flies at 10 gaining 5 up to 40.
    const std::pair<uint32_t, float> flight[] = {{0xD0, 10.0f}, {0xD4, 10.0f}, {0xD8, 10.0f}, {0xDC, 20.0f},
                                                 {0xE8, 10.0f}, {0xEC, 5.0f},  {0xF0, 40.0f}};
    for (const auto& [offset, value] : flight) WriteF32LE(&entry11[offset], value);
  }
  items[11] = entry11;
  items[23] = JointModel(1, 1);
  items[24] = formats::WriteShadow(formats::ShwSpec{}).bytes;
  items[25] = JointModel(1, 1);
  return formats::WriteDataPackage(items);
}

class CharacterAttackRoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameTablesReset();  // this installation has no game tables
    formats::PackWriter pack;
    for (int i = 0; i < 200; ++i) {
      const Character* main = nullptr;
      for (const Character& c : kCharacters) main = c.mainFile == i ? &c : main;
      if (main != nullptr) {
        pack.AddEntry(MainPackage(*main));
      } else {
        pack.AddEntry(100);
      }
    }
    test::MountGamePack(install_, pack);
    test::StartPlayerLoad();
    room_ = std::make_unique<rigs::Room>();
    room_->mediator.mNoShadow = 1;
    ASSERT_TRUE(room_->SetScenery(fake::FloorGrid(kFloor)));
    for (int i = 0; i < 3; ++i) pad_.Frame();
    for (const Character& c : kCharacters) ASSERT_TRUE(gLoadCtrl.PlayerReq(c.type, false, 0));
    const auto loaded = [] {
      for (const Character& c : kCharacters) {
        if (!gLoadCtrl.CheckDataExist(LD_KIND_PLAYER, c.type)) return false;
      }
      return true;
    };
    for (int i = 0; i < 40 && !loaded(); ++i) {
      AfsUpdate();
      gLoadCtrl.Update();
    }
    ASSERT_TRUE(loaded());
  }
  void TearDown() override {
    rigs::EffectEnv::EndAllWorks();
    enemyPackage_.reset();
    room_.reset();
    test::EndPlayerLoad();
    GameTablesReset();
  }

  // The character made by the factory and set up from a new game's record, on its feet.
  CPlayer* Make(int type) {
    gSystemData.SetU8(SYSTEM_DATA_CHARACTER, static_cast<uint8_t>(type));
    SPlayerStatus status{};
    status.weaponId[0] = 0;
    status.weaponId[1] = status.weaponId[3] = status.weaponId[4] = 255;
    status.weaponId[2] = 5;
    status.gunSlot = 2;
    status.style = 2;
    status.hp = status.hpMax = 1000.0f;
    SetDefaultAbilities(status.ability);
    CPlayer* player = CPlayer::Create(type, 0, 0);
    if (player == nullptr) return nullptr;
    room_->mediator.mpPlayer[PL_MAIN] = player;
    player->Setup(&status);
    const FVECTOR start{500.0f, kFloor + 20.0f, 200.0f, 1.0f};
    player->SetStartPosition(&start, 0.0f, 0);
    for (int i = 0; i < 30 && player->mAction != eActNeutral; ++i) Frame();
    return player;
  }
  // A simple enemy of class 0 with a vitality of 1000, 100 ahead of the player, standing on the
  // floor on its body sphere.
  CEm000* MakeEnemy(const CPlayer* player) {
    enemyPackage_ = std::make_unique<rigs::LoadedEnemyFile>(formats::PackageOfItems(formats::SimpleEnemyGroupItems()), 0);
    SEnemyCreateData record = rigs::EnemyRecord(0, player->mPos.x + Vu0SinAngle16(player->mYaw) * 100.0f, kFloor,
                                                player->mPos.z + Vu0CosAngle16(player->mYaw) * 100.0f);
    record.Param[0] = 100;
    auto* enemy = static_cast<CEm000*>(CEm000::CreateFrom(0, &record, enemyPackage_->get()));
    if (enemy != nullptr) enemy->Setup();
    return enemy;
  }
  void Frame() {
    pad_.Frame();
    world_.RoomFrame(room_->collisionGame);
  }
  void Press(int button) {
    pad_.Button(button, true);
    Frame();
    pad_.Button(button, false);
  }
  // Frames until the enemy's vitality falls below `than` (at most `limit`); the frames it took, or -1.
  int UntilHurt(const CEm000* enemy, float than, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (enemy->mDamageResult.hp < than) return i;
      Frame();
    }
    return enemy->mDamageResult.hp < than ? limit : -1;
  }

  rigs::EnemyWorld world_;
  rigs::TempInstall install_;
  rigs::ScriptedPad pad_;
  std::unique_ptr<rigs::Room> room_;
  std::unique_ptr<rigs::LoadedEnemyFile> enemyPackage_;
};

TEST_F(CharacterAttackRoomTest, EachCharacterStartsItsTablesFirstAttackAndItsBlowTakesVitalityFromAnEnemy) {
  for (const Character& c : kCharacters) {
    SCOPED_TRACE(c.name);
    CPlayer* player = Make(c.type);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->mpCharEntry[2], nullptr) << "the character bound its data";
    ASSERT_EQ(player->mAction, eActNeutral);
    EXPECT_EQ(player->StatusParam(48), kGunTurn) << "the status parameters are entry 9";
    ASSERT_NE(player->mpAttackTable[c.attackBank], nullptr);
    EXPECT_EQ(player->mpAttackTable[c.attackBank][0].damage, PLAYER_STANDARD_BLOW.damage);

    CEm000* enemy = MakeEnemy(player);
    ASSERT_NE(enemy, nullptr);
    Frame();
    const float before = enemy->mDamageResult.hp;
    ASSERT_GT(before, 2.0f * PLAYER_STANDARD_BLOW.damage);
    Press(BTN_TRIANGLE);
    EXPECT_EQ(player->mAction, eActAttack);
    EXPECT_EQ(player->mAttackId, 1) << "the table's first attack";
    EXPECT_GE(UntilHurt(enemy, before, 12), 0) << "the blow lands";
    EXPECT_LT(enemy->mDamageResult.hp, before);

    if (c.type == 3) {
      // Locked on to the enemy, Square fires a summoned sword, which flies into it.
      for (int i = 0; i < 40 && player->mAction != eActNeutral; ++i) Frame();
      pad_.Button(BTN_R1, true);
      for (int i = 0; i < 12; ++i) Frame();  // and the first sword's wait after set-up has run out
      ASSERT_EQ(player->mLockFlag, 1);
      const float struck = enemy->mDamageResult.hp;
      Press(BTN_SQUARE);
      bool flying = false;
      for (CWork* w = gWorkMove.GetHead(PL021_SHELL_WORK_LIST); w != nullptr; w = w->GetNext()) {
        flying = flying || dynamic_cast<CPl021Shl01*>(w) != nullptr;
      }
      EXPECT_TRUE(flying) << "a summoned sword left";
      EXPECT_NE(player->mAction, eActAttack) << "the sword starts no attack";
      EXPECT_GE(UntilHurt(enemy, struck, 200), 0) << "the sword strikes";
      pad_.Button(BTN_R1, false);
    }
    // The room is left as a door leaves it: its works end and the lock-on lists start over.
    room_->enemySets.RemoveEnemy(enemy);
    rigs::EffectEnv::EndAllWorks();
    CLockOnTarget::ResetList(PL_MAIN);
    CLockOnTarget::ResetList(1);
    room_->mediator.mpPlayer[PL_MAIN] = nullptr;
    enemyPackage_.reset();
  }
}

}  // namespace
