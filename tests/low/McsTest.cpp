/*
 * Drives the Mcs memory card job machine through check, load and save jobs, against a card held as
 * one image in save0.sav. A job advances only through McsUpdate, one call per frame. When its
 * status asks a question the test gives an McsAnswer call, and the next McsUpdate acts on it. The
 * fixture supplies the work area and the icon data. Images are either made by the jobs themselves
 * or by SaveImageWriter, then read back as raw bytes or through the Mcs getters. Mcs and the card
 * keep global state, so each test starts with Boot or its own registration and ends with a reset.
 */
#include "low/Mcs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "low/LittleEndian.h"
#include "tests/support/FileSizeLimit.h"
#include "formats/SaveImageWriter.h"
#include "rigs/TempInstall.h"
#include "win32/WinMemCard.h"
#include "win32/WinSettings.h"

namespace {

// File 0 is the slot file: 10 slots, a 308-byte header, 56 bytes per slot header and 1800 per slot
// of data. On the card each block is followed by 4 bytes of status and checksum, so slot headers
// start at 312 and are 60 apart, and slot data starts at 912 and is 1804 apart.
void RegisterGameLayout() {
  McsReset();
  McsSetFolder("BASLUS-40517GRM3SE");
  McsSetImportFolder("BASLUS-40516GRM3");
  ASSERT_EQ(McsAddSlotFile(0, "BASLUS-40517GRM3SE", 10, 308, 56, 1800), 1);
  ASSERT_EQ(McsAddFile(1, "icon00.ico", 109016, 1), 1);
  ASSERT_EQ(McsAddFile(2, "icon01.ico", 128088, 1), 1);
  ASSERT_EQ(McsAddFile(3, "icon02.ico", 109016, 1), 1);
  ASSERT_EQ(McsAddFile(4, "icon.sys", 964, 2), 1);
}

// The buffers are members, so the pointers handed to Mcs stay valid until TearDown has reset it.
class McsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The size McsGetWorkSize(0) reports for this layout: 308 + (56 + 16) * 10 + 1800 + 8 = 2836.
    // There is room for all slot headers but for the data of one slot only.
    work_.assign(2836, 0);
    icons_[0].assign(109016, 0x11);
    icons_[1].assign(128088, 0x22);
    icons_[2].assign(109016, 0x33);
    icons_[3].assign(964, 0x44);
    WinSetDisplaySettings(640, 480, true);  // as the images of the save writer hold them
  }
  void TearDown() override {
    McsReset();
    WinMemCardReset();
    WinSettingsResetForTest();
  }

  // May be called again within a test to stand for a new program start; the registration resets
  // the earlier layout first, so the file ids are free again.
  void Boot() {
    McsInit();
    RegisterGameLayout();
  }

  // Runs frames until the status asks something or the job ends; returns the progress
  // statuses seen on the way (each once per change).
  std::vector<uint32_t> Advance(int maxFrames = 50) {
    std::vector<uint32_t> seen;
    for (int frame = 0; frame < maxFrames; ++frame) {
      const uint32_t status = McsGetStatus();
      if (seen.empty() || seen.back() != status) seen.push_back(status);
      // The top four bits mark a status that waits for an answer. File creation is tested apart
      // because it waits for McsSetFileData instead; further updates would only use up the frames.
      if (status == 0 || (status & 0xF0000000u) != 0 || status == MCS_STATUS_CREATING_FILE) {
        return seen;
      }
      McsUpdate();
    }
    ADD_FAILURE() << "the job did not stop";
    return seen;
  }

  // File 0 is built from the work area and takes no data this way, so icons_[i] belongs to file i
  // + 1.
  void GiveIcons() {
    for (int i = 0; i < 4; ++i) ASSERT_EQ(McsSetFileData(i + 1, icons_[i].data()), 1);
  }

  // A save into a fresh card: creates the folder and its five files.
  void SaveFresh(int slot, uint8_t fill) {
    // An ASSERT that fails in this helper leaves only the helper; the calling test goes on.
    ASSERT_EQ(McsStartSave(0, work_.data()), 1);
    Advance();
    ASSERT_EQ(McsAnswerPort(0), 1);
    McsUpdate();
    EXPECT_EQ(Advance(), (std::vector<uint32_t>{MCS_STATUS_CHECKING, MCS_STATUS_ASK_CREATE}));
    ASSERT_EQ(McsAnswerYesNo(0), 1);
    McsUpdate();
    ASSERT_EQ(McsGetStatus(), MCS_STATUS_CHOOSE_SLOT);
    ASSERT_EQ(McsAnswerSlot(slot), 1);
    McsUpdate();
    ASSERT_EQ(McsGetStatus(), MCS_STATUS_ASK_SAVE_EMPTY);
    // The contents must be in the work area before the yes: that answer starts the writing. Here 0
    // is the answer that lets the job go on.
    std::memset(McsGetSlotData(0), fill, 1800);
    McsGetSlotHeader(0, slot)[0] = 1;
    ASSERT_EQ(McsAnswerYesNo(0), 1);
    McsUpdate();
    EXPECT_EQ(Advance(), (std::vector<uint32_t>{MCS_STATUS_WRITING_FILE, MCS_STATUS_CREATING_FILE}));
    EXPECT_EQ(McsGetCreatingFile(), 1);
    McsUpdate();  // still waiting for the icon data
    EXPECT_EQ(McsGetStatus(), MCS_STATUS_CREATING_FILE);
    GiveIcons();
    McsUpdate();
    EXPECT_EQ(Advance(), (std::vector<uint32_t>{MCS_STATUS_WRITING_FILE, MCS_STATUS_SAVED}));
    ASSERT_EQ(McsAnswerContinue(), 1);
    McsUpdate();
    EXPECT_EQ(McsGetStatus(), 0u);
  }

  rigs::TempInstall install_;
  std::vector<uint8_t> work_;
  std::vector<uint8_t> icons_[4];
};

