// The gunner boss's bullet.
#include "game/enemy/em034/CEm034Shl00.h"

#include "high/effect/CEffectBase.h"
#include "high/work/CMtRandom.h"

namespace {

// Gives the straight flight the bullet's numbers and its two endings, a strike effect or a parry
// that pays style.
constexpr SEm034StraightShot kBullet{{0, 5, true, 0.0f, {18.0f, 30.0f}, 5}, 463, 31, 300.0f};

}  // namespace

CEm034Shl00::CEm034Shl00() : CEm034StraightShell(kBullet) {}

CEm034Shl00* CEm034Shl00::Create(const FVECTOR& position, const FVECTOR& velocity, uint8_t ally) {
  CEm034Shl00* shell = Em034MakeShell<CEm034Shl00>();
  if (shell == nullptr) return nullptr;
  // Setup runs only in the first Move, so these fields are in place before it reads them.
  shell->mPos = FVECTOR{position.x, position.y, position.z, 1.0f};
  shell->mVelocity = velocity;
  shell->mAlly = ally;
  return shell;
}

void CEm034Shl00::OnStrike(uint32_t flags) {
  CEffectBase::CreateStd(3, 10, &mMatrix);
  // Any contact shows the effect, but the sound needs one of these two bits; 0x20000 is the
  // scenery bit.
  if ((flags & 0x30000u) != 0) PlaySe((gMtRandom.GetU32() & 1u) != 0 ? 33 : 32);
}

void CEm034Shl00::OnParried(uint32_t) {
  CEffectBase::CreateStd(3, 473, &mMatrix);
  PlaySe(47);
  PayStyle(false);
}
