// The door seal and its guardian.
#include "game/stage/passage/CStageSetSeal.h"

#include <cmath>
#include <cstring>

#include "game/core/CGameMediator.h"
#include "high/model/MdlFile.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"
#include "mw/MSE/MseGrm.h"

namespace {

// A seal fades in to block a door and fades out to open it, with an optional guardian that strikes
// when the main player comes near. Two state machines run side by side: mSealState drives the
// barrier's alpha, and mGuardianState the figure's appearance, strike and break-up. SealOn and
// SealOff set the states from outside; Move then advances the texture drift, the seal, the
// guardian or its break-up, and last the collision. RunSeal starts the guardian through
// mTriggered. mReleased records that the way is open, which stops collision updates and lets Stop
// work.
constexpr char SOURCE[] = "game/CStageSetSeal";
constexpr float kTwoPi = 6.2831853f;
constexpr int kSealAlpha = 64;
constexpr float kAlphaStep = 2.0f;
constexpr float kGreyStep = 12.0f;
constexpr int kGreyFull = 128;
constexpr float kGuardianReach = 250.0f;
constexpr float kAppearDelay = 75.0f;
constexpr float kRearm = 120.0f;
constexpr float kStrikeFrom = 50.0f;
constexpr float kStrikeTo = 60.0f;
constexpr int kStrikeFrames = 10;
constexpr uint32_t kStrikeMask = 0x40;
constexpr float kCrushAt = 45.0f;
constexpr float kCrushTime = 120.0f;
constexpr float kEndTime = 30.0f;
constexpr uint32_t kCrushTriangles = 0x20000000;
constexpr uint32_t kCrushOptions = 0x1008000;
constexpr uint8_t kBodyPushWeight = 13;
constexpr uint32_t kBodyMask = 0xF000;
constexpr uint16_t kBodyOffFlags = 0x1804;
constexpr uint32_t kSealColours[3] = {0x40100280, 0x40804030, 0x40800080};
constexpr uint32_t kGuardianColour0 = 0x40100260;

enum : int {
  SOUND_APPEAR = 5,
  SOUND_DISAPPEAR = 6,
  SOUND_CRUSH = 7,
};

bool Is(const char* word, const char* text) { return std::strcmp(word, text) == 0; }

SAttackStatus MakeSealAttack() {
  SAttackStatus s{};
  s.damage = 750.0f;
  s.critical = 10.0f;
  s.gauge2Damage = 60.0f;
  s.playerReaction = 255;
  s.gaugeValue = 10.0f;
  s.sparkDirection = 1;
  s.stylePoints = 200.0f;
  s.styleTime = 120.0f;
  s.hitStop = 5.0f;
  s.hitSound = 2;
  s.launchSpeed = 30.0f;
  s.hitYaw = 1;
  s.guardKind = 255;
  return s;
}

float Random300Plus60() { return static_cast<float>(gMtRandom.GetU32() % 300u + 60u); }

}  // namespace

const SAttackStatus kSealAttack = MakeSealAttack();

// ---- Parsing and creation ----
CStageSet* CStageSetSeal::Factory(const SStageSetPackages& packages, CStageSetScan* scan) {
  SSModelParam model;
  int guardian = -1;
  char key[SS_WORD_SIZE];
  while (scan->GetWord(key)) {
    if (Is(key, "#")) {
      SSealModels models;
      models.textures = packages.textures;
      models.texturesSize = packages.texturesSize;
      // The seal's model group is a signed byte: 128 and up name no model.
      const int group = static_cast<int8_t>(model.model);
      models.seal = packages.ModelItem(group, 0, &models.sealSize);
      // Without a bmodel key guardian stays -1 and the guardian pointers stay null, which Create
      // takes as a seal without one.
      if (guardian != -1) {
        models.guardian = packages.ModelItem(guardian, 0, &models.guardianSize);
        models.motion = packages.ModelItem(guardian, 1, &models.motionSize);
      }
      CStageSetSeal* seal = Create(models, model);
      KernelAssert(seal != nullptr, "false", SOURCE, __LINE__);
      return seal;
    }
    if (CStageSetSetup::ReadModelParam(&model, key, scan)) continue;
    if (Is(key, "bmodel")) {
      guardian = scan->GetInt();
      continue;
    }
    // An unknown key is reported and reading goes on with the next word. The block ends at "#",
    // and text that runs out before it gives no seal.
    KernelAssertMsg(false, "false", "syntax error.", SOURCE, __LINE__);
  }
  KernelAssert(false, "false", SOURCE, __LINE__);
  return nullptr;
}

