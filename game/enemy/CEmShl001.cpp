// The archer's three fanned arrows: draw, aim, hold, release.
#include "game/enemy/CEmShl001.h"

#include "game/world/CCharTblMgr.h"
#include "high/model/CModel.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "game/CEmShl001";
constexpr float kDegToRad = VU0_PI / 180.0f;

}  // namespace

// Only records what the fan needs; Setup assigns the models later, called from Move.
CEmShl01* CEmShl01::Create(CActor* owner, const SEmArrowModel& model, CCharTblMgr* bowTable, int jointA, int jointB,
                           uint8_t flip, uint8_t red) {
  CEmShl01* shell = CWork::Create<CEmShl01>(EM_ARROW_WORK_LIST, -1);
  if (shell == nullptr) return nullptr;
  shell->mOwnerActor = owner;
  shell->mModel = model;
  shell->mpBowTable = bowTable;
  shell->mJointA = jointA;
  shell->mJointB = jointB;
  shell->mFlip = flip;
  shell->mRed = red;
  shell->mOwner = 255;
  shell->mKind = ACTOR_KIND_ENEMY;
  shell->mId = 0;
  shell->mClass = 0;
  return shell;
}

void CEmShl01::OnExit() {
  for (CDraw& draw : mDraw) draw.Release();
}

void CEmShl01::Draw() {
  for (CDraw& draw : mDraw) {
    draw.Draw(&mArrowMatrix[&draw - mDraw]);
    // Once the fan has closed only the first arrow shows.
    if (mFanVisible == 0) break;
  }
}

void CEmShl01::Setup() {
  mLengthStep = EM_TRIPLE_LENGTH_STEP;
  mLengthTarget = EM_TRIPLE_LENGTH_MAX;
  // The length starts at 0 and the draw phase adds 140 / 5 = 28 a frame, so it is full after five
  // frames: 28, 56, 84, 112, 140.
  mScale = FVECTOR{1.0f, 1.0f, 0.0f, 1.0f};
  for (CDraw& draw : mDraw) {
    if (!draw.SetModel(mModel.model, mModel.textures, mModel.texturesSize)) {
      RequestKill();
      return;
    }
  }
  mFanAngle = EM_TRIPLE_FAN_ANGLE;
  mFanVisible = 1;
  KernelAssert(EM_ARROW_RED_FADE_FRAMES > 0.0f, "Em013RedArrowFadeFrame > 0.0f", kSource, 228);
  if (mRed == 1) {
    for (CDraw& draw : mDraw) draw.GetModel()->StartColorFadeIn(EM_ARROW_RED, 1.0f / EM_ARROW_RED_FADE_FRAMES);
  }
  mStep[0] = 1;
}

// The archer and the bow table are tested ahead of every step, so RunPhase can use both without
// checks of its own.
void CEmShl01::Move() {
  mOwnerActor.DropGone();
  if (Owner() == nullptr || mpBowTable == nullptr || mpBowTable->GetTrigger(0, 0) != 1) {
    RequestKill();
    return;
  }
  switch (mStep[0]) {
    case 0: Setup(); break;
    case 1: RunPhase(); break;
    case 2: KillSelf(); break;
    default: KernelAssert(false, "false", kSource, 183); break;
  }
}

// Only ever shortens: 140 goes through 135, 130, 125 and 120 to 115, while an arrow caught at 70
// in mid-spring stays at 70.
void CEmShl01::ShrinkToHold() {
  if (mScale.z > EM_TRIPLE_HOLD_LENGTH) {
    mScale.z -= EM_TRIPLE_HOLD_SHRINK;
    if (mScale.z < EM_TRIPLE_HOLD_LENGTH) mScale.z = EM_TRIPLE_HOLD_LENGTH;
  }
}

