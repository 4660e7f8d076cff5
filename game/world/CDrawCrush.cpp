// Break-apart of a model part with its own work memory.
#include "game/world/CDrawCrush.h"

#include "game/world/CDraw.h"

namespace {
constexpr char SOURCE[] = "game/CDrawCrush";
}  // namespace

// The build callback must answer 0 to succeed: the model is given the full block size and reports
// what its preparation left over. The model, part and ready flag are recorded only after that,
// because mReady is what lets the other methods touch mpModel.
bool CDrawCrush::Setup(CModel* model, int part, uint32_t flags) {
  if (model == nullptr) return false;
  const int32_t size = model->CalcCrushWorkSize(part, flags);
  const bool built = DrawBuildWork(&mHeapFrame, size, SOURCE, [&](void* work) -> int32_t {
    model->SetupCrush(work, part, flags);
    const int32_t unused = static_cast<int32_t>(model->GetCrushWorkUsed(part, size));
    // A preparation that does not end at the end of the block must not stay on the part.
    if (unused != 0) model->ClearCrush(part);
    return unused;
  });
  if (!built) return false;
  mpModel = model;
  mPart = part;
  mReady = 1;
  return true;
}

bool CDrawCrush::SetupStartAt(CModel* model, int part, const FVECTOR* origin, uint32_t flags, uint32_t options) {
  if (!Setup(model, part, flags)) return false;
  StartAt(origin, options, nullptr);
  return true;
}

bool CDrawCrush::SetupStart(CModel* model, int part, int joint, uint32_t flags, uint32_t options) {
  if (!Setup(model, part, flags)) return false;
  Start(joint, options, nullptr);
  return true;
}

void CDrawCrush::StartAt(const FVECTOR* origin, uint32_t options, const SMdlCrushParam* param) {
  if (mReady) mpModel->StartCrushAt(mPart, origin, options, param);
}

void CDrawCrush::Start(int joint, uint32_t options, const SMdlCrushParam* param) {
  if (mReady) mpModel->StartCrush(mPart, joint, options, param);
}

// A negative step result comes back as -1 before the part is looked up. Otherwise the state is
// read after the step, masked out of crushFlags so that other bits kept there do not leak into the
// answer.
int CDrawCrush::Update() {
  if (!mReady) return 0;
  if (mpModel->UpdateCrush(mPart) < 0) return -1;
  const SMdlPart* part = mpModel->GetPart(mPart);
  return static_cast<int>(part->crushFlags & MDL_CRUSH_STATE_MASK);
}

// The part is cleared before the frame is released, since its pieces lie in that memory. The model
// must therefore still exist here while the object is ready; a second call skips the model.
void CDrawCrush::Release() {
  if (mReady) mpModel->ClearCrush(mPart);
  mReady = 0;
  mHeapFrame.Release();
}
