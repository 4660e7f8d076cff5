// Automatic combos: in the automatic mode a melee press of character types 0 and 3 can start a
// whole route of attacks picked by weighted rolls from the lock-on situation and the learned
// attacks; each later launch plays the route's next attack.
#include <algorithm>

#include "game/player/CLockOnTarget.h"
#include "game/chara/newkesrin/CPlNewKesrin.h"
#include "game/player/CPlayer.h"
#include "game/core/CSystemData.h"
#include "game/core/UtilityFunc.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* SOURCE = "game/CPlayerCheck";

// Route continuation codes: the route ends and leaves the attack as a follow-up of kind 1 or 2.
constexpr uint8_t kFollowUp1 = 254;
constexpr uint8_t kFollowUp2 = 253;
// Lies outside the melee weapons 0 to 4 that have groups, so a cleared route matches none of them.
constexpr uint8_t kNoWeapon = 99;

// A weighted choice: values with weights in percent, in stored order.
struct SPick {
  int32_t value;
  float weight;
};
// A view that owns nothing; the entries must outlive it, which the constant tables here do.
struct SPickList {
  const SPick* entries;
  int count;
};
template <size_t N>
constexpr SPickList List(const SPick (&entries)[N]) {
  return {entries, static_cast<int>(N)};
}

// Returns the value stored at the rolled position, not the position: the second entry of kW0Far
// gives route 8. The weight buffer holds 16 entries, so a list may not be longer, and it needs at
// least one.
int32_t Pick(SPickList list) {
  float weights[16];
  for (int i = 0; i < list.count; ++i) weights[i] = list.entries[i].weight;
  return list.entries[UtilRandomPick(list.count, weights)].value;
}

// ---- Character type 0 ----

struct SGroupType0 {
  // 0 starts no route, 1 goes by the range of the current target, 2 goes by the two conditions
  // below.
  SPickList decision;
  // Passed to GetTargetRange: 0 takes facing into account, 1 distance alone.
  int rangeMode;
  int learningClass;       // the range class that needs one of the learned attacks
  int learned[2];          // -1 none
  // Kinds for CheckTargetCond. Each group pairs 2, far, with 3, near, in the order in which they
  // are tried.
  int firstCondition;
  SPickList firstPick;
  int secondCondition;
  SPickList secondPick;
  SPickList routesFar;     // class 1
  SPickList routesNear;    // class 2
  SPickList routesCrowd;   // class 0, three or more candidates
  SPickList routesDefault;
  // Rows are 16 bytes wide and padded with zeros, and that zero is what ends a route.
  const uint8_t (*routes)[16];
  // The last valid route index, not the number of routes; it must follow the table when rows are
  // added.
  int highest;
  const char* error;
  const char* runError;
};

constexpr SPick kDecision0[] = {{0, 20}, {1, 70}, {2, 10}};
constexpr SPick kDecision1[] = {{0, 10}, {1, 75}, {2, 15}};
constexpr SPick kDecision3[] = {{0, 10}, {1, 70}, {2, 20}};
constexpr SPick kDecision4[] = {{0, 10}, {1, 80}, {2, 10}};
// Rolling 0 ignores the range although the target is near, so half of these rolls end in the
// default or crowd routes.
constexpr SPick kNear5050[] = {{0, 50}, {2, 50}};
constexpr SPick kFar1585[] = {{0, 15}, {1, 85}};
constexpr SPick kFar3565[] = {{0, 35}, {1, 65}};
constexpr SPick kNear4060[] = {{0, 40}, {2, 60}};
constexpr SPick kFar2575[] = {{0, 25}, {1, 75}};