CStageSetSeal::CStageSetSeal() {
  mOwner = 255;
  mKind = ACTOR_KIND_STAGE;
  mId = 0;
  mClass = 0;
  Vu0UnitMatrix(&mWorldMatrix);
}

CStageSetSeal::~CStageSetSeal() = default;

CStageSetSeal* CStageSetSeal::Create(const SSealModels& models, const SSModelParam& set) {
  if (models.textures == nullptr || models.seal == nullptr) return nullptr;
  const bool withGuardian = models.guardian != nullptr;
  // A guardian without its motion item is refused, while a missing guardian item just gives a
  // plain seal.
  if (withGuardian && models.motion == nullptr) return nullptr;
  int bones = 0;
  if (withGuardian) {
    bones = SStageSetPackages::BoneCount(models.guardian, models.guardianSize);
    if (bones < 0) return nullptr;
    KernelAssert(bones <= SEAL_BONE_MAX, "BoneNum <= SEAL_BONE_MAX", SOURCE, __LINE__);
  }
  CWorkPull pull;
  CStageSetSeal* seal = pull.Start<CStageSetSeal>(STAGE_SET_WORK_LIST);
  if (seal == nullptr) return nullptr;
  pull.UseBoneFrames(&seal->mBoneFrames);
  pull.AllocBones(seal->mpBones, bones);
  if (!pull.End()) return nullptr;

  if (!KernelAssert(seal->mSealDraw.SetModel(models.seal, models.textures, models.texturesSize), "false", SOURCE,
                    __LINE__)) {
    seal->RequestKill();
    return nullptr;
  }
  seal->mSealDraw.GetModel()->SetOtLvObj();
  if (withGuardian) {
    // Set before the model is tried, because OnExit looks at this flag to decide whether to
    // release the guardian's draw object.
    seal->mHasGuardian = 1;
    if (!KernelAssert(seal->mGuardianDraw.SetModel(models.guardian, models.textures, models.texturesSize), "false",
                      SOURCE, __LINE__)) {
      seal->RequestKill();
      return nullptr;
    }
    const SMotionBank bank{models.motion, models.motionSize};
    seal->mGuardianDraw.AttachMotion(&bank, seal->mpBones);
    seal->mGuardianDraw.SetAlpha(128, 2);
  }
  Vu0UnitMatrix(&seal->mWorldMatrix);
  // Rotation goes in before the position, so the seal turns about its own origin and not about the
  // room's.
  Vu0RotMatrix(&seal->mWorldMatrix, &seal->mWorldMatrix, &set.rot);
  Vu0TransMatrix(&seal->mWorldMatrix, &seal->mWorldMatrix, &set.pos);
  seal->mPos = FVECTOR{set.pos.x, set.pos.y, set.pos.z, 1.0f};
  seal->mScale = set.scale;
  seal->Setup();
  seal->Register();
  return seal;
}

