#include "game/chara/kesrin/CPlKesrin.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "game/chara/kesrin/CPlKesrinAttackData.h"
#include "game/core/CAppli.h"
#include "game/core/CGameMediator.h"
#include "game/core/CLoadCtrl.h"
#include "game/effect/CEfcShadow.h"
#include "game/effect/Efc.h"
#include "game/player/CPlayerParams.h"
#include "game/player/SPlayerClass.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"
#include "low/Vu0.h"

namespace {

constexpr const char* SOURCE = "game/CPlKesrin";

enum : int {
  kItemTextures = 0,
  kItemBaseModel = 1,
  kItemCostumeModel = 12,
  kItemCostumeCloth = 13,
};

constexpr uint8_t kOwnSword = 14;
constexpr uint8_t kFists = 4;

// The rival look of a material's palette: its two colours (0xBBGGRR), then their alpha bytes.
struct SMaterialLook {
  uint32_t colorA;
  uint32_t colorB;
  uint8_t alphaA;
  uint8_t alphaB;
};
constexpr SMaterialLook kRivalLook = {0, 0x0032328C, 200, 40};

// Only a model bound with the texture flag has the palettes this tints.
void ApplyLook(CDraw& draw, int material) {
  if (draw.IsModelSet() == 0) return;
  draw.SetMaterialColorA(material, kRivalLook.colorA);
  draw.SetMaterialColorB(material, kRivalLook.colorB);
  draw.SetMaterialAlphaA(material, kRivalLook.alphaA);
  draw.SetMaterialAlphaB(material, kRivalLook.alphaB);
}

// The form bones: 37 per melee slot, shared out among the form's parts.
constexpr int kFormBoneBlock = 37;
constexpr int kSwordPartBones = 12;

CPlayer* ConstructKesrin(void* memory) { return new (memory) CPlKesrin(); }

CBone** KesrinBoneTable(CPlayer* player, int table) {
  CPlKesrin* kesrin = dynamic_cast<CPlKesrin*>(player);
  if (kesrin == nullptr) return nullptr;
  return table == 0 ? kesrin->mFormBones : kesrin->mCostumeBones;
}

}  // namespace

const SPlayerClass gPlKesrinClass = {sizeof(CPlKesrin), ConstructKesrin, {74, 39}, KesrinBoneTable};

CPlKesrin::CPlKesrin() : CPlayer(1) {}

CPlKesrin::~CPlKesrin() = default;

int CPlKesrin::WeaponBank(int weaponId) {
  static constexpr uint8_t kBank[15] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 27, 28, 29, 30, 31};
  return weaponId >= 0 && weaponId < 15 ? kBank[weaponId] : -1;
}

bool CPlKesrin::FirstPlayerIsNewKesrin() {
  CGameMediator* mediator = GetGameMediator();
  const CPlayer* first = mediator != nullptr ? mediator->mpPlayer[PL_MAIN] : nullptr;
  return first != nullptr && first->GetCharType() == 3;
}

// ---- Equipment ----

void CPlKesrin::LoadEquipSet(const SPlayerStatus* in) {
  SPlayerStatus status = *in;
  // The slots and the play mode come from the stored record: out of range, clamped and reported.
  bool clean = true;
  const auto clampField = [&clean](int32_t* value, int32_t low, int32_t high) {
    if (*value >= low && *value <= high) return;
    *value = std::clamp(*value, low, high);
    clean = false;
  };
  clampField(&status.meleeSlot, 0, PL_MELEE_SLOTS - 1);
  clampField(&status.gunSlot, PL_MELEE_SLOTS, PL_WEAPON_SLOTS - 1);
  clampField(&status.mode, 0, 2);
  KernelAssertMsg(clean, "false", "equipment record out of range", SOURCE, __LINE__);

  const float vitality = status.hp;
  // The current weapon id is his own, not the record's.
  status.weaponInHand = static_cast<uint8_t>(mWeaponIdInHand);
  ReadStatus(status);
  // His own fixed loadout at level 0.
  for (int slot = 0; slot < PL_WEAPON_SLOTS; ++slot) {
    mWeaponId[slot] = slot == 0 ? static_cast<int8_t>(kOwnSword) : -1;
    mWeaponLevel[slot] = 0;
  }
  // The partner takes slots 0 and 2; so does a main player whose record names a melee slot his
  // loadout leaves empty (his sword is in slot 0, and every attack needs it in hand).
  if (IsSplitPlayer()) {
    mMeleeSlot = 0;
    mGunSlot = 2;
  } else if (mWeaponId[mMeleeSlot] < 0) {
    mMeleeSlot = 0;
  }
  mStyle = 2;
  mCostume = 0;
  mCostumeSpecial = 0;
  mStyleLevel = 0;
  mStyleExp = 0.0f;
  // Every ability is his; the record's own words stay in the second copy.
  for (uint32_t& word : mAbility) word = 0xFFFFFFFFu;
  SetDamageParam(0);
  mDamageCalc.Init(&mStatusBlock.calc, &mDamageResult, this, 1);
  mDamage.Init(&mDamageParam, nullptr, &mDamageCalc, this, 0);
  mDamageResult.hp = vitality;
}

