// CPlTavre in a room: made by the player factory from a mounted main package, driven by the pad
// through an attack table, its gun shots flying through the collision frame into an enemy of the
// enemy framework; walked onto a launch pad of the room's set text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <algorithm>
#include <deque>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/chara/shell/CPl000Shl00.h"
#include "game/chara/shell/CPl000ShlThrown.h"
#include "game/core/GameMemory.h"
#include "high/effect/CEffectBase.h"
#include "rigs/FakeRoom.h"
#include "game/chara/shell/CPl000Shl06.h"
#include "game/event/CEvent.h"
#include "game/item/CItem.h"
#include "game/item/CItemGet.h"
#include "game/scene/CSceneGameMain.h"
#include "game/core/CAppli.h"
#include "game/player/CLockOnTarget.h"
#include "high/work/CView.h"
#include "high/effect/CEffectMgr.h"
#include "high/effect/CValueMgr.h"
#include "game/chara/tavre/CPlTavre.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/CSystemData.h"
#include "game/core/GameTables.h"
#include "game/player/PlayerAttackStatus.h"
#include "game/player/SAttackData.h"
#include "game/world/SAttackStatus.h"
#include "high/work/CLoad.h"
#include "high/work/CWorkMove.h"
#include "high/work/CWorkRate.h"
#include "low/KernelCConfigData.h"
#include "low/LittleEndian.h"
#include "low/Vu0.h"
#include "mw/MSE/MseGrm.h"
#include "game/stage/passage/CStageSetCatapult.h"
#include "tests/game/chara/tavre/CPlTavreFixture.h"
#include "rigs/StageSetRig.h"
#include "tests/game/player/PlayerFixture.h"
#include "tests/support/CollisionActor.h"
#include "formats/PackageWriter.h"
#include "formats/DemoPackageWriter.h"
#include "rigs/DrawRig.h"
#include "formats/EffectRecordWriter.h"
#include "rigs/EnemyRig.h"
#include "tests/support/GamePack.h"
#include "formats/ModelWriter.h"
#include "formats/PackWriter.h"
#include "tests/support/PlayerLoad.h"
#include "rigs/ScriptedPad.h"
#include "rigs/SoundCapture.h"
#include "tests/support/SystemDataGuard.h"
#include "rigs/TempInstall.h"
#include "win32/WinAfs.h"

namespace {

enum : int { BTN_SQUARE = 0, BTN_TRIANGLE = 1, BTN_CROSS = 2, BTN_CIRCLE = 3, BTN_R1 = 5 };

constexpr int kStatusRows = 64;
constexpr float kFloor = 100.0f;

// The game tables' attack-status rows of character type 0 for every bank: row n deals 10 + n and
// earns 10 style points kept 30 frames, without a reaction asked of a player or a spark.
std::string AttackStatusRows() {
  std::string text = "[player-attack]\n";
  for (int n = 0; n < kStatusRows; ++n) {
    text += "0 -1 " + std::to_string(n) + " 0 0 0 " + std::to_string(10 + n) + " 0 0 0 0 255 0 -1 10 30 0 0 0 0 0 0 0\n";
  }
  return text;
}

// A motion of the 24 bones that stays in place.
std::vector<uint8_t> Motion(float end, bool loop) { return formats::EnemyMotion(24, end, 0.0f, loop); }

// Programs of the character table that a test gives for some (bank, number) entries, and
// status parameters it sets.
using Programs = std::map<std::pair<int, int>, formats::CharProgram>;
using StatusValues = std::vector<std::pair<int, float>>;

// A program of rig motion `motion` whose event byte is e on frame f only, for each (f, e) in
// order, and trigger 4 set from frame `trigger4` on (0: never).
formats::CharProgram EventMotion(uint8_t motion, std::initializer_list<std::pair<int16_t, uint8_t>> events,
                              int16_t trigger4 = 0) {
  formats::CharProgram program;
  program.Motion(0, motion);
  for (const auto& [frame, event] : events) {
    program.End(frame, 0).Triggers(0, {0, 0, static_cast<uint8_t>(0x40 | event), 0, 0});
    program.End(static_cast<int16_t>(frame + 1), 0).Triggers(0, {0, 0, 0x40, 0, 0});
  }
  if (trigger4 != 0) program.End(trigger4, 0).Triggers(0, {0, 0, 0, 0, 1});
  return program.End(fake::OWN, 1);
}
// The long rig motion (3: 200 frames).
formats::CharProgram LongMotion(int16_t trigger4 = 0) { return EventMotion(3, {}, trigger4); }

// The main package of character type 0: the base model (24 joints, each 2 above the last),
// motion bank 0 (rig motions: 0 ends after 10 frames, 1 loops, 2 ends after 4, 3 after 200), the character
// table (entry n of every bank plays rig motion n % 3; the combo's open window slot 0), the three data entries (every float its
// own offset, but for the gun stance's turn in entry 9 and the charge thresholds 3, 5, 7 at
// +0x2d0..+0x2d8 of entry 11). With `body`, every bank-0 motion keeps a body sphere of radius 40
// on the feet (bone 0), which the floor and the bodies it stands on push up.
std::vector<uint8_t> MainPackage(float lockInterval = 0.0f, bool body = false, const Programs& programs = {},
                                 const StatusValues& status = {}) {
  formats::MdlSpec model;
  model.joints.assign(24, formats::MdlJointSpec{});
  for (size_t i = 1; i < model.joints.size(); ++i) model.joints[i].translation[1] = 2.0f;
  model.parts.assign(7, formats::MdlPartSpec{});
  std::vector<std::optional<formats::PackageBytes>> items(16);
  items[1] = formats::WriteModel(model).bytes;
  items[2] = formats::WritePackage({Motion(10.0f, false), Motion(10.0f, true), Motion(4.0f, false), Motion(200.0f, false)});
  // The Sword combo's motions (3/3 to 3/5) open window slot 0 as they start.
  formats::CharTableSpec table = fake::PlayerTables::Spec(34, 56);
  for (int n = 3; n <= 5; ++n) {
    table.groups[3][static_cast<size_t>(n)] =
        formats::CharProgram().Motion(0, 0).Triggers(1, {0x10, 0, 0, 0, 0}).End(fake::OWN, 1);
  }
  // The Sword throw (13/0), the rank-3 taunt (2/1) and the hook throw (22/0): event 1 from frame 3.
  for (const auto& [bank, number] : {std::pair{13, 0}, std::pair{2, 1}, std::pair{22, 0}}) {
    table.groups[static_cast<size_t>(bank)][static_cast<size_t>(number)] =
        formats::CharProgram().Motion(0, 0).End(3, 0).Triggers(0, {0, 0, 0x41, 0, 0}).End(fake::OWN, 1);
  }
  if (body) {
    for (size_t n = 0; n < table.groups[0].size(); ++n) {
      table.groups[0][n] = formats::CharProgram().Motion(0, static_cast<uint8_t>(n % 3)).Volumes(1, -1, {0}).End(fake::OWN, 1);
    }
    items[6] = std::vector<uint8_t>{COLLISION_ENTRY_PUSH, 0, 0, 0};
    items[7] = formats::ShapeRecord(COLLISION_KIND_SPHERE, {0.0f, 40.0f, 0.0f, 1.0f, 40.0f});
  }
  for (const auto& [key, program] : programs) table.groups[static_cast<size_t>(key.first)][static_cast<size_t>(key.second)] = program;
  items[5] = formats::WriteCharTable(table);
  items[9] = fake::OffsetFloats(CPlTavre::kEntry9Size);
  for (const auto& [n, value] : status) WriteF32LE(&(*items[9])[static_cast<size_t>(n) * 4], value);
  // Entry 9 holds the status parameters too: the gun stance turns 20 degrees a frame (parameter 48).
  WriteF32LE(&(*items[9])[48 * 4], 20.0f);
  // A launch (action 41) rises at 30 against a gravity of -1.5 (parameters 87 and 88).
  WriteF32LE(&(*items[9])[87 * 4], 30.0f);
  WriteF32LE(&(*items[9])[88 * 4], -1.5f);
  // The Laser's lock interval (style 0) when given.
  if (lockInterval > 0.0f) WriteF32LE(&(*items[9])[0x164], lockInterval);
  items[10] = fake::OffsetFloats(CPlTavre::kEntry10Size);
  std::vector<uint8_t> params = fake::OffsetFloats(CPlTavre::kEntry11Size);
  // The charge thresholds of a style chain's first shot by style level.
  WriteF32LE(&params[0x2d0], 3.0f);
  WriteF32LE(&params[0x2d4], 5.0f);
  WriteF32LE(&params[0x2d8], 7.0f);
  WriteF32LE(&params[0x228], 7.0f);  // the rank-3 taunt's points: no promotion
  items[11] = params;
  return formats::WriteDataPackage(items);
}

// The gun bullets in the character's shell list, oldest first.
std::vector<CPl000Shl00*> LiveShots() {
  std::vector<CPl000Shl00*> out;
  for (CWork* w = gWorkMove.GetHead(PL000_SHELL_WORK_LIST); w != nullptr; w = w->GetNext()) {
    if (auto* shot = dynamic_cast<CPl000Shl00*>(w); shot != nullptr && !shot->IsGone()) out.push_back(shot);
  }
  return out;
}

// A Laser weapon work that publishes the muzzle matrix a test gives it.
class LaserStandIn : public fake::RecordingWeapon {
 public:
  const FMATRIX* GetTipMatrix() override { return &tip; }
  FMATRIX tip{};
};

// The sound capture, a base so that it comes before the game heaps take the memory.
struct CapturedSounds {
  rigs::SoundCapture sounds_;
};

class TavreRoomTest : protected CapturedSounds, public fake::TavreRoom {
 protected:
  // The main package in the game pack and the attack-status rows in the game tables.
  // With the programs and status values that the test put in programs_ and status_.
  void Mount(float lockInterval = 0.0f, const std::string& tables = AttackStatusRows(), bool body = false) {
    install_.WriteText("data2/gametables.txt", tables);
    GameTablesReset();
    formats::PackWriter pack;
    pack.AddEntry(MainPackage(lockInterval, body, programs_, status_));
    for (int i = 1; i < 200; ++i) pack.AddEntry(100);
    MountRoom(pack);
    ASSERT_TRUE(gLoadCtrl.PlayerReq(0, false, 0));
    ASSERT_TRUE(test::LoadUntil(LD_KIND_PLAYER, 0));
  }
  void TearDown() override {
    fake::TavreRoom::TearDown();
    GameTablesReset();
  }

