#include "updater/CUpdateDialog.h"

#include "host/PictureWindow.h"
#include "host/Spawn.h"
#include "host/TextFont.h"
#include "tests/support/ControllerSettingsWriter.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FileVersionWriter.h"
#include "tests/support/TempDir.h"
#include "updater/UpdatePayload.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kInstallKey = "SOFTWARE\\MERIDO\\Gravemourn 3 Special Edition\\1.00.000";
constexpr const char* kProductKey = "SOFTWARE\\MERIDO\\Gravemourn 3 Special Edition";
constexpr const char* kUninstallKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{6F2E91C4-3B7A-4D58-9C10-A7E5B2D40C83}";

struct SpawnRequest {
  std::vector<std::string> argv;
  std::string folder;
};

// A temporary installation of version 1.2.9.9 that the settings store points at, and a payload
// of small generated files (the game program among them carries version 1.3.0.0).
class UpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("GRM3SE_REGISTRY", dir_.File("registry.ini").c_str(), 1);
    install_ = dir_.File("install") + "/";
    mkdir(install_.c_str(), 0755);
    WriteStore(std::string("[") + kInstallKey + "]\nInstallPath=string:" + dir_.File("install") + "\n");
    Put("grm3se", test::ProgramWithVersion(1, 2, 9, 9));
    for (const SUpdateFile* row = kUpdateConfig.files; row->id != UPDATE_FILE_END; ++row) {
      if (row->id == UPDATE_FILE_FOLDER) continue;
      std::string bytes = "payload " + std::to_string(row->id) + " " + row->path;
      if (row->id == 104) bytes = test::ProgramWithVersion(1, 3, 0, 0) + bytes;
      if (row->id == 107) bytes = test::DefaultControllerSettings();
      contents_.push_back(bytes);
      rows_.push_back(row);
    }
    for (size_t i = 0; i < rows_.size(); ++i) {
      const auto* data = reinterpret_cast<const uint8_t*>(contents_[i].data());
      payload_.push_back(SPayloadEntry{rows_[i]->id, rows_[i]->path, data, contents_[i].size()});
    }
    SetUpdatePayload(payload_.data(), payload_.size());
    host::SetSpawnRecorder(&UpdateTest::RecordSpawn, &spawns_);
  }
  void TearDown() override {
    host::SetSpawnRecorder(nullptr, nullptr);
    SetUpdatePayload(nullptr, 0);
    unsetenv("GRM3SE_REGISTRY");
  }

  static bool RecordSpawn(void* context, const char* const* argv, const char* folder) {
    SpawnRequest request;
    for (; *argv != nullptr; ++argv) request.argv.push_back(*argv);
    request.folder = folder ? folder : "";
    static_cast<std::vector<SpawnRequest>*>(context)->push_back(request);
    return true;
  }

  void WriteStore(const std::string& text) { dir_.Write("registry.ini", text); }
  std::string Store() const { return dir_.Read("registry.ini"); }
  void Put(const std::string& relative, const std::string& bytes) { dir_.Write("install/" + relative, bytes); }
  std::string Get(const std::string& relative) const { return dir_.Read("install/" + relative); }
  bool Exists(const std::string& relative) const {
    struct stat info{};
    return lstat((install_ + relative).c_str(), &info) == 0;
  }
  void Drop(int32_t id) {
    for (SPayloadEntry& entry : payload_) {
      if (entry.id == id) entry.size = 0;
    }
  }
  // Every "_" file under the installation.
  std::vector<std::string> Backups(const std::string& folder = "") const {
    std::vector<std::string> found;
    DIR* d = opendir((install_ + folder).c_str());
    if (d == nullptr) return found;
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      if (e->d_type == DT_DIR) {
        for (const std::string& inner : Backups(folder + name + "/")) found.push_back(inner);
      } else if (name[0] == '_') {
        found.push_back(folder + name);
      }
    }
    closedir(d);
    return found;
  }
  // Opens the dialog and presses Start with the mouse.
  void Start(CUpdateDialog& dialog) {
    CDialogWindow* window = dialog.Window();
    const host::PictureRect r = window->ControlRect(IDC_START);
    const int x = (r.left + r.right) / 2;
    const int y = (r.top + r.bottom) / 2;
    host::PostPictureEvent(window->Window(), {host::PictureEventType::ButtonDown, x, y, host::MOUSE_BUTTON_LEFT, 1});
    host::PostPictureEvent(window->Window(), {host::PictureEventType::ButtonUp, x, y, host::MOUSE_BUTTON_LEFT, 1});
    dialog.Pump();
  }

  test::TempDir dir_;
  test::FakeClock clock_;
  std::string install_;
  std::vector<std::string> contents_;
  std::vector<const SUpdateFile*> rows_;
  std::vector<SPayloadEntry> payload_;
  std::vector<SpawnRequest> spawns_;
};

