#include "game/CPtcl.h"

// The emitter kinds are not built yet: no kind makes a particle.
CParticle* CPtclLine00::Create(const FMATRIX*, CEffectBase*, const SPtclParam*, const FMATRIX*, int, float, uint8_t) {
  return nullptr;  // not built yet
}
CParticle* CPtclPoly00::Create(const FMATRIX*, CEffectBase*, const SPtclParam*, const FMATRIX*, int, float, uint8_t) {
  return nullptr;  // not built yet
}
CParticle* CPtclPoly01::Create(const FMATRIX*, CEffectBase*, const SPtclParam*, const FMATRIX*, int, float, uint8_t) {
  return nullptr;  // not built yet
}
CParticle* CPtclSprt00::Create(const FMATRIX*, CEffectBase*, const SPtclParam*, const FMATRIX*, int, float, uint8_t) {
  return nullptr;  // not built yet
}
CParticle* CPtclLine01::Create(const FMATRIX*, CEffectBase*, const SPtclParam*, const FMATRIX*, int, float, uint8_t) {
  return nullptr;  // not built yet
}
CParticle* CPtclLine02::Create(const FMATRIX*, CEffectBase*, const SPtclParam*, const FMATRIX*, int, float, uint8_t) {
  return nullptr;  // not built yet
}
