#pragma once
// The first character in a room, made by the player factory from a mounted game pack that also
// holds the second character's main package and its sword motions (the partner that the first
// character's event script brings in): a main player on its feet in the style the test asks for
// (style 5 makes his double at set-up). Frame() runs a room frame as the game does.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "formats/DemoPackageWriter.h"
#include "formats/ModelWriter.h"
#include "formats/MotionWriter.h"
#include "formats/PackWriter.h"
#include "formats/PackageWriter.h"
#include "game/chara/kesrin/CPlKesrin.h"
#include "game/chara/tavre/CPlTavre.h"
#include "game/core/CLoadCtrl.h"
#include "game/player/SPlayerStatus.h"
#include "low/LittleEndian.h"
#include "rigs/EffectEnv.h"
#include "rigs/EnemyRig.h"
#include "rigs/FakeRoom.h"
#include "rigs/ScriptedPad.h"
#include "rigs/TempInstall.h"
#include "tests/game/chara/tavre/CPlTavreFixture.h"
#include "tests/game/player/PlayerFixture.h"
#include "tests/support/GamePack.h"
#include "tests/support/PlayerLoad.h"
#include "win32/WinAfs.h"

namespace test {

// Status parameters (index, value) a test writes over the first character's data.
using TavreStatusValues = std::vector<std::pair<int, float>>;

// One frame of a player's pad words: held, and what changed since the last call.
inline void PadWords(SPlayerInput& input, uint16_t held) {
  input.mPadOld = input.mPadOn;
  input.mPadOn = held;
  input.mPadTrg = held & ~input.mPadOld;
  input.mPadRel = input.mPadOld & ~held;
}

// A motion of the 24 bones that stays in place.
inline std::vector<uint8_t> TavreRoomMotion(float end, bool loop) { return formats::EnemyMotion(24, end, 0.0f, loop); }

// A main package: the base model (24 joints, `parts` parts), motion bank 0 (rig motions: 0 ends
// after 10 frames, 1 loops, 2 ends after 4), the character table (entry n of every bank plays
// rig motion n % 3) and the three data entries of the sizes given (every float its own offset, but
// for the status values given, which entry 9 holds).
inline std::vector<uint8_t> TavreRoomMainPackage(uint32_t entry9, uint32_t entry10, uint32_t entry11, int parts,
                                                 const TavreStatusValues& status = {}) {
  formats::MdlSpec model;
  model.joints.assign(24, formats::MdlJointSpec{});
  for (size_t i = 1; i < model.joints.size(); ++i) model.joints[i].translation[1] = 2.0f;
  model.parts.assign(static_cast<size_t>(parts), formats::MdlPartSpec{});
  std::vector<std::optional<formats::PackageBytes>> items(16);
  items[1] = formats::WriteModel(model).bytes;
  items[2] = formats::WritePackage(
      {TavreRoomMotion(10.0f, false), TavreRoomMotion(10.0f, true), TavreRoomMotion(4.0f, false)});
  items[5] = formats::WriteCharTable(fake::PlayerTables::Spec(34, 56));
  std::vector<uint8_t> params = fake::OffsetFloats(entry9);
  for (const auto& [n, value] : status) WriteF32LE(&params[static_cast<size_t>(n) * 4], value);
  items[9] = params;
  items[10] = fake::OffsetFloats(entry10);
  items[11] = fake::OffsetFloats(entry11);
  items[14] = std::vector<uint8_t>(16, 0);  // ends item 11 where it was written
  return formats::WriteDataPackage(items);
}

class TavreRoom : public ::testing::Test {
 protected:
  static constexpr float kFloor = 100.0f;
  // Pack entries: the main packages of types 0 and 1, the sword motions of type 1 (file 31).
  static constexpr int kTavreMain = 0;
  static constexpr int kKesrinMain = 6;
  static constexpr int kKesrinSwordMotions = 52 + 31;

  void Mount(uint32_t kesrinEntry11 = CPlKesrin::kEntry11Size, const TavreStatusValues& tavreStatus = {}) {
    formats::PackWriter pack;
    for (int i = 0; i < 200; ++i) {
      if (i == kTavreMain) {
        pack.AddEntry(TavreRoomMainPackage(CPlTavre::kEntry9Size, CPlTavre::kEntry10Size, CPlTavre::kEntry11Size, 7,
                                           tavreStatus));
      } else if (i == kKesrinMain) {
        pack.AddEntry(TavreRoomMainPackage(16, 16, kesrinEntry11, 13));
      } else if (i == kKesrinSwordMotions) {
        pack.AddEntry(formats::WritePackage({TavreRoomMotion(10.0f, false)}));
      } else {
        pack.AddEntry(100);
      }
    }
    test::MountGamePack(install_, pack);
    test::StartPlayerLoad();
    room_ = std::make_unique<rigs::Room>();
    ASSERT_TRUE(room_->SetScenery(fake::FloorGrid(kFloor)));
    for (int i = 0; i < 3; ++i) pad_.Frame();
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
  // The main player's pad words of a frame, written as his input step writes them.
  void Pad(uint16_t held) { PadWords(tavre_->mInput, held); }
  void Frame() {
    pad_.Frame();
    room_->collisionGame.BeginFrame();
    world_.MovePass();
    room_->collisionGame.EndFrame();
    world_.PostMoveAndDraw();
  }

  rigs::EnemyWorld world_;
  rigs::TempInstall install_;
  rigs::ScriptedPad pad_;
  std::unique_ptr<rigs::Room> room_;
  CPlTavre* tavre_ = nullptr;
};

}  // namespace test
