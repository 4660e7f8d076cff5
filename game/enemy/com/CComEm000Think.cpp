// The think states of the simple-enemy controller and the decision data of its six enemies.
#include <initializer_list>

#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/CNonPlayer.h"
#include "game/enemy/com/CComEm000.h"

namespace {

// Within 60 degrees of the facing.
constexpr int32_t kWatchHalfAngle = 10923;
// Passed to TryAttack by the approach, watch and stand-attack states alike, so a change here
// affects all three.
constexpr float kAttackPermitSeconds = 3.0f;

}  // namespace

// ---- Think routines ----

void CComEm000::StartActionOnce(int32_t action) {
  // Think routines run again at each update, so step 0 marks the first pass and keeps the action
  // from being restarted. A state entered with a step other than 0 would not start its action.
  if (mThinkStep[0] != 0) return;
  ChangeAction(action);
  mThinkStep[0] = 1;
}

// ChangeAction takes an action number and SetAction a think state, an index into kThinkTable:
// action 13 is the entrance, state 22 is ThinkStand. The test runs in the same call as the start,
// so it relies on ChangeAction having updated mAction by then.
void CComEm000::ThinkAppear() {
  StartActionOnce(13);
  if (mAction != 13) SetAction(22);
}

void CComEm000::ThinkGuard() {
  StartActionOnce(27);
  // Action 29 is accepted as well as 27, so passing from one to the other does not end the guard.
  // State 23 then chooses what comes next.
  if (mAction != 27 && mAction != 29) SetAction(23);
}

void CComEm000::ThinkGuardHit() {
  StartActionOnce(28);
  if (mAction != 28 && mAction != 29) SetAction(23);
}

// Holds action 14 after the entrance until mAppearMode is 1. It does not look at mAction, so the
// end of the action alone does not move the enemy on.
void CComEm000::ThinkStand() {
  StartActionOnce(14);
  if (mAppearMode == 1) SetAction(23);
}

// A pure junction that starts no action and sets a new state on each path. Id 9 goes to 25
// (watch), id 17 to 26 (stand and attack), and id 25, outside both ranges, to 24 (approach).
void CComEm000::ThinkChooseWait() {
  const int32_t id = GetEnemyId();
  if (id >= 8 && id <= 11) {
    SetAction(25);
  } else if (id >= 16 && id <= 19) {
    SetAction(26);
  } else {
    SetAction(24);
  }
}

// Later steps overwrite the state an earlier step of the same call set.
void CComEm000::ThinkApproach() {
  StartActionOnce(15);
  UpdateAttackDesire();
  // Action 21 is exempt because state 32 plays that same action, and a wall contact during it
  // would otherwise request it again.
  if (mpNonPlayer->IsWallHit() && mAction != 21) SetAction(32);
  if (mAction != 15 && mAction != 21) SetAction(23);
  // The power-up check returns before the attack check, so an attack cannot replace state 41 in
  // the same update.
  if (CheckPowerUpTrigger()) {
    SetAction(41);
    return;
  }
  if (IsAttackReady()) TryAttack(kAttackPermitSeconds);
}

void CComEm000::ThinkWatch() {
  StartActionOnce(39);
  UpdateAttackDesire();
  // While action 39 plays, only the attack desire is kept up to date. Turning away, powering up
  // and attacking are decided after it ends.
  if (mAction == 39) return;
  // The cast wraps the difference into -32768 to 32767, the shorter way round. A raw 60000 becomes
  // -5536, about 30 degrees to the other side, and passes the 60 degree test.
  const int32_t d = static_cast<int16_t>(SubAngle(mTargetAngle, GetYaw()));
  if (!(-kWatchHalfAngle < d && d < kWatchHalfAngle)) {
    SetAction(23);
    return;
  }
  if (CheckPowerUpTrigger()) {
    SetAction(41);
  } else if (IsAttackReady()) {
    TryAttack(kAttackPermitSeconds);
  } else {
    SetAction(23);
  }
}

// This state has no exit through the end of its action. It stays until TryAttack or something
// outside the routine sets another state.
void CComEm000::ThinkStandAttack() {
  StartActionOnce(32);
  UpdateAttackDesire();
  if (IsAttackReady()) TryAttack(kAttackPermitSeconds);
}