  // A fresh player's record: the Sword in melee slot 0, the Gun in gun slot 2, style 2 and the
  // abilities of a new game.
  static SPlayerStatus FreshStatus(uint8_t gun = 5) {
    SPlayerStatus status{};
    status.weaponId[0] = 0;
    status.weaponId[1] = status.weaponId[3] = status.weaponId[4] = 255;
    status.weaponId[2] = gun;
    status.meleeSlot = 0;
    status.gunSlot = 2;
    status.style = 2;
    status.hp = status.hpMax = 1000.0f;
    SetDefaultAbilities(status.ability);
    return status;
  }

  // The character made and set up from the record with its own attack table, then on its feet.
  void MakeTavre(const SPlayerStatus& status = FreshStatus()) { fake::TavreRoom::MakeTavre(status); }
  void Press(int button) {
    pad_.Button(button, true);
    Frame();
    pad_.Button(button, false);
  }
  // A stretch of pad input: the buttons held (bits by pad index), the left stick's y (-127
  // pushed away, 127 pulled back) and the frames it lasts.
  struct Input {
    uint32_t buttons;
    int stickY;
    int frames;
  };
  // Plays the inputs and then lets go; the attack ids selected, in order. An id counts when the
  // current attack id changes to it, or when it was selected and handed straight back to the
  // neutral action within the frame (an id that has no routine in this build), which leaves it as
  // the previous id.
  std::vector<int> Play(const std::vector<Input>& inputs, int settle = 20) {
    std::vector<int> started;
    int last = static_cast<uint8_t>(tavre_->mAttackId);
    int lastPrevious = static_cast<uint8_t>(tavre_->mPrevAttackId);
    const auto frame = [&] {
      Frame();
      const int id = static_cast<uint8_t>(tavre_->mAttackId);
      const int previous = static_cast<uint8_t>(tavre_->mPrevAttackId);
      if (id != last && id != 0) {
        started.push_back(id);
      } else if (id == 0 && previous != lastPrevious && previous != last && previous != 0) {
        started.push_back(previous);
      }
      last = id;
      lastPrevious = previous;
    };
    for (const Input& input : inputs) {
      for (int button = 0; button < 12; ++button) pad_.Button(button, (input.buttons >> button & 1) != 0);
      pad_.LeftStick(0, input.stickY);
      for (int i = 0; i < input.frames; ++i) frame();
    }
    pad_.Release();
    for (int i = 0; i < settle; ++i) frame();
    return started;
  }
  std::vector<uint64_t> BookedKeys() const {
    std::vector<uint64_t> keys;
    for (const CStylishCount::SRecord& record : tavre_->mStylishCount.mRecord) {
      if (record.state != STYLISH_RECORD_FREE) keys.push_back(record.key);
    }
    return keys;
  }

  Programs programs_;
  StatusValues status_;
};

TEST_F(TavreRoomTest, EachBanksRowIsItsOwnLineElseTheEveryBankLineElseTheStandardBlow) {
  // Row 5 for every bank and for bank 3; row 6 for bank 3 alone; a line of another character.
  const auto line = [](const char* where, int damage) {
    return std::string(where) + " 0 0 0 " + std::to_string(damage) + " 0 0 0 0 255 0 -1 10 30 0 0 0 0 0 0 0\n";
  };
  Mount(0.0f, "[player-attack]\n" + line("0 -1 5", 15) + line("0 3 5", 99) + line("0 3 6", 77) + line("1 -1 7", 33));
  MakeTavre();
  const float standard = PLAYER_STANDARD_BLOW.damage;
  struct Case {
    int bank;
    int row;
    float damage;
  };
  const Case cases[] = {{0, 5, 15.0f}, {8, 5, 15.0f}, {3, 5, 99.0f}, {3, 6, 77.0f}, {8, 6, standard},
                        {3, 7, standard}, {0, 7, standard}, {33, 63, standard}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "bank " << c.bank << " row " << c.row);
    ASSERT_NE(tavre_->mpAttackTable[c.bank], nullptr);
    EXPECT_EQ(tavre_->mAttackTableCount[c.bank], 64);
    EXPECT_EQ(tavre_->mpAttackTable[c.bank][c.row].damage, c.damage);
  }
  // A motion of bank 3 stamps its attack volumes with bank 3's rows, one of bank 0 with the others.
  tavre_->SetMotion(3, 3);
  ASSERT_NE(tavre_->mCollision.SetAttackStatus(5), nullptr);
  EXPECT_EQ(tavre_->mCollision.SetAttackStatus(5)->damage, 99.0f);
  tavre_->SetMotion(0, 0);
  EXPECT_EQ(tavre_->mCollision.SetAttackStatus(5)->damage, 15.0f);
}

TEST_F(TavreRoomTest, TrianglePressesWalkTheSwordComboOneTwoThree) {
  Mount();
  MakeTavre();
  std::vector<int> ids;
  for (int press = 0; press < 3; ++press) {
    Press(BTN_TRIANGLE);
    EXPECT_EQ(tavre_->mAction, eActAttack) << press;
    ids.push_back(static_cast<uint8_t>(tavre_->mAttackId));
    Frame();
  }
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(tavre_->mPrevAttackId, 2);
  // The last step plays out to the neutral action.
  for (int i = 0; i < 30 && tavre_->mAction == eActAttack; ++i) Frame();
  EXPECT_EQ(tavre_->mAction, eActNeutral);
}

