#include "game/enemy/em023/CEm023.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <vector>

#include "game/core/CSystemData.h"
#include "game/enemy/em023/CEm023Body.h"
#include "game/player/CPlayer.h"
#include "game/world/IBossState.h"
#include "high/effect/CEffectBase.h"
#include "high/effect/CValueMgr.h"
#include "high/model/CModel.h"
#include "high/work/CWork.h"
#include "high/work/CWorkMove.h"
#include "high/work/CWorkRef.h"
#include "rigs/FakeRoom.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/Em023Package.h"
#include "tests/support/Em023ShellRig.h"
#include "rigs/EnemyRig.h"
#include "rigs/FakePlayer.h"
#include "rigs/SoundCapture.h"
#include "game/core/UtilityFunc.h"
#include "high/work/CWorkRate.h"
#include "rigs/TestActor.h"

namespace {

using namespace test;
using namespace rigs;

SEnemyCreateData Record(uint32_t bodyCount = 0, uint16_t appear = 0) {
  SEnemyCreateData record = EnemyRecord(EM023_ENEMY_ID);
  auto* raw = reinterpret_cast<uint8_t*>(&record);
  std::memcpy(raw + 44, &bodyCount, 4);
  std::memcpy(raw + 34, &appear, 2);
  return record;
}

struct Em023 : ::testing::Test {
  EnemyWorld world;
  rigs::Room room;
  Em023Package package;

  void SetUp() override {
    gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, 0);
    // The player stands far below and away from the paths (the low halves, doubled speed).
    room.player->mPos = FVECTOR{0.0f, 0.0f, 50000.0f, 1.0f};
  }
  // Every work ends while the room and the package are still there.
  void TearDown() override { EffectEnv::EndAllWorks(); }
  // The head and its segments go at once (the next case needs the pool).
  static void Drop(CEm023* e) {
    for (const TWorkRef<CEm023Body>& segment : e->mBody) {
      CEm023Body* body = segment.GetLinked();
      if (body != nullptr && body->GetLifeState() == WORK_STATE_CREATED) body->Kill();
    }
    e->Kill();
  }
  // Created and set up (its first frame); the segments are set up by their own first frame.
  CEm023* Make(SEnemyCreateData record, Em023Package& from) {
    CEm023* e = CEm023::CreateSized(&record, from.data(), from.Size());
    if (e == nullptr) return nullptr;
    made.push_back(e);
    e->Move();
    for (const TWorkRef<CEm023Body>& segment : e->mBody) {
      CEm023Body* body = segment.GetLinked();
      if (body == nullptr) continue;
      made.push_back(body);
      body->Move();
    }
    return e;
  }
  CEm023* Make(SEnemyCreateData record = Record()) { return Make(record, package); }
  // One frame of the head, then each segment, as the work list runs them.
  static void Step(CEm023* e, int frames = 1) {
    for (int n = 0; n < frames; ++n) {
      e->Move();
      for (const TWorkRef<CEm023Body>& segment : e->mBody) {
        if (CEm023Body* body = segment.Get()) body->Move();
      }
    }
  }
  std::vector<CWork*> made;
};

TEST_F(Em023, TheRecordSetsTheBodyLengthAndTheOpeningPattern) {
  struct Case {
    const char* name;
    uint32_t count;
    uint16_t appear;
    int bodies;
    int pattern;
    int firstPath;
  } cases[] = {
      {"0 gives seven", 0, 0, 7, 11, 14}, {"2 gives one", 2, 0, 1, 11, 14},   {"5 gives four", 5, 2, 4, 12, 0},
      {"9 gives eight", 9, 0, 8, 11, 14}, {"10 caps at eight", 10, 0, 8, 11, 14}, {"huge caps", 0xFFFFFFFFu, 2, 8, 12, 0},
  };
  for (const Case& c : cases) {
    CEm023* e = Make(Record(c.count, c.appear));
    ASSERT_NE(e, nullptr) << c.name;
    EXPECT_EQ(e->CWork::mStep[0], 1) << c.name;
    EXPECT_EQ(e->mBodyNum, c.bodies) << c.name;
    EXPECT_EQ(e->mNodeNum, c.bodies + 2) << c.name;
    EXPECT_EQ(e->mPatternNo, c.pattern) << c.name;
    EXPECT_EQ(e->mNodePath[0], c.firstPath) << c.name;
    int segments = 0;
    for (int s = 0; s < EM023_BODY_MAX; ++s) segments += e->Segment(s) != nullptr ? 1 : 0;
    EXPECT_EQ(segments, c.bodies) << c.name;
    float hpMax = 0.0f;
    e->GetHpMax(&hpMax);
    EXPECT_FLOAT_EQ(hpMax, 2800.0f);
    Drop(e);
  }
}

TEST_F(Em023, ARecordOfOneStillGivesOneSegmentAndTheSoundIndexStaysInRange) {
  AssertRecorder asserts;
  CEm023* e = Make(Record(1));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->mBodyNum, 1) << "at least one segment (n - 1 would leave none)";
  EXPECT_TRUE(asserts.Saw("body count >= 1"));
  EXPECT_EQ(e->mMoveSeBody[1], 0);
  Step(e, 40);
  EXPECT_EQ(e->CWork::mStep[0], 1);
}

TEST_F(Em023, TheLightTextSetsForceRangeAndColourAndRoom413DimsTheForce) {
  CEm023* e = Make();
  ASSERT_NE(e, nullptr);
  EXPECT_FLOAT_EQ(e->mForce, 1.0f / 10000.0f);
  EXPECT_FLOAT_EQ(e->mRange, 1.0f / 40000.0f);
  EXPECT_EQ(e->mRgb[0], 10);
  EXPECT_EQ(e->mRgb[1], 20);
  EXPECT_EQ(e->mRgb[2], 30);
  gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, 413);
  CEm023* dim = Make();
  ASSERT_NE(dim, nullptr);
  EXPECT_FLOAT_EQ(dim->mForce, 1.0f / (70.0f * 70.0f));
}

