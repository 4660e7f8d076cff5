/*
 * Ranks the lights seen from a position and steps the timed light sources. A search starts the
 * manager's result array from the defaults or zeroes, walks the chains its flags ask for, turns
 * each accepted light into an entry and inserts it by strength. The returned pointer is that
 * array, so the next search on the same manager overwrites it. A source's node points at the
 * source's own block, so once it is registered a later search sees what each step wrote there.
 */
#include "high/model/CLightMgr.h"

#include <algorithm>
#include <iterator>
#include <cstring>

#include "low/Vu0.h"

namespace {

// Whether a search with these flags sees a light of type t.
bool Accepts(uint32_t flags, uint8_t t) {
  if ((flags & LIGHT_SEARCH_TYPE_BIT2) && (t & 4)) return true;
  // Bit 3 stays in the value: type 9 falls to the default under the own chain's mask 0xFF, but the
  // dynamic chain's mask turns it into 1, which either search type sees.
  switch (t & ~4) {
    case 1: return (flags & 3) != 0;
    case 2: return (flags & LIGHT_SEARCH_TYPE2) != 0;
    case 3: return (flags & LIGHT_SEARCH_TYPE1) != 0;
    default: return false;
  }
}

}  // namespace

void CLightMgr::MakeEntry(SLightEntry* entry, const SLightBlock* light, const FVECTOR* position) {
  const float dx = light->position[0] - position->x;
  const float dy = light->position[1] - position->y;
  const float dz = light->position[2] - position->z;
  entry->vector[0] = dx;
  entry->vector[1] = dy;
  entry->vector[2] = dz;
  entry->vector[3] = 0.0f;
  float selection = 1.0f;
  entry->strength = 1.0f;
  if (light->directional == 0) {
    entry->vector[3] = light->attenuation;
    selection = light->selection;
    // With a selection of 0.01 a light 5 units away ranks at 1 - 25 x 0.01 = 0.75, and from 10
    // units on at 0.
    entry->strength = std::max(0.0f, 1.0f - (dx * dx + dy * dy + dz * dz) * selection);
  }
  const float sign = light->negative != 0 ? -1.0f : 1.0f;
  for (int c = 0; c < 3; ++c) entry->color[c] = sign * static_cast<float>(light->color[c]);
  entry->color[3] = selection;
}

void CLightMgr::InsertEntry(const SLightEntry* entry) {
  // The result keeps the four strongest: a light weaker than all four is not taken.
  if (!(entry->strength > mThreshold) || entry->strength < mEntries[LIGHT_ENTRY_COUNT - 1].strength) return;
  int slot = LIGHT_ENTRY_COUNT - 1;
  // Weaker entries move down one slot and the last drops out. Equal strengths let the newcomer in
  // front: 0.5 put into 0.9, 0.5, 0.2, 0 lands in the second slot.
  while (slot > 0 && entry->strength >= mEntries[slot - 1].strength) {
    mEntries[slot] = mEntries[slot - 1];
    --slot;
  }
  mEntries[slot] = *entry;
}

void CLightMgr::Walk(const CChain& chain, const FVECTOR* position, uint32_t flags, uint8_t typeMask) {
  for (CChainNode* node = chain.GetHead(); node != nullptr; node = node->GetNext()) {
    const SLightBlock* light = static_cast<CLight*>(node)->mpData;
    if (light == nullptr || !Accepts(flags, light->type & typeMask)) continue;
    SLightEntry entry;
    MakeEntry(&entry, light, position);
    InsertEntry(&entry);
  }
}

