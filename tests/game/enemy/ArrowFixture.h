#pragma once
// The surroundings of the arrow tests: the effect world with its room and player, a stand-in
// archer (alive while it exists, joints placed by the test, landed arrows counted), its bow's
// motion table whose entries set the nock and release triggers, the arrow model, and a frame that
// can put results on an arrow's collision volumes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/enemy/CEmShl000.h"
#include "game/world/CCharTblMgr.h"
#include "high/work/CMtRandom.h"
#include "tests/game/effect/EfcWorld.h"
#include "formats/CharTableWriter.h"
#include "rigs/DrawRig.h"
#include "rigs/TestEnemy.h"

namespace test {

constexpr int ARCHER_WORK_LIST = 60;

// The archer as the arrows see it: alive (linked) while it exists, with joints the test places,
// a count of landed arrows and a two-row attack table.
class Archer : public rigs::TestEnemy, public IEmArrowOwner {
 public:
  Archer() {
    linked = CWork::LinkCreated(this, ARCHER_WORK_LIST);
    for (FMATRIX& joint : joints) Vu0UnitMatrix(&joint);
  }
  ~Archer() override { End(); }
  void End() {
    if (!linked) return;
    RequestKill();
    gWorkMove.Unlink(this);
    linked = false;
  }
  void PlaceJoint(int joint, float x, float y, float z) {
    joints[joint][3][0] = x;
    joints[joint][3][1] = y;
    joints[joint][3][2] = z;
  }
  const FMATRIX* GetArrowJoint(int joint) override { return joint >= 0 && joint < 40 ? &joints[joint] : nullptr; }
  void SetArrowLanded() override { ++landed; }
  const SAttackStatus* GetArrowAttackTable(int* count) override {
    *count = 2;
    return attacks;
  }

  FMATRIX joints[40];
  SAttackStatus attacks[2]{};
  int landed = 0;
  bool linked = false;
};

// The bow's motion table: entry (nock, release) sets triggers 0 and 1 of set 0.
class BowTable {
 public:
  BowTable() {
    formats::CharTableSpec spec;
    spec.groups.resize(1);
    for (uint8_t nock = 0; nock < 2; ++nock) {
      for (uint8_t t = 0; t < 6; ++t) {
        formats::CharProgram program;
        program.Triggers(0, {nock, t, 0, 0, 0}).End(CHARTBL_FRAME_OWN, CHARTBL_END_STOP);
        spec.groups[0].push_back(program);
      }
    }
    bytes = formats::WriteCharTable(spec);
    EXPECT_TRUE(table.Init(bytes.data(), static_cast<uint32_t>(bytes.size()), 0, spec.mode, &rig.motionBank, 1,
                           &rig.draw, nullptr, 0, &step, nullptr));
    Set(1, 0);
  }
  void Set(int nock, int trigger1) { table.SetTable(0, nock * 6 + trigger1); }

  rigs::DrawRig rig;  // the motion the table would drive; its entries start none
  std::vector<uint8_t> bytes;
  float step = 1.0f;
  CCharTblMgr table;
};

class ArrowTest : public test::EfcWorld {
 protected:
  void SetUp() override {
    test::EfcWorld::SetUp();
    Register(EFFECT_KIND_VALUE, {294, 861, 5, 55, 862, 82, 167, 911});
    ASSERT_TRUE(MdlRelocMod(modelFile.bytes.data(), static_cast<uint32_t>(modelFile.bytes.size())));
    model.model = modelFile.bytes.data();
    bowHolder = std::make_unique<BowTable>();
    archer = std::make_unique<Archer>();
    archer->mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
    Player()->mPos = FVECTOR{0.0f, 0.0f, 1000.0f, 1.0f};
    gMtRandom.SetSeed(7);
  }
  void TearDown() override {
    archer.reset();
    bowHolder.reset();
    test::EfcWorld::TearDown();
  }

  // One game frame: the collision frame opens (with these results on the arrow's volumes), the
  // works move, the collision frame resolves, the works' post-moves.
  void Frame(CEmShl000* arrow = nullptr, uint32_t scenery = 0, uint32_t deflect = 0, uint32_t head = 0) {
    room->collisionGame.BeginFrame();
    if (arrow != nullptr) {
      const uint32_t results[EM_ARROW_COLLISIONS] = {scenery, deflect, head};
      for (int slot = 0; slot < COLLISION_MGR_SLOTS; ++slot) {
        CCollision* volume = arrow->GetCollision().GetVolume(slot);
        const int16_t n = arrow->GetCollision().GetNumber(slot);
        if (volume != nullptr && n >= 0 && n < EM_ARROW_COLLISIONS) volume->mResult = results[n];
      }
    }
    gWorkMove.Move();
    room->collisionGame.EndFrame();
    gWorkMove.PostMove();
  }
  BowTable& bow() { return *bowHolder; }
  static bool Running(const CWork* work) {
    for (CWork* w = gWorkMove.GetHead(EM_ARROW_WORK_LIST); w != nullptr; w = w->GetNext()) {
      if (w == work) return w->GetLifeState() == WORK_STATE_RUNNING || w->GetLifeState() == WORK_STATE_CREATED;
    }
    return false;
  }
  static int Effects(int no) {
    int n = 0;
    for (int list = 0; list < WORK_LIST_NUM; ++list) n += CountData(list, no);
    return n;
  }
  static std::vector<CEmShl000*> Arrows() {
    std::vector<CEmShl000*> out;
    for (CWork* w = gWorkMove.GetHead(EM_ARROW_WORK_LIST); w != nullptr; w = w->GetNext()) {
      if (auto* a = dynamic_cast<CEmShl000*>(w); a != nullptr && !a->IsGone()) out.push_back(a);
    }
    return out;
  }
  // A single arrow nocked between joints 9 (tip) and 15 (rear), run until it lies on the bow.
  CEmShl000* Nock(float tipX, float tipY, float tipZ, float rearX, float rearY, float rearZ, uint8_t red = 0) {
    archer->PlaceJoint(9, tipX, tipY, tipZ);
    archer->PlaceJoint(15, rearX, rearY, rearZ);
    CEmShl000* arrow = CEmShl000::Create(archer.get(), model, &bow().table, 9, 15, archer.get(), red);
    EXPECT_NE(arrow, nullptr);
    Frame();  // set-up
    Frame();  // nocked: follows the joints
    return arrow;
  }

  formats::MdlBytes modelFile = formats::WriteModel(rigs::RigSpec());
  SEmArrowModel model;
  std::unique_ptr<Archer> archer;
  std::unique_ptr<BowTable> bowHolder;  // made once the game's heaps are up
};


}  // namespace test
