/*
 * Sets up and tears down a player character's equipment, ability bits, motion banks, models,
 * shadows, cloth and second player. The weapon ids and style that LoadEquipSet leaves in the
 * player's fields decide what Init binds, so the record has to be loaded first. Init then builds
 * one form per melee slot, and InitFormParts draws extra models and matrix constraints from
 * counters shared by the forms, noting in mFormRecord which ones each weapon kind received.
 * Release undoes this in a fixed order: constraints come off the bones before the bones are given
 * back, and the bone tables are cleared last.
 */
#include "game/chara/tavre/CPlTavre.h"

#include <algorithm>
#include <new>

#include "game/chara/tavre/CPlTavreAttackData.h"
#include "game/core/CGameMediator.h"
#include "game/core/CGameW.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/GameServices.h"
#include "game/player/CLockOnTarget.h"
#include "game/player/CPlayerParams.h"
#include "game/player/CPlayerWeapon.h"
#include "game/player/SPlayerClass.h"
#include "game/world/SAttackStatus.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"
#include "low/Vu0.h"
#include "win32/WinDebugLog.h"

namespace {

constexpr const char* SOURCE = "game/CPlTavre";

// Items of the main data package.
enum : int {
  // Items 2 to 4 are missing from this list because Init reads them by number as motion banks 0 to
  // 2.
  kItemTextures = 0,
  kItemBaseModel = 1,
  kItemBaseShadow = 8,
  kItemCostumeModel = 12,
  kItemCostumeCloth = 13,
  kItemCostumeShadow = 14,
};

// What a form file holds by weapon kind: the form's shadow entry and, per part (main,
// alternative), its model, shadow and cloth entries (-1 none) and the form bones that the part's
// first bones follow.
struct SPartEntries {
  int8_t model;
  int8_t shadow;
  int8_t cloth;
  // The first -1 ends the list, so used entries must stand at the front. Entry k names the form
  // bone that carries the part's bone k.
  int8_t follow[3];
};
struct SFormParts {
  int8_t shadow;
  SPartEntries part[2];
};
constexpr SPartEntries kNoPart = {-1, -1, -1, {-1, -1, -1}};
// Model 2, shadow 5 and cloth 3 of the form file; part bones 0, 1 and 2 ride on form bones 3, 6
// and 10.
constexpr SPartEntries kOnePart = {2, 5, 3, {3, 6, 10}};
constexpr SFormParts kSwordParts = {6, {{4, 8, 5, {2, 14, -1}}, {2, 7, 3, {3, 2, -1}}}};
// Indexed by weapon kind, with 5 for the costume form, so the rows must keep this order. The
// 2Sword row has no part and gives the form a shadow only.
constexpr SFormParts kFormParts[6] = {
    kSwordParts,                                   // Sword
    {4, {kOnePart, kNoPart}},                      // Nunchaku
    {2, {kNoPart, kNoPart}},                       // 2Sword
    kSwordParts,                                   // Guitar
    {4, {kOnePart, kNoPart}},                      // Fight
    {4, {{2, 5, 3, {-1, -1, -1}}, kNoPart}},       // costume form
};
// Two melee slots of 36 bones fill the 72 entries of mFormBones; a form with two parts gives 18 to
// each.
constexpr int kFormBoneBlock = 36;

// The room whose equipment plays on the wall surface, untransformed.
constexpr int kWallRoom = 403;
constexpr uint32_t kStyleBufferBytes = 299008;

// The memory must hold at least the size stated in gPlTavreClass, since the object is constructed
// in place.
CPlayer* ConstructTavre(void* memory) { return new (memory) CPlTavre(); }

// Null for a player of another class (the weapons ask by character type).
CBone** TavreBoneTable(CPlayer* player, int table) {
  // Table 0 is the form bones and any other number the costume bones, matching the order of the
  // two sizes in gPlTavreClass.
  CPlTavre* tavre = dynamic_cast<CPlTavre*>(player);
  if (tavre == nullptr) return nullptr;
  return table == 0 ? tavre->mFormBones : tavre->mCostumeBones;
}

// Ids 10 to 14 are accepted here, although Init binds weapon motion files only for ids 0 to 9.
bool IsWeaponId(int id) { return (id >= 0 && id <= 14) || id == PL_WEAPON_EMPTY; }

}  // namespace

