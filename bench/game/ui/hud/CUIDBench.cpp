// A frame of the mission's head-up display screens: the player display (gauges, style icon, orbs,
// timer and counter running), the style-rank display with its emblem playing, the weapon-switch
// display switching, and the lock-on cursors placed over ten multi-locked targets, moved by the
// work lists and drawn. The Gs_ frame is ended outside the measured time; nothing is rasterised.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench/BenchEnv.h"
#include "game/core/CAppli.h"
#include "game/world/CCollisionGame.h"
#include "game/core/CGameMediator.h"
#include "game/core/CGameW.h"
#include "game/core/CLoadCtrl.h"
#include "game/player/CLockOnTarget.h"
#include "game/player/CPlayer.h"
#include "game/player/CStylishCount.h"
#include "game/ui/hud/CUIDCockpit00.h"
#include "game/ui/hud/CUIDCockpit02.h"
#include "game/ui/hud/CUIDLockOnCursor.h"
#include "game/ui/hud/CUIDStylishCombo.h"
#include "game/core/GameMemory.h"
#include "high/work/CView.h"
#include "high/work/CWorkMove.h"
#include "high/work/CWorkTrans.h"
#include "high/work/HighStatics.h"
#include "low/GraphCVram.h"
#include "low/GraphPacket.h"
#include "low/LittleEndian.h"
#include "rigs/FakePlayer.h"
#include "formats/ModelWriter.h"
#include "formats/MotionWriter.h"

namespace {

constexpr int kTargets = 10;
CLockOnTarget gTargets[kTargets];

using Bytes = std::vector<uint8_t>;

// A model of `joints` joints in a chain and `parts` quads.
Bytes Model(int joints, int parts) {
  formats::MdlSpec spec;
  spec.joints.assign(static_cast<size_t>(joints), formats::MdlJointSpec{});
  for (int j = 1; j < joints; ++j) spec.joints[static_cast<size_t>(j)].translation[0] = 10.0f;
  spec.parts.assign(static_cast<size_t>(parts), formats::MdlPartSpec{});
  for (int p = 0; p < parts; ++p) {
    formats::MdlMaterialSpec& mat = spec.parts[static_cast<size_t>(p)].materials[0];
    const float x = static_cast<float>(p * 12 - 100);
    mat.vertices = 4;
    mat.positionList = {{x, 0.0f, 0.0f}, {x + 8.0f, 0.0f, 0.0f}, {x, 8.0f, 0.0f}, {x + 8.0f, 8.0f, 0.0f}};
    mat.normalList.assign(4, {0.0f, 0.0f, 1.0f});
    mat.skinList.assign(4, {0, 0, 0, 0});
    spec.parts[static_cast<size_t>(p)].sphere[3] = 2000.0f;
  }
  return formats::WriteModel(spec).bytes;
}

Bytes Package(const std::vector<Bytes>& items) {
  Bytes out(8 + 4 * items.size(), 0);
  std::memcpy(out.data(), "PAC", 4);
  WriteU32LE(&out[4], static_cast<uint32_t>(items.size()));
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].empty()) continue;
    out.resize((out.size() + 15) & ~size_t{15}, 0);
    WriteU32LE(&out[8 + 4 * i], static_cast<uint32_t>(out.size()));
    out.insert(out.end(), items[i].begin(), items[i].end());
  }
  return out;
}

// The head-up display file with every model the four screens read (their own textures).
Bytes HudFile() {
  std::vector<Bytes> chunks(58);
  formats::MotionSpec motion;
  motion.end = 40.0f;
  motion.loop = true;
  std::vector<Bytes> motions(8, formats::WriteMotion(motion));
  chunks[1] = Model(2, 6);
  chunks[3] = Model(3, 4);
  chunks[4] = Model(2, 11);
  chunks[5] = Model(2, 1);
  chunks[6] = Model(1, 21);
  chunks[8] = Model(1, 5);
  for (int rank = 0; rank < 7; ++rank) chunks[static_cast<size_t>(10 + rank)] = Model(7, 2);
  chunks[17] = Package(motions);
  for (int icon = 0; icon < 6; ++icon) chunks[static_cast<size_t>(19 + 2 * icon)] = Model(1, 14);
  for (int icon = 0; icon < 5; ++icon) {
    chunks[static_cast<size_t>(31 + 2 * icon)] = Model(1, 1);
    chunks[static_cast<size_t>(43 + 2 * icon)] = Model(1, 1);
  }
  chunks[52] = Model(1, 6);
  chunks[54] = Model(1, 10);
  chunks[55] = Model(11, 10);
  chunks[56] = Model(1, 7);
  chunks[57] = Model(8, 10);
  return Package(chunks);
}

