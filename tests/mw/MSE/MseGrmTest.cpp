/*
 * Checks how the game's sound layer turns a sound number, a position and the game's state into a
 * voice request. The fixture installs a capture that records each played request with its bank and
 * entry, and a context source that returns gContext, so a test changes the game's state by
 * assigning to gContext between calls. One group loads a bank package into the Windows sound
 * module instead of relying on prepared banks, and a separate test covers the random jitter of
 * pitch and volume.
 */
#include "game/core/GameMemory.h"
#include "mw/MSE/MseGrm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "host/AudioOutput.h"
#include "mw/MSE/MseDrv.h"
#include "rigs/SoundCapture.h"
#include "formats/PackageWriter.h"
#include "formats/SoundWriter.h"
#include "rigs/GameHeaps.h"
#include "win32/WinSound.h"

namespace {

// A global because the context source is a plain function without arguments. SetUp clears it so
// that no state passes from one test to the next.
GameSoundContext gContext{};
GameSoundContext TestContext() { return gContext; }

class MseGrmTest : public testing::Test {
 protected:
  void SetUp() override {
    // The engine's buffers come from the program-lifetime frame, as at start-up.
    capture = std::make_unique<rigs::SoundCapture>();
    MseGrm::SetContextSource(TestContext);
    gContext = GameSoundContext{};
  }
  void TearDown() override {
    // The source is taken away before the capture goes, the reverse of the order in SetUp.
    MseGrm::SetContextSource(nullptr);
    capture.reset();
  }

  static void Fill(int bank, int curve) { rigs::SoundCapture::Fill(bank, curve); }
  // Needs at least one captured sound, as back() on an empty vector is undefined; call it after a
  // play that must have succeeded.
  const rigs::PlayedSound& Last() const { return capture->played.back(); }

