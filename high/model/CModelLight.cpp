// Model instances: lighting blocks from the light manager's search.
#include "high/model/CModel.h"

#include <algorithm>
#include <cstring>

#include "high/model/MdlFile.h"
#include "low/GraphEnv.h"
#include "low/KernelAssert.h"
#include "low/Prefetch.h"

namespace {

constexpr char SOURCE[] = "high/CModelLight";

int CurrentBuffer() { return gGraphEnv.bufferIndex & 1; }

bool SearchTypeFits(int searchType) {
  return KernelAssert(searchType == CLightMgr::LS_TYPE_OBJ || searchType == CLightMgr::LS_TYPE_SCR,
                      "type == CLightMgr::LS_TYPE_OBJ || type == CLightMgr::LS_TYPE_SCR", SOURCE, __LINE__);
}

}  // namespace

void CModel::SearchLights(CLightMgr* manager, int searchType) {
  // The model's lines the search reads (the kind, the anchor, the reference joint and the matrices'
  // address) and those of the lighting block it writes are asked for at once (timing only).
  __builtin_prefetch(&mFlags);
  __builtin_prefetch(&mRefJoint);
  __builtin_prefetch(&mpLightAnchor);
  __builtin_prefetch(&mpWorldMatrices);
  PrefetchBytes<1>(mLight[CurrentBuffer()], sizeof mLight[0]);
  if (!CheckTwin(false) || manager == nullptr || !SearchTypeFits(searchType)) return;
  // A light anchor's reference joint stands in for this model's.
  const CModel* anchor = mpLightAnchor != nullptr ? mpLightAnchor : this;
  const FVECTOR position = MdlTranslation(anchor->mpWorldMatrices[anchor->mRefJoint]);
  // The search waits on the reference joint's matrix, the first of the model's joints the frame's
  // draw touches; the skinning pass comes next: its lines are fetched during that wait (timing only).
  FetchSkinInputs(CurrentBuffer());
  const uint32_t flags = static_cast<uint32_t>(searchType) | LIGHT_SEARCH_OWN | LIGHT_SEARCH_DYNAMIC;
  SetLightBlock(manager->Search(&position, flags, nullptr));
  SetLightAmbient(manager->GetAmbient(searchType));
}

// Three lights, each dimmed by its distance, as unit directions; the fourth entry only ranked.
void CModel::SetLightBlock(const SLightEntry* entries) {
  FMATRIX& colors = mLight[CurrentBuffer()][0];
  FMATRIX directions;
  for (int i = 0; i < 3; ++i) {
    const SLightEntry& e = entries[i];
    FVECTOR color{e.color[0], e.color[1], e.color[2], e.color[3]};
    FVECTOR vector{e.vector[0], e.vector[1], e.vector[2], 0.0f};
    if (e.vector[3] != 0.0f) {
      const float scale = std::max(0.0f, 1.0f - Vu0InnerProduct(&vector, &vector) * e.vector[3]);
      Vu0ScaleVector(&color, &color, scale);
    }
    color.w = 0.0f;
    Vu0UnitVector(&vector, &vector);
    std::memcpy(colors.m[i], &color, sizeof color);
    std::memcpy(directions.m[i], &vector, sizeof vector);
  }
  directions.m[3][0] = directions.m[3][1] = directions.m[3][2] = 0.0f;
  directions.m[3][3] = 1.0f;
  Vu0TransposeMatrix(&mLight[CurrentBuffer()][1], &directions);
}

void CModel::SetLightData(const FVECTOR directions[3], const FMATRIX* colors) {
  FMATRIX* block = mLight[CurrentBuffer()];
  block[0] = *colors;
  FMATRIX rows{};
  for (int i = 0; i < 3; ++i) {
    FVECTOR v{directions[i].x, directions[i].y, directions[i].z, 0.0f};
    Vu0UnitVector(&v, &v);
    std::memcpy(rows.m[i], &v, sizeof v);
  }
  rows.m[3][3] = 1.0f;
  Vu0TransposeMatrix(&block[1], &rows);
}

void CModel::SetLightAmbient(const FVECTOR* color) {
  FMATRIX* block = mLight[CurrentBuffer()];
  std::memcpy(block[0].m[3], color, sizeof *color);
  block[1].m[3][0] = block[1].m[3][1] = block[1].m[3][2] = 0.0f;
  block[1].m[3][3] = 1.0f;
}

