// The charge switch.
#include "game/stage/puzzle/CStageSetSwitch.h"

#include <cstring>

#include "game/core/CAppli.h"
#include "game/core/CGameMediator.h"
#include "game/core/CEventMissionLight.h"
#include "game/world/SAttackStatus.h"
#include "game/stage/StageSetRead.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

// Runs a switch that is charged by hits and, once full, sets an event flag. Damage fills three
// charges in mCharge, and ChargeStep drains them when the hits stop and turns the switch on when
// the first and third are high enough. OnStep then pulses the light and watches for a reset by
// timer or cleared flag. Move drives it all: it waits for a parent set if there is one, runs Setup
// once, picks ChargeStep or OnStep by mOn, and only then places the joints. The charges also set
// the rotor speeds and the number of lit lamps.
constexpr char SOURCE[] = "game/CStageSetSwitch";
constexpr uint32_t kRateBits = 0x40;
constexpr int kRoomBank = 8;
constexpr int kSoundSet = 32;
constexpr float kDegToRad = VU0_PI / 180.0f;
constexpr float kLampHeight = 23.0f;
constexpr float kRateA = 0.0033333334f;
constexpr float kRateB = 0.005f;
constexpr float kLampStep = 0.014285714f;  // 1/70
// Ceilings for the three charges in Damage. The third at 561 is just over eight lamp steps of 70.
constexpr float kChargeMax[3] = {301.0f, 201.0f, 561.0f};
constexpr float kDrainDelay = 120.0f;
constexpr float kDrainPerFrame = 2.0f;
// Time between hums, indexed by mHumLevel: the higher the charge, the closer together they come.
constexpr float kHumReload[3] = {25.0f, 15.0f, 5.0f};
constexpr uint32_t kBodyHitMask = 0xF001;
constexpr uint8_t kBodyPushWeight = 13;

enum : int {
  SE_HIT = 20,
  SE_LAMP_ON = 21,
  SE_LAMP_OFF = 22,
  SE_HUM = 23,  // 23, 24, 25 by the hum level
  SE_DRAIN = 26,
};

// These index kPresets, so the two must keep the same order.
enum : int {
  PRESET_ON = 0,
  PRESET_RISE = 1,
  PRESET_FALL = 2,
  PRESET_HIT = 3,
};

bool Is(const char* word, const char* text) { return std::strcmp(word, text) == 0; }

// A light that fades from one colour to another over the given time. Red has its own values; green
// and blue share one.
SLightParam MakePreset(float time, uint16_t from, uint16_t fromRed, uint16_t to, uint16_t toRed) {
  SLightParam p{};
  p.type = 2;
  p.mode = 1;
  p.duration = time;
  p.startPosition[2] = p.endPosition[2] = 30.0f;
  p.startAttenuation = p.endAttenuation = Vu0InvSquare(500.0f);
  p.startSelection = p.endSelection = Vu0InvSquare(20000.0f);
  p.startColor[0] = fromRed;
  p.startColor[1] = p.startColor[2] = from;
  p.endColor[0] = toRed;
  p.endColor[1] = p.endColor[2] = to;
  return p;
}

const SLightParam kPresets[4] = {
    MakePreset(180.0f, 255, 255, 0, 0),
    MakePreset(60.0f, 47, 47, 127, 127),
    MakePreset(60.0f, 127, 127, 47, 47),
    MakePreset(60.0f, 127, 255, 0, 0),
};

// An effect following the matrix from a local offset.
CEffectBase* Follow(int kind, int no, const FMATRIX& local, const FMATRIX* parent) {
  CEffectBase* effect = CEffectBase::Create(kind, no, &local, kRateBits);
  if (effect != nullptr) effect->SetParent(&local, parent, 0);
  return effect;
}

FMATRIX Offset(float x, float y, float z) {
  FMATRIX m;
  Vu0UnitMatrix(&m);
  Vu0TransMatrixLocal(&m, x, y, z);
  return m;
}

// Drops the reference to an effect that has ended by itself, so that it is not held on to.
void Forget(CEffectRef& e) {
  if (e.IsOver()) e.Clear();
}

void KillEffect(CEffectRef& e) { e.Kill(); }