constexpr uint32_t Held(int button) { return 1u << button; }
constexpr int kAway = -127;  // the stick pushed away: ahead of the player
constexpr int kBack = 127;

TEST_F(TavreRoomTest, TheBuiltInTableSelectsByInputStyleAndWhatIsLearned) {
  const uint32_t lock = Held(BTN_R1);
  struct Case {
    const char* name;
    int style;
    int level;
    std::vector<int> learn;  // ability bits set over those of a new game
    std::vector<Input> inputs;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"lock-on + forward + Triangle before the dash is learned: the first combo step", 2, 0, {},
       {{lock, 0, 3}, {lock, kAway, 1}, {lock | Held(BTN_TRIANGLE), kAway, 1}}, {1}},
      {"lock-on + forward + Triangle once the dash is learned", 2, 0, {7},
       {{lock, 0, 3}, {lock, kAway, 1}, {lock | Held(BTN_TRIANGLE), kAway, 1}}, {7}},
      {"the learned upgrade of the dash replaces it", 2, 0, {7, 8},
       {{lock, 0, 3}, {lock, kAway, 1}, {lock | Held(BTN_TRIANGLE), kAway, 1}}, {8}},
      {"lock-on + back + Triangle: the rising slash", 2, 0, {},
       {{lock, 0, 3}, {lock, kBack, 1}, {lock | Held(BTN_TRIANGLE), kBack, 1}}, {10}},
      {"Triangle held: the first step, then the held charge", 2, 0, {}, {{Held(BTN_TRIANGLE), 0, 95}}, {1, 25}},
      {"Triangle held and let go with the released charge learned: no held charge, the wave on release", 2, 0,
       {13}, {{Held(BTN_TRIANGLE), 0, 95}, {0, 0, 1}}, {1, 13}},
      {"style 0 Circle with the Sword: the style slash", 0, 0, {}, {{Held(BTN_CIRCLE), 0, 1}}, {16}},
      {"style 0 lock-on + back + Circle at level 0: the throw is not learned yet", 0, 0, {},
       {{lock, 0, 3}, {lock, kBack, 1}, {lock | Held(BTN_CIRCLE), kBack, 1}}, {16}},
      {"style 0 lock-on + back + Circle at level 1: the throw", 0, 1, {},
       {{lock, 0, 3}, {lock, kBack, 1}, {lock | Held(BTN_CIRCLE), kBack, 1}}, {15}},
      {"style 0 lock-on + forward + Circle at level 1: the style lunge comes at level 2", 0, 1, {},
       {{lock, 0, 3}, {lock, kAway, 1}, {lock | Held(BTN_CIRCLE), kAway, 1}}, {16}},
      {"style 0 lock-on + forward + Circle at level 2: the style lunge", 0, 2, {},
       {{lock, 0, 3}, {lock, kAway, 1}, {lock | Held(BTN_CIRCLE), kAway, 1}}, {200}},
      {"style 1 Circle with the Gun: the style shot", 1, 0, {}, {{Held(BTN_CIRCLE), 0, 1}}, {134}},
      {"Square: the Gun shot", 2, 0, {}, {{Held(BTN_SQUARE), 0, 1}}, {130}},
  };
  Mount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SPlayerStatus status = FreshStatus();
    status.style = c.style;
    status.styleLevel = c.level;
    for (int id : c.learn) status.ability[id / 32] |= 1u << (id % 32);
    MakeTavre(status);
    pad_.Release();
    Frame();
    const std::vector<int> started = Play(c.inputs);
    ASSERT_FALSE(started.empty());
    EXPECT_EQ(std::vector<int>(started.begin(), started.begin() + std::min(started.size(), c.expected.size())),
              c.expected);
    rigs::EffectEnv::EndAllWorks();
    room_->mediator.mpPlayer[PL_MAIN] = nullptr;
  }
}

TEST_F(TavreRoomTest, AGunShotHitsTheEnemyAheadAndBooksItsStyleKey) {
  Mount();
  MakeTavre();
  // An enemy with a defence sphere of 50 stands 400 ahead along the player's yaw.
  rigs::EnemyPackageSpec spec;
  spec.collisionList = {COLLISION_ENTRY_DEFENCE, 0, 0, 0};
  spec.shapes = test::Sphere(50.0f);
  rigs::EnemyPackage package(spec);
  const FVECTOR at{tavre_->mPos.x + Vu0SinAngle16(tavre_->mYaw) * 400.0f, kFloor,
                   tavre_->mPos.z + Vu0CosAngle16(tavre_->mYaw) * 400.0f, 1.0f};
  const SEnemyCreateData record = rigs::EnemyRecord(3, at.x, at.y, at.z);
  rigs::RigEnemy* enemy = rigs::RigEnemy::Create(&record, &package);
  ASSERT_NE(enemy, nullptr);
  Frame();
  ASSERT_EQ(enemy->mDamageResult.hp, 100.0f);

  Press(BTN_SQUARE);
  EXPECT_EQ(static_cast<uint8_t>(tavre_->mAttackId), 130);
  for (int i = 0; i < 40 && enemy->mDamageResult.hp == 100.0f; ++i) Frame();
  // Gun type 0 takes row 0 (10) at gun level 0 (factor 1.0).
  EXPECT_EQ(enemy->mDamageResult.hp, 90.0f);
  EXPECT_EQ(BookedKeys(), (std::vector<uint64_t>{500})) << "the Gun's style key";
  rigs::EffectEnv::EndAllWorks();  // before the package goes
}

TEST_F(TavreRoomTest, AStyleChainsFirstShotIsChargedAtItsLevelsThresholdWithSoundTen) {
  Mount();
  MakeTavre();
  gMseGrm.SetSlots(5, -1, -1, -1);
  // The reference: what sound 10 of the gun's sound set plays as.
  sounds_.played.clear();
  gMseGrm.PlaySlotSe3d(10, tavre_->mPos, 5);
  ASSERT_EQ(sounds_.played.size(), 1u);
  const rigs::PlayedSound charge = sounds_.played[0];
  struct Case {
    int level;
    int8_t countBefore;  // the shot counts one more
    int type;
  };
  // Thresholds 3, 5 and 7 by style level.
  const Case cases[] = {{0, 1, 1}, {0, 2, 7}, {1, 3, 1}, {1, 4, 8}, {2, 5, 1}, {2, 6, 9}, {2, 49, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " count " << int{c.countBefore});
    for (CPl000Shl00* shot : LiveShots()) shot->Kill();
    sounds_.played.clear();
    tavre_->mStyleLevel = c.level;
    tavre_->mGunShotCount = c.countBefore;
    tavre_->FireGun(1, 1, 0, 1);
    const std::vector<CPl000Shl00*> shots = LiveShots();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0]->mShellType, c.type);
    size_t charges = 0;
    for (const rigs::PlayedSound& sound : sounds_.played) {
      charges += sound.bank == charge.bank && sound.entry == charge.entry;
    }
    EXPECT_EQ(charges, c.type == 1 ? 0u : 1u);
  }
  // Kind 0 is never charged.
  for (CPl000Shl00* shot : LiveShots()) shot->Kill();
  tavre_->mGunShotCount = 40;
  tavre_->FireGun(1, 0, 0, 1);
  ASSERT_EQ(LiveShots().size(), 1u);
  EXPECT_EQ(LiveShots()[0]->mShellType, 0);
}

// ---- The gun stance ----

