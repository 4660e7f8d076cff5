/*
 * Plays a screen-shatter effect from a package of three layers: cracks land one by one, a pause
 * follows, then the crack and pieces layers play their fall over the picture layer. Create ties
 * the work to an SScrnBreakCtrl, which holds the step, timer, crack numbers and flags that Move
 * runs on. Move waits for its start flag and sets done when both falls have ended, after which no
 * more draws are requested. Layer placement is kept in mMatrix, which ShowCrack rewrites for each
 * crack and Draw applies.
 */
#include "game/scene/CScrnBreak.h"

#include "game/core/CLoadCtrl.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkRate.h"
#include "high/work/CWorkTrans.h"
#include "low/CriAdx.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

constexpr char kSource[] = "game/CScrnBreak";

// One row of the break-type table (20 bytes).
struct SBreakType {
  uint8_t baseCount;       // +0
  // Signed, because an entry may lower the count: the first row gives 8, 7, 6 or 1 cracks.
  int8_t addedCount[4];    // +1: chosen by a random word mod 4
  uint8_t intervalFirst;   // +5: frames between cracks while the current crack is at most half the count
  uint8_t intervalLater;   // +6
  uint8_t crackMotion;     // +7: the crack layer's shatter
  uint8_t piecesMotion;    // +8
  uint8_t pad[3];
  float evenScale;         // +12
  float oddScale;          // +16
};
static_assert(sizeof(SBreakType) == 20);

constexpr SBreakType kBreakType[SCRN_BREAK_TYPE_NUM] = {
    {6, {2, 1, 0, -5}, 6, 5, 0, 0, {}, 3.0f, 2.0f},
    {10, {-3, -2, -1, 0}, 5, 4, 1, 1, {}, 3.0f, 2.0f},
    {10, {-3, 0, 1, 3}, 5, 4, 2, 2, {}, 3.0f, 2.5f},
    {14, {4, 2, 0, -3}, 4, 3, 3, 3, {}, 3.0f, 2.5f},
};

// Where a crack lands, by crack number mod 4: base + (random AND mask) - mask / 2 on each axis.
struct SCrackOffset {
  int32_t xBase, xMask, yBase, yMask;
};
// Each entry keeps to one quarter of the screen around the centre. With x base -128 and mask 245
// the range is -128 - 122 = -250 up to -5; with base 128 it is 6 to 251. On y it is -121 to -6 or
// 7 to 122.
constexpr SCrackOffset kCrackOffset[4] = {
    {-128, 245, -64, 115}, {128, 245, -64, 115}, {-128, 245, 64, 115}, {128, 245, 64, 115}};

// Package items: texture, model and motion bank of the crack and pieces layers, then texture and
// model of the picture layer.
enum : int {
  ITEM_CRACK_TEXTURE = 0,
  ITEM_CRACK_MODEL = 1,
  ITEM_CRACK_MOTION = 2,
  ITEM_PIECES_TEXTURE = 3,
  ITEM_PIECES_MODEL = 4,
  ITEM_PIECES_MOTION = 5,
  ITEM_PICTURE_TEXTURE = 6,
  ITEM_PICTURE_MODEL = 7,
};
constexpr int kCrackPartsMax = 41;
constexpr int kPiecesPartsMax = 42;
constexpr int kPicturePartsMax = 34;

constexpr float kHoldFrames = 60.0f;
constexpr uint32_t kFrameRateMask = 135;
constexpr int kCrackSound = 30;
constexpr int kShatterSound = 34;
constexpr int kShatterPan = 64;
constexpr int kResultStream = 103;

constexpr float kViewFov = 0.5236f;
constexpr float kCameraZ = 1035.0f;

// A missing motion counts as finished; otherwise the fall step would wait for it forever.
bool MotionDone(int state) {
  return state == MOTION_STATE_END || state == MOTION_STATE_NONE || state == MOTION_STATE_NO_DATA;
}

}  // namespace