void CStageSetSeal::Setup() {
  mAlpha = 0;
  mGrey = 0;
  mDriftTimer = mDriftPeriod = Random300Plus60();
  mDriftAngle = 0.0f;
  mTurnRate = 1.0f;
  mRepeat = 0;
  mDriftSpeed = 5.0f;
  if (mSealDraw.IsModelSet()) mSealDraw.SetPartUvOffset(0, 0, 0);
  mSealState = SEAL_OFF;
  mGuardianState = 0;
  mGuardianTimer = 0.0f;
  mTriggered = mCrushed = mStruck = 0;
  mRearm = 0.0f;
  mAppearDelay = 0.0f;
  mReleased = 0;
  mDisappearSounded = 0;
  mGuardianMode = 1;
  mKind = ACTOR_KIND_STAGE;
  mRateMask |= 0x10;
}

// ---- Closing and opening ----
void CStageSetSeal::SealOn(int fade, int sealType) {
  // A type outside 0 to 2 would index past kSealColours. It is reported and the former colours
  // stay, but the seal still closes.
  if (KernelAssert(sealType >= 0 && sealType <= 2, "false", SOURCE, __LINE__)) {
    mColourType = static_cast<uint8_t>(sealType);
    mSealDraw.SetPartsLightColor(kSealColours[sealType]);
    if (mHasGuardian) mGuardianDraw.SetPartsLightColor(sealType == 0 ? kGuardianColour0 : kSealColours[sealType]);
  }
  if (fade != 0) {
    // The fade starts from the present mAlpha, so a seal turned on again halfway through fading
    // out continues from there.
    mSealState = SEAL_APPEARING;
    PlaySound(SOUND_APPEAR);
  } else {
    mSealState = SEAL_CLOSED;
    mAlpha = kSealAlpha;
  }
  SetUpCollision();
  mReleased = 0;
}

void CStageSetSeal::SealOff(int fade) {
  if (fade != 0) {
    mSealState = SEAL_DISAPPEARING2;
    mGuardianState = 4;
    if (mHasGuardian) {
      mGuardianDraw.SetMotionIndex(0, 0, 0, nullptr);
      // State 4 counts this timer up to kCrushAt, so it has to start again from zero whatever the
      // guardian was doing.
      mGuardianTimer = 0.0f;
    }
  } else {
    mAlpha = 0;
    mSealState = SEAL_OPENED;
    mGuardianState = 6;
    mGrey = 0;
  }
  // The way opens at once, even while the seal is still fading out.
  mCollision.ReleaseAll();
  mReleased = 1;
}

void CStageSetSeal::SetUpCollision() {
  // Old volumes go first, because they were made from the same entry and shape buffers that are
  // cleared and filled again below.
  mCollision.ReleaseAll();
  mCollision.Init(mEntries, sizeof mEntries, mShapes, sizeof mShapes, 4, &kSealAttack, 1, this, nullptr);
  mCollision.mPushWeight = kBodyPushWeight;
  std::memset(mEntries, 0, sizeof mEntries);
  std::memset(mShapes, 0, sizeof mShapes);
  mEntries[0] = COLLISION_ENTRY_PUSH;
  uint8_t* box = mShapes;
  box[0] = COLLISION_KIND_BOX;
  // The box's z offset and z size scale together: at a z scale of 1.5 they are -75 and 75.
  WriteF32LE(box + 24, -50.0f * mScale.z);
  WriteF32LE(box + 40, 200.0f * mScale.x);
  WriteF32LE(box + 44, 180.0f * mScale.y);
  WriteF32LE(box + 48, 50.0f * mScale.z);
  if (mHasGuardian) {
    mEntries[4] = COLLISION_ENTRY_ATTACK;
    // Points the second entry at the second shape, the sphere; the first entry keeps shape 0 from
    // the memset.
    WriteU16LE(mEntries + 6, 1);
    uint8_t* sphere = mShapes + COLLISION_SHAPE_BYTES;
    sphere[0] = COLLISION_KIND_SPHERE;
    WriteF32LE(sphere + 28, 1.0f);
    WriteF32LE(sphere + 32, 200.0f);
  }
  mCollision.SetAttackStatus(0);
  mCollision.NewAttackNo();
  mMatrices[0] = &mWorldMatrix;
  CCollision* body = mCollision.SetCollision(0, -1, mMatrices, 1);
  if (body != nullptr) {
    body->mPushWeight = kBodyPushWeight;
    body->mHitMask = kBodyMask;
    body->mIgnoreBits = kBodyOffFlags;
    body->mAttribute = static_cast<uint32_t>(kBodyOffFlags) << 16;
  }
  mCollisionSet = 1;
}

