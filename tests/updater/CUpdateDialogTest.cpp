/*
 * The tests drive CUpdateDialog against a temporary installation, a settings store in an ini file
 * and a payload held in memory. Some press Start in the dialog window and read its controls;
 * others call CheckVersion, then UpdateFiles, then CommitFiles or RollbackFiles, which is the
 * order those calls need. The outcome is judged by the files on disk, the text of the store, the
 * dialog's message and the recorded spawn requests. The payload, the spawn recorder and the
 * store's environment variable are process-wide, so the fixture sets them before each test and
 * clears them afterwards. Two further tests do without the fixture: one starts the updater program
 * as a child process, the other compares the build's payload list with the file table.
 */
#include "updater/CUpdateDialog.h"

#include "host/PictureWindow.h"
#include "host/ProgramPath.h"
#include "host/Spawn.h"
#include "host/TextFont.h"
#include "tests/support/ControllerSettingsWriter.h"
#include "rigs/FakeClock.h"
#include "tests/support/FileVersionWriter.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/ProcessLimits.h"
#include "rigs/TempDir.h"
#include "tests/support/WaitUntil.h"
#include "updater/UpdatePayload.h"
#include "win32/WinInstallFiles.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr const char* kInstallKey = "SOFTWARE\\MERIDO\\Gravemourn 3 Special Edition\\1.00.000";
constexpr const char* kProductKey = "SOFTWARE\\MERIDO\\Gravemourn 3 Special Edition";
constexpr const char* kUninstallKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{6F2E91C4-3B7A-4D58-9C10-A7E5B2D40C83}";

// Holds its own copies of the strings, so a request can still be read after the caller's argv
// array is gone.
struct SpawnRequest {
  std::vector<std::string> argv;
  std::string folder;
};