TEST_F(McsTest, RegistersTheLayout) {
  Boot();
  EXPECT_EQ(McsGetWorkSize(0), 2836);
  EXPECT_EQ(McsGetRequiredClusters(), 365);
  // Ids 0 to 4 are taken by now. A repeated id gives -6, whereas id 5, and a slot file at id 1,
  // give -5.
  EXPECT_EQ(McsAddFile(1, "again", 4, 1), -6);
  EXPECT_EQ(McsAddFile(5, "x", 4, 1), -5);
  EXPECT_EQ(McsAddSlotFile(1, "x", 1, 4, 4, 4), -5);
  // -8 marks a call of the wrong kind for the file: plain data for the slot file, or a work size
  // asked of a plain file.
  EXPECT_EQ(McsSetFileData(0, icons_[0].data()), -8);
  EXPECT_EQ(McsGetWorkSize(1), -8);
  McsReset();
  // After the reset, calls on the whole layout give -3 and a call on a single file id gives -7.
  EXPECT_EQ(McsGetRequiredClusters(), -3);
  EXPECT_EQ(McsSetFileData(2, icons_[0].data()), -7);
  EXPECT_EQ(McsStartCheck(0, work_.data()), -3);
  ASSERT_EQ(McsAddSlotFile(0, "s", 2, 5, 6, 7), 1);  // sizes round up to multiples of 4
  // The sizes 5, 6 and 7 each become 8, which makes 8 + 48 + 16 = 72.
  EXPECT_EQ(McsGetWorkSize(0), 8 + (8 + 16) * 2 + 8 + 8);
}

