// Attack selection: the character's attack table walked once a frame, the conditions of each
// row (input, weapon, form, ground/air, learned attack, chaining, extra condition) and the
// launch of the first row that holds.
#include <algorithm>
#include <cmath>

#include "game/enemy/CEnemySetCtrl.h"
#include "game/core/CGameMediator.h"
#include "game/player/CLockOnTarget.h"
#include "game/chara/newkesrin/CPlNewKesrin.h"
#include "game/player/CPlayer.h"
#include "game/core/GameServices.h"
#include "game/world/IActor.h"
#include "game/player/PlayerDataIndex.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* SOURCE = "game/CPlayerCheck";
constexpr float kDegree = 3.14159265f / 180.0f;

constexpr int kCharCommandCount = 22;
// The command of each map index at style ranks 0..3 and 4..7.
constexpr uint8_t CharCommandMap[kCharCommandCount][2] = {
    {16, 16}, {28, 28}, {19, 17}, {43, 41}, {40, 40}, {16, 16}, {21, 21}, {40, 40}, {43, 41}, {43, 41}, {16, 16},
    {40, 40}, {16, 16}, {31, 29}, {19, 17}, {16, 16}, {45, 45}, {40, 40}, {40, 40}, {43, 41}, {40, 40}, {40, 40},
};

// A post of a room that an attack can go for: base point and height.
struct SRoomPost {
  float x, y, z, height;
};
// An entry covers up to two rooms that share the same posts; an entry for a single room repeats
// its number, as 136 and 900 do. Only the first count posts are filled in, the rest are zeros and
// must not be read.
struct SRoomPosts {
  int rooms[2];
  SRoomPost posts[2];
  int count;
};
constexpr SRoomPosts kRoomPosts[] = {
    {{4, 600}, {{2300.0f, 81.0f, 2500.0f, 10000.0f}}, 1},
    {{124, 130}, {{2850.0f, 0.0f, 2500.0f, 230.0f}, {2050.0f, 0.0f, 2300.0f, 230.0f}}, 2},
    {{136, 136}, {{2512.0f, 0.0f, 2240.0f, 300.0f}, {1932.0f, -57.0f, 2760.0f, 350.0f}}, 2},
    {{302, 419}, {{4784.0f, -10.0f, 3873.0f, 238.0f}, {5270.0f, -5.0f, 3379.0f, 234.0f}}, 2},
    {{900, 900}, {{1510.0f, 10.0f, 2500.0f, 300.0f}}, 1},
};

bool IsWeaponAway(int32_t state) { return state >= 1 && state <= 3; }

// Starts the attack action with the id and the weapon in hand.
void StartAttack(CPlayer& player, uint8_t id, int weapon, int8_t notify) {
  // The running attack's id has to be saved before it is overwritten, and both ids and the weapon
  // are set before the action starts.
  player.mPrevAttackId = player.mAttackId;
  player.mAttackId = static_cast<int8_t>(id);
  player.mWeaponIdInHand = static_cast<int8_t>(weapon);
  player.SetActionAttack(eActAttack, notify, 2);
}

// The style moves that are actions of their own.
void StartStyleAction(CPlayer& player, uint8_t id, int action) {
  // Unlike StartAttack this leaves mWeaponIdInHand alone and raises the chained flag itself, so
  // while the flag stands CheckAttack treats the move as something to chain from.
  player.mPrevAttackId = player.mAttackId;
  player.mAttackId = static_cast<int8_t>(id);
  player.SetAction(action);
  player.SetStateFlag(PL_STATE_CHAINED);
}

// Attack ids are unsigned in the table but signed in mAttackId, so -106 to -101 are the table ids
// 150 to 155.
bool IsLaserMultiLockAttack(int8_t id) { return id >= -106 && id <= -101; }

}  // namespace

