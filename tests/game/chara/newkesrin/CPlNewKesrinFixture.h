#pragma once
// What the CPlNewKesrin tests share: a character of type 3 in a room, its three data entries
// written in code (every float holds its own byte offset, so a routine's +0xNNN reads NNN), the
// main tables of form 0 bound to the rig, weapon works that record what the routines ask of them,
// and recorders in place of the spectral-blade shells (ring blades are test works that remember
// their release order).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "game/chara/newkesrin/CPlNewKesrin.h"
#include "game/core/CSystemData.h"
#include "game/effect/CEfcPubRequest.h"
#include "high/work/CWorkRate.h"
#include "low/KernelCConfigData.h"
#include "low/LittleEndian.h"
#include "tests/game/player/PlayerFixture.h"
#include "rigs/EffectEnv.h"
#include "tests/support/PlayerPad.h"
#include "tests/support/TestBones.h"
#include "tests/support/TestWork.h"

namespace fake {

// A weapon work that remembers its launches and part flags; it agrees to a launch unless told not.
class KesrinWeapon : public CPlayerWeapon {
 public:
  void Move() override {}
  void OnExit() override {}
  void Draw() override {}
  bool Launch(int flag, int16_t, const FVECTOR*) override {
    launches.push_back(flag);
    return agree;
  }
  void SetPartFlag(int index, int value) override { partFlags.emplace_back(index, value); }
  std::vector<int> launches;
  std::vector<std::pair<int, int>> partFlags;
  bool agree = true;
};

// The shells' create calls as the character makes them.
struct ShellCalls {
  struct Blade {
    int kind;
    int index;
    char command;
  };
  std::vector<Blade> blades;
  std::vector<std::pair<CWork*, int>> orders;
  std::vector<FVECTOR> thrown;  // position, velocity pairs
  std::vector<FVECTOR> cuts;    // position, direction pairs
  std::vector<uint8_t> cutIds;
  int waves = 0;
  bool failBlades = false;
  WorkLog log;
  TestWorkPool pool;
};

inline ShellCalls* gShellCalls = nullptr;

// Puts recorders in place of the shells' create functions (CPlNewKesrin::kShellMaker restores them).
inline void InstallShellRecorders(ShellCalls* calls) {
  gShellCalls = calls;
  CPlNewKesrin::sShellMaker = {
      [](CPlayer*, int kind, int index, char command) -> CWork* {
        gShellCalls->blades.push_back({kind, index, command});
        if (gShellCalls->failBlades) return nullptr;
        return gShellCalls->pool.Create(&gShellCalls->log, "blade", 8);
      },
      [](CWork* blade, int order) { gShellCalls->orders.emplace_back(blade, order); },
      [](const FVECTOR& position, const FVECTOR& velocity, CPlayer*) -> CWork* {
        gShellCalls->thrown.push_back(position);
        gShellCalls->thrown.push_back(velocity);
        return nullptr;
      },
      [](const FVECTOR& position, const FVECTOR& direction, CPlayer*, uint8_t id) -> CWork* {
        gShellCalls->cuts.push_back(position);
        gShellCalls->cuts.push_back(direction);
        gShellCalls->cutIds.push_back(id);
        return nullptr;
      },
      [](CPlayer*, const FMATRIX*, int16_t) -> CWork* {
        ++gShellCalls->waves;
        return nullptr;
      },
  };
}

inline std::vector<uint8_t> KesrinOffsetFloats(uint32_t size) {
  std::vector<uint8_t> bytes(size, 0);
  for (uint32_t at = 0; at + 4 <= size; at += 4) WriteF32LE(&bytes[at], static_cast<float>(at));
  return bytes;
}

class NewKesrinTest : public ::testing::Test {
 protected:
  // A stored equipment record as a mission hands it over (its weapons whatever they are).
  static SPlayerStatus Record() {
    SPlayerStatus status{};
    for (uint8_t& id : status.weaponId) id = 0;  // whatever the record holds
    status.gunSlot = 2;
    status.style = 0;
    status.hp = status.hpMax = 1000.0f;
    status.reserved = 1;
    return status;
  }
  // The same record with the sword in hand (weapon mode 0).
  static SPlayerStatus SwordRecord() {
    SPlayerStatus status = Record();
    status.reserved = 0;
    return status;
  }
  void SetUp() override {
    gWorkRate = CWorkRate();
    gConfigData = CConfigData();
    gConfigData.vibration = 1;
    gSystemData = CSystemData();
    gEfcPubStop.Clear();
    gEfcPubRemoval.Clear();
    shells_ = std::make_unique<ShellCalls>();
    InstallShellRecorders(shells_.get());
    kesrin_ = std::make_unique<CPlNewKesrin>();
    room_.mediator.mpPlayer[PL_MAIN] = kesrin_.get();
    for (int i = 0; i < CPlayer::kCharEntryNum; ++i) {
      kesrin_->mpCharEntry[i] = entries_[i].data();
      kesrin_->mCharEntrySize[i] = static_cast<uint32_t>(entries_[i].size());
    }
    data_.Move(0, {3.5f, 8.5f, 0.0f, 8.0f, 6.0f, 4.0f}, 2048);
    data_.Give(kesrin_.get());
    kesrin_->mDamageResult.hp = 100.0f;
    for (int i = 0; i < PL_FORM_BONES; ++i) kesrin_->mpBone[i] = &bones_.bones[static_cast<size_t>(i)];
    kesrin_->mpCharParam = data_.chars.data();
    test::SettlePad(pad_);
  }
  void TearDown() override {
    kesrin_.reset();
    CPlNewKesrin::sShellMaker = CPlNewKesrin::kShellMaker;
    // Blades still linked leave with the test.
    for (CWork* w = gWorkMove.GetHead(8); w != nullptr;) {
      CWork* next = w->GetNext();
      if (w->GetLifeState() == WORK_STATE_CREATED) w->Kill();
      w = next;
    }
    gShellCalls = nullptr;
    shells_.reset();
    gEfcPubStop.Clear();
    gEfcPubRemoval.Clear();
  }

