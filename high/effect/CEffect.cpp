// The effect's life: creation, start and the frame update. Its drawing is in CEffectDraw.cpp.
#include "high/effect/CEffect.h"

#include <cmath>
#include <new>

#include "game/world/CDraw.h"
#include "game/core/GameMemory.h"
#include "high/effect/CEffectMgr.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

namespace {

constexpr const char* kSource = "high/CEffect";
// This is only the answer of GetLength for a looping effect; Frame does not count such a life down
// at all.
constexpr float kLoopLength = 1000000.0f;
// The first word of a texture package that stands in for a missing one.
constexpr uint32_t kPlaceholderPackage = 49;

}  // namespace

// OnExit may already have dropped the model, and DropModel then finds a null pointer and does
// nothing.
CEffect::~CEffect() { DropModel(); }

// ---- creation ----

CEffect* CEffect::Create(const FMATRIX* matrix, CEffectBase* parentWork, int no, const FMATRIX* parentMatrix) {
  return CreateEx(matrix, parentWork, no, parentMatrix, EFFECT_LINK_WHOLE, 0.0f, 0);
}

CEffect* CEffect::CreateEx(const FMATRIX* matrix, CEffectBase* parentWork, int no, const FMATRIX* parentMatrix,
                           int linkMode, float hiddenTime, uint8_t endFlag) {
  uint8_t* data = gEffectMgr.Find(static_cast<int16_t>(no));
  if (data == nullptr) {
    KernelAssert(false, "false", kSource, 182);
    return nullptr;
  }
  return Numbered(CreateData(matrix, parentWork, data, parentMatrix, linkMode, hiddenTime, endFlag), EFFECT_KIND_EFFECT,
                  no);
}

CEffect* CEffect::CreateData(const FMATRIX* matrix, CEffectBase* parentWork, uint8_t* data,
                             const FMATRIX* parentMatrix, int linkMode, float hiddenTime, uint8_t endFlag) {
  CEffect* effect =
      NewPlaced<CEffect>(EFFECT_LIST_EFFECT, matrix, parentWork, parentMatrix, linkMode, hiddenTime, endFlag);
  if (effect == nullptr) return nullptr;
  // The record is borrowed and not copied, so it has to outlive the effect. StartKeys can also
  // write to it.
  effect->mpData = data;
  effect->Reset();
  return effect;
}

// This clears the model and texture overrides as well, so they have to be set after creation and
// before Start, where SetupModel reads them.
void CEffect::Reset() {
  mStep[0] = 0;
  mHold = 0;
  for (int i = 0; i < 3; ++i) {
    mScaleKeys[i] = SEffectKeyAxis{};
    mRotationKeys[i] = SEffectKeyAxis{};
    mRotation[i] = 0.0f;
    mScale[i] = 0.0f;
  }
  mOffset = FVECTOR{};
  mVelocity = FVECTOR{};
  mScroll[0] = mScroll[1] = 0.0f;
  mVerticalSpeed = 0.0f;
  mOverrideOn = 0;
  mpOverrideModel = nullptr;
  mpOverrideTexture = nullptr;
  mOverrideTextureSize = 0;
  mStxBit = 0;
  mOverrideField = -1;
}

// ---- the work ----

void CEffect::Move() {
  const auto start = [this] {
    Start();
    return GetLifeState() == WORK_STATE_RUNNING;  // not a type-5 effect without a model
  };
  MoveSteps(start, [this] { Frame(); }, kSource, 422);
}

// The model of draw type 5 goes with the effect's end.
void CEffect::OnExit() { DropModel(); }

void CEffect::OnKillRequest() { EndByKillRequest(); }

float CEffect::GetLength() {
  const CEffectData data(mpData);
  return data.Loop() ? kLoopLength : static_cast<float>(data.Life());
}

// ---- random values and key channels ----

float CEffect::RandomRange(float a, float b) {
  // Takes the bounds in either order and returns the lower one plus a whole number, with the upper
  // bound left out: 10 and 13 give 10, 11 or 12. A span that converts to less than 1 gives the
  // lower bound without drawing a random number.
  const float lo = a < b ? a : b;
  const float hi = a < b ? b : a;
  const int32_t d = Vu0FloatToInt(hi - lo);
  return d >= 1 ? lo + static_cast<float>(gMtRandom.GetU32() % static_cast<uint32_t>(d)) : lo;
}

