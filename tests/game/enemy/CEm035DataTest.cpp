/*
 * Checks how two sections of the game tables text, em035-attack and em035-params, are read and
 * handed out by their lookups. Both tests work in a temporary install and reset the tables before
 * the first lookup, so that the lookups read from that install. The first mixes good lines with
 * bad ones and expects the bad ones to be refused singly; the second supplies no text and expects
 * harmless defaults with one log note for each section.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/core/GameTables.h"
#include "game/enemy/CEm035.h"
#include "tests/support/TempInstall.h"
#include "win32/WinDebugLog.h"

namespace {

TEST(Em035Tables, AttackLinesFillTheirEntriesAndBadLinesAreRefused) {
  TempInstall install;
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
  // 65600 lies above 65535, so the value would come out as 64 if the sound passed through sixteen
  // bits.
  EXPECT_EQ(a.hitSound, 65600u);
  EXPECT_FLOAT_EQ(a.launchSpeed, 12.0f);
  EXPECT_EQ(a.hitYaw, 1);
  EXPECT_EQ(a.guardKind, 255);
  EXPECT_EQ(table[21].hitType, 1);
  EXPECT_EQ(table[21].sparkDirection, 7);
  // Four refused lines name entry 10 and three of them carry a damage of 1, which must not reach
  // the entry.
  EXPECT_FLOAT_EQ(table[10].damage, 0.0f);
  // The later line with -1 is refused, so the earlier 120 stands.
  EXPECT_FLOAT_EQ(Em035Deflect().decay, 120.0f);
  EXPECT_EQ(Em035Deflect().key, 1026u);
  EXPECT_FLOAT_EQ(Em035Deflect().points, 500.0f);
  const SLightParam* light = Em035LightRecord();
  ASSERT_NE(light, nullptr);
  EXPECT_FLOAT_EQ(light->duration, 30.0f);
  EXPECT_FLOAT_EQ(light->startAttenuation, 800.0f);
  EXPECT_EQ(light->startColor[0], 255);
  EXPECT_EQ(light->endColor[2], 0);
  // Five attack lines and three params lines are refused, 5 + 3 = 8.
  EXPECT_EQ(GameTablesRefusedCount(), 8);
  GameTablesReset();
}

TEST(Em035Tables, WithoutTheSectionsTheAttacksDoNothingAndTheLightStaysDarkNotedOnce) {
  TempInstall install;
  GameTablesReset();
  WinDebugLogClear();
  EXPECT_FLOAT_EQ(Em035AttackStatus()[0].damage, 0.0f);
  EXPECT_FLOAT_EQ(Em035AttackStatus()[21].damage, 0.0f);
  EXPECT_EQ(Em035LightRecord(), nullptr);
  EXPECT_FLOAT_EQ(Em035Deflect().decay, 0.0f);
  const std::string& log = WinDebugLogText();
  // The attack lookup ran twice above, yet a second copy of its note after the first would mean it
  // is logged on each call.
  for (const std::string note : {"[em035-attack]", "[em035-params]"}) {
    const size_t first = log.find(note);
    ASSERT_NE(first, std::string::npos) << note;
    EXPECT_EQ(log.find(note, first + 1), std::string::npos) << note;
  }
  GameTablesReset();
}

}  // namespace