// The sizes 72 and 39 are the lengths of mFormBones and mCostumeBones and must change together
// with them.
const SPlayerClass gPlTavreClass = {sizeof(CPlTavre), ConstructTavre, {72, 39}, TavreBoneTable};

CPlTavre::CPlTavre() : CPlayer(0) {}

CPlTavre::~CPlTavre() = default;

void CPlTavre::OnNotify(const SAttackStatus*, IActor*) { SetAction(eActNotify); }

// ---- Equipment ----

void CPlTavre::LoadEquipSet(const SPlayerStatus* in) {
  // The stored record is checked first: ids, style and levels outside their ranges are clamped.
  SPlayerStatus status = *in;
  // Turns false on the first repair. The repairs are made on the local copy, so the caller's
  // record stays as it was.
  bool clean = true;
  for (int slot = 0; slot < PL_WEAPON_SLOTS; ++slot) {
    if (!IsWeaponId(status.weaponId[slot])) {
      status.weaponId[slot] = PL_WEAPON_EMPTY;
      clean = false;
    }
    // A level of 5 becomes 2 and a level of -1 becomes 0.
    if (status.weaponLevel[slot] < 0 || status.weaponLevel[slot] > 2) {
      status.weaponLevel[slot] = std::clamp(status.weaponLevel[slot], 0, 2);
      clean = false;
    }
  }
  if (status.style < 0 || status.style > 5) {
    status.style = std::clamp(status.style, 0, 5);
    clean = false;
  }
  if (status.styleLevel < 0 || status.styleLevel > 2) {
    status.styleLevel = std::clamp(status.styleLevel, 0, 2);
    clean = false;
  }
  // Reports the repair only after it is complete; the result is ignored, so loading goes on with
  // the corrected copy.
  KernelAssertMsg(clean, "false", "equipment record out of range", SOURCE, __LINE__);

  if (GetRoomNo() == kWallRoom) {
    status.mode = 2;
    status.formKind = 0;
    status.transformed = 0;
  }
  // The record into the player's fields, both ability copies among them.
  ReadStatus(status);
  // Needs the style, level and ability words that ReadStatus has just stored.
  UpdateStyleAbility();
  SetDamageParam(0);
  mDamageCalc.Init(&mStatusBlock.calc, &mDamageResult, this, 1);
  mDamage.Init(&mDamageParam, nullptr, &mDamageCalc, this, 0);
  // Written after both Init calls, so the record's vitality stands whatever they put into the
  // result block.
  mDamageResult.hp = status.hp;
}

void CPlTavre::StoreEquipSet(SPlayerStatus* status) const { StoreEquipSetOf(this, status); }

void CPlTavre::StoreEquipSetOf(const CPlayer* player, SPlayerStatus* status) {
  player->WriteStatus(status);
  // With a partner present, an untransformed player outside mode 1 is stored without a form. This
  // edits the output record only; the player keeps its own fields.
  if (player->mPartnerFlag != 0 && player->mTransformedFlag == 0 && player->mMode != 1) {
    status->formKind = 0;
    status->transformed = 0;
  }
}

void CPlTavre::UpdateStyleAbility() {
  uint32_t* w = mAbility;
  // In each of these tests the higher bit replaces the lower ones. For example, 0x0C000000 in word
  // 1 ends as 0x08000000, and if 0x10000000 is set as well, only that one of the three remains.
  if (w[0] & 0x100) w[0] &= ~0x80u;
  if (w[1] & 0x80) w[1] &= ~0x40u;
  if (w[1] & 0x10000000) w[1] &= ~0x0C000000u;
  if (w[1] & 0x08000000) w[1] &= ~0x04000000u;
  if (w[2] & 0x800000) w[2] &= ~0x400000u;
  if (w[3] & 0x400000) w[3] &= ~0x200000u;
  if (w[3] & 0x4000000) w[3] &= ~0x2000000u;

  // The level matters only to styles 0 and 1, so styles 2 to 5 pass with any level. An unknown
  // combination is granted nothing, but the learned attacks are still rebuilt from the words.
  const bool known = mStyle >= 0 && mStyle <= 5 && (mStyle > 1 || (mStyleLevel >= 0 && mStyleLevel <= 2));
  if (KernelAssert(known, "false", SOURCE, __LINE__)) GrantStyleAbility();
  TavreLearnedAttacks(mAbility, mLearned);
}

