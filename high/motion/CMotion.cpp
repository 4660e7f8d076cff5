// The skeletal motion player.
#include "high/motion/CMotion.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "high/motion/CConstraint.h"
#include "high/model/CModel.h"
#include "high/model/MdlFile.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"
#include "low/Prefetch.h"
#include "low/Vu0Rows.h"

namespace {

constexpr char SOURCE[] = "high/CMotion";
constexpr char HEADER[] = "high/CMotion.h";

// Rotation values are evaluated on the 16-bit angle grid: 0x10000 per turn.
const float ANGLE16_PER_RADIAN = std::bit_cast<float>(0x4622F982u);
const float RADIAN_PER_ANGLE16 = std::bit_cast<float>(0x38C90FDCu);
// Scales this close to 1 count as unscaled.
const float UNSCALED_LOW = std::bit_cast<float>(0x3F7FFF58u);
const float UNSCALED_HIGH = std::bit_cast<float>(0x3F800054u);

// Motion file fields.
constexpr uint32_t MOT_START = 8;
constexpr uint32_t MOT_END = 12;
constexpr uint32_t MOT_LOOP_START = 16;
constexpr uint32_t MOT_LOOP_END = 20;
constexpr uint32_t MOT_FLAGS = 24;
constexpr uint32_t MOT_BAKED_BONES = 26;
constexpr uint8_t MOT_FLAG_LOOP = 1;
constexpr uint8_t MOT_FLAG_BAKED = 2;
// The longest baked motion taken, in frames.
constexpr float BAKED_FRAMES_MAX = 1.0e7f;

// Channel flag of each curve, in curve (and channel) order.
constexpr uint16_t CHANNEL_FLAGS[BONE_CURVE_COUNT] = {0x40, 0x80, 0x100, 0x08, 0x10, 0x20, 0x01, 0x02, 0x04};

// Masking to 16 bits and reading the result as signed wraps the angle into half a turn either way:
// three quarters of a turn is 0xC000 on the grid, becomes -0x4000 and comes back as minus a
// quarter turn. Going through an integer is also what makes the result finite for any input.
[[gnu::always_inline]] inline float QuantiseAngle(float r) {
  const int16_t a = static_cast<int16_t>(Vu0FloatToInt(r * ANGLE16_PER_RADIAN) & 0xFFFF);
  return static_cast<float>(a) * RADIAN_PER_ANGLE16;
}

void SetTranslation(FMATRIX* m, float x, float y, float z) {
  m->m[3][0] = x;
  m->m[3][1] = y;
  m->m[3][2] = z;
  m->m[3][3] = 1.0f;
}

// The local matrix from the bone's curve values, rotations on the angle grid (always finite).
void ComposeLocal(CBone* bone) {
  // Only rotation and translation enter the local matrix. The scale is left out on purpose: the
  // matrix walk reads it from mScaleValue, because a scale must not reach the children the way a
  // plain matrix product would pass it on.
  vu0rows::UnitRotMatrixXYZFinite(&bone->mLocal, QuantiseAngle(bone->CurveValue(BONE_CURVE_RX)),
                                  QuantiseAngle(bone->CurveValue(BONE_CURVE_RY)),
                                  QuantiseAngle(bone->CurveValue(BONE_CURVE_RZ)));
  SetTranslation(&bone->mLocal, bone->CurveValue(BONE_CURVE_TX), bone->CurveValue(BONE_CURVE_TY),
                 bone->CurveValue(BONE_CURVE_TZ));
}

void ResetCurves(CBone* bone) {
  // Reset unbinds each curve and puts its value back to mBase, so the scale copy has to be taken
  // again afterwards or the matrix walk would still use the old motion's scale.
  for (CKeyCurve& curve : bone->mCurve) curve.Reset();
  bone->TakeScaleValues();
}

// The baked frame block of a frame: below the start the first, above the end the one before the end.
int32_t BakedIndex(float f, float start, float end) {
  // With start 10 and end 20, frame 5 gives block 0, frame 25 is moved to 19 and gives block 9,
  // but frame 20 itself is not above the end and gives block 10. When start equals end, a later
  // frame gives -1, so the caller has to bound the result.
  if (f < start) f = start;
  if (f > end) f = end - 1.0f;
  return Vu0FloatToInt(std::trunc(f) - start);
}

// Bones lie apart in memory and a frame walks each once, so the matrix walk asks for every bone's
// lines before it starts and the fetches overlap: each line of the span the walk reads (CBone.h),
// whatever its offset in a line. Fetching changes nothing but the timing.
[[gnu::always_inline]] inline void FetchBoneForMatrix(const CBone* bone) {
  PrefetchBytes(reinterpret_cast<const char*>(bone) + BONE_WALK_FIRST, BONE_WALK_END - BONE_WALK_FIRST);
}

// The lines an evaluation reads and writes of a bone, from the scale copy to the last curve: asked
// for while the bone before it is evaluated (timing only).
[[gnu::always_inline]] inline void FetchBoneForCurves(const CBone* bone) {
  const auto* first = reinterpret_cast<const char*>(bone) + BONE_WALK_FIRST;
  PrefetchBytes<1>(first, reinterpret_cast<const char*>(bone->mCurve + BONE_CURVE_COUNT) - first);
}

// Whether the bone's scale and its parents' is 1 to within the tolerance.
[[gnu::always_inline]] inline bool Unscaled(const CBone* bone, float px, float py, float pz) {
  const float sx = px * bone->mScaleValue[0];
  const float sy = py * bone->mScaleValue[1];
  const float sz = pz * bone->mScaleValue[2];
  // Both comparisons are false for a NaN, so such a scale takes the scaled path.
  auto unscaled = [](float s) { return s > UNSCALED_LOW && s < UNSCALED_HIGH; };
  return unscaled(sx) && unscaled(sy) && unscaled(sz);
}

// The world matrix of such a bone: the parent's matrix times the local one. False, with nothing
// written, for a scaled bone.
[[gnu::always_inline]] inline bool UnscaledBoneMatrix(CBone* bone, const FMATRIX* parent, float px, float py, float pz) {
  if (!Unscaled(bone, px, py, pz)) return false;
  vu0rows::MulMatrix(bone->mpWorld, parent, &bone->mLocal);
  // Exactly 1 is stored rather than the product, so that deviations within the tolerance do not
  // add up from parent to child down a long chain.
  bone->mScale[0] = bone->mScale[1] = bone->mScale[2] = 1.0f;
  return true;
}

// The world matrix of a scaled bone: S R C P, the bone's own scale, its rotation, the parent's
// scale divided out, then the parent; the translation is still scaled by the parent.
void ScaledBoneMatrix(CBone* bone, const FMATRIX* parent, float px, float py, float pz) {
  const float sx = px * bone->mScaleValue[0];
  const float sy = py * bone->mScaleValue[1];
  const float sz = pz * bone->mScaleValue[2];
  // The accumulated scale is stored for the children, which receive it as px, py and pz. With a
  // parent scale of 2 and an own scale of 3 it is 6: the bone is scaled by 6, divided by 2, and
  // the parent's matrix brings the 2 back.
  bone->mScale[0] = sx;
  bone->mScale[1] = sy;
  bone->mScale[2] = sz;
  FMATRIX scale;
  Vu0UnitMatrix(&scale);
  Vu0ScaleMatrixXYZ(&scale, sx, sy, sz);
  FMATRIX rotation = bone->mLocal;
  // The translation is taken out here and put into the unscale matrix instead. There the division
  // by the parent's scale does not touch it, so an offset of 5 under a parent scaled by 2 still
  // lands 10 away.
  SetTranslation(&rotation, 0.0f, 0.0f, 0.0f);
  FMATRIX unscale;
  Vu0UnitMatrix(&unscale);
  Vu0ScaleMatrixXYZ(&unscale, 1.0f / px, 1.0f / py, 1.0f / pz);
  SetTranslation(&unscale, bone->mLocal.m[3][0], bone->mLocal.m[3][1], bone->mLocal.m[3][2]);
  FMATRIX m;
  vu0rows::MulMatrix(&m, &rotation, &scale);
  vu0rows::MulMatrix(&m, &unscale, &m);
  vu0rows::MulMatrix(bone->mpWorld, parent, &m);
}

// One world-matrix walk: the bones in processing order (entry 0 the root, under root) and the
// player whose poses are mixed in (null for none) at the rate.
struct BoneWalk {
  CBone* const* bones;
  const uint8_t* order;
  int count;
  const FMATRIX* root;
  CMotion* other;
  float rate;
};

// A bone's step of the walk up to its product: the mix with the other player's bone, then a
// constraint's or a scaled bone's own computation. Returns the parent's matrix when all that is
// left is the unscaled product (the scale already set to 1), else null with the world matrix done.
[[gnu::always_inline]] inline const FMATRIX* BoneUpToProduct(const BoneWalk& walk, int i, CBone* bone) {
  // Entry 0 is placed under the walk's root matrix with scale 1, whatever its mpParent says. Any
  // later bone without a parent is treated the same way.
  const CBone* parent = i == 0 ? nullptr : bone->mpParent;
  if (walk.other != nullptr && bone->mBlendEnable) {
    // A bone the other player does not have yields null and keeps its own pose.
    if (const CBone* mix = walk.other->GetBone(bone->mIndex)) {
      // The mix is written back into the bone's own local matrix and scale, so a second walk
      // without a new evaluation would mix the already mixed pose again. At rate 0.25 an own scale
      // of 2 and another of 1 give 0.75 * 1 + 0.25 * 2 = 1.25.
      Vu0BlendMatrix(&bone->mLocal, &bone->mLocal, &mix->mLocal, walk.rate, 1.0f - walk.rate);
      for (int k = 0; k < 3; ++k) {
        bone->SetCurveValue(BONE_CURVE_SX + k, (1.0f - walk.rate) * mix->mScaleValue[k] + walk.rate * bone->mScaleValue[k]);
      }
    }
  }
  const FMATRIX* matrix = parent != nullptr ? parent->mpWorld : walk.root;
  const float px = parent != nullptr ? parent->mScale[0] : 1.0f;
  const float py = parent != nullptr ? parent->mScale[1] : 1.0f;
  const float pz = parent != nullptr ? parent->mScale[2] : 1.0f;
  CConstraint* constraint = bone->mpConstraint;
  // An enabled constraint replaces the product altogether. The walk writes neither mpWorld nor
  // mScale for this bone, yet its children read both, so they depend on what Apply leaves there.
  if (constraint != nullptr && constraint->mEnable) {
    constraint->Apply(bone, matrix, px, py, pz);
    return nullptr;
  }
  if (!Unscaled(bone, px, py, pz)) {
    ScaledBoneMatrix(bone, matrix, px, py, pz);
    return nullptr;
  }
  bone->mScale[0] = bone->mScale[1] = bone->mScale[2] = 1.0f;
  return matrix;
}

void WalkBones(const BoneWalk& walk) {
  // The order must list parents before their children: each step reads the parent's world matrix
  // and accumulated scale, which this same walk wrote earlier. In another order a child would be
  // placed under the previous frame's parent.
  for (int i = 0; i < walk.count; ++i) {
    CBone* bone = walk.bones[walk.order[i]];
    if (const FMATRIX* parent = BoneUpToProduct(walk, i, bone)) vu0rows::MulMatrix(bone->mpWorld, parent, &bone->mLocal);
  }
}

#if defined(__x86_64__)
bool gWideWalk = true;

bool WideWalk() {
  // The processor is asked once, but gWideWalk is read on each call so that it can be switched
  // while running. WalkBonesWide holds AVX2 instructions and must be reached only when this
  // returns true.
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2 && gWideWalk;
}

// WalkBones with the products in eight lanes; the rest of each bone's step is the same code.
[[gnu::target("avx2")]] void WalkBonesWide(const BoneWalk& walk) {
  for (int i = 0; i < walk.count; ++i) {
    CBone* bone = walk.bones[walk.order[i]];
    if (const FMATRIX* parent = BoneUpToProduct(walk, i, bone)) vu0rows::MulMatrixWide(bone->mpWorld, parent, &bone->mLocal);
  }
}
#endif

}  // namespace

