/*
 * Flies one spent cartridge from its throw to its end. Create checks the kind and adds the work to
 * the list, Setup makes the engine effect and works out the throw once, and Update moves the
 * cartridge until its life or its bounces run out. The engine effect is linked to mWorld, so
 * writing mPosition into the translation row of that matrix is what moves it on screen. Slot 0 of
 * mEffect also decides survival: when Update finds it empty, the cartridge asks to be killed.
 */
#include "game/effect/CEfcCartridge.h"

#include "game/core/GameServices.h"
#include "game/core/UtilityFunc.h"
#include "high/collision/CCollision.h"
#include "high/effect/CEffect.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CMtRandom.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

constexpr const char* kSource = "game/CEfcCartridge";

// Rooms where cartridges fall without bouncing and go after a short life.
constexpr int kNoBounceRooms[] = {12, 100, 210, 216, 228, 411, 421, 436, 438, 444, 446, 608};

constexpr uint16_t kWaterAttribute = 11;

bool NoBounceRoom(int room) {
  for (int r : kNoBounceRooms) {
    if (r == room) return true;
  }
  return false;
}

int16_t MainEffect(int kind) {
  if (kind <= 1) return 63;
  if (kind == 2) return 64;
  return 745;
}

}  // namespace

const SCartridgeRow CartridgeTable[EFC_CARTRIDGE_KINDS] = {
    {{-9.0f, 1.6f, 10.2f}, {8.0f, 8.0f, 10.0f}, 3, 240.0f, -0.95f, 40.0f},
    {{9.0f, 1.6f, 10.2f}, {-8.0f, 8.0f, 10.0f}, 3, 240.0f, -0.95f, 40.0f},
    {{16.8f, 0.0f, 11.0f}, {13.0f, 3.5f, 2.0f}, 3, 240.0f, -0.95f, 40.0f},
    {{-9.0f, 1.6f, 10.2f}, {8.0f, 8.0f, 10.0f}, 3, 240.0f, -0.95f, 40.0f},
    {{9.0f, 1.6f, 10.2f}, {-8.0f, 8.0f, 10.0f}, 3, 240.0f, -0.95f, 40.0f},
};

CEfcCartridge* CEfcCartridge::Create(int kind, const FMATRIX* parent) {
  // The kind indexes CartridgeTable without further checks in Setup, DrawSpin and Bounce, so a bad
  // one has to be stopped here.
  if (!KernelAssert(kind >= 0 && kind < EFC_CARTRIDGE_KINDS, "false", kSource, __LINE__)) return nullptr;
  CEfcCartridge* cartridge = CWork::Create<CEfcCartridge>(EFC_WORK_LIST, -1, kind);
  if (cartridge != nullptr) cartridge->mpParentMatrix = parent;
  return cartridge;
}

void CEfcCartridge::Move() { EfcRunSteps(this, kSource, __LINE__); }

// The strength is 0 to 7 tenths of the row's spin, then a second draw picks the sign. With spin 40
// and magnitude 5 that is 5 * 0.1 * 40 = 20 degrees a frame either way; magnitude 0 means no turn
// until the next bounce.
void CEfcCartridge::DrawSpin() {
  const uint32_t magnitude = gMtRandom.GetU32() & 7;
  mSpin = static_cast<float>(magnitude) * 0.1f * CartridgeTable[mKind].spin;
  if ((gMtRandom.GetU32() & 1) != 0) mSpin = -mSpin;
}

void CEfcCartridge::Setup() {
  const SCartridgeRow& row = CartridgeTable[mKind];
  TakeParent();
  mpParentMatrix = nullptr;
  Vu0UnitMatrix(&mWorld);
  CEffectBase* effect = CEffectBase::Create(EFFECT_KIND_EFFECT, MainEffect(mKind), nullptr, EFC_RATE_PLAYER);
  if (effect == nullptr) {
    RequestKill();
    return;
  }
  effect->mpParentMatrix = &mWorld;
  effect->mLinkMode = EFFECT_LINK_POSITION;
  effect->mEndFlag = 1;
  mEffect[0] = effect;

  const FVECTOR offset{row.offset[0], row.offset[1], row.offset[2], 1.0f};
  Vu0TransformPoint(&mPosition, &mMatrix, &offset);
  mPosition.w = 1.0f;
  FVECTOR speed;
  for (int i = 0; i < 3; ++i) {
    const uint32_t r = gMtRandom.GetU32() & 0x3F;
    // Each axis loses its own random share of speed, at most 63/255, about a quarter. For 8.0 and
    // r = 51 the factor is 0.8 and the speed 6.4.
    speed[i] = row.speed[i] * (1.0f - static_cast<float>(r) / 255.0f);
  }
  speed.w = 0.0f;
  Vu0ApplyRotMatrix(&mVelocity, &mMatrix, &speed);
  mVelocity.w = 0.0f;
  mBounces = row.bounces;
  mGravity = row.gravity;
  if (NoBounceRoom(GetRoomNo())) {
    mNoBounce = 1;
    mLife = EFC_CARTRIDGE_SHORT_LIFE;
  } else {
    mLife = row.life;
  }
  DrawSpin();
  mPrevious = mPosition;
  for (int j = 0; j < 3; ++j) mWorld.m[3][j] = mPosition[j];
  mStep[0] = 1;
}

void CEfcCartridge::Update() {
  UpdateSpeed();
  ForgetEffects(false);
  if (mEffect[0].IsEmpty()) {
    RequestKill();
    return;
  }
  mVelocity.y += mGravity * mSpeed;
  for (int i = 0; i < 3; ++i) mPosition[i] += mVelocity[i] * mSpeed;
  mTimer += mSpeed;
  // The timer adds up mSpeed: at speed 1 the scenery is tested in every update, at 0.5 in every
  // second one.
  if (mTimer >= 1.0f) {
    mTimer = 0.0f;
    if (mNoBounce == 0) Bounce();
  }
  // This has to come after Bounce, which needs the old position as the start of the path it tests.
  mPrevious = mPosition;
  mLife -= mSpeed;
  if (mBounces > 0 && mLife >= 0.0f) {
    CEffectBase* effect = mEffect[0].GetLinked();
    if (effect->mKind == EFFECT_KIND_EFFECT) {
      auto* spun = static_cast<CEffect*>(effect);
      spun->mRotation[2] = EffectWrapDegrees(spun->mRotation[2] + mSpeed * mSpin);
    }
    Vu0UnitMatrix(&mWorld);
    for (int j = 0; j < 3; ++j) mWorld.m[3][j] = mPosition[j];
  } else {
    RequestKill();
  }
}

void CEfcCartridge::Bounce() {
  SCollisionPoly hit{};
  if (!UtilBounce(&mPosition, &mPrevious, &mVelocity, EFC_CARTRIDGE_RESTITUTION, &hit, nullptr)) return;
  // Compare before the decrement below, or the first bounce would never be recognised. For kinds 0
  // to 2 the sounds are 1 then 2, or 3 then 4 on water.
  const bool first = mBounces == CartridgeTable[mKind].bounces;
  --mBounces;
  const int variant = hit.attribute == kWaterAttribute ? 3 : 1;
  const int sound = first ? variant : variant + 1;
  if (mKind <= 1) {
    gMseGrm.PlaySlotSe3d(sound, mPosition, 5);
  } else if (mKind == 2) {
    gMseGrm.PlaySlotSe3d(sound, mPosition, 6);
  } else {
    UtilPlayEnemySe(first ? 63 : 64, &mPosition, 55, 0, 1);
  }
  DrawSpin();
}