void CEffect::RunKeyAxis(const CEffectData& data, const CEffectData::KeySet& set, int axis, SEffectKeyAxis* state,
                         float* value, float step) {
  // Segment k runs from key k to key k + 1 and lasts duration k. The timer holds the time left in
  // the current segment, and the value is moved on from where it stands rather than computed anew
  // from the keys.
  auto duration = [&](int k) { return data.Duration(set, k, axis); };
  state->timer -= step;
  // A segment ends once its time has gone below zero, so that its last step reaches the target.
  // A negative duration ends the list (-1 is the one written): a loop of segments that took no
  // time, or less, would never give the frame back.
  while (state->timer < 0.0f) {
    if (state->index < 3 && duration(state->index + 1) >= 0) {
      ++state->index;
      // Adding instead of assigning carries the overshoot into the next segment: -0.5 with a
      // duration of 10 leaves 9.5.
      state->timer += static_cast<float>(duration(state->index));
    } else if (data.KeyLoop(set, axis) && duration(0) > 0) {
      state->looped = 1;
      // If the channel wraps after segment 2, saved is 2 and the new round starts from key 3, the
      // last target reached, so the value runs from key 3 to key 1 without a jump back to key 0.
      state->saved = state->index;
      state->index = 0;
      state->timer += static_cast<float>(duration(0));
    } else {
      return;  // the channel stops for this frame; its value stays
    }
  }
  const int k = state->index;
  const float target = data.KeyValue(set, k + 1, axis);
  // A looped channel starts segment 0 from the target it last reached.
  const int from = k > 0 ? k : (state->looped != 0 ? state->saved + 1 : 0);
  const float start = data.KeyValue(set, from, axis);
  const float delta = target - start;
  const int d = duration(k);
  if (d <= 0) {
    if (delta != 0.0f) *value = target;
    return;
  }
  // From 10 to 30 over 40 at a step of 2 the value grows by 1. The limits below keep a large step
  // from passing the target, whichever way the segment runs.
  const float next = *value + delta / static_cast<float>(d) * step;
  if (delta > 0.0f) {
    *value = next < target ? next : target;
  } else if (delta < 0.0f) {
    *value = next > target ? next : target;
  }
}

// ---- start ----

void CEffect::StartKeys(const CEffectData::KeySet& set, SEffectKeyAxis* keys) {
  const CEffectData data(mpData);
  for (int i = 0; i < 3; ++i) {
    if (!data.KeyOn(set, i)) continue;
    const int16_t first = data.Duration(set, 0, i);
    if (first < 0) {
      // The record itself: every later effect of it runs this axis without keys.
      data.ClearKeyOn(set, i);
    } else {
      // Loads the time of segment 0; the index is still 0 from Reset.
      keys[i].timer = static_cast<float>(first);
    }
  }
}

