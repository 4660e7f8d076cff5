#pragma once
// The effect engine's surroundings for a test: the engine core's statics, the draw environment,
// the game's heaps, empty work lists and an effect heap; and the frame that moves and draws the
// works. The destructor ends every work and gives the effect heap back.
#include <cstdint>
#include <vector>

#include "high/work/CView.h"

namespace rigs {

class EffectEnv {
 public:
  EffectEnv();
  ~EffectEnv();
  EffectEnv(const EffectEnv&) = delete;
  EffectEnv& operator=(const EffectEnv&) = delete;

  // The frame begin (OT lists, transfer slots), the move pass and, with `view` current, the draw
  // pass; without a device the rendering layer's frame ends with it (with one the test renders
  // the frame).
  void Frame(CView* view = nullptr);
  void Frames(int count, CView* view = nullptr);
  // The works linked in a list.
  static int Count(int list);
  // The effect works that follow a matrix, or are to start from one, in memory that the game's
  // allocators took back (sanitizer builds; 0 where nothing is poisoned).
  static int FollowingReleased();
  // Ends every work now (kill requests, then the two passes that destroy them).
  static void EndAllWorks();
};

// A 32-bit TIM2 picture of one colour (bytes R, G, B, A), or of the given pixels.
std::vector<uint8_t> SolidPicture(uint16_t width, uint16_t height, uint32_t rgba);
std::vector<uint8_t> Picture(uint16_t width, uint16_t height, const std::vector<uint8_t>& pixels);

// A view whose camera at `eye` looks at the origin.
class EffectView {
 public:
  explicit EffectView(float eyeZ = -300.0f);
  CView view;
  CCamera camera;
};

}  // namespace rigs
