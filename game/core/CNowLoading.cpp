/*
 * Draws an animated loading banner that the player can play with. SetPicture supplies the texture
 * and SetActive switches the banner on; Update then reads the pad, advances the timers and draws.
 * Spark and swing presses raise mPower, which reddens the tint, and build a chain that Press
 * tracks. With enough power, a swing with Up held starts a burst, which replaces the banner and
 * its pad input until the burst timer ends and Reset puts everything back.
 */
#include "game/core/CNowLoading.h"

#include <algorithm>

#include "game/core/CAppli.h"
#include "high/screen/CDrawPrim.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkRate.h"
#include "low/CPad.h"
#include "low/GraphEnv.h"
#include "low/GraphTim2.h"
#include "low/KernelAssert.h"
#include "low/KernelStep.h"
#include "mw/MSE/MseGrm.h"

namespace {

constexpr uint32_t kRateMask = 135;
constexpr float kStartDelay = 3.0f;
constexpr float kChainWindow = 10.0f;
constexpr float kShakeFrames = 5.0f;
constexpr float kFrameTime = 2.0f;       // a swing or flash frame shows until its timer passes this
constexpr float kBurstFrames = 20.0f;
constexpr int kBurstSpeedMax = 5;
constexpr int kPowerMax = 127;
constexpr uint32_t kDepth = 0xFFFFF6;     // over the fade
constexpr uint32_t kSparkColour = 0x40808080u;

constexpr uint16_t kSparkButton = 0x80;
constexpr uint16_t kSwingButton = 0x10;
constexpr uint16_t kUp = 0x1000;
constexpr uint16_t kRight = 0x2000;
constexpr uint16_t kDown = 0x4000;
constexpr uint16_t kLeft = 0x8000;

constexpr int kSparkCorners[4][2] = {{0, 64}, {32, 64}, {0, 96}, {32, 96}};
constexpr int kSwingU[3] = {192, 208, 224};
constexpr int kFlashU[2] = {64, 128};
// One velocity per piece, column by column with the upper piece first: the left half flies left,
// the right half right, upper pieces up and lower ones down.
constexpr float kPieceVelocity[NOW_LOADING_PIECES][2] = {
    {-1.1f, -0.1f}, {-0.9f, 0.2f}, {-0.8f, -0.3f}, {-0.7f, 0.4f}, {-0.5f, -0.5f}, {-0.4f, 0.6f},
    {-0.3f, -0.7f}, {-0.2f, 0.8f}, {0.3f, -0.7f},  {0.2f, 0.8f},  {0.5f, -0.5f},  {0.4f, 0.6f},
    {0.8f, -0.3f},  {0.7f, 0.4f},  {1.1f, -0.1f},  {0.9f, 0.2f},
};

uint32_t Random() { return gMtRandom.GetU32(); }

void PlaySystemSound(int number) { gMseGrm.PlaySe(SND_BANK_SYSTEM, number, 64, 0); }

// The swing's angle for the held directions; false for a combination without one.
bool SwingAngle(uint16_t held, int16_t* angle) {
  switch (held) {
    case 0: *angle = static_cast<int16_t>(static_cast<int>(Random() % 360) - 180); return true;
    case kUp: *angle = 180; return true;
    case kDown: *angle = 0; return true;
    case kLeft: *angle = -90; return true;
    case kUp | kLeft: *angle = -45; return true;
    case kDown | kLeft: *angle = -135; return true;
    case kRight: *angle = 90; return true;
    case kUp | kRight: *angle = 45; return true;
    case kDown | kRight: *angle = 135; return true;
    default: return false;
  }
}

}  // namespace

// Only the pointer is kept and Update reads it later, so the picture has to stay in memory after
// this call. Clearing mTextureReady makes the next UploadPicture set the texture up again.
void CNowLoading::SetPicture(uint8_t* picture, uint32_t size) {
  mpPicture = picture;
  mPictureSize = size;
  mTextureReady = 0;
}

void CNowLoading::SetActive(bool on) {
  mActive = on ? 1 : 0;
  gAppli.mLoadingSuppression = mActive;
  mTime = 0.0f;
  Reset();
}

