#pragma once
// The shadow model: a low-detail mesh (SHW file) moved by the skeleton of a model instance and
// flattened onto the ground along the direction from its shadow point to the light that casts
// it. The owner binds it to the model, builds its work memory and every frame finds the light
// and draws it; the model draws its shadow even while hidden.
#include <cstdint>

#include "low/Vu0.h"

class CModel;
class CLightMgr;

// One shadow part in work memory.
struct alignas(16) SShwPart {
  int16_t index;
  int16_t one;
  uint32_t vertexCount;
  uint32_t triangleCount;
  const uint8_t* record;     // the SHW part record
  const uint8_t* triangles;  // three i32 vertex indices and a word each
  const uint8_t* second;     // not read
  const uint8_t* positions;  // x, y, z, w per vertex
  const uint8_t* joints;     // a joint index per vertex
  uint8_t* chains[2];        // the part's packets in each buffer's chain
  uint8_t unused[16];
};
static_assert(sizeof(SShwPart) == 96);

class CShadowModel {
 public:
  // Stores the model and the bound SHW file and attaches this shadow to the model.
  void Bind(CModel* model, void* shw);
  int32_t CalcWorkSize() const;
  // Builds the parts and both packet chains in work (CalcWorkSize zeroed bytes); false (reported)
  // without a bound SHW file and model, or when a shadow vertex names a joint the model lacks.
  bool Build(void* work);
  int32_t GetUnusedWorkSize(int32_t size) const { return size - mWorkUsed; }
  // The light point: the strongest light of type 4 to 7 near the model's reference joint, or a
  // light standing at (200, 300, 50) from it.
  void UpdateLight(CLightMgr* manager);
  // The shadow point: on the far side of the reference joint from the light point.
  void CalcShadowPoint();
  void Draw();

  uint16_t mPartNum = 0;
  uint16_t mCount2 = 0;  // SHW bytes 0x11 and 0x12, kept
  uint16_t mCount3 = 0;
  CModel* mpModel = nullptr;
  int32_t mWorkUsed = 0;
  SShwPart* mpParts = nullptr;
  uint8_t* mpData = nullptr;
  uint8_t* mpChains[2]{};
  FVECTOR mLightPoint{};
  float mFixedLength = 0.0f;
  uint8_t mFixedLengthOn = 0;
  FVECTOR mShadowPoint{0.0f, 0.0f, 0.0f, 1.0f};
};
