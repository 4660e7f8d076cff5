// The first ground wave.
#include "game/chara/shell/CPl000Shl02.h"

#include "game/player/CPlayer.h"
#include "high/effect/CEffectBase.h"
#include "low/KernelAssert.h"

namespace {

// Slides one attack sphere along the floor as a two-step machine. The first Move runs Setup, which
// attaches the effects, places the wave on the ground and arms the sphere with a row of the
// owner's attack table. Later ones spend life, read the sphere's last result, travel, and update
// the collision, in that order. The effects and the sphere both hang on mMatrix, so it has to be
// rebuilt after every move. A contact ends the wave through End, with parting effects; spent life
// ends it without them.
constexpr const char* kSource = "game/CPl000Shl02";
constexpr FVECTOR kOffset{-75.0f, 0.0f, 0.0f, 1.0f};
constexpr float kAimDistance = 800.0f;
constexpr float kGrowth = 1.0f;
constexpr float kCap = 50.0f;
constexpr float kLife = 100.0f;
constexpr float kSoundGap = 5.0f;
constexpr int kSound = 4;
constexpr int kSwordSoundSet = 0;
constexpr uint32_t kMask = 0x38F00;
constexpr int kRow = 20;
constexpr int kAttrCount = 32;
constexpr int kAttrSpecial = 11;  // its own ground effects; 12 to 31 none

CPlayer* Main() { return CPl000ShlBase::MainPlayer(); }

// The main player's ground attribute; false (reported) for one outside 0..31.
bool GroundAttribute(int* attribute) {
  const CPlayer* main = Main();
  *attribute = main != nullptr ? main->mGroundAttr : 0;
  return KernelAssert(*attribute < kAttrCount, "false", kSource, __LINE__);
}

}  // namespace

CPl000Shl02* CPl000Shl02::Create(CPlayer* player, const FMATRIX* bone, int16_t yaw, uint8_t rowFlag) {
  CPl000Shl02* shell = CreateShell<CPl000Shl02>(player);
  if (shell == nullptr) return nullptr;
  shell->mpBone = bone;
  shell->mYaw = yaw;
  shell->mRowFlag = rowFlag;
  return shell;
}

void CPl000Shl02::OnKillRequest() { ReleaseEffectSlots(mEffects, PL000_SHL02_EFFECTS, true); }

void CPl000Shl02::Setup() {
  mStep[0] = 1;
  BuildYawMatrix(mYaw);
  // Slots 0 to 4 are filled the same way on every ground; slot 5 depends on the ground attribute
  // and is filled below.
  const int numbers[5] = {64, 30, 31, 32, 34};
  for (int i = 0; i < 5; ++i) {
    const int kind = i == 0 ? EFFECT_KIND_VALUE : EFFECT_KIND_GENERATOR;
    mEffects[i].effect = AttachEffect(kind, numbers[i], &mMatrix, EFFECT_LINK_WHOLE, i == 0);
  }
  int attribute = 0;
  // Attribute 11 takes generator 127 and 0 to 10 take 33; for 12 to 31 the slot stays empty.
  if (GroundAttribute(&attribute) && attribute <= kAttrSpecial) {
    mEffects[5].effect =
        AttachEffect(EFFECT_KIND_GENERATOR, attribute == kAttrSpecial ? 127 : 33, &mMatrix, EFFECT_LINK_WHOLE, false);
  }
  for (SPl000EffectSlot& slot : mEffects) slot.release = slot.effect.Get() != nullptr ? 1 : 0;

  int rows = 0;
  const SAttackStatus* table = OwnerAttackTable(&rows);
  const int row = kRow + (mRowFlag != 0 ? 1 : 0);
  // The null test stands first, so PlaceOnGround never gets a null bone.
  if (mpBone == nullptr || !PlaceOnGround(mpBone, mYaw, kOffset, kAimDistance, false, &mDirection) ||
      !KernelAssert(table != nullptr && row < rows, "row < rows", kSource, __LINE__)) {
    RequestKill();
    return;
  }
  // The matrix built at the top predates the placing; it must be right before the sphere is
  // attached to it.
  BuildYawMatrix(mYaw);
  mV = 1.0f;
  Pl000WriteEntry(mEntry, COLLISION_ENTRY_ATTACK | COLLISION_ENTRY_PUSH, 0, 0);
  Pl000WriteSphere(mShape, 0.0f, 110.0f, 0.0f, 90.0f);
  mCollision.Init(mEntry, sizeof(mEntry), mShape, sizeof(mShape), PL000_SHELL_GROUP, table + row, rows - row, this,
                  nullptr);
  // Numbers count from table + row, so 0 here means attack row 20, or 21 with the row flag.
  mCollision.SetAttackStatus(0);
  mCollision.NewAttackNo();
  mCollision.mHitMask = kMask;
  const FMATRIX* follow[1] = {&mMatrix};
  if (CCollision* volume = mCollision.SetCollision(0, -1, follow, 1); volume != nullptr) volume->mSingleTarget = 1;
  mSoundTimer = 0.0f;
  PlaySound(kSound, kSwordSoundSet, mPos);
  mLife = kLife;
}

void CPl000Shl02::End() {
  CEffectBase::CreateStd(EFFECT_KIND_VALUE, 71, &mMatrix);
  int attribute = 0;
  if (GroundAttribute(&attribute)) {
    if (attribute == kAttrSpecial) CEffectBase::CreateStd(EFFECT_KIND_VALUE, 242, &mMatrix);
    else if (attribute < kAttrSpecial) CEffectBase::CreateStd(EFFECT_KIND_PARTICLE, 15, &mMatrix);
  }
  RequestKill();
}

void CPl000Shl02::Move() {
  if (!KeepOwner()) return;
  switch (mStep[0]) {
    case 0: Setup(); break;
    case 1:
      UpdateSpeed();
      CleanEffectSlots(mEffects, PL000_SHL02_EFFECTS);
      // At a speed of 1.0, update 100 leaves exactly 0, which still lives; the next one kills.
      mLife -= mSpeed;
      if (mLife < 0.0f) {
        RequestKill();
        break;
      }
      // Tested before travelling, so the parting effects appear where the wave touched and not one
      // step further on.
      if ((ResultOf(0) & PL000_RESULT_CONTACT) != 0) {
        End();
        break;
      }
      Travel(&mV, kGrowth, kCap, mDirection, false);
      KeepStoredFloor();
      mSoundTimer += mSpeed;
      // The test is strict: at a speed of 1.0 the timer passes 5 on the sixth update, so the sound
      // repeats every six.
      if (mSoundTimer > kSoundGap) {
        PlaySound(kSound, kSwordSoundSet, mPos);
        mSoundTimer = 0.0f;
      }
      BuildYawMatrix(mYaw);
      mCollision.Update(0, mSpeed);
      break;
    default: KernelAssert(false, "false", kSource, __LINE__); break;
  }
}
