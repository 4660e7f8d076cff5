// The swordsman boss's decisions: the think switch and its reactions to hits, the think tables by
// form, fight, level rank and distance, the allowed thinks of fight 1's phases, the movement
// chooser (think 23), the evasion and attack starts, and the Dreadfire form's counters.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "game/core/CGameMediator.h"
#include "game/core/CSystemData.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/em035/CEm035.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/EnemyBody.h"
#include "high/work/CWork.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "high/work/CMtRandom.h"
#include "low/KernelAssert.h"

namespace {

// Decides what the swordsman does next and when he changes form. Think refreshes the target's
// angle and distance, lets the attack desire grow while he moves, and runs the current think
// through RunThink. ThinkWalk is the hub: it tests a fixed order of conditions and passes on to
// another think. StartAttack, Evade, CheckThinkAllowed and OnPlayerAttack change thinks through
// SetAction, which also drops the old think's effects and runs the Dreadfire counters. The
// constant tables are read with a clamped rank, and SelectThinkTables copies the lists that suit
// the present form, vitality and fight into mComRows, which BindComParam ties to the AI parameter
// block.
constexpr const char* kSource = "game/CEm035";

// Think lists by group and level rank (ranks 3 and 4 share a list).
constexpr SComChoice kList0[] = {{33, 50.0f}, {34, 50.0f}};
// Each entry pairs a think number with its weight. Here think 45 gets its 20 by taking 10 each
// from 33 and 34, which stand at 50 in kList0, so the sum stays at 100.
constexpr SComChoice kList1[] = {{33, 40.0f}, {34, 40.0f}, {45, 20.0f}};
constexpr SComChoice kList2[] = {{33, 30.0f}, {34, 30.0f}, {43, 20.0f}, {45, 20.0f}};
constexpr SComChoice kList3[] = {{33, 25.0f}, {34, 25.0f}, {43, 15.0f}, {45, 15.0f}, {49, 10.0f}, {62, 10.0f}};
constexpr SComChoice kList4[] = {{37, 50.0f}, {45, 50.0f}};
constexpr SComChoice kList5[] = {{37, 40.0f}, {43, 20.0f}, {45, 40.0f}};
constexpr SComChoice kList6[] = {{37, 30.0f}, {43, 30.0f}, {45, 20.0f}, {49, 10.0f}, {62, 10.0f}};
// A single entry leaves nothing to chance: at ranks 0 and 1 group 2 offers think 49 and no other.
constexpr SComChoice kList7[] = {{49, 100.0f}};
constexpr SComChoice kList8[] = {{47, 30.0f}, {49, 70.0f}};
constexpr SComChoice kList9[] = {{38, 50.0f}, {39, 50.0f}};
constexpr SComChoice kList10[] = {{38, 60.0f}, {39, 40.0f}};
constexpr SComChoice kList11[] = {{38, 45.0f}, {39, 40.0f}, {62, 15.0f}};
constexpr SComChoice kList12[] = {{38, 45.0f}, {39, 35.0f}, {62, 20.0f}};
constexpr SComChoice kList13[] = {{40, 50.0f}, {42, 50.0f}};
constexpr SComChoice kList14[] = {{40, 40.0f}, {42, 40.0f}, {49, 20.0f}};
constexpr SComChoice kList15[] = {{40, 35.0f}, {42, 35.0f}, {49, 30.0f}};
constexpr SComChoice kList16[] = {{35, 40.0f}, {36, 40.0f}, {45, 20.0f}};
constexpr SComChoice kList17[] = {{35, 25.0f}, {36, 40.0f}, {43, 15.0f}, {45, 20.0f}};
constexpr SComChoice kList18[] = {{35, 20.0f}, {36, 35.0f}, {43, 10.0f}, {45, 20.0f}, {59, 15.0f}};
constexpr SComChoice kList19[] = {{37, 20.0f}, {45, 30.0f}, {48, 20.0f}, {49, 30.0f}};
constexpr SComChoice kList20[] = {{37, 15.0f}, {45, 25.0f}, {48, 25.0f}, {49, 20.0f}, {59, 15.0f}};
constexpr SComChoice kList21[] = {{48, 40.0f}, {49, 40.0f}, {58, 20.0f}};
constexpr SComChoice kList22[] = {{48, 30.0f}, {49, 30.0f}, {58, 20.0f}, {46, 20.0f}};
constexpr SComChoice kList23[] = {{33, 35.0f}, {34, 35.0f}, {43, 30.0f}};
constexpr SComChoice kList24[] = {{33, 20.0f}, {34, 20.0f}, {43, 35.0f}, {45, 25.0f}};
constexpr SComChoice kList25[] = {{33, 15.0f}, {34, 15.0f}, {43, 20.0f}, {45, 20.0f}, {49, 30.0f}};
constexpr SComChoice kList26[] = {{33, 15.0f}, {34, 15.0f}, {43, 10.0f}, {45, 15.0f}, {49, 35.0f}, {62, 10.0f}};
constexpr SComChoice kList27[] = {{37, 20.0f}, {43, 20.0f}, {45, 30.0f}, {49, 30.0f}};
constexpr SComChoice kList28[] = {{37, 20.0f}, {43, 15.0f}, {45, 35.0f}, {49, 30.0f}};
constexpr SComChoice kList29[] = {{37, 30.0f}, {43, 20.0f}, {45, 20.0f}, {49, 30.0f}};
constexpr SComChoice kList30[] = {{37, 15.0f}, {43, 20.0f}, {45, 20.0f}, {49, 35.0f}, {62, 10.0f}};
constexpr SComChoice kList31[] = {{48, 30.0f}, {49, 70.0f}};
constexpr SComChoice kList32[] = {{47, 15.0f}, {48, 15.0f}, {49, 70.0f}};
constexpr SComChoice kList33[] = {{33, 25.0f}, {45, 25.0f}, {38, 25.0f}, {39, 25.0f}};
constexpr SComChoice kList34[] = {{33, 15.0f}, {45, 25.0f}, {38, 20.0f}, {39, 25.0f}, {43, 15.0f}};
constexpr SComChoice kList35[] = {{33, 15.0f}, {34, 15.0f}, {45, 15.0f}, {38, 15.0f}, {39, 15.0f}, {43, 15.0f}, {62, 10.0f}};
constexpr SComChoice kList36[] = {{33, 13.0f}, {34, 13.0f}, {45, 20.0f}, {38, 13.0f}, {39, 13.0f}, {43, 13.0f}, {62, 15.0f}};
constexpr SComChoice kList37[] = {{37, 25.0f}, {40, 25.0f}, {42, 25.0f}, {45, 25.0f}};
constexpr SComChoice kList38[] = {{37, 15.0f}, {40, 25.0f}, {42, 25.0f}, {43, 15.0f}, {45, 20.0f}};
constexpr SComChoice kList39[] = {{37, 15.0f}, {40, 20.0f}, {42, 20.0f}, {43, 15.0f}, {45, 20.0f}, {62, 10.0f}};
constexpr SComChoice kList40[] = {{37, 13.0f}, {40, 20.0f}, {42, 18.0f}, {43, 14.0f}, {45, 20.0f}, {62, 15.0f}};
constexpr SComChoice kList41[] = {{49, 40.0f}, {47, 60.0f}};
constexpr SComChoice kList42[] = {{49, 40.0f}, {47, 40.0f}, {48, 20.0f}};
constexpr SComChoice kList43[] = {{49, 40.0f}, {47, 30.0f}, {48, 30.0f}};
constexpr SComChoice kList44[] = {{49, 40.0f}, {47, 20.0f}, {48, 40.0f}};
constexpr SComChoice kList45[] = {{35, 20.0f}, {36, 40.0f}, {43, 20.0f}, {45, 20.0f}};
constexpr SComChoice kList46[] = {{35, 15.0f}, {36, 35.0f}, {45, 20.0f}, {49, 15.0f}, {62, 15.0f}};
constexpr SComChoice kList47[] = {{35, 10.0f}, {36, 35.0f}, {45, 15.0f}, {60, 10.0f}, {62, 10.0f}, {63, 10.0f}, {64, 10.0f}};
constexpr SComChoice kList48[] = {{45, 25.0f}, {48, 25.0f}, {63, 25.0f}, {64, 25.0f}};
constexpr SComChoice kList49[] = {{45, 25.0f}, {48, 25.0f}, {63, 35.0f}, {64, 15.0f}};
constexpr SComChoice kList50[] = {{44, 25.0f}, {45, 15.0f}, {60, 10.0f}, {63, 35.0f}, {64, 15.0f}};
constexpr SComChoice kList51[] = {{48, 30.0f}, {58, 25.0f}, {63, 25.0f}, {64, 20.0f}};
constexpr SComChoice kList52[] = {{44, 30.0f}, {58, 20.0f}, {63, 35.0f}, {64, 15.0f}};
constexpr SComChoice kList53[] = {{38, 35.0f}, {39, 35.0f}, {42, 30.0f}};
constexpr SComChoice kList54[] = {{38, 30.0f}, {39, 40.0f}, {42, 30.0f}};
constexpr SComChoice kList55[] = {{35, 35.0f}, {36, 35.0f}, {45, 30.0f}};
constexpr SComChoice kList56[] = {{35, 30.0f}, {36, 45.0f}, {45, 25.0f}};
constexpr SComChoice kList57[] = {{35, 20.0f}, {36, 35.0f}, {45, 25.0f}, {59, 20.0f}};
constexpr SComChoice kList58[] = {{37, 25.0f}, {45, 25.0f}, {48, 20.0f}, {49, 35.0f}};
constexpr SComChoice kList59[] = {{37, 15.0f}, {45, 20.0f}, {48, 25.0f}, {49, 25.0f}, {59, 15.0f}};
constexpr SComChoice kList60[] = {{48, 30.0f}, {49, 50.0f}, {58, 20.0f}};
constexpr SComChoice kList61[] = {{48, 25.0f}, {49, 35.0f}, {58, 20.0f}, {46, 20.0f}};
constexpr SComChoice kList62[] = {{34, 25.0f}, {45, 25.0f}, {38, 15.0f}, {39, 15.0f}, {42, 20.0f}};
constexpr SComChoice kList63[] = {{33, 15.0f}, {34, 15.0f}, {45, 20.0f}, {38, 15.0f}, {39, 20.0f}, {42, 15.0f}};
constexpr SComChoice kList64[] = {{33, 15.0f}, {34, 15.0f}, {45, 15.0f}, {38, 20.0f}, {39, 20.0f}, {42, 15.0f}};
constexpr SComChoice kList65[] = {{40, 30.0f}, {42, 30.0f}, {45, 20.0f}, {49, 20.0f}};
constexpr SComChoice kList66[] = {{40, 30.0f}, {42, 25.0f}, {45, 20.0f}, {49, 25.0f}};
constexpr SComChoice kList67[] = {{37, 20.0f}, {40, 20.0f}, {42, 20.0f}, {45, 20.0f}, {49, 20.0f}};
constexpr SComChoice kList68[] = {{37, 17.0f}, {40, 23.0f}, {42, 17.0f}, {45, 20.0f}, {49, 23.0f}};
constexpr SComChoice kList69[] = {{40, 30.0f}, {42, 30.0f}, {48, 40.0f}};
constexpr SComChoice kList70[] = {{40, 30.0f}, {42, 35.0f}, {48, 35.0f}};
constexpr SComChoice kList71[] = {{40, 20.0f}, {42, 30.0f}, {49, 20.0f}, {48, 30.0f}};
constexpr SComChoice kList72[] = {{40, 20.0f}, {42, 25.0f}, {49, 30.0f}, {48, 25.0f}};
constexpr SComChoice kList73[] = {{36, 40.0f}, {45, 30.0f}, {59, 30.0f}};
constexpr SComChoice kList74[] = {{36, 45.0f}, {45, 25.0f}, {59, 30.0f}};
constexpr SComChoice kList75[] = {{36, 40.0f}, {45, 25.0f}, {60, 25.0f}, {62, 10.0f}};
constexpr SComChoice kList76[] = {{45, 20.0f}, {48, 30.0f}, {49, 30.0f}, {59, 20.0f}};
constexpr SComChoice kList77[] = {{44, 25.0f}, {45, 20.0f}, {49, 35.0f}, {60, 20.0f}};
constexpr SComChoice kList78[] = {{48, 20.0f}, {49, 50.0f}, {46, 30.0f}};
constexpr SComChoice kList79[] = {{44, 30.0f}, {49, 40.0f}, {46, 30.0f}};
constexpr SComChoice kList80[] = {{44, 25.0f}, {49, 35.0f}, {46, 20.0f}, {60, 20.0f}};
constexpr SComChoice kList81[] = {{36, 65.0f}, {60, 35.0f}};
constexpr SComChoice kList82[] = {{60, 35.0f}, {49, 65.0f}};
// Indexed by group, then rank. Several lists serve more than one group, so an edit can reach
// further than it seems: kList13 is used by groups 4, 5, 19 and 20, and kList8 by groups 2 and 11.
constexpr std::array<std::array<SComRow, EM035_RANKS>, EM035_THINK_GROUPS> kThinkGroups = {{
    {{SComRow{kList0}, SComRow{kList1}, SComRow{kList2}, SComRow{kList3}, SComRow{kList3}}},  // 0
    {{SComRow{kList4}, SComRow{kList4}, SComRow{kList5}, SComRow{kList6}, SComRow{kList6}}},  // 1
    {{SComRow{kList7}, SComRow{kList7}, SComRow{kList8}, SComRow{kList8}, SComRow{kList8}}},  // 2
    {{SComRow{kList9}, SComRow{kList10}, SComRow{kList11}, SComRow{kList12}, SComRow{kList12}}},  // 3
    {{SComRow{kList13}, SComRow{kList13}, SComRow{kList14}, SComRow{kList15}, SComRow{kList15}}},  // 4
    {{SComRow{kList13}, SComRow{kList13}, SComRow{kList14}, SComRow{kList15}, SComRow{kList15}}},  // 5
    {{SComRow{kList16}, SComRow{kList16}, SComRow{kList17}, SComRow{kList18}, SComRow{kList18}}},  // 6
    {{SComRow{kList19}, SComRow{kList19}, SComRow{kList19}, SComRow{kList20}, SComRow{kList20}}},  // 7
    {{SComRow{kList21}, SComRow{kList21}, SComRow{kList21}, SComRow{kList22}, SComRow{kList22}}},  // 8
    {{SComRow{kList23}, SComRow{kList24}, SComRow{kList25}, SComRow{kList26}, SComRow{kList26}}},  // 9
    {{SComRow{kList27}, SComRow{kList28}, SComRow{kList29}, SComRow{kList30}, SComRow{kList30}}},  // 10
    {{SComRow{kList8}, SComRow{kList8}, SComRow{kList31}, SComRow{kList32}, SComRow{kList32}}},  // 11
    {{SComRow{kList33}, SComRow{kList34}, SComRow{kList35}, SComRow{kList36}, SComRow{kList36}}},  // 12
    {{SComRow{kList37}, SComRow{kList38}, SComRow{kList39}, SComRow{kList40}, SComRow{kList40}}},  // 13
    {{SComRow{kList41}, SComRow{kList42}, SComRow{kList43}, SComRow{kList44}, SComRow{kList44}}},  // 14
    {{SComRow{kList45}, SComRow{kList45}, SComRow{kList46}, SComRow{kList47}, SComRow{kList47}}},  // 15
    {{SComRow{kList48}, SComRow{kList48}, SComRow{kList49}, SComRow{kList50}, SComRow{kList50}}},  // 16
    {{SComRow{kList51}, SComRow{kList51}, SComRow{kList52}, SComRow{kList52}, SComRow{kList52}}},  // 17
    {{SComRow{kList9}, SComRow{kList9}, SComRow{kList53}, SComRow{kList54}, SComRow{kList54}}},  // 18
    {{SComRow{kList13}, SComRow{kList13}, SComRow{kList14}, SComRow{kList15}, SComRow{kList15}}},  // 19
    {{SComRow{kList13}, SComRow{kList13}, SComRow{kList14}, SComRow{kList15}, SComRow{kList15}}},  // 20
    {{SComRow{kList55}, SComRow{kList55}, SComRow{kList56}, SComRow{kList57}, SComRow{kList57}}},  // 21
    {{SComRow{kList58}, SComRow{kList58}, SComRow{kList58}, SComRow{kList59}, SComRow{kList59}}},  // 22
    {{SComRow{kList60}, SComRow{kList60}, SComRow{kList60}, SComRow{kList61}, SComRow{kList61}}},  // 23
    {{SComRow{kList62}, SComRow{kList63}, SComRow{kList63}, SComRow{kList64}, SComRow{kList64}}},  // 24
    {{SComRow{kList65}, SComRow{kList66}, SComRow{kList67}, SComRow{kList68}, SComRow{kList68}}},  // 25
    {{SComRow{kList69}, SComRow{kList70}, SComRow{kList71}, SComRow{kList72}, SComRow{kList72}}},  // 26
    {{SComRow{kList73}, SComRow{kList73}, SComRow{kList74}, SComRow{kList75}, SComRow{kList75}}},  // 27
    {{SComRow{kList76}, SComRow{kList76}, SComRow{kList76}, SComRow{kList77}, SComRow{kList77}}},  // 28
    {{SComRow{kList78}, SComRow{kList78}, SComRow{kList79}, SComRow{kList80}, SComRow{kList80}}},  // 29
    {{SComRow{kList81}, SComRow{kList81}, SComRow{kList81}, SComRow{kList81}, SComRow{kList81}}},  // 30
    {{SComRow{kList82}, SComRow{kList82}, SComRow{kList82}, SComRow{kList82}, SComRow{kList82}}},  // 31
    {{SComRow{kList82}, SComRow{kList82}, SComRow{kList82}, SComRow{kList82}, SComRow{kList82}}},  // 32
}};

// Movement lists of think 23 by rank and fight: {think, percent}.
constexpr SComChoice kWalk0R0[] = {{25, 0.0f}, {29, 40.0f}, {31, 35.0f}, {32, 25.0f}};
constexpr SComChoice kWalk1R0[] = {{25, 20.0f}, {29, 40.0f}, {31, 20.0f}, {32, 20.0f}};
constexpr SComChoice kWalk1R1[] = {{25, 30.0f}, {29, 40.0f}, {31, 20.0f}, {32, 10.0f}};
constexpr SComChoice kWalk1R2[] = {{25, 35.0f}, {29, 35.0f}, {31, 20.0f}, {32, 10.0f}};
constexpr SComChoice kWalk1R3[] = {{25, 40.0f}, {29, 40.0f}, {31, 20.0f}, {32, 0.0f}};
constexpr SComChoice kWalk2R0[] = {{25, 65.0f}, {29, 20.0f}, {31, 15.0f}, {32, 0.0f}};
constexpr SComChoice kWalk2R2[] = {{25, 80.0f}, {29, 20.0f}, {31, 0.0f}, {32, 0.0f}};
// Indexed by rank, then fight. The lists share the order 25, 29, 31, 32, and PickWalk relies on
// that order when a think would repeat. An entry with weight 0 is still open to that repeat rule,
// so removing it changes the movement.
constexpr std::array<std::array<SComRow, EM035_FIGHTS>, EM035_RANKS> kWalk = {{
    {{SComRow{kWalk0R0}, SComRow{kWalk1R0}, SComRow{kWalk2R0}}},
    {{SComRow{kWalk0R0}, SComRow{kWalk1R1}, SComRow{kWalk2R0}}},
    {{SComRow{kWalk0R0}, SComRow{kWalk1R2}, SComRow{kWalk2R2}}},
    {{SComRow{kWalk0R0}, SComRow{kWalk1R3}, SComRow{kWalk2R2}}},
    {{SComRow{kWalk0R0}, SComRow{kWalk1R3}, SComRow{kWalk2R2}}},
}};

// Counter lists of think 51 by vitality (normal, low), rank and fight.
constexpr SComChoice kCtr0N0[] = {{37, 50.0f}, {43, 0.0f}, {45, 50.0f}, {49, 0.0f}, {62, 0.0f}};
constexpr SComChoice kCtr0N2[] = {{37, 40.0f}, {43, 20.0f}, {45, 40.0f}, {49, 0.0f}, {62, 0.0f}};
constexpr SComChoice kCtr0N3[] = {{37, 30.0f}, {43, 20.0f}, {45, 30.0f}, {49, 10.0f}, {62, 10.0f}};
constexpr SComChoice kCtr1N0[] = {{40, 50.0f}, {42, 50.0f}, {49, 0.0f}};
constexpr SComChoice kCtr1N2[] = {{40, 40.0f}, {42, 40.0f}, {49, 20.0f}};
constexpr SComChoice kCtr1N3[] = {{40, 35.0f}, {42, 35.0f}, {49, 30.0f}};
constexpr SComChoice kCtr2N0[] = {{37, 0.0f},  {43, 20.0f}, {45, 20.0f}, {59, 40.0f}, {60, 0.0f},
                                  {49, 20.0f}, {62, 0.0f},  {63, 0.0f},  {64, 0.0f}};
constexpr SComChoice kCtr2N3[] = {{37, 20.0f}, {43, 15.0f}, {45, 20.0f}, {59, 25.0f}, {60, 0.0f},
                                  {49, 20.0f}, {62, 0.0f},  {63, 0.0f},  {64, 0.0f}};
constexpr SComChoice kCtr0L0[] = {{37, 25.0f}, {43, 20.0f}, {45, 25.0f}, {49, 30.0f}, {62, 0.0f}};
constexpr SComChoice kCtr0L1[] = {{37, 20.0f}, {43, 20.0f}, {45, 20.0f}, {49, 40.0f}, {62, 0.0f}};
constexpr SComChoice kCtr0L3[] = {{37, 20.0f}, {43, 20.0f}, {45, 15.0f}, {49, 35.0f}, {62, 10.0f}};
constexpr SComChoice kCtr0L4[] = {{37, 15.0f}, {43, 20.0f}, {45, 25.0f}, {49, 30.0f}, {62, 10.0f}};
constexpr SComChoice kCtr1L0[] = {{49, 20.0f}, {40, 0.0f}, {42, 25.0f}, {37, 20.0f}, {43, 15.0f}, {45, 20.0f}};
constexpr SComChoice kCtr1L1[] = {{49, 20.0f}, {40, 10.0f}, {42, 15.0f}, {37, 15.0f}, {43, 20.0f}, {45, 20.0f}};
constexpr SComChoice kCtr1L2[] = {{49, 23.0f}, {40, 15.0f}, {42, 12.0f}, {37, 12.0f}, {43, 15.0f}, {45, 23.0f}};
constexpr SComChoice kCtr1L3[] = {{49, 30.0f}, {40, 13.0f}, {42, 12.0f}, {37, 12.0f}, {43, 13.0f}, {45, 20.0f}};
constexpr SComChoice kCtr2L0[] = {{37, 15.0f}, {43, 20.0f}, {45, 15.0f}, {59, 20.0f}, {60, 0.0f},
                                  {49, 30.0f}, {62, 0.0f},  {63, 0.0f},  {64, 0.0f}};
constexpr SComChoice kCtr2L2[] = {{37, 20.0f}, {43, 15.0f}, {45, 20.0f}, {59, 20.0f}, {60, 0.0f},
                                  {49, 25.0f}, {62, 0.0f},  {63, 0.0f},  {64, 0.0f}};
constexpr SComChoice kCtr2L3[] = {{37, 20.0f}, {43, 15.0f}, {45, 20.0f}, {59, 15.0f}, {60, 0.0f},
                                  {49, 15.0f}, {62, 0.0f},  {63, 15.0f}, {64, 0.0f}};
// Indexed by low vitality, rank and fight. Rank 4 is not a plain copy of rank 3 here: in fight 2
// it goes back to the list of rank 0, in both the normal and the low half.
constexpr std::array<std::array<std::array<SComRow, EM035_FIGHTS>, EM035_RANKS>, 2> kCounter = {{
    {{
        {{SComRow{kCtr0N0}, SComRow{kCtr1N0}, SComRow{kCtr2N0}}},
        {{SComRow{kCtr0N0}, SComRow{kCtr1N0}, SComRow{kCtr2N0}}},
        {{SComRow{kCtr0N2}, SComRow{kCtr1N2}, SComRow{kCtr2N0}}},
        {{SComRow{kCtr0N3}, SComRow{kCtr1N3}, SComRow{kCtr2N3}}},
        {{SComRow{kCtr0N3}, SComRow{kCtr1N3}, SComRow{kCtr2N0}}},
    }},
    {{
        {{SComRow{kCtr0L0}, SComRow{kCtr1L0}, SComRow{kCtr2L0}}},
        {{SComRow{kCtr0L1}, SComRow{kCtr1L1}, SComRow{kCtr2L0}}},
        {{SComRow{kCtr0L1}, SComRow{kCtr1L2}, SComRow{kCtr2L2}}},
        {{SComRow{kCtr0L3}, SComRow{kCtr1L3}, SComRow{kCtr2L3}}},
        {{SComRow{kCtr0L4}, SComRow{kCtr1L3}, SComRow{kCtr2L0}}},
    }},
}};

// Rank tables.
constexpr std::array<std::array<float, EM035_FIGHTS>, EM035_RANKS> kEvadeSplit = {
    {{100.0f, 90.0f, 80.0f}, {90.0f, 85.0f, 80.0f}, {90.0f, 85.0f, 80.0f}, {90.0f, 80.0f, 75.0f}, {90.0f, 80.0f, 75.0f}}};
constexpr std::array<float, EM035_RANKS> kCounterDelay = {15.0f, 10.0f, 8.0f, 5.0f, 5.0f};
// Count of qualifying thinks that leads into the form; kDreadOff holds the count that leads out of
// it. CountDreadOn loads both together, so rank 0 gets 14 thinks before the next start and 6
// inside the form, while ranks 3 and 4 get 10 and 10.
constexpr std::array<uint8_t, EM035_RANKS> kDreadOn = {14, 13, 12, 10, 10};
constexpr std::array<int32_t, EM035_RANKS> kDreadOff = {6, 7, 8, 10, 10};
constexpr std::array<float, EM035_RANKS> kDreadCooldown = {2700.0f, 2700.0f, 2400.0f, 2100.0f, 2100.0f};
// The attack desire is measured against these values, and they also go to the AI block as
// pAttackLimit. With Think's own growth of 0.167 per call at mSpeed 1, a desire of 0 takes about
// 599 calls to reach 100 and about 240 to reach 40.
constexpr std::array<float, EM035_RANKS> kDesireThreshold = {100.0f, 80.0f, 60.0f, 40.0f, 40.0f};

// The AI parameter block's constant parts: distance bands, level thresholds, attack cones, power.
constexpr float kDistBands[3] = {350.0f, 500.0f, 0.0f};
// The closing 0 ends the list for LevelRankFor. Four real bands give ranks 0 to 4, which matches
// the five columns of the rank tables, so another band needs another column in each of them.
constexpr float kLevelBands[5] = {350.0f, 750.0f, 900.0f, 1200.0f, 0.0f};
constexpr SComCone kCones[4] = {{350.0f, 180.0f, 20.0f}, {400.0f, 180.0f, 4.0f}, {500.0f, 180.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};
constexpr SComPowerUp kPowerUp{0.0f, 999.0f, {}, 0.0f};

// The groups of the near, middle and far rows by form, vitality and fight.
struct SGroupPick {
  // SelectThinkTables turns these three into rows 0, 1 and 2 of mComRows, in this order.
  uint8_t near, middle, far;
};
constexpr SGroupPick kSpecialGroups{30, 31, 32};
// Fight 0 names the same groups in both forms, {0, 1, 2} and {9, 10, 11}. The other fights have
// Dreadfire groups of their own, 18 to 23 and 24 to 29.
constexpr std::array<std::array<std::array<SGroupPick, EM035_FIGHTS>, 2>, 2> kGroupPick = {{
    // normal form: not low, low
    {{{{{0, 1, 2}, {3, 4, 5}, {6, 7, 8}}}, {{{9, 10, 11}, {12, 13, 14}, {15, 16, 17}}}}},
    // Dreadfire form: not low, low
    {{{{{0, 1, 2}, {18, 19, 20}, {21, 22, 23}}}, {{{9, 10, 11}, {24, 25, 26}, {27, 28, 29}}}}},
}};

// Thinks fight 1 allows in phase 1 as well (mask 3); the others of 23..68 only in phase 0.
constexpr bool BothPhases(int t) {
  // Think 38, for example, is allowed in both phases, while 33 is missing here and so ends with
  // phase 0.
  return (t >= 23 && t <= 32) || (t >= 38 && t <= 42) || (t >= 49 && t <= 51) || (t >= 53 && t <= 57) || t == 61 ||
         t == 62 || t == 65 || t == 67 || t == 68;
}
constexpr std::array<uint32_t, EM035_THINK_LAST - EM035_THINK_WALK + 1> MakeMasks() {
  std::array<uint32_t, EM035_THINK_LAST - EM035_THINK_WALK + 1> masks{};
  // Bit n of a mask stands for phase n: 3 allows phases 0 and 1, 1 allows phase 0. The index is
  // the think number less EM035_THINK_WALK, and IsThinkAllowed has to subtract the same base.
  for (int t = EM035_THINK_WALK; t <= EM035_THINK_LAST; ++t) masks[static_cast<size_t>(t - EM035_THINK_WALK)] = BothPhases(t) ? 3u : 1u;
  return masks;
}
constexpr auto kThinkMask = MakeMasks();

// Thinks that count toward the form's start and end.
constexpr bool CountsOn(int t) {
  // Thinks 48, 50 and 51 count here but not in CountsOff, so they can bring the form nearer
  // without shortening it. Thinks 36, 44, 49 and 62 count in neither.
  return (t >= 33 && t <= 35) || (t >= 37 && t <= 43) || (t >= 45 && t <= 48) || t == 50 || t == 51 ||
         (t >= 58 && t <= 60) || (t >= 63 && t <= 65);
}
constexpr bool CountsOff(int t) {
  return (t >= 33 && t <= 35) || (t >= 37 && t <= 43) || (t >= 45 && t <= 47) || (t >= 58 && t <= 60) ||
         (t >= 63 && t <= 65);
}

// Moving thinks that the desire and the player's attacks act on.
constexpr bool MovingThink(int t) { return t == 23 || (t >= 25 && t <= 32); }

// Clamping comes before the cast to size_t in the lookups below; a negative rank would otherwise
// become a huge index. A rank of 7 reads column 4, a rank of -1 column 0.
int RankOf(int rank) { return std::clamp(rank, 0, EM035_RANKS - 1); }

}  // namespace

// An unknown group gives an empty row rather than a neighbouring group's list, and
// SelectThinkTables asserts on that. The rank, in contrast, is clamped.
SComRow Em035ThinkList(int group, int rank) {
  if (group < 0 || group >= EM035_THINK_GROUPS) return {};
  return kThinkGroups[static_cast<size_t>(group)][static_cast<size_t>(RankOf(rank))];
}

SComRow Em035WalkList(int rank, int fight) {
  return kWalk[static_cast<size_t>(RankOf(rank))][static_cast<size_t>(std::clamp(fight, 0, EM035_FIGHTS - 1))];
}

// Both the rank and the fight are clamped, so an out-of-range value gets the nearest row instead
// of an empty one.
SComRow Em035CounterList(bool low, int rank, int fight) {
  return kCounter[low ? 1 : 0][static_cast<size_t>(RankOf(rank))][static_cast<size_t>(std::clamp(fight, 0, EM035_FIGHTS - 1))];
}

float Em035CounterDelay(int rank) { return kCounterDelay[static_cast<size_t>(RankOf(rank))]; }
uint8_t Em035DreadOnCount(int rank) { return kDreadOn[static_cast<size_t>(RankOf(rank))]; }
int32_t Em035DreadOffCount(int rank) { return kDreadOff[static_cast<size_t>(RankOf(rank))]; }
float Em035DreadCooldown(int rank) { return kDreadCooldown[static_cast<size_t>(RankOf(rank))]; }
float Em035DesireThreshold(int rank) { return kDesireThreshold[static_cast<size_t>(RankOf(rank))]; }

// ---- Tables ----

void CEm035::BindComParam() {
  // The three row pointers set below share mComRowSets, a member of this object. The parameter
  // block is therefore usable only while the object lives and stays at its address.
  for (int row = 0; row < 3; ++row) mComRowSets[row] = SComRowSet{mComRows[row]};
  mComParam.pChoice0 = mComRowSets;
  mComParam.pChoice1 = mComRowSets;
  mComParam.pRowTable = mComRowSets;
  mComParam.pDistBand = kDistBands;
  mComParam.pLevelBand = kLevelBands;
  mComParam.pAttackLimit = kDesireThreshold;
  mComParam.pAttackCone = kCones;
  mComParam.pPowerUp = &kPowerUp;
}

const SComPowerUp* Em035PowerUp() { return &kPowerUp; }

// Counts the bands that the difficulty has reached; reaching a band exactly is enough. A value of
// 800 passes 350 and 750 and stops at 900, giving rank 2, and 1200 or more gives rank 4.
int CEm035::LevelRankFor(float difficulty) const {
  int rank = 0;
  for (const float band : kLevelBands) {
    // The test for the closing 0 has to be here: any difficulty above zero would pass that band as
    // well and give rank 5.
    if (band <= 0.0f || difficulty < band) break;
    ++rank;
  }
  return rank;
}

// SetAction calls this before it looks at the request, so the effects go even when the hit ends up
// changing no think.
void CEm035::KillThinkEffects() {
  mSwordEffect.Clear();
  for (int k = 0; k < 6; ++k) {
    mEffect[k].Kill();
  }
}

// EM035_THINK_START does nothing by itself; he stays in it until something calls SetAction.
void CEm035::RunThink() {
  switch (mThinkNo) {
    case EM035_THINK_START:
      break;
    case EM035_THINK_WALK:
      ThinkWalk();
      break;
    case EM035_THINK_DEATH:
      ThinkDeath();
      break;
    default:
      RunOtherThink();
      break;
  }
}

// The choice follows the state at the time of the call, so it has to be repeated after the form,
// mLowHp, the fight or the special mode changes. In the normal form with low vitality, fight 1
// gives groups 12, 13 and 14.
void CEm035::SelectThinkTables() {
  SGroupPick pick;
  const int fight = std::clamp(mFightNo, 0, EM035_FIGHTS - 1);
  // Special mode goes before form, vitality and fight. Its groups hold one list for the five
  // ranks, so the rank makes no difference there.
  if (mSpecialMode != 0) {
    pick = kSpecialGroups;
  } else {
    pick = kGroupPick[IsDreadfire() ? 1 : 0][mLowHp != 0 ? 1 : 0][static_cast<size_t>(fight)];
  }
  const uint8_t groups[3] = {pick.near, pick.middle, pick.far};
  for (int row = 0; row < 3; ++row) {
    // Every rank's column is filled, not just the current one, so a change of rank needs no new
    // call.
    for (int column = 0; column < EM035_RANKS; ++column) {
      mComRows[row][column] = Em035ThinkList(groups[row], column);
      KernelAssert(!mComRows[row][column].empty(), "pNearActionTbl", kSource, 9064);
    }
  }
}

// Thinks outside the table's range have no mask and count as allowed. The fight is not tested
// here; callers that want the rule for fight 1 alone check mFightNo first.
bool CEm035::IsThinkAllowed(int think) const {
  if (think < EM035_THINK_WALK || think > EM035_THINK_LAST) return true;
  return ((kThinkMask[static_cast<size_t>(think - EM035_THINK_WALK)] >> mPhase) & 1u) != 0;
}

// Replaces a think that fight 1's phase forbids with the first allowed one from the list, so the
// list's order is its priority. In phase 1, think 33 with the list {45, 49} becomes 49, because 45
// is limited to phase 0.
int CEm035::FilterThink(int think, std::span<const int32_t> list) {
  if (mFightNo != 1 || IsThinkAllowed(think)) return think;
  for (const int32_t t : list) {
    // A 0 ends the list early, so callers may pass a fixed array that is only partly filled.
    if (t == 0) break;
    if (IsThinkAllowed(t)) return t;
  }
  KernelAssert(false, "Can't Find Correct Think for Kesrin!", kSource, 9538);
  // Reached when the assert lets the program go on: the walk is allowed in both phases and chooses
  // again from there.
  return EM035_THINK_WALK;
}

// A false result means that the think has already been changed to the walk, so the caller must
// leave its own think at once and not touch mThinkStep.
bool CEm035::CheckThinkAllowed() {
  if (mFightNo != 1 || IsThinkAllowed(mThinkNo)) return true;
  // Putting the desire one above the threshold keeps the forbidden attack from costing him the
  // wait for the next one.
  mAttackDesire = Em035DesireThreshold(mLevelRank) + 1.0f;
  SetAction(EM035_THINK_WALK);
  return false;
}

// Gives 0 while mHpMax is not set, which avoids the division but also satisfies every "below n
// percent" test in this code.
float CEm035::GetHpPercent() const { return mHpMax > 0.0f ? mDamageResult.hp / mHpMax * 100.0f : 0.0f; }

// Starts the super think or a chosen attack. The attack permit is shared through the enemy set
// control, and permitTime is how long it is taken for.
void CEm035::StartAttack(float permitTime) {
  // The super goes first and returns early, so it neither takes the permit nor clears the desire.
  // It needs difficulty value 4, vitality below 73 percent and a cooldown that has run out; the
  // cooldown restarts at 1800.
  if (gSystemData.GetU8(SYSTEM_DATA_DIFFICULTY) == 4 && GetHpPercent() < 73.0f && !(mSuperCooldown > 0.0f)) {
    mSuperCooldown = 1800.0f;
    SetAction(EM035_THINK_SUPER);
    return;
  }
  CGameMediator* mediator = GetGameMediator();
  CEnemySetCtrl* sets = mediator != nullptr ? mediator->mpEnemySetCtrl : nullptr;
  int mode = 1;
  // Mode 0 goes with a permit taken here. Off screen, with the permit in use or without a set
  // control, he still acts, but SelectAction is asked with mode 1.
  if (IsOnScreen() && sets != nullptr && sets->mPermitAttack.IsFree()) {
    sets->mPermitAttack.Take(permitTime);
    mode = 0;
  }
  ClearAttackDesire();
  SetAction(SelectAction(mode));
}

// A roll below the split counters, the rest step away. At rank 3 in fight 2 the split is 75, so
// about a quarter of the evasions are steps away.
void CEm035::Evade() {
  const float roll = gMtRandom.GetFloat() * 100.0f;
  const float split = kEvadeSplit[static_cast<size_t>(RankOf(mLevelRank))][static_cast<size_t>(std::clamp(mFightNo, 0, 2))];
  SetAction(roll >= split ? EM035_THINK_STEP_AWAY : EM035_THINK_COUNTER);
}

// True when the player is in one of the listed attacks, closer than 500, and FacingAway does not
// rule the direction out. The attack numbers belong to the character type, so the lists cannot be
// merged; types other than 0 and 3 give false.
bool CEm035::IsPlayerThreat() {
  CPlayer* player = EmMainPlayer();
  if (player == nullptr) return false;
  const int id = player->GetAttackId();
  bool attacking = false;
  if (player->GetCharType() == 0) {
    for (const int a : {7, 8, 17, 38, 39, 58, 59, 60, 116}) attacking = attacking || id == a;
  } else if (player->GetCharType() == 3) {
    for (const int a : {4, 5, 23, 24, 26, 27, 38, 39, 76, 93}) attacking = attacking || id == a;
  }
  // mTargetDist is the value that Think measured before running the think, whereas the angle is
  // worked out afresh on the next line.
  if (!attacking || !(mTargetDist < 500.0f)) return false;
  return !FacingAway(CalcTargetAngle());
}

bool CEm035::FacingAway(uint16_t angleToPlayer) const {
  // The subtraction is cut to 16 bits so that it wraps across zero: 0x0100 less 0xFF00 gives
  // 0x0200, not a large negative number.
  const auto diff = static_cast<int16_t>(static_cast<uint16_t>(angleToPlayer - GetEnemyYaw(this)));
  return diff >= 0x2000 && diff <= 0x5FFF;
}

// Fight 1 allows the charge below 75 percent while mCharged is 0, so that flag must be set by the
// time the charge is over or the walk would pick it again. Fight 2 can repeat it, held back by
// mDreadCooldown, and fight 0 has none.
bool CEm035::PowerChargeDue() const {
  if (mThinkNo == EM035_THINK_CHARGE) return false;
  if (mFightNo == 1) return mCharged == 0 && GetHpPercent() < 75.0f;
  if (mFightNo == 2) return mSpecialMode == 0 && !(mDreadCooldown > 0.0f) && mLowHp != 0;
  return false;
}

// Step 0 starts the action and step 1 decides on the next call. Each branch of step 1 moves to
// another think, so the walk itself lasts two calls unless something interrupts it.
void CEm035::ThinkWalk() {
  switch (mThinkStep) {
    case 0:
      ChangeAction(0);
      mThinkStep = 1;
      break;
    case 1: {
      CPlayer* player = EmMainPlayer();
      float playerHp = 1.0f;
      if (player != nullptr) player->GetHp(&playerHp);
      // The order of these tests is the priority. A beaten player ends the fight's decisions
      // first, and a due charge goes before evading, so an attacking player cannot hold the charge
      // off.
      if (player != nullptr && playerHp <= 0.0f) {
        SetAction(EM035_THINK_PLAYER_DOWN);
      } else if (PowerChargeDue()) {
        SetAction(EM035_THINK_CHARGE);
      } else if (IsPlayerThreat()) {
        // Evading is tested before the attack, so a threat met with a full desire still leads to a
        // counter or a step away.
        Evade();
      } else if (mPhase == 1 && GetHpPercent() < 40.0f) {
        SetAction(EM035_THINK_SECOND_HALF);
      } else if (IsAttackReady()) {
        StartAttack(3.0f);
      } else {
        SetAction(PickWalk());
      }
      break;
    }
    default:
      KernelAssert(false, "false", kSource, 2317);
      break;
  }
}

// Draws one of the movement thinks by weight and avoids giving the same one twice in a row.
// mLastWalk carries the last result from call to call.
int CEm035::PickWalk() {
  const SComRow list = Em035WalkList(mLevelRank, mFightNo);
  KernelAssert(list.size() < EM035_WALK_PATTERN_NUM + 1, "ProbNum < WALK_PATTERN_NUM + 1", kSource, 2280);
  float weights[EM035_WALK_PATTERN_NUM] = {};
  float sum = 0.0f;
  // The weights array has a fixed size, so the count is cut to it even if the assert above lets a
  // longer list through.
  const int count = static_cast<int>(std::min<size_t>(list.size(), EM035_WALK_PATTERN_NUM));
  for (int i = 0; i < count; ++i) {
    weights[i] = list[static_cast<size_t>(i)].weight;
    sum += weights[i];
  }
  // The sum is compared with a margin of one on either side because the percentages are floats.
  KernelAssert(sum > 99.0f && sum < 101.0f, "(PercentCk > 99.0f) && (PercentCk < 101.0f)", kSource, 2284);
  int think = list[static_cast<size_t>(std::clamp(UtilRandomPick(count, weights), 0, count - 1))].action;
  if (think == mLastWalk) {
    // A repeat is replaced by the first different entry, not by a new draw. If 31 comes up again
    // the result is 25, and if 25 comes up again it is 29, whatever their weights.
    for (int i = 0; i < count; ++i) {
      if (list[static_cast<size_t>(i)].action != mLastWalk) {
        think = list[static_cast<size_t>(i)].action;
        break;
      }
    }
  }
  mLastWalk = think;
  return think;
}

// ---- The think switch ----

bool CEm035::CountDreadOn(int think) {
  // The form is not reached by counting in fight 0, and in fight 1 not before the charge has set
  // mCharged. Fight 2 counts from the start.
  if (mFightNo == 0) return false;
  if (mFightNo == 1) {
    if (mCharged == 0) return false;
  } else if (mFightNo != 2) {
    KernelAssert(false, "false", kSource, 6525);
    return false;
  }
  if (!CountsOn(think)) return false;
  mDreadOnCount = static_cast<uint8_t>(mDreadOnCount - 1);
  // The counter is an unsigned byte read as signed, so a decrement from 0 to 255 reads as -1 and
  // also triggers. From 14, the fourteenth qualifying think brings it to 0 and returns true.
  if (static_cast<int8_t>(mDreadOnCount) > 0) return false;
  mDreadOnCount = Em035DreadOnCount(mLevelRank);
  // The way out is loaded at the moment the way in is reached, so both counts use the rank of that
  // moment.
  mDreadOffCount = Em035DreadOffCount(mLevelRank);
  return true;
}

// A think that the current phase forbids does not use up the form. The test for the end is "0 or
// less", so a counter that is already below zero still ends it.
bool CEm035::CountDreadOff(int think) {
  if (!CountsOff(think) || !IsThinkAllowed(think)) return false;
  --mDreadOffCount;
  return mDreadOffCount <= 0;
}

// Tells whether a hit may make him flinch, but it is no pure query: an opening found here restarts
// the flinch window's time and hit counters. Call it when a reaction is really being decided.
bool CEm035::CanFlinch() {
  // An expired window refuses before the openings are looked at, so a new one cannot begin until
  // mFlinchTime has been brought back within its limit.
  if (mFlinchTime > mFlinchTimeMax) return false;
  // While he already flinches the window is left running, so further hits do not extend it.
  if (mThinkNo == EM035_THINK_FLINCH || mThinkNo == EM035_THINK_FLINCH_B) return true;
  if (mpTblMain != nullptr && mpTblMain->GetTrigger(1, 4) == 1) {
    mFlinchTime = 0.0f;
    mFlinchTimeMax = 600.0f;
    mFlinchHits = 0.0f;
    mFlinchHitsMax = 12.0f;
    return true;
  }
  if (mThinkNo == 52 || mThinkNo == 53) {
    mFlinchTime = 0.0f;
    mFlinchTimeMax = 900.0f;
    mFlinchHits = 0.0f;
    mFlinchHitsMax = 15.0f;
    return true;
  }
  return false;
}

// Returns 0 for no reaction, 1 for a guard and 2 for a flinch. Strict, as used for hits, also
// demands that the last hit was a melee one.
int CEm035::CanReact(bool strict) {
  if (strict && mLastHitMelee == 0) return 0;
  if (mAirborne == 1) return 0;
  // In the Dreadfire form he takes hits without reacting, except while a change of form is already
  // requested.
  if (IsDreadfire() && mDreadToggle == 0) return 0;
  if (mThinkNo == EM035_THINK_SECOND_HALF || mThinkNo == EM035_THINK_GUARD) return 0;
  return CanFlinch() ? 2 : 1;
}

// Takes two kinds of request: values above 21 are thinks to start, and the lower ones are
// reactions to hits. Both pass through the effects and the form counters first. mDreadToggle is
// only raised here, as a request to change form.
void CEm035::SetAction(int32_t type) {
  KillThinkEffects();
  bool specialEnded = false;
  if (!IsDreadfire()) {
    // The toggle is tested first so that the counter stands still while a change is waiting.
    if (mDreadToggle == 0 && CountDreadOn(type)) mDreadToggle = 1;
  } else if (mSpecialMode == 0) {
    // mPrevThink has not been updated yet, so this counts the think before the one now ending.
    // Moving the assignment below above this block would shift the count by one think.
    if (CountDreadOff(mPrevThink)) mDreadToggle = 1;
  } else if (!(mSpecialTime > 0.0f)) {
    mDreadToggle = 1;
    mSpecialMode = 0;
    specialEnded = true;
    // The cooldown that PowerChargeDue checks in fight 2 starts here, and only if mSpecialSeen was
    // set during the mode.
    if (mSpecialSeen != 0) mDreadCooldown = Em035DreadCooldown(mLevelRank);
  }
  mPrevThink = mThinkNo;
  if (type > 21) {
    mThinkNo = type;
    mThinkStep = 0;
    // CanReact sees the new think and the raised toggle, so a Dreadfire boss is able to react at
    // this point. If the requested think is the guard or the second half, it answers 0 and the
    // request stands.
    if (specialEnded && CanReact(false) != 0) mThinkNo = EM035_THINK_SPECIAL_END;
    return;
  }
  // These reactions leave the think and its step as they were, though the effects are already gone
  // and mPrevThink now equals mThinkNo.
  if (type >= 13 && type <= 17) return;
  if (type == 20 || type == 21) {
    mThinkNo = EM035_THINK_DEATH;
    mThinkStep = 0;
    SetAttacker(mpLastAttacker.GetLinked(), &mDamageParam);
    return;
  }
  switch (CanReact(true)) {
    case 0:
      // Without a reaction the current think goes on, so he is turned back to the yaw he had
      // before the hit.
      SetEnemyYaw(this, mYawBeforeHit);
      break;
    case 1:
      mThinkNo = EM035_THINK_GUARD;
      mThinkStep = 0;
      break;
    default:
      // Types 1 and 3 alternate between the two flinches: the first hit gives FLINCH_B, a second
      // during it gives FLINCH. The think number therefore changes each time.
      mThinkNo = (type == 1 || type == 3) && mThinkNo != EM035_THINK_FLINCH_B ? EM035_THINK_FLINCH_B : EM035_THINK_FLINCH;
      mThinkStep = 0;
      break;
  }
}

void CEm035::Think() {
  // The target, its angle and its distance come first because the desire rule below and the thinks
  // read them.
  SetTargetPlayer();
  CalcTargetAngle();
  CalcTargetDist();
  if (mThinkNo > EM035_THINK_LAST) {
    KernelAssert(false, "false", kSource, 2174);
  } else {
    if (mThinkNo == EM035_THINK_WALK || MovingThink(mThinkNo) || mThinkNo == EM035_THINK_RUSH) {
      // The fixed growth is a fallback for when UpdateAttackDesire returns false. It scales with
      // mSpeed, so slowed time slows it too.
      if (!UpdateAttackDesire()) mAttackDesire += 0.167f * mSpeed;
      // Within 300, or in the walk during special mode, the wait is skipped by lifting the desire
      // just past the threshold.
      if (mTargetDist < 300.0f || (mThinkNo == EM035_THINK_WALK && mSpecialMode != 0)) {
        mAttackDesire = Em035DesireThreshold(mLevelRank) + 1.0f;
      }
    }
    RunThink();
  }
  // The form heals him up to mHpMax and no further. At mSpeed 1, 60 calls restore about 40.
  if (IsDreadfire()) mDamageResult.hp = std::min(mHpMax, mDamageResult.hp + 0.6666667f * mSpeed);
}

// ---- The player's notifications ----

void CEm035::OnPlayerAttack(uint8_t kind, void*) {
  // Notices are dropped outside the running step, in the final state, in the air and during either
  // flinch, so an attack cannot break those off.
  if (CWork::mStep[0] != 1 || mState == COM_STATE_FINAL || mAirborne != 0 || mThinkNo == EM035_THINK_FLINCH ||
      mThinkNo == EM035_THINK_FLINCH_B) {
    return;
  }
  const bool moving = MovingThink(mThinkNo);
  if (kind == 1) {
    // For kind 1 the distance and the attack number play no part. The Dreadfire form does not rush
    // in answer to an attack.
    if (moving && !IsDreadfire()) SetAction(EM035_THINK_RUSH);
    return;
  }
  CPlayer* player = EmMainPlayer();
  if (player == nullptr) return;
  // The notice does not come through Think, so the distance is measured again rather than trusting
  // the last value.
  CalcTargetDist();
  if (mTargetDist >= 400.0f) {
    const int id = player->GetAttackId();
    // From 400 on, only these attack numbers draw him in, again by character type. Other attacks
    // at that range are ignored.
    const bool far = (player->GetCharType() == 0 && (id == 15 || id == 23)) || (player->GetCharType() == 3 && id == 40);
    if (far && moving && !IsDreadfire()) SetAction(EM035_THINK_RUSH);
  } else if (!FacingAway(CalcTargetAngle()) &&
             (moving || mThinkNo == EM035_THINK_GUARD || mThinkNo == EM035_THINK_RUSH)) {
    // Below 400 he may evade out of a movement, a guard or a rush, in either form. A running
    // attack is not interrupted.
    Evade();
  }
}
