// The light station: its block, lighting by blows, the lit time by difficulty, the shakes and
// the centre station.
#include "game/stage/arena/CStageSetVurazed.h"

#include <algorithm>
#include <cstring>

#include "game/core/CGameMediator.h"
#include "game/core/CDifficult.h"
#include "game/core/CGameW.h"
#include "game/enemy/em031/CEm031.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "game/stage/StageSetRead.h"
#include "game/world/SAttackStatus.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

// Runs light stations that blows switch on and off. Stations below VURAZED_CENTRE are struck,
// count down and shake; the centre has no volume and lights up by itself once all the others are
// lit while a boss is attached. The stations share no state but look each other up with
// IsPillarLit: all lit together stops the countdown, and the centre going dark puts the rest out.
// Damage changes a station between frames, and Move then does the countdown, shake, matrix, motion
// and volume, in that order.
constexpr char SOURCE[] = "game/CStageSetVurazed";
constexpr uint32_t kRateBits = 0x40;
constexpr int kRoomBank = 8;
constexpr int kSoundSet = 41;
constexpr int kValueEffect = 3;
constexpr int kHitEffect = 28;
constexpr int kLightEffect = 29;
constexpr int kHitSound = 97;
constexpr int kLitSound = 98;
constexpr int kDarkSound = 99;
constexpr int kTimeUpSound = 119;
constexpr int kMotionDark = 1;
constexpr int kMotionLit = 2;
constexpr uint8_t kPushGroup = 13;
constexpr float kLevelThreshold[VURAZED_LEVELS - 1] = {300.0f, 470.0f, 700.0f, 879.0f};
// Indexed by level like the hits below, so a higher level means less time and more blows.
// Difficulty 500 passes 300 and 470 but not 700, giving level 2: 600 frames and 5 hits.
constexpr float kLitTime[VURAZED_LEVELS] = {720.0f, 660.0f, 600.0f, 540.0f, 480.0f};
constexpr int kHitsToLight[VURAZED_LEVELS] = {1, 3, 5, 6, 7};
// The steady shake by the lit time left: up to each limit, that amplitude.
constexpr float kShakeLimit[5] = {60.0f, 120.0f, 180.0f, 240.0f, 300.0f};
constexpr float kShakeAmplitude[5] = {18.0f, 12.0f, 9.0f, 6.0f, 3.0f};
constexpr float kFlipFramesX = 2.0f;
constexpr float kFlipFramesY = 1.0f;
constexpr float kHitShake = 18.0f;
constexpr float kHitShakeDecay = 2.0f;
constexpr float kHitShakePeriod = 3.0f;
constexpr float kDrainLit = 1.0f;
constexpr float kDrainDark = 0.9f;

bool Is(const char* word, const char* text) { return std::strcmp(word, text) == 0; }

// Gives 0 when any link of the chain is missing, which leads to level 0: the longest time and a
// single hit.
float DifficultyValue() {
  CGameMediator* m = GetGameMediator();
  if (m == nullptr || m->mpGameW == nullptr || m->mpGameW->mpDifficult == nullptr) return 0.0f;
  return m->mpGameW->mpDifficult->Get();
}

CPlayer* MainPlayer() {
  CGameMediator* m = GetGameMediator();
  return m != nullptr ? m->mpPlayer[PL_MAIN] : nullptr;
}

int ClampLevel(int level) { return std::clamp(level, 0, VURAZED_LEVELS - 1); }

}  // namespace

// ---- Shakes ----

void SVurazedShake::Start(uint8_t newMode, float amp, float decayPerStep, float periodFrames) {
  mode = newMode;
  amplitude = amp;
  decay = decayPerStep;
  period = periodFrames;
  periodTimer = periodFrames;
  flipTimer = 0.0f;
  negative = 0;
}

// Returns the offset for this frame and prepares the next.
float SVurazedShake::Step(float step, float flipFrames) {
  if (mode == VURAZED_SHAKE_OFF || amplitude == 0.0f) return 0.0f;
  const float offset = negative != 0 ? -amplitude : amplitude;
  flipTimer -= step;
  if (flipTimer <= 0.0f) {
    negative ^= 1;
    // Scaled by the step that is also taken off, so at a steady speed the side changes after a
    // fixed number of calls, whether the game runs fast or slow.
    flipTimer = flipFrames * step;
    if (mode == VURAZED_SHAKE_DECAY) {
      // The period is counted at flips only. With a flip on each call, period 3, decay 2 and speed
      // 1, an amplitude of 18 falls to 16 after three calls and reaches 0 after 27.
      periodTimer -= step;
      if (periodTimer <= 0.0f) {
        periodTimer = period;
        amplitude = std::max(0.0f, amplitude - decay * step);
      }
    }
  }
  return offset;
}

