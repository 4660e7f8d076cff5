/*
 * Wraps the single platform movie in an open, start, stop and close interface. Open starts the
 * movie and Start resumes it at full allowed volume; Start, Stop and SetVolume do nothing while no
 * movie is open. Tick refreshes the copied state once per call, while IsEnd asks the platform
 * directly.
 */
#include "low/CriSofdec.h"

#include "low/KernelAssert.h"
#include "low/KernelStep.h"
#include "win32/WinMovie.h"

#include <algorithm>

CCriSofdec gCriSofdec;

const int16_t kCriSofdecVolumeTable[CCriSofdec::kVolumeSteps] = {
    -999, -361, -326, -301, -281, -265, -252, -240, -230, -221, -213, -205, -198, -192, -186, -180,
    -175, -170, -165, -161, -156, -152, -149, -145, -141, -138, -135, -132, -128, -126, -123, -120,
    -117, -115, -112, -110, -107, -105, -103, -101, -98,  -96,  -94,  -92,  -90,  -88,  -87,  -85,
    -83,  -81,  -79,  -78,  -76,  -74,  -73,  -71,  -70,  -68,  -67,  -65,  -64,  -62,  -61,  -60,
    -58,  -57,  -56,  -54,  -53,  -52,  -51,  -49,  -48,  -47,  -46,  -45,  -44,  -43,  -41,  -40,
    -39,  -38,  -37,  -36,  -35,  -34,  -33,  -32,  -31,  -30,  -29,  -28,  -27,  -26,  -25,  -24,
    -24,  -23,  -22,  -21,  -20,  -19,  -18,  -18,  -17,  -16,  -15,  -14,  -13,  -13,  -12,  -11,
    -10,  -10,  -9,   -8,   -7,   -7,   -6,   -5,   -4,   -4,   -3,   -2,   -2,   -1,   0,    0,
};

void CCriSofdec::Init(int mode) {
  KernelAssert(mode >= 0 && mode <= 2, "false", "low/CriSofdec", __LINE__);
  Reset();
}

// Volume, maximum and placement are kept from one movie to the next. No platform call is made
// here, so an open movie has to go through Close to be stopped.
void CCriSofdec::Reset() {
  open_ = 0;
  playing_ = 0;
  updated_ = 0;
  entry_ = nullptr;
  index_ = 0;
  frameCount_ = 0;
  framesSinceStart_ = 0;
  state_ = 0;
}

// The caller must keep index inside the table, as its length is not known here. After a failed
// check the player is closed, even if a movie was open before.
bool CCriSofdec::Open(const MovieTableEntry* table, int index, int, int) {
  if (open_) {
    Close();
  }
  Reset();
  if (!KernelAssert(table != nullptr && index >= 0, "table != nullptr && index >= 0", "low/CriSofdec", __LINE__)) {
    return false;
  }
  index_ = index;
  entry_ = &table[index];
  open_ = 1;
  MovieStart(entry_->fileName);
  state_ = MovieGetState();
  return true;
}

void CCriSofdec::Close() {
  if (!open_) {
    return;
  }
  Stop();
  // The platform stops the movie at the end of the frame step.
  MovieRequestStop();
  Reset();
}

void CCriSofdec::Start(uint32_t flags, int) {
  if (!open_) {
    return;
  }
  playing_ = (flags & 2) != 0 ? 0 : 1;
  // Every start goes back to the maximum, so a quieter level has to be set after Start.
  SetVolume(maxVolume_);
  MovieResume();
  updated_ = 0;
  framesSinceStart_ = 0;
}

void CCriSofdec::Stop() {
  if (!open_) {
    return;
  }
  playing_ = 0;
  updated_ = 0;
}

void CCriSofdec::SetVolume(int32_t index) {
  if (!open_) {
    return;
  }
  // The table has 128 steps whatever the maximum says.
  index = std::clamp(std::min(index, maxVolume_), 0, kVolumeSteps - 1);
  volume_ = index;
  // The factor turns tenths of a decibel into hundredths: index 64 holds -58 and sends -580.
  MovieSetVolume(kCriSofdecVolumeTable[index] * 10);
}

void CCriSofdec::SetMaxVolume(int32_t maximum) {
  maxVolume_ = maximum;
  // Reapplies the current index under the new limit. Lowering the maximum to 50 cuts a volume of
  // 100 to 50, and raising it again does not bring 100 back. While closed, only the maximum is
  // stored.
  SetVolume(volume_);
}

void CCriSofdec::SetFrameCount(int32_t value) {
  if (open_) {
    frameCount_ = value;
  }
}

bool CCriSofdec::IsEnd() const { return MovieGetState() != 2; }

uint8_t CCriSofdec::IsUpdated() const { return open_ ? updated_ : 0; }

int32_t CCriSofdec::GetState() const { return open_ ? state_ : 0; }

void CCriSofdec::Update(int x, int y, int width, int height) {
  placement_[0] = x;
  placement_[1] = y;
  placement_[2] = width;
  placement_[3] = height;
}

void CCriSofdec::Tick() {
  KernelStep("CCriSofdec::Tick");
  // Counts even with no movie open; Start and Reset set it back to 0.
  ++framesSinceStart_;
  if (open_) {
    updated_ = 1;
    state_ = MovieGetState();
  }
}