void BM_HudFrame(benchmark::State& state) {
  bench::StartWorkFrame();

  const Bytes file = HudFile();
  SFileDesc desc{0, 1};
  SLoadOne record;
  record.desc = &desc;
  record.data = MemAlloc(&record.memory, static_cast<unsigned>(file.size()), 0);
  std::memcpy(record.data, file.data(), file.size());
  PackageFixUp(record.data, record.GetDataSize());
  record.state = LD_STATE_LOADED;

  // A room whose player has a gauge, a style and ten multi-locked targets before the camera.
  CGameW world;
  world.mRedOrb = 12345;
  CGameMediator room;
  CCollisionGame collisionGame;
  room.mpGameW = &world;
  room.mpCollisionGame = &collisionGame;
  gAppli.mpGameContext = &room;
  // Built in the published room, whose collision frame its collision manager takes.
  auto player = std::make_unique<rigs::FakePlayer>(0);
  room.mpPlayer[PL_MAIN] = player.get();
  player->mDtGauge = 2500.0f;
  player->mDtGaugeMax = 6000.0f;
  CCamera camera;
  camera.Init();
  camera.mEye = FVECTOR{0.0f, 0.0f, -600.0f, 1.0f};
  camera.mTarget = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  camera.CalcMatrix();
  gAppli.GetView().Init(0);
  gAppli.GetView().SetCamera(&camera);
  for (int i = 0; i < kTargets; ++i) gTargets[i].mPos = FVECTOR{static_cast<float>(i * 20 - 90), 0.0f, 0.0f, 1.0f};

  CStylishCount count;
  count.mRank = 4;
  const uint8_t equipment[4] = {0, 1, 5, 6};
  CUIDCockpit00* hud = CUIDCockpit00::Create(&record, nullptr);
  CUIDStylishCombo* combo = CUIDStylishCombo::Create(&record);
  CUIDCockpit02* weapons = CUIDCockpit02::Create(&record, equipment);
  CUIDLockOnCursor* cursors = CUIDLockOnCursor::Create(&record);
  if (hud == nullptr || combo == nullptr || weapons == nullptr || cursors == nullptr) {
    state.SkipWithError("a screen could not be created");
    return;
  }
  combo->SetStylishCount(&count);
  hud->SetTimer(CUIDCockpit00::TIMER_DOWN, 60000, CUIDCockpit00::TIMER_RED, 0);
  hud->StartTimer();
  hud->mTimerShown = 1;
  hud->SetCounter(CUIDCockpit00::COUNTER_ORBS, 0, 10);

  // The benchmark's player locks on to nothing: ten targets are handed to the cursors after the
  // move, as the move hands over the player's multi-lock list.
  CLockOnTarget* targets[kTargets];
  FVECTOR positions[kTargets];
  for (int i = 0; i < kTargets; ++i) {
    targets[i] = &gTargets[i];
    positions[i] = gTargets[i].mPos;
  }
  int frame = 0;
  for (auto _ : state) {
    if (++frame % 40 == 0) weapons->RequestSwitch(frame / 40 & 1, 0);
    count.mPoints = static_cast<float>(frame % 700);
    GraphResetOtLists();
    gVram.ResetTransferSlots();
    CView::SetCurrent(&gAppli.GetView());
    gWorkMove.Move();
    cursors->PlaceMultiLock(targets, positions, kTargets);
    CWorkTrans::DrawPass();
    state.PauseTiming();
    bench::EndGsFrame();
    state.ResumeTiming();
  }
  int cursorsShown = 0;
  for (int part = 0; part < kTargets; ++part) cursorsShown += cursors->GetMultiLayout().GetModel()->IsPartVisible(part);
  state.counters["cursors"] = cursorsShown;

  gWorkMove.KillAll();
  gWorkMove.Move();
  gWorkMove.Move();
  record.memory.Release();
  player.reset();
  gAppli.mpGameContext = nullptr;
  CView::SetCurrent(nullptr);
  HighInitStatics();
}
BENCHMARK(BM_HudFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