// Returns null on each failure. The control gets its pointer to the work only after Setup has
// succeeded, so it is not left with a half-built one.
CScrnBreak* CScrnBreak::Create(SLoadOne* package, SScrnBreakCtrl* control) {
  if (package == nullptr || control == nullptr) return nullptr;
  CWorkPull pull;
  CScrnBreak* work = pull.Start<CScrnBreak>(LIST, package, control);
  if (work == nullptr) return nullptr;
  pull.UseBoneFrames(&work->mBoneFrames);
  pull.AllocBones(work->mpCrackBones, CRACK_BONES);
  pull.AllocBones(work->mpPieceBones, PIECE_BONES);
  if (!pull.End()) return nullptr;
  if (!work->Setup()) {
    work->Kill();
    return nullptr;
  }
  control->work = work;
  return work;
}

CScrnBreak::~CScrnBreak() {
  // Clears the pointer only if it is still this work, so a later break using the same control
  // keeps its link.
  if (mpControl != nullptr && mpControl->work == this) mpControl->work = nullptr;
}

bool CScrnBreak::Setup() {
  FMATRIX& crack = mMatrix[LAYER_CRACK];
  Vu0UnitMatrix(&crack);
  const FVECTOR crackShift{0.0f, -35.0f, 0.0f, 0.0f};
  const FVECTOR crackScale{1.23f, 1.42f, 1.0f, 1.0f};
  Vu0TransMatrix(&crack, &crack, &crackShift);
  Vu0ScaleMatrix(&crack, &crack, &crackScale);
  // Kept as the starting point for ShowCrack, which overwrites the crack layer's own matrix.
  mpControl->baseMatrix = crack;
  FMATRIX& pieces = mMatrix[LAYER_PIECES];
  Vu0UnitMatrix(&pieces);
  const FVECTOR piecesShift{0.0f, 0.0f, 10.0f, 0.0f};
  Vu0TransMatrix(&pieces, &pieces, &piecesShift);

  // The first layer that fails ends the setup, and Create then kills the work. The picture layer
  // passes -1 and no bones because it has no motion.
  if (!BindLayer(LAYER_CRACK, ITEM_CRACK_TEXTURE, ITEM_CRACK_MODEL, ITEM_CRACK_MOTION, kCrackPartsMax, mpCrackBones) ||
      !BindLayer(LAYER_PIECES, ITEM_PIECES_TEXTURE, ITEM_PIECES_MODEL, ITEM_PIECES_MOTION, kPiecesPartsMax, mpPieceBones) ||
      !BindLayer(LAYER_PICTURE, ITEM_PICTURE_TEXTURE, ITEM_PICTURE_MODEL, -1, kPicturePartsMax, nullptr)) {
    return false;
  }

  mView.Init(1);
  mView.SetFov(kViewFov);
  mCamera.Init();
  mCamera.mFov = kViewFov;
  mCamera.mEye = FVECTOR{0.0f, 0.0f, kCameraZ, 1.0f};
  mCamera.mTarget = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  mCamera.mUp = FVECTOR{0.0f, 1.0f, 0.0f, 1.0f};
  // The camera's matrix has to be current before the view takes the camera and composes.
  mCamera.CalcMatrix();
  mView.SetCamera(&mCamera);
  mView.Compose();
  return true;
}

bool CScrnBreak::BindLayer(int layer, int textureItem, int modelItem, int motionItem, int maxParts, CBone** bones) {
  // The report lines of the crack, pieces and picture layers: binding, then the part limit.
  static constexpr int kBindLine[LAYER_NUM] = {193, 221, 248};
  static constexpr int kPartsLine[LAYER_NUM] = {200, 228, 258};
  uint32_t textureSize = 0;
  void* textures = mpPackage->GetChunk(textureItem, &textureSize);
  void* model = mpPackage->GetChunk(modelItem, nullptr);
  CDrawBreak& draw = mLayer[layer];
  // Relies on KernelAssert handing back its condition: it reports the failure and the result also
  // steers the return.
  if (!KernelAssert(model != nullptr && draw.SetModelScreen(model, textures, textureSize), "false", kSource, kBindLine[layer])) {
    return false;
  }
  // The limit itself is excluded: 41 admits at most 40 parts.
  if (!KernelAssert(draw.GetModel()->GetPartNum() < maxParts, "false", kSource, kPartsLine[layer])) return false;
  // Flat lit in the front list: a frozen frame draws that list alone, in screen units (the
  // package's layers are laid out in them, the cracks' offsets too).
  draw.SetFlatLightFront();
  if (motionItem < 0) return true;
  uint32_t motionSize = 0;
  const void* motions = mpPackage->GetChunk(motionItem, &motionSize);
  // The bank is a member and not a local, because the layer is given its address and must find it
  // there after this call.
  SMotionBank& bank = mMotionBank[layer];
  bank = SMotionBank{motions, motions != nullptr ? motionSize : 0};
  draw.AttachMotion(&bank, bones);
  draw.SetMotionIndex(0, 0, 0, nullptr);
  draw.SetFrame(0.0f);
  return true;
}