void CComEm000::ThinkStandNoAttack() {
  StartActionOnce(32);
  if (mThinkStep[0] <= 1 && mAction != 32) SetAction(23);
  UpdateAttackDesire();
  // When the desire is ready it is cleared without an attack, so this state does not pass a ready
  // attack on to the one after it. The update has to come first for the check to see the current
  // value.
  if (IsAttackReady()) ClearAttackDesire();
}

void CComEm000::ThinkTimedTurn() {
  if (mThinkStep[0] == 0) {
    SetTargetPlayer();
    CalcTargetAngle();
    const int32_t d = static_cast<int16_t>(SubAngle(mTargetAngle, GetYaw()));
    mTurnFrames = 16.0f;
    // The turn is split into 16 equal steps, and the division drops the remainder: a difference of
    // 1000 gives steps of 62, 992 in total, and leaves the body 8 units short. The largest step,
    // 2048, fits the 16-bit field.
    mTurnStep = static_cast<int16_t>(d / 16);
    ChangeAction(37);
    mThinkStep[0] = 1;
  }
  if (mTurnFrames > 0.0f) {
    // Angle and countdown are both scaled by mRate, so a rate of 0.5 takes 32 half steps for the
    // same turn. The first step is made in the same call that sets the turn up.
    SetYaw(ComYawAdd(GetYaw(), static_cast<float>(mTurnStep) * mRate));
    mTurnFrames -= mRate;
  }
  // The end of action 37 decides when the state is left, whether or not turn frames remain.
  if (mAction != 37) SetAction(23);
}

void CComEm000::ThinkLeapSwell() {
  StartActionOnce(56);
  // The second action needs its own step value because StartActionOnce reacts only to step 0.
  // Steps 1 and 2 tell the end of action 56 from the end of action 31; without them the two would
  // look alike.
  if (mThinkStep[0] == 1 && mAction != 56) {
    ChangeAction(31);
    mThinkStep[0] = 2;
  }
  if (mThinkStep[0] == 2 && mAction != 31) SetAction(23);
}

// Think numbers without a routine (13, 54 to 61) do nothing while set.
constexpr CComEm000::Routine CComEm000::kThinkTable[THINK_SLOTS] = {
    &CComEm000::ThinkPlay<0>,      // 0: hits and knock-backs
    &CComEm000::ThinkPlay<1>,
    &CComEm000::ThinkPlay<2>,
    &CComEm000::ThinkPlay<3>,
    &CComEm000::ThinkPlay<4>,
    &CComEm000::ThinkPlay<5>,
    &CComEm000::ThinkPlay<6>,
    &CComEm000::ThinkPlay<7>,
    &CComEm000::ThinkPlay<8>,
    &CComEm000::ThinkPlay<12>,     // 9
    &CComEm000::ThinkPlay<9>,      // 10
    &CComEm000::ThinkPlay<10>,     // 11
    &CComEm000::ThinkPlay<11>,     // 12
    nullptr,                       // 13
    &CComEm000::ThinkAppear,       // 14
    &CComEm000::ThinkGuard,        // 15
    &CComEm000::ThinkGuardHit,     // 16
    &CComEm000::ThinkPlay<30>,     // 17: stagger
    &CComEm000::ThinkPlay<48>,     // 18: held
    &CComEm000::ThinkPlay<49>,     // 19
    &CComEm000::ThinkPlayStay<26>,  // 20: death on the ground
    &CComEm000::ThinkPlayStay<34>,  // 21: death in the air
    &CComEm000::ThinkStand,        // 22
    &CComEm000::ThinkChooseWait,   // 23
    &CComEm000::ThinkApproach,     // 24
    &CComEm000::ThinkWatch,        // 25
    &CComEm000::ThinkStandAttack,  // 26
    &CComEm000::ThinkPlay<16>,     // 27
    &CComEm000::ThinkPlay<17>,     // 28
    &CComEm000::ThinkPlay<18>,     // 29
    &CComEm000::ThinkPlay<19>,     // 30
    &CComEm000::ThinkPlay<20>,     // 31
    &CComEm000::ThinkPlay<21>,     // 32
    &CComEm000::ThinkPlay<22>,     // 33
    &CComEm000::ThinkPlay<23>,     // 34
    &CComEm000::ThinkPlay<24>,     // 35
    &CComEm000::ThinkPlay<25>,     // 36
    &CComEm000::ThinkPlay<31>,     // 37
    &CComEm000::ThinkStandNoAttack,  // 38
    &CComEm000::ThinkPlay<33>,     // 39
    &CComEm000::ThinkPlay<35>,     // 40
    &CComEm000::ThinkPlay<36>,     // 41: power-up trigger
    &CComEm000::ThinkTimedTurn,    // 42
    &CComEm000::ThinkPlay<38>,     // 43
    &CComEm000::ThinkPlay<39>,     // 44
    &CComEm000::ThinkPlay<57>,     // 45
    &CComEm000::ThinkLeapSwell,    // 46
    &CComEm000::ThinkPlay<41>,     // 47
    &CComEm000::ThinkPlay<42>,     // 48
    &CComEm000::ThinkPlay<43>,     // 49
    &CComEm000::ThinkPlay<50>,     // 50
    &CComEm000::ThinkPlay<58>,     // 51
    &CComEm000::ThinkPlay<59>,     // 52
    &CComEm000::ThinkPlay<60>,     // 53
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // 54 .. 61
    &CComEm000::ThinkPlay<61>,     // 62
    &CComEm000::ThinkPlayStay<62>,  // 63: deaths of enemy id 25
    &CComEm000::ThinkPlayStay<63>,
    &CComEm000::ThinkPlayStay<64>,
    &CComEm000::ThinkPlayStay<65>,
};

