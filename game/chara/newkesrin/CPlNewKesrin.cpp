/*
 * Sets a player character up from its stored equipment record and its loaded files, and takes it
 * down again. LoadEquipSet brings the record into range and fills the status; Init then binds the
 * character entries, the base model, the motion banks and the forms with their extra parts, and
 * resets the blade, ring and target state. Extra parts draw on two running counters, one for
 * models and one for cloth chains. A missing model, shadow or cloth item leaves its own part
 * unbound while set-up goes on. PruneShellRefs drops references to works that have ended.
 */
#include "game/chara/newkesrin/CPlNewKesrin.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "game/chara/newkesrin/CPlNewKesrinAttackData.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/GameServices.h"
#include "game/player/CPlayerParams.h"
#include "game/player/SPlayerClass.h"
#include "game/world/SAttackStatus.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"
#include "low/Vu0.h"

namespace {

constexpr const char* SOURCE = "game/CPlNewKesrin";

enum : int {
  kItemTextures = 0,
  kItemBaseModel = 1,
  kItemBaseShadow = 8,
  kItemCostumeModel = 12,
  kItemCostumeCloth = 13,
  kItemCostumeShadow = 14,
  kItemAccessoryBanks = 15,  // 15..20
  kItemAccessoryTable = 21,
};

// The room whose equipment plays on the wall surface, untransformed.
constexpr int kWallRoom = 403;
// The weapons he always carries.
constexpr int8_t kWeapons[PL_WEAPON_SLOTS] = {11, 12, 13, -1, -1};
// Form bones a form part's model may use.
constexpr int kPartBones = 24;

// Builds the object in memory supplied by the caller, which must hold at least the size given in
// gPlNewKesrinClass.
CPlayer* Construct(void* memory) { return new (memory) CPlNewKesrin(); }

CBone** BoneTable(CPlayer* player, int table) {
  auto* kesrin = dynamic_cast<CPlNewKesrin*>(player);
  if (kesrin == nullptr) return nullptr;
  // Table 0 is the form bones; any other number gives the costume bones.
  return table == 0 ? kesrin->mFormBones : kesrin->mCostumeBones;
}

void* FileItem(SLoadOne* file, int item, uint32_t* size) {
  *size = 0;
  void* data = file != nullptr ? file->GetChunk(item, size) : nullptr;
  // An empty item counts as missing, so callers need to test only the pointer.
  if (*size == 0) data = nullptr;
  return data;
}

// Loads the cloth sets of a text into the chains given; sets beyond the chains are reported and
// left out.
void LoadCloth(const char* text, CCnsChain* chains, int chainCount, CBone** bones, int boneCount) {
  if (text == nullptr) return;
  const int sets = CCnsChain::GetClothNum(text);
  KernelAssertMsg(sets <= chainCount, "false", "more cloth sets than chains: the rest are left out", SOURCE, __LINE__);
  for (int s = 0; s < std::min(sets, chainCount); ++s) chains[s].LoadParam(bones, boneCount, text, s);
}

}  // namespace

const SPlayerClass gPlNewKesrinClass = {sizeof(CPlNewKesrin), Construct, {74, 39}, BoneTable};

CPlNewKesrin::CPlNewKesrin() : CPlayer(3) {}

CPlNewKesrin::~CPlNewKesrin() = default;

void CPlNewKesrin::OnNotify(const SAttackStatus*, IActor*) { SetAction(eActNotify); }

// ---- Equipment ----

