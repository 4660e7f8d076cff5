#pragma once
// What the CPlTavre tests share: a character of type 0 in a room, its three data entries written
// in code (every float holds its own byte offset, so a routine's +0xNNN reads NNN), the main
// tables of form 0 bound to the rig (entry n of a bank plays rig motion n % 3: 0 ends after 10
// frames, 1 loops, 2 ends after 4) with programs a test gives for some entries, and weapon works
// that record what the routines ask of them; for a test of his double, the double made by the
// player factory as his split start makes it, dressed the same. TavreRoom instead makes him with the player factory
// from a mounted game pack, as the game does (with his double in style 5).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "game/chara/tavre/CPlTavre.h"
#include "game/core/CSystemData.h"
#include "game/effect/CEfcPubRequest.h"
#include "high/work/CWorkRate.h"
#include "low/KernelCConfigData.h"
#include "low/LittleEndian.h"
#include "tests/game/player/PlayerFixture.h"
#include "rigs/EffectEnv.h"
#include "tests/support/TestBones.h"
#include "formats/DemoPackageWriter.h"
#include "formats/ModelWriter.h"
#include "formats/MotionWriter.h"
#include "formats/PackWriter.h"
#include "formats/PackageWriter.h"
#include "game/chara/kesrin/CPlKesrin.h"
#include "game/core/CLoadCtrl.h"
#include "game/player/SPlayerStatus.h"
#include "rigs/EnemyRig.h"
#include "rigs/FakeRoom.h"
#include "rigs/ScriptedPad.h"
#include "rigs/TempInstall.h"
#include "tests/support/GamePack.h"
#include "tests/support/PlayerLoad.h"
#include "tests/support/PlayerPad.h"
#include "tests/support/SplitPlayer.h"
#include "win32/WinAfs.h"

