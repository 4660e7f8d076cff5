/*
 * Brings the engine up for a test, steps it frame by frame and takes it down again, and builds the
 * pictures and the view that such a test needs. The state lives in engine globals such as the work
 * lists, video memory and the current view, not in the object, so counting and ending works need
 * no instance. Works must end before the effect heap is given back, because some of them live in
 * it.
 */
#include "rigs/EffectEnv.h"

#include "high/effect/CEffectBase.h"
#include "high/work/CWorkMove.h"
#include "high/work/CWorkTrans.h"
#include "high/work/HighStatics.h"
#include "low/GraphCVram.h"
#include "low/GraphPacket.h"
#include "low/KernelPoison.h"
#include "rigs/GameHeaps.h"
#include "rigs/GraphTestEnv.h"
#include "formats/Tim2Writer.h"

namespace rigs {

using namespace formats;

EffectEnv::EffectEnv() {
  HighInitStatics();
  StartGraphics();
  // The application's layout: eight pages at the top for the textures placed on demand.
  gVram.SetReserveBlocks(8);
  EnsureGameHeaps();
  gWorkMove.Init();
  CEffectBase::InitHeapForScene(EFFECT_HEAP_BLOCK, false);
}

EffectEnv::~EffectEnv() {
  EndAllWorks();
  CEffectBase::TermHeap();
  CView::SetCurrent(nullptr);
  HighInitStatics();
  ResetGameMemory();
}

// The view is set again before each stage, so drawing and the frame end start from `view` whatever
// the stage before left current.
void EffectEnv::Frame(CView* view) {
  GraphResetOtLists();
  gVram.ResetTransferSlots();
  CView::SetCurrent(view);
  gWorkMove.Move();
  CView::SetCurrent(view);
  CWorkTrans::DrawPass();
  CView::SetCurrent(view);
  EndHeadlessFrame();
}

void EffectEnv::Frames(int count, CView* view) {
  for (int i = 0; i < count; ++i) Frame(view);
}

int EffectEnv::Count(int list) {
  int count = 0;
  for (CWork* work = gWorkMove.GetHead(list); work != nullptr; work = work->GetNext()) ++count;
  return count;
}

int EffectEnv::FollowingReleased() {
  int count = 0;
  for (int list = 0; list < WORK_LIST_NUM; ++list) {
    for (CWork* work = gWorkMove.GetHead(list); work != nullptr; work = work->GetNext()) {
      // The heap test comes before the cast: only a work from the effect heap is treated as a
      // CEffectBase.
      if (work->GetHeapFrame().GetHeap() != &CEffectBase::GetHeap()) continue;
      const auto* effect = static_cast<const CEffectBase*>(work);
      for (const FMATRIX* matrix : {effect->mpParentMatrix, effect->mpStartParentMatrix}) {
        if (matrix != nullptr && KernelIsPoisoned(matrix, sizeof *matrix)) {
          // An effect counts once, even if both its matrices are poisoned.
          ++count;
          break;
        }
      }
    }
  }
  return count;
}

void EffectEnv::EndAllWorks() {
  gWorkMove.ClearPauseAll();
  gWorkMove.KillAll();
  gWorkMove.Move();
  gWorkMove.Move();
}

std::vector<uint8_t> Picture(uint16_t width, uint16_t height, const std::vector<uint8_t>& pixels) {
  Tim2Spec spec;
  spec.width = width;
  spec.height = height;
  spec.image = pixels;
  return WriteTim2(spec);
}

std::vector<uint8_t> SolidPicture(uint16_t width, uint16_t height, uint32_t rgba) {
  return Picture(width, height, SolidPixels32(width, height, rgba));
}

// The default puts the eye at (0, 0, -300), looking along +z. Eye and target are set before the
// matrix is calculated, and the view is composed last, once it has its camera.
EffectView::EffectView(float eyeZ) {
  view.Init(0);
  camera.mEye = FVECTOR{0.0f, 0.0f, eyeZ, 1.0f};
  camera.mTarget = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  camera.CalcMatrix();
  view.SetCamera(&camera);
  view.Compose();
}

}  // namespace rigs