void CPlNewKesrin::LoadEquipSet(const SPlayerStatus* in) {
  // The stored record is checked first: levels 0..2, melee slot 0..1, gun slot 2..4, mode 0..2.
  SPlayerStatus status = *in;
  bool clean = true;
  // Values in range pass untouched; others move to the nearer bound and clear the flag, so a gun
  // slot of 7 becomes 4 and one report covers the whole record.
  const auto clamp = [&clean](int32_t* value, int32_t low, int32_t high) {
    if (*value >= low && *value <= high) return;
    *value = std::clamp(*value, low, high);
    clean = false;
  };
  for (int32_t& level : status.weaponLevel) clamp(&level, 0, 2);
  clamp(&status.meleeSlot, 0, 1);
  clamp(&status.gunSlot, 2, 4);
  // This field carries the weapon form: it becomes mWeaponFormPending below, and StoreEquipSet
  // writes it back.
  clamp(&status.reserved, 0, 2);
  clamp(&status.styleLevel, 0, 2);
  KernelAssertMsg(clean, "false", "equipment record out of range", SOURCE, __LINE__);

  // Has to come before ReadStatus, so that the room's values and not the stored ones reach the
  // player.
  if (GetRoomNo() == kWallRoom) {
    status.mode = 2;
    status.formKind = 0;
    status.transformed = 0;
  }
  // The weapons in the record are ignored. An empty slot, -1 in the table, is stored as 255
  // because the field is unsigned.
  for (int slot = 0; slot < PL_WEAPON_SLOTS; ++slot) status.weaponId[slot] = static_cast<uint8_t>(kWeapons[slot]);
  status.style = 2;
  ReadStatus(status);
  // Init branches on this flag, binding either the one costume form or the two weapon forms, so it
  // must be settled by then.
  mCostumeSpecial = status.costume == 3 || status.costume == 4 ? 1 : 0;
  UpdateStyleAbility();
  SetDamageParam(0);
  mDamageCalc.Init(&mStatusBlock.calc, &mDamageResult, this, 1);
  mDamage.Init(&mDamageParam, nullptr, &mDamageCalc, this, 0);
  mDamageResult.hp = status.hp;
  // The stored mode is in effect from the first frame (its idle motion too), not only from the
  // first action change.
  mWeaponFormPending = status.reserved;
  mWeaponForm = mWeaponFormPending;
}

void CPlNewKesrin::StoreEquipSet(SPlayerStatus* status) const {
  WriteStatus(status);
  // Runs after WriteStatus because it overrides two fields of the record just written.
  if (mPartnerFlag != 0 && mTransformedFlag == 0 && mMode != 1) {
    status->formKind = 0;
    status->transformed = 0;
  }
  status->reserved = mWeaponFormPending;
}

void CPlNewKesrin::UpdateStyleAbility() {
  uint32_t* w = mAbility;
  // In each pair the higher bit replaces the lower one: 0x30 in the first word becomes 0x20.
  if (w[0] & 0x20) w[0] &= ~0x10u;
  if (w[0] & 0x400) w[0] &= ~0x200u;
  if (w[0] & 0x1000000) w[0] &= ~0x800000u;
  if (w[0] & 0x8000000) w[0] &= ~0x4000000u;
  if (w[1] & 0x8) w[1] &= ~0x4u;
  if (w[1] & 0x80) w[1] &= ~0x40u;
  // This line must stay ahead of the next, which may clear the bit tested here. With 0x1C0000 set,
  // this leaves 0x180000 and the next leaves 0x100000; in reverse order 0x40000 would survive.
  if (w[1] & 0x80000) w[1] &= ~0x40000u;
  if (w[1] & 0x100000) w[1] &= ~0x80000u;
  LearnAbilities();
}

// ---- Set-up ----

