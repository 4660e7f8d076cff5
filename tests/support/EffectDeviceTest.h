#pragma once
// The effect engine on the real rendering device: the device, the engine's surroundings and a
// view; frames moved, drawn and rendered, and the middle of the screen held against a reference.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "gs/GsDevice.h"
#include "rigs/EffectEnv.h"
#include "tests/support/GsTestDevice.h"
#include "tests/support/ReferencePicture.h"

class EffectDeviceTest : public GsDeviceTest {
 protected:
  void SetUp() override {
    GsDeviceTest::SetUp();
    env = std::make_unique<rigs::EffectEnv>();
    view = std::make_unique<rigs::EffectView>();
  }
  void TearDown() override {
    view.reset();
    env.reset();
    GsDeviceTest::TearDown();
  }

  // `count` frames moved, drawn and rendered; the back buffer after the last.
  std::vector<uint32_t> Frames(int count) {
    for (int i = 0; i < count; ++i) {
      Gs_BeginFrame();
      env->Frame(&view->view);
      Gs_RenderFrame();
    }
    return ReadBackBuffer();
  }
  std::vector<uint32_t> Frame() { return Frames(1); }

  // The middle of the screen at every 8th pixel.
  static ::testing::AssertionResult Reference(const char* name, const std::vector<uint32_t>& pixels) {
    return test::MatchesReference(name, test::Sample(pixels, 640, 160, 120, 320, 240, 8), 40, 30, 6);
  }

  std::unique_ptr<rigs::EffectEnv> env;
  std::unique_ptr<rigs::EffectView> view;
};