TEST_F(Em023, DamagedTextIsReadInsideItsItemAndBadValuesAreIgnored) {
  AssertRecorder asserts;
  Em023PackageSpec spec;
  spec.text = "Rgb 1 2 3 Force -5 Range 0 Force";
  spec.textNul = false;
  Em023Package bad(spec);
  CEm023* e = Make(Record(), bad);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->CWork::mStep[0], 1);
  EXPECT_EQ(e->mRgb[2], 3);
  EXPECT_FLOAT_EQ(e->mForce, 0.0f);
  EXPECT_FLOAT_EQ(e->mRange, 0.0f);
  EXPECT_TRUE(asserts.Saw("Force > 0"));
  EXPECT_TRUE(asserts.Saw("Range > 0"));
}

TEST_F(Em023, TooManyBonesFailTheCreate) {
  struct Case {
    const char* name;
    int headJoints;
    int pathJoints;
    const char* expr;
  } cases[] = {
      {"head and paths over 78", 19, 3, "FALSE"},
      {"a path model over three joints", 4, 4, "path joints <= 3"},
  };
  for (const Case& c : cases) {
    AssertRecorder asserts;
    Em023PackageSpec spec;
    spec.headJoints = c.headJoints;
    spec.pathJoints = c.pathJoints;
    Em023Package big(spec);
    SEnemyCreateData record = Record();
    EXPECT_EQ(CEm023::CreateSized(&record, big.data(), big.Size()), nullptr) << c.name;
    EXPECT_TRUE(asserts.Saw(c.expr)) << c.name;
  }
  // The pool's own report, then the class's.
  AssertRecorder asserts;
  Em023PackageSpec spec;
  spec.headJoints = 19;
  Em023Package big(spec);
  SEnemyCreateData record = Record();
  CEm023::CreateSized(&record, big.data(), big.Size());
  bool pool = false;
  bool own = false;
  for (const AssertReport& r : asserts.reports) {
    pool = pool || (r.file == std::string("high/CWorkPull") && r.line == 253);
    own = own || (r.file == std::string("game/CEm023") && r.line == 272 && r.expr == std::string("false"));
  }
  EXPECT_TRUE(pool);
  EXPECT_TRUE(own);
}

TEST_F(Em023, AMissingItemRemovesTheHeadBeforeItsFirstLiveFrame) {
  for (int missing : {EM023_ITEM_PATH_MOTIONS, EM023_ITEM_TEXT, EM023_ITEM_TABLE}) {
    AssertRecorder asserts;
    Em023PackageSpec spec;
    spec.missing = missing;
    Em023Package damaged(spec);
    SEnemyCreateData record = Record();
    CEm023* e = CEm023::CreateSized(&record, damaged.data(), damaged.Size());
    ASSERT_NE(e, nullptr) << missing;
    made.push_back(e);
    e->Move();
    EXPECT_EQ(e->CWork::mStep[0], 3) << "no second set-up on a removed work, item " << missing;
    EXPECT_TRUE(e->IsGone()) << missing;
    EXPECT_EQ(e->Segment(0), nullptr) << missing;
  }
}

TEST_F(Em023, ASegmentOverSixteenJointsIsNotCreated) {
  AssertRecorder asserts;
  Em023PackageSpec spec;
  spec.bodyJoints = 17;
  Em023Package big(spec);
  CEm023* e = Make(Record(), big);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Segment(0), nullptr);
  EXPECT_TRUE(asserts.Saw("FALSE"));
  Step(e, 30);
  EXPECT_EQ(e->CWork::mStep[0], 1) << "the head runs on without segments";
  EXPECT_EQ(e->mBodyAlive, 0);
}

TEST_F(Em023, PathSpacingComesFromTheMeasuredLengthAndAStillPathCountsAs500) {
  AssertRecorder asserts;
  Em023PackageSpec spec;
  spec.lengths.assign(EM023_PATHS, 7000.0f);
  spec.lengths[3] = 3500.0f;
  spec.lengths[5] = 0.0f;
  Em023Package paths(spec);
  CEm023* e = Make(Record(), paths);
  ASSERT_NE(e, nullptr);
  // (699 - 0 + 1) x 500 / length.
  EXPECT_NEAR(e->mPathStep[0], 50.0f, 0.01f);
  EXPECT_NEAR(e->mPathStep[3], 100.0f, 0.02f);
  EXPECT_NEAR(e->mPathStep[5], 700.0f, 0.01f);
  EXPECT_TRUE(asserts.Saw("path length > 0"));
  for (float step : e->mPathStep) EXPECT_TRUE(std::isfinite(step));
}

