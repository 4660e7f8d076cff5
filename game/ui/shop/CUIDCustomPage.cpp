#include "game/ui/shop/CUIDCustom.h"

bool CUIDCustomPage::FadePictureOut(CUIDLayout* picture, uint8_t* alpha) {
  if (*alpha > 0) {
    picture->mDraw.SetAlpha(*alpha, 1);
    *alpha = static_cast<uint8_t>(*alpha > 16 ? *alpha - 16 : 0);
    return false;
  }
  picture->mDraw.ResetAlpha();
  return true;
}

bool CUIDCustomPage::FadePictureIn(CUIDLayout* picture, uint8_t* alpha) {
  *alpha = static_cast<uint8_t>(*alpha + 16);
  if (*alpha > 63) {
    picture->mDraw.ResetAlpha();
    return true;
  }
  picture->mDraw.SetAlpha(*alpha, 1);
  return false;
}
