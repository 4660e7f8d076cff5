// The volume that follows the player's body.
#include "game/chara/shell/CPl000Shl05.h"

#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "low/KernelAssert.h"

namespace {

// Holds one attack sphere on or around the owner, for a time that depends on the shell kind.
// Create only stores the choices; the first Move runs SetUp, which picks radius, offset and attack
// row and attaches the sphere to mFollow, then goes straight on to the kind's own rule in the same
// update. Kinds that track the owner call Follow to rebuild mFollow before each collision update.
constexpr const char* kSource = "game/CPl000Shl05";
constexpr uint32_t kMask = 0x100;
constexpr float kBurstStart = 5.0f;
constexpr float kBurstEnd = 10.0f;
constexpr int kBurstUpdates = 5;
constexpr float kBurstRadius[8] = {200, 200, 300, 300, 300, 400, 400, 500};
constexpr int kBurstFirstRow = 52;

}  // namespace

CWork* CPl000Shl05::Create(CPlayer* player, const FVECTOR* position, int kind, int units) {
  CPl000Shl05* shell = CreateShell<CPl000Shl05>(player, ACTOR_KIND_PLAYER);
  if (shell == nullptr) return nullptr;
  shell->mPos = *position;
  shell->mShellKind = static_cast<uint8_t>(kind);
  // The value later indexes kBurstRadius and is stored in a byte, so it is clamped first: -2
  // becomes 0 and 9 becomes 7. Other kinds never read it.
  if (kind == 3 && !KernelAssert(units >= 0 && units <= 7, "units <= 7", kSource, __LINE__)) {
    units = units < 0 ? 0 : 7;
  }
  shell->mRowByte = static_cast<uint8_t>(units);
  return shell;
}

bool CPl000Shl05::SetUp(CPlayer* player) {
  float radius = 0.0f;
  FVECTOR offset{0.0f, 0.0f, 0.0f, 1.0f};
  int row = 0;
  int frames = -1;
  switch (mShellKind) {
    case 0:
      radius = 80.0f;
      offset = FVECTOR{0.0f, 50.0f, 50.0f, 1.0f};
      row = 25;
      break;
    case 1:
      radius = 40.0f;
      row = 26;
      break;
    case 3:
      // With 3 units the radius is 300 and the row 52 + 3 = 55.
      radius = kBurstRadius[mRowByte];
      offset = FVECTOR{0.0f, 150.0f, 0.0f, 1.0f};
      row = kBurstFirstRow + mRowByte;
      frames = kBurstUpdates;
      break;
    // Any other kind, 2 for example, is refused here, so the default branch in Move is reached by
    // kind 3 alone.
    default: KernelAssert(false, "false", kSource, __LINE__); return false;
  }
  int rows = 0;
  const SAttackStatus* table = OwnerAttackTable(&rows);
  if (!KernelAssert(table != nullptr && row < rows, "row < rows", kSource, __LINE__)) return false;
  Pl000WriteEntry(mEntry, COLLISION_ENTRY_ATTACK, 0, 0);
  Pl000WriteSphere(mShape, 0.0f, 0.0f, 0.0f, radius);
  Vu0UnitMatrix(&mOffset);
  mOffset[3][0] = offset.x;
  mOffset[3][1] = offset.y;
  mOffset[3][2] = offset.z;
  // Kind 1 never calls Follow, so this matrix is the one it keeps.
  Vu0MulMatrix(&mFollow, player->GetWorldMatrix(), &mOffset);
  mCollision.Init(mEntry, sizeof(mEntry), mShape, sizeof(mShape), PL000_SHELL_GROUP, table + row, rows - row, this,
                  nullptr);
  mCollision.SetAttackStatus(0);
  mCollision.NewAttackNo();
  mCollision.mHitMask = kMask;
  const FMATRIX* follow[1] = {&mFollow};
  mCollision.SetCollision(0, frames, follow, 1);
  return true;
}

void CPl000Shl05::Follow(const CPlayer* player) {
  FMATRIX body;
  Vu0UnitMatrix(&body);
  // The move yaw of the running action.
  Vu0RotMatrixY(&body, &body, static_cast<float>(player->mTargetYaw) * VU0_RAD_PER_ANGLE16);
  body[3][0] = player->mPos.x;
  body[3][1] = player->mPos.y;
  body[3][2] = player->mPos.z;
  // The offset is applied inside the turned body frame: kind 0 stays 50 up and 50 along the body's
  // own Z axis whichever way it faces.
  Vu0MulMatrix(&mFollow, &body, &mOffset);
}

void CPl000Shl05::Move() {
  if (!KeepOwner()) return;
  CPlayer* player = GetPlayer();
  if (mStep[0] == 0) {
    if (!SetUp(player)) {
      RequestKill();
      return;
    }
    mStep[0] = 1;
  }
  // Plain frames: the speed is never refreshed, the volume steps by 1.0.
  switch (mShellKind) {
    case 0:
      if (player->mAction != eActRide) {
        RequestKill();
        return;
      }
      Follow(player);
      mCollision.Update(0, 1.0f);
      break;
    case 1:
      // The first Move updates the sphere and sets the step; the second only removes it.
      if (mStep[1] != 0) {
        RequestKill();
        return;
      }
      mCollision.Update(0, 1.0f);
      mStep[1] = 1;
      break;
    default:
      mElapsed += mSpeed;
      if (mElapsed > kBurstEnd) {
        RequestKill();
        return;
      }
      // In steps of 1.0, updates 1 to 5 do nothing, 6 to 10 move and update the sphere, which
      // makes the five of kBurstUpdates, and 11 removes it.
      if (mElapsed > kBurstStart) {
        Follow(player);
        mCollision.Update(0, 1.0f);
      }
      break;
  }
}