void CPlKesrin::StoreEquipSet(SPlayerStatus* status) const {
  // Weapon ids, levels, costume and weapon mode stay as the record holds them.
  status->formKind = mFormKind;
  status->transformed = mTransformedFlag;
  status->mode = mMode;
  status->costumeExtra = mCostumeExtra;
  status->hpMax = mStatusBlock.calc.hp;
  status->hp = mDamageResult.hp;
  status->dtGauge = mDtGauge;
  status->dtGaugeMax = mDtGaugeMax;
  status->meleeSlot = mMeleeSlot;
  status->gunSlot = mGunSlot;
  status->weaponInHand = static_cast<uint8_t>(mWeaponIdInHand);
  status->style = mStyle;
  status->styleLevel = mStyleLevel;
  status->styleExp = mStyleExp;
  for (int i = 0; i < PL_ABILITY_WORDS; ++i) status->ability[i] = mAbility[i];
  status->styleSum = mStylishCount.mSum;
  status->styleWeight = mStylishCount.mWeight;
  status->guardGauge = mGuardGauge;
}

// ---- Set-up ----

void CPlKesrin::Init() {
  for (uint8_t& bound : mSubModelBound) bound = 0;
  mSwordForm = SFormRecord{};
  mFistForm = SFormRecord{};

  // Entries 9, 10 and 11; the attacks read entry 11 up to its last float, so a shorter one
  // refuses set-up.
  mDataBound = 0;
  // Entries 9 and 10 bind as they are.
  static constexpr uint32_t kNeeded[kCharEntryNum] = {0, 0, kEntry11Size};
  if (!BindCharEntries(kNeeded, SOURCE, "character data entry 11 missing or short")) return;
  const int type = GetCharType();
  mDataBound = 1;
  BindStatusParam();

  // The base model: parts 5 and 6 shown, 7 to 12 hidden.
  const bool rivalLook = FirstPlayerIsNewKesrin();
  uint32_t texSize = 0;
  uint32_t size = 0;
  void* textures = MainPackageItem(type, kItemTextures, &texSize);
  if (void* model = MainPackageItem(type, kItemBaseModel, &size)) {
    // The rival look tints palettes of the model's own, which only the texture flag gives it.
    mForm[0].SetTexFlag(rivalLook ? 1 : 0);
    if (mForm[0].SetModel(model, textures, texSize)) {
      mForm[0].ShowPart(5);
      mForm[0].ShowPart(6);
      for (int part = 7; part <= 12; ++part) mForm[0].HidePart(part);
    }
  }

  // The costume model with its cloth, pushed out of the six capsules.
  SetCostumeCapsules(mCapsuleShape, mCapsuleEntry);
  if (void* costume = MainPackageItem(type, kItemCostumeModel, &size)) {
    mSubModel[0].SetTexFlag(rivalLook ? 1 : 0);
    if (mSubModel[0].SetModel(costume, textures, texSize)) {
      // Its bones are the costume block: a model with more joints would bind past it.
      if (!KernelAssertMsg(mSubModel[0].GetModel()->GetJointNum() <= static_cast<int>(std::size(mCostumeBones)), "false",
                           "costume model has more joints than its bones", SOURCE, __LINE__)) {
        mSubModel[0].Release();
      } else {
        mSubModelBound[0] = 1;
        mSubModel[0].AttachMotion(nullptr, mCostumeBones);
        if (mCostumeBones[0] != nullptr && mCostumeBones[0]->mpWorld != nullptr) Vu0UnitMatrix(mCostumeBones[0]->mpWorld);
      }
    }
  }
  // The cloth needs the costume's bones.
  if (mSubModelBound[0] != 0) LoadCostumeCloth(static_cast<const char*>(MainPackageItem(type, kItemCostumeCloth, &size)));

  // Motion banks: the common three, then the weapons'.
  for (SMotionBank& bank : mMotionBank) bank = SMotionBank{};
  for (int bank = 0; bank < 3; ++bank) {
    if (void* data = MainPackageItem(type, 2 + bank, &size)) mMotionBank[bank] = SMotionBank{data, size};
  }
  SetMotionData(0);
  InitCollision();
  SetMotionData(3);
  for (int slot = 0; slot < PL_WEAPON_SLOTS; ++slot) {
    const int bank = WeaponBank(mWeaponId[slot]);
    if (bank < 0) continue;
    SLoadOne* one = gLoadCtrl.GetLoadedOne(LD_KIND_MOTION, type * LD_MOTIONS_PER_PLAYER + bank);
    if (one != nullptr && one->data != nullptr) mMotionBank[bank] = SMotionBank{one->data, one->GetDataSize()};
  }

  // Forms: one per melee slot holding the sword or the fists.
  int nextSubModel = 1;
  for (int f = 0; f < PL_MELEE_SLOTS; ++f) {
    const int w = mWeaponId[f];
    const int kind = w == kOwnSword ? 0 : w == kFists ? 4 : -1;
    if (kind < 0) continue;
    const int formNo = f + 1;
    SLoadOne* file = gLoadCtrl.GetLoadedOne(LD_KIND_FORM, type * LD_FORMS_PER_PLAYER + (kind == 0 ? 0 : 1));
    mFormWeaponKind[formNo] = kind;
    if (file == nullptr || file->data == nullptr) continue;
    InitForm(formNo, kind, file, &nextSubModel);
  }

  // His blob shadow follows him as his follower work, which ends with him.
  if (mShadow.IsEmpty()) mShadow = EfcShadowCreate(0, this, 2.5f);

  SetRivalLook();
  mPartnerFlag = 0;
  mSplitPlayer.Clear();
  mStyleState = 0;
  uint32_t paramSize = 0;
  mpCharParam = PlayerParamBlock(type, &paramSize);
  mCharParamSize = paramSize;
  mpAttackData = KesrinAttackData();
  LearnAbilities();
  mLight.Reset();
  InitLookAt();
  mWarpTime = 0.0f;
  mWarpAngle = 0;
}