TEST_F(McsTest, ChecksumIsTheFoldedSumOfLittleEndianWords) {
  // Four bytes of payload, a status word at 4 and the checksum at 6. The words 1, 2 and status 0
  // add up to 3, and the complement of 3 is 0xFFFC.
  uint8_t block[8] = {0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00};
  McsSealBlock(block, 4);
  EXPECT_EQ(ReadU16LE(block + 6), 0xFFFCu);
  EXPECT_TRUE(McsIsBlockValid(block, 4));
  uint8_t carries[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0, 0};
  McsSealBlock(carries, 4);
  EXPECT_EQ(ReadU16LE(carries + 6), 0xFFFEu);  // 0x1FFFF folds to 0x10000, then to 1
  // Summing the stored checksum as well gives 0x1FFFF + 0xFFFE = 0x2FFFD, which folds to 0xFFFF,
  // and its complement is 0. A valid block therefore always checks to zero.
  EXPECT_EQ(formats::SaveImageWriter::Checksum(carries, 8), 0);
  EXPECT_TRUE(McsIsBlockValid(carries, 4));
  carries[0] ^= 1;
  EXPECT_FALSE(McsIsBlockValid(carries, 4));
  // The sum of zeros is 0, so the checksum would have to be 0xFFFF; the stored 0 does not match.
  const uint8_t zero[8] = {};
  EXPECT_FALSE(McsIsBlockValid(zero, 4));  // a block never written is not valid
}

TEST_F(McsTest, FirstRunCheckAsksAboutTheEmptyCard) {
  Boot();
  ASSERT_EQ(McsStartCheck(0, work_.data()), 1);
  // Only one job runs at a time: a second start is refused with -1 and leaves the first one
  // running.
  EXPECT_EQ(McsStartCheck(0, work_.data()), -1);
  const std::vector<uint32_t> seen = Advance();
  EXPECT_EQ(seen, (std::vector<uint32_t>{MCS_STATUS_CHECKING, MCS_STATUS_PORT_NO_FOLDER}));
  EXPECT_EQ(McsGetPort(), 2);  // both ports show the same card
  EXPECT_TRUE(McsHasSpace(0));
  EXPECT_FALSE(McsHasFolder(0));
  // An answer must be of the kind the status asks for, otherwise it gives -12.
  EXPECT_EQ(McsAnswerContinue(), -12);
  ASSERT_EQ(McsAnswerYesNo(0), 1);
  EXPECT_EQ(McsAnswerYesNo(0), -12);  // one answer at a time
  McsUpdate();
  McsUpdate();
  EXPECT_EQ(McsGetStatus(), 0u);
  // With the job over there is no port to report, and the work area can be released.
  EXPECT_EQ(McsGetPort(), -10);
  EXPECT_EQ(McsReleaseWork(), 1);
}

