/*
 * Checks how the player picks and starts an attack from a table of SAttackData rows. The fixture
 * stands the player on the ground with melee weapon 0 and gun 5. A test installs its rows with
 * Use, feeds buttons through Press or Mash, then calls CheckAttack, LaunchAttack, CheckAttackExtra
 * or CheckCharCommand and reads back the action, attack id and buffered state. One player serves a
 * whole test, so loops over cases rewrite the fields that an earlier case may have left changed.
 */
#include <gtest/gtest.h>

#include "tests/game/player/PlayerFixture.h"
#include "game/player/CLockOnTarget.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDataIndex.h"
#include "game/player/SPlayerReactData.h"
#include "game/core/CSystemData.h"
#include "tests/support/PlayerPad.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/StatusRecord.h"

namespace {

// The defaults leave a row open: form -1, weapon 255 and ATTACK_EITHER refuse nothing in the
// grounded tests, so a test narrows just the condition it is about. The zeroed inputMode makes the
// row answer a plain button press.
SAttackData Row(uint8_t kind, uint8_t id, uint8_t level, uint32_t flags, uint8_t weapon = 255) {
  SAttackData row{};
  row.kind = kind;
  row.form = -1;
  row.id = id;
  row.level = level;
  row.flags = flags;
  row.weapon = weapon;
  row.air = ATTACK_EITHER;
  return row;
}

// Use hands the player a bare pointer without a row count, so this kind is what closes a table.
// Each table given to Use ends with it.
SAttackData End() { return Row(ATTACK_KIND_END, 0, 0, 0); }

class CPlayerAttackTest : public ::testing::Test {
 protected:
  // Slot 0 holds the melee weapon and slot 2 the gun, and the two slot fields point at them. A row
  // naming another weapon, such as 3, is therefore not in hand.
  void SetUp() override {
    data_.Give(&player_);
    player_.mWeaponId[0] = 0;
    player_.mWeaponId[2] = 5;
    player_.mWeaponState[0] = player_.mWeaponState[2] = 0;
    player_.mMeleeSlot = 0;
    player_.mGunSlot = 2;
    player_.mStateFlags = PL_STATE_GROUND;
    test::SettlePad(pad_);
  }

  // The rows move into the fixture because the player keeps only the pointer and would otherwise
  // read a destroyed temporary. A further call replaces the rows and sets the pointer again. Ids
  // learned for an earlier table stay learned, since nothing here takes them back.
  void Use(std::vector<SAttackData> table) {
    table_ = std::move(table);
    player_.mpAttackData = table_.data();
    for (const SAttackData& row : table_) player_.SetLearned(row.id, true);
  }
  // `buttons` pressed this frame.
  void Press(uint16_t buttons) {
    // The empty frame makes the button count as newly pressed even when the previous call ended
    // with the same button down.
    test::PadFrame(pad_, player_, 0);
    test::PadFrame(pad_, player_, buttons);
  }
  // `button` mashed `presses` times with `gap` frames between, through the player's command step.
  void Mash(uint16_t button, int presses, int gap) { test::MashCommand(pad_, player_, button, presses, gap); }
  // Frames with nothing held until the mash commands have run out.
  void Lapse() { test::LapseCommands(pad_, player_); }
  // The style rank reached as in play: the counter reset, then fresh hits whose points each make
  // one rank.
  void ReachRank(int rank) {
    // Starting from a reset count lets a test go down in rank as well as up. Each hit gets a new
    // key so that it counts as fresh, and brings the points to one above STYLISH_RANK_POINTS
    // whatever is already there. For rank 0 the loop does not run.
    CStylishCount& count = player_.mStylishCount;
    count.Reset();
    for (uint64_t key = 1; count.mRank < rank; ++key) count.AddHitPoint(key, 60.0f, STYLISH_RANK_POINTS + 1.0f - count.mPoints);
  }

