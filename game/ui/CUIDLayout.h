#pragma once
// One drawn piece of a screen: a drawing object with a layout model (its parts are the panels,
// frames, icons and digits of the piece), the layout file's textures, an optional layout motion
// (opening, waiting and closing) with one bone per joint, and the root transform whose matrix
// poses and draws it.
#include <cstdint>

#include "game/world/CDraw.h"
#include "high/motion/CTransform.h"
#include "high/work/CWorkPull.h"

struct SLoadOne;

class CUIDLayout {
 public:
  // The root transform cleared: the identity.
  void ResetRoot() { mRoot.Reset(); }
  // Binds the model of chunk `modelChunk` with the texture package of `textureChunk` (negative:
  // the model's own textures). False when the model chunk is missing or shorter than a model
  // header, when the model has more joints than `maxJoints`, or when the model cannot be set.
  bool SetModel(const SLoadOne* file, int modelChunk, int textureChunk, int maxJoints);
  // The same with the layout's own texture mode, at the identity root (the root cleared and its
  // matrix rebuilt first).
  bool SetUpOwnModel(const SLoadOne* file, int modelChunk, int textureChunk, int maxJoints);
  // Gives the layout its bones, the chunk's data standing as its motion bank. False when the
  // chunk is absent.
  bool AttachMotion(const SLoadOne* file, int chunk, CBone** bones);
  // Starts a motion on layer 0 without blending or flags: the attached chunk itself, or motion
  // `index` of the attached chunk as a motion package.
  void PlayAttachedMotion();
  void PlayMotionIndex(int index) { mDraw.SetMotionIndex(index, 0, 0, nullptr); }
  // Flat ambient light, drawn in the front ordering table at the level.
  void SetFrontLevel(int level) { mDraw.SetFlatLightFrontFixed(level); }

  // The root matrix rebuilt from the root transform (rotation order 0).
  void CalcRoot() { mRoot.CalcMatrix(0); }
  // The bones' world matrices from the root matrix (when bones are attached).
  void Pose() { mDraw.CalcMatrix(&mRoot.mMatrix); }
  void Pose(const FMATRIX* root) { mDraw.CalcMatrix(root); }
  void Draw() { mDraw.Draw(&mRoot.mMatrix); }
  void Draw(const FMATRIX* root) { mDraw.Draw(root); }
  void Release() { mDraw.Release(); }

  int Advance(float step) { return mDraw.AdvanceMotion(step); }
  float GetFrame() { return mDraw.GetFrame(); }
  void SetFrame(float frame) { mDraw.SetFrame(frame); }
  CModel* GetModel() { return mDraw.GetModel(); }
  bool IsSet() { return mDraw.IsModelSet() != 0; }

  // One frame of the layout fading in: the alpha rises by `step`; true once it has reached `full`
  // (the alpha override is then cleared), else the layout is drawn at the new alpha.
  template <class Alpha>
  bool FadeInStep(Alpha* alpha, int step, int full) {
    *alpha = static_cast<Alpha>(*alpha + step);
    if (*alpha >= full) {
      mDraw.ResetAlpha();
      return true;
    }
    mDraw.SetAlpha(*alpha, 1);
    return false;
  }
  // One frame of the layout fading out: the alpha falls by `step`, not below 0; true once it is 0
  // (the alpha override is then cleared), else the layout is drawn at the new alpha.
  template <class Alpha>
  bool FadeOutStep(Alpha* alpha, int step) {
    *alpha = static_cast<Alpha>(*alpha > step ? *alpha - step : 0);
    if (*alpha == 0) {
      mDraw.ResetAlpha();
      return true;
    }
    mDraw.SetAlpha(*alpha, 1);
    return false;
  }

  // Every part's alpha written directly (0x80 opaque), without the model's alpha override.
  void SetPartsAlphaValue(int alpha);
  void SetPartAlphaValue(int part, int alpha);

  CDraw mDraw;
  CTransform mRoot;
  const void* mpMotion = nullptr;  // the attached motion chunk
  uint32_t mMotionSize = 0;
};

// The exit of a screen that holds only layouts and pooled bones: every layout released, then the
// bones given back.
template <int N>
void UidReleaseLayouts(CUIDLayout* layouts, int count, CWorkPullBones<N>* bones) {
  for (int i = 0; i < count; ++i) layouts[i].Release();
  bones->Release();
}
