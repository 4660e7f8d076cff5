// The ice wave and its spikes.
#include "game/chara/shell/CPl000Shl0c.h"

#include "game/player/CPlayer.h"
#include "high/effect/CEffectBase.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "game/CPl000Shl0c";
constexpr FVECTOR kOffset{0.0f, 0.0f, 100.0f, 1.0f};
constexpr float kAimDistance = 300.0f;
constexpr float kV = 3.0f;  // constant: 9 units a frame
constexpr float kLife = 30.0f;
constexpr float kSpikeGap = 7.0f;
constexpr int kRow = 28;
constexpr float kSpikeWait = 3.0f;
constexpr float kSpikeLife = 10.0f;
constexpr float kSpikeLeanDegrees = 20.0f;

enum : int { kContactEntry = 0, kSpikeEntry = 1 };

// The wave's contact sphere and the spike's leaning capsule.
SPl000PairCollision MakeCollision() {
  SPl000PairCollision c = Pl000SpherePair(110.0f, 10.0f, 0.0f);
  Pl000WriteCapsule(&c.shapes[COLLISION_SHAPE_BYTES], FVECTOR{0.0f, 320.0f, 0.0f, 1.0f},
                    FVECTOR{0.0f, 30.0f, 0.0f, 1.0f}, 40.0f);
  return c;
}
const SPl000PairCollision kCollision = MakeCollision();

// The character's table from the ice row; false (reported) without it.
bool IceRows(const SAttackStatus* table, int rows) {
  return KernelAssert(table != nullptr && kRow < rows, "row < rows", kSource, __LINE__);
}

}  // namespace

CPl000Shl0c* CPl000Shl0c::Create(CPlayer* player, const FMATRIX* bone, int16_t yaw) {
  CPl000Shl0c* shell = CreateShell<CPl000Shl0c>(player);
  if (shell == nullptr) return nullptr;
  shell->mpBone = bone;
  shell->mYaw = yaw;
  return shell;
}

void CPl000Shl0c::Setup() {
  mStep[0] = 1;
  int rows = 0;
  const SAttackStatus* table = OwnerAttackTable(&rows);
  if (mpBone == nullptr || !PlaceOnGround(mpBone, mYaw, kOffset, kAimDistance, true, &mDirection) ||
      !IceRows(table, rows)) {
    RequestKill();
    return;
  }
  BuildYawMatrix(mYaw);
  mV = kV;
  mCollision.Init(kCollision.list, sizeof(kCollision.list), kCollision.shapes, sizeof(kCollision.shapes),
                  PL000_SHELL_GROUP, table + kRow, rows - kRow, this, nullptr);
  // Row 0 here is row 28 of the character's table, because the table was passed from kRow on.
  mCollision.SetAttackStatus(0);
  mCollision.NewAttackNo();
  const FMATRIX* follow[1] = {&mMatrix};
  mCollision.SetCollision(kContactEntry, -1, follow, 1);
  mLife = kLife;
  // Starting at 0 makes the first spike appear on the first travelling frame.
  mSpikeTimer = 0.0f;
  mSpikeCount = 0;
}

void CPl000Shl0c::Move() {
  if (!KeepOwner()) return;
  switch (mStep[0]) {
    case 0: Setup(); break;
    case 1:
      UpdateSpeed();
      mLife -= mSpeed;
      if (mLife < 0.0f || (ResultOf(kContactEntry) & PL000_RESULT_CONTACT) != 0) {
        RequestKill();
        break;
      }
      // With a growth of 0 and the cap at kV the speed stays as Setup set it.
      Travel(&mV, 0.0f, kV, mDirection, false);
      KeepStoredFloor();
      mSpikeTimer -= mSpeed;
      // The matrix must be up to date before a spike is created, as the spike copies it as its own
      // place.
      BuildYawMatrix(mYaw);
      // The test is for less than 0, so with an mSpeed of 1 a gap of 7 puts spikes on frames 1, 9,
      // 17 and 25. A wave that lives its full 30 frames thus leaves four, numbered 0 to 3.
      if (mSpikeTimer < 0.0f) {
        CPl000Shl0cICE::Create(&mMatrix, mYaw, mSpikeCount++, GetPlayer());
        mSpikeTimer = kSpikeGap;
      }
      mCollision.Update(0, mSpeed);
      break;
    default: KernelAssert(false, "false", kSource, __LINE__); break;
  }
}

CPl000Shl0cICE* CPl000Shl0cICE::Create(const FMATRIX* matrix, int16_t yaw, uint8_t index, CPlayer* player) {
  CPl000Shl0cICE* spike = CreateShell<CPl000Shl0cICE>(player);
  if (spike == nullptr) return nullptr;
  // The matrix is copied, so the spike stays where it was created while the wave travels on or
  // ends. The pointer must not be null.
  spike->mSpawn = *matrix;
  spike->mYaw = yaw;
  spike->mIndex = index;
  spike->mPos = FVECTOR{(*matrix)[3][0], (*matrix)[3][1], (*matrix)[3][2], 1.0f};
  return spike;
}

void CPl000Shl0cICE::Setup() {
  mStep[0] = 1;
  mStep[1] = 0;
  mTimer = kSpikeWait;
  CEffectBase::CreateStd(EFFECT_KIND_VALUE, 593, &mSpawn);
  // Later spikes lean further: number 0 stands upright and number 3 leans by 60 degrees, which is
  // 10922 as a 16-bit angle. The first effect is created before the turn and the second after it,
  // and the capsule later follows the turned matrix.
  const float degrees = kSpikeLeanDegrees * static_cast<float>(mIndex);
  Vu0RotMatrixXAngle16(&mSpawn, static_cast<int>(degrees * 65536.0f / 360.0f));
  CEffectBase::CreateStd(EFFECT_KIND_VALUE, 913, &mSpawn);
}

void CPl000Shl0cICE::Move() {
  if (!KeepOwner()) return;
  switch (mStep[0]) {
    case 0: Setup(); break;
    case 1:
      UpdateSpeed();
      mTimer -= mSpeed;
      if (mTimer < 0.0f) {
        // mTimer serves two stages, told apart by mStep[1]. When the wait of 3 runs out the
        // capsule is armed and the timer set to 10; when that runs out the spike is removed. With
        // an mSpeed of 1 the arming falls on the fourth frame after Setup.
        if (mStep[1] != 0) {
          RequestKill();
          return;
        }
        int rows = 0;
        const SAttackStatus* table = OwnerAttackTable(&rows);
        // The table is fetched again at this point, so a spike whose owner has no ice row by then
        // ends without an attack.
        if (!IceRows(table, rows)) {
          RequestKill();
          return;
        }
        mCollision.Init(kCollision.list, sizeof(kCollision.list), kCollision.shapes, sizeof(kCollision.shapes),
                        PL000_SHELL_GROUP, table + kRow, rows - kRow, this, nullptr);
        mCollision.SetAttackStatus(0);
        mCollision.NewAttackNo();
        const FMATRIX* follow[1] = {&mSpawn};
        mCollision.SetCollision(kSpikeEntry, -1, follow, 1);
        mTimer = kSpikeLife;
        mStep[1] = 1;
      }
      mCollision.Update(0, mSpeed);
      break;
    default: KernelAssert(false, "false", kSource, __LINE__); break;
  }
}
