#include "game/enemy/CEmShl000.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/enemy/CEmShl001.h"
#include "game/world/CCharTblMgr.h"
#include "high/work/CMtRandom.h"
#include "tests/game/effect/EfcWorld.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/CharTableWriter.h"
#include "tests/support/DrawRig.h"
#include "tests/support/TestEnemy.h"

namespace {

constexpr int kArcherList = 60;

// The archer as the arrows see it: alive (linked) while it exists, with joints the test places,
// a count of landed arrows and a two-row attack table.
class Archer : public test::TestEnemy, public IEmArrowOwner {
 public:
  Archer() {
    linked = CWork::LinkCreated(this, kArcherList);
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
    test::CharTableSpec spec;
    spec.groups.resize(1);
    for (uint8_t nock = 0; nock < 2; ++nock) {
      for (uint8_t t = 0; t < 6; ++t) {
        test::CharProgram program;
        program.Triggers(0, {nock, t, 0, 0, 0}).End(CHARTBL_FRAME_OWN, CHARTBL_END_STOP);
        spec.groups[0].push_back(program);
      }
    }
    bytes = test::WriteCharTable(spec);
    EXPECT_TRUE(table.Init(bytes.data(), static_cast<uint32_t>(bytes.size()), 0, spec.mode, &rig.motionBank, 1,
                           &rig.draw, nullptr, 0, &step, nullptr));
    Set(1, 0);
  }
  void Set(int nock, int trigger1) { table.SetTable(0, nock * 6 + trigger1); }

  test::DrawRig rig;  // the motion the table would drive; its entries start none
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