// Lamp i's turn about Z, wrapped into [-180, 180).
float LampAngle(int i) {
  // Lamps sit 45 degrees apart. Lamp 4 stays at -180, since the test is strict, and lamp 5 turns
  // from -225 into 135.
  float a = -45.0f * static_cast<float>(i);
  while (a < -180.0f) a += 360.0f;
  return a;
}

}  // namespace

uint32_t CStageSetSwitch::LampColour(int room) {
  const bool blue = room == 202 || room == 212 || room == 226 || room == 227;
  return blue ? 0x00803030u : 0x00303080u;  // 0xBBGGRR
}

// ---- Parsing and creation ----
CStageSet* CStageSetSwitch::Factory(const SStageSetPackages& packages, CStageSetScan* scan) {
  SSModelParam model;
  SSSwitchParent parent;
  char key[SS_WORD_SIZE];
  // Only "#" ends the block and makes the switch; if the words run out first, there is no set.
  while (scan->GetWord(key)) {
    if (Is(key, "#")) {
      CStageSetSwitch* set = Create(packages, model, parent);
      KernelAssert(set != nullptr, "false", SOURCE, __LINE__);
      return set;
    }
    if (CStageSetSetup::ReadModelParam(&model, key, scan)) continue;
    if (Is(key, "const")) {
      parent.on = 1;
      parent.number = scan->GetInt();
      parent.joint = scan->GetInt();
    } else if (Is(key, "type")) {
      // The value is read and dropped, so that the next word is a key again.
      scan->GetInt();
    } else {
      KernelAssertMsg(false, "false", "syntax error.", SOURCE, __LINE__);
    }
  }
  KernelAssert(false, "false", SOURCE, __LINE__);
  return nullptr;
}

CStageSetSwitch::CStageSetSwitch() {
  mOwner = 255;
  mKind = ACTOR_KIND_STAGE;
  mId = 0;
  mClass = 0;
  Vu0UnitMatrix(&mBaseMatrix);
  Vu0UnitMatrix(&mWorldMatrix);
  mLockOnTarget.Init();
}

CStageSetSwitch::~CStageSetSwitch() = default;

CStageSetSwitch* CStageSetSwitch::Create(const SStageSetPackages& packages, const SSModelParam& model,
                                         const SSSwitchParent& parent) {
  if (packages.textures == nullptr || packages.models == nullptr) return nullptr;
  uint32_t size = 0;
  uint8_t* file = packages.ModelItem(model.model != 255 ? model.model : -1, 0, &size);
  if (file == nullptr) return nullptr;
  // The switch writes joints 1 to 13: a model of another joint count has no place for them.
  const int bones = SStageSetPackages::BoneCount(file, size);
  if (!KernelAssertMsg(bones == SSSW_BONES, "false", "switch model needs 14 joints.", SOURCE, __LINE__)) {
    return nullptr;
  }
  CWorkPull pull;
  CStageSetSwitch* set = pull.Start<CStageSetSwitch>(STAGE_SET_WORK_LIST);
  if (set == nullptr || !pull.End()) return nullptr;
  CDrawBase* draw = StageSetPullModel(&set->mDrawFrame, file, size, packages);
  if (!KernelAssert(draw != nullptr && draw->GetModel()->GetJointNum() == SSSW_BONES, "false", SOURCE, __LINE__)) {
    if (draw != nullptr) CStageSetSetup::FreeCDraw(&set->mDrawFrame, draw);
    // The set is already in the work list by now, so it is asked to end as well as having its
    // model freed.
    set->RequestKill();
    return nullptr;
  }
  set->mpDraw = draw;
  draw->SetDrawBones(1);
  CStageSetSetup::ApplyLight(draw, model.light);
  // Without a usable order value from the block, the model gets the stage default.
  if (!CStageSetSetup::ApplyOt(draw, model.ot)) draw->GetModel()->SetOtLvStg();
  model.MakeMatrix(&set->mBaseMatrix);

  // A sphere at (0, 0, -20) of radius 60.
  SSHitShape hit;
  hit.shape = SS_HIT_SPHERE;
  hit.value[2] = -20.0f;
  hit.value[3] = 60.0f;
  CStageSetSetup::MakeHitShape(set->mShape, &hit);
  set->mEntry[0] = COLLISION_ENTRY_DEFENCE | COLLISION_ENTRY_PUSH;
  CCollisionMgr& c = set->mCollision;
  c.Init(set->mEntry, sizeof set->mEntry, set->mShape, sizeof set->mShape, 4, nullptr, 0, set, nullptr);
  set->mMatrices[0] = &set->mWorldMatrix;
  CCollision* volume = c.SetCollision(0, -1, set->mMatrices, 1);
  if (KernelAssert(volume != nullptr, "pColl", SOURCE, __LINE__)) {
    volume->mPushWeight = kBodyPushWeight;
    volume->mHitMask = kBodyHitMask;
  }
  set->mParent = parent;
  // Gives mWorldMatrix, mPos and the joints their first values before the switch is registered.
  set->UpdateMatrices();
  set->mEnabled = 1;
  set->Register();
  return set;
}