void CEffect::Start() {
  const CEffectData data(mpData);
  const int type = data.DrawType();
  if (type != 5 && data.AnimeOn() && data.AnimeNo() != -1) mTexAnime.SetData(data.AnimeNo());
  if (type == 5 && !SetupModel()) {
    // Nothing below runs for an effect without its model, so its motion, keys and colours stay
    // unset.
    RequestKill();
    return;
  }
  mLife = static_cast<float>(data.Life());

  for (int j = 0; j < 3; ++j) {
    const int32_t range = Vu0FloatToInt(data.OffsetRange(j));
    // Subtracting half the range centres the spread: a range of 10 gives whole offsets from -5 to
    // 4.
    mOffset[j] = range != 0 ? static_cast<float>(EffectRandomBelow(range)) - data.OffsetRange(j) * 0.5f : 0.0f;
  }
  mOffset.w = 1.0f;
  mHeading = RandomRange(data.Heading(0), data.Heading(1));
  mElevation = RandomRange(data.Elevation(0), data.Elevation(1));
  float speed = data.LaunchSpeed();
  if (Vu0FloatToInt(data.SpeedRange()) != 0) {
    // The spread is drawn in hundredths, so a range of 2 adds 0.00 to 1.99. A range that converts
    // to 0 adds nothing.
    speed += static_cast<float>(EffectRandomBelow(Vu0FloatToInt(data.SpeedRange() * 100.0f))) * 0.01f;
  }
  const FVECTOR direction = EffectDirection(mHeading, mElevation);
  Vu0ScaleVector(&mVelocity, &direction, speed);

  // This has to come before the loop. A negative first duration switches the axis's keys off, and
  // the loop then gives the axis its spin instead.
  StartKeys(CEffectData::kRotationKeys, mRotationKeys);
  for (int i = 0; i < 3; ++i) {
    const bool keys = data.KeyOn(CEffectData::kRotationKeys, i);
    if (data.RandomAngle(i)) {
      // A random angle takes the place of key 0 as the starting value even on an axis that has
      // keys.
      mRotation[i] = RandomRange(data.AngleBound(i, 0), data.AngleBound(i, 1));
    } else {
      mRotation[i] = keys ? data.KeyValue(CEffectData::kRotationKeys, 0, i) : 0.0f;
    }
    const float range = data.SpinRange(i);
    if (keys) {
      mSpin[i] = 0.0f;
    } else if (Vu0FloatToInt(range) != 0) {
      // The spread lies around the stored speed in tenths: speed 5 with range 2 starts at 3 and
      // adds 0.0 to 3.9.
      mSpin[i] = data.SpinSpeed(i) - range + 0.1f * static_cast<float>(EffectRandomBelow(Vu0FloatToInt(range * 20.0f)));
    } else {
      mSpin[i] = data.SpinSpeed(i);
    }
  }

  StartKeys(CEffectData::kScaleKeys, mScaleKeys);
  // Key 0 is the starting scale even for an axis whose keys are off, and it then stays that way.
  for (int i = 0; i < 3; ++i) mScale[i] = data.KeyValue(CEffectData::kScaleKeys, 0, i);

  mColorSeq.Start(data.ColorSeq());
  static constexpr int kColourCounts[CSRV_NUM] = {1, 2, 4};
  const int ref = data.RefVertex();
  // At rate 0 this yields the colours of point 0. It is needed because Update writes none when the
  // sequence is not valid or its first duration is 0. A mode outside the three falls back to one
  // colour for all vertices.
  mColorSeq.Interpolate(0, 1, 0.0f, 4, ref >= 0 && ref < CSRV_NUM ? kColourCounts[ref] : 1);

  if (type == 5) return;
  if (data.AnimeOn() && mTexAnime.IsSet()) {
    const int pick = data.StartFramePick();
    mTexAnime.SetFrame(static_cast<int>(EffectRandomBelow(pick)));
    if (data.FixedRandomFrame()) {
      const int first = data.FirstPick();
      const int last = data.LastPick();
      // Both ends can be picked: 3 and 6 give 3 plus 0 to 3. If first is not below last, first is
      // taken.
      mPickedFrame = static_cast<uint32_t>(first < last ? first + static_cast<int>(EffectRandomBelow(last - first + 1))
                                                         : first);
      mPickedFrameOn = 1;
    } else {
      mPickedFrame = 0;
    }
  }

  switch (data.SizeMode()) {
    case 0:
      for (int i = 0; i < 3; ++i) {
        mSize[i] = data.SizeBound(i, 0);
        mPivot[i] = data.Pivot(i);
      }
      break;
    case 1:
      for (int i = 0; i < 3; ++i) mSize[i] = RandomRange(data.SizeBound(i, 0), data.SizeBound(i, 1));
      break;
    case 2:
      // One draw for all three axes keeps them equal, while mode 1 draws each one separately.
      mSize[0] = mSize[1] = mSize[2] = RandomRange(data.SizeBound(0, 0), data.SizeBound(0, 1));
      break;
    default:
      break;
  }
  // The stored pivot belongs to the fixed size of mode 0. A random size gets its middle instead,
  // so 12 gives 6.
  if (data.SizeMode() == 1 || data.SizeMode() == 2) {
    for (int i = 0; i < 3; ++i) mPivot[i] = mSize[i] * 0.5f;
  }
}

// ---- the frame ----

void CEffect::Frame() {
  if (!BeginFrame()) return;
  const CEffectData data(mpData);
  if (!data.Loop()) mLife -= mSpeed;
  // A life of exactly 0 still gets its frame: a life of 2 at speed 1 runs at 1 and 0 and ends at
  // -1.
  if (mLife >= 0.0f) {
    KindFrame();
    if (mHiddenTime > 0.0f) {
      // A hidden effect still moves and ages, since only the draw request is held back. The frame
      // that uses up the last of the hidden time is not drawn either.
      mHiddenTime -= mSpeed;
    } else if (mHide == 0) {
      CWorkTrans::RequestDraw(this);
    }
  }
  if (mLife < 0.0f) EndOfLife();
}