  test::MdlBytes modelFile = test::WriteModel(test::RigSpec());
  SEmArrowModel model;
  std::unique_ptr<Archer> archer;
  std::unique_ptr<BowTable> bowHolder;  // made once the game's heaps are up
};

TEST_F(ArrowTest, ASingleArrowStaysNockedUntilTheReleaseSignal) {
  CEmShl000* arrow = Nock(0, 100, 0, 0, 100, -50);
  EXPECT_EQ(Effects(294), 1) << "the trail";
  for (int trigger : {0, 1, 3, 4, 5}) {
    bow().Set(1, trigger);
    Frame(arrow);
    ASSERT_TRUE(Running(arrow));
    EXPECT_EQ(arrow->GetSubStep(), EM_ARROW_NOCKED);
  }
  EXPECT_FLOAT_EQ(arrow->mTipPos.y, 100.0f);
  EXPECT_FLOAT_EQ(arrow->mScale.z, 50.0f) << "the length is the joints' distance";
  EXPECT_EQ(arrow->GetCollision().GetActiveCount(), 0);

  bow().Set(1, 2);
  Frame(arrow);
  EXPECT_EQ(arrow->GetSubStep(), EM_ARROW_FLYING);
  EXPECT_EQ(arrow->mLob, 0);
  EXPECT_EQ(arrow->GetCollision().GetActiveCount(), 3);
  EXPECT_EQ(Effects(167), 1) << "the launch flash";
  EXPECT_EQ(arrow->mPos.z, archer->mPos.z) << "the actor stands where the archer stood";

  // The length grows by one a frame up to half as long again.
  EXPECT_FLOAT_EQ(arrow->mScale.z, 51.0f);
  for (int i = 0; i < 40; ++i) Frame(arrow);
  EXPECT_FLOAT_EQ(arrow->mScale.z, 75.0f);
}

TEST_F(ArrowTest, LosingTheNockOrTheArcherRemovesANockedArrow) {
  CEmShl000* arrow = Nock(0, 100, 0, 0, 100, -50);
  CEffectBase* trail = arrow->mpTrail;
  ASSERT_NE(trail, nullptr);
  bow().Set(0, 0);
  Frame(arrow);
  EXPECT_FALSE(Running(arrow));
  EXPECT_NE(trail->mEndState, EFFECT_RUNNING) << "the trail goes with it";

  bow().Set(1, 0);
  CEmShl000* second = Nock(0, 100, 0, 0, 100, -50);
  archer->End();
  Frame(second);
  EXPECT_FALSE(Running(second));
}

// The fly-by sound is taken (once per arrow) the first frame the arrow checks within 500.
TEST_F(ArrowTest, TheFlyByComesTheFirstTimeTheArrowIsWithin500) {
  CEmShl000* arrow = Nock(0, 100, 0, 0, 100, -50);
  Player()->mPos = FVECTOR{0.0f, 100.0f, 700.0f, 1.0f};
  bow().Set(1, 2);
  int frames = 0;
  bool whooshAt = false;
  float distanceAtWhoosh = 0.0f;
  float distanceBefore = 0.0f;
  float previous = 0.0f;
  while (Running(arrow) && frames < 60) {
    const float before = Vu0Distance(&Player()->mPos, &arrow->mTipPos);
    Frame(arrow);
    ++frames;
    if (!whooshAt && arrow->mWhooshDone != 0) {
      whooshAt = true;
      distanceAtWhoosh = before;
      distanceBefore = previous;
    }
    previous = before;
  }
  ASSERT_TRUE(whooshAt);
  EXPECT_LT(distanceAtWhoosh, 500.0f) << "measured where the arrow stood when it checked";
  EXPECT_GE(distanceBefore, 500.0f) << "not a frame earlier";
}

TEST_F(ArrowTest, CollisionResultsEndOrDeflectTheArrow) {
  struct Case {
    const char* name;
    uint32_t scenery, deflect, head;
    int landed;
    int effect;
    bool removedNextFrame;
  };
  const Case cases[] = {
      {"the tip struck the scenery", 0x40, 0, 0, 1, 5, true},
      {"a player attack deflected it", 0, 0x10000, 0, 0, 55, false},
      {"the head struck the player", 0, 0, 0x2, 1, 82, true},
      {"the head met the player's guard", 0, 0, 0x1, 1, 82, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    archer->landed = 0;
    CEmShl000* arrow = Nock(0, 100, 0, 0, 100, -50);
    bow().Set(1, 2);
    Frame(arrow);
    ASSERT_EQ(arrow->GetSubStep(), EM_ARROW_FLYING);
    const int effectsBefore = Effects(c.effect);
    Frame(arrow, c.scenery, c.deflect, c.head);
    EXPECT_EQ(archer->landed, c.landed);
    EXPECT_EQ(Effects(c.effect), effectsBefore + 1);
    Frame(arrow);
    EXPECT_EQ(Running(arrow), !c.removedNextFrame);
    if (Running(arrow)) {
      // Deflected: it no longer reads results or moves, and fades out over its last 25 frames.
      EXPECT_EQ(arrow->GetSubStep(), EM_ARROW_DEFLECTED);
      const FVECTOR tip = arrow->mTipPos;
      float alpha = arrow->mAlpha;
      for (int i = 0; i < 23; ++i) {
        Frame(arrow, 0x40, 0, 0x2);
        EXPECT_LT(arrow->mAlpha, alpha);
        alpha = arrow->mAlpha;
      }
      EXPECT_LT(alpha, 2.0f * 5.12f + 0.01f);
      EXPECT_EQ(arrow->mTipPos.z, tip.z);
      EXPECT_EQ(archer->landed, 0);
      int more = 0;
      while (Running(arrow) && more < 10) {
        Frame(arrow);
        ++more;
      }
      EXPECT_LE(more, 5) << "removed once its frames are used up";
    }
    bow().Set(1, 0);
  }
}

TEST_F(ArrowTest, WithoutAPlayerTheArrowStillFliesAndAHitTellsNoOne) {
  CEmShl000* arrow = Nock(0, 100, 0, 0, 0, -30);  // steep: a lob, if there were a player
  room->mediator.mpPlayer[PL_MAIN] = nullptr;
  bow().Set(1, 2);
  Frame(arrow);
  ASSERT_EQ(arrow->GetSubStep(), EM_ARROW_FLYING);
  EXPECT_EQ(arrow->mLob, 0) << "no landing point without a player: a flat shot";
  const float z = arrow->mTipPos.z;
  Frame(arrow);
  EXPECT_GT(arrow->mTipPos.z, z);
  AssertRecorder asserts;
  Frame(arrow, 0, 0, 0x2);
  EXPECT_EQ(archer->landed, 1);
  EXPECT_TRUE(asserts.Saw("pPlayer"));
  Frame(arrow);
  EXPECT_FALSE(Running(arrow));
  room->mediator.mpPlayer[PL_MAIN] = room->player.get();
}

TEST_F(ArrowTest, SteepShotsLobOntoTheirLandingPoint) {
  // The landing point lies along the line from the player toward the archer: offsets of the
  // table entries 0, 4, 8 and 12 (200, -150, 100, 0).
  struct Case {
    const char* name;
    uint8_t red;
    float offset;  // -1000: by the random draw
  };
  const Case cases[] = {{"normal: by the draw", 0, -1000.0f}, {"red: on the player", 2, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Player()->mPos = FVECTOR{0.0f, 0.0f, 600.0f, 1.0f};
    CEmShl000* arrow = Nock(0, 100, 0, 0, 0, -30, c.red);
    float offset = c.offset;
    if (offset == -1000.0f) {
      CMtRandom peek = gMtRandom;
      const float kOffsets[] = {200.0f, 0, 0, 0, -150.0f, 0, 0, 0, 100.0f, 0, 0, 0, 0.0f};
      offset = kOffsets[peek.GetU32() & 0xC];
    }
    // The landing point: from the player toward the tip at launch (0, 100, 0) by the offset.
    const float toTip = std::sqrt(100.0f * 100.0f + 600.0f * 600.0f);
    const float landingY = offset * 100.0f / toTip;
    const float landingZ = 600.0f - offset * 600.0f / toTip;
    bow().Set(1, 2);
    Frame(arrow);
    ASSERT_EQ(arrow->mLob, 1);
    float stepZ = 0.0f;
    for (int i = 0; i < 200 && !(arrow->GetDirection().y < 0.0f && arrow->mTipPos.y <= landingY); ++i) {
      const float z = arrow->mTipPos.z;
      Frame(arrow);
      stepZ = arrow->mTipPos.z - z;
    }
    // Frame by frame the arc lands within about a frame's travel of the point.
    EXPECT_NEAR(arrow->mTipPos.z, landingZ, 2.0f * std::fabs(stepZ) + 1.0f);
    bow().Set(1, 0);
    Frame(arrow, 0x40);
    Frame(arrow);
  }
}

TEST_F(ArrowTest, AStraightUpShotFliesFlat) {
  CEmShl000* arrow = Nock(0, 100, 0, 0, 0, 0);
  bow().Set(1, 2);
  Frame(arrow);
  ASSERT_EQ(arrow->GetSubStep(), EM_ARROW_FLYING);
  EXPECT_EQ(arrow->mLob, 0);
  EXPECT_TRUE(std::isfinite(arrow->mTipPos.y));
  EXPECT_EQ(arrow->mMove.speed, 35.0f);
}

// ---- the triple-arrow shell ----

TEST_F(ArrowTest, TripleDrawsAimsHoldsAndFiresThreeSpreadArrows) {
  archer->PlaceJoint(9, 0, 100, 10);
  archer->PlaceJoint(15, 0, 100, 0);
  CEmShl01* shell = CEmShl01::Create(archer.get(), model, &bow().table, 9, 15, 1, 0);
  ASSERT_NE(shell, nullptr);
  Frame();  // set-up
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_FLOAT_EQ(shell->mScale.z, 112.0f);
  Frame();
  EXPECT_FLOAT_EQ(shell->mScale.z, 140.0f) << "140 after five frames";
  Frame();
  EXPECT_FLOAT_EQ(shell->mScale.z, 140.0f);

  // Aiming: the length swings between 70 and a target that falls by 5 a swing to 115.
  bow().Set(1, 3);
  std::vector<float> tops;
  float low = 1000.0f;
  for (int i = 0; i < 200; ++i) {
    Frame();
    if (i == 0) EXPECT_EQ(bow().table.GetTrigger(0, 1), 0) << "the aim signal is taken";
    low = std::min(low, shell->mScale.z);
    if (shell->mSpringStep == 0 && shell->mScale.z == shell->mLengthTarget &&
        (tops.empty() || tops.back() != shell->mScale.z)) {
      tops.push_back(shell->mScale.z);
    }
  }
  EXPECT_EQ(low, 70.0f);
  const std::vector<float> expectedTops = {135, 130, 125, 120, 115};
  EXPECT_EQ(tops, expectedTops);
  EXPECT_EQ(shell->mLengthTarget, 115.0f);

  // Hold, then release: the fan closes in 40 frames and only the first arrow stays drawn.
  bow().Set(1, 4);
  Frame();
  EXPECT_EQ(shell->GetPhase(), EM_TRIPLE_HOLD);
  bow().Set(1, 5);
  Frame();
  EXPECT_EQ(shell->GetPhase(), EM_TRIPLE_RELEASE);
  const float fanAfterFirst = shell->mFanAngle;
  EXPECT_FLOAT_EQ(fanAfterFirst, 29.25f);
  for (int i = 0; i < 38; ++i) Frame();
  EXPECT_EQ(shell->mFanVisible, 1);
  Frame();
  EXPECT_EQ(shell->mFanAngle, 0.0f) << "closed on the 40th frame";
  EXPECT_EQ(shell->mFanVisible, 0);

  const float length = shell->mScale.z;
  EXPECT_LE(length, 115.0f);
  bow().Set(1, 2);
  Frame();
  std::vector<int> spreads;
  for (CEmShl000* arrow : Arrows()) {
    spreads.push_back(arrow->mSpread);
    EXPECT_EQ(arrow->mScale.z, length);
    EXPECT_EQ(arrow->mRedMode, 0);
  }
  EXPECT_EQ(spreads, (std::vector<int>{1, 2, 3}));
  // They fly on their first run frame with the shell's length, not the joints' distance.
  Frame();
  EXPECT_FALSE(Running(shell));
  for (CEmShl000* arrow : Arrows()) {
    EXPECT_EQ(arrow->GetSubStep(), EM_ARROW_FLYING);
    EXPECT_FLOAT_EQ(arrow->mMaxLength, 1.5f * length);
    EXPECT_FLOAT_EQ(arrow->mScale.z, length + 1.0f);
  }
}

TEST_F(ArrowTest, TripleWithoutTheNockGoesWithoutAShotAndRedFiresRed) {
  CEmShl01* shell = CEmShl01::Create(archer.get(), model, &bow().table, 9, 15, 0, 1);
  Frame();
  bow().Set(0, 0);
  Frame();
  EXPECT_FALSE(Running(shell));
  EXPECT_TRUE(Arrows().empty());

  bow().Set(1, 0);
  CEmShl01* red = CEmShl01::Create(archer.get(), model, &bow().table, 9, 15, 0, 1);
  Frame();
  bow().Set(1, 5);
  red->mStep[1] = EM_TRIPLE_HOLD;
  Frame();
  bow().Set(1, 2);
  Frame();
  const auto arrows = Arrows();
  ASSERT_EQ(arrows.size(), 3u);
  for (CEmShl000* arrow : arrows) EXPECT_EQ(arrow->mRedMode, 2);
}

}  // namespace