namespace fake {

// A weapon work that remembers its muzzle effects and launches.
class RecordingWeapon : public CPlayerWeapon {
 public:
  void Move() override {}
  void OnExit() override {}
  void Draw() override {}
  bool Launch(int flag, int16_t, const FVECTOR*) override {
    launches.push_back(flag);
    return true;
  }
  void MuzzleEffect(int kind, CLightSource*) override { flashes.push_back(kind); }
  std::vector<int> launches;
  std::vector<int> flashes;
};

// A data entry of `size` bytes whose float at each multiple of 4 is that offset.
inline std::vector<uint8_t> OffsetFloats(uint32_t size) {
  std::vector<uint8_t> bytes(size, 0);
  for (uint32_t at = 0; at + 4 <= size; at += 4) WriteF32LE(&bytes[at], static_cast<float>(at));
  return bytes;
}

class TavreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gWorkRate = CWorkRate();
    gConfigData = CConfigData();
    gConfigData.vibration = 1;
    gSystemData = CSystemData();
    gEfcPubStop.Clear();
    main_ = std::make_unique<CPlTavre>();
    room_.mediator.mpPlayer[PL_MAIN] = main_.get();
    tavre_ = main_.get();
    if (playerNo_ != PL_MAIN) {
      // His double, made by the player factory as his split start makes it.
      double_.emplace(0);
      tavre_ = static_cast<CPlTavre*>(double_->get());
      ASSERT_NE(tavre_, nullptr);
    }
    for (int i = 0; i < CPlayer::kCharEntryNum; ++i) {
      tavre_->mpCharEntry[i] = entries_[i].data();
      tavre_->mCharEntrySize[i] = static_cast<uint32_t>(entries_[i].size());
    }
    data_.Move(0, {3.5f, 8.5f, 0.0f, 8.0f, 6.0f, 4.0f}, 2048);
    data_.Give(tavre_);
    tavre_->mDamageResult.hp = 100.0f;
    for (int i = 0; i < PL_FORM_BONES; ++i) tavre_->mpBone[i] = &bones_.bones[static_cast<size_t>(i)];
    tavre_->mpCharParam = data_.chars.data();
    test::SettlePad(pad_);
  }
  void TearDown() override {
    gEfcPubStop.Clear();
    double_.reset();
    main_.reset();
  }

  // Binds the tables with the programs given by (bank, number).
  void BindTables(const std::map<std::pair<int, int>, formats::CharProgram>& programs = {}) {
    formats::CharTableSpec spec = PlayerTables::Spec(34, 64);
    for (const auto& [key, program] : programs) spec.groups[static_cast<size_t>(key.first)][static_cast<size_t>(key.second)] = program;
    tables_.Bind(tavre_, spec, /*onForm=*/true);
  }
  // A motion of rig motion 0 (10 frames) whose event byte becomes `event` from frame `from`.
  static formats::CharProgram EventAt(int from, uint8_t event) {
    return formats::CharProgram().Motion(0, 0).End(static_cast<int16_t>(from), 0).Triggers(0, {0, 0, event, 0, 0}).End(OWN, 1);
  }
  // Equips weapon ids in slots (recording works), with the melee and gun slot.
  void Equip(std::initializer_list<int> ids, int gunSlot = 2) {
    int slot = 0;
    for (int id : ids) {
      tavre_->mWeaponId[slot] = static_cast<int8_t>(id);
      tavre_->mWeaponState[slot] = id < 0 ? PL_WEAPON_STATE_NONE : 0;
      tavre_->mpWeapon[slot] = id < 0 ? nullptr : &weapons_[slot];
      weapons_[slot].mWeaponId = static_cast<int8_t>(id);
      ++slot;
    }
    tavre_->mGunSlot = gunSlot;
  }
  // Enters attack id in the attack action, as the framework does.
  void Attack(int id) {
    tavre_->mAttackId = static_cast<int8_t>(id);
    tavre_->SetActionAttack(eActAttack, -1, -1);
  }
  void Frame() {
    tavre_->AttackDispatch(0);
    tavre_->AttackDispatch(1);
  }
  // The buttons held from now on, his pad words made over two frames of his input step (so none
  // reads as just pressed or released).
  void HoldButtons(uint16_t buttons) {
    test::PadFrame(pad_, *tavre_, buttons);
    test::PadFrame(pad_, *tavre_, buttons);
  }
  // A press: the pad words of the frame the buttons go down.
  void PressButtons(uint16_t buttons) {
    test::PadFrame(pad_, *tavre_, 0);
    test::PadFrame(pad_, *tavre_, buttons);
  }

  rigs::ScriptedPad pad_;
  rigs::EffectEnv effects_;
  rigs::Room room_;
  int playerNo_ = PL_MAIN;  // 1: the tests run on his double (a fixture's constructor chooses)
  std::unique_ptr<CPlTavre> main_;
  std::optional<test::SecondPlayer> double_;
  CPlTavre* tavre_ = nullptr;  // the player under test: the main player or his double
  std::vector<uint8_t> entries_[3] = {OffsetFloats(CPlTavre::kEntry9Size), OffsetFloats(CPlTavre::kEntry10Size),
                                      OffsetFloats(CPlTavre::kEntry11Size)};
  PlayerData data_;
  PlayerTables tables_;
  test::TestBones<PL_FORM_BONES> bones_;
  RecordingWeapon weapons_[PL_WEAPON_SLOTS];
};

// Whether a frame ran the root-motion move: the move carries him along the floor by his motion's
// root step.
inline bool MovedByMotion(CPlTavre& tavre, const std::function<void()>& frame) {
  const FVECTOR before = tavre.mPos;
  frame();
  return tavre.mPos.x != before.x || tavre.mPos.z != before.z;
}

// A fixture of his tests run on his double instead of him.
template <class Fixture>
class OnDouble : public Fixture {
 protected:
  OnDouble() { this->playerNo_ = 1; }
};

// A fixture of his tests run once on him and once on his double (the parameter: the player number).
template <class Fixture>
class OnEachPlayer : public Fixture, public ::testing::WithParamInterface<int> {
 protected:
  OnEachPlayer() { this->playerNo_ = GetParam(); }
};

// Status parameters (index, value) a test writes over the first character's data.
using TavreStatusValues = std::vector<std::pair<int, float>>;