// One bit per attack in words of 32. Id 183 is bit 23 of word 5, and its signed form -73 lands on
// the same bit because both masks drop the sign.
void CPlayer::SetLearned(int id, bool on) {
  const uint32_t bit = 1u << (id & 31);
  uint32_t& word = mLearned[(id & 0xFF) >> 5];
  word = on ? word | bit : word & ~bit;
}

// Returns -1 for type 3 and for an index outside the map, which callers must treat as no command.
// Index 3 gives command 43 at rank 3 and 41 from rank 4 on.
int CPlayer::GetCharCommand(int index) const {
  if (GetCharType() == 3 || index < 0 || index >= kCharCommandCount) return -1;
  return CharCommandMap[index][mStylishCount.mRank >= 4 ? 1 : 0];
}

// Accepts a slot only at state 2, while GetCondState also reports state 1. The slot bit is tested
// first, so a code carrying both bits is read as a slot.
bool CPlayer::CheckCommandCond(uint32_t code) const {
  if (code & COND_SLOT) return mSlotState[code & 0xF] == 2;
  if (code & COND_ATTACK) return static_cast<int8_t>(code & 0xFF) == mAttackId;
  return false;
}

// Gives 2 for a condition that holds, 1 for a slot that only accepts early input and 0 otherwise.
// It is not a pure query: asking for slot 5 at state 1 while cross is pressed stores a jump and
// restarts its timer at 30.
int CPlayer::GetCondState(uint32_t code) {
  if (code & COND_SLOT) {
    const int slot = static_cast<int>(code & 0xF);
    const int32_t state = mSlotState[slot];
    if (state == 2) return 2;
    if (state != 1) return 0;
    if (slot == 5 && IsPressed(PAD_CROSS)) {
      mJumpBuffer = 1;
      mJumpBufferTimer = 30.0f;
    }
    return 1;
  }
  if (code & COND_ATTACK) return static_cast<int8_t>(code & 0xFF) == mAttackId ? 2 : 0;
  return 0;
}

// A command entered while slot 7 or 15 is at state 1 is latched and reported once either slot
// reaches 2. The latch is not cleared here.
bool CPlayer::CheckCharCommand(int index) {
  const int command = GetCharCommand(index);
  if (command < 0) return false;
  const bool fired = IsCommand(command);
  if (fired && (mSlotState[7] == 1 || mSlotState[15] == 1)) mCharCommandLatch = 1;
  if (mSlotState[7] != 2 && mSlotState[15] != 2) return false;
  return fired || mCharCommandLatch != 0;
}

// ---- Row conditions ----

bool CPlayer::CheckAttackInput(const SAttackData* row, bool* fired) {
  // The return value says whether the row names a command, and fired whether it was entered. A
  // mapped row whose lookup gives -1 still returns true with fired false, so LaunchAttack does not
  // fall back to the plain button.
  int command;
  if (row->inputMode & ATTACK_INPUT_COMMAND) {
    command = row->command;
  } else if (row->inputMode & ATTACK_INPUT_MAP) {
    command = GetCharCommand(row->command);
  } else {
    return false;
  }
  *fired = command >= 0 && command < PL_COMMAND_NUM && IsCommand(command);
  return true;
}

// 255 fits any weapon. For type 3 the value is a form from 0 to 2 that must be the current one,
// with state entry 11 + form at 0. For the others the high bit asks for a weapon that is away:
// 0x85 means weapon 5 in either selected slot, with state 1 to 3.
bool CPlayer::CheckAttackWeapon(int kind, uint8_t weapon, uint8_t) const {
  if (weapon == 255) return true;
  if (GetCharType() == 3) {
    if (weapon > 2) return false;
    return GetWeaponState(11 + weapon) == 0 && weapon == mWeaponForm;
  }
  const int melee = mWeaponId[std::clamp(mMeleeSlot, 0, PL_WEAPON_SLOTS - 1)];
  const int gun = mWeaponId[std::clamp(mGunSlot, 0, PL_WEAPON_SLOTS - 1)];
  if (weapon & 0x80) {
    const int id = weapon & 0x7F;
    return (id == melee || id == gun) && IsWeaponAway(GetWeaponState(id));
  }
  // Without the high bit the weapon must sit in the slot that suits the row's kind, or in either
  // slot for style and command rows, and its state must be 0.
  const bool inHand = kind == ATTACK_KIND_MELEE ? weapon == melee
                      : kind == ATTACK_KIND_GUN ? weapon == gun
                                                : weapon == melee || weapon == gun;
  return inHand && GetWeaponState(weapon) == 0;
}

