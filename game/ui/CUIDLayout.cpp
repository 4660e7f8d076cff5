/*
 * Binds a layout's model, textures and motion from the chunks of a loaded file and sets the alpha
 * of its parts. A model is set first; AttachMotion then stores the chunk that PlayAttachedMotion
 * starts.
 */
#include "game/ui/CUIDLayout.h"

#include "game/core/CLoadCtrl.h"
#include "high/model/MdlFile.h"

namespace {

// The bytes of a model file's header, which holds the joint count at 0x11.
constexpr uint32_t kModelHeaderBytes = 0x20;

}  // namespace

bool CUIDLayout::SetUpOwnModel(const SLoadOne* file, int modelChunk, int textureChunk, int maxJoints) {
  ResetRoot();
  CalcRoot();
  mDraw.SetTexMode(DRAW_TEX_OWN);
  return SetModel(file, modelChunk, textureChunk, maxJoints);
}

bool CUIDLayout::SetModel(const SLoadOne* file, int modelChunk, int textureChunk, int maxJoints) {
  if (file == nullptr) return false;
  uint32_t modelSize = 0;
  void* model = file->GetChunk(modelChunk, &modelSize);
  // The size is checked before the joint count is read, because that count lies inside the header.
  if (model == nullptr || modelSize < kModelHeaderBytes) return false;
  if (MdlHeader::JointCount(static_cast<const uint8_t*>(model)) > maxJoints) return false;
  uint32_t textureSize = 0;
  // A texture chunk that is asked for but absent is no failure: the model is then set with null
  // textures and size 0, as for a negative index.
  const void* textures = textureChunk >= 0 ? file->GetChunk(textureChunk, &textureSize) : nullptr;
  return mDraw.SetModel(model, textures, textures != nullptr ? textureSize : 0);
}

bool CUIDLayout::AttachMotion(const SLoadOne* file, int chunk, CBone** bones) {
  mMotionSize = 0;
  mpMotion = file != nullptr ? file->GetChunk(chunk, &mMotionSize) : nullptr;
  if (mpMotion == nullptr) return false;
  const SMotionBank bank{mpMotion, mMotionSize};
  mDraw.AttachMotion(&bank, bones);
  return true;
}

void CUIDLayout::PlayAttachedMotion() { mDraw.SetMotion(mpMotion, mMotionSize, 0, 0); }

void CUIDLayout::SetPartsAlphaValue(int alpha) {
  // The model is used without a null check, so SetModel must have succeeded before.
  CModel* model = GetModel();
  for (int i = 0; i < model->GetPartNum(); ++i) model->GetPart(i)->alpha = alpha;
}

void CUIDLayout::SetPartAlphaValue(int part, int alpha) {
  CModel* model = GetModel();
  if (part >= 0 && part < model->GetPartNum()) model->GetPart(part)->alpha = alpha;
}
