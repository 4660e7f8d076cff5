/*
 * Builds a test's engine surroundings in the constructor and takes them down in the destructor. In
 * between, each frame moves the works and then draws them, while sounds pile up in one capture
 * until they are taken.
 */
#include "tests/support/ScreenEnv.h"

#include "high/text/CMessage.h"
#include "high/work/CWorkMove.h"
#include "high/work/CWorkTrans.h"
#include "high/work/HighStatics.h"
#include "low/GraphCVram.h"
#include "low/GraphPacket.h"
#include "rigs/GameHeaps.h"
#include "rigs/GraphTestEnv.h"

namespace test {

ScreenEnv::ScreenEnv() {
  HighInitStatics();
  rigs::StartGraphics();
  gVram.SetReserveBlocks(8);
  sounds_ = std::make_unique<rigs::SoundCapture>(false);
  rigs::EnsureGameHeaps();
  gWorkMove.Init();
}

ScreenEnv::~ScreenEnv() {
  // The works end first, while the sound capture and the heaps are still there; the game memory is
  // reset last.
  EndAllWorks();
  sounds_.reset();
  gMessage.Close();
  CView::SetCurrent(nullptr);
  HighInitStatics();
  rigs::ResetGameMemory();
}

void ScreenEnv::Frame() {
  GraphResetOtLists();
  gVram.ResetTransferSlots();
  gWorkMove.Move();
  CWorkTrans::DrawPass();
}

void ScreenEnv::Frames(int count) {
  for (int i = 0; i < count; ++i) Frame();
}

int ScreenEnv::Count(int list) {
  int count = 0;
  for (CWork* work = gWorkMove.GetHead(list); work != nullptr; work = work->GetNext()) ++count;
  return count;
}

void ScreenEnv::EndAllWorks() {
  gWorkMove.ClearPauseAll();
  gWorkMove.KillAll();
  gWorkMove.Move();
  gWorkMove.Move();
}

bool ScreenEnv::Drawn(const CWork* work) { return work->IsDrawRequested(); }

std::vector<rigs::PlayedSound> ScreenEnv::TakeSounds() {
  std::vector<rigs::PlayedSound> taken;
  taken.swap(sounds_->played);
  return taken;
}

std::vector<int> ScreenEnv::TakeSoundNumbers(int bank) {
  std::vector<int> numbers;
  // Taking empties the whole capture, so a call for bank 0 also drops the sounds of bank 1.
  for (const rigs::PlayedSound& sound : TakeSounds()) {
    if (sound.bank == bank) numbers.push_back(sound.entry);
  }
  return numbers;
}

}  // namespace test