// ---- Tables ----

int CStageSetVurazed::LevelFor(float difficulty) {
  int level = 0;
  while (level < VURAZED_LEVELS - 1 && difficulty >= kLevelThreshold[level]) ++level;
  return level;
}

float CStageSetVurazed::LitTimeOf(int level) { return kLitTime[ClampLevel(level)]; }

int CStageSetVurazed::HitsToLightOf(int level) { return kHitsToLight[ClampLevel(level)]; }

// A station that does not exist counts as dark, so the set of all lit stations cannot be complete
// without it.
bool CStageSetVurazed::IsPillarLit(int n) {
  const auto* pillar = dynamic_cast<const CStageSetVurazed*>(SearchStageSet(n, SSTYPE_VURAZED));
  return pillar != nullptr && pillar->mLit != 0;
}

// ---- Parsing and creation ----

CStageSet* CStageSetVurazed::Factory(const SStageSetPackages& packages, CStageSetScan* scan) {
  SSVurazedParam param;
  SSHitShape unusedShape;
  SSHitAttr unusedAttr;
  const bool read = StageSetReadBlock(scan, SOURCE, [&](const char* key) {
    if (CStageSetSetup::ReadModelParam(&param.model, key, scan) ||
        CStageSetSetup::ReadHitShape(&unusedShape, key, scan) || CStageSetSetup::ReadHitAttr(&unusedAttr, key, scan)) {
      return true;
    }
    if (Is(key, "model2")) {
      param.model2 = scan->GetInt();
    } else if (Is(key, "type")) {
      param.type = scan->GetInt();
    } else if (Is(key, "lightflg")) {
      param.lightFlag = scan->GetInt();
    } else {
      return false;
    }
    return true;
  });
  if (!read) return nullptr;
  // A type beyond the seven stations has no models, no light and no place in the boss's table.
  if (!KernelAssertMsg(param.type >= 0 && param.type <= VURAZED_CENTRE, "false", "type error.", SOURCE, __LINE__)) {
    return nullptr;
  }
  CStageSetVurazed* set = Create(packages, param);
  KernelAssert(set != nullptr, "false", SOURCE, __LINE__);
  return set;
}

CStageSetVurazed::CStageSetVurazed() {
  mType = SSTYPE_VURAZED;
  mOwner = 255;
  mKind = ACTOR_KIND_STAGE;
  mId = 0;
  mClass = 0;
  Vu0UnitMatrix(&mWorldMatrix);
  Vu0UnitMatrix(&mLockOnMatrix);
  mLockOn.Init();
}

CStageSetVurazed::~CStageSetVurazed() = default;