// A temporary installation of version 1.2.9.9 that the settings store points at, and a payload
// of small generated files (the game program among them carries version 1.3.0.0).
class UpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The variable has to be set before a test builds its dialog, because the installation is
    // looked up through this store.
    setenv("GRM3SE_REGISTRY", dir_.File("registry.ini").c_str(), 1);
    install_ = dir_.File("install") + "/";
    mkdir(install_.c_str(), 0755);
    // The stored path has no trailing slash while install_ has one. The tests expect the dialog to
    // report install_, so the dialog has to supply the slash itself.
    WriteStore(std::string("[") + kInstallKey + "]\nInstallPath=string:" + dir_.File("install") + "\n");
    Put("grm3se", test::ProgramWithVersion(1, 2, 9, 9));
    // The table ends at the UPDATE_FILE_END row. Folder rows carry no bytes and are skipped, so an
    // index in rows_ is not an index in the table.
    for (const SUpdateFile* row = kUpdateConfig.files; row->id != UPDATE_FILE_END; ++row) {
      if (row->id == UPDATE_FILE_FOLDER) continue;
      std::string bytes = "payload " + std::to_string(row->id) + " " + row->path;
      if (row->id == 104) bytes = test::ProgramWithVersion(1, 3, 0, 0) + bytes;
      if (row->id == 107) bytes = test::DefaultControllerSettings();
      contents_.push_back(bytes);
      rows_.push_back(row);
    }
    // The entries are built in a second pass because they point into the strings of contents_.
    // While that vector still grows, a reallocation can move the strings and leave earlier
    // pointers dangling.
    for (size_t i = 0; i < rows_.size(); ++i) {
      const auto* data = reinterpret_cast<const uint8_t*>(contents_[i].data());
      payload_.push_back(SPayloadEntry{rows_[i]->id, rows_[i]->path, data, contents_[i].size()});
    }
    // Drop and SetPayload later edit payload_ in place without registering it again, so payload_
    // must keep its address and length from here until TearDown.
    SetUpdatePayload(payload_.data(), payload_.size());
    host::SetSpawnRecorder(&UpdateTest::RecordSpawn, &spawns_);
  }
  void TearDown() override {
    // The recorder and the payload both refer to members of this fixture, so they are withdrawn
    // before those members are destroyed.
    host::SetSpawnRecorder(nullptr, nullptr);
    SetUpdatePayload(nullptr, 0);
    unsetenv("GRM3SE_REGISTRY");
  }

  // Being static, it has no fixture to work on; the context pointer is the spawns_ vector that
  // SetUp handed over. The argv array ends with a null pointer, and a null folder is recorded as
  // an empty string.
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
    // lstat looks at the entry itself, so a link whose target is missing still counts as existing.
    return lstat((install_ + relative).c_str(), &info) == 0;
  }
  // An entry of size 0 stands for a missing payload; its data pointer is left as it was. The
  // update is expected to fail when it reaches that row.
  void Drop(int32_t id) {
    for (SPayloadEntry& entry : payload_) {
      if (entry.id == id) entry.size = 0;
    }
  }
  void SetPayload(int32_t id, const std::string& bytes) {
    for (size_t i = 0; i < rows_.size(); ++i) {
      if (rows_[i]->id != id) continue;
      // Assigning may move the string's buffer, so the pointer and the size in payload_ have to be
      // refreshed straight after. Payload and ExpectEveryFileUpdated read contents_, so they
      // expect the new bytes from now on.
      contents_[i] = bytes;
      payload_[i].data = reinterpret_cast<const uint8_t*>(contents_[i].data());
      payload_[i].size = contents_[i].size();
    }
  }
  // The path must be spelled as in the table, case included. An unknown path yields an empty
  // string, which is static because the method returns a reference.
  const std::string& Payload(const std::string& path) const {
    for (size_t i = 0; i < rows_.size(); ++i) {
      if (path == rows_[i]->path) return contents_[i];
    }
    static const std::string kNone;
    return kNone;
  }
  unsigned Mode(const std::string& relative) const {
    struct stat info{};
    // The mask keeps the permission bits together with set-user-ID, set-group-ID and sticky, and
    // drops the file type. A missing file gives 0, and a link is not followed.
    return lstat((install_ + relative).c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
  }
  // Every file of the table holds its payload (the settings file where there was none).
  void ExpectEveryFileUpdated(const char* name) const {
    // This includes the settings file, so it holds only for an installation that had no grm3se.ini
    // before the update.
    for (size_t i = 0; i < rows_.size(); ++i) {
      EXPECT_EQ(Get(rows_[i]->path), contents_[i]) << name << ": " << rows_[i]->path;
    }
  }
  // Every "_" file under the installation.
  std::vector<std::string> Backups(const std::string& folder = "") const {
    std::vector<std::string> found;
    DIR* d = opendir((install_ + folder).c_str());
    // A folder that cannot be opened counts as having no backups. The folder argument is either
    // empty or ends with a slash, since names are appended to it directly.
    if (d == nullptr) return found;
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      // Folders are searched rather than listed, even when their own name starts with an
      // underscore. A link to a folder is not DT_DIR and so is not entered. The order of readdir
      // is unspecified, which is why the callers compare against a list of one name at most.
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
    // Window() is used at once, so the caller must have opened the dialog successfully before
    // calling this.
    CDialogWindow* window = dialog.Window();
    const host::PictureRect r = window->ControlRect(IDC_START);
    const int x = (r.left + r.right) / 2;
    const int y = (r.top + r.bottom) / 2;
    // A click needs both events at the same point, here the centre of the button. They are queued
    // first and then handled by one Pump call. The callers read the result right after it, so the
    // whole update has to run inside that call.
    host::PostPictureEvent(window->Window(), {host::PictureEventType::ButtonDown, x, y, host::MOUSE_BUTTON_LEFT, 1});
    host::PostPictureEvent(window->Window(), {host::PictureEventType::ButtonUp, x, y, host::MOUSE_BUTTON_LEFT, 1});
    dialog.Pump();
  }

  rigs::TempDir dir_;
  rigs::FakeClock clock_;
  std::string install_;
  // contents_, rows_ and payload_ run in parallel: index i means the same file in each.
  // payload_[i].data points into contents_[i], so contents_ must not gain or lose elements after
  // SetUp.
  std::vector<std::string> contents_;
  std::vector<const SUpdateFile*> rows_;
  std::vector<SPayloadEntry> payload_;
  std::vector<SpawnRequest> spawns_;
};

