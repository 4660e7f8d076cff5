/*
 * Shows one entry's movie and still with its strips and title, fetching the entry's content file
 * first. SetUp builds what the page's own files allow and requests the content; once that load has
 * settled, Open builds the rest and starts the movie. Only the shown step requests drawing.
 * Decide, cancel and failures all lead to the closing step, which publishes result 2. The layout
 * and page files come from the caller and are not released here, while the content file is
 * released in OnExit.
 */
#include "game/ui/status/CUIDStatusFileIpu.h"

#include "game/core/CLoadCtrl.h"
#include "game/core/GameFileId.h"
#include "game/ui/UIDCommon.h"
#include "game/ui/status/UIDStatusCommon.h"
#include "high/model/CModel.h"
#include "high/text/CMessage.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkTrans.h"
#include "low/CPad.h"
#include "low/KernelAssert.h"
#include "win32/WinStill.h"

namespace {

constexpr char kSource[] = "game/CUIDStatusFileIpu";
constexpr int kAnyJoints = 0xFF;
// Texture windows move in 4096ths of the texture: one category or name row is an eighth.
constexpr int kStripRow = 512;
constexpr uint32_t kStripColour = UID_GREY_BRIGHT;
constexpr int kMovieInterval = 3;
constexpr float kQuadX = 92.0f;
constexpr float kQuadY = -38.0f;
constexpr float kQuadScaleX = 0.696f;
constexpr float kQuadScaleY = 0.6f;
constexpr int kTitleX = 44;
constexpr int kTitleY = 82;
constexpr int kTextSize = 16;
constexpr int kGuideMessage = 12552;
constexpr int kGuideRight = 472;

enum : uint8_t { STEP_SETUP, STEP_LOADING, STEP_SHOWN, STEP_CLOSING, STEP_DONE };

// A free record ends the wait as well as a loaded one, so settled does not mean that the content
// is there; Open checks the chunks it takes from it.
bool IsSettled(const SLoadOne* record) {
  return record->state == LD_STATE_FREE || record->state == LD_STATE_LOADED;
}

}  // namespace

CUIDStatusFileIpu::CUIDStatusFileIpu(SLoadOne* layout, SLoadOne* page, const int32_t record[4], int pageNo,
                                     uint8_t category, uint8_t entry)
    : mPage(static_cast<uint8_t>(pageNo)), mCategory(category), mEntry(entry), mpLayout(layout), mpPage(page) {
  // The four words are copied, so the caller's array need not outlive the constructor; a null
  // record gives zeros.
  for (int i = 0; i < 4; ++i) mRecord[i] = record != nullptr ? record[i] : 0;
}

CUIDStatusFileIpu* CUIDStatusFileIpu::Create(SLoadOne* layout, SLoadOne* page, const int32_t record[4], int pageNo,
                                             uint8_t category, uint8_t entry) {
  CWorkPull pull;
  CUIDStatusFileIpu* screen = pull.Start<CUIDStatusFileIpu>(UID_WORK_LIST, layout, page, record, pageNo, category, entry);
  if (screen == nullptr) return nullptr;
  return pull.End() ? screen : nullptr;
}

// The pieces that need only the page's own files, and the content request.
bool CUIDStatusFileIpu::SetUp() {
  if (!mBackground.SetUpOwnModel(mpLayout, 0, 1, kAnyJoints)) return false;
  mBackground.SetFrontLevel(4);
  if (!mTitleStrip.SetUpOwnModel(mpPage, 0, 1, kAnyJoints)) return false;
  mTitleStrip.SetFrontLevel(1);
  // Category 3 moves the window to 1536, the fourth row of the strip.
  mTitleStrip.GetModel()->SetPartUvOffset(1, 0, mCategory * kStripRow);
  mTitleStrip.GetModel()->SetPartColor(1, kStripColour);
  mpContent = gLoadCtrl.LoadFileById(mRecord[2], 0, LANGUAGE_CURRENT);
  if (mpContent == nullptr) return false;
  WinStillLoad(mpContent->desc != nullptr ? mpContent->desc->fileNo : -1);
  // Set only once the still has been requested, because set-up can fail earlier and OnExit must
  // then not release a still.
  mStillLoaded = 1;
  return true;
}