void CPlTavre::GrantStyleAbility() {
  uint32_t* w = mAbility;
  // Level 2 receives the level 1 bits as well as its own. Level 0 and the other styles add
  // nothing, and no bit is cleared here.
  if (mStyle == 0 && mStyleLevel >= 1) {
    w[0] |= 0x8000;
    w[1] |= 0x1000;
    w[3] |= 0x30000000;
    w[2] |= 0x10000004;
    if (mStyleLevel == 2) {
      w[6] |= 0x100;
      w[1] |= 0x4000;
      w[4] |= 0x1;
      w[2] |= 0x40000008;
    }
  } else if (mStyle == 1 && mStyleLevel >= 1) {
    w[4] |= 0x4000000;
    w[5] |= 0x1000;
    if (mStyleLevel == 2) {
      w[4] |= 0x40000;
      w[5] |= 0x2;
    }
  }
}

bool CPlTavre::IsSplitIdle() const {
  // Outside style 5 there is no copy to wait for. In style 5 the copy itself always answers false,
  // and the main player answers true only while its style state is 0.
  if (mStyle != 5) return true;
  return !IsSplitPlayer() && mStyleState == 0;
}

// ---- Set-up ----

void CPlTavre::Init() {
  for (uint8_t& bound : mSubModelBound) bound = 0;
  // A fresh record holds 255 for its models and chains, which means none; a kind that gets no part
  // keeps that.
  for (SFormRecord& record : mFormRecord) record = SFormRecord{};
  // InitBaseModel fills the capsules too, but it is skipped for the split copy, whose form chains
  // still need them.
  InitCapsules();

  // Entries 9, 10 and 11; the routines read up to their last float, so shorter ones refuse set-up.
  mDataBound = 0;
  static constexpr uint32_t kNeeded[kCharEntryNum] = {kEntry9Size, kEntry10Size, kEntry11Size};
  // A refusal leaves mDataBound at 0 and ends set-up before any model, bank or form is bound.
  if (!BindCharEntries(kNeeded, SOURCE)) return;
  mDataBound = 1;
  BindStatusParam();

  if (!IsSplitPlayer()) InitBaseModel();

  // Motion banks: the common banks, the weapons' and the style's.
  for (SMotionBank& bank : mMotionBank) bank = SMotionBank{};
  const int type = GetCharType();
  // A file that is not loaded leaves its bank empty, as cleared above, rather than stopping
  // set-up.
  const auto bindFile = [this, type](int bank, int file) {
    SLoadOne* one = gLoadCtrl.GetLoadedOne(LD_KIND_MOTION, type * LD_MOTIONS_PER_PLAYER + file);
    if (one != nullptr && one->data != nullptr) mMotionBank[bank] = SMotionBank{one->data, one->GetDataSize()};
  };
  for (int bank = 0; bank < 3; ++bank) {
    uint32_t size = 0;
    void* data = MainPackageItem(type, 2 + bank, &size);
    if (data != nullptr) mMotionBank[bank] = SMotionBank{data, size};
  }
  if (!IsSplitPlayer()) SetMotionData(0);
  InitCollision();
  if (!IsSplitPlayer()) SetMotionData(3);
  for (int slot = 0; slot < PL_WEAPON_SLOTS; ++slot) {
    const int w = mWeaponId[slot];
    // Weapons 0 to 9 take banks 3 to 12, and bank and file share the same number. The style banks
    // follow without overlap: 13 to 17 for melee weapons, 18 to 22 for guns, 23 to 26 for styles 2
    // to 5.
    if (w >= 0 && w < 10) bindFile(w + 3, 3 + w);
  }
  switch (mStyle) {
    case 0:
      for (int slot = 0; slot < PL_MELEE_SLOTS; ++slot) {
        const int w = mWeaponId[slot];
        if (w >= 0 && w <= 4) bindFile(13 + w, 13 + w);
      }
      break;
    case 1:
      for (int slot = PL_MELEE_SLOTS; slot < PL_WEAPON_SLOTS; ++slot) {
        const int w = mWeaponId[slot];
        if (w >= 5 && w <= 9) bindFile(18 + (w - 5), 18 + (w - 5));
      }
      break;
    case 2:
    case 3:
    case 4:
    case 5:
      bindFile(21 + mStyle, 21 + mStyle);
      break;
    default:
      // Style 6 is accepted without a style bank; any other value arriving here raises the
      // assertion, and set-up continues.
      KernelAssert(mStyle == 6, "false", SOURCE, __LINE__);
      break;
  }

  // Forms: one per melee slot (one only for the split copy or the costume form).
  const int forms = IsSplitPlayer() || mCostumeSpecial != 0 ? 1 : 2;
  // Extra model 0 belongs to the costume, so parts count from 1. Two forms with two parts each use
  // 1 to 4, the last of the five.
  int nextSubModel = 1;
  int nextCns = 0;
  // Must come before the loop, which refills the constraint records that bones may still point to
  // from an earlier set-up.
  DetachFormParts();
  for (int f = 0; f < forms; ++f) {
    const int w = mWeaponId[f];
    const int kind = mCostumeSpecial != 0 ? 5 : w;
    // An empty or unsuitable melee slot gets no form; the other slot is still handled.
    if (kind < 0 || kind > 5) continue;
    // Form 0 is the base model, so melee slot f uses form f + 1.
    const int formNo = f + 1;
    SLoadOne* file = gLoadCtrl.GetLoadedOne(LD_KIND_FORM, type * LD_FORMS_PER_PLAYER + kind);
    mFormWeaponKind[formNo] = kind;
    // Stored even when the file is not loaded. Records go by weapon kind, so two slots with the
    // same kind would share one and the later slot's values would stand.
    mFormRecord[kind].firstBone = static_cast<uint8_t>(formNo * PL_FORM_BONES);
    if (file == nullptr || file->data == nullptr) continue;
    uint32_t texSize = 0;
    uint32_t modelSize = 0;
    void* textures = file->GetChunk(0, &texSize);
    void* model = file->GetChunk(1, &modelSize);
    if (model != nullptr && mForm[formNo].SetModel(model, textures, texSize)) SetMotionData(formNo);
    InitFormParts(f, kind, file, &nextSubModel, &nextCns);
  }

  // Split copy or the style buffer.
  CGameMediator* mediator = GetGameMediator();
  const bool creditsRoom = mediator != nullptr && mediator->mStaffRollRoom != 0;
  if (mMode != 3 && !creditsRoom) {
    // The copy runs this same routine but fails this test, so it never creates a copy of its own.
    if (mStyle == 5 && !IsSplitPlayer()) {
      mKeyBuffer.Start(PL_KEY_BUFFER_FRAMES);
      CPlayer* split = CPlayer::Create(0, 1, 1);
      mSplitPlayer = split;
      KernelAssert(split != nullptr, "mpSplitPlayer", SOURCE, __LINE__);
      if (mediator != nullptr) mediator->mpPlayer[1] = split;
      if (split != nullptr) {
        CLockOnTarget::ResetList(1);
        SPlayerStatus status{};
        if (mediator != nullptr && mediator->mpGameW != nullptr) MakeEquipSet(&status, mediator->mpGameW->mEquip);
        split->Setup(&status);
        split->SetDrawMode(0);
      }
    } else if (mStyle == 5) {
      // 5 is binary 101: lists 0 and 2 stay on and list 1 is off.
      mCollision.mListMask = 5;  // the copy has no defence volumes
    } else {
      void* memory = MemAlloc(&mSplitHeap, kStyleBufferBytes, -2);
      KernelAssert(memory != nullptr, "pAdrs", SOURCE, __LINE__);
    }
  }

  // The movement, jump and air tables of this type.
  uint32_t paramSize = 0;
  mpCharParam = PlayerParamBlock(type, &paramSize);
  mCharParamSize = paramSize;
  mpAttackData = TavreAttackData();
  TavreLearnedAttacks(mAbility, mLearned);
  mLight.Reset();
  InitLookAt();

  mGunShotCount = mGunStyleShotCount = mShotGunShotCount = mShotGunSpinCount = 0;
  mGunStale = mGunStyleStale = mShotGunStale = 0;
  mSwordCharge = mGunCharge = mShotGunCharge = mLockStage = 0;
  mLockStyle = mLockFullShown = mGunBurst = mShotGunBurst = mRecallSeRequest = 0;
  mRecallWait = mGunIdle = mShotGunIdle = mGunStyleIdle = 0.0f;
  mOrbState = 0;
  mHoldWindow = SHoldWindow{};

  // The split copy has no base model. On the main player, weapon 4 in any slot swaps base parts 3
  // and 6 for parts 4 and 5; both branches set all four, so an earlier choice leaves no trace.
  if (!IsSplitPlayer()) {
    bool fight = false;
    for (int8_t id : mWeaponId) fight = fight || id == 4;
    CDraw& base = mForm[0];
    if (fight) {
      base.HidePart(3);
      base.HidePart(6);
      base.ShowPart(4);
      base.ShowPart(5);
    } else {
      base.ShowPart(3);
      base.ShowPart(6);
      base.HidePart(4);
      base.HidePart(5);
    }
  }
}