void CEffect::KindFrame() {
  const CEffectData data(mpData);
  const float s = mSpeed;

  // Move, then the vertical drop turned into local space, then the loss of speed.
  mOffset.x += mVelocity.x * s;
  mOffset.y += mVelocity.y * s;
  mOffset.z += mVelocity.z * s;
  FMATRIX world;
  GetWorldMatrix(&world);
  // Without the translation the inverse only turns and scales, which is what a direction such as
  // the drop needs.
  world.m[3][0] = world.m[3][1] = world.m[3][2] = 0.0f;
  FMATRIX toLocal;
  Vu0InverseMatrix(&toLocal, &world);
  const FVECTOR drop{0.0f, mVerticalSpeed * s, 0.0f, 0.0f};
  FVECTOR localDrop;
  Vu0ApplyMatrix(&localDrop, &toLocal, &drop);
  mOffset.x += localDrop.x;
  mOffset.y += localDrop.y;
  mOffset.z += localDrop.z;
  const float length = Vu0Length(&mVelocity);
  float loss = data.Deceleration() * s;
  // A deceleration below 1 may not take a whole unit in one frame, however large the step: 0.5 at
  // a speed of 3 would give 1.5 and is cut to just under 1.
  if (data.Deceleration() < 1.0f && loss >= 1.0f) loss = 0.99999f;
  float speed = length - loss;
  // Losing more than the speed left stops the effect instead of sending it backwards. An effect at
  // rest stays at rest, even with a negative deceleration.
  if (length == 0.0f || (length > 0.0f) != (speed > 0.0f)) speed = 0.0f;
  // The direction is rebuilt from the two angles in each frame, so a change to either turns the
  // flight from then on.
  const FVECTOR direction = EffectDirection(mHeading, mElevation);
  Vu0ScaleVector(&mVelocity, &direction, speed);

  switch (data.RotationMode()) {
    case 0:
      for (int i = 0; i < 3; ++i) mRotation[i] = EffectWrapDegrees(mRotation[i] + mSpin[i] * s);
      break;
    case 1:
      for (int i = 0; i < 3; ++i) {
        if (!data.KeyOn(CEffectData::kRotationKeys, i)) continue;
        if (mRotation[i] > 360.0f) mRotation[i] -= 360.0f;
        if (mRotation[i] < -360.0f) mRotation[i] += 360.0f;
        RunKeyAxis(data, CEffectData::kRotationKeys, i, &mRotationKeys[i], &mRotation[i], s);
      }
      break;
    default:
      KernelAssert(false, "false", kSource, 1539);
      break;
  }
  for (int i = 0; i < 3; ++i) {
    if (!data.KeyOn(CEffectData::kScaleKeys, i)) continue;
    RunKeyAxis(data, CEffectData::kScaleKeys, i, &mScaleKeys[i], &mScale[i], s);
  }

  mColorSeq.Update(4, s);
  // The speed changes after this frame's drop was applied, so the first frame has none: gravity
  // 0.5 at speed 1 moves by 0, then -0.5, then -1.
  mVerticalSpeed -= data.Gravity() * s;

  if (data.DrawType() == 5) {
    ModelFrame(s);
    return;
  }
  if (data.AnimeOn() && mTexAnime.IsSet()) mTexAnime.Update(s);
  for (int axis = 0; axis < 2; ++axis) {
    if (!data.ScrollOn(axis)) continue;
    // The offset wraps at 255, so 250 plus 10 becomes 5.
    mScroll[axis] += data.ScrollSpeed(axis) * s;
    if (mScroll[axis] > 255.0f) mScroll[axis] -= 255.0f;
    // A speed above 255 a frame would outrun the one wrap: the offset is kept within a turn.
    if (mScroll[axis] > 255.0f) mScroll[axis] = std::fmod(mScroll[axis], 255.0f);
  }
}

// ---- the model of draw type 5 ----

