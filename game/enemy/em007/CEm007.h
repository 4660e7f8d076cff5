#pragma once
// The enemy of enemy id 25: the three-model body of CEm006 without its chained second model,
// driven by the AI of the CEm000 family, with its own frame-counted death colours.
#include "game/enemy/com/CComEm000.h"
#include "game/enemy/em006/CEm006.h"

class CNonPlayer;
struct SEnemyCreateData;
struct SLoadOne;

class CEm007 : public CEm006Body {
 public:
  // Pooled create in the enemy work list with a copy of the record; null when the pool is
  // exhausted.
  static CNonPlayer* Create(SEnemyCreateData* record, void* package);
  static CNonPlayer* CreateFrom(SEnemyCreateData* record, const SLoadOne* load);

  void Setup() override;
  void OnExit() override;

  void DeathSequence();
  void HideBody();
  void ShowBody();
  void UpdateDeathB() override { DeathSequence(); }
  void HideModels() override { HideBody(); }
  void ShowModels() override { ShowBody(); }

  CComEm000 mCom;

 private:
  // Colour record 0 and 1 of the body (and record 1 of a second model when one is present).
  void PaintDeath(const SEmColour& first, const SEmColour& second);
  void RunFades();
  void End();
};