void CPlTavre::InitFormParts(int f, int kind, SLoadOne* file, int* nextSubModel, int* nextCns) {
  const int formNo = f + 1;
  const SFormParts& spec = kFormParts[kind];
  uint32_t size = 0;
  uint32_t texSize = 0;
  const void* textures = file->GetChunk(0, &texSize);
  // The shadow is built on the form's model, so it is skipped when that model could not be set.
  if (HasShadow() && mForm[formNo].IsModelSet()) {
    if (void* shadow = file->GetChunk(spec.shadow, &size)) mFormShadow[formNo].Setup(mForm[formNo].GetModel(), shadow);
  }
  const int parts = spec.part[1].model >= 0 ? 2 : spec.part[0].model >= 0 ? 1 : 0;
  if (parts == 0) return;
  // The form's 36 bones are shared out evenly among its parts.
  const int block = kFormBoneBlock / parts;
  SFormRecord& record = mFormRecord[kind];
  for (int c = 0; c < parts; ++c) {
    const SPartEntries& part = spec.part[c];
    // For slot 1 and the second of two parts this is 1 * 36 + 1 * 18 = 54, so the part owns
    // entries 54 to 71, the end of the table.
    CBone** bones = &mFormBones[f * kFormBoneBlock + c * block];
    void* partModel = file->GetChunk(part.model, &size);
    if (partModel != nullptr && *nextSubModel < kSubModels) {
      const int sub = *nextSubModel;
      CDraw& draw = mSubModel[sub];
      if (draw.SetModel(partModel, textures, texSize)) {
        // More joints than the block would run into the bones of the next part. The model is
        // released and the counter is not advanced, so the next part can use the same place.
        if (!KernelAssertMsg(draw.GetModel()->GetJointNum() <= block, "false", "form part model has more joints than its bones",
                             SOURCE, __LINE__)) {
          draw.Release();
        } else {
          draw.AttachMotion(nullptr, bones);
          mSubModelBound[sub] = 1;
          record.subModel[c] = static_cast<uint8_t>(sub);
          ++*nextSubModel;
          if (HasShadow()) {
            if (void* shadow = file->GetChunk(part.shadow, &size)) mSubShadow[sub].Setup(draw.GetModel(), shadow);
          }
          // The part's first bones ride on bones of the form.
          for (int k = 0; k < 3 && part.follow[k] >= 0; ++k) {
            const CBone* formBone = mpBone[formNo * PL_FORM_BONES + part.follow[k]];
            CBone* partBone = bones[k];
            // Skips this one bone without using up a constraint; the part's other bones are still
            // tried.
            if (formBone == nullptr || formBone->mpWorld == nullptr || partBone == nullptr || *nextCns >= kFormCns) continue;
            CCnsMatrix& cns = mFormCns[(*nextCns)++];
            cns.Init();
            cns.mMode = CNS_MATRIX_EXTERNAL;
            // Points at the form bone's live world matrix instead of copying it, so the part
            // follows the form's motion. The pointer is valid only as long as the form's bones
            // are.
            cns.mpMatrix = formBone->mpWorld;
            // With a unit offset the part bone sits exactly on the form bone.
            Vu0UnitMatrix(&cns.mOffset);
            partBone->mpConstraint = &cns;
          }
        }
      }
    }
    const char* text = static_cast<const char*>(file->GetChunk(part.cloth, &size));
    if (text == nullptr) continue;
    // Slot 0 uses chains 0 and 1, slot 1 uses chains 2 and 3, which fills the four of mFormChain.
    const int chainIndex = f * 2 + c;
    record.chain[c] = static_cast<uint8_t>(chainIndex);
    record.chainMatrix[c] = static_cast<uint8_t>(chainIndex);
    // One chain per part: a second cloth set has no chain to go to.
    const int sets = CCnsChain::GetClothNum(text);
    KernelAssert(sets <= 1, "false", SOURCE, __LINE__);
    // The count comes from the main part alone and is held to 0 or 1; the second part leaves it as
    // it is.
    if (c == 0) record.clothCount = static_cast<uint8_t>(std::clamp(sets, 0, 1));
    if (sets >= 1) mFormChain[chainIndex].LoadParam(bones, block, text, 0);
    // The main chain of the Sword and the Guitar is pushed out of the six capsules, on the form's
    // own bones.
    if (c == 0 && (kind == 0 || kind == 3)) {
      mFormChain[chainIndex].SetBoneCollision(&mpBone[formNo * PL_FORM_BONES], PL_FORM_BONES, &mCapsuleEntry[0][0],
                                              &mFormCapsuleShape[0][0], kCapsules, kCapsules);
    }
  }
}