TEST_F(UpdateTest, AnUpdateReplacesEveryFileAndASecondRunRefuses) {
  // This file has no player section, yet it must survive: its mere presence decides that it is
  // kept, not what it contains.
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
    // Row 107 is left out because grm3se.ini existed beforehand and keeps its old text, which
    // differs from the payload.
    for (size_t i = 0; i < rows_.size(); ++i) {
      if (rows_[i]->id == 107) continue;
      EXPECT_EQ(Get(rows_[i]->path), contents_[i]) << rows_[i]->path;
    }
    EXPECT_TRUE(Backups().empty());
    ASSERT_EQ(spawns_.size(), 1u);
    EXPECT_EQ(spawns_[0].argv, (std::vector<std::string>{"xdg-open", install_ + "GRM3SE_PC_JPN_ver130_patch_readme.txt"}));
    EXPECT_EQ(spawns_[0].folder, install_);
    const std::string store = Store();
    // The search text starts at the section header and runs through both values, so it also fixes
    // their order and that nothing stands between the header and them.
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
    // The search text spans two lines to show that the value was rewritten where it stood, now as
    // a string, and that the neighbouring value "Other" was kept.
    EXPECT_NE(Store().find("InstallPath=string:" + install_ + "\nOther=dword:00000001\n"), std::string::npos) << Store();
  }
  // Without the install-path key, the uninstall entry is not tried.
  WriteStore(uninstall);
  {
    CUpdateDialog dialog;
    ASSERT_TRUE(dialog.Open(nullptr));
    EXPECT_EQ(dialog.Message(), std::string("installation destination is not found."));
    EXPECT_EQ(dialog.Window()->GetText(IDC_INSTALL_PATH), "");
    // No program was looked at because there is no folder, so the version stays at zeros.
    EXPECT_EQ(dialog.Window()->GetText(IDC_INSTALLED_VERSION), "0.0.0");
    EXPECT_FALSE(dialog.Window()->IsEnabled(IDC_START));
  }
  // Neither value usable.
  WriteStore(std::string("[") + kInstallKey + "]\n[" + kUninstallKey + "]\nInstallLocation=dword:00000001\n");
  {
    // Both keys exist this time, but one has no value and the other holds a number instead of a
    // string, so the fallback is reached and fails as well.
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
    // SetUp or the previous case left a program here. Without the removal, the "missing" case
    // would read that one instead.
    unlink((install_ + "grm3se").c_str());
    if (!c.program.empty()) Put("grm3se", c.program);
    CUpdateDialog dialog;
    ASSERT_TRUE(dialog.Open(nullptr));
    CDialogWindow* window = dialog.Window();
    EXPECT_EQ(window->GetText(IDC_STATUS), "the version that has been installed cannot be acquired.") << c.name;
    EXPECT_FALSE(window->IsEnabled(IDC_START)) << c.name;
    EXPECT_EQ(window->GetText(IDC_CLOSE), "Finish");
    // The folder is found before the version is read, so its path is shown even though the version
    // could not be obtained.
    EXPECT_EQ(window->GetText(IDC_INSTALL_PATH), install_);
    EXPECT_EQ(window->GetText(IDC_INSTALLED_VERSION), "0.0.0");
  }
}