bool CPlayer::CheckAttackForm(const SAttackData* row) const {
  if (row->form == -1) return true;
  // Form 7 is refused only when mCostumeSpecial and mFormKind are both set; one of them at zero is
  // enough to pass.
  if (row->form == 7) return mCostumeSpecial == 0 || mFormKind == 0;
  return mFormKind != 0 && mTransformKind == row->form;
}

bool CPlayer::CheckAttackAir(const SAttackData* row) const {
  // The three flags are tested separately because they may overlap. With ground and air both set,
  // neither ATTACK_GROUND nor ATTACK_AIR passes, but ATTACK_EITHER does unless the hover flag is
  // set.
  const bool ground = (mStateFlags & PL_STATE_GROUND) != 0;
  const bool air = (mStateFlags & PL_STATE_AIR) != 0;
  const bool hanging = (mStateFlags & PL_STATE_HOVER) != 0;
  switch (row->air) {
    case ATTACK_GROUND:
      return ground && !air && !hanging;
    case ATTACK_AIR:
      return air && !ground && !hanging;
    case ATTACK_EITHER:
      return !hanging;
    case ATTACK_HANGING:
      return hanging && !ground;
    default:
      KernelAssert(false, "false", SOURCE, 3460);
      return false;
  }
}

// Attack ids in the chain are alternatives, required slots must all be at state 1 or 2, and one
// optional slot at 1 or 2 stands in for them all. An empty chain passes, since 0 >= 0. buffered is
// raised by a slot still at state 1 and can stay raised when the result is false, so the caller
// has to ignore it then.
bool CPlayer::CheckAttackChain(const SAttackData* row, bool* buffered) {
  bool anyId = false;
  bool idMatch = false;
  int required = 0;
  int satisfied = 0;
  bool optional = false;
  for (const uint32_t word : row->chain) {
    if (word == 0) continue;
    if (word & COND_SLOT) {
      const bool isOptional = (word & COND_SLOT_OPTIONAL) != 0;
      const int32_t state = mSlotState[word & 0xF];
      if (!isOptional) ++required;
      if (state != 1 && state != 2) continue;
      if (state == 1) *buffered = true;
      if (isOptional) {
        optional = true;
      } else {
        ++satisfied;
      }
    } else if (word & COND_ATTACK) {
      anyId = true;
      idMatch = idMatch || static_cast<int8_t>(word & 0xFF) == mAttackId;
    }
  }
  if (anyId && !idMatch) return false;
  return optional || satisfied >= required;
}

