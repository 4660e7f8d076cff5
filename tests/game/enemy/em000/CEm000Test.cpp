#include "game/enemy/em000/CEm000.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "game/enemy/em000/CEm001.h"
#include "game/enemy/em000/CEm002.h"
#include "game/enemy/em000/CEm003.h"
#include "game/core/GameTables.h"
#include "game/enemy/em000/CEm004.h"
#include "game/enemy/EnemyHitMarks.h"
#include "game/effect/CEfcShadow.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/motion/CCnsChain.h"
#include "high/work/CWorkMove.h"
#include "rigs/FakeRoom.h"
#include "tests/game/LivePlayer.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/CollisionActor.h"
#include "rigs/EnemyRig.h"
#include "tests/support/RecordingEnemy.h"
#include "rigs/SimpleEnemyPackage.h"
#include "rigs/TempInstall.h"
#include "formats/TexturePackageWriter.h"
#include "win32/WinDebugLog.h"

namespace {

// A simple enemy that writes down its rewards and reactions.
template <class Base>
class Recording : public test::RecordingEnemy<Base> {
 public:
  static Recording* Make(SEnemyCreateData* record, SLoadOne* load, int groups4 = 0) {
    return static_cast<Recording*>(Base::template CreateClass<Recording>(record, load->data, load, groups4));
  }
};

bool Visible(CDraw& draw, int part) { return draw.GetModel()->IsPartVisible(part); }

// The live shadow work that follows the enemy; null when there is none.
CEfcShadow* ShadowOf(const CEm000* enemy) {
  for (CWork* w = gWorkMove.GetHead(EFC_WORK_LIST); w != nullptr; w = w->GetNext()) {
    auto* shadow = dynamic_cast<CEfcShadow*>(w);
    if (shadow != nullptr && !w->IsGone() && shadow->mpOwner == static_cast<const IActor*>(enemy)) return shadow;
  }
  return nullptr;
}

struct SimpleEnemyTest : ::testing::Test {
  void SetUp() override { room.mediator.mNoShadow = 1; }

  SEnemyCreateData Record(int id, int32_t vitality = 0) {
    SEnemyCreateData r = rigs::EnemyRecord(id, 100.0f, 0.0f, 50.0f);
    r.RotY = 0x1000;
    r.Param[0] = vitality;
    return r;
  }
  CEm000* Make(int kind, int id, SLoadOne* load, int32_t vitality = 0) {
    SEnemyCreateData r = Record(id, vitality);
    auto* enemy = static_cast<CEm000*>(CEm000::CreateFrom(kind, &r, load));
    if (enemy != nullptr) enemy->Setup();
    return enemy;
  }
  // The same with a quiet AI object: the body's sequences run on their own.
  CEm000* MakeQuiet(int kind, int id, SLoadOne* load) {
    CEm000* enemy = Make(kind, id, load);
    if (enemy != nullptr) enemy->mpCom = &quiet;
    return enemy;
  }
  template <class T = CEm000>
  Recording<T>* MakeRecording(int id, SLoadOne* load) {
    SEnemyCreateData r = Record(id);
    auto* enemy = Recording<T>::Make(&r, load, std::is_same_v<T, CEm004> ? 4 : 0);
    if (enemy != nullptr) enemy->Setup();
    if (enemy != nullptr) enemy->mpCom = &quiet;
    return enemy;
  }

  rigs::EnemyWorld world;
  rigs::Room room;
  rigs::RigCom quiet;
};

// ---- Set-up ----

TEST_F(SimpleEnemyTest, SetUpOverClassesAndVariants) {
  struct Case {
    int kind, firstId;
    int attachments;  // variants 0 and 1
    int bones[2];
    float scaleY, scaleZ;
    int hidden[2];
    SEmColour first, second;
    int secondRecord;
    float vitality;
  };
  const Case cases[] = {
      {0, 0, 1, {14, -1}, 1.0f, 1.0f, {17, 18}, {0, 0, 0, 0}, {0, 90, 0, 0}, 1, 250.0f},
      {1, 4, 1, {14, -1}, 1.2f, 1.0f, {18, 19}, {0, 90, 0x00283C, 0}, {0x14000A, 157, 0x14786E, 0}, 1, 700.0f},
      {2, 8, 2, {8, 12}, 1.0f, 1.0f, {20, 21}, {0, 0, 0, 0}, {0, 0, 0, 0}, 2, 750.0f},
      {3, 12, 2, {14, 14}, 1.2f, 1.2f, {16, 17}, {0x230014, 123, 0x00000A, 80}, {0x312A32, 60, 0xB4C396, 160}, 2,
       1200.0f},
  };
  for (const Case& c : cases) {
    rigs::SimpleEnemyPackage package(c.kind);
    for (int variant = 0; variant < 4; ++variant) {
      SCOPED_TRACE(testing::Message() << "class " << c.kind << " variant " << variant);
      CEm000* enemy = Make(c.kind, c.firstId + variant, package.get());
      ASSERT_NE(enemy, nullptr);
      ASSERT_FALSE(enemy->IsGone());
      EXPECT_EQ(enemy->mClass, c.kind);
      EXPECT_EQ(enemy->mKind, ACTOR_KIND_ENEMY);
      EXPECT_EQ(enemy->mpCom, static_cast<ICom*>(&enemy->mCom));
      const int attachments = variant < 2 ? c.attachments : 0;
      for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(enemy->mSubPresent[i] != 0, i < attachments);
        if (i < attachments) {
          EXPECT_EQ(enemy->mSubJoint[i], c.bones[i]);
          EXPECT_NE(enemy->mDrawSub[i].IsModelSet(), 0);
        }
      }
      EXPECT_NE(enemy->mDrawExtra.IsModelSet(), 0);
      EXPECT_EQ(enemy->mScale.x, 1.0f);
      EXPECT_EQ(enemy->mScale.y, c.scaleY);
      EXPECT_EQ(enemy->mScale.z, c.scaleZ);
      for (int part = 0; part < formats::SIMPLE_ENEMY_BODY_PARTS; ++part) {
        EXPECT_EQ(Visible(enemy->mDrawBody, part), part != c.hidden[0] && part != c.hidden[1]) << "part " << part;
      }
      const SEmColour* colours[2] = {&enemy->mColour[0], &enemy->mColour[c.secondRecord]};
      const SEmColour* expected[2] = {&c.first, &c.second};
      for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(colours[k]->colourA, expected[k]->colourA);
        EXPECT_EQ(colours[k]->alphaA, expected[k]->alphaA);
        EXPECT_EQ(colours[k]->colourB, expected[k]->colourB);
        EXPECT_EQ(colours[k]->alphaB, expected[k]->alphaB);
      }
      EXPECT_EQ(enemy->mDamageParam.calc.hp, c.vitality);
      EXPECT_EQ(enemy->mPos.x, 100.0f);
      EXPECT_EQ(enemy->mPos.z, 50.0f);
      EXPECT_EQ(enemy->Yaw16(), 0x1000);
      EXPECT_EQ(ShadowOf(enemy), nullptr);  // the room forbids shadows
      // No main player in this room: bone 5 keeps no constraint; bones 3 and 14 aim in any case.
      EXPECT_EQ(enemy->mpJointWork[5]->mpConstraint, nullptr);
      EXPECT_EQ(enemy->mpJointWork[3]->mpConstraint, &enemy->mLook[1]);
      EXPECT_EQ(enemy->mpJointWork[14]->mpConstraint, &enemy->mLook[2]);
      EXPECT_EQ(enemy->mLockOn.mpMatrix, enemy->mpJointWork[3]->mpWorld);
      enemy->Kill();
    }
  }
}