TEST_F(UpdateTest, AnUpdateReplacesEveryFileAndASecondRunRefuses) {
  Put("grm3se.ini", "old default, no player section\n");
  Put("data2/st413.pac", "old pack");
  {
    CUpdateDialog dialog;
    ASSERT_TRUE(dialog.Open(nullptr)) << dialog.Error();
    CDialogWindow* window = dialog.Window();
    EXPECT_EQ(window->GetText(IDC_TITLE), "Gravemourn 3 Special Edition Update Patch ver.1.3.0");
    EXPECT_EQ(window->GetText(IDC_TARGET_VERSION), "1.3.0");
    EXPECT_EQ(window->GetText(IDC_INSTALLED_VERSION), "1.2.9");
    EXPECT_EQ(window->GetText(IDC_INSTALL_PATH), install_);
    EXPECT_TRUE(window->IsEnabled(IDC_START));
    EXPECT_EQ(window->GetText(IDC_CLOSE), "Close");
    EXPECT_EQ(window->GetText(IDC_STATUS), "");
    EXPECT_FALSE(window->IsVisible(IDC_INSTALLED_VERSION));  // shown by the Japanese layout only

    Start(dialog);
    EXPECT_EQ(window->GetText(IDC_STATUS), "finished renewal of patch complete.");
    EXPECT_FALSE(window->IsEnabled(IDC_START));
    EXPECT_EQ(window->GetText(IDC_CLOSE), "Finish");
    EXPECT_EQ(window->GetFocus(), IDC_CLOSE);
    EXPECT_EQ(window->GetText(IDC_INSTALLED_VERSION), "1.3.0");
    // The old, untouched default settings file is the player's: kept.
    EXPECT_EQ(Get("grm3se.ini"), "old default, no player section\n");
    for (size_t i = 0; i < rows_.size(); ++i) {
      if (rows_[i]->id == 107) continue;
      EXPECT_EQ(Get(rows_[i]->path), contents_[i]) << rows_[i]->path;
    }
    EXPECT_TRUE(Backups().empty());
    ASSERT_EQ(spawns_.size(), 1u);
    EXPECT_EQ(spawns_[0].argv, (std::vector<std::string>{"xdg-open", install_ + "GRM3SE_PC_JPN_ver130_patch_readme.txt"}));
    EXPECT_EQ(spawns_[0].folder, install_);
    const std::string store = Store();
    EXPECT_NE(store.find(std::string("[") + kProductKey + "]\nPatchVersion=dword:00000003\nCdKeyVersion=dword:00000000\n"),
              std::string::npos)
        << store;

    // Close ends the dialog with 0.
    dialog.DialogProc(DIALOG_COMMAND, IDC_CLOSE, 0);
    EXPECT_TRUE(dialog.IsEnded());
    EXPECT_EQ(dialog.Close(), 0);
  }
  CUpdateDialog again;
  ASSERT_TRUE(again.Open(nullptr));
  EXPECT_EQ(again.Message(), std::string("already attached even or upper version."));
  EXPECT_EQ(again.Window()->GetText(IDC_STATUS), "already attached even or upper version.");
  EXPECT_FALSE(again.Window()->IsEnabled(IDC_START));
  EXPECT_EQ(again.Window()->GetText(IDC_CLOSE), "Finish");
  EXPECT_EQ(again.Window()->GetText(IDC_TARGET_VERSION), "1.3.0");
  EXPECT_EQ(again.Window()->GetText(IDC_INSTALLED_VERSION), "1.3.0");
  EXPECT_EQ(again.DoModal(nullptr), 2);  // its window already exists
}