void CPlTavre::DetachFormParts() {
  for (CBone* bone : mFormBones) {
    if (bone == nullptr) continue;
    for (CCnsMatrix& cns : mFormCns) {
      // Only constraints from this object's own array are removed; a bone constrained by something
      // else keeps its constraint.
      if (bone->mpConstraint == &cns) bone->mpConstraint = nullptr;
    }
  }
}

void CPlTavre::InitCapsules() {
  SetCostumeCapsules(mCapsuleShape, mCapsuleEntry);
  // The forms keep a separate set of shapes because costumes 1 and 4 overwrite record 0 of the
  // costume's set below.
  for (int n = 0; n < kCapsules; ++n) WriteCostumeCapsule(mFormCapsuleShape[n], kCostumeCapsules[n]);
  mCapsuleCount = kCapsules;
  if (mCostume == 1 || mCostume == 4) {
    SetCostumeBackCapsule(mCapsuleShape[0], mCapsuleEntry[0]);
    mCapsuleCount = 1;
  }
}

void CPlTavre::InitBaseModel() {
  const int type = GetCharType();
  uint32_t texSize = 0;
  uint32_t size = 0;
  void* textures = MainPackageItem(type, kItemTextures, &texSize);
  void* model = MainPackageItem(type, kItemBaseModel, &size);
  if (model != nullptr) mForm[0].SetModel(model, textures, texSize);
  if (HasShadow()) {
    if (void* shadow = MainPackageItem(type, kItemBaseShadow, &size)) mFormShadow[0].Setup(mForm[0].GetModel(), shadow);
  }
  void* costume = MainPackageItem(type, kItemCostumeModel, &size);
  if (costume != nullptr && mSubModel[0].SetModel(costume, textures, texSize)) {
    mSubModelBound[0] = 1;
    mSubModel[0].AttachMotion(&mMotionBank[0], mCostumeBones);
  }
  InitCapsules();
  const bool plainCoat = mCostume != 1 && mCostume != 4;
  if (plainCoat && mCostumeBones[0] != nullptr && mCostumeBones[0]->mpWorld != nullptr) {
    // Gives the coat's root bone a defined world matrix to start from.
    Vu0UnitMatrix(mCostumeBones[0]->mpWorld);
  }
  const char* cloth = static_cast<const char*>(MainPackageItem(type, kItemCostumeCloth, &size));
  if (cloth != nullptr) {
    const int sets = CCnsChain::GetClothNum(cloth);
    KernelAssert(sets <= 1, "false", SOURCE, __LINE__);
    for (int s = 0; s < sets; ++s) mCostumeChain.LoadParam(mCostumeBones, 39, cloth, s);
  }
  // The count is 6, or 1 for costumes 1 and 4, so the chain is tested only against the records
  // meant for this costume.
  mCostumeChain.SetBoneCollision(mpBone, PL_FORM_BONES, &mCapsuleEntry[0][0], &mCapsuleShape[0][0], kCapsules,
                                 mCapsuleCount);
  const bool plainCostume = mCostume != 1 && mCostume != 4;
  // Costumes 1, 4, 5 and 7 get no costume shadow. The bound flag is tested because the shadow is
  // built on the costume's model.
  if (plainCostume && mCostume != 5 && mCostume != 7 && HasShadow() && mSubModelBound[0] != 0) {
    if (void* shadow = MainPackageItem(type, kItemCostumeShadow, &size)) mSubShadow[0].Setup(mSubModel[0].GetModel(), shadow);
  }
}

