/*
 * Drives a registry-like settings store kept in a text file, where keys are section headers in
 * brackets and values are lines of name=type:data. The fixture points GRM3SE_REGISTRY at a file in
 * a temporary folder; tests fill or damage that file directly and then work through the key
 * functions. A key is opened for reading or writing, used and closed, and the file is read back as
 * text where its exact bytes matter. Names match without regard to case, and a write must leave
 * the lines of others as they were.
 */
#include "host/Settings.h"

#include "tests/support/ProcessLimits.h"
#include "rigs/TempDir.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace {

constexpr const char* kKey = "SOFTWARE\\MERIDO\\Gravemourn 3 Special Edition";

class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = dir_.File("registry.ini");
    // The variable names the store file. The file itself is not created here, as some tests need
    // it to be missing.
    setenv("GRM3SE_REGISTRY", file_.c_str(), 1);
  }
  void TearDown() override { unsetenv("GRM3SE_REGISTRY"); }
  rigs::TempDir dir_;
  std::string file_;
};

TEST_F(Settings, ReadOnlyOpenOfAMissingFileOrKeyFails) {
  EXPECT_EQ(host::OpenSettingsKey(kKey, false), nullptr);
  dir_.Write("registry.ini", "[Other]\nA=dword:1\n");
  EXPECT_EQ(host::OpenSettingsKey(kKey, false), nullptr);
}

TEST_F(Settings, WrittenValuesReadBackTypedAndWithoutRegardToCase) {
  host::SettingsKey* writer = host::OpenSettingsKey(kKey, true);
  ASSERT_NE(writer, nullptr);
  EXPECT_TRUE(host::WriteSettingsInt32(writer, "Language", 2));
  // The largest 32-bit value shows that no sign or narrower range gets in the way.
  EXPECT_TRUE(host::WriteSettingsInt32(writer, "PatchVersion", 0xFFFFFFFFu));
  // The backslash and the line break must survive a format that holds one value per line, so they
  // have to be escaped on writing and restored on reading.
  EXPECT_TRUE(host::WriteSettingsString(writer, "mov", "C:\\media\nline two"));
  EXPECT_TRUE(host::WriteSettingsInt32(writer, "language", 3));  // replaces, case aside
  host::CloseSettingsKey(writer);

  host::SettingsKey* key = host::OpenSettingsKey("software\\merido\\GRAVEMOURN 3 special edition", false);
  ASSERT_NE(key, nullptr);
  uint32_t value = 0;
  EXPECT_TRUE(host::ReadSettingsInt32(key, "LANGUAGE", &value));
  EXPECT_EQ(value, 3u);
  EXPECT_TRUE(host::ReadSettingsInt32(key, "PatchVersion", &value));
  EXPECT_EQ(value, 0xFFFFFFFFu);
  char text[64];
  EXPECT_TRUE(host::ReadSettingsString(key, "MOV", text, sizeof text));
  EXPECT_STREQ(text, "C:\\media\nline two");

  // Wrong type, missing, or too long for the buffer: nothing is written to the output.
  value = 77;
  EXPECT_FALSE(host::ReadSettingsInt32(key, "mov", &value));
  EXPECT_FALSE(host::ReadSettingsInt32(key, "CdKeyVersion", &value));
  EXPECT_EQ(value, 77u);
  // The stored text is longer than these five bytes. A failed read leaves the old content whole,
  // with no cut copy.
  char small[5] = "keep";
  EXPECT_FALSE(host::ReadSettingsString(key, "mov", small, sizeof small));
  EXPECT_FALSE(host::ReadSettingsString(key, "Language", small, sizeof small));
  EXPECT_STREQ(small, "keep");
  // A read-only key refuses writes.
  EXPECT_FALSE(host::WriteSettingsInt32(key, "Language", 5));
  host::CloseSettingsKey(key);
}

TEST_F(Settings, WritesKeepOtherKeysAndLeaveNoTemporaryFiles) {
  dir_.Write("registry.ini", "[Other]\nA=dword:0000000a\n");
  host::SettingsKey* writer = host::OpenSettingsKey(kKey, true);
  ASSERT_NE(writer, nullptr);
  EXPECT_TRUE(host::WriteSettingsString(writer, "mov", "/srv/media"));
  host::CloseSettingsKey(writer);
  const std::string text = dir_.Read("registry.ini");
  EXPECT_NE(text.find("[Other]\nA=dword:0000000a\n"), std::string::npos) << text;
  EXPECT_NE(text.find("mov=string:/srv/media\n"), std::string::npos) << text;
  int entries = 0;
  DIR* folder = opendir(dir_.path().c_str());
  while (dirent* e = readdir(folder)) {
    // Names starting with a dot are not counted, which leaves out the folder's entries for itself
    // and its parent; the sum is 1 when only registry.ini remains.
    entries += e->d_name[0] != '.';
  }
  closedir(folder);
  EXPECT_EQ(entries, 1);
}

