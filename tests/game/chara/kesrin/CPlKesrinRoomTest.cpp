// CPlKesrin made by the player factory from a mounted main package: as the partner that the first
// character's event script brings in, moving itself next to the main player, as the main player,
// and its set-up.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "game/chara/kesrin/CPlKesrin.h"
#include "game/camera/CCameraBoss.h"
#include "game/camera/CCameraCtrl.h"
#include "game/camera/CCameraPlayer.h"
#include "game/chara/tavre/CPlTavre.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/CSystemData.h"
#include "game/effect/CEfcShadow.h"
#include "high/work/CView.h"
#include "high/work/CWorkMove.h"
#include "high/work/CWorkRate.h"
#include "low/KernelCConfigData.h"
#include "tests/game/chara/tavre/CPlTavreFixture.h"
#include "tests/support/AssertRecorder.h"
#include "formats/CameraAreaWriter.h"

namespace {

class KesrinRoomTest : public fake::TavreRoom {};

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
