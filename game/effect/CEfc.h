#pragma once
// The game's effect works: works in list 14 that create engine effects, place and move them, and
// end them again. CEfc is their base; the player's numbered effects (CEfcPub), spent gun
// cartridges (CEfcCartridge) and blob shadows (CEfcShadow) derive from it. This file also holds
// the entry points of the numbered player effects, the gun-side effects, the footstep and surface
// hit effects and the effect colour table.
#include <cstdint>

#include "game/effect/Efc.h"
#include "high/effect/CEffectRef.h"
#include "high/work/CWork.h"
#include "low/KernelAssert.h"
#include "low/Vu0.h"

class CCharTblMgr;
class CEffectBase;
class CLightSource;
class CPlayer;
class IActor;
struct SCollisionPoly;

// The work list of the effect works.
constexpr int EFC_WORK_LIST = 14;
// Numbered player effects run from 0 to 179.
constexpr int EFC_NUMBER_MAX = 179;
// Rate bits of the engine effects the effect works create.
constexpr uint32_t EFC_RATE_PLAYER = 8;
constexpr uint32_t EFC_RATE_ENEMY = 16;

class CEfc : public CWork {
 public:
  CEfc();
  ~CEfc() override;

  // A parent matrix was given at creation.
  bool HasStartParent() const { return mpParentMatrix != nullptr; }

  FMATRIX mMatrix;                         // own matrix
  const FMATRIX* mpParentMatrix = nullptr;  // not owned
  CEffectRef mEffect[3];  // checked: an effect may end on its own
  uint8_t mVariant = 0;

 protected:
  // Own matrix := parent x own, when a parent matrix is set.
  void TakeParent();
  // Forgets the effects whose works are free, asked to end or dead, and with `ended` also those
  // that have ended.
  void ForgetEffects(bool ended);
  // Asks the effect to end (with the end-mode flag when `endFlag`) and forgets it.
  static void EndEffect(CEffectBase** effect, bool endFlag);
  static void EndEffect(CEffectRef* effect, bool endFlag);
  void EndEffects(bool endFlag);
};

// The step machine of the effect works: the set-up on the first frame, the update on the others;
// another step is reported.
template <class T>
void EfcRunSteps(T* work, const char* source, int line) {
  switch (work->mStep[0]) {
    case 0: work->Setup(); break;
    case 1: work->Update(); break;
    default: KernelAssert(false, "false", source, line); break;
  }
}

// A numbered player effect on the parent matrix (EfcCreate: without a light): numbers 0 to 9, 39,
// 40, 64 and 65 are the gun-side effects; 71, 128 to 132, 143, 146 to 150 and numbers above 179
// are refused (reported, null); any other makes a CEfcPub. The light (numbers 0 to 9 only) is
// filled for the muzzle flash.
CEfc* EfcCreateEx(int number, const FMATRIX* parent, CLightSource* light, CPlayer* player);
// The gun-side effect of a number: the engine effect placed once beside the gun, the cartridge,
// the ground dust and the muzzle light. Returns the cartridge, or null.
CEfc* EfcCreateSideEffect(int number, const FMATRIX* parent, CLightSource* light, CPlayer* player);

// The colour of a colour type (0 to 4 and 14); another type is reported and leaves the output.
void EfcGetColor(int type, uint8_t* r, uint8_t* g, uint8_t* b);

// The spark of a shot hitting the scenery: turned to the polygon, 5 units off it.
CEffectBase* EfcSurfaceHit(IActor* actor, const SCollisionPoly* poly);