TEST_F(UpdateTest, OnlyVersionsBelowTheTargetAreUpdated) {
  const struct Case {
    uint16_t version[4];
    bool accepted;
  } cases[] = {
      {{1, 3, 0, 0}, false}, {{1, 3, 0, 5}, false}, {{1, 4, 0, 0}, false}, {{2, 0, 0, 0}, false},
      {{1, 2, 9, 9}, true},  {{0, 9, 0, 0}, true},
      {{1, 40000, 0, 0}, true},  // 40000 reads as a negative 16-bit number
  };
  for (const Case& c : cases) {
    Put("grm3se", test::ProgramWithVersion(c.version[0], c.version[1], c.version[2], c.version[3]));
    CUpdateDialog dialog;
    EXPECT_EQ(dialog.CheckVersion(), c.accepted) << c.version[0] << "." << c.version[1] << "." << c.version[3];
    EXPECT_EQ(dialog.Message(), std::string(c.accepted ? "" : "already attached even or upper version."));
    EXPECT_EQ(dialog.InstalledVersion()[1], static_cast<int16_t>(c.version[1]));
  }
}

TEST_F(UpdateTest, TheInstallationIsFoundThroughTheUninstallEntryWhenItsOwnValueIsUnusable) {
  const std::string uninstall = std::string("[") + kUninstallKey + "]\nInstallLocation=string:" + install_ + "\n";
  // "InstallPath" of another type: the uninstall entry is used and the value rewritten.
  WriteStore(std::string("[") + kInstallKey + "]\nInstallPath=expand:%GAME%\nOther=dword:00000001\n" + uninstall);
  {
    CUpdateDialog dialog;
    EXPECT_TRUE(dialog.CheckVersion());
    EXPECT_EQ(dialog.InstallFolder(), install_);
    EXPECT_NE(Store().find("InstallPath=string:" + install_ + "\nOther=dword:00000001\n"), std::string::npos) << Store();
  }
  // Without the install-path key, the uninstall entry is not tried.
  WriteStore(uninstall);
  {
    CUpdateDialog dialog;
    ASSERT_TRUE(dialog.Open(nullptr));
    EXPECT_EQ(dialog.Message(), std::string("installation destination is not found."));
    EXPECT_EQ(dialog.Window()->GetText(IDC_INSTALL_PATH), "");
    EXPECT_EQ(dialog.Window()->GetText(IDC_INSTALLED_VERSION), "0.0.0");
    EXPECT_FALSE(dialog.Window()->IsEnabled(IDC_START));
  }
  // Neither value usable.
  WriteStore(std::string("[") + kInstallKey + "]\n[" + kUninstallKey + "]\nInstallLocation=dword:00000001\n");
  {
    CUpdateDialog dialog;
    EXPECT_FALSE(dialog.CheckVersion());
    EXPECT_EQ(dialog.Message(), std::string("installation destination is not found."));
  }
}

TEST_F(UpdateTest, AnUnreadableVersionStopsTheUpdate) {
  const struct Case {
    const char* name;
    std::string program;  // empty: no program file
  } cases[] = {
      {"missing", ""},
      {"no record", std::string(500, 'x')},
      {"cut record", test::ProgramWithVersion(1, 2, 0, 0).substr(0, 110)},
  };
  for (const Case& c : cases) {
    unlink((install_ + "grm3se").c_str());
    if (!c.program.empty()) Put("grm3se", c.program);
    CUpdateDialog dialog;
    ASSERT_TRUE(dialog.Open(nullptr));
    CDialogWindow* window = dialog.Window();
    EXPECT_EQ(window->GetText(IDC_STATUS), "the version that has been installed cannot be acquired.") << c.name;
    EXPECT_FALSE(window->IsEnabled(IDC_START)) << c.name;
    EXPECT_EQ(window->GetText(IDC_CLOSE), "Finish");
    EXPECT_EQ(window->GetText(IDC_INSTALL_PATH), install_);
    EXPECT_EQ(window->GetText(IDC_INSTALLED_VERSION), "0.0.0");
  }
}

