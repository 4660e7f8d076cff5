/*
 * Builds a player of one of the character types, carries its state to and from a status record,
 * and works out which data files its type, costume and loadout need. The request functions hand
 * those files to the loader; Create then allocates and links the object and its bones, and Setup
 * copies the record in and builds the weapons from it. PostMove folds the collision correction
 * into position, heading and bones before Draw shows the current form. Character values come from
 * raw blocks through readers that check their bounds and give zero when a read falls outside.
 * Destroy ends the weapons together with their player.
 */
#include "game/player/CPlayer.h"

#include <cmath>
#include <new>

#include "game/chara/kesrin/CPlKesrin.h"
#include "game/chara/newkesrin/CPlNewKesrin.h"
#include "game/chara/tavre/CPlTavre.h"
#include "game/chara/vexa/CPlVexa.h"
#include "game/player/SPlayerClass.h"
#include "game/player/SPlayerDataRequest.h"
#include "game/world/CCollisionScr.h"
#include "game/core/CGameMediator.h"
#include "game/core/CLoadCtrl.h"
#include "game/player/CPlayerWeapon.h"
#include "game/player/CPlayerHandle.h"
#include "game/player/CPlayerParams.h"
#include "game/world/CStage.h"
#include "game/core/CSystemData.h"
#include "game/core/GameMemory.h"
#include "high/collision/CCollisionGrid.h"
#include "high/work/CWorkMove.h"
#include "high/work/CWorkRate.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

// The character classes by type.
const SPlayerClass* gPlayerClass[PL_TYPE_NUM] = {&gPlTavreClass, &gPlKesrinClass, &gPlVexaClass, &gPlNewKesrinClass};

namespace {

constexpr const char* SOURCE = "game/CPlayer";

// Character parameter block: +0 three air-action refills (u8), then two movement rows of six
// 32-bit values (the normal body, and while a form kind is requested), then the jump values:
// value n of jump type t and air kind k is the f32 at index k x 45 + t x 9 + n.
constexpr uint32_t CHAR_PARAM_MOVE_ROWS = 4;
constexpr uint32_t CHAR_PARAM_MOVE_ROW_BYTES = 24;
// The jump values start at byte 52: 4 for the refill counts, then two rows of 24.
constexpr uint32_t CHAR_PARAM_JUMP = CHAR_PARAM_MOVE_ROWS + 2 * CHAR_PARAM_MOVE_ROW_BYTES;
constexpr int JUMP_TYPE_STRIDE = 9;
// One air kind holds five jump types of nine values, so a jump type of 5 or more would read into
// the next kind's block.
constexpr int JUMP_KIND_STRIDE = 45;

// Weapon id -> weapon class of a melee slot and of a gun slot (-1: not a weapon of that slot).
constexpr int kMeleeClass[15] = {PLWP_SWORD, PLWP_NUNCHAKU, PLWP_2SWORD, PLWP_GUITAR, PLWP_FIGHT, -1, -1, -1,
                                 -1, -1, -1, PLWP_NEWKESRIN_SWORD, PLWP_FIGHT, -1, PLWP_KESRIN_SWORD};
constexpr int kGunClass[15] = {-1, -1, -1, -1, -1, PLWP_GUN, PLWP_SHOTGUN, PLWP_LASER, PLWP_RIFLE, PLWP_VEXAGUN,
                               PLWP_VEXAGUN, -1, -1, PLWP_SUNDERBLADE, -1};

// Motion file of each weapon id.
constexpr int8_t kWeaponMotionFile[15] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 27, 28, 29, 30, 31};

// Costumes in this set use weapon 0 in load mode 2 and the single form file 5 in PlanPlayerData,
// and ReadStatus derives mCostumeSpecial from the same test. A new costume of this sort has to be
// added here to reach both.
bool IsSpecialCostume(int costume) { return costume == 3 || costume == 4 || costume == 5 || costume == 7; }

// The class indexes the table unchecked, so a caller rules out -1 first, as BuildWeapons does. A
// class without a creator gives null, and the slot then holds no weapon.
CPlayerWeapon* CreateWeapon(int weaponClass, CPlayer* player, int id) {
  const PlayerWeaponCreate create = gPlayerWeaponCreate[weaponClass];
  return create != nullptr ? create(player, id) : nullptr;
}

}  // namespace

