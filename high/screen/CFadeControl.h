#pragma once
// The screen fade: one colour covers the whole picture while its alpha runs from one value to
// another over a number of frames (fades to and from black, white flashes, colour holds). Every
// user reaches the one global fade control through gpFadeControl; the application resets it at
// boot and updates (and so draws) it once in every running frame.
//
// Colours are 0xAABBGGRR with alpha 0x80 opaque; a colour "with alpha 0" is its low 24 bits.
#include <cstdint>

// The cover's depth when the caller gives none.
constexpr int32_t FADE_DEFAULT_DEPTH = 0xFFFFF4;

class IFadeControl {
 public:
  virtual ~IFadeControl() = default;
  virtual void Reset() = 0;
  virtual void Update() = 0;
  virtual void FadeInEx(uint32_t colour, uint32_t frames, int32_t depth) = 0;
  virtual void FadeIn(uint32_t colour, uint32_t frames) = 0;
  virtual void FadeOutEx(uint32_t colour, uint32_t frames, int32_t depth) = 0;
  virtual void FadeOut(uint32_t colour, uint32_t frames) = 0;
  virtual void SetColorEx(uint32_t colour, uint32_t frames, int32_t depth) = 0;
  virtual void SetColor(uint32_t colour, uint32_t frames) = 0;
  virtual uint8_t IsEnd() = 0;
};

class CFadeControl : public IFadeControl {
 public:
  constexpr CFadeControl() = default;

  // Finished, fully transparent; the depth is kept.
  void Reset() override;
  // Advances the fade by the frame's step and draws the cover (eight tiles, OT type 5) in every
  // case: a finished fade-out keeps the picture covered until another fade starts.
  void Update() override;
  // From the colour to the colour with alpha 0.
  void FadeInEx(uint32_t colour, uint32_t frames, int32_t depth) override;
  void FadeIn(uint32_t colour, uint32_t frames) override;
  // From the colour with alpha 0 to the colour.
  void FadeOutEx(uint32_t colour, uint32_t frames, int32_t depth) override;
  void FadeOut(uint32_t colour, uint32_t frames) override;
  // Holds the colour.
  void SetColorEx(uint32_t colour, uint32_t frames, int32_t depth) override;
  void SetColor(uint32_t colour, uint32_t frames) override;
  // 1 from the first update at which the elapsed frames reach the length.
  uint8_t IsEnd() override { return mDone; }

  uint32_t GetColor() const { return mCurrent; }

 private:
  void Start(uint32_t start, uint32_t target, uint32_t frames, int32_t depth);

  uint32_t mStart = 0;
  uint32_t mCurrent = 0;
  uint32_t mTarget = 0;
  float mElapsed = 0.0f;   // frames, scaled by the work rates
  float mDuration = 0.0f;  // frames
  uint8_t mDone = 0;
  int32_t mDepth = 0;
};

extern CFadeControl gFadeControl;
extern IFadeControl* const gpFadeControl;