// Leaves mTime alone, so after a burst the banner returns without the start delay; SetActive is
// what restarts that.
void CNowLoading::Reset() {
  mX = NOW_LOADING_REST_X;
  mY = NOW_LOADING_REST_Y;
  mJumping = 0;
  mSpeedY = 0.0f;
  mGravity = 0.0f;
  mChainTimer = 0.0f;
  mChainCount = 0;
  mPower = 0;
  mShakeTimer = -1.0f;
  mShakeX = 0;
  mShakeY = 0;
  mSwingActive = 0;
  mSwingFrame = 0;
  mSwingTimer = 0.0f;
  mFlashActive = 0;
  mFlashFrame = 0;
  mFlashTimer = 0.0f;
  mSparkCount = 0;
  mSparkNext = 0;
  mBurstActive = 0;
  mBurstSpeed = 0;
  mBurstTimer = 0.0f;
}

bool CNowLoading::UploadPicture() {
  if (mpPicture == nullptr) return false;
  if (mTextureReady == 0) {
    // The picture lives in the blocks reserved at the end of the texture area.
    mTexture = SVramTex{};
    if (Tim2SetupEntry(mpPicture, mPictureSize, &mTexture, gVram.areaEnd()) == 0) {
      mpPicture = nullptr;  // a damaged picture is not tried again
      return false;
    }
    mTextureReady = 1;
  }
  return gVram.Upload(&mTexture, CVram::UploadKindFor(&mTexture));
}

uint32_t CNowLoading::Tint(int alpha) const {
  // c pulses between 64 and 127 over 128 display frames.
  const uint32_t n = static_cast<uint32_t>(gGraphEnv.frameCounter);
  // c runs from 64 to 127 in frames 0 to 63 of each 128 and from 128 down to 65 in the rest. Power
  // adds to red and takes half its value from green and blue: at c = 64 and power 127, red is 191
  // and the others are 64 - 63 = 1.
  const int c = (n % 128) < 64 ? 64 + static_cast<int>(n % 64) : 128 - static_cast<int>(n % 64);
  const int p = mPower;
  const uint32_t r = static_cast<uint32_t>(std::min(c + p, 255));
  const uint32_t gb = static_cast<uint32_t>(std::max(c - p / 2, 0));
  return static_cast<uint32_t>(alpha) << 24 | gb << 16 | gb << 8 | r;
}

void CNowLoading::Sprite(int x, int y, int w, int h, int u, int v, int tw, int th, uint32_t colour, int level) {
  const int32_t corners[2][4] = {{x, y, static_cast<int32_t>(kDepth), 0}, {x + w, y + h, static_cast<int32_t>(kDepth), 0}};
  // Texture coordinates are passed in sixteenths of a texel, so u = 64 becomes 1024.
  const int16_t uv[4] = {static_cast<int16_t>(u * 16), static_cast<int16_t>(v * 16), static_cast<int16_t>((u + tw) * 16),
                         static_cast<int16_t>((v + th) * 16)};
  SDrawPrimParam p{};
  p.xyz = corners;
  p.uvRect = uv;
  p.rgba = colour;
  p.texture = &mTexture;
  p.otType = 4;
  p.otLevel = static_cast<uint16_t>(level);
  p.alphaMode = 2;
  mDrawn += gDrawPrim.DrawSprite(&p) != 0 ? 1 : 0;
}

void CNowLoading::StartBurst() {
  mBurstActive = 1;
  mBurstTimer = kBurstFrames;
  mBurstSpeed = 1;
  PlaySystemSound(27);
  // Eight columns of 25 by two rows of 16 cover the 200 by 32 banner exactly. Piece 5 is column 2,
  // row 1, and starts at mX + 50, mY + 16.
  for (int i = 0; i < NOW_LOADING_PIECES; ++i) {
    mPiecePos[i][0] = static_cast<int16_t>(mX + 25 * (i / 2));
    mPiecePos[i][1] = static_cast<int16_t>(mY + 16 * (i % 2));
  }
  if (mFlashActive == 0) {
    mFlashActive = 1;
    mFlashFrame = 0;
    mFlashTimer = 0.0f;
    mFlashX = static_cast<int16_t>(mX + 68);
    mFlashY = static_cast<int16_t>(mY - 16);
  }
}

