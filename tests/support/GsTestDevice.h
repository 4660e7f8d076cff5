#pragma once
// A real rendering device on a hidden 640 x 480 window for the rendering layer's tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gs/GsDevice.h"
#include "gs/GsSurface.h"
#include "host/Window.h"

class GsDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The back buffer's pixels (0xAARRGGBB, row 0 at the top).
  std::vector<uint32_t> ReadBackBuffer();
  std::vector<uint32_t> ReadSurface(GsSurface* surface);
  static uint32_t At(const std::vector<uint32_t>& pixels, int x, int y, int width = 640) {
    return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF;
  }
  // True when every channel of a pixel lies within tolerance of the expected colour.
  static bool Near(uint32_t pixel, uint32_t expected, int tolerance = 2);
  // Lines of the debug log.
  static std::vector<std::string> LogLines();

  host::WindowHandle window = nullptr;
};

// Draws a full-screen rectangle of one colour with the untextured screen-pass states.
void GsTestFill(float left, float top, float right, float bottom, uint32_t colour);
