#pragma once
// The enemy base: an actor whose damage goes to its damage record and whose notifications go to
// its AI object. Its target points are its position (index 0) and the position raised by 100
// (index 1), both with radius 100.
#include <cstdint>

#include "game/world/CActor.h"

class ICom;
class IDamage;
struct SEnemyCreateData;

// The enemy face of an actor, through which AI controllers, enemy sets, reactions and rewards
// talk to an enemy without knowing its class.
class INonPlayer {
 public:
  virtual ~INonPlayer() = default;
  virtual void SetAppearMode1() = 0;
  virtual void SetAppearMode2() = 0;
  virtual void Remove() = 0;
  virtual void SetMotionA(int index) = 0;
  virtual void SetMotionB(int index) = 0;
  virtual void FollowGround() = 0;
  virtual void ApplyRootMotion() = 0;
  virtual float GetMotionFrame() = 0;
  virtual bool IsMotionEnd() = 0;
  virtual bool IsOnGround() = 0;
  virtual bool IsWallHit() = 0;
  virtual uint16_t GetWallAngle() = 0;
  virtual bool IsOnScreen() = 0;
  virtual void DrawOverEffects() = 0;
  virtual void DrawNormal() = 0;
  // The one entry for effects, sounds and deaths by number; arg is a position for most types.
  virtual void SetReaction(int32_t type, const void* arg) = 0;
  virtual void StartHitSwing(int which) = 0;
  virtual void TakeAttackerRank() = 0;
  virtual float ScaleOrbAmount(uint32_t amount) = 0;
  virtual void DropRewards(const SEnemyCreateData* record, uint32_t amount) = 0;
  virtual void AddPowerUpGauge(float value) = 0;

  FVECTOR mCarryOffset{};     // how far the ground it stands on moved it last frame
  FVECTOR mPushBackOffset{};  // how far scenery collision pushed it out last frame
  int32_t mRewardRank = 0;    // the attacking player's stylish rank 0..7
};

constexpr float NONPLAYER_TARGET_RADIUS = 100.0f;
constexpr float NONPLAYER_TARGET_RAISE = 100.0f;
// No player slot attacked the enemy.
constexpr uint8_t NONPLAYER_NO_ATTACKER = 255;

class CNonPlayer : public CActor, public INonPlayer {
 public:
  CNonPlayer() = default;
  ~CNonPlayer() override = default;

  // To the damage record.
  void Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) override;
  // To the damage record's Apply, only when both are given.
  void ApplyDamage(const SAttackStatus* status, IActor* other) override;
  bool GetTargetPos(int index, FVECTOR* point, float* radius) override;

  // To the AI object.
  void AttackHit(const SAttackStatus* status, IActor* target, const FVECTOR* hit) override;
  void OnSignal(uint8_t code, void* data) override;
  void OnAttackGuarded(uint8_t guard, const SAttackStatus* status, IActor* guarding) override;
  void OnDeath(const SAttackStatus* status, IActor* attacker) override;
  void OnDamageMode0(const SAttackStatus* status, IActor* attacker) override;
  void OnDamageMode1(const SAttackStatus* status, IActor* attacker) override;
  void OnDamageMode2(const SAttackStatus* status, IActor* attacker) override;
  void OnRepel(const SAttackStatus* status, IActor* other) override;
  void OnDamageGiven(const SAttackStatus* status, IActor* damaged) override;
  void OnHitNoticeA(const SAttackStatus* status, IActor* other) override;
  void OnHitNoticeB(const SAttackStatus* status, IActor* other) override;
  void OnGuard(const SAttackStatus* status, IActor* attacker) override;
  bool CanBeGrabbed(uint8_t kind) override;
  void OnGrabbed(uint8_t kind) override;
  bool IsGrabbed(uint8_t kind) override;
  bool IsPowerUp() override;
  void SetPowerUpForce(uint8_t flag) override;

  // The INonPlayer defaults.
  void SetAppearMode1() override;
  void SetAppearMode2() override;
  void Remove() override;
  void SetMotionA(int index) override;
  void SetMotionB(int index) override;
  void FollowGround() override;
  void ApplyRootMotion() override;
  float GetMotionFrame() override;
  bool IsMotionEnd() override;
  bool IsOnGround() override;
  bool IsWallHit() override;
  uint16_t GetWallAngle() override;
  bool IsOnScreen() override;
  void DrawOverEffects() override;
  void DrawNormal() override;
  void SetReaction(int32_t type, const void* arg) override;
  void StartHitSwing(int which) override;
  void TakeAttackerRank() override;
  float ScaleOrbAmount(uint32_t amount) override;
  void DropRewards(const SEnemyCreateData* record, uint32_t amount) override;
  void AddPowerUpGauge(float value) override;

  uint32_t mStatusFlags = 0;  // bits the enemy classes define
  ICom* mpCom = nullptr;      // the enemy's AI controller
  IDamage* mpDamage = nullptr;  // the enemy's damage record
  uint8_t mAttacker = NONPLAYER_NO_ATTACKER;  // the player slot that hit it last
};
