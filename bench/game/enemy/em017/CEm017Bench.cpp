// One frame of a large group: 32 members of the six kinds (two packages), their controller and
// 16 of their shells, moved (pre-move, move and post-move passes of the enemy and shell lists);
// nothing is drawn.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchEnv.h"
#include "game/core/CAppli.h"
#include "game/core/CGameMediator.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CNonPlayerDeath.h"
#include "game/enemy/em017/CEm017.h"
#include "game/enemy/em017/CEm017Master.h"
#include "game/enemy/em017/CEm017Shl00.h"
#include "game/enemy/em017/CEm021.h"
#include "high/work/CWorkMove.h"
#include "rigs/GroupEnemyPackage.h"
#include "rigs/TestView.h"

namespace {

// The benchmark creates the members from two shared packages, runs one move pass to set them up,
// and then gives twelve of them sixteen shells. It checks the whole group before timing anything.
// Each measured frame takes the enemy list and the shell list through pre-move, move and
// post-move, finishing one pass on both lists before starting the next.
constexpr int kMembers = 32;

void BM_GroupFrame(benchmark::State& state) {
  bench::StartWorkFrame();
  gAppli.mSceneKind = SCENE_KIND_NORMAL;
  CGameMediator mediator;
  CEnemySetCtrl sets;
  mediator.mpEnemySetCtrl = &sets;
  gAppli.mpGameContext = &mediator;
  rigs::TestView look(FVECTOR{0.0f, 150.0f, -400.0f, 1.0f}, FVECTOR{0.0f, 100.0f, 0.0f, 1.0f});
  CView::SetCurrent(&look.view);
  // Members of the same size share one buffer, and both buffers are declared outside the loop
  // because the members are given pointers into them.
  std::vector<uint8_t> small = rigs::GroupEnemyFile({.motionFrames = 200.0f, .overrides = {}});
  std::vector<uint8_t> large = rigs::GroupEnemyFile({.large = true, .motionFrames = 200.0f, .overrides = {}});
  std::vector<CEm017*> members;
  for (int i = 0; i < kMembers; ++i) {
    SEnemyCreateData record{};
    // Ids cycle through 35 to 40. As 32 = 5 * 6 + 2, ids 35 and 36 get six members and the other
    // four get five.
    record.EnemyID = static_cast<int8_t>(35 + i % 6);
    record.Pos = FVECTOR{static_cast<float>(i % 8) * 300.0f - 1000.0f, 0.0f, static_cast<float>(i / 8) * 300.0f, 1.0f};
    // Ids 39 and 40 take the large package and are created through CEm021; the rest use the small
    // one and CEm017.
    const bool big = record.EnemyID >= 39;
    std::vector<uint8_t>& bytes = big ? large : small;
    auto* e = static_cast<CEm017*>(big ? CEm021::Create(&record, bytes.data()) : CEm017::Create(&record, bytes.data()));
    if (e == nullptr) break;
    e->mPackageSize = static_cast<uint32_t>(bytes.size());
    e->mId = static_cast<uint8_t>(record.EnemyID);
    // Maps ids 35 to 40 onto classes 17 to 22.
    e->mClass = static_cast<uint8_t>(record.EnemyID - 18);
    sets.AddEnemy(e);
    members.push_back(e);
  }
  for (int list : {ENEMY_WORK_LIST, EM017_SHELL_WORK_LIST}) gWorkMove.MoveList(list);  // the set-up frame
  int shells = 0;
  // The size test keeps the indexing below in range when creation stopped early. Since ids repeat
  // every six members, offsets 2, 3 and 5 pick ids 37, 38 and 40; the highest index is 5 + 6 * 3 =
  // 23.
  for (int i = 0; i < 4 && static_cast<int>(members.size()) == kMembers; ++i) {
    CEm017* owner37 = members[2 + 6 * i];
    CEm017* owner38 = members[3 + 6 * i];
    CEm017* owner40 = members[5 + 6 * i];
    CEm017ShellBase* made[4] = {CEm017Shl00::Create(owner37, 0, 0), CEm019Shl00::Create(owner37, i, 0),
                                CEm020Shl00::Create(owner38, i), CEm022Shl00::Create(owner40, 0, 0)};
    for (CEm017ShellBase* s : made) {
      if (s == nullptr) continue;
      // These shells did not exist during the set-up pass above, so they are set up by hand before
      // timing starts.
      s->Setup();
      ++shells;
    }
  }
  // Four rounds of four shells make 16. The controller is not created by this function, so the
  // last test confirms that the members brought in exactly one.
  if (static_cast<int>(members.size()) != kMembers || shells != 16 || sets.CountEnemyId(EM017_CONTROLLER_ID) != 1) {
    state.SkipWithError("the group was not made whole");
    return;
  }
  for (auto _ : state) {
    for (int list : {ENEMY_WORK_LIST, EM017_SHELL_WORK_LIST}) gWorkMove.PreMoveList(list);
    for (int list : {ENEMY_WORK_LIST, EM017_SHELL_WORK_LIST}) gWorkMove.MoveList(list);
    for (int list : {ENEMY_WORK_LIST, EM017_SHELL_WORK_LIST}) gWorkMove.PostMoveList(list);
    state.PauseTiming();
    // No draw pass runs here, so the requests are cleared by hand instead of being carried into
    // the next frame.
    for (int list : {ENEMY_WORK_LIST, EM017_SHELL_WORK_LIST}) gWorkMove.ClearDrawRequest(list);
    state.ResumeTiming();
  }
  // Counted after the last frame, so the figure shows the members still registered at the end.
  state.counters["members"] = static_cast<double>(sets.CountEnemyFlag(EM017_STATUS_MEMBER));
  bench::EndEffectWorks();
  gAppli.mpGameContext = nullptr;
}
// 100 frames: every shell (the shortest lives 150 frames) stays alive throughout.
BENCHMARK(BM_GroupFrame)->Unit(benchmark::kMicrosecond)->Iterations(bench::FixedCount(100));

}  // namespace