bool CMotion::ValidLayer(int layer) const {
  // KernelAssert hands the condition back, so callers use the result as a gate: a layer out of
  // range is reported and then turns into no action, or into a zero result from the readers.
  return KernelAssert(layer >= 0 && layer < MOTION_LAYER_COUNT, "layer below 8", SOURCE, __LINE__);
}

void CMotion::Clear() {
  mpOrder = nullptr;
  mpParents = nullptr;
  mpLayers = nullptr;
  mBoneNum = 0;
  // Equal starts make every layer's bone list empty, so the old indices left in mLayerBones are
  // not reached.
  for (uint8_t& start : mLayerStart) start = 0;
  mppBones = nullptr;
  mpWorlds = nullptr;
  mpModel = nullptr;
  mModelKind = 3;
  for (int i = 0; i < MOTION_LAYER_COUNT; ++i) {
    mStart[i] = mEnd[i] = mLoopStart[i] = mLoopEnd[i] = 0.0f;
    mLoop[i] = 0;
    mBaked[i] = 0;
    // This state is the mark of an unbound player: Advance, Evaluate, CalcWorld and GetBone test
    // for it before touching the bones.
    mState[i] = MOTION_STATE_NONE;
    mpEvalData[i] = nullptr;
    mpMotion[i] = nullptr;
    mMotionSize[i] = 0;
    mBakedStride[i] = 0;
    mBakedLast[i] = 0;
    mStep[i] = 0.0f;
    mFrame[i] = 0.0f;
    mBlendWeight[i] = 1.0f;
    mBlendRate[i] = 1.0f;
    mSmooth[i] = 0;
  }
  mBlendSourceMode = 1;
  mAllBones = 1;
  mAdvanceEnable = 1;
  mMatrixEnable = 1;
}