// The pieces made of the content file, and the movie.
bool CUIDStatusFileIpu::Open() {
  mNameStrip.ResetRoot();
  mNameStrip.CalcRoot();
  mNameStrip.mDraw.SetTexMode(DRAW_TEX_OWN);
  uint32_t modelSize = 0;
  uint32_t textureSize = 0;
  // The name strip joins two files, its model from the layout file and its textures from the
  // content file, so it is put together by hand here.
  void* model = mpLayout->GetChunk(4, &modelSize);
  void* textures = mpContent->GetChunk(1, &textureSize);
  if (model == nullptr || textures == nullptr || !mNameStrip.mDraw.SetModel(model, textures, textureSize)) return false;
  mNameStrip.SetFrontLevel(1);
  // Bits 8 to 15 of word 0, read as a signed byte: 0x0300 gives row 3 and offset 1536, 0xFF00
  // gives row -1 and offset -512.
  const int nameRow = static_cast<int8_t>(mRecord[0] >> 8 & 0xFF);
  mNameStrip.GetModel()->SetPartUvOffset(0, 0, nameRow * kStripRow);

  uint32_t streamSize = 0;
  const void* stream = mpContent->GetChunk(0, &streamSize);
  // The movie plays into the picture quad's first texture: without it there is no movie.
  if (stream == nullptr || mpLayout->GetChunk(3) == nullptr ||
      !IpuStreamInit(&mMovie, static_cast<const uint8_t*>(stream), streamSize)) {
    return false;
  }
  IpuStreamSetInterval(&mMovie, kMovieInterval);
  mQuad.ResetRoot();
  mQuad.mDraw.SetTexMode(DRAW_TEX_OWN);
  if (!mQuad.SetModel(mpLayout, 2, 3, kAnyJoints)) return false;
  mQuad.SetFrontLevel(0);
  // Scaled about its own origin, then moved.
  Vu0UnitMatrix(&mQuadMatrix);
  // The scale goes in before the translation row is written, so the offset itself is not scaled:
  // the point (100, 100) lands at (161.6, 22). Row 2 is zeroed to flatten the quad.
  for (int column = 0; column < 4; ++column) {
    mQuadMatrix.m[0][column] *= kQuadScaleX;
    mQuadMatrix.m[1][column] *= kQuadScaleY;
    mQuadMatrix.m[2][column] = 0.0f;
  }
  mQuadMatrix.m[3][0] = kQuadX;
  mQuadMatrix.m[3][1] = kQuadY;
  mQuadMatrix.m[3][2] = 0.0f;
  return true;
}

// A failed page closes like a decided one: the menu sees "back"; nothing of it is drawn.
void CUIDStatusFileIpu::Fail() { mStep[0] = STEP_CLOSING; }

void CUIDStatusFileIpu::Move() {
  switch (mStep[0]) {
    case STEP_SETUP:
      if (!SetUp()) {
        Fail();
        return;
      }
      mStep[0] = STEP_LOADING;
      [[fallthrough]];
    case STEP_LOADING:
      // mpContent cannot be null in this step, as SetUp fails without it.
      if (!IsSettled(mpContent)) return;
      // Either way this call draws nothing; the page first appears on the next one.
      mStep[0] = Open() ? STEP_SHOWN : STEP_CLOSING;
      return;
    case STEP_SHOWN: {
      const uint16_t pressed = CPad::GetTrgWithStick(0);
      // The frame of the press is still updated and drawn; later calls no longer request drawing.
      if (UidIsDecide(pressed) || UidIsCancel(pressed)) {
        mStep[0] = STEP_CLOSING;
        UidPlaySe(UID_SE_CANCEL);
      }
      IpuStreamUpdate(&mMovie);
      WinStillShow();
      if (mRecord[1] >= 0) gMessage.DrawMessage(mRecord[1], kTitleX, kTitleY, UID_TEXT_COLOUR, kTextSize, UID_DEPTH_TEXT, false);
      const int width = UidTextWidth(gMessage.DrawMessageNoUpload(kGuideMessage, kTextSize));
      UidDrawMessage(kGuideMessage, kGuideRight - width, UidBottomLineY(), kTextSize);
      CWorkTrans::RequestDraw(this);
      return;
    }
    case STEP_CLOSING:
      // mpContent is null when set-up failed before the request. Otherwise the load must settle
      // first, because the owner may remove the page once it sees the result, and OnExit then
      // releases the record.
      if (mpContent != nullptr && !IsSettled(mpContent)) return;
      mResult = 2;
      mStep[0] = STEP_DONE;
      return;
    case STEP_DONE:
      return;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      return;
  }
}

void CUIDStatusFileIpu::Draw() {
  mBackground.Draw();
  mTitleStrip.Draw();
  mNameStrip.Draw();
  mQuad.Draw(&mQuadMatrix);
}

void CUIDStatusFileIpu::OnExit() {
  mBackground.Release();
  mTitleStrip.Release();
  // Released before the content file, which holds the strip's textures.
  mNameStrip.Release();
  if (mpContent != nullptr) gLoadCtrl.ReleaseLoadOne(mpContent);
  mpContent = nullptr;
  mQuad.Release();
  IpuStreamRelease(&mMovie);
  if (mStillLoaded != 0) WinStillRelease();
}
