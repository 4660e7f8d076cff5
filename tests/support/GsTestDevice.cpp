/*
 * Starts a rendering device on a test window before each test and takes both down afterwards. The
 * read-back helpers copy surfaces into plain pixel vectors, which tests compare by channel, and
 * the log helper splits the debug text that SetUp cleared.
 */
#include "tests/support/GsTestDevice.h"

#include "gs/GsState.h"
#include "gs/GsTexture.h"
#include "win32/WinDebugLog.h"

#include <cstdlib>

namespace {

intptr_t NoProc(host::WindowHandle, uint32_t, uintptr_t, intptr_t) { return 0; }

}  // namespace

void GsDeviceTest::SetUp() {
  WinDebugLogClear();
  // Textures registered by tests without a device (keyed by addresses that may come again).
  Gs_TextureResetForTest();
  window = host::CreateMainWindow("Test", 640, 480, NoProc);
  // A failed ASSERT leaves SetUp at once and the test body is skipped, but TearDown still runs.
  ASSERT_NE(window, nullptr);
  ASSERT_GE(Gs_Startup(window), 0);
  ASSERT_NE(Gs_GetDevice(), nullptr);
}

void GsDeviceTest::TearDown() {
  // Textures a test registered leave with its device.
  Gs_TextureResetForTest();
  // The device was started on this window, so it is shut down before the window goes.
  Gs_Shutdown();
  host::DestroyMainWindow(window);
}

std::vector<uint32_t> GsDeviceTest::ReadBackBuffer() {
  std::vector<uint32_t> pixels(640 * 480);
  host::GfxSurface* back = nullptr;
  Gs_GetDevice()->GetBackBuffer(&back);
  EXPECT_EQ(Gs_GetDevice()->ReadPixels(back, 0, 0, 640, 480, pixels.data()), 0);
  back->Release();
  return pixels;
}

std::vector<uint32_t> GsDeviceTest::ReadSurface(GsSurface* surface) {
  std::vector<uint32_t> pixels(static_cast<size_t>(surface->viewport.width) * surface->viewport.height);
  host::GfxSurface* s = Gs_GetSurface(surface);
  EXPECT_NE(s, nullptr);
  // EXPECT doesn't stop the function, so a missing surface needs this check; the pixels then stay
  // zero.
  if (s != nullptr) {
    EXPECT_EQ(Gs_GetDevice()->ReadPixels(s, 0, 0, surface->viewport.width, surface->viewport.height, pixels.data()), 0);
  }
  return pixels;
}

bool GsDeviceTest::Near(uint32_t pixel, uint32_t expected, int tolerance) {
  // Shifts 0, 8 and 16 cover blue, green and red; alpha is ignored. With tolerance 2, 0xFF102030
  // matches 0x122030 but not 0x132030.
  for (int shift = 0; shift < 24; shift += 8) {
    const int a = static_cast<int>((pixel >> shift) & 0xFF);
    const int b = static_cast<int>((expected >> shift) & 0xFF);
    if (std::abs(a - b) > tolerance) return false;
  }
  return true;
}

std::vector<std::string> GsDeviceTest::LogLines() {
  std::vector<std::string> lines;
  const std::string& text = WinDebugLogText();
  size_t start = 0;
  // Text ending in a line break yields a last empty line: "a\r\n" gives "a" and "". Empty text
  // gives no lines.
  while (!text.empty() && start <= text.size()) {
    const size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 2;
  }
  return lines;
}

void GsTestFill(float left, float top, float right, float bottom, uint32_t colour) {
  Gs_SetScreenPassStates(0);
  // Opaque: the colour replaces what is there.
  if (host::GfxDevice* d = Gs_GetDevice()) {
    d->SetRenderState(host::GFX_RS_SRC_BLEND, host::GFX_BLEND_ONE);
    d->SetRenderState(host::GFX_RS_DEST_BLEND, host::GFX_BLEND_ZERO);
  }
  // Both horizontal edges come before the vertical ones here, unlike in the parameter list.
  GsScreenRect r{left, right, top, bottom, 0.0f, colour, 0, 0.0f, 1.0f, 0.0f, 1.0f};
  Gs_DrawStaticVertexRect(&r);
}