TEST_F(UpdateTest, AFailedUpdatePutsBackWhatThisRunChanged) {
  Put("data2/em010.pac", "the old em010");
  Put("html/padtool_readme.html", "old readme page");
  // A backup left by an earlier run, in a row the update never reaches.
  Put("html/image/edit.jpg", "current picture");
  Put("html/image/_edit.jpg", "stale picture");
  Drop(121);  // the readme page's payload is missing
  CUpdateDialog dialog;
  ASSERT_TRUE(dialog.Open(nullptr));
  // The progress text is replaced by the failure message before Start returns, so it cannot be
  // read from the control afterwards. Recording every text drawn is what makes it visible here.
  std::vector<host::DrawnText> drawn;
  host::SetTextRecorder(&drawn);
  Start(dialog);
  // The recorder points at a local vector, so it is detached as soon as the run is over.
  host::SetTextRecorder(nullptr);
  bool shownExecuting = false;
  for (const host::DrawnText& t : drawn) shownExecuting |= t.text == "update executing html/padtool_readme.html ...";
  EXPECT_TRUE(shownExecuting);
  CDialogWindow* window = dialog.Window();
  EXPECT_EQ(window->GetText(IDC_STATUS), "extraction of the update file was failed.");
  EXPECT_FALSE(window->IsEnabled(IDC_START));
  EXPECT_EQ(window->GetText(IDC_CLOSE), "Close");
  EXPECT_EQ(window->GetText(IDC_INSTALLED_VERSION), "1.2.9");
  // Replaced files are back byte for byte; files the update added are gone.
  EXPECT_EQ(Get("grm3se"), test::ProgramWithVersion(1, 2, 9, 9));
  EXPECT_EQ(Get("data2/em010.pac"), "the old em010");
  EXPECT_EQ(Get("html/padtool_readme.html"), "old readme page");
  EXPECT_FALSE(Exists("padbind"));
  EXPECT_FALSE(Exists("data2/st413.pac"));
  EXPECT_EQ(Get("html/image/edit.jpg"), "current picture");
  // Rolling back must not touch backups it did not create: the stale _edit.jpg stays, and edit.jpg
  // keeps its current picture rather than the stale one.
  EXPECT_EQ(Backups(), std::vector<std::string>{"html/image/_edit.jpg"});
  EXPECT_TRUE(spawns_.empty());
  EXPECT_EQ(Store().find("PatchVersion"), std::string::npos);
}

TEST_F(UpdateTest, AFolderThatCannotBeMadeFailsTheUpdate) {
  Put("data2", "a file where the folder goes");
  CUpdateDialog dialog;
  ASSERT_TRUE(dialog.CheckVersion());
  // UpdateFiles only reports the failure. Putting files back is a separate step, which a caller
  // working without the window has to take itself.
  EXPECT_FALSE(dialog.UpdateFiles());
  EXPECT_EQ(dialog.Message(), std::string("extraction of the update file was failed."));
  EXPECT_TRUE(dialog.RollbackFiles());
  EXPECT_EQ(Get("grm3se"), test::ProgramWithVersion(1, 2, 9, 9));
  EXPECT_EQ(Get("data2"), "a file where the folder goes");
  EXPECT_TRUE(Backups().empty());

  // A target that is a folder cannot be written either.
  unlink((install_ + "data2").c_str());
  // This time the folder itself is fine and the obstacle sits one level deeper: st004.pac is a
  // folder where a file has to go.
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
  // A backup is named by putting an underscore before the file name. Here that name is already
  // taken, and overwriting it could destroy the only copy of an older program, so the update must
  // stop instead.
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
  // The old pack is read-only, and it must still be replaced and its backup deleted. On POSIX
  // systems renaming and unlinking depend on the permissions of the folder, not on those of the
  // file.
  chmod((install_ + "data2/st209.pac").c_str(), 0444);
  CUpdateDialog dialog;
  ASSERT_TRUE(dialog.CheckVersion());
  ASSERT_TRUE(dialog.UpdateFiles());
  // Between UpdateFiles and CommitFiles the old bytes live under the backup name, which is what a
  // rollback would need.
  EXPECT_EQ(Get("data2/_st209.pac"), "old pack");
  ASSERT_TRUE(dialog.CommitFiles());
  EXPECT_EQ(Backups(), std::vector<std::string>{"data2/_st413.pac"});
  EXPECT_EQ(Get("data2/st209.pac"), "payload 119 data2/st209.pac");

  // A target gone before the commit fails it.
  CUpdateDialog second;
  second.CheckVersion();  // finds the folder (and the new version)
  unlink((install_ + "padbind").c_str());
  // This dialog has updated nothing itself, yet the commit still notices that padbind is missing.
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
  // By the time the version values are written, the files are already committed. The failed write
  // therefore changes the message only: nothing is rolled back, and the readme is still opened.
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
  // LANG is removed before the assertion because a failing ASSERT leaves the test at once, and the
  // Japanese setting would then carry over into later tests.
  unsetenv("LANG");
  ASSERT_TRUE(opened);
  EXPECT_TRUE(dialog.Window()->IsVisible(IDC_INSTALLED_VERSION));
  EXPECT_EQ(dialog.Window()->GetText(IDC_INSTALLED_VERSION), "1.2.9");
  // The same dialog units in a larger font make a larger window.
  CUpdateDialog english;
  // The width is read while the window still exists, since Close follows.
  const int japaneseWidth = dialog.Window()->Picture().width;
  dialog.Close();
  ASSERT_TRUE(english.Open(nullptr));
  EXPECT_GT(japaneseWidth, english.Window()->Picture().width);
  EXPECT_FALSE(english.Window()->IsVisible(IDC_INSTALLED_VERSION));
}

