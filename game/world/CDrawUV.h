#pragma once
// A texture animation (the model's texture-scroll entries) played on a model instance, with the
// entries' work memory in the object's own heap frame.
#include <cstdint>

#include "low/KernelCHeapFrame.h"

class CModel;

class IDrawUV {
 public:
  virtual ~IDrawUV() = default;
  // Gives the model the animation text and builds its entries; false (the model's text cleared)
  // when their memory cannot be had.
  virtual bool Setup(CModel* model, const char* animation) = 0;
  // When ready: a rate of 0 or more becomes the model's time rate, a negative one restores the
  // first global work rate; then the animation advances.
  virtual void Update(float rate) = 0;
  virtual void Release() = 0;
};

class CDrawUV : public IDrawUV {
 public:
  bool Setup(CModel* model, const char* animation) override;
  void Update(float rate) override;
  void Release() override;

  bool IsReady() const { return mReady != 0; }

 private:
  CHeapFrame mHeapFrame;
  int32_t mReady = 0;
  CModel* mpModel = nullptr;
};