void CPlTavre::Release() {
  for (int i = 0; i < kSubModels; ++i) {
    // The flag is cleared after each release, so a second call passes over models already given
    // back.
    if (mSubModelBound[i] == 0) continue;
    mSubModel[i].Release();
    mSubModelBound[i] = 0;
    if (HasShadow()) mSubShadow[i].Release();
  }
  for (CDrawShadow& shadow : mFormShadow) shadow.Release();
  // Has to run while mFormBones still points to the bones, before ReleaseDrawData gives them back
  // and the tables are cleared.
  DetachFormParts();
  mKeyBuffer.Stop();
  mSplitHeap.Release();
  if (!mSplitPlayer.IsEmpty()) {
    // A copy that already went and was freed is not asked again.
    if (CPlayer* split = mSplitPlayer.GetLinked()) split->Destroy();
    mSplitPlayer.Clear();
    // Clears the shared slot too, so that nobody reaches the second player through the mediator
    // after it has gone.
    if (CGameMediator* mediator = GetGameMediator()) mediator->mpPlayer[1] = nullptr;
  }
  ReleaseDrawData();
  // The form and costume tables point into the bones just given back.
  for (CBone*& bone : mFormBones) bone = nullptr;
  for (CBone*& bone : mCostumeBones) bone = nullptr;
}

