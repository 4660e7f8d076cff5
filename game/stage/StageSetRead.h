#pragma once
// What every gimmick's parser and creation share: reading a block's keys up to its "#", and the
// draw object of a model item set with the room's textures.
#include <cstdint>
#include <cstring>

#include "game/stage/CStageSet.h"
#include "game/world/CDraw.h"
#include "high/model/CModel.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWork.h"
#include "high/work/CWorkPull.h"
#include "low/KernelAssert.h"

// Reads a block's keys up to its "#": each key goes to `key`, which reads its values and answers
// false for a word that is no key of the block (reported "syntax error." and skipped). False,
// reported, when the text ends before the "#".
template <class KeyFn>
bool StageSetReadBlock(CStageSetScan* scan, const char* source, KeyFn key) {
  char word[SS_WORD_SIZE];
  while (scan->GetWord(word)) {
    if (std::strcmp(word, "#") == 0) return true;
    if (!key(static_cast<const char*>(word))) KernelAssertMsg(false, "false", "syntax error.", source, __LINE__);
  }
  KernelAssert(false, "false", source, __LINE__);
  return false;
}

// The factory of a gimmick whose block reads into one parameter record: reads the block with
// `key`, then creates T from the record (a failed creation is reported).
template <class T, class Param>
CStageSet* StageSetCreateFromBlock(CStageSetScan* scan, const char* source,
                                   bool (*key)(Param*, const char*, CStageSetScan*)) {
  Param param;
  if (!StageSetReadBlock(scan, source, [&](const char* word) { return key(&param, word, scan); })) return nullptr;
  T* set = T::Create(param);
  KernelAssert(set != nullptr, "false", source, __LINE__);
  return set;
}

// The factory of a gimmick made from the packages and one parameter record: reads the block with
// `key` (called with the record and the key), then creates T (a failed creation is reported).
template <class T, class Param, class KeyFn>
CStageSet* StageSetCreateWithPackages(const SStageSetPackages& packages, CStageSetScan* scan, const char* source,
                                      KeyFn key) {
  Param param;
  if (!StageSetReadBlock(scan, source, [&](const char* word) { return key(&param, word); })) return nullptr;
  T* set = T::Create(packages, param);
  KernelAssert(set != nullptr, "false", source, __LINE__);
  return set;
}

// The three floats of a "pos" key, w 1.
inline FVECTOR StageSetReadPos(CStageSetScan* scan) {
  const float x = scan->GetFloat();
  const float y = scan->GetFloat();
  const float z = scan->GetFloat();
  return FVECTOR{x, y, z, 1.0f};
}

// The "const" key: the gimmick follows joint `parentJoint` of set `parentNo`. False for any
// other key.
template <class Param>
bool StageSetReadParent(Param* param, const char* key, CStageSetScan* scan) {
  if (std::strcmp(key, "const") != 0) return false;
  param->parent = 1;
  param->parentNo = scan->GetInt();
  param->parentJoint = scan->GetInt();
  return true;
}

// The draw object of the model file in memory of the frame, its model set with the textures;
// null (nothing kept) when the file's kind has no draw object or the model cannot be set.
inline CDrawBase* StageSetPullModel(CHeapFrame* frame, uint8_t* file, uint32_t size, const SStageSetPackages& packages) {
  CDrawBase* draw = CStageSetSetup::PullCDraw(frame, file, size);
  if (draw != nullptr && !draw->SetModel(file, packages.textures, packages.texturesSize)) {
    CStageSetSetup::FreeCDraw(frame, draw);
    draw = nullptr;
  }
  return draw;
}

// Gives the pulled gimmick `set` the draw object of its model file, kept in `frame`, into *draw.
// False, the gimmick killed, when the model cannot be set.
inline bool StageSetAttachModel(CWork* set, CHeapFrame* frame, CDrawBase** draw, uint8_t* file, uint32_t size,
                                const SStageSetPackages& packages) {
  *draw = StageSetPullModel(frame, file, size, packages);
  if (*draw != nullptr) return true;
  set->RequestKill();
  return false;
}