// Held R1 keeps the target the stance started with, whatever the stick does: walking away from
// it the player still faces it, and a stick toward another enemy beside the player does not take
// that one instead.
TEST_F(TavreRoomTest, TheGunStanceKeepsItsTargetWhileTheStickWalksAwayOrSideways) {
  // The searches along the stick: within 30 degrees up to 500, 45 up to 1000, 60 up to 2000.
  Mount(0.0f, AttackStatusRows() + "[player-react]\n0 lock-on 500 30 1000 45 2000 60\n");
  struct Case {
    const char* name;
    int stickX;
    int stickY;
  };
  // With the camera's yaw 0, the stick pulled back walks toward -z (away from the target ahead),
  // pushed right toward -x (where the other enemy stands).
  const Case cases[] = {{"walking away", 0, kBack}, {"sideways toward the other enemy", 127, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeTavre();
    const FVECTOR at = tavre_->mPos;
    std::deque<rigs::LockOnEnemy> enemies;
    rigs::LockOnEnemy& ahead = enemies.emplace_back(at.x, at.y, at.z + 200.0f);
    enemies.emplace_back(at.x - 300.0f, at.y, at.z);
    const auto frame = [&] {
      for (rigs::LockOnEnemy& enemy : enemies) enemy.Register();
      Frame();
    };
    pad_.Release();
    pad_.Button(BTN_R1, true);
    for (int i = 0; i < 3; ++i) frame();
    ASSERT_EQ(tavre_->mGunStance, 1);
    ASSERT_EQ(tavre_->mpLockActor, static_cast<IActor*>(&ahead)) << "the nearest enemy";
    pad_.LeftStick(c.stickX, c.stickY);
    for (int i = 0; i < 30; ++i) {
      frame();
      ASSERT_EQ(tavre_->mpLockActor, static_cast<IActor*>(&ahead)) << "frame " << i;
      ASSERT_EQ(tavre_->mLockFlag, 1) << "frame " << i;
    }
    EXPECT_GT(Vu0Distance(&tavre_->mPos, &at), 30.0f) << "it walked";
    const int16_t toAhead = tavre_->CalcYawToPos(&ahead.mPos);
    EXPECT_LE(std::abs(static_cast<int16_t>(tavre_->mYaw - toAhead)), 0x100) << "facing the target";
    pad_.Release();
    Frame();
    CLockOnTarget::ResetAll();
    enemies.clear();
    rigs::EffectEnv::EndAllWorks();
    room_->mediator.mpPlayer[PL_MAIN] = nullptr;
  }
}

// ---- The Sword throw and the taunt ----

// The shells of one class alive in the character's shell list.
template <class T>
std::vector<T*> Live() {
  std::vector<T*> out;
  for (CWork* w = gWorkMove.GetHead(PL000_SHELL_WORK_LIST); w != nullptr; w = w->GetNext()) {
    if (auto* shell = dynamic_cast<T*>(w); shell != nullptr && !shell->IsGone()) out.push_back(shell);
  }
  return out;
}

// Ends the room's enemies and shells (and forgets the live enemy list) when it goes.
struct WorksEnd {
  ~WorksEnd() {
    rigs::SetEnemies({});
    rigs::EffectEnv::EndAllWorks();
  }
};

// Enemy id 20 (one that may be carried) with a defence sphere of 50, 300 ahead of the player at
// chest height, in the live enemy list; null when it could not be made. The room's works end
// before its package goes.
struct CarriableEnemyAhead {
  static rigs::EnemyPackageSpec Spec() {
    rigs::EnemyPackageSpec spec;
    spec.collisionList = {COLLISION_ENTRY_DEFENCE, 0, 0, 0};
    spec.shapes = test::Sphere(50.0f);
    return spec;
  }
  explicit CarriableEnemyAhead(const CPlayer& player) {
    const FVECTOR at{player.mPos.x + Vu0SinAngle16(player.mYaw) * 300.0f, kFloor + 130.0f,
                     player.mPos.z + Vu0CosAngle16(player.mYaw) * 300.0f, 1.0f};
    const SEnemyCreateData record = rigs::EnemyRecord(20, at.x, at.y, at.z);
    enemy = rigs::RigEnemy::Create(&record, &package);
    if (enemy == nullptr) return;
    // What the enemy factory gives every enemy it makes: the actor kind and the id of the record.
    enemy->mKind = ACTOR_KIND_ENEMY;
    enemy->mId = 20;
    rigs::SetEnemies({enemy});
  }

  rigs::EnemyPackage package{Spec()};
  WorksEnd worksEnd;
  rigs::RigEnemy* enemy = nullptr;
};

// The weapon file of weapon 0 with a rig model as its item 1, as if it had been loaded.
void InstallSwordModel() {
  std::vector<uint8_t> model = formats::WriteModel(rigs::RigSpec()).bytes;
  std::vector<uint8_t> pack(16, 0);
  std::memcpy(pack.data(), "PAC", 4);
  WriteU32LE(&pack[4], 2);
  WriteU32LE(&pack[12], 16);
  pack.insert(pack.end(), model.begin(), model.end());
  SLoadOne* record = gLoadCtrl.GetLoadOne(LD_KIND_WEAPON, 0);
  ASSERT_NE(record, nullptr);
  void* memory = MemAlloc(&record->memory, static_cast<unsigned>(pack.size()), 0);
  ASSERT_NE(memory, nullptr);
  std::memcpy(memory, pack.data(), pack.size());
  record->data = memory;
  record->state = LD_STATE_LOADED;
  PackageFixUp(memory, record->GetDataSize());
}

TEST_F(TavreRoomTest, AThrowAtALockedEnemyCarriesItAndTheStylePressBringsTheSwordBack) {
  Mount();
  InstallSwordModel();  // the Sword's work needs its model when the weapons are built
  MakeTavre();
  ASSERT_NE(tavre_->mpWeapon[0], nullptr);
  tavre_->mStyle = 0;  // the throw and the recall belong to style 0
  world_.RegisterEffects({{EFFECT_KIND_VALUE, 139}, {EFFECT_KIND_VALUE, 141}, {EFFECT_KIND_VALUE, 184},
                          {EFFECT_KIND_VALUE, 195}});
  const CarriableEnemyAhead ahead(*tavre_);
  rigs::RigEnemy* enemy = ahead.enemy;
  ASSERT_NE(enemy, nullptr);
  Frame();

  tavre_->mAttackId = 15;
  tavre_->SetActionAttack(eActAttack, -1, -1);
  for (int i = 0; i < 20 && Live<CPl000Shl03>().empty(); ++i) {
    tavre_->mLockFlag = 1;
    tavre_->mLockOnPos = enemy->mPos;
    Frame();
  }
  const std::vector<CPl000Shl03*> swords = Live<CPl000Shl03>();
  ASSERT_EQ(swords.size(), 1u) << "the Sword left the hand";
  CPl000Shl03* sword = swords[0];
  EXPECT_EQ(tavre_->mWeaponState[0], 1);
  for (int i = 0; i < 30 && sword->mPhase != CPl000ShlThrown::PHASE_CARRY; ++i) Frame();
  ASSERT_EQ(sword->mPhase, CPl000ShlThrown::PHASE_CARRY) << "the Sword caught enemy 20";
  Frame();
  EXPECT_EQ(sword->mPhase, CPl000ShlThrown::PHASE_CARRY) << "and carries it on";
  for (int i = 0; i < 60 && tavre_->mAction != eActNeutral; ++i) Frame();
  ASSERT_EQ(tavre_->mAction, eActNeutral);

  // The recall wait (+0xa8) over, a style press recalls: in neutral that is the catch (id 23).
  tavre_->mRecallWait = 0.0f;
  Press(BTN_CIRCLE);
  EXPECT_EQ(tavre_->mWeaponState[0], 2);
  EXPECT_FLOAT_EQ(tavre_->mWeaponTimer[0], 1200.0f) << "set after the timers ran this frame";
  EXPECT_EQ(static_cast<uint8_t>(tavre_->mAttackId), 23);
  EXPECT_EQ(sword->mPhase, CPl000ShlThrown::PHASE_RETURN);
  // Back at the hand the shell sets 3, which the player's side turns into 0.
  bool sawThree = false;
  for (int i = 0; i < 200 && tavre_->mWeaponState[0] != 0; ++i) {
    Frame();
    sawThree = sawThree || tavre_->mWeaponState[0] == 3;
  }
  EXPECT_TRUE(sawThree);
  EXPECT_EQ(tavre_->mWeaponState[0], 0);
  EXPECT_TRUE(Live<CPl000Shl03>().empty());
}

// The style throw of the VexaGun (attack 172) waits for its hook. The hook marks its return with
// weapon state 3 as it ends, in the shells' list after the player has moved: the wait ends in the
// next frame, not at its 300-frame limit, and the gun is in hand again the frame after.
TEST_F(TavreRoomTest, TheHooksReturnEndsTheStyleThrowWithinAFrame) {
  constexpr int kVexaGun = 9;
  Mount();
  SPlayerStatus status = FreshStatus(kVexaGun);
  status.style = 1;
  status.styleLevel = 1;
  MakeTavre(status);
  world_.RegisterEffects({{EFFECT_KIND_VALUE, 551}});
  pad_.Release();
  Frame();
  // Lock-on + back + Circle with the VexaGun in style 1: the hook throw.
  const uint32_t lock = Held(BTN_R1);
  ASSERT_EQ(Play({{lock, 0, 3}, {lock, kBack, 1}, {lock | Held(BTN_CIRCLE), kBack, 1}}, 0), std::vector<int>{172});
  for (int i = 0; i < 20 && Live<CPl000Shl09>().empty(); ++i) Frame();
  ASSERT_EQ(Live<CPl000Shl09>().size(), 1u) << "the hook was thrown";
  ASSERT_EQ(tavre_->mWeaponState[2], 1);
  int frames = 0;
  while (!Live<CPl000Shl09>().empty() && frames < 300) {
    Frame();
    ++frames;
  }
  ASSERT_TRUE(Live<CPl000Shl09>().empty());
  ASSERT_LT(frames, 250) << "the hook came back on its own";
  ASSERT_EQ(tavre_->mGunStep[0], 2) << "still waiting in the frame the hook ended";
  Frame();
  EXPECT_EQ(tavre_->mGunStep[0], 3) << "the return seen in the next frame";
  EXPECT_EQ(tavre_->mMainMotionId, 22 << 8 | 1);
  Frame();
  EXPECT_EQ(tavre_->mWeaponState[2], 0) << "back in hand";
}

// The hook of the style throw strikes an enemy with its flight row (60), carries it for 30 frames
// and lets it go with the release blast (row 61), which strikes it once more; then it flies home.
TEST_F(TavreRoomTest, TheHooksFlightAndReleaseBlastStrikeTheCarriedEnemyWithTheirRows) {
  constexpr int kVexaGun = 9;
  std::string tables = "[player-attack]\n";
  for (int n = 0; n < kStatusRows; ++n) {
    const int damage = n == 60 ? 5 : n == 61 ? 20 : 1;
    tables += "0 -1 " + std::to_string(n) + " 0 0 0 " + std::to_string(damage) + " 0 0 0 0 255 0 -1 10 30 0 0 0 0 0 0 0\n";
  }
  Mount(0.0f, tables);
  // The normal difficulty, whose player-side damage factor is 1.
  const test::SystemDataGuard systemData;
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 1);
  SPlayerStatus status = FreshStatus(kVexaGun);
  status.style = 1;
  status.styleLevel = 1;
  MakeTavre(status);
  world_.RegisterEffects({{EFFECT_KIND_VALUE, 5}, {EFFECT_KIND_VALUE, 551}});
  const CarriableEnemyAhead ahead(*tavre_);
  rigs::RigEnemy* enemy = ahead.enemy;
  ASSERT_NE(enemy, nullptr);
  pad_.Release();
  Frame();
  ASSERT_EQ(enemy->mDamageResult.hp, 100.0f);

  const uint32_t lock = Held(BTN_R1);
  ASSERT_EQ(Play({{lock, 0, 3}, {lock, kBack, 1}, {lock | Held(BTN_CIRCLE), kBack, 1}}, 0), std::vector<int>{172});
  for (int i = 0; i < 20 && Live<CPl000Shl09>().empty(); ++i) Frame();
  ASSERT_EQ(Live<CPl000Shl09>().size(), 1u) << "the hook was thrown";
  CPl000Shl09* hook = Live<CPl000Shl09>()[0];
  for (int i = 0; i < 30 && hook->mPhase != CPl000ShlThrown::PHASE_CARRY; ++i) Frame();
  ASSERT_EQ(hook->mPhase, CPl000ShlThrown::PHASE_CARRY) << "the hook caught enemy 20";
  EXPECT_EQ(enemy->mDamageResult.hp, 95.0f) << "struck once by the flight row";
  int carried = 0;
  while (hook->mPhase == CPl000ShlThrown::PHASE_CARRY && carried < 60) {
    Frame();
    ++carried;
  }
  ASSERT_EQ(hook->mPhase, CPl000ShlThrown::PHASE_RETURN);
  EXPECT_GE(carried, 30) << "the carry lasts its 30 frames";
  EXPECT_LE(carried, 32);
  for (int i = 0; i < 8; ++i) Frame();
  EXPECT_EQ(enemy->mDamageResult.hp, 75.0f) << "and once by the release blast";
}