void CPlKesrin::LoadCostumeCloth(const char* text) {
  if (text == nullptr) return;
  // Two chains: further sets are reported and left out.
  const int sets = CCnsChain::GetClothNum(text);
  KernelAssertMsg(sets <= 2, "false", "costume cloth sets beyond the two chains", SOURCE, __LINE__);
  for (int s = 0; s < std::min(sets, 2); ++s) {
    mCostumeChain[s].LoadParam(mCostumeBones, 39, text, s);
    mCostumeChain[s].SetBoneCollision(mpBone, PL_FORM_BONES, &mCapsuleEntry[0][0], &mCapsuleShape[0][0], kCapsules,
                                      kCapsules);
  }
}

void CPlKesrin::InitForm(int formNo, int kind, SLoadOne* file, int* nextSubModel) {
  uint32_t texSize = 0;
  uint32_t size = 0;
  void* textures = file->GetChunk(0, &texSize);
  if (void* model = file->GetChunk(1, &size)) {
    if (mForm[formNo].SetModel(model, textures, texSize)) SetMotionData(formNo);
  }
  SFormRecord& record = kind == 0 ? mSwordForm : mFistForm;
  record.firstBone = formNo * PL_FORM_BONES;
  // Parts: (model entry, cloth entry), the sword form's accessory last.
  struct SPart {
    int model;
    int cloth;
    int bones;
  };
  static constexpr SPart kSwordParts[3] = {{2, 3, kSwordPartBones}, {5, 6, kSwordPartBones}, {4, -1, 13}};
  static constexpr SPart kFistParts[1] = {{2, 3, kFormBoneBlock}};
  const SPart* parts = kind == 0 ? kSwordParts : kFistParts;
  const int count = kind == 0 ? 3 : 1;
  int firstBone = (formNo - 1) * kFormBoneBlock;
  for (int p = 0; p < count; ++p) {
    CBone** bones = &mFormBones[firstBone];
    firstBone += parts[p].bones;
    void* partModel = file->GetChunk(parts[p].model, &size);
    if (partModel == nullptr || *nextSubModel >= kSubModels) continue;
    const int sub = *nextSubModel;
    CDraw& draw = mSubModel[sub];
    if (!draw.SetModel(partModel, textures, texSize)) continue;
    if (!KernelAssertMsg(draw.GetModel()->GetJointNum() <= parts[p].bones, "false",
                         "form part model has more joints than its bones", SOURCE, __LINE__)) {
      draw.Release();
      continue;
    }
    draw.AttachMotion(nullptr, bones);
    mSubModelBound[sub] = 1;
    record.subModel[p] = sub;
    ++*nextSubModel;
    if (parts[p].cloth < 0) {
      if (bones[0] != nullptr && bones[0]->mpWorld != nullptr) Vu0UnitMatrix(bones[0]->mpWorld);
      continue;
    }
    const char* text = static_cast<const char*>(file->GetChunk(parts[p].cloth, &size));
    if (text == nullptr) continue;
    // One chain per part: further sets are reported and left out.
    const int chain = kind == 0 ? p : 2;
    const int sets = CCnsChain::GetClothNum(text);
    KernelAssertMsg(sets <= 1, "false", "form cloth sets beyond the part's chain", SOURCE, __LINE__);
    if (sets >= 1) mFormChain[chain].LoadParam(bones, parts[p].bones, text, 0);
    record.chain[p] = chain;
    record.chainMatrix[p] = chain;
    Vu0UnitMatrix(&mChainBase[chain]);
  }
}

