#include "win32/WinMemCard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "low/LittleEndian.h"
#include "tests/support/FileSizeLimit.h"
#include "formats/SaveImageWriter.h"
#include "rigs/TempInstall.h"
#include "win32/WinDebugLog.h"
#include "win32/WinKeyboard.h"
#include "win32/WinSettings.h"

namespace {

const std::string kFolder = MC_SAVE_FOLDER;

int LastResult() {
  int command = 0;
  int result = 12345;
  EXPECT_EQ(McSync(0, &command, &result), 1);
  return result;
}

ino_t InodeOf(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// The temporary files of saves left in the folder (a save writes "save0.sav" through one).
int TemporariesLeft(const std::string& folder) {
  int left = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name.rfind("save0.sav.tmp", 0) == 0) ++left;
  }
  return left;
}

std::vector<uint8_t> ImageWithKeys(uint32_t firstKey) {
  std::vector<uint8_t> image(MC_IMAGE_SIZE, 0);
  for (int i = 0; i < KEY_BINDING_SLOTS; ++i) {
    WriteU32LE(&image[MC_SETTINGS + 4 * i], firstKey + i);
  }
  WriteU32LE(&image[MC_DISPLAY_WIDTH], 640);  // the display settings now in use
  WriteU32LE(&image[MC_DISPLAY_HEIGHT], 480);
  WriteU32LE(&image[MC_DISPLAY_WINDOWED], 1);
  image[MC_PRESENCE + 1] = 1;
  image[MC_FILE_OFFSETS[1] + 5] = 0x5A;
  return image;
}

class WinMemCardTest : public ::testing::Test {
 protected:
  // Writes one byte into "/icon.sys" and closes it: a save.
  static void SaveOneByte(char byte = 'x') {
    McOpen(0, 0, (kFolder + "/icon.sys").c_str(), MC_OPEN_WRITE);
    McWrite(0, &byte, 1);
    McClose(0);
  }

  void SetUp() override {
    const uint32_t zero[KEY_BINDING_SLOTS] = {};
    std::copy_n(zero, KEY_BINDING_SLOTS, WinKeyBindings());
    WinSetDisplaySettings(640, 480, true);  // 640 by 480 windowed
  }
  void TearDown() override {
    WinMemCardReset();
    WinSettingsResetForTest();
    WinKeySetDefaultBindings();  // the tests replace the table; later tests expect the defaults
  }

  rigs::TempInstall install_;
};

TEST_F(WinMemCardTest, FirstRunHasNoFilesButFreeSpace) {
  McInit();
  McDirEntry table[MC_FILE_COUNT];
  McGetDir(0, 0, (kFolder + "/*").c_str(), 0, MC_FILE_COUNT, table);
  EXPECT_EQ(LastResult(), -4);
  EXPECT_EQ(WinCardGetDir((kFolder + "/*").c_str(), table, MC_FILE_COUNT), -1);
  int type = 0, free = 0, format = 0;
  McGetInfo(0, 0, &type, &free, &format);
  EXPECT_EQ(type, 2);
  EXPECT_EQ(free, 0x10000);
  EXPECT_EQ(format, 1);
  EXPECT_EQ(McSync(0, nullptr, nullptr), -1);
  EXPECT_FALSE(install_.Exists("save0.sav"));
}