// The room's event update runs before the works move. A Circle press that the shop's mark takes
// there (key L, the keyboard's Circle, or the pad's Circle) is used for the frame: the player's
// style move, started by the same Circle in style 0, does not start with it. Off the mark the press
// starts the style slash.
TEST_F(TavreRoomTest, APressTheShopMarkTookStartsNoStyleMove) {
  Mount();
  SPlayerStatus status = FreshStatus();
  status.style = 0;
  MakeTavre(status);
  for (const bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "the pad's Circle" : "key L");
    CSceneGameMain scene;
    CEvent event;
    room_->mediator.mpScene = &scene;
    room_->mediator.mpDoorEvent = &event;
    room_->event.SetLinks(&scene, nullptr, nullptr);
    room_->event.BeginRoom(100);
    event.mpEventMission = &room_->event;
    // The game-main frame: the pad, the event update, then the works.
    const auto gameFrame = [&] {
      pad_.Frame();
      event.Update();
      room_->collisionGame.BeginFrame();
      world_.MovePass();
      room_->collisionGame.EndFrame();
      world_.PostMoveAndDraw();
    };
    for (const bool onTheMark : {false, true}) {
      SCOPED_TRACE(onTheMark ? "on the mark" : "off the mark");
      // One shop area: a prism of half size 100 from y 0 to 500, under the player or 2000 away.
      std::vector<uint8_t> areas(EVENT_AREA_HEADER + EVENT_AREA_RECORD, 0);
      areas[6] = 1;
      uint8_t* record = &areas[EVENT_AREA_HEADER];
      record[4] = EVENT_AREA_SHOP;
      const float x = tavre_->mPos.x + (onTheMark ? 0.0f : 2000.0f);
      const float z = tavre_->mPos.z;
      const float corners[4][2] = {{x + 100, z + 100}, {x + 100, z - 100}, {x - 100, z - 100}, {x - 100, z + 100}};
      for (int c = 0; c < 4; ++c) {
        const float corner[4] = {corners[c][0], 0.0f, corners[c][1], 1.0f};
        std::memcpy(record + 32 + 16 * c, corner, sizeof corner);
      }
      WriteF32LE(record + 96, 500.0f);
      event.Init("# END", 5, areas.data(), static_cast<uint32_t>(areas.size()), -1);
      ASSERT_EQ(tavre_->mAction, eActNeutral);

      if (pad) {
        pad_.Button(BTN_CIRCLE, true);
      } else {
        pad_.Keys({'L'});
      }
      gameFrame();
      pad_.Release();
      pad_.Keys({});

      EXPECT_EQ(scene.GetState() == GAME_MAIN_CUSTOMIZE, onTheMark) << "the mark opens the shop";
      EXPECT_EQ(tavre_->mAction == eActAttack, !onTheMark)
          << "attack id " << int{static_cast<uint8_t>(tavre_->mAttackId)};
      // Let go (a frame at least, so that the next press is a new one) until the player stands.
      for (int i = 0; i < 60 && (i == 0 || tavre_->mAction != eActNeutral); ++i) gameFrame();
      EXPECT_EQ(scene.GetState() == GAME_MAIN_CUSTOMIZE, onTheMark) << "nor a frame late";
    }
    room_->mediator.mpScene = nullptr;
    room_->mediator.mpDoorEvent = nullptr;
  }
}

