// Model instances: showing and hiding parts, culling, display pairs, alpha overrides and texture offsets.
#include "high/model/CModel.h"

bool CModel::IsPart(int part, bool scm) const { return CheckTwin(scm) && part >= 0 && part < mPartNum; }

void CModel::ShowPart(int part) {
  if (!IsPart(part, false)) return;
  GetPart(part)->flags |= MDL_PART_VISIBLE;
  mFlags |= MDL_FLAG_DRAWN;
}

void CModel::ShowPartScm(int part) {
  if (!IsPart(part, true)) return;
  GetPart(part)->flags |= MDL_PART_VISIBLE;
  mFlags |= MDL_FLAG_DRAWN;
}

void CModel::ShowAllParts() {
  if (CheckTwin(false)) SetAllParts(MDL_PART_VISIBLE);
}

void CModel::ShowAllPartsScm() {
  if (CheckTwin(true)) SetAllParts(MDL_PART_VISIBLE);
}

// Hiding a part leaves the model's drawn flag: its draw step still runs.
void CModel::HidePart(int part) {
  if (IsPart(part, false)) GetPart(part)->flags &= ~MDL_PART_VISIBLE;
}

void CModel::HidePartScm(int part) {
  if (IsPart(part, true)) GetPart(part)->flags &= ~MDL_PART_VISIBLE;
}

void CModel::HideAllParts() {
  if (CheckTwin(false)) ClearAllParts();
}

void CModel::HideAllPartsScm() {
  if (CheckTwin(true)) ClearAllParts();
}

// Every part hidden, and the model with them.
void CModel::ClearAllParts() {
  mFlags &= ~MDL_FLAG_DRAWN;
  for (int i = 0; i < mPartNum; ++i) GetPart(i)->flags &= ~MDL_PART_VISIBLE;
}

// Sets part flags on every part; showing a part draws the model.
void CModel::SetAllParts(uint32_t flags) {
  for (int i = 0; i < mPartNum; ++i) GetPart(i)->flags |= flags;
  if (flags & MDL_PART_VISIBLE) mFlags |= MDL_FLAG_DRAWN;
}

bool CModel::IsPartVisible(int part) { return IsPart(part, false) && (GetPart(part)->flags & MDL_PART_VISIBLE) != 0; }

void CModel::DisableCulling() {
  if (CheckTwin(false)) SetAllParts(MDL_PART_INSIDE | MDL_PART_NO_CULL);
}

void CModel::DisableCullingScm() {
  if (CheckTwin(true)) SetAllParts(MDL_PART_INSIDE | MDL_PART_NO_CULL);
}

void CModel::DisablePartCulling(int part) {
  if (IsPart(part, false)) GetPart(part)->flags |= MDL_PART_INSIDE | MDL_PART_NO_CULL;
}

void CModel::DisablePartCullingScm(int part) {
  if (IsPart(part, true)) GetPart(part)->flags |= MDL_PART_INSIDE | MDL_PART_NO_CULL;
}

void CModel::SetPartDisplayPairScm(int part, const FVECTOR* pair) {
  if (pair != nullptr && IsPart(part, true)) static_cast<SMdlPartScm*>(GetPart(part))->displayPair = *pair;
}

bool CModel::GetPartDisplayPairScm(int part, FVECTOR* pair) const {
  if (!IsPart(part, true)) return false;
  *pair = static_cast<SMdlPartScm*>(GetPart(part))->displayPair;
  return true;
}

// ---- alpha ----

SMdlPart* CModel::TwinPart(int part, bool scm) { return IsPart(part, scm) ? GetPart(part) : nullptr; }

// The part joins the semi-transparent pass with the given blend mode (mode 0: its file's).
void CModel::OverrideAlpha(SMdlPart* part, int alpha, int mode) {
  mAlphaOverridden = 1;
  part->flags |= MDL_PART_SEMI;
  part->curFlags &= ~MDL_FILE_BLEND_MASK;
  part->curFlags |= mode != 0 ? (static_cast<uint32_t>(mode) & MDL_FILE_BLEND_MASK) : (part->fileFlags & MDL_FILE_BLEND_MASK);
  UpdatePartRegisters(part);
  part->alpha = alpha & 0xFF;
}