// Path 14, the opening path, on frames no motion can hold: the set-up reports it and keeps it as
// one still frame, and the head passes on to path 0 at once.
TEST_F(Em023, APathOnFramesNoMotionHoldsIsLeftAsOneStillFrame) {
  const float nan = std::nanf("");
  const float infinity = std::numeric_limits<float>::infinity();
  const struct {
    const char* name;
    float start, end;
  } cases[] = {
      {"far below, where a frame step adds nothing", -1.357e23f, -1.357e23f},
      {"from 2^24, where a frame step adds nothing", 16777216.0f, 16777226.0f},
      {"a start that is not a number", nan, 699.0f},
      {"an endless end", 0.0f, infinity},
      {"an end past the last frame a key can name", 0.0f, 65536.0f},
      {"a start before the first", -32769.0f, 699.0f},
  };
  std::deque<Em023Package> packages;  // the segments read theirs until the test's end
  for (const auto& c : cases) {
    AssertRecorder asserts;
    Em023PackageSpec spec;
    spec.frames = {{14, c.start, c.end}};
    CEm023* e = Make(Record(), packages.emplace_back(spec));
    ASSERT_NE(e, nullptr) << c.name;
    EXPECT_TRUE(asserts.Saw("path frames inside a motion")) << c.name;
    EXPECT_EQ(e->mPathStartFrame[14], 0.0f) << c.name;
    EXPECT_EQ(e->mPathEndFrame[14], 0.0f) << c.name;
    EXPECT_TRUE(std::isfinite(e->mPathStep[14])) << c.name;
    EXPECT_NEAR(e->mPathStep[0], 50.0f, 0.01f) << c.name << ": the sound paths are measured as before";
    ASSERT_EQ(e->mNodePath[0], 14) << c.name;
    e->mMoveSpeed = 1.0f;
    e->MoveNodes(true);
    EXPECT_EQ(e->mNodePath[0], 0) << c.name;
    Drop(e);
  }
  // The first and the last frame a motion can hold are measured frame by frame: the motion stands
  // at x 0 before its first key, so the whole 7000 lies between frames 0 and 699.
  AssertRecorder asserts;
  Em023PackageSpec spec;
  spec.frames = {{14, -32768.0f, 699.0f}, {15, 0.0f, 65535.0f}};
  CEm023* e = Make(Record(), packages.emplace_back(spec));
  ASSERT_NE(e, nullptr);
  EXPECT_FALSE(asserts.Saw("path frames inside a motion"));
  EXPECT_EQ(e->mPathStartFrame[14], -32768.0f);
  EXPECT_NEAR(e->mPathStep[14], (699.0f + 32768.0f + 1.0f) * 500.0f / 7000.0f, 0.1f);
  EXPECT_EQ(e->mPathEndFrame[15], 65535.0f);
  EXPECT_NEAR(e->mPathStep[15], 65536.0f * 500.0f / 7000.0f, 0.5f);
}

TEST_F(Em023, TheNodesFollowOneAnotherAtMostFiveHundredApart) {
  CEm023* e = Make(Record(0, 2));  // laid on path 0
  ASSERT_NE(e, nullptr);
  Step(e, 60);
  for (int i = 1; i < e->mNodeNum; ++i) {
    // The relay pulls the nodes laid before the path's start up behind the node ahead.
    const float dx = e->mNodeMatrix[i - 1].m[3][0] - e->mNodeMatrix[i].m[3][0];
    EXPECT_GT(dx, 300.0f) << "node " << i;
    EXPECT_LE(dx, 505.0f) << "node " << i;
  }
  // The head rides node 1 and each segment its node.
  EXPECT_FLOAT_EQ(e->mPos.x, e->mNodeMatrix[1].m[3][0]);
  for (int s = 0; s < e->mBodyNum; ++s) {
    ASSERT_NE(e->Segment(s), nullptr);
    EXPECT_FLOAT_EQ(e->Segment(s)->mPos.x, e->mNodeMatrix[s + 1].m[3][0]) << s;
  }
}

TEST_F(Em023, ANodeFarBehindOnItsLapSpeedsUpAndIsPulledForward) {
  CEm023* e = Make(Record(0, 2));
  ASSERT_NE(e, nullptr);
  Step(e, 5);
  // Node 3 falls 80 frames (800 units) behind its place.
  e->mNodeFrame[3] -= 80.0f;
  e->mNodeRate[3] = 1.0f;
  e->mMoveSpeed = 1.0f;
  e->MoveNodes(true);
  EXPECT_FLOAT_EQ(e->mNodeRate[3], 1.1f);
  EXPECT_LT(e->mNodeGap[3], 500.0f) << "a probe brought it back within reach";
  // A node on another lap is left alone.
  e->mNodeFrame[4] -= 80.0f;
  e->mNodeLap[4] = e->mNodeLap[3] + 1;
  const float rate = e->mNodeRate[4];
  e->MoveNodes(true);
  EXPECT_FLOAT_EQ(e->mNodeRate[4], rate);
}

TEST_F(Em023, PathChangeAtTheExitMarginAndPath14TakesTheRateMarginToo) {
  CEm023* e = Make();  // pattern 11: path 14 first
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->mNodePath[0], 14);
  e->mMoveSpeed = 1.0f;
  // Path 14 has no exit margin at base rate 1.0: the change comes at the end frame.
  e->mNodeFrame[0] = 698.5f;
  e->MoveNodes(true);
  EXPECT_EQ(e->mNodePath[0], 0) << "path 14 then path 0";
  EXPECT_EQ(e->mNodeLap[0], 15);
  EXPECT_EQ(e->mPathChanged, 1);
  // At 50 frames a second the same path ends 22 frames earlier.
  CEm023* f = Make();
  gWorkRate.mRate[0] = 1.2f;
  f->mMoveSpeed = 1.0f;
  f->mNodeFrame[0] = 676.5f;
  f->MoveNodes(true);
  gWorkRate.mRate[0] = 1.0f;
  EXPECT_EQ(f->mNodePath[0], 0);
}

TEST_F(Em023, ThePlayerAbove900TakesTheFirstHalfOfEachEntry) {
  CEm023* e = Make();
  ASSERT_NE(e, nullptr);
  room.player->mPos.y = 900.0f;
  e->SelectPattern(4);
  EXPECT_EQ(e->mpPatternHalf->path, 15);
  room.player->mPos.y = 899.0f;
  e->SelectPattern(4);
  EXPECT_EQ(e->mpPatternHalf->path, 11);
  AssertRecorder asserts;
  e->SelectPattern(13);
  EXPECT_EQ(e->mPatternNo, 1);
  EXPECT_TRUE(asserts.Saw("false"));
}