// Flat lighting is a setting, made once (its callers then stop the light search): it goes into
// the blocks of both buffers, or every other frame would draw with the other buffer's block.
void CModel::SetAmbientLight(const FVECTOR* color) {
  for (FMATRIX* block : mLight) {
    for (int i = 0; i < 3; ++i) {
      block[0].m[i][0] = block[0].m[i][1] = block[0].m[i][2] = 0.0f;
      block[0].m[i][3] = 1.0f;
    }
    std::memcpy(block[0].m[3], color, sizeof *color);
    std::memset(&block[1], 0, sizeof block[1]);
    block[1].m[3][3] = 1.0f;
  }
}

// ---- stage models ----

// The part's point-light record of the current buffer: the four lights' colours (red, green and
// blue to 0..1) and their vectors turned into the carrying joint's space.
void CModel::SetScmPartLights(SMdlPartScm& part, const SLightEntry* entries, const FVECTOR* ambient) {
  const int b = CurrentBuffer();
  SMdlScmPartPacket* packet = part.packet[b];
  if (packet == nullptr) return;
  const FMATRIX& joint = mpWorldMatrices[part.joint];
  for (int i = 0; i < LIGHT_ENTRY_COUNT; ++i) {
    const SLightEntry& e = entries[i];
    const FVECTOR v{e.vector[0], e.vector[1], e.vector[2], 0.0f};
    // v x transpose(rotation): the components along the joint's axes.
    for (int axis = 0; axis < 3; ++axis) {
      packet->lightPositions.m[axis][i] = v.x * joint.m[axis][0] + v.y * joint.m[axis][1] + v.z * joint.m[axis][2];
    }
    packet->lightColors.m[i][0] = e.color[0] / 255.0f;
    packet->lightColors.m[i][1] = e.color[1] / 255.0f;
    packet->lightColors.m[i][2] = e.color[2] / 255.0f;
    packet->lightColors.m[i][3] = e.color[3];
  }
  packet->lightPositions.m[3][0] = packet->lightPositions.m[3][1] = packet->lightPositions.m[3][2] = 0.0f;
  packet->lightPositions.m[3][3] = 1.0f;
  part.ambient[b] = *ambient;
}

void CModel::SnapshotPartLightsScm(int part, CLightMgr* manager, int searchType) {
  if (manager == nullptr || !IsPart(part, true) || !SearchTypeFits(searchType)) return;
  auto& p = static_cast<SMdlPartScm&>(*GetPart(part));
  std::memset(p.defaults, 0, sizeof p.defaults);
  const FVECTOR position = MdlTranslation(mpWorldMatrices[p.joint]);
  const SLightEntry* found = manager->Search(&position, static_cast<uint32_t>(searchType) | LIGHT_SEARCH_OWN, nullptr);
  const int count = std::clamp<int>(manager->mDefaultCount, 0, LIGHT_ENTRY_COUNT);
  std::copy(found, found + count, p.defaults);
}

void CModel::SnapshotLightsScm(CLightMgr* manager, int searchType) {
  if (!CheckTwin(true)) return;
  for (int i = 0; i < mPartNum; ++i) SnapshotPartLightsScm(i, manager, searchType);
}

void CModel::SearchPartLightsScm(int part, CLightMgr* manager, int searchType, bool withManagerLights) {
  if (manager == nullptr || !IsPart(part, true) || !SearchTypeFits(searchType)) return;
  auto& p = static_cast<SMdlPartScm&>(*GetPart(part));
  const FVECTOR position = MdlTranslation(mpWorldMatrices[p.joint]);
  const uint32_t type = static_cast<uint32_t>(searchType);
  const SLightEntry* found = withManagerLights
                                 ? manager->Search(&position, type | LIGHT_SEARCH_OWN | LIGHT_SEARCH_DYNAMIC, nullptr)
                                 : manager->Search(&position, type | LIGHT_SEARCH_DYNAMIC, p.defaults);
  SetScmPartLights(p, found, manager->GetAmbient(searchType));
}

void CModel::SearchLightsScm(CLightMgr* manager, int searchType, bool withManagerLights) {
  if (!CheckTwin(true)) return;
  for (int i = 0; i < mPartNum; ++i) SearchPartLightsScm(i, manager, searchType, withManagerLights);
}

void CModel::SetLightBlockScm(const SLightEntry* entries) {
  if (!CheckTwin(true)) return;
  for (int i = 0; i < mPartNum; ++i) {
    auto& p = static_cast<SMdlPartScm&>(*GetPart(i));
    SetScmPartLights(p, entries, &p.ambient[CurrentBuffer()]);
  }
}

// A setting as SetAmbientLight: both buffers.
void CModel::SetAmbientScm(const FVECTOR* color) {
  if (!CheckTwin(true)) return;
  for (int i = 0; i < mPartNum; ++i) {
    for (FVECTOR& ambient : static_cast<SMdlPartScm&>(*GetPart(i)).ambient) ambient = *color;
  }
}