void CMotion::SetModel(CModel* model, CBone** bones) { Bind(model, bones, false); }
void CMotion::SetModelScm(CModel* model, CBone** bones) { Bind(model, bones, true); }

void CMotion::Bind(CModel* model, CBone** bones, bool scm) {
  // Clearing comes before the check, so a refused bind leaves the player empty instead of attached
  // to its former model.
  Clear();
  if (!KernelAssert(model != nullptr && bones != nullptr && model->GetWorldMatrices() != nullptr, "built model and bones",
                    SOURCE, __LINE__)) {
    return;
  }
  // The tables and matrices are kept by pointer, not copied, so the model and the bone array must
  // stay in place until the player is cleared or bound again.
  mpOrder = model->mpOrderTable;
  mpParents = model->mpParentTable;
  mpLayers = model->mpPartTable;
  mBoneNum = model->GetJointNum();
  mppBones = bones;
  mpWorlds = model->GetWorldMatrices();
  mpModel = model;
  mModelKind = scm ? 2 : 0;
  // The states must leave NONE before the evaluation at the end of this function, which would
  // otherwise be reported and skipped.
  for (int32_t& state : mState) state = MOTION_STATE_PLAY;
  for (int j = 0; j < mBoneNum; ++j) {
    // The model's tables go by processing position, while their order and parent entries name bone
    // indices. With mpOrder[3] = 7 and mpParents[3] = 2, bone 7 gets bone 2 as its parent.
    CBone* bone = bones[mpOrder[j]];
    bone->mpParent = mpParents[j] == 0xFF ? nullptr : bones[mpParents[j]];
    if (!scm) bone->mLayer = mpLayers[j];
  }
  // This table goes by bone index. The cap keeps a large layer number from wrapping when cut to a
  // byte: 256 would otherwise turn into layer 0.
  for (int i = 0; i < mBoneNum; ++i) mBoneLayers[i] = static_cast<uint8_t>(std::min<int>(bones[i]->mLayer, 255));
  // One pass per layer collects its bones in ascending order. Three bones on layers 0, 1 and 0
  // give the list 0, 2, 1 with starts 0, 2, 3, 3 and so on. Bones on layers past the last are not
  // listed, and only the forms that work on every bone evaluate them.
  int listed = 0;
  for (int layer = 0; layer < MOTION_LAYER_COUNT; ++layer) {
    mLayerStart[layer] = static_cast<uint8_t>(listed);
    for (int i = 0; i < mBoneNum; ++i) {
      if (mBoneLayers[i] == layer) mLayerBones[listed++] = static_cast<uint8_t>(i);
    }
  }
  // The closing entry lets Evaluate take the last layer's count from the next start, as it does
  // for the others.
  mLayerStart[MOTION_LAYER_COUNT] = static_cast<uint8_t>(listed);
  for (int i = 0; i < mBoneNum; ++i) {
    CBone* bone = bones[i];
    bone->mIndex = static_cast<uint16_t>(i);
    bone->mpWorld = &model->GetWorldMatrices()[i];
    bone->mpJoint = &model->GetJoints()[i];
    if (!scm) bone->mpConstraint = nullptr;
    const uint8_t* record = model->mpJointRecords + MDL_JOINT_RECORD_BYTES * i;
    const float base[BONE_CURVE_COUNT] = {ReadF32LE(record),      ReadF32LE(record + 4),  ReadF32LE(record + 8),
                                          ReadF32LE(record + 16), ReadF32LE(record + 20), ReadF32LE(record + 24),
                                          1.0f,                   1.0f,                   1.0f};
    // The base must be set before the reset, which copies it into the value. Translation comes
    // from offsets 0 to 8 of the joint record and rotation from 16 to 24; the scale has no field
    // read here and starts at 1.
    for (int c = 0; c < BONE_CURVE_COUNT; ++c) bone->mCurve[c].mBase = base[c];
    ResetCurves(bone);
  }
  // With all curves unbound, evaluating at any frame gives the base values, so this fills the
  // local matrices with the base pose.
  SetFrameImpl(0.0f);
}