TEST_F(WinMemCardTest, WritingAFileStoresTheImageAtItsOffsets) {
  McInit();
  uint32_t keys[KEY_BINDING_SLOTS];
  for (int i = 0; i < KEY_BINDING_SLOTS; ++i) keys[i] = 0x41 + i;
  std::copy_n(keys, KEY_BINDING_SLOTS, WinKeyBindings());
  McOpen(0, 0, (kFolder + kFolder).c_str(), MC_OPEN_CREATE | MC_OPEN_WRITE);
  EXPECT_EQ(LastResult(), 1);
  McLseek(0, 312, 0);
  const uint8_t data[4] = {1, 2, 3, 4};
  McWrite(0, data, 4);
  EXPECT_EQ(LastResult(), 4);
  McClose(0);
  EXPECT_EQ(LastResult(), 0);

  const std::vector<uint8_t> file = install_.ReadFile("save0.sav");
  ASSERT_EQ(file.size(), MC_IMAGE_SIZE);
  EXPECT_EQ(file[312], 1);
  EXPECT_EQ(file[315], 4);
  EXPECT_EQ(ReadU32LE(&file[366440]), 0x41u);
  EXPECT_EQ(ReadU32LE(&file[366440 + 76]), 0x41u + 19);
  EXPECT_EQ(file[366440 + 80], 0);
  EXPECT_EQ(ReadI32LE(&file[366952]), 640);
  EXPECT_EQ(ReadI32LE(&file[366956]), 480);
  EXPECT_EQ(ReadI32LE(&file[366960]), 1);
  EXPECT_EQ(file[366432], 1);  // only file 0 is present
  EXPECT_EQ(file[366433], 0);
  EXPECT_GE(ReadU16LE(&file[366352]), 2024);  // its modification year, UTC
  const uint16_t month = ReadU16LE(&file[366352 + 2]);
  EXPECT_TRUE(month >= 1 && month <= 12);
  EXPECT_EQ(ReadU16LE(&file[366272]), 0);     // creation times are never written

  McDirEntry table[MC_FILE_COUNT];
  std::memset(table, 0xCC, sizeof table);
  McGetDir(0, 0, (kFolder + "/*").c_str(), 0, MC_FILE_COUNT, table);
  ASSERT_EQ(LastResult(), 1);
  EXPECT_STREQ(table[0].name, "BASLUS-40517GRM3SE");
  EXPECT_EQ(table[0].fileSize, 18952u);
  EXPECT_EQ(table[0].attributes, 3);
  EXPECT_EQ(table[0].modified.year, ReadU16LE(&file[366352]));
  EXPECT_EQ(table[0].modified.month, month);
  EXPECT_EQ(table[0].created.year, 0);
  EXPECT_EQ(table[0].created.reserved, 0xCC);  // bytes the listing does not fill stay as they were
  McGetDir(0, 0, "/OTHER/*", 0, MC_FILE_COUNT, table);
  EXPECT_EQ(LastResult(), -4);
}

TEST_F(WinMemCardTest, OlderCardFileCountsAllFilesPresent) {
  install_.WriteFile("00@00.MC", ImageWithKeys(0x100));
  McInit();
  McDirEntry table[MC_FILE_COUNT];
  EXPECT_EQ(WinCardGetDir((kFolder + "/*").c_str(), table, MC_FILE_COUNT), 5);
  EXPECT_STREQ(table[4].name, "icon.sys");
  const uint32_t* keys = WinKeyBindings();
  EXPECT_EQ(keys[0], 0u);  // the older file does not carry the key table
  // Only two entries fit: the listing stops there.
  McDirEntry two[3];
  std::memset(two, 0xAB, sizeof two);
  EXPECT_EQ(WinCardGetDir((kFolder + "/*").c_str(), two, 2), 2);
  EXPECT_EQ(two[2].attributes, 0xABAB);
  McClose(0);  // a close without writes saves nothing
  EXPECT_FALSE(install_.Exists("save0.sav"));
  SaveOneByte();  // the first save creates save0.sav
  EXPECT_EQ(install_.ReadFile("save0.sav").size(), MC_IMAGE_SIZE);
  EXPECT_FALSE(install_.Exists("save0.sav.old"));
}