// ---- The frame ----
void CStageSetSwitch::Setup() {
  // A switch whose flag is already set starts out on, without the effects or sounds of turning on.
  if (FlagSet()) FullyOn();
  for (CEffectRef& e : mEffect) e.Clear();
  mPulseStep = 0;
  mEffect[0] = Follow(1, 231, Offset(0.0f, 0.0f, -8.0f), &mWorldMatrix);
  mEffect[1] = Follow(1, 279, Offset(0.0f, 0.0f, 6.0f), &mWorldMatrix);
  mKind = ACTOR_KIND_STAGE;
  mLockOnTarget.Init();
  mLockOnTarget.mOwnerFlags = LOCKON_BAND_300;
  mLockOnTarget.mpOwner = this;
  mLockOnTarget.mpMatrix = &mWorldMatrix;
  mRateMask |= kRateBits;
}

bool CStageSetSwitch::FlagSet() const {
  CEventMissionLight* event = RoomEvent();
  return mFlagNo != -1 && event != nullptr && event->IsFlag(mFlagNo);
}

// Puts charges, rotors and lamps straight into the on position. The glows are not made here; the
// next UpdateLampsAndRotors makes them from the charges. It leaves the light on PRESET_RISE, so a
// caller that wants another preset must start it afterwards.
void CStageSetSwitch::FullyOn() {
  mCharge[0] = SSSW_A_ON;
  mCharge[1] = 200.0f;
  mCharge[2] = SSSW_C_ON;
  mRotor[0] = 60.0f;
  mRotor[1] = 20.0f;
  for (float& h : mLampHeight) h = kLampHeight;
  StartPreset(PRESET_RISE);
  mPulseStep = 0;
  mOn = 1;
}

void CStageSetSwitch::StartPreset(int preset) {
  mLight.Reset();
  mLight.SetParam(&kPresets[preset], &mWorldMatrix, true);
  mLight.ApplyParam();
  mLightPreset = static_cast<int8_t>(preset);
}

void CStageSetSwitch::PlaySe(int number) { gMseGrm.PlaySe3d(kRoomBank, number, mPos, kSoundSet, 0, 0); }

void CStageSetSwitch::ForgetEffects() {
  for (CEffectRef& e : mEffect) Forget(e);
  for (auto& lamp : mLamp) {
    Forget(lamp[0]);
    Forget(lamp[1]);
  }
}

void CStageSetSwitch::KillEffects() {
  for (CEffectRef& e : mEffect) KillEffect(e);
  for (auto& lamp : mLamp) {
    KillEffect(lamp[0]);
    KillEffect(lamp[1]);
  }
}

void CStageSetSwitch::Move() {
  if (mEnabled == 0) return;
  UpdateSpeed();
  if (mStep == 0) {
    // A switch on another set waits for it to have placed itself.
    if (mParent.on != 0 && mWait < 2) {
      ++mWait;
      return;
    }
    mStep = 1;
  }
  if (mStep == 1) {
    Setup();
    mStep = 2;
  }
  ForgetEffects();
  // The light moves on before OnStep runs, so a fade that ends now clears its marks and the next
  // one can start in the same frame.
  if (mLight.UpdateStep(mSpeed)) {
    if (gAppli.mpLightMgr != nullptr) mLight.AddToMgr(gAppli.mpLightMgr);
  } else {
    mLightBusy = mRising = mFalling = 0;
    mLightPreset = -1;
  }
  if (mOn != 0) {
    OnStep();
  } else {
    ChargeStep();
  }
  UpdateMatrices();
  mCollision.Update(0, 1.0f);
  CWorkTrans::RequestDraw(this);
}