constexpr SPick kW0Far[] = {{7, 50}, {8, 30}, {9, 10}, {10, 10}};
constexpr SPick kW0Near[] = {{3, 25}, {4, 25}, {5, 25}, {6, 25}};
constexpr SPick kW0Crowd[] = {{0, 10}, {1, 35}, {2, 35}, {3, 20}};
constexpr SPick kW0Default[] = {{0, 10}, {1, 30}, {2, 10}, {3, 35}, {4, 15}};
constexpr SPick kW1Far[] = {{0, 5}, {3, 60}, {4, 35}};
constexpr SPick kW1Near[] = {{1, 5}, {3, 10}, {5, 35}, {6, 25}, {7, 25}};
constexpr SPick kW1Crowd[] = {{0, 20}, {1, 15}, {2, 40}, {3, 10}, {4, 15}};
constexpr SPick kW1Default[] = {{0, 20}, {1, 30}, {2, 10}, {3, 15}, {4, 25}};
constexpr SPick kW2Far[] = {{4, 50}, {5, 25}, {6, 25}};
constexpr SPick kW2Near[] = {{7, 10}, {8, 20}, {9, 20}, {10, 20}, {11, 20}, {12, 10}};
constexpr SPick kW2Crowd[] = {{0, 25}, {1, 15}, {2, 25}, {3, 35}};
constexpr SPick kW2Default[] = {{0, 30}, {1, 30}, {2, 30}, {3, 10}};
constexpr SPick kW3Far[] = {{8, 50}, {9, 10}, {10, 10}, {11, 10}, {12, 10}, {13, 10}};
constexpr SPick kW3Near[] = {{5, 20}, {6, 40}, {7, 40}};
constexpr SPick kW3Crowd[] = {{1, 50}, {3, 20}, {4, 30}};
constexpr SPick kW3Default[] = {{0, 30}, {1, 20}, {2, 30}, {3, 10}, {4, 10}};
constexpr SPick kW4Far[] = {{3, 50}, {4, 20}, {5, 15}, {6, 15}};
constexpr SPick kW4Near[] = {{7, 15}, {8, 15}, {9, 25}, {10, 20}, {11, 15}, {12, 10}};
constexpr SPick kW4Crowd[] = {{0, 30}, {1, 35}, {2, 35}};
constexpr SPick kW4Default[] = {{0, 40}, {1, 40}, {2, 20}};

// Routes: attack ids, each followed by its continuation (the next attack, 0 the end, 254/253).
constexpr uint8_t kRoutesW0[11][16] = {
    {1, 2, 3}, {1, 4, 5}, {1, 4, 14}, {1, 2, 10}, {10, 254, 6}, {1, 2, 10, 254, 6}, {10}, {7}, {7, 14}, {1, 2, 7},
    {1, 2, 7, 14},
};
constexpr uint8_t kRoutesW1[8][16] = {
    {30, 31, 32, 33, 34}, {30, 31, 35, 36}, {30, 31, 35, 36, 41}, {38}, {30, 31, 38}, {37}, {30, 31, 32, 37}, {37, 38},
};
// Attack 64 in the fourth route depends on the running motion, and 58 may be replaced by a learned
// attack, so what is played can differ from the row.
constexpr uint8_t kRoutesW2[13][16] = {
    {50, 51, 52, 53, 54}, {50, 55, 56}, {50, 55, 57}, {50, 55, 57, 64}, {58}, {50, 55, 56, 58}, {50, 51, 52, 53, 54, 58},
    {62}, {50, 51, 63}, {50, 55, 63}, {50, 51, 52, 53, 63}, {50, 55, 56, 62}, {58, 63},
};
// Weapon 3: steps of {attack, step parameter}.
constexpr uint8_t kRoutesW3[14][16] = {
    {80, 3, 82, 1}, {80, 4, 82, 4}, {80, 1, 82, 3, 82, 1, 82, 3}, {80, 1, 82, 1, 83, 1}, {80, 1, 82, 3, 83, 1, 82, 4},
    {80, 1, 84, 1, 83, 1}, {80, 1, 82, 3, 84, 1}, {84, 1, 82, 4}, {86, 1}, {80, 1, 82, 3, 86, 1}, {80, 1, 82, 1, 86, 1},
    {80, 1, 82, 4, 86, 0}, {86, 1, 84, 1}, {84, 1, 86, 1},
};
// Attack 117 is followed by 254 in some routes and by 253 in the last, which leaves it as a
// different kind of follow-up.
constexpr uint8_t kRoutesW4[13][16] = {
    {110, 111, 112}, {110, 111, 113, 114}, {110, 111, 113, 115}, {121}, {110, 111, 121}, {110, 111, 113, 121},
    {110, 111, 113, 115, 121}, {117, 254}, {110, 111, 117}, {110, 111, 112, 117, 254}, {110, 111, 113, 117, 254},
    {110, 111, 113, 114, 117}, {110, 111, 112, 117, 253},
};

