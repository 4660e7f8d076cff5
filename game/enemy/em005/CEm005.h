#pragma once
// The simple enemy of enemy ids 20 to 23, which spawns its young: it carries an animated part on
// its body and launches spawn shells from it that hatch small enemies where they land. Its death
// turns its colours (at once or blended over 60 frames) and bursts its part groups in turn.
#include <cstdint>

#include "game/enemy/com/CComEm005.h"
#include "game/enemy/em006/CEm006.h"
#include "high/work/CWorkRef.h"

class CEm005Shl00;
class CEm005Shl01;
class CNonPlayer;
struct SEnemyCreateData;
struct SLoadOne;

constexpr int EM005_SHELLS = 3;

class CEm005 : public CEm006Body {
 public:
  // Pooled create in the enemy work list with a copy of the record; null when the pool is
  // exhausted.
  static CNonPlayer* Create(SEnemyCreateData* record, void* package);
  static CNonPlayer* CreateFrom(SEnemyCreateData* record, const SLoadOne* load);

  void Setup() override;
  // The base's draw: body, then the third model on bone 9.
  void Draw() override { CNonPlayerDeath::Draw(); }
  void PreMove() override;
  void OnKillRequest() override;

  // 1000 to 1002 launch spawn shell 0 to 2, 1003 releases them, other types play table A on
  // both character tables and on the carried part.
  void SetMotionA(int type) override;
  // The motion step: ground, both tables, and the carried part for id 20.
  void FollowGround() override;
  // The young a spawn mode hatches (one random draw).
  static int SelectSpawnId(int32_t mode);

  void CreateCarriedPart();
  void ReleaseCarriedPart();
  void ClassHook1() override { CreateCarriedPart(); }
  void ClassHook2() override { ReleaseCarriedPart(); }

  void DeathSequence();
  void HideBody();
  void ShowBody();
  void UpdateDeathB() override { DeathSequence(); }
  void HideModels() override { HideBody(); }
  void ShowModels() override { ShowBody(); }

  // The carried part and the spawn shells while their works are linked (asked to end or not); null
  // once they went. PreMove lets the ended ones go.
  CEm005Shl00* Carried() const;
  CEm005Shl01* Shell(int k) const;

  // Checked: the part and the shells may end and be freed while the spawner does not run (the
  // shells go on while an event holds the enemies), their memory going to another work.
  TWorkRef<CEm005Shl00> mCarried;
  CComEm005 mCom;
  TWorkRef<CEm005Shl01> mShells[EM005_SHELLS];

  struct SBurstStep;

 private:
  // The carried part made and set up; null (nothing kept) when either fails.
  CEm005Shl00* MakeCarriedPart();
  bool CarriesPartOnBody() const;
  void PaintBlend(float t);
  // The next burst step of a death record (its state minus `first` indexes the steps) once the
  // record's timer reaches it: one step a frame at most. True when the enemy was removed.
  bool RunBursts(SSequence& record, const SBurstStep* steps, int count, int first);
  void RunFades();
  void ForgetGoneWorks();
};
