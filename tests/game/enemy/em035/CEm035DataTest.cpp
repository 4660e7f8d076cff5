/*
 * These tests write a small data2/gametables.txt into a temporary install and check the records
 * that the boss's accessors build from it. GameTablesReset has to come after the file is written
 * and before the first accessor call, so that the new text is what gets read, and again at the end
 * so that nothing leaks into later tests. A bad line is refused whole and counted, while a missing
 * section or unusable record is noted once in the debug log. The last two tests create the boss
 * itself and check that its coat chains and form flash point at those same records.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/core/GameTables.h"
#include "game/enemy/em035/CEm035.h"
#include "high/effect/CEffect.h"
#include "high/motion/CCnsChain.h"
#include "low/LittleEndian.h"
#include "tests/game/enemy/em035/Em035Fixture.h"
#include "rigs/TempInstall.h"
#include "win32/WinDebugLog.h"

namespace {

// An attack line is an entry number from 0 to 21 followed by 20 values. Entry 17 uses different
// numbers in many columns so that swapped fields would show.
TEST(Em035Tables, AttackLinesFillTheirEntriesAndBadLinesAreRefused) {
  rigs::TempInstall install;
  install.WriteText("data2/gametables.txt",
                    "[em035-attack]\n"
                    "17 1 2 0 120 5 30 45 10 3 2.5 -1 50 60 8 0 65600 12 1 0 255\n"
                    "21 0 0 1 80 0 0 0 0 255 0 7 0 0 0 1 6 0 0 0 0\n"
                    "22 0 0 0 1 0 0 0 0 255 0 0 0 0 0 0 0 0 0 0 0\n"      // entry outside
                    "10 256 0 0 1 0 0 0 0 255 0 0 0 0 0 0 0 0 0 0 0\n"    // byte outside
                    "10 0 0 0 nan 0 0 0 0 255 0 0 0 0 0 0 0 0 0 0 0\n"    // not finite
                    "10 0 0 0 1 0 0 0 0 255 0 8 0 0 0 0 0 0 0 0 0\n"      // spark outside
                    "10 0 0 0 1 0 0 0 0 255 0 0 0 0 0 0 0 0 0 0\n"        // short
                    "[em035-params]\n"
                    "decay 120\n"
                    "light 1 0 30 1 0 50 0 800 1 255 200 100 0 50 0 0 1 0 0 0\n"
                    "decay -1\n"                                           // below 0
                    "light 1 0 30 1 0 50 0 800 1 70000 200 100 0 50 0 0 1 0 0 0\n"  // colour outside
                    "flash 1\n");                                          // unknown record
  GameTablesReset();
  const SAttackStatus* table = Em035AttackStatus();
  const SAttackStatus& a = table[17];
  EXPECT_EQ(a.enemyReaction, 1);
  EXPECT_EQ(a.attackClass, 2);
  EXPECT_EQ(a.hitType, 0);
  EXPECT_FLOAT_EQ(a.damage, 120.0f);
  EXPECT_FLOAT_EQ(a.gauge2Damage, 10.0f);
  EXPECT_EQ(a.playerReaction, 3);
  EXPECT_FLOAT_EQ(a.gaugeValue, 2.5f);
  EXPECT_EQ(a.sparkDirection, -1);
  EXPECT_FLOAT_EQ(a.hitStop, 8.0f);
  // 65600 is above 65535, so the sound number must not be cut to 16 bits.
  EXPECT_EQ(a.hitSound, 65600u);
  EXPECT_FLOAT_EQ(a.launchSpeed, 12.0f);
  EXPECT_EQ(a.hitYaw, 1);
  EXPECT_EQ(a.guardKind, 255);
  EXPECT_EQ(table[21].hitType, 1);
  EXPECT_EQ(table[21].sparkDirection, 7);
  // All the lines for entry 10 were refused, some of them with a damage of 1. Zero here shows that
  // a refused line leaves nothing behind, not even the values before its bad word.
  EXPECT_FLOAT_EQ(table[10].damage, 0.0f);
  // The later line with -1 is refused and does not replace the good value.
  EXPECT_FLOAT_EQ(Em035Deflect().decay, 120.0f);
  // No line above gives the key or the points; they hold without any data.
  EXPECT_EQ(Em035Deflect().key, 1026u);
  EXPECT_FLOAT_EQ(Em035Deflect().points, 500.0f);
  const SLightParam* light = Em035LightRecord();
  ASSERT_NE(light, nullptr);
  EXPECT_FLOAT_EQ(light->duration, 30.0f);
  EXPECT_FLOAT_EQ(light->startAttenuation, 800.0f);
  EXPECT_EQ(light->startColor[0], 255);
  EXPECT_EQ(light->endColor[2], 0);
  // Five attack lines and three parameter lines: the negative decay, the colour of 70000 and the
  // unknown record.
  EXPECT_EQ(GameTablesRefusedCount(), 8);
  GameTablesReset();
}

TEST(Em035Tables, WithoutTheSectionsTheAttacksDoNothingAndTheLightStaysDarkNotedOnce) {
  rigs::TempInstall install;
  GameTablesReset();
  // Cleared after the reset, so the log holds only what the accessor calls below write.
  WinDebugLogClear();
  EXPECT_FLOAT_EQ(Em035AttackStatus()[0].damage, 0.0f);
  // A second read of the attack table, which must not write its note again. The light and the
  // deflect values likewise share the one note for their section.
  EXPECT_FLOAT_EQ(Em035AttackStatus()[21].damage, 0.0f);
  EXPECT_EQ(Em035LightRecord(), nullptr);
  EXPECT_FLOAT_EQ(Em035Deflect().decay, 0.0f);
  const std::string& log = WinDebugLogText();
  for (const std::string note : {"[em035-attack]", "[em035-params]"}) {
    const size_t first = log.find(note);
    ASSERT_NE(first, std::string::npos) << note;
    EXPECT_EQ(log.find(note, first + 1), std::string::npos) << note;
  }
  GameTablesReset();
}

// A flash record: draw type 1, no texture or animation, 30 frames, a launch speed of 2.5.
constexpr const char* kFlashLines =
    "effect320 0 0001\n"
    "effect320 4 ffff0000ffff\n"
    "effect320 120 00002040\n"
    "effect320 128 1e000000\n";

// A flash line gives a byte offset and hex bytes for a record of 532 bytes, so 531 is the last
// valid offset and two bytes there run past the end. A coat line gives shape, kind and bone, then
// one point and a radius for a sphere or two points and a radius for a capsule.
TEST(Em035Tables, FlashRecordAndCoatShapeLinesFillTheirRecordsAndBadLinesAreRefused) {
  rigs::TempInstall install;
  install.WriteText("data2/gametables.txt",
                    std::string("[em035-params]\n") + kFlashLines +
                        "effect320 532 00\n"          // offset outside
                        "effect320 531 0000\n"        // span past the record
                        "effect320 0 001\n"           // half a byte
                        "effect320 0 00zz\n"          // not hex
                        "effect320 0\n"               // no bytes
                        "coat-shape 0 4 3 0 20 10 1 0 -40 10 1 15\n"
                        "coat-shape 5 2 20 0 -25 0 1 10\n"
                        "coat-shape 6 4 3 0 20 10 1 0 -40 10 1 15\n"   // shape outside 0..5
                        "coat-shape 1 7 3 0 0 0 1\n"                   // no such kind
                        "coat-shape 1 4 24 0 20 10 1 0 -40 10 1 15\n"  // bone outside the body
                        "coat-shape 1 4 3 0 20 10 1 0 -40 10 1\n"      // a capsule short of its radius
                        "coat-shape 1 2 3 0 0 0 1 10 5\n"              // a sphere with a word too many
                        "coat-shape 1 4 3 0 20 inf 1 0 -40 10 1 15\n"  // not finite
                        "coat-shape\n");
  GameTablesReset();
  WinDebugLogClear();
  const uint8_t* record = Em035Effect320Record();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record[1], 1);
  // The six bytes written at offset 4 cover three 16-bit values: -1 at 4, 0 at 6 and -1 at 8.
  EXPECT_EQ(ReadI16LE(record + 4), -1);
  EXPECT_EQ(ReadI16LE(record + 8), -1);
  EXPECT_FLOAT_EQ(ReadF32LE(record + 120), 2.5f);
  EXPECT_EQ(ReadI32LE(record + 128), 30);
  // The line at 531 was refused whole, so its first byte, which would have fitted, is not written
  // either.
  EXPECT_EQ(record[531], 0);

  const uint8_t* entries = nullptr;
  const uint8_t* shapes = nullptr;
  ASSERT_TRUE(Em035CoatShapes(&entries, &shapes));
  // Shape 0: an active capsule on bone 3.
  EXPECT_EQ(entries[0], CNS_COLLISION_ACTIVE);
  EXPECT_EQ(entries[1], 3);
  // The entry's 16-bit word at offset 2 is the number of its shape: 0 here and 5 for the sphere
  // below.
  EXPECT_EQ(ReadU16LE(entries + 2), 0);
  EXPECT_EQ(shapes[0], 4);
  // A shape's first point starts at byte 16 and a capsule's second at 32, four floats each, so 20
  // and 36 are their heights. The radius follows the last point: at 48 for a capsule, at 32 for a
  // sphere.
  EXPECT_FLOAT_EQ(ReadF32LE(shapes + 20), 20.0f);
  EXPECT_FLOAT_EQ(ReadF32LE(shapes + 28), 1.0f);
  EXPECT_FLOAT_EQ(ReadF32LE(shapes + 36), -40.0f);
  EXPECT_FLOAT_EQ(ReadF32LE(shapes + 48), 15.0f);
  // Shape 5: a sphere is kept as given but pushes no cloth; shape 1 was never given.
  const uint8_t* sphere = shapes + 5 * CNS_COLLISION_SHAPE_BYTES;
  EXPECT_EQ(sphere[0], 2);
  EXPECT_FLOAT_EQ(ReadF32LE(sphere + 20), -25.0f);
  EXPECT_FLOAT_EQ(ReadF32LE(sphere + 32), 10.0f);
  // The active flag stays 0, yet bone 20 and shape number 5 are still filled in.
  EXPECT_EQ(entries[5 * CNS_COLLISION_ENTRY_BYTES], 0);
  EXPECT_EQ(entries[5 * CNS_COLLISION_ENTRY_BYTES + 1], 20);
  EXPECT_EQ(ReadU16LE(entries + 5 * CNS_COLLISION_ENTRY_BYTES + 2), 5);
  // Five lines named shape 1, each with a different fault, and none of them may leave it active or
  // half filled.
  EXPECT_EQ(entries[1 * CNS_COLLISION_ENTRY_BYTES], 0);
  EXPECT_FLOAT_EQ(ReadF32LE(shapes + CNS_COLLISION_SHAPE_BYTES + 48), 0.0f);
  // Five flash lines and seven coat lines, the bare coat-shape among them.
  EXPECT_EQ(GameTablesRefusedCount(), 12);
  GameTablesReset();
}

TEST(Em035Tables, AFlashRecordThatDoesNotHoldTogetherIsNotUsedNotedOnce) {
  // Every line here is well formed by itself. The fault only shows when the finished record is
  // checked, so the accessor gives null while the refused count stays 0.
  const char* cases[] = {
      "effect320 0 0003\n",                   // draw type 3
      "effect320 0 0001\neffect320 120 0000c07f\n",  // launch speed not finite
      "effect320 0 0005\neffect320 496 06\n",        // model alpha mode 6
  };
  for (const char* lines : cases) {
    rigs::TempInstall install;
    install.WriteText("data2/gametables.txt", std::string("[em035-params]\n") + lines);
    GameTablesReset();
    WinDebugLogClear();
    EXPECT_EQ(Em035Effect320Record(), nullptr) << lines;
    // Asked a second time on purpose: the answer must stay null without a second note in the log.
    EXPECT_EQ(Em035Effect320Record(), nullptr) << lines;
    const std::string& log = WinDebugLogText();
    const size_t first = log.find("effect320");
    ASSERT_NE(first, std::string::npos) << lines;
    EXPECT_EQ(log.find("effect320", first + 1), std::string::npos) << lines;
    EXPECT_EQ(GameTablesRefusedCount(), 0) << lines;
  }
  GameTablesReset();
}

TEST(Em035Tables, WithoutTheRecordsNoFlashRecordAndNoCoatShapesNotedOnce) {
  rigs::TempInstall install;
  // The section exists here and only the records are absent, so the note looked for is the one
  // naming coat-shape, not the one for a missing section.
  install.WriteText("data2/gametables.txt", "[em035-params]\ndecay 120\n");
  GameTablesReset();
  WinDebugLogClear();
  const uint8_t* entries = nullptr;
  const uint8_t* shapes = nullptr;
  EXPECT_EQ(Em035Effect320Record(), nullptr);
  EXPECT_FALSE(Em035CoatShapes(&entries, &shapes));
  EXPECT_FALSE(Em035CoatShapes(&entries, &shapes));
  // On failure the caller's pointers are left as they were.
  EXPECT_EQ(entries, nullptr);
  const std::string& log = WinDebugLogText();
  const size_t first = log.find("coat-shape");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(log.find("coat-shape", first + 1), std::string::npos);
  GameTablesReset();
}

using Em035Params = test::Em035;

TEST_F(Em035Params, TheCoatChainsArePushedOutOfTheGivenShapesAndHaveNoneWithoutThem) {
  for (const bool given : {true, false}) {
    rigs::TempInstall install;
    install.WriteText("data2/gametables.txt",
                      given ? "[em035-params]\ncoat-shape 0 4 3 0 20 10 1 0 -40 10 1 15\n" : "[em035-params]\n");
    // The reset must come before Make, since the chains get their shapes while the boss is being
    // set up.
    GameTablesReset();
    for (const int fight : {0, 1}) {
      CEm035* e = Make(fight);
      ASSERT_NE(e, nullptr);
      const int read = CoatChainsRead(e);
      // Fight 0 has two coat chains and fight 1 has one, so only that many are looked at.
      ASSERT_EQ(read, fight == 0 ? 2 : 1);
      for (int k = 0; k < read; ++k) {
        const CCnsChain& chain = e->mCoatChain[k];
        if (given) {
          const uint8_t* entries = nullptr;
          const uint8_t* shapes = nullptr;
          ASSERT_TRUE(Em035CoatShapes(&entries, &shapes));
          // The chains hold the tables' own pointers, not copies, so they are compared before the
          // tables are reset again.
          EXPECT_EQ(chain.mpEntries, entries) << fight << " " << k;
          EXPECT_EQ(chain.mpShapes, shapes) << fight << " " << k;
          // One line was given, yet the count is 6: the chain takes the whole table, and shapes
          // without a line are simply inactive.
          EXPECT_EQ(chain.mCollisionCount, 6) << fight << " " << k;
          EXPECT_EQ(chain.mShapeNum, 6) << fight << " " << k;
          EXPECT_EQ(chain.mppCollisionBones, e->Bones(EM035_BONES_BODY)) << fight << " " << k;
        } else {
          EXPECT_EQ(chain.mpEntries, nullptr) << fight << " " << k;
          EXPECT_EQ(chain.mCollisionCount, 0) << fight << " " << k;
        }
      }
      // The scabbard's chain is not the coat's.
      EXPECT_EQ(e->mScabbardChain.mpEntries, nullptr);
    }
    GameTablesReset();
  }
}

TEST_F(Em035Params, TheFlashIsMadeFromItsOwnRecordWhenGivenElseFromTheEffectData) {
  // Gives the effect data a number 320 too, which is what the flash is made from when the file has
  // no record for it.
  world.RegisterEffects({{1, 320}});
  for (const bool given : {true, false}) {
    rigs::TempInstall install;
    install.WriteText("data2/gametables.txt",
                      given ? std::string("[em035-params]\n") + kFlashLines : std::string("[em035-params]\n"));
    GameTablesReset();
    CEm035* e = Make(2);
    ASSERT_NE(e, nullptr);
    // The form changes only when an action starts with the toggle set, so the flag and
    // ChangeAction go together, here to enter the form and below to leave it.
    e->mDreadToggle = 1;
    e->ChangeAction(0);
    ASSERT_EQ(e->mFormState, EM035_FORM_DREAD0);
    auto* flash = static_cast<CEffect*>(e->mEffect[EM035_EFFECT_FORM_FLASH].Get());
    ASSERT_NE(flash, nullptr) << given;
    EXPECT_EQ(flash->mKind, EFFECT_KIND_EFFECT);
    EXPECT_EQ(flash->mDataNo, 320);
    EXPECT_EQ(flash->mpParentMatrix, e->BodyBoneMatrix(14));
    EXPECT_EQ(flash->mLinkMode, EFFECT_LINK_UNSCALED);
    if (given) {
      // The flash uses the table's record in place. The boss is therefore killed and two frames
      // run before the reset at the end of each round.
      EXPECT_EQ(flash->mpData, Em035Effect320Record());
    } else {
      EXPECT_NE(flash->mpData, nullptr);
    }
    // Leaving the form kills it.
    e->mDreadToggle = 1;
    e->ChangeAction(0);
    EXPECT_TRUE(e->mEffect[EM035_EFFECT_FORM_FLASH].IsEmpty());
    // The boss's reference is already empty, but no frame has run since, so the effect can still
    // be read through the pointer kept above.
    EXPECT_GE(flash->GetLifeState(), 3);
    Forget(e);
    e->RequestKill();
    world.Frames(2);
    GameTablesReset();
  }
}

}  // namespace