TEST_F(UpdateTest, AFailedUpdateRollsBackThisRunsBackups) {
  Put("data2/em010.pac", "the old em010");
  Put("html/padtool_readme.html", "old readme page");
  // A backup left by an earlier run, in a row the update never reaches.
  Put("html/image/edit.jpg", "current picture");
  Put("html/image/_edit.jpg", "stale picture");
  Drop(121);  // the readme page's payload is missing
  CUpdateDialog dialog;
  ASSERT_TRUE(dialog.Open(nullptr));
  std::vector<host::DrawnText> drawn;
  host::SetTextRecorder(&drawn);
  Start(dialog);
  host::SetTextRecorder(nullptr);
  bool shownExecuting = false;
  for (const host::DrawnText& t : drawn) shownExecuting |= t.text == "update executing html/padtool_readme.html ...";
  EXPECT_TRUE(shownExecuting);
  CDialogWindow* window = dialog.Window();
  EXPECT_EQ(window->GetText(IDC_STATUS), "extraction of the update file was failed.");
  EXPECT_FALSE(window->IsEnabled(IDC_START));
  EXPECT_EQ(window->GetText(IDC_CLOSE), "Close");
  EXPECT_EQ(window->GetText(IDC_INSTALLED_VERSION), "1.2.9");
  // Replaced files are back byte for byte; files the update added stay.
  EXPECT_EQ(Get("grm3se"), test::ProgramWithVersion(1, 2, 9, 9));
  EXPECT_EQ(Get("data2/em010.pac"), "the old em010");
  EXPECT_EQ(Get("html/padtool_readme.html"), "old readme page");
  EXPECT_EQ(Get("padbind"), "payload 106 padbind");
  EXPECT_EQ(Get("data2/st413.pac"), "payload 120 data2/st413.pac");
  EXPECT_EQ(Get("html/image/edit.jpg"), "current picture");
  EXPECT_EQ(Backups(), std::vector<std::string>{"html/image/_edit.jpg"});
  EXPECT_TRUE(spawns_.empty());
  EXPECT_EQ(Store().find("PatchVersion"), std::string::npos);
}

TEST_F(UpdateTest, AFolderThatCannotBeMadeFailsTheUpdate) {
  Put("data2", "a file where the folder goes");
  CUpdateDialog dialog;
  ASSERT_TRUE(dialog.CheckVersion());
  EXPECT_FALSE(dialog.UpdateFiles());
  EXPECT_EQ(dialog.Message(), std::string("extraction of the update file was failed."));
  EXPECT_TRUE(dialog.RollbackFiles());
  EXPECT_EQ(Get("grm3se"), test::ProgramWithVersion(1, 2, 9, 9));
  EXPECT_EQ(Get("data2"), "a file where the folder goes");
  EXPECT_TRUE(Backups().empty());

  // A target that is a folder cannot be written either.
  unlink((install_ + "data2").c_str());
  mkdir((install_ + "data2").c_str(), 0755);
  mkdir((install_ + "data2/st004.pac").c_str(), 0755);
  CUpdateDialog second;
  ASSERT_TRUE(second.CheckVersion());
  EXPECT_FALSE(second.UpdateFiles());
  EXPECT_EQ(second.Message(), std::string("extraction of the update file was failed."));
  EXPECT_TRUE(second.RollbackFiles());
  EXPECT_EQ(Get("grm3se"), test::ProgramWithVersion(1, 2, 9, 9));
}

TEST_F(UpdateTest, AStaleBackupOfTheProgramStopsTheUpdateUntouched) {
  Put("_grm3se", "left from an interrupted run");
  CUpdateDialog dialog;
  ASSERT_TRUE(dialog.Open(nullptr));
  Start(dialog);
  EXPECT_EQ(dialog.Window()->GetText(IDC_STATUS), "the file to be updated cannot be deleted.");
  EXPECT_EQ(Get("_grm3se"), "left from an interrupted run");
  EXPECT_EQ(Get("grm3se"), test::ProgramWithVersion(1, 2, 9, 9));
}

TEST_F(UpdateTest, CommitDeletesOnlyTheBackupsThisRunMade) {
  Put("data2/_st413.pac", "the player's own file");  // st413.pac itself is new
  Put("data2/st209.pac", "old pack");
  chmod((install_ + "data2/st209.pac").c_str(), 0444);
  CUpdateDialog dialog;
  ASSERT_TRUE(dialog.CheckVersion());
  ASSERT_TRUE(dialog.UpdateFiles());
  EXPECT_EQ(Get("data2/_st209.pac"), "old pack");
  ASSERT_TRUE(dialog.CommitFiles());
  EXPECT_EQ(Backups(), std::vector<std::string>{"data2/_st413.pac"});
  EXPECT_EQ(Get("data2/st209.pac"), "payload 119 data2/st209.pac");

  // A target gone before the commit fails it.
  CUpdateDialog second;
  second.CheckVersion();  // finds the folder (and the new version)
  unlink((install_ + "padbind").c_str());
  EXPECT_FALSE(second.CommitFiles());
  EXPECT_EQ(second.Message(), std::string("committing of update file is failed."));
}

