// The update installer's entry: one modal run of the dialog. It exits with 0 in every case; a
// dialog that cannot open says why on an error box.
#include "host/MessageBox.h"
#include "updater/CUpdateDialog.h"
#include "updater/UpdatePayload.h"

int main() {
  SetUpdatePayload(kEmbeddedPayload, kEmbeddedPayloadCount);
  CUpdateDialog dialog;
  if (dialog.DoModal(nullptr) < 0) {
    host::ShowMessage(host::MessageKind::Error, kUpdateConfig.title, dialog.Error().c_str());
  }
  return 0;
}