// Rewinds the layers and the flags but leaves control.step alone; Move takes up a new start only
// in SCRN_BREAK_WAIT.
void CScrnBreak::Reset() {
  if (mpControl == nullptr) return;
  mpControl->start = 0;
  mpControl->done = 0;
  for (int layer : {LAYER_CRACK, LAYER_PIECES}) {
    mLayer[layer].SetFrame(0.0f);
    mLayer[layer].CalcMatrix(&mMatrix[layer]);
  }
  mLayer[LAYER_PICTURE].RefreshParts();
}

void CScrnBreak::Move() {
  if (mpControl == nullptr) return;
  SScrnBreakCtrl& control = *mpControl;
  // A type past the table uses row 0. ShowCrack and StartFall make the same test, so they read the
  // same row as Move; a change here belongs in all three.
  const int type = control.type < SCRN_BREAK_TYPE_NUM ? control.type : 0;
  const SBreakType& row = kBreakType[type];
  switch (control.step) {
    case SCRN_BREAK_WAIT:
      if (control.start == 0) break;
      control.step = SCRN_BREAK_CRACK;
      control.crack = 0;
      control.timer = 0.0f;
      // The added count is chosen by an unsigned word: all four entries, and only them.
      control.crackCount = static_cast<uint8_t>(row.baseCount + row.addedCount[gMtRandom.GetU32() % 4]);
      break;
    case SCRN_BREAK_CRACK: {
      control.timer += gWorkRate.GetRate(kFrameRateMask);
      // With 8 cracks, numbers 0 to 4 use the first interval and 5 to 7 the later one. The timer
      // must exceed it, so at a rate of 1 an interval of 6 takes seven frames.
      const int interval = control.crack <= control.crackCount / 2 ? row.intervalFirst : row.intervalLater;
      if (control.timer > static_cast<float>(interval)) {
        control.timer = 0.0f;
        ShowCrack();
      }
      // Tested after ShowCrack has raised the number, so the last crack starts the pause in its
      // own frame. The timer counts down from here on.
      if (control.crack >= control.crackCount) {
        control.step = SCRN_BREAK_HOLD;
        control.timer = kHoldFrames;
      }
      break;
    }
    case SCRN_BREAK_HOLD:
      control.timer -= gWorkRate.GetRate(kFrameRateMask);
      if (control.timer < 0.0f) StartFall();
      break;
    case SCRN_BREAK_FALL: {
      // Both layers advance before either state is tested, so one that ends early does not hold up
      // the other. The step is a fixed 1.0, unlike the timers, which follow the work rate.
      const int crack = mLayer[LAYER_CRACK].AdvanceMotion(1.0f);
      const int pieces = mLayer[LAYER_PIECES].AdvanceMotion(1.0f);
      if (MotionDone(crack) && MotionDone(pieces)) {
        control.start = 0;
        control.done = 1;
        control.step = SCRN_BREAK_DONE;
      }
      break;
    }
    case SCRN_BREAK_DONE:
      break;
    default:
      KernelAssert(false, "false", kSource, 536);
      break;
  }
  // The frame that sets done is already not drawn; Reset clears the flag and drawing resumes.
  if (control.done == 0) CWorkTrans::RequestDraw(this);
}

