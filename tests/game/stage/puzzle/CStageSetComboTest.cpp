/*
 * Exercises a statue that asks for a style rank and a weapon, from its room block to the reward it
 * gives up. Read builds it from the block's words, SetRank and Hold set what the player brings,
 * Strike delivers a blow and Frame lets the statue respond. Results are read back from the statue,
 * the attacker's recorded calls, and the captured sounds and effects. The event state and the
 * pickup table also decide whether a statue stays and has a reward, so the fixture writes its own
 * table before each test.
 */
#include "game/stage/puzzle/CStageSetCombo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/core/GameTables.h"
#include "game/event/CEventMission.h"
#include "game/item/CItem.h"
#include "game/world/SAttackStatus.h"
#include "high/effect/CEffectBase.h"
#include "high/text/CMessage.h"
#include "high/text/CMessageMgr.h"
#include "tests/game/player/PlayerFixture.h"
#include "rigs/StageSetRig.h"
#include "rigs/ArenaSetModels.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/SplitPlayer.h"
#include "rigs/EnemyRig.h"
#include "rigs/FakePlayer.h"
#include "formats/MessageWriter.h"
#include "rigs/ScriptedPad.h"
#include "rigs/SoundCapture.h"
#include "rigs/TempInstall.h"
#include "rigs/TestActor.h"

namespace {

using rigs::StageSetRig;

constexpr int kRoomBank = 8;
constexpr int kFragment = 9;
constexpr int kRewardNo = 7;
constexpr int kSwitchButton = 7;  // the pad button of R2

class CStageSetComboTest : public ::testing::Test {
 protected:
  CStageSetComboTest() {
    world.RegisterEffects({{2, 485}, {2, 270}, {2, 271}, {3, 560}, {3, 559}, {3, 28}, {3, 6}, {3, 586}, {3, 160}});
    // Packs the item kind into the top byte and the reward number below it: 9 << 24 | 7 is
    // 150994951. The reset comes after the write, so that tables loaded earlier do not hide the
    // new text.
    install.WriteText("data2/gametables.txt", "[pickup-keys]\n0 " + std::to_string(kFragment << 24 | kRewardNo) + "\n");
    GameTablesReset();
  }
  ~CStageSetComboTest() override {
    // Runs before the members are destroyed, so the message window and manager are shut down while
    // the bytes in `messages` still exist.
    gMessage.Close();
    gMessageMgr.Exit();
    GameTablesReset();
  }

  rigs::FakePlayer& Player() { return *rig.room->player; }
  CEventMission& Event() { return rig.room->event; }

  CStageSetCombo* Read(const std::string& keys, std::vector<rigs::SetModelEntry> models = {rigs::StatueModel(0)}) {
    if (!rig.Read("# GAME # SET 4 COMBO model 0 pos 100 0 200 " + keys + " #", rigs::SetModelPackage(models))) {
      return nullptr;
    }
    CStageSetCombo* found = nullptr;
    for (CStageSet* set : StageSetRig::Sets()) {
      if (auto* statue = dynamic_cast<CStageSetCombo*>(set)) found = statue;
    }
    return found;
  }
  void Frame() {
    // The reward orb is work of the item list, so that list is moved as well, after the statue has
    // had its frame.
    rig.Frame();
    gWorkMove.MoveList(ITEM_WORK_LIST);
  }
  void SetRank(int rank) { Player().GetStylishCount()->mRank = rank; }
  // Character type 0 holding the weapon kind in its melee slot.
  void Hold(int kind) {
    Player().mId = 0;
    Player().mMeleeSlot = 1;
    Player().mWeaponId[1] = static_cast<int8_t>(kind);
  }
  std::vector<int> Sounds() {
    std::vector<int> out;
    for (const rigs::PlayedSound& p : sounds.played) {
      if (p.bank == kRoomBank) out.push_back(p.entry);
    }
    sounds.played.clear();
    return out;
  }
  static int CountEffects(int kind, int no) {
    // Counts over the world's whole effect list and clears nothing, unlike Sounds, so earlier
    // frames count too.
    int n = 0;
    for (const rigs::MadeEffect& e : rigs::EnemyWorld::Effects()) n += e.kind == kind && e.no == no ? 1 : 0;
    return n;
  }
  std::vector<int> Lamps(const CStageSetCombo& statue) const {
    std::vector<int> out;
    for (int r = 1; r <= COMBO_LAMPS; ++r) {
      if (statue.HasLamp(r)) out.push_back(r);
    }
    return out;
  }
  // Only this message is registered, so the window opens only when it is the one started.
  void RegisterMessage(int number) {
    ASSERT_TRUE(gMessageMgr.Init(nullptr, 0));
    messages = formats::WriteMessageFile({{number, {"use another weapon"}}});
    ASSERT_TRUE(gMessageMgr.Entry(messages.data(), static_cast<uint32_t>(messages.size())));
  }
  void Strike(CStageSetCombo* statue, IActor* attacker, uint8_t flagged = 0, uint8_t subKind = 0) {
    SAttackStatus s{};
    s.damage = 40.0f;
    s.hitType = flagged;
    s.sparkDirection = subKind;  // the record's weapon code
    s.attackClass = 15;          // the rate index never decides
    // The statue stands at 100 0 200, so the blow lands 60 above its origin.
    const FVECTOR at{100.0f, 60.0f, 200.0f, 1.0f};
    statue->Damage(&s, attacker, &at);
  }