// The package of class `kind` with its textures: three body textures (item 0) and the charge's
// (item 32), so that a draw bound with the texture flag keeps a palette per texture for the colour
// records to tint.
std::vector<formats::ItemBytes> TexturedItems(int kind) {
  std::vector<formats::ItemBytes> items = formats::SimpleEnemyItems(kind);
  items[0] = formats::SolidTexturePackage(3, 0x80808080);
  items[32] = formats::SolidTexturePackage(1, 0x80808080);
  return items;
}

TEST_F(SimpleEnemyTest, TheColourRecordsTintTheBodyClothAndChargePalettes) {
  using Words = std::pair<uint32_t, uint32_t>;
  struct Case {
    int kind, id;
    int second;          // the second colour record
    Words first, other;  // set-up colours of record 0 and of the second record
  };
  const Case cases[] = {
      {0, 0, 1, {0, 0}, {0x5A000000u, 0}},
      {3, 12, 2, {0x7B230014u, 0x5000000Au}, {0x3C312A32u, 0xA0B4C396u}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "class " << c.kind);
    rigs::LoadedEnemyFile package(formats::PackageOfItems(TexturedItems(c.kind)), 0);
    CEm000* enemy = MakeQuiet(c.kind, c.id, package.get());
    ASSERT_NE(enemy, nullptr);
    ASSERT_FALSE(enemy->IsGone());
    EXPECT_EQ(rigs::PaletteWords(enemy->mDrawBody, 0), c.first);
    EXPECT_EQ(rigs::PaletteWords(enemy->mDrawBody, c.second), c.other);
    for (int i = 0; i < 2; ++i) {
      if (enemy->HasAttachment(i)) {
        EXPECT_EQ(rigs::PaletteWords(enemy->mDrawSub[i], c.second), c.other) << i;
      }
    }
    if (c.kind == 0) {
      // The head-off death puts on the dead colours at once.
      enemy->SetReaction(1003, &enemy->mPos);
      world.Frames(1);
      EXPECT_EQ(rigs::PaletteWords(enemy->mDrawBody, 0), Words(0x8022242Bu, 0x6E546777u));
      EXPECT_EQ(rigs::PaletteWords(enemy->mDrawBody, 1), Words(0x6E637B8Bu, 0x77294051u));
      EXPECT_EQ(rigs::PaletteWords(enemy->mDrawSub[0], 1), Words(0x6E637B8Bu, 0x77294051u));
    }
    enemy->Kill();
  }
  // The charged class: its body's record 0, and the charge heating up as the vitality goes.
  rigs::LoadedEnemyFile package(formats::PackageOfItems(TexturedItems(4)), 0);
  auto* charged = static_cast<CEm004*>(MakeQuiet(4, 16, package.get()));
  ASSERT_NE(charged, nullptr);
  EXPECT_EQ(rigs::PaletteWords(charged->mDrawBody, 0), Words(0x3C000000u, 0x008C0000u));
  charged->mDamageResult.hp = 300.0f;  // 60 % left
  charged->FollowGround();
  EXPECT_EQ(rigs::PaletteWords(charged->mDrawExtra, 0), Words(0x200051FFu, 0x40000064u));
  charged->Kill();
}

TEST_F(SimpleEnemyTest, TheBodyVolumesGrowWithTheBodysHeight) {
  // The package's body sphere has radius 100; classes 1 and 3 stand 1.2 high.
  const struct {
    int kind, id;
    float radius;
  } cases[] = {{0, 0, 100.0f}, {1, 4, 120.0f}, {3, 12, 120.0f}, {4, 16, 100.0f}};
  for (const auto& c : cases) {
    rigs::SimpleEnemyPackage package(c.kind);
    CEm000* enemy = Make(c.kind, c.id, package.get());
    ASSERT_NE(enemy, nullptr);
    CCollision* body = enemy->mCollision.GetVolume(0);
    ASSERT_NE(body, nullptr) << c.kind;
    body->Update();
    EXPECT_FLOAT_EQ(body->mWorld.sphere.radius, c.radius) << "class " << c.kind;
    enemy->Kill();
  }
}

TEST_F(SimpleEnemyTest, TheSetUpSwitchesOnTheBodyVolumesAndLeavesTheAttackVolumesToTheTable) {
  // A list of a body sphere and an attack sphere: the set-up puts the body there at once; the
  // attack waits until the character table switches it on with its attack status. The charged
  // class sets its volumes up the same way.
  struct Case {
    int kind, id;
  };
  for (const Case c : {Case{0, 0}, Case{4, 16}}) {
    SCOPED_TRACE(c.kind);
    std::vector<formats::ItemBytes> items = formats::SimpleEnemyItems(c.kind);
    items[39] = formats::ItemBytes{COLLISION_ENTRY_DEFENCE, 3, 0, 0, COLLISION_ENTRY_ATTACK, 3, 1, 0};
    formats::ItemBytes shapes = formats::ShapeRecord(COLLISION_KIND_SPHERE, {0.0f, 0.0f, 0.0f, 1.0f, 100.0f});
    const formats::ItemBytes strike = formats::ShapeRecord(COLLISION_KIND_SPHERE, {0.0f, 0.0f, 100.0f, 1.0f, 50.0f});
    shapes.insert(shapes.end(), strike.begin(), strike.end());
    items[40] = shapes;
    rigs::LoadedEnemyFile package(formats::PackageOfItems(items), 0);
    AssertRecorder asserts;
    CEm000* enemy = Make(c.kind, c.id, package.get());
    ASSERT_NE(enemy, nullptr);
    ASSERT_FALSE(enemy->IsGone());
    // No volume on strikes; the body is among them.
    int bodies = 0;
    for (int slot = 0; slot < enemy->mCollision.GetActiveCount(); ++slot) {
      const CCollision* volume = enemy->mCollision.GetVolume(slot);
      ASSERT_NE(volume, nullptr) << "slot " << slot;
      EXPECT_EQ(volume->mpEntry[0] & COLLISION_ENTRY_ATTACK, 0) << "slot " << slot;
      bodies += volume->mpEntry[0] == COLLISION_ENTRY_DEFENCE ? 1 : 0;
    }
    EXPECT_EQ(bodies, 1);
    EXPECT_FALSE(asserts.From("game/CCollisionMgr")) << "no attack volume without its status";
    enemy->Kill();
  }
}

