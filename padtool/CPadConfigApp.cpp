/*
 * Starts the gamepad tool: opens the controller, refuses one that is absent or too small, then
 * runs the configuration window. Each refusal shows an error box and makes InitInstance return
 * false.
 */
#include "padtool/CPadConfigApp.h"

#include "host/MessageBox.h"
#include "host/PictureWindow.h"
#include "host/UserLocale.h"
#include "padtool/CPadConfigDialog.h"

#include <string>

namespace {

constexpr int kMinimumAxes = 4;
constexpr int kMinimumButtons = 12;

}  // namespace

const char* CPadConfigApp::LoadString(StringId id) {
  const bool japanese = host::IsUserLanguage("ja");
  switch (id) {
    case IDS_NOT_SUPPORTED:
      return japanese ? "接続されているゲームパッドは動作保証外となります。\n"
                        "１２ボタン以上、アナログスティックが４軸（２本）のゲームパッドをご用意ください。 \n\n"
                      : "The connected gamepad is not supported.";
    case IDS_NO_CONTROLLER:
      return japanese ? "ゲームコントローラーを接続してから\n起動してください。"
                      : "Please use a 4-axis dual analog gamepad with 12 or more buttons.";
  }
  // An id without an entry gives an empty text, not null.
  return "";
}

bool CPadConfigApp::CheckDevice() {
  if (!device_.HasDevice()) {
    host::ShowMessage(host::MessageKind::Error, ERROR_CAPTION, LoadString(IDS_NO_CONTROLLER));
    return false;
  }
  if (device_.GetAxisCount() < kMinimumAxes || device_.GetButtonCount() < kMinimumButtons) {
    host::ShowMessage(host::MessageKind::Error, ERROR_CAPTION, LoadString(IDS_NOT_SUPPORTED));
    return false;
  }
  return true;
}

bool CPadConfigApp::InitInstance() {
  // The dialog keeps a pointer to device_, so it can be built before the controller is opened.
  CPadConfigDialog dialog(&device_);
  device_.Open();
  if (!CheckDevice()) {
    return false;
  }
  if (!host::HasVisibleDisplay()) {
    host::ShowMessage(host::MessageKind::Error, ERROR_CAPTION, NO_DISPLAY);
    return false;
  }
  // Only a negative result means the window could not open; leaving by EXIT (0) or by closing the
  // window (2) counts as success.
  if (dialog.DoModal() < 0) {
    host::ShowMessage(host::MessageKind::Error, ERROR_CAPTION, dialog.Error().c_str());
    return false;
  }
  return true;
}
