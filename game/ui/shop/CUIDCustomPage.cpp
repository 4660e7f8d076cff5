/*
 * Sets up and fades pictures, loads and frees the window texture and stops failed pages, for use
 * by the shop's pages. Pictures begin at alpha 0 and are faded up to 64.
 */
#include "game/ui/shop/CUIDCustom.h"

#include "game/core/CLoadCtrl.h"
#include "low/GraphCVram.h"
#include "low/GraphTim2.h"
#include "low/KernelAssert.h"

// From 64 the calls draw with 64, 48, 32 and 16; the fifth resets the alpha and gives true, so the
// caller can release the picture.
bool CUIDCustomPage::FadePictureOut(CUIDLayout* picture, uint8_t* alpha) {
  if (*alpha > 0) {
    picture->mDraw.SetAlpha(*alpha, 1);
    *alpha = static_cast<uint8_t>(*alpha > 16 ? *alpha - 16 : 0);
    return false;
  }
  picture->mDraw.ResetAlpha();
  return true;
}

bool CUIDCustomPage::FadePictureIn(CUIDLayout* picture, uint8_t* alpha) { return picture->FadeInStep(alpha, 16, 64); }

bool CUIDCustomPage::SetUpPicture(CUIDLayout* picture, const SLoadOne* file, int frontLevel, uint8_t* alpha) {
  if (!picture->SetUpOwnModel(file, 0, 1, 0xFF)) return false;
  picture->SetFrontLevel(frontLevel);
  *alpha = 0;
  picture->mDraw.SetAlpha(0, 1);
  return true;
}

// Without the chunk, *window keeps its old value.
void CUIDCustomPage::LoadWindow(const SLoadOne* file, int chunk, SVramTex** window) {
  uint32_t size = 0;
  void* texture = file->GetChunk(chunk, &size);
  if (texture != nullptr) *window = Tim2LoadTexture(texture, size);
}

void CUIDCustomPage::FreeWindow(SVramTex** window) {
  if (*window != nullptr) gVram.Free(*window);
  *window = nullptr;
}

void CUIDCustomPage::FailPage(const char* source, int line, uint8_t doneStep) {
  KernelAssert(false, "false", source, line);
  mFailed = 1;
  mResult = 2;
  mStep[0] = doneStep;
}
