#pragma once
// The damage calculation of a body: an accepted hit lowers the owner's vitality and two stagger
// gauges by the attack's values scaled by the body's rates, the attacker's damage rate, a random
// critical bonus, the owner's power-up state and the difficulty, and tells both sides what
// happened: the attacker its hit feedback, the owner one of four outcomes (death, or the heavy,
// medium or light reaction). The first gauge running out gives the heavy reaction and refills
// both gauges, the second alone the medium one; the gauges refill by themselves after 180 frames
// without a hit.
#include <cstdint>

class IActor;
struct SAttackStatus;

// The rates of a body, in percent.
struct SDamageRates {
  float classRate[8];  // by the attack class
  float typeRate[2];   // by the hit type
};

// What the calculation reads of the owner's parameter block.
struct SDamageCalcParam {
  float hp;         // the starting vitality
  float gauge1Max;
  float gauge2Max;
};

// The owner's live vitality and gauges.
struct SDamageResult {
  uint8_t state[2];  // 255 after Init; the owner's
  float hp;
  float gauge1;
  float gauge2;
};

// Feedback factors A and B passed to the attacker, by the owner's actor id.
constexpr int DAMAGE_FACTOR_COUNT = 64;
// Frames without a hit after which both gauges are full again.
constexpr float DAMAGE_REFILL_FRAMES = 180.0f;

class IDamageCalc {
 public:
  virtual ~IDamageCalc() = default;
  // Mode 0, 1 or 2 chooses the outcome of Apply.
  virtual void Init(const SDamageCalcParam* param, SDamageResult* result, IActor* owner, int32_t mode) = 0;
  // Once per frame: counts the frames since the last hit and refills the gauges after 180.
  virtual void Update() = 0;
  // A hit through the collision road; nothing without a status or rates. Without an attacker the
  // owner is still hurt, at rate 1.0 and with no side's adjustments, and nobody gets feedback.
  virtual void Calc(const SAttackStatus* status, IActor* attacker, const SDamageRates* rates) = 0;
  // A damage applied directly, with the attack-class rate alone; nothing when an argument is null.
  virtual void Apply(const SAttackStatus* status, IActor* attacker, const SDamageRates* rates) = 0;
};

class CDamageCalc : public IDamageCalc {
 public:
  void Init(const SDamageCalcParam* param, SDamageResult* result, IActor* owner, int32_t mode) override;
  void Update() override;
  void Calc(const SAttackStatus* status, IActor* attacker, const SDamageRates* rates) override;
  void Apply(const SAttackStatus* status, IActor* attacker, const SDamageRates* rates) override;

  float GetFramesSinceHit() const { return mFrames; }

 private:
  // HitFeedback on the attacker with the owner's factors.
  void Feedback(const SAttackStatus* status, IActor* attacker, float damage, uint8_t killed) const;

  const SDamageCalcParam* mpParam = nullptr;
  SDamageResult* mpResult = nullptr;
  IActor* mpOwner = nullptr;
  float mFrames = 0.0f;
  int32_t mMode = 0;
};