TEST_F(McsTest, SaveCreatesTheFilesAndLoadReadsTheSlotBack) {
  Boot();
  SaveFresh(3, 0x5C);
  McDirEntry listing[5];
  EXPECT_EQ(WinCardGetDir("/BASLUS-40517GRM3SE/*", listing, 5), 5);
  const std::vector<uint8_t> image = install_.ReadFile("save0.sav");
  ASSERT_EQ(image.size(), MC_IMAGE_SIZE);
  EXPECT_EQ(ReadU16LE(&image[308]), 1);                // header written
  // The status word follows the 56 header bytes, so for slot 3 it lies at 312 + 180 + 56 = 548.
  // The data of that slot starts at 912 + 5412 = 6324.
  EXPECT_EQ(ReadU16LE(&image[312 + 60 * 3 + 56]), 1);  // the chosen slot is used
  EXPECT_EQ(ReadU16LE(&image[312 + 60 * 4 + 56]), 0);  // the others are empty
  EXPECT_EQ(image[912 + 1804 * 3], 0x5C);
  EXPECT_EQ(image[MC_FILE_OFFSETS[2] + 100], 0x22);

  // Clearing the work area makes sure that whatever the load shows was read from the card and is
  // not left over from the save.
  std::fill(work_.begin(), work_.end(), 0);
  ASSERT_EQ(McsStartLoad(0, work_.data()), 1);
  Advance();
  ASSERT_EQ(McsAnswerPort(0), 1);
  McsUpdate();
  EXPECT_EQ(Advance(), (std::vector<uint32_t>{MCS_STATUS_CHECKING, MCS_STATUS_READING_SLOT_HEADERS,
                                              MCS_STATUS_CHOOSE_SLOT}));
  // Slots run from 0 to 9. A number out of range is refused by the call itself, while an empty
  // slot is accepted here and turned down by the next update.
  EXPECT_EQ(McsAnswerSlot(10), -11);
  EXPECT_TRUE(McsIsSlotUsed(0, 3));
  ASSERT_EQ(McsAnswerSlot(2), 1);  // empty: refused, the question stays
  McsUpdate();
  EXPECT_EQ(McsGetStatus(), MCS_STATUS_CHOOSE_SLOT);
  ASSERT_EQ(McsAnswerSlot(3), 1);
  McsUpdate();
  ASSERT_EQ(McsGetStatus(), MCS_STATUS_ASK_LOAD);
  ASSERT_EQ(McsAnswerYesNo(0), 1);
  McsUpdate();
  EXPECT_EQ(Advance(), (std::vector<uint32_t>{MCS_STATUS_READING_SLOT_DATA, MCS_STATUS_LOADED}));
  EXPECT_EQ(McsGetSlot(), 3);
  EXPECT_EQ(McsGetSlotData(0)[1799], 0x5C);
  ASSERT_EQ(McsAnswerContinue(), 1);
  McsUpdate();
  EXPECT_EQ(McsGetStatus(), 0u);

  // A second save into the existing folder overwrites a used slot in place.
  ASSERT_EQ(McsStartSave(0, work_.data()), 1);
  McsAnswerPort(0);
  McsUpdate();
  Advance();
  ASSERT_EQ(McsGetStatus(), MCS_STATUS_CHOOSE_SLOT);
  McsAnswerSlot(3);
  McsUpdate();
  ASSERT_EQ(McsGetStatus(), MCS_STATUS_ASK_OVERWRITE);
  McsAnswerYesNo(0);
  McsUpdate();
  // The folder is already complete, so no file is created and the job goes straight to saving.
  EXPECT_EQ(Advance(), (std::vector<uint32_t>{MCS_STATUS_SAVING, MCS_STATUS_SAVED}));
}

TEST_F(McsTest, StartUpCheckReadsTheHeader) {
  formats::SaveImageWriter writer;
  writer.SetHeader(std::vector<uint8_t>(308, 0x07));
  install_.WriteFile("save0.sav", writer.Build());
  Boot();
  ASSERT_EQ(McsStartCheck(0, work_.data()), 1);
  EXPECT_EQ(Advance(), (std::vector<uint32_t>{MCS_STATUS_CHECKING, MCS_STATUS_READING_HEADER,
                                              MCS_STATUS_HEADER_VALID}));
  EXPECT_EQ(McsGetHeader(0)[100], 0x07);
  EXPECT_EQ(McsGetPort(), 0);
  McsAnswerContinue();
  McsUpdate();
  EXPECT_EQ(McsGetStatus(), 0u);

  // The same image with only the header's seal broken. Both ports show this one card, so both
  // report the damage.
  writer.DamageHeader();
  install_.WriteFile("save0.sav", writer.Build());
  Boot();
  ASSERT_EQ(McsStartCheck(0, work_.data()), 1);
  const std::vector<uint32_t> seen = Advance();
  EXPECT_EQ(seen.back(), MCS_STATUS_PORT_BAD_HEADER);
  EXPECT_TRUE(McsIsFolderDamaged(0));
  EXPECT_TRUE(McsIsFolderDamaged(1));
}

