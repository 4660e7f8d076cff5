#pragma once
// The game's six particle emitter kinds. Each creator takes its emitter from the effect heap,
// links it into work list 12, applies the parameter and makes one child particle per sub-block;
// null when the heap has no room.
#include <cstdint>

#include "high/CParticle.h"

class CPtclLine00 {
 public:
  static CParticle* Create(const FMATRIX* matrix, CEffectBase* parentWork, const SPtclParam* param,
                           const FMATRIX* parentMatrix, int linkMode, float hiddenTime, uint8_t endFlag);
};

class CPtclPoly00 {
 public:
  static CParticle* Create(const FMATRIX* matrix, CEffectBase* parentWork, const SPtclParam* param,
                           const FMATRIX* parentMatrix, int linkMode, float hiddenTime, uint8_t endFlag);
};

class CPtclPoly01 {
 public:
  static CParticle* Create(const FMATRIX* matrix, CEffectBase* parentWork, const SPtclParam* param,
                           const FMATRIX* parentMatrix, int linkMode, float hiddenTime, uint8_t endFlag);
};

class CPtclSprt00 {
 public:
  static CParticle* Create(const FMATRIX* matrix, CEffectBase* parentWork, const SPtclParam* param,
                           const FMATRIX* parentMatrix, int linkMode, float hiddenTime, uint8_t endFlag);
};

class CPtclLine01 {
 public:
  static CParticle* Create(const FMATRIX* matrix, CEffectBase* parentWork, const SPtclParam* param,
                           const FMATRIX* parentMatrix, int linkMode, float hiddenTime, uint8_t endFlag);
};

class CPtclLine02 {
 public:
  static CParticle* Create(const FMATRIX* matrix, CEffectBase* parentWork, const SPtclParam* param,
                           const FMATRIX* parentMatrix, int linkMode, float hiddenTime, uint8_t endFlag);
};