const SLightEntry* CLightMgr::Search(const FVECTOR* position, uint32_t flags, const SLightEntry* defaults) {
  if (defaults != nullptr) {
    std::memcpy(mEntries, defaults, sizeof mEntries);
  } else {
    std::memset(mEntries, 0, sizeof mEntries);
  }
  if (flags & LIGHT_SEARCH_OWN) Walk(mLights, position, flags, 0xFF);
  // A dynamic light's special-light bit does not hide it from the chain's search.
  if (flags & LIGHT_SEARCH_DYNAMIC) Walk(mDynamicLights, position, flags, static_cast<uint8_t>(~8u));
  if ((flags & LIGHT_SEARCH_TYPE2) && mpSpecial != nullptr && mpSpecial->mpData != nullptr) {
    // The special light takes the first slot whatever its strength and skips the threshold, so
    // this runs after the walks and pushes out the fourth entry.
    for (int i = LIGHT_ENTRY_COUNT - 1; i > 0; --i) mEntries[i] = mEntries[i - 1];
    MakeEntry(&mEntries[0], mpSpecial->mpData, position);
  }
  return mEntries;
}

// ---- light sources ----

void CLightSource::Init() {
  mRemain = 0.0f;
  mParam = SLightParam{};
  Vu0UnitMatrix(&mMatrix);
  mpMatrix = nullptr;
  mBlock = SLightBlock{};
  mNode.mpData = &mBlock;
}

void CLightSource::SetParam(const SLightParam* param, const FMATRIX* matrix, bool borrow) {
  mParam = *param;
  if (borrow) {
    mpMatrix = matrix;
  } else {
    mMatrix = *matrix;
    // The pointer leads into this object, so a plain copy of the source would still read the
    // original's matrix.
    mpMatrix = &mMatrix;
  }
}

void CLightSource::ApplyParam() {
  mRemain = mParam.duration;
  mBlock.type = mParam.type;
  mBlock.negative = mParam.negative;
  std::copy(std::begin(mParam.startPosition), std::end(mParam.startPosition), mBlock.position);
  mBlock.attenuation = mParam.startAttenuation;
  mBlock.selection = mParam.startSelection;
  std::copy(std::begin(mParam.startColor), std::end(mParam.startColor), mBlock.color);
}

void CLightSource::Reset() {
  mBlock = SLightBlock{};
  mNode.mpData = &mBlock;
  ApplyParam();
}

bool CLightSource::UpdateStep(float step) {
  if (mRemain < 0.0f) return false;
  mRemain -= step;
  // A remainder of exactly 0 still counts: duration 10 at step 1 gives ten live updates, the tenth
  // with f = 1, and the eleventh returns false.
  if (mRemain < 0.0f) return false;
  FVECTOR position{mParam.startPosition[0], mParam.startPosition[1], mParam.startPosition[2], 1.0f};
  if (mParam.mode == 1) {
    const float f = 1.0f - mRemain / mParam.duration;
    for (int i = 0; i < 3; ++i) {
      position[i] = mParam.startPosition[i] + (mParam.endPosition[i] - mParam.startPosition[i]) * f;
      // The difference is taken signed because a channel may fall: 200 to 100 at f = 0.5 adds -50
      // and gives 150.
      const int difference = static_cast<int>(mParam.endColor[i]) - static_cast<int>(mParam.startColor[i]);
      mBlock.color[i] = static_cast<uint16_t>(mParam.startColor[i] + Vu0FloatToInt(static_cast<float>(difference) * f));
    }
    mBlock.attenuation = mParam.startAttenuation + (mParam.endAttenuation - mParam.startAttenuation) * f;
    mBlock.selection = mParam.startSelection + (mParam.endSelection - mParam.startSelection) * f;
  }
  // A source updated before its parameters were set stands at its own position.
  if (mpMatrix != nullptr) Vu0ApplyMatrix(&position, mpMatrix, &position);
  std::copy(&position.x, &position.x + 3, mBlock.position);
  return true;
}

void CLightSource::AddToMgr(CLightMgr* manager) {
  const uint8_t type = mParam.type;
  if (type & 8) manager->mpSpecial = &mNode;
  if (type & ~8u) manager->mDynamicLights.AddTail(&mNode);
}