void CPlNewKesrin::Init() {
  for (uint8_t& bound : mSubModelBound) bound = 0;
  for (SFormRecord& record : mFormRecord) record = SFormRecord{};

  // Entries 9, 10 and 11: the routines read up to entry 11's +0x240 and entry 9's +0x94, so
  // shorter entries refuse set-up.
  mDataBound = 0;
  static constexpr uint32_t kNeeded[kCharEntryNum] = {kEntry9Size, kEntry10Size, kEntry11Size};
  // On failure mDataBound stays 0 and nothing below is bound.
  if (!BindCharEntries(kNeeded, SOURCE)) return;
  const int type = GetCharType();
  mDataBound = 1;
  BindStatusParam();
  InitBaseModel();

  // Motion banks: the common ones of the main package, then files 3..9 of the type.
  for (SMotionBank& bank : mMotionBank) bank = SMotionBank{};
  for (int bank = 0; bank < 3; ++bank) {
    uint32_t size = 0;
    void* data = MainPackageItem(type, 2 + bank, &size);
    if (data != nullptr) mMotionBank[bank] = SMotionBank{data, size};
  }
  SetMotionData(0);
  InitCollision();
  SetMotionData(3);
  const auto motionFile = [type](int file) {
    // Each type has its own run of LD_MOTIONS_PER_PLAYER files, so the file number is an offset
    // into that run. A file without data yields an empty bank.
    SLoadOne* one = gLoadCtrl.GetLoadedOne(LD_KIND_MOTION, type * LD_MOTIONS_PER_PLAYER + file);
    return one != nullptr && one->data != nullptr ? SMotionBank{one->data, one->GetDataSize()} : SMotionBank{};
  };
  for (int bank = 3; bank <= 9; ++bank) mMotionBank[bank] = motionFile(bank);
  // These two banks use the same file as bank 3.
  mMotionBank[28] = mMotionBank[31] = motionFile(3);

  // Forms: the costume form alone, or the sword form (kind 0) and the fists form (kind 4).
  int nextSub = 1;
  // Extra models are numbered from 1, as slot 0 belongs to the costume model bound in
  // InitBaseModel; the form chains are a separate array and begin at 0.
  int nextChain = 0;
  uint32_t size = 0;
  const auto bindForm = [&](int formNo, int kind, int fileNo) -> SLoadOne* {
    SLoadOne* file = gLoadCtrl.GetLoadedOne(LD_KIND_FORM, type * LD_FORMS_PER_PLAYER + fileNo);
    // The weapon kind is recorded even when the file is absent. The file is also returned when its
    // model fails to bind, so its parts can still be tried.
    mFormWeaponKind[formNo] = kind;
    if (file == nullptr || file->data == nullptr) return nullptr;
    uint32_t texSize = 0;
    void* textures = FileItem(file, 0, &texSize);
    void* model = FileItem(file, 1, &size);
    if (model != nullptr && mForm[formNo].SetModel(model, textures, texSize)) SetMotionData(formNo);
    return file;
  };
  const auto formShadow = [&](SLoadOne* file, int formNo, int item) {
    if (!mForm[formNo].IsModelSet()) return;
    if (void* shadow = FileItem(file, item, &size)) mFormShadow[formNo].Setup(mForm[formNo].GetModel(), shadow);
  };
  // An extra part: the next free extra model with its shadow, and its cloth on the next chain.
  const auto bindPart = [&](SLoadOne* file, SFormRecord& record, int part, int modelItem, int shadowItem, int clothItem) {
    uint32_t texSize = 0;
    void* textures = FileItem(file, 0, &texSize);
    // The form bones are shared out 24 a part (the last part takes the rest).
    const int first = std::min(nextChain, 2) * kPartBones;
    // With both weapon files loaded, the two sword parts begin at bones 0 and 24 and the fists
    // part at 48.
    const int available = static_cast<int>(std::size(mFormBones)) - first;
    CBone** bones = &mFormBones[first];
    void* model = FileItem(file, modelItem, &size);
    if (model != nullptr && nextSub < kSubModels && mSubModel[nextSub].SetModel(model, textures, texSize)) {
      CDraw& draw = mSubModel[nextSub];
      // The joint count has to be checked before AttachMotion, which receives a bare pointer and
      // no length. A model that is too large is released and nextSub stays put, so the next part
      // can use the slot.
      if (!KernelAssertMsg(draw.GetModel()->GetJointNum() <= available, "false",
                           "form part model has more joints than its bones", SOURCE, __LINE__)) {
        draw.Release();
      } else {
        draw.AttachMotion(nullptr, bones);
        mSubModelBound[nextSub] = 1;
        record.subModel[part] = nextSub;
        if (void* shadow = FileItem(file, shadowItem, &size)) mSubShadow[nextSub].Setup(draw.GetModel(), shadow);
        ++nextSub;
      }
    }
    // The chain is taken even when the part's model was not bound, so later parts keep their place
    // in the bone table.
    if (nextChain >= 3) return;
    record.chain[part] = nextChain;
    record.chainMatrix[part] = nextChain;
    Vu0UnitMatrix(&mChainBase[nextChain]);
    LoadCloth(static_cast<const char*>(FileItem(file, clothItem, &size)), &mFormChain[nextChain], 1, bones,
              std::min(available, kPartBones));
    ++nextChain;
  };
  if (mCostumeSpecial != 0) {
    // Record and form numbers differ: record 2 describes form 1 here, while records 0 and 1
    // describe forms 1 and 2 in the other branch.
    SFormRecord& record = mFormRecord[2];
    record.firstBone = PL_FORM_BONES;
    if (SLoadOne* file = bindForm(1, 6, 2)) {
      if (const char* uv = static_cast<const char*>(FileItem(file, 6, &size)); uv != nullptr && mForm[1].IsModelSet()) {
        mUvAnim.Setup(mForm[1].GetModel(), uv);
      }
      formShadow(file, 1, 4);
      bindPart(file, record, 0, 2, 5, 3);
    }
  } else {
    SFormRecord& sword = mFormRecord[0];
    sword.firstBone = PL_FORM_BONES;
    if (SLoadOne* file = bindForm(1, 0, 0)) {
      formShadow(file, 1, 7);
      bindPart(file, sword, 0, 2, 8, 3);
      bindPart(file, sword, 1, 5, 10, 6);
      uint32_t texSize = 0;
      void* textures = FileItem(file, 0, &texSize);
      void* accessory = FileItem(file, 4, &size);
      // Unlike the parts above, the accessory takes no form bones and no cloth chain; it is
      // animated from its own six banks through the accessory table.
      if (accessory != nullptr && nextSub < kSubModels && mSubModel[nextSub].SetModel(accessory, textures, texSize)) {
        mSubModelBound[nextSub] = 1;
        sword.accessory = nextSub;
        if (void* shadow = FileItem(file, 9, &size)) mSubShadow[nextSub].Setup(mSubModel[nextSub].GetModel(), shadow);
        for (int i = 0; i < 6; ++i) {
          uint32_t bankSize = 0;
          void* bank = MainPackageItem(type, kItemAccessoryBanks + i, &bankSize);
          mAccessoryData[i] = bank != nullptr ? SMotionBank{bank, bankSize} : SMotionBank{};
        }
        uint32_t tableSize = 0;
        if (void* table = MainPackageItem(type, kItemAccessoryTable, &tableSize)) {
          CModel* models[1] = {mSubModel[nextSub].GetModel()};
          mAccessoryTbl.Init(table, tableSize, 0, 0, mAccessoryData, 6, &mSubModel[nextSub], models, 1, &mSpeed, nullptr);
        }
        ++nextSub;
      }
    }
    SFormRecord& fists = mFormRecord[1];
    // The first bone is the form number times PL_FORM_BONES: once for form 1, twice for form 2.
    fists.firstBone = 2 * PL_FORM_BONES;
    if (SLoadOne* file = bindForm(2, 4, 1)) {
      formShadow(file, 2, 4);
      bindPart(file, fists, 0, 2, 5, 3);
    }
  }

  mPartnerFlag = 0;
  mSplitPlayer.Clear();
  mStyleState = 0;
  uint32_t paramSize = 0;
  mpCharParam = PlayerParamBlock(type, &paramSize);
  mCharParamSize = paramSize;
  mpAttackData = NewKesrinAttackData();
  LearnAbilities();
  mLight.Reset();
  InitLookAt();

  mBladeReturn = 0;
  mBladeReturnTime = 0.0f;
  mBladeTarget.Clear();
  mBladeTargetLock = nullptr;
  for (int i = 0; i < 3; ++i) {
    mCharge[i] = 0;
    mChargeSe[i] = 0.0f;
  }
  mShotIndex = 0;
  mShotWait = 10.0f;
  mRingOn = 0;
  for (CWorkRef& blade : mRing) blade.Clear();
  mRingAngle = 0;
  mReleaseTime = 0.0f;
  mReleaseMode = 0;
  mRingCount = 0;
  mRingShot = 0;
  mResumeFlag = 0;
  mTargetSel = 0;
  // The value of PL021_NO_TARGET; 0 would name the first target entry.
  mTargetIndex = 255;
  for (int i = 0; i < 4; ++i) {
    mTarget[i] = nullptr;
    mTargetWork[i].Clear();
  }
  mFrameCount = 0;
}