void CMotion::SetBasePose() {
  for (int i = 0; i < mBoneNum; ++i) {
    ResetCurves(mppBones[i]);
    ComposeLocal(mppBones[i]);
  }
}

void CMotion::SetBasePoseLayer(int layer) {
  for (int i = 0; i < mBoneNum; ++i) {
    CBone* bone = mppBones[i];
    if (!Concerns(i, layer, true)) continue;
    ResetCurves(bone);
    ComposeLocal(bone);
  }
}

// ---- starting a motion ----

void CMotion::SetMotionImpl(int layer, const void* motion, uint32_t size, int blendFrames, int smooth) {
  if (ValidLayer(layer)) StartMotion(layer, true, motion, size, blendFrames, smooth);
}

void CMotion::SetMotionImpl(const void* motion, uint32_t size, int blendFrames, int smooth) {
  StartMotion(0, false, motion, size, blendFrames, smooth);
}

void CMotion::StartMotion(int layer, bool layerForm, const void* data, uint32_t size, int blendFrames, int smooth) {
  // The blend must record its source before the base pose below overwrites the local matrices and
  // scales, or it would start from the base pose instead of the pose on screen.
  if (blendFrames >= 1) {
    StartBlendBones(layer, layerForm, blendFrames);
    mSmooth[layer] = static_cast<uint8_t>(smooth);
  } else {
    mBlendWeight[layer] = 1.0f;
    mBlendRate[layer] = 1.0f;
  }
  // The base pose also unbinds the curves, which binding needs: curves for which the new motion
  // has no channel then stay at their base value instead of following the old motion.
  if (layerForm) {
    SetBasePoseLayer(layer);
  } else {
    SetBasePose();
  }
  if (data == nullptr) return;

  // The header, and the bone flags of a curve motion or the frames of a baked one, lie in the file.
  const auto* motion = static_cast<const uint8_t*>(data);
  // The checks run on local copies, and the layer's fields are written only after the last has
  // passed. A refused file therefore leaves the bones in the base pose with no half-stored motion.
  if (!KernelAssert(size >= MOTION_HEADER_BYTES, "motion header inside the file", SOURCE, __LINE__)) return;
  const float start = ReadF32LE(motion + MOT_START);
  const float end = ReadF32LE(motion + MOT_END);
  const uint8_t flags = motion[MOT_FLAGS];
  const bool baked = (flags & MOT_FLAG_BAKED) != 0;
  int32_t bakedLast = 0;
  if (baked) {
    // Every frame from the start to the end has its block of every bone's values. The end frame
    // itself addresses one block more: where the file stops short of it, the last block serves.
    const int64_t offset = ReadI32LE(motion);
    // The distance between frames follows the file's bone count, the bytes needed in a frame the
    // player's. With 20 bones in the file and 18 in the player, ten frames need 9 * 720 + 648 =
    // 7128 bytes after the offset. The sums are 64 bits wide so that large fields cannot wrap past
    // the size check.
    const uint64_t stride = uint64_t{ReadU16LE(motion + MOT_BAKED_BONES)} * MOTION_BAKED_BONE_BYTES;
    const uint64_t frameBytes = uint64_t{static_cast<uint32_t>(mBoneNum)} * MOTION_BAKED_BONE_BYTES;
    // The range must be known to be finite and bounded before it is converted to an integer. A
    // motion whose start equals its end still counts as one frame.
    const bool range = std::isfinite(start) && std::isfinite(end) && end >= start && end - start <= BAKED_FRAMES_MAX;
    const int64_t frames = range ? std::max<int64_t>(1, static_cast<int64_t>(end - start)) : 0;
    const bool fits = range && offset >= 0 && static_cast<uint64_t>(offset) + (frames - 1) * stride + frameBytes <= size;
    if (!KernelAssert(fits, "baked frames inside the file", SOURCE, __LINE__)) return;
    bakedLast = BakedIndex(end, start, end);
    // For frames 0 to 10 the end asks for block 10; if the file holds just ten blocks, the
    // quotient is 9 and that becomes the last. A stride of 0 is kept out of the division, and
    // every index then addresses the same block.
    if (stride != 0) bakedLast = static_cast<int32_t>(std::min<uint64_t>(bakedLast, (size - offset - frameBytes) / stride));
  } else if (!KernelAssert(MOTION_HEADER_BYTES + 2 * uint64_t{static_cast<uint32_t>(mBoneNum)} <= size,
                           "bone flags inside the file", SOURCE, __LINE__)) {
    return;
  }

  mStart[layer] = start;
  mEnd[layer] = end;
  mLoopStart[layer] = ReadF32LE(motion + MOT_LOOP_START);
  mLoopEnd[layer] = ReadF32LE(motion + MOT_LOOP_END);
  mLoop[layer] = flags & MOT_FLAG_LOOP;
  mpMotion[layer] = motion;
  mMotionSize[layer] = size;
  if (baked) {
    mpEvalData[layer] = motion + ReadI32LE(motion);
    mBaked[layer] = 1;
    mBakedStride[layer] = ReadU16LE(motion + MOT_BAKED_BONES);
    mBakedLast[layer] = bakedLast;
    // A baked motion is evaluated at the frame the layer already holds, and its state is left
    // alone; only the curve path below rewinds to the start frame and sets the playing state.
    Evaluate(layer, layerForm, mFrame[layer], layerForm ? 998 : 852);
    return;
  }
  BindChannels(layer, layerForm, motion, size);
  mFrame[layer] = start;
  mState[layer] = MOTION_STATE_PLAY;
  mpEvalData[layer] = motion;
  mBaked[layer] = 0;
  Evaluate(layer, layerForm, start, layerForm ? 998 : 852);
}