TEST_F(McsTest, BrokenSlotsCannotBeLoaded) {
  formats::SaveImageWriter writer;
  writer.SetSlot(1, {1, 0x09}, std::vector<uint8_t>(1800, 1));
  writer.SetSlot(2, {1, 0x09}, std::vector<uint8_t>(1800, 2));
  writer.SetSlot(4, {1, 0x09}, std::vector<uint8_t>(1800, 4));
  // Header and data of a slot carry separate checksums. Damage in slot 2 shows as soon as the slot
  // headers are read; damage in slot 4 stays hidden until its data is read.
  writer.DamageSlotHeader(2);
  writer.DamageSlotData(4);
  install_.WriteFile("save0.sav", writer.Build());
  Boot();
  ASSERT_EQ(McsStartLoad(0, work_.data()), 1);
  McsAnswerPort(1);
  McsUpdate();
  Advance();
  ASSERT_EQ(McsGetStatus(), MCS_STATUS_CHOOSE_SLOT);
  EXPECT_TRUE(McsIsSlotUsed(0, 1));
  EXPECT_TRUE(McsIsSlotBroken(0, 2));
  EXPECT_FALSE(McsIsSlotUsed(0, 2));
  // In the work area a broken slot gets status 2, next to 0 for empty and 1 for used.
  EXPECT_EQ(ReadU16LE(McsGetSlotHeader(0, 2) + 56), 2);
  McsAnswerSlot(2);
  McsUpdate();
  EXPECT_EQ(McsGetStatus(), MCS_STATUS_CHOOSE_SLOT);
  McsAnswerSlot(4);  // its header is fine, its data is not
  McsUpdate();
  McsAnswerYesNo(0);
  McsUpdate();
  EXPECT_EQ(Advance().back(), MCS_STATUS_SLOT_DAMAGED);
  EXPECT_TRUE(McsIsSlotBroken(0, 4));
  // After the failure the job returns to the choice of port instead of ending; -2 is the answer
  // that leaves it.
  McsAnswerContinue();
  McsUpdate();
  EXPECT_EQ(McsGetStatus(), MCS_STATUS_CHOOSE_PORT);
  McsAnswerPort(-2);
  McsUpdate();
  EXPECT_EQ(McsGetStatus(), 0u);
}

TEST_F(McsTest, AFailedWriteIsASaveError) {
  formats::SaveImageWriter writer;
  install_.WriteFile("save0.sav", writer.Build());
  Boot();
  // Set up only after the starting image is on disk, since the limit would stop that write too. It
  // holds to the end of the test.
  const test::FileSizeLimit fullDisk;  // the save image cannot be written
  ASSERT_EQ(McsStartSave(0, work_.data()), 1);
  McsAnswerPort(0);
  McsUpdate();
  Advance();
  McsAnswerSlot(0);
  McsUpdate();
  McsAnswerYesNo(0);
  McsUpdate();
  EXPECT_EQ(Advance(), (std::vector<uint32_t>{MCS_STATUS_SAVING, MCS_STATUS_SAVE_FAILED}));
  EXPECT_EQ(McsGetErrorDetail(), 1);
  // The refused save must leave the old image byte for byte as it was.
  EXPECT_EQ(install_.ReadFile("save0.sav"), writer.Build());
  McsAnswerContinue();
  McsUpdate();
  McsAnswerPort(-2);
  McsUpdate();
  ASSERT_EQ(McsGetStatus(), 0u);

  // The disk still refuses files: the card is read as the file holds it, header intact.
  std::fill(work_.begin(), work_.end(), 0);
  ASSERT_EQ(McsStartLoad(0, work_.data()), 1);
  McsAnswerPort(0);
  McsUpdate();
  EXPECT_EQ(Advance(), (std::vector<uint32_t>{MCS_STATUS_CHECKING, MCS_STATUS_READING_SLOT_HEADERS,
                                              MCS_STATUS_CHOOSE_SLOT}));
  // Slot 0 was the target of the refused save; it would read as used if the card still held the
  // new bytes in memory.
  EXPECT_FALSE(McsIsSlotUsed(0, 0));
}