// The pooled create of a gimmick T in the sets' list with `bones` bones from its bone frames
// (members named by the caller); null, nothing left, when memory or bones run out.
template <class T, int N>
T* StageSetPullWithBones(CWorkPullBones<N> T::*frames, CBone* (T::*slots)[N], int bones) {
  CWorkPull pull;
  T* set = pull.Start<T>(STAGE_SET_WORK_LIST);
  if (set == nullptr) return nullptr;
  pull.UseBoneFrames(&(set->*frames));
  pull.AllocBones(set->*slots, bones);
  return pull.End() ? set : nullptr;
}

// StageSetAttachModel for an animated gimmick: the motion bank is then attached to its bones.
// False, the failure reported under `source` and the gimmick killed, when the model cannot be set.
inline bool StageSetAttachAnimated(CWork* set, CHeapFrame* frame, CDrawBase** draw, uint8_t* file, uint32_t size,
                                   const void* motion, uint32_t motionSize, CBone** bones,
                                   const SStageSetPackages& packages, const char* source) {
  if (!StageSetAttachModel(set, frame, draw, file, size, packages)) {
    KernelAssert(false, "false", source, __LINE__);
    return false;
  }
  const SMotionBank bank{motion, motionSize};
  (*draw)->AttachMotion(&bank, bones);
  return true;
}

// The light and the draw order the model keys of a set ask for; the stage's order without one.
inline void StageSetApplyLook(CDrawBase* draw, const SSModelParam& model) {
  CStageSetSetup::ApplyLight(draw, model.light);
  if (!CStageSetSetup::ApplyOt(draw, model.ot)) draw->GetModel()->SetOtLvStg();
}

// The model and motion bank of an animated set (items 10 model and 10 model + 1), with the joint
// count its model gives.
struct SStageSetBonedModel {
  uint8_t* file = nullptr;
  uint32_t size = 0;
  SMotionBank motion{};
  int bones = 0;
};

// Finds them for a set whose model must have minBones to maxBones joints. False without textures,
// model or motion; false, reported (`overExpr` for too many, `underMessage` for too few), for a
// model of another joint count.
inline bool StageSetFindBonedModel(const SStageSetPackages& packages, int model, int minBones, int maxBones,
                                   const char* overExpr, const char* underMessage, const char* source,
                                   SStageSetBonedModel* out) {
  if (packages.textures == nullptr || model < 0) return false;
  out->file = packages.ModelItem(model, 0, &out->size);
  uint32_t motionSize = 0;
  const uint8_t* motion = packages.ModelItem(model, 1, &motionSize);
  if (out->file == nullptr || motion == nullptr) return false;
  out->motion = SMotionBank{motion, motionSize};
  out->bones = SStageSetPackages::BoneCount(out->file, out->size);
  if (out->bones < 0 || !KernelAssert(out->bones <= maxBones, overExpr, source, __LINE__)) return false;
  return KernelAssertMsg(out->bones >= minBones, "false", underMessage, source, __LINE__);
}

// Pulls the animated set T into the sets' work list with the model's bones in its bone frames, and
// gives it the model (StageSetAttachAnimated). Null when the pool has no room or the model cannot
// be set. T keeps mBoneFrames, mpBones, mBoneNum, mDrawFrame and mpDraw.
template <class T>
T* StageSetPullBoned(const SStageSetBonedModel& model, const SStageSetPackages& packages, const char* source) {
  T* set = StageSetPullWithBones(&T::mBoneFrames, &T::mpBones, model.bones);
  if (set == nullptr) return nullptr;
  set->mBoneNum = model.bones;
  if (!StageSetAttachAnimated(set, &set->mDrawFrame, &set->mpDraw, model.file, model.size, model.motion.data,
                              model.motion.size, set->mpBones, packages, source)) {
    return nullptr;
  }
  return set;
}
