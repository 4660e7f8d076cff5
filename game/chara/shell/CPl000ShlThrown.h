#pragma once
// The thrown weapons: the sword (weapon 0, with its own model) and the hook (weapon 9, an effect
// stands for it). Both fly forward from the character's chest, carry off the first enemy that may
// be carried, stick into walls and fly back when recalled, when their time is up or when the
// carried enemy is gone. They talk to the character only through the weapon's state: 0 (back in
// the hand) removes the shell at once, 2 asks for the return, and a shell removed while the state
// is not 0 writes 3. One design, two sets of constants.
#include <cstdint>

#include "game/chara/shell/CPl000ShlBase.h"
#include "game/world/CDraw.h"

class CNonPlayer;

// What differs between the two thrown weapons.
struct SPl000ThrownKind {
  uint8_t weaponId;
  float startV, growth, cap;
  float returnV, returnGrowth, returnCap;
  float range;
  int flightRow;
  int contactSound, contactSoundSet;
  int catchEffect;
};

class CPl000ShlThrown : public CPl000ShlBase {
 public:
  enum : uint8_t { PHASE_FLY = 0, PHASE_CARRY = 1, PHASE_STUCK = 2, PHASE_RETURN = 3 };
  static constexpr float kFlightTime = 300.0f;
  static constexpr float kLifeTime = 600.0f;
  static constexpr float kAimDistance = 800.0f;
  static constexpr float kCatchDistance = 100.0f;

  explicit CPl000ShlThrown(const SPl000ThrownKind& kind) : mKindData(kind) {}

  void Move() override;
  void Setup() override;
  void OnKillRequest() override;
  void AttackHit(const SAttackStatus* status, IActor* target, const FVECTOR* hit) override;

  // The carried enemy while it is still a live enemy of the room's enemy sets; null otherwise.
  CNonPlayer* CarriedEnemy() const;

  const SPl000ThrownKind& mKindData;
  uint8_t mCatchFailed = 0;
  uint8_t mCaught = 0;
  uint8_t mPhase = PHASE_FLY;
  uint8_t mPart = 2;
  float mV = 0.0f;
  float mFlightTimer = 0.0f;
  float mCarryTimer = 0.0f;
  float mLife = 0.0f;
  FVECTOR mCarryOffset{};
  FVECTOR mDirection{};
  CNonPlayer* mpCarried = nullptr;  // compared against the live enemy list, never used unchecked
  CEffectRef mEffect;

 protected:
  // The kinds' own steps.
  virtual bool SetupKind() = 0;        // false removes the shell
  virtual void RegisterFlight() = 0;   // the flight volumes with a new attack number
  virtual void FlyContact(bool* handled) = 0;
  virtual void StartCarryKind() = 0;
  virtual void CarryKind() = 0;        // after the shell follows the part
  virtual void OnCarriedDown() = 0;    // the carried enemy's vitality reached 0
  virtual void StartReturnKind() = 0;
  virtual void BuildFlightMatrix();
  virtual void ReturnSpin() {}
  virtual void StuckKind() {}
  virtual void CarryMatrixKind(FMATRIX*) {}
  virtual void FlySpin() {}

  CPlayer* OwnerState(int32_t* state) const;
  void StartCarry();
  void StartReturn();
  void Fly();
  void Carry();
  void Stuck();
  void Return();
  // The contact effect and sound at the position.
  void ContactEffect();
  void ContactSound();
  FVECTOR StartPoint(const CPlayer* owner) const;
};

class CPl000Shl03 : public CPl000ShlThrown {
 public:
  CPl000Shl03();
  // The thrown sword from the weapon's world matrix (kept, not read) along the owner's yaw; null
  // when it cannot be made.
  static CWork* Create(CPlayer* player, const FMATRIX* weaponWorld, int16_t yaw);

  void Draw() override;
  void OnExit() override;

  static constexpr int kFlightVolumes = 5;
  uint8_t mList[kFlightVolumes * COLLISION_ENTRY_BYTES] = {};
  uint8_t mShapes[kFlightVolumes * COLLISION_SHAPE_BYTES] = {};
  CDraw mDraw;
  uint8_t mModelBound = 0;
  float mCarryRehit = 0.0f;
  float mRoll = 0.0f;       // degrees, -180..180
  float mSpin = 0.0f;       // degrees, the return's turn about the vertical axis
  const FMATRIX* mpWeaponWorld = nullptr;

 protected:
  bool SetupKind() override;
  void RegisterFlight() override;
  void FlyContact(bool* handled) override;
  void StartCarryKind() override;
  void CarryKind() override;
  void OnCarriedDown() override;
  void StartReturnKind() override;
  void BuildFlightMatrix() override;
  void ReturnSpin() override;
  void CarryMatrixKind(FMATRIX* matrix) override;
  void FlySpin() override;

 private:
  void WriteFlightVolumes();
  void InitVolumes(int row);
  void Relaunch();
};

class CPl000Shl09 : public CPl000ShlThrown {
 public:
  CPl000Shl09();
  // The thrown hook along the owner's yaw; the bone matrix is kept, not read. Null owner: null
  // without allocating.
  static CWork* Create(CPlayer* player, const FMATRIX* bone, int16_t yaw);

  uint8_t mList[2 * COLLISION_ENTRY_BYTES] = {};
  uint8_t mShapes[2 * COLLISION_SHAPE_BYTES] = {};
  uint8_t mBlastList[COLLISION_ENTRY_BYTES] = {};
  uint8_t mBlastShape[COLLISION_SHAPE_BYTES] = {};
  int16_t mYawCopy = 0;
  const FMATRIX* mpBone = nullptr;

 protected:
  bool SetupKind() override;
  void RegisterFlight() override;
  void FlyContact(bool* handled) override;
  void StartCarryKind() override;
  void CarryKind() override;
  void OnCarriedDown() override;
  void StartReturnKind() override;
  void StuckKind() override;

 private:
  void Release();
};