// Cases 3 and 4 also write mExtraPoint, and case 4 mRideEnemy, for the attack about to start. That
// is why LaunchAttack calls this only after the input has matched.
bool CPlayer::CheckAttackExtra(const SAttackData* row) {
  const bool air = (mStateFlags & PL_STATE_AIR) != 0;
  FVECTOR target;
  switch (row->extra) {
    case 0:
      return true;
    case 1:
      return CLockOnTarget::GetCurrent(mPlayerNo, &target) != nullptr && DistanceTo(&target) < 200.0f &&
             IsHeightNear(target.y, 200.0f) && IsYawWithin(&target, 0x2000, static_cast<int16_t>(0x8000));
    case 2: {
      if (GetStickState() == 2) return false;
      if (air) {
        // The limit is the negated cosine of an angle given in degrees: 60 gives -0.5, and a wider
        // angle brings it closer to 0. In the air a wall at the side counts too, but mAirCount[2]
        // must still be above zero.
        const float maxCosine = -std::cos(StatusParam(PL_PARAM_WALL_AIR_ANGLE) * kDegree);
        return mAirCount[2] > 0 && (CheckWallAhead(maxCosine, false) || CheckWallSide(maxCosine));
      }
      return CheckWallAhead(-std::cos(StatusParam(PL_PARAM_WALL_GROUND_ANGLE) * kDegree), false);
    }
    case 3: {
      if (GetCharType() != 0 || IsSplitPlayer()) return false;
      const int room = GetRoomNo();
      for (const SRoomPosts& entry : kRoomPosts) {
        if (entry.rooms[0] != room && entry.rooms[1] != room) continue;
        for (int i = 0; i < entry.count; ++i) {
          const SRoomPost& post = entry.posts[i];
          const float dx = mPos.x - post.x;
          const float dz = mPos.z - post.z;
          const float distance = std::sqrt(dx * dx + dz * dz);
          // For the first post of room 124, base 0 and height 230, a character in the air must be
          // between 50 and 230 high and within 150; otherwise below 180 and within 100. The first
          // post in stored order that fits is taken.
          const bool reach = air ? mPos.y > post.y + 50.0f && mPos.y < post.y + post.height && distance < 150.0f
                                 : post.y + post.height - 50.0f > mPos.y && distance < 100.0f;
          if (!reach) continue;
          // The point lies on the post's axis but keeps the character's own height.
          mExtraPoint = FVECTOR{post.x, mPos.y, post.z, 1.0f};
          return true;
        }
      }
      return false;
    }
    case 4: {
      if (mStyle != 1) return false;
      IActor* enemy = nullptr;
      // A lock-on decides the enemy even when it is out of reach; the search for a near one runs
      // only when nothing is locked.
      if (CLockOnTarget* locked = CLockOnTarget::GetCurrent(mPlayerNo, nullptr)) {
        enemy = locked->mpOwner;
      } else if (const CGameMediator* mediator = GetGameMediator(); mediator != nullptr && mediator->mpEnemySetCtrl) {
        enemy = mediator->mpEnemySetCtrl->GetNearEnemy(&mPos, 150.0f);
      }
      if (enemy == nullptr) return false;
      FVECTOR position;
      enemy->GetPos(&position);
      if (DistanceTo(&position) >= 110.0f || !IsHeightNear(position.y, 30.0f) || !IsYawWithin(&position, 0x2000, 0)) {
        return false;
      }
      if (!enemy->CanBeGrabbed(0)) return false;
      // Written only after distance, height, facing and the enemy's own consent have passed, so a
      // refusal leaves the former values in place.
      mRideEnemy = enemy;
      mExtraPoint = position;
      return true;
    }
    case 5:
      return mPos.y - mFloorHeight > StatusParam(PL_PARAM_EXTRA_HEIGHT_5);
    case 6:
      return mPos.y - mFloorHeight > StatusParam(PL_PARAM_EXTRA_HEIGHT_6);
    case 7:
      return mPos.y - mFloorHeight > StatusParam(PL_PARAM_EXTRA_HEIGHT_7);
    case 11:
      return mPos.y - mFloorHeight > StatusParam(PL_PARAM_EXTRA_HEIGHT_11);
    case 8:
      // -62 is table id 194, the only attack this case holds back until style level 1.
      return row->id != static_cast<uint8_t>(-62) || mStyleLevel >= 1;
    case 9:
      return mTransformedFlag != 0 && mHoverRequest == 1;
    case 10:
      return GetCharType() == 3 && CPlNewKesrin::HasSummonedSword(this);
    default:
      return false;
  }
}

// ---- The table walk ----

