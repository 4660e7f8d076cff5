// A room's worth of AI choices: 30 enemies each make one weighted choice by distance band a frame,
// from a parameter block shaped like the simple enemies' (three distance bands, six level
// thresholds, seven columns of ten pairs), at levels spread over the columns.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "game/enemy/com/CCom.h"
#include "game/enemy/com/CComAction.h"
#include "game/world/IActor.h"
#include "high/work/CMtRandom.h"

namespace {

constexpr int kEnemies = 30;
constexpr int kColumns = 7;
constexpr int kPairs = 10;

// Only the position matters here: the hooks are empty or return a fixed answer, and the HP getters
// leave their output untouched.
class BenchEnemy : public IActor {
 public:
  void DamagePart(const SAttackStatus*, IActor*, const FVECTOR*, uint8_t) override {}
  void Damage(const SAttackStatus*, IActor*, const FVECTOR*) override {}
  void AttackHit(const SAttackStatus*, IActor*, const FVECTOR*) override {}
  void ApplyDamage(const SAttackStatus*, IActor*) override {}
  void OnSignal(uint8_t, void*) override {}
  void OnAttackGuarded(uint8_t, const SAttackStatus*, IActor*) override {}
  void OnDeath(const SAttackStatus*, IActor*) override {}
  void OnDamageMode0(const SAttackStatus*, IActor*) override {}
  void OnDamageMode1(const SAttackStatus*, IActor*) override {}
  void OnDamageMode2(const SAttackStatus*, IActor*) override {}
  void OnRepel(const SAttackStatus*, IActor*) override {}
  void OnDamageGiven(const SAttackStatus*, IActor*) override {}
  void OnHitNoticeA(const SAttackStatus*, IActor*) override {}
  void OnHitNoticeB(const SAttackStatus*, IActor*) override {}
  void OnGuard(const SAttackStatus*, IActor*) override {}
  void OnStepPointUsed(int32_t) override {}
  bool GetTargetPos(int, FVECTOR*, float*) override { return false; }
  bool CanBeGrabbed(uint8_t) override { return false; }
  void OnGrabbed(uint8_t) override {}
  bool IsGrabbed(uint8_t) override { return false; }
  bool IsPowerUp() override { return false; }
  void SetPowerUpForce(uint8_t) override {}
  void HitFeedback(const SAttackStatus*, float, float, float, uint8_t) override {}
  float GetDamageRate() override { return 1.0f; }
  void GetHp(float*) override {}
  void GetHpMax(float*) override {}
  void SetPos(const FVECTOR* p) override { mPos = *p; }
  void GetPos(FVECTOR* out) override { *out = mPos; }
  void Setup() override {}
};

// Stores the action number and starts nothing, so no action code adds to the measured time.
class BenchCom : public CCom {
 public:
  void SetAction(int32_t action) override { last = action; }
  int32_t last = 0;
};

// Ten pairs of weight 10 in every column: a roll walks half a row on average.
struct Table {
  Table() {
    for (int c = 0; c < kColumns; ++c) {
      // Choice numbers are unique across the table, from 0 to 69: column 3, pair 4 gives 34. Each
      // column's weights add up to 100.
      for (int p = 0; p < kPairs; ++p) pairs[c][p] = SComChoice{c * kPairs + p, 10.0f};
      rows[c] = SComRow(pairs[c]);
    }
    // The three sets are built from the same rows, so the distance band does not change which
    // choices are on offer.
    for (SComRowSet& set : sets) set = SComRowSet(rows);
  }
  SComChoice pairs[kColumns][kPairs];
  SComRow rows[kColumns];
  SComRowSet sets[3];
};

void BM_ThirtyWeightedChoices(benchmark::State& state) {
  // Static, so it is built once even when the library calls this function again with another
  // iteration count.
  static const Table table;
  static constexpr float kDistBand[] = {300.0f, 800.0f, 0.0f};
  static constexpr float kLevelBand[] = {100.0f, 200.0f, 400.0f, 600.0f, 900.0f, 1200.0f, 0.0f};
  static constexpr SComPowerUp kPowerUp{10.0f, 100.0f, {1, 1, 1, 1, 1}, 50.0f};
  const SComParam param{table.sets, table.sets, table.sets, kDistBand, kLevelBand, {}, {}, &kPowerUp};
  // Both vectors get their full size here, because Init below is given the address of an element
  // and later growth would move it.
  std::vector<BenchEnemy> enemies(kEnemies);
  std::vector<BenchCom> coms(kEnemies);
  // A fixed seed on each entry makes the rolls start from the same sequence.
  gMtRandom.SetSeed(1);
  for (int i = 0; i < kEnemies; ++i) {
    // Measured from the origin, enemies 0 to 7 lie within 300, 8 to 19 within 800 and the rest
    // beyond.
    enemies[i].mPos = FVECTOR{static_cast<float>(i * 40), 0.0f, static_cast<float>(i * 13), 1.0f};
    coms[i].Init(nullptr, &param, nullptr, &enemies[i]);
    // Set after Init, so this value stands whatever Init leaves there. Base levels run from 0 to
    // 1160: enemy 10 gets 400, and the last stays under the 1200 threshold.
    coms[i].mBaseLevel = static_cast<float>(i * 40);
  }
  int32_t sum = 0;
  for (auto _ : state) {
    for (BenchCom& com : coms) sum += com.SelectAction(0);
    benchmark::DoNotOptimize(sum);
  }
  // One item is one choice, so the item rate is per enemy while the reported time covers all
  // thirty.
  state.SetItemsProcessed(state.iterations() * kEnemies);
}
BENCHMARK(BM_ThirtyWeightedChoices);

}  // namespace