TEST_F(Em023, SpeedFollowsPhaseBrokenSegmentsAndThePlayersDistance) {
  CEm023* e = Make();
  ASSERT_NE(e, nullptr);
  e->SelectPattern(1);  // path 3, factor 1.0
  struct Case {
    const char* name;
    int phase;
    int broken;
    bool playerNear;
    float target;
  } cases[] = {
      {"phase 0, far", 0, 0, false, 2.8f},
      {"phase 0, near", 0, 0, true, 1.4f},
      {"phase 2, near", 2, 0, true, 1.8f},
      {"two broken", 0, 2, true, 1.3f},
      {"all broken keeps 0.5 up", 0, 7, true, 1.05f},
  };
  // The cases break more and more segments; a broken segment stays broken off the refilling paths.
  for (const Case& c : cases) {
    e->mPhase = c.phase;
    for (int i = 0; i < c.broken; ++i) BreakSegment(e, i);
    ASSERT_EQ(e->CountBrokenSegments(), c.broken) << c.name;
    const FMATRIX& node = e->mNodeMatrix[2];
    room.player->mPos = c.playerNear ? FVECTOR{node.m[3][0], 0.0f, node.m[3][2] + 500.0f, 1.0f}
                                     : FVECTOR{0.0f, 0.0f, 50000.0f, 1.0f};
    e->mMoveSpeed = 1.0f;
    e->mRequest = 0;
    e->UpdateMoveSpeed();
    EXPECT_NEAR(e->mMoveSpeedTarget, c.target, 1e-5f) << c.name;
    EXPECT_NEAR(e->mMoveSpeed, 1.01f, 1e-5f) << c.name << ": 0.01 a frame";
  }
  // A slow path with every segment broken stays at 0.5.
  const SEm023PatternHalf slow{5, 0.3f, 1, {}};
  e->mPhase = 0;
  e->mpPatternHalf = &slow;
  e->UpdateMoveSpeed();
  EXPECT_NEAR(e->mMoveSpeedTarget, 0.5f, 1e-5f) << "at least 0.5";
  // While a flinch is requested the speed holds.
  e->mRequest = EM023_REQ_FLINCH;
  const float held = e->mMoveSpeed;
  e->UpdateMoveSpeed();
  EXPECT_FLOAT_EQ(e->mMoveSpeed, held);
}

// The sound engine before the world: it takes the game memory first.
struct SoundFirst {
  SoundCapture sounds;
};
struct Em023Sounds : SoundFirst, Em023 {
  int EnemySoundEntry(int number) { return Em023SoundEntry(sounds, number); }
};

TEST_F(Em023Sounds, RollSound47AtTheFourQuarterMarks) {
  CEm023* e = Make(Record(0, 2));
  ASSERT_NE(e, nullptr);
  const int roll = EnemySoundEntry(47);
  int plays = 0;
  for (uint16_t angle : {0x0400, 0x4400, 0x8400, 0xC400, 0x0800, 0x4000}) {
    e->mNodeRoll[0] = angle;
    sounds.played.clear();
    e->MoveNodes(true);
    for (const PlayedSound& p : sounds.played) plays += p.entry == roll ? 1 : 0;
  }
  EXPECT_EQ(plays, 4);
}

// A hit on the head or on a segment plays the attack's sound with its second half: the system
// sound in the high 16 bits of the record's sound.
TEST_F(Em023Sounds, AHitOnTheHeadOrASegmentPlaysBothHalvesOfTheAttacksSound) {
  CEm023* e = Make(Record(0, 2));
  ASSERT_NE(e, nullptr);
  Step(e, 2);
  SAttackStatus hit{};
  hit.damage = 10.0f;
  hit.hitSound = 0x00050003;  // enemy sound 3, with system sound 5 in the high half
  for (IActor* struck : {static_cast<IActor*>(e), static_cast<IActor*>(e->Segment(1))}) {
    const FVECTOR at = struck->mPos;
    sounds.played.clear();
    struck->Damage(&hit, nullptr, &at);
    bool second = false;
    for (const PlayedSound& p : sounds.played) second = second || (p.bank == 0 && p.entry == 5);
    EXPECT_TRUE(second) << (struck == e ? "the head" : "a segment");
  }
}

TEST_F(Em023, DesireGrowsByHitsAndIsClearedAfter240Frames) {
  CEm023* e = Make(Record(0, 2));
  ASSERT_NE(e, nullptr);
  Step(e, 2);
  SAttackStatus noDamage{};
  noDamage.hitType = 2;
  const FVECTOR at = e->mPos;
  e->mAttackDesire = 0.0f;
  e->Damage(&noDamage, nullptr, &at);
  EXPECT_FLOAT_EQ(e->mAttackDesire, 3.0f) << "a head hit at level index 0, phase 0";
  EXPECT_FLOAT_EQ(e->mHpView, 2800.0f) << "no damage from attack class 2";
  e->Segment(2)->Damage(&noDamage, nullptr, &at);
  EXPECT_FLOAT_EQ(e->mAttackDesire, 8.0f) << "a segment hit adds 5";
  Step(e, 240);
  EXPECT_FLOAT_EQ(e->mAttackDesire, 8.0f);
  Step(e, 1);
  EXPECT_FLOAT_EQ(e->mAttackDesire, 0.0f);
}

TEST_F(Em023, AFullDesireWithThePlayerOnTheBodyRequestsTheRoll) {
  CEm023* e = Make(Record(0, 2));
  ASSERT_NE(e, nullptr);
  Step(e, 2);
  ASSERT_EQ(e->mAction, EM023_ACT_SWIM);
  e->mAttackDesire = 81.0f;
  e->mPlayerOnBody = 1;
  ASSERT_NE(GetBossState(e), nullptr);
  EXPECT_EQ(GetBossState(e)->GetStateFlags(), 1u) << "the boss camera's special state";
  e->LiveThink();
  EXPECT_EQ(e->mAction, EM023_ACT_ROLL_WAIT);
  EXPECT_EQ(e->mRollStep, 0x400);
  EXPECT_FLOAT_EQ(e->mAttackDesire, 0.0f);
}

