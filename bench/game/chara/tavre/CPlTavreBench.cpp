// The attack dispatch of two type-0 characters per frame: the main player in the rapid thrusts
// (the hold window polled every frame) and the split copy in the style-1 ShotGun spin (a blast
// every frame through the shot routine), both restarted whenever their attack ends.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "game/chara/tavre/CPlTavre.h"
#include "game/core/CAppli.h"
#include "game/core/CGameMediator.h"
#include "game/core/GameMemory.h"
#include "low/LittleEndian.h"

namespace {

std::vector<uint8_t> Entry(uint32_t size, float value) {
  std::vector<uint8_t> bytes(size, 0);
  for (uint32_t at = 0; at + 4 <= size; at += 4) WriteF32LE(&bytes[at], value);
  return bytes;
}

struct Players {
  Players() {
    if (!GameMemReady()) GameMemInit();
    if (GameHeap(0).size == 0) GameHeapInit();
    gAppli.mpGameContext = &mediator;
    for (int i = 0; i < 2; ++i) {
      players[i] = std::make_unique<CPlTavre>();
      CPlTavre& p = *players[i];
      p.mPlayerNo = i;
      for (int e = 0; e < CPlayer::kCharEntryNum; ++e) {
        p.mpCharEntry[e] = entries[e].data();
        p.mCharEntrySize[e] = static_cast<uint32_t>(entries[e].size());
      }
      p.mCommandBits[0] = p.mCommandBits[1] = 0xFFFFFFFF;
      p.mWeaponId[0] = 0;
      p.mWeaponId[3] = 6;
      p.mGunSlot = 3;
      mediator.mpPlayer[i] = &p;
    }
  }
  ~Players() {
    for (CPlayer*& slot : mediator.mpPlayer) slot = nullptr;
    gAppli.mpGameContext = nullptr;
  }
  void Start(CPlTavre& p, int id) {
    p.mAttackId = static_cast<int8_t>(id);
    p.SetActionAttack(eActAttack, -1, -1);
  }

  CGameMediator mediator;
  // Every value 1.0: one-frame timers, a long hold window.
  std::vector<uint8_t> entries[3] = {Entry(CPlTavre::kEntry9Size, 1.0f), Entry(CPlTavre::kEntry10Size, 1.0f),
                                     Entry(CPlTavre::kEntry11Size, 1.0f)};
  std::unique_ptr<CPlTavre> players[2];
};

void BM_TwoPlayersDispatching(benchmark::State& state) {
  Players room;
  const int ids[2] = {14, 144};
  for (auto _ : state) {
    for (int i = 0; i < 2; ++i) {
      CPlTavre& p = *room.players[i];
      if (p.mAction != eActAttack) room.Start(p, ids[i]);
      p.AttackDispatch(0);
      p.AttackDispatch(1);
    }
    benchmark::DoNotOptimize(room.players[0]->mActStep);
  }
}
BENCHMARK(BM_TwoPlayersDispatching);

}  // namespace