// One group per melee weapon, in weapon order (0..4).
constexpr SGroupType0 kGroupsType0[5] = {
    {List(kDecision0), 0, 1, {7, 8}, 3, List(kNear5050), 2, List(kFar1585), List(kW0Far), List(kW0Near),
     List(kW0Crowd), List(kW0Default), kRoutesW0, 10, "AutoCombo Err0", "AutoCombo1 Err0"},
    {List(kDecision1), 0, 2, {37, -1}, 2, List(kFar3565), 3, List(kNear5050), List(kW1Far), List(kW1Near),
     List(kW1Crowd), List(kW1Default), kRoutesW1, 7, "AutoCombo Err1", "AutoCombo1 Err1"},
    {List(kDecision0), 0, 2, {62, -1}, 2, List(kFar1585), 3, List(kNear5050), List(kW2Far), List(kW2Near),
     List(kW2Crowd), List(kW2Default), kRoutesW2, 12, "AutoCombo Err2", "AutoCombo1 Err2"},
    {List(kDecision3), 1, 1, {86, 87}, 3, List(kNear4060), 2, List(kFar2575), List(kW3Far), List(kW3Near),
     List(kW3Crowd), List(kW3Default), kRoutesW3, 13, "AutoCombo Err3", "AutoCombo1 Err3"},
    {List(kDecision4), 0, 2, {117, 118}, 2, List(kFar2575), 3, List(kNear4060), List(kW4Far), List(kW4Near),
     List(kW4Crowd), List(kW4Default), kRoutesW4, 12, "AutoCombo Err4", "AutoCombo1 Err4"},
};

// Only the opening attack of a weapon can begin a route; other ids give -1 and are launched
// normally. The group index doubles as the weapon id, because a running route finds its group
// again through mAutoWeapon.
int GroupOfAttackType0(uint8_t id) {
  switch (id) {
    case 1: return 0;
    case 30: return 1;
    case 50: return 2;
    case 80: case 81: case 82: return 3;
    case 110: return 4;
    default: return -1;
  }
}

// ---- Character type 3 ----

struct SGroupType3 {
  // Copied to mWeaponForm when a route of the group starts.
  int form;
  int routeTable;  // 0 form 0, 1 form 1, 2 form 2, 3 extra form 0, 4 extra form 1
  SPickList far;
  SPickList near;
  // The last valid route index, one less than the row count of the group's table.
  int last;
};

constexpr SPick kDecisionType3[] = {{0, 30}, {1, 70}};
// A second roll on a range already found: 40 percent drop it to 0, 60 percent keep it at 1.
constexpr SPick kFar4060[] = {{0, 40}, {1, 60}};
constexpr SPick kNear7030[] = {{0, 70}, {2, 30}};
constexpr SPick kHalf[] = {{0, 50}, {1, 50}};

constexpr SGroupType3 kGroupsType3[5] = {
    {0, 0, List(kFar4060), List(kNear7030), 6}, {1, 1, List(kFar4060), List(kNear7030), 5},
    {2, 2, List(kFar3565), List(kNear7030), 7}, {0, 3, List(kFar3565), List(kNear7030), 7},
    {1, 4, List(kFar2575), List(kNear7030), 5},
};

constexpr uint8_t kRoutesForm0[7][8] = {{1, 2, 3}, {1, 2, 7, 8}, {7}, {7, 8}, {9}, {4}, {1, 2, 7, 4}};
constexpr uint8_t kRoutesForm1[6][8] = {{20, 21, 22}, {20, 21, 26}, {25}, {20, 21, 25}, {26}, {20, 21, 26}};
constexpr uint8_t kRoutesForm2[8][8] = {{30, 31, 32, 33}, {30, 31, 32, 36}, {36}, {30, 31, 32, 36, 254},
                                        {38}, {30, 31, 32, 38}, {36, 254}, {40}};
constexpr uint8_t kRoutesExtra0[8][8] = {{70, 71, 72}, {70, 71, 74}, {70, 71, 74, 254}, {70, 71, 72, 76},
                                         {74}, {74, 254}, {76}, {77}};
constexpr uint8_t kRoutesExtra1[6][8] = {{90, 91, 92}, {90, 91, 95}, {90, 91, 94, 95}, {95}, {94}, {96}};

