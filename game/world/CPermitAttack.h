#pragma once
// Attack permission: up to ten timed slots. An enemy that wants to start an attack (or seize the
// player) asks whether a slot is free and takes one for a time; the slot frees itself once that
// time has run out. The room's enemy-set control owns the one its enemies share, the player one
// for the enemies that grab it.
#include <cstdint>

constexpr int PERMIT_ATTACK_MAX = 10;

class IPermitAttack {
 public:
  virtual ~IPermitAttack() = default;
  virtual void SetAttackNum(int n) = 0;
  virtual void Update() = 0;
  virtual bool IsFree() const = 0;
  virtual int Take(float time) = 0;
};

class CPermitAttack : public IPermitAttack {
 public:
  // n slots, at most 10, all free with time 0; 0 or below leaves no usable slot.
  void SetAttackNum(int n) override;
  // Once a frame: each busy slot loses the enemy-side rate / 60 seconds and frees itself once its
  // time is below 0 (a time of exactly 0 stays busy one more update).
  void Update() override;
  // A slot below the count is free.
  bool IsFree() const override;
  // Takes the first free slot for the time (seconds) and answers its index; answers the count
  // when every slot is busy (nothing taken).
  int Take(float time) override;

  int16_t GetAttackNum() const { return mCount; }
  bool IsBusy(int slot) const { return slot >= 0 && slot < PERMIT_ATTACK_MAX && mSlot[slot].busy != 0; }

 private:
  struct Slot {
    uint8_t busy = 0;
    float time = 0.0f;
  };
  // The usable slots; never above PERMIT_ATTACK_MAX, 0 or below: none.
  int Usable() const { return mCount < 0 ? 0 : mCount; }

  int16_t mCount = 0;
  Slot mSlot[PERMIT_ATTACK_MAX];
};