// The items move before the player. A key item under the player takes the Circle press (key L or
// the pad's Circle) that picks it up: the player's style move does not start with it.
TEST_F(TavreRoomTest, APressThatPicksUpAKeyItemStartsNoStyleMove) {
  Mount();
  SPlayerStatus status = FreshStatus();
  status.style = 0;
  MakeTavre(status);
  world_.RegisterEffects({{EFFECT_KIND_VALUE, 160}});
  CItemGet itemGet;
  room_->mediator.mpItemGet = &itemGet;
  constexpr int kKeyKind = 40;
  for (const bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "the pad's Circle" : "key L");
    room_->world.mItemNum[kKeyKind] = 0;
    SItemEntry entry;
    entry.kind = kKeyKind;
    entry.position = tavre_->mPos;
    ASSERT_NE(CItemKey::Create(nullptr, entry), nullptr);
    Frame();  // its set-up
    ASSERT_EQ(tavre_->mAction, eActNeutral);

    if (pad) {
      pad_.Button(BTN_CIRCLE, true);
    } else {
      pad_.Keys({'L'});
    }
    Frame();
    pad_.Release();
    pad_.Keys({});

    EXPECT_EQ(room_->world.mItemNum[kKeyKind], 1) << "the key is taken";
    EXPECT_NE(tavre_->mAction, eActAttack) << "attack id " << int{static_cast<uint8_t>(tavre_->mAttackId)};
    for (int i = 0; i < 60 && tavre_->mAction != eActNeutral; ++i) Frame();
  }
  room_->mediator.mpItemGet = nullptr;
}

TEST_F(TavreRoomTest, ARankThreeTauntNearAnEnemyBooksTheTauntKeyOnce) {
  Mount();
  MakeTavre();
  rigs::EnemyPackageSpec spec;
  rigs::EnemyPackage package(spec);
  const WorksEnd worksEnd;
  // Nearer than the reach +0x94 of entry 10.
  const SEnemyCreateData record = rigs::EnemyRecord(3, tavre_->mPos.x, tavre_->mPos.y, tavre_->mPos.z + 100.0f);
  rigs::RigEnemy* enemy = rigs::RigEnemy::Create(&record, &package);
  ASSERT_NE(enemy, nullptr);
  rigs::SetEnemies({enemy});
  tavre_->mStylishCount.mRank = 3;
  std::vector<float> points = {tavre_->mStylishCount.mPoints};
  tavre_->SetAction(eActCharacter);
  for (int i = 0; i < 8; ++i) {
    Frame();
    points.push_back(tavre_->mStylishCount.mPoints);
  }
  const std::vector<uint64_t> keys = BookedKeys();
  EXPECT_EQ(keys, (std::vector<uint64_t>{318}));
  for (const CStylishCount::SRecord& r : tavre_->mStylishCount.mRecord) {
    if (r.state == STYLISH_RECORD_FREE) continue;
    EXPECT_LE(r.time, static_cast<float>(0x220)) << "kept for +0x220";
    EXPECT_GT(r.time, static_cast<float>(0x220) - 8.0f);
  }
  EXPECT_EQ(tavre_->mStylishCount.mRank, 3);
  // The points run down a little every frame; the booking frame adds +0x228 on top.
  ASSERT_GE(points.size(), 3u);
  std::vector<float> steps;
  for (size_t i = 1; i < points.size(); ++i) steps.push_back(points[i] - points[i - 1]);
  int booked = 0;
  for (size_t i = 1; i < steps.size(); ++i) {
    if (std::fabs(steps[i] - steps[i - 1] - 7.0f) < 0.01f) ++booked;
  }
  EXPECT_EQ(booked, 1) << "+0x228 for rank 3, once";
}

// ---- The ride ----

// An enemy whose AI lets the player ride it (it answers the ride's questions with yes).
class RideableEnemy : public rigs::RigEnemy {
 public:
  struct RideCom : rigs::RigCom {
    using rigs::RigCom::RigCom;
    bool QueryDown(uint8_t kind) override { return kind == 2; }
    bool QueryAction(uint8_t kind) override { return kind == 2; }
  };
  RideCom rideCom{this};
};

// The Gun fires from the ride whatever weapon was last in hand: here the Sword, swung just before
// the player jumped onto the enemy.
TEST_F(TavreRoomTest, APlayerWhoLastSwungTheSwordFiresTheGunFromTheRide) {
  // The ride's motions (0/10, 0/11) last long enough for its steps; the spinning shot's motion
  // (8/55) fires on trigger 4. The ride stands still (speed 0, cap 10).
  programs_ = {{{0, 10}, LongMotion()}, {{0, 11}, LongMotion()}, {{8, 55}, LongMotion(2)}};
  status_ = {{61, 0.0f}, {62, 0.0f}, {63, 10.0f}};
  // A jump with the stick pushed (air kind 0, jump type 0) goes straight up at 20 against 1.5.
  Mount(0.0f, AttackStatusRows() + "[player-params]\n0 4 0 0 0 0 0 0 0 20 0\n0 5 0 -1.5 0 0 0 0 0 0 0\n");
  MakeTavre();
  Press(BTN_TRIANGLE);
  ASSERT_EQ(static_cast<uint8_t>(tavre_->mAttackId), 1) << "the Sword";
  for (int i = 0; i < 30 && tavre_->mAction != eActNeutral; ++i) Frame();
  ASSERT_EQ(tavre_->mAction, eActNeutral);
  EXPECT_EQ(tavre_->mWeaponIdInHand, 0);

  rigs::EnemyPackageSpec spec;
  spec.collisionList = {COLLISION_ENTRY_DEFENCE, 0, 0, 0};
  spec.shapes = test::Sphere(50.0f);
  rigs::EnemyPackage package(spec);
  const WorksEnd worksEnd;  // before the package goes
  const FVECTOR at{tavre_->mPos.x, kFloor, tavre_->mPos.z, 1.0f};
  const SEnemyCreateData record = rigs::EnemyRecord(3, at.x, at.y, at.z);
  auto* enemy = rigs::RigEnemy::CreateAs<RideableEnemy>(&record, &package);
  ASSERT_NE(enemy, nullptr);
  enemy->mpCom = &enemy->rideCom;
  enemy->mKind = ACTOR_KIND_ENEMY;
  rigs::SetEnemies({enemy});
  Frame();
  // The player jumps where the enemy stands and comes down onto it, then holds Square on it.
  pad_.LeftStick(0, kAway);
  Frame();
  Press(BTN_CROSS);
  pad_.Release();
  for (int i = 0; i < 60 && tavre_->mAction != eActRide; ++i) Frame();
  ASSERT_EQ(tavre_->mAction, eActRide) << "it came down onto the enemy";
  EXPECT_EQ(tavre_->mWeaponIdInHand, 0) << "the Sword is still the weapon in hand";
  pad_.Button(BTN_SQUARE, true);
  for (int i = 0; i < 200 && tavre_->mActStep < 4 && tavre_->mAction == eActRide; ++i) Frame();
  EXPECT_EQ(tavre_->mAction, eActRide);
  EXPECT_EQ(tavre_->mActStep, 4) << "the spinning shot";
  EXPECT_EQ(tavre_->mWeaponIdInHand, 5);
  for (int i = 0; i < 5 && LiveShots().empty(); ++i) Frame();
  EXPECT_FALSE(LiveShots().empty()) << "the Gun fired";
  pad_.Release();
}