TEST_F(UpdateTest, ReplacedFilesKeepTheirModesAndAddedProgramsStart) {
  // The two programs are small scripts here, so that the test can start them afterwards.
  SetPayload(104, "#!/bin/sh\nexit 4\n" + test::ProgramWithVersion(1, 3, 0, 0));
  SetPayload(106, "#!/bin/sh\nexit 6\n");
  Put("data2/st004.pac", "old pack");
  Put("html/padtool_readme.html", "old page");
  const struct Case {
    const char* path;
    unsigned before;  // 0: not installed
    unsigned after;
  } cases[] = {
      {"grm3se", 0750, 0750},
      {"data2/st004.pac", 0600, 0600},
      {"html/padtool_readme.html", 0640, 0640},
      {"padbind", 0, 0755},
      {"data2/st413.pac", 0, 0644},
  };
  for (const Case& c : cases) {
    // A mode of 0 marks a file that is not installed, so there is nothing to change. Replaced
    // files must come out with the mode set here, while added ones get 0755 for a program and 0644
    // for a pack.
    if (c.before != 0) chmod((install_ + c.path).c_str(), c.before);
  }
  CUpdateDialog dialog;
  ASSERT_TRUE(dialog.Open(nullptr));
  Start(dialog);
  ASSERT_EQ(dialog.Message(), std::string("finished renewal of patch complete."));
  for (const Case& c : cases) {
    EXPECT_EQ(Mode(c.path), c.after) << c.path;
  }
  for (const auto& [program, code] : {std::pair<const char*, int>{"grm3se", 4}, {"padbind", 6}}) {
    // The codes 4 and 6 tell the two scripts apart and differ from 126 and 127, which a shell
    // returns when it cannot start a command. The first script exits before the shell gets to the
    // version record behind it.
    const int status = std::system((install_ + program).c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == code) << program << " status " << status;
  }
}

TEST_F(UpdateTest, AWriteThatFailsPartWayLeavesTheInstallationAsItWas) {
  Put("data2/st004.pac", "old pack");
  chmod((install_ + "grm3se").c_str(), 0755);
  // The readme page, a file the installation does not have yet, does not fit on the disk.
  SetPayload(121, std::string(256 * 1024, 'p'));
  const test::FolderSnapshot before = test::TakeFolderSnapshot(install_);
  CUpdateDialog dialog;
  ASSERT_TRUE(dialog.Open(nullptr));
  {
    // The payload of 256 KiB meets a limit of 64 KiB, so the write breaks off part way. The limit
    // covers only this block, so the checks below run without it.
    test::FileSizeLimit full(64 * 1024);
    Start(dialog);
  }
  EXPECT_EQ(dialog.Window()->GetText(IDC_STATUS), "extraction of the update file was failed.");
  const test::FolderSnapshot after = test::TakeFolderSnapshot(install_);
  // Comparing whole snapshots also catches a half-written or temporary file left behind, which
  // checks of single files would miss.
  EXPECT_TRUE(before == after) << test::DescribeDifferences(before, after);
  EXPECT_EQ(Store().find("PatchVersion"), std::string::npos);
}

