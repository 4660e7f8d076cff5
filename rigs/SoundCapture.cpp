/*
 * A driver callback turns each voice request's entry pointer back into its table index and appends
 * it to one process-wide list, which the fixture exposes by reference. Two live captures would
 * therefore share that list, and the first one destroyed would remove the callback for both.
 */
#include "rigs/SoundCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "game/core/GameMemory.h"
#include "mw/MSE/MseDrv.h"
#include "mw/MSE/MseGrm.h"
#include "rigs/GameHeaps.h"
#include "formats/SoundWriter.h"
#include "win32/WinSound.h"

namespace rigs {

namespace {

std::vector<PlayedSound> gPlayed;

void Capture(MseVoiceRequest* r, const uint8_t* entry) {
  // Entries are matched by address, trying indices 0 to 999; a request that matches none is still
  // kept, with -1.
  for (int n = 0; n < 1000; ++n) {
    if (MseDrvGetEntry(r->bank, n) == entry) {
      gPlayed.push_back({r->bank, n, *r});
      return;
    }
  }
  gPlayed.push_back({r->bank, -1, *r});
}

}  // namespace

SoundCapture::SoundCapture(bool resetMemory) : played(gPlayed) {
  if (resetMemory) ResetGameMemory();
  if (!GameMemReady()) GameMemInit();
  gMseGrm.Init();
  MseDrvSetVoiceCallback(Capture);
  gPlayed.clear();
  FMATRIX identity{};
  for (int i = 0; i < 4; ++i) identity.m[i][i] = 1.0f;
  gMseGrm.SetListenerMatrix(identity);
  gMseGrm.SetOutputMode(1);
  gMseGrm.ClearQuiet();
  for (const int bank : {0, 1, 2, 7, 8}) Fill(bank, 0);
}

SoundCapture::~SoundCapture() {
  MseDrvSetVoiceCallback(nullptr);
  // The tables lie in the test's memory, which the next test lays out afresh.
  for (int bank = 0; bank < MSE_BANK_MAX; ++bank) {
    MseDrvSetTsb(bank, nullptr, 0);
    MseDrvSetPhd(bank, nullptr, 0);
  }
  WinSeReleaseAll();
  WinSoundRelease();
  gPlayed.clear();
}

void SoundCapture::Fill(int bank, int curve) {
  // The sum takes 16 bytes of head and 32 bytes an entry, so 1040 bytes give 32 entries.
  const int count = (gMseGrm.GetTsbDataSize(bank) - 16) / 32;
  std::vector<formats::sound::Entry> entries(static_cast<size_t>(count));
  for (formats::sound::Entry& e : entries) e.word28 = static_cast<int16_t>(curve);
  const std::vector<uint8_t> table = formats::sound::SequenceTable(entries);
  std::copy(table.begin(), table.end(), static_cast<uint8_t*>(gMseGrm.GetTsbData(bank)));
  // A failed assertion returns from Fill only; the constructor would go on to the next bank.
  ASSERT_EQ(gMseGrm.SetTsbData(bank, gMseGrm.GetTsbData(bank)), 0);
}

}  // namespace rigs