// A motion of the 24 bones that stays in place.
inline std::vector<uint8_t> TavreRoomMotion(float end, bool loop) { return formats::EnemyMotion(24, end, 0.0f, loop); }

// A main package: the base model (24 joints, `parts` parts), motion bank 0 (rig motions: 0 ends
// after 10 frames, 1 loops, 2 ends after 4), the character table (entry n of every bank plays
// rig motion n % 3, but for the programs given by (bank, number)) and the three data entries of the
// sizes given (every float its own offset, but for the status values given, which entry 9 holds).
using TavrePrograms = std::map<std::pair<int, int>, formats::CharProgram>;
inline std::vector<uint8_t> TavreRoomMainPackage(uint32_t entry9, uint32_t entry10, uint32_t entry11, int parts,
                                                 const TavreStatusValues& status = {},
                                                 const TavrePrograms& programs = {}) {
  formats::MdlSpec model;
  model.joints.assign(24, formats::MdlJointSpec{});
  for (size_t i = 1; i < model.joints.size(); ++i) model.joints[i].translation[1] = 2.0f;
  model.parts.assign(static_cast<size_t>(parts), formats::MdlPartSpec{});
  std::vector<std::optional<formats::PackageBytes>> items(16);
  items[1] = formats::WriteModel(model).bytes;
  items[2] = formats::WritePackage(
      {TavreRoomMotion(10.0f, false), TavreRoomMotion(10.0f, true), TavreRoomMotion(4.0f, false)});
  formats::CharTableSpec table = PlayerTables::Spec(34, 56);
  for (const auto& [key, program] : programs) table.groups[static_cast<size_t>(key.first)][static_cast<size_t>(key.second)] = program;
  items[5] = formats::WriteCharTable(table);
  std::vector<uint8_t> params = OffsetFloats(entry9);
  for (const auto& [n, value] : status) WriteF32LE(&params[static_cast<size_t>(n) * 4], value);
  items[9] = params;
  items[10] = OffsetFloats(entry10);
  items[11] = OffsetFloats(entry11);
  items[14] = std::vector<uint8_t>(16, 0);  // ends item 11 where it was written
  return formats::WriteDataPackage(items);
}

// The first character in a room, made by the player factory from a mounted game pack that also
// holds the second character's main package and its sword motions (the partner that his event
// script brings in): a main player on its feet in the style the test asks for. Frame() runs a
// room frame as the game does.
class TavreRoom : public ::testing::Test {
 protected:
  static constexpr float kFloor = 100.0f;
  // Pack entries: the main packages of types 0 and 1, the sword motions of type 1 (file 31).
  static constexpr int kTavreMain = 0;
  static constexpr int kKesrinMain = 6;
  static constexpr int kKesrinSwordMotions = 52 + 31;

  void Mount(uint32_t kesrinEntry11 = CPlKesrin::kEntry11Size, const TavreStatusValues& tavreStatus = {},
             const TavrePrograms& tavrePrograms = {}) {
    formats::PackWriter pack;
    for (int i = 0; i < 200; ++i) {
      if (i == kTavreMain) {
        pack.AddEntry(TavreRoomMainPackage(CPlTavre::kEntry9Size, CPlTavre::kEntry10Size, CPlTavre::kEntry11Size, 7,
                                           tavreStatus, tavrePrograms));
      } else if (i == kKesrinMain) {
        pack.AddEntry(TavreRoomMainPackage(16, 16, kesrinEntry11, 13));
      } else if (i == kKesrinSwordMotions) {
        pack.AddEntry(formats::WritePackage({TavreRoomMotion(10.0f, false)}));
      } else {
        pack.AddEntry(100);
      }
    }
    MountRoom(pack);
    ASSERT_TRUE(gLoadCtrl.PlayerReq(0, false, 0));
    ASSERT_TRUE(gLoadCtrl.PlayerReq(1, false, 0));
    ASSERT_TRUE(gLoadCtrl.PlayerMotionReq(1, 31, false));
    for (int i = 0; i < 20 && !(gLoadCtrl.CheckDataExist(LD_KIND_PLAYER, 0) && gLoadCtrl.CheckDataExist(LD_KIND_PLAYER, 1) &&
                                gLoadCtrl.CheckDataExist(LD_KIND_MOTION, 34 + 31));
         ++i) {
      AfsUpdate();
      gLoadCtrl.Update();
    }
    ASSERT_TRUE(gLoadCtrl.CheckDataExist(LD_KIND_PLAYER, 1));
    ASSERT_TRUE(gLoadCtrl.CheckDataExist(LD_KIND_MOTION, 34 + 31));
  }
  // The game pack mounted and the player load started, the room's floor laid and the pad settled.
  void MountRoom(formats::PackWriter& pack) {
    test::MountGamePack(install_, pack);
    test::StartPlayerLoad();
    room_ = std::make_unique<rigs::Room>();
    ASSERT_TRUE(room_->SetScenery(FloorGrid(kFloor)));
    test::SettlePad(pad_);
  }
  void TearDown() override {
    rigs::EffectEnv::EndAllWorks();
    room_.reset();
    test::EndPlayerLoad();
  }