TEST_F(WinMemCardTest, AFullSaveFileRestoresTheKeyTable) {
  install_.WriteFile("SAVE0.SAV", ImageWithKeys(0x30));
  McInit();
  const uint32_t* keys = WinKeyBindings();
  EXPECT_EQ(keys[0], 0x30u);
  EXPECT_EQ(keys[19], 0x30u + 19);
  const ino_t before = InodeOf(install_.Path() + "SAVE0.SAV");
  // Reading and closing changes nothing: the file is left alone.
  McOpen(0, 0, (kFolder + "/icon00.ico").c_str(), MC_OPEN_READ);
  uint8_t byte = 0;
  McLseek(0, 5, 0);
  McRead(0, &byte, 1);
  EXPECT_EQ(byte, 0x5A);
  McClose(0);
  EXPECT_EQ(InodeOf(install_.Path() + "SAVE0.SAV"), before);
  // A write replaces it (under its own spelling), complete and through a new file.
  McWrite(0, &byte, 1);
  McClose(0);
  EXPECT_EQ(LastResult(), 0);
  EXPECT_NE(InodeOf(install_.Path() + "SAVE0.SAV"), before);
  EXPECT_FALSE(install_.Exists("save0.sav"));
  EXPECT_EQ(TemporariesLeft(install_.Path()), 0);
}

TEST_F(WinMemCardTest, TheStartUpTakesTheDisplaySettingsFromTheImage) {
  std::vector<uint8_t> image = ImageWithKeys(0x30);
  WriteU32LE(&image[MC_DISPLAY_WIDTH], 800);
  WriteU32LE(&image[MC_DISPLAY_HEIGHT], 600);
  WriteU32LE(&image[MC_DISPLAY_WINDOWED], 0);
  install_.WriteFile("save0.sav", image);
  WinInitDisplaySettings();
  int32_t width = 0, height = 0, windowed = -1;
  WinGetDisplaySettings(&width, &height, &windowed);
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);
  EXPECT_EQ(windowed, 0);

  WinMemCardReset();
  std::remove((install_.Path() + "save0.sav").c_str());
  WinInitDisplaySettings();  // no save: the defaults
  WinGetDisplaySettings(&width, &height, &windowed);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  EXPECT_EQ(windowed, 1);
}

TEST_F(WinMemCardTest, AShortOrForeignSaveFileIsKeptAside) {
  install_.WriteFile("save0.sav", ImageWithKeys(0x30) = std::vector<uint8_t>(1000, 7));
  McInit();
  EXPECT_EQ(WinSaveImageData()[999], 7);  // a short file still loads
  EXPECT_EQ(WinSaveImageData()[1000], 0);
  const uint32_t* keys = WinKeyBindings();
  EXPECT_EQ(keys[0], 0u);
  {
    // A save the disk refuses leaves the file where it was.
    const test::FileSizeLimit fullDisk;
    SaveOneByte();
    EXPECT_EQ(LastResult(), MC_RESULT_WRITE_FAILED);
    EXPECT_EQ(install_.ReadFile("save0.sav"), std::vector<uint8_t>(1000, 7));
    EXPECT_FALSE(install_.Exists("save0.sav.old"));
  }
  SaveOneByte();
  EXPECT_EQ(LastResult(), 0);
  EXPECT_EQ(install_.ReadFile("save0.sav.old"), std::vector<uint8_t>(1000, 7));
  EXPECT_EQ(install_.ReadFile("save0.sav").size(), MC_IMAGE_SIZE);

  // A folder in the save file's place is moved aside too, with what it holds.
  WinMemCardReset();
  std::remove((install_.Path() + "save0.sav").c_str());
  install_.WriteText("save0.sav/notes.txt", "mine");
  EXPECT_FALSE(WinSaveImageReadWrite(true));
  SaveOneByte();
  EXPECT_EQ(LastResult(), 0);
  EXPECT_TRUE(install_.Exists("save0.sav.old1/notes.txt"));
  EXPECT_EQ(install_.ReadFile("save0.sav").size(), MC_IMAGE_SIZE);
}

