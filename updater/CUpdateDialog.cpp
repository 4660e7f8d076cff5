#include "updater/CUpdateDialog.h"

#include "host/Spawn.h"
#include "host/UserLocale.h"
#include "updater/FileOperations.h"

#include <unistd.h>

#include <cstdio>
#include <iterator>

namespace {

// Dialog template 102, in template order (which is also the tab order). The Japanese layout
// is the same with its own font and shows the installed version with ">>" before the target.
template <uint8_t kJapaneseOnly>
constexpr SDialogControl kUpdateControls[] = {
    {IDC_CLOSE, DialogControlKind::PushButton, "Close", 232, 76, 32, 14, DIALOG_CONTROL_TAB_STOP},
    {IDC_START, DialogControlKind::PushButton, "Start", 197, 76, 33, 14, DIALOG_CONTROL_TAB_STOP},
    {IDC_GROUP, DialogControlKind::GroupBox, "Update Application", 7, 3, 257, 56, 0},
    {0, DialogControlKind::Static, "Installed path", 11, 32, 57, 8, 0},
    {IDC_INSTALL_PATH, DialogControlKind::Edit, "", 72, 30, 182, 12, 0},
    {0, DialogControlKind::Static, "Version", 11, 45, 58, 8, 0},
    {IDC_TARGET_VERSION, DialogControlKind::Static, "", 125, 45, 37, 10, DIALOG_CONTROL_CENTRED},
    {IDC_INSTALLED_VERSION, DialogControlKind::Static, "", 72, 45, 37, 10, DIALOG_CONTROL_CENTRED | kJapaneseOnly},
    {0, DialogControlKind::Static, ">>", 113, 46, 8, 8, kJapaneseOnly},
    {0, DialogControlKind::Static, "Application Name", 11, 17, 57, 8, 0},
    {IDC_TITLE, DialogControlKind::Edit, "", 72, 15, 182, 12, 0},
    {IDC_STATUS, DialogControlKind::Static, "", 7, 62, 257, 10, DIALOG_CONTROL_CENTRED},
};
constexpr SDialogTemplate kEnglishTemplate{271, 95, 8, kUpdateControls<DIALOG_CONTROL_HIDDEN>,
                                           static_cast<int>(std::size(kUpdateControls<DIALOG_CONTROL_HIDDEN>))};
constexpr SDialogTemplate kJapaneseTemplate{271, 95, 10, kUpdateControls<0>,
                                            static_cast<int>(std::size(kUpdateControls<0>))};

// Icon 101: a box with an arrow into it.
host::Picture DrawUpdateIcon() {
  constexpr uint32_t kBack = host::PixelColour(0x2B, 0x4C, 0x7E);
  constexpr uint32_t kInk = host::PixelColour(0xF2, 0xF2, 0xF2);
  host::Picture icon(32, 32, kBack);
  host::FrameRect(icon, {5, 16, 27, 29}, kInk);
  host::FillRect(icon, {14, 3, 18, 18}, kInk);
  for (int i = 0; i < 6; ++i) host::FillRect(icon, {10 + i, 14 + i, 22 - i, 15 + i}, kInk);
  return icon;
}

std::string VersionText(const int16_t* version) {
  char text[32];
  std::snprintf(text, sizeof text, "%d.%d.%d", version[0], version[1], version[2]);
  return text;
}

}  // namespace

const SDialogTemplate* FindDialogTemplate(int id) {
  if (id != UPDATE_DIALOG_TEMPLATE) {
    return nullptr;
  }
  return host::IsUserLanguage("ja") ? &kJapaneseTemplate : &kEnglishTemplate;
}

const host::Picture* FindDialogIcon(int id) {
  static const host::Picture kIcon = DrawUpdateIcon();
  return id == UPDATE_DIALOG_ICON ? &kIcon : nullptr;
}

CUpdateDialog::CUpdateDialog(const void* parent) : TBaseDialog(parent), config_(&kUpdateConfig) {
  instance_ = this;
}

CUpdateDialog::~CUpdateDialog() {
  Close();
  if (instance_ == this) {
    instance_ = nullptr;
  }
}

intptr_t CUpdateDialog::DialogProc(uint32_t message, uintptr_t param1, intptr_t) {
  switch (message) {
    case DIALOG_INIT:
      OnInitDialog();
      break;
    case DIALOG_COMMAND:
      if (param1 == IDC_START) {
        OnStart();
      } else if (param1 == IDC_CLOSE) {
        DialogProc(DIALOG_CLOSE, 0, 0);
      }
      break;
    case DIALOG_CLOSE:
      EndDialog(0);
      break;
    default:
      break;
  }
  return 0;
}

void CUpdateDialog::OnInitDialog() {
  CDialogWindow* window = Window();
  window->SetCaption(config_->title);
  window->SetText(IDC_TITLE, config_->title);
  SetIcon(UPDATE_DIALOG_ICON);
  window->Enable(IDC_START, false);
  window->SetText(IDC_TARGET_VERSION, VersionText(config_->targetVersion));
  if (CheckVersion()) {
    window->Enable(IDC_START, true);
  } else {
    window->SetText(IDC_STATUS, message_);
    window->SetFocus(IDC_CLOSE);
    window->SetText(IDC_CLOSE, "Finish");
  }
  window->SetText(IDC_INSTALL_PATH, installFolder_);
  window->SetText(IDC_INSTALLED_VERSION, VersionText(installedVersion_));
}

void CUpdateDialog::OnStart() {
  CDialogWindow* window = Window();
  window->Enable(IDC_START, false);
  const bool updated = UpdateFiles();
  if (updated) {
    CommitFiles();
  } else {
    RollbackFiles();
  }
  window->SetText(IDC_STATUS, message_);
  window->SetFocus(IDC_CLOSE);
  if (!updated) {
    return;
  }
  // The files are in place whatever happens to the values; a failure to write them is shown.
  if (!WriteVersionValues()) {
    window->SetText(IDC_STATUS, message_);
  }
  window->SetText(IDC_INSTALLED_VERSION, window->GetText(IDC_TARGET_VERSION));
  // The readme opens with the desktop's handler for its type; its path is one argument, never
  // read by a shell, and a full one, since the handler starts in the installation folder.
  std::string readme;
  if (!FindTarget(config_->files[1], &readme)) {
    readme = installFolder_ + config_->files[1].path;
  }
  if (readme.front() != '/') {
    char current[4096];
    if (::getcwd(current, sizeof current) != nullptr) readme = AddTrailingSeparator(current, '/') + readme;
  }
  const char* const argv[] = {"xdg-open", readme.c_str(), nullptr};
  host::SpawnProgram(argv, installFolder_.c_str());
  window->SetText(IDC_CLOSE, "Finish");
}

void CUpdateDialog::ShowStatus(const std::string& text) {
  // The passes hold the dialog's thread: the line is drawn at once so that it shows.
  if (CDialogWindow* window = Window()) {
    window->SetText(IDC_STATUS, text);
    window->Paint();
  }
}
