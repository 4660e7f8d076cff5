/*
 * Sets up, draws and releases a player whose weapons, style and abilities are forced to fixed
 * values, whatever the status record says. LoadEquipSet fills the status, and Init then binds the
 * models, cloth and motion banks, choosing the gun banks from the weapon ids already set.
 * UpdateCloth and DrawSubModels work only while mCostumeBound is set, which Init does and Release
 * undoes. The melee strike and the taunt are small step machines: step 0 starts a motion, and
 * later calls advance it until it ends and the player returns to neutral.
 */
#include "game/chara/vexa/CPlVexa.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "game/chara/tavre/CPlTavre.h"
#include "game/chara/vexa/CPlVexaAttackData.h"
#include "game/core/CLoadCtrl.h"
#include "game/player/CPlayerParams.h"
#include "game/player/SPlayerClass.h"
#include "high/motion/CDrawOperate.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"
#include "low/Vu0.h"

namespace {

constexpr const char* SOURCE = "game/CPlVexa";

// Items of the main data package.
enum : int {
  kItemTextures = 0,
  kItemBaseModel = 1,
  kItemBaseShadow = 8,
  kItemCostumeModel = 12,
  kItemCostumeCloth = 13,
};
constexpr int kHiddenBasePart = 4;
constexpr int kStyle = 2;
constexpr int8_t kTauntWeapon = 9;

CPlayer* ConstructVexa(void* memory) { return new (memory) CPlVexa(); }

// Null for a player of another class (the weapons ask by character type).
CBone** VexaBoneTable(CPlayer* player, int table) {
  CPlVexa* vexa = dynamic_cast<CPlVexa*>(player);
  // The costume bones are the only table, so another index is refused like a foreign player.
  if (vexa == nullptr || table != 0) return nullptr;
  return vexa->mCostumeBones;
}

bool Ended(int status) { return status == MOTION_STATE_END; }

}  // namespace

const SPlayerClass gPlVexaClass = {sizeof(CPlVexa), ConstructVexa, {CPlVexa::kCostumeBones, 0}, VexaBoneTable};

CPlVexa::CPlVexa() : CPlayer(2) { mLockOnRecord.Init(); }

CPlVexa::~CPlVexa() = default;

void CPlVexa::CopyStatusTo(SPlayerStatus* status) { CPlTavre::StoreEquipSetOf(this, status); }

// Works on a copy, so the caller's record stays as it was. The forced values must be in place
// before ReadStatus takes the copy.
void CPlVexa::LoadEquipSet(const SPlayerStatus* in) {
  SPlayerStatus status = *in;
  // The record's weapons, style and costume are not this character's: it always carries guns
  // 9, 10 and 11 at level 0 in style 2.
  for (int slot = 0; slot < PL_WEAPON_SLOTS; ++slot) {
    status.weaponId[slot] = static_cast<uint8_t>(kLoadout[slot]);
    status.weaponLevel[slot] = 0;
  }
  status.styleLevel = 0;
  status.styleExp = 0.0f;
  status.costume = 0;
  status.style = kStyle;
  ReadStatus(status);
  // The second copy keeps the record's abilities (stored back as they came); the first has them all.
  for (int i = 0; i < PL_ABILITY_WORDS; ++i) {
    mAbilityBase[i] = in->ability[i];
    mAbility[i] = 0xFFFFFFFFu;
  }
  SetDamageParam(0);
  mDamageCalc.Init(&mStatusBlock.calc, &mDamageResult, this, 1);
  mDamage.Init(&mDamageParam, nullptr, &mDamageCalc, this, 0);
  // Set after both Init calls, because the calculator is given mDamageResult and could otherwise
  // have the last word on its hp.
  mDamageResult.hp = status.hp;
}