TEST_F(WinMemCardTest, AFailedOrInterruptedSaveKeepsThePreviousFile) {
  const std::vector<uint8_t> previous = ImageWithKeys(0x30);
  install_.WriteFile("save0.sav", previous);
  // What a process killed in the middle of a save leaves behind: a truncated temporary file.
  install_.WriteFile("save0.sav.tmpK2x9Qa", std::vector<uint8_t>(previous.begin(), previous.begin() + 5000));
  McInit();
  EXPECT_EQ(WinSaveImageData()[MC_FILE_OFFSETS[1] + 5], 0x5A);
  EXPECT_EQ(install_.ReadFile("save0.sav"), previous);

  // A save that cannot be written reaches the caller as a card error, and what it wrote leaves
  // the image too: the card is what the file holds.
  std::optional<test::FileSizeLimit> fullDisk(std::in_place);
  SaveOneByte('x');
  EXPECT_EQ(LastResult(), MC_RESULT_WRITE_FAILED);
  EXPECT_EQ(install_.ReadFile("save0.sav"), previous);
  EXPECT_EQ(WinSaveImageData()[MC_FILE_OFFSETS[4]], previous[MC_FILE_OFFSETS[4]]);
  EXPECT_EQ(WinSaveImageData()[MC_PRESENCE + 4], 0);
  EXPECT_EQ(TemporariesLeft(install_.Path()), 1) << "only the killed save's";

  // While the disk still refuses, reads work and their closes write nothing; once it takes
  // files again, the failed save's byte never reaches it.
  uint8_t byte = 0;
  McOpen(0, 0, (kFolder + "/icon00.ico").c_str(), MC_OPEN_READ);
  McLseek(0, 5, 0);
  McRead(0, &byte, 1);
  EXPECT_EQ(byte, 0x5A);
  McClose(0);
  EXPECT_EQ(LastResult(), 0);
  fullDisk.reset();
  McOpen(0, 0, (kFolder + "/icon.sys").c_str(), MC_OPEN_READ);
  McClose(0);
  EXPECT_EQ(LastResult(), 0);
  EXPECT_EQ(install_.ReadFile("save0.sav"), previous);
}

TEST_F(WinMemCardTest, AnImageSizedFileWithoutAValidSaveIsKeptAsideBeforeTheFirstSave) {
  formats::SaveImageWriter writer;
  writer.SetSlot(2, {1, 2, 3}, {4, 5, 6});
  const std::vector<uint8_t> valid = writer.Build();
  std::vector<uint8_t> badSlot = valid;
  badSlot[312 + 60 * 2 + 10] ^= 0xFF;  // slot 2's header no longer passes its checksum
  std::vector<uint8_t> badData = valid;
  badData[912 + 1804 * 7 + 3] ^= 0x01;
  std::vector<uint8_t> noSlotFile = valid;
  noSlotFile[MC_PRESENCE] = 0;
  std::vector<uint8_t> random(MC_IMAGE_SIZE);
  std::mt19937 generator(5);
  for (uint8_t& b : random) b = static_cast<uint8_t>(generator());
  const struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool keptAside;
  } cases[] = {
      {"a valid save", valid, false},
      {"all zero: no card formatted", std::vector<uint8_t>(MC_IMAGE_SIZE, 0), true},
      {"a slot header failing its checksum", badSlot, true},
      {"slot data failing its checksum", badData, true},
      {"no slot file", noSlotFile, true},
      {"random bytes", random, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(install_.Path() + "save0.sav.old");
    install_.WriteFile("save0.sav", c.bytes);
    McInit();
    SaveOneByte();
    EXPECT_EQ(LastResult(), 0);
    EXPECT_EQ(install_.Exists("save0.sav.old"), c.keptAside);
    if (c.keptAside) {
      EXPECT_EQ(install_.ReadFile("save0.sav.old"), c.bytes);
    }
    EXPECT_EQ(install_.ReadFile("save0.sav")[MC_FILE_OFFSETS[4]], 'x');
    // What the program wrote itself is replaced in place from then on.
    SaveOneByte('y');
    EXPECT_FALSE(install_.Exists("save0.sav.old1"));
    WinMemCardReset();
  }
}