// Rows here are 8 bytes wide. The count bounds a running route, since its table is chosen anew at
// each launch.
struct SRouteTable {
  const uint8_t (*rows)[8];
  int count;
};
constexpr SRouteTable kRoutesType3[5] = {{kRoutesForm0, 7}, {kRoutesForm1, 6}, {kRoutesForm2, 8},
                                         {kRoutesExtra0, 8}, {kRoutesExtra1, 6}};

// Class-0, class-1 and class-2 route lists of the groups.
constexpr SPick kA0FewLearned[] = {{0, 15}, {1, 30}, {3, 25}, {6, 30}};
constexpr SPick kA0Few[] = {{0, 25}, {1, 40}, {3, 35}};
// Route 6, {1, 2, 7, 4}, is only in the learned lists because it ends in attack 4, which is
// dropped in the middle of a route unless 4 or 5 is learned.
constexpr SPick kA0CrowdLearned[] = {{0, 30}, {1, 20}, {3, 20}, {6, 30}};
constexpr SPick kA0Crowd[] = {{0, 40}, {1, 30}, {3, 30}};
constexpr SPick kA1Pick[] = {{0, 65}, {1, 35}};
constexpr SPick kA1First[] = {{0, 10}, {1, 15}, {5, 45}, {6, 30}};
constexpr SPick kA1Second[] = {{0, 15}, {1, 25}, {4, 60}};
constexpr SPick kA2[] = {{0, 15}, {1, 25}, {3, 60}};
constexpr SPick kB0FewLearned[] = {{0, 25}, {1, 45}, {3, 30}};
constexpr SPick kB0Few[] = {{0, 40}, {1, 60}};
// The learned lists of this group add route 3, {20, 21, 25}, which needs attack 25.
constexpr SPick kB0CrowdLearned[] = {{0, 20}, {1, 40}, {3, 40}};
constexpr SPick kB0Crowd[] = {{0, 30}, {1, 70}};
constexpr SPick kB1[] = {{0, 20}, {1, 20}, {4, 60}};
constexpr SPick kB2[] = {{4, 30}, {2, 50}, {3, 20}};
constexpr SPick kC0FewLearned[] = {{0, 20}, {1, 20}, {3, 20}, {5, 40}};
constexpr SPick kC0Few[] = {{0, 40}, {1, 30}, {3, 30}};
// Route 5, {30, 31, 32, 38}, is what the learned lists add here; it needs attack 38 or 39.
constexpr SPick kC0CrowdLearned[] = {{0, 20}, {1, 20}, {3, 30}, {5, 30}};
constexpr SPick kC0Crowd[] = {{0, 20}, {1, 40}, {3, 40}};
// Route 7 is the single attack 40, so this list is used only when that one is learned.
constexpr SPick kC1Learned[] = {{0, 10}, {4, 35}, {5, 20}, {7, 35}};
constexpr SPick kC1[] = {{0, 20}, {4, 45}, {5, 35}};
constexpr SPick kC2[] = {{0, 10}, {1, 15}, {2, 30}, {3, 15}, {6, 30}};
constexpr SPick kD0Few[] = {{0, 20}, {1, 15}, {2, 25}, {3, 40}};
constexpr SPick kD0Crowd[] = {{0, 15}, {1, 10}, {2, 30}, {3, 45}};
constexpr SPick kD1[] = {{0, 10}, {3, 20}, {6, 35}, {7, 35}};
constexpr SPick kD2[] = {{0, 10}, {1, 15}, {2, 20}, {4, 20}, {5, 35}};
constexpr SPick kE0Few[] = {{0, 20}, {1, 40}, {2, 40}};
constexpr SPick kE0Crowd[] = {{0, 20}, {1, 50}, {2, 30}};
constexpr SPick kE1[] = {{0, 15}, {2, 15}, {3, 15}, {4, 20}, {5, 35}};
constexpr SPick kE2[] = {{1, 20}, {2, 15}, {3, 50}, {4, 15}};

int GroupOfAttackType3(uint8_t id) {
  switch (id) {
    case 1: return 0;
    case 20: return 1;
    case 30: return 2;
    case 70: return 3;
    case 90: return 4;
    default: return -1;
  }
}

}  // namespace

// ---- Target conditions ----