void CMotion::BindChannels(int layer, bool layerForm, const uint8_t* motion, uint32_t size) {
  int channel = 0;
  int previous = -1;
  uint32_t cursor = 0;
  for (int i = 0; i < mBoneNum; ++i) {
    CBone* bone = mppBones[i];
    const uint16_t flags = ReadU16LE(motion + MOTION_HEADER_BYTES + 2 * i);
    const bool bind = Concerns(i, layer, layerForm);
    for (int c = 0; c < BONE_CURVE_COUNT; ++c) {
      // The channel number counts the set flags of all bones, including those outside the layer,
      // since the table has an entry for each. If bone 0 has three flags and only bone 1 is on the
      // layer, bone 1's first curve is still channel 3.
      if (!(flags & CHANNEL_FLAGS[c])) continue;
      if (bind) {
        // previous and cursor describe the same table entry and must move together, so neither
        // changes for a skipped bone. A channel that cannot be bound leaves its curve at the base
        // value and the others go on.
        bone->mCurve[c].SetChannelSeq(channel, motion, size, previous, &cursor);
        previous = channel;
      }
      ++channel;
    }
    if (bind) bone->TakeScaleValues();
  }
}

// ---- playing ----

int CMotion::AdvanceMotionImpl(int layer, float step) { return ValidLayer(layer) ? Advance(layer, true, step) : 0; }
int CMotion::AdvanceMotionImpl(float step) { return Advance(0, false, step); }