// ---- Automatic combos ----

// A route's last step plays its attack as the route started it: the rising slash (10) that ends
// a Sword route rises into 11 at its first event, and the rush (60) that ends a 2Sword route
// plays all its stages, with no button held.
TEST_F(TavreRoomTest, AnAutomaticRoutesLastAttackGoesOnAsIfTheButtonWereHeld) {
  programs_ = {{{3, 11}, EventMotion(3, {{2, 1}})},
               {{5, 20}, EventMotion(0, {{2, 1}})},
               {{5, 21}, EventMotion(0, {{2, 1}, {4, 2}})},
               {{5, 22}, EventMotion(0, {{2, 1}, {4, 2}})}};
  Mount();
  const test::SystemDataGuard systemData;
  gSystemData.SetU8(SYSTEM_DATA_AUTOMATIC, 1);
  struct Case {
    const char* name;
    int8_t weapon;
    int learned;  // an attack learned besides those of a new game (0: none)
    float distance;  // of the target straight ahead
    std::vector<std::pair<float, float>> rolls;
    std::vector<int> attacks;
    std::vector<uint16_t> motions;  // seen among the main motions
  };
  const Case cases[] = {
      // Decision 1, the target near in front: the near list's route 6, [10].
      {"Sword", 0, 0, 200.0f, {{20.0f, 90.0f}, {75.0f, 100.0f}}, {10, 11}, {3 << 8 | 11, 3 << 8 | 13}},
      // Decision 1, the target far in front: the far list's route 4, [58], played as 60 once learned.
      {"2Sword", 2, 60, 1000.0f, {{20.0f, 90.0f}, {0.0f, 50.0f}}, {60}, {5 << 8 | 21, 5 << 8 | 22, 5 << 8 | 23}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SPlayerStatus status = FreshStatus();
    status.weaponId[0] = static_cast<uint8_t>(c.weapon);
    if (c.learned != 0) status.ability[c.learned / 32] |= 1u << (c.learned % 32);
    MakeTavre(status);
    std::optional<rigs::LockOnEnemy> target;
    target.emplace(tavre_->mPos.x, tavre_->mPos.y, tavre_->mPos.z + c.distance);
    std::vector<int> attacks;
    std::vector<uint16_t> motions;
    const auto frame = [&] {
      target->Register();
      Frame();
      const int id = static_cast<uint8_t>(tavre_->mAttackId);
      if (id != 0 && (attacks.empty() || attacks.back() != id)) attacks.push_back(id);
      if (std::find(motions.begin(), motions.end(), tavre_->mMainMotionId) == motions.end()) {
        motions.push_back(tavre_->mMainMotionId);
      }
    };
    pad_.Release();
    for (int i = 0; i < 3; ++i) frame();
    ASSERT_EQ(tavre_->mpLockActor, static_cast<IActor*>(&*target)) << "locked on";
    attacks.clear();
    fake::ScriptRolls(c.rolls);
    pad_.Button(BTN_TRIANGLE, true);
    frame();
    pad_.Button(BTN_TRIANGLE, false);
    for (int i = 0; i < 120 && tavre_->mAction == eActAttack; ++i) frame();
    EXPECT_EQ(attacks, c.attacks);
    for (const uint16_t motion : c.motions) {
      EXPECT_NE(std::find(motions.begin(), motions.end(), motion), motions.end()) << (motion >> 8) << "/" << (motion & 0xFF);
    }
    CLockOnTarget::ResetAll();
    target.reset();
    rigs::EffectEnv::EndAllWorks();
    room_->mediator.mpPlayer[PL_MAIN] = nullptr;
  }
}

TEST_F(TavreRoomTest, AHeldLaserLocksAtEachIntervalStepAndItsShotsDashOneAfterAnother) {
  Mount(10.0f);
  MakeTavre(FreshStatus(7));
  // One attack: the Laser shot on the release of a held Square (command 9).
  static const SAttackData table[] = {
      [] {
        SAttackData shot{};
        shot.kind = ATTACK_KIND_COMMAND;
        shot.form = -1;
        shot.id = 150;
        shot.level = 1;
        shot.flags = ATTACK_FLAG_FREE;
        shot.weapon = 255;
        shot.air = ATTACK_GROUND;
        shot.inputMode = ATTACK_INPUT_COMMAND;
        shot.command = 9;
        return shot;
      }(),
      [] {
        SAttackData end{};
        end.kind = ATTACK_KIND_END;
        return end;
      }()};
  tavre_->SetLearned(150, true);
  tavre_->mpAttackData = table;
  // The room has no Laser model, so no weapon work: one that publishes its muzzle stands in.
  ASSERT_EQ(tavre_->mpWeapon[2], nullptr);
  LaserStandIn laser;
  laser.mWeaponId = 7;
  Vu0UnitMatrix(&laser.tip);
  laser.tip.m[3][0] = tavre_->mPos.x;
  laser.tip.m[3][1] = tavre_->mPos.y + 100.0f;
  laser.tip.m[3][2] = tavre_->mPos.z;
  tavre_->mpWeapon[2] = &laser;
  // The shots' effects: lasting fixture effects (kept for the process, as the managers keep them).
  static formats::EffectRecord lasting = formats::EffectRecord().Life(1000);
  static formats::ValueEntry child = [] {
    formats::ValueEntry entry;
    entry.no = 902;
    return entry;
  }();
  static std::vector<uint8_t> value = formats::WriteValue({child});
  gEffectMgr.Register(lasting.bytes.data(), 532, 902);
  gEffectMgr.Register(lasting.bytes.data(), 532, 1375);
  for (int no : {211, 512, 515, 906, 916}) {
    gValueMgr.Register(value.data(), static_cast<uint32_t>(value.size()), static_cast<int16_t>(no));
  }
  // Three targets ahead in view of a camera behind the player.
  const FVECTOR at = tavre_->mPos;
  CCamera camera;
  camera.Init();
  camera.mEye = FVECTOR{at.x, at.y, at.z - 1000.0f, 1.0f};
  camera.mTarget = at;
  camera.CalcMatrix();
  gAppli.GetView().Init(0);
  gAppli.GetView().SetCamera(&camera);
  CView::SetCurrent(&gAppli.GetView());
  std::deque<rigs::LockOnEnemy> targets;
  for (int i = 0; i < 3; ++i) targets.emplace_back(at.x + 60.0f * static_cast<float>(i - 1), at.y, at.z + 300.0f);
  const auto frame = [&] {
    CLockOnTarget::BeginFrame(PL_MAIN);
    for (rigs::LockOnEnemy& target : targets) target.Register();
    Frame();
  };

  pad_.Button(BTN_SQUARE, true);
  std::vector<int> lockedAt;
  int locks = 0;
  for (int i = 0; i < 25; ++i) {
    frame();
    const int now = CLockOnTarget::CountMultiLock(PL_MAIN);
    if (now > locks) lockedAt.push_back(static_cast<int>(tavre_->GetCommandTime(9)));
    locks = now;
  }
  EXPECT_EQ(lockedAt, (std::vector<int>{1, 10, 20}));
  EXPECT_EQ(tavre_->mAction, eActNeutral) << "no attack while the button is held";

  pad_.Button(BTN_SQUARE, false);
  std::vector<CPl000Shl06*> shots;
  for (int i = 0; i < 10 && shots.empty(); ++i) {
    frame();
    for (CWork* w = gWorkMove.GetHead(PL000_SHELL_WORK_LIST); w != nullptr; w = w->GetNext()) {
      if (auto* shell = dynamic_cast<CPl000Shl06*>(w)) shots.push_back(shell);
    }
  }
  EXPECT_EQ(static_cast<uint8_t>(tavre_->mAttackId), 150);
  ASSERT_EQ(shots.size(), 3u);
  // Frames each shot waits between its launch and its dash: (slot + 1) x 7.5 run below 0. The
  // shots are looked up by slot every frame (one that has hit is gone).
  std::vector<int> waited(3, 0);
  std::vector<bool> dashed(3, false);
  for (int i = 0; i < 120 && !(dashed[0] && dashed[1] && dashed[2]); ++i) {
    frame();
    for (CWork* w = gWorkMove.GetHead(PL000_SHELL_WORK_LIST); w != nullptr; w = w->GetNext()) {
      auto* shell = dynamic_cast<CPl000Shl06*>(w);
      if (shell == nullptr || w->IsGone() || shell->mSlot < 0 || shell->mSlot > 2) continue;
      if (shell->mPhase == CPl000Shl06::PHASE_WAIT) ++waited[static_cast<size_t>(shell->mSlot)];
      if (shell->mPhase == CPl000Shl06::PHASE_DASH) dashed[static_cast<size_t>(shell->mSlot)] = true;
    }
  }
  EXPECT_EQ(dashed, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(waited, (std::vector<int>{8, 16, 23}));
  tavre_->mpWeapon[2] = nullptr;
  CLockOnTarget::ClearMultiLock(PL_MAIN);
  CLockOnTarget::ResetAll();
  targets.clear();
  rigs::EffectEnv::EndAllWorks();
  FMATRIX identity;
  Vu0UnitMatrix(&identity);
  gAppli.GetView().SetViewMatrix(&identity);
}

}  // namespace

namespace {

// Forty frames after an item's use every enemy in the room takes the burst's record of the
// difficulty class.
TEST_F(TavreRoomTest, AnItemsDelayedBurstHitsEveryEnemyWithTheRowOfTheDifficultyClass) {
  // Class 1 deals 10, class 5 (difficulty 2 with the one-hit flag) 20; class 0 has no line and
  // deals the standard blow.
  const auto row = [](int difficultyClass, int damage) {
    return std::to_string(difficultyClass) + " 0 0 0 " + std::to_string(damage) + " 0 0 0 0 255 0 -1 10 30 0 0 0 0 0 0 0\n";
  };
  Mount(0.0f, AttackStatusRows() + "[player-burst]\n" + row(1, 10) + row(5, 20));
  MakeTavre();
  rigs::EnemyPackageSpec spec;
  spec.collisionList = {COLLISION_ENTRY_DEFENCE, 0, 0, 0};
  spec.shapes = test::Sphere(50.0f);
  rigs::EnemyPackage package(spec);
  const SEnemyCreateData record = rigs::EnemyRecord(3, tavre_->mPos.x + 400.0f, kFloor, tavre_->mPos.z);
  rigs::RigEnemy* enemy = rigs::RigEnemy::Create(&record, &package);
  ASSERT_NE(enemy, nullptr);
  Frame();
  rigs::SetEnemies({enemy});

  struct Case {
    uint8_t difficulty;
    uint8_t oneHit;
    float damage;
  };
  for (const Case c : {Case{1, 0, 10.0f}, Case{2, 1, 20.0f}, Case{0, 0, PLAYER_STANDARD_BLOW.damage}}) {
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, c.difficulty);
    gSystemData.SetU8(SYSTEM_DATA_ONE_HIT, c.oneHit);
    const float before = enemy->mDamageResult.hp;
    tavre_->SetActionRecover(0);  // an item used
    for (int i = 0; i < 39; ++i) Frame();
    EXPECT_EQ(enemy->mDamageResult.hp, before) << "the burst waits 40 frames";
    for (int i = 0; i < 2; ++i) Frame();
    EXPECT_FLOAT_EQ(enemy->mDamageResult.hp, before - c.damage) << int{c.difficulty} << " " << int{c.oneHit};
  }
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 0);
  gSystemData.SetU8(SYSTEM_DATA_ONE_HIT, 0);
  rigs::SetEnemies({});
  rigs::EffectEnv::EndAllWorks();  // before the package goes
}