TEST_F(SimpleEnemyTest, VitalityOverrideTimesTenAtMost20000OnlyWhereTheClassTakesIt) {
  struct Case {
    int kind, id;
    int32_t vitality;
    float hp;
  };
  const Case cases[] = {{0, 0, 1500, 15000.0f}, {0, 1, 3000, 20000.0f}, {0, 2, 0, 250.0f},
                        {1, 4, 1500, 15000.0f}, {1, 5, 0, 700.0f},       {2, 8, 1500, 750.0f},
                        {3, 12, 1500, 1200.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "id " << c.id << " override " << c.vitality);
    rigs::SimpleEnemyPackage package(c.kind);
    CEm000* enemy = Make(c.kind, c.id, package.get(), c.vitality);
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(enemy->mDamageParam.calc.hp, c.hp);
    enemy->Kill();
  }
}

TEST_F(SimpleEnemyTest, MissingModelsOrAnUnknownIdRemoveTheEnemy) {
  struct Case {
    int kind, id, omit;
  };
  // Body model, attachment model, equipment model missing; then ids outside the class's four.
  const Case cases[] = {{0, 0, 1}, {2, 8, 12}, {1, 6, 31}, {0, 59, -1}, {4, 20, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "id " << c.id << " without item " << c.omit);
    rigs::SimpleEnemyPackage package(c.kind, c.omit);
    AssertRecorder asserts;
    CEm000* enemy = Make(c.kind, c.id, package.get());
    ASSERT_NE(enemy, nullptr);
    EXPECT_TRUE(enemy->IsGone());
    if (c.omit < 0) {
      ASSERT_EQ(asserts.Count(), 1u);
      EXPECT_EQ(asserts.reports[0].line, c.kind == 4 ? 262 : 263);
      EXPECT_EQ(enemy->mDrawBody.IsModelSet(), 0);
    }
  }
  world.Frames(2);
  EXPECT_EQ(rigs::EnemyWorld::EnemyWorks(), 0);
}