void CPlNewKesrin::InitBaseModel() {
  const int type = GetCharType();
  uint32_t texSize = 0;
  uint32_t size = 0;
  void* textures = MainPackageItem(type, kItemTextures, &texSize);
  if (void* model = MainPackageItem(type, kItemBaseModel, &size)) mForm[0].SetModel(model, textures, texSize);
  if (mForm[0].IsModelSet()) {
    if (void* shadow = MainPackageItem(type, kItemBaseShadow, &size)) mFormShadow[0].Setup(mForm[0].GetModel(), shadow);
  }
  SetCostumeCapsules(mCapsuleShape, mCapsuleEntry);
  mCapsuleCount = kCapsules;
  void* costume = MainPackageItem(type, kItemCostumeModel, &size);
  // The costume model shares the texture item of the base model.
  if (costume != nullptr && mSubModel[0].SetModel(costume, textures, texSize)) {
    if (!KernelAssertMsg(mSubModel[0].GetModel()->GetJointNum() <= static_cast<int>(std::size(mCostumeBones)), "false",
                         "costume model has more joints than its bones", SOURCE, __LINE__)) {
      mSubModel[0].Release();
    } else {
      mSubModelBound[0] = 1;
      mSubModel[0].AttachMotion(nullptr, mCostumeBones);
    }
  }
  const char* cloth = static_cast<const char*>(MainPackageItem(type, kItemCostumeCloth, &size));
  if (mCostume == 1) {
    // Costume 1 overwrites the first of the capsules written above and lowers the count to 1, so
    // the others are left out of the collision set below.
    SetCostumeBackCapsule(mCapsuleShape[0], mCapsuleEntry[0]);
    mCapsuleCount = 1;
    LoadCloth(cloth, mCostumeChain, 1, mCostumeBones, 39);
  } else {
    // Both pointers are tested because a costume model that is missing or refused may leave the
    // table without bones.
    if (mCostumeBones[0] != nullptr && mCostumeBones[0]->mpWorld != nullptr) Vu0UnitMatrix(mCostumeBones[0]->mpWorld);
    LoadCloth(cloth, mCostumeChain, 2, mCostumeBones, 39);
  }
  // Must follow the branch above, which settles the capsule count and loads the chain.
  mCostumeChain[0].SetBoneCollision(mpBone, PL_FORM_BONES, &mCapsuleEntry[0][0], &mCapsuleShape[0][0], kCapsules,
                                    mCapsuleCount);
  if (mCostume != 1 && mSubModelBound[0] != 0) {
    if (void* shadow = MainPackageItem(type, kItemCostumeShadow, &size)) mSubShadow[0].Setup(mSubModel[0].GetModel(), shadow);
  }
}

void CPlNewKesrin::Release() {
  for (int i = 0; i < kSubModels; ++i) {
    // Clearing the flag below lets a second call pass over slots already released.
    if (mSubModelBound[i] == 0) continue;
    mSubModel[i].Release();
    mSubModelBound[i] = 0;
    mSubShadow[i].Release();
  }
  mUvAnim.Release();
  for (CDrawShadow& shadow : mFormShadow) shadow.Release();
  ReleaseDrawData();
}

void CPlNewKesrin::PruneShellRefs() {
  for (CWorkRef& blade : mRing) {
    // Only the reference is emptied: the other swords keep their ring positions, and mRingCount is
    // not changed.
    if (blade.Get() == nullptr) blade.Clear();
  }
  for (int i = 0; i < 4; ++i) {
    // The plain pointer in mTarget cannot tell that its work has gone, so it is nulled together
    // with the checked reference of the same index.
    if (mTargetWork[i].Get() == nullptr) {
      mTargetWork[i].Clear();
      mTarget[i] = nullptr;
    }
  }
  if (mBladeTarget.Get() == nullptr) mBladeTarget.Clear();
}
