#pragma once
// The update installer's dialog: it shows the installation and the versions, tests whether the
// update may run, and on Start replaces the installed files, writes the version values and
// opens the patch's readme.
#include <cstdint>
#include <string>
#include <vector>

#include "updater/SUpdateConfig.h"
#include "updater/TBaseDialog.h"

// Control ids of dialog template 102.
enum UpdateDialogControl {
  IDC_START = 1001,
  IDC_GROUP = 1002,
  IDC_INSTALL_PATH = 1003,
  IDC_TARGET_VERSION = 1004,
  IDC_INSTALLED_VERSION = 1005,
  IDC_TITLE = 1006,
  IDC_STATUS = 1007,
  IDC_CLOSE = 1009,
};
constexpr int UPDATE_DIALOG_TEMPLATE = 102;
constexpr int UPDATE_DIALOG_ICON = 101;

// The messages of the steps, as the status line shows them.
namespace update_message {
constexpr const char* NOT_FOUND = "installation destination is not found.";
constexpr const char* VERSION_UNREADABLE = "the version that has been installed cannot be acquired.";
constexpr const char* ALREADY_UPDATED = "already attached even or upper version.";
constexpr const char* EXTRACTION_FAILED = "extraction of the update file was failed.";
constexpr const char* CANNOT_DELETE = "the file to be updated cannot be deleted.";
constexpr const char* FINISHED = "finished renewal of patch complete.";
constexpr const char* COMMIT_FAILED = "committing of update file is failed.";
constexpr const char* ROLLBACK_FAILED = "rollback of update file is failed.";
}  // namespace update_message

class CUpdateDialog : public TBaseDialog<CUpdateDialog> {
 public:
  explicit CUpdateDialog(const void* parent = nullptr);
  ~CUpdateDialog() override;

  intptr_t DialogProc(uint32_t message, uintptr_t param1, intptr_t param2) override;
  int GetTemplateId() const override { return UPDATE_DIALOG_TEMPLATE; }

  // The version test: true when the update may run; otherwise false with the message set.
  // Fills the installation folder and the installed version as far as it gets.
  bool CheckVersion();
  // Finds the installation folder through the settings store; false with the message set.
  bool FindInstallPath(std::string* path);
  // Writes the patch-version and version-number values; false with the message set.
  bool WriteVersionValues();

  // The three passes over the file table: true on success, else false with the message set.
  bool UpdateFiles();
  bool CommitFiles();
  bool RollbackFiles();

  const char* Message() const { return message_; }
  const std::string& InstallFolder() const { return installFolder_; }
  const int16_t* InstalledVersion() const { return installedVersion_; }

  // The global instance (null while there is none).
  static CUpdateDialog* Instance() { return instance_; }

 private:
  // Where the old file of a row went.
  enum class Backup : uint8_t {
    None,
    Linked,  // the backup name is a second name of the old file, still at the target too
    Reused,   // the same, left so by an interrupted earlier run
    Moved,    // the old file took the backup name
    Adopted,  // an interrupted earlier run put the new file in place and left this backup
  };
  // What this run did to a row, so that the commit and the rollback touch only that.
  struct SRowProgress {
    std::string target;     // the row's path as found in the installation
    std::string temporary;  // the complete new file while it waits for its place
    Backup backup = Backup::None;
    bool folderMade = false;
    bool written = false;  // the target holds the new file
  };

  void OnInitDialog();
  void OnStart();
  // The row's path in the installation, its names matched as the game matches them; false when
  // a folder on the way is missing or is a symbolic link.
  bool FindTarget(const SUpdateFile& row, std::string* target) const;
  bool UpdateFile(int index);
  bool PutInPlace(int index);
  void ShowStatus(const std::string& text);
  int RowCount() const;

  const SUpdateConfig* config_;
  std::string installFolder_;  // ends with the separator once found
  const char* message_ = "";
  int16_t installedVersion_[4] = {};
  std::vector<SRowProgress> progress_;
};