  rigs::ScriptedPad pad_;
  rigs::Room room_;
  // Bound to the player inside room_, so room_ must stay declared before this member: members are
  // initialised in the order they are declared.
  rigs::FakePlayer& player_ = *room_.player;
  fake::PlayerData data_;
  // Storage behind the player's mpAttackData; changing its size in place could leave that pointer
  // dangling.
  std::vector<SAttackData> table_;
};

TEST_F(CPlayerAttackTest, ACommandRowIgnoresAPlainPressAndStartsOnItsCommand) {
  SAttackData row = Row(ATTACK_KIND_MELEE, 5, 1, ATTACK_FLAG_FREE);
  row.inputMode = ATTACK_INPUT_COMMAND;
  row.command = 16;
  // The second row would answer a plain Triangle press, but asks for weapon 3 while weapon 0 is in
  // the melee slot. A false result after one press thus covers both rows.
  Use({row, Row(ATTACK_KIND_MELEE, 6, 1, ATTACK_FLAG_FREE, 3), End()});
  // With this bit set CheckAttack may start an attack without any window slot; the end of this
  // test shows that it refuses when the attribute is 0 and no slot is open.
  player_.mActionAttr = 0x400;
  Mash(PAD_TRIANGLE, 1, 0);
  EXPECT_FALSE(player_.CheckAttack()) << "the command row waits for its command; weapon 3 is not in hand";
  EXPECT_EQ(player_.mAction, eActNone);
  Mash(PAD_TRIANGLE, 7, 12);  // command 16: more than six presses at most 13 frames apart
  EXPECT_TRUE(player_.CheckAttack());
  EXPECT_EQ(player_.mAction, eActAttack);
  EXPECT_EQ(player_.mAttackId, 5);
  EXPECT_EQ(player_.mWeaponIdInHand, 0) << "the melee weapon";

  // Nothing without the attribute or a window slot, while the interact press was taken, or held.
  player_.SetAction(eActNeutral);
  // Writing the whole word also drops PL_STATE_CHAINED, which a started attack sets and which
  // would put the next check under the chaining rules.
  player_.mStateFlags = PL_STATE_GROUND;
  player_.mActionAttr = 0;
  // No pad frame runs from here to the end of the test, so command 16 from the mash is still there
  // and the refusal comes from the missing attribute, not from missing input.
  EXPECT_FALSE(player_.CheckAttack());
  player_.mSlotState[8] = 1;
  EXPECT_TRUE(player_.CheckAttack()) << "slot 8 in its buffer window";
  player_.SetAction(eActNeutral);
  player_.mStateFlags = PL_STATE_GROUND;
  player_.mInteractUsed = 1;
  EXPECT_FALSE(player_.CheckAttack());
  player_.mInteractUsed = 0;
  player_.mHoldFlag = 1;
  EXPECT_FALSE(player_.CheckAttack());
}

TEST_F(CPlayerAttackTest, TheCharacterCommandMapFollowsTheStyleRank) {
  // {index, rank 0-3, rank 4-7}
  const int map[22][2] = {{16, 16}, {28, 28}, {19, 17}, {43, 41}, {40, 40}, {16, 16}, {21, 21}, {40, 40},
                          {43, 41}, {43, 41}, {16, 16}, {40, 40}, {16, 16}, {31, 29}, {19, 17}, {16, 16},
                          {45, 45}, {40, 40}, {40, 40}, {43, 41}, {40, 40}, {40, 40}};
  for (int index = 0; index < 22; ++index) {
    // These are the first and last rank of each half, so a boundary shifted by one would show.
    for (const int rank : {0, 3, 4, 7}) {
      ReachRank(rank);
      ASSERT_EQ(player_.mStylishCount.mRank, rank);
      EXPECT_EQ(player_.GetCharCommand(index), map[index][rank >= 4 ? 1 : 0]) << index << " " << rank;
    }
  }
  // Index 22 is one past the last entry and must answer -1 instead of reading beyond the map.
  EXPECT_EQ(player_.GetCharCommand(22), -1);
  player_.mId = 3;
  EXPECT_EQ(player_.GetCharCommand(3), -1) << "character 3 has no map";
  player_.mId = 0;

  // Rank 4 takes the 13-frame rapid command 41 for map index 3: four Circle presses 12 frames
  // apart make 41 but not 43 (presses at most 9 frames apart), which ranks 0-3 want.
  SAttackData row = Row(ATTACK_KIND_MELEE, 7, 1, ATTACK_FLAG_FREE);
  // In this mode the row's command is an index into the character's map, not a command number.
  // Here 3 becomes 43 or 41 depending on the rank at the time of the check.
  row.inputMode = ATTACK_INPUT_MAP;
  row.command = 3;
  Use({row, End()});
  player_.mActionAttr = 0x400;
  // The input is given once and not repeated. Between the two checks only the rank changes, so the
  // different answers come from the map lookup.
  Mash(PAD_CIRCLE, 4, 12);
  ASSERT_TRUE(player_.IsCommand(41));
  ASSERT_FALSE(player_.IsCommand(43));
  ReachRank(3);
  EXPECT_FALSE(player_.CheckAttack());
  ReachRank(4);
  EXPECT_TRUE(player_.CheckAttack());
  EXPECT_EQ(player_.mAttackId, 7);
}

TEST_F(CPlayerAttackTest, AChainedPressInABufferWindowOnlyStoresTheAttack) {
  SAttackData first = Row(ATTACK_KIND_MELEE, 1, 1, ATTACK_FLAG_FREE);
  SAttackData second = Row(ATTACK_KIND_MELEE, 2, 2, ATTACK_FLAG_CHAIN);
  // Both conditions must hold for the chain: attack 1 is the one running, and slot 0 has reached a
  // usable state.
  second.chain[0] = COND_ATTACK | 1;
  second.chain[1] = COND_SLOT | 0;
  Use({first, second, End()});
  player_.mActionAttr = 0x400;
  Press(PAD_TRIANGLE);
  ASSERT_TRUE(player_.CheckAttack());
  ASSERT_EQ(player_.mAttackId, 1);
  ASSERT_TRUE(player_.GetStateFlags() & PL_STATE_CHAINED);

  // State 1 is the buffer window: CheckAttack finds the row but answers false and leaves its id in
  // mBufferedAttack. In state 2 the same attack really starts. No second press is fed in between,
  // so the change of slot state alone brings this about.
  player_.mSlotState[0] = 1;
  EXPECT_FALSE(player_.CheckAttack());
  EXPECT_EQ(player_.mBufferedAttack, 2);
  EXPECT_EQ(player_.mAttackId, 1) << "nothing starts";
  player_.mSlotState[0] = 2;
  EXPECT_TRUE(player_.CheckAttack());
  EXPECT_EQ(player_.mAttackId, 2);
  EXPECT_EQ(player_.mPrevAttackId, 1);
}

TEST_F(CPlayerAttackTest, ChainingRules) {
  // The current fields describe the attack already running and the row fields the one being asked
  // for. With the same weapon a plain chain must rise in level, so 1 to 2 chains and 2 to 1 does
  // not. ATTACK_FLAG_FREE lifts this for another weapon or after a level 9 attack, but not from
  // level 3 down to 1 with the same weapon. Without ATTACK_FLAG_CHAIN nothing chains, even across
  // kinds.
  struct Case {
    const char* name;
    uint8_t currentKind, currentLevel, currentWeapon;
    uint8_t rowKind, rowLevel, rowWeapon;
    uint32_t rowFlags;
    bool chains;
  } cases[] = {
      {"from a command attack", ATTACK_KIND_COMMAND, 5, 255, ATTACK_KIND_MELEE, 1, 255, ATTACK_FLAG_CHAIN, true},
      {"from another kind", ATTACK_KIND_GUN, 5, 255, ATTACK_KIND_MELEE, 1, 255, ATTACK_FLAG_CHAIN, true},
      {"a higher level, same weapon", ATTACK_KIND_MELEE, 1, 0, ATTACK_KIND_MELEE, 2, 0, ATTACK_FLAG_CHAIN, true},
      {"a lower level, same weapon", ATTACK_KIND_MELEE, 2, 0, ATTACK_KIND_MELEE, 1, 0, ATTACK_FLAG_CHAIN, false},
      {"a higher level, another weapon", ATTACK_KIND_MELEE, 1, 0, ATTACK_KIND_MELEE, 2, 255, ATTACK_FLAG_CHAIN, false},
      {"free, another weapon", ATTACK_KIND_MELEE, 3, 0, ATTACK_KIND_MELEE, 1, 255,
       ATTACK_FLAG_CHAIN | ATTACK_FLAG_FREE, true},
      {"free, after a finisher", ATTACK_KIND_MELEE, 9, 0, ATTACK_KIND_MELEE, 1, 0,
       ATTACK_FLAG_CHAIN | ATTACK_FLAG_FREE, true},
      {"free, same weapon, lower level", ATTACK_KIND_MELEE, 3, 0, ATTACK_KIND_MELEE, 1, 0,
       ATTACK_FLAG_CHAIN | ATTACK_FLAG_FREE, false},
      {"without the chain flag", ATTACK_KIND_GUN, 1, 255, ATTACK_KIND_MELEE, 2, 255, ATTACK_FLAG_FREE, false},
  };
  for (const Case& c : cases) {
    // The running attack's row has no flags, so the table scan cannot choose it again as its own
    // follow-up. It must still be in the table, since its kind, level and weapon are given to the
    // player nowhere else.
    SAttackData current = Row(c.currentKind, 40, c.currentLevel, 0, c.currentWeapon);
    SAttackData row = Row(c.rowKind, 41, c.rowLevel, c.rowFlags, c.rowWeapon);
    Use({current, row, End()});
    // The running attack is written straight into the player instead of being launched, which
    // allows kinds and levels that would need their own input to start.
    player_.mAttackId = 40;
    player_.mAction = eActAttack;
    player_.mStateFlags = PL_STATE_GROUND | PL_STATE_CHAINED;
    player_.mActionAttr = 0x400;
    Press(PAD_TRIANGLE);
    EXPECT_EQ(player_.CheckAttack(), c.chains) << c.name;
    EXPECT_EQ(player_.mAttackId, c.chains ? 41 : 40) << c.name;
  }
}

TEST_F(CPlayerAttackTest, RowConditionsOfFormGroundAndAir) {
  // Form -1 takes any form. Form 2 needs formKind 1 together with transformKind 2, so kind 3 or an
  // untransformed body refuses it. Form 7 passes in a normal costume, but with the special costume
  // only while formKind is 0. ATTACK_EITHER covers ground and air, not hanging, which has its own
  // value.
  struct Case {
    const char* name;
    int32_t form;
    uint32_t air;
    int formKind;
    int transformKind;
    uint8_t special;
    uint32_t flags;
    bool starts;
  } cases[] = {
      {"any form on the ground", -1, ATTACK_GROUND, 0, 0, 0, PL_STATE_GROUND, true},
      {"a ground row in the air", -1, ATTACK_GROUND, 0, 0, 0, PL_STATE_AIR, false},
      {"an air row in the air", -1, ATTACK_AIR, 0, 0, 0, PL_STATE_AIR, true},
      {"a hanging row on the ground", -1, ATTACK_HANGING, 0, 0, 0, PL_STATE_GROUND, false},
      {"a hanging row hanging", -1, ATTACK_HANGING, 0, 0, 0, PL_STATE_HOVER, true},
      {"either, but hanging", -1, ATTACK_EITHER, 0, 0, 0, PL_STATE_HOVER, false},
      {"form 2 while transformed into kind 2", 2, ATTACK_EITHER, 1, 2, 0, PL_STATE_GROUND, true},
      {"form 2 while transformed into kind 3", 2, ATTACK_EITHER, 1, 3, 0, PL_STATE_GROUND, false},
      {"form 2 untransformed", 2, ATTACK_EITHER, 0, 2, 0, PL_STATE_GROUND, false},
      {"form 7 in a normal costume", 7, ATTACK_EITHER, 1, 2, 0, PL_STATE_GROUND, true},
      {"form 7, special costume, transformed", 7, ATTACK_EITHER, 1, 2, 1, PL_STATE_GROUND, false},
      {"form 7, special costume, normal body", 7, ATTACK_EITHER, 0, 2, 1, PL_STATE_GROUND, true},
  };
  for (const Case& c : cases) {
    SAttackData row = Row(ATTACK_KIND_MELEE, 9, 1, ATTACK_FLAG_FREE);
    row.form = c.form;
    row.air = c.air;
    Use({row, End()});
    // Clears attack 9 left by a case that started it. The state flags are overwritten next for the
    // same reason, as they would still carry PL_STATE_CHAINED.
    player_.mAttackId = 0;
    player_.mStateFlags = c.flags;
    player_.mActionAttr = 0x400;
    player_.mFormKind = c.formKind;
    player_.mTransformKind = c.transformKind;
    player_.mCostumeSpecial = c.special;
    Press(PAD_TRIANGLE);
    EXPECT_EQ(player_.CheckAttack(), c.starts) << c.name;
  }
  // Created after the loop, so the single report counted below belongs to the row with air value
  // 4. Such a row is refused and reported, not treated as ATTACK_EITHER.
  AssertRecorder asserts;
  SAttackData bad = Row(ATTACK_KIND_MELEE, 9, 1, ATTACK_FLAG_FREE);
  bad.air = 4;
  Use({bad, End()});
  player_.mFormKind = 0;
  EXPECT_FALSE(player_.CheckAttack());
  ASSERT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(asserts.reports[0].file, "game/CPlayerCheck");
}

TEST_F(CPlayerAttackTest, StyleMovesCountTheirUses) {
  SAttackData roll = Row(ATTACK_KIND_STYLE, 180, 1, ATTACK_FLAG_FREE);
  roll.style = 2;
  Use({roll, End()});
  Press(PAD_CIRCLE);
  // Each style level allows one more ground use: one at level 0, two at level 1, three at level 2.
  // The limit of 5 in the inner loop keeps a launch that never refuses from hanging the test.
  for (int level = 0; level < 3; ++level) {
    test::GiveStyle(player_, 2, level);
    player_.SetAction(eActNeutral);
    // Uses spent at the previous level do not carry over. Otherwise level 1 would allow one more
    // roll here and not two.
    int uses = 0;
    while (uses < 5 && player_.LaunchAttack(&table_[0], false)) ++uses;
    EXPECT_EQ(uses, level + 1) << "style level " << level;
    EXPECT_EQ(player_.mAction, eActRoll);
    EXPECT_TRUE(player_.GetStateFlags() & PL_STATE_CHAINED);
  }
  // The air trick of id 182 needs level 2 and, in the air, a use left.
  SAttackData trick = Row(ATTACK_KIND_STYLE, 182, 1, ATTACK_FLAG_FREE);
  trick.style = 2;
  test::GiveStyle(player_, 2, 1);
  EXPECT_FALSE(player_.LaunchAttack(&trick, false));
  test::GiveStyle(player_, 2, 2);
  player_.mStateFlags = PL_STATE_AIR;
  player_.SetAirActionCount(0);  // the take-off of a jump gives the air uses back
  EXPECT_TRUE(player_.LaunchAttack(&trick, false));
  EXPECT_EQ(player_.mAction, eActDash);
  EXPECT_EQ(player_.mActionScratch[0], 0) << "started in the air";
  // The launch has changed the state, so it is set back to airborne. The refusal that follows then
  // comes from the spent use.
  player_.mStateFlags = PL_STATE_AIR;
  EXPECT_FALSE(player_.LaunchAttack(&trick, false)) << "no use left";

  // Character 3 knows only its three moves.
  AssertRecorder asserts;
  player_.mId = 3;
  // Id 63 lies just past 60 to 62, the moves character 3 has. It is refused with a report, even
  // though its style and level would do.
  SAttackData unknown = Row(ATTACK_KIND_STYLE, 63, 1, ATTACK_FLAG_FREE);
  unknown.style = 2;
  EXPECT_FALSE(player_.LaunchAttack(&unknown, false));
  EXPECT_TRUE(asserts.Said("Kesrin Styl Err"));
}

// Each refill of the air counters (a jump's take-off, a side jump, an enemy step) gives every
// air style move one use; a move used up stays refused in the air until the next refill.
TEST_F(CPlayerAttackTest, AirStyleMovesGetOneUseFromEachRefill) {
  struct Case {
    const char* name;
    uint8_t type;
    uint8_t id;
    int action;
  } cases[] = {
      {"the air leap", 0, 181, eActAirRoll},
      {"the dash", 0, 182, eActDash},
      {"character 3's first move", 3, 60, eActVanishTarget},
      {"character 3's second move", 3, 61, eActVanishUp},
      {"character 3's third move", 3, 62, eActVanishDown},
  };
  // One press serves every case, because LaunchAttack is called directly with a row and no further
  // pad frame runs.
  Press(PAD_CIRCLE);
  for (const Case& c : cases) {
    player_.mId = c.type;
    test::GiveStyle(player_, 2, 2);
    // Attack, action and state return to a rising jump before both the first and the second
    // launch. The two calls start alike apart from the spent use, so that is what refuses the
    // second one.
    player_.mAttackId = 0;
    player_.SetAction(eActJumpRise);
    player_.mStateFlags = PL_STATE_AIR;
    SAttackData row = Row(ATTACK_KIND_STYLE, c.id, 1, ATTACK_FLAG_FREE);
    row.style = 2;
    player_.SetAirActionCount(0);
    EXPECT_TRUE(player_.LaunchAttack(&row, false)) << c.name;
    EXPECT_EQ(player_.mAction, c.action) << c.name;
    player_.mAttackId = 0;
    player_.SetAction(eActJumpRise);
    player_.mStateFlags = PL_STATE_AIR;
    EXPECT_FALSE(player_.LaunchAttack(&row, false)) << c.name << ": used up";
    // Both 0 and 1 count as a refill here, whatever number is passed.
    player_.SetAirActionCount(1);
    EXPECT_TRUE(player_.LaunchAttack(&row, false)) << c.name << ": after the next refill";
  }
  player_.mId = 0;
}

TEST_F(CPlayerAttackTest, GunRowsOfCharacter3FireSwordsWithoutStartingAnAttack) {
  player_.mId = 3;
  player_.mWeaponForm = 0;
  player_.mWeaponId[2] = 11;
  player_.mActionAttr = 0x400;
  // The rows are free and open in weapon and form, and Square is pressed, so none of those
  // conditions accounts for the false answer. A caller must not take false to mean that no row
  // matched.
  for (const uint8_t id : {50, 53, 55}) {
    Use({Row(ATTACK_KIND_GUN, id, 1, ATTACK_FLAG_FREE), End()});
    player_.SetAction(eActNeutral);
    Press(PAD_SQUARE);
    EXPECT_FALSE(player_.CheckAttack()) << int(id);
    EXPECT_EQ(player_.mAction, eActNeutral);
  }
}

TEST_F(CPlayerAttackTest, RoomPostsAreWithinReachByHeightAndDistance) {
  SAttackData row = Row(ATTACK_KIND_MELEE, 9, 1, ATTACK_FLAG_FREE);
  row.extra = 3;
  // The cases pair up around the limits. In room 136 a difference of 40 in z decides, and in room
  // 124 the height must be 60 and not 40 above the base. A player standing on the ground is
  // refused there even at the top.
  struct Case {
    const char* name;
    int room;
    FVECTOR pos;
    uint32_t flags;
    bool reach;
  } cases[] = {
      {"room 136, on the ground near the second post", 136, {1932.0f, 0.0f, 2700.0f, 1.0f}, PL_STATE_GROUND, true},
      {"room 136, on the ground 100 away", 136, {1932.0f, 0.0f, 2660.0f, 1.0f}, PL_STATE_GROUND, false},
      {"room 124, airborne 60 over the base", 124, {2850.0f, 60.0f, 2400.0f, 1.0f}, PL_STATE_AIR, true},
      {"room 124, airborne 40 over the base", 124, {2850.0f, 40.0f, 2400.0f, 1.0f}, PL_STATE_AIR, false},
      {"room 124, on the ground at the top", 124, {2850.0f, 180.0f, 2450.0f, 1.0f}, PL_STATE_GROUND, false},
      {"room 5 has no posts", 5, {2300.0f, 81.0f, 2500.0f, 1.0f}, PL_STATE_GROUND, false},
  };
  for (const Case& c : cases) {
    // The room number lives in the global system data, which outlasts the fixture. It is set back
    // to 0 after the loop so that later tests do not run in room 124 or 136.
    gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, c.room);
    player_.mPos = c.pos;
    player_.mStateFlags = c.flags;
    EXPECT_EQ(player_.CheckAttackExtra(&row), c.reach) << c.name;
    if (c.reach) {
      EXPECT_EQ(player_.mExtraPoint.y, c.pos.y) << "at the player's height";
    }
  }
  gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, 0);
}