TEST_F(SimpleEnemyTest, AModelWithMoreJointsThanItsBoneGroupRemovesTheEnemyWithAReport) {
  struct Case {
    const char* what;
    int kind, id, item, joints;
    const char* source;
  };
  // The body holds 23 bones, each cloth attachment 6 and the fused charge 4.
  const Case cases[] = {
      {"a body that would take the cloth's bones", 0, 0, 1, 24, "game/CEm000"},
      {"a body past every bone", 2, 8, 8, 36, "game/CEm002"},
      {"a cloth attachment that would take the next group's", 1, 4, 7, 7, "game/CEm001"},
      {"a fused enemy's body", 4, 16, 18, 24, "game/CEm004"},
      {"its charge", 4, 16, 34, 5, "game/CEm004"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<formats::ItemBytes> items = formats::SimpleEnemyItems(c.kind);
    items[c.item] = formats::ChainModel(c.joints, 2);
    rigs::LoadedEnemyFile package(formats::PackageOfItems(items), 0);
    AssertRecorder asserts;
    CEm000* enemy = Make(c.kind, c.id, package.get());
    ASSERT_NE(enemy, nullptr);
    EXPECT_TRUE(enemy->IsGone());
    bool reported = false;
    for (const AssertReport& r : asserts.reports) reported |= r.expr == "joints <= bones" && r.file == c.source;
    EXPECT_TRUE(reported);
  }
  world.Frames(2);
  EXPECT_EQ(rigs::EnemyWorld::EnemyWorks(), 0);
}

TEST_F(SimpleEnemyTest, ClothTextWithoutAnEndIsReadOnlyUpToItsItem) {
  // The text items hold no NUL; the reader ends them at the item's last byte.
  rigs::SimpleEnemyPackage package(0);
  CEm000* enemy = Make(0, 0, package.get());
  ASSERT_NE(enemy, nullptr);
  char text[64];
  ASSERT_TRUE(enemy->mItems.GetText(2, text, sizeof text));
  EXPECT_STREQ(text, "ClothNum 1\nClothNo 0\nEnd\n");
  char small[6];
  ASSERT_TRUE(enemy->mItems.GetText(2, small, sizeof small));
  EXPECT_STREQ(small, "Cloth");
  EXPECT_FALSE(enemy->mItems.GetText(41, text, sizeof text));
  enemy->Kill();
}

// ---- Sequences ----

// Frames until `done` holds (at most `limit`); answers the frames run.
template <class F>
int FramesUntil(rigs::EnemyWorld& world, F done, int limit) {
  for (int n = 1; n <= limit; ++n) {
    world.Frames(1);
    if (done()) return n;
  }
  return -1;
}

TEST_F(SimpleEnemyTest, TheHeadTurnsItsFaceToThePlayersHeadAndKeepsItsTopUp) {
  // The player's head far ahead of the enemy (yaw 0x1000): the look only has to hold the face
  // straight on it. A look that aimed another axis would leave the face at the edge of its cone.
  test::LivePlayer live;
  live.Attach(room.player.get());
  const float yaw = 0x1000 * 6.2831855f / 65536.0f;
  FMATRIX& head = live.Bone(5);
  head.m[3][0] = 100.0f + 8000.0f * std::sin(yaw);
  head.m[3][1] = 50.0f;
  head.m[3][2] = 50.0f + 8000.0f * std::cos(yaw);
  rigs::SimpleEnemyPackage package(0);
  CEm000* enemy = MakeQuiet(0, 0, package.get());
  ASSERT_NE(enemy, nullptr);
  ASSERT_EQ(enemy->mpJointWork[5]->mpConstraint, &enemy->mLook[0]);
  world.Frames(1);
  const FMATRIX& m = *enemy->mpJointWork[5]->mpWorld;
  FVECTOR to{head.m[3][0] - m.m[3][0], head.m[3][1] - m.m[3][1], head.m[3][2] - m.m[3][2], 0.0f};
  Vu0Normalize(&to, &to);
  const FVECTOR z{m.m[2][0], m.m[2][1], m.m[2][2], 0.0f};
  const FVECTOR y{m.m[1][0], m.m[1][1], m.m[1][2], 0.0f};
  EXPECT_GT(Vu0InnerProduct(&z, &to) / Vu0Length(&z), 0.999f) << "the face looks at him";
  EXPECT_GT(y.y / Vu0Length(&y), 0.99f) << "the top of the head stays up";
  enemy->RequestKill();
  world.Frames(1);
}

TEST_F(SimpleEnemyTest, TheCapeRunsAtTheEnemysSpeed) {
  // The cape of class 0's first variants hangs on its first bone; at half speed it steps by half.
  std::vector<formats::ItemBytes> items = formats::SimpleEnemyItems(0);
  const std::string cloth = "ClothNum 1\nClothNo 0\nBone 1 Y\nEnd\n";
  items[2] = formats::ItemBytes(cloth.begin(), cloth.end());
  rigs::LoadedEnemyFile package(formats::PackageOfItems(items), 0);
  rigs::EnemyWorld::SetRate(0.5f);
  CEm000* enemy = MakeQuiet(0, 0, package.get());
  ASSERT_NE(enemy, nullptr);
  world.Frames(1);
  const CBone* capeBone = enemy->mpJointWork[NPD_JOINT_REACHABLE + 1];
  ASSERT_NE(capeBone->mpConstraint, nullptr) << "the cloth text hangs the bone on the chain";
  EXPECT_EQ(static_cast<const CCnsChain*>(capeBone->mpConstraint)->mRate, 0.5f);
  enemy->RequestKill();
  world.Frames(1);
}

TEST_F(SimpleEnemyTest, HideShowsTheEnemyAgainAfter40FramesOfSpeedOnlyOnce) {
  for (const float rate : {1.0f, 0.5f}) {
    SCOPED_TRACE(rate);
    rigs::EnemyWorld::SetRate(rate);
    rigs::SimpleEnemyPackage package(2);
    CEm000* enemy = MakeQuiet(2, 10, package.get());
    ASSERT_NE(enemy, nullptr);
    enemy->SetReaction(997, nullptr);
    world.Frames(1);
    ASSERT_FALSE(Visible(enemy->mDrawBody, 0));
    const int frames = 1 + FramesUntil(world, [&] { return Visible(enemy->mDrawBody, 0); }, 200);
    EXPECT_EQ(frames, rate == 1.0f ? 41 : 81);  // the frame that starts it, then 40 of speed
    EXPECT_FALSE(Visible(enemy->mDrawBody, 20));
    EXPECT_EQ(enemy->mRecord[NPD_SEQ_VANISH].state, 2);
    // A second one does nothing.
    enemy->SetReaction(997, nullptr);
    world.Frames(1);
    EXPECT_TRUE(Visible(enemy->mDrawBody, 0));
    EXPECT_EQ(enemy->mRecord[NPD_SEQ_VANISH].state, 2);
    EXPECT_FALSE(enemy->IsSequenceActive(NPD_SEQ_VANISH));
    enemy->RequestKill();
    world.Frames(1);
  }
}

TEST_F(SimpleEnemyTest, VanishLeavesItsDeathModelAndEndsAfter64FramesOfSpeed) {
  rigs::SimpleEnemyPackage package(0);
  CEm000* enemy = MakeQuiet(0, 1, package.get());
  ASSERT_NE(enemy, nullptr);
  enemy->SetReaction(998, nullptr);
  world.Frames(1);
  EXPECT_NE(enemy->GetKept(NPD_KEPT_DEATH_EFFECT), nullptr);
  EXPECT_EQ(enemy->mRecord[NPD_SEQ_DEATH_EFFECT].state, 1);
  world.Frames(63);
  EXPECT_TRUE(enemy->IsSequenceActive(NPD_SEQ_DEATH_EFFECT));
  world.Frames(1);
  EXPECT_FALSE(enemy->IsSequenceActive(NPD_SEQ_DEATH_EFFECT));
  EXPECT_FALSE(enemy->IsGone());  // the enemy lives on
  enemy->RequestKill();
}

TEST_F(SimpleEnemyTest, BlinkFadesTheDeadColoursAndEndsOnTheSetUpColours) {
  rigs::SimpleEnemyPackage package(0);
  CEm000* enemy = MakeQuiet(0, 0, package.get());
  ASSERT_NE(enemy, nullptr);
  enemy->mSequence[NPD_SEQ_BLINK].active = 1;
  world.Frames(1);
  EXPECT_FALSE(Visible(enemy->mDrawBody, 0));
  world.Frames(30);
  EXPECT_TRUE(Visible(enemy->mDrawBody, 0));
  world.Frames(1);  // timer 30: the dead colours in full
  EXPECT_EQ(enemy->mColour[0].colourA, 0x22242Bu);
  EXPECT_EQ(enemy->mColour[0].alphaA, 128);
  EXPECT_EQ(enemy->mColour[1].colourB, 0x294051u);
  EXPECT_EQ(enemy->mColour[1].alphaB, 119);
  world.Frames(15);  // timer 15: half, truncated per component
  EXPECT_EQ(enemy->mColour[0].colourA, 0x111215u);
  EXPECT_EQ(enemy->mColour[0].alphaB, 55);
  world.Frames(13);
  EXPECT_EQ(enemy->mColour[0].alphaA, 8);  // timer 2: 128 x 2 / 30
  EXPECT_TRUE(enemy->IsSequenceActive(NPD_SEQ_BLINK));
  world.Frames(1);
  EXPECT_FALSE(enemy->IsSequenceActive(NPD_SEQ_BLINK));
  EXPECT_EQ(enemy->mColour[0].colourA, 0u);
  EXPECT_EQ(enemy->mColour[0].alphaA, 0);
  EXPECT_EQ(enemy->mColour[1].alphaA, 90);
  EXPECT_EQ(enemy->mColour[1].colourA, 0u);
  enemy->RequestKill();
}

TEST_F(SimpleEnemyTest, DeathsGiveTheRewardAndRemoveOnTheirFrames) {
  struct Case {
    int reaction;
    float rate;
    int rewardFrame, removalFrame;  // frame index from the one after the reaction
  };
  const Case cases[] = {
      {999, 1.0f, 20, 60}, {999, 0.5f, 40, 120}, {1004, 1.0f, 30, 120}, {1004, 0.5f, 60, 240},
      {995, 1.0f, 30, 120}, {995, 0.5f, 60, 240}, {1000, 1.0f, 31, 101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "reaction " << c.reaction << " rate " << c.rate);
    rigs::EnemyWorld::SetRate(c.rate);
    rigs::SimpleEnemyPackage package(0);
    room.mediator.mpPlayer[PL_MAIN] = room.player.get();
    auto* enemy = MakeRecording<CEm000>(0, package.get());
    ASSERT_NE(enemy, nullptr);
    enemy->SetReaction(c.reaction, nullptr);
    int reward = -1;
    int removal = -1;
    for (int k = 0; k < 400 && removal < 0; ++k) {
      world.Frames(1);
      if (reward < 0 && enemy->drops > 0) reward = k;
      if (enemy->IsGone()) removal = k;
    }
    EXPECT_EQ(reward, c.rewardFrame);
    EXPECT_EQ(removal, c.removalFrame);
    world.Frames(2);
  }
  EXPECT_EQ(rigs::EnemyWorld::EnemyWorks(), 0);
}

TEST_F(SimpleEnemyTest, DismemberFadesEachPartGroup128Then64ThenHides) {
  rigs::SimpleEnemyPackage package(0);
  room.mediator.mpPlayer[PL_MAIN] = room.player.get();
  auto* enemy = MakeRecording<CEm000>(1, package.get());
  ASSERT_NE(enemy, nullptr);
  enemy->SetReaction(999, nullptr);
  CModel* model = enemy->mDrawBody.GetModel();
  // The group's alpha goes 128, 64, then the parts hide (the counter after each frame). The
  // part is drawn with that alpha: the draw's reset of the model's alpha does not undo it.
  world.Frames(1);
  EXPECT_EQ(enemy->mPartFadeValue[0], 64);
  EXPECT_TRUE(model->IsPartVisible(6));
  EXPECT_EQ(model->GetPart(6)->alpha, 128);
  EXPECT_NE(model->GetPart(6)->flags & MDL_PART_SEMI, 0u) << "drawn in the translucent pass";
  EXPECT_EQ(model->GetPart(1)->flags & MDL_PART_SEMI, 0u) << "group 1 not started";
  world.Frames(1);
  EXPECT_EQ(enemy->mPartFadeValue[0], 0);
  EXPECT_TRUE(model->IsPartVisible(16));
  EXPECT_EQ(model->GetPart(6)->alpha, 64);
  EXPECT_EQ(model->GetPart(16)->alpha, 64);
  world.Frames(1);
  EXPECT_EQ(enemy->mPartFadeOn[0], 0);
  EXPECT_FALSE(model->IsPartVisible(6));
  EXPECT_FALSE(model->IsPartVisible(16));
  EXPECT_TRUE(model->IsPartVisible(1));  // group 1 starts at 5
  world.Frames(3);
  EXPECT_EQ(enemy->mPartFadeOn[1], 1);
  EXPECT_EQ(enemy->mPartFadeValue[1], 64);
  // The reactions in order, each before its group: 105 and 200 at 0, 202/203 at 5, 201 at 10.
  world.Frames(5);
  const std::vector<int32_t> start(enemy->reactions.begin(), enemy->reactions.end());
  const std::vector<int32_t> expected{999, 105, 200, 202, 203, 201};
  ASSERT_GE(start.size(), expected.size());
  EXPECT_EQ(std::vector<int32_t>(start.begin(), start.begin() + 6), expected);
  enemy->RequestKill();
}

TEST_F(SimpleEnemyTest, BareHeadOffRunsHeadModeZero) {
  rigs::SimpleEnemyPackage package(0);
  CEm000* enemy = MakeQuiet(0, 0, package.get());
  ASSERT_NE(enemy, nullptr);
  enemy->SetReaction(1002, nullptr);
  world.Frames(3);
  EXPECT_EQ(enemy->mHead.mode, 0);
  EXPECT_EQ(enemy->mHead.sub, 2);
  EXPECT_EQ(enemy->mpJointWork[2]->mpConstraint, &enemy->mHeadCns);
  // Phase 1 of mode 0: one unit a frame along the yaw - 90 degrees, one down.
  const FVECTOR before = enemy->mHead.pos;
  world.Frames(1);
  EXPECT_NEAR(enemy->mHead.pos.y - before.y, -1.0f, 1e-4f);
  // The launch took the enemy's yaw of that frame (the head's first spin angle).
  const float dir = static_cast<float>(static_cast<uint16_t>(enemy->mHead.spin[1] - 0x4000)) * 6.2831855f / 65536.0f;
  EXPECT_NEAR(enemy->mHead.pos.x - before.x, std::sin(dir), 1e-3f);
  EXPECT_NEAR(enemy->mHead.pos.z - before.z, std::cos(dir), 1e-3f);
  enemy->RequestKill();
}

// A flying head turns each frame by its mode's spins in degrees, each the nearest 16-bit angle: the
// negative ones too.
TEST_F(SimpleEnemyTest, AFlyingHeadSpinsByTheNearest16BitAngleOfItsDegrees) {
  rigs::SimpleEnemyPackage package(0);
  room.mediator.mpPlayer[PL_MAIN] = room.player.get();
  auto* enemy = MakeRecording<CEm000>(2, package.get());
  ASSERT_NE(enemy, nullptr);
  enemy->SetReaction(1004, nullptr);  // mode 1: 4.7, 1.0 and -1.0 degrees a frame about x, y and z
  world.Frames(2);                    // launch, wait
  ASSERT_EQ(enemy->mHead.sub, 2);
  int16_t before[3];
  std::copy(std::begin(enemy->mHead.spin), std::end(enemy->mHead.spin), before);
  world.Frames(1);
  ASSERT_EQ(enemy->mHead.sub, 2) << "the head stopped flying";
  const int16_t step[3] = {856, 182, -182};  // 855.6, 182.04 and -182.04 units
  for (int k = 0; k < 3; ++k) EXPECT_EQ(static_cast<int16_t>(enemy->mHead.spin[k] - before[k]), step[k]) << k;
  enemy->RequestKill();
}

// The drawn head is where the flight puts it: body bone 2 takes the head's matrix, so the head
// part leaves the body instead of staying on the neck.
TEST_F(SimpleEnemyTest, TheDrawnHeadFollowsItsFlight) {
  rigs::SimpleEnemyPackage package(0);
  room.mediator.mpPlayer[PL_MAIN] = room.player.get();
  auto* enemy = MakeRecording<CEm000>(2, package.get());
  ASSERT_NE(enemy, nullptr);
  enemy->SetReaction(1004, nullptr);  // mode 1: 20 out and 3 up a frame, no scenery to land on
  world.Frames(1);                    // launch
  const FVECTOR launched = enemy->mHead.pos;
  world.Frames(12);
  ASSERT_EQ(enemy->mHead.sub, 2) << "the head stopped flying";
  const FMATRIX* drawn = enemy->mpJointWork[2]->mpWorld;
  const FVECTOR at{drawn->m[3][0], drawn->m[3][1], drawn->m[3][2], 1.0f};
  auto distance = [](const FVECTOR& a, const FVECTOR& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
  };
  // Ten flight frames of 20 units out: the drawn bone is at most one frame's step behind the head.
  EXPECT_GT(distance(at, launched), 150.0f);
  const FVECTOR& v = enemy->mHead.vel;
  EXPECT_LE(distance(at, enemy->mHead.pos), std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) + 1e-3f);
  // And it turns with the head's spin.
  const FMATRIX& head = enemy->mHead.matrix;
  float turned = 0.0f;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) turned = std::max(turned, std::fabs(drawn->m[r][c] - head.m[r][c]));
  }
  EXPECT_LT(turned, 0.3f);
  enemy->RequestKill();
}