int CMotion::Advance(int layer, bool layerForm, float step) {
  // While advancing is switched off, nothing moves or is evaluated, and callers are told the
  // motion is playing.
  if (!mAdvanceEnable) return MOTION_STATE_PLAY;
  if (mState[layer] == MOTION_STATE_NONE) {
    // The numbers passed here and to Evaluate and CalcWorld are the line KernelAssert is given, in
    // place of __LINE__.
    KernelAssert(false, "false", SOURCE, layerForm ? 790 : 727);
    mState[layer] = MOTION_STATE_NO_DATA;
    return MOTION_STATE_NO_DATA;
  }
  // The step is kept because BlendBones moves its weight by it.
  mStep[layer] = step;
  float& frame = mFrame[layer];
  frame += step;
  if (step > 0.0f) {
    if (!mLoop[layer]) {
      // The test is strict: landing exactly on the end frame does not yet report the end, the next
      // forward step does and holds the frame there.
      if (frame > mEnd[layer]) {
        frame = mEnd[layer];
        mState[layer] = MOTION_STATE_END;
      }
    } else if (frame > mLoopEnd[layer] || frame > mEnd[layer]) {
      // The overshoot is dropped: with a loop from 10 to 30, a step of 1 from 29.5 goes to 10, not
      // 10.5. The end state reports the wrap for this one step, and the next step inside the loop
      // sets playing again.
      frame = mLoopStart[layer];
      mState[layer] = MOTION_STATE_END;
    } else {
      mState[layer] = MOTION_STATE_PLAY;
    }
  } else if (step < 0.0f) {
    if (!mLoop[layer]) {
      if (frame >= mStart[layer]) {
        mState[layer] = MOTION_STATE_PLAY;
      } else {
        frame = mStart[layer];
        mState[layer] = MOTION_STATE_END;
      }
    } else if (frame < mLoopStart[layer] || frame < mStart[layer]) {
      frame = mLoopEnd[layer];
      mState[layer] = MOTION_STATE_END;
    }
  }
  // A step of 0 passes both branches and evaluates the same frame again, without moving a running
  // blend.
  Evaluate(layer, layerForm, frame, layerForm ? 998 : 852);
  return mState[layer];
}

void CMotion::SetFrameImpl(int layer, float frame) {
  if (ValidLayer(layer)) Evaluate(layer, true, frame, 998);
}

void CMotion::SetFrameImpl(float frame) { Evaluate(0, false, frame, 852); }

void CMotion::Evaluate(int layer, bool layerForm, float frame, int line) {
  if (mState[layer] == MOTION_STATE_NONE) {
    KernelAssert(false, "false", SOURCE, line);
    return;
  }
  // The frame is stored as given; keeping it inside the motion or its loop is done by Advance, not
  // here.
  mFrame[layer] = frame;
  // The bones evaluated, by index: every bone, or the layer's own.
  const uint8_t* listed = layerForm ? mLayerBones + mLayerStart[layer] : nullptr;
  const int count = layerForm ? mLayerStart[layer + 1] - mLayerStart[layer] : mBoneNum;
  auto boneAt = [listed](int n) { return listed != nullptr ? int{listed[n]} : n; };
  if (mBaked[layer]) {
    int32_t index = BakedIndex(frame, mStart[layer], mEnd[layer]);
    // This bounds the -1 of a motion of no length and the end frame of a file that stops short of
    // it.
    index = index < 0 ? 0 : (index > mBakedLast[layer] ? mBakedLast[layer] : index);
    const uint8_t* values = mpEvalData[layer] + static_cast<uint64_t>(index) * mBakedStride[layer] * MOTION_BAKED_BONE_BYTES;
    for (int n = 0; n < count; ++n) {
      // Baked values lie by bone index within a frame, so a layer has to use the bone's index and
      // not its place in the layer's list.
      const int i = boneAt(n);
      CBone* bone = mppBones[i];
      const uint8_t* bakedBone = values + static_cast<size_t>(i) * MOTION_BAKED_BONE_BYTES;
      for (int c = 0; c < BONE_CURVE_COUNT; ++c) bone->SetCurveValue(c, ReadF32LE(bakedBone + 4 * c));
      FMATRIX& local = bone->mLocal;
      Vu0UnitMatrix(&local);
      // Baked rotations are used as stored, one axis after another, without the angle grid that
      // ComposeLocal applies to curves.
      Vu0RotMatrixX(&local, &local, bone->CurveValue(BONE_CURVE_RX));
      Vu0RotMatrixY(&local, &local, bone->CurveValue(BONE_CURVE_RY));
      Vu0RotMatrixZ(&local, &local, bone->CurveValue(BONE_CURVE_RZ));
      SetTranslation(&local, bone->CurveValue(BONE_CURVE_TX), bone->CurveValue(BONE_CURVE_TY), bone->CurveValue(BONE_CURVE_TZ));
    }
  } else {
    for (int n = 0; n < count; ++n) {
      CBone* bone = mppBones[boneAt(n)];
      if (n + 1 < count) FetchBoneForCurves(mppBones[boneAt(n + 1)]);
      for (CKeyCurve& curve : bone->mCurve) curve.Calc(frame);
      bone->TakeScaleValues();
      ComposeLocal(bone);
      if (layerForm && !mAllBones) break;
    }
  }
  // The blend comes after the new pose is complete, as it mixes the recorded source into it. It
  // also moves the weight, so setting a frame during a blend advances the blend by the last step
  // too.
  if (mBlendWeight[layer] < 1.0f) BlendBones(layer, layerForm);
}

