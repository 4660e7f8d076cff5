/*
 * Checks a seal that closes and opens a passage, and the guardian that a second model adds to it.
 * Read builds a seal in a freshly reset room; SealOn and SealOff then switch it, at once or with a
 * fade, and frames are stepped to follow its state, collision, sounds and greyness. The guardian
 * acts while the seal is closed: it notices a near player, waits, appears, strikes, fades and has
 * to re-arm. Sounds are compared as pairs of bank and entry, so tests drain them before the step
 * they look at.
 */
#include "game/stage/passage/CStageSetSeal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "rigs/StageSetRig.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/HeapUse.h"
#include "rigs/SoundCapture.h"

namespace {

using rigs::StageSetRig;
using Played = std::vector<std::pair<int, int>>;

// Model 0 the seal (a scene model lit by its part's light colour); model 1 a guardian of 3 bones
// with a motion of 200 frames.
std::vector<uint8_t> Models(int guardianBones = 3) {
  return rigs::SetModelPackage({{0, rigs::SetModel(1, "SCM ", MDL_FILE_LIGHT_COLOR), {}},
                                {1, rigs::SetModel(guardianBones), rigs::SetMotions({200.0f})}});
}

class CStageSetSealTest : public ::testing::Test {
 protected:
  CStageSetSeal* Read(const std::string& keys) {
    // Resetting here lets a test read several seals in turn; a pointer from an earlier call must
    // not be used afterwards.
    rig.Reset();
    EXPECT_TRUE(rig.Read("# GAME # SET 3 SEAL model 0 " + keys + " #", Models()));
    auto* seal = dynamic_cast<CStageSetSeal*>(CStageSet::SearchStageSet(3, SSTYPE_SEAL));
    EXPECT_NE(seal, nullptr);
    return seal;
  }
  Played Sounds() {
    Played out;
    for (const rigs::PlayedSound& p : sounds.played) out.emplace_back(p.bank, p.entry);
    sounds.played.clear();
    return out;
  }
  void PlayerAt(float x) { rig.room->player->mPos = FVECTOR{x, 0.0f, 0.0f, 1.0f}; }