bool CPlayer::CheckTargetCond(int kind) {
  // Kind 0 counts the lock-on candidates and needs no current target; the other kinds fail without
  // one.
  if (kind == 0) return CLockOnTarget::GetNum(mPlayerNo) >= 3;
  FVECTOR target;
  if (kind < 1 || kind > 6 || CLockOnTarget::GetCurrent(mPlayerNo, &target) == nullptr) return false;
  const auto inCone = [&](float range) { return UtilCheckViewCone(&target, &mPos, mYaw, 0x4000, range); };
  switch (kind) {
    case 2:
      // Far and near exclude each other: at 500 ahead kind 2 holds and kind 3 does not, at 200 it
      // is the reverse, and a target outside the cone satisfies neither.
      return inCone(10000.0f) && !inCone(300.0f);
    case 5:
      // Kinds 5 and 6 ignore facing and split at 300, with exactly 300 counted as far.
      return DistanceTo(&target) >= 300.0f;
    case 6:
      return DistanceTo(&target) < 300.0f;
    default:
      return inCone(300.0f);
  }
}

// 1 is far, 2 near and 0 neither. Mode 0 gives 0 for a target outside the cone, while mode 1 sorts
// a current target into 1 or 2 wherever it stands.
int CPlayer::GetTargetRange(int mode) {
  if (mode == 0) return CheckTargetCond(2) ? 1 : CheckTargetCond(3) ? 2 : 0;
  if (mode == 1) return CheckTargetCond(5) ? 1 : CheckTargetCond(6) ? 2 : 0;
  return 0;
}

// ---- The hooks ----

namespace {

// The reset when a launch does not continue a running route.
bool ResetsRoute(const CPlayer& player, const SAttackData* row) {
  // A route goes on only from a running attack action off the air state, through a melee or
  // command row of style 0. A free row launched without the chained flag means the player began
  // afresh, so the old route is dropped.
  return ((row->flags & ATTACK_FLAG_FREE) != 0 && player.mAutoRunning != 0 &&
          (player.GetStateFlags() & PL_STATE_CHAINED) == 0) ||
         (player.GetStateFlags() & PL_STATE_AIR) != 0 || player.mAction != eActAttack ||
         (row->kind != ATTACK_KIND_MELEE && row->kind != ATTACK_KIND_COMMAND) || row->style != 0;
}

// The route number and step are left alone; both are written again before a new route plays.
void ClearRoute(CPlayer& player) {
  player.mAutoRunning = 0;
  player.mAutoWeapon = kNoWeapon;
  player.mAutoWeapon2 = kNoWeapon;
  player.mAutoDecision = 0;
}

// Plays one step; the continuation decides whether the route goes on.
bool PlayStep(CPlayer& player, uint8_t attack, uint8_t code, int weapon) {
  // Both character types end here. With {1, 2, 3}, the first launch plays 1 and sees 2 as its
  // continuation, the second plays 2, and the third plays 3, sees 0 and clears the route.
  if (player.mAutoRunning == 0) player.mAutoRunning = 1;
  ++player.mAutoStep;
  player.mPrevAttackId = player.mAttackId;
  player.mAttackId = static_cast<int8_t>(attack);
  // Type 0 ties the route to the melee weapon, type 3 passes -1 and ties it to the form. The next
  // launch compares the stored value and drops the route if it has changed.
  if (weapon >= 0) {
    player.mAutoWeapon = static_cast<uint8_t>(weapon);
    player.mWeaponIdInHand = static_cast<int8_t>(weapon);
  } else {
    player.mAutoWeapon2 = player.mWeaponForm;
  }
  player.SetActionAttack(eActAttack, 0, 2);
  // Raised for the last step too: its attack may still go on by itself (10 into 11, 36 into 37).
  player.mAutoAttackStarted = 1;
  // In {10, 254, 6} attack 10 is recorded as a follow-up of kind 1 and the route is cleared right
  // after, so the 6 behind the code is not reached as a step.
  if (code == kFollowUp1 || code == kFollowUp2) {
    player.mFollowUpId = attack;
    player.mFollowUpKind = code == kFollowUp1 ? 1 : 2;
  }
  if (code == 0 || code == kFollowUp1 || code == kFollowUp2) ClearRoute(player);
  return true;
}

}  // namespace