bool CPlayer::CheckAttack() {
  // Control runs from these cheap gates to the table walk, where learned, weapon, form, air and
  // chain conditions narrow the rows before LaunchAttack looks at the input. Row order is
  // priority: the first row that launches ends the walk.
  if (mMode == 2 || mHoldFlag != 0) return false;
  const bool type3 = GetCharType() == 3;
  bool possible = (mActionAttr & 0x400) != 0 || (type3 && (mActionAttr & 0x2000) != 0);
  // At least one of these slots must be at state 1 or 2 unless the action attributes already allow
  // attacks. Slot 5 is not among them, so this query never stores a jump.
  for (const int slot : {15, 0, 1, 2, 3, 4, 7, 10, 8}) {
    if (possible) break;
    possible = GetCondState(COND_SLOT | static_cast<uint32_t>(slot)) != 0;
  }
  if (!possible) return false;
  const SAttackData* table = mpAttackData;
  if (mInteractUsed != 0 || table == nullptr || table->kind == ATTACK_KIND_END) return false;
  // If no row carries the running attack's id, current comes to rest on the end row. Its kind
  // differs from that of each real row, so mayChain then holds throughout.
  const SAttackData* current = table;
  while (current->kind != ATTACK_KIND_END && static_cast<int8_t>(current->id) != mAttackId) ++current;

  const bool chained = (mStateFlags & PL_STATE_CHAINED) != 0;
  for (const SAttackData* row = table; row->kind != ATTACK_KIND_END; ++row) {
    if (row->level == 10 || !IsLearned(row->id)) continue;
    if (!CheckAttackWeapon(row->kind, row->weapon, row->weaponArg) || !CheckAttackForm(row) || !CheckAttackAir(row)) {
      continue;
    }
    bool buffered = false;
    if (chained) {
      // The running attack may not chain into its own row, and only rows marked for chaining take
      // part.
      if (row == current || (row->flags & ATTACK_FLAG_CHAIN) == 0) continue;
      const bool free = (row->flags & ATTACK_FLAG_FREE) != 0;
      // Within one kind, a chain needs a higher level with the same weapon, or a free row that
      // changes weapon or follows a level 9 attack. After a command attack, or into another kind,
      // only the chain words decide.
      const bool mayChain = current->kind == ATTACK_KIND_COMMAND || current->kind != row->kind ||
                            (current->level < row->level && current->weapon == row->weapon) ||
                            (free && current->weapon != row->weapon) || (free && current->level == 9);
      if (!mayChain || !CheckAttackChain(row, &buffered)) continue;
    } else {
      if ((row->flags & ATTACK_FLAG_FREE) == 0) continue;
      // Attribute 0x400 skips the chain words altogether, so buffered stays false and the attack
      // starts at once.
      if ((mActionAttr & 0x400) == 0 && !CheckAttackChain(row, &buffered)) {
        // The failed check may have raised buffered. It is cleared so that a type 3 gun row let
        // through by 0x2000 launches now instead of being stored.
        buffered = false;
        if (!(type3 && (mActionAttr & 0x2000) != 0 && row->kind == ATTACK_KIND_GUN)) continue;
      }
    }
    // False does not end the walk: a stored attack or a type 3 shell leaves the later rows their
    // chance in the same frame.
    if (LaunchAttack(row, buffered)) return true;
  }
  return false;
}