// A creation the disk refused leaves nothing behind; the next one, with room on the disk again,
// writes the slot file whole from its start, so the save it makes is found at the next start.
TEST_F(McsTest, ASaveCreatedAfterAFailedCreationIsWholeFromItsStart) {
  Boot();
  {
    const test::FileSizeLimit fullDisk;
    ASSERT_EQ(McsStartSave(0, work_.data()), 1);
    McsAnswerPort(0);
    McsUpdate();
    Advance();
    ASSERT_EQ(McsGetStatus(), MCS_STATUS_ASK_CREATE);
    McsAnswerYesNo(0);
    McsUpdate();
    McsAnswerSlot(9);
    McsUpdate();
    McsAnswerYesNo(0);
    McsUpdate();
    EXPECT_EQ(Advance().back(), MCS_STATUS_CREATE_FAILED);
    McsAnswerContinue();
    McsUpdate();
    McsAnswerPort(-2);
    McsUpdate();
    ASSERT_EQ(McsGetStatus(), 0u);
  }
  EXPECT_EQ(WinCardGetDir("/BASLUS-40517GRM3SE/*", nullptr, 0), -1);  // nothing was kept

  std::fill(work_.begin(), work_.end(), 0);
  SaveFresh(2, 0x6D);
  const std::vector<uint8_t> image = install_.ReadFile("save0.sav");
  ASSERT_EQ(image.size(), MC_IMAGE_SIZE);
  EXPECT_EQ(ReadU16LE(&image[308]), 1);  // the header's written flag at its place
  EXPECT_TRUE(McsIsBlockValid(image.data(), 308));
  // Empty slots must be sealed as well: a block of plain zeros fails the check. The last data
  // block ends at 912 + 1804 * 10 = 18952, the end of the slot file.
  for (int slot = 0; slot < 10; ++slot) {
    EXPECT_TRUE(McsIsBlockValid(&image[312 + 60 * slot], 56)) << "slot header " << slot;
    EXPECT_TRUE(McsIsBlockValid(&image[912 + 1804 * slot], 1800)) << "slot data " << slot;
  }
  EXPECT_EQ(ReadU16LE(&image[312 + 60 * 2 + 56]), 1);

  Boot();
  std::fill(work_.begin(), work_.end(), 0);
  ASSERT_EQ(McsStartCheck(0, work_.data()), 1);
  EXPECT_EQ(Advance().back(), MCS_STATUS_HEADER_VALID);
}

TEST_F(McsTest, RandomImagesRunEveryJobToItsEnd) {
  // The fixed seed gives the same images and answers on each run.
  std::mt19937 random(7);
  for (int round = 0; round < 8; ++round) {
    std::vector<uint8_t> bytes(MC_IMAGE_SIZE);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    if (round % 2 == 0) {
      formats::SaveImageWriter writer;  // a valid slot file with random slot contents on top
      writer.SetSlot(round, {1}, {});
      bytes = writer.Build();
      // The 20000-byte range covers the whole slot file of 18952 bytes and a little beyond it. Odd
      // rounds keep an image that is random throughout.
      for (int i = 0; i < 2000; ++i) bytes[random() % 20000] = static_cast<uint8_t>(random());
    }
    install_.WriteFile("save0.sav", bytes);
    Boot();
    GiveIcons();
    for (int job = 0; job < 3; ++job) {
      std::fill(work_.begin(), work_.end(), 0);
      const int started = job == 0 ? McsStartCheck(0, work_.data())
                          : job == 1 ? McsStartLoad(0, work_.data())
                                     : McsStartSave(0, work_.data());
      ASSERT_EQ(started, 1);
      int ports = 0;
      // The frame limit turns a job that never ends into a failed expectation instead of a hang.
      for (int frame = 0; frame < 400 && McsGetStatus() != 0; ++frame) {
        const uint32_t status = McsGetStatus();
        // Failed loads and saves return to the port question, so the first three answers pick port
        // 0 and later ones leave the job. Without that a damaged card could keep it going round.
        if (status & MCS_ASK_PORT) McsAnswerPort(ports++ < 3 ? 0 : -2);
        // One draw in eleven cancels with -2; otherwise a second draw picks a slot from 0 to 9.
        if (status & MCS_ASK_SLOT) McsAnswerSlot(static_cast<int>(random() % 11) - 1 < 0 ? -2 : static_cast<int>(random() % 10));
        if (status & MCS_ASK_YES_NO) McsAnswerYesNo(0);
        if (status & MCS_ASK_CONTINUE) McsAnswerContinue();
        McsUpdate();
      }
      EXPECT_EQ(McsGetStatus(), 0u) << "round " << round << " job " << job;
    }
  }
}

}  // namespace
