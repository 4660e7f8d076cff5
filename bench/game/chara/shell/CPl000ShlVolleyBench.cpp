// The first character's volley shells at their busiest: per player a 10-shot lock-on volley, 10
// queued orbs, 10 homing missiles and 4 rain shots, for two players (the main player and the
// split copy), moved per frame with the collision frame. Shells that end are made again at the
// start of the next frame. The shells' own effects are looping fixture effects, so the shells
// live their whole flights (the effect works themselves move too); the one-shot effects end. The refill (counting and creating the
// shells that ended) is left out of the timing.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchEnv.h"
#include "game/chara/shell/CPl000Shl06.h"
#include "game/chara/shell/CPl000Shl08.h"
#include "game/chara/shell/CPl000Shl0e.h"
#include "game/chara/shell/CPl000Shl10.h"
#include "game/core/CAppli.h"
#include "game/core/CGameMediator.h"
#include "game/world/CCollisionGame.h"
#include "high/effect/CEffectMgr.h"
#include "high/effect/CValueMgr.h"
#include "high/work/CWorkMove.h"
#include "formats/EffectRecordWriter.h"
#include "rigs/FakePlayer.h"

namespace {

constexpr int kPlayers = 2;
constexpr int kVolley = 10;
constexpr int kOrbs = 10;
constexpr int kMissiles = 10;
constexpr int kRain = 4;
constexpr int kRows = 64;
constexpr int16_t kChild = 900;
constexpr int16_t kBriefChild = 901;

template <class T>
int CountLive(const CPlayer* owner) {
  int n = 0;
  for (CWork* w = gWorkMove.GetHead(PL000_SHELL_WORK_LIST); w != nullptr; w = w->GetNext()) {
    auto* shell = dynamic_cast<T*>(w);
    if (shell != nullptr && !w->IsGone() && shell->GetPlayer() == owner) ++n;
  }
  return n;
}

void BM_Pl000VolleysFrame(benchmark::State& state) {
  bench::StartWorkFrame();
  gAppli.mSceneKind = SCENE_KIND_NORMAL;
  // The effects the shells carry loop for as long as the shell lives; the one-shot effects (the
  // muzzle flashes, bursts, impacts and explosions) last 30 frames, as real ones end.
  if (!bench::RegisterLoopingEffects(kChild, {211, 512, 540, 624, 951})) {
    state.SkipWithError("no effect heap");
    return;
  }
  formats::EffectRecord brief;
  brief.Life(30);
  gEffectMgr.Register(brief.bytes.data(), 532, kBriefChild);
  formats::ValueEntry briefEntry;
  briefEntry.no = static_cast<uint16_t>(kBriefChild);
  std::vector<uint8_t> briefValue = formats::WriteValue({briefEntry});
  for (int no : {441, 484, 515, 906, 916}) {
    gValueMgr.Register(briefValue.data(), static_cast<uint32_t>(briefValue.size()), static_cast<int16_t>(no));
  }

  CCollisionGame collisionGame;
  CGameMediator room;
  room.mpCollisionGame = &collisionGame;
  gAppli.mpGameContext = &room;
  std::vector<SAttackStatus> rows(kRows);
  for (SAttackStatus& row : rows) row.damage = 10.0f;
  std::unique_ptr<rigs::FakePlayer> players[kPlayers];
  for (int p = 0; p < kPlayers; ++p) {
    players[p] = std::make_unique<rigs::FakePlayer>(0);
    players[p]->mPlayerNo = p;
    players[p]->mSplitHold = 1;
    players[p]->mpAttackTable[0] = rows.data();
    players[p]->mAttackTableCount[0] = kRows;
    players[p]->mPos = FVECTOR{300.0f * static_cast<float>(p), 0.0f, 0.0f, 1.0f};
    room.mpPlayer[p] = players[p].get();
  }
  FMATRIX bone;
  Vu0UnitMatrix(&bone);

  int serial = 0;
  const auto topUp = [&]() {
    for (int p = 0; p < kPlayers; ++p) {
      CPlayer* owner = players[p].get();
      const FVECTOR start{owner->mPos.x, 100.0f, owner->mPos.z, 1.0f};
      for (int n = CountLive<CPl000Shl06>(owner); n < kVolley; ++n, ++serial) {
        const FVECTOR target{start.x + static_cast<float>(serial % 7) * 50.0f, 100.0f, 900.0f, 1.0f};
        CPl000Shl06::Create(owner, &start, n % kVolley, nullptr, &target, static_cast<float>(n + 1) * 7.5f, 0);
      }
      for (int n = CountLive<CPl000Shl0e>(owner); n < kOrbs; ++n, ++serial) {
        CPl000Shl0e::Create(owner, &bone, 0, static_cast<uint8_t>(n), static_cast<uint8_t>(p), 0);
      }
      CPl000Shl0e::SetAllFlags(p, 1);
      for (int n = CountLive<CPl000Shl08>(owner); n < kMissiles; ++n, ++serial) {
        const FVECTOR target{start.x, 0.0f, 1500.0f, 1.0f};
        CPl000Shl08::Create(owner, &start, &target, 1, static_cast<uint8_t>(n));
      }
      for (int n = CountLive<CPl000Shl10>(owner); n < kRain; ++n, ++serial) {
        CPl000Shl10::Create(owner, &start, 0);
      }
    }
  };

  int live = 0;
  for (auto _ : state) {
    state.PauseTiming();
    topUp();
    state.ResumeTiming();
    collisionGame.BeginFrame();
    gWorkMove.Move();
    collisionGame.EndFrame();
    gWorkMove.PostMove();
    state.PauseTiming();
    live = 0;
    for (int p = 0; p < kPlayers; ++p) {
      live += CountLive<CPl000Shl06>(players[p].get()) + CountLive<CPl000Shl0e>(players[p].get()) +
              CountLive<CPl000Shl08>(players[p].get()) + CountLive<CPl000Shl10>(players[p].get());
    }
    state.ResumeTiming();
  }
  int works = 0;
  for (int list = 0; list < WORK_LIST_NUM; ++list) {
    for (CWork* w = gWorkMove.GetHead(list); w != nullptr; w = w->GetNext()) ++works;
  }
  state.counters["works"] = works;
  state.counters["shells"] = kPlayers * (kVolley + kOrbs + kMissiles + kRain);
  state.counters["live_after"] = live;
  gWorkMove.KillAll();
  gWorkMove.Move();
  gWorkMove.Move();
  CPl000Shl0e::ResetFlags();
  for (auto& player : players) player.reset();
  bench::EndEffectWorks();
  gAppli.mpGameContext = nullptr;
}
BENCHMARK(BM_Pl000VolleysFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
