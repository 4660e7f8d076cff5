// The global depth fog.
#include "high/screen/CFog.h"

#include <cmath>

#include "high/work/CView.h"

constinit CFog gFog{};

void CFog::Set(float minimum, float maximum, float nearDist, float farDist, int red, int green,
               int blue) {
  mMinimum = minimum;
  mMaximum = maximum;
  mRed = red & 0xFF;
  mGreen = green & 0xFF;
  mBlue = blue & 0xFF;
  // Equal distances would divide the coefficients by zero. Where 1e-6 is lost in the
  // float's precision, the next float above is taken so that the two still differ.
  if (nearDist - farDist == 0.0f) {
    const float moved = nearDist + 1e-6f;
    nearDist = moved != nearDist ? moved : std::nextafter(nearDist, INFINITY);
  }
  mNear = nearDist;
  mFar = farDist;
  Apply();
}

void CFog::SetDefault() { Set(0.0f, 255.0f, 1000.0f, 10000.0f, 0, 0, 0); }

void CFog::Apply() {
  mLimit = 255.0f;
  mColor = static_cast<uint64_t>(mRed) + static_cast<uint64_t>(mGreen) * 256 +
           static_cast<uint64_t>(mBlue) * 65536;
  const float depthRange = mFar - mNear;
  mOffset = ((mNear + mFar) * (mMinimum - mMaximum) / depthRange + (mMinimum + mMaximum)) * 0.5f;
  mScale = mFar * mNear * (mMaximum - mMinimum) / depthRange;
}

float CFog::GetOffset() const { return mEnabled == 1 ? mOffset : 255.0f; }

float CFog::GetScale() const { return mEnabled == 1 ? mScale : 0.0f; }

int32_t CFog::CalcFog(const FVECTOR* point) const {
  // Without a view there is no depth to fog by.
  const CView* view = CView::GetCurrent();
  if (view == nullptr) return 255;
  FVECTOR screen;
  Vu0ApplyMatrix(&screen, view->GetWorldScreen(), point);
  const float depth = screen.w;
  if (depth < 0.0f) return 255;
  // At depth 0 the fog value takes its limit towards the eye (1 / 0 is +infinity); a zero
  // scale (fog off) must not turn that into a NaN.
  const float scale = GetScale();
  const float fog = scale == 0.0f ? GetOffset() : scale * (1.0f / depth) + GetOffset();
  if (std::isnan(fog)) return 255;
  if (fog < 0.0f) return 0;
  if (fog > 255.0f) return 255;
  return static_cast<int32_t>(fog);
}

int32_t CFog::CalcMatrixFog(const FMATRIX* matrix) const {
  const FVECTOR point{matrix->m[3][0], matrix->m[3][1], matrix->m[3][2], 1.0f};
  return CalcFog(&point);
}
