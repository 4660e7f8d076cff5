// The passes over the file table: update (with a backup of each replaced file), commit and
// rollback.
#include "updater/CUpdateDialog.h"

#include "host/Clock.h"
#include "updater/FileOperations.h"
#include "updater/UpdatePayload.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

// Payloads are written in blocks of at most this many bytes, with a short pause after each.
constexpr size_t kBlockSize = size_t{1} << 30;
constexpr uint32_t kBlockPauseMs = 10;

}  // namespace

int CUpdateDialog::RowCount() const {
  int count = 0;
  while (config_->files[count].id != UPDATE_FILE_END) ++count;
  return count;
}

std::string CUpdateDialog::TargetPath(const SUpdateFile& row) const {
  return AddTrailingSeparator(installFolder_, config_->separator) + row.path;
}

bool CUpdateDialog::UpdateFiles() {
  const int rows = RowCount();
  backedUp_.assign(static_cast<size_t>(rows), 0);
  for (int i = 0; i < rows; ++i) {
    const SUpdateFile& row = config_->files[i];
    const std::string target = TargetPath(row);
    if (row.id == UPDATE_FILE_FOLDER) {
      if (::mkdir(target.c_str(), 0755) != 0 && !IsDirectory(target)) {
        message_ = update_message::EXTRACTION_FAILED;
        return false;
      }
      continue;
    }
    ShowStatus(std::string("update executing ") + row.path + " ...");
    // The controller settings file holds the player's own layouts: the default goes in only
    // where there is none.
    if (std::string_view(row.path) == config_->settingsFile && FileExists(target)) {
      continue;
    }
    const size_t size = ResourceGetSize(row.id);
    const uint8_t* data = ResourceLock(row.id);
    if (size == 0 || data == nullptr) {
      message_ = update_message::EXTRACTION_FAILED;
      return false;
    }
    if (FileExists(target)) {
      if (!FileMove(target, MakeBackupPath(target, config_->separator))) {
        message_ = update_message::CANNOT_DELETE;
        return false;
      }
      backedUp_[static_cast<size_t>(i)] = 1;
    }
    for (size_t offset = 0; offset < size; offset += kBlockSize) {
      const size_t count = std::min(kBlockSize, size - offset);
      if (!FileWriteBlock(target, offset, count, data + offset)) {
        message_ = update_message::EXTRACTION_FAILED;
        return false;
      }
      host::SleepMilliseconds(kBlockPauseMs);
    }
  }
  message_ = update_message::FINISHED;
  return true;
}

bool CUpdateDialog::CommitFiles() {
  const int rows = RowCount();
  for (int i = 0; i < rows; ++i) {
    const SUpdateFile& row = config_->files[i];
    if (row.id == UPDATE_FILE_FOLDER) {
      continue;
    }
    const std::string target = TargetPath(row);
    if (!FileExists(target)) {
      message_ = update_message::COMMIT_FAILED;
      return false;
    }
    // Only the backups this run made: a "_" file of the player's own stays.
    if (static_cast<size_t>(i) < backedUp_.size() && backedUp_[static_cast<size_t>(i)] != 0) {
      FileDelete(MakeBackupPath(target, config_->separator));
      backedUp_[static_cast<size_t>(i)] = 0;
    }
  }
  return true;
}

bool CUpdateDialog::RollbackFiles() {
  for (int i = RowCount() - 1; i >= 0; --i) {
    const SUpdateFile& row = config_->files[i];
    const std::string target = TargetPath(row);
    if (row.id == UPDATE_FILE_FOLDER) {
      ::rmdir(target.c_str());  // only an empty folder goes
      continue;
    }
    // Only the backups this run made go back; a file the update added stays in place.
    if (static_cast<size_t>(i) >= backedUp_.size() || backedUp_[static_cast<size_t>(i)] == 0) {
      continue;
    }
    const std::string backup = MakeBackupPath(target, config_->separator);
    if (FileExists(target)) {
      FileDelete(target);
    }
    if (!FileMove(backup, target)) {
      message_ = update_message::ROLLBACK_FAILED;
      return false;
    }
    backedUp_[static_cast<size_t>(i)] = 0;
  }
  return true;
}