TEST_F(SimpleEnemyTest, HeadHittingTheSceneryInItsFirstFlightFrameLandsTheNextFrameWhereItWasLaunched) {
  rigs::SimpleEnemyPackage package(0);
  room.mediator.mpPlayer[PL_MAIN] = room.player.get();
  auto* enemy = MakeRecording<CEm000>(2, package.get());
  ASSERT_NE(enemy, nullptr);
  enemy->SetReaction(1004, nullptr);  // mode 1: 20 out, 3 up
  world.Frames(1);                    // launch
  const FVECTOR launched = enemy->mHead.pos;
  ASSERT_EQ(enemy->mHead.sub, 1);
  // A ceiling just above the lowered start of the first flight step.
  const float y = launched.y - 30.0f + 1.0f;
  formats::GridSpec grid;
  grid.min[0] = grid.min[1] = grid.min[2] = -1000.0f;
  grid.cellSize[0] = grid.cellSize[1] = grid.cellSize[2] = 1000;
  for (formats::PolySpec poly : formats::FloorQuad(-1000, -1000, 1000, 1000, y)) {
    std::swap(poly.b, poly.c);  // facing down
    grid.polygons.push_back(poly);
  }
  ASSERT_TRUE(room.SetScenery(formats::WriteCollisionGrid(grid)));
  world.Frames(1);  // the wait
  enemy->reactions.clear();
  world.Frames(1);  // the first flight frame hits
  EXPECT_EQ(enemy->mHead.sub, 3);
  EXPECT_TRUE(enemy->reactions.empty());
  world.Frames(1);
  EXPECT_EQ(enemy->reactions, (std::vector<int32_t>{200, 202, 203, 201, 205}));
  for (int g = 0; g < 4; ++g) EXPECT_TRUE(enemy->mPartFadeOn[g] != 0 || enemy->mPartFadeValue[g] < 128) << g;
  EXPECT_FLOAT_EQ(enemy->mHead.pos.x, launched.x);
  EXPECT_FLOAT_EQ(enemy->mHead.pos.y, launched.y);
  EXPECT_FLOAT_EQ(enemy->mHead.matrix.m[3][2], launched.z);
  EXPECT_EQ(enemy->mpJointWork[2]->mpConstraint, &enemy->mHeadCns);
  enemy->RequestKill();
}