CPlayer::CPlayer(int type) : mpActionAttrTable(&PlayerActionAttrTbl[0][0]) {
  mOwner = 255;
  mKind = ACTOR_KIND_PLAYER;
  mId = static_cast<uint8_t>(type);
  mClass = 0;
  CPlayerHandle::Register(this);
  Vu0UnitMatrix(&mWorldMatrix);
  mTimeControl.Reset();
  for (CCnsRandom& sway : mSway) sway.mEnable = 0;
  mLookAt.mEnable = 0;
  mLookAt2.mEnable = 0;
  for (CCnsIK& ik : mFootIK) ik.mEnable = 0;
  mDamageResult.state[0] = mDamageResult.state[1] = 255;
  // The player's hits go through its own damage object with the rates of its status block.
  mpStatusBlocks = PlayerStatusBlocks(type, &mStatusBlockCount);
  // The lock-on searches, the knock-back launches and the guard's windows of the character.
  mpReactData = PlayerReactData(type);
  mDamageCalc.Init(&mStatusBlock.calc, &mDamageResult, this, 1);
  mDamage.Init(&mDamageParam, nullptr, &mDamageCalc, this, 0);
}

CPlayer::~CPlayer() {
  CPlayerHandle::Unregister(this);
  // The room's player slots never name a player that went: the second player may end and go
  // while the main one, which otherwise clears its slot, runs on.
  if (CGameMediator* mediator = GetGameMediator()) {
    // The loop variable is a reference to the slot itself, so the assignment clears the mediator's
    // own pointer and not a copy.
    for (CPlayer*& player : mediator->mpPlayer) {
      if (player == this) player = nullptr;
    }
  }
}

// ---- Creation ----

CPlayer* CPlayer::Create(int type, uint8_t splitFlag, int playerNo) {
  // The type is checked before it indexes gPlayerClass. Every failure in this function ends in
  // null with nothing left for the caller to free.
  if (type < 0 || type >= PL_TYPE_NUM) return nullptr;
  const SPlayerClass* playerClass = gPlayerClass[type];
  if (!KernelAssert(playerClass != nullptr, "false", SOURCE, __LINE__)) return nullptr;
  // The local frame holds the block only until the object exists; MoveFrom then hands it to the
  // player, which from there on carries the frame of its own memory.
  CHeapFrame frame;
  void* memory = MemAlloc(&frame, playerClass->size, -1);
  if (memory == nullptr) return nullptr;
  CPlayer* player = playerClass->construct(memory);
  player->GetHeapFrame().MoveFrom(frame);
  if (!LinkCreated(player, PL_WORK_LIST)) {
    // The frame sits inside the object that is about to be destroyed, so it has to be moved out
    // before the destructor runs. Only after that may the block under the object be released.
    frame.MoveFrom(player->GetHeapFrame());
    player->~CPlayer();
    frame.Release();
    return nullptr;
  }

  // The bones: the common table, then the character's own two tables.
  const auto allocate = [player](CBone** table, int count) {
    for (int i = 0; i < count; ++i) {
      // All bones share mBoneFrame, the common table as well as the character's own, so the limit
      // applies to their sum and not to one table.
      if (player->mBoneFrameNum >= PL_BONE_FRAME_MAX) {
        KernelAssert(false, "FALSE", "high/CWorkPull", 253);
        return false;
      }
      CHeapFrame* boneFrame = &player->mBoneFrame[player->mBoneFrameNum];
      void* bone = MemAlloc(boneFrame, sizeof(CBone), -1);
      if (bone == nullptr) return false;
      // Counted only once the allocation has succeeded, so ReleaseBones finds a constructed bone
      // behind each counted frame even when building stops halfway.
      ++player->mBoneFrameNum;
      table[i] = new (bone) CBone();
    }
    return true;
  };
  bool built = allocate(player->mpBone, PL_BONE_TABLE);
  // The test of built stops the loop at the first failed table, and a table with a count of zero
  // is skipped without asking for its address.
  for (int t = 0; built && t < 2; ++t) {
    const int count = playerClass->bones[t];
    if (count > 0) built = allocate(playerClass->boneTable(player, t), count);
  }
  if (!built) {
    // The player is already linked in the work list here, so it goes through Kill and is not
    // destroyed by hand as in the branch above. Its bones lie in blocks of their own and are given
    // back first.
    player->ReleaseBones();
    player->Kill();
    return nullptr;
  }

  player->mSplitFlag = splitFlag;
  player->mPlayerNo = playerNo;
  player->mStartKind = 0;
  player->mTimerFlag = 0;
  player->mTimer = 0.0f;
  return player;
}

void CPlayer::ReleaseBones() {
  for (int i = 0; i < mBoneFrameNum; ++i) {
    CHeapFrame& frame = mBoneFrame[i];
    // The frame holds one bone at the start of its block.
    static_cast<CBone*>(frame.GetAddress())->~CBone();
    // The bone was made with placement new, so its destructor is called by hand above, before the
    // memory under it goes.
    frame.Release();
  }
  // With the count at zero a second call releases nothing, so a later ReleaseDrawData does no harm
  // after the bones are gone.
  mBoneFrameNum = 0;
  for (CBone*& bone : mpBone) bone = nullptr;
}