TEST_F(Em023, ThePlayersTimeStyleQuartersTheRollUntilItEnds) {
  CEm023* e = Make(Record(0, 2));
  ASSERT_NE(e, nullptr);
  Step(e, 2);
  const auto roll = [e] {
    e->ChangeAction(EM023_ACT_ROLL);
    e->mRollStep = 0x400;
    e->mTimer = 0.0f;
    e->mTimer2 = 64.0f;
    e->mNodeRoll[0] = 0;
    e->Roll();
    return e->mNodeRoll[0];
  };
  CPlayer* player = room.player.get();
  EXPECT_EQ(roll(), 0x400);
  // An enemy's time stop on the player is not the player's slow time.
  ASSERT_TRUE(player->mTimeControl.Start(TIME_CONTROL_STOP, &player->mPos, 60.0f, 90.0f, nullptr, false));
  EXPECT_EQ(roll(), 0x400) << "an enemy's time stop";
  player->mTimeControl.Reset();
  ASSERT_TRUE(rigs::StartTimeStyle(player));
  EXPECT_EQ(roll(), 0x100) << "a quarter in the player's slow time";
  rigs::EndTimeStyle(player);
  EXPECT_EQ(roll(), 0x400) << "the full step once it ends";
}

TEST_F(Em023, FlinchAndAllSegmentsBrokenBothEndInTheFastRoll) {
  CEm023* e = Make(Record(0, 2));
  ASSERT_NE(e, nullptr);
  Step(e, 2);
  e->OnDamageMode0(nullptr, nullptr);
  e->LiveThink();
  EXPECT_EQ(e->mAction, EM023_ACT_FLINCH);
  EXPECT_FLOAT_EQ(e->mDamageResult.gauge1, 500.0f);
  e->mTimer = -1.0f;
  e->LiveThink();
  EXPECT_EQ(e->mRequest, EM023_REQ_ROLL3);
  e->LiveThink();
  EXPECT_EQ(e->mAction, EM023_ACT_ROLL3_WAIT);

  CEm023* g = Make(Record(0, 2));
  Step(g, 2);
  for (const TWorkRef<CEm023Body>& segment : g->mBody) {
    CEm023Body* body = segment.GetLinked();
    if (body != nullptr) body->mHitPoint = 0;
  }
  g->LiveThink();
  EXPECT_EQ(g->mRequest, EM023_REQ_ROLL3);
  EXPECT_FLOAT_EQ(g->mMoveSpeed, 5.0f);
}

// The effect works of kind `kind` and number `no` alive now.
std::vector<CEffectBase*> LiveEffects(int kind, int no) {
  std::vector<CEffectBase*> out;
  for (int list = 0; list < 64; ++list) {
    for (CWork* w = gWorkMove.GetHead(list); w != nullptr; w = w->GetNext()) {
      auto* e = dynamic_cast<CEffectBase*>(w);
      if (e != nullptr && !e->IsGone() && e->mKind == kind && e->mDataNo == no) out.push_back(e);
    }
  }
  return out;
}

// A value whose one child (the rig's long-lived effect 899) starts at once.
void RegisterSparkingValue(int no) {
  static std::vector<uint8_t> sparking = formats::WriteValue({formats::ValueEntry{1, 899, 0}});
  ASSERT_TRUE(gValueMgr.Register(sparking.data(), static_cast<uint32_t>(sparking.size()), static_cast<int16_t>(no)));
}

// The marks that a roll puts on the nodes end with what they spawned once the roll is over.
TEST_F(Em023, TheRollsNodeMarksTakeTheirSparksWithThemWhenTheRollEnds) {
  RegisterSparkingValue(833);
  CEm023* e = Make(Record(0, 2));
  ASSERT_NE(e, nullptr);
  Step(e, 2);
  e->SetAction(EM023_REQ_ROLL2);  // as the pattern event 10 asks
  world.Frames(3);
  ASSERT_EQ(e->mAction, EM023_ACT_ROLL2_WAIT);
  ASSERT_EQ(LiveEffects(3, 833).size(), static_cast<size_t>(e->mNodeNum - 1)) << "a mark on each node behind the lead";
  ASSERT_FALSE(LiveEffects(1, 899).empty()) << "the marks sparked";
  e->SetAction(EM023_REQ_SWIM);  // as the roll asks when its time is out
  world.Frames(3);
  ASSERT_EQ(e->mAction, EM023_ACT_SWIM);
  EXPECT_TRUE(LiveEffects(3, 833).empty());
  EXPECT_TRUE(LiveEffects(1, 899).empty()) << "the marks' sparks end with them";
}

// The marks that the fall drops on the segments stay where they were dropped, and end with what
// they spawned when the head goes.
TEST_F(Em023, TheFallsMarksStayWhereTheyFellAndEndWithTheirSparks) {
  RegisterSparkingValue(746);
  Em023PackageSpec spec;
  spec.pathHeight = 1000.0f;  // high above the floor: the segments fall a while before they land
  Em023Package high(spec);
  // The works bound to it end before it goes, however the test ends.
  struct EndWorksFirst {
    ~EndWorksFirst() { EffectEnv::EndAllWorks(); }
  } endWorksFirst;
  CEm023* e = Make(Record(0, 2), high);
  ASSERT_NE(e, nullptr);
  Step(e, 2);
  e->mDamageResult.hp = 0.0f;
  const CEm023Body* first = e->Segment(1);
  ASSERT_NE(first, nullptr);
  // The head runs before its segments: it drops the mark where the segment stood as the frame began.
  float segmentY = 0.0f;
  int frames = 0;
  for (; frames < 1000 && LiveEffects(3, 746).empty(); ++frames) {
    segmentY = first->mMatrix.m[3][1];
    world.Frames(1);
  }
  ASSERT_EQ(e->CWork::mStep[1], 1) << "dropped in the fall, after " << frames << " frames";
  const std::vector<CEffectBase*> marks = LiveEffects(3, 746);
  ASSERT_EQ(marks.size(), static_cast<size_t>(e->mBodyNum - 3)) << "segments 1 to the body count - 3";
  FMATRIX at;
  marks[0]->GetWorldMatrix(&at);
  const FVECTOR dropped{at.m[3][0], at.m[3][1], at.m[3][2], 1.0f};
  EXPECT_NEAR(dropped.y, segmentY, 0.01f) << "dropped on its segment";
  world.Frames(10);
  ASSERT_FALSE(marks[0]->IsGone());
  marks[0]->GetWorldMatrix(&at);
  EXPECT_GT(dropped.y - first->mMatrix.m[3][1], 1.0f) << "the segment fell on";
  EXPECT_FLOAT_EQ(at.m[3][1], dropped.y) << "the mark stays where it was dropped";
  ASSERT_FALSE(LiveEffects(1, 899).empty()) << "the marks sparked";
  e->EventFinish();
  world.Frames(3);
  EXPECT_TRUE(LiveEffects(3, 746).empty());
  EXPECT_TRUE(LiveEffects(1, 899).empty()) << "the marks' sparks end with them";
}