// The two idle effects are killed before slot 0 is used again, or its old effect could no longer
// be reached. mLightBusy holds back the pulse until the flash of PRESET_ON has run out.
void CStageSetSwitch::SwitchOnEffects() {
  mEffect[2] = Follow(1, 244, Offset(0.0f, 0.0f, -6.0f), &mWorldMatrix);
  KillEffect(mEffect[0]);
  KillEffect(mEffect[1]);
  mEffect[0] = Follow(1, 267, Offset(0.0f, 0.0f, 0.0f), &mWorldMatrix);
  StartPreset(PRESET_ON);
  mLightBusy = 1;
  mOnCountdown = mTimer;
}

void CStageSetSwitch::ChargeStep() {
  float& a = mCharge[0];
  float& b = mCharge[1];
  float& c = mCharge[2];
  if (mDrainDelay > 0.0f) {
    mDrainDelay -= mSpeed;
  } else {
    // The drain sound plays once per drain; the next hit clears the mark.
    if (mDrainSoundPlayed == 0) {
      PlaySe(SE_DRAIN);
      mDrainSoundPlayed = 1;
    }
    const float drain = kDrainPerFrame * mSpeed;
    auto fall = [drain](float& v) { v = v - drain < 0.0f ? 0.0f : v - drain; };
    // Read before the first charge falls. While that is above 100 the lamps keep their charge: at
    // speed 1, 101 falls to 99 with the lamps untouched, and they begin to lose 2 a frame only in
    // the next.
    const bool lampsHold = a > 100.0f;
    fall(a);
    fall(b);
    if (!lampsHold) fall(c);
  }
  UpdateLampsAndRotors();

  // The same figure as the first rotor's turn in this frame. At speed 1 a charge of 150 gives 30,
  // hum level 1; above 200 gives level 2; zero gives 3, which is silence.
  const float v = a * kRateA * 60.0f * mSpeed;
  mHumLevel = v > 40.0f ? 2 : v > 20.0f ? 1 : v != 0.0f ? 0 : 3;
  mHumTimer -= mSpeed;
  if (mHumLevel != 3 && mHumTimer < 0.0f) {
    mHumTimer = kHumReload[mHumLevel];
    PlaySe(SE_HUM + mHumLevel);
  }

  bool switched = false;
  // The second charge plays no part in turning on; it only drives a rotor.
  if (a >= SSSW_A_ON && c >= SSSW_C_ON) {
    mOn = 1;
    if (CEventMissionLight* event = RoomEvent(); event != nullptr && mFlagNo != -1) event->SetFlag(mFlagNo);
    SwitchOnEffects();
    switched = true;
  }
  if (FlagSet()) {
    // Turned on here or by the script: the charges stand full. The effects of turning on are
    // made once.
    const float countdown = mOnCountdown;
    FullyOn();
    if (switched) {
      // FullyOn has just replaced the light with PRESET_RISE, so the flash is started again.
      StartPreset(PRESET_ON);
      mOnCountdown = countdown;
    } else {
      SwitchOnEffects();
    }
  }
  CLockOnTarget::RegisterTarget(&mLockOnTarget);
}

