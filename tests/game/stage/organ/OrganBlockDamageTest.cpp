// Damaged blocks of the organ-room sets: every block cut short, every number swapped for an odd
// one, every word dropped and words thrown in at random are read, started and run a few frames;
// nothing may crash or read outside the set text (the sanitizer build watches the reads).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/CSystemData.h"
#include "game/item/CItem.h"
#include "game/stage/CStageSet.h"
#include "high/work/CView.h"
#include "rigs/StageSetRig.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/DamagedBlocks.h"
#include "rigs/EnemyRig.h"
#include "tests/support/FixedDifficult.h"
#include "rigs/SoundCapture.h"

namespace {

using rigs::StageSetRig;

constexpr int kShuffled = 40;

struct SOrganBlock {
  const char* name;
  std::string block;  // "# SET ..." up to, not with, the closing "#"
  std::string after;  // sets read after the block (the lungs' heart)
  std::vector<uint8_t> models;
};

// Words thrown in at random: keys of the organ sets, end marks and odd numbers.
const std::vector<std::string> kPool = {"#",   "SET", "model", "pos", "uv",  "type", "num",        "root",
                                        "-1",  "0",   "1",     "2",   "3",   "64",   "65",         "255",
                                        "nan", "1e9", "x",     "HEART", "-32769", "2147483648", "4294967296"};

// Model 0: nine joints with the heart's six motions; model 1: six joints with eight motions (the
// lungs); model 2: sixteen joints with six motions (the crawler); models 3 and 4: three joints
// with one motion (the eye's bodies); model 5: a scene model (the eye's room part, the needles).
std::vector<uint8_t> OrganModels() {
  return rigs::SetModelPackage({{0, rigs::SetModel(9), rigs::SetMotions({10.0f, 80.0f, 10.0f, 10.0f, 80.0f, 10.0f})},
                                {1, rigs::SetModel(6), rigs::SetMotions(std::vector<float>(8, 10.0f))},
                                {2, rigs::SetModel(16), rigs::SetMotions(std::vector<float>(6, 20.0f), 16)},
                                {3, rigs::SetModel(3), rigs::SetMotions({10.0f})},
                                {4, rigs::SetModel(3), rigs::SetMotions({10.0f})},
                                {5, rigs::SetModel(1, "SCM "), rigs::SetMotions({10.0f})}});
}

class OrganBlockDamageTest : public ::testing::Test {
 protected:
  OrganBlockDamageTest() : rig(100, false) {
    world.RegisterEffects({{3, 921}, {1, 185}, {3, 880}, {3, 726}, {3, 837}, {3, 29}, {3, 850}});
    rig.room->world.mpDifficult = &difficult;
    difficult.value = 500.0f;
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 1);
    gSystemData.SetU8(SYSTEM_DATA_ONE_HIT, 0);
    OrbCollector = SOrbCollector{};
    camera.Init();
    camera.mEye = FVECTOR{0.0f, 0.0f, -2000.0f, 1.0f};
    view.Init(0);
    view.SetCamera(&camera);
    CView::SetCurrent(&view);
  }
  ~OrganBlockDamageTest() override {
    rig.Reset();
    CView::SetCurrent(nullptr);
    rig.room->world.mpDifficult = nullptr;
    OrbCollector = SOrbCollector{};
  }

  // Reads each damaged form, starts its sets into battle and runs a few frames. The whole block
  // must make its set, so the damaged forms are cut from a working one.
  void Run(const SOrganBlock& set) {
    rig.Reset();
    rig.Read("# GAME " + set.block + " # " + set.after, set.models);
    EXPECT_FALSE(StageSetRig::Sets().empty()) << set.name;
    test::ForEachDamagedBlock(set.name, set.block, kShuffled, kPool, [&](const std::string& text) {
      AssertRecorder asserts;
      rig.Reset();
      rig.Read("# GAME " + text + " " + set.after, set.models);
      size_t made = 0;
      for (CWork* w = gWorkMove.GetHead(STAGE_SET_WORK_LIST); w != nullptr; w = w->GetNext()) {
        made += StageSetOf(w) != nullptr && !w->IsGone() ? 1 : 0;
      }
      test::ExpectMadeOrRefused(text, made, set.after.empty() ? 0 : 1, asserts.Count());
      for (CStageSet* s : StageSetRig::Sets()) {
        s->SetFlagNo(20);
        s->Start(1);
      }
      rig.Frame();
      for (CStageSet* s : StageSetRig::Sets()) s->Start(2);
      rig.Frames(3);
    });
  }

  rigs::SoundCapture sounds;
  rigs::EnemyWorld world;
  StageSetRig rig;
  test::FixedDifficult difficult;
  CCamera camera;
  CView view;
};

TEST_F(OrganBlockDamageTest, DamagedBlocksOfEveryOrganSetAreReadWithoutHarm) {
  const std::vector<uint8_t> models = OrganModels();
  const SOrganBlock sets[] = {
      {"heart", "# SET 1000 HEART model 0 pos 0 0 0 uv 0 0 16 0", "", models},
      {"lungs", "# SET 1 LUNGS model 1 type 1 pos 0 0 300 uv 0 0 16 0", "SET 1000 HEART model 0 #", models},
      {"crawler", "# SET 7 NAUSIKA model 2 num 4 root 0 0 0 0 0 300 0 0 600 0 0 900", "", models},
      {"stomach", "# SET 5 STOMACH words 1 2", "", models},
      {"eye", "# SET 5 EYE model 3 4 5 pos 100 0 50 uv 0 0 16 0 1 0 0 16", "", models},
      {"needles", "# SET 3 NEEDLE model 5 type 2", "", models},
  };
  for (const SOrganBlock& set : sets) Run(set);
}

}  // namespace