  rigs::TempInstall install;
  rigs::SoundCapture sounds;
  rigs::EnemyWorld world;
  StageSetRig rig{100, false};
  std::string messages;
  rigs::TestActor attacker{ACTOR_KIND_PLAYER};
  fake::PlayerData data;
};

TEST_F(CStageSetComboTest, TheBlockGivesRankWeaponAndExtrasAndUnknownWordsAreReported) {
  {
    AssertRecorder asserts;
    CStageSetCombo* statue = Read("rank sss weapon guitar rot 0 90 0 ex -1 -1 item -1");
    ASSERT_NE(statue, nullptr);
    EXPECT_EQ(statue->GetRank(), 7);
    EXPECT_EQ(statue->GetWeapon(), COMBO_GUITAR);
    EXPECT_EQ(statue->mPos.x, 100.0f);
    EXPECT_NEAR(statue->GetWorldMatrix().m[0][2], -1.0f, 1e-5f) << "turned 90 degrees about Y";
    EXPECT_EQ(asserts.Count(), 0u);
  }
  // The first recorder has gone out of scope and the first statue is cleared away, so neither can
  // affect the counts below.
  rig.Reset();
  AssertRecorder asserts;
  // Each unknown word costs one report and reading goes on: z, axe and colour make three, then the
  // last pair still sets rank b, which is 3. The weapon stays at the sword.
  CStageSetCombo* statue = Read("rank z weapon axe colour rank b");
  ASSERT_NE(statue, nullptr);
  EXPECT_EQ(statue->GetRank(), 3);
  EXPECT_EQ(statue->GetWeapon(), COMBO_SWORD);
  size_t syntax = 0;
  for (const AssertReport& r : asserts.reports) syntax += r.message == "syntax error." ? 1 : 0;
  EXPECT_EQ(syntax, 3u) << "the rank, the weapon and the key";
}

TEST_F(CStageSetComboTest, MissingModelsAndMoreThanFourteenBonesBuildNothing) {
  AssertRecorder asserts;
  // Fifteen bones is one past the limit; the last read shows that exactly fourteen are accepted.
  EXPECT_EQ(Read("rank c", {rigs::StatueModel(0, 15)}), nullptr);
  EXPECT_TRUE(asserts.Saw("BoneNum <= COMBO_BONE_NUM"));
  EXPECT_EQ(Read("rank c", {{0, rigs::PartedModel(3, 9), {}}}), nullptr) << "no motion file";
  EXPECT_EQ(Read("rank c", {rigs::StatueModel(0, 14)}) != nullptr, true);
}

// Character type 3 strikes with the weapon mode in effect (sword, fists, blade, mapped to kinds
// 0, 4 and 3), which its switch button steps through; the statue's kind is mapped on reading.
TEST_F(CStageSetComboTest, TypeThreeMatchesTheWeaponModeItsSwitchPutsInEffect) {
  EXPECT_EQ(CStageSetCombo::MapWeaponForType3(0), 0);
  EXPECT_EQ(CStageSetCombo::MapWeaponForType3(1), 4);
  EXPECT_EQ(CStageSetCombo::MapWeaponForType3(2), 3);
  EXPECT_EQ(CStageSetCombo::MapWeaponForType3(3), 0);
  EXPECT_EQ(CStageSetCombo::MapWeaponForType3(4), 3);
  rigs::ScriptedPad pad;
  Player().mId = 3;
  data.Give(&Player());
  // One press of the switch (R2) read as the player's input check reads it.
  const auto pressSwitch = [&] {
    pad.Button(kSwitchButton, true);
    pad.Frame();
    Player().UpdatePadInput();
    Player().CheckWeaponChangeType3();
    // The button is let go for a frame of its own, so that the next call starts from a button that
    // is up.
    pad.Button(kSwitchButton, false);
    pad.Frame();
    Player().UpdatePadInput();
  };
  struct Case {
    const char* weapon;
    bool matches[3];  // with the sword, the fists, the blade in effect
  };
  // The columns follow from the mapping above: the guitar is kind 3, which maps to 0, so it
  // matches in sword mode just as the sword does.
  const Case cases[] = {{"sword", {true, false, false}},  {"nunchaku", {false, true, false}},
                        {"2sword", {false, false, true}}, {"guitar", {true, false, false}},
                        {"fight", {false, false, true}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weapon);
    rig.Reset();
    CStageSetCombo* statue = Read(std::string("rank sss weapon ") + c.weapon);
    ASSERT_NE(statue, nullptr);
    Frame();
    ASSERT_EQ(Player().mWeaponForm, 0) << "the sword to begin with";
    for (int mode = 0; mode < 3; ++mode) {
      attacker.calls.clear();
      Strike(statue, &attacker);
      EXPECT_EQ(attacker.Count("HitFeedback"), c.matches[mode] ? 1 : 0) << "mode " << mode;
      EXPECT_EQ(attacker.Count("OnRepel"), c.matches[mode] ? 0 : 1) << "mode " << mode;
      pressSwitch();
      // After the third press the form is (2 + 1) % 3 = 0, the sword that the next case expects at
      // its start.
      EXPECT_EQ(Player().mWeaponForm, (mode + 1) % 3);
    }
  }
}

TEST_F(CStageSetComboTest, WrongWeaponMessagesByKindAndCharacterType) {
  // The columns are character types 0 and 3. Kinds 1 and 2 share one message between the types,
  // while any kind gives 0 for type 1.
  const int expected[5][2] = {{31000, 31005}, {31001, 31001}, {31002, 31002}, {31003, 31007}, {31004, 31006}};
  for (int kind = 0; kind < 5; ++kind) {
    EXPECT_EQ(CStageSetCombo::WrongWeaponMessage(kind, 0), expected[kind][0]) << kind;
    EXPECT_EQ(CStageSetCombo::WrongWeaponMessage(kind, 3), expected[kind][1]) << kind;
    EXPECT_EQ(CStageSetCombo::WrongWeaponMessage(kind, 1), 0) << kind;
  }
  AssertRecorder asserts;
  EXPECT_EQ(CStageSetCombo::WrongWeaponMessage(5, 0), 0);
  EXPECT_EQ(asserts.Count(), 1u);
}

TEST_F(CStageSetComboTest, SSSShowsSevenLampsReachingBPopsThreeAndFallingBackRelights) {
  CStageSetCombo* statue = Read("rank sss weapon sword");
  ASSERT_NE(statue, nullptr);
  SetRank(0);
  Frame();
  EXPECT_EQ(Lamps(*statue), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_NE(statue->GetAura(), nullptr);
  EXPECT_EQ(CountEffects(2, 270), 7);
  Sounds();
  Frame();
  EXPECT_EQ(Sounds(), std::vector<int>{}) << "nothing to pop or relight";

  // A lamp burns while its number is above the player's rank. Going from 0 to 3 puts out lamps 1,
  // 2 and 3, each with its own burst; dropping to 1 lights 2 and 3 again. The phase stays on trial
  // because sss needs 7.
  SetRank(3);
  Frame();
  EXPECT_EQ(Lamps(*statue), (std::vector<int>{4, 5, 6, 7}));
  EXPECT_EQ(CountEffects(2, 271), 3);
  EXPECT_EQ(Sounds(), std::vector<int>{68}) << "one sound for the three lamps";

  SetRank(1);
  Frame();
  EXPECT_EQ(Lamps(*statue), (std::vector<int>{2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(Sounds(), std::vector<int>{67});
  EXPECT_EQ(statue->GetPhase(), COMBO_PHASE_TRIAL);
}

// A popped lamp's burst follows the statue's bone and is held by no one: when the statue goes
// and its bones with it, the bursts let go of them.
TEST_F(CStageSetComboTest, TheLampsBurstsLetGoOfTheBonesWhenTheStatueGoes) {
  CStageSetCombo* statue = Read("rank sss weapon sword");
  ASSERT_NE(statue, nullptr);
  SetRank(0);
  Frame();
  SetRank(3);
  Frame();
  ASSERT_EQ(CountEffects(2, 271), 3);
  statue->RequestKill();
  StageSetRig::EndWorks();
  EXPECT_TRUE(StageSetRig::Sets().empty());
  EXPECT_EQ(rigs::EffectEnv::FollowingReleased(), 0);
}

TEST_F(CStageSetComboTest, TheRequiredRankHidesThePartsOfTheRanksAboveIt) {
  // Each list drops its first entry as the rank rises, which ties one part to each rank: 4 to b, 8
  // to a, 5 to s, 7 to ss and 6 to sss. Rank c hides all five.
  const std::vector<std::pair<std::string, std::vector<int>>> cases = {
      {"c", {4, 8, 5, 7, 6}}, {"b", {8, 5, 7, 6}}, {"a", {5, 7, 6}}, {"s", {7, 6}}, {"ss", {6}}, {"sss", {}}};
  for (const auto& [word, hidden] : cases) {
    rig.Reset();
    CStageSetCombo* statue = Read("rank " + word);
    ASSERT_NE(statue, nullptr) << word;
    Frame();
    for (int part = 0; part < rigs::kStatueParts; ++part) {
      const bool shouldHide = std::find(hidden.begin(), hidden.end(), part) != hidden.end();
      EXPECT_EQ(statue->GetDraw()->GetModel()->IsPartVisible(part), !shouldHide) << word << " part " << part;
    }
  }
}

TEST_F(CStageSetComboTest, AWrongWeaponIsRepelledAndItsMessageComesTheNextFrame) {
  RegisterMessage(31003);
  CStageSetCombo* statue = Read("rank sss weapon guitar");
  ASSERT_NE(statue, nullptr);
  Frame();
  Hold(COMBO_SWORD);
  Sounds();
  // The repel, sound and spark come at once within the strike, but the message is left to the
  // statue's next frame. Number 31003 is the one for kind 3 and character type 0.
  Strike(statue, &attacker);
  EXPECT_EQ(attacker.Names(), std::vector<std::string>{"OnRepel"});
  EXPECT_EQ(Sounds(), std::vector<int>{66});
  EXPECT_EQ(CountEffects(3, 6), 1);
  EXPECT_EQ(gMessage.GetState(), MSG_STATE_IDLE) << "not before the next frame";
  Frame();
  EXPECT_NE(gMessage.GetState(), MSG_STATE_IDLE) << "message 31003 started";

  attacker.calls.clear();
  Hold(COMBO_GUITAR);
  Strike(statue, &attacker);
  ASSERT_EQ(attacker.Names(), std::vector<std::string>{"HitFeedback"});
  EXPECT_EQ(attacker.calls[0].value, 40.0f);
  EXPECT_EQ(Sounds(), std::vector<int>{65});
  EXPECT_EQ(CountEffects(3, 28), 1);
}

TEST_F(CStageSetComboTest, TheSplitPlayerAndFlaggedRecordsOfOtherSubKindsAreIgnored) {
  CStageSetCombo* statue = Read("rank sss weapon sword");
  ASSERT_NE(statue, nullptr);
  Frame();
  Hold(COMBO_SWORD);
  test::SplitPlayer split;
  ASSERT_NE(split.get(), nullptr);
  Strike(statue, split.get());
  EXPECT_EQ(Sounds(), std::vector<int>{}) << "the split-off player";

  // With the flag raised, the weapon code decides. From the player, 14 is ignored while 15 and 16
  // count; from a shell, 15 is ignored and 13 counts. The weapon held is right throughout, so only
  // the code can make the difference.
  Strike(statue, &attacker, 1, 14);
  EXPECT_EQ(attacker.Count("HitFeedback"), 0);
  Strike(statue, &attacker, 1, 15);
  Strike(statue, &attacker, 1, 16);
  EXPECT_EQ(attacker.Count("HitFeedback"), 2);
  rigs::TestActor shell{ACTOR_KIND_PLAYER_SHELL};
  Strike(statue, &shell, 1, 15);
  Strike(statue, &shell, 1, 13);
  EXPECT_EQ(shell.Count("HitFeedback"), 1) << "a shell's flagged record counts with 13 or 14";
}

TEST_F(CStageSetComboTest, TheRewardIsHeldUntilTheBurstAndTheRoomIsMarkedOnlyAfterThePickUp) {
  Event().SetFlag(40);
  Event().ClearFlag(40);
  CStageSetCombo* statue = Read("rank b weapon sword item 7");
  ASSERT_NE(statue, nullptr);
  statue->SetFlagNo(40);
  Frame();
  CItemOrb* item = statue->GetItem();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->mHidden, 1);
  EXPECT_FLOAT_EQ(item->mEntry.position.y, 50.0f);
  EXPECT_EQ(statue->GetCollisionMgr().GetActiveCount(), 2);

  // Rank b is 3, so this one frame completes the trial: it raises the flag, drops both collisions
  // and puts out the lamps. The orb is released one frame later.
  SetRank(3);
  Frame();  // reached: the burst
  EXPECT_EQ(statue->GetPhase(), COMBO_PHASE_REWARD);
  EXPECT_TRUE(Event().IsFlag(40));
  EXPECT_EQ(statue->GetCollisionMgr().GetActiveCount(), 0);
  EXPECT_EQ(item->mHidden, 1) << "held through sub-step 0";
  EXPECT_EQ(CountEffects(3, 560), 1);
  EXPECT_EQ(CountEffects(3, 559), 1);
  EXPECT_EQ(Lamps(*statue), std::vector<int>{});
  Frame();
  EXPECT_EQ(item->mHidden, 0) << "free to pick up";
  const int stage = GetStageIndex(100);
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_FALSE(Event().IsSpotVisited(stage, COMBO_SPOT_MARKER)) << "the fragment is still there";
  EXPECT_FALSE(statue->IsGone());

  // Ending the orb is what the statue takes for a pick-up. Two frames later the spot is marked and
  // the statue has asked to end; it takes one more before the search for set 4 finds nothing.
  item->RequestKill();  // picked up
  Frame();
  Frame();
  EXPECT_TRUE(Event().IsSpotVisited(stage, COMBO_SPOT_MARKER));
  EXPECT_TRUE(statue->IsGone()) << "asked to end";
  Frame();
  EXPECT_EQ(CStageSet::SearchStageSet(4, SSTYPE_COMBO), nullptr) << "removed";

  rig.Reset();
  EXPECT_EQ(Read("rank b weapon sword item 7"), nullptr) << "no statue on re-entry";
}

TEST_F(CStageSetComboTest, AFragmentTakenEarlierRemovesTheStatue) {
  // Here the item is already owned but the spot is not marked, so the block still builds a statue,
  // which asks to end in its first frame. With the spot marked, as in the test before, reading
  // builds none.
  Event().TakeItem(kFragment, Event().FindItemKey(kFragment, kRewardNo));
  CStageSetCombo* statue = Read("rank b weapon sword item 7");
  ASSERT_NE(statue, nullptr);
  Frame();
  EXPECT_TRUE(statue->IsGone()) << "asked to end";
  EXPECT_EQ(CountEffects(2, 485), 0);
}

TEST_F(CStageSetComboTest, ARewardKeyThePickupTableLacksKeepsTheStatueWithoutAReward) {
  struct Case {
    // A key that cannot be looked up must not be mistaken for a fragment already taken: the statue
    // stays on trial with both collisions, only without an orb. The table holds number 7 alone, so
    // 8 misses.
    const char* what;
    const char* keys;
    bool table;
  } cases[] = {{"a key the table lacks", "rank b weapon sword item 8", true},
               {"no pickup table", "rank b weapon sword item 7", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rig.Reset();
    // Overwrites the fixture's table for good, which is why this case comes last. The reset after
    // it makes the change count.
    if (!c.table) install.WriteText("data2/gametables.txt", "# no pickups\n");
    GameTablesReset();
    CStageSetCombo* statue = Read(c.keys);
    ASSERT_NE(statue, nullptr);
    Frame();
    EXPECT_FALSE(statue->IsGone());
    EXPECT_EQ(statue->GetPhase(), COMBO_PHASE_TRIAL);
    EXPECT_EQ(statue->GetItem(), nullptr);
    EXPECT_EQ(statue->GetCollisionMgr().GetActiveCount(), 2);
  }
}

}  // namespace