TEST_F(UpdateTest, LinksAtPayloadPathsAreReplacedNeverFollowed) {
  const std::string outside = dir_.File("outside") + "/";
  dir_.Write("outside/tool", "someone else's program");
  chmod((outside + "tool").c_str(), 0444);
  mkdir((install_ + "data2").c_str(), 0755);
  // A link to a file that does not exist, and one to a read-only file outside.
  ASSERT_EQ(symlink((outside + "created.pac").c_str(), (install_ + "data2/st004.pac").c_str()), 0);
  ASSERT_EQ(symlink((outside + "tool").c_str(), (install_ + "padbind").c_str()), 0);
  // Writing through the first link would create created.pac out here, and writing through the
  // second would change tool. Either would show up as a difference from this snapshot.
  const test::FolderSnapshot outsideBefore = test::TakeFolderSnapshot(outside);
  CUpdateDialog dialog;
  ASSERT_TRUE(dialog.Open(nullptr));
  Start(dialog);
  EXPECT_EQ(dialog.Message(), std::string("finished renewal of patch complete."));
  const test::FolderSnapshot outsideAfter = test::TakeFolderSnapshot(outside);
  EXPECT_TRUE(outsideBefore == outsideAfter) << test::DescribeDifferences(outsideBefore, outsideAfter);
  const test::FolderSnapshot installed = test::TakeFolderSnapshot(install_);
  for (const char* path : {"padbind", "data2/st004.pac"}) {
    ASSERT_EQ(installed.count(path), 1u) << path;
    EXPECT_EQ(installed.at(path).kind, 'f') << path;
    EXPECT_EQ(installed.at(path).contents, Payload(path)) << path;
  }
  // The mode is that of an added program, not the 0444 of the file the link pointed to.
  EXPECT_EQ(Mode("padbind"), 0755u);
  EXPECT_TRUE(Backups().empty());
}

TEST_F(UpdateTest, AFolderLinkedOutsideTheInstallationStopsTheUpdate) {
  const std::string outside = dir_.File("outside") + "/";
  mkdir(outside.c_str(), 0755);
  mkdir((outside + "html").c_str(), 0755);
  ASSERT_EQ(symlink((outside + "html").c_str(), (install_ + "html").c_str()), 0);
  const test::FolderSnapshot installBefore = test::TakeFolderSnapshot(install_);
  CUpdateDialog dialog;
  ASSERT_TRUE(dialog.Open(nullptr));
  Start(dialog);
  EXPECT_EQ(dialog.Window()->GetText(IDC_STATUS), "extraction of the update file was failed.");
  EXPECT_TRUE(test::TakeFolderSnapshot(outside + "html").empty());
  const test::FolderSnapshot installAfter = test::TakeFolderSnapshot(install_);
  // The link itself is part of both snapshots, so it must still be there, and whatever was
  // replaced before the html rows were reached must be back.
  EXPECT_TRUE(installBefore == installAfter) << test::DescribeDifferences(installBefore, installAfter);
}