void CStageSetSeal::Start(int value) {
  if (value == 1) mGuardianMode = 0;
  if (value == 2) mGuardianMode = 1;
}

void CStageSetSeal::Stop(int) {
  // A seal that has not been opened ignores Stop, so it cannot vanish while it still blocks the
  // door.
  if (mReleased == 0) return;
  mActive = 0;
  mCrush.Release();
}

// ---- The frame ----
void CStageSetSeal::PlaySound(int number) { gMseGrm.PlaySe3d(0, number, mPos, 0, 0, 0); }

void CStageSetSeal::Move() {
  UpdateSpeed();
  if (mActive == 0) return;
  // The wait between strikes runs only while no appearance is under way.
  if (mTriggered == 0) mRearm -= mSpeed;
  // Runs first because RunSeal and RunGuardian use this frame's mScrollU and mScrollV.
  Drift();
  RunSeal();
  if (mHasGuardian) {
    if (mCrushed != 0) {
      RunCrush();
    } else {
      RunGuardian();
    }
  }
  if (mReleased == 0 && mCollisionSet != 0) mCollision.Update(0, mSpeed);
  CWorkTrans::RequestDraw(this);
}

void CStageSetSeal::Drift() {
  mDriftTimer -= mSpeed;
  if (mDriftTimer < 0.0f) {
    const float proposal = (gMtRandom.GetU32() & 1u) != 0 ? 1.0f : -1.0f;
    const bool same = proposal > 0.0f ? mTurnRate > 0.0f : mTurnRate < 0.0f;
    // A draw equal to the present direction counts as a repeat and is turned round: from 1, a draw
    // of 1 gives -1, and a draw of -1 gives -1 as well.
    mRepeat = same ? static_cast<uint8_t>(mRepeat + 1) : 0;
    mTurnRate = mRepeat > 0 ? -proposal : proposal;
    if (gMtRandom.GetU32() % 10u == 0) {
      mDriftSpeed = 15.0f;
    } else {
      mDriftSpeed += (gMtRandom.GetU32() & 1u) != 0 ? 2.0f * mSpeed : -2.0f * mSpeed;
      if (mDriftSpeed >= 15.0f) mDriftSpeed = 15.0f;
      if (mDriftSpeed < 5.0f) mDriftSpeed = 5.0f;
    }
    mDriftTimer = mDriftPeriod = Random300Plus60();
  }
  mDriftAngle += mTurnRate * mSpeed;
  if (mDriftAngle >= 180.0f) mDriftAngle -= 360.0f;
  if (mDriftAngle < -180.0f) mDriftAngle += 360.0f;
  const float radians = mDriftAngle * (kTwoPi / 360.0f);
  // The cast drops the fraction: speed 5 at 60 degrees gives 2.5 and 4.33, so the scroll is 2 and
  // 4.
  mScrollU = static_cast<int32_t>(mDriftSpeed * std::cos(radians));
  mScrollV = static_cast<int32_t>(mDriftSpeed * std::sin(radians));
}