CStageSetVurazed* CStageSetVurazed::Create(const SStageSetPackages& packages, const SSVurazedParam& param) {
  if (packages.textures == nullptr || packages.models == nullptr) return nullptr;
  // Repeats the check in Factory for callers that come straight here.
  if (param.type < 0 || param.type > VURAZED_CENTRE) return nullptr;
  // The outer stations need two models and a motion, while the centre makes do with one still
  // model and no bones.
  const bool moving = param.type < VURAZED_CENTRE;
  uint32_t size[3] = {};
  uint8_t* model0 = packages.ModelItem(param.model.model == 255 ? -1 : param.model.model, 0, &size[0]);
  if (!KernelAssert(model0 != nullptr, moving ? "pMod0 != NULL" : "pMod != NULL", SOURCE, __LINE__)) return nullptr;
  uint8_t* model1 = nullptr;
  uint8_t* motion = nullptr;
  if (moving) {
    model1 = packages.ModelItem(param.model2, 0, &size[1]);
    motion = packages.ModelItem(param.model.model, 1, &size[2]);
    if (!KernelAssert(model1 != nullptr, "pMod1 != NULL", SOURCE, __LINE__) ||
        !KernelAssert(motion != nullptr, "pMot != NULL", SOURCE, __LINE__)) {
      return nullptr;
    }
  }
  const int bones0 = SStageSetPackages::BoneCount(model0, size[0]);
  const char* const boneCheck = moving ? "pMod0->JntNum <= SSS_BONE_NUM" : "pMod->JntNum <= SSS_BONE_NUM";
  // A negative bone count is refused as well as one too large for SSS_BONE_NUM.
  if (bones0 < 0 || !KernelAssert(bones0 <= SSS_BONE_NUM, boneCheck, SOURCE, __LINE__)) {
    return nullptr;
  }
  if (moving) {
    const int bones1 = SStageSetPackages::BoneCount(model1, size[1]);
    if (bones1 < 0 || !KernelAssert(bones1 <= SSS_BONE_NUM, "pMod1->JntNum <= SSS_BONE_NUM", SOURCE, __LINE__)) {
      return nullptr;
    }
  }
  CStageSetVurazed* set = StageSetPullWithBones(&CStageSetVurazed::mBoneFrames, &CStageSetVurazed::mpBones, moving ? bones0 : 0);
  if (set == nullptr) return nullptr;
  set->mBoneNum = moving ? bones0 : 0;
  set->mPillarType = static_cast<uint8_t>(param.type);
  set->mLit = param.lightFlag != 0 ? 1 : 0;
  SSModelParam place = param.model;
  // The matrix ignores the scale from the block, while the look applied below still gets the
  // unchanged parameters.
  place.scale = FVECTOR{1.0f, 1.0f, 1.0f, 1.0f};
  place.MakeMatrix(&set->mWorldMatrix);
  set->mYaw = param.model.rot.y;
  set->mPos = param.model.pos;

  const bool made =
      moving ? StageSetAttachAnimated(set, &set->mDrawFrame[0], &set->mpDraw[0], model0, size[0], motion, size[2],
                                      set->mpBones, packages, SOURCE) &&
                   StageSetAttachModel(set, &set->mDrawFrame[1], &set->mpDraw[1], model1, size[1], packages)
             : StageSetAttachModel(set, &set->mDrawFrame[0], &set->mpDraw[0], model0, size[0], packages);
  if (!KernelAssert(made, "false", SOURCE, __LINE__)) return nullptr;
  for (CDrawBase* draw : set->mpDraw) {
    if (draw == nullptr) continue;
    StageSetApplyLook(draw, param.model);
    draw->LookUpLights();
  }
  if (moving) {
    SSHitShape sphere;
    sphere.shape = SS_HIT_SPHERE;
    const float values[4] = {0.0f, 0.0f, 10.0f, 130.0f};
    std::memcpy(sphere.value, values, sizeof values);
    CStageSetSetup::MakeHitShape(set->mShape, &sphere);
    set->mEntry[0] = COLLISION_ENTRY_DEFENCE;
    // The volume refers to the world matrix itself, so it follows the matrix that Move rebuilds,
    // shake included.
    set->mMatrices[0] = &set->mWorldMatrix;
    set->mCollision.Init(set->mEntry, sizeof set->mEntry, set->mShape, sizeof set->mShape, 4, nullptr, 0, set,
                         nullptr);
    CCollision* volume = set->mCollision.SetCollision(0, -1, set->mMatrices, 1);
    if (KernelAssert(volume != nullptr, "pColl", SOURCE, __LINE__)) volume->mPushWeight = kPushGroup;
    set->mLockOnMatrix = set->mWorldMatrix;
    set->mLockOn.mpOwner = set;
    set->mLockOn.mpMatrix = &set->mLockOnMatrix;
    set->mLockOn.mPos = set->mPos;
    set->mLockOn.mDistance = 100000.0f;
  }
  set->mRateMask |= kRateBits;
  set->mDifficulty = DifficultyValue();
  // The level is fixed at creation; a later change of difficulty does not alter this station's lit
  // time or hit count.
  set->mLevel = LevelFor(set->mDifficulty);
  set->Register();
  return set;
}

// ---- The boss link ----

CEm031* CStageSetVurazed::AttachedBoss() {
  // A boss that is gone is dropped before the pointer is handed out, so callers have only null to
  // test for.
  mBoss.DropGone();
  return mBoss.Get();
}

// ---- Lighting ----

void CStageSetVurazed::PlaySe(int number) const { gMseGrm.PlaySe3d(kRoomBank, number, mPos, kSoundSet, 0, 0); }

