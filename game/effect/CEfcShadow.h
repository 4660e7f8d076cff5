#pragma once
// Blob shadows under players, enemies and cutscene models: one blob following the owner (type 0)
// or a matrix (type 4), a main blob with 12, 16 or 20 extra blobs on the owner's bones (types 1 to
// 3), nothing (type 5), or a block for a drawing object that the creator builds (type 6). Blobs
// sit 2 units above the ground found below them and hide when they would be at or above the
// camera's eye.
#include <cstdint>

#include "game/effect/CEfc.h"
#include "high/work/CWorkRef.h"
#include "low/KernelCHeapFrame.h"

class CBone;
class CDraw;

constexpr int EFC_SHADOW_TYPES = 7;
constexpr int EFC_SHADOW_EXTRA_MAX = 20;
constexpr uint8_t EFC_SHADOW_NO_OVERRIDE = 255;
// The drawing object's block of a type-6 shadow (at least a drawing object's size).
constexpr uint32_t EFC_SHADOW_DRAW_BLOCK = 1476;

// Bone of blob i (0 the main blob) and its scale.
extern const uint8_t ShadowBoneTable[EFC_SHADOW_EXTRA_MAX + 1];
extern const float ShadowScaleTable[EFC_SHADOW_EXTRA_MAX + 1];

struct SShadowBlob {
  FMATRIX matrix;
  CEffectRef effect;  // checked: a blob's effect may end on its own
  float height;
};

class CEfcShadow : public CEfc {
 public:
  CEfcShadow(int type, IActor* owner, const FMATRIX* target, float scale);
  ~CEfcShadow() override;

  void Move() override;
  // The first frame and every later one.
  void Setup();
  void Update();
  // Type 6 releases the drawing object's model; the blob memory goes.
  void OnExit() override;
  void Draw() override {}
  void OnKillRequest() override;

  // Type 6: builds the drawing object in the shadow's block (once) and returns it.
  CDraw* MakeDraw();
  int GetBlobCount() const { return mBlobCount; }
  // Blob i (0 the main blob): its effect, null when it has none.
  CEffectBase* GetBlobEffect(int i) const;

  int32_t mType;
  IActor* mpOwner;  // read through LiveOwner()
  const FMATRIX* mpTarget;
  float mScale;
  uint8_t mVisible = 1;
  uint8_t mFade = 0;
  uint8_t mFadeAlpha = 128;
  uint8_t mBlobCount = 0;  // extra blobs
  uint8_t mProbe = 0;
  uint8_t mOverride = EFC_SHADOW_NO_OVERRIDE;
  uint8_t mOwnTable = 0;
  uint8_t mOwnBones = 0;
  uint8_t mFixed = 0;
  float mFixedHeight = 0.0f;
  const float* mpScaleTable = nullptr;    // null: ShadowScaleTable
  CBone* const* mppBones = nullptr;       // the owner's bones (own-bones flag)
  const uint8_t* mpBoneIndex = nullptr;   // blob i follows bone mpBoneIndex[i]
  float mHeight = 0.0f;                   // the main blob's height
  SShadowBlob* mpBlobs = nullptr;
  void* mpDrawBlock = nullptr;
  CDraw* mpDraw = nullptr;
  CHeapFrame mMemory;

 private:
  // The owner while it lives; null (and forgotten) once a work owner has ended.
  IActor* LiveOwner();
  void UpdateOne();
  void UpdateBones();
  // The ground below the point (probing from `above` higher), or false.
  bool Ground(const FVECTOR& point, float above, uint32_t mask, float* height) const;
  void Place(FMATRIX* m, float x, float height, float z, float scale) const;
  uint32_t OwnerMask(bool bones) const;

  CWorkRef mOwnerRef;  // the owner, when it was a linked work
};

// EfcShadowCreate (Efc.h) with a fixed height (used when the flag is 1); the At form follows a
// matrix without an owner. Game pool, list 14; null when there is no room.
CEfcShadow* EfcShadowCreateEx(int type, IActor* owner, float scale, uint8_t fixed, float height);
CEfcShadow* EfcShadowCreateAt(int type, const FMATRIX* target, float scale, uint8_t fixed, float height);
CEfcShadow* EfcShadowCreateFull(int type, IActor* owner, const FMATRIX* target, float scale, uint8_t fixed,
                                float height);
