#pragma once
// The seizing boss's shockwave (actions 29 and 38): a ring that strikes twice and switches the
// arena's stage set 150 on for its second wave.
#include "game/enemy/em028/CEm028Shell.h"
#include "high/work/CWorkRef.h"

class CStageSet;

class CEm028Shl01 : public CEm028Shell {
 public:
  // At the matrix (body bone 3's translation), with the stage set the boss found (null none).
  static CEm028Shl01* Create(CEm028* owner, const FMATRIX* start, CStageSet* stageSet);
  void Move() override;
  void Setup() override;
  void OnKillRequest() override;

  // The set held by reference: it may end by itself while the wave runs.
  CWorkRef mStageSet;
  CStageSet* GetStageSet() const;
  FMATRIX mIdentity;
};
