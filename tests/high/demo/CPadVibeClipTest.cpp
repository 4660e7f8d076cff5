/*
 * Updates a vibration clip by hand and reads the motor values it leaves in CPad, at the start of
 * its life, at its end and past it.
 */
#include "high/demo/CPadVibeClip.h"

#include <gtest/gtest.h>

#include "low/CPad.h"
#include "low/KernelCConfigData.h"
#include "tests/support/DemoFixture.h"

namespace {

class CPadVibeClipTest : public test::DemoFixture {};

TEST_F(CPadVibeClipTest, TheMotorsRampOverTheLife) {
  gConfigData.vibration = 1;
  auto* clip = AddClip<CPadVibeClip>(AddTrack(TRACK_TYPE_PADVIBE));
  clip->mLMotorSt = 0.0f;
  clip->mLMotorEd = 255.0f;
  clip->mSMotorSt = 0.0f;
  clip->mSMotorEd = 1.0f;
  ASSERT_TRUE(clip->Start());
  clip->Update();  // 59 frames left: 255 / 60 rounds down, 1 / 60 + 0.5 down
  EXPECT_EQ(CPad::GetActuator(0).largeMotor, 4);
  EXPECT_EQ(CPad::GetActuator(0).smallMotor, 0);
  // Jumps to the last frame: the update takes the 1 away, and with 0 left the motors get their end
  // values.
  clip->mRemain = 1.0f;
  clip->Update();  // none left
  EXPECT_EQ(CPad::GetActuator(0).largeMotor, 255);
  EXPECT_EQ(CPad::GetActuator(0).smallMotor, 1);
  // The motors are cleared so that a value seen after the next update could only come from the
  // clip.
  CPad::SetActuator(0, 0, 0, 0);
  clip->Update();  // below 0: nothing more is asked for
  EXPECT_EQ(CPad::GetActuator(0).largeMotor, 0);
}

}  // namespace
