/*
 * Sets up graphics, heaps, a view and the screen effect manager, then renders effect frames with
 * no device and decodes the packets they leave. Frame must run before PacketWrites, which reads
 * the buffer half last drawn.
 */
#include "rigs/ScreenEffectEnv.h"

#include "high/work/CMtRandom.h"
#include "low/EngineDma.h"
#include "low/GraphEnv.h"
#include "low/GraphPacket.h"
#include "rigs/GameHeaps.h"
#include "win32/WinDebugLog.h"

namespace rigs {

ScreenEffectEnv::ScreenEffectEnv() {
  StartGraphics();
  // The heaps come after StartGraphics, which resets the game memory.
  EnsureGameHeaps();
  view.Init(0);
  FMATRIX camera;
  Vu0UnitMatrix(&camera);
  view.SetViewMatrix(&camera);
  CView::SetCurrent(&view);
  gMtRandom.SetSeed(CMtRandom::DEFAULT_SEED);
  gScrEfcMgr.Init();
}

ScreenEffectEnv::~ScreenEffectEnv() {
  gScrEfcMgr.Init();
  // The view is a member and dies with this object, so it must not stay current.
  CView::SetCurrent(nullptr);
}

int ScreenEffectEnv::Frame() {
  // The first frame keeps the half start-up selected; each later one flips it.
  if (started_) {
    gGraphEnv.bufferIndex ^= 1;
  }
  started_ = true;
  cpSprReset();
  GraphResetOtLists();
  const int result = gScrEfcMgr.Render();
  EndHeadlessFrame();
  return result;
}

int ScreenEffectEnv::BufferIndex() const { return gGraphEnv.bufferIndex & 1; }

std::vector<RegWrite> ScreenEffectEnv::PacketWrites(const SScrEfc* effect) {
  const int b = gGraphEnv.bufferIndex & 1;
  if (effect == nullptr || effect->packet == nullptr || effect->packet->data[b] == nullptr) {
    return {};
  }
  // Quadword 0 is the packet's DMA tag, the last its return tag.
  const SScrEfcPacket* p = effect->packet;
  // Both tags are left out: a packet of 5 quadwords gives 3, from byte 16.
  return GifWrites(p->data[b] + 16, p->size[b] - 2u);
}

std::vector<std::string> LogLines() {
  std::vector<std::string> lines;
  const std::string& text = WinDebugLogText();
  for (size_t start = 0; !text.empty();) {
    const size_t end = text.find("\r\n", start);
    // Text that ends in a line break yields a last, empty line.
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 2;
  }
  return lines;
}

std::vector<uint64_t> Values(const std::vector<RegWrite>& writes, uint8_t reg) {
  std::vector<uint64_t> values;
  for (const RegWrite& w : writes) {
    if (w.reg == reg) {
      values.push_back(w.value);
    }
  }
  return values;
}

}  // namespace rigs