// Does nothing without a main player. The partner takes the place a split copy would have, so the
// main player's Release removes it in the same way.
void CPlTavre::StartPartner() {
  CGameMediator* mediator = GetGameMediator();
  CPlayer* main = mediator != nullptr ? mediator->mpPlayer[PL_MAIN] : nullptr;
  if (main == nullptr) return;
  const bool started = main->mKeyBuffer.Start(PL_KEY_BUFFER_FRAMES);
  CPlayer* partner = CPlayer::Create(1, 1, 1);
  main->mSplitPlayer = partner;
  mediator->mpPlayer[1] = partner;
  // On failure both player slots already hold null, and neither the partner flags nor the style
  // state have been touched.
  if (!KernelAssert(partner != nullptr, "pPl->mpSplitPlayer", SOURCE, __LINE__)) return;
  CLockOnTarget::ResetList(1);
  SPlayerStatus status{};
  if (mediator->mpGameW != nullptr) MakeEquipSet(&status, mediator->mpGameW->mEquip);
  partner->Setup(&status);
  partner->mPartnerFlag = 1;
  // With the flag on both players, StoreEquipSetOf drops the form from either one's record while
  // it is untransformed and outside mode 1.
  main->mPartnerFlag = 1;
  // A state other than 0 also makes IsSplitIdle answer false for a main player in style 5.
  main->mStyleState = 3;
  // Only a started buffer is cleared.
  if (!KernelAssert(started && main->mKeyBuffer.IsStarted(), "mIsStarted == true", "high/CKeyBuffer", __LINE__)) return;
  main->mKeyBuffer.Clear();
}