  std::unique_ptr<rigs::SoundCapture> capture;
};

TEST_F(MseGrmTest, PlaySeScalesAndClampsThePan) {
  struct Case {
    int pan;
    int expected;
  };
  // The pan is limited to -256..256, divided by 16 and added to the centre of 64: 300 becomes 256,
  // then 16, then 80. 100 gives 6.25, cut to 6, so 70.
  const Case cases[] = {{300, 80}, {256, 80}, {-300, 48}, {100, 70}, {0, 64}};
  for (const Case& c : cases) {
    gMseGrm.PlaySe(0, 3, c.pan, 0);
    ASSERT_FALSE(capture->played.empty());
    EXPECT_EQ(Last().request.pan, c.expected) << c.pan;
    EXPECT_EQ(Last().entry, 3);
  }
  capture->played.clear();
  gMseGrm.PlaySe(12, 3, 0, 0);   // a bank without a table
  EXPECT_TRUE(capture->played.empty());
}

TEST_F(MseGrmTest, NumbersFollowTheFormSetOffsetsAndEnemyBases) {
  struct Case {
    const char* name;
    bool form;
    uint8_t flag;
    int kind;
    int number;
    int set;
    int bank;
    int entry;
  };
  // The entry is the number plus an offset that depends on kind, set and form. Kind 1 gains 20 in
  // the alternate form, 35 to 55; set 2 of kind 4 gains 120, 5 to 125. Kind 4 plays from bank 2,
  // not from a bank of its own.
  const Case cases[] = {
      {"kind 1 plain", false, 0, 1, 35, 0, 1, 35},
      {"kind 1 alternate form", true, 0, 1, 35, 0, 1, 55},
      {"kind 2 set 0", false, 0, 2, 5, 0, 2, 445},
      {"kind 2 alternate form", true, 0, 2, 45, 8, 2, 505},
      {"kind 4 set 2", false, 0, 4, 5, 2, 2, 125},
      {"kind 4 alternate form", true, 0, 4, 25, 2, 2, 155},
  };
  for (const Case& c : cases) {
    gContext = GameSoundContext{true, true, static_cast<uint8_t>(c.form ? 1 : 0), 0, 0, c.flag};
    capture->played.clear();
    gMseGrm.PlaySe(c.kind, c.number, 0, c.set);
    ASSERT_EQ(capture->played.size(), 1u) << c.name;
    EXPECT_EQ(Last().bank, c.bank) << c.name;
    EXPECT_EQ(Last().entry, c.entry) << c.name;
  }
  const FVECTOR near{0.0f, 0.0f, 100.0f, 1.0f};
  gContext = GameSoundContext{};
  gMseGrm.PlayEnemySe3d(25, near, 6, 0);
  EXPECT_EQ(Last().entry, 435);
  // The flag moves the same number 30 entries further, from 435 to 465. The low number 5 below is
  // not moved, though the flag is still set.
  gContext.flag = 1;
  gMseGrm.PlayEnemySe3d(25, near, 6, 0);
  EXPECT_EQ(Last().entry, 465);
  gMseGrm.PlayEnemySe(5, 0, 6);
  EXPECT_EQ(Last().entry, 5);
  // Numbers below 20 keep their number whatever the kind: the sets past the base table
  // (42 and 59 to 61, passed on unchanged by the enemy sound-set table) play them too.
  for (const int kind : {42, 59, 61}) {
    capture->played.clear();
    gMseGrm.PlayEnemySe3d(5, near, kind, 0);
    ASSERT_EQ(capture->played.size(), 1u) << kind;
    EXPECT_EQ(Last().bank, 7) << kind;
    EXPECT_EQ(Last().entry, 5) << kind;
  }
  capture->played.clear();
  gMseGrm.PlaySe(2, 1, 0, 40);     // beyond the offset table
  gMseGrm.PlayEnemySe(25, 0, 99);  // unknown enemy kind
  EXPECT_TRUE(capture->played.empty());
}

TEST_F(MseGrmTest, PitchDropsAnOctaveForTheFlaggedPlayer) {
  // The fourth field is the one that lowers the pitch here. -1200 is an octave in cents. Kind 8 is
  // lowered in a plain call and kind 7 only in a positional one, and a playByte of 1 turns the
  // drop off for kind 8.
  gContext = GameSoundContext{true, true, 0, 1, 0, 0};
  const FVECTOR near{0.0f, 0.0f, 100.0f, 1.0f};
  gMseGrm.PlaySe(8, 1, 0, 0);
  EXPECT_EQ(Last().request.pitch, -1200);
  gMseGrm.PlaySe(7, 1, 0, 0);
  EXPECT_EQ(Last().request.pitch, 0);
  gMseGrm.PlaySe3d(7, 1, near, 0, 0, 0);
  EXPECT_EQ(Last().request.pitch, -1200);
  gContext.playByte = 1;
  gMseGrm.PlaySe(8, 1, 0, 0);
  EXPECT_EQ(Last().request.pitch, 0);
}

TEST_F(MseGrmTest, PositionGivesVolumePanAndSideFlags) {
  Fill(1, 1);
  // Volume follows the distance: 88 at 1000 and 65 at 1600, so the point at (-1000, 1000), about
  // 1414 away, gets 71. Mode 2 marks a sound behind the listener with 128, while mode 1 gives 65
  // wherever the sound is in these cases.
  struct Case {
    const char* name;
    int mode;
    FVECTOR position;
    int volume;   // entry volume 100 x curve percent
    int pan;      // 64 + pan offset
    int flags;
  };
  const Case cases[] = {
      {"ahead at 1600: 65 %", 1, {0, 0, 1600, 1}, 65, 64, 65},
      {"ahead at 700", 1, {0, 0, 700, 1}, 100, 64, 65},
      {"behind, mode 2", 2, {0, 0, -1000, 1}, 88, 64, 64 | 128},
      {"behind, mode 1", 1, {0, 0, -1000, 1}, 88, 64, 65},
      {"left ahead, 45 degrees", 2, {-1000, 0, 1000, 1}, 71, 64 - 32, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gMseGrm.SetOutputMode(c.mode);
    capture->played.clear();
    gMseGrm.PlaySe3d(1, 2, c.position, 0, 0, 0);
    ASSERT_EQ(capture->played.size(), 1u);
    EXPECT_EQ(Last().request.volume, c.volume);
    // The pan comes from an angle, so a rounding difference of one step is accepted.
    EXPECT_NEAR(Last().request.pan, c.pan, 1);
    EXPECT_EQ(Last().request.flagsByte, c.flags);
  }
  capture->played.clear();
  // Both distances lie beyond the reach of curve 1, where the sound is dropped instead of being
  // played at volume 0.
  gMseGrm.PlaySe3d(1, 2, FVECTOR{0, 0, 6000, 1}, 0, 0, 0);
  gMseGrm.PlaySe3d(1, 2, FVECTOR{0, 0, 9000, 1}, 0, 0, 0);
  EXPECT_TRUE(capture->played.empty());
  // Curve 0 keeps full volume at any distance; quiet halves kinds 1 and 2.
  gMseGrm.PlaySe3d(0, 2, FVECTOR{0, 0, 90000, 1}, 0, 0, 0);
  EXPECT_EQ(Last().request.volume, 100);
  gMseGrm.SetQuiet();
  gMseGrm.PlaySe3d(1, 2, FVECTOR{0, 0, 700, 1}, 0, 0, 0);
  EXPECT_EQ(Last().request.volume, 50);
  EXPECT_EQ(Last().request.value6, 1);   // param2 + 1
}

TEST_F(MseGrmTest, APositionOrListenerThatIsNotFinitePlaysNothing) {
  const float nan = std::nanf("");
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(MseGrm::CurveVolume(1, nan), 0.0f);
  // Curve 0 plays at full volume at any distance, so silence there cannot come from the volume and
  // has to come from the check for finite values.
  for (int curve : {0, 1}) {
    Fill(1, curve);
    for (const FVECTOR& position : {FVECTOR{nan, 0, 100, 1}, FVECTOR{0, 0, inf, 1}, FVECTOR{-inf, 0, 0, 1}}) {
      gMseGrm.PlaySe3d(1, 2, position, 0, 0, 0);
    }
    FMATRIX broken{};
    // One NaN in the matrix is enough: the position's x is 0, but 0 * NaN is still NaN and spoils
    // the sum.
    broken.m[0][0] = nan;
    broken.m[3][3] = 1.0f;
    gMseGrm.SetListenerMatrix(broken);
    gMseGrm.PlaySe3d(1, 2, FVECTOR{0, 0, 100, 1}, 0, 0, 0);
    EXPECT_TRUE(capture->played.empty()) << "curve " << curve;
    FMATRIX identity{};
    for (int i = 0; i < 4; ++i) identity.m[i][i] = 1.0f;
    // gMseGrm is a global that keeps its listener. Without this, the second curve's positions
    // would be refused because of the matrix and prove nothing.
    gMseGrm.SetListenerMatrix(identity);
  }
}

TEST_F(MseGrmTest, SlotsKeepTheirSetsAndFillFreeSlots) {
  gMseGrm.SetSlots(6, 9, -1, -1);
  // Set 6 is asked for again and keeps slot 0. Set 9 is not, so its slot is freed and set 5 moves
  // in. -1 stands for no set.
  gMseGrm.SetSlots(5, 6, -1, -1);
  EXPECT_EQ(gMseGrm.GetSlotSet(0), 6);
  EXPECT_EQ(gMseGrm.GetSlotSet(1), 5);
  EXPECT_EQ(gMseGrm.GetSlotSet(2), MseGrm::SLOT_FREE);
  EXPECT_EQ(gMseGrm.GetSlotKind(5), 4);
  EXPECT_EQ(gMseGrm.GetSlotKind(9), -1);
  // The value that means no set must not be found in a free slot.
  EXPECT_EQ(gMseGrm.GetSlotKind(-1), -1);
  const FVECTOR near{0, 0, 100, 1};
  // Set 9 has lost its slot, so the call returns -1 and plays nothing.
  EXPECT_EQ(gMseGrm.PlaySlotSe3d(3, near, 9), -1);
  EXPECT_TRUE(capture->played.empty());
  EXPECT_EQ(gMseGrm.PlaySlotSe3d(3, near, 5), 0);   // kind 4, set 5: 3 + 240 in bank 2
  EXPECT_EQ(Last().bank, 2);
  EXPECT_EQ(Last().entry, 243);
}

TEST_F(MseGrmTest, OutputModeRandomRowsAndIdleCheck) {
  // An unknown mode returns 1 and leaves the current mode as it was.
  EXPECT_EQ(gMseGrm.SetOutputMode(3), 1);
  EXPECT_EQ(gMseGrm.GetOutputMode(), 1);
  EXPECT_EQ(gMseGrm.SetOutputMode(2), 0);
  EXPECT_EQ(gMseGrm.GetOutputMode(), 2);
  // If each draw plays with a chance of 0.8, ten silent ones in a row have a chance of 0.2^10,
  // about one in ten million.
  for (int i = 0; i < 10; ++i) {
    gMseGrm.PlayRandomSeIfIdle(0, FVECTOR{0, 0, 100, 1});
  }
  // 80 % of the draws play enemy kind 0's numbers 40 or 41: entries 150 or 151.
  ASSERT_FALSE(capture->played.empty());
  for (const rigs::PlayedSound& p : capture->played) {
    EXPECT_EQ(p.bank, 7);
    EXPECT_TRUE(p.entry == 150 || p.entry == 151) << p.entry;
  }
}

TEST(MseVoiceJitterTest, RangesStayInside) {
  std::vector<uint8_t> table = formats::sound::SequenceTable({formats::sound::Entry{}});
  // The entries start after a 16-byte table header.
  uint8_t* entry = table.data() + 16;
  entry[24] = 100;   // pitch range
  entry[26] = 10;    // volume range
  for (int i = 0; i < 200; ++i) {
    MseVoiceRequest r{};
    r.volume = 100;
    // This flag lets the fine pitch vary; the second half of the loop leaves it out and expects 0.
    r.flags = 0x8000;
    MseVoiceJitter(&r, entry);
    EXPECT_GE(r.finePitch, -100);
    EXPECT_LT(r.finePitch, 100);
    EXPECT_GE(r.volume, 90);
    EXPECT_LT(r.volume, 110);
    r = MseVoiceRequest{};
    // The volume offset runs from -10 to 9, so 125 could reach 134; the result must be cut to 127.
    r.volume = 125;
    MseVoiceJitter(&r, entry);
    EXPECT_EQ(r.finePitch, 0);   // no jitter flag
    EXPECT_LE(r.volume, 127);
  }
}

class MseGrmLoadTest : public MseGrmTest {
 protected:
  void SetUp() override {
    // If this fails, the test body is skipped but TearDown still runs; capture is null then, which
    // reset() accepts. The sound module has to be up before the base SetUp.
    ASSERT_TRUE(WinSoundInit());
    host::AudioHoldDevice(true);
    MseGrmTest::SetUp();
  }
};

TEST_F(MseGrmLoadTest, LoadBankBuildsPlayableBuffersAndRefusesOversizedParts) {
  const formats::sound::SimpleBank bank = formats::sound::MakeSimpleBank(
      {formats::sound::AdpcmEncode(formats::sound::Sine(1000.0, 22050, 22050, 8000.0))}, 22050);
  std::vector<formats::sound::Entry> entries(5);
  const std::vector<uint8_t> table = formats::sound::SequenceTable(entries);
  // The parts are stored in the order table, header, sample data.
  const std::vector<uint8_t> package = formats::WritePackage({table, bank.header, bank.data});
  // Points into package without owning it, so package must live as long as the file is used.
  const MseBankFile file{package.data(), static_cast<uint32_t>(package.size()), false};
  ASSERT_TRUE(gMseGrm.LoadBank(0, &file));
  EXPECT_EQ(WinSeGetBankCount(0), 1);
  // The transfer counts as running until the next MseDrvUpdate, which is why the status is 0 only
  // after that call.
  EXPECT_EQ(static_cast<unsigned>(gMseGrm.CheckVtransStatus(1)), 0x80000001u);
  gMseGrm.SetMasterVolume(127);
  gMseGrm.PlaySe(0, 4, 0, 0);
  EXPECT_EQ(WinSeGetPlayingCopies(0, 0), 1);
  MseDrvUpdate();
  EXPECT_EQ(gMseGrm.CheckVtransStatus(1), 0);

  // A table bigger than the bank's buffer is not copied.
  const std::vector<uint8_t> big = formats::sound::SequenceTable(std::vector<formats::sound::Entry>(200));
  const std::vector<uint8_t> tooBig = formats::WritePackage({big, bank.header, bank.data});
  const MseBankFile bigFile{tooBig.data(), static_cast<uint32_t>(tooBig.size()), false};
  EXPECT_FALSE(gMseGrm.LoadBank(0, &bigFile));
  // Sample data shorter than the header says.
  const std::vector<uint8_t> shortData(bank.data.begin(), bank.data.end() - 32);
  // The header is unchanged and still gives the full length, so the 32 missing bytes must be
  // noticed by comparing the two.
  const std::vector<uint8_t> cut = formats::WritePackage({table, bank.header, shortData});
  const MseBankFile cutFile{cut.data(), static_cast<uint32_t>(cut.size() - 0), false};
  EXPECT_FALSE(gMseGrm.LoadBank(0, &cutFile));
  EXPECT_FALSE(gMseGrm.LoadBank(3, &file));   // no buffers
  // Twelve bytes are too few for the package, although the buffer behind the pointer is longer:
  // the given size is what counts.
  const MseBankFile truncated{package.data(), 12, false};
  EXPECT_FALSE(gMseGrm.LoadBank(0, &truncated));
}

}  // namespace

// The split player's frame raises the engine's flag: its positional sounds of kinds 1 and 2 play
// at half volume with the second value raised by one, and its footsteps are left out.
TEST_F(MseGrmTest, TheSplitFlagQuietsPositionalSoundsAndSkipsFootsteps) {
  const FVECTOR at{0, 0, 500, 1};
  gMseGrm.SetSplitFlag();
  // The same sound as after ClearSplitFlag below, where it plays at 100 with a second value of 0;
  // here it gives 50 and 1.
  gMseGrm.PlaySe3d(1, 2, at, 0, 0, 0);
  gMseGrm.PlaySe3d(2, 3, at, 0, 4, 0);
  // Stops the test if a sound is missing, since both elements are indexed next.
  ASSERT_EQ(capture->played.size(), 2u);
  EXPECT_EQ(capture->played[0].request.volume, 50);
  EXPECT_EQ(capture->played[0].request.value6, 1);
  EXPECT_EQ(capture->played[1].request.volume, 50);
  EXPECT_EQ(capture->played[1].request.value6, 5);
  gMseGrm.PlaySe3d(0, 2, at, 0, 0, 0);   // other kinds keep their volume
  EXPECT_EQ(Last().request.volume, 100);
  capture->played.clear();
  gMseGrm.PlayRoomVariantSe3d(4, 1, at);
  EXPECT_TRUE(capture->played.empty());

  gMseGrm.ClearSplitFlag();
  gMseGrm.PlaySe3d(1, 2, at, 0, 0, 0);
  ASSERT_EQ(capture->played.size(), 1u);
  EXPECT_EQ(Last().request.volume, 100);
  EXPECT_EQ(Last().request.value6, 0);
  // The same call that was silent above now plays, so the flag alone was holding it back.
  gMseGrm.PlayRoomVariantSe3d(4, 1, at);
  ASSERT_EQ(capture->played.size(), 2u);
  EXPECT_EQ(Last().bank, 8);
  EXPECT_EQ(Last().entry, 8);
}
