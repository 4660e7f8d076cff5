/*
 * Runs a vitality gauge that follows a float owned by someone else, read through a pointer that
 * must stay valid while the gauge is in use. Move sets up the model on its first pass; after that
 * each pass lets MoveGauge advance the state, has PlaceJoints turn it into joint matrices, and
 * requests the draw. The gauge slides open, fills, tracks the vitality with a lagging damage bar
 * and a shake, and once the vitality reaches zero drains, closes and fades out. The kind given at
 * creation selects offsets, scale and colours.
 */
#include "game/ui/hud/CUIDCockpit01.h"

#include "game/ui/UIDCommon.h"
#include "high/work/CWorkPull.h"
#include "low/KernelAssert.h"

namespace {

constexpr char kSource[] = "game/CUIDCockpit01";
constexpr int kModelChunk = 2;
constexpr int kTextureChunk = 0;
constexpr int kFrontLevel = 0;
constexpr float kClosedWidth = 0.12f;
constexpr float kEmptyDrain = 100.0f;
constexpr uint32_t kBarLight = 0x0060c0;
constexpr uint32_t kBackLight = 0x000080;

enum : int {
  JOINT_LEFT = 0,
  JOINT_FRAME_A = 1,
  JOINT_FRAME_B = 2,
  JOINT_BAR = 3,
  JOINT_LAG = 4,
};

// Kinds: base offset, bar scale, position factor, and where the extra x of joints 0-2 and of the
// bar come from (0 none, 1 plus joint 1's base x, -1 minus it; the bar: 0 none, 1 joint 3's base
// x, 2 40 minus it).
struct SKind {
  float offsetX, offsetY;
  float barScale;
  float factor;
  int jointExtra;
  int barExtra;
};
// Indexed by mKind. The last two rows are the narrow gauges: bars at 0.43 of their length, x
// positions halved, and the frame shifted opposite ways by joint 1's base x.
constexpr SKind kKindTable[CUIDCockpit01::kKinds] = {
    {0.0f, 0.0f, 1.0f, 1.0f, 0, 0},  {0.0f, 0.0f, 1.0f, 1.0f, 0, 0},  {0.0f, 15.0f, 1.0f, 1.0f, 0, 0},
    {0.0f, 15.0f, 1.0f, 1.0f, 0, 0}, {0.0f, 0.0f, 0.43f, 0.5f, -1, 1}, {0.0f, 0.0f, 0.43f, 0.5f, 1, 2},
};
// Part colours of the twin bosses' gauges (0xBBGGRR).
constexpr uint32_t kTwinColours[2][2] = {{0x767696, 0x5656f6}, {0x767696, 0xfa5a6e}};

}  // namespace

// A kind outside the table becomes 0, so later lookups by mKind need no check.
CUIDCockpit01::CUIDCockpit01(SLoadOne* file, const float* vitality, float maximum, int kind)
    : mpFile(file), mpVitality(vitality), mMaximum(maximum), mKind(kind >= 0 && kind < kKinds ? kind : 0) {
  mPrevious = vitality != nullptr ? *vitality : 0.0f;
}

CUIDCockpit01* CUIDCockpit01::Create(SLoadOne* file, const float* vitality, float maximum, int kind) {
  CWorkPull pull;
  CUIDCockpit01* screen = pull.Start<CUIDCockpit01>(UID_WORK_LIST, file, vitality, maximum, kind);
  if (screen == nullptr) return nullptr;
  // MoveGauge dereferences the vitality pointer unchecked, so a null one is refused here. The work
  // has already been started by now, hence the kill request on failure.
  if (vitality == nullptr || !screen->mLayout.SetModel(file, kModelChunk, kTextureChunk, 255)) {
    KernelAssertMsg(false, "false", "Cockpit01でModelCreate関数に失敗( HPF )", kSource, __LINE__);
    KernelAssert(false, "false", kSource, 97);
    screen->RequestKill();
    return nullptr;
  }
  return screen;
}

void CUIDCockpit01::StartShake(int strength) {
  if (strength == 0) {
    mShakeTimer = 5.0f;
    mShakeAmp = 5;
  } else {
    mShakeTimer = 15.0f;
    mShakeAmp = 10;
  }
}

void CUIDCockpit01::Move() {
  UpdateSpeed();
  switch (mStep[0]) {
    case 0: {
      mLayout.SetFrontLevel(kFrontLevel);
      mLayout.mDraw.SetDrawBones(1);
      CModel* model = mLayout.GetModel();
      const FMATRIX* worlds = model->GetWorldMatrices();
      // The base positions must be taken before PlaceJoints first runs, since it overwrites these
      // same matrices.
      for (int j = 0; j < kBaseJoints && j < model->GetJointNum(); ++j) mBase[j] = MdlTranslation(worlds[j]);
      mOffset = FVECTOR{};
      mWidth = kClosedWidth;
      mFill = mLagFill = 0.0f;
      mShakeTimer = 0.0f;
      for (int part = 0; part <= 2; ++part) model->ShowPart(part);
      if (mKind == 1 || mKind == 2) {
        model->SetPartLightColor(2, kTwinColours[mKind - 1][0]);
        model->SetPartLightColor(3, kTwinColours[mKind - 1][1]);
      }
      mStep[0] = 1;
      mSubStep = 0;
      return;
    }
    case 1:
      MoveGauge();
      PlaceJoints();
      UidRequestHudDraw(this);
      return;
    default:
      KernelAssertMsg(false, "false", "CUIDCockpit01 mRno[0] Err", kSource, __LINE__);
      return;
  }
}

