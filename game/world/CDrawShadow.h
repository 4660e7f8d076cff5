#pragma once
// A shadow model that follows a model instance, with its work memory in the object's own heap
// frame; drawn from the current light manager's lights.
#include <cstdint>

#include "high/model/CShadowModel.h"
#include "low/KernelCHeapFrame.h"

class CModel;

class IDrawShadow {
 public:
  virtual ~IDrawShadow() = default;
  // Binds the bound SHW file to the model (which keeps a pointer back) and builds the shadow;
  // false when its work cannot be had or built.
  virtual bool Setup(CModel* model, void* shadowData) = 0;
  // When ready: the light point from the light manager, then the shadow.
  virtual void Draw() = 0;
  virtual void Release() = 0;
};

class CDrawShadow : public IDrawShadow {
 public:
  bool Setup(CModel* model, void* shadowData) override;
  void Draw() override;
  void Release() override;

  bool IsReady() const { return mReady != 0; }
  CShadowModel* GetShadow() { return &mShadow; }

 private:
  CHeapFrame mHeapFrame;
  CShadowModel mShadow;
  int32_t mReady = 0;
};
