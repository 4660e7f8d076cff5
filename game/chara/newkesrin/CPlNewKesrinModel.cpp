// The extra models of the second character: the costume model with its cloth on the base model,
// the extra parts of the sword and fists forms (or the costume form) with their chains, the
// accessory model of the sword form, their drawing and colours, and the hand parts.
#include "game/chara/newkesrin/CPlNewKesrin.h"
#include "game/core/CAppli.h"
#include "game/core/CSystemData.h"
#include "high/motion/CMotion.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* SOURCE = "game/CPlNewKesrin";
constexpr int kSettleSteps = 20;

}  // namespace

void CPlNewKesrin::SetSubModelColor(int kind) {
  // Kinds 0 to 3 all start a fade-in through the default case below; values outside 0 to 7 leave
  // the colours alone.
  if (!KernelAssert(kind >= 0 && kind <= 7, "false", SOURCE, __LINE__)) return;
  for (int i = 0; i < kSubModels; ++i) {
    if (mSubModelBound[i] == 0) continue;
    CModel* model = mSubModel[i].GetModel();
    switch (kind) {
      case 4:
        model->StartColorPulse(mDrawEffectColor, 0.05f, 0.0f);
        break;
      case 5:
        // The timer is turned into a rate: 20 gives 0.05 a step. A zero timer would divide by
        // zero, so it uses 1 instead.
        model->FadeOutColor(mDrawEffectTimer != 0.0f ? 1.0f / mDrawEffectTimer : 1.0f);
        break;
      case 6:
        model->StartColorFadeOut(mDrawEffectColor, 1.0f);
        // Paused as soon as it has started, so the fade is held at its beginning until another
        // kind replaces it.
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

void CPlNewKesrin::SetSubModelDrawMode(int mode) {
  for (int i = 0; i < kSubModels; ++i) {
    if (mSubModelBound[i] == 0) continue;
    if (mode == 2) {
      mSubModel[i].GetModel()->SetOtMode128();
    } else {
      mSubModel[i].GetModel()->SetOtLvObj();
    }
  }
}

// Puts the chains back into their rest pose at the current bones, then steps them 20 times on the
// spot so that the cloth has settled before it is next seen.
void CPlNewKesrin::ResetCloth() {
  if (mSubModelBound[0] != 0) {
    if (const FMATRIX* bone3 = GetBoneMatrix(3)) {
      mCostumeChain[0].ResetPose(&mSubModel[0], bone3, &mCostumeBase, 1);
      // Costume 1 only gets the pose reset, with no rebase and no settling steps.
      if (mCostume != 1) {
        mCostumeChain[0].RebaseBones(&mSubModel[0], bone3, &mCostumeBase);
        for (int i = 0; i < kSettleSteps; ++i) mSubModel[0].CalcMatrix(bone3);
      }
    }
  }
  // Per record (kinds 0, 4, 6) and part: the bone the chain settles on, the rebase bone (-1 none)
  // and the bone the part's steps run at (-1 none).
  struct SSettle {
    int reset, rebase, steps;
  };
  // Row 0, part 1 reads {2, -1, 2}: reset on bone 2, no rebase, 20 steps at bone 2. A row whose
  // first number is -1 has no such part and is skipped.
  static constexpr SSettle kSettle[3][2] = {{{2, -1, -1}, {2, -1, 2}}, {{2, 0, 2}, {-1, -1, -1}}, {{0, -1, 0}, {-1, -1, -1}}};
  for (int r = 0; r < 3; ++r) {
    const SFormRecord& record = mFormRecord[r];
    for (int p = 0; p < 2; ++p) {
      const SSettle& s = kSettle[r][p];
      const int model = record.subModel[p];
      const int chain = record.chain[p];
      // Records may hold a negative model or chain number for a part that is absent; those, and
      // numbers past the arrays, are passed over.
      if (s.reset < 0 || model < 0 || model >= kSubModels || chain < 0 || chain >= 3) continue;
      const auto boneAt = [this, &record](int bone) {
        // Bone numbers in the table count from the record's first bone, so the right form is
        // reached even when it is not the current one.
        const CBone* b = mpBone[record.firstBone + bone];
        return b != nullptr ? b->mpWorld : nullptr;
      };
      const FMATRIX* at = boneAt(s.reset);
      if (at == nullptr) continue;
      mFormChain[chain].ResetPose(&mSubModel[model], at, &mChainBase[record.chainMatrix[p]], 1);
      if (s.rebase >= 0) {
        if (const FMATRIX* rebase = boneAt(s.rebase)) mFormChain[chain].RebaseBones(&mSubModel[model], rebase, &mChainBase[record.chainMatrix[p]]);
      }
      if (s.steps >= 0) {
        if (const FMATRIX* step = boneAt(s.steps)) {
          for (int i = 0; i < kSettleSteps; ++i) mSubModel[model].CalcMatrix(step);
        }
      }
    }
  }
}

// The record of the current form's kind: 0 sword, 1 fists, 2 costume form; -1 none.
static int RecordOfKind(int kind) { return kind == 0 ? 0 : kind == 4 ? 1 : kind == 6 ? 2 : -1; }

// Steps the cloth of the current form only. Three things must stay in order: rebase the chain with
// the matrix kept from the last update, calculate the model, then keep the present matrix for the
// next update.
void CPlNewKesrin::UpdateCloth() {
  const FMATRIX* bone0 = GetBoneMatrix(0);
  const FMATRIX* bone1 = GetBoneMatrix(1);
  if (mCurForm == 0) {
    if (mSubModelBound[0] == 0 || bone1 == nullptr) return;
    mCostumeChain[0].RebaseBones(&mSubModel[0], bone1, &mCostumeBase);
    if (const FMATRIX* bone3 = GetBoneMatrix(3)) mSubModel[0].CalcMatrix(bone3);
    // Stored last, because the rebase above needs the old value; storing it earlier would hide the
    // bone's movement from the chain.
    mCostumeBase = *bone1;
    return;
  }
  const int kind = GetFormWeaponKind();
  const int r = RecordOfKind(kind);
  if (r < 0 || bone0 == nullptr) return;
  const SFormRecord& record = mFormRecord[r];
  // The sword form has two parts: 1 on the ground and 0 in the air. The other kinds use part 0
  // alone. DrawSubModels makes the same choice, and the two must agree or a part would be drawn
  // that was not stepped.
  const int part = kind == 0 && (mStateFlags & PL_STATE_AIR) == 0 ? 1 : 0;
  const int model = record.subModel[part];
  const int chain = record.chain[part];
  if (model >= 0 && model < kSubModels && chain >= 0 && chain < 3) {
    mFormChain[chain].RebaseBones(&mSubModel[model], bone0, &mChainBase[record.chainMatrix[part]]);
    // Kind 6 hangs from bone 0 and the others from bone 2, the same bones as in the settling
    // table.
    if (const FMATRIX* at = GetBoneMatrix(kind == 6 ? 0 : 2)) mSubModel[model].CalcMatrix(at);
    mChainBase[record.chainMatrix[part]] = *bone0;
  }
  if (kind == 0 && record.accessory >= 0) {
    // The accessory's table is advanced before its matrices are calculated, so they follow this
    // update's motion.
    mAccessoryTbl.Update();
    if (const FMATRIX* bone12 = GetBoneMatrix(12)) mSubModel[record.accessory].CalcMatrix(bone12);
  }
}

// Draws the current form's shadow first, then its extra models. The drawing order mode is set
// again just before a model is drawn, following mDrawMode.
void CPlNewKesrin::DrawSubModels() {
  const auto order = [this](CDraw& draw) {
    if (mDrawMode == 2) {
      draw.GetModel()->SetOtMode128();
    } else {
      draw.GetModel()->SetOtLvObj();
    }
  };
  const bool shadows = mShadowMode == 1;
  if (mCurForm == 0) {
    if (shadows) mFormShadow[0].Draw();
    if (mSubModelBound[0] == 0) return;
    order(mSubModel[0]);
    if (const FMATRIX* bone3 = GetBoneMatrix(3)) mSubModel[0].Draw(bone3);
    // The form's own shadow is drawn in costume 1 as well, but the costume model's shadow is not.
    if (mCostume != 1 && shadows) mSubShadow[0].Draw();
    return;
  }
  if (shadows) mFormShadow[mCurForm].Draw();
  const int kind = GetFormWeaponKind();
  const int r = RecordOfKind(kind);
  if (r < 0) return;
  const SFormRecord& record = mFormRecord[r];
  const int part = kind == 0 && (mStateFlags & PL_STATE_AIR) == 0 ? 1 : 0;
  const int model = record.subModel[part];
  if (model >= 0 && model < kSubModels && mSubModelBound[model] != 0) {
    order(mSubModel[model]);
    // The sword form's part is drawn at bone 2, the parts of other kinds at the player's world
    // matrix.
    const FMATRIX* at = kind == 0 ? GetBoneMatrix(2) : &mWorldMatrix;
    if (at != nullptr) mSubModel[model].Draw(at);
    if (shadows) mSubShadow[model].Draw();
  }
  if (kind == 0 && record.accessory >= 0 && mSubModelBound[record.accessory] != 0) {
    order(mSubModel[record.accessory]);
    mSubModel[record.accessory].Draw(&mWorldMatrix);
    if (shadows) mSubShadow[record.accessory].Draw();
  }
}

void CPlNewKesrin::PostUpdate() {
  UpdateClothSetting();
  // The light is handed to the manager only in updates where its step reports true and a manager
  // exists.
  if (mLight.UpdateStep(TimeRate()) && gAppli.mpLightMgr != nullptr) mLight.AddToMgr(gAppli.mpLightMgr);
  if (mCurForm == 0) UpdateLookAt();
  UpdateHandParts();
  for (int i = 0; i < kSubModels; ++i) {
    // Advances the fades and pulses started by SetSubModelColor. It covers all bound models,
    // including those of forms not on show, so none is left behind after a form change.
    if (mSubModelBound[i] != 0) mSubModel[i].GetModel()->UpdateColorFade();
  }
  if (mCostumeSpecial != 0 && mCurForm != 0 && mUvAnim.IsReady()) mUvAnim.Update(TimeRate());
  RefillVitality();
}

void CPlNewKesrin::RefillVitality() {
  float& hp = mDamageResult.hp;
  const float hpMax = mStatusBlock.calc.hp;
  // Falling below half starts the refill, and it then runs to full. Clearing mVitalRefill prevents
  // a new start but does not stop a refill already running.
  if (gSystemData.mVitalRefill != 0 && hp < hpMax * 0.5f) gSystemData.mVitalRefillRunning = 1;
  if (gSystemData.mVitalRefillRunning == 0) return;
  // Adds a quarter of what is missing plus 4: with a maximum of 1000, 400 becomes 554 and then
  // 669.5. The fixed 4 lets it reach the maximum, which the shrinking quarter alone would only
  // approach.
  if (hp < hpMax) hp += (hpMax - hp) * 0.25f + 4.0f;
  // Full, by the refill or otherwise: the flag goes, so that a later small loss waits for the
  // half mark again.
  if (hp >= hpMax) {
    hp = hpMax;
    gSystemData.mVitalRefillRunning = 0;
  }
}

void CPlNewKesrin::UpdateHandParts() {
  if (mCurForm == 0) {
    // Packs the value's low six bits with the flags from bit 6 up: value 1 with flags 1 gives
    // 0x41, which is pose 1 with the flag set.
    const uint8_t hand = static_cast<uint8_t>((mTrigger1Value & 0x3F) | (mTrigger1Flags << 6));
    const uint8_t pose = hand & 0x3F;
    const bool flagged = (hand & 0x40) != 0;
    CDraw& base = mForm[0];
    if (flagged && pose == 1) {
      base.HidePart(2);
      base.ShowPart(4);
    } else if (!flagged || pose == 0) {
      // A flagged pose above 1 matches neither branch, so parts 2 and 4 stay as they were.
      base.ShowPart(2);
      base.HidePart(4);
    }
    // Comes after the pose choice because weapon form 1 overrides it: part 4 is shown and part 2
    // hidden whatever the pose says.
    if (mWeaponForm == 1) {
      base.ShowPart(4);
      base.HidePart(2);
      base.ShowPart(7);
      base.ShowPart(9);
      base.HidePart(8);
      base.HidePart(10);
    } else {
      base.HidePart(7);
      base.HidePart(9);
      base.ShowPart(8);
      base.ShowPart(10);
    }
    return;
  }
  if (mCostumeSpecial == 0) return;
  CDraw& form = mForm[mCurForm];
  if (mWeaponForm == 1) {
    form.ShowPart(3);
    form.HidePart(2);
  } else {
    form.HidePart(3);
    form.ShowPart(2);
  }
}

// Bank 0, number 0 is a request for the base pose and works in any form if the accessory is bound.
// Other requests return false unless the player is transformed.
bool CPlNewKesrin::SetAccessoryTable(int bank, int number) {
  const int accessory = mFormRecord[0].accessory;
  if (bank == 0 && number == 0 && accessory >= 0 && mSubModelBound[accessory] != 0) {
    if (CMotion* motion = mSubModel[accessory].GetMotionPlayer()) motion->SetBasePose();
    return true;
  }
  if (mTransformedFlag != 1) return false;
  // With the special costume or no accessory the table is left alone, yet the caller still gets
  // true.
  if (mCostumeSpecial == 0 && accessory >= 0) mAccessoryTbl.SetTable(bank, number);
  return true;
}
