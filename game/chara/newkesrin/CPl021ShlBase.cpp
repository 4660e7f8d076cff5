/*
 * Gives the shells access to their owner's parameters, with 0 when the owner or its shell face is
 * absent, and turns direction vectors into yaws and matrices.
 */
#include "game/chara/newkesrin/CPl021ShlBase.h"

#include <cmath>

#include "game/player/CPlayer.h"

IPl021ShellOwner* CPl021ShlBase::Owner() const { return dynamic_cast<IPl021ShellOwner*>(GetPlayer()); }

bool CPl021ShlBase::HasShellFace(CPlayer* owner) { return dynamic_cast<IPl021ShellOwner*>(owner) != nullptr; }

float CPl021ShlBase::Param(uint32_t offset) const {
  const IPl021ShellOwner* owner = Owner();
  return owner != nullptr ? owner->GetShellParam(offset) : 0.0f;
}

float CPl021ShlBase::YawRadians(const FVECTOR& direction) { return std::atan2(direction.x, direction.z); }

int16_t CPl021ShlBase::YawAngle(float radians) {
  // Rounds to the nearest step: a quarter turn gives 16384, and both half turns, plus and minus,
  // wrap to -32768.
  const auto turn = static_cast<int32_t>(std::floor(radians * 65536.0f / 6.2831853f + 0.5f));
  return static_cast<int16_t>(static_cast<uint16_t>(turn & 0xFFFF));
}

void CPl021ShlBase::BuildDirectionMatrix(const FVECTOR& direction) {
  FVECTOR axis{direction.x, direction.y, direction.z, 0.0f};
  FVECTOR up{0.0f, 1.0f, 0.0f, 0.0f};
  Vu0UnitMatrix(&mMatrix);
  // A zero direction has no axis to build from, so the unit rotation stays.
  if (axis.x != 0.0f || axis.y != 0.0f || axis.z != 0.0f) Vu0AxisMatrixZY(&mMatrix, &axis, &up);
  mMatrix[3][0] = mPos.x;
  mMatrix[3][1] = mPos.y;
  mMatrix[3][2] = mPos.z;
  mMatrix[3][3] = 1.0f;
}
