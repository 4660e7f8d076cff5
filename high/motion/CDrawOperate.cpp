// The motion operations of drawing objects: public forwarders and default implementations.
#include "high/motion/CDrawOperate.h"

// Derived classes change behaviour by overriding the Impl functions, which leaves both public
// overloads visible; overriding one public overload would hide the other in that class. The
// pointer, size and layer pass through unchecked.
void CDrawOperate::SetMotion(int layer, const void* motion, uint32_t size, int blendFrames, int smooth) {
  SetMotionImpl(layer, motion, size, blendFrames, smooth);
}
// Calls its own Impl overload and does not turn into a call for layer 0 here. A class that
// overrides only the layered Impl therefore still gets the empty default from this form.
void CDrawOperate::SetMotion(const void* motion, uint32_t size, int blendFrames, int smooth) {
  SetMotionImpl(motion, size, blendFrames, smooth);
}
// The step keeps its sign, so a negative one reaches the implementation as backward play.
int CDrawOperate::AdvanceMotion(int layer, float step) { return AdvanceMotionImpl(layer, step); }
int CDrawOperate::AdvanceMotion(float step) { return AdvanceMotionImpl(step); }
void CDrawOperate::SetFrame(int layer, float frame) { SetFrameImpl(layer, frame); }
void CDrawOperate::SetFrame(float frame) { SetFrameImpl(frame); }
float CDrawOperate::GetFrame(int layer) { return GetFrameImpl(layer); }
float CDrawOperate::GetFrame() { return GetFrameImpl(); }
float CDrawOperate::GetStartFrame(int layer) { return GetStartFrameImpl(layer); }
float CDrawOperate::GetStartFrame() { return GetStartFrameImpl(); }
float CDrawOperate::GetEndFrame(int layer) { return GetEndFrameImpl(layer); }
float CDrawOperate::GetEndFrame() { return GetEndFrameImpl(); }
float CDrawOperate::GetLoopStart(int layer) { return GetLoopStartImpl(layer); }
float CDrawOperate::GetLoopStart() { return GetLoopStartImpl(); }
float CDrawOperate::GetLoopEnd(int layer) { return GetLoopEndImpl(layer); }
float CDrawOperate::GetLoopEnd() { return GetLoopEndImpl(); }
void CDrawOperate::SetLoop(int layer, int on) { SetLoopImpl(layer, on); }
void CDrawOperate::SetLoop(int on) { SetLoopImpl(on); }
// Returns a play state, one of the MOTION_STATE values, and not the motion data given to
// SetMotion.
int CDrawOperate::GetMotion(int layer) { return GetMotionImpl(layer); }
int CDrawOperate::GetMotion() { return GetMotionImpl(); }
int CDrawOperate::GetBoneNum() { return GetBoneNumImpl(); }
uint8_t CDrawOperate::IsLoop(int layer) { return IsLoopImpl(layer); }

void CDrawOperate::SetMotionImpl(int, const void*, uint32_t, int, int) {}
void CDrawOperate::SetMotionImpl(const void*, uint32_t, int, int) {}
// The 0 equals MOTION_STATE_NONE, so an object without an implementation reports that it has no
// motion.
int CDrawOperate::AdvanceMotionImpl(int, float) { return 0; }
int CDrawOperate::AdvanceMotionImpl(float) { return 0; }
void CDrawOperate::SetFrameImpl(int, float) {}
void CDrawOperate::SetFrameImpl(float) {}
float CDrawOperate::GetFrameImpl(int) { return 0.0f; }
float CDrawOperate::GetFrameImpl() { return 0.0f; }
float CDrawOperate::GetStartFrameImpl(int) { return 0.0f; }
float CDrawOperate::GetStartFrameImpl() { return 0.0f; }
// Start and end both default to 0, so the default range has zero length; a caller must not divide
// by it.
float CDrawOperate::GetEndFrameImpl(int) { return 0.0f; }
float CDrawOperate::GetEndFrameImpl() { return 0.0f; }
float CDrawOperate::GetLoopStartImpl(int) { return 0.0f; }
float CDrawOperate::GetLoopStartImpl() { return 0.0f; }
float CDrawOperate::GetLoopEndImpl(int) { return 0.0f; }
float CDrawOperate::GetLoopEndImpl() { return 0.0f; }
void CDrawOperate::SetLoopImpl(int, int) {}
void CDrawOperate::SetLoopImpl(int) {}
int CDrawOperate::GetMotionImpl(int) { return 0; }
int CDrawOperate::GetMotionImpl() { return 0; }
// With 0 bones, a loop over the bone count simply does not run.
int CDrawOperate::GetBoneNumImpl() { return 0; }
uint8_t CDrawOperate::IsLoopImpl(int) { return 0; }