void CEmShl01::RunPhase() {
  float& length = mScale.z;
  // A phase that hands over runs the next one in the same frame.
  for (bool again = true; again;) {
    again = false;
    // Read afresh on each pass, since draw and aim clear the trigger when they hand over.
    const uint8_t t = mpBowTable->GetTrigger(0, 1);
    switch (mStep[1]) {
      case EM_TRIPLE_DRAW:
        if (t == 3) {
          mpBowTable->ClearTrigger(0, 1);
          mStep[1] = EM_TRIPLE_AIM;
          again = true;
          break;
        }
        length += mLengthStep;
        if (length > EM_TRIPLE_LENGTH_MAX) length = EM_TRIPLE_LENGTH_MAX;
        UpdateMatrices();
        break;
      case EM_TRIPLE_AIM:
        if (t == 4) {
          mpBowTable->ClearTrigger(0, 1);
          mStep[1] = EM_TRIPLE_HOLD;
          mSpringStep = 0;
          again = true;
          break;
        }
        // The length swings between 70 and a target that drops by 5 a swing until it is 115.
        // Entered at 140, the arrow shrinks by 10 a frame and reaches 70 after seven frames, and
        // the target becomes 135; it then grows by 30 to 100 and 130, and the next step, 160, is
        // cut to 135.
        if (mSpringStep == 0) {
          length -= EM_TRIPLE_SPRING_SHRINK;
          if (length <= EM_TRIPLE_SPRING_MIN) {
            length = EM_TRIPLE_SPRING_MIN;
            if (mLengthTarget > EM_TRIPLE_HOLD_LENGTH) {
              mLengthTarget -= EM_TRIPLE_TARGET_STEP;
              if (mLengthTarget < EM_TRIPLE_HOLD_LENGTH) mLengthTarget = EM_TRIPLE_HOLD_LENGTH;
            }
            mSpringStep = 1;
          }
        } else if (mSpringStep == 1) {
          length += EM_TRIPLE_SPRING_GROW;
          if (mLengthTarget <= length) {
            length = mLengthTarget;
            mSpringStep = 0;
          }
        } else {
          KernelAssert(false, "false", kSource, 597);
        }
        break;
      case EM_TRIPLE_HOLD:
        ShrinkToHold();
        if (t == 5) {
          mStep[1] = EM_TRIPLE_RELEASE;
          again = true;
        }
        break;
      case EM_TRIPLE_RELEASE:
        ShrinkToHold();
        if (t == 2) {
          if (length > EM_TRIPLE_HOLD_LENGTH) KernelAssert(false, "false", kSource, 681);
          for (int i = 0; i < EM_TRIPLE_ARROWS; ++i) {
            // The matrices still date from the last UpdateMatrices call. A red fan passes mode 2,
            // red at once, so the new arrows do not repeat the fade, and all three are made even
            // when the closed fan shows one.
            CEmShl000::CreateAimed(Owner(), mModel, mpBowTable, mJointA, mJointB, static_cast<uint8_t>(i + 1),
                                   &mArrowMatrix[i], length, mRed == 1 ? 2 : 0);
          }
          // The next Move ends the shell. Returning here skips the draw request, so the fan is not
          // drawn beside the arrows it has just launched.
          mStep[0] = 2;
          return;
        }
        if (mFanAngle > 0.0f) {
          // 30 / 40 = 0.75 degrees a frame closes the fan in 40 frames.
          mFanAngle -= EM_TRIPLE_FAN_CLOSE;
          // Closed once it reaches 0: the outer arrows go.
          if (mFanAngle <= 0.0f) {
            mFanAngle = 0.0f;
            mFanVisible = 0;
          }
        }
        break;
      default: KernelAssert(false, "false", kSource, 281); break;
    }
  }
  if (mRed == 1) {
    for (CDraw& draw : mDraw) draw.GetModel()->UpdateColorFade();
  }
  CWorkTrans::RequestDraw(this);
}

void CEmShl01::PostMove() {
  if (mStep[1] > EM_TRIPLE_RELEASE) {
    KernelAssert(false, "false", kSource, 449);
    return;
  }
  CActor* owner = Owner();
  IEmArrowOwner* face = dynamic_cast<IEmArrowOwner*>(owner);
  const FMATRIX* hand = face != nullptr ? face->GetArrowJoint(mJointB) : nullptr;
  // Without the archer or the joint the last directions and positions stand, and UpdateMatrices
  // still applies the current length.
  if (owner != nullptr && hand != nullptr) {
    const float side = mFlip == 1 ? -1.0f : 1.0f;
    for (int i = 0; i < EM_TRIPLE_ARROWS; ++i) {
      FMATRIX frame = *hand;
      if (i != 1) {
        FMATRIX turn;
        Vu0UnitMatrix(&turn);
        // Arrow 0 turns by plus the fan angle and arrow 2 by minus it. At angle 0 all three
        // coincide, so one model is then enough to show them.
        Vu0RotMatrixY(&turn, &turn, (i == 0 ? mFanAngle : -mFanAngle) * kDegToRad);
        Vu0MulMatrix(&frame, hand, &turn);
      }
      // The tip lies one arrow length from the hand along the frame's x axis; mFlip reverses this
      // offset and the direction together.
      const FVECTOR along{side * mScale.z, 0.0f, 0.0f, 1.0f};
      Vu0ApplyMatrix(&mArrowPos[i], &frame, &along);
      mDir[i] = FVECTOR{side * frame[0][0], side * frame[0][1], side * frame[0][2], side * frame[0][3]};
    }
  }
  UpdateMatrices();
}

void CEmShl01::UpdateMatrices() {
  for (int i = 0; i < EM_TRIPLE_ARROWS; ++i) {
    FVECTOR direction = mDir[i];
    FVECTOR up{0.0f, 1.0f, 0.0f, 1.0f};
    FMATRIX& m = mArrowMatrix[i];
    Vu0UnitMatrix(&m);
    Vu0AxisMatrixZY(&m, &direction, &up);
    Vu0ScaleMatrix(&m, &m, &mScale);
    // Written last so that the scale cannot alter the position. Row 2 now holds the direction and
    // row 3 the tip, the layout CreateAimed reads.
    m[3][0] = mArrowPos[i].x;
    m[3][1] = mArrowPos[i].y;
    m[3][2] = mArrowPos[i].z;
    m[3][3] = 1.0f;
  }
}