TEST_F(SimpleEnemyTest, ASingleItemRecordServesEveryItem) {
  // Every item is the one file, whole: here a model, which the set-up also meets as its texture
  // package and motion data; the draw refuses it as textures and the enemy removes itself.
  rigs::LoadedEnemyFile single(formats::ChainModel(23, formats::SIMPLE_ENEMY_BODY_PARTS), 1);
  AssertRecorder asserts;
  CEm000* enemy = Make(0, 2, single.get());
  ASSERT_NE(enemy, nullptr);
  for (const int item : {0, 1, 4, 25, 29, 35, 38, 39, 40, 41}) {
    uint32_t size = 0;
    EXPECT_EQ(enemy->mItems.Get(item, &size), single.get()->data) << item;
    EXPECT_EQ(size, single.get()->GetDataSize()) << item;
  }
  EXPECT_TRUE(enemy->IsGone());
  world.Frames(2);
  EXPECT_EQ(rigs::EnemyWorld::EnemyWorks(), 0);
}

TEST_F(SimpleEnemyTest, DamagedPackagesAreReadOnlyInsideTheirBytes) {
  // A count that lies (far more items than the table holds), then offsets past the end.
  std::vector<uint8_t> lying = formats::PackageOfItems(formats::SimpleEnemyItems(0));
  lying[4] = 0xFF;
  lying[5] = 0xFF;
  std::vector<uint8_t> past = formats::PackageOfItems(formats::SimpleEnemyItems(0));
  for (int item = 0; item < 42; ++item) {
    const uint32_t at = 8 + 4 * static_cast<uint32_t>(item);
    if (past[at] != 0 || past[at + 1] != 0) past[at + 2] = 0x7F;  // far beyond the bytes
  }
  std::vector<uint8_t> cut = formats::PackageOfItems(formats::SimpleEnemyItems(0));
  cut.resize(cut.size() / 3);
  for (const std::vector<uint8_t>* file : {&lying, &past, &cut}) {
    rigs::LoadedEnemyFile loaded(*file, 0);
    AssertRecorder asserts;
    CEm000* enemy = Make(0, 0, loaded.get());
    ASSERT_NE(enemy, nullptr);
    if (file == &lying) {
      // Only the count lies: the table itself still answers.
      EXPECT_EQ(enemy->mItems.Get(60), nullptr);
    } else {
      EXPECT_TRUE(enemy->IsGone());  // the body model is not there
    }
    if (!enemy->IsGone()) enemy->Kill();
  }
  world.Frames(2);
}

// A class-4 body model whose offset points into the package's own table binds no joint; the third
// model still hangs on bone 9, whose world matrix is then never there.
TEST_F(SimpleEnemyTest, AClassFourBodyThatBindsNoJointLeavesTheThirdModelUnplaced) {
  std::vector<uint8_t> file = formats::PackageOfItems(formats::SimpleEnemyItems(4));
  constexpr uint32_t kBodyOffset = 8 + 4 * 18;
  for (uint32_t k = 1; k < 4; ++k) file[kBodyOffset + k] = 0;
  rigs::LoadedEnemyFile loaded(file, 0);
  AssertRecorder asserts;
  CEm000* enemy = Make(4, 16, loaded.get());
  ASSERT_NE(enemy, nullptr);
  EXPECT_NE(enemy->mDrawExtra.IsModelSet(), 0);
  world.Frames(3);
  if (!enemy->IsGone()) enemy->Kill();
  world.Frames(2);
}

// The shadow follows the enemy and ends by itself once the enemy is gone.
TEST_F(SimpleEnemyTest, AShadowUnlessTheRoomForbidsIt) {
  room.mediator.mNoShadow = 0;
  rigs::SimpleEnemyPackage package(0);
  CEm000* enemy = Make(0, 3, package.get());
  ASSERT_NE(enemy, nullptr);
  CEfcShadow* shadow = ShadowOf(enemy);
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(shadow->mType, 0);
  EXPECT_FLOAT_EQ(shadow->mScale, 2.5f);
  enemy->RequestKill();
  world.Frames(4);
  EXPECT_EQ(ShadowOf(enemy), nullptr);
}

TEST_F(SimpleEnemyTest, AnyCreateRecordMakesAnEnemyOrARemovalWithoutReadingOutside) {
  rigs::SimpleEnemyPackage package(0);
  rigs::SimpleEnemyPackage charged(4);
  AssertRecorder asserts;
  for (int kind = 0; kind <= 4; ++kind) {
    for (int id = -128; id < 128; id += id >= -4 && id < 24 ? 1 : 29) {
      SEnemyCreateData r{};
      auto* bytes = reinterpret_cast<uint8_t*>(&r);
      for (size_t k = 0; k < sizeof r; ++k) bytes[k] = static_cast<uint8_t>(k * 37 + static_cast<size_t>(id) * 11);
      r.EnemyID = static_cast<int8_t>(id);
      r.Pos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
      auto* enemy = static_cast<CEm000*>(CEm000::CreateFrom(kind, &r, kind == 4 ? charged.get() : package.get()));
      ASSERT_NE(enemy, nullptr);
      enemy->Setup();
      const int first = kind * 4;
      const bool gone = enemy->IsGone();
      EXPECT_EQ(gone, id < first || id > first + 3) << "kind " << kind << " id " << id;
      if (gone) {
        world.Frames(2);
      } else {
        enemy->Kill();
      }
    }
  }
  world.Frames(2);
}

// ---- Shells ----