// Continues the running route or rolls a new one, then plays one step. False means that nothing
// was started and the launch is left to the caller.
bool CPlayer::AutoComboType0(const SAttackData* row) {
  if (gSystemData.GetU8(SYSTEM_DATA_AUTOMATIC) == 0) return false;
  if (ResetsRoute(*this, row)) {
    mAutoRunning = 0;
    mAutoStep = 0;
    mAutoWeapon = kNoWeapon;
    mAutoWeapon2 = kNoWeapon;
  }
  const int melee = mWeaponId[std::clamp(mMeleeSlot, 0, PL_MELEE_SLOTS - 1)];
  int groupIndex;
  if (mAutoRunning != 0) {
    // The melee weapon was changed during the route, whose attacks belong to the old one.
    if (mAutoWeapon != melee) {
      ClearRoute(*this);
      return false;
    }
    groupIndex = std::clamp<int>(mAutoWeapon, 0, 4);
    if (mAutoRoute > kGroupsType0[groupIndex].highest) {
      KernelAssertMsg(false, "false", kGroupsType0[groupIndex].runError, SOURCE, 4015);
      mAutoRoute = 0;
    }
  } else {
    groupIndex = GroupOfAttackType0(row->id);
    if (groupIndex < 0) return false;
    const SGroupType0& group = kGroupsType0[groupIndex];
    mAutoDecision = Pick(group.decision);
    // No route this time. With weapon 0 this happens in 20 percent of the rolls.
    if (mAutoDecision == 0) return false;
    const bool learned = (group.learned[0] >= 0 && IsLearned(group.learned[0])) ||
                         (group.learned[1] >= 0 && IsLearned(group.learned[1]));
    if (mAutoDecision == 1) {
      if (CLockOnTarget::GetCurrent(mPlayerNo, nullptr) != nullptr) {
        mAutoRange = static_cast<uint8_t>(GetTargetRange(group.rangeMode));
        // The routes of this class rest on the group's special attacks: for weapon 0 each far
        // route contains attack 7, so without 7 or 8 learned the choice falls back to the
        // conditions.
        if (mAutoRange == group.learningClass && !learned) mAutoDecision = 2;
      } else {
        mAutoDecision = 2;
      }
    }
    if (mAutoDecision == 2) {
      // The range found by decision 1 may still be set and must not leak into this choice.
      mAutoRange = 0;
      if (CheckTargetCond(group.firstCondition)) mAutoRange = static_cast<uint8_t>(Pick(group.firstPick));
      // The two conditions cannot both hold, so this one matters when the first fails, not when
      // its roll gave 0. Only this second choice asks for a learned attack.
      if (mAutoRange == 0 && learned && CheckTargetCond(group.secondCondition)) {
        mAutoRange = static_cast<uint8_t>(Pick(group.secondPick));
      }
    }
    // Range 0 is the only class that looks at the number of candidates; three or more select the
    // crowd list.
    const SPickList list = mAutoRange == 1   ? group.routesFar
                           : mAutoRange == 2 ? group.routesNear
                           : CheckTargetCond(0) ? group.routesCrowd
                                                : group.routesDefault;
    int route = Pick(list);
    if (route > group.highest) {
      KernelAssertMsg(false, "false", group.error, SOURCE, 3895);
      route = 0;
    }
    mAutoRoute = static_cast<uint8_t>(route);
    mAutoStep = 0;
    // Weapon 3 goes on from its opening attack instead of playing it again.
    const bool opening = mAttackId == 99 || (mAttackId >= 80 && mAttackId <= 82);
    // Route {80, 3, 82, 1} then begins at 82 with parameter 1. Routes that open with another
    // attack, such as {84, 1, 82, 4}, still start at step 0.
    if (groupIndex == 3 && opening && group.routes[route][0] == 80) mAutoStep = 1;
  }

  // The next step of the route with the substitutions of the learned attacks.
  const SGroupType0& group = kGroupsType0[groupIndex];
  const uint8_t* steps = group.routes[mAutoRoute];
  const bool pairs = groupIndex == 3;
  // Weapon 3 stores two bytes per step, so step 1 is read at index 2 and its continuation at index
  // 4. Reads past the 16 bytes count as the end of the route.
  const int at = pairs ? mAutoStep * 2 : mAutoStep;
  const int next = pairs ? at + 2 : at + 1;
  uint8_t attack = at < 16 ? steps[at] : 0;
  const uint8_t code = next < 16 ? steps[next] : 0;
  // Swaps an attack for its learned stronger form. The continuation was read from the table
  // beforehand, so the rest of the route stays the same.
  switch (attack) {
    case 7: if (IsLearned(8)) attack = 8; break;
    case 38: if (IsLearned(39)) attack = 39; break;
    // Attack 64 can only follow motion 1290; in any other motion the route ends here.
    case 64: if (mMainMotionId != 1290) attack = 0; break;
    case 58: attack = IsLearned(60) ? 60 : IsLearned(59) ? 59 : 58; break;
    case 84: if (IsLearned(85)) attack = 85; break;
    case 86: if (IsLearned(87)) attack = 87; break;
    case 117: if (IsLearned(118)) attack = 118; break;
    default: break;
  }
  if (attack == 0) {
    ClearRoute(*this);
    return false;
  }
  // Stored before PlayStep so that it is in place when the attack starts.
  if (pairs) mAutoStepParam = steps[at + 1];
  return PlayStep(*this, attack, code, melee);
}