TEST_F(Settings, DamagedLinesReadAsMissingValues) {
  // 12x4 is not hexadecimal, and nine digits are one more than 32 bits can fill. A value before
  // the first section belongs to no key.
  const struct Case {
    const char* name;
    std::string content;
  } cases[] = {
      {"bad hex", std::string("[") + kKey + "]\nLanguage=dword:12x4\n"},
      {"too many digits", std::string("[") + kKey + "]\nLanguage=dword:123456789\n"},
      {"no type", std::string("[") + kKey + "]\nLanguage=7\n"},
      {"unclosed section", std::string("[") + kKey + "\nLanguage=dword:7\n"},
      {"value before any section", "Language=dword:7\n[" + std::string(kKey) + "]\n"},
      {"bad escape", std::string("[") + kKey + "]\nLanguage=string:a\\q\n"},
      {"binary garbage", std::string("[") + kKey + "]\n\x01\xff\x00Language=dword:7\n\xfe\xfe"},
  };
  for (const Case& c : cases) {
    dir_.Write("registry.ini", c.content);
    host::SettingsKey* key = host::OpenSettingsKey(kKey, false);
    uint32_t value = 99;
    // A damaged file may fail to open or may open without the value; both are accepted as long as
    // the output keeps its 99.
    if (key != nullptr) {
      EXPECT_FALSE(host::ReadSettingsInt32(key, "Language", &value)) << c.name;
      host::CloseSettingsKey(key);
    }
    EXPECT_EQ(value, 99u) << c.name;
  }
}

TEST_F(Settings, KeyPathsThatCannotBeWrittenBackAreRefused) {
  // A closing bracket would end the section header early, and a line break would split it over two
  // lines.
  EXPECT_EQ(host::OpenSettingsKey("a]b", true), nullptr);
  EXPECT_EQ(host::OpenSettingsKey("a\nb", true), nullptr);
  EXPECT_EQ(host::OpenSettingsKey("", true), nullptr);
  host::SettingsKey* key = host::OpenSettingsKey(kKey, true);
  // An equals sign parts a name from its value, so the line a=b=dword:00000001 could not be split
  // back into the name a=b.
  EXPECT_FALSE(host::WriteSettingsInt32(key, "a=b", 1));
  host::CloseSettingsKey(key);
}

TEST_F(Settings, StoreLocationFollowsTheEnvironment) {
  char path[512];
  // GRM3SE_REGISTRY gives the whole file path, XDG_CONFIG_HOME a base folder, and HOME a base
  // folder with .config below it. Removing a variable lets the next source take over.
  ASSERT_GT(host::SettingsStorePath(path, sizeof path), 0u);
  EXPECT_EQ(std::string(path), file_);
  unsetenv("GRM3SE_REGISTRY");
  setenv("XDG_CONFIG_HOME", "/cfg", 1);
  ASSERT_GT(host::SettingsStorePath(path, sizeof path), 0u);
  EXPECT_STREQ(path, "/cfg/grm3se/registry.ini");
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", "/home/player", 1);
  ASSERT_GT(host::SettingsStorePath(path, sizeof path), 0u);
  EXPECT_STREQ(path, "/home/player/.config/grm3se/registry.ini");
}