  // Frame `frame` of Triangle mashed as fast as a button can come again: pressed on every other
  // frame, his input step making the pad words.
  void Mash(int frame) { test::PadFrame(pad_, *kesrin_, frame % 2 == 0 ? PAD_TRIANGLE : 0); }

  void BindTables(const std::map<std::pair<int, int>, formats::CharProgram>& programs = {}) {
    formats::CharTableSpec spec = PlayerTables::Spec(34, 56);
    for (const auto& [key, program] : programs) spec.groups[static_cast<size_t>(key.first)][static_cast<size_t>(key.second)] = program;
    tables_.Bind(kesrin_.get(), spec);
  }
  // A motion of rig motion 0 (10 frames) whose event byte becomes `event` from frame `from`.
  static formats::CharProgram EventAt(int from, uint8_t event) {
    return formats::CharProgram().Motion(0, 0).End(static_cast<int16_t>(from), 0).Triggers(0, {0, 0, event, 0, 0}).End(OWN, 1);
  }
  // Weapons 11, 12, 13 in slots 0..2 (recording works).
  void Equip() {
    static constexpr int8_t kIds[PL_WEAPON_SLOTS] = {11, 12, 13, -1, -1};
    for (int slot = 0; slot < PL_WEAPON_SLOTS; ++slot) {
      kesrin_->mWeaponId[slot] = kIds[slot];
      kesrin_->mWeaponState[slot] = kIds[slot] < 0 ? PL_WEAPON_STATE_NONE : 0;
      kesrin_->mpWeapon[slot] = kIds[slot] < 0 ? nullptr : &weapons_[slot];
      weapons_[slot].mWeaponId = kIds[slot];
    }
  }
  // The mission's equipment record loaded, the weapons equipped and the taunt action begun.
  void StartTaunt(SPlayerStatus status) {
    kesrin_->LoadEquipSet(&status);
    Equip();
    kesrin_->SetAction(eActCharacter);
  }
  void Attack(int id) {
    kesrin_->mAttackId = static_cast<int8_t>(id);
    kesrin_->SetActionAttack(eActAttack, -1, -1);
  }
  void Frame() {
    kesrin_->AttackDispatch(0);
    kesrin_->AttackDispatch(1);
  }
  int FilledRing() const {
    int n = 0;
    for (const CWorkRef& blade : kesrin_->mRing) n += blade.Get() != nullptr ? 1 : 0;
    return n;
  }

  rigs::EffectEnv effects_;
  rigs::Room room_;
  std::unique_ptr<ShellCalls> shells_;
  rigs::ScriptedPad pad_;
  std::unique_ptr<CPlNewKesrin> kesrin_;
  std::vector<uint8_t> entries_[3] = {KesrinOffsetFloats(CPlNewKesrin::kEntry9Size), KesrinOffsetFloats(0x40),
                                      KesrinOffsetFloats(CPlNewKesrin::kEntry11Size)};
  PlayerData data_;
  PlayerTables tables_;
  test::TestBones<PL_FORM_BONES> bones_;
  KesrinWeapon weapons_[PL_WEAPON_SLOTS];
};

}  // namespace fake