TEST_F(Em023, ShellListsKeepTheirCapacityAndAFullListKillsTheNewShell) {
  CEm023* e = Make();
  ASSERT_NE(e, nullptr);
  std::vector<TestActor*> shells;
  for (int i = 0; i < 9; ++i) {
    auto* s = CWork::Create<TestActor>(9, 1);
    ASSERT_NE(s, nullptr);
    made.push_back(s);
    shells.push_back(s);
  }
  for (int i = 0; i < 8; ++i) EXPECT_EQ(e->EntryShl01(shells[static_cast<size_t>(i)]), i);
  EXPECT_EQ(e->EntryShl01(shells[8]), -1);
  EXPECT_TRUE(shells[8]->IsGone()) << "a shell the list cannot hold is killed";
  // A count below the capacity without a free slot: reported, and the shell is killed too.
  AssertRecorder asserts;
  auto* extra = CWork::Create<TestActor>(9, 1);
  made.push_back(extra);
  e->mShlNum[EM023_LIST_SHL01] = 3;
  EXPECT_EQ(e->EntryShl01(extra), -1);
  EXPECT_TRUE(asserts.Saw("false"));
  EXPECT_TRUE(extra->IsGone());
  // The count follows the live shells.
  shells[0]->RequestKill();
  e->CountShells();
  EXPECT_EQ(e->mShlNum[EM023_LIST_SHL01], 7);
  EXPECT_TRUE(e->mShl[EM023_LIST_SHL01][0].IsEmpty());
}

TEST_F(Em023, SegmentDamageGoesToTheHeadAndTheFirstSpecialHitCountsFiveTimes) {
  CEm023* e = Make(Record(0, 2));
  ASSERT_NE(e, nullptr);
  Step(e, 2);
  SAttackStatus hit{};
  hit.attackClass = 0;
  hit.hitType = 0;
  hit.damage = 100.0f;
  hit.element = 17;
  CEm023Body* body = e->Segment(1);
  const FVECTOR at = body->mPos;
  const float before = e->mDamageResult.hp;
  body->Damage(&hit, nullptr, &at);
  const float first = before - e->mDamageResult.hp;
  EXPECT_NEAR(first, 100.0f, 0.01f) << "100 x class rate 100 % x hit-type rate 20 % x 5";
  EXPECT_EQ(body->mHitPoint, 3);
  body->Damage(&hit, nullptr, &at);
  EXPECT_NEAR(before - first - e->mDamageResult.hp, 20.0f, 0.01f) << "later hits of the window do normal damage";
  // After the window the next special hit counts five times again.
  Step(e, 121);
  const float again = e->mDamageResult.hp;
  body->Damage(&hit, nullptr, &at);
  EXPECT_NEAR(again - e->mDamageResult.hp, 100.0f, 0.01f);
}

TEST_F(Em023, GaugesOfTheHeadAndOfASegmentAreFullAgain180FramesAfterTheLastHit) {
  CEm023* e = Make(Record(0, 2));
  ASSERT_NE(e, nullptr);
  Step(e, 2);
  CEm023Body* body = e->Segment(1);
  ASSERT_NE(body, nullptr);
  SAttackStatus hit{};
  hit.gauge1Damage = 100.0f;
  const FVECTOR at = body->mPos;
  e->Damage(&hit, nullptr, &at);
  body->Damage(&hit, nullptr, &at);
  // Class rate 100 % with the close-hit rates: 75 % on the head, 20 % on a segment.
  ASSERT_FLOAT_EQ(e->mDamageResult.gauge1, 125.0f);
  ASSERT_FLOAT_EQ(body->mDamageResult.gauge1, 40.0f);
  Step(e, 170);
  EXPECT_FLOAT_EQ(e->mDamageResult.gauge1, 125.0f);
  EXPECT_FLOAT_EQ(body->mDamageResult.gauge1, 40.0f);
  Step(e, 11);
  EXPECT_FLOAT_EQ(e->mDamageResult.gauge1, 200.0f);
  EXPECT_FLOAT_EQ(body->mDamageResult.gauge1, 60.0f);
}