TEST_F(UpdateTest, ThePlayersSettingsFileIsKeptAndADefaultGoesWhereThereIsNone) {
  {
    CUpdateDialog dialog;
    ASSERT_TRUE(dialog.CheckVersion());
    ASSERT_TRUE(dialog.UpdateFiles());
    ASSERT_TRUE(dialog.CommitFiles());
    EXPECT_EQ(Get("grm3se.ini"), test::DefaultControllerSettings());
  }
  Put("grm3se", test::ProgramWithVersion(1, 2, 0, 0));
  Put("grm3se.ini", "[My Pad]\r\nSTART = 3\r\n");
  CUpdateDialog dialog;
  ASSERT_TRUE(dialog.CheckVersion());
  ASSERT_TRUE(dialog.UpdateFiles());
  ASSERT_TRUE(dialog.CommitFiles());
  EXPECT_EQ(Get("grm3se.ini"), "[My Pad]\r\nSTART = 3\r\n");
  EXPECT_TRUE(Backups().empty());
}

TEST_F(UpdateTest, AFailedWriteOfTheVersionValuesIsShown) {
  CUpdateDialog dialog;
  ASSERT_TRUE(dialog.Open(nullptr));
  // The store goes away between the test and the update.
  setenv("GRM3SE_REGISTRY", dir_.File("gone/registry.ini").c_str(), 1);
  Start(dialog);
  CDialogWindow* window = dialog.Window();
  EXPECT_EQ(window->GetText(IDC_STATUS), "installation destination is not found.");
  EXPECT_EQ(window->GetText(IDC_CLOSE), "Finish");
  EXPECT_EQ(Get("padbind"), "payload 106 padbind");  // the files stay updated
  EXPECT_EQ(spawns_.size(), 1u);
}

TEST_F(UpdateTest, TheJapaneseLayoutShowsTheInstalledVersion) {
  setenv("LANG", "ja_JP.UTF-8", 1);
  CUpdateDialog dialog;
  const bool opened = dialog.Open(nullptr);
  unsetenv("LANG");
  ASSERT_TRUE(opened);
  EXPECT_TRUE(dialog.Window()->IsVisible(IDC_INSTALLED_VERSION));
  EXPECT_EQ(dialog.Window()->GetText(IDC_INSTALLED_VERSION), "1.2.9");
  // The same dialog units in a larger font make a larger window.
  CUpdateDialog english;
  const int japaneseWidth = dialog.Window()->Picture().width;
  dialog.Close();
  ASSERT_TRUE(english.Open(nullptr));
  EXPECT_GT(japaneseWidth, english.Window()->Picture().width);
  EXPECT_FALSE(english.Window()->IsVisible(IDC_INSTALLED_VERSION));
}

TEST(UpdatePayloadRows, TheBuildEmbedsTheRowsOfTheFileTable) {
  std::ifstream file(GRM_TESTS_SOURCE_DIR "/../cmake/UpdatePayload.cmake");
  ASSERT_TRUE(file.good());
  std::stringstream text;
  text << file.rdbuf();
  const std::string source = text.str();
  std::vector<std::string> built;
  const std::regex row(R"(\n  (\d+) (\S+?)\)?(?=\n))");
  for (auto it = std::sregex_iterator(source.begin(), source.end(), row); it != std::sregex_iterator(); ++it) {
    built.push_back((*it)[1].str() + " " + (*it)[2].str());
  }
  std::vector<std::string> table;
  for (const SUpdateFile* r = kUpdateConfig.files; r->id != UPDATE_FILE_END; ++r) {
    if (r->id != UPDATE_FILE_FOLDER) table.push_back(std::to_string(r->id) + " " + r->path);
  }
  EXPECT_EQ(built, table);
}

}  // namespace