void CPlayer::Setup(SPlayerStatus* status) {
  mShadowMode = 2;
  mCurForm = 0;
  mStatusIndex = 0;
  mTransformKind = 0;
  mTimerFlag = 0;
  mTimer = 0.0f;
  mHoldFlag = 0;
  mTimeControlHold = 0;
  mSplitHold = 0;
  mSplitPlayer.Clear();
  mSplitCountdown = 0.0f;

  // A second melee or gun slot left empty gets a weapon work anyway, for a weapon found later.
  const bool filledMelee = status->weaponId[1] == PL_WEAPON_EMPTY;
  const bool filledGun = status->weaponId[3] == PL_WEAPON_EMPTY;
  // The caller's record is changed for the time of the set-up and put back below. With an empty
  // second melee slot, id 1 makes BuildWeapons create the PLWP_NUNCHAKU weapon; afterwards
  // mWeaponId[1] is -1 again while mpWeapon[1] still points to that weapon.
  if (filledMelee) status->weaponId[1] = 1;
  if (filledGun) status->weaponId[3] = 6;

  // The order matters: BuildWeapons reads the weapon ids, the character type and the costume, so
  // the status has to be in place before it runs.
  SetStatus(status);
  Init();
  BuildWeapons();
  ResetPose();

  // The slots read empty again; a character whose loadout is its own (not the record's) keeps
  // what it put there.
  if (GetCharType() != 3) {
    if (filledMelee) {
      status->weaponId[1] = PL_WEAPON_EMPTY;
      if (mWeaponId[1] == 1) mWeaponId[1] = -1;
    }
    if (filledGun) {
      status->weaponId[3] = PL_WEAPON_EMPTY;
      if (mWeaponId[3] == 6) mWeaponId[3] = -1;
    }
  }
}

void CPlayer::BuildWeapons() {
  for (int slot = 0; slot < PL_WEAPON_SLOTS; ++slot) {
    const int id = mWeaponId[slot];
    if (id == -1) {
      mpWeapon[slot] = nullptr;
      mWeaponState[slot] = PL_WEAPON_STATE_NONE;
      continue;
    }
    // The same id means different things by slot: id 4 is PLWP_FIGHT in a melee slot but -1 in a
    // gun slot, where it ends in the assert. The range test on the next line keeps an unknown id
    // from reading past the 15 entries.
    const int* classes = slot < PL_MELEE_SLOTS ? kMeleeClass : kGunClass;
    const int weaponClass = id >= 0 && id < 15 ? classes[id] : -1;
    if (weaponClass < 0) {
      // The slot is left as it was.
      KernelAssert(false, "false", SOURCE, 737);
      continue;
    }
    mpWeapon[slot] = CreateWeapon(weaponClass, this, id);
    mWeaponState[slot] = 0;
  }
  // The extra sword belongs to no slot and has no weapon id, hence the -1. Its pointer is separate
  // from mpWeapon, so code that walks the slots does not meet it; Destroy handles it by name.
  if (GetCharType() == 3 && (mCostume == 3 || mCostume == 4)) {
    mpExtraWeapon = CreateWeapon(PLWP_ORYN_SWORD, this, -1);
  }
  for (uint8_t& byte : mWeaponBookkeeping) byte = 0;
  for (float& timer : mWeaponTimer) timer = 0.0f;
}

void CPlayer::ResetPose() {
  mScale = FVECTOR{1.0f, 1.0f, 1.0f, 1.0f};
  Rotation() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  Velocity() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  mYaw = 0;
  mDrawMode = 0;
  UpdateGuardLevel();
}

void CPlayer::SetStartPosition(const FVECTOR* position, float yaw, int startKind) {
  mPos = FVECTOR{position->x, position->y, position->z, 1.0f};
  // The yaw is in radians here and in 65536ths of a turn in mYaw. Minus a quarter turn becomes
  // -16384, and half a turn becomes 32768, which wraps to -32768 in 16 bits and is the same
  // heading.
  Rotation().y = yaw;
  // Rounded to the nearest unit on both sides of zero (a half added, then floored): a heading west of
  // north keeps its exact 16-bit value, as one saved by an event scene and put back must.
  mYaw = static_cast<int16_t>(static_cast<int32_t>(std::floor(yaw * 65536.0f / 6.2831855f + 0.5f)));
  mStartKind = static_cast<uint8_t>(startKind);
  // While mStep[0] is zero, IsInStage answers true without looking at the grid, so a freshly
  // placed player is not taken for one that left the room.
  mStep[0] = 0;
  mStep[1] = 0;
}

bool CPlayer::IsInStage() {
  // A player still in step 0 counts as inside wherever it stands.
  if (mStep[0] == 0) return true;
  const CGameMediator* mediator = GetGameMediator();
  CCollisionScr* scenery = mediator != nullptr && mediator->mpStage != nullptr ? mediator->mpStage->GetCollisionScr()
                                                                               : nullptr;
  const CCollisionGrid* grid = scenery != nullptr ? scenery->GetRoomGrid() : nullptr;
  // Without a grid there are no bounds to leave.
  return grid == nullptr || grid->IsInside(&mPos, 1000.0f);
}