  rigs::SoundCapture sounds;  // fresh game memory with the engine's buffers, the rig's heaps above
  StageSetRig rig{100, false};
};

TEST_F(CStageSetSealTest, AnUnsealedSealIsNeitherSeenNorInTheWay) {
  CStageSetSeal* seal = Read("bmodel 1");
  // The player is well within the guardian's reach, so only the open seal keeps it from being
  // triggered.
  PlayerAt(10.0f);
  rig.Frames(200);
  EXPECT_EQ(seal->GetSealState(), SEAL_OFF);
  EXPECT_EQ(seal->GetCollisionMgr().GetActiveCount(), 0);
  EXPECT_EQ(seal->GetGuardianState(), 0);
  EXPECT_FALSE(seal->IsTriggered());
}

TEST_F(CStageSetSealTest, ClosingAtOnceOrFadingIn) {
  CStageSetSeal* seal = Read("");
  Sounds();
  // The first argument chooses between closing at once, silently, and fading in; the second is the
  // colour type.
  seal->SealOn(0, 0);
  EXPECT_EQ(seal->GetAlpha(), 64);
  EXPECT_EQ(seal->GetSealState(), SEAL_CLOSED);
  EXPECT_TRUE(Sounds().empty());
  EXPECT_EQ(seal->GetCollisionMgr().GetActiveCount(), 1);
  CCollision* body = seal->GetCollisionMgr().GetVolume(0);
  EXPECT_EQ(body->mHitMask, 0xF000u);
  EXPECT_EQ(body->mAttribute >> 16, 0x1804u);

  seal = Read("");
  Sounds();
  seal->SealOn(1, 2);
  EXPECT_EQ(Sounds(), (Played{{0, 5}}));
  int frames = 0;
  // The limit keeps a seal that never finishes from hanging the test. Alpha reaches 64 in 32
  // frames, an average of 2 a frame.
  while (seal->GetSealState() == SEAL_APPEARING && frames < 100) {
    rig.Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 32);
  EXPECT_EQ(seal->GetAlpha(), 64);
}

TEST_F(CStageSetSealTest, OnlyTheFirstFadeOutSounds) {
  CStageSetSeal* seal = Read("");
  for (int round = 0; round < 2; ++round) {
    seal->SealOn(0, 1);
    // Drops whatever closing played, so that only the opening is compared.
    Sounds();
    seal->SealOff(1);
    rig.Frames(40);
    EXPECT_EQ(seal->GetSealState(), SEAL_OPENED) << round;
    EXPECT_EQ(Sounds(), (round == 0 ? Played{{0, 6}} : Played{})) << round;
    EXPECT_EQ(seal->GetCollisionMgr().GetActiveCount(), 0) << round;
  }
}

TEST_F(CStageSetSealTest, TheGuardianStrikesAtAPlayerNearerThan250) {
  struct Case {
    float distance;
    bool shows;
  };
  // The reach is exclusive: 249 triggers the guardian, exactly 250 does not.
  for (const Case& c : {Case{249.0f, true}, Case{250.0f, false}}) {
    CStageSetSeal* seal = Read("bmodel 1");
    ASSERT_TRUE(seal->HasGuardian());
    seal->SealOn(0, 0);
    PlayerAt(c.distance);
    rig.Frame();  // the re-arm countdown drops below 0, the player is seen
    EXPECT_EQ(seal->IsTriggered(), c.shows) << c.distance;
    if (!c.shows) continue;
    // The frame that saw the player is the first of the 75 it waits.
    Sounds();
    // With the frame that saw the player these make 75, and the guardian is still hidden; the one
    // after shows it.
    rig.Frames(74);
    EXPECT_EQ(seal->GetGuardianState(), 0);
    rig.Frame();
    EXPECT_EQ(seal->GetGuardianState(), 2);
    EXPECT_EQ(Sounds(), (Played{{0, 5}}));
    // Grey up by 12 a frame to 128, then the strike between 50 and 60 frames.
    CCollision* strike = nullptr;
    // Grey needs 11 frames to reach 128, since 10 steps of 12 give 120. With up to 60 more before
    // the strike that is 71, so 80 are enough.
    for (int frame = 0; frame < 80 && strike == nullptr; ++frame) {
      rig.Frame();
      for (int slot = 0; slot < COLLISION_MGR_SLOTS; ++slot) {
        CCollision* v = seal->GetCollisionMgr().GetVolume(slot);
        // The strike is told from the seal's own body by its number, 1, whatever slot it lands in.
        if (v != nullptr && seal->GetCollisionMgr().GetNumber(slot) == 1) strike = v;
      }
    }
    ASSERT_NE(strike, nullptr);
    EXPECT_EQ(strike->mHitMask, 0x40u);
    EXPECT_EQ(strike->mpAttackStatus->damage, 750.0f);
    EXPECT_EQ(seal->GetGuardianState(), 1);
    // It fades out after 60 frames and waits 120 before it may show again.
    int frames = 0;
    while (seal->GetGuardianState() != 0 && frames < 100) {
      rig.Frame();
      ++frames;
    }
    EXPECT_FLOAT_EQ(seal->GetRearm(), 120.0f);
    rig.Frames(119);
    EXPECT_FALSE(seal->IsTriggered());
    // The countdown has to drop below 0, not just reach it: from 120 that takes 121 frames, the
    // 119 above and these two.
    rig.Frames(2);
    EXPECT_TRUE(seal->IsTriggered());
  }
}

TEST_F(CStageSetSealTest, GuardianModeZeroKeepsItHidden) {
  CStageSetSeal* seal = Read("bmodel 1");
  seal->SealOn(0, 0);
  // Start(1) keeps the guardian hidden even from a player 10 away. After Start(2) a single frame
  // is enough to trigger it.
  seal->Start(1);
  PlayerAt(10.0f);
  rig.Frames(200);
  EXPECT_FALSE(seal->IsTriggered());
  seal->Start(2);
  rig.Frame();
  EXPECT_TRUE(seal->IsTriggered());
}

TEST_F(CStageSetSealTest, OpeningWithFadeBreaksTheGuardianApart) {
  CStageSetSeal* seal = Read("bmodel 1");
  seal->SealOn(0, 0);
  Sounds();
  seal->SealOff(1);
  EXPECT_EQ(seal->GetGuardianState(), 4);
  // Greyness is full after 45 frames, and the break sound, entry 7, comes on the 46th.
  rig.Frames(45);
  EXPECT_EQ(seal->GetGrey(), 128);
  const Played before = Sounds();
  EXPECT_EQ(std::count(before.begin(), before.end(), std::make_pair(0, 7)), 0) << "not yet";
  rig.Frame();
  const Played played = Sounds();
  EXPECT_EQ(std::count(played.begin(), played.end(), std::make_pair(0, 7)), 1);
  // Stop after the opening switches the seal off for the room.
  seal->Stop(0);
  EXPECT_FALSE(seal->IsActive());
}

TEST_F(CStageSetSealTest, StopWhileClosedDoesNothing) {
  CStageSetSeal* seal = Read("");
  seal->SealOn(0, 0);
  // Stop takes effect only once the seal has been opened; a closed one stays active and closed.
  seal->Stop(0);
  EXPECT_TRUE(seal->IsActive());
  EXPECT_EQ(seal->GetSealState(), SEAL_CLOSED);
}

TEST_F(CStageSetSealTest, SealsThatCannotBeMade) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<uint8_t> models;
  };
  const Case cases[] = {
      {"model 128", "# GAME # SET 3 SEAL model 128 #", Models()},
      {"19 guardian bones", "# GAME # SET 3 SEAL model 0 bmodel 1 #", Models(19)},
      {"a guardian without motion", "# GAME # SET 3 SEAL model 0 bmodel 2 #",
       rigs::SetModelPackage({{0, rigs::SetModel(1, "SCM "), {}}, {2, rigs::SetModel(1), {}}})},
      {"the last block without its closing word", "# GAME # SET 3 SEAL model 0", Models()},
  };
  for (const Case& c : cases) {
    rig.Reset();
    // A new recorder for each case, so its count cannot include another case's assertions.
    AssertRecorder asserts;
    // Read reports success even for a refused seal; the refusal shows in the empty room and the
    // assertions.
    ASSERT_TRUE(rig.Read(c.text, c.models)) << c.name;
    EXPECT_TRUE(StageSetRig::Sets().empty()) << c.name;
    EXPECT_GT(asserts.Count(), 0u) << c.name;
  }
}

