#include "tests/support/ScreenEnv.h"

#include <algorithm>

#include "high/CMessage.h"
#include "high/CWorkMove.h"
#include "high/CWorkTrans.h"
#include "high/HighStatics.h"
#include "low/GraphCVram.h"
#include "low/GraphPacket.h"
#include "mw/MSE/MseDrv.h"
#include "mw/MSE/MseGrm.h"
#include "support/SoundFixtures.h"
#include "tests/support/GameHeaps.h"
#include "tests/support/GraphTestEnv.h"

namespace test {

namespace {

std::vector<PlayedSound> gPlayed;

void Capture(MseVoiceRequest* request, const uint8_t* entry) {
  for (int n = 0; n < 512; ++n) {
    if (MseDrvGetEntry(request->bank, n) == entry) {
      gPlayed.push_back({request->bank, n, request->pan});
      return;
    }
  }
  gPlayed.push_back({request->bank, -1, request->pan});
}

// A table of plain entries for the menu and system set.
void FillMenuSounds() {
  const int bank = SND_BANK_SYSTEM;
  const int count = (gMseGrm.GetTsbDataSize(bank) - 16) / 32;
  std::vector<fixtures::Entry> entries(static_cast<size_t>(count));
  const std::vector<uint8_t> table = fixtures::SequenceTable(entries);
  std::copy(table.begin(), table.end(), static_cast<uint8_t*>(gMseGrm.GetTsbData(bank)));
  gMseGrm.SetTsbData(bank, gMseGrm.GetTsbData(bank));
}

}  // namespace

ScreenEnv::ScreenEnv() {
  HighInitStatics();
  StartGraphics();
  gVram.SetReserveBlocks(8);
  gMseGrm.Init();
  MseDrvSetVoiceCallback(Capture);
  gMseGrm.SetOutputMode(1);
  FillMenuSounds();
  gPlayed.clear();
  EnsureGameHeaps();
  gWorkMove.Init();
}

ScreenEnv::~ScreenEnv() {
  EndAllWorks();
  gMessage.Close();
  CView::SetCurrent(nullptr);
  HighInitStatics();
  ResetGameMemory();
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

std::vector<PlayedSound> ScreenEnv::TakeSounds() {
  std::vector<PlayedSound> taken;
  taken.swap(gPlayed);
  return taken;
}

std::vector<int> ScreenEnv::TakeSoundNumbers(int bank) {
  std::vector<int> numbers;
  for (const PlayedSound& sound : TakeSounds()) {
    if (sound.bank == bank) numbers.push_back(sound.number);
  }
  return numbers;
}

}  // namespace test