void CPlayer::Destroy() {
  // These are requests to the weapons' own works, so nothing is deleted here and the slot pointers
  // stay set.
  for (CPlayerWeapon* weapon : mpWeapon) {
    if (weapon != nullptr) weapon->RequestKill();
  }
  // The costume's extra sword reads its player every frame as the five do: it ends with them.
  if (mpExtraWeapon != nullptr) mpExtraWeapon->RequestKill();
  // Cleared so that a second Destroy does not ask the extra sword again.
  mpExtraWeapon = nullptr;
  RequestKill();
}

uint32_t CPlayer::SplitHeapSize() {
  // The split player is planned as character type 0. The sum is the object plus its common and own
  // bones, the same pieces that Create allocates one by one, so a new allocation there has to be
  // added here too.
  const SPlayerClass* split = gPlayerClass[0];
  if (split == nullptr) return 0;
  const uint32_t bones = PL_BONE_TABLE + static_cast<uint32_t>(split->bones[0] + split->bones[1]);
  return split->size + bones * static_cast<uint32_t>(sizeof(CBone));
}

bool CPlayer::ReserveSplitHeap() {
  const uint32_t size = SplitHeapSize();
  // A missing class gives size zero and leaves the pointer null, so it fails the assert just as a
  // refused allocation does.
  void* memory = size != 0 ? MemAlloc(&mSplitHeap, size, -2) : nullptr;
  return KernelAssert(memory != nullptr, "pAdrs", SOURCE, __LINE__);
}

void CPlayer::ReleaseDrawData() {
  for (CDraw& form : mForm) form.Release();
  ReleaseBones();
}

// ---- Work slots ----

void CPlayer::PreMove() {
  mShadow.DropGone();
  PreMoveHook();
}

void CPlayer::PostMove() {
  FMATRIX correction;
  // A split player that is not being drawn gets the identity, so its position and bones pass
  // through the steps below unmoved.
  if (IsSplitPlayer() && mDrawMode == 0) {
    Vu0UnitMatrix(&correction);
  } else {
    correction = mCollision.mCorrection[0];
  }
  FVECTOR position = mPos;
  // A w of 1 lets the matrix's translation act on the position. The heading below has a w of 0 and
  // takes only the rotation.
  position.w = 1.0f;
  Vu0ApplyMatrix(&mPos, &correction, &position);
  mPos.w = 1.0f;
  // The heading is turned as a vector because an angle cannot be multiplied by a matrix: yaw 0
  // points along +z and 16384 along +x. The arctangent of x and z brings it back, so any tilt the
  // correction puts into y is dropped.
  const FVECTOR forward{Vu0SinAngle16(mYaw), 0.0f, Vu0CosAngle16(mYaw), 0.0f};
  FVECTOR turned;
  Vu0ApplyRotMatrix(&turned, &correction, &forward);
  mYaw = static_cast<int16_t>(Vu0Atan2Angle16(turned.x, turned.z));
  // The float rotation is derived again from the 16-bit yaw so that the two headings agree after
  // the correction.
  Rotation().y = static_cast<float>(mYaw) * 6.2831855f / 65536.0f;
  const int top = GetBoneTop();
  for (int i = 0; i < PL_FORM_BONES; ++i) {
    CBone* bone = mpBone[top + i];
    if (bone == nullptr || bone->mpWorld == nullptr) continue;
    // The bones carry world matrices of their own, so moving mPos alone would leave the body at
    // its uncorrected place. GetBoneTop plus PL_FORM_BONES must stay within mpBone.
    Vu0MulMatrix(bone->mpWorld, &correction, bone->mpWorld);
    bone->mpWorld->m[3][3] = 1.0f;
  }
  PostMoveForm();
}

void CPlayer::Draw() {
  if (mDrawMode != 0) {
    mForm[mCurForm].Draw(&mWorldMatrix);
    DrawForm();
  }
  // Drawn whatever the draw mode is, but not by the split player, so that two players do not both
  // draw it.
  if (!IsSplitPlayer()) mTimeControl.Draw();
}

// ---- Status and parameters ----

