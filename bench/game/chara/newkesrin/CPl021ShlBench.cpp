// The type-3 character's shells in one frame: a ring of six swords circling him, a thrown blade
// and 10 burst waves in flight, against 4 enemy bodies of the collision frame. Shells that end are
// made again at the start of the next frame. The frame is the collision frame's opening, the work
// lists' move and post-move, and the frame's resolution. The effect data are not loaded, so the
// shells run without their effects.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "bench/BenchEnv.h"
#include "bench/ShellTargets.h"
#include "game/chara/newkesrin/CPl021Shl00.h"
#include "game/chara/newkesrin/CPl021Shl01.h"
#include "game/chara/newkesrin/CPl021Shl03.h"
#include "game/core/CAppli.h"
#include "game/core/CGameMediator.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/GameMemory.h"
#include "game/world/CCollisionGame.h"
#include "game/world/CCollisionMgr.h"
#include "high/work/CWorkMove.h"
#include "formats/DemoPackageWriter.h"
#include "formats/ModelWriter.h"

namespace {

// Times one frame of shell work at a steady load. The benchmark builds just enough of a game by
// hand (a room, a loaded character package, an owner outside the work lists, target bodies), then
// each iteration refills the missing shells, turns the ring and runs the shared shell frame. The
// owner links the two halves: shells read their parameters and ring state from it and report back
// when a ring sword goes, which is how the next refill knows what to replace.
constexpr int kRingSwords = 6;
constexpr int kWaves = 10;
constexpr int kEnemies = 4;
constexpr int kRows = 64;

class BenchOwner : public bench::ShellOwner, public IPl021ShellOwner {
 public:
  BenchOwner() : bench::ShellOwner(3) {}

  // Answers by byte offset with fixed numbers in place of loaded parameters. An offset without a
  // case yields 1, not 0.
  float GetShellParam(uint32_t offset) const override {
    switch (offset) {
      case 0xAC: return 3000.0f;   // the blade flies long
      case 0xB4: return 20.0f;
      case 0xB8: return 10.0f;
      case 0xBC: return 30.0f;
      case 0xF4: return 150.0f;
      case 0x190: return 1000.0f;  // the ring swords never run out of hits
      case 0x194: return 1000.0f;
      case 0x218: return 3000.0f;
      case 0x21C: return 2.0f;
      case 0x220: return 0.5f;
      case 0x224: return 5.0f;
      default: return 1.0f;
    }
  }
  SPl021RingView GetRingView() const override { return ring; }
  bool GetShellTargetPos(int, FVECTOR*) const override { return false; }
  const CLockOnTarget* GetBladeTargetLock() const override { return nullptr; }
  void SetBladeTarget(IActor*) override {}
  // Empties the slot of the sword that went, so that the next top-up makes a new one at the same
  // index. Without this the slot would keep a stale pointer and the ring would stay short. A shell
  // found in no slot changes nothing.
  void OnRingShellGone(CPl021Shl01* shell) override {
    for (CPl021Shl01*& slot : mRing) {
      if (slot == shell) slot = nullptr;
    }
  }

