// The extra models of CPlTavre: the costume model with its cloth on the base model and, while
// transformed, the form's weapon-part model with its chain; their cloth, drawing and colours.
#include "game/chara/tavre/CPlTavre.h"
#include "game/core/CAppli.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* SOURCE = "game/CPlTavre";
// Weapon kind 0 looks at this bit alone; kind 3 takes its alternative chain on either this or
// kAttrGuitarAlternate.
constexpr uint32_t kAttrAlternate = 0x2;
constexpr uint32_t kAttrGuitarAlternate = 0x100000;

// Answer of ChainOfKind. chainSlot indexes the chain, subModel and chainMatrix arrays of a form
// record, so those three entries belong together; at -1 the callers return without reading
// modelBone.
struct SChainUse {
  int chainSlot;  // 0 main, 1 alternative; -1 none
  int modelBone;
};

}  // namespace

// Applies one colour effect to each bound extra model. Kinds 0 to 3 share the default fade-in, 4
// to 7 have their own case, and a kind outside 0 to 7 changes nothing.
void CPlTavre::SetSubModelColor(int kind) {
  if (!KernelAssert(kind >= 0 && kind <= 7, "false", SOURCE, __LINE__)) return;
  for (int i = 0; i < kSubModels; ++i) {
    if (mSubModelBound[i] == 0) continue;
    CModel* model = mSubModel[i].GetModel();
    if (model == nullptr) continue;
    switch (kind) {
      case 4:
        model->StartColorPulse(mDrawEffectColor, 0.05f, 0.0f);
        break;
      case 5:
        // The timer is a length and the call gets its reciprocal: 20 gives 0.05. A zero timer
        // would divide by zero, so it gives 1.
        model->FadeOutColor(mDrawEffectTimer != 0.0f ? 1.0f / mDrawEffectTimer : 1.0f);
        break;
      case 6:
        model->StartColorFadeOut(mDrawEffectColor, 1.0f);
        model->PauseColorFade();
        break;
      case 7:
        model->StopColorFade();
        break;
      default:
        model->StartColorFadeIn(mDrawEffectColor, 1.0f);
        break;
    }
  }
}

void CPlTavre::SetSubModelDrawMode(int mode) {
  for (int i = 0; i < kSubModels; ++i) {
    if (mSubModelBound[i] == 0 || mSubModel[i].GetModel() == nullptr) continue;
    if (mode == 2) {
      mSubModel[i].GetModel()->SetOtMode128();
    } else {
      mSubModel[i].GetModel()->SetOtLvObj();
    }
  }
}

// Which chain of the form's weapon kind runs this frame, and the bone its model follows.
static SChainUse ChainOfKind(int kind, uint32_t attr, bool partner) {
  switch (kind) {
    case 0:
      // Kind 0 with bit 0x2 clear and no partner uses the main chain at bone 3; the bit or the
      // partner alone is enough to switch to the alternative at bone 14.
      return (attr & kAttrAlternate) == 0 && !partner ? SChainUse{0, 3} : SChainUse{1, 14};
    case 3:
      return (attr & (kAttrAlternate | kAttrGuitarAlternate)) == 0 && !partner ? SChainUse{0, 3} : SChainUse{1, 14};
    case 1:
    case 4:
      return SChainUse{0, 2};
    case 5:
      return SChainUse{0, 3};
    // Kind 2 lands here too: it has no chain to run and no part model to draw.
    default:
      return SChainUse{-1, 0};
  }
}

// Moves the chain of the current form by the change in bone 1 since the last update. Each path
// rebases from the saved matrix to the present one, places the model at its own bone, then saves
// bone 1 for the next call.
void CPlTavre::UpdateCloth() {
  const FMATRIX* bone1 = GetBoneMatrix(1);
  if (bone1 == nullptr) return;
  if (mCurForm == 0) {
    if (mSubModelBound[0] == 0) return;
    mCostumeChain.RebaseBones(&mSubModel[0], bone1, &mCoatBase);
    if (const FMATRIX* bone3 = GetBoneMatrix(3)) mSubModel[0].CalcMatrix(bone3);
    // Must stay after RebaseBones, which needs the previous bone 1 here; saved earlier, old and
    // new would be the same matrix.
    mCoatBase = *bone1;
    return;
  }
  const int kind = GetFormWeaponKind();
  if (kind < 0 || kind > 5) return;
  const SChainUse use = ChainOfKind(kind, mActionAttr, mPartnerFlag != 0);
  if (use.chainSlot < 0) return;
  const SFormRecord& record = mFormRecord[kind];
  const uint8_t chain = record.chain[use.chainSlot];
  const uint8_t model = record.subModel[use.chainSlot];
  const uint8_t base = record.chainMatrix[use.chainSlot];
  // The record entries are unsigned bytes, so a value such as 255 also fails these limits and
  // never becomes an array index.
  if (chain >= 4 || model >= kSubModels || base >= 4) return;
  // With a partner the chain is disabled, but the rebase and the save below still run, so
  // mChainBase keeps up with bone 1.
  if (kind != 2) mFormChain[chain].mEnable = mPartnerFlag != 0 ? 0 : 1;
  mFormChain[chain].RebaseBones(&mSubModel[model], bone1, &mChainBase[base]);
  if (const FMATRIX* at = GetBoneMatrix(use.modelBone)) mSubModel[model].CalcMatrix(at);
  mChainBase[base] = *bone1;
}

