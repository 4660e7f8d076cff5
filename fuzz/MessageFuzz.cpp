// Message files as the game registers and shows them: the file text registered (its quoted
// segments joined in place), then each registered message of the first numbers typed out frame by
// frame with its tags (sizes, colours, waits, icons, numbers) and drawn in the system font.
// The input is the file text.
#include <cstdint>
#include <string>

#include "fuzz/FuzzCommon.h"
#include "high/text/CFont.h"
#include "high/text/CMessage.h"
#include "high/text/CMessageMgr.h"
#include "low/EngineDma.h"
#include "low/GraphPacket.h"
#include "formats/FontWriter.h"
#include "rigs/FontInstall.h"
#include "rigs/GameHeaps.h"
#include "rigs/GraphTestEnv.h"
#include "rigs/TempInstall.h"
#include "formats/Tim2Writer.h"

namespace {

constexpr int kNumbers = 400;
constexpr int kMessages = 8;
constexpr int kFrames = 40;

void NextFrame() {
  cpSprReset();
  GraphResetOtLists();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static rigs::TempInstall install;
  static std::vector<uint8_t> icons;
  static const bool started = [] {
    rigs::StartGraphics();
    rigs::EnsureGameHeaps();
    formats::Tim2Spec picture;
    picture.width = 128;
    picture.height = 128;
    picture.image = formats::SolidPixels32(128, 128, 0x80808080u);
    icons = formats::WriteTim2(picture);
    return rigs::LoadSolidSystemFont(install);
  }();
  (void)started;
  fuzz::InputBytes text(data, size);
  gMessage = CMessage{};
  if (!gMessageMgr.Init(icons.data(), static_cast<uint32_t>(icons.size()))) return 0;
  gMessageMgr.Entry(reinterpret_cast<char*>(text.data()), text.size());
  int shown = 0;
  for (int number = 0; number < kNumbers && shown < kMessages; ++number) {
    if (gMessageMgr.Find(number) == nullptr) continue;
    ++shown;
    NextFrame();
    gMessage.DrawMessage(number, 10, 10, 0x80808080u, 20, 0, true);
    if (!gMessage.Start(number)) continue;
    for (int frame = 0; frame < kFrames && gMessage.GetState() != MSG_STATE_IDLE; ++frame) {
      NextFrame();
      gMessage.Update();
    }
    gMessage.Close();
  }
  gMessageMgr.Exit();
  gMessage = CMessage{};
  return 0;
}