TEST_F(Settings, AWriterCreatesTheMissingFolders) {
  const std::string nested = dir_.File("a/b/registry.ini");
  setenv("GRM3SE_REGISTRY", nested.c_str(), 1);
  host::SettingsKey* key = host::OpenSettingsKey(kKey, true);
  ASSERT_NE(key, nullptr);
  EXPECT_TRUE(host::WriteSettingsInt32(key, "CdKeyVersion", 4));
  host::CloseSettingsKey(key);
  EXPECT_NE(dir_.Read("a/b/registry.ini").find("CdKeyVersion=dword:00000004"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(Settings, KeysExistThroughThemselvesOrAKeyBelowWithoutBeingCreated) {
  EXPECT_FALSE(host::SettingsKeyExists(kKey));  // no file
  // Only a key below kKey is in the file, with no section for kKey itself. The parent must still
  // count as existing and open for reading.
  dir_.Write("registry.ini", std::string("[") + kKey + "\\1.00.000]\nInstallPath=string:/opt/game\n");
  const std::string before = dir_.Read("registry.ini");
  EXPECT_TRUE(host::SettingsKeyExists(kKey));
  EXPECT_TRUE(host::SettingsKeyExists("software\\merido\\GRAVEMOURN 3 special edition\\1.00.000"));
  EXPECT_FALSE(host::SettingsKeyExists("SOFTWARE\\MERIDO\\Gravemourn"));  // a prefix of a name is no key
  EXPECT_FALSE(host::SettingsKeyExists("SOFTWARE\\Other"));
  host::SettingsKey* parent = host::OpenSettingsKey(kKey, false);
  EXPECT_NE(parent, nullptr);
  host::CloseSettingsKey(parent);
  EXPECT_EQ(dir_.Read("registry.ini"), before);
}

TEST_F(Settings, ValuesOfOtherTypesReportTheirTypeAndSurviveRewrites) {
  dir_.Write("registry.ini", std::string("[") + kKey + "]\n"
                                 "InstallPath=expand:%ProgramFiles%\\Game\n"
                                 "Blob=hex:01,02\n"
                                 "Language=dword:00000002\n"
                                 "mov=string:/srv\n");
  host::SettingsKey* key = host::OpenSettingsKey(kKey, true);
  ASSERT_NE(key, nullptr);
  const struct Case {
    const char* name;
    const char* type;
  } cases[] = {{"InstallPath", "expand"}, {"blob", "hex"}, {"Language", "dword"}, {"mov", "string"}, {"none", nullptr}};
  for (const Case& c : cases) {
    char type[16] = "";
    EXPECT_EQ(host::ReadSettingsValueType(key, c.name, type, sizeof type), c.type != nullptr) << c.name;
    if (c.type) {
      EXPECT_STREQ(type, c.type) << c.name;
    }
  }
  char text[64];
  // An expand value is not taken for a string, although it holds text. The caller can tell the two
  // apart by the type read above.
  EXPECT_FALSE(host::ReadSettingsString(key, "InstallPath", text, sizeof text));
  // Writing another value rewrites the file, which must carry the expand and hex lines along
  // unchanged.
  EXPECT_TRUE(host::WriteSettingsInt32(key, "PatchVersion", 3));
  EXPECT_NE(dir_.Read("registry.ini").find("InstallPath=expand:%ProgramFiles%\\Game\nBlob=hex:01,02\n"),
            std::string::npos);
  // A string written over one of them takes its place.
  EXPECT_TRUE(host::WriteSettingsString(key, "InstallPath", "/opt/game"));
  EXPECT_TRUE(host::ReadSettingsString(key, "InstallPath", text, sizeof text));
  EXPECT_STREQ(text, "/opt/game");
  host::CloseSettingsKey(key);
}

TEST_F(Settings, AWriteChangesOnlyItsOwnLineAndKeepsTheFileMode) {
  // The text mixes line endings and holds comments, unreadable lines and a last line without a
  // line break, so that a change outside the written lines would show.
  const std::string before = std::string(
                                 "# written by hand\n"
                                 "[") +
                             kKey +
                             "]\n"
                             "; the language chosen at installation\n"
                             "Language=dword:00000002\n"
                             "PatchVersion=dword:00000001\r\n"
                             "a line of no meaning here\n"
                             "Broken=dword:xyz\n"
                             "\n"
                             "[Other]\n"
                             "A=dword:0000000a";
  dir_.Write("registry.ini", before);
  chmod(file_.c_str(), 0600);
  host::SettingsKey* key = host::OpenSettingsKey(kKey, true);
  ASSERT_NE(key, nullptr);
  // The line takes the caller's spelling of the name but keeps its own carriage return.
  EXPECT_TRUE(host::WriteSettingsInt32(key, "patchversion", 3));  // its line, in place
  // PatchVersion is the last readable value, so the new line goes after it and before the two
  // lines that make no sense, and it copies that line's carriage return.
  EXPECT_TRUE(host::WriteSettingsInt32(key, "CdKeyVersion", 0));  // after the section's last value
  host::CloseSettingsKey(key);
  host::SettingsKey* other = host::OpenSettingsKey("SOFTWARE\\New", true);
  // The file ends without a line break, so one is added before the blank line and the new section
  // header.
  EXPECT_TRUE(host::WriteSettingsString(other, "mov", "/srv"));  // a section at the end
  host::CloseSettingsKey(other);
  const std::string after = std::string(
                                "# written by hand\n"
                                "[") +
                            kKey +
                            "]\n"
                            "; the language chosen at installation\n"
                            "Language=dword:00000002\n"
                            "patchversion=dword:00000003\r\n"
                            "CdKeyVersion=dword:00000000\r\n"
                            "a line of no meaning here\n"
                            "Broken=dword:xyz\n"
                            "\n"
                            "[Other]\n"
                            "A=dword:0000000a\n"
                            "\n"
                            "[SOFTWARE\\New]\n"
                            "mov=string:/srv\n";
  EXPECT_EQ(dir_.Read("registry.ini"), after);
  struct stat info{};
  ASSERT_EQ(stat(file_.c_str(), &info), 0);
  // The mask keeps the permission bits and drops the file type. A rewrite must not open the file
  // to other users.
  EXPECT_EQ(info.st_mode & 07777, 0600u);

  // A file that is there but cannot be read is never replaced.
  chmod(file_.c_str(), 0);
  // Anyone may now create and rename files in the folder, so a refused write comes from the
  // unreadable file and not from the folder.
  chmod(dir_.path().c_str(), 0777);
  bool written = true;
  {
    // File permissions do not stop root, so the attempt is made as another user while this object
    // lives.
    test::AsOtherUser other;
    host::SettingsKey* blind = host::OpenSettingsKey(kKey, true);
    written = blind != nullptr && host::WriteSettingsInt32(blind, "PatchVersion", 4);
    host::CloseSettingsKey(blind);
  }
  EXPECT_FALSE(written);
  EXPECT_EQ(dir_.Read("registry.ini"), after);
}

}  // namespace