void CNowLoading::UpdateBurst(float t, uint32_t tint) {
  mBurstTimer -= t;
  if (mBurstTimer < 0.0f) {
    Reset();
    return;
  }
  mBurstSpeed = std::min(mBurstSpeed + 1, kBurstSpeedMax);
  // Alpha fades with the share of the 20 units left: 10 left gives 0.5 x 127, cut to 63.
  const int alpha = std::max(static_cast<int>(mBurstTimer * 0.05f * 127.0f), 0);
  const uint32_t colour = (tint & 0x00FFFFFFu) | static_cast<uint32_t>(std::min(alpha, 255)) << 24;
  for (int i = 0; i < NOW_LOADING_PIECES; ++i) {
    mPiecePos[i][0] = static_cast<int16_t>(mPiecePos[i][0] + static_cast<int>(mBurstSpeed * kPieceVelocity[i][0]));
    mPiecePos[i][1] = static_cast<int16_t>(mPiecePos[i][1] + static_cast<int>(mBurstSpeed * kPieceVelocity[i][1]));
    Sprite(mPiecePos[i][0], mPiecePos[i][1], 25, 16, 32 * (i / 2), 32 * (i % 2), 32, 32, colour, 14);
  }
}

void CNowLoading::UpdateFlash(float t) {
  if (mFlashActive == 0) return;
  Sprite(mFlashX, mFlashY, 64, 64, kFlashU[mFlashFrame], 64, 64, 64, 0x80808080u, 15);
  mFlashTimer += t;
  if (mFlashTimer > kFrameTime) {
    mFlashTimer = 0.0f;
    if (++mFlashFrame >= 2) {
      mFlashActive = 0;
      mFlashFrame = 0;
    }
  }
}

// Counts presses that follow each other within 10 units. The timer is lowered last, so a lapsed
// chain is cleared by the next call without a press, and a press after the timer has run out
// starts again at 1.
void CNowLoading::Press(float t, bool pressed) {
  if (pressed) {
    mChainCount = mChainTimer > 0.0f ? mChainCount + 1 : 1;
    mChainTimer = kChainWindow;
  } else if (mChainTimer < 0.0f) {
    mChainCount = 0;
  }
  mChainTimer -= t;
}

