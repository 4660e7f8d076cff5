// The gunner boss's launcher shot.
#include "game/enemy/em034/CEm034Shl05.h"

#include "high/effect/CEffectBase.h"

namespace {

// Sets up the straight shell with its collision and shot values, and picks the effects and sounds
// for a strike or a parry.
constexpr SEm034StraightShot kLauncherShot{{4, 7, true, 0.0f, {18.0f, 30.0f}, 5}, 276, 59, 500.0f};

}  // namespace

CEm034Shl05::CEm034Shl05() : CEm034StraightShell(kLauncherShot) {}

CEm034Shl05* CEm034Shl05::Create(const FVECTOR& position, const FVECTOR& velocity, uint8_t ally) {
  CEm034Shl05* shell = Em034MakeShell<CEm034Shl05>();
  if (shell == nullptr) return nullptr;
  shell->mPos = FVECTOR{position.x, position.y, position.z, 1.0f};
  shell->mVelocity = velocity;
  shell->mAlly = ally;
  return shell;
}

void CEm034Shl05::OnStrike(uint32_t flags) {
  // Bit 0x10000 is in both masks, so it gives effect 435 and sound 61; 0x20000 alone gives effect
  // 277 with the same sound.
  CEffectBase::CreateStd(3, (flags & 0x11040u) != 0 ? 435 : 277, &mMatrix);
  if ((flags & 0x30000u) != 0) PlaySe(61);
}

void CEm034Shl05::OnParried(uint32_t flags) {
  CEffectBase::CreateStd(3, 277, &mMatrix);
  if ((flags & 2u) != 0) PlaySe(47);
  PayStyle(true);
}