// ---- blending ----

void CMotion::StartBlend(int frames) { StartBlendBones(0, false, frames); }

void CMotion::StartBlendLayer(int layer, int frames) {
  if (ValidLayer(layer)) StartBlendBones(layer, true, frames);
}

void CMotion::StartBlendBones(int layer, bool layerForm, int frames) {
  mBlendWeight[layer] = 0.0f;
  // With 3 frames the rate is 0.25: steps of 1 give weights 0.25, 0.5 and 0.75, three mixed
  // frames, and the fourth reaches 1 and ends the blend.
  mBlendRate[layer] = 1.0f / static_cast<float>(frames + 1);
  for (int i = 0; i < mBoneNum; ++i) {
    if (!Concerns(i, layer, layerForm)) continue;
    CBone* bone = mppBones[i];
    const CBone* parent = bone->mpParent;
    if (mBlendSourceMode != 0 || parent == nullptr) {
      bone->mBlendSource = bone->mLocal;
    } else {
      // The pose the world matrix implies under the parent's unscaled frame.
      FMATRIX frame = *parent->mpWorld;
      for (int r = 0; r < 3; ++r) {
        FVECTOR row{frame.m[r][0], frame.m[r][1], frame.m[r][2], frame.m[r][3]};
        Vu0UnitVector(&row, &row);
        for (int k = 0; k < 4; ++k) frame.m[r][k] = row[k];
      }
      Vu0InverseMatrix(&frame, &frame);
      Vu0MulMatrix(&bone->mBlendSource, &frame, bone->mpWorld);
      // The parent's rows were brought to unit length, so its scale is still in the offset: 5
      // units under a parent scaled by 2 appear as 10 and are divided back to 5. This path relies
      // on world matrices from an earlier walk.
      for (int k = 0; k < 3; ++k) bone->mBlendSource.m[3][k] /= parent->mScale[k];
    }
    for (int k = 0; k < 3; ++k) bone->mBlendSourceScale[k] = bone->mScaleValue[k];
  }
}

void CMotion::BlendStep() { BlendBones(0, false); }

void CMotion::BlendStepLayer(int layer) {
  if (ValidLayer(layer)) BlendBones(layer, true);
}

void CMotion::BlendBones(int layer, bool layerForm) {
  // The absolute value lets a blend progress when the motion plays backward.
  const float weight = mBlendWeight[layer] + std::fabs(mStep[layer]) * mBlendRate[layer];
  // On reaching 1 the function leaves the evaluated pose untouched, and the stored 1 stops
  // Evaluate from calling it again.
  if (weight >= 1.0f) {
    mBlendWeight[layer] = 1.0f;
    return;
  }
  mBlendWeight[layer] = weight;
  // Only the mixing factor is eased, the stored weight stays linear: 0.25 gives 3 * 0.0625 - 2 *
  // 0.015625 = 0.15625.
  const float f = mSmooth[layer] ? KeyHermite(weight, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f) : weight;
  const float g = 1.0f - f;
  for (int i = 0; i < mBoneNum; ++i) {
    if (!Concerns(i, layer, layerForm)) continue;
    CBone* bone = mppBones[i];
    const FMATRIX& source = bone->mBlendSource;
    FMATRIX& local = bone->mLocal;
    for (int k = 0; k < 3; ++k) {
      CKeyCurve& translation = bone->mCurve[BONE_CURVE_TX + k];
      translation.mValue = g * source.m[3][k] + f * translation.mValue;
      bone->SetCurveValue(BONE_CURVE_SX + k, g * bone->mBlendSourceScale[k] + f * bone->mScaleValue[k]);
    }
    // Mixed rows are in general no longer of unit length or at right angles, so only the first two
    // are mixed and the rotation is rebuilt from them. Both are computed before the local matrix
    // they read is overwritten.
    FVECTOR row0{g * source.m[0][0] + f * local.m[0][0], g * source.m[0][1] + f * local.m[0][1],
                 g * source.m[0][2] + f * local.m[0][2], 0.0f};
    FVECTOR row1{g * source.m[1][0] + f * local.m[1][0], g * source.m[1][1] + f * local.m[1][1],
                 g * source.m[1][2] + f * local.m[1][2], 0.0f};
    Vu0AxisMatrixXY(&local, &row0, &row1);
    SetTranslation(&local, bone->CurveValue(BONE_CURVE_TX), bone->CurveValue(BONE_CURVE_TY), bone->CurveValue(BONE_CURVE_TZ));
  }
}

void CMotion::DisableBlendLayer(int layer) {
  for (int i = 0; i < mBoneNum; ++i) {
    // This clears the flag that the mix with another player tests in BoneUpToProduct; a blend
    // begun by StartBlend does not look at it.
    if (Concerns(i, layer, true)) mppBones[i]->mBlendEnable = 0;
  }
}

// ---- world matrices ----

void CMotion::CalcBoneMatrix(CBone* bone, const FMATRIX* parent, float px, float py, float pz) {
  if (!UnscaledBoneMatrix(bone, parent, px, py, pz)) ScaledBoneMatrix(bone, parent, px, py, pz);
}