TEST_F(UpdateTest, FoldersNamedInAnotherCaseAreTheOnesTheGameReads) {
  Put("Data2/filetable.txt", "115 ST004.PAC\n");
  Put("Data2/gametables.txt", "[rank]\n");
  Put("Data2/ST004.PAC", "old pack");
  Put("HTML/Image/Edit.JPG", "old picture");
  CUpdateDialog dialog;
  ASSERT_TRUE(dialog.Open(nullptr));
  Start(dialog);
  ASSERT_EQ(dialog.Message(), std::string("finished renewal of patch complete."));
  // The installed folders and files took the update; no second folder or file beside them.
  EXPECT_FALSE(Exists("data2"));
  EXPECT_FALSE(Exists("html"));
  // Existing entries keep their spelling, as ST004.PAC does, while a new file such as st413.pac
  // takes the table's spelling inside the existing Data2. These checks need a file system that
  // tells upper from lower case.
  EXPECT_FALSE(Exists("Data2/st004.pac"));
  EXPECT_FALSE(Exists("HTML/Image/edit.jpg"));
  EXPECT_EQ(Get("Data2/ST004.PAC"), Payload("data2/st004.pac"));
  EXPECT_EQ(Get("HTML/Image/Edit.JPG"), Payload("html/image/edit.jpg"));
  EXPECT_EQ(Get("Data2/st413.pac"), Payload("data2/st413.pac"));
  EXPECT_TRUE(Backups().empty());
  // The game finds its tables and the new packs by its own names.
  host::SetProgramPathForTest((install_ + "grm3se").c_str());
  const struct Case {
    const char* asked;
    const char* found;
  } cases[] = {
      {"data2/filetable.txt", "Data2/filetable.txt"},
      {"data2/gametables.txt", "Data2/gametables.txt"},
      {"data2/st004.pac", "Data2/ST004.PAC"},
      {"data2/st413.pac", "Data2/st413.pac"},
  };
  for (const Case& c : cases) {
    std::string path;
    EXPECT_TRUE(WinFindInstallFile(c.asked, &path)) << c.asked;
    EXPECT_EQ(path, install_ + c.found);
  }
  // The path is process-wide, so it is reset for the tests that follow.
  host::SetProgramPathForTest(nullptr);
}

TEST_F(UpdateTest, AnUpdateCutOffAnywhereCanBeRunAgain) {
  const struct Case {
    const char* name;
    int32_t cutRow;  // the payload during whose write the process dies
  } cases[] = {
      {"cut in the game program", 104},
      {"cut in a pack after the game program", 120},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(install_);
    mkdir(install_.c_str(), 0755);
    Put("grm3se", test::ProgramWithVersion(1, 2, 9, 9));
    Put("data2/st004.pac", "old pack");
    const std::string path = c.cutRow == 104 ? "grm3se" : "data2/st413.pac";
    // This has to be a copy: Payload returns a reference to the very string that SetPayload
    // overwrites on the next line. The added 256 KiB push the file past the 64 KiB limit set in
    // the child.
    const std::string kept = Payload(path);
    SetPayload(c.cutRow, kept + std::string(256 * 1024, 'z'));
    // The process writing the update is killed in the middle of that file, as by a power cut:
    // nothing of it runs afterwards.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // SIGXFSZ ends a process with a core dump by default, so a limit of 0 prevents the core
      // file.
      const rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      rlimit size{};
      getrlimit(RLIMIT_FSIZE, &size);
      size.rlim_cur = 64 * 1024;
      setrlimit(RLIMIT_FSIZE, &size);
      // With the default action, crossing the limit kills the process in the middle of the write.
      // Were the signal ignored, write would merely return an error and the normal failure path
      // would run instead.
      signal(SIGXFSZ, SIG_DFL);
      CUpdateDialog cut;
      cut.CheckVersion();
      cut.UpdateFiles();
      // This is reached only if the limit did not strike. The child then exits normally, and the
      // WIFSIGNALED check in the parent reports it. _exit also keeps the child from running the
      // parent's exit handlers.
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << c.name << " status " << status;

    {
      CUpdateDialog again;
      // In the second case the cut comes after the game program, and the version check must still
      // accept the folder. A broken-off run may therefore not leave an installation that already
      // reads as 1.3.0.
      ASSERT_TRUE(again.CheckVersion()) << c.name << ": " << again.Message();
      ASSERT_TRUE(again.UpdateFiles()) << c.name << ": " << again.Message();
      ASSERT_TRUE(again.CommitFiles()) << c.name;
    }
    ExpectEveryFileUpdated(c.name);
    EXPECT_TRUE(Backups().empty()) << c.name;
    for (const auto& [name, entry] : test::TakeFolderSnapshot(install_)) {
      EXPECT_EQ(name.find(".update"), std::string::npos) << c.name << ": " << name;
    }
    CUpdateDialog done;
    EXPECT_FALSE(done.CheckVersion());
    EXPECT_EQ(done.Message(), std::string("already attached even or upper version.")) << c.name;
    // The payload gets its original bytes back, so the next case differs from SetUp only in its
    // own cut row.
    SetPayload(c.cutRow, kept);
  }
}

