// CPlKesrin made by the player factory from a mounted main package: as the partner that the first
// character's event script brings in, moving itself next to the main player, as the main player,
// and its set-up.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "game/chara/kesrin/CPlKesrin.h"
#include "game/camera/CCameraBoss.h"
#include "game/camera/CCameraCtrl.h"
#include "game/camera/CCameraPlayer.h"
#include "game/chara/tavre/CPlTavre.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/CSystemData.h"
#include "game/effect/CEfcShadow.h"
#include "high/work/CLoad.h"
#include "high/work/CView.h"
#include "high/work/CWorkMove.h"
#include "high/work/CWorkRate.h"
#include "low/KernelCConfigData.h"
#include "low/LittleEndian.h"
#include "tests/game/chara/tavre/CPlTavreFixture.h"
#include "tests/game/player/PlayerFixture.h"
#include "tests/support/AssertRecorder.h"
#include "formats/PackageWriter.h"
#include "formats/CameraAreaWriter.h"
#include "formats/DemoPackageWriter.h"
#include "rigs/EnemyRig.h"
#include "tests/support/GamePack.h"
#include "formats/ModelWriter.h"
#include "formats/MotionWriter.h"
#include "formats/PackWriter.h"
#include "tests/support/PlayerLoad.h"
#include "rigs/ScriptedPad.h"
#include "rigs/TempInstall.h"
#include "win32/WinAfs.h"