void CModel::UndoAlpha(SMdlPart* part) {
  constexpr uint32_t kFromFile = MDL_FILE_BLEND_MASK | MDL_FILE_ALPHA_TEST16;
  if (part->fileFlags & MDL_FILE_BLEND_MASK) {
    part->curFlags = (part->curFlags & ~kFromFile) | (part->fileFlags & kFromFile);
    UpdatePartRegisters(part);
    part->alpha = 128;
  } else if (part->flags & MDL_PART_SEMI) {
    part->flags &= ~MDL_PART_SEMI;
    part->curFlags &= ~MDL_FILE_BLEND_MASK;
    UpdatePartRegisters(part);
    part->alpha = part->header[1];
  }
}

void CModel::SetAlpha(int alpha, int mode) {
  if (!CheckTwin(false)) return;
  mFlags |= MDL_FLAG_ALPHA;
  for (int i = 0; i < mPartNum; ++i) OverrideAlpha(GetPart(i), alpha, mode);
}

void CModel::SetAlphaScm(int alpha, int mode) {
  if (!CheckTwin(true)) return;
  mFlags |= MDL_FLAG_ALPHA;
  for (int i = 0; i < mPartNum; ++i) OverrideAlpha(GetPart(i), alpha, mode);
}

void CModel::SetPartAlpha(int part, int alpha, int mode) {
  if (SMdlPart* p = TwinPart(part, false)) OverrideAlpha(p, alpha, mode);
}

void CModel::SetPartAlphaScm(int part, int alpha, int mode) {
  if (SMdlPart* p = TwinPart(part, true)) OverrideAlpha(p, alpha, mode);
}

// Every part as the file has it. Without an override since the last walk, only the alpha of the
// parts that blend by their file can have moved (their value is written from outside too); the
// others already stand as the walk would leave them, and the registers it would compute are the
// ones they hold while the depth buffer stays.
void CModel::ResetAllAlpha() {
  mFlags &= ~MDL_FLAG_ALPHA;
  const uint64_t depth = PartDepthRegister();
  if (!mAlphaOverridden && mPartNum <= 64 && depth == mAlphaDepthRegister) {
    for (uint64_t parts = mFileBlendParts; parts != 0; parts &= parts - 1) GetPart(__builtin_ctzll(parts))->alpha = 128;
    return;
  }
  // The parts are usually out of the cache when a frame's draw comes to them: their loads are
  // asked for together, before the walk that waits on each in turn.
  for (int i = 0; i < mPartNum; ++i) __builtin_prefetch(&GetPart(i)->flags);
  for (int i = 0; i < mPartNum; ++i) UndoAlpha(GetPart(i));
  mAlphaOverridden = 0;
  mAlphaDepthRegister = depth;
}

void CModel::ResetAlpha() {
  if (CheckTwin(false)) ResetAllAlpha();
}

void CModel::ResetAlphaScm() {
  if (CheckTwin(true)) ResetAllAlpha();
}

void CModel::ResetPartAlpha(int part) {
  if (SMdlPart* p = TwinPart(part, false)) UndoAlpha(p);
}

void CModel::ResetPartAlphaScm(int part) {
  if (SMdlPart* p = TwinPart(part, true)) UndoAlpha(p);
}

namespace {

// alpha + delta in 16 bits, kept within 0..255.
int32_t AddClamped(int32_t alpha, int delta) {
  const int16_t sum = static_cast<int16_t>(alpha + delta);
  return sum < 0 ? 0 : (sum > 255 ? 255 : sum);
}

}  // namespace

void CModel::AddAlpha(int delta) {
  if (!CheckTwin(false)) return;
  for (int i = 0; i < mPartNum; ++i) GetPart(i)->alpha = AddClamped(GetPart(i)->alpha, delta);
}

void CModel::AddPartAlpha(int part, int delta) {
  if (SMdlPart* p = TwinPart(part, false)) p->alpha = AddClamped(p->alpha, delta);
}

// ---- texture offsets ----

// The first material of the part with the key; the key must name one of the model's textures.
SMdlMaterial* CModel::FindMaterial(SMdlPart* part, int key) {
  if (part == nullptr || key < 0 || key >= mTextureNum) return nullptr;
  for (int m = 0; m < part->materialCount; ++m) {
    if (part->materials[m].textureKey == static_cast<uint32_t>(key)) return &part->materials[m];
  }
  return nullptr;
}

void CModel::SetUv(SMdlMaterial* material, int u, int v) {
  if (material == nullptr) return;
  material->u = static_cast<int16_t>(u & 0xFFF);
  material->v = static_cast<int16_t>(v & 0xFFF);
  material->uvDirty = 3;
  mMaterialsDirty = 3;
}

