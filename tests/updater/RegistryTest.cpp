/*
 * Exercises registry calls that keep their data in an ini file named by an environment variable. A
 * test selects a root, opens keys below it one after another, and then reads or writes values in
 * the key that is current. The calls take no handle, so root and current key are state shared
 * between them, and the fixture resets it after each test.
 */
#include "updater/Registry.h"

#include "rigs/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("GRM3SE_REGISTRY", dir_.File("registry.ini").c_str(), 1); }
  void TearDown() override {
    // Dropping the root also drops the current key, so the next test does not start inside a key
    // of this one.
    RegistrySelectRoot(REGISTRY_ROOT_NONE);
    unsetenv("GRM3SE_REGISTRY");
  }
  rigs::TempDir dir_;
};

TEST_F(RegistryTest, KeysOpenOnlyWhenTheyExistAndNeverAppear) {
  // Sections of the local machine root carry no prefix, while those of the current user start with
  // CURRENT_USER. Each value is stored as its type, a colon and its text.
  dir_.Write("registry.ini",
             "[SOFTWARE\\Game\\1.00]\nInstallPath=expand:/opt\nName=string:game\n"
             "[CURRENT_USER\\SOFTWARE\\Game]\nName=string:mine\n");
  const std::string before = dir_.Read("registry.ini");
  EXPECT_FALSE(RegistryOpenKey("SOFTWARE"));  // no root selected
  EXPECT_FALSE(RegistrySelectRoot(5));
  ASSERT_TRUE(RegistrySelectRoot(REGISTRY_ROOT_LOCAL_MACHINE));
  // No section bears this name. The key counts as existing because the section for 1.00 lies below
  // it.
  EXPECT_TRUE(RegistryKeyExists("SOFTWARE\\Game"));
  EXPECT_FALSE(RegistryKeyExists("SOFTWARE\\Other"));
  EXPECT_FALSE(RegistryOpenKey("SOFTWARE\\Other"));
  // Opened step by step: the path grows below the current key.
  ASSERT_TRUE(RegistryOpenKey("SOFTWARE"));
  ASSERT_TRUE(RegistryOpenKey("Game"));
  EXPECT_FALSE(RegistryOpenKey("Missing"));  // the current key stays
  ASSERT_TRUE(RegistryOpenKey("1.00"));
  std::string text;
  EXPECT_TRUE(RegistryGetString("Name", &text));
  EXPECT_EQ(text, "game");
  EXPECT_TRUE(RegistryValueTypeIs("InstallPath", REGISTRY_TYPE_EXPAND_STRING));
  EXPECT_FALSE(RegistryValueTypeIs("InstallPath", REGISTRY_TYPE_STRING));
  // The value is there, but its type is expand, and the string getter accepts only the plain
  // string type.
  EXPECT_FALSE(RegistryGetString("InstallPath", &text));
  EXPECT_FALSE(RegistryValueTypeIs("Missing", REGISTRY_TYPE_STRING));
  // Comparing the whole text proves that lookups, failed opens and reads wrote nothing to the
  // file.
  EXPECT_EQ(dir_.Read("registry.ini"), before);

  // Another root is a world of its own.
  ASSERT_TRUE(RegistrySelectRoot(REGISTRY_ROOT_CURRENT_USER));
  ASSERT_TRUE(RegistryOpenKey("SOFTWARE\\Game"));
  EXPECT_TRUE(RegistryGetString("Name", &text));
  EXPECT_EQ(text, "mine");
  EXPECT_FALSE(RegistryOpenKey("1.00"));

  // Root 0 closes: nothing is current.
  EXPECT_FALSE(RegistrySelectRoot(REGISTRY_ROOT_NONE));
  EXPECT_FALSE(RegistryGetString("Name", &text));
  EXPECT_FALSE(RegistrySetDword("Name", 1));
}

TEST_F(RegistryTest, ValuesAreWrittenIntoTheCurrentKey) {
  dir_.Write("registry.ini", "[SOFTWARE\\Game\\1.00]\nInstallPath=expand:/opt\n");
  ASSERT_TRUE(RegistrySelectRoot(REGISTRY_ROOT_LOCAL_MACHINE));
  ASSERT_TRUE(RegistryOpenKey("SOFTWARE\\Game"));  // exists through its subkey
  EXPECT_TRUE(RegistrySetDword("PatchVersion", 3));
  EXPECT_TRUE(RegistryValueTypeIs("PatchVersion", REGISTRY_TYPE_DWORD));
  ASSERT_TRUE(RegistryOpenKey("1.00"));
  // Setting a string replaces the stored type as well as the text, so expand:/opt becomes
  // string:/srv/game.
  EXPECT_TRUE(RegistrySetString("InstallPath", "/srv/game"));
  EXPECT_TRUE(RegistryValueTypeIs("InstallPath", REGISTRY_TYPE_STRING));
  RegistryClose();
  const std::string text = dir_.Read("registry.ini");
  EXPECT_NE(text.find("[SOFTWARE\\Game\\1.00]\nInstallPath=string:/srv/game\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[SOFTWARE\\Game]\nPatchVersion=dword:00000003\n"), std::string::npos) << text;
}

}  // namespace
