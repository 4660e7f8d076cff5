#pragma once
// An enemy driven by an AI controller of its own: the enemy face's power-up and appearance
// questions are answered by the controller's state.
#include <cstdint>

#include "game/enemy/CNonPlayer.h"
#include "game/enemy/com/CCom.h"

class CNonPlayerCom : public CNonPlayer, public CCom {
 public:
  bool IsPowerUp() override { return CCom::IsPowerUp(); }
  void SetPowerUpForce(uint8_t flag) override { CCom::SetPowerUpForce(flag); }
  void AddPowerUpGauge(float value) override { CCom::AddPowerUpGauge(value); }
  void SetAppearMode1() override { CCom::SetAppearMode1(); }
  void SetAppearMode2() override { CCom::SetAppearMode2(); }
};