// The guardian's bones are taken before the models are set: a seal whose own model cannot be set
// ends at once and gives them back with it (no frame is left holding blocks when it goes).
TEST_F(CStageSetSealTest, ASealWhoseModelCannotBeSetGivesTheGuardiansBonesBack) {
  rig.Reset();
  // Measured after the reset, so that the room's own blocks are part of both readings.
  const rigs::HeapUse before = rigs::HeapUse::Now();
  AssertRecorder asserts;
  testing::internal::CaptureStdout();
  // Model 0 is 64 bytes that are refused as a model, while the guardian is valid and has the most
  // bones allowed, so its blocks are really taken first.
  const std::vector<uint8_t> models = rigs::SetModelPackage(
      {{0, std::vector<uint8_t>(64, 0xEE), {}}, {1, rigs::SetModel(SEAL_BONE_MAX), rigs::SetMotions({200.0f})}});
  ASSERT_TRUE(rig.Read("# GAME # SET 3 SEAL model 0 bmodel 1 #", models));
  EXPECT_GT(asserts.Count(), 0u) << "the model is refused";
  // The works must have ended before the second reading, or the seal's blocks would still be
  // counted. Nothing may be printed while they end.
  StageSetRig::EndWorks();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  const rigs::HeapUse after = rigs::HeapUse::Now();
  EXPECT_TRUE(after.NoMoreThan(before)) << after.Text() << " against " << before.Text();
}

TEST_F(CStageSetSealTest, ColoursByType) {
  struct Case {
    int type;
    float red, green, blue;
  };
  for (const Case& c : {Case{0, 128, 2, 16}, Case{1, 48, 64, 128}, Case{2, 128, 0, 128}}) {
    CStageSetSeal* seal = Read("");
    seal->SealOn(0, c.type);
    // The colour is read from the model part the seal draws with, so this checks that the type
    // reaches the model.
    const FVECTOR& light = seal->GetSealDraw().GetModel()->GetPart(0)->lightColor;
    EXPECT_EQ(light.x, c.red) << c.type;
    EXPECT_EQ(light.y, c.green) << c.type;
    EXPECT_EQ(light.z, c.blue) << c.type;
  }
}

}  // namespace