// A segment glows through its first three palettes (words 0xAABBGGRR) as its armour breaks: at half
// its hit points the alphas are half their full values.
TEST_F(Em023, ASegmentGlowsThroughItsPalettesAsItsArmourBreaks) {
  Em023PackageSpec spec;
  spec.pictures = 3;
  Em023Package textured(spec);
  // The works bound to it end before it goes, however the test ends.
  struct EndWorksFirst {
    ~EndWorksFirst() { EffectEnv::EndAllWorks(); }
  } endWorksFirst;
  CEm023* e = Make(Record(0, 2), textured);
  ASSERT_NE(e, nullptr);
  Step(e, 2);
  CEm023Body* body = e->Segment(1);
  ASSERT_NE(body, nullptr);
  const CModel* model = body->mDraw.GetModel();
  ASSERT_NE(model->mpCluts, nullptr) << "the segment's model has palettes of its own";
  ASSERT_EQ(model->mTextureNum, 3);
  SAttackStatus hit{};
  const FVECTOR at = body->mPos;
  for (int n = body->MaxHitPoint() / 2; n > 0; --n) body->Damage(&hit, nullptr, &at);
  Step(e, 1);
  EXPECT_EQ(model->mpCluts[0].from, 0x3F020008u);  // (8, 0, 2), alpha 126 / 2
  EXPECT_EQ(model->mpCluts[0].to, 0x30000059u);    // (89, 0, 0), alpha 96 / 2
  EXPECT_EQ(model->mpCluts[1].from, 0x55030009u);  // (9, 0, 3), alpha 170 / 2
  EXPECT_EQ(model->mpCluts[1].to, 0x10000039u);    // (57, 0, 0), alpha 33 / 2 truncated
  EXPECT_EQ(model->mpCluts[2].from, 0x4804080Cu);  // (12, 8, 4), alpha 144 / 2
  EXPECT_EQ(model->mpCluts[2].to, 0x15000047u);    // (71, 0, 0), alpha 42 / 2
}

// A segment whose node is outside the visible part of its path is not drawn at all, armour included;
// on its path it shows its armour.
TEST_F(Em023, ASegmentOffItsPathShowsNoArmour) {
  struct Case {
    uint16_t appear;
    bool onPath;
  };
  // The opening on path 14 starts the body behind the path's start; the body laid on path 0 runs
  // ahead onto it.
  for (const Case c : {Case{0, false}, Case{2, true}}) {
    SCOPED_TRACE(c.appear);
    CEm023* e = Make(Record(0, c.appear));
    ASSERT_NE(e, nullptr);
    Step(e, 2);
    CEm023Body* body = e->Segment(3);
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->mOnPath, c.onPath ? 1 : 0);
    body->Draw();
    CModel* model = body->mDraw.GetModel();
    for (int part : {1, 2, 4, 5}) EXPECT_EQ(model->IsPartVisible(part), c.onPath) << part;
    Drop(e);
  }
}

TEST_F(Em023, ABrokenSegmentStillPassesDamageAtTheClass9Rate) {
  CEm023* e = Make(Record(0, 2));
  ASSERT_NE(e, nullptr);
  Step(e, 2);
  CEm023Body* body = e->Segment(0);
  body->mHitPoint = 0;
  Step(e, 1);
  EXPECT_FLOAT_EQ(body->mDamageParam.damage.rates.typeRate[1], 3.0f);
  body->mHitPoint = 2;
  Step(e, 1);
  EXPECT_FLOAT_EQ(body->mDamageParam.damage.rates.typeRate[1], 2.0f);
}

TEST_F(Em023, DeathRaisesSignal0OnceAndPaysTheRewardOnceAfterTheFallAndTheWait) {
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 1);
  CEm023* e = Make(Record(0, 2));
  ASSERT_NE(e, nullptr);
  Step(e, 2);
  auto* orbShell = CWork::Create<TestActor>(9, 1);
  auto* boltShell = CWork::Create<TestActor>(9, 1);
  made.push_back(orbShell);
  made.push_back(boltShell);
  e->EntryShl00(orbShell);
  e->EntryShl05(boltShell);
  e->mDamageResult.hp = 0.0f;
  room.event.TakeSignal(0);
  Step(e, 1);
  EXPECT_EQ(e->CWork::mStep[0], 2);
  EXPECT_TRUE(room.event.TakeSignal(0));
  EXPECT_TRUE(orbShell->IsGone());
  EXPECT_FALSE(boltShell->IsGone()) << "the bolts live on";
  int writhe = 0;
  while (e->CWork::mStep[0] == 2 && e->CWork::mStep[1] == 0 && writhe < 1000) {
    Step(e, 1);
    ++writhe;
  }
  EXPECT_EQ(writhe, 226);
  int fall = 0;
  while (e->CWork::mStep[0] == 2 && e->CWork::mStep[1] == 1 && fall < 1000) {
    Step(e, 1);
    ++fall;
  }
  EXPECT_EQ(fall, 332);
  EXPECT_EQ(e->Segment(3)->SubStep() >= 3, true) << "the segments fall on their own";
  int wait = 0;
  while (e->CWork::mStep[0] == 2 && wait < 1000) {
    Step(e, 1);
    ++wait;
  }
  EXPECT_EQ(wait, 181);
  EXPECT_FALSE(room.event.TakeSignal(0)) << "signal 0 only on the first frame";
  EXPECT_EQ(room.event.mRewardOrb, 140);
  EXPECT_FLOAT_EQ(room.event.mRewardStyle, 7000.0f);
  room.event.mRewardOrb = 0;
  e->EventRemove();
  EXPECT_EQ(room.event.mRewardOrb, 0) << "the reward goes once";
  Step(e, 1);
  EXPECT_TRUE(e->IsGone());
  Step(e, 1);
  EXPECT_TRUE(e->Segment(0) == nullptr || e->Segment(0)->IsGone() || e->Segment(0)->mHead.IsEmpty());
}

// The head's work is destroyed before its segments run again (here made and moved by hand, it can
// be destroyed at once): a hit on a segment, its vitality and its next frame never read the head;
// the segment then removes itself.
TEST_F(Em023, ASegmentWhoseHeadWasFreedLetsItGoUnreadAndEnds) {
  CEm023* e = Make();
  ASSERT_NE(e, nullptr);
  Step(e, 2);
  std::vector<CEm023Body*> segments;
  for (int s = 0; s < e->mBodyNum; ++s) {
    ASSERT_NE(e->Segment(s), nullptr) << s;
    segments.push_back(e->Segment(s));
  }
  const CWorkRef head = CWorkRef::Of(e);
  ASSERT_TRUE(e->Kill());
  ASSERT_EQ(head.GetLinked(), nullptr) << "the head's work is freed";

  SAttackStatus noDamage{};
  noDamage.hitType = 2;
  for (CEm023Body* body : segments) {
    const FVECTOR at = body->mPos;
    body->Damage(&noDamage, nullptr, &at);
    float hp = -1.0f;
    body->GetHp(&hp);
    EXPECT_EQ(hp, 0.0f) << "no head, no vitality";
    body->Move();
    EXPECT_TRUE(body->mHead.IsEmpty());
    EXPECT_TRUE(body->IsGone()) << "a segment without its head removes itself";
  }
}