void CPlVexa::Init() {
  mCostumeBound = 0;
  const int type = GetCharType();

  // Entries 9, 10 and 11 under the same size rule as the first character's.
  mDataBound = 0;
  static constexpr uint32_t kNeeded[kCharEntryNum] = {CPlTavre::kEntry9Size, CPlTavre::kEntry10Size,
                                                      CPlTavre::kEntry11Size};
  // Refused data leave mDataBound at 0, so IsDataBound reports false, and nothing below is bound.
  if (!BindCharEntries(kNeeded, SOURCE)) return;
  mDataBound = 1;
  BindStatusParam();

  // The base model and its shadow.
  uint32_t texSize = 0;
  uint32_t size = 0;
  void* textures = MainPackageItem(type, kItemTextures, &texSize);
  if (void* model = MainPackageItem(type, kItemBaseModel, &size)) mForm[0].SetModel(model, textures, texSize);
  // The shadow is built on the base model, so it is skipped when that model did not load.
  if (void* shadow = MainPackageItem(type, kItemBaseShadow, &size); shadow != nullptr && mForm[0].IsModelSet()) {
    mFormShadow[0].Setup(mForm[0].GetModel(), shadow);
  }

  // The costume model with its cloth; its chain is pushed out of one capsule on bone 5. Nothing
  // fills the capsule's record, which stays zero.
  std::fill(std::begin(mCapsuleShape), std::end(mCapsuleShape), 0);
  mCapsuleEntry[0] = CNS_COLLISION_ACTIVE;
  mCapsuleEntry[1] = kCapsuleBone;
  WriteU16LE(&mCapsuleEntry[2], 0);
  void* costume = MainPackageItem(type, kItemCostumeModel, &size);
  if (costume != nullptr && mCostumeModel.SetModel(costume, textures, texSize)) {
    mCostumeBound = 1;
    // Takes the address of bank 0, whose contents are cleared and filled further down; the bank
    // array must therefore stay in place. The cloth below needs the bones, so the costume comes
    // first.
    mCostumeModel.AttachMotion(&mMotionBank[0], mCostumeBones);
    if (mCostumeBones[0] != nullptr && mCostumeBones[0]->mpWorld != nullptr) Vu0UnitMatrix(mCostumeBones[0]->mpWorld);
  }
  if (const char* cloth = static_cast<const char*>(MainPackageItem(type, kItemCostumeCloth, &size))) {
    // One chain: a second cloth set has nowhere to go and is reported.
    const int sets = CCnsChain::GetClothNum(cloth);
    KernelAssert(sets <= 1, "false", SOURCE, __LINE__);
    // With no cloth set nothing is loaded; with several, only set 0 is.
    if (sets >= 1) mCostumeChain.LoadParam(mCostumeBones, kCostumeBones, cloth, 0);
  }
  mCostumeChain.SetBoneCollision(mpBone, PL_FORM_BONES, mCapsuleEntry, mCapsuleShape, 1, 1);
  mForm[0].HidePart(kHiddenBasePart);

  // Motion banks: the common banks and one per equipped gun.
  for (SMotionBank& bank : mMotionBank) bank = SMotionBank{};
  for (int bank = 0; bank < 3; ++bank) {
    uint32_t bankSize = 0;
    // Banks 0 to 2 come from items 2 to 4 of the main package. A missing item leaves its bank
    // empty.
    void* data = MainPackageItem(type, 2 + bank, &bankSize);
    if (data != nullptr) mMotionBank[bank] = SMotionBank{data, bankSize};
  }
  SetMotionData(0);
  InitCollision();
  SetMotionData(3);
  for (int slot = 0; slot < PL_WEAPON_SLOTS; ++slot) {
    const int w = mWeaponId[slot];
    // Empty slots are negative and skipped. The bank is the weapon id plus 3, so guns 9, 10 and 11
    // fill banks 12, 13 and 14; the upper test keeps the index inside the array.
    if (w < 0 || w + 3 >= PL_MOTION_BANK_NUM) continue;
    SLoadOne* one = gLoadCtrl.GetLoadedOne(LD_KIND_MOTION, type * LD_MOTIONS_PER_PLAYER + 3 + w);
    if (one != nullptr && one->data != nullptr) mMotionBank[w + 3] = SMotionBank{one->data, one->GetDataSize()};
  }

  uint32_t paramSize = 0;
  mpCharParam = PlayerParamBlock(type, &paramSize);
  mCharParamSize = paramSize;
  mpAttackData = VexaAttackData();
  LearnAbilities();
  mLight.Reset();
  InitLookAt();
}

void CPlVexa::UpdateCloth() {
  if (mCostumeBound == 0) return;
  const FMATRIX* bone1 = GetBoneMatrix(1);
  if (bone1 == nullptr) return;
  // mCoatBase still holds bone 1 from the previous update here, so the chain gets both the old and
  // the new position. Storing the new one before this call would lose the movement between them.
  mCostumeChain.RebaseBones(&mCostumeModel, bone1, &mCoatBase);
  if (const FMATRIX* bone5 = GetBoneMatrix(kCapsuleBone)) mCostumeModel.CalcMatrix(bone5);
  mCoatBase = *bone1;
}

void CPlVexa::DrawSubModels() {
  if (mCostumeBound != 0) {
    if (CModel* model = mCostumeModel.GetModel()) {
      if (mDrawMode == 2) {
        model->SetOtMode128();
      } else {
        model->SetOtLvObj();
      }
      // Lowers the level by one from what the mode call above has left, so this must follow it.
      model->SetOtLevel(model->GetOtLevel() - 1);
    }
    if (const FMATRIX* bone5 = GetBoneMatrix(kCapsuleBone)) mCostumeModel.Draw(bone5);
  }
  if (mShadowMode == 1) mFormShadow[0].Draw();
}

void CPlVexa::Release() {
  // Clearing the flag lets Release run twice, and it stops UpdateCloth and DrawSubModels from
  // touching the released model.
  if (mCostumeBound != 0) {
    mCostumeModel.Release();
    mCostumeBound = 0;
    mCostumeShadow.Release();
  }
  for (CDrawShadow& shadow : mFormShadow) shadow.Release();
  ReleaseDrawData();
}

void CPlVexa::AttackDispatch(int phase) {
  // Attack 1 in phase 1 is the only one handled; other ids and phases do nothing.
  if (phase == 1 && mAttackId == 1) MeleeStrike();
}

void CPlVexa::MeleeStrike() {
  if (mActStep == 0) {
    SetMotion(3, 3, -1.0f, 2, 255, 1);
    mActStep = 1;
    return;
  }
  // A motion that has ended adds no more movement; the action changes in the same call.
  if (Ended(UpdateMotion())) {
    SetActionNeutral(0);
  } else {
    AddMotionTrans(3);
  }
}

void CPlVexa::Taunt() {
  if (mActStep == 0) {
    ClearVelocity();
    SetMotion(2, 0, -1.0f, 1, 255, 5);
    // Puts gun 9 in hand for the taunt, whatever was held before.
    mWeaponIdInHand = kTauntWeapon;
    mActStep = 1;
    return;
  }
  if (Ended(UpdateMotion())) {
    SetActionNeutral(10);
  } else {
    AddMotionTrans(3);
  }
}