TEST_F(SimpleEnemyTest, ThreeSphereShellLivesThreeFramesAndGoesWithItsOwner) {
  rigs::SimpleEnemyPackage package(1);
  CEm000* enemy = MakeQuiet(1, 4, package.get());
  ASSERT_NE(enemy, nullptr);
  auto* shell = static_cast<CEm000Shl00*>(CEm000Shl00::Create(enemy, enemy->mpJointWork));
  ASSERT_NE(shell, nullptr);
  EXPECT_EQ(shell->mKind, ACTOR_KIND_ENEMY_SHELL);
  for (int frame = 1; frame <= 3; ++frame) {
    world.Frames(1);
    ASSERT_FALSE(shell->IsGone()) << frame;
    EXPECT_NE(shell->mCollision.GetVolume(0), nullptr);
    EXPECT_NE(shell->mCollision.GetVolume(2), nullptr);
  }
  world.Frames(1);
  EXPECT_TRUE(shell->IsGone());
  world.Frames(1);

  // A hit does nothing to a shell.
  shell = static_cast<CEm000Shl00*>(CEm000Shl00::Create(enemy, enemy->mpJointWork));
  ASSERT_NE(shell, nullptr);
  world.Frames(1);
  const SAttackStatus blow = kEmSimpleRow[0].data->attackStatus[0];
  shell->Damage(&blow, enemy, &enemy->mPos);
  shell->OnDeath(&blow, enemy);
  EXPECT_FALSE(shell->IsGone());
  EXPECT_EQ(shell->mTimer, 2.0f);
  world.Frames(3);
  EXPECT_TRUE(shell->IsGone());
  world.Frames(1);

  // An owner that goes first takes the shell with it the frame after.
  shell = static_cast<CEm000Shl00*>(CEm000Shl00::Create(enemy, enemy->mpJointWork));
  ASSERT_NE(shell, nullptr);
  world.Frames(1);
  enemy->RequestKill();
  world.Frames(1);
  EXPECT_TRUE(shell->IsGone());
  EXPECT_EQ(shell->mCollision.GetVolume(0), nullptr);
  world.Frames(1);
}

TEST_F(SimpleEnemyTest, LargeSphereShellWaitsEightFramesWhereBone3WasAtCreation) {
  rigs::SimpleEnemyPackage package(0);
  CEm000* enemy = MakeQuiet(0, 0, package.get());
  ASSERT_NE(enemy, nullptr);
  world.Frames(1);
  const FMATRIX at = *enemy->mpJointWork[3]->mpWorld;
  auto* shell = static_cast<CEm000Shl01*>(CEm000Shl01::Create(enemy, enemy->mpJointWork));
  ASSERT_NE(shell, nullptr);
  enemy->mPos.x += 500.0f;
  enemy->RequestKill();  // gone before the sphere: it still goes off
  for (int frame = 1; frame <= 8; ++frame) {
    world.Frames(1);
    EXPECT_EQ(shell->mCollision.GetVolume(0), nullptr) << frame;
  }
  for (int frame = 9; frame <= 11; ++frame) {
    world.Frames(1);
    ASSERT_FALSE(shell->IsGone()) << frame;
    const CCollision* volume = shell->mCollision.GetVolume(0);
    ASSERT_NE(volume, nullptr) << frame;
    EXPECT_FLOAT_EQ(volume->mCentre.x, at.m[3][0]);
    EXPECT_FLOAT_EQ(volume->mCentre.y, at.m[3][1]);
    EXPECT_FLOAT_EQ(volume->mCentre.z, at.m[3][2]);
  }
  world.Frames(1);
  EXPECT_TRUE(shell->IsGone());
  world.Frames(1);
}

TEST_F(SimpleEnemyTest, TheBlastGoesOffWithoutItsEffectAndHurtsThePlayerAndTheEnemiesBeside) {
  // No effect 84 in this room: the blast still comes.
  rigs::SimpleEnemyPackage package(4);
  auto* enemy = MakeRecording<CEm004>(16, package.get());
  ASSERT_NE(enemy, nullptr);
  world.Frames(1);
  const FMATRIX at = *enemy->mpJointWork[3]->mpWorld;
  test::CollisionActor neighbour{2, {{COLLISION_ENTRY_DEFENCE, test::Sphere(50.0f)}}};
  test::CollisionActor player{0, {{COLLISION_ENTRY_DEFENCE, test::Sphere(50.0f)}}, ACTOR_KIND_PLAYER};
  neighbour.Place(0, at.m[3][0] + 300.0f, at.m[3][1], at.m[3][2]);
  player.Place(0, at.m[3][0], at.m[3][1], at.m[3][2] - 300.0f);
  neighbour.Activate(0);
  player.Activate(0);
  enemy->SetReaction(9, nullptr);
  uint32_t neighbourHit = 0;
  uint32_t playerHit = 0;
  for (int frame = 0; frame < 12; ++frame) {
    room.collisionGame.BeginFrame();
    neighbour.manager.Update(0, 1.0f);
    player.manager.Update(0, 1.0f);
    world.MovePass();
    room.collisionGame.EndFrame();
    world.PostMoveAndDraw();
    neighbourHit |= neighbour.manager.GetResults();
    playerHit |= player.manager.GetResults();
  }
  EXPECT_NE(playerHit & (1u << 3), 0u) << "the player's group";
  EXPECT_NE(neighbourHit & (1u << 3), 0u) << "the enemies' group";
  enemy->RequestKill();
  world.Frames(2);
}

// ---- The charged class ----

TEST_F(SimpleEnemyTest, ChargePassesOneStageAFrameWithItsColoursAndSpeedsUp) {
  rigs::SimpleEnemyPackage package(4);
  auto* enemy = MakeRecording<CEm004>(16, package.get());
  ASSERT_NE(enemy, nullptr);
  ASSERT_FALSE(enemy->IsGone());
  // 23 + 6 + 6 + 4 bones fill the 39.
  EXPECT_NE(enemy->mpJointWork[38], nullptr);
  EXPECT_EQ(enemy->mDamageParam.calc.hp, 500.0f);
  enemy->mSpeed = 1.0f;
  auto frame = [&] { return enemy->mDrawExtra.GetFrame(); };
  float before = frame();
  enemy->FollowGround();
  EXPECT_FLOAT_EQ(frame() - before, 1.0f);
  EXPECT_TRUE(enemy->reactions.empty());
  enemy->mDamageResult.hp = 100.0f;  // 80 % lost in one hit
  struct Stage {
    int reaction;
    int alphaA, alphaB;
    float speed;  // the charge's step on that frame
  };
  const Stage stages[] = {{36, 32, 64, 1.0f}, {37, 64, 128, 2.0f}, {38, 128, 255, 3.0f}};
  for (const Stage& s : stages) {
    enemy->reactions.clear();
    before = frame();
    enemy->FollowGround();
    EXPECT_FLOAT_EQ(frame() - before, s.speed);
    ASSERT_EQ(enemy->reactions, std::vector<int32_t>{s.reaction});
    const uint8_t colours[8] = {0xFF, 0x51, 0x00, 0x64, 0x00, 0x00, static_cast<uint8_t>(s.alphaA),
                                static_cast<uint8_t>(s.alphaB)};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(enemy->mChargeColour[k], colours[k]) << k;
  }
  enemy->reactions.clear();
  before = frame();
  enemy->FollowGround();
  EXPECT_FLOAT_EQ(frame() - before, 4.0f);
  EXPECT_TRUE(enemy->reactions.empty());
  EXPECT_EQ(enemy->mChargeStage, 3);
  // Motion index 1000 plays nothing.
  enemy->mMotionNo = 7;
  enemy->SetMotionA(1000);
  EXPECT_EQ(enemy->mMotionNo, 7);
  enemy->RequestKill();
}