  SPl021RingView ring;
  CPl021Shl01* mRing[kRingSwords] = {};
};

template <class T>
int CountLive() {
  return bench::CountLive<T>(PL021_SHELL_WORK_LIST);
}

std::vector<uint8_t> OneJointModel() {
  formats::MdlSpec spec;
  spec.joints.assign(1, formats::MdlJointSpec{});
  spec.partTable = {0};
  return formats::WriteModel(spec).bytes;
}

void BM_Pl021ShellsFrame(benchmark::State& state) {
  bench::StartWorkFrame();
  gAppli.mSceneKind = SCENE_KIND_NORMAL;
  CCollisionGame collisionGame;
  CGameMediator room;
  room.mpCollisionGame = &collisionGame;
  gAppli.mpGameContext = &room;
  gLoadCtrl.Init();

  // The character's main package with the blade (items 23, 24) and the sword (item 25).
  std::vector<std::optional<formats::PackageBytes>> items(26);
  items[23] = OneJointModel();
  items[24] = formats::WriteShadow(formats::ShwSpec{}).bytes;
  items[25] = OneJointModel();
  const formats::PackageBytes package = formats::WriteDataPackage(items);
  SLoadOne* record = gLoadCtrl.GetLoadOne(LD_KIND_PLAYER, 3);
  void* memory = record != nullptr ? MemAlloc(&record->memory, static_cast<unsigned>(package.size()), 0) : nullptr;
  if (memory == nullptr) {
    state.SkipWithError("no memory for the character's package");
    return;
  }
  // Stands in for a finished load: the bytes go into memory held by the record, which is then
  // marked loaded, and the fix-up runs on that copy. All of it must precede the first shell.
  std::memcpy(memory, package.data(), package.size());
  record->data = memory;
  record->type = 3;
  record->state = LD_STATE_LOADED;
  PackageFixUp(memory, record->GetDataSize());

  auto owner = std::make_unique<BenchOwner>();
  CWork::LinkCreated(owner.get(), PL_WORK_LIST);
  // Taken out of the list again, so the owner stays with its unique_ptr and is not moved as a work
  // during the measured frames.
  gWorkMove.Unlink(owner.get());
  room.mpPlayer[PL_MAIN] = owner.get();
  // The owner and the targets both point into these rows, so the vector must not be resized while
  // either is in use.
  std::vector<SAttackStatus> rows(kRows);
  for (SAttackStatus& row : rows) row.damage = 10.0f;
  owner->mpAttackTable[0] = rows.data();
  owner->mAttackTableCount[0] = kRows;
  owner->mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  owner->ring.ringOn = 1;
  FMATRIX bone;
  Vu0UnitMatrix(&bone);
  bone[3][1] = 100.0f;

  std::vector<bench::TargetBody> enemies = bench::MakeTargetRing(kEnemies, 0x2000, 0x4000, 800.0f, rows.data());

  int volley = 0;
  // Runs inside the timed span, so making replacements counts towards the frame. Ring swords are
  // tracked by slot, because each has its own index; the blade and the waves are only counted.
  const auto topUp = [&]() {
    for (int i = 0; i < kRingSwords; ++i) {
      if (owner->mRing[i] == nullptr) owner->mRing[i] = CPl021Shl01::Create(owner.get(), 1, i, '4');
    }
    if (CountLive<CPl021Shl00>() == 0) {
      const FVECTOR at{0.0f, 100.0f, 0.0f, 1.0f};
      const FVECTOR velocity{0.0f, 0.0f, 20.0f, 0.0f};
      CPl021Shl00::Create(at, velocity, owner.get());
    }
    for (int n = CountLive<CPl021Shl03>(); n < kWaves; ++n, ++volley) {
      // 6553 is about a tenth of the 16-bit range, so ten successive waves spread over all of it.
      // The cast wraps: volley 5 gives 32765, volley 6 gives 39318, which becomes -26218.
      CPl021Shl03::Create(owner.get(), &bone, static_cast<int16_t>(volley * 6553));
    }
  };

  int live = 0;
  for (auto _ : state) {
    topUp();
    owner->ring.frameCount += 1;
    // Wraps through the 16-bit range about every 24 frames (24 * 2731 = 65544).
    owner->ring.ringAngle = static_cast<int16_t>(owner->ring.ringAngle + 2731);
    bench::ShellFrame(collisionGame, enemies);
    state.PauseTiming();
    // Counted after the frame and before the next top-up, so it falls below 17 when shells ended
    // in the last frame.
    live = CountLive<CPl021Shl01>() + CountLive<CPl021Shl00>() + CountLive<CPl021Shl03>();
    state.ResumeTiming();
  }
  state.counters["shells"] = kRingSwords + 1 + kWaves;
  state.counters["live_after"] = live;
  // The shells go first, while the owner, the targets and the package memory they may use still
  // exist; only then are those released.
  gWorkMove.KillAll();
  gWorkMove.Move();
  gWorkMove.Move();
  enemies.clear();
  room.mpPlayer[PL_MAIN] = nullptr;
  owner.reset();
  record->memory.Release();
  gLoadCtrl.Init();
  bench::EndEffectWorks();
  // The room is a local, so the global pointer to it must not outlast this function.
  gAppli.mpGameContext = nullptr;
}
BENCHMARK(BM_Pl021ShellsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