namespace {

constexpr float kFloor = 100.0f;
// Pack entries: the main packages of types 0 and 1, the sword motions of type 1 (file 31).
constexpr int kTavreMain = 0;
constexpr int kKesrinMain = 6;
constexpr int kKesrinSwordMotions = 52 + 31;

std::vector<uint8_t> Motion(float end, bool loop) { return formats::EnemyMotion(24, end, 0.0f, loop); }

// A main package: the base model (24 joints, `parts` parts), motion bank 0 (rig motions: 0 ends
// after 10 frames, 1 loops, 2 ends after 4), the character table (entry n of every bank plays
// rig motion n % 3) and the three data entries of the sizes given (every float its own offset).
std::vector<uint8_t> MainPackage(uint32_t entry9, uint32_t entry10, uint32_t entry11, int parts) {
  formats::MdlSpec model;
  model.joints.assign(24, formats::MdlJointSpec{});
  for (size_t i = 1; i < model.joints.size(); ++i) model.joints[i].translation[1] = 2.0f;
  model.parts.assign(static_cast<size_t>(parts), formats::MdlPartSpec{});
  std::vector<std::optional<formats::PackageBytes>> items(16);
  items[1] = formats::WriteModel(model).bytes;
  items[2] = formats::WritePackage({Motion(10.0f, false), Motion(10.0f, true), Motion(4.0f, false)});
  items[5] = formats::WriteCharTable(fake::PlayerTables::Spec(34, 56));
  items[9] = fake::OffsetFloats(entry9);
  items[10] = fake::OffsetFloats(entry10);
  items[11] = fake::OffsetFloats(entry11);
  items[14] = std::vector<uint8_t>(16, 0);  // ends item 11 where it was written
  return formats::WriteDataPackage(items);
}

class KesrinRoomTest : public ::testing::Test {
 protected:
  void Mount(uint32_t kesrinEntry11 = CPlKesrin::kEntry11Size) {
    formats::PackWriter pack;
    for (int i = 0; i < 200; ++i) {
      if (i == kTavreMain) {
        pack.AddEntry(MainPackage(CPlTavre::kEntry9Size, CPlTavre::kEntry10Size, CPlTavre::kEntry11Size, 7));
      } else if (i == kKesrinMain) {
        pack.AddEntry(MainPackage(16, 16, kesrinEntry11, 13));
      } else if (i == kKesrinSwordMotions) {
        pack.AddEntry(formats::WritePackage({Motion(10.0f, false)}));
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
  // The first character as the main player, on its feet.
  // Tavre with the sword alone, in the given style (5 splits him: he makes his double).
  void MakeTavre(int style = 2) {
    SPlayerStatus status{};
    status.weaponId[0] = 0;
    status.weaponId[1] = status.weaponId[2] = status.weaponId[3] = status.weaponId[4] = 255;
    status.style = static_cast<decltype(status.style)>(style);
    tavre_ = dynamic_cast<CPlTavre*>(MakeMain(0, status));
    ASSERT_NE(tavre_, nullptr);
    ASSERT_TRUE(tavre_->IsDataBound());
  }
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

TEST_F(KesrinRoomTest, TheFirstCharactersPartnerIsAKesrinThatWarpsBesideItWithinSixtyFrames) {
  Mount();
  MakeTavre();
  CPlTavre::StartPartner();
  auto* partner = dynamic_cast<CPlKesrin*>(tavre_->mSplitPlayer.Get());
  ASSERT_NE(partner, nullptr);
  EXPECT_EQ(room_->mediator.mpPlayer[1], partner);
  EXPECT_EQ(partner->GetPlayerNo(), 1);
  EXPECT_TRUE(partner->IsDataBound());
  EXPECT_EQ(partner->mPartnerFlag, 1);
  EXPECT_EQ(partner->mWeaponId[0], 14);
  EXPECT_EQ(partner->mMeleeSlot, 0);
  EXPECT_EQ(partner->mGunSlot, 2);
  // Weapon 14 binds bank 31 from motion file 34 + 31.
  EXPECT_NE(partner->mMotionBank[31].data, nullptr);
  EXPECT_EQ(partner->mMotionBank[31].data, gLoadCtrl.GetLoadedOne(LD_KIND_MOTION, 65)->data);

  const FVECTOR far{2500.0f, kFloor + 20.0f, 2200.0f, 1.0f};
  partner->SetStartPosition(&far, 0.0f, 0);
  for (int i = 0; i < 30 && partner->mAction != eActNeutral; ++i) Frame();
  partner->mAttackId = 9;
  partner->SetActionAttack(eActAttack, -1, -1);
  int travel = 0;
  bool hidden = false;
  for (int i = 0; i < 200 && partner->mAction == eActAttack; ++i) {
    Frame();
    if (partner->mActStep == 2) ++travel;
    hidden = hidden || partner->mDrawMode == 0;
  }
  EXPECT_TRUE(hidden) << "hidden while it travels";
  EXPECT_LE(travel, 61);
  EXPECT_EQ(partner->mAction, eActNeutral);
  EXPECT_EQ(partner->mDrawMode, 1) << "shown where it arrived";
  // 200 to the side of the main player, turned by the random angle: 200 away in the plane.
  const float dx = partner->mPos.x - tavre_->mPos.x;
  const float dz = partner->mPos.z - tavre_->mPos.z;
  EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 200.0f, 60.0f);
  EXPECT_EQ(partner->mYaw, tavre_->mYaw) << "facing as the main player does";
}

// Left far behind (the main player put back at a start 2000 away, as after a fall out of the
// stage), the standing partner moves itself to the main player's side (attack 9), its shadow
// hidden while it travels; within reach it stays where it is.
TEST_F(KesrinRoomTest, APartnerLeftFarBehindMovesItselfToTheMainPlayer) {
  Mount();
  world_.RegisterEffects({{1, 272}});  // the blob of an owner's shadow
  MakeTavre();
  CPlTavre::StartPartner();
  auto* partner = dynamic_cast<CPlKesrin*>(tavre_->mSplitPlayer.Get());
  ASSERT_NE(partner, nullptr);
  const FVECTOR beside{tavre_->mPos.x + 200.0f, tavre_->mPos.y, tavre_->mPos.z, 1.0f};
  partner->SetStartPosition(&beside, 0.0f, 0);
  for (int i = 0; i < 60; ++i) Frame();
  ASSERT_EQ(partner->mAction, eActNeutral) << "within reach: no move";
  auto* shadow = dynamic_cast<CEfcShadow*>(partner->mShadow.Get());
  ASSERT_NE(shadow, nullptr) << "its follower is its shadow";
  EXPECT_EQ(shadow->mType, 0);
  EXPECT_EQ(shadow->mScale, 2.5f);
  EXPECT_EQ(shadow->mpOwner, static_cast<IActor*>(partner));

  const FVECTOR far{tavre_->mPos.x, tavre_->mPos.y, tavre_->mPos.z + 2000.0f, 1.0f};
  tavre_->SetStartPosition(&far, 0.0f, 0);
  bool moved = false;
  bool hiddenShadow = false;
  for (int i = 0; i < 200 && !(moved && partner->mAction == eActNeutral); ++i) {
    Frame();
    moved = moved || (partner->mAction == eActAttack && partner->mAttackId == 9);
    hiddenShadow = hiddenShadow || (partner->mDrawMode == 0 && shadow->mVisible == 0);
  }
  EXPECT_TRUE(moved);
  EXPECT_TRUE(hiddenShadow) << "the shadow travels hidden with it";
  EXPECT_EQ(partner->mAction, eActNeutral);
  EXPECT_EQ(partner->mDrawMode, 1);
  EXPECT_EQ(shadow->mVisible, 1);
  EXPECT_LT(Vu0Distance(&partner->mPos, &tavre_->mPos), 300.0f) << "beside the main player";
}

// The double of the splitting style is asked to end and its list frees it while the main player
// plays on: the room's second player slot and his style step let it go, and neither his later
// frames nor his own end (the test's) read it.
TEST_F(KesrinRoomTest, ADoubleThatWentFirstIsLetGoUnread) {
  Mount();
  MakeTavre(5);
  ASSERT_NE(tavre_, nullptr);
  CPlayer* copy = tavre_->mSplitPlayer.Get();
  ASSERT_NE(copy, nullptr);
  const TWorkRef<CPlayer> held = copy;
  ASSERT_EQ(room_->mediator.mpPlayer[1], copy);
  copy->Destroy();
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(held.GetLinked(), nullptr) << "the double's memory went back";
  EXPECT_TRUE(tavre_->mSplitPlayer.IsEmpty());
  EXPECT_EQ(room_->mediator.mpPlayer[1], nullptr) << "the room's second slot let it go";
  EXPECT_EQ(room_->mediator.mpPlayer[PL_MAIN], tavre_);
}

// A cut of the camera control (a new camera area without a blend) keeps the stick's old camera
// reference for the second player too, whether it is the double of the splitting style or the
// partner the event script brings in: the second player replays the main player's stick.
TEST_F(KesrinRoomTest, ACameraCutHoldsTheSecondPlayersStickReferenceForTheDoubleAndThePartner) {
  Mount();
  // Area 0 around the start, area 1 everywhere: walking out of area 0 cuts to area 1.
  formats::CameraAreaSpec start;
  start.volumes = {{400.0f, 100.0f, 600.0f, 300.0f}};
  formats::CameraAreaSpec everywhere;
  everywhere.volumes = {{-5000.0f, -5000.0f, 5000.0f, 5000.0f}};
  const std::vector<uint8_t> areas = formats::WriteCameraAreas({start, everywhere});
  CView view;
  view.Init(0);
  CView::SetCurrent(&view);
  CCameraPlayer playerCamera;
  CCameraBoss bossCamera;
  CCameraCtrl ctrl;
  ctrl.mpPlayerCamera = &playerCamera;
  ctrl.mpBossCamera = &bossCamera;
  room_->mediator.mpCameraCtrl = &ctrl;
  struct Case {
    const char* name;
    bool partner;  // else the double
  };
  for (const Case c : {Case{"the double", false}, Case{"the partner", true}}) {
    SCOPED_TRACE(c.name);
    if (c.partner) {
      MakeTavre();
      CPlTavre::StartPartner();
    } else {
      MakeTavre(5);
    }
    ASSERT_NE(tavre_, nullptr);
    CPlayer* second = tavre_->mSplitPlayer.Get();
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(room_->mediator.mpPlayer[1], second);
    ctrl.SetAreaData(areas.data(), static_cast<uint32_t>(areas.size()));
    playerCamera.Init();
    playerCamera.Reset(0.0f);
    ctrl.Start(1);
    ctrl.Update();
    ASSERT_EQ(ctrl.GetChosenArea(), 0);
    pad_.LeftStick(0, -127);
    bool cut = false;
    for (int i = 0; i < 120 && !cut; ++i) {
      Frame();
      ctrl.Update();
      cut = ctrl.GetChosenArea() == 1;
    }
    pad_.Release();
    ASSERT_TRUE(cut) << "the main player walked out of area 0";
    EXPECT_EQ(tavre_->mHoldYaw, 1.0f);
    EXPECT_EQ(second->mHoldYaw, 1.0f);
    rigs::EffectEnv::EndAllWorks();
    room_->mediator.mpPlayer[PL_MAIN] = room_->mediator.mpPlayer[1] = nullptr;
  }
  room_->mediator.mpCameraCtrl = nullptr;
  CView::SetCurrent(nullptr);
}

// The main player with a stored melee slot his loadout leaves empty still fights: his sword is in
// slot 0. His follower shadow ends with him.
TEST_F(KesrinRoomTest, AsMainPlayerWithAStoredEmptyMeleeSlotHeSwingsHisSword) {
  Mount();
  world_.RegisterEffects({{1, 272}});
  SPlayerStatus status{};
  status.meleeSlot = 1;
  auto* kesrin = dynamic_cast<CPlKesrin*>(MakeMain(1, status));
  ASSERT_NE(kesrin, nullptr);
  ASSERT_TRUE(kesrin->IsDataBound());
  ASSERT_EQ(kesrin->mAction, eActNeutral);
  EXPECT_EQ(kesrin->mMeleeSlot, 0);
  pad_.Button(1, true);  // triangle
  Frame();
  pad_.Button(1, false);
  EXPECT_EQ(kesrin->mAction, eActAttack);
  EXPECT_EQ(kesrin->mAttackId, 1);

  CWork* shadow = kesrin->mShadow.Get();
  ASSERT_NE(dynamic_cast<CEfcShadow*>(shadow), nullptr);
  room_->mediator.mpPlayer[PL_MAIN] = nullptr;
  kesrin->Destroy();
  EXPECT_EQ(shadow->GetLifeState(), WORK_STATE_KILL_REQUESTED);
}

TEST_F(KesrinRoomTest, AShortAttackEntryRefusesSetUp) {
  Mount(CPlKesrin::kEntry11Size - 0x10);
  AssertRecorder asserts;
  auto* kesrin = dynamic_cast<CPlKesrin*>(CPlayer::Create(1, 0, 0));
  ASSERT_NE(kesrin, nullptr);
  room_->mediator.mpPlayer[PL_MAIN] = kesrin;
  SPlayerStatus status{};
  status.gunSlot = 2;
  kesrin->Setup(&status);
  EXPECT_FALSE(kesrin->IsDataBound());
  EXPECT_GE(asserts.Count(), 1u);
  EXPECT_EQ(kesrin->mpCharEntry[2], nullptr);
}

}  // namespace