void CPlKesrin::SetRivalLook() {
  if (!FirstPlayerIsNewKesrin()) return;
  ApplyLook(mForm[0], 0);
  ApplyLook(mForm[0], 1);
  if (mSubModelBound[0] != 0) ApplyLook(mSubModel[0], 0);
}

// ---- Models and cloth ----

void CPlKesrin::ResetCloth() {
  if (mSubModelBound[0] != 0) {
    if (const FMATRIX* bone3 = GetBoneMatrix(3)) mCostumeChain[0].ResetPose(&mSubModel[0], bone3, &mCostumeBase, 1);
  }
  const auto reset = [this](const SFormRecord& record, int part) {
    const int sub = record.subModel[part];
    const int chain = record.chain[part];
    if (sub < 0 || chain < 0 || mSubModelBound[sub] == 0) return;
    const CBone* bone = mpBone[record.firstBone + 2];
    if (bone == nullptr || bone->mpWorld == nullptr) return;
    mFormChain[chain].ResetPose(&mSubModel[sub], bone->mpWorld, &mChainBase[record.chainMatrix[part]], 1);
  };
  reset(mSwordForm, 0);
  reset(mSwordForm, 1);
  reset(mFistForm, 0);
}

void CPlKesrin::UpdateCloth() {
  const FMATRIX* bone0 = GetBoneMatrix(0);
  if (bone0 == nullptr) return;
  if (mCurForm == 0) {
    if (mSubModelBound[0] == 0) return;
    for (CCnsChain& chain : mCostumeChain) chain.RebaseBones(&mSubModel[0], bone0, &mCostumeBase);
    if (const FMATRIX* bone3 = GetBoneMatrix(3)) mSubModel[0].CalcMatrix(bone3);
    mCostumeBase = *bone0;
    return;
  }
  const auto update = [this, bone0](const SFormRecord& record, int part) {
    const int sub = record.subModel[part];
    if (sub < 0 || mSubModelBound[sub] == 0) return;
    const int chain = part < 2 ? record.chain[part] : -1;
    if (chain >= 0) {
      mFormChain[chain].RebaseBones(&mSubModel[sub], bone0, &mChainBase[record.chainMatrix[part]]);
      mChainBase[record.chainMatrix[part]] = *bone0;
    }
    if (const FMATRIX* at = GetBoneMatrix(part == 2 ? 12 : 2)) mSubModel[sub].CalcMatrix(at);
  };
  const int kind = GetFormWeaponKind();
  if (kind == 0) {
    update(mSwordForm, (mStateFlags & PL_STATE_AIR) != 0 ? 0 : 1);
    update(mSwordForm, 2);
  } else if (kind == 4) {
    update(mFistForm, 0);
  }
}

void CPlKesrin::DrawSubModels() {
  if (mCurForm == 0) {
    if (mSubModelBound[0] == 0) return;
    if (const FMATRIX* bone3 = GetBoneMatrix(3)) mSubModel[0].Draw(bone3);
    return;
  }
  FMATRIX identity;
  Vu0UnitMatrix(&identity);
  const auto draw = [this](const SFormRecord& record, int part, const FMATRIX* at) {
    const int sub = record.subModel[part];
    if (sub < 0 || mSubModelBound[sub] == 0 || at == nullptr) return;
    mSubModel[sub].Draw(at);
  };
  const int kind = GetFormWeaponKind();
  if (kind == 0) {
    if ((mStateFlags & PL_STATE_AIR) != 0) {
      draw(mSwordForm, 0, GetBoneMatrix(14));
    } else {
      draw(mSwordForm, 1, GetBoneMatrix(3));
    }
    draw(mSwordForm, 2, &identity);
  } else if (kind == 4) {
    draw(mFistForm, 0, &identity);
  }
}

void CPlKesrin::PostUpdate() {
  UpdateClothSetting();
  // The shadow is hidden while he is (on his way to the main player).
  if (auto* shadow = dynamic_cast<CEfcShadow*>(mShadow.Get())) shadow->mVisible = mDrawMode != 0 ? 1 : 0;
  if (mLight.UpdateStep(TimeRate()) && gAppli.mpLightMgr != nullptr) mLight.AddToMgr(gAppli.mpLightMgr);
  if (mCurForm == 0) UpdateLookAt();
}

void CPlKesrin::Release() {
  for (int i = 0; i < kSubModels; ++i) {
    if (mSubModelBound[i] == 0) continue;
    mSubModel[i].Release();
    mSubModelBound[i] = 0;
  }
  ReleaseDrawData();
}