bool CEffect::SetupModel() {
  const CEffectData data(mpData);
  const bool overridden = mOverrideOn != 0;
  // Model and texture are overridden independently: if just one of them is set, the other still
  // comes from the model manager.
  void* model = overridden && mpOverrideModel != nullptr ? mpOverrideModel : gEffectModelMgr.FindModel(data.ModelNo());
  uint32_t textureSize = 0;
  const void* textures = nullptr;
  if (overridden && mpOverrideTexture != nullptr) {
    textures = mpOverrideTexture;
    textureSize = mOverrideTextureSize;
  } else {
    textures = gEffectModelMgr.FindTexture(data.AltTexturePackage() ? data.AltModelNo() : data.ModelNo(), &textureSize);
  }
  // A package whose first word is 49 stands in for one that is not there.
  const bool placeholder = textures != nullptr && textureSize >= 4 && ReadU32LE(textures) == kPlaceholderPackage;
  // These tests come before the allocation, so a failure here has nothing to give back.
  if (model == nullptr || textures == nullptr || placeholder) return false;
  if (mpDraw == nullptr) {
    void* memory = MemAlloc(&mDrawFrame, sizeof(CDraw), -1);
    if (memory == nullptr) return false;
    mpDraw = new (memory) CDraw();
  }
  CDraw& draw = *mpDraw;
  if (!draw.SetModel(model, textures, textureSize)) {
    DropModel();
    return false;
  }
  draw.SetLightLock(1);
  if (data.ScrollOn(0) || data.ScrollOn(1)) draw.SetUvOffset(data.ScrollPart(), data.ScrollKey(), 0, 0);
  if (data.StxOn()) {
    // The second flag goes into bit 1 beside mStxBit: with both at 1 the argument is 3.
    draw.BeginStx(mStxBit | static_cast<uint32_t>(data.StxSecond()) * 2u);
    draw.SetUvPair(static_cast<float>(data.StxParam(0)), static_cast<float>(data.StxParam(1)));
  } else {
    draw.EndStx();
  }
  const int blend = ModelBlend(data);
  const int sequenceAlpha = static_cast<int>(Colour(0) >> 24);
  switch (data.ModelAlphaMode()) {
    case 0:
      break;
    case 1:
      draw.ResetAlpha();
      break;
    case 2:
      draw.SetAlpha(data.FixedAlpha(), blend);
      break;
    case 3:
      draw.SetPartAlpha(data.AlphaPart(), data.FixedAlpha(), blend);
      break;
    case 4:
      draw.SetAlpha(sequenceAlpha, blend);
      break;
    case 5:
      draw.SetPartAlpha(data.AlphaPart(), sequenceAlpha, blend);
      break;
    default:
      KernelAssert(false, "false", kSource, 2105);
      break;
  }
  if (data.FixedAmbient()) draw.SetFlatLight();
  // The override holds for one successful setup. The pointers stay, but a later setup ignores them
  // unless the flag is set again.
  mOverrideOn = 0;
  return true;
}

int CEffect::ModelBlend(const CEffectData& data) {
  const int mode = data.AlphaMode();
  // Only 2 and 3 are passed on as they are; every other mode is drawn with blend 1.
  return mode == 2 || mode == 3 ? mode : 1;
}

void CEffect::ModelFrame(float step) {
  if (mpDraw == nullptr) return;
  CDraw& draw = *mpDraw;
  const CEffectData data(mpData);
  if (!data.StxOn()) {
    draw.EndStx();
  } else if (mStxPending) {
    // The request is cleared as it is served, so the pair is set back to its starting values once
    // and the drift below can then add up over the frames.
    mStxPending = 0;
    draw.BeginStx(mStxBit | static_cast<uint32_t>(data.StxSecond()) * 2u);
    draw.SetUvPair(static_cast<float>(data.StxParam(0)), static_cast<float>(data.StxParam(1)));
  }
  if (data.Drift(0) > 0.0f || data.Drift(1) > 0.0f) draw.AddUvPair(data.Drift(0) * step, data.Drift(1) * step);
  // Lets the model's own time follow the effect's speed.
  draw.GetModel()->mTimeRate = step;
  if (data.ScrollOn(0) || data.ScrollOn(1)) {
    // The scaled step is turned into a whole number in each frame, and no fraction is carried over
    // to the next.
    draw.ScrollUv(data.ScrollPart(), data.ScrollKey(), Vu0FloatToInt(static_cast<float>(data.ScrollStep(0)) * step),
                   Vu0FloatToInt(static_cast<float>(data.ScrollStep(1)) * step));
  }
}

bool CEffect::SetOtLevelFrom(IDraw* other, int add) {
  const int type = CEffectData(mpData).DrawType();
  // False tells the caller that this draw type has no model whose level could be set. Type 5
  // answers true even while it has no model.
  if (type < 5) return false;
  if (type > 5) {
    KernelAssert(false, "false", kSource, 3497);
    return true;
  }
  if (mpDraw != nullptr) mpDraw->GetModel()->SetOtLevel(other->GetModel()->GetOtLevel() + add);
  return true;
}

void CEffect::DropModel() {
  if (mpDraw == nullptr) return;
  // The object was built by placement in the frame's memory, so it is released and destroyed by
  // hand before that memory is freed. Clearing the pointer makes further calls harmless, which the
  // failed setup, OnExit and the destructor rely on.
  mpDraw->Release();
  mpDraw->~CDraw();
  mpDraw = nullptr;
  MemFree(&mDrawFrame);
}
