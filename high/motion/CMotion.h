#pragma once
// The skeletal motion player: plays ".mot" motions on up to eight layers over the bones of a
// model instance and turns the poses into one world matrix per bone.
//
// Motion file (little-endian): +0 i32 offset of the channel table (curve motion) or of the frame
// data (baked motion), +8 f32 start frame, +12 f32 end frame, +16 f32 loop start, +20 f32 loop
// end, +24 u8 flags (bit 0 loop, bit 1 baked), +26 u16 bones per baked frame, +30 u16 channel
// flags per bone (curve motions). A bone's channel flags select its curves: 0x40, 0x80, 0x100
// translation x, y, z; 0x08, 0x10, 0x20 rotation x, y, z (radians); 0x01, 0x02, 0x04 scale x, y,
// z. The table holds one channel per set flag, by bone, and within a bone in curve order. Baked
// frame data: per frame from the start frame, per bone, the nine values in curve order (f32).
#include <cstdint>

#include "high/motion/CBone.h"
#include "high/motion/CDrawOperate.h"
#include "low/Vu0.h"

class CModel;

constexpr uint32_t MOTION_HEADER_BYTES = 30;
constexpr uint32_t MOTION_BAKED_BONE_BYTES = 36;
// Bones a player binds at most: a model's joint count is one byte.
constexpr int MOTION_BONES_MAX = 255;

class CMotion : public CDrawOperate {
 public:
  CMotion() { Clear(); }

  // No bones, no model, every layer stopped and unblended; the owner's switches back on.
  void Clear();
  // Binds the bones (an array of the model's joint count) to a built MOD or EFM instance: parents,
  // layers, world matrices, joint records and base pose from the model; every layer playing.
  void SetModel(CModel* model, CBone** bones);
  // The same for an SCM instance: no layers, the bones' constraints kept.
  void SetModelScm(CModel* model, CBone** bones);
  // Every bone (or the layer's bones) to the base pose, curves reset.
  void SetBasePose();
  void SetBasePoseLayer(int layer);
  // The bones' world matrices under a root matrix; CalcBlendMatrix first mixes each bone's pose
  // with the same bone of another player (rate weighs this one).
  void CalcMatrix(const FMATRIX* root);
  void CalcBlendMatrix(const FMATRIX* root, CMotion* other, float rate);
  void CalcMatrixMirrorX();
  void MirrorWorldMatrices(const FMATRIX* m);
  void SwapWorldMatrix(int a, int b);
  void DisableBlendLayer(int layer);
  // Null (reported) for an index out of range or before the model is bound.
  CBone* GetBone(int index);
  // One bone's world matrix from its parent's matrix and accumulated scale.
  static void CalcBoneMatrix(CBone* bone, const FMATRIX* parent, float px, float py, float pz);

  void StartBlend(int frames);
  void StartBlendLayer(int layer, int frames);
  void BlendStep();
  void BlendStepLayer(int layer);