bool CPlayer::AutoComboType3(const SAttackData* row) {
  if (gSystemData.GetU8(SYSTEM_DATA_AUTOMATIC) == 0) return false;
  // In the automatic mode each launch that gets here also fires a shell with the highest learned
  // attack of 52 and 51, or 50 otherwise, even if no route starts.
  CPlNewKesrin::FireShell(this, IsLearned(52) ? 52 : IsLearned(51) ? 51 : 50);
  if (ResetsRoute(*this, row)) {
    mAutoRunning = 0;
    mAutoStep = 0;
    mAutoWeapon = kNoWeapon;
    mAutoWeapon2 = kNoWeapon;
  }
  const bool special = mFormKind != 0 && mCostumeSpecial == 1;
  int table;
  bool newRoute = false;
  if (mAutoRunning != 0) {
    if (mAutoWeapon2 != mWeaponForm) {
      ClearRoute(*this);
      return false;
    }
    // Chosen from the present state at each launch, not remembered. Form 2 has no special table.
    table = mWeaponForm == 0 ? (special ? 3 : 0) : mWeaponForm == 1 ? (special ? 4 : 1) : 2;
    // The special state may have changed since the route was rolled: route 7 exists in table 3 but
    // not in the 7 rows of table 0.
    if (mAutoRoute >= kRoutesType3[table].count) {
      KernelAssertMsg(false, "false", "AutoCombo1 Err0", SOURCE, 4210);
      mAutoRoute = 0;
    }
  } else {
    const int groupIndex = GroupOfAttackType3(row->id);
    if (groupIndex < 0) return false;
    const SGroupType3& group = kGroupsType3[groupIndex];
    mAutoStep = 0;
    mAutoRange = 0;
    mAutoDecision = Pick(List(kDecisionType3));
    if (mAutoDecision == 0) return false;
    const bool learned4or5 = IsLearned(4) || IsLearned(5);
    const bool learnedA = learned4or5 || IsLearned(9) || IsLearned(10);
    const bool learnedC = IsLearned(38) || IsLearned(39);
    if (mAutoDecision == 1) {
      if (CLockOnTarget::GetCurrent(mPlayerNo, nullptr) == nullptr) {
        mAutoDecision = 2;
      } else {
        int range = GetTargetRange(0);
        // The far lists give only 0 or 1, so a far result is not rolled again by the near test
        // that follows.
        if (range == 1) range = Pick(group.far);
        if (range == 2) range = Pick(group.near);
        mAutoRange = static_cast<uint8_t>(range);
        // Drops a range whose routes need an attack not yet learned: far for groups 0 and 2, near
        // for group 1. Groups 3 and 4 have no such demand.
        const bool fallback = (groupIndex == 0 && range == 1 && !learnedA) ||
                              (groupIndex == 1 && range == 2 && !IsLearned(25)) ||
                              (groupIndex == 2 && range == 1 && !learnedC);
        if (fallback) mAutoDecision = 2;
      }
    }
    if (mAutoDecision == 2) {
      mAutoRange = 0;
      // The same demands apply here, checked before the roll, so decision 2 cannot bring back a
      // range that was just refused.
      const bool nearCondition = (groupIndex != 1 || IsLearned(25)) && CheckTargetCond(3);
      const bool farCondition = (groupIndex == 0   ? learnedA
                                 : groupIndex == 2 ? learnedC
                                                   : true) &&
                                CheckTargetCond(2);
      if (nearCondition) mAutoRange = static_cast<uint8_t>(Pick(group.near));
      if (farCondition && mAutoRange == 0) mAutoRange = static_cast<uint8_t>(Pick(group.far));
    }
    const bool crowd = CheckTargetCond(0);
    int route = 0;
    switch (mAutoRange) {
      case 0:
        switch (groupIndex) {
          case 0: {
            // Even with the attack learned, only half of the rolls use the list that contains its
            // route.
            const bool first = Pick(List(kHalf)) == 1 && learned4or5;
            route = crowd ? Pick(first ? List(kA0CrowdLearned) : List(kA0Crowd))
                          : Pick(first ? List(kA0FewLearned) : List(kA0Few));
            break;
          }
          case 1: {
            const bool first = Pick(List(kHalf)) == 1 && IsLearned(25);
            route = crowd ? Pick(first ? List(kB0CrowdLearned) : List(kB0Crowd))
                          : Pick(first ? List(kB0FewLearned) : List(kB0Few));
            break;
          }
          case 2: {
            const bool first = Pick(List(kHalf)) == 1 && learnedC;
            route = crowd ? Pick(first ? List(kC0CrowdLearned) : List(kC0Crowd))
                          : Pick(first ? List(kC0FewLearned) : List(kC0Few));
            break;
          }
          case 3:
            route = Pick(crowd ? List(kD0Crowd) : List(kD0Few));
            break;
          default:
            route = Pick(crowd ? List(kE0Crowd) : List(kE0Few));
            break;
        }
        break;
      case 1:
        switch (groupIndex) {
          case 0: {
            const int pick = Pick(List(kA1Pick));
            // Keeps the list in step with what is learned, since range 1 is reached only with one
            // of 4, 5, 9 or 10. The first list leans on attacks 4 and 5, the second on route 4,
            // which is attack 9. With only 9 learned, both rolls lead to the second list.
            const bool first = (pick == 0 && learned4or5) || (pick == 1 && !IsLearned(9) && !IsLearned(10));
            route = Pick(first ? List(kA1First) : List(kA1Second));
            break;
          }
          case 1: route = Pick(List(kB1)); break;
          case 2: route = Pick(IsLearned(40) ? List(kC1Learned) : List(kC1)); break;
          case 3: route = Pick(List(kD1)); break;
          default: route = Pick(List(kE1)); break;
        }
        break;
      case 2: {
        // Indexed by group, so the order has to match kGroupsType3.
        constexpr SPickList kClass2[5] = {List(kA2), List(kB2), List(kC2), List(kD2), List(kE2)};
        route = Pick(kClass2[groupIndex]);
        break;
      }
      default:
        KernelAssert(false, "false", SOURCE, 4120);
        break;
    }
    if (route > group.last) {
      KernelAssertMsg(false, "false", "AutoCombo Err0", SOURCE, 4130);
      route = 0;
    }
    mAutoRoute = static_cast<uint8_t>(route);
    // The form has to be set before PlayStep, which stores it as the mark of this route.
    mWeaponForm = group.form;
    table = group.routeTable;
    newRoute = true;
  }

  const uint8_t* steps = kRoutesType3[table].rows[mAutoRoute];
  uint8_t attack = mAutoStep < 8 ? steps[mAutoStep] : 0;
  const uint8_t code = mAutoStep + 1 < 8 ? steps[mAutoStep + 1] : 0;
  switch (table) {
    case 0:
      // Attack 5 replaces 4 when learned. An unlearned 4 is accepted only in the launch that
      // starts the route: {4} plays, while {1, 2, 7, 4} ends after 7.
      if (attack == 4) attack = IsLearned(5) ? 5 : IsLearned(4) || newRoute ? 4 : 0;
      if (attack == 9) attack = IsLearned(10) ? 10 : IsLearned(9) || newRoute ? 9 : 0;
      break;
    case 1:
      if (attack == 26 && IsLearned(27)) attack = 27;
      break;
    case 2:
      if (attack == 38 && IsLearned(39)) attack = 39;
      break;
    default:
      break;
  }
  // Nothing is left to play; the route is cleared so that the next opening attack can roll a new
  // one.
  if (attack == 0) {
    ClearRoute(*this);
    return false;
  }
  // 96 is the highest attack in these tables, so a continuation code such as 254 read as an attack
  // is caught here and replaced by 1.
  if (attack > 96) {
    KernelAssert(false, "false", SOURCE, 4260);
    attack = 1;
  }
  return PlayStep(*this, attack, code, -1);
}