void CPlTavre::DrawSubModels() {
  const bool late = mDrawMode == 2;
  const auto order = [late](CDraw& draw) {
    if (CModel* model = draw.GetModel()) late ? model->SetOtMode128() : model->SetOtLvObj();
  };
  if (mCurForm == 0) {
    if (mShadowMode == 1) mFormShadow[0].Draw();
    if (mSubModelBound[0] != 0) {
      order(mSubModel[0]);
      if (const FMATRIX* bone3 = GetBoneMatrix(3)) mSubModel[0].Draw(bone3);
      // Costumes 1, 4, 6 and 7 draw the costume model without this shadow; the form shadow above
      // does not depend on the costume.
      const bool shadowed = mCostume != 1 && mCostume != 4 && mCostume != 6 && mCostume != 7;
      if (shadowed && mShadowMode == 1) mSubShadow[0].Draw();
    }
    return;
  }
  // The form indexes mFormShadow next, so any other value has to stop here.
  if (!KernelAssert(mCurForm == 1 || mCurForm == 2, "false", SOURCE, __LINE__)) return;
  if (mShadowMode == 1) mFormShadow[mCurForm].Draw();
  const int kind = GetFormWeaponKind();
  if (kind < 0 || kind > 5) return;
  const SChainUse use = ChainOfKind(kind, mActionAttr, mPartnerFlag != 0);
  if (use.chainSlot < 0) return;
  const uint8_t model = mFormRecord[kind].subModel[use.chainSlot];
  if (model >= kSubModels || mSubModelBound[model] == 0) return;
  CDraw& draw = mSubModel[model];
  order(draw);
  if (kind == 5) {
    // Comes after order(), so the step down by one applies to the mode just chosen for this draw.
    if (CModel* m = draw.GetModel()) m->SetOtLevel(m->GetOtLevel() - 1);
  }
  // Kind 5 is drawn at bone 2, while UpdateCloth gives bone 3 to CalcMatrix; the other kinds use
  // the same bone in both places.
  if (const FMATRIX* at = GetBoneMatrix(kind == 5 ? 2 : use.modelBone)) draw.Draw(at);
  if (mShadowMode == 1) mSubShadow[model].Draw();
}

void CPlTavre::PostUpdate() {
  UpdateClothSetting();
  // UpdateStep stands first in the test, so the light advances even when there is no manager to
  // add it to.
  if (mLight.UpdateStep(TimeRate()) && gAppli.mpLightMgr != nullptr) mLight.AddToMgr(gAppli.mpLightMgr);
  if (mCurForm == 0) UpdateLookAt();
  UpdateHandParts();
  for (int i = 0; i < kSubModels; ++i) {
    if (mSubModelBound[i] == 0) continue;
    // Advances the fades that SetSubModelColor started; models are stepped whether or not they are
    // drawn in this form.
    if (CModel* model = mSubModel[i].GetModel()) model->UpdateColorFade();
  }
}

void CPlTavre::UpdateHandParts() {
  if (mCurForm != 0) return;
  // The hand-pose byte as the motion table wrote it: the low six bits and the two flag bits.
  const uint8_t hand = static_cast<uint8_t>((mTrigger1Value & 0x3F) | (mTrigger1Flags << 6));
  const uint8_t pose = hand & 0x3F;
  const bool flagged = (hand & 0x40) != 0;
  // Value 1 with flag bit 0 set makes 0x41 and shows part 1; value 1 without the flag shows part
  // 0. A flagged pose of 2 or more matches neither branch and leaves the parts as they were.
  if (flagged && pose == 1) {
    mForm[0].HidePart(0);
    mForm[0].ShowPart(1);
  } else if (!flagged || pose == 0) {
    mForm[0].ShowPart(0);
    mForm[0].HidePart(1);
  }
}

// Settles the costume chain and the chains of all weapon kinds, not just those of the current
// form, and hands each the base matrix that UpdateCloth later rebases from.
void CPlTavre::ResetCloth() {
  if (mSubModelBound[0] != 0) {
    if (const FMATRIX* bone3 = GetBoneMatrix(3)) mCostumeChain.ResetPose(&mSubModel[0], bone3, &mCoatBase, 1);
  }
  // The bone each chain settles on: main, alternative, by weapon kind.
  static constexpr int kBones[6][2] = {{3, 14}, {2, -1}, {-1, -1}, {3, 14}, {2, -1}, {2, -1}};
  for (int kind = 0; kind < 6; ++kind) {
    const SFormRecord& record = mFormRecord[kind];
    for (int c = 0; c < 2; ++c) {
      const uint8_t model = record.subModel[c];
      const uint8_t chain = record.chain[c];
      const uint8_t base = record.chainMatrix[c];
      if (model >= kSubModels || chain >= 4 || base >= 4 || kBones[kind][c] < 0) continue;
      // Bones are reached through the record's first bone, not the current form: a record starting
      // at 40 with entry 3 reads mpBone[43].
      const CBone* bone = mpBone[record.firstBone + kBones[kind][c]];
      if (bone == nullptr || bone->mpWorld == nullptr) continue;
      mFormChain[chain].ResetPose(&mSubModel[model], bone->mpWorld, &mChainBase[base], 1);
    }
  }
}