void CStageSetSeal::RunSeal() {
  switch (mSealState) {
    case SEAL_OFF:
    case SEAL_OPENED:
    case 5:
    case 7:
      break;
    case SEAL_CLOSED:
      // The guardian comes out only from a fully closed seal, when it is allowed, not already out,
      // and its wait has run below zero. Setup leaves mRearm at 0, so no wait precedes the first
      // appearance.
      if (mHasGuardian && mTriggered == 0 && mGuardianMode == 1 && mRearm < 0.0f) {
        const CGameMediator* mediator = GetGameMediator();
        const CPlayer* player = mediator != nullptr ? mediator->mpPlayer[PL_MAIN] : nullptr;
        if (player != nullptr && Vu0Distance(&player->mPos, &mPos) < kGuardianReach) {
          mGuardianDraw.SetMotionIndex(0, 0, 0, nullptr);
          mGuardianState = 0;
          mGrey = 0;
          mGuardianTimer = 0.0f;
          mAppearDelay = kAppearDelay;
          mStruck = 0;
          mTriggered = 1;
        }
      }
      break;
    case SEAL_APPEARING: {
      const int alpha = mAlpha + static_cast<int>(kAlphaStep * mSpeed);
      mAlpha = static_cast<uint8_t>(alpha > kSealAlpha ? kSealAlpha : alpha);
      if (mAlpha > kSealAlpha - 1) mSealState = SEAL_CLOSED;
      break;
    }
    case SEAL_DISAPPEARING:
    case SEAL_DISAPPEARING2: {
      if (mDisappearSounded == 0) {
        PlaySound(SOUND_DISAPPEAR);
        mDisappearSounded = 1;
      }
      // Worked out as int because the byte could not hold a negative: from 1, a step of 2 gives
      // -1, which becomes 0 and not 255.
      const int alpha = mAlpha - static_cast<int>(kAlphaStep * mSpeed);
      mAlpha = static_cast<uint8_t>(alpha < 0 ? 0 : alpha);
      if (mAlpha == 0) mSealState = SEAL_OPENED;
      break;
    }
    default:
      KernelAssert(false, "false", SOURCE, __LINE__);
      return;
  }
  // The range test relies on the enum order: closed, appearing and both disappearing states are 1
  // to 4.
  if (mSealState >= SEAL_CLOSED && mSealState <= SEAL_DISAPPEARING2 && mSealDraw.IsModelSet()) {
    mSealDraw.SetAlpha(mAlpha, 2);
    mSealDraw.GetModel()->mTimeRate = mSpeed;
    mSealDraw.ScrollPartUv(0, static_cast<int>(mScrollU * mSpeed), static_cast<int>(mScrollV * mSpeed));
  }
}

