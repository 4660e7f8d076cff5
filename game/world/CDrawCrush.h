#pragma once
// Break-apart of one part of a model into flying pieces (breakable gimmicks and enemies): the
// work memory the model asks for is taken into the object's own heap frame, the model prepares
// the part's pieces in it, and the object then starts and steps the break-apart.
#include <cstdint>

#include "high/model/CModel.h"
#include "low/KernelCHeapFrame.h"

class IDrawCrush {
 public:
  virtual ~IDrawCrush() = default;
  // Prepares the part (flags: the triangle selection); false when the model asks for no work,
  // memory is short, or the preparation does not fill the work exactly.
  virtual bool Setup(CModel* model, int part, uint32_t flags) = 0;
  // Setup, then the start from the origin point or the joint with the option bits.
  virtual bool SetupStartAt(CModel* model, int part, const FVECTOR* origin, uint32_t flags, uint32_t options) = 0;
  virtual bool SetupStart(CModel* model, int part, int joint, uint32_t flags, uint32_t options) = 0;
  // Starts a prepared part (nothing when not ready); a null parameter block takes the defaults.
  virtual void StartAt(const FVECTOR* origin, uint32_t options, const SMdlCrushParam* param) = 0;
  virtual void Start(int joint, uint32_t options, const SMdlCrushParam* param) = 0;
  // One frame of the pieces; the part's state after it: 1 starting, 2 running, 3 done, -1 no
  // crush data, 0 when not ready.
  virtual int Update() = 0;
  // Ends the part's break-apart on the model and gives the work back.
  virtual void Release() = 0;
};

class CDrawCrush : public IDrawCrush {
 public:
  bool Setup(CModel* model, int part, uint32_t flags) override;
  bool SetupStartAt(CModel* model, int part, const FVECTOR* origin, uint32_t flags, uint32_t options) override;
  bool SetupStart(CModel* model, int part, int joint, uint32_t flags, uint32_t options) override;
  void StartAt(const FVECTOR* origin, uint32_t options, const SMdlCrushParam* param) override;
  void Start(int joint, uint32_t options, const SMdlCrushParam* param) override;
  int Update() override;
  void Release() override;

  bool IsReady() const { return mReady != 0; }

 private:
  CHeapFrame mHeapFrame;
  CModel* mpModel = nullptr;
  int32_t mPart = 0;
  int32_t mReady = 0;
};
