#include "game/core/GameMemory.h"
#include "game/core/GameSound.h"

#include <gtest/gtest.h>

#include <vector>

#include "mw/MSE/MseDrv.h"
#include "mw/MSE/MseGrm.h"
#include "formats/SoundWriter.h"
#include "rigs/GameHeaps.h"

namespace {

std::vector<MseVoiceRequest> gPlayed;
void Capture(MseVoiceRequest* r, const uint8_t*) { gPlayed.push_back(*r); }

TEST(GameSoundTest, MenuSoundsAreSystemEffectsTwoAndFour) {
  // The engine's buffers come from the program-lifetime frame, as at start-up.
  rigs::ResetGameMemory();
  GameMemInit();
  gMseGrm.Init();
  gPlayed.clear();
  MseDrvSetVoiceCallback(Capture);
  // The table lies in this test's memory: the driver lets go of it at the end.
  struct Forget {
    ~Forget() {
      MseDrvSetVoiceCallback(nullptr);
      MseDrvSetTsb(SND_BANK_SYSTEM, nullptr, 0);
    }
  } forget;
  std::vector<formats::sound::Entry> entries(6);
  for (int i = 0; i < 6; ++i) {
    entries[i].note = static_cast<uint8_t>(i);
  }
  const std::vector<uint8_t> table = formats::sound::SequenceTable(entries);
  std::copy(table.begin(), table.end(), static_cast<uint8_t*>(gMseGrm.GetTsbData(SND_BANK_SYSTEM)));
  ASSERT_EQ(gMseGrm.SetTsbData(SND_BANK_SYSTEM, gMseGrm.GetTsbData(SND_BANK_SYSTEM)), 0);
  PlayMenuSe(0);
  PlayMenuSe(1);
  PlayMenuSe(2);
  ASSERT_EQ(gPlayed.size(), 2u);
  EXPECT_EQ(gPlayed[0].note, 2);
  EXPECT_EQ(gPlayed[1].note, 4);
  EXPECT_EQ(gPlayed[0].bank, SND_BANK_SYSTEM);
  EXPECT_EQ(gPlayed[0].pan, 64 + 4);   // the 64 passed lands on the pan: 64 x 32 / 512
}

}  // namespace
