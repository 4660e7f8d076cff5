#pragma once
// The motion operations of a drawing object. IDrawOperate declares 22 public operations and 22
// implementation operations with the same arguments; CDrawOperate makes each public operation
// call its implementation, whose defaults do nothing. The motion player (CMotion) supplies the
// implementations; the drawing objects forward to the player they embed.
//
// A motion is a ".mot" file in memory and its size in bytes; a null motion is allowed where the
// operation says so.
#include <cstdint>

// Play states of a motion layer.
enum : int {
  MOTION_STATE_NONE = 0,     // no motion
  MOTION_STATE_PLAY = 2,
  MOTION_STATE_END = 4,      // reached the end, or wrapped
  MOTION_STATE_NO_DATA = 5,  // advanced without a motion
};

constexpr int MOTION_LAYER_COUNT = 8;

class IDrawOperate {
 public:
  virtual ~IDrawOperate() = default;

  // Starts a motion on a layer, blending from the current pose over `blendFrames` frames (eased
  // when smooth is not 0).
  virtual void SetMotion(int layer, const void* motion, uint32_t size, int blendFrames, int smooth) = 0;
  // The same on layer 0, binding every bone.
  virtual void SetMotion(const void* motion, uint32_t size, int blendFrames, int smooth) = 0;
  // Advances the layer by step frames (may be negative) and evaluates it; returns its state.
  virtual int AdvanceMotion(int layer, float step) = 0;
  virtual int AdvanceMotion(float step) = 0;
  virtual void SetFrame(int layer, float frame) = 0;
  virtual void SetFrame(float frame) = 0;
  virtual float GetFrame(int layer) = 0;
  virtual float GetFrame() = 0;
  virtual float GetStartFrame(int layer) = 0;
  virtual float GetStartFrame() = 0;
  virtual float GetEndFrame(int layer) = 0;
  virtual float GetEndFrame() = 0;
  virtual float GetLoopStart(int layer) = 0;
  virtual float GetLoopStart() = 0;
  virtual float GetLoopEnd(int layer) = 0;
  virtual float GetLoopEnd() = 0;
  virtual void SetLoop(int layer, int on) = 0;
  virtual void SetLoop(int on) = 0;
  // The layer's play state.
  virtual int GetMotion(int layer) = 0;
  virtual int GetMotion() = 0;
  virtual int GetBoneNum() = 0;
  virtual uint8_t IsLoop(int layer) = 0;

 protected:
  virtual void SetMotionImpl(int layer, const void* motion, uint32_t size, int blendFrames, int smooth) = 0;
  virtual void SetMotionImpl(const void* motion, uint32_t size, int blendFrames, int smooth) = 0;
  virtual int AdvanceMotionImpl(int layer, float step) = 0;
  virtual int AdvanceMotionImpl(float step) = 0;
  virtual void SetFrameImpl(int layer, float frame) = 0;
  virtual void SetFrameImpl(float frame) = 0;
  virtual float GetFrameImpl(int layer) = 0;
  virtual float GetFrameImpl() = 0;
  virtual float GetStartFrameImpl(int layer) = 0;
  virtual float GetStartFrameImpl() = 0;
  virtual float GetEndFrameImpl(int layer) = 0;
  virtual float GetEndFrameImpl() = 0;
  virtual float GetLoopStartImpl(int layer) = 0;
  virtual float GetLoopStartImpl() = 0;
  virtual float GetLoopEndImpl(int layer) = 0;
  virtual float GetLoopEndImpl() = 0;
  virtual void SetLoopImpl(int layer, int on) = 0;
  virtual void SetLoopImpl(int on) = 0;
  virtual int GetMotionImpl(int layer) = 0;
  virtual int GetMotionImpl() = 0;
  virtual int GetBoneNumImpl() = 0;
  virtual uint8_t IsLoopImpl(int layer) = 0;
};

class CDrawOperate : public IDrawOperate {
 public:
  void SetMotion(int layer, const void* motion, uint32_t size, int blendFrames, int smooth) override;
  void SetMotion(const void* motion, uint32_t size, int blendFrames, int smooth) override;
  int AdvanceMotion(int layer, float step) override;
  int AdvanceMotion(float step) override;
  void SetFrame(int layer, float frame) override;
  void SetFrame(float frame) override;
  float GetFrame(int layer) override;
  float GetFrame() override;
  float GetStartFrame(int layer) override;
  float GetStartFrame() override;
  float GetEndFrame(int layer) override;
  float GetEndFrame() override;
  float GetLoopStart(int layer) override;
  float GetLoopStart() override;
  float GetLoopEnd(int layer) override;
  float GetLoopEnd() override;
  void SetLoop(int layer, int on) override;
  void SetLoop(int on) override;
  int GetMotion(int layer) override;
  int GetMotion() override;
  int GetBoneNum() override;
  uint8_t IsLoop(int layer) override;

 protected:
  // Defaults: nothing happens, 0 / 0.0 / false comes back.
  void SetMotionImpl(int layer, const void* motion, uint32_t size, int blendFrames, int smooth) override;
  void SetMotionImpl(const void* motion, uint32_t size, int blendFrames, int smooth) override;
  int AdvanceMotionImpl(int layer, float step) override;
  int AdvanceMotionImpl(float step) override;
  void SetFrameImpl(int layer, float frame) override;
  void SetFrameImpl(float frame) override;
  float GetFrameImpl(int layer) override;
  float GetFrameImpl() override;
  float GetStartFrameImpl(int layer) override;
  float GetStartFrameImpl() override;
  float GetEndFrameImpl(int layer) override;
  float GetEndFrameImpl() override;
  float GetLoopStartImpl(int layer) override;
  float GetLoopStartImpl() override;
  float GetLoopEndImpl(int layer) override;
  float GetLoopEndImpl() override;
  void SetLoopImpl(int layer, int on) override;
  void SetLoopImpl(int on) override;
  int GetMotionImpl(int layer) override;
  int GetMotionImpl() override;
  int GetBoneNumImpl() override;
  uint8_t IsLoopImpl(int layer) override;
};