void CMotion::CalcMatrix(const FMATRIX* root) { CalcWorld(root, nullptr, 1.0f, 1483); }

void CMotion::CalcBlendMatrix(const FMATRIX* root, CMotion* other, float rate) { CalcWorld(root, other, rate, 1570); }

void CMotion::CalcWorld(const FMATRIX* root, CMotion* other, float rate, int line) {
  // With matrices switched off, the world matrices and accumulated scales of the last walk stay in
  // place.
  if (!mMatrixEnable) return;
  if (mState[0] == MOTION_STATE_NONE) {
    KernelAssert(false, "false", SOURCE, line);
    return;
  }
  // The model's world matrices, which the walk writes, lie side by side. (A player never bound
  // has no model and no bones, yet may get here once a step has marked its layer empty.)
  if (mpWorlds != nullptr) {
    const auto* worlds = reinterpret_cast<const char*>(mpWorlds);
    for (int i = 0; i < mBoneNum; ++i) __builtin_prefetch(worlds + sizeof(FMATRIX) * i, 1);
  }
  for (int i = 0; i < mBoneNum; ++i) FetchBoneForMatrix(mppBones[mpOrder[i]]);
  const BoneWalk walk{mppBones, mpOrder, mBoneNum, root, other, rate};
#if defined(__x86_64__)
  if (WideWalk()) {
    WalkBonesWide(walk);
    return;
  }
#endif
  WalkBones(walk);
}

void CMotion::CalcMatrixMirrorX() {
  FMATRIX root;
  Vu0UnitMatrix(&root);
  root.m[0][0] = -1.0f;
  CalcMatrix(&root);
}

void CMotion::MirrorWorldMatrices(const FMATRIX* m) {
  for (int i = 0; i < mBoneNum; ++i) {
    FMATRIX* world = mppBones[i]->mpWorld;
    // Flipping the bone's own x axis turns its handedness. If m mirrors as well, the product has
    // its original handedness again. The change is made in place, so each call applies it once
    // more until the next walk rewrites the matrices.
    world->m[0][0] = -world->m[0][0];
    world->m[0][1] = -world->m[0][1];
    world->m[0][2] = -world->m[0][2];
    Vu0MulMatrix(world, m, world);
  }
}

void CMotion::SwapWorldMatrix(int a, int b) {
  if (!KernelAssert(a >= 0 && a < mBoneNum && b >= 0 && b < mBoneNum, "bones below the bone count", SOURCE, __LINE__)) return;
  // Only the two matrices change places; children already placed under either bone stay where they
  // are, and the next walk overwrites the swap.
  const FMATRIX kept = *mppBones[a]->mpWorld;
  *mppBones[a]->mpWorld = *mppBones[b]->mpWorld;
  *mppBones[b]->mpWorld = kept;
}

CBone* CMotion::GetBone(int index) {
  if (!KernelAssert(mState[0] != MOTION_STATE_NONE, "false", HEADER, 302)) return nullptr;
  if (!KernelAssert(index >= 0 && index < mBoneNum, "false", HEADER, 298)) return nullptr;
  return mppBones[index];
}

void MotionSetWideWalkForTest(bool on) {
#if defined(__x86_64__)
  gWideWalk = on;
#else
  (void)on;
#endif
}

// ---- the layer readers ----

float CMotion::GetFrameImpl(int layer) { return ValidLayer(layer) ? mFrame[layer] : 0.0f; }
// The forms without a layer read layer 0 directly and need no check.
float CMotion::GetFrameImpl() { return mFrame[0]; }
float CMotion::GetStartFrameImpl(int layer) { return ValidLayer(layer) ? mStart[layer] : 0.0f; }
float CMotion::GetStartFrameImpl() { return mStart[0]; }
float CMotion::GetEndFrameImpl(int layer) { return ValidLayer(layer) ? mEnd[layer] : 0.0f; }
float CMotion::GetEndFrameImpl() { return mEnd[0]; }
float CMotion::GetLoopStartImpl(int layer) { return ValidLayer(layer) ? mLoopStart[layer] : 0.0f; }
float CMotion::GetLoopStartImpl() { return mLoopStart[0]; }
float CMotion::GetLoopEndImpl(int layer) { return ValidLayer(layer) ? mLoopEnd[layer] : 0.0f; }
float CMotion::GetLoopEndImpl() { return mLoopEnd[0]; }
void CMotion::SetLoopImpl(int layer, int on) {
  if (ValidLayer(layer)) mLoop[layer] = static_cast<uint8_t>(on);
}
// The setting lasts until the next accepted motion, whose own loop flag replaces it.
void CMotion::SetLoopImpl(int on) { mLoop[0] = static_cast<uint8_t>(on); }
int CMotion::GetMotionImpl(int layer) { return ValidLayer(layer) ? mState[layer] : MOTION_STATE_NONE; }
int CMotion::GetMotionImpl() { return mState[0]; }
int CMotion::GetBoneNumImpl() { return mBoneNum; }
uint8_t CMotion::IsLoopImpl(int layer) { return ValidLayer(layer) ? mLoop[layer] : 0; }