TEST_F(Em023, TheFallingHeadAndSegmentsKeepTheirBonesWhereTheFallFoundThemAndRollAboutTheirLength) {
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 1);
  Em023PackageSpec spec;
  spec.pathHeight = 1000.0f;  // high above the floor: the fall rolls before it lands
  Em023Package high(spec);
  CEm023* e = Make(Record(0, 2), high);
  ASSERT_NE(e, nullptr);
  Step(e, 2);
  e->mDamageResult.hp = 0.0f;
  CEm023Body* body = e->Segment(3);
  ASSERT_NE(body, nullptr);
  auto where = [](CBone* const* bones, int count) {
    std::vector<FVECTOR> at;
    for (int b = 0; b < count; ++b) {
      const FMATRIX& m = *bones[b]->mpWorld;
      at.push_back(FVECTOR{m.m[3][0], m.m[3][1], m.m[3][2], 1.0f});
    }
    return at;
  };
  auto expectAt = [](const std::vector<FVECTOR>& now, const std::vector<FVECTOR>& then, const char* what) {
    for (size_t b = 0; b < then.size(); ++b) {
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(now[b][k], then[b][k], 1e-2f) << what << " bone " << b;
    }
  };
  auto forward = [](const FMATRIX& m) { return FVECTOR{m.m[2][0], m.m[2][1], m.m[2][2], 0.0f}; };
  // A roll about its own length turns nothing of its forward axis but the climb the fall adds.
  auto expectRolled = [](const FMATRIX& m, FVECTOR before, float climb, const char* what) {
    before.y += climb;
    Vu0Normalize(&before, &before);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(m.m[2][k], before[k], 1e-4f) << what << " forward " << k;
  };
  // The segments start falling in the frame the head's writhing ends, from their bones of the
  // frame before; the head in the frame after, from its bones of that frame.
  std::vector<FVECTOR> segment;
  FVECTOR segmentForward{};
  for (int n = 0; n < 300 && e->CWork::mStep[1] == 0; ++n) {
    segment = where(body->mpBones, body->mBoneCount);
    segmentForward = forward(body->mMatrix);
    Step(e, 1);
  }
  ASSERT_EQ(e->CWork::mStep[1], 1) << "the writhing ended";
  ASSERT_EQ(body->SubStep(), 3) << "the segment falls";
  expectAt(where(body->mpBones, body->mBoneCount), segment, "segment");
  expectRolled(body->mMatrix, segmentForward, 0.01f, "segment");
  const std::vector<FVECTOR> head = where(e->mpBones, e->mBoneCount);
  const FVECTOR headForward = forward(e->mMatrix);
  ASSERT_GT(e->mMatrix.m[3][1], 100.0f);
  Step(e, 1);
  expectAt(where(e->mpBones, e->mBoneCount), head, "head");
  expectRolled(e->mMatrix, headForward, 0.002f, "head");
}

TEST_F(Em023, EventFinishDropsFromSegmentsWhileLivingAndOnlyEndsTheHeadInTheFall) {
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 1);
  CEm023* e = Make(Record(0, 2));
  ASSERT_NE(e, nullptr);
  Step(e, 2);
  e->EventFinish();
  EXPECT_EQ(room.event.mRewardOrb, 140);
  EXPECT_TRUE(e->IsGone());
  for (const TWorkRef<CEm023Body>& segment : e->mBody) {
    CEm023Body* body = segment.GetLinked();
    if (body != nullptr) {
      EXPECT_TRUE(body->IsGone());
    }
  }
  // A stopped work still fast-forwards to its end.
  CEm023* stopped = Make(Record(0, 2));
  stopped->mSpeed = 0.0f;
  stopped->EventFinish();
  EXPECT_TRUE(stopped->IsGone());

  CEm023* falling = Make(Record(0, 2));
  Step(falling, 2);
  falling->mDamageResult.hp = 0.0f;
  Step(falling, 230);
  ASSERT_EQ(falling->CWork::mStep[1], 1);
  room.event.mRewardOrb = 0;
  falling->EventFinish();
  EXPECT_EQ(room.event.mRewardOrb, 140);
  EXPECT_TRUE(falling->IsGone());
  EXPECT_FALSE(falling->Segment(0)->IsGone()) << "the falling segments stay until the head is gone";
  Step(falling, 1);
}

TEST_F(Em023, EventRestartRelaysTheBodyOnPath0) {
  CEm023* e = Make();
  ASSERT_NE(e, nullptr);
  Step(e, 3);
  e->EventRestart();
  EXPECT_EQ(e->mPatternNo, 12);
  for (int i = 0; i < e->mNodeNum; ++i) EXPECT_EQ(e->mNodePath[i], 0) << i;
  EXPECT_EQ(e->mRequest, EM023_REQ_SWIM);
}

TEST_F(Em023, GetBoneAnswersNullPastTheSkeleton) {
  CEm023* e = Make();
  ASSERT_NE(e, nullptr);
  EXPECT_NE(e->GetBone(3), nullptr);
  EXPECT_EQ(e->GetBone(4), nullptr);
  EXPECT_EQ(e->GetBone(-1), nullptr);
  EXPECT_EQ(e->Segment(0)->GetBone(16), nullptr);
}

}  // namespace