// ---- Decision data ----
// Rows: think state and weight out of 100. One row per level column 0 .. 5, then column 6 for
// the powered-up state. Rows stored below 100 walk on into the next column's row.

namespace {

// Shared by the six parameter sets, so an edit here changes each enemy. The bounds are in rising
// order.
constexpr float kLevelBand[] = {250.0f, 350.0f, 500.0f, 700.0f, 900.0f, 1200.0f};
// One entry for each level column 0 to 5, falling from 100 to 50. The powered-up column 6 has no
// entry.
constexpr float kAttackLimit[] = {100.0f, 100.0f, 80.0f, 70.0f, 60.0f, 50.0f};

// State 13 has no routine in kThinkTable, so choosing it starts nothing.
constexpr SComChoice kNoReaction[] = {{13, 100.0f}};
// The same row is repeated seven times because a row set needs an entry for each of the columns 0
// to 6.
constexpr SComRow kNoReactionRows[] = {kNoReaction, kNoReaction, kNoReaction, kNoReaction,
                                       kNoReaction, kNoReaction, kNoReaction};

// CEm000 and CEm007.
constexpr SComChoice k0Near0[] = {{27, 100.0f}};
// Weights add up along the row: a roll of 90 passes the 85 of state 27 and stops at state 28.
constexpr SComChoice k0Near1[] = {{27, 85.0f}, {28, 15.0f}};
constexpr SComChoice k0Near2[] = {{27, 75.0f}, {28, 25.0f}};
constexpr SComChoice k0Near3[] = {{27, 70.0f}, {28, 30.0f}};
constexpr SComChoice k0Near4[] = {{27, 60.0f}, {28, 40.0f}};
constexpr SComChoice k0Near5[] = {{27, 50.0f}, {28, 50.0f}};
// The share of state 28 grows from 0 to 50 over columns 0 to 5. The powered-up column reuses the
// row of column 5.
constexpr SComRow k0Near[] = {k0Near0, k0Near1, k0Near2, k0Near3, k0Near4, k0Near5, k0Near5};

constexpr SComChoice k0Far0[] = {{32, 70.0f}, {51, 15.0f}, {52, 15.0f}};
constexpr SComChoice k0Far1[] = {{32, 50.0f}, {51, 15.0f}, {52, 15.0f}, {34, 10.0f}, {33, 10.0f}};
constexpr SComChoice k0Far2[] = {{32, 50.0f}, {51, 10.0f}, {52, 10.0f}, {34, 15.0f}, {33, 15.0f}};
// The weights end at 90, so a roll of 95 walks on into k0Far4 and stops at its first entry, state
// 32. That state gets 55 in effect, and reordering k0Far4 would change this column too.
constexpr SComChoice k0Far3[] = {{32, 45.0f}, {51, 7.5f}, {52, 7.5f}, {34, 15.0f}, {33, 15.0f}};  // 90
constexpr SComChoice k0Far4[] = {{32, 50.0f}, {51, 5.0f}, {52, 5.0f}, {34, 20.0f}, {33, 20.0f}};
constexpr SComChoice k0Far6[] = {{32, 50.0f}, {34, 25.0f}, {33, 25.0f}};
// States 51 and 52 fade out as the level rises, and the powered-up row drops them.
constexpr SComRow k0Far[] = {k0Far0, k0Far1, k0Far2, k0Far3, k0Far4, k0Far4, k0Far6};

constexpr SComChoice k0Wait0[] = {{32, 70.0f}, {51, 15.0f}, {52, 15.0f}};
constexpr SComChoice k0Wait2[] = {{32, 60.0f}, {34, 10.0f}, {33, 10.0f}, {51, 10.0f}, {52, 10.0f}};
constexpr SComChoice k0Wait4[] = {{32, 60.0f}, {34, 15.0f}, {33, 15.0f}, {51, 5.0f}, {52, 5.0f}};
constexpr SComChoice k0Wait5[] = {{32, 60.0f}, {34, 20.0f}, {33, 20.0f}};
// The digit in a row's name is the first column it serves: k0Wait2 covers columns 2 and 3, k0Wait5
// columns 5 and 6.
constexpr SComRow k0Wait[] = {k0Wait0, k0Wait0, k0Wait2, k0Wait2, k0Wait4, k0Wait5, k0Wait5};

constexpr SComChoice k0Guard1[] = {{15, 30.0f}, {13, 70.0f}};
constexpr SComChoice k0Guard2[] = {{15, 50.0f}, {13, 50.0f}};
constexpr SComChoice k0Guard3[] = {{15, 70.0f}, {13, 30.0f}};
constexpr SComChoice k0Guard4[] = {{15, 90.0f}, {13, 10.0f}};
constexpr SComChoice k0Guard5[] = {{15, 100.0f}};
// State 15 is ThinkGuard. Its weight climbs from 0 in column 0 to 100 in columns 5 and 6.
constexpr SComRow k0Guard[] = {kNoReaction, k0Guard1, k0Guard2, k0Guard3, k0Guard4, k0Guard5, k0Guard5};

// A roll above 70 walks on into k7Guard2, whose first 20 go to state 15 and the rest to 13. A roll
// of 75 therefore guards and one of 95 does not, which makes 20 for guarding in effect.
constexpr SComChoice k7Guard1[] = {{13, 70.0f}};  // 70
constexpr SComChoice k7Guard2[] = {{15, 20.0f}, {13, 80.0f}};
// From column 3 to 5 this enemy uses the row k0Guard has one column earlier, so it guards less
// often at the same level: 50 against 70 in column 3.
constexpr SComRow k7Guard[] = {kNoReaction, k7Guard1, k7Guard2, k0Guard2, k0Guard3, k0Guard4, k0Guard5};

// One row set per distance band, nearest first. The single bound in k0DistBand makes two bands, so
// a new bound needs another entry in both choices and in the guard rows.
constexpr SComRowSet k0Choice0[] = {k0Near, k0Far};
constexpr SComRowSet k0Choice1[] = {k0Wait, k0Far};
constexpr SComRowSet k0Rows[] = {k0Guard, k0Guard};
constexpr SComRowSet k7Rows[] = {k7Guard, k7Guard};
constexpr float k0DistBand[] = {300.0f};
constexpr SComCone k0Cones[] = {{250.0f, 45.0f, 10.0f}, {1500.0f, 1.0f, 0.5f}};
constexpr SComPowerUp k0PowerUp{100.0f, 200.0f, {-0.167f, -0.333f, -0.4f, -0.5f, 0.0139f}, -100.0f};

// CEm001.
constexpr SComChoice k1Near[] = {{45, 100.0f}};
constexpr SComRow k1NearRows[] = {k1Near, k1Near, k1Near, k1Near, k1Near, k1Near, k1Near};
constexpr SComChoice k1Mid0[] = {{32, 50.0f}, {34, 25.0f}, {33, 25.0f}};
constexpr SComChoice k1Mid3[] = {{37, 50.0f}, {32, 25.0f}, {34, 12.5f}, {33, 12.5f}};
constexpr SComChoice k1Mid5[] = {{37, 70.0f}, {32, 15.0f}, {34, 7.5f}, {33, 7.5f}};
constexpr SComChoice k1Mid6[] = {{37, 80.0f}, {32, 10.0f}, {34, 5.0f}, {33, 5.0f}};
// State 37 is absent up to column 2, then takes 50, 70 and at last 80 when powered up. The other
// three states share what is left.
constexpr SComRow k1Mid[] = {k1Mid0, k1Mid0, k1Mid0, k1Mid3, k1Mid3, k1Mid5, k1Mid6};
// The far band borrows k0Far from CEm000, with its short row in column 3, so tuning that table
// also changes this enemy.
constexpr SComRowSet k1Choice0[] = {k1NearRows, k1Mid, k0Far};
constexpr SComRowSet k1Choice1[] = {k0Wait, k0Far, k0Far};
// Three sets to match the two bounds of k1DistBand. CEm002 and CEm003 use this table as well and
// also have three bands.
constexpr SComRowSet k1Rows[] = {kNoReactionRows, kNoReactionRows, kNoReactionRows};
constexpr float k1DistBand[] = {350.0f, 500.0f};
constexpr SComCone k1Cones[] = {{250.0f, 45.0f, 5.0f}, {500.0f, 15.0f, 2.0f}, {1500.0f, 1.0f, 0.5f}};
constexpr SComPowerUp k1PowerUp{130.0f, 300.0f, {-0.167f, -0.333f, -0.4f, -0.5f, 0.0139f}, -100.0f};

// CEm002.
constexpr SComChoice k2Near0[] = {{50, 60.0f}, {33, 15.0f}, {34, 15.0f}, {35, 10.0f}};
constexpr SComChoice k2Near1[] = {{50, 70.0f}, {33, 10.0f}, {34, 10.0f}, {35, 10.0f}};
constexpr SComChoice k2Near2[] = {{50, 80.0f}, {33, 8.0f}, {34, 8.0f}, {35, 4.0f}};
constexpr SComChoice k2Near3[] = {{50, 90.0f}, {33, 4.0f}, {34, 4.0f}, {35, 2.0f}};
constexpr SComChoice k2Near4[] = {{50, 100.0f}};
// State 50 rises from 60 to 100, and from column 4 on it is the only outcome in the near band.
constexpr SComRow k2Near[] = {k2Near0, k2Near1, k2Near2, k2Near3, k2Near4, k2Near4, k2Near4};
constexpr SComChoice k2Mid0[] = {{50, 50.0f}, {33, 10.0f}, {34, 10.0f}, {35, 10.0f}, {32, 20.0f}};
constexpr SComChoice k2Mid2[] = {{50, 60.0f}, {33, 10.0f}, {34, 10.0f}, {35, 5.0f}, {32, 15.0f}};
// From column 4 state 53 takes half the weight, mostly from state 50, which falls from 60 to 20.
constexpr SComChoice k2Mid4[] = {{50, 20.0f}, {53, 50.0f}, {33, 5.0f}, {34, 5.0f}, {35, 5.0f}, {32, 15.0f}};
constexpr SComRow k2Mid[] = {k2Mid0, k2Mid0, k2Mid2, k2Mid2, k2Mid4, k2Mid4, k2Mid4};
constexpr SComChoice k2Far0[] = {{33, 20.0f}, {34, 20.0f}, {32, 35.0f}, {36, 25.0f}};
constexpr SComChoice k2Far2[] = {{33, 20.0f}, {34, 20.0f}, {32, 25.0f}, {36, 35.0f}};
constexpr SComChoice k2Far4[] = {{33, 20.0f}, {34, 20.0f}, {32, 15.0f}, {36, 45.0f}};
// States 33 and 34 stay at 20 each. What state 32 loses with the level, from 35 down to 15, goes
// to state 36.
constexpr SComRow k2Far[] = {k2Far0, k2Far0, k2Far2, k2Far2, k2Far4, k2Far4, k2Far4};
constexpr SComChoice k2WaitNear0[] = {{33, 25.0f}, {34, 25.0f}, {35, 20.0f}, {32, 30.0f}};
constexpr SComChoice k2WaitNear2[] = {{33, 25.0f}, {34, 25.0f}, {35, 30.0f}, {32, 20.0f}};
constexpr SComChoice k2WaitNear4[] = {{33, 30.0f}, {34, 30.0f}, {35, 30.0f}, {32, 10.0f}};
constexpr SComRow k2WaitNear[] = {k2WaitNear0, k2WaitNear0, k2WaitNear2, k2WaitNear2,
                                  k2WaitNear4, k2WaitNear4, k2WaitNear4};
constexpr SComChoice k2WaitMid[] = {{33, 20.0f}, {34, 20.0f}, {35, 20.0f}, {32, 40.0f}};
constexpr SComRow k2WaitMidRows[] = {k2WaitMid, k2WaitMid, k2WaitMid, k2WaitMid, k2WaitMid, k2WaitMid, k2WaitMid};
constexpr SComRowSet k2Choice0[] = {k2Near, k2Mid, k2Far};
// The far band is the same as in the first choice; the near and middle bands leave out states 50
// and 53.
constexpr SComRowSet k2Choice1[] = {k2WaitNear, k2WaitMidRows, k2Far};
constexpr float k2DistBand[] = {350.0f, 550.0f};
constexpr SComCone k2Cones[] = {{3000.0f, 180.0f, 100.0f}};
constexpr SComPowerUp k2PowerUp{150.0f, 300.0f, {-0.167f, -0.333f, -0.4f, -0.5f, 0.0139f}, -100.0f};

// CEm003.
constexpr SComChoice k3Only48[] = {{48, 100.0f}};
constexpr SComChoice k3Near2[] = {{47, 20.0f}, {48, 80.0f}};
constexpr SComChoice k3Near3[] = {{47, 30.0f}, {48, 70.0f}};
constexpr SComChoice k3Near4[] = {{47, 40.0f}, {48, 60.0f}};
constexpr SComChoice k3Near5[] = {{47, 50.0f}, {48, 50.0f}};
constexpr SComRow k3Near[] = {k3Only48, k3Only48, k3Near2, k3Near3, k3Near4, k3Near5, k3Near5};
constexpr SComChoice k3Mid0[] = {{46, 100.0f}};
constexpr SComChoice k3Mid2[] = {{47, 10.0f}, {46, 90.0f}};
constexpr SComChoice k3Mid3[] = {{47, 15.0f}, {46, 85.0f}};
constexpr SComChoice k3Mid4[] = {{47, 20.0f}, {46, 80.0f}};
// State 46 is ThinkLeapSwell, which chains two actions. It holds at least 80 in this band, and
// state 47 takes the rest from column 2 on.
constexpr SComRow k3Mid[] = {k3Mid0, k3Mid0, k3Mid2, k3Mid3, k3Mid4, k3Mid4, k3Mid4};
constexpr SComChoice k3Far0[] = {{49, 100.0f}};
constexpr SComChoice k3Far1[] = {{48, 10.0f}, {49, 90.0f}};
constexpr SComChoice k3Far2[] = {{48, 20.0f}, {49, 60.0f}, {46, 20.0f}};
constexpr SComChoice k3Far3[] = {{48, 30.0f}, {49, 40.0f}, {46, 30.0f}};
constexpr SComChoice k3Far4[] = {{47, 15.0f}, {48, 30.0f}, {49, 20.0f}, {46, 35.0f}};
constexpr SComChoice k3Far5[] = {{47, 25.0f}, {48, 25.0f}, {46, 50.0f}};
// State 49 shrinks with the level, 100, 90, 60, 40, 20, and is gone from column 5, where 46 takes
// half.
constexpr SComRow k3Far[] = {k3Far0, k3Far1, k3Far2, k3Far3, k3Far4, k3Far5, k3Far5};
constexpr SComChoice k3WaitNear2[] = {{47, 10.0f}, {48, 90.0f}};
// From column 3 on these are the k3Near rows shifted one column later, so state 47 comes in more
// slowly here.
constexpr SComRow k3WaitNear[] = {k3Only48, k3Only48, k3WaitNear2, k3Near2, k3Near3, k3Near4, k3Near5};
// The weight of state 47 dips and rises again: 50, 40, 30, 30, 40, 50, 50. The order of the rows
// is not a slip to be sorted.
constexpr SComRow k3WaitFar[] = {k3Near5, k3Near4, k3Near3, k3Near3, k3Near4, k3Near5, k3Near5};
constexpr SComRowSet k3Choice0[] = {k3Near, k3Mid, k3Far};
constexpr SComRowSet k3Choice1[] = {k3WaitNear, k3WaitFar, k3WaitFar};
constexpr float k3DistBand[] = {330.0f, 700.0f};
constexpr SComCone k3Cones[] = {{300.0f, 150.0f, 5.0f}, {600.0f, 90.0f, 5.0f}, {1500.0f, 10.0f, 5.0f}};
constexpr SComPowerUp k3PowerUp{150.0f, 300.0f, {-0.167f, -0.333f, -0.4f, -0.5f, 0.0139f}, -100.0f};

// CEm004.
constexpr SComChoice k4Turn[] = {{39, 100.0f}};
constexpr SComChoice k4Burst[] = {{62, 100.0f}};
// The near band has a single outcome in each column: state 39 for columns 0 to 2 and state 62 from
// column 3 on.
constexpr SComRow k4Near[] = {k4Turn, k4Turn, k4Turn, k4Burst, k4Burst, k4Burst, k4Burst};
// State 26 is ThinkStandAttack, so outside the near band this enemy stands until an attack is
// ready.
constexpr SComChoice k4Swell[] = {{26, 100.0f}};
constexpr SComRow k4SwellRows[] = {k4Swell, k4Swell, k4Swell, k4Swell, k4Swell, k4Swell, k4Swell};
constexpr SComRowSet k4Choice0[] = {k4Near, k4SwellRows};
constexpr SComRowSet k4Choice1[] = {k4SwellRows, k4SwellRows};
// Two sets instead of the three in k1Rows, because k4DistBand has one bound and so two bands.
constexpr SComRowSet k4Rows[] = {kNoReactionRows, kNoReactionRows};
constexpr float k4DistBand[] = {350.0f};
constexpr SComCone k4Cones[] = {{300.0f, 90.0f, 1.0f}};
constexpr SComPowerUp k4PowerUp{50.0f, 200.0f, {0.0f, 0.0f, 0.0f, 0.0f, 0.0139f}, 0.0f};

}  // namespace