void CPlayer::ReadStatus(const SPlayerStatus& status) {
  for (int i = 0; i < PL_WEAPON_SLOTS; ++i) {
    // The record stores ids as unsigned bytes; the signed cast turns the empty mark 255 into the
    // -1 that BuildWeapons tests for.
    mWeaponId[i] = static_cast<int8_t>(status.weaponId[i]);
    mWeaponLevel[i] = status.weaponLevel[i];
  }
  mMeleeSlot = status.meleeSlot;
  mGunSlot = status.gunSlot;
  mWeaponIdInHand = static_cast<int8_t>(status.weaponInHand);
  mFormKind = status.formKind;
  mTransformedFlag = static_cast<uint8_t>(status.transformed);
  mMode = status.mode;
  mCostume = status.costume;
  mCostumeExtra = status.costumeExtra;
  mCostumeSpecial = IsSpecialCostume(status.costume) ? 1 : 0;
  mStyle = status.style;
  mStyleLevel = status.styleLevel;
  // Both copies start equal, but WriteStatus saves only mAbilityBase. A change made to mAbility
  // alone therefore lasts no longer than this player.
  for (int i = 0; i < PL_ABILITY_WORDS; ++i) mAbility[i] = mAbilityBase[i] = status.ability[i];
  mStyleExp = status.styleExp;
  // Current health lives in the damage result and maximum health in the status block's calc
  // values, although both members are called hp. Swapping them would save the maximum as the
  // current value.
  mDamageResult.hp = status.hp;
  mStatusBlock.calc.hp = status.hpMax;
  mDtGauge = status.dtGauge;
  mDtGaugeMax = status.dtGaugeMax;
  mStylishCount.SetAverage(status.styleSum, status.styleWeight);
  mGuardGauge = status.guardGauge;
}

void CPlayer::WriteStatus(SPlayerStatus* status) const {
  for (int i = 0; i < PL_WEAPON_SLOTS; ++i) {
    status->weaponId[i] = static_cast<uint8_t>(mWeaponId[i]);
    status->weaponLevel[i] = mWeaponLevel[i];
  }
  status->meleeSlot = mMeleeSlot;
  status->gunSlot = mGunSlot;
  status->weaponInHand = static_cast<uint8_t>(mWeaponIdInHand);
  status->formKind = mFormKind;
  status->transformed = mTransformedFlag;
  // Modes 2 and 3 are not saved: they go out as 0, so reading the record back gives mode 0 and not
  // the one the player was in.
  status->mode = mMode == 2 || mMode == 3 ? 0 : mMode;
  status->costume = mCostume;
  status->costumeExtra = mCostumeExtra;
  status->style = mStyle;
  status->styleLevel = mStyleLevel;
  for (int i = 0; i < PL_ABILITY_WORDS; ++i) status->ability[i] = mAbilityBase[i];
  status->styleExp = mStyleExp;
  status->hp = mDamageResult.hp;
  status->hpMax = mStatusBlock.calc.hp;
  status->dtGauge = mDtGauge;
  status->dtGaugeMax = mDtGaugeMax;
  status->styleSum = mStylishCount.mSum;
  status->styleWeight = mStylishCount.mWeight;
  status->guardGauge = mGuardGauge;
  status->reserved = 0;
}

float CPlayer::StatusParam(int n) const {
  // The value must lie wholly inside the block: a block of 12 bytes admits n from 0 to 2. The test
  // for a negative n comes first because the cast to unsigned would turn it into a large number.
  const bool inside = n >= 0 && n <= PL_STATUS_PARAM_MAX && mpStatusParam != nullptr &&
                      static_cast<uint32_t>(n + 1) * 4 <= mStatusParamSize;
  if (!KernelAssert(inside, "n < pData->DataNum", SOURCE, __LINE__)) return 0.0f;
  return ReadF32LE(mpStatusParam + n * 4);
}

uint8_t CPlayer::CharParamU8(uint32_t offset) const {
  const bool inside = mpCharParam != nullptr && offset < mCharParamSize;
  if (!KernelAssert(inside, "offset < size", SOURCE, __LINE__)) return 0;
  return mpCharParam[offset];
}

float CPlayer::CharParamF32(uint32_t offset) const {
  // The size is tested before 4 is taken from it, since a block of 2 bytes would otherwise wrap to
  // a huge limit and let any offset through. Comparing with size - 4 also avoids an overflow in
  // offset + 4.
  const bool inside = mpCharParam != nullptr && mCharParamSize >= 4 && offset <= mCharParamSize - 4;
  if (!KernelAssert(inside, "offset < size", SOURCE, __LINE__)) return 0.0f;
  return ReadF32LE(mpCharParam + offset);
}

int32_t CPlayer::CharParamI32(uint32_t offset) const {
  const bool inside = mpCharParam != nullptr && mCharParamSize >= 4 && offset <= mCharParamSize - 4;
  if (!KernelAssert(inside, "offset < size", SOURCE, __LINE__)) return 0;
  return ReadI32LE(mpCharParam + offset);
}

float CPlayer::CharEntryF32(int entry, uint32_t offset) const {
  const int index = entry - kCharEntryFirst;
  const bool known = index >= 0 && index < kCharEntryNum;
  // An unknown entry gets size 0 and known stays false, so the arrays are not indexed outside
  // their range.
  const uint32_t size = known ? mCharEntrySize[index] : 0;
  const bool inside = known && mpCharEntry[index] != nullptr && size >= 4 && offset <= size - 4;
  if (!KernelAssert(inside, "offset < size", SOURCE, __LINE__)) return 0.0f;
  return ReadF32LE(mpCharEntry[index] + offset);
}