  // What every frame's advance, evaluation and world-matrix walk read lead, in the record's first
  // lines; layer 0 (the one most players use alone) has its values side by side at the arrays' heads.
  const uint8_t* mpOrder;   // bone processing order, entry 0 the root
  CBone** mppBones;
  FMATRIX* mpWorlds;        // the model instance's world matrices, which the bones' world entries name
  int32_t mBoneNum;
  uint8_t mAdvanceEnable;
  uint8_t mMatrixEnable;
  uint8_t mAllBones;        // 0 evaluates only the first bone of a layer
  uint8_t mBlendSourceMode; // 1: a blend starts from the local matrices; 0: from the world matrices
  uint8_t mLoop[MOTION_LAYER_COUNT];
  uint8_t mBaked[MOTION_LAYER_COUNT];
  uint8_t mSmooth[MOTION_LAYER_COUNT];     // ease the blend
  int32_t mState[MOTION_LAYER_COUNT];
  float mFrame[MOTION_LAYER_COUNT];
  float mStep[MOTION_LAYER_COUNT];
  float mBlendWeight[MOTION_LAYER_COUNT];  // 1.0 = no blend
  float mEnd[MOTION_LAYER_COUNT];
  float mLoopEnd[MOTION_LAYER_COUNT];
  float mStart[MOTION_LAYER_COUNT];
  float mLoopStart[MOTION_LAYER_COUNT];
  float mBlendRate[MOTION_LAYER_COUNT];    // per frame of step
  const uint8_t* mpParents; // the parent of the bone at each position, 255 none
  const uint8_t* mpLayers;  // the layer of the bone at each position
  int32_t mModelKind;       // 3 cleared, 0 bound to a skinned model, 2 to an SCM
  CModel* mpModel;
  const uint8_t* mpEvalData[MOTION_LAYER_COUNT];  // the motion file, or its baked frames
  const uint8_t* mpMotion[MOTION_LAYER_COUNT];
  uint32_t mMotionSize[MOTION_LAYER_COUNT];
  uint16_t mBakedStride[MOTION_LAYER_COUNT];      // bones per baked frame
  int32_t mBakedLast[MOTION_LAYER_COUNT];         // the last baked frame inside the file
  // The layer of each bone (by index) as the binding left it, so that a layer's walks need not
  // look into every bone; above 255 kept as 255.
  uint8_t mBoneLayers[MOTION_BONES_MAX];
  // The same binding by layer: the indices of layer n's bones, ascending, are
  // mLayerBones[mLayerStart[n]] up to before mLayerBones[mLayerStart[n + 1]], so that a layer's
  // evaluation walks only its own bones.
  uint8_t mLayerBones[MOTION_BONES_MAX];
  uint8_t mLayerStart[MOTION_LAYER_COUNT + 1];

 protected:
  void SetMotionImpl(int layer, const void* motion, uint32_t size, int blendFrames, int smooth) override;
  void SetMotionImpl(const void* motion, uint32_t size, int blendFrames, int smooth) override;
  int AdvanceMotionImpl(int layer, float step) override;
  int AdvanceMotionImpl(float step) override;
  void SetFrameImpl(int layer, float frame) override;
  void SetFrameImpl(float frame) override;
  float GetFrameImpl(int layer) override;
  float GetFrameImpl() override;
  float GetStartFrameImpl(int layer) override;
  float GetStartFrameImpl() override;
  float GetEndFrameImpl(int layer) override;
  float GetEndFrameImpl() override;
  float GetLoopStartImpl(int layer) override;
  float GetLoopStartImpl() override;
  float GetLoopEndImpl(int layer) override;
  float GetLoopEndImpl() override;
  void SetLoopImpl(int layer, int on) override;
  void SetLoopImpl(int on) override;
  int GetMotionImpl(int layer) override;
  int GetMotionImpl() override;
  int GetBoneNumImpl() override;
  uint8_t IsLoopImpl(int layer) override;

 private:
  void Bind(CModel* model, CBone** bones, bool scm);
  // The layer-0 forms (layerForm false) work on every bone; the layer forms on the layer's bones.
  void StartMotion(int layer, bool layerForm, const void* motion, uint32_t size, int blendFrames, int smooth);
  void BindChannels(int layer, bool layerForm, const uint8_t* motion, uint32_t size);
  int Advance(int layer, bool layerForm, float step);
  void Evaluate(int layer, bool layerForm, float frame, int line);
  void StartBlendBones(int layer, bool layerForm, int frames);
  void BlendBones(int layer, bool layerForm);
  void CalcWorld(const FMATRIX* root, CMotion* other, float rate, int line);
  bool Concerns(int bone, int layer, bool layerForm) const { return !layerForm || mBoneLayers[bone] == layer; }
  bool ValidLayer(int layer) const;
};

// Where the processor has eight-lane products, the world-matrix walk takes them (the same values to
// the bit); off, it takes the four-lane ones everywhere. For tests comparing the two.
void MotionSetWideWalkForTest(bool on);
