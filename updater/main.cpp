// The update installer's entry: one modal run of the dialog. It exits with 0 once the dialog
// ran; without a display, or when the dialog cannot open, it says why (on standard error when
// there is no display) and exits with 1.
#include "host/MessageBox.h"
#include "host/PictureWindow.h"
#include "updater/CUpdateDialog.h"
#include "updater/UpdatePayload.h"

int main() {
  SetUpdatePayload(kEmbeddedPayload, kEmbeddedPayloadCount);
  if (!host::HasVisibleDisplay()) {
    // A window nobody can see would wait for a click for ever.
    host::ShowMessage(host::MessageKind::Error, kUpdateConfig.title, "there is no display to show the window on.");
    return 1;
  }
  CUpdateDialog dialog;
  if (dialog.DoModal(nullptr) < 0) {
    host::ShowMessage(host::MessageKind::Error, kUpdateConfig.title, dialog.Error().c_str());
    return 1;
  }
  return 0;
}
