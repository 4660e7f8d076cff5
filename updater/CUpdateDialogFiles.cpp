// The passes over the file table: update (with a backup of each replaced file), commit and
// rollback.
//
// Each new file is written complete under a temporary name beside its target and flushed to
// the disk, then renamed over the target in one step, so the target always holds either the
// old file or the whole new one. The game program goes in place last, after every other file
// is on the disk: its version record is what tells a later run whether the update is done, so
// an update cut off anywhere can be run again.
#include "updater/CUpdateDialog.h"

#include "host/Clock.h"
#include "host/PathLookup.h"
#include "updater/FileOperations.h"
#include "updater/UpdatePayload.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

namespace {

// Payloads are written in blocks of at most this many bytes, with a short pause after each.
constexpr size_t kBlockSize = size_t{1} << 30;
constexpr uint32_t kBlockPauseMs = 10;

// The modes of the files the update adds.
constexpr int kNewProgramMode = 0755;
constexpr int kNewFileMode = 0644;

}  // namespace

int CUpdateDialog::RowCount() const {
  int count = 0;
  while (config_->files[count].id != UPDATE_FILE_END) ++count;
  return count;
}

bool CUpdateDialog::FindTarget(const SUpdateFile& row, std::string* target) const {
  if (installFolder_.empty() || !host::FindPathIgnoringCase(installFolder_, row.path, true, target)) {
    return false;
  }
  // Every folder between the installation and the row's own name must be a folder, not a link
  // that could lead out of the installation.
  const char separator = config_->separator;
  for (size_t cut = target->find(separator, installFolder_.size()); cut != std::string::npos;
       cut = target->find(separator, cut + 1)) {
    if (!IsDirectory(target->substr(0, cut))) {
      return false;
    }
  }
  return true;
}

bool CUpdateDialog::UpdateFiles() {
  const int rows = RowCount();
  progress_.assign(static_cast<size_t>(rows), SRowProgress{});
  for (int i = 0; i < rows; ++i) {
    if (!UpdateFile(i)) {
      return false;
    }
  }
  if (rows > 0 && !progress_[0].temporary.empty() && !PutInPlace(0)) {
    return false;
  }
  message_ = update_message::FINISHED;
  return true;
}

bool CUpdateDialog::UpdateFile(int index) {
  const SUpdateFile& row = config_->files[index];
  SRowProgress& progress = progress_[static_cast<size_t>(index)];
  if (row.id == UPDATE_FILE_FOLDER) {
    if (FindTarget(row, &progress.target)) {
      const PathKind kind = GetPathKind(progress.target);
      if (kind == PathKind::Missing && ::mkdir(progress.target.c_str(), 0755) == 0) {
        progress.folderMade = true;
        return true;
      }
      if (IsDirectory(progress.target)) {
        return true;
      }
    }
    message_ = update_message::EXTRACTION_FAILED;
    return false;
  }

  ShowStatus(std::string("update executing ") + row.path + " ...");
  if (!FindTarget(row, &progress.target)) {
    message_ = update_message::EXTRACTION_FAILED;
    return false;
  }
  const std::string& target = progress.target;
  const PathKind kind = GetPathKind(target);
  // The controller settings file holds the player's own layouts: the default goes in only
  // where there is none.
  if (std::string_view(row.path) == config_->settingsFile && kind != PathKind::Missing) {
    return true;
  }
  const size_t size = ResourceGetSize(row.id);
  const uint8_t* data = ResourceLock(row.id);
  if (size == 0 || data == nullptr || kind == PathKind::Folder || kind == PathKind::Other) {
    message_ = update_message::EXTRACTION_FAILED;
    return false;
  }
  // A replaced file's mode stays; a symbolic link in the way is replaced by a file of its own.
  const int mode = kind == PathKind::File ? FileMode(target) : row.program ? kNewProgramMode : kNewFileMode;
  if (kind != PathKind::Missing) {
    const std::string backup = MakeBackupPath(target, config_->separator);
    switch (FileLinkBackup(target, backup)) {
      case BackupResult::Made:
        progress.backup = Backup::Linked;
        break;
      case BackupResult::Refused:
        break;  // the old file is moved to its backup name just before the new one comes
      case BackupResult::Taken:
        if (SameFile(target, backup)) {
          progress.backup = Backup::Reused;
          break;
        }
        // An interrupted earlier run put this file in place already and left its backup: the
        // commit deletes that backup as the earlier run's would have.
        if (FileHasContents(target, data, size)) {
          progress.backup = Backup::Adopted;
          return true;
        }
        message_ = update_message::CANNOT_DELETE;
        return false;
    }
  }

  if (!FileCreateTemporary(target, config_->separator, &progress.temporary)) {
    message_ = update_message::EXTRACTION_FAILED;
    return false;
  }
  for (size_t offset = 0; offset < size; offset += kBlockSize) {
    const size_t count = std::min(kBlockSize, size - offset);
    if (!FileWriteBlock(progress.temporary, offset, count, data + offset)) {
      message_ = update_message::EXTRACTION_FAILED;
      return false;
    }
    host::SleepMilliseconds(kBlockPauseMs);
  }
  if (!FileSync(progress.temporary, mode)) {
    message_ = update_message::EXTRACTION_FAILED;
    return false;
  }
  // The game program waits until everything else is in place.
  return index == 0 || PutInPlace(index);
}