bool CPlayer::BindCharEntries(const uint32_t (&needed)[kCharEntryNum], const char* source, const char* message) {
  bool complete = true;
  for (int i = 0; i < kCharEntryNum; ++i) {
    uint32_t size = 0;
    void* item = MainPackageItem(GetCharType(), kCharEntryFirst + i, &size);
    // A needed size of zero marks an optional item: it may be absent and then binds as null with
    // size 0. Any other item has to be present and at least that long.
    const bool fits = needed[i] == 0 || (item != nullptr && size >= needed[i]);
    mpCharEntry[i] = fits ? static_cast<const uint8_t*>(item) : nullptr;
    mCharEntrySize[i] = fits && item != nullptr ? size : 0;
    complete = complete && fits;
  }
  if (KernelAssertMsg(complete, "false", message, source, __LINE__)) return true;
  // Binding is all or nothing: one missing or short item unbinds the others too, so CharEntryF32
  // asserts and gives zero instead of working from half a set.
  for (int i = 0; i < kCharEntryNum; ++i) {
    mpCharEntry[i] = nullptr;
    mCharEntrySize[i] = 0;
  }
  return false;
}

void* CPlayer::MainPackageItem(int type, int item, uint32_t* size) {
  *size = 0;
  SLoadOne* main = gLoadCtrl.GetLoadedOne(LD_KIND_PLAYER, type);
  void* data = main != nullptr ? main->GetChunk(item, size) : nullptr;
  // An empty chunk is reported as null, so callers need to test the pointer only.
  if (*size == 0) data = nullptr;
  return data;
}

float CPlayer::MoveRowF32(int value) const {
  const uint32_t row = mFormKind != 0 ? 1 : 0;
  // The value must be 0 to 5. Value 2 of the second row lies at byte 4 + 24 + 8 = 36, while value
  // 6 of the first row would silently read the start of the second.
  return CharParamF32(CHAR_PARAM_MOVE_ROWS + row * CHAR_PARAM_MOVE_ROW_BYTES + static_cast<uint32_t>(value) * 4);
}

int16_t CPlayer::MoveRowTurn() const {
  const uint32_t row = mFormKind != 0 ? 1 : 0;
  // This is value 2 of the row, stored as an integer and not as a float, so it must not be read
  // through MoveRowF32. Only its low 16 bits are kept.
  return static_cast<int16_t>(CharParamI32(CHAR_PARAM_MOVE_ROWS + row * CHAR_PARAM_MOVE_ROW_BYTES + 8));
}

float CPlayer::JumpValue(int n) const {
  // Air kind 1, jump type 2 and n 3 give index 45 + 18 + 3 = 66, which is byte 52 + 264 = 316 of
  // the block. Only a negative index is caught here; one that is too high fails the bounds check
  // in CharParamF32.
  const int index = mAirKind * JUMP_KIND_STRIDE + mJumpType * JUMP_TYPE_STRIDE + n;
  if (!KernelAssert(index >= 0, "index >= 0", SOURCE, __LINE__)) return 0.0f;
  return CharParamF32(CHAR_PARAM_JUMP + static_cast<uint32_t>(index) * 4);
}

float CPlayer::FrameTime() { return gWorkRate.GetRate(WORK_RATE_MASK_DEFAULT); }

bool CPlayer::IsEventLocked() {
  const CGameMediator* mediator = GetGameMediator();
  // Without a mediator the player counts as not locked.
  return mediator != nullptr && mediator->mEventLock == 1;
}

// ---- Style points of hits ----

void CPlayer::HitFeedback(const SAttackStatus* status, float damage, float factorA, float factorB, uint8_t) {
  if (status == nullptr) return;
  // The address of the attack record serves as the key, so hits from the same record carry the
  // same key. AddStylishPoint leaves the key and the memory time to its caller instead.
  mStylishCount.AddActionPoint(reinterpret_cast<uintptr_t>(status), 0, status->styleTime, status->stylePoints, damage,
                               factorA, factorB, true);
}

void CPlayer::AddStylishPoint(const SAttackStatus* status, float damage, float rateA, float rateB, uint64_t key,
                              uint8_t doubled, float memoryTime, bool checkFresh) {
  if (status == nullptr) return;
  mStylishCount.AddActionPoint(key, doubled, memoryTime, status->stylePoints, damage, rateA, rateB, checkFresh);
}

// ---- Data sets ----