TEST_F(WinMemCardTest, AnExistingSaveThatCannotBeReadIsReportedAndNeverReplaced) {
  const struct Case {
    const char* name;
    const char* linkTo;  // save0.sav is a symbolic link to this
  } cases[] = {{"a link to itself: too many levels", "save0.sav"},
               {"an input and output error", "/proc/self/mem"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WinDebugLogClear();
    std::filesystem::remove(install_.Path() + "save0.sav");
    ASSERT_EQ(::symlink(c.linkTo, (install_.Path() + "save0.sav").c_str()), 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(WinSaveImageReadWrite(true));
    McInit();  // reported once
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find("save0.sav"), std::string::npos) << errors;
    EXPECT_NE(WinDebugLogText().find("save0.sav"), std::string::npos);
    McDirEntry table[MC_FILE_COUNT];
    EXPECT_EQ(WinCardGetDir((kFolder + "/*").c_str(), table, MC_FILE_COUNT), -1) << "an empty card";

    SaveOneByte();
    EXPECT_EQ(LastResult(), MC_RESULT_WRITE_FAILED);
    EXPECT_EQ(WinSaveImageData()[MC_PRESENCE + 4], 0);
    EXPECT_EQ(std::filesystem::read_symlink(install_.Path() + "save0.sav"), c.linkTo);
    EXPECT_EQ(TemporariesLeft(install_.Path()), 0);
    EXPECT_FALSE(install_.Exists("save0.sav.old"));
    WinMemCardReset();
  }
  WinDebugLogClear();
}

TEST_F(WinMemCardTest, SelectSeekAndAccessStayInsideTheFile) {
  McInit();
  McOpen(0, 0, (kFolder + "/icon.sys").c_str(), MC_OPEN_READ);
  McLseek(0, 0, 2);
  EXPECT_EQ(LastResult(), 964);
  McLseek(0, -4, 1);
  EXPECT_EQ(LastResult(), 960);
  McLseek(0, 1, 7);  // an unknown whence keeps the position
  EXPECT_EQ(LastResult(), 960);
  uint8_t buffer[200] = {};
  McWrite(0, buffer, 200);
  EXPECT_EQ(LastResult(), 64);  // the rest of the file's 1024-byte area
  McLseek(0, 5000, 0);
  McRead(0, buffer, 10);
  EXPECT_EQ(LastResult(), 0);
  McLseek(0, -1, 0);
  McRead(0, buffer, 10);
  EXPECT_EQ(LastResult(), 0);

  McOpen(0, 0, "/BASLUS-40517GRM3SE/nothing", MC_OPEN_READ);
  McRead(0, buffer, 10);
  EXPECT_EQ(LastResult(), 0);
  McLseek(0, 10, 0);
  EXPECT_EQ(LastResult(), 0);

  // Reads do not move the position: two reads give the same bytes.
  McOpen(0, 0, (kFolder + "/icon00.ico").c_str(), MC_OPEN_WRITE);
  McLseek(0, 100, 0);
  const uint8_t pattern[4] = {9, 8, 7, 6};
  McWrite(0, pattern, 4);
  uint8_t first[4] = {}, second[4] = {};
  McRead(0, first, 4);
  McRead(0, second, 4);
  EXPECT_EQ(std::memcmp(first, pattern, 4), 0);
  EXPECT_EQ(std::memcmp(second, pattern, 4), 0);
}

TEST_F(WinMemCardTest, RandomSaveFilesLoadWithoutHarm) {
  std::mt19937 random(99);
  for (int i = 0; i < 12; ++i) {
    std::vector<uint8_t> bytes(i % 3 == 0 ? MC_IMAGE_SIZE : random() % 400000);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    install_.WriteFile("save0.sav", bytes);
    McInit();
    McDirEntry table[MC_FILE_COUNT];
    const int count = WinCardGetDir((kFolder + "/*").c_str(), table, MC_FILE_COUNT);
    EXPECT_LE(count, MC_FILE_COUNT);
    uint8_t buffer[64];
    for (int file = 0; file < MC_FILE_COUNT; ++file) {
      McOpen(0, 0, (kFolder + (file == 0 ? kFolder : std::string("/icon.sys"))).c_str(), MC_OPEN_READ);
      McLseek(0, static_cast<int>(random()), 0);
      McRead(0, buffer, sizeof buffer);
      EXPECT_LE(LastResult(), 64);
    }
  }
}

}  // namespace