// Offsets wrap at 4096, so only the step's low twelve bits move them (a huge step cannot overflow).
void CModel::Scroll(SMdlMaterial* material, int du, int dv) {
  if (material != nullptr) SetUv(material, material->u + (du & 0xFFF), material->v + (dv & 0xFFF));
}

namespace {

int TextureUnits(float widths) { return Vu0FloatToInt(widths * 4096.0f); }

// A step of a scroll in 4096ths, scaled by the time rate unless that is 1.
int RateStep(int step, float rate) { return rate != 1.0f && step != 0 ? Vu0FloatToInt(static_cast<float>(step) * rate) : step; }

}  // namespace

void CModel::SetUvOffset(int part, int key, int u, int v) { SetUv(FindMaterial(TwinPart(part, false), key), u, v); }
void CModel::SetUvOffsetScm(int part, int key, int u, int v) { SetUv(FindMaterial(TwinPart(part, true), key), u, v); }

void CModel::SetUvOffsetF(int part, int key, float u, float v) { SetUvOffset(part, key, TextureUnits(u), TextureUnits(v)); }
void CModel::SetUvOffsetScmF(int part, int key, float u, float v) {
  SetUvOffsetScm(part, key, TextureUnits(u), TextureUnits(v));
}

// Every material of the part, each found again through its own key.
void CModel::SetPartUvOffset(int part, int u, int v) {
  SMdlPart* p = TwinPart(part, false);
  for (int m = 0; p != nullptr && m < p->materialCount; ++m) SetUv(FindMaterial(p, static_cast<int>(p->materials[m].textureKey)), u, v);
}

void CModel::SetPartUvOffsetScm(int part, int u, int v) {
  SMdlPart* p = TwinPart(part, true);
  for (int m = 0; p != nullptr && m < p->materialCount; ++m) SetUv(FindMaterial(p, static_cast<int>(p->materials[m].textureKey)), u, v);
}

void CModel::SetPartUvOffsetF(int part, float u, float v) { SetPartUvOffset(part, TextureUnits(u), TextureUnits(v)); }
void CModel::SetPartUvOffsetScmF(int part, float u, float v) { SetPartUvOffsetScm(part, TextureUnits(u), TextureUnits(v)); }

void CModel::ScrollUv(int part, int key, int du, int dv) {
  Scroll(FindMaterial(TwinPart(part, false), key), RateStep(du, mTimeRate), RateStep(dv, mTimeRate));
}

void CModel::ScrollUvScm(int part, int key, int du, int dv) {
  Scroll(FindMaterial(TwinPart(part, true), key), RateStep(du, mTimeRate), RateStep(dv, mTimeRate));
}

void CModel::ScrollUvF(int part, int key, float du, float dv) {
  Scroll(FindMaterial(TwinPart(part, false), key), TextureUnits(du * mTimeRate), TextureUnits(dv * mTimeRate));
}

void CModel::ScrollUvScmF(int part, int key, float du, float dv) {
  Scroll(FindMaterial(TwinPart(part, true), key), TextureUnits(du * mTimeRate), TextureUnits(dv * mTimeRate));
}

void CModel::ScrollPartUv(int part, int du, int dv) {
  SMdlPart* p = TwinPart(part, false);
  for (int m = 0; p != nullptr && m < p->materialCount; ++m) ScrollUv(part, static_cast<int>(p->materials[m].textureKey), du, dv);
}

void CModel::ScrollPartUvScm(int part, int du, int dv) {
  SMdlPart* p = TwinPart(part, true);
  for (int m = 0; p != nullptr && m < p->materialCount; ++m) ScrollUvScm(part, static_cast<int>(p->materials[m].textureKey), du, dv);
}

void CModel::ScrollPartUvF(int part, float du, float dv) {
  SMdlPart* p = TwinPart(part, false);
  for (int m = 0; p != nullptr && m < p->materialCount; ++m) ScrollUvF(part, static_cast<int>(p->materials[m].textureKey), du, dv);
}

void CModel::ScrollPartUvScmF(int part, float du, float dv) {
  SMdlPart* p = TwinPart(part, true);
  for (int m = 0; p != nullptr && m < p->materialCount; ++m) ScrollUvScmF(part, static_cast<int>(p->materials[m].textureKey), du, dv);
}