// A row with a command ignores its kind's button. Nothing is started before the input, style and
// extra conditions of the row have passed.
bool CPlayer::LaunchAttack(const SAttackData* row, bool buffered) {
  bool fired = false;
  const bool command = CheckAttackInput(row, &fired);
  bool input = false;
  switch (row->kind) {
    case ATTACK_KIND_MELEE:
      input = command ? fired : IsPressed(PAD_TRIANGLE);
      break;
    case ATTACK_KIND_GUN:
      input = command ? fired : IsPressed(PAD_SQUARE);
      break;
    case ATTACK_KIND_STYLE:
      input = command ? fired : IsPressed(PAD_CIRCLE);
      break;
    case ATTACK_KIND_COMMAND:
      input = command && fired;
      break;
    default:
      return false;
  }
  if (!input) return false;
  const int type = GetCharType();
  if (row->kind == ATTACK_KIND_MELEE || row->kind == ATTACK_KIND_GUN) {
    if (!CheckAttackWeapon(row->kind, row->weapon, row->weaponArg)) return false;
    if ((row->flags & ATTACK_FLAG_STYLE) && mStyle != row->style) return false;
    if (row->kind == ATTACK_KIND_MELEE && type == 0 && mMode == 3 && (row->flags & ATTACK_FLAG_STYLE)) return false;
  }
  // Style rows are tested further down, once their style has matched, so a row of another style
  // does not overwrite the extra point or the enemy.
  if (row->kind != ATTACK_KIND_STYLE && (row->flags & ATTACK_FLAG_EXTRA) && !CheckAttackExtra(row)) return false;
  if (buffered) {
    // The first match in table order is kept until mBufferedAttack returns to 0; later matches do
    // not replace it.
    if (mBufferedAttack == 0) mBufferedAttack = row->id;
    return false;
  }
  const int melee = mWeaponId[std::clamp(mMeleeSlot, 0, PL_WEAPON_SLOTS - 1)];
  const int gun = mWeaponId[std::clamp(mGunSlot, 0, PL_WEAPON_SLOTS - 1)];
  // The attack with the weapon in hand: melee, gun or neither by its kind.
  const auto startWithWeaponInHand = [this](uint8_t id) {
    // mWeaponIdInHand is left as it is, because the style branch has already set it for styles 0,
    // 1 and 3.
    mPrevAttackId = mAttackId;
    mAttackId = static_cast<int8_t>(id);
    SetActionAttack(eActAttack, 0, 2);
  };
  switch (row->kind) {
    case ATTACK_KIND_MELEE:
      // The automatic combo goes first; when it plays a step of its own, the row's attack must not
      // start on top of it.
      if (AutoCombo(row)) return true;
      StartAttack(*this, row->id, melee, 0);
      return true;
    case ATTACK_KIND_GUN:
      if (type == 3) {
        // These type 3 rows act beside the character's current action, so they report false and
        // the walk goes on. Ids 54 to 56 become ring launches 0 to 2.
        if (row->id >= 50 && row->id <= 52) {
          CPlNewKesrin::FireShell(this, row->id);
          return false;
        }
        if (row->id == 53) {
          CPlNewKesrin::RaiseSwordRing(this);
          return false;
        }
        if (row->id >= 54 && row->id <= 56) {
          CPlNewKesrin::LaunchSwordRing(this, row->id - 54);
          return false;
        }
      }
      if (row->weapon != 255) {
        if (gun == 5 || gun == 6) return LaunchGunAttack(row);
        // Tests the attack being left, so it has to run before StartAttack overwrites mAttackId.
        if (gun == 7 && IsLaserMultiLockAttack(mAttackId)) CLockOnTarget::ClearMultiLock(mPlayerNo);
      }
      StartAttack(*this, row->id, gun, 0);
      return true;
    case ATTACK_KIND_COMMAND:
      if (AutoCombo(row)) return true;
      // Strips the away bit: 0x85 puts weapon 5 in hand.
      StartAttack(*this, row->id, row->weapon & 0x7F, 0);
      return true;
    default:
      break;
  }

  // Style moves.
  if (mStyle != row->style) return false;
  if (mMode == 3 && (type == 0 || type == 3)) return false;
  if ((row->flags & ATTACK_FLAG_EXTRA) && !CheckAttackExtra(row)) return false;
  if ((row->style == 0 && !CheckAttackWeapon(ATTACK_KIND_MELEE, row->weapon, row->weaponArg)) ||
      (row->style == 1 && !CheckAttackWeapon(ATTACK_KIND_GUN, row->weapon, row->weaponArg)) || row->style == 7) {
    return false;
  }
  if (row->style == 0 || row->style == 3) mWeaponIdInHand = static_cast<int8_t>(melee);
  if (row->style == 1) mWeaponIdInHand = static_cast<int8_t>(gun);
  const bool ground = (mStateFlags & PL_STATE_GROUND) != 0;
  if (type == 3) {
    // Ids 60 to 62 are moves 0 to 2. The move number is at once the style level needed, the offset
    // of the action and, plus 2, the index of its use counter. Off the ground each start costs one
    // use; on the ground it is free.
    const int move = row->id - 60;
    const int needLevel = move;
    if (move < 0 || move > 2) {
      KernelAssertMsg(false, "false", "Kesrin Styl Err", SOURCE, 3702);
      return false;
    }
    if (mStyleLevel < needLevel) return false;
    const int action = eActVanishTarget + move;
    if (mAction == action && mAttackId == static_cast<int8_t>(row->id)) return false;
    uint8_t& uses = mStyleMoveUses[2 + move];
    if (!ground) {
      if (uses == 0) return false;
      --uses;
    }
    StartStyleAction(*this, row->id, action);
    return true;
  }
  switch (row->id) {
    case 183:
      mPrevAttackId = mAttackId;
      mAttackId = static_cast<int8_t>(row->id);
      SetActionWallRun(mWallRunKind, ground ? 1 : 0);
      return true;
    case 180:
      // Level 0 allows one roll and level 2 three before mRollCount has to be reset.
      if (mRollCount > mStyleLevel) return false;
      ++mRollCount;
      StartStyleAction(*this, row->id, eActRoll);
      return true;
    case 181:
      if (mStyleLevel < 1 || mStyleMoveUses[0] == 0) return false;
      --mStyleMoveUses[0];
      StartStyleAction(*this, row->id, eActAirRoll);
      return true;
    case 182:
      if (mStyleLevel != 2) return false;
      // Only a dash begun off the ground spends a use; the scratch value below keeps which of the
      // two it was.
      if (!ground) {
        if (mStyleMoveUses[1] == 0) return false;
        --mStyleMoveUses[1];
      }
      StartStyleAction(*this, row->id, eActDash);
      mActionScratch[0] = ground ? 1 : 0;
      return true;
    default:
      if (mWeaponIdInHand == 7 && IsLaserMultiLockAttack(mAttackId)) CLockOnTarget::ClearMultiLock(mPlayerNo);
      if (AutoCombo(row)) return true;
      startWithWeaponInHand(row->id);
      return true;
  }
}