void CStageSetSwitch::OnStep() {
  // A flag cleared from elsewhere turns the switch off again.
  if (mFlagNo != -1 && !FlagSet()) mResetRequest = 1;
  // With mTimer at zero or below there is no time limit.
  if (mTimer > 0.0f) {
    mOnCountdown -= mSpeed;
    if (mOnCountdown < 0.0f) mResetRequest = 1;
  }
  if (mResetRequest != 0) {
    mCharge[0] = mCharge[1] = mCharge[2] = 0.0f;
    // Run with empty charges so that the lit lamps go out, with their effects and sound, before
    // the switch returns to charging.
    UpdateLampsAndRotors();
    mResetRequest = 0;
    // The flag has to go too, or ChargeStep would find it set in the next frame and turn the
    // switch straight back on.
    if (CEventMissionLight* event = RoomEvent(); event != nullptr && mFlagNo != -1) event->ClearFlag(mFlagNo);
    mOn = 0;
    return;
  }
  // Two fades take turns, 127 down to 47 and back up. mPulseStep tells which comes next, and it
  // waits until Move has cleared the mark of the one before.
  if (mLightBusy == 0) {
    if (mPulseStep == 0) {
      if (mRising == 0) {
        StartPreset(PRESET_FALL);
        mFalling = 1;
        mPulseStep = 1;
      }
    } else if (mFalling == 0) {
      StartPreset(PRESET_RISE);
      mRising = 1;
      mPulseStep = 0;
    }
  }
  UpdateLampsAndRotors();
}

void CStageSetSwitch::UpdateLampsAndRotors() {
  // Degrees per frame in proportion to the charge: at speed 1, a first charge of 300 turns 60 and
  // a second charge of 200 turns 20.
  mRotor[0] += mCharge[0] * kRateA * 60.0f * mSpeed;
  mRotor[1] += mCharge[1] * kRateB * 20.0f * mSpeed;
  for (float& r : mRotor) {
    // Wraps by a half turn: 170 + 60 = 230 becomes 50.
    if (r > 180.0f) r -= 180.0f;
  }
  const float c = mCharge[2];
  const int steps = static_cast<int>(c * kLampStep);
  CEventMissionLight* event = RoomEvent();
  const uint32_t colour = LampColour(event != nullptr ? event->GetRoomNo() : -1);
  for (int i = 0; i < SSSW_LAMPS; ++i) {
    // A lamp lights only when its whole share of 70 is filled. A charge of 150 gives 2 steps, so
    // lamps 0 and 1 light and lamp 2 stays dark though 140 is below 150.
    const bool lit = 70.0f * static_cast<float>(i) < c && i < steps;
    mLampHeight[i] = lit ? kLampHeight : 0.0f;
    // mLampGlowing makes the effects and sounds happen only on the change, not in each frame.
    if (lit && mLampGlowing[i] == 0) {
      mLampGlowing[i] = 1;
      // Scaled 0.3, raised above the lamp, turned with it.
      FMATRIX local;
      Vu0UnitMatrix(&local);
      const FVECTOR scale{0.3f, 0.3f, 0.3f, 1.0f};
      Vu0ScaleMatrix(&local, &local, &scale);
      const FVECTOR raise{0.0f, kLampHeight + 85.0f, 8.0f, 1.0f};
      Vu0TransMatrix(&local, &local, &raise);
      Vu0RotMatrixZ(&local, &local, LampAngle(i) * kDegToRad);
      CEffectBase* glow = Follow(3, 385, local, &mWorldMatrix);
      if (glow != nullptr) {
        glow->mEndFlag = 1;
        glow->mOverrideMode = 2;
        glow->mOverrideColour[0] = static_cast<uint8_t>(colour);
        glow->mOverrideColour[1] = static_cast<uint8_t>(colour >> 8);
        glow->mOverrideColour[2] = static_cast<uint8_t>(colour >> 16);
      }
      mLamp[i][0] = glow;
      // Silent when the switch is already on, as after FullyOn, where the lamps all light at once.
      if (mOn == 0) PlaySe(SE_LAMP_ON);
      // Only every second lamp carries this extra effect.
      if (i % 2 == 0) mLamp[i][1] = Follow(1, 268, Offset(0.0f, 0.0f, 0.0f), &mWorldMatrix);
    } else if (!lit && mLampGlowing[i] != 0) {
      mLampGlowing[i] = 0;
      KillEffect(mLamp[i][0]);
      KillEffect(mLamp[i][1]);
      PlaySe(SE_LAMP_OFF);
    }
  }
}

