#pragma once
// The screen-effect manager on the start-up draw environment, with the game heaps and a current
// view (camera at the origin looking along +z, 55 degrees), for the screen effects' tests.
#include <cstdint>
#include <string>
#include <vector>

#include "high/screen/CScrEfcMgr.h"
#include "high/work/CView.h"
#include "rigs/GraphTestEnv.h"

namespace rigs {

class ScreenEffectEnv {
 public:
  ScreenEffectEnv();
  // Gives the effects' packets back before the memory they came from goes.
  ~ScreenEffectEnv();
  ScreenEffectEnv(const ScreenEffectEnv&) = delete;
  ScreenEffectEnv& operator=(const ScreenEffectEnv&) = delete;

  // One manager frame on the next buffer index (the first frame uses index 0); the bucket
  // chain of that index stays readable until the next frame. Without a device the rendering
  // layer's frame ends with it; with one the test renders the frame.
  int Frame();
  int BufferIndex() const;

  // The writes of the effect's packet on the current buffer index (none without one).
  static std::vector<RegWrite> PacketWrites(const SScrEfc* effect);
  // The writes of the packets the frame chain calls, in order, with the chain's own.
  static std::vector<RegWrite> FrameWrites() { return ChainWrites(); }

  CView view;

 private:
  bool started_ = false;
};

// The lines of the debug log.
std::vector<std::string> LogLines();

// The values written to one register, in order.
std::vector<uint64_t> Values(const std::vector<RegWrite>& writes, uint8_t reg);

}  // namespace rigs