TEST_F(TavreRoomTest, AnEnemysHitHurtsThroughTheStatusBlockOfTheTables) {
  Mount(0.0f, "[player-status]\n0 0 0 0 50 100 100 100 100 100 100 100 100 100 0 0\n" + AttackStatusRows());
  MakeTavre();
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 1);  // enemies hurt at rate 1.0
  rigs::Actor enemy;
  enemy.mPos = FVECTOR{tavre_->mPos.x, tavre_->mPos.y, tavre_->mPos.z + 100.0f, 1.0f};
  SAttackStatus hit{};
  hit.damage = 30.0f;
  hit.playerReaction = 255;
  hit.sparkDirection = -1;
  hit.guardKind = 255;
  ASSERT_FLOAT_EQ(tavre_->mDamageResult.hp, 1000.0f);
  tavre_->Damage(&hit, &enemy, &enemy.mPos);
  EXPECT_FLOAT_EQ(tavre_->mDamageResult.hp, 985.0f) << "class 0 at 50 per cent";
  hit.attackClass = 1;
  tavre_->Damage(&hit, &enemy, &enemy.mPos);
  EXPECT_FLOAT_EQ(tavre_->mDamageResult.hp, 955.0f) << "class 1 in full";
  hit.damage = 1.0e6f;
  tavre_->Damage(&hit, &enemy, &enemy.mPos);
  EXPECT_LE(tavre_->mDamageResult.hp, 0.0f) << "a hit beyond the vitality empties it";
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 0);
  GameTablesReset();
}

// A launch pad 100 ahead of the player, its box top level with the floor: walked onto with the
// stick (the player's body keeps its feet on the floor and on the pad), it asks the player for the
// launch, which the player's input checks turn into action 41 in that frame; the player rises and
// comes down again.
TEST_F(TavreRoomTest, WalkingOntoALaunchPadLaunchesThePlayerUpAndDown) {
  Mount(0.0f, AttackStatusRows(), true);
  MakeTavre();
  std::vector<uint8_t> stage = rigs::SetStagePackage(
      "# GAME # SET 2 CATAPULT model 0 hit box 0 -10 0 100 10 100 pos 500 100 400 #",
      rigs::SetModelPackage({{0, rigs::SetModel(1), {}}}));
  CStageSetSetup sets;
  ASSERT_TRUE(sets.Read(stage.data(), static_cast<uint32_t>(stage.size()), 0));
  ASSERT_NE(rigs::StageSetRig::First<CStageSetCatapult>(), nullptr);

  pad_.LeftStick(0, -127);
  int frames = 0;
  for (; frames < 120 && tavre_->mAction != eActLaunch; ++frames) Frame();
  pad_.Release();
  ASSERT_EQ(tavre_->mAction, eActLaunch) << "after " << frames << " frames at z " << tavre_->mPos.z;
  EXPECT_GT(tavre_->mPos.z, 300.0f) << "launched on the pad";
  EXPECT_EQ(tavre_->mLaunchRequest, 0) << "the request was taken";
  float top = tavre_->mPos.y;
  for (int i = 0; i < 120 && tavre_->mAction == eActLaunch; ++i) {
    Frame();
    top = std::max(top, tavre_->mPos.y);
  }
  EXPECT_GT(top, kFloor + 200.0f) << "30 up against 1.5 a frame rises about 300";
  EXPECT_NE(tavre_->mAction, eActLaunch) << "and comes down";
  EXPECT_NEAR(tavre_->mPos.y, kFloor, 1.0f);
  rigs::StageSetRig::EndWorks();  // the pad's model lies in the package of this test
}

}  // namespace
