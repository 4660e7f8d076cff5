#pragma once
// The enemy base: an actor whose damage goes to its damage record and whose notifications go to
// its AI object. Its target points are its position (index 0) and the position raised by 100
// (index 1), both with radius 100.
#include <cstdint>

#include "game/enemy/EnemyBody.h"
#include "game/world/CActor.h"
#include "game/world/CDamage.h"

class ICom;
struct SEnemyCreateData;

// An enemy's damage parameters: what its damage record and calculator read (calc.hp is the
// maximum vitality) and the style experience its killer earns.
struct SEnemyDamageParam {
  SDamageParam damage{};
  SDamageCalcParam calc{};
  float styleExp = 0.0f;
};

// The two chance tables of the kill reward.
enum : int {
  REWARD_TABLE_VITALITY = 0,  // orb kinds 10, 11, 12 (small, medium, large)
  REWARD_TABLE_GAUGE = 1,     // orb kinds 13, 14, 15
};
constexpr int REWARD_PICK_MAX = 4;
// The first roll (0..100) must stay below this percentage for a chance drop; 0 for a rank
// outside 0..7 or a q outside 0..4.
float EnemyRewardThreshold(int table, int rank, int q);
// The orbs of a successful first roll, by the player's maximum vitality, q and the second roll
// (0..100): their kinds in drop order (the larger first); answers the count.
int EnemyRewardPick(int table, float playerHpMax, int q, float roll, int kinds[REWARD_PICK_MAX]);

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

// Kill reward kinds of GiveKillReward.
enum : int8_t {
  KILL_REWARD_NORMAL = 0,  // orbs and style experience
  KILL_REWARD_NONE = 1,
  KILL_REWARD_RANK4 = 2,  // orbs at rank 4, no style experience
};

class CNonPlayer : public CActor, public INonPlayer {
 public:
  CNonPlayer() = default;
  ~CNonPlayer() override;

  void SetDamageParam(const SEnemyDamageParam* param) { mpDamageParam = param; }
  // The attacking player gains style experience (nothing without one).
  void GiveStyleExp(float amount);
  // The damage parameters, then the attacker's player number (255 for anything but a player);
  // a player's hit takes its reward rank.
  void SetAttacker(IActor* attacker, const SEnemyDamageParam* param);
  // Orbs (and for the normal kind style experience) for the attacking player; nothing in the
  // credits room or when no player attacked.
  void GiveKillReward(const SEnemyCreateData* record, int8_t kind);
  // The translucency for a camera near the position: false (draw opaque) at and beyond the far
  // distance, without a camera, and with the outputs unwritten.
  bool GetCameraFade(uint8_t* value, float* ratio, const FVECTOR* position) const;
  bool GetOwnCameraFade(uint8_t* value, float* ratio) const { return GetCameraFade(value, ratio, &mPos); }
  void SetCameraFade(float farDistance, float nearDistance, uint8_t valueFar, uint8_t valueNear) {
    mFadeFar = farDistance;
    mFadeNear = nearDistance;
    mFadeValueFar = valueFar;
    mFadeValueNear = valueNear;
  }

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

  // The 16-bit heading (65536 a turn, 0 looks along +z), kept as the rotation's y in radians
  // where the AI and the draw read it.
  int16_t Yaw16() const { return static_cast<int16_t>(GetEnemyYaw(this)); }
  void SetYaw16(int yaw) { SetEnemyYaw(this, static_cast<uint16_t>(yaw)); }
  // Turns the facing by the angle the scenery's carry turns the +z axis; a carry without rotation
  // leaves the yaw exactly as it was (rebuilding it from its sine and cosine would lose a unit).
  void TurnByCarry(const FMATRIX& carry);

  uint32_t mStatusFlags = 0;  // bits the enemy classes define
  ICom* mpCom = nullptr;      // the enemy's AI controller
  IDamage* mpDamage = nullptr;  // the enemy's damage record
  const SEnemyDamageParam* mpDamageParam = nullptr;
  uint8_t mAttacker = NONPLAYER_NO_ATTACKER;  // the player slot that hit it last
  float mFadeFar = 200.0f;      // camera distance from which it is drawn opaque
  float mFadeNear = 150.0f;     // camera distance up to which the near value holds
  uint8_t mFadeValueFar = 127;  // alpha (128 opaque) just inside the far distance
  uint8_t mFadeValueNear = 48;
};