// Brings light, motion and lit time in line with mLit, which the caller must have set before. It
// uses the motion of the first model, so it is for the outer stations only.
void CStageSetVurazed::ApplyLit(bool silent) {
  // A station without its LIGHT set has no light; it still changes, counts and sounds.
  CStageSet* light = SearchStageSet(VURAZED_LIGHT_BASE + mPillarType, SSTYPE_LIGHT);
  if (mLit != 0) {
    if (light != nullptr) light->Start(0);
    mpDraw[0]->SetMotionIndex(kMotionLit, 0, 0, nullptr);
    mLitTime = LitTimeOf(mLevel);
    if (!silent) PlaySe(kLitSound);
  } else {
    if (light != nullptr) light->Stop(0);
    mpDraw[0]->SetMotionIndex(kMotionDark, 0, 0, nullptr);
    mLitTime = 0.0f;
    if (!silent) PlaySe(kDarkSound);
  }
}

// Silent because this is not a blow: StepOuter plays the time-up sound itself when the countdown
// ends.
void CStageSetVurazed::GoDark() {
  mLit = 0;
  ApplyLit(true);
  mShake[0].Stop();
  mShake[1].Stop();
  mHitCount = 0;
}

// Time runs at full rate while the player stands at a lit station and at 0.9 elsewhere. At speed 1
// a lit time of 720 lasts 720 frames in the first case and 800 in the second.
float CStageSetVurazed::PlayerPlaceRate() const {
  const CPlayer* player = MainPlayer();
  if (player == nullptr) return kDrainDark;
  const int place = Em031StationAt(player->mPos.x, player->mPos.z);
  return place >= 0 && IsPillarLit(place) ? kDrainLit : kDrainDark;
}

// Step 1 waits for all outer stations to be lit, step 2 watches for the centre's light to go out
// or the boss to go. Losing the boss puts the centre out without a sound.
void CStageSetVurazed::StepCentre() {
  CEm031* boss = AttachedBoss();
  if (mStep == 1) {
    if (boss == nullptr) {
      mLit = 0;
      return;
    }
    for (int n = 0; n < VURAZED_CENTRE; ++n) {
      if (!IsPillarLit(n)) return;
    }
    mLit = 1;
    mStep = 2;
  } else if (mStep == 2) {
    if (boss == nullptr) {
      mStep = 1;
      mLit = 0;
    } else if (!IsPillarLit(VURAZED_CENTRE)) {
      mStep = 1;
      gMseGrm.PlaySe(kRoomBank, kTimeUpSound, 0, kSoundSet);
    }
  }
}

// Step 1 is the countdown; step 2 holds it while all stations including the centre are lit, until
// the centre goes dark and this station follows.
void CStageSetVurazed::StepOuter() {
  CEm031* boss = AttachedBoss();
  if (mStep == 2) {
    if (!IsPillarLit(VURAZED_CENTRE)) {
      mStep = 1;
      GoDark();
    }
    return;
  }
  bool all = true;
  for (int n = 0; n <= VURAZED_CENTRE && all; ++n) all = IsPillarLit(n);
  if (all) {
    mStep = 2;
    return;
  }
  // Asks for the station found under this one's type number, so the countdown relies on the set
  // number in the stage matching the type.
  if (!IsPillarLit(mPillarType)) return;
  // A rise in the boss's lit count gives a lit station its full time back, so lighting one more
  // station renews the others.
  if (boss != nullptr && boss->GetLitCount() > boss->GetLitCountPrev()) mLitTime = LitTimeOf(mLevel);
  mLitTime -= mSpeed * PlayerPlaceRate();
  if (mLitTime <= 0.0f) {
    GoDark();
    gMseGrm.PlaySe(kRoomBank, kTimeUpSound, 0, kSoundSet);
    return;
  }
  float amplitude = 0.0f;
  // The first limit not below the time left decides: 100 frames left is over 60 but within 120,
  // giving 12, and 400 gives no shake.
  for (int i = 0; i < 5 && amplitude == 0.0f; ++i) {
    if (mLitTime <= kShakeLimit[i]) amplitude = kShakeAmplitude[i];
  }
  if (amplitude == 0.0f) {
    mShake[0].Stop();
  } else {
    // Started only on a change of mode. A restart on each frame would reset the flip and hold the
    // station on its positive side; the amplitude alone is updated below.
    if (mShake[0].mode != VURAZED_SHAKE_STEADY) mShake[0].Start(VURAZED_SHAKE_STEADY, amplitude, 0.0f, 0.0f);
    mShake[0].amplitude = amplitude;
  }
}