int PlanPlayerData(int type, const SPlayerStatus* status, SPlayerDataRequest* out) {
  int n = 0;
  const auto add = [&](uint8_t what, int a, int b) {
    // Requests past the maximum are dropped without a sign, so the limit has to cover the longest
    // plan; character type 3 alone needs 13.
    if (n < PL_DATA_REQUESTS_MAX) {
      out[n++] = SPlayerDataRequest{what, static_cast<int8_t>(type), static_cast<int8_t>(a), static_cast<int8_t>(b)};
    }
  };
  // An empty second melee or gun slot counts as weapon 1 or 6.
  int8_t ids[PL_WEAPON_SLOTS];
  for (int i = 0; i < PL_WEAPON_SLOTS; ++i) ids[i] = static_cast<int8_t>(status->weaponId[i]);
  if (ids[1] == -1) ids[1] = 1;
  if (ids[3] == -1) ids[3] = 6;
  const int costume = status->costume;
  switch (type) {
    case 0: {
      // Costume numbers are not file numbers: costume 6 shares variant 2 and costume 7 uses
      // variant 5, while the rest map to themselves.
      const int variant = costume == 6 ? 2 : costume == 7 ? 5 : costume;
      add(PL_REQ_MAIN, variant, 0);
      for (const int8_t id : ids) {
        int mode = 0;
        if (id == 0) {
          if (IsSpecialCostume(costume)) {
            mode = 2;
          } else if (status->costumeExtra == 1 || costume == 2) {
            mode = 1;
          }
        }
        add(PL_REQ_WEAPON, id, mode);
      }
      // A special costume has one form of its own; otherwise there is one form for each of the two
      // melee weapons, with an empty second slot already counted as weapon 1.
      if (IsSpecialCostume(costume)) {
        add(PL_REQ_FORM, 5, 0);
      } else {
        add(PL_REQ_FORM, ids[0], 0);
        add(PL_REQ_FORM, ids[1], 0);
      }
      for (const int8_t id : ids) {
        // An id that is still -1 is skipped here, as it would index before the table. Weapon 1
        // asks for motion file 4 and weapon 6 for file 9.
        if (id >= 0 && id < 15) add(PL_REQ_MOTION, kWeaponMotionFile[id], 0);
      }
      break;
    }
    // This loadout is fixed and the record's weapon ids are not read. The motion files follow
    // kWeaponMotionFile by hand, 31 for weapon 14 and 7 for weapon 4, so a change in that table
    // has to be repeated here.
    case 1:
      add(PL_REQ_MAIN, 0, 0);
      add(PL_REQ_WEAPON, 14, 0);
      add(PL_REQ_MOTION, 31, 0);
      add(PL_REQ_FORM, 0, 0);
      add(PL_REQ_WEAPON, 4, 0);
      add(PL_REQ_MOTION, 7, 0);
      add(PL_REQ_FORM, 1, 0);
      break;
    case 2:
      add(PL_REQ_MAIN, 0, 0);
      add(PL_REQ_WEAPON, 9, 0);
      add(PL_REQ_WEAPON, 10, 0);
      add(PL_REQ_WEAPON, 11, 0);
      break;
    case 3: {
      const int variant = costume == 1 ? 1 : costume == 3 || costume == 4 ? 2 : 0;
      add(PL_REQ_MAIN, variant, 0);
      add(PL_REQ_WEAPON, 11, 0);
      add(PL_REQ_WEAPON, 4, 3);
      add(PL_REQ_WEAPON, 13, 0);
      if (costume == 3 || costume == 4) {
        add(PL_REQ_FORM, 2, 0);
        add(PL_REQ_WEAPON, 2, 4);
      } else {
        add(PL_REQ_FORM, 0, 0);
        add(PL_REQ_FORM, 1, 0);
      }
      for (int m = 3; m <= 9; ++m) add(PL_REQ_MOTION, m, 0);
      break;
    }
    default:
      break;
  }
  return n;
}

void RequestPlayerData(int type, const SPlayerStatus* status) {
  SPlayerDataRequest requests[PL_DATA_REQUESTS_MAX];
  const int count = PlanPlayerData(type, status, requests);
  // The requests are made in the order of the plan and nothing is waited for; a caller has to
  // check separately that the data has arrived.
  for (int i = 0; i < count; ++i) {
    const SPlayerDataRequest& r = requests[i];
    switch (r.what) {
      case PL_REQ_MAIN:
        // Dropped: a refused request leaves its record empty; the player set-up reads only loaded data.
        (void)gLoadCtrl.PlayerReq(r.type, false, r.a);
        break;
      case PL_REQ_WEAPON:
        (void)gLoadCtrl.WeaponReq(r.type, r.a, r.b);
        break;
      case PL_REQ_FORM:
        (void)gLoadCtrl.PlayerFormReq(r.type, r.a, false);
        break;
      // Motion is the one kind left, so a new request kind needs its own case or it would be
      // loaded as a motion file.
      default:
        (void)gLoadCtrl.PlayerMotionReq(r.type, r.a, false);
        break;
    }
  }
}