void CNowLoading::Update() {
  KernelStep("CNowLoading::Update");
  mDrawn = 0;
  // Time stands still as well while there is no uploaded picture, so the start delay counts only
  // frames that have one.
  if (mActive == 0 || !UploadPicture()) return;
  const float t = gWorkRate.GetRate(kRateMask);
  mTime += t;
  if (mTime <= kStartDelay) return;
  const uint32_t tint = Tint(0x80);
  if (mBurstActive != 0) {
    UpdateBurst(t, tint);
  } else {
    const uint16_t pressed = CPad::GetTrgWithStick(0);
    bool press = false;
    if ((pressed & kSparkButton) != 0) {
      const uint8_t slot = mSparkNext;
      mSparkKind[slot] = static_cast<uint8_t>(Random() % 4);
      mSparkPos[slot][0] = static_cast<int16_t>(mX + 13 + static_cast<int>(Random() % 175));
      mSparkPos[slot][1] = static_cast<int16_t>(mY - 12 + static_cast<int>(Random() & 31));
      mSparkNext = static_cast<uint8_t>((mSparkNext + 1) % NOW_LOADING_SPARK_SLOTS);
      mSparkCount = static_cast<uint8_t>(std::min(mSparkCount + 1, NOW_LOADING_SPARK_MAX));
      PlaySystemSound(13);
      mShakeTimer = kShakeFrames;
      mPower = static_cast<uint8_t>(std::min(mPower + 1, kPowerMax));
      press = true;
    }
    // A swing press while one is running is ignored: it adds no power, sound or chain count.
    if ((pressed & kSwingButton) != 0 && mSwingActive == 0) {
      mSwingActive = 1;
      mSwingFrame = 0;
      mSwingTimer = 0.0f;
      mSwingX = static_cast<int16_t>(mX + static_cast<int>(Random() % 200));
      mSwingY = static_cast<int16_t>(mY + 16);
      const uint16_t held = CPad::GetOnWithStick(0) & (kUp | kRight | kDown | kLeft);
      int16_t angle = 0;
      if (!SwingAngle(held, &angle)) KernelAssert(false, "false", "game/CNowLoading", 368);
      mSwingAngle = angle;
      // Up must be the only direction held, and the power is tested before this swing adds its 5.
      if (held == kUp && mPower > NOW_LOADING_BURST_POWER) StartBurst();
      // Press runs further down, so mChainCount does not yet include this swing: five earlier
      // presses are needed.
      if (held == kDown && mJumping == 0 && mChainCount >= 5) {
        mJumping = 1;
        // Up is negative. Gravity itself grows by 0.05 a step, so after n steps the speed is -10 +
        // 0.025 x n x (n + 1), which turns positive at step 20.
        mSpeedY = -10.0f;
        mGravity = 0.0f;
      }
      PlaySystemSound(14);
      mShakeTimer = kShakeFrames;
      mPower = static_cast<uint8_t>(std::min(mPower + 5, kPowerMax));
      press = true;
    }
    if (mShakeTimer > 0.0f) {
      mShakeTimer -= t;
      // The offsets, -5 to 4 and -2 to 2, are added only when the banner is drawn, so mX and mY
      // stay steady for placing sparks and swings.
      mShakeX = static_cast<int16_t>(static_cast<int>(Random() % 10) - 5);
      mShakeY = static_cast<int16_t>(static_cast<int>(Random() % 5) - 2);
    } else {
      mShakeX = 0;
      mShakeY = 0;
    }
    Press(t, press);
    if (mJumping != 0) {
      // Mashing keeps the banner aloft once it has stopped rising.
      if (mChainTimer > 0.0f && mSpeedY >= 0.0f) {
        // mGravity is kept while hovering, so once the chain lapses the fall picks up at the rate
        // reached before.
        mSpeedY = 0.0f;
      } else {
        mGravity += 0.05f;
        mSpeedY += mGravity;
      }
      mY = static_cast<int16_t>(mY + static_cast<int>(mSpeedY));
      if (mY > NOW_LOADING_REST_Y) {
        mY = NOW_LOADING_REST_Y;
        mSpeedY = 0.0f;
        mGravity = 0.0f;
        mShakeTimer = kShakeFrames;
        mJumping = 0;
      }
    }
    // A swing above may have just started a burst; its pieces are drawn from the next Update on.
    if (mBurstActive == 0) {
      Sprite(mX + mShakeX, mY + mShakeY, 200, 32, 0, 0, 256, 64, tint, 14);
    }
    // Once nine sparks exist the ring goes on over slot 9, which is never drawn.
    for (int i = 0; i < mSparkCount; ++i) {
      Sprite(mSparkPos[i][0], mSparkPos[i][1], 25, 25, kSparkCorners[mSparkKind[i]][0], kSparkCorners[mSparkKind[i]][1],
             32, 32, kSparkColour, 15);
    }
    if (mSwingActive != 0) {
      const int32_t at[4] = {mSwingX, mSwingY, static_cast<int32_t>(kDepth), 0};
      const int16_t size[2] = {16, 48};
      const int32_t pivot[3] = {8, 24, 0};
      // DrawRotSprite gets plain texel coordinates here, not the sixteenths used in Sprite.
      const int16_t uv[4] = {static_cast<int16_t>(kSwingU[mSwingFrame]), 64,
                             static_cast<int16_t>(kSwingU[mSwingFrame] + 16), 128};
      SDrawPrimParam p{};
      p.xyz = at;
      p.size = size;
      p.pivot = pivot;
      p.uvRect = uv;
      p.rotate = static_cast<float>(mSwingAngle) * 3.1415925f / 180.0f;
      p.rgba = tint;
      p.texture = &mTexture;
      p.otType = 4;
      p.otLevel = 15;
      p.alphaMode = 2;
      mDrawn += gDrawPrim.DrawRotSprite(&p) != 0 ? 1 : 0;
      mSwingTimer += t;
      if (mSwingTimer > kFrameTime) {
        mSwingTimer = 0.0f;
        if (++mSwingFrame >= 3) {
          mSwingActive = 0;
          mSwingFrame = 0;
        }
      }
    }
  }
  // Outside the branch because the flash plays while the burst runs.
  UpdateFlash(t);
}
