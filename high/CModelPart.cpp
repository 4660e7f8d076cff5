// Model instances: showing and hiding parts, and culling.
#include "high/CModel.h"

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