bool CUpdateDialog::PutInPlace(int index) {
  SRowProgress& progress = progress_[static_cast<size_t>(index)];
  if (progress.backup == Backup::None && GetPathKind(progress.target) != PathKind::Missing) {
    if (!FileMove(progress.target, MakeBackupPath(progress.target, config_->separator))) {
      message_ = update_message::CANNOT_DELETE;
      return false;
    }
    progress.backup = Backup::Moved;
  }
  if (!FileReplace(progress.temporary, progress.target)) {
    message_ = update_message::EXTRACTION_FAILED;
    return false;
  }
  progress.temporary.clear();
  progress.written = true;
  if (!FolderSync(FolderOfPath(progress.target, config_->separator))) {
    message_ = update_message::EXTRACTION_FAILED;
    return false;
  }
  return true;
}

bool CUpdateDialog::CommitFiles() {
  const int rows = RowCount();
  for (int i = 0; i < rows; ++i) {
    const SUpdateFile& row = config_->files[i];
    if (row.id == UPDATE_FILE_FOLDER) {
      continue;
    }
    SRowProgress* progress = static_cast<size_t>(i) < progress_.size() ? &progress_[static_cast<size_t>(i)] : nullptr;
    std::string target = progress != nullptr ? progress->target : std::string();
    if (target.empty() && !FindTarget(row, &target)) {
      target.clear();
    }
    const PathKind kind = GetPathKind(target);
    if (kind == PathKind::Missing || kind == PathKind::Folder) {
      message_ = update_message::COMMIT_FAILED;
      return false;
    }
    // Only the backups this run made or took over: a "_" file of the player's own stays.
    if (progress != nullptr && progress->backup != Backup::None) {
      FileDelete(MakeBackupPath(target, config_->separator));
      progress->backup = Backup::None;
    }
  }
  return true;
}

bool CUpdateDialog::RollbackFiles() {
  // Back to the installation as it was: replaced files return, added files and folders go.
  for (int i = std::min(RowCount(), static_cast<int>(progress_.size())) - 1; i >= 0; --i) {
    SRowProgress& progress = progress_[static_cast<size_t>(i)];
    if (config_->files[i].id == UPDATE_FILE_FOLDER) {
      if (progress.folderMade) {
        ::rmdir(progress.target.c_str());  // only an empty folder goes
        progress.folderMade = false;
      }
      continue;
    }
    if (!progress.temporary.empty()) {
      FileDelete(progress.temporary);
      progress.temporary.clear();
    }
    const std::string backup = MakeBackupPath(progress.target, config_->separator);
    bool restored = true;
    if (progress.written) {
      if (progress.backup == Backup::None) {
        restored = FileDelete(progress.target);
      } else {
        restored = FileReplace(backup, progress.target);
        if (restored && progress.backup == Backup::Reused) {
          FileLinkBackup(progress.target, backup);  // the earlier run's backup name, as it was
        }
      }
    } else if (progress.backup == Backup::Linked) {
      restored = FileDelete(backup);
    } else if (progress.backup == Backup::Moved) {
      restored = FileMove(backup, progress.target);
    }  // Reused and Adopted: both names stand as the earlier run left them
    if (!restored) {
      message_ = update_message::ROLLBACK_FAILED;
      return false;
    }
    progress.written = false;
    progress.backup = Backup::None;
  }
  return true;
}