// State 0 waits out the delay, 2 brightens, 1 strikes, and 3 darkens and returns to 0. SealOff
// with fade enters at 4, which waits for the break-up; 5 darkens the figure when the break-up
// cannot start, 6 waits and 7 is the end. SealOff without fade goes straight to 6.
void CStageSetSeal::RunGuardian() {
  const int greyStep = static_cast<int>(kGreyStep * mSpeed);
  switch (mGuardianState) {
    case 0:
      if (mTriggered != 0) {
        mAppearDelay -= mSpeed;
        if (mAppearDelay < 0.0f) {
          PlaySound(SOUND_APPEAR);
          mGuardianState = 2;
        }
      }
      break;
    case 2:
    case 1:
      if (mGuardianState == 2) {
        const int grey = mGrey + greyStep;
        mGrey = static_cast<uint8_t>(grey > kGreyFull ? kGreyFull : grey);
        // At speed 1 this takes eleven frames, as ten steps of 12 reach 120 and the next is cut to
        // 128. Once full, the code runs on into state 1 in the same call.
        if (mGrey < kGreyFull) break;
        mGuardianState = 1;
      }
      mGuardianTimer += mSpeed;
      // mStruck keeps the strike to one per appearance, since the timer can stay in this window
      // for several frames.
      if (mGuardianTimer > kStrikeFrom && mGuardianTimer <= kStrikeTo && mStruck == 0) {
        mCollision.NewAttackNo();
        CCollision* strike = mCollision.SetCollision(1, kStrikeFrames, mMatrices, 1);
        if (strike != nullptr) strike->mHitMask = kStrikeMask;
        mStruck = 1;
      }
      if (mGuardianTimer > kStrikeTo) mGuardianState = 3;
      break;
    case 3: {
      const int grey = mGrey - greyStep;
      mGrey = static_cast<uint8_t>(grey < 0 ? 0 : grey);
      if (mGrey == 0) {
        mGuardianState = 0;
        mRearm = kRearm;
        mTriggered = 0;
      }
      break;
    }
    case 4:
      mGuardianTimer += mSpeed;
      if (mCrushed == 0) {
        const int grey = mGrey + greyStep;
        mGrey = static_cast<uint8_t>(grey > kGreyFull ? kGreyFull : grey);
      }
      if (mGuardianTimer > kCrushAt) {
        mCrushed = 1;
        mGrey = kGreyFull;
        // The timer changes direction: it counted up past 45 and now counts down from 120 in
        // RunCrush.
        mGuardianTimer = kCrushTime;
        PlaySound(SOUND_CRUSH);
        if (!mCrush.SetupStart(mGuardianDraw.GetModel(), 0, 0, kCrushTriangles, kCrushOptions)) {
          // If the break-up cannot be set up, clearing mCrushed keeps Move in RunGuardian, where
          // state 5 fades the figure away.
          mGuardianState = 5;
          mCrushed = 0;
        }
      }
      break;
    case 5: {
      const int grey = mGrey - greyStep;
      mGrey = static_cast<uint8_t>(grey < 0 ? 0 : grey);
      if (mGrey == 0) {
        mGuardianState = 6;
        mGuardianTimer = kEndTime;
      }
      break;
    }
    case 6:
      mGuardianTimer -= mSpeed;
      if (mGuardianTimer < 0.0f) {
        mCrush.Release();
        mGuardianState = 7;
      }
      break;
    case 7:
      break;
    default:
      KernelAssert(false, "false", SOURCE, __LINE__);
      return;
  }
  // mCrushed is tested again because state 4 may have set it a few lines up.
  if (mGuardianState >= 1 && mGuardianState <= 4 && mCrushed == 0) {
    const int played = mGuardianDraw.AdvanceMotion(mSpeed);
    if (played == 4 || played == 0) {
      mGuardianState = 0;
      mRearm = kRearm;
      mTriggered = 0;
    }
  }
  if (mGuardianState >= 1 && mGuardianState <= 5) {
    // Multiplying by 0x10101 copies the grey into three bytes: 0x30 gives 0x303030, and with the
    // top byte 0x40303030.
    if (mGrey < kGreyFull) mGuardianDraw.SetPartsColor(0x40000000u | mGrey * 0x10101u);
    mGuardianDraw.GetModel()->mTimeRate = mSpeed;
    mGuardianDraw.ScrollPartUv(0, static_cast<int>(2 * mScrollU * mSpeed), static_cast<int>(2 * mScrollV * mSpeed));
  }
}

void CStageSetSeal::RunCrush() {
  mGuardianTimer -= mSpeed;
  if (mGuardianTimer > 0.0f) {
    mCrush.Update();
    return;
  }
  mGuardianState = 6;
  mCrushed = 0;
  // State 6 in RunGuardian counts this 30 down and then releases the break-up.
  mGuardianTimer = kEndTime;
}

void CStageSetSeal::Draw() {
  if (mSealState != SEAL_OFF && mSealState != SEAL_OPENED && mSealState != 7) mSealDraw.Draw(&mWorldMatrix);
  if (mHasGuardian && mGuardianState != 0 && mGuardianState != 6 && mGuardianState != 7) {
    // The bones are posed from the seal's matrix before drawing, so the guardian stands where the
    // seal does.
    mGuardianDraw.CalcMatrix(&mWorldMatrix);
    mGuardianDraw.Draw(&mWorldMatrix);
  }
}

void CStageSetSeal::OnExit() {
  mCollision.ReleaseAll();
  mSealDraw.Release();
  if (mHasGuardian) {
    mGuardianDraw.Release();
    mCrush.Release();
  }
  // The guardian's bones are taken before the models are set, so a seal whose model failed holds
  // them without a guardian.
  mBoneFrames.Release();
}