TEST(UpdaterProgram, WithoutADisplayItSaysSoOnStandardErrorAndEnds) {
  rigs::TempDir dir;
  const std::string store = "GRM3SE_REGISTRY=" + dir.File("registry.ini");
  const std::string runtime = "XDG_RUNTIME_DIR=" + dir.path();  // as a session has it
  const struct Case {
    const char* name;
    std::vector<std::string> env;
  } cases[] = {
      {"offscreen video", {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "LANG=C", store, runtime}},
      {"no display at all", {"SDL_AUDIODRIVER=dummy", "LANG=C", store, runtime}},
  };
  for (const Case& c : cases) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    // posix_spawn takes pointers to writable strings, so the case's list is copied. envp points
    // into these strings, and env must stay unchanged until the program has been started.
    std::vector<std::string> env = c.env;
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(UPDATE_BINARY), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, UPDATE_BINARY, &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to give up its own write end. As long as it stays open, read would never
    // report the end of the output, even after the child has ended.
    close(pipeFds[1]);
    // Read until the program ends; one that still runs after the tests' patience (a busy machine
    // may start it slowly) waits for a window nobody sees.
    std::string output;
    bool ended = false;
    for (const auto deadline = std::chrono::steady_clock::now() + test::kPatience;
         !ended && std::chrono::steady_clock::now() < deadline;) {
      // Waiting at most 100 ms at a time lets the loop check its deadline even while the program
      // writes nothing.
      pollfd fd{pipeFds[0], POLLIN, 0};
      if (poll(&fd, 1, 100) == 0) {
        continue;
      }
      char buffer[512];
      const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
      if (got > 0) output.append(buffer, static_cast<size_t>(got));
      // A result of 0 means that every write end is closed, which is taken as the end of the
      // program; an error ends the loop too.
      ended = got <= 0;
    }
    close(pipeFds[0]);
    // A program that is still running is killed first, because the waitpid below would otherwise
    // block for as long as it runs.
    if (!ended) kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(ended) << c.name << ": still running";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << c.name << " status " << status;
    // The whole output is compared, so any extra line a library writes to standard error also
    // fails the case.
    EXPECT_EQ(output,
              "Gravemourn 3 Special Edition Update Patch ver.1.3.0: there is no display to show the window on.\n")
        << c.name;
  }
}

TEST(UpdatePayloadRows, TheBuildEmbedsTheRowsOfTheFileTable) {
  std::ifstream file(GRM_TESTS_SOURCE_DIR "/../cmake/UpdatePayload.cmake");
  ASSERT_TRUE(file.good());
  std::stringstream text;
  text << file.rdbuf();
  const std::string source = text.str();
  std::vector<std::string> built;
  // A row is two spaces, a number, a space and a path; the optional bracket closes the list after
  // the last row. For example, "  106 padbind)" gives "106 padbind". The final line break is only
  // looked at, not consumed, because the next match needs it as its first character.
  const std::regex row(R"(\n  (\d+) (\S+?)\)?(?=\n))");
  for (auto it = std::sregex_iterator(source.begin(), source.end(), row); it != std::sregex_iterator(); ++it) {
    built.push_back((*it)[1].str() + " " + (*it)[2].str());
  }
  std::vector<std::string> table;
  for (const SUpdateFile* r = kUpdateConfig.files; r->id != UPDATE_FILE_END; ++r) {
    if (r->id != UPDATE_FILE_FOLDER) table.push_back(std::to_string(r->id) + " " + r->path);
  }
  // Comparing the lists as a whole checks the order of the rows as well as their ids and paths.
  EXPECT_EQ(built, table);
}

}  // namespace