TEST_F(CPlayerAttackTest, ExtraConditions) {
  // The height limits of conditions 5 and 11 come from these status parameters. The comparison is
  // strict: with 150 set, a height of 151 holds and 150 does not.
  data_.Status(PL_PARAM_EXTRA_HEIGHT_5, 150.0f).Status(PL_PARAM_EXTRA_HEIGHT_11, 40.0f);
  data_.Give(&player_);
  rigs::LockOnEnemy target;
  struct Case {
    const char* name;
    uint8_t extra;
    // The id is a byte, so the attack written as -62 is stored as 194 (256 - 62). Condition 8
    // holds this one attack back until style level 1 and lets others pass.
    uint8_t id;
    FVECTOR locked;  // w 0: nothing locked
    float above;
    int styleLevel;
    uint8_t transformed;
    int32_t hover;
    bool holds;
  } cases[] = {
      {"0 always", 0, 1, {}, 0.0f, 0, 0, 0, true},
      {"1: a target close behind", 1, 1, {0.0f, 50.0f, -150.0f, 1.0f}, 0.0f, 0, 0, 0, true},
      {"1: a target close in front", 1, 1, {0.0f, 50.0f, 150.0f, 1.0f}, 0.0f, 0, 0, 0, false},
      {"1: a target 250 behind", 1, 1, {0.0f, 0.0f, -250.0f, 1.0f}, 0.0f, 0, 0, 0, false},
      {"1: nothing locked", 1, 1, {}, 0.0f, 0, 0, 0, false},
      {"5: higher than 150", 5, 1, {}, 151.0f, 0, 0, 0, true},
      {"5: not higher than 150", 5, 1, {}, 150.0f, 0, 0, 0, false},
      {"11: higher than 40", 11, 1, {}, 41.0f, 0, 0, 0, true},
      {"8: attack -62 at style level 0", 8, static_cast<uint8_t>(-62), {}, 0.0f, 0, 0, 0, false},
      {"8: attack -62 at style level 1", 8, static_cast<uint8_t>(-62), {}, 0.0f, 1, 0, 0, true},
      {"8: another attack", 8, 1, {}, 0.0f, 0, 0, 0, true},
      {"9: transformed and hovering", 9, 1, {}, 0.0f, 0, 1, 1, true},
      {"9: hovering untransformed", 9, 1, {}, 0.0f, 0, 0, 1, false},
      {"12: no such condition", 12, 1, {}, 0.0f, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SAttackData row = Row(ATTACK_KIND_MELEE, c.id, 1, ATTACK_FLAG_FREE | ATTACK_FLAG_EXTRA);
    row.extra = c.extra;
    // With mFloorHeight set to 0 below, the y position equals the height above the floor that
    // conditions 5 and 11 compare.
    player_.mPos = FVECTOR{0.0f, c.above, 0.0f, 1.0f};
    target.Place(c.locked.x, c.locked.y, c.locked.z);
    if (c.locked.w != 0.0f) {
      rigs::LockOnFrame({&target});
    } else {
      rigs::LockOnFrame({});
    }
    // Must follow the lock-on frame, so that the player takes over this case's target, or the lack
    // of one, and not what the previous case had locked.
    player_.AimAtLockOn();
    player_.mFloorHeight = 0.0f;
    // Yaw 0 faces +z, which makes a target at z -150 lie behind the player and one at +150 in
    // front.
    player_.mYaw = 0;
    test::GiveStyle(player_, player_.mStyle, c.styleLevel);
    player_.mTransformedFlag = c.transformed;
    player_.mHoverRequest = c.hover;
    EXPECT_EQ(player_.CheckAttackExtra(&row), c.holds) << c.name;
  }
}

TEST_F(CPlayerAttackTest, AGroundShotWithHandgunsAimsAtTheTargetTowardTheStick) {
  // The player keeps a pointer to this local, so it has to live until the last check of the test.
  SPlayerReactData react{};
  react.lockOn[0] = {3000.0f, 45.0f};
  player_.mpReactData = &react;
  // Both targets are 100 away, so distance cannot decide between them. Choosing the one ahead
  // would give a lock yaw of 0, and the one to the right gives 0x4000, a quarter of the 0x10000
  // full turn.
  rigs::LockOnEnemy ahead(0.0f, 0.0f, 100.0f), right(100.0f, 0.0f, 0.0f);
  ASSERT_TRUE(rigs::LockOnFrame({&ahead, &right}));
  Use({Row(ATTACK_KIND_GUN, 20, 1, ATTACK_FLAG_FREE, 5), End()});
  player_.SetAction(eActNeutral);
  player_.mStateFlags = PL_STATE_GROUND;
  player_.mInput.mStickPower[1] = 127;
  player_.mInput.mStickAngle[1] = 0xC000;  // the stick's world yaw 0x4000: toward +x
  Press(PAD_SQUARE);
  ASSERT_TRUE(player_.CheckAttack());
  EXPECT_EQ(player_.mAttackId, 20);
  EXPECT_EQ(player_.mWeaponIdInHand, 5);
  EXPECT_EQ(player_.mLockFlag, 1);
  EXPECT_EQ(player_.mLockYaw, 0x4000) << "toward the target found along the stick";
  EXPECT_EQ(player_.mStanceHoldTimer, 50.0f);
  EXPECT_EQ(player_.mGunStance, 1) << "the shot stance";
  EXPECT_EQ(player_.mStanceGunId, 5);
}

TEST_F(CPlayerAttackTest, ACharacterCommandDuringABufferWindowIsKeptUntilTheWindowOpens) {
  player_.SetAction(eActAttack);
  player_.mStylishCount.mRank = 0;
  // Slot 7 guards character commands. In state 1 a recognised command is remembered but not
  // granted, and in state 2 it is granted.
  player_.mSlotState[7] = 1;
  Mash(PAD_TRIANGLE, 7, 12);  // command 16, map index 0
  EXPECT_FALSE(player_.CheckCharCommand(0)) << "the window is not open yet";
  // Lets command 16 run out, so that the true answer after the window opens can come only from the
  // latch.
  Lapse();
  ASSERT_FALSE(player_.IsCommand(16));
  player_.mSlotState[7] = 2;
  EXPECT_TRUE(player_.CheckCharCommand(0)) << "latched during the buffer window";
  // Even setting the same action again drops the latch. The slot is then put back to 2, so a
  // closed window cannot explain the refusal.
  player_.SetAction(eActAttack);
  player_.mSlotState[7] = 2;
  EXPECT_FALSE(player_.CheckCharCommand(0)) << "a new action clears the latch";
  Mash(PAD_TRIANGLE, 7, 12);
  EXPECT_TRUE(player_.CheckCharCommand(0));
}

}  // namespace