// The order is first choice, second choice, guard rows, distance bounds, level bounds, attack
// limits, cones and power-up. The row sets and the distance bounds depend on each other and must
// be changed together.
const SComParam kComParamEm000{k0Choice0, k0Choice1, k0Rows, k0DistBand, kLevelBand, kAttackLimit, k0Cones, &k0PowerUp};
const SComParam kComParamEm001{k1Choice0, k1Choice1, k1Rows, k1DistBand, kLevelBand, kAttackLimit, k1Cones, &k1PowerUp};
const SComParam kComParamEm002{k2Choice0, k2Choice1, k1Rows, k2DistBand, kLevelBand, kAttackLimit, k2Cones, &k2PowerUp};
const SComParam kComParamEm003{k3Choice0, k3Choice1, k1Rows, k3DistBand, kLevelBand, kAttackLimit, k3Cones, &k3PowerUp};
const SComParam kComParamEm004{k4Choice0, k4Choice1, k4Rows, k4DistBand, kLevelBand, kAttackLimit, k4Cones, &k4PowerUp};
// Differs from CEm000 in the guard rows alone, so edits to the other k0 tables reach both enemies.
const SComParam kComParamEm007{k0Choice0, k0Choice1, k7Rows, k0DistBand, kLevelBand, kAttackLimit, k0Cones, &k0PowerUp};

// The table is filled by position, so one entry added or removed early on would shift every later
// state number. The two anchors, behind the run of empty slots and at state 66, stop the build in
// that case; two earlier entries swapped with each other would still pass.
static_assert(CComEm000::kThinkTable[62] == &CComEm000::ThinkPlay<61> &&
                  CComEm000::kThinkTable[66] == &CComEm000::ThinkPlayStay<65>,
              "think routines sit at their numbers");