void CScrnBreak::ShowCrack() {
  SScrnBreakCtrl& control = *mpControl;
  const SBreakType& row = kBreakType[control.type < SCRN_BREAK_TYPE_NUM ? control.type : 0];
  const int crack = control.crack;
  FVECTOR shift{0.0f, 0.0f, 0.0f, 0.0f};
  // Crack 0 lands in the centre; the later ones are scattered by the offset table.
  if (crack != 0) {
    const SCrackOffset& offset = kCrackOffset[crack % 4];
    const uint32_t x = gMtRandom.GetU32() & static_cast<uint32_t>(offset.xMask);
    const uint32_t y = gMtRandom.GetU32() & static_cast<uint32_t>(offset.yMask);
    // The masked word is made signed before a negative base is added, which would wrap in unsigned
    // arithmetic. For crack 1 a masked 100 gives 100 + 128 - 122 = 106.
    shift.x = static_cast<float>(static_cast<int32_t>(x) + offset.xBase - offset.xMask / 2);
    shift.y = static_cast<float>(static_cast<int32_t>(y) + offset.yBase - offset.yMask / 2);
  }
  const float scale = crack % 2 == 0 ? row.evenScale : row.oddScale;
  const FVECTOR scaling{scale, scale, 1.0f, 1.0f};
  FMATRIX& matrix = mMatrix[LAYER_CRACK];
  // Starts from the base matrix each time, so shifts and scales do not pile up from crack to
  // crack.
  Vu0TransMatrix(&matrix, &control.baseMatrix, &shift);
  Vu0ScaleMatrix(&matrix, &matrix, &scaling);
  gMseGrm.PlaySe(SND_BANK_ENEMY, kCrackSound, 0, 0);
  // Raised last, since the offset and the even or odd scale above go by the old number.
  ++control.crack;
}

void CScrnBreak::StartFall() {
  SScrnBreakCtrl& control = *mpControl;
  const SBreakType& row = kBreakType[control.type < SCRN_BREAK_TYPE_NUM ? control.type : 0];
  control.step = SCRN_BREAK_FALL;
  mLayer[LAYER_CRACK].RefreshParts();
  gMseGrm.PlaySe(SND_BANK_ENEMY, kShatterSound, kShatterPan, 0);
  // The control's type picks the shatter motion of each layer, and both start at frame 0 so that
  // they run together.
  mLayer[LAYER_CRACK].SetMotionIndex(row.crackMotion, 0, 0, nullptr);
  mLayer[LAYER_CRACK].SetFrame(0.0f);
  mLayer[LAYER_PIECES].SetMotionIndex(row.piecesMotion, 0, 0, nullptr);
  mLayer[LAYER_PIECES].SetFrame(0.0f);
  // Stops what is still playing, so the result music begins with the shatter.
  gCriAdx.ResetAll();
  gCriAdx.GetStream(0).Play(kResultStream, 0);
}

// Draws the picture first, then the cracks, then the pieces. The matrices are applied here because
// ShowCrack changes only mMatrix and leaves the layer's parts as they were.
void CScrnBreak::Draw() {
  CView::SetCurrent(&mView);
  static const FMATRIX kPictureMatrix = [] {
    FMATRIX unit;
    Vu0UnitMatrix(&unit);
    return unit;
  }();
  mLayer[LAYER_PICTURE].Draw(&kPictureMatrix);
  mLayer[LAYER_PIECES].CalcMatrix(&mMatrix[LAYER_PIECES]);
  mLayer[LAYER_CRACK].CalcMatrix(&mMatrix[LAYER_CRACK]);
  mLayer[LAYER_CRACK].Draw(&mMatrix[LAYER_CRACK]);
  mLayer[LAYER_PIECES].Draw(&mMatrix[LAYER_PIECES]);
}

void CScrnBreak::OnExit() {
  // The crack and pieces layers were bound to the work's bones, so the layers are released before
  // the bone frames.
  for (CDrawBreak& layer : mLayer) layer.Release();
  mBoneFrames.Release();
  if (mpControl != nullptr && mpControl->work == this) mpControl->work = nullptr;
}