// Despite its name this also asks for the data: each call repeats the four requests, so polling it
// is enough to start the load and to follow it.
bool IsKesrinDataLoaded(int type) {
  // The four files of character type 1, from the general heap.
  bool loaded = gLoadCtrl.PlayerReq(1, true, 0);
  // The call stands to the left of the && so that it is made even when an earlier request was
  // refused; the other way round, one refusal would hold back the files after it.
  loaded = gLoadCtrl.WeaponReq(1, 14, 1) && loaded;
  loaded = gLoadCtrl.PlayerMotionReq(1, 31, true) && loaded;
  loaded = gLoadCtrl.PlayerFormReq(1, 0, true) && loaded;
  // Accepted requests are not enough, the data must exist as well. The records are numbered
  // through all characters, so weapon 14 of type 1 sits one full character's share further on.
  return loaded && gLoadCtrl.CheckDataExist(LD_KIND_PLAYER, 1) &&
         gLoadCtrl.CheckDataExist(LD_KIND_WEAPON, LD_WEAPONS_PER_PLAYER + 14) &&
         gLoadCtrl.CheckDataExist(LD_KIND_MOTION, LD_MOTIONS_PER_PLAYER + 31) &&
         gLoadCtrl.CheckDataExist(LD_KIND_FORM, LD_FORMS_PER_PLAYER + 0);
}

// Gives back the same four files that IsKesrinDataLoaded asks for; the two lists have to change
// together.
void ReleaseKesrinData() {
  gLoadCtrl.PlayerRelease(1, 0);
  gLoadCtrl.WeaponRelease(1, 14);
  gLoadCtrl.PlayerMotionRelease(1, 31);
  gLoadCtrl.PlayerFormRelease(1, 0);
}

uint32_t PlanStyleData(int type, const SPlayerStatus* status) {
  if (type != 0) return 0;
  // Bit n of the result stands for motion file n, so two slots that need the same file set one bit
  // and cause one request.
  uint32_t files = 0;
  switch (status->style) {
    case 0:
      for (int slot = 0; slot < PL_MELEE_SLOTS; ++slot) {
        static constexpr int kMelee[5] = {13, 14, 15, 16, 17};
        // An empty slot counts as weapon 1, as in the loadout plan. With style 0, melee ids 0 and
        // empty select files 13 and 14.
        const int id = status->weaponId[slot] == PL_WEAPON_EMPTY ? 1 : status->weaponId[slot];
        if (id >= 0 && id < 5) files |= 1u << kMelee[id];
      }
      break;
    case 1:
      for (int slot = PL_MELEE_SLOTS; slot < PL_WEAPON_SLOTS; ++slot) {
        static constexpr int kGun[5] = {18, 19, 20, 21, 22};
        const int id = status->weaponId[slot] == PL_WEAPON_EMPTY ? 6 : status->weaponId[slot];
        // Gun ids start at 5, so id 6 takes the second entry, file 19. An id outside 5 to 9 adds
        // no file.
        if (id >= 5 && id <= 9) files |= 1u << kGun[id - 5];
      }
      break;
    case 2:
    case 3:
    case 4:
    case 5:
      // These styles have one file each, whatever the weapons: style 2 gives file 23 and style 5
      // gives file 26, the last one that RequestStyleData walks.
      files |= 1u << (23 + status->style - 2);
      break;
    default:
      break;
  }
  return files;
}

void RequestStyleData(int type, const SPlayerStatus* status) {
  if (type != 0) return;
  const uint32_t files = PlanStyleData(type, status);
  // Files that the current style does not need are released in the same pass, so a change of style
  // swaps the set. The range 13 to 26 holds no file of kWeaponMotionFile, which uses 3 to 12 and
  // 27 to 31, so weapon motions are not released here.
  for (int file = 13; file <= 26; ++file) {
    if (files & (1u << file)) {
      // Dropped: a refused request leaves its record empty; the style actions read only loaded data.
      (void)gLoadCtrl.PlayerMotionReq(0, file, false);
    } else {
      gLoadCtrl.PlayerMotionRelease(0, file);
    }
  }
}

void SetDefaultAbilities(uint32_t* words) {
  // Abilities start with all bits set and the masks below only clear bits, so a character without
  // a case keeps them all. The character comes from the system data and not from a player, and the
  // array must hold PL_ABILITY_WORDS words.
  for (int i = 0; i < PL_ABILITY_WORDS; ++i) words[i] = 0xFFFFFFFFu;
  switch (gSystemData.GetU8(SYSTEM_DATA_CHARACTER)) {
    case 0: {
      static constexpr uint32_t kMasks[7] = {0xFFFF5E7F, 0xA7FFAF5F, 0xAF1FFFF3, 0xCB9FFFF9,
                                             0xFBFBFFFE, 0xFFFFEFFD, 0xFFE3FEFF};
      for (int i = 0; i < 7; ++i) words[i] &= kMasks[i];
      break;
    }
    case 3:
      words[0] &= 0xF4FFF9CF;
      words[1] &= 0xFFC7FE37;
      break;
    default:
      break;
  }
}