void CStageSetVurazed::Move() {
  UpdateSpeed();
  // Cleared once a frame, so a station accepts one blow per frame even if several land.
  mHitThisFrame = 0;
  if (mStep == 0) {
    mStep = 1;
    // Applies the light flag from the block without a sound, as nothing was struck.
    if (Moving()) ApplyLit(true);
  } else if (Moving()) {
    StepOuter();
  } else {
    StepCentre();
  }
  // The centre keeps the matrix made in Create and is drawn only while lit; the rest of the work
  // is for the outer stations.
  if (!Moving()) {
    if (mLit != 0) CWorkTrans::RequestDraw(this);
    return;
  }
  // Only a dark station is offered as a lock-on target, since the player's blows have no effect on
  // a lit one.
  if (mLit == 0) {
    mLockOn.mPos = mPos;
    CLockOnTarget::RegisterTarget(&mLockOn);
  }
  const float sx = mShake[0].Step(mSpeed, kFlipFramesX);
  const float sy = mShake[1].Step(mSpeed, kFlipFramesY);
  // Rebuilt from the fixed position and yaw each frame, so shake offsets do not add up and the
  // station returns to its place.
  Vu0UnitMatrix(&mWorldMatrix);
  Vu0RotMatrixY(&mWorldMatrix, &mWorldMatrix, mYaw);
  // The shake offset turned by the yaw.
  const FVECTOR at{mPos.x + sx * mWorldMatrix.m[0][0] + sy * mWorldMatrix.m[1][0],
                   mPos.y + sx * mWorldMatrix.m[0][1] + sy * mWorldMatrix.m[1][1],
                   mPos.z + sx * mWorldMatrix.m[0][2] + sy * mWorldMatrix.m[1][2], 1.0f};
  Vu0SetMatrixTrans(&mWorldMatrix, &at);
  mLockOnMatrix = mWorldMatrix;
  mpDraw[0]->AdvanceMotion(mSpeed);
  mpDraw[0]->CalcMatrix(&mWorldMatrix);
  // Comes after the matrix is final, so the volume is updated with this frame's position.
  mCollision.Update(0, 1.0f);
  CWorkTrans::RequestDraw(this);
}

// ---- Blows ----

void CStageSetVurazed::CountHit() {
  mHitThisFrame = 1;
  // The steady shake gives way to the shake of the blow, which decays on the other axis.
  mShake[0].Stop();
  mShake[1].Start(VURAZED_SHAKE_DECAY, kHitShake, kHitShakeDecay, kHitShakePeriod);
}

// Starts the hit count afresh, so the next lighting needs the full number of blows again.
void CStageSetVurazed::Toggle() {
  mLit = mLit != 0 ? 0 : 1;
  ApplyLit(false);
  mHitCount = 0;
}

// A lit station is put out only by a flagged blow from an enemy shell, and not while the centre is
// lit. A dark one counts only unflagged blows from the player or the player's weapon.
void CStageSetVurazed::Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) {
  if (mHitThisFrame != 0 || status == nullptr || attacker == nullptr || !Moving()) return;
  const bool flagged = status->hitType != 0;
  if (mLit != 0) {
    if (!IsPillarLit(VURAZED_CENTRE) && flagged && attacker->mKind == ACTOR_KIND_ENEMY_SHELL) {
      CountHit();
      Toggle();
    }
    return;
  }
  if (flagged || (attacker->mKind != ACTOR_KIND_PLAYER && attacker->mKind != ACTOR_KIND_PLAYER_WEAPON)) return;
  CountHit();
  ++mHitCount;
  FMATRIX at;
  Vu0UnitMatrix(&at);
  if (hit != nullptr) Vu0TransMatrix(&at, &at, hit);
  // With a boss at level 2, blows one to four just play the hit sound and the fifth lights the
  // station. Without a boss the first blow is enough.
  if (AttachedBoss() != nullptr && mHitCount < HitsToLightOf(mLevel)) {
    CEffectBase::CreateStd(kValueEffect, kHitEffect, &at);
    PlaySe(kHitSound);
  } else {
    CEffectBase::CreateStd(kValueEffect, kLightEffect, &at);
    Toggle();
  }
}

void CStageSetVurazed::Draw() {
  for (CDrawBase* draw : mpDraw) {
    // The centre leaves the second entry null, hence the test.
    if (draw != nullptr) draw->Draw(&mWorldMatrix);
  }
}

void CStageSetVurazed::OnExit() {
  mCollision.ReleaseAll();
  for (int i = 0; i < 2; ++i) {
    CStageSetSetup::FreeCDraw(&mDrawFrame[i], mpDraw[i]);
    mpDraw[i] = nullptr;
  }
  // Released last, after the animated model that was set up on these bones has been freed.
  mBoneFrames.Release();
}