bool CPlayer::LaunchGunAttack(const SAttackData* row) {
  const int gun = mWeaponId[std::clamp(mGunSlot, 0, PL_WEAPON_SLOTS - 1)];
  // Both values are taken before StartAttack, which replaces the weapon in hand and starts another
  // action.
  const int8_t gunBefore = mWeaponIdInHand;
  const int kindBefore = mActionKind;
  if (mStateFlags & PL_STATE_AIR) {
    StartAttack(*this, row->id, gun, 0);
    AimAtLockOn();
    return true;
  }
  if (!SelectStanceGun()) return false;
  if (GetCharType() == 0 && static_cast<int8_t>(row->id) == -120) {
    StartAttack(*this, row->id, gun, 0);
    return true;
  }
  StartAttack(*this, row->id, gun, 1);
  // Already in the stance with the same gun, the shot keeps its aim, and neither a new target nor
  // SetActionShoot is needed.
  if (kindBefore >= eActGunStance && kindBefore <= eActGunStop && gunBefore == gun) return true;
  if (mGunStance == 0) {
    FVECTOR target;
    // With stick state 2, or after an attack, the current target is kept; otherwise one is looked
    // for along the stick's direction. Without a target the character aims along its own yaw.
    const bool current = GetStickState() == 2 || mPrevAction == eActAttack;
    const CLockOnTarget* found =
        current ? CLockOnTarget::GetCurrent(mPlayerNo, &target) : FindLockOnTarget(&target, GetStickYaw());
    if (found != nullptr) {
      mLockOnPos = target;
      mLockYaw = CalcYawToPos(&target);
      mLockFlag = 1;
      mStanceHoldTimer = 50.0f;
    } else {
      mLockFlag = 0;
      mLockYaw = mYaw;
    }
  }
  SetActionShoot(0);
  return true;
}