void CUIDCockpit01::MoveGauge() {
  const SKind& kind = kKindTable[mKind];
  // Starting again from the kind's offset each pass keeps the shake added below from piling up.
  mOffset = FVECTOR{kind.offsetX, kind.offsetY, 0.0f, 0.0f};
  switch (mSubStep) {
    case 0:
      // Opening takes about 45 passes, from 0.12 to 1 in steps of 0.02.
      mWidth += 0.02f;
      if (mWidth > 1.0f) {
        mWidth = 1.0f;
        mSubStep = 1;
        mCurrent = mPrevious = mLag.value = *mpVitality;
      }
      break;
    case 1:
      mFill += 0.02f;
      mLagFill = mFill;
      // The bar rises towards the vitality read when the opening ended. On arrival the live value
      // is read again and current, previous and lag are all set to it, so a change during the fill
      // shows as a jump and not as damage.
      if (Ratio(mCurrent) < mFill) {
        StartShake(0);
        mLag.state = 0;
        mCurrent = mPrevious = mLag.value = *mpVitality;
        mFill = mLagFill = Ratio(mCurrent);
        mSubStep = 2;
      }
      break;
    case 2: {
      mPrevious = mCurrent;
      mCurrent = *mpVitality;
      // Damage is the loss since the last pass: a drop from 300 to 240 gives 60 and the strong
      // shake, a drop of 20 the weak one. Healing comes out negative and shakes nothing.
      const float damage = mPrevious - mCurrent;
      // The main bar empties at once, while the lag value is left as it stood for the next step to
      // drain.
      if (mCurrent <= 0.0f) {
        mFill = 0.0f;
        mSubStep = 3;
        break;
      }
      if (damage > 0.0f) StartShake(damage >= 50.0f ? 1 : 0);
      mFill = Ratio(mCurrent);
      mLag.Update(mPrevious, mCurrent);
      mLagFill = Ratio(mLag.value);
      mOffset.y += UidShakeOffset(&mShakeTimer, mShakeAmp, mSpeed);
      break;
    }
    case 3:
      // A lag value of 250 goes to 150, then 50, and on the third pass is clamped to 0 and the
      // closing starts.
      mLag.value -= kEmptyDrain;
      if (mLag.value < 0.0f) {
        mLag.value = 0.0f;
        mSubStep = 4;
      }
      mLagFill = Ratio(mLag.value);
      break;
    case 4:
      mWidth -= 0.05f;
      if (mWidth < kClosedWidth) {
        mWidth = kClosedWidth;
        mSubStep = 5;
        mAlpha = 255;
      }
      break;
    case 5:
      // From 255 the fade reaches 7 after 31 passes and is clamped to 0 on the next. Step 6 has no
      // case, so the gauge then stays invisible.
      mAlpha = static_cast<int16_t>(mAlpha - 8);
      if (mAlpha <= 0) {
        mAlpha = 0;
        mSubStep = 6;
      }
      mLayout.SetPartsAlphaValue(mAlpha);
      break;
    default:
      break;
  }
}

void CUIDCockpit01::PlaceJoints() {
  const SKind& kind = kKindTable[mKind];
  CModel* model = mLayout.GetModel();
  // JOINT_LAG is the highest joint written below, so a model with fewer joints is left untouched.
  if (model->GetJointNum() <= JOINT_LAG) return;
  FMATRIX* worlds = model->GetWorldMatrices();
  const float jointExtra = static_cast<float>(kind.jointExtra) * mBase[JOINT_FRAME_A].x;
  float barExtra = 0.0f;
  if (kind.barExtra == 1) barExtra = mBase[JOINT_BAR].x;
  if (kind.barExtra == 2) barExtra = 40.0f - mBase[JOINT_BAR].x;
  const FVECTOR& o = mOffset;
  const auto place = [&](int joint, float x, const FVECTOR& base) {
    FMATRIX& m = worlds[joint];
    // The factor scales the whole x, offset and extra included, while y and z keep full size: an x
    // of 30 becomes 15 for kind 4.
    m.m[3][0] = x * kind.factor;
    m.m[3][1] = base.y + o.y;
    m.m[3][2] = base.z + o.z;
    m.m[3][3] = base.w + o.w;
  };
  place(JOINT_LEFT, mBase[JOINT_LEFT].x + o.x + jointExtra, mBase[JOINT_LEFT]);
  // The two frame joints slide out with the width, while the left joint stays put.
  for (int joint : {JOINT_FRAME_A, JOINT_FRAME_B}) place(joint, mBase[joint].x * mWidth + o.x + jointExtra, mBase[joint]);
  const auto bar = [&](int joint, float fill) {
    FMATRIX& m = worlds[joint];
    // The reset also clears the translation, so place must come after it. Half full in kind 4, the
    // x scale is 0.5 * 0.43 = 0.215.
    Vu0UnitMatrix(&m);
    m.m[0][0] = fill * kind.barScale;
    // Both bars use the base of JOINT_BAR, so they start at the same point and the lag shows as
    // the part sticking out beyond the main bar.
    place(joint, mBase[JOINT_BAR].x + o.x + barExtra, mBase[JOINT_BAR]);
  };
  bar(JOINT_BAR, mFill);
  bar(JOINT_LAG, mLagFill);
  model->SetPartLightColor(1, kBarLight);
  model->SetPartLightColor(0, kBackLight);
}
