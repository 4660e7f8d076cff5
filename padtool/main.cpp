// The gamepad configuration tool's entry: one run of check and window, then the end.
#include "padtool/CPadConfigApp.h"

int main() {
  CPadConfigApp app;
  return app.InitInstance() ? 0 : 1;
}
