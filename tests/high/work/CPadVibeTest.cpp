/*
 * Checks that vibration requests, by preset number or with explicit values, reach the actuator
 * state of pad 0 only while the vibration option is on. A refused request returns false and leaves
 * the actuator and the last request number as they were.
 */
#include "high/work/CPadVibe.h"

#include "low/CPad.h"
#include "low/KernelCConfigData.h"

#include <gtest/gtest.h>

namespace {

TEST(CPadVibe, PresetsReachThePadLayerWhileTheOptionIsOn) {
  gConfigData.vibration = 1;
  EXPECT_TRUE(CPadVibe::RequestType(5));
  PadActuator a = CPad::GetActuator(0);
  EXPECT_EQ(a.pending, 1);
  EXPECT_EQ(a.smallMotor, 1);
  EXPECT_EQ(a.largeMotor, 50);
  EXPECT_EQ(a.frames, 5);
  EXPECT_EQ(CPadVibe::GetLastRequest(), 5);

  EXPECT_TRUE(CPadVibe::RequestType(12));  // stops the motors
  a = CPad::GetActuator(0);
  EXPECT_EQ(a.smallMotor, 0);
  EXPECT_EQ(a.largeMotor, 0);
  EXPECT_EQ(a.frames, 0);
  EXPECT_EQ(CPadVibe::GetLastRequest(), 12);

  // Outside the table: refused without touching anything.
  EXPECT_FALSE(CPadVibe::RequestType(16));
  EXPECT_FALSE(CPadVibe::RequestType(-1));
  EXPECT_EQ(CPadVibe::GetLastRequest(), 12);

  EXPECT_TRUE(CPadVibe::Request(0, 1, 128, 8, 0));
  EXPECT_EQ(CPad::GetActuator(0).largeMotor, 128);
  EXPECT_EQ(CPad::GetActuator(0).frames, 8);
}

TEST(CPadVibe, OptionOffDropsRequests) {
  gConfigData.vibration = 0;
  // The pad state is shared and may still hold an earlier test's request, so the test compares
  // against a snapshot instead of zeros.
  const PadActuator before = CPad::GetActuator(0);
  const int lastBefore = CPadVibe::GetLastRequest();
  EXPECT_FALSE(CPadVibe::RequestType(9));
  EXPECT_FALSE(CPadVibe::Request(0, 1, 90, 10, 7));
  const PadActuator after = CPad::GetActuator(0);
  EXPECT_EQ(after.pending, before.pending);
  EXPECT_EQ(after.largeMotor, before.largeMotor);
  EXPECT_EQ(after.frames, before.frames);
  EXPECT_EQ(CPadVibe::GetLastRequest(), lastBefore);
  // The option is global, so it is switched on again for whatever runs next.
  gConfigData.vibration = 1;
}

}  // namespace