  // A main player of character type `type` set up from `status`, on its feet.
  CPlayer* MakeMain(int type, SPlayerStatus status) {
    CPlayer* player = CPlayer::Create(type, 0, 0);
    if (player == nullptr) return nullptr;
    room_->mediator.mpPlayer[PL_MAIN] = player;
    status.gunSlot = 2;
    status.hp = status.hpMax = 1000.0f;
    player->Setup(&status);
    const FVECTOR start{500.0f, kFloor + 20.0f, 200.0f, 1.0f};
    player->SetStartPosition(&start, 0.0f, 0);
    for (int i = 0; i < 30 && player->mAction != eActNeutral; ++i) Frame();
    EXPECT_EQ(player->mAction, eActNeutral);
    return player;
  }
  // The first character's record: the sword alone, in the given style (5 splits him: he makes his
  // double).
  static SPlayerStatus TavreStatus(int style = 2) {
    SPlayerStatus status{};
    status.weaponId[0] = 0;
    status.weaponId[1] = status.weaponId[2] = status.weaponId[3] = status.weaponId[4] = 255;
    status.style = static_cast<decltype(status.style)>(style);
    return status;
  }
  // The first character as the main player, on its feet.
  void MakeTavre(const SPlayerStatus& status) {
    tavre_ = dynamic_cast<CPlTavre*>(MakeMain(0, status));
    ASSERT_NE(tavre_, nullptr);
    ASSERT_TRUE(tavre_->IsDataBound());
  }
  void MakeTavre(int style = 2) { MakeTavre(TavreStatus(style)); }
  // His record in the splitting style with a full gauge of 10000.
  static SPlayerStatus SplittingStatus() {
    SPlayerStatus status = TavreStatus(5);
    status.dtGauge = status.dtGaugeMax = 10000.0f;
    return status;
  }
  // The split started as the game starts it: Circle pressed with the lock-on button held (style 5,
  // a gauge of 3000 or more), with `held` held as well. Answers his double, which the start brought
  // out.
  CPlayer* StartSplit(uint16_t held = 0) {
    Pad(static_cast<uint16_t>(held | PAD_R1));
    Pad(static_cast<uint16_t>(held | PAD_R1 | PAD_CIRCLE));
    EXPECT_TRUE(tavre_->CheckStyleAction());
    EXPECT_EQ(tavre_->mStyleState, 1);
    return tavre_->mSplitPlayer.Get();
  }
  // A frame of the main player's pad words: the buttons held, the pad read and his input step.
  void Pad(uint16_t held) { test::PadFrame(pad_, *tavre_, held); }
  void Frame() {
    pad_.Frame();
    world_.RoomFrame(room_->collisionGame);
  }

  rigs::EnemyWorld world_;
  rigs::TempInstall install_;
  rigs::ScriptedPad pad_;
  std::unique_ptr<rigs::Room> room_;
  CPlTavre* tavre_ = nullptr;
};

// The first character made in the splitting style with a full gauge, his double waiting hidden.
class SplittingTavreRoom : public TavreRoom {
 protected:
  void SetUp() override {
    Mount();
    MakeTavre(SplittingStatus());
  }
};

}  // namespace fake
