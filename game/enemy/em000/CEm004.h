#pragma once
// The simple enemy of enemy ids 16 to 19: the family's set-up with an animated charge on joint 9
// whose motion speeds up and whose colour heats up in three stages as the enemy loses vitality.
// It keeps the base's display and death sequences.
#include "game/enemy/em000/CEm000.h"

extern const SAttackStatus kEm004AttackStatus[EM_SIMPLE_STATUS_ROWS];
extern const SEmSimpleRow kEm004Row;

class CEm004 : public CEm000 {
 public:
  CEm004() : CEm000(&kEm004Row) {}
  ~CEm004() override = default;

  // Pooled create in the enemy work list with a copy of the record; null when the pool is
  // exhausted. Four bone groups: 23, 6, 6 and the charge's 4 fill the 39.
  static CNonPlayer* Create(SEnemyCreateData* record, void* package);

  void Setup() override;
  // 1000 plays nothing; any other index as the base.
  void SetMotionA(int index) override;
  // The base step, then the charge: its motion at the stage's speed and one stage change at most.
  void FollowGround() override;

  void UpdateDeathA() override { CNonPlayerDeath::UpdateDeathA(); }
  void UpdateDeathB() override { CNonPlayerDeath::UpdateDeathB(); }
  void HideModels() override { CNonPlayerDeath::HideModels(); }
  void ShowModels() override { CNonPlayerDeath::ShowModels(); }

  int32_t mChargeStage = 0;
  // Colour A red, green, blue; colour B red, green, blue; alpha A; alpha B.
  uint8_t mChargeColour[8] = {};
  SMotionBank mChargeMotion;
};