// ---- Data ----

TEST(SimpleEnemyData, TablesHoldTheirStatedValues) {
  const SAttackStatus& a = kEmSimpleRow[0].data->attackStatus[0];
  EXPECT_EQ(a.enemyReaction, 0);
  EXPECT_EQ(a.damage, 700.0f);
  EXPECT_EQ(a.gauge1Damage, 20.0f);
  EXPECT_EQ(a.gauge2Damage, 60.0f);
  EXPECT_EQ(a.gaugeValue, 350.0f);
  EXPECT_EQ(a.sparkDirection, 1);
  EXPECT_EQ(a.hitStop, 1.0f);
  EXPECT_EQ(a.hitSound, 2u);
  EXPECT_EQ(a.launchSpeed, 30.0f);
  EXPECT_EQ(a.hitYaw, 1);
  const SAttackStatus& guard = kEmSimpleRow[0].data->attackStatus[2];
  EXPECT_EQ(guard.playerReaction, 1);
  EXPECT_EQ(guard.hitYaw, 1);
  EXPECT_EQ(guard.guardKind, 0xFF);
  for (int unused = 3; unused <= 7; ++unused) EXPECT_EQ(kEmSimpleRow[0].data->attackStatus[unused].enemyReaction, 0xFF);
  const SAttackStatus& wave = kEm001AttackStatus[6];
  EXPECT_EQ(wave.hitType, 1);
  EXPECT_EQ(wave.gauge2Damage, 600.0f);
  EXPECT_EQ(wave.stylePoints, 200.0f);
  EXPECT_EQ(wave.styleTime, 120.0f);
  EXPECT_EQ(wave.hitStop, 5.0f);
  EXPECT_EQ(wave.hitYaw, 0);
  EXPECT_EQ(wave.element, 0);
  EXPECT_EQ(wave.guardKind, 1);
  const SAttackStatus& blast = kEm004AttackStatus[7];
  EXPECT_EQ(blast.damage, 1500.0f);
  EXPECT_EQ(blast.playerReaction, 3);
  EXPECT_EQ(blast.element, 0x0A);
  EXPECT_EQ(blast.guardKind, 0x04);
  // Damage parameters: rates, vitality, gauges, style experience by class.
  struct Damage {
    const SEmDamageWords* words;
    float hp, g1, g2, style;
  };
  const Damage damages[] = {{kEm000Data.damage, 250, 30, 30, 42},
                            {kEm001Data.damage, 700, 60, 20, 112},
                            {kEm001Data.damageOverride, 50, 60, 20, 112},
                            {kEm002Data.damage, 750, 60, 60, 140},
                            {kEm003Data.damage, 1200, 60, 60, 168}};
  for (const Damage& d : damages) {
    EXPECT_EQ(d.words->rates.classRate[6], 100.0f);
    EXPECT_EQ(d.words->rates.classRate[7], 25.0f);
    EXPECT_EQ(d.words->rates.typeRate[1], 100.0f);
    EXPECT_EQ(d.words->calc.hp, d.hp);
    EXPECT_EQ(d.words->calc.gauge1Max, d.g1);
    EXPECT_EQ(d.words->calc.gauge2Max, d.g2);
    EXPECT_EQ(d.words->word15, 1.0f);
    EXPECT_EQ(d.words->styleExp, d.style);
  }
  EXPECT_EQ(kEm002Data.damageOverride, nullptr);
  EXPECT_EQ(kEm003Data.damageOverride, nullptr);
  // Motion index table B.
  const int tablesB[27] = {16, 17, 17, 18, 19, 20, 21, 22, 24, 25, 26, 27, 28, 29,
                           30, 41, 58, 59, 60, 61, 37, 33, 23, 62, 63, 64, 65};
  for (int i = 0; i < 27; ++i) {
    EXPECT_EQ(kEm000Data.motionB[2 * i], 0);
    EXPECT_EQ(kEm000Data.motionB[2 * i + 1], tablesB[i]);
  }
  EXPECT_EQ(kEm000Data.motionA[2 * 99 + 1], 99);
  // The AI blocks: distance bands and cones of each class.
  EXPECT_EQ(kEm000Data.ai->pDistBand[0], 300.0f);
  EXPECT_EQ(kEm001Data.ai->pDistBand[1], 500.0f);
  EXPECT_EQ(kEm002Data.ai->pDistBand[1], 550.0f);
  EXPECT_EQ(kEm003Data.ai->pDistBand[1], 700.0f);
  EXPECT_EQ(kEm002Data.ai->pAttackCone[0].distance, 3000.0f);
  EXPECT_EQ(kEm004Row.data->ai->pAttackCone[0].distance, 300.0f);
}

}  // namespace

namespace {

TEST(EnemyHitMarkTable, LinesFillTheirEntriesAndBadLinesAreRefused) {
  rigs::TempInstall install;
  install.WriteText("data2/gametables.txt",
                    "[enemy-hitmarks]\n"
                    "0 3 1 812\n"
                    "2 127 3 65535\n"
                    "64 0 1 1\n"      // class outside
                    "0 128 1 1\n"     // entry outside
                    "0 4 4 1\n"       // kind outside
                    "0 5 1 65536\n"   // effect outside
                    "0 6 1\n");       // short
  GameTablesReset();
  const SHitMarkEffect* em000 = EnemyHitMarkEffects(0);
  ASSERT_NE(em000, nullptr);
  EXPECT_EQ(em000[3].kind, 1);
  EXPECT_EQ(em000[3].no, 812);
  EXPECT_EQ(em000[4].kind, 0);
  EXPECT_EQ(em000[4].no, 0);
  EXPECT_EQ(EnemyHitMarkEffects(2)[127].no, 65535);
  EXPECT_EQ(EnemyHitMarkEffects(64), nullptr);
  EXPECT_EQ(GameTablesRefusedCount(), 5);
  GameTablesReset();
}

TEST(EnemyHitMarkTable, WithoutTheSectionNoMarksNotedOnce) {
  rigs::TempInstall install;
  GameTablesReset();
  WinDebugLogClear();
  EXPECT_EQ(EnemyHitMarkEffects(1)[0].no, 0);
  EXPECT_EQ(EnemyHitMarkEffects(3)[8].kind, 0);
  const std::string& log = WinDebugLogText();
  const std::string note = "enemy-hitmarks";
  const size_t first = log.find(note);
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(log.find(note, first + 1), std::string::npos);
  GameTablesReset();
}

}  // namespace