void CStageSetSwitch::UpdateMatrices() {
  if (mParent.on != 0) {
    // Looked up anew each frame, so no pointer to another set is kept that could outlive it.
    CStageSet* parent = mParent.number != -1 ? CStageSet::SearchStageSet(mParent.number, SSTYPE_ANY) : nullptr;
    const FMATRIX* matrix = parent != nullptr ? parent->GetMatrix(mParent.joint) : nullptr;
    // Without its parent the switch stays where it was.
    if (matrix != nullptr) Vu0MulMatrix(&mWorldMatrix, matrix, &mBaseMatrix);
  } else {
    mWorldMatrix = mBaseMatrix;
  }
  mPos = FVECTOR{mWorldMatrix.m[3][0], mWorldMatrix.m[3][1], mWorldMatrix.m[3][2], 1.0f};
  // The joints get finished world matrices, so this must follow the update of mWorldMatrix and of
  // the rotors and lamps.
  FMATRIX* joints = mpDraw != nullptr ? mpDraw->GetModel()->GetWorldMatrices() : nullptr;
  if (joints == nullptr) return;
  FMATRIX local;
  Vu0UnitMatrix(&local);
  Vu0RotMatrixY(&local, &local, mRotor[0] * kDegToRad);
  Vu0MulMatrix(&joints[1], &mWorldMatrix, &local);
  Vu0UnitMatrix(&local);
  Vu0RotMatrixZ(&local, &local, mRotor[1] * kDegToRad);
  Vu0MulMatrix(&joints[2], &mWorldMatrix, &local);
  for (int i = 0; i < SSSW_LAMPS; ++i) {
    Vu0UnitMatrix(&local);
    Vu0RotMatrixZ(&local, &local, LampAngle(i) * kDegToRad);
    // After the turn, the lamp moves out along its own Y, 23 when lit and 0 when not.
    Vu0TransMatrixLocal(&local, 0.0f, mLampHeight[i], 0.0f);
    Vu0MulMatrix(&joints[3 + i], &mWorldMatrix, &local);
  }
  // The remaining joints have no motion of their own and sit on the switch.
  for (int j = 11; j < SSSW_BONES; ++j) joints[j] = mWorldMatrix;
}

void CStageSetSwitch::Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR*) {
  // A switch that is on takes no more charge, and hits of another type do nothing at all.
  if (status == nullptr || attacker == nullptr || status->hitType != 0 || mOn != 0) return;
  const float c = status->damage * attacker->GetDamageRate();
  auto raise = [c](float& v, float max) { v = v + c > max ? max : v + c; };
  // The first charge must be full before hits reach the lamps, and what a hit gives beyond its
  // ceiling is lost, not passed on. From 90, a hit of 20 gives 110, and being over 100 the second
  // charge also gains 20.
  if (mCharge[0] >= SSSW_A_ON) {
    raise(mCharge[2], kChargeMax[2]);
  } else {
    raise(mCharge[0], kChargeMax[0]);
    if (mCharge[0] > 100.0f) raise(mCharge[1], kChargeMax[1]);
  }
  // Each hit restarts the wait, so the charges hold for 120 frames at speed 1 after the last one.
  mDrainDelay = kDrainDelay;
  mDrainSoundPlayed = 0;
  FMATRIX none;
  Vu0UnitMatrix(&none);
  // These three are not kept in mEffect, so KillEffects does not reach them.
  Follow(3, 130, none, &mWorldMatrix);
  Follow(3, 28, none, &mWorldMatrix);
  Follow(1, 232, Offset(0.0f, 0.0f, -6.0f), &mWorldMatrix);
  StartPreset(PRESET_HIT);
  PlaySe(SE_HIT);
}

// The value makes no difference. Move returns at once from here on, so the effects are ended now.
void CStageSetSwitch::Stop(int) {
  mEnabled = 0;
  KillEffects();
}

void CStageSetSwitch::Draw() {
  if (mpDraw != nullptr) mpDraw->Draw(&mWorldMatrix);
}

void CStageSetSwitch::OnKillRequest() { KillEffects(); }

void CStageSetSwitch::OnExit() {
  // The effects were given mWorldMatrix as their parent, so they are ended before the switch goes.
  KillEffects();
  CStageSetSetup::FreeCDraw(&mDrawFrame, mpDraw);
  mpDraw = nullptr;
  mCollision.ReleaseAll();
}
