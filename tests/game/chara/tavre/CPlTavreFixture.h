#pragma once
// What the CPlTavre tests share: a character of type 0 in a room, its three data entries written
// in code (every float holds its own byte offset, so a routine's +0xNNN reads NNN), the main
// tables of form 0 bound to the rig (entry n of a bank plays rig motion n % 3: 0 ends after 10
// frames, 1 loops, 2 ends after 4) with programs a test gives for some entries, and weapon works
// that record what the routines ask of them.
#include <gtest/gtest.h>

#include <map>
#include <memory>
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
    tavre_ = std::make_unique<CPlTavre>();
    room_.mediator.mpPlayer[PL_MAIN] = tavre_.get();
    for (int i = 0; i < CPlayer::kCharEntryNum; ++i) {
      tavre_->mpCharEntry[i] = entries_[i].data();
      tavre_->mCharEntrySize[i] = static_cast<uint32_t>(entries_[i].size());
    }
    data_.Move(0, {3.5f, 8.5f, 0.0f, 8.0f, 6.0f, 4.0f}, 2048);
    data_.Give(tavre_.get());
    tavre_->mDamageResult.hp = 100.0f;
    for (int i = 0; i < PL_FORM_BONES; ++i) tavre_->mpBone[i] = &bones_.bones[static_cast<size_t>(i)];
    tavre_->mpCharParam = data_.chars.data();
  }
  void TearDown() override {
    gEfcPubStop.Clear();
    tavre_.reset();
  }

  // Binds the tables with the programs given by (bank, number).
  void BindTables(const std::map<std::pair<int, int>, formats::CharProgram>& programs = {}) {
    formats::CharTableSpec spec = PlayerTables::Spec(34, 64);
    for (const auto& [key, program] : programs) spec.groups[static_cast<size_t>(key.first)][static_cast<size_t>(key.second)] = program;
    tables_.Bind(tavre_.get(), spec);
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

  rigs::EffectEnv effects_;
  rigs::Room room_;
  std::unique_ptr<CPlTavre> tavre_;
  std::vector<uint8_t> entries_[3] = {OffsetFloats(CPlTavre::kEntry9Size), OffsetFloats(CPlTavre::kEntry10Size),
                                      OffsetFloats(CPlTavre::kEntry11Size)};
  PlayerData data_;
  PlayerTables tables_;
  test::TestBones<PL_FORM_BONES> bones_;
  RecordingWeapon weapons_[PL_WEAPON_SLOTS];
};

}  // namespace fake
